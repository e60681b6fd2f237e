/*
 * Drives embedded browser controls on the test display and checks them from three sides: the state
 * the dialogs report for a host window, the pixels on the screen, and the requests a local server
 * receives. Each test makes a top window, creates a browser in it or in a child pane, navigates,
 * then polls through RunUntil, because loading and placement finish only while the loop runs.
 * Pixel checks use screen coordinates, so the top window's origin of 100,100 is added to each
 * client point.
 */
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "Display.h"
#include "platform/core/CodePage.h"
#include "platform/net/tests/LocalServer.h"

namespace display {
namespace {
using WebView = DisplayTest;

TEST_F(WebView, ALocalPageShowsOverItsHostAndFollowsIt) {
  if (!platform::gtk::GtkDialogs::WebViewsAvailable()) GTEST_SKIP() << "built without the web view library";
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("kalyra_web_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "Advertise");
  // The temporary stream closes at the end of this statement, so the page is complete on disk
  // before the browser opens it.
  std::ofstream(dir / "Advertise" / "page.html")
      << "<html><head><meta charset=\"utf-8\"><title>本地页面</title>"
         "<style>html,body{margin:0;height:100%;background:#11cc88}</style></head><body></body></html>";
  Recorder& rec = NewRecorder();
  // With both halves the same grey, any uncovered point of the host can be compared with rec.left.
  rec.left = rec.right = RGB(90, 90, 90);
  const HWND top = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 500, 400});
  CWebBrowser2 browser;
  ASSERT_TRUE(browser.Create(CWnd::FromHandle(top), 1043, CRect(20, 20, 220, 170)));
  // The program names its pages in its own form: backslashes, any letter case.
  browser.Navigate((platform::Utf8ToWide(dir.string()) + L"\\advertise\\PAGE.html").c_str());
  platform::gtk::PageState page;
  ASSERT_TRUE(RunUntil(
      [&] { return Dialogs().Page(browser.m_hWnd, &page) && page.finished && page.title == L"本地页面"; }, 120000))
      << page.address << " finished " << page.finished << " failed " << page.failed;
  EXPECT_FALSE(page.failed);
  // The address carries the names as they are on disk, not the letter case passed to Navigate.
  EXPECT_EQ(page.address, "file://" + (dir / "Advertise" / "page.html").string());
  const COLORREF green = RGB(0x11, 0xcc, 0x88);
  EXPECT_TRUE(RunUntil([&] {
    const auto s = Screen();
    // The host spans client x 20 to 219 and y 20 to 169, so 219,169 is its last pixel and x 221
    // already shows the parent.
    return s.At(100 + 120, 100 + 95) == green && s.At(100 + 219, 100 + 169) == green &&
           s.At(100 + 221, 100 + 95) == rec.left && s.At(100 + 10, 100 + 10) == rec.left;
  }));
  // A window that turns translucent gets another GTK window; the page comes back in it.
  if (Gtk().Composited()) {
    SetWindowLong(top, GWL_EXSTYLE, GetWindowLong(top, GWL_EXSTYLE) | WS_EX_LAYERED);
    // Alpha 255 leaves the colours unblended, so the same exact comparisons still hold.
    SetLayeredWindowAttributes(top, 0, 255, LWA_ALPHA);
    EXPECT_TRUE(RunUntil([&] {
      const auto s = Screen();
      return Dialogs().Page(browser.m_hWnd, &page) && page.finished && s.At(100 + 120, 100 + 95) == green &&
             s.At(100 + 10, 100 + 10) == rec.left;
    }, 120000));
  }
  // The view follows its host's place, size and visibility.
  browser.MoveWindow(50, 40, 300, 200);
  EXPECT_TRUE(RunUntil([&] {
    const auto s = Screen();
    // The view now ends at client 349,239, its last green pixel; x 49 lies just left of it.
    return s.At(100 + 50 + 299, 100 + 40 + 199) == green && s.At(100 + 49, 100 + 100) == rec.left;
  }));
  Dialogs().Page(browser.m_hWnd, &page);
  // EqualRect takes pointers; the temporary RECT lives until the full expression ends.
  EXPECT_TRUE(EqualRect(&page.placed, std::make_unique<RECT>(RECT{50, 40, 350, 240}).get()));
  browser.ShowWindow(SW_HIDE);
  EXPECT_TRUE(RunUntil([&] { return Screen().At(100 + 200, 100 + 140) == rec.left; }));
  // Kept so that the lookup after the destruction still has the old handle to ask about.
  const HWND host = browser.m_hWnd;
  browser.DestroyWindow();
  EXPECT_TRUE(RunUntil([&] { return !Dialogs().Page(host, &page); }));
  DestroyWindow(top);
  std::filesystem::remove_all(dir);
}

TEST_F(WebView, AViewIsClippedToItsParentsClientAreaAsAChildWindowIs) {
  if (!platform::gtk::GtkDialogs::WebViewsAvailable()) GTEST_SKIP() << "built without the web view library";
  Recorder& rec = NewRecorder();
  const HWND top = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 500, 400});
  CWnd pane;
  ASSERT_TRUE(pane.CreateEx(0, nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(40, 30, 240, 230), CWnd::FromHandle(top), 7));
  CWebBrowser2 browser;
  // A browser that overhangs its pane by 3 pixels on every side shows only inside the pane.
  ASSERT_TRUE(browser.Create(&pane, 1043, CRect(-3, -3, 203, 203)));
  browser.Navigate(L"about:blank");
  platform::gtk::PageState page;
  ASSERT_TRUE(RunUntil([&] { return Dialogs().Page(browser.m_hWnd, &page) && page.shown; }));
  // In the top window's coordinates the browser spans 37,27 to 243,233; cut to the pane, 40,30 to
  // 240,230 remains.
  EXPECT_TRUE(EqualRect(&page.placed, std::make_unique<RECT>(RECT{40, 30, 240, 230}).get()));
  pane.DestroyWindow();
  DestroyWindow(top);
}

TEST_F(WebView, AnHttpPageLoadsFromTheLocalServer) {
  if (!platform::gtk::GtkDialogs::WebViewsAvailable()) GTEST_SKIP() << "built without the web view library";
  LocalServer server([](int fd, const std::string&, int) {
    const std::string body = "<html><head><meta charset=\"utf-8\"><title>网上的页面</title></head><body>x</body></html>";
    // body.size() counts UTF-8 bytes, which is what Content-Length requires.
    LocalServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                          "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  });
  Recorder& rec = NewRecorder();
  const HWND top = MakeWindow(&rec, WS_POPUP | WS_VISIBLE, 0, RECT{100, 100, 400, 300});
  CWebBrowser2 browser;
  ASSERT_TRUE(browser.Create(CWnd::FromHandle(top), 1043, CRect(10, 10, 290, 190)));
  browser.Navigate(platform::Utf8ToWide(server.base() + "/tips/today.html").c_str());
  platform::gtk::PageState page;
  EXPECT_TRUE(RunUntil(
      [&] { return Dialogs().Page(browser.m_hWnd, &page) && page.finished && page.title == L"网上的页面"; }, 120000))
      << page.address << " failed " << page.failed;
  ASSERT_FALSE(server.requests().empty());
  // rfind from position 0 is a prefix test, and the trailing space makes sure the path ends there.
  EXPECT_EQ(server.requests().front().rfind("GET /tips/today.html ", 0), 0u);
  DestroyWindow(top);
}

}  // namespace
}  // namespace display
