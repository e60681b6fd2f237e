#include <gtest/gtest.h>
#include <cstdlib>
#include "platform/backend/gtk/Desktop.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/mfc/Afx.h"

TEST(Desktop, WithoutADisplayTheProgramRunsOnTheInMemoryDesktop) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  auto desktop = platform::gtk::Desktop::Start();
  ASSERT_FALSE(desktop->Real());
  ASSERT_NE(desktop->Headless(), nullptr);
  EXPECT_EQ(platform::win::GetBackend(), desktop->Headless());
  desktop->Headless()->SetWorkerGrace(10);
  // A loop that nothing can feed ends instead of waiting for ever or throwing.
  MSG m;
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  // The common dialogs answer as cancelled, and no outside program is started.
  CFileDialog open(TRUE, nullptr, nullptr, 0, L"图片|*.jpg||");
  EXPECT_EQ(open.DoModal(), IDCANCEL);
  CColorDialog colour(RGB(1, 2, 3));
  EXPECT_EQ(colour.DoModal(), IDCANCEL);
  EXPECT_NE(AfxGetCommonDialogProvider(), nullptr);
  desktop.reset();
  EXPECT_EQ(AfxGetCommonDialogProvider(), nullptr);
  EXPECT_EQ(platform::win::GetBackend(), nullptr);
}
