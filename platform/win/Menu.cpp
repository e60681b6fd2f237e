// Menus and the tracked pop-up menu: a top-most window listing the items, run in a nested
// loop that ends at a click on an item (the command), a click elsewhere or Escape (nothing).
#include <algorithm>
#include <map>
#include <memory>
#include "platform/win/Dialog.h"
#include "platform/win/WinGdi.h"
#include "platform/win/detail/State.h"

// Stores menus in a handle table and runs a pop-up as a modal loop over its own window.
// TrackPopupMenu lays the rows out in screen coordinates in g_track, creates the window and pushes
// a message filter. MenuProc paints from that layout, and the filter tests the pointer against the
// same rectangles and records the choice. There is one g_track, so it describes one pop-up at a
// time, and it must be filled before the window exists because painting reads it.
struct HMENU__ {
  struct Item {
    UINT flags;
    UINT_PTR id;
    std::wstring text;
    HMENU sub;
  };
  std::vector<Item> items;
};

namespace platform::win {
namespace {
// Owns the menus. A handle is the object's address, but it is looked up here before use, so an
// unknown handle gives null instead of being followed.
std::map<HMENU, std::unique_ptr<HMENU__>> g_menus;
constexpr int kItemHeight = 22, kSeparatorHeight = 8, kPad = 2, kMinWidth = 120;

struct Tracking {
  HMENU menu = nullptr;
  RECT window{};
  // Runs parallel to the menu's items: rectangle i belongs to item i, separators included.
  std::vector<RECT> items;  // screen coordinates
  int hot = -1;
};
Tracking g_track;

HMENU__* AsMenu(HMENU h) {
  auto it = g_menus.find(h);
  return it == g_menus.end() ? nullptr : it->second.get();
}

// The padding around the rows and anything outside the menu give -1. Separators do have a row, so
// callers still need Selectable.
int ItemAt(POINT screen) {
  for (std::size_t i = 0; i < g_track.items.size(); ++i)
    if (PtInRect(&g_track.items[i], screen)) return static_cast<int>(i);
  return -1;
}

// An item that opens a submenu counts as not selectable, so a click on it yields no command.
bool Selectable(int i) {
  if (i < 0) return false;
  const auto& it = AsMenu(g_track.menu)->items[static_cast<std::size_t>(i)];
  return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP));
}

LRESULT MenuProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r{};
    GetClientRect(h, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(static_cast<HBRUSH__*>(GetStockObject(WHITE_BRUSH))));
    HBRUSH frame = CreateSolidBrush(RGB(150, 150, 150));
    FrameRect(dc, &r, frame);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    HMENU__* m = AsMenu(g_track.menu);
    for (std::size_t i = 0; m && i < m->items.size(); ++i) {
      RECT ir = g_track.items[i];
      // Rows are kept in screen coordinates but drawn in client ones: with window.left at 300, a
      // row starting at 302 is drawn from x = 2.
      OffsetRect(&ir, -g_track.window.left, -g_track.window.top);
      const auto& it = m->items[i];
      if (it.flags & MF_SEPARATOR) {
        // A line one pixel high in the middle of the row: for a row from 10 to 18 it covers 14 to
        // 15.
        RECT line{ir.left + 4, (ir.top + ir.bottom) / 2, ir.right - 4, (ir.top + ir.bottom) / 2 + 1};
        FillRect(dc, &line, frame);
        continue;
      }
      if (static_cast<int>(i) == g_track.hot && Selectable(static_cast<int>(i))) {
        HBRUSH hot = CreateSolidBrush(RGB(204, 232, 255));
        FillRect(dc, &ir, hot);
        DeleteObject(hot);
      }
      SetTextColor(dc, (it.flags & (MF_GRAYED | MF_DISABLED)) ? RGB(160, 160, 160) : RGB(0, 0, 0));
      RECT tr = ir;
      // The text starts 24 pixels in, which leaves the first 22 free for the check mark drawn
      // below.
      tr.left += 24;
      DrawText(dc, it.text.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      if (it.flags & MF_CHECKED) {
        RECT cr{ir.left, ir.top, ir.left + 22, ir.bottom};
        DrawText(dc, L"\u2713", -1, &cr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      }
    }
    // The old font goes back before the device context is released. The frame brush also draws the
    // separators, so it can be deleted only after the loop.
    SelectObject(dc, old);
    DeleteObject(frame);
    EndPaint(h, &ps);
    return 0;
  }
  if (msg == WM_MOUSEACTIVATE) return 3;  // no activation
  return DefWindowProc(h, msg, wParam, lParam);
}

