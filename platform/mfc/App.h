// The application object, dialogs from templates, controls, menus, message boxes and the
// common dialogs (through providers: real choosers in the program, scripted answers in tests).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "platform/mfc/Wnd.h"
#include "platform/win/Dialog.h"

class CDocTemplate;
class CCommandLineInfo;

class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(LPCTSTR appName = nullptr);
  ~CWinApp() override;
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return m_exitCode; }
  // The message loop: runs until WM_QUIT and returns ExitInstance's result.
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnIdle(LONG) { return FALSE; }
  HCURSOR LoadStandardCursor(LPCTSTR id) const { return ::LoadCursor(nullptr, id); }
  HCURSOR LoadCursor(UINT id) const { return ::LoadCursor(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(static_cast<int>(id))); }
  // The single-document set-up (Frame.cpp).
  void AddDocTemplate(CDocTemplate* t);
  void ParseCommandLine(CCommandLineInfo& info);
  BOOL ProcessShellCommand(CCommandLineInfo& info);
  virtual void OnFileNew();
  // Start-up calls that have nothing to do here.
  void SetRegistryKey(LPCTSTR) {}
  void LoadStdProfileSettings(UINT = 4) {}
  void EnableControlContainer() {}
  CWnd* m_pMainWnd = nullptr;
  CString m_appName;
  HINSTANCE m_hInstance = nullptr;
  // How the first frame shows itself after creation; -1 leaves it hidden until the program
  // shows it.
  int m_nCmdShow = -1;
  std::vector<std::unique_ptr<CDocTemplate>> m_templates;

 protected:
  int m_exitCode = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// Runs the application object: InitInstance, then the loop when it succeeded, then ExitInstance.
int AfxWinMain();
inline BOOL AfxOleInit() { return TRUE; }
inline void AfxEnableControlContainer() {}

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog() = default;
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nIDHelp(templateId), m_pParentWnd(parent) {}
  ~CDialog() override;
  // Runs the dialog modally (the owner disabled meanwhile); returns the EndDialog result, or -1
  // when the dialog could not be made or the loop had to stop.
  virtual INT_PTR DoModal();
  // Creates the dialog modeless (a child when its template says so).
  using CWnd::Create;
  virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void EndDialog(int result);
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  bool m_modal = false;
  bool m_ended = false;
  int m_nModalResult = -1;
  DECLARE_MESSAGE_MAP()
};

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  using CWnd::Create;
  BOOL Create(LPCTSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id);
  virtual void DrawItem(LPDRAWITEMSTRUCT dis) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
  UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
  void SetState(BOOL pushed) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(pushed)); }
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
};

class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  using CWnd::Create;
  BOOL Create(LPCTSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id = 0xFFFF);
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)

 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& r, CWnd* parent, UINT id);
  void SetSel(int start, int end, BOOL noScroll = FALSE) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
  void GetSel(int& start, int& end) const;
  void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(text)); }
  void SetLimitText(UINT n) { SendMessage(EM_LIMITTEXT, n); }
  void LimitText(int n = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(n)); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
};

// A plain child window that hosts something drawn by a backend over it (the web-browser
// control, camera video): it remembers what it shows and paints its background.
class CHostWnd : public CWnd {
  DECLARE_DYNAMIC(CHostWnd)

 public:
  using CWnd::Create;
  BOOL Create(CWnd* parent, UINT id, const RECT& r);
  CString m_content;  // the page or source shown
};

class CWebBrowser2 : public CHostWnd {
  DECLARE_DYNAMIC(CWebBrowser2)

 public:
  // Records the address and asks the web view provider to show it over this window.
  void Navigate(LPCTSTR url, const void* flags = nullptr, const void* target = nullptr, const void* post = nullptr,
                const void* headers = nullptr);
  CString GetLocationURL() const { return m_content; }
};

// Menus: resources as C++ tables registered by id.
struct MenuItemDef {
  std::wstring text;  // empty with id 0: a separator
  UINT id = 0;
  std::vector<MenuItemDef> popup;  // a sub-menu when not empty
};
void AfxRegisterMenu(UINT id, std::vector<MenuItemDef> items);

class CMenu : public CObject {
 public:
  CMenu() = default;
  ~CMenu() override { DestroyMenu(); }
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;
  HMENU m_hMenu = nullptr;
  operator HMENU() const { return m_hMenu; }
  BOOL LoadMenu(UINT id);
  BOOL CreatePopupMenu();
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr) { return ::AppendMenu(m_hMenu, flags, id, text); }
  BOOL DestroyMenu();
  CMenu* GetSubMenu(int pos);
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect = nullptr);

 private:
  bool owned_ = false;
  std::vector<std::unique_ptr<CMenu>> subs_;
};

// Message boxes: our own dialog, or a provider's answer (tests script them).
using MessageBoxProvider = std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)>;
void AfxSetMessageBoxProvider(MessageBoxProvider provider);
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT help = 0);
int AfxMessageBoxIn(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type);

// Common dialogs.
struct FileDialogRequest {
  bool open = true;
  std::wstring defaultExt;
  std::wstring fileName;
  std::vector<std::pair<std::wstring, std::wstring>> filters;  // (text, patterns)
  DWORD flags = 0;
  // A folder is chosen instead of a file (the shell's folder browser); title shown when not empty.
  bool folder = false;
  std::wstring title;
};
struct ColorDialogRequest {
  COLORREF initial = 0;
  DWORD flags = 0;
};
class CommonDialogProvider {
 public:
  virtual ~CommonDialogProvider() = default;
  // True with a path when the user chose a file.
  virtual bool ChooseFile(HWND owner, const FileDialogRequest& request, std::wstring* path) = 0;
  virtual bool ChooseColor(HWND owner, const ColorDialogRequest& request, COLORREF* color) = 0;
  // Shows a page or opens a document with the system's handler.
  virtual bool Open(const std::wstring& verb, const std::wstring& target) = 0;
  // Shows a page in a web-browser host window (empty url: hide).
  virtual void Navigate(HWND host, const std::wstring& url) {}
};
void AfxSetCommonDialogProvider(CommonDialogProvider* provider);
CommonDialogProvider* AfxGetCommonDialogProvider();
// Splits the platform's filter form "Text|*.a;*.b|Other|*.c||".
std::vector<std::pair<std::wstring, std::wstring>> AfxParseFilter(const std::wstring& filter);

constexpr DWORD OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4, OFN_NOCHANGEDIR = 0x8,
                OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000;
constexpr DWORD CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2, CC_ANYCOLOR = 0x100;

class CFileDialog : public CObject {
 public:
  CFileDialog(BOOL open, LPCTSTR defaultExt = nullptr, LPCTSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr, CWnd* parent = nullptr);
  virtual INT_PTR DoModal();
  CString GetPathName() const { return m_path; }
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  FileDialogRequest m_request;

 private:
  CWnd* m_parent;
  CString m_path;
};

struct CHOOSECOLOR_ {
  COLORREF rgbResult = 0;
  DWORD Flags = 0;
};

class CColorDialog : public CObject {
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  virtual INT_PTR DoModal();
  COLORREF GetColor() const { return m_cc.rgbResult; }
  CHOOSECOLOR_ m_cc;

 private:
  CWnd* m_parent;
};

HINSTANCE ShellExecute(HWND owner, LPCTSTR verb, LPCTSTR file, LPCTSTR params, LPCTSTR dir, int show);
