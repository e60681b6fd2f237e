/*
 * Builds a single-document window: a document, a frame, its view and the dialog bars docked around
 * it. The application asks its first template for a document; the template creates document and
 * frame, then sends a CCreateContext through window creation, where the frame's OnCreate makes the
 * view and the view's OnCreate attaches itself to the document. The first update and showing come
 * last. Document and view hold plain pointers to each other, and each destructor unhooks the other
 * side.
 */
#include "platform/mfc/Frame.h"
#include <algorithm>
#include "platform/win/Dialog.h"

// ---- CDialogBar -------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CDialogBar, CDialog)

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id) {
  const platform::win::DialogTemplate* found = platform::win::FindDialogTemplate(static_cast<int>(templateId));
  if (!found || !parent) return FALSE;
  platform::win::DialogTemplate t = *found;
  // A bar has to be a captionless child whatever its template says, so a copy is changed and the
  // registered template stays as it was.
  t.style = (t.style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | DS_MODALFRAME)) | WS_CHILD | WS_VISIBLE;
  const int tempId = 0x7FE0;
  platform::win::RegisterDialogTemplate(tempId, t);
  if (!CDialog::Create(tempId, parent)) return FALSE;
  m_nIDHelp = templateId;
  m_dwStyle = style;
  ::SetWindowLongPtr(m_hWnd, GWLP_ID, static_cast<LONG_PTR>(id));
  CRect r;
  GetWindowRect(&r);
  // Measured before docking, because RecalcLayout stretches the bar along its side and later
  // layouts still need the original width or height.
  m_sizeDefault = r.Size();
  if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) {
    frame->DockBar(this);
    frame->RecalcLayout();
  }
  return TRUE;
}

// ---- CDocument --------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CDocument, CCmdTarget)

CDocument::~CDocument() {
  // A view may outlive the document; with its pointer cleared, ~CView does not call RemoveView on
  // a deleted object.
  for (CView* v : m_views) v->m_pDocument = nullptr;
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::AddView(CView* view) {
  m_views.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  m_views.remove(view);
  if (view->m_pDocument == this) view->m_pDocument = nullptr;
}

// A null sender reaches every view. An OnUpdate override must not detach its own view, since the
// loop still stands on that list node.
void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject) {
  for (CView* v : m_views)
    if (v != sender) v->OnUpdate(sender, hint, hintObject);
}

// ---- CView ------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
  ON_WM_PAINT()
  ON_WM_CREATE()
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::~CView() {
  if (m_pDocument) m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
  return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  // The cast is unchecked, so lpCreateParams must be null or a CCreateContext. Without a context
  // the view starts with no document.
  auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
  if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(this);
  return 0;
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Focus moves before the message is dispatched, so the press handler already runs in the focused
  // view.
  if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) && m_hWnd &&
      ::GetFocus() != m_hWnd)
    ::SetFocus(m_hWnd);
  return CWnd::WindowProc(message, wParam, lParam);
}

void CView::OnPaint() {
  CPaintDC dc(this);
  OnPrepareDC(&dc);
  OnDraw(&dc);
}

// ---- CFrameWnd --------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1)));
  cs.dwExStyle |= WS_EX_CLIENTEDGE;
  return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT, DWORD style, CWnd* parent, CCreateContext* context) {
  CString title = AfxGetApp() ? AfxGetApp()->m_appName : CString();
  if (!CreateEx(0, nullptr, title, style & ~FWS_ADDTOTITLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr, nullptr, context))
    return FALSE;
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
  if (!OnCreateClient(cs, context)) return -1;
  // The view was created with an empty rectangle and gets its real size here.
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  if (context && context->m_pNewViewClass) return CreateView(context) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
  CObject* made = context->m_pNewViewClass->CreateObject();
  auto* view = dynamic_cast<CView*>(made);
  if (!view) {
    delete made;
    return nullptr;
  }
  if (!view->CreateEx(0, nullptr, L"", AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, id, context)) {
    delete view;
    return nullptr;
  }
  if (!m_pViewActive) m_pViewActive = view;
  return view;
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd) return;
  CRect rest;
  GetClientRect(&rest);
  // Bars whose window is gone are dropped. The test reads the bar object itself, so a bar must
  // outlive its entry in m_bars.
  m_bars.erase(std::remove_if(m_bars.begin(), m_bars.end(), [](CDialogBar* b) { return !b->m_hWnd; }), m_bars.end());
  // Each bar cuts its strip from what is left. In an 800 by 600 client area, a left bar 200 wide
  // takes x 0 to 200 at full height; a bottom bar 50 high then takes x 200 to 800, y 550 to 600,
  // and the pane gets 600 by 550. A style with no alignment bit docks at the bottom.
  for (CDialogBar* bar : m_bars) {
    // Looks at the bar's own style bit, so bars are placed even while the frame is still hidden.
    if (!(bar->GetStyle() & WS_VISIBLE)) continue;
    const CSize s = bar->m_sizeDefault;
    CRect r = rest;
    const DWORD side = bar->m_dwStyle & CBRS_ALIGN_ANY;
    if (side & CBRS_ALIGN_LEFT) {
      r.right = r.left + s.cx;
      rest.left = r.right;
    } else if (side & CBRS_ALIGN_RIGHT) {
      r.left = r.right - s.cx;
      rest.right = r.left;
    } else if (side & CBRS_ALIGN_TOP) {
      r.bottom = r.top + s.cy;
      rest.top = r.bottom;
    } else {
      r.top = r.bottom - s.cy;
      rest.bottom = r.top;
    }
    bar->MoveWindow(&r);
  }
  // Bars wider than the frame leave a negative rest: 150 minus 200 gives -50, which becomes 0.
  if (HWND pane = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST)))
    ::MoveWindow(pane, rest.left, rest.top, std::max(rest.Width(), 0), std::max(rest.Height(), 0), TRUE);
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnClose() { DestroyWindow(); }