void RegisterMenuClass() {
  WNDCLASSW wc{};
  // Looked up on each call, so the class is registered again after ResetDesktop has emptied the
  // class table.
  if (GetClassInfo(nullptr, L"#32768", &wc)) return;
  wc.lpfnWndProc = &MenuProc;
  wc.lpszClassName = L"#32768";
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClass(&wc);
}
}  // namespace

RECT PopupMenuItemRect(int index) {
  if (index < 0 || index >= static_cast<int>(g_track.items.size())) return RECT{};
  return g_track.items[static_cast<std::size_t>(index)];
}

}  // namespace platform::win

using namespace platform::win;

HMENU CreatePopupMenu() {
  auto m = std::make_unique<HMENU__>();
  HMENU h = m.get();
  g_menus[h] = std::move(m);
  return h;
}

HMENU CreateMenu() { return CreatePopupMenu(); }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text) {
  HMENU__* m = AsMenu(menu);
  if (!m) return FALSE;
  // With MF_POPUP the third argument is a submenu handle, not an id; the item then gets id 0. From
  // here on the submenu belongs to this menu, and DestroyMenu destroys it too.
  m->items.push_back(HMENU__::Item{flags, (flags & MF_POPUP) ? 0 : idOrSubmenu, text ? text : L"",
                                   (flags & MF_POPUP) ? reinterpret_cast<HMENU>(idOrSubmenu) : nullptr});
  return TRUE;
}

BOOL DestroyMenu(HMENU menu) {
  HMENU__* m = AsMenu(menu);
  if (!m) return FALSE;
  // Erasing submenus from the table leaves m valid, since each menu is a separate heap object.
  for (auto& it : m->items)
    if (it.sub) DestroyMenu(it.sub);
  if (g_track.menu == menu) g_track.menu = nullptr;
  g_menus.erase(menu);
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  HMENU__* m = AsMenu(menu);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return nullptr;
  return m->items[static_cast<std::size_t>(pos)].sub;
}

