/*
 * This is the application side of the class library: the main message loop, modal and modeless
 * dialogs, a few controls, menus, message boxes and file or colour choosers, built on the window
 * functions in platform/win. CWinApp::Run and CDialog::DoModal each pump messages and offer them
 * to the CWnd objects above the target before dispatching. File-level pointers hold the current
 * application and the replaceable providers. A provider gets the first say on message boxes and
 * does the whole work of the choosers, which report cancel without one. Menus and dialog templates
 * have to be registered before they are loaded by id.
 */
#include "platform/mfc/App.h"
#include "platform/mfc/Frame.h"
#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <map>
#include <memory>
#include <thread>
#include "platform/core/CodePage.h"
#include "platform/win/Backend.h"
#include "platform/win/Dialog.h"

extern char** environ;

using platform::win::DialogItem;
using platform::win::DialogTemplate;

namespace {
CWinApp* g_app = nullptr;
MessageBoxProvider g_messageBoxProvider;
// Not owned: the setter only stores the pointer, so the provider must outlive its use here. It may
// be null, and each use checks for that.
CommonDialogProvider* g_dialogProvider = nullptr;
// The table is built on first use, so menus can be registered from static initialisers in other
// source files whatever order those run in.
std::map<UINT, std::vector<MenuItemDef>>& MenuTable() {
  static std::map<UINT, std::vector<MenuItemDef>> t;
  return t;
}

// Offers a message to the PreTranslateMessage of the windows from its target up to the top level.
bool WalkPreTranslate(MSG* msg) {
  // Climbs only while the window is a child. For a popup GetParent gives the owner, and going on
  // would hand a dialog's keys to the main window behind it.
  for (HWND h = msg->hwnd; h; h = (::GetWindowLongPtr(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
    // Windows without a CWnd of their own are passed over, but the climb goes on to their parents.
    if (CWnd* w = CWnd::FromHandlePermanent(h))
      if (w->PreTranslateMessage(msg)) return true;
  }
  return false;
}
}  // namespace

void AfxHookWindowCreate(CWnd* wnd);  // Wnd.cpp

// The application object makes itself known here, so it must exist before AfxWinMain runs; a later
// object takes the place of an earlier one.
CWinApp::CWinApp(LPCTSTR appName) : m_appName(appName ? appName : L"") { g_app = this; }
CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return WalkPreTranslate(msg) ? TRUE : FALSE; }

int CWinApp::Run() {
  MSG msg;
  while (::GetMessage(&msg, nullptr, 0, 0)) {
    if (!PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  // GetMessage returned false, so msg is the quit message and wParam carries the code given to
  // PostQuitMessage. It is stored before ExitInstance runs, whose result is the one returned.
  m_exitCode = static_cast<int>(msg.wParam);
  return ExitInstance();
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return nullptr; }

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  // A false InitInstance skips the message loop but still goes through ExitInstance.
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}

// ---- CDialog ----------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::~CDialog() = default;

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Taken ahead of the message map, so the value OnInitDialog returns becomes the message's
  // result.
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // When the controls' contents can't be taken over, the dialog stays open and no result is set.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Ends the dialog without destroying its window. For a modal one DoModal does that once its loop
// sees m_ended; a modeless one is only hidden and keeps its handle.
void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  m_ended = true;
  if (!m_hWnd) return;
  // The empty message wakes the GetMessage in DoModal. Without it the loop would notice m_ended
  // only when some other message arrived.
  if (m_modal) ::PostMessage(m_hWnd, WM_NULL, 0, 0);
  else ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // Only keyboard messages for the dialog or something inside it go to IsDialogMessage, which does
  // the Tab, Enter and Escape handling. When it returns true it has already processed the message,
  // which must then not be dispatched again.
  if (msg->message >= WM_KEYDOWN && msg->message <= WM_SYSCHAR && m_hWnd &&
      (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
    return ::IsDialogMessage(m_hWnd, msg);
  return FALSE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  const DialogTemplate* t = platform::win::FindDialogTemplate(static_cast<int>(templateId));
  if (!t) return FALSE;
  m_nIDHelp = templateId;
  m_pParentWnd = parent;
  m_modal = false;
  // The hook names this object as the one for the window about to be created, so messages sent
  // during creation, such as WM_INITDIALOG, can reach it. It is cleared right after, even on
  // failure, so that no later window is taken for this dialog.
  AfxHookWindowCreate(this);
  HWND h = platform::win::CreateDialogFromTemplate(*t, parent ? parent->m_hWnd : nullptr, 0);
  AfxHookWindowCreate(nullptr);
  return h != nullptr;
}

namespace {
// The window a modal dialog or chooser belongs to: the given one or the main window; when that
// is disabled by a modal dialog of its own, the dialog that is active above it, so that the new
// one stays above it and gives the activation back to it.
HWND SafeOwner(CWnd* parent) {
  HWND owner = parent ? parent->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
  // The caller may pass a control or child window, but it is the top-level window that has to be
  // disabled and own the dialog.
  if (owner) owner = ::GetAncestor(owner, GA_ROOT);
  if (owner && !::IsWindowEnabled(owner)) owner = ::GetLastActivePopup(owner);
  return owner;
}
}  // namespace

// Creates the dialog from the template m_nIDHelp, disables its owner and pumps messages until
// EndDialog sets m_ended. Returns the value given to EndDialog, or -1 when the template is
// missing, creation fails or the loop is stopped by a quit.
INT_PTR CDialog::DoModal() {
  const DialogTemplate* found = platform::win::FindDialogTemplate(static_cast<int>(m_nIDHelp));
  if (!found) return -1;
  // A copy, because the style is changed below and the registered template must stay as it is.
  // Dropping WS_VISIBLE keeps the window hidden until OnInitDialog has filled it.
  DialogTemplate t = *found;
  t.style &= ~(WS_CHILD | WS_VISIBLE);
  t.style |= WS_POPUP;
  const HWND owner = SafeOwner(m_pParentWnd);
  // Remembers whether this call does the disabling. An owner that was disabled beforehand is left
  // that way at the end.
  const bool disable = owner && ::IsWindowEnabled(owner);
  // Whatever ends the loop (the dialog, a quit, a starved test loop), the owner comes back.
  struct Restore {
    CDialog* dlg;
    HWND owner;
    bool enable;
    ~Restore() {
      // The owner is enabled before the dialog goes away, since a disabled window can't take the
      // activation and it would pass to some other window. IsWindow guards against an owner
      // destroyed while the dialog was open.
      if (enable && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
      if (dlg->m_hWnd) {
        // Activation is handed back only if the dialog still has it, so a window the user has
        // since switched to is not disturbed.
        if (owner && ::IsWindow(owner) && ::GetActiveWindow() == dlg->m_hWnd) ::SetActiveWindow(owner);
        ::ShowWindow(dlg->m_hWnd, SW_HIDE);
        ::DestroyWindow(dlg->m_hWnd);
      }
      dlg->m_modal = false;
    }
  } restore{this, owner, disable};
  if (disable) ::EnableWindow(owner, FALSE);
  m_modal = true;
  // Reset before creation, because OnInitDialog runs during creation and may already call
  // EndDialog; resetting afterwards would lose that.
  m_ended = false;
  m_nModalResult = -1;
  AfxHookWindowCreate(this);
  HWND h = platform::win::CreateDialogFromTemplate(t, owner, 0);
  AfxHookWindowCreate(nullptr);
  if (!h) return -1;
  // A dialog that ended itself in OnInitDialog is never shown, and the loop below is skipped.
  if (!m_ended) ::ShowWindow(h, SW_SHOWNORMAL);
  while (!m_ended) {
    MSG msg;
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      // This loop has consumed the quit, so it is posted again for the loop outside, which would
      // otherwise keep running. That is done only for a quit that was really posted, not when
      // GetMessage gave up for another reason.
      if (platform::win::LastQuitWasPosted()) ::PostQuitMessage(static_cast<int>(msg.wParam));
      m_nModalResult = -1;
      break;
    }
    // Calls the walk directly, so CWinApp::PreTranslateMessage is not consulted while a modal
    // dialog is open.
    if (!WalkPreTranslate(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  // The result is read before restore's destructor runs, so nothing that happens while the window
  // is destroyed can change it.
  return m_nModalResult;
}

// ---- Controls ---------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CHostWnd, CWnd)
IMPLEMENT_DYNAMIC(CWebBrowser2, CHostWnd)

BOOL CButton::Create(LPCTSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CWnd::CreateEx(0, L"Button", text, style | WS_CHILD, r, parent, id);
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The parent passes an owner-drawn button's paint request back to the button, which draws itself
  // in DrawItem.
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, result);
}

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CWnd::CreateEx(0, L"Static", text, style | WS_CHILD, r, parent, id);
}

BOOL CEdit::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CWnd::CreateEx(0, L"Edit", L"", style | WS_CHILD, r, parent, id);
}

void CEdit::GetSel(int& start, int& end) const {
  DWORD a = 0, b = 0;
  // The positions come back through the two pointers and not the packed return value, whose halves
  // hold just 16 bits each.
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  start = static_cast<int>(a);
  end = static_cast<int>(b);
}

BOOL CHostWnd::Create(CWnd* parent, UINT id, const RECT& r) {
  LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                    static_cast<HBRUSH>(static_cast<HBRUSH__*>(::GetStockObject(WHITE_BRUSH))));
  return CWnd::CreateEx(0, cls, L"", WS_CHILD | WS_VISIBLE, r, parent, id);
}

void CWebBrowser2::Navigate(LPCTSTR url, const void*, const void*, const void*, const void*) {
  // The address is kept even when no provider is there to show it.
  m_content = url ? url : L"";
  if (g_dialogProvider) g_dialogProvider->Navigate(m_hWnd, m_content.str());
}

// ---- Menus ------------------------------------------------------------------------------------
namespace {
// Turns the definitions into a menu, calling itself for nested ones. A non-empty popup list makes
// a submenu and its id is ignored; empty text with id 0 makes a separator; anything else is a
// plain command.
HMENU BuildMenu(const std::vector<MenuItemDef>& items) {
  HMENU m = ::CreatePopupMenu();
  for (const MenuItemDef& it : items) {
    if (!it.popup.empty())
      ::AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(BuildMenu(it.popup)), it.text.c_str());
    else if (it.text.empty() && it.id == 0)
      ::AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    else
      ::AppendMenu(m, MF_STRING, it.id, it.text.c_str());
  }
  return m;
}
}  // namespace

void AfxRegisterMenu(UINT id, std::vector<MenuItemDef> items) { MenuTable()[id] = std::move(items); }

BOOL CMenu::LoadMenu(UINT id) {
  auto it = MenuTable().find(id);
  // Looked up before the old menu is destroyed, so an unknown id leaves the current one in place.
  if (it == MenuTable().end()) return FALSE;
  DestroyMenu();
  m_hMenu = BuildMenu(it->second);
  owned_ = true;
  return TRUE;
}

BOOL CMenu::CreatePopupMenu() {
  DestroyMenu();
  m_hMenu = ::CreatePopupMenu();
  owned_ = true;
  return m_hMenu != nullptr;
}

BOOL CMenu::DestroyMenu() {
  // The submenu wrappers go first, since their handles belong to the menu about to be destroyed.
  // Pointers obtained from GetSubMenu are invalid from here on.
  subs_.clear();
  if (!m_hMenu) return FALSE;
  // A handle this object did not create is only let go, not destroyed.
  if (owned_) ::DestroyMenu(m_hMenu);
  m_hMenu = nullptr;
  owned_ = false;
  return TRUE;
}

CMenu* CMenu::GetSubMenu(int pos) {
  HMENU h = ::GetSubMenu(m_hMenu, pos);
  if (!h) return nullptr;
  // Asking again for the same submenu returns the same wrapper, so the list doesn't grow with each
  // call. The CMenu keeps the wrapper; callers must not delete it.
  for (auto& s : subs_)
    if (s->m_hMenu == h) return s.get();
  subs_.push_back(std::make_unique<CMenu>());
  subs_.back()->m_hMenu = h;
  return subs_.back().get();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT rect) {
  return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}

// ---- Message boxes ----------------------------------------------------------------------------
namespace {
class CMessageBoxDialog : public CDialog {
 public:
  CMessageBoxDialog(HWND owner, bool hasCancel, UINT type) : hasCancel_(hasCancel), type_(type) {
    m_pParentWnd = owner ? CWnd::FromHandle(owner) : nullptr;
  }
  void OnCancel() override {
    // Escape and the close box arrive here. With a cancel button they answer IDCANCEL and in a
    // plain OK box IDOK. A box such as yes/no has no neutral answer, so nothing happens and it
    // stays open.
    if (hasCancel_) EndDialog(IDCANCEL);
    else if ((type_ & MB_TYPEMASK) == MB_OK) EndDialog(IDOK);
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    const int id = LOWORD(wParam);
    if (id == IDCANCEL) {
      OnCancel();
      return TRUE;
    }
    // Any standard button closes the box with its own id as the answer, without passing through
    // CDialog::OnOK and its data exchange.
    if (id >= IDOK && id <= IDHELP) {
      EndDialog(id);
      return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
  }

 private:
  bool hasCancel_;
  UINT type_;
};

constexpr int kMessageBoxTemplate = 0x7FF0;
}  // namespace

void AfxSetMessageBoxProvider(MessageBoxProvider provider) { g_messageBoxProvider = std::move(provider); }

// Shows a message box and returns the id of the chosen button. A provider is asked first, and an
// answer of 0 from it means the box is to be shown after all. Otherwise a template is built to fit
// the text and run through DoModal.
int AfxMessageBoxIn(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type) {
  const std::wstring body = text ? text : L"";
  std::wstring title = caption ? caption : L"";
  // Only a null caption is replaced by the application name; an empty one stays empty.
  if (!caption && g_app) title = g_app->m_appName.str();
  if (g_messageBoxProvider)
    if (const int answer = g_messageBoxProvider(owner, body, title, type)) return answer;
  std::vector<std::pair<int, std::wstring>> buttons;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{IDOK, L"确定"}, {IDCANCEL, L"取消"}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{IDABORT, L"中止"}, {IDRETRY, L"重试"}, {IDIGNORE, L"忽略"}}; break;
    case MB_YESNOCANCEL: buttons = {{IDYES, L"是"}, {IDNO, L"否"}, {IDCANCEL, L"取消"}}; break;
    case MB_YESNO: buttons = {{IDYES, L"是"}, {IDNO, L"否"}}; break;
    case MB_RETRYCANCEL: buttons = {{IDRETRY, L"重试"}, {IDCANCEL, L"取消"}}; break;
    default: buttons = {{IDOK, L"确定"}}; break;
  }
  const std::size_t def = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.caption = title;
  t.fontFace = L"MS Shell Dlg";
  t.pointSize = 9;
  const short width = 200;
  // The text area is as high as the text wrapped to its width in the box's font, so a long line of
  // wide characters is not cut after its first line.
  const SIZE base = platform::win::DialogBaseUnits(t);
  const RECT area = platform::win::DialogUnitsToPixels(RECT{10, 10, width - 10, 20}, base);
  short textH = 10;
  {
    // Points to pixels at 96 dpi, rounded by the 36: 9 points give 900 / 72 = 12 pixels. The minus
    // sign asks for character height and not line height.
    HFONT font = CreateFont(-(t.pointSize * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                            t.fontFace.c_str());
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT m{0, 0, area.right - area.left, 0};
    // DT_CALCRECT draws nothing; it extends m.bottom to the height of the wrapped text.
    DrawText(dc, body.c_str(), -1, &m, DT_CALCRECT | DT_WORDBREAK);
    // The font must be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
    // Pixels back to vertical dialog units, eight to base.cy, rounded up with one to spare. With
    // base.cy 16, 45 pixels become 375 / 16 = 23, plus 1 = 24.
    const long dlu = ((m.bottom - m.top) * 8 + base.cy - 1) / base.cy + 1;
    // At least one line even for empty text, and a ceiling that keeps the box bounded and the
    // value within a short.
    textH = static_cast<short>(std::clamp<long>(dlu, 10, 400));
  }
  t.cx = width;
  // The 40 units beyond the text are 10 above it, 8 down to the buttons, 14 for the buttons and 8
  // below.
  t.cy = static_cast<short>(textH + 40);
  t.items.push_back(DialogItem{L"Static", body, 0xFFFF, WS_VISIBLE | SS_LEFT, 0, 10, 10, width - 20, textH});
  // Right-aligns the row: buttons are 50 wide with gaps of 5 and end 10 from the edge. Three of
  // them start at 30, 85 and 140, and the last ends at 190 of 200.
  short x = static_cast<short>(width - 10 - 55 * static_cast<short>(buttons.size()) + 5);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const DWORD style = WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    t.items.push_back(DialogItem{L"Button", buttons[i].second, buttons[i].first, style, 0, x,
                                 static_cast<short>(textH + 18), 50, 14});
    x = static_cast<short>(x + 55);
  }
  // Each box registers its own layout under the same id. DoModal copies the template before its
  // loop, so a second box opened from the first doesn't disturb it.
  platform::win::RegisterDialogTemplate(kMessageBoxTemplate, t);
  bool hasCancel = false;
  for (auto& b : buttons) hasCancel = hasCancel || b.first == IDCANCEL;
  CMessageBoxDialog dlg(owner, hasCancel, type);
  dlg.m_nIDHelp = kMessageBoxTemplate;
  return static_cast<int>(dlg.DoModal());
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
  CWnd* main = AfxGetMainWnd();
  return AfxMessageBoxIn(main ? main->m_hWnd : nullptr, text, nullptr, type);
}

