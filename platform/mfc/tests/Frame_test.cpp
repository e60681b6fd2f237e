/*
 * Runs a small document/view application on a headless desktop and checks that a document template
 * builds the frame, its two bars and the view. A test registers the bar templates, constructs an
 * app object and calls AfxWinMain, which drives that app's InitInstance; ProcessShellCommand there
 * leads through the template to the test classes. The first test inspects the live windows from a
 * scripted step and ends the loop with WM_CLOSE, while the second returns FALSE from InitInstance
 * and looks at what was created.
 */
#include <gtest/gtest.h>
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/mfc/Afx.h"

using platform::headless::HeadlessDesktop;

namespace {
// Each number is both the key of a registered dialog template and the template argument of a bar's
// Create, so the two uses must agree.
constexpr UINT kLeftBar = 9133, kTopBar = 9132;
// The counters live outside the view because the first test reads them after the window has
// closed.
int g_initialUpdates = 0;
int g_draws = 0;

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

class CTestView : public CView {
  DECLARE_DYNCREATE(CTestView)

 public:
  void OnDraw(CDC* dc) override {
    ++g_draws;
    CRect r;
    GetClientRect(&r);
    // The first test looks for this exact colour at the view's centre, so both places must change
    // together.
    dc->FillSolidRect(&r, RGB(200, 30, 30));
  }
  void OnInitialUpdate() override {
    ++g_initialUpdates;
    CView::OnInitialUpdate();
  }
};
IMPLEMENT_DYNCREATE(CTestView, CView)

class CTestFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CTestFrame)

 public:
  CDialogBar left, top;
  int handedIn = 0;  // what a template that makes its frame itself gave it

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    // Replaces the whole style and leaves out WS_VISIBLE, so the frame is still hidden when
    // InitInstance checks it.
    cs.style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    // The frame covers 10 to 610 by 10 to 410, which fits the 800 by 600 desktop, so the sampled
    // pixel is on screen.
    cs.x = 10;
    cs.y = 10;
    cs.cx = 600;
    cs.cy = 400;
    return TRUE;
  }
  int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    // Creation order decides the layout: the left bar takes the full height first and the top bar
    // gets the remaining width. Returning -1 makes the window's creation fail.
    if (!left.Create(this, kLeftBar, CBRS_LEFT, 100)) return -1;
    if (!top.Create(this, kTopBar, CBRS_TOP, 102)) return -1;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

// Makes its frame itself and hands it a value (none: it makes no frame).
class HandingTemplate : public CSingleDocTemplate {
 public:
  HandingTemplate(int value, bool make)
      : CSingleDocTemplate(128, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView)),
        value_(value),
        make_(make) {}
  CObject* CreateFrameObject() override {
    if (!make_) return nullptr;
    auto* frame = new CTestFrame;
    frame->handedIn = value_;
    return frame;
  }

 private:
  int value_;
  bool make_;
};

class CTestApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    AddDocTemplate(new CSingleDocTemplate(128, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                          RUNTIME_CLASS(CTestView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) return FALSE;
    // Has to be read before ShowWindow, which would hide the difference.
    hiddenAfterCreation = !m_pMainWnd->IsWindowVisible();
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    return TRUE;
  }
  // A non-zero code lets the test see that AfxWinMain passes on this result.
  int ExitInstance() override { return 5; }
  bool hiddenAfterCreation = false;
};
}  // namespace

TEST(FrameDocView, TheTemplateMakesFrameBarsAndViewAndTheLoopEndsWithTheFrame) {
  HeadlessDesktop desk(800, 600);
  platform::win::DialogTemplate bar;
  bar.style = WS_CHILD;
  bar.cx = 100;
  bar.cy = 50;
  platform::win::RegisterDialogTemplate(static_cast<int>(kLeftBar), bar);
  bar.cx = 60;
  bar.cy = 20;
  platform::win::RegisterDialogTemplate(static_cast<int>(kTopBar), bar);
  g_initialUpdates = g_draws = 0;
  CTestApp app;
  CTestFrame* frame = nullptr;
  desk.Script([&] {
    frame = dynamic_cast<CTestFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    CRect client, l, t, v;
    frame->GetClientRect(&client);
    frame->left.GetWindowRect(&l);
    frame->top.GetWindowRect(&t);
    frame->GetActiveView()->GetWindowRect(&v);
    // GetWindowRect gives screen coordinates, so all three are moved into the frame's client space
    // before they are compared.
    frame->ScreenToClient(&l);
    frame->ScreenToClient(&t);
    frame->ScreenToClient(&v);
    // The left bar spans the height; the top bar spans what is left of the width; the view the rest.
    EXPECT_EQ(l.left, 0);
    EXPECT_EQ(l.Height(), client.Height());
    EXPECT_EQ(t.left, l.right);
    EXPECT_EQ(t.right, client.right);
    EXPECT_EQ(v.left, l.right);
    EXPECT_EQ(v.top, t.bottom);
    EXPECT_EQ(v.right, client.right);
    EXPECT_EQ(v.bottom, client.bottom);
    EXPECT_EQ(frame->GetActiveDocument()->GetFirstView(), frame->GetActiveView());
    const CPoint c = v.CenterPoint();
    CPoint s = c;
    frame->ClientToScreen(&s);
    EXPECT_EQ(desk.Screen().At(s.x, s.y), RGB(200, 30, 30));
    // Posted rather than sent, so the script finishes before the frame closes and the loop ends.
    frame->PostMessage(WM_CLOSE);
  });
  EXPECT_EQ(AfxWinMain(), 5);
  EXPECT_TRUE(app.hiddenAfterCreation);
  EXPECT_EQ(g_initialUpdates, 1);
  EXPECT_GE(g_draws, 1);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

TEST(FrameDocView, ATemplateThatMakesItsFrameOpensTheDocumentInThatFrameOrNotAtAll) {
  HeadlessDesktop desk(800, 600);
  platform::win::DialogTemplate bar;
  bar.style = WS_CHILD;
  bar.cx = 100;
  bar.cy = 50;
  platform::win::RegisterDialogTemplate(static_cast<int>(kLeftBar), bar);
  platform::win::RegisterDialogTemplate(static_cast<int>(kTopBar), bar);
  for (const bool make : {true, false}) {
    SCOPED_TRACE(make ? "made" : "none");
    class App : public CWinApp {
     public:
      explicit App(bool make) : template_(new HandingTemplate(42, make)) {}
      BOOL InitInstance() override {
        AddDocTemplate(template_);
        CCommandLineInfo info;
        opened = ProcessShellCommand(info) != FALSE;
        // FALSE keeps AfxWinMain out of the message loop, so this test needs no script to end it.
        return FALSE;
      }
      HandingTemplate* template_;
      bool opened = false;
    } app(make);
    AfxWinMain();
    EXPECT_EQ(app.opened, make);
    auto* frame = dynamic_cast<CTestFrame*>(app.m_pMainWnd);
    EXPECT_EQ(frame != nullptr, make);
    if (frame) {
      // The field starts at 0, so 42 proves the frame came from CreateFrameObject and not from the
      // runtime class.
      EXPECT_EQ(frame->handedIn, 42);
      frame->DestroyWindow();
    }
  }
}