int GetMenuItemCount(HMENU menu) {
  HMENU__* m = AsMenu(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  HMENU__* m = AsMenu(menu);
  if (!m || pos < 0 || pos >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
  const auto& it = m->items[static_cast<std::size_t>(pos)];
  // A submenu has no command id and answers -1, the same as a bad position.
  return it.sub ? static_cast<UINT>(-1) : static_cast<UINT>(it.id);
}

// Blocks until the menu closes. With TPM_RETURNCMD the result is the chosen id; otherwise the id
// is posted to the owner as WM_COMMAND and the result says whether there was one. Id 0 can't be
// told apart from no choice.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  HMENU__* m = AsMenu(menu);
  if (!m || m->items.empty()) return FALSE;
  RegisterMenuClass();
  // Layout: one row per item, as wide as the widest text.
  HDC mdc = CreateCompatibleDC(nullptr);
  SelectObject(mdc, GetStockObject(DEFAULT_GUI_FONT));
  // Two items with a separator between them come to 4 + 22 + 8 + 22 = 56 pixels.
  int width = kMinWidth, height = 2 * kPad;
  for (const auto& it : m->items) {
    SIZE s{};
    GetTextExtentPoint32(mdc, it.text.c_str(), static_cast<int>(it.text.size()), &s);
    // The extra 48 is the 24-pixel text indent plus as much again on the right, so a text 100 wide
    // gives a menu of 148.
    width = std::max<int>(width, s.cx + 48);
    height += (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
  }
  DeleteDC(mdc);
  if (flags & TPM_RIGHTALIGN) x -= width;
  else if (flags & TPM_CENTERALIGN) x -= width / 2;
  RECT screen{};
  GetWindowRect(GetDesktopWindow(), &screen);
  // Clamped after the alignment, so a shifted menu still ends up on the screen. The inner max
  // keeps the upper bound from going below 0, which std::clamp requires; a menu wider than the
  // screen starts at 0.
  x = std::clamp<int>(x, 0, std::max<int>(0, screen.right - width));
  y = std::clamp<int>(y, 0, std::max<int>(0, screen.bottom - height));
  g_track = Tracking{};
  g_track.menu = menu;
  g_track.window = RECT{x, y, x + width, y + height};
  int top = y + kPad;
  for (const auto& it : m->items) {
    const int h = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    g_track.items.push_back(RECT{x + kPad, top, x + width - kPad, top + h});
    top += h;
  }
  HWND popup = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"#32768", L"", WS_POPUP | WS_BORDER,
                              x, y, width, height, owner, nullptr, nullptr, nullptr);
  ShowWindow(popup, SW_SHOWNA);
  // Capture sends pointer messages to the pop-up even from outside it, which is how a click
  // elsewhere is noticed.
  SetCapture(popup);
  if (owner) SendMessage(owner, WM_ENTERMENULOOP, TRUE, 0);
  UINT chosen = 0;
  bool done = false;
  const UINT releaseRight = (flags & TPM_RIGHTBUTTON) ? WM_RBUTTONUP : 0;
  // The menu takes the pointer and keys from wherever the queue is emptied (this loop or a
  // pump), as the platform's menu loop does.
  PushMessageFilter([&](MSG* msg) {
    // Once the choice is made, later messages pass through to their own windows.
    if (done) return false;
    if (msg->hwnd == popup && msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONUP) {
      POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
      ClientToScreen(popup, &p);
      const int i = ItemAt(p);
      const bool inside = PtInRect(&g_track.window, p) != FALSE;
      if (msg->message == WM_MOUSEMOVE) {
        if (i != g_track.hot) {
          g_track.hot = i;
          InvalidateRect(popup, nullptr, TRUE);
        }
      } else if (msg->message == WM_LBUTTONUP || (releaseRight && msg->message == releaseRight)) {
        // A release over no item, a separator or a greyed item leaves the menu open, so the
        // release of the click that opened the menu doesn't close it.
        if (Selectable(i)) {
          chosen = static_cast<UINT>(AsMenu(menu)->items[static_cast<std::size_t>(i)].id);
          done = true;
        }
      } else if ((msg->message == WM_LBUTTONDOWN || msg->message == WM_RBUTTONDOWN) && !inside) {
        // The press only closes the menu; it is swallowed and doesn't reach what lies beneath.
        done = true;
      }
      return true;
    }
    if (msg->message >= WM_KEYDOWN && msg->message <= WM_SYSCHAR) {
      if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) done = true;
      return true;
    }
    return false;
  });
  while (!done) {
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // GetMessage has used up the quit, so it is posted again for the outer loop. A quit made up
      // because nothing could arrive is not passed on.
      if (LastQuitWasPosted()) PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (RunMessageFilters(&msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    // A handler may have destroyed the pop-up or taken the capture; without capture the menu would
    // no longer see clicks outside it.
    if (!IsWindow(popup) || GetCapture() != popup) done = true;
  }
  // The filter refers to locals of this function, so it has to go before the function returns.
  PopMessageFilter();
  if (GetCapture() == popup) ReleaseCapture();
  DestroyWindow(popup);
  // Handlers run during the loop may have destroyed the owner.
  if (owner && IsWindow(owner)) SendMessage(owner, WM_EXITMENULOOP, TRUE, 0);
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && owner) PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen ? TRUE : FALSE;
}
