/*
 * Checks window frames, placement and the relations between top-level windows against exact
 * results. In the pointer tests a press on the frame is hit-tested to a code, and that code
 * decides whether a move, a resize or a close follows. Expected positions are the starting
 * rectangle plus the pointer's travel, held within the tracking limits. The owner tests depend on
 * owned windows following their owner in z-order, visibility and destruction.
 */
#include "WinFixture.h"

using namespace wintest;

class NonClient : public WinTest {};

TEST_F(NonClient, DefaultFrameSizesAndHitCodes) {
  // A dialog frame: fixed 3-pixel frame and a 22-pixel caption.
  HWND dlg = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, {100, 100, 400, 300});
  RECT wr{}, cr{};
  GetWindowRect(dlg, &wr);
  GetClientRect(dlg, &cr);
  // The window is 300 x 200, so the frame and caption leave a client area of 294 x 172.
  EXPECT_EQ(cr.right, 300 - 6);
  EXPECT_EQ(cr.bottom, 200 - 3 - 22 - 3);
  POINT origin{0, 0};
  ClientToScreen(dlg, &origin);
  EXPECT_EQ(origin.x, 103);
  EXPECT_EQ(origin.y, 100 + GetSystemMetrics(SM_CYCAPTION) + 3);

  // A sizable frame with all boxes.
  HWND frame = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {500, 100, 900, 400});
  // Points are screen coordinates, as WM_NCHITTEST expects. The fixed frame answers HTBORDER where
  // a sizable one names the side. Corners reach along the edge: (520,102) is 20 pixels in from the
  // left and still HTTOPLEFT, while (700,101) is plain HTTOP.
  struct Case {
    HWND w;
    int x, y, hit;
  } cases[] = {
      {dlg, 150, 110, HTCAPTION},       {dlg, 390, 110, HTCLOSE},       {dlg, 200, 200, HTCLIENT},
      {dlg, 101, 200, HTBORDER},        {dlg, 50, 50, HTNOWHERE},       {frame, 700, 110, HTCAPTION},
      {frame, 890, 110, HTCLOSE},       {frame, 870, 110, HTMAXBUTTON}, {frame, 848, 110, HTMINBUTTON},
      {frame, 510, 110, HTSYSMENU},     {frame, 501, 250, HTLEFT},      {frame, 898, 250, HTRIGHT},
      {frame, 700, 101, HTTOP},         {frame, 700, 398, HTBOTTOM},    {frame, 501, 101, HTTOPLEFT},
      {frame, 898, 398, HTBOTTOMRIGHT}, {frame, 520, 102, HTTOPLEFT},   {frame, 700, 300, HTCLIENT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SendMessage(c.w, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

TEST_F(NonClient, ACaptionDragMovesTheWindow) {
  HWND dlg = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {100, 100, 400, 300});
  Move(150, 110);
  Press(150, 110, true);
  EXPECT_EQ(Count(dlg, WM_NCLBUTTONDOWN), 1);
  EXPECT_EQ(Count(dlg, WM_ENTERSIZEMOVE), 1);
  Move(180, 150);
  Move(200, 170);
  Press(200, 170, false);
  RECT r{};
  GetWindowRect(dlg, &r);
  // From (150,110) to (200,170) the pointer travelled 50 right and 60 down, so the corner goes
  // from (100,100) to (150,160).
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 160);
  EXPECT_EQ(r.right - r.left, 300);
  // One for each move with the button down; the release at the last point adds none.
  EXPECT_EQ(Count(dlg, WM_MOVING), 2);
  EXPECT_EQ(Count(dlg, WM_EXITSIZEMOVE), 1);
  // The release went to the move, not to the window.
  EXPECT_EQ(Count(dlg, WM_NCLBUTTONUP), 0);
  // The drag ended with the release, so later moves must leave the window where it is.
  Move(600, 600);
  GetWindowRect(dlg, &r);
  EXPECT_EQ(r.left, 150);
}

TEST_F(NonClient, ABorderDragResizesWithinTheTrackingLimits) {
  std::vector<RECT> proposed;
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 500, 400}, nullptr,
                [&](HWND h, UINT m, WPARAM wp, LPARAM lp, bool* handled) -> LRESULT {
                  if (m == WM_GETMINMAXINFO) {
                    auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
                    mmi->ptMinTrackSize = {300, 200};
                  }
                  if (m == WM_NCCALCSIZE && wp) {
                    // The proposed rectangle arrives while the old one is still in place.
                    RECT now{};
                    GetWindowRect(h, &now);
                    // Rectangles go in as pairs, the proposed one first and the current one
                    // second. The checks read only the last pair, so calculations during creation
                    // don't disturb them.
                    proposed.push_back(reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0]);
                    proposed.push_back(now);
                  }
                  (void)handled;
                  return 0;
                });
  // The right edge is exclusive: x = 499 is the last column of a window ending at 500, inside its
  // sizing border.
  Move(499, 250);
  Press(499, 250, true);
  Move(599, 250);
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right, 600);
  ASSERT_GE(proposed.size(), 2u);
  EXPECT_EQ(proposed[proposed.size() - 2].right, 600);
  EXPECT_EQ(proposed.back().right, 500);
  // The pointer is now 299 left of the press, which would put the right edge at 201 and the width
  // at 101; the minimum of 300 from WM_GETMINMAXINFO holds instead.
  Move(200, 250);  // narrower than the minimum
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 300);
  Press(200, 250, false);
}