// ---- Common dialogs ---------------------------------------------------------------------------
void AfxSetCommonDialogProvider(CommonDialogProvider* provider) { g_dialogProvider = provider; }
CommonDialogProvider* AfxGetCommonDialogProvider() { return g_dialogProvider; }

std::vector<std::pair<std::wstring, std::wstring>> AfxParseFilter(const std::wstring& filter) {
  std::vector<std::wstring> parts;
  std::wstring cur;
  for (wchar_t c : filter) {
    if (c == L'|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  std::vector<std::pair<std::wstring, std::wstring>> out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;
    out.emplace_back(parts[i], parts[i + 1]);
  }
  return out;
}

CFileDialog::CFileDialog(BOOL open, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter, CWnd* parent)
    : m_parent(parent) {
  m_request.open = open != FALSE;
  m_request.defaultExt = defaultExt ? defaultExt : L"";
  m_request.fileName = fileName ? fileName : L"";
  m_request.flags = flags;
  if (filter) m_request.filters = AfxParseFilter(filter);
}

INT_PTR CFileDialog::DoModal() {
  if (!g_dialogProvider) return IDCANCEL;
  std::wstring path;
  const HWND owner = SafeOwner(m_parent);
  // An empty path counts as cancelled, and m_path keeps its earlier value.
  if (!g_dialogProvider->ChooseFile(owner, m_request, &path) || path.empty()) return IDCANCEL;
  // A saved name without an extension gets the default one.
  const std::size_t slash = path.find_last_of(L"\\/");
  const std::size_t dot = path.find_last_of(L'.');
  // A dot before the last slash belongs to a folder: saving "/a.b/face" with the default "jpg"
  // gives "/a.b/face.jpg". Names chosen for opening are not altered.
  if (!m_request.open && !m_request.defaultExt.empty() && (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)))
    path += L"." + m_request.defaultExt;
  m_path = path.c_str();
  return IDOK;
}

