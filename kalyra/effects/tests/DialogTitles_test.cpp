#include <gtest/gtest.h>

#include "kalyra/effects/CPopOutSeasonColorTest.h"
#include "platform/backend/headless/HeadlessDesktop.h"

namespace {

// A skinned dialog draws its caption itself; task bars and window lists read the window's text,
// which the dialog's template leaves empty: it is the drawn caption.
TEST(SkinnedDialogTitle, TheWindowsTextIsItsDrawnCaption) {
  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  OwnProgramContext own;
  CPopOutSeasonColorTest dialog{own.context};
  CString title;
  desk.Script([&] {
    dialog.GetWindowText(title);
    SendMessage(dialog.m_hWnd, WM_CLOSE, 0, 0);
  });
  dialog.DoModal();
  EXPECT_EQ(title, CString(L"四季色彩测试"));
}

}  // namespace