TEST_F(NonClient, MaximiseRestoreMinimiseAndPlacement) {
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 500, 400});
  ShowWindow(w, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(w));
  RECT work{}, r{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(w, &r);
  // A maximised window overhangs the work area by its 4-pixel sizing frame on each side, hence 4
  // further left and 8 wider.
  EXPECT_EQ(r.left, work.left - 4);
  EXPECT_EQ(r.right - r.left, work.right - work.left + 8);
  WINDOWPLACEMENT wp{};
  GetWindowPlacement(w, &wp);
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
  // The normal position keeps the rectangle from before maximising, which is what SW_RESTORE goes
  // back to below.
  EXPECT_EQ(wp.rcNormalPosition.left, 100);
  ShowWindow(w, SW_RESTORE);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right, 500);
  ShowWindow(w, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
  GetWindowRect(w, &r);
  // A minimised window is parked off the screen at negative coordinates rather than hidden.
  EXPECT_LT(r.left, 0);
  EXPECT_LT(r.top, 0);
  // Placement with a new normal rectangle restores there.
  wp.showCmd = SW_SHOWNORMAL;
  // The window is still minimised here, so the call must both restore it and replace the
  // remembered rectangle. The width then equals the work area's, without the overhang of a
  // maximised window.
  wp.rcNormalPosition = work;
  SetWindowPlacement(w, &wp);
  GetWindowRect(w, &r);
  EXPECT_FALSE(IsIconic(w));
  EXPECT_EQ(r.right - r.left, work.right - work.left);
}

TEST_F(NonClient, CloseBoxAndAltF4SendClose) {
  HWND w = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, {100, 100, 400, 300}, nullptr,
                [](HWND, UINT m, WPARAM, LPARAM, bool* h) -> LRESULT {
                  // Marking the message handled keeps it from the default handling, which would
                  // destroy the window; the second close needs it alive.
                  if (m == WM_CLOSE) *h = true;  // stays open
                  return 0;
                });
  Move(390, 110);
  Press(390, 110, true);
  EXPECT_EQ(Count(w, WM_CLOSE), 0);  // the box acts on release
  Press(390, 110, false);
  EXPECT_EQ(Count(w, WM_CLOSE), 1);
  // Alt must still be down when F4 arrives, since the pair is what makes the close.
  platform::win::input::Key(VK_MENU, true);
  platform::win::input::Key(VK_F4, true);
  platform::win::input::Key(VK_F4, false);
  platform::win::input::Key(VK_MENU, false);
  platform::win::PumpPending();
  EXPECT_EQ(Count(w, WM_CLOSE), 2);
  EXPECT_TRUE(IsWindow(w));
}

