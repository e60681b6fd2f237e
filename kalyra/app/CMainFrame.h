// The main frame as the renderer reaches it: the view of the main window.
#pragma once

class CKalyraView;
class CBarColor;
class CBarLeft;

class CMainFrame {
 public:
  CKalyraView* view = nullptr;
  CBarColor* barColor = nullptr;
  CBarLeft* barLeft = nullptr;
};

// The application's main window (null before it exists).
CMainFrame* GetMainFrame();
void SetMainFrame(CMainFrame* frame);
// The view of the main window, or null.
CKalyraView* GetKalyraView();
// The colour bar of the main window, or null.
CBarColor* GetColorBar();
// The left bar of the main window, or null.
CBarLeft* GetLeftBar();