CString CFileDialog::GetFileName() const {
  const std::wstring& p = m_path.str();
  const std::size_t slash = p.find_last_of(L"\\/");
  return slash == std::wstring::npos ? m_path : CString(p.substr(slash + 1).c_str());
}

CString CFileDialog::GetFileExt() const {
  const std::wstring name = GetFileName().str();
  const std::size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? CString() : CString(name.substr(dot + 1).c_str());
}

CString CFileDialog::GetFileTitle() const {
  const std::wstring name = GetFileName().str();
  const std::size_t dot = name.find_last_of(L'.');
  // Without a dot the position is npos, and substr then returns the whole name.
  return CString(name.substr(0, dot).c_str());
}

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : m_parent(parent) {
  m_cc.rgbResult = initial;
  m_cc.Flags = flags;
}

INT_PTR CColorDialog::DoModal() {
  if (!g_dialogProvider) return IDCANCEL;
  // The provider works on a copy, so cancelling leaves the initial colour untouched.
  COLORREF c = m_cc.rgbResult;
  const HWND owner = SafeOwner(m_parent);
  if (!g_dialogProvider->ChooseColor(owner, ColorDialogRequest{m_cc.rgbResult, m_cc.Flags}, &c)) return IDCANCEL;
  m_cc.rgbResult = c & 0xFFFFFF;
  return IDOK;
}

// Follows the Windows convention that values above 32 mean success, hence 33 or 2. The window,
// parameters, folder and show mode are ignored.
HINSTANCE ShellExecute(HWND, LPCTSTR verb, LPCTSTR file, LPCTSTR, LPCTSTR, int) {
  const std::wstring target = file ? file : L"";
  if (target.empty()) return reinterpret_cast<HINSTANCE>(2);
  bool ok = false;
  if (g_dialogProvider) {
    ok = g_dialogProvider->Open(verb ? verb : L"open", target);
  } else {
    // The system's handler for the address or document.
    const std::string arg = platform::WideToUtf8(target);
    // The target is handed over as one argument without a shell, so spaces and quotes in it need
    // no escaping.
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(arg.c_str()), nullptr};
    pid_t pid = 0;
    // Success means only that the handler process was started; whether it could open the target is
    // not known here.
    ok = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) == 0;
    // Reaped on the side so that no finished handler stays behind as a zombie.
    if (ok) std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  }
  return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(ok ? 33 : 2));
}