void CFrameWnd::PostNcDestroy() {
  // The main frame's end is the end of the program's loop.
  if (AfxGetApp() && AfxGetApp()->m_pMainWnd == this) {
    AfxGetApp()->m_pMainWnd = nullptr;
    ::PostQuitMessage(0);
  }
  // The frame must have been made with new, and nothing may touch it after its window is
  // destroyed.
  delete this;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible) {
  // Views run OnInitialUpdate before the frame is shown, so they can prepare for the first paint.
  SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
  if (makeVisible) ActivateFrame(-1);
}

void CFrameWnd::ActivateFrame(int cmdShow) {
  // Here -1 means the application's setting; if that is -1 too, the frame stays hidden.
  if (cmdShow == -1 && AfxGetApp()) cmdShow = AfxGetApp()->m_nCmdShow;
  if (cmdShow == -1) return;
  ShowWindow(cmdShow);
  BringWindowToTop();
}

// ---- Templates --------------------------------------------------------------------------------
CDocTemplate::CDocTemplate(UINT resourceId, const CRuntimeClass* docClass, const CRuntimeClass* frameClass,
                           const CRuntimeClass* viewClass)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameClass(frameClass), m_pViewClass(viewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() { delete m_pOnlyDoc; }

// The path is ignored. The first call builds document, frame and view; later calls keep them and
// only run OnNewDocument again.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR, BOOL makeVisible) {
  if (!m_pOnlyDoc) {
    m_pOnlyDoc = dynamic_cast<CDocument*>(m_pDocClass->CreateObject());
    if (!m_pOnlyDoc) return nullptr;
    m_pOnlyDoc->m_pDocTemplate = this;
    CObject* made = CreateFrameObject();
    auto* frame = dynamic_cast<CFrameWnd*>(made);
    if (!frame) {
      delete made;
      delete m_pOnlyDoc;
      m_pOnlyDoc = nullptr;
      return nullptr;
    }
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = m_pOnlyDoc;
    context.m_pNewDocTemplate = this;
    context.m_pCurrentFrame = frame;
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
      if (!frame->m_hWnd) delete frame;  // a made window deletes itself when destroyed
      delete m_pOnlyDoc;
      m_pOnlyDoc = nullptr;
      return nullptr;
    }
    // Set before OnNewDocument and the first update, so code run from them can reach the main
    // window. An existing main window is kept.
    if (AfxGetApp() && !AfxGetApp()->m_pMainWnd) AfxGetApp()->m_pMainWnd = frame;
    if (!m_pOnlyDoc->OnNewDocument()) return nullptr;
    frame->InitialUpdateFrame(m_pOnlyDoc, makeVisible);
    return m_pOnlyDoc;
  }
  return m_pOnlyDoc->OnNewDocument() ? m_pOnlyDoc : nullptr;
}

// Takes ownership, so the template must come from new and the caller must not delete it.
void CWinApp::AddDocTemplate(CDocTemplate* t) { m_templates.emplace_back(t); }
void CWinApp::ParseCommandLine(CCommandLineInfo& info) { info.m_nShellCommand = CCommandLineInfo::FileNew; }

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
  if (info.m_nShellCommand == CCommandLineInfo::FileNothing) return TRUE;
  if (m_templates.empty()) return FALSE;
  return m_templates.front()->OpenDocumentFile(nullptr) != nullptr && m_pMainWnd != nullptr;
}
