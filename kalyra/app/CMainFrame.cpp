#include "kalyra/app/CMainFrame.h"

namespace {
CMainFrame* g_mainFrame = nullptr;
}  // namespace

CMainFrame* GetMainFrame() { return g_mainFrame; }
void SetMainFrame(CMainFrame* frame) { g_mainFrame = frame; }
CKalyraView* GetKalyraView() { return g_mainFrame ? g_mainFrame->view : nullptr; }
ColorBarLink* GetColorBar() { return g_mainFrame ? g_mainFrame->barColor : nullptr; }
LeftBarLink* GetLeftBar() { return g_mainFrame ? g_mainFrame->barLeft : nullptr; }
