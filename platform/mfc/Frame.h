// The single-document shapes: the frame window with its docked dialog bars and its view, the
// document, and the template that makes the three.
#pragma once
#include <list>
#include "platform/mfc/App.h"

class CDocument;
class CView;
class CFrameWnd;
class CDocTemplate;

constexpr UINT WM_INITIALUPDATE = 0x0364;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD AFX_WS_DEFAULT_VIEW = WS_CHILD | WS_VISIBLE | WS_BORDER;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000, CBRS_ALIGN_TOP = 0x2000, CBRS_ALIGN_RIGHT = 0x4000,
                CBRS_ALIGN_BOTTOM = 0x8000, CBRS_ALIGN_ANY = 0xF000, CBRS_BORDER_LEFT = 0x0100,
                CBRS_BORDER_TOP = 0x0200, CBRS_BORDER_RIGHT = 0x0400, CBRS_BORDER_BOTTOM = 0x0800,
                CBRS_TOOLTIPS = 0x0010, CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT, CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM,
                CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT, CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// A modeless child dialog docked at one side of its frame; it keeps its template's extent
// across that side and spans the frame's client area along it.
class CDialogBar : public CDialog {
  DECLARE_DYNAMIC(CDialogBar)

 public:
  using CDialog::Create;
  virtual BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
  void OnOK() override {}
  void OnCancel() override {}
  CSize m_sizeDefault;
  DWORD m_dwStyle = 0;
};

class CDocument : public CCmdTarget {
  DECLARE_DYNCREATE(CDocument)

 public:
  ~CDocument() override;
  virtual BOOL OnNewDocument();
  virtual void DeleteContents() {}
  void SetModifiedFlag(BOOL modified = TRUE) { m_modified = modified; }
  BOOL IsModified() const { return m_modified; }
  void AddView(CView* view);
  void RemoveView(CView* view);
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
  CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }
  const std::list<CView*>& Views() const { return m_views; }
  CDocTemplate* m_pDocTemplate = nullptr;

 private:
  std::list<CView*> m_views;
  BOOL m_modified = FALSE;
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  virtual void OnDraw(CDC* dc) = 0;
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
  virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) { Invalidate(TRUE); }
  virtual void OnPrepareDC(CDC* dc) {}
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  CDocument* m_pDocument = nullptr;

 protected:
  // A press in the view gives it the keyboard focus, as the class library's views take it, so
  // that the wheel and keys reach the view after a click.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnPaint();
  int OnCreate(LPCREATESTRUCT cs);
  void PostNcDestroy() override { delete this; }
  LRESULT OnInitialUpdateMessage(WPARAM, LPARAM) {
    OnInitialUpdate();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                         CCreateContext* context = nullptr);
  virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
  CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
  virtual void RecalcLayout(BOOL notify = TRUE);
  void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
  virtual void ActivateFrame(int cmdShow = -1);
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* view) { m_pViewActive = view; }
  CDocument* GetActiveDocument() const { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }
  // Bars docked in creation order: each takes its side of what the ones before it left.
  void DockBar(CDialogBar* bar) { m_bars.push_back(bar); }

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnSize(UINT type, int cx, int cy);
  void OnClose();
  void PostNcDestroy() override;
  CView* m_pViewActive = nullptr;
  std::vector<CDialogBar*> m_bars;
  DECLARE_MESSAGE_MAP()
};

class CDocTemplate : public CCmdTarget {
 public:
  CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
               const CRuntimeClass* viewClass);
  virtual CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) = 0;
  // The frame the document opens in; a template whose frame needs more than a default
  // construction makes it itself.
  virtual CObject* CreateFrameObject() { return m_pFrameClass->CreateObject(); }
  UINT m_nIDResource;
  const CRuntimeClass* m_pDocClass;
  const CRuntimeClass* m_pFrameClass;
  const CRuntimeClass* m_pViewClass;
};

class CSingleDocTemplate : public CDocTemplate {
 public:
  using CDocTemplate::CDocTemplate;
  ~CSingleDocTemplate() override;
  CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE) override;
  CDocument* m_pOnlyDoc = nullptr;
};

class CCommandLineInfo {
 public:
  enum { FileNew, FileOpen, FileNothing } m_nShellCommand = FileNew;
  CString m_strFileName;
};