TEST_F(NonClient, ZOrderOwnersTopmostAndProperties) {
  HWND a = Make(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  HWND b = Make(WS_POPUP | WS_VISIBLE, {50, 50, 150, 150});
  HWND owned = Make(WS_POPUP | WS_VISIBLE, {60, 60, 90, 90}, a);
  HWND pinned = Make(WS_POPUP | WS_VISIBLE, {0, 0, 10, 10}, nullptr, nullptr, WS_EX_TOPMOST);
  // b was made after a and lies above it; activating a raises it together with its owned window,
  // but not past the topmost one.
  SetActiveWindow(a);
  // Topmost first, then a's owned pop-up above a, then b.
  std::vector<HWND> order;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) order.push_back(h);
  EXPECT_EQ(order, (std::vector<HWND>{pinned, owned, a, b}));
  // The point lies inside a, b and owned alike, so z-order alone decides.
  EXPECT_EQ(WindowFromPoint(POINT{70, 70}), owned);
  // For a pop-up that is not a child, GetParent answers with the owner.
  EXPECT_EQ(GetParent(owned), a);
  // The value only has to differ from null, which GetProp returns for a missing name. Setting,
  // finding and removing each spell the name in a different case.
  SetProp(b, L"Kalyra", reinterpret_cast<HANDLE>(1));
  HWND found = nullptr;
  for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetProp(h, L"kalyra")) found = h;
  EXPECT_EQ(found, b);
  RemoveProp(b, L"KALYRA");
  EXPECT_EQ(GetProp(b, L"Kalyra"), nullptr);
  // Destroying the owner takes its pop-ups along.
  DestroyWindow(a);
  EXPECT_FALSE(IsWindow(owned));
}

TEST_F(NonClient, APostedCaptionPressDragsACaptionlessWindow) {
  // Like the prompts without a caption: a press in the client area posts a caption press.
  HWND w = Make(WS_POPUP | WS_VISIBLE, {100, 100, 300, 200}, nullptr,
                [](HWND h, UINT m, WPARAM, LPARAM lp, bool*) -> LRESULT {
                  // lp holds client coordinates here, although a real caption press carries screen
                  // coordinates.
                  if (m == WM_LBUTTONDOWN) PostMessage(h, WM_NCLBUTTONDOWN, HTCAPTION, lp);
                  return 0;
                });
  Move(150, 120);
  Press(150, 120, true);
  Move(170, 150);
  Press(170, 150, false);
  RECT r{};
  GetWindowRect(w, &r);
  // The pointer moved by (20,30) from the press at (150,120). The drag therefore starts from the
  // cursor and not from the posted point: counted from (50,20), the left edge would land at 220.
  EXPECT_EQ(r.left, 120);
  EXPECT_EQ(r.top, 130);
  // Without the button held the posted press does nothing.
  PostMessage(w, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  platform::win::PumpPending();
  Move(400, 400);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 120);
}

TEST_F(NonClient, OwnedWindowsGoAndComeBackWithTheirMinimisedOwner) {
  HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 500, 400});
  HWND strip = Make(WS_POPUP | WS_VISIBLE, {120, 360, 480, 390}, owner);
  // Never shown, so restoring the owner must not bring it up.
  HWND hidden = Make(WS_POPUP, {0, 0, 50, 50}, owner);
  HWND other = Make(WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
  ShowWindow(owner, SW_MINIMIZE);
  EXPECT_FALSE(IsWindowVisible(strip));
  EXPECT_TRUE(IsWindowVisible(other));
  ShowWindow(owner, SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(strip));
  EXPECT_FALSE(IsWindowVisible(hidden));  // hidden before, hidden after
  RECT r{};
  GetWindowRect(strip, &r);
  EXPECT_EQ(r.left, 120);
  // What the program says about the owned window meanwhile holds.
  ShowWindow(owner, SW_MINIMIZE);
  // strip is already hidden with its owner; hiding it explicitly cancels its return when the owner
  // is restored.
  ShowWindow(strip, SW_HIDE);
  ShowWindow(owner, SW_RESTORE);
  EXPECT_FALSE(IsWindowVisible(strip));
  // Each change was told with the owner's reason (closing 1, opening 3).
  std::vector<LPARAM> reasons;
  for (const auto& l : wintest::Log())
    if (l.hwnd == strip && l.msg == WM_SHOWWINDOW && l.lParam) reasons.push_back(l.lParam);
  // The second restore adds no 3 because strip stayed hidden. Shows and hides asked for directly
  // carry a zero lParam and are filtered out above.
  EXPECT_EQ(reasons, (std::vector<LPARAM>{1, 3, 1}));
}
