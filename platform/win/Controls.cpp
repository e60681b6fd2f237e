// The standard controls: push button (owner draw with WM_DRAWITEM and ODS_ states, BN_CLICKED
// at a release over the button), static text, and the edit field (single and multi-line, caret,
// selection, typed text, EN_CHANGE / EN_SETFOCUS / EN_KILLFOCUS, colours asked of the parent).
#include <algorithm>
#include <map>
#include "platform/win/Dialog.h"
#include "platform/win/WinGdi.h"
#include "platform/win/detail/State.h"

namespace platform::win {
namespace {

HWND Parent(HWND h) { return GetAncestor(h, GA_PARENT); }

// Sends WM_COMMAND with the control id in the low word, the code in the high word and the window
// in lParam. The parent's handler runs before this returns and may destroy the control, so its
// state must not be used afterwards without asking IsWindow.
void Notify(HWND h, UINT code) {
  SendMessage(Parent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), reinterpret_cast<LPARAM>(h));
}

HFONT FontOf(HWND h) { return reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0)); }

// ---- Button ---------------------------------------------------------------------------------
struct ButtonState {
  bool pushed = false;    // drawn pressed
  bool tracking = false;  // the left button went down on it
  bool focused = false;
  int check = 0;
};
// Indexing makes an entry with the defaults on first use, and WM_NCDESTROY erases it. A std::map
// keeps references valid while entries of other buttons come and go, which the ButtonState
// references below rely on.
std::map<HWND, ButtonState> g_buttons;

DWORD ButtonType(HWND h) { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)) & BS_TYPEMASK; }

// The check changes before the parent is told, so a BN_CLICKED handler that asks BM_GETCHECK gets
// the new value. The mouse, the Space key and BM_CLICK all end here.
void Click(HWND h) {
  const DWORD t = ButtonType(h);
  if (t == BS_AUTOCHECKBOX) g_buttons[h].check = !g_buttons[h].check;
  if (t == BS_AUTORADIOBUTTON) g_buttons[h].check = 1;
  Notify(h, BN_CLICKED);
}

void PaintButton(HWND h, HDC dc) {
  ButtonState& s = g_buttons[h];
  RECT r{};
  GetClientRect(h, &r);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE));
  if ((style & BS_TYPEMASK) == BS_OWNERDRAW) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0) | ((style & WS_DISABLED) ? ODS_DISABLED : 0);
    dis.hwndItem = h;
    dis.hDC = dc;
    dis.rcItem = r;
    // dis lives on the stack; SendMessage returns only after the parent has handled it, so the
    // pointer is valid long enough.
    SendMessage(Parent(h), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    return;
  }
  SendMessage(Parent(h), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  HBRUSH dark = CreateSolidBrush(s.pushed ? RGB(120, 120, 120) : RGB(160, 160, 160));
  FrameRect(dc, &r, dark);
  if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
    RECT in = r;
    InflateRect(&in, -1, -1);
    FrameRect(dc, &in, dark);
  }
  DeleteObject(dark);
  wchar_t text[256]{};
  GetWindowText(h, text, 256);
  HGDIOBJ old = SelectObject(dc, FontOf(h) ? static_cast<HGDIOBJ>(FontOf(h)) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, (style & WS_DISABLED) ? RGB(160, 160, 160) : RGB(0, 0, 0));
  RECT tr = r;
  if (s.pushed) OffsetRect(&tr, 1, 1);
  DrawText(dc, text, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (s.focused) {
    RECT f = r;
    // Three pixels in, the focus ring stays clear of the outer frame and of the second ring a
    // default button has.
    InflateRect(&f, -3, -3);
    DrawFocusRect(dc, &f);
  }
  SelectObject(dc, old);
}

// A press starts tracking and takes the capture, moves switch the pressed look at the button's
// edge, and the release clicks only when it lands inside. Losing the capture to another window
// cancels without a click.
LRESULT ButtonProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // With CS_DBLCLKS the second of two quick presses arrives as WM_LBUTTONDBLCLK; taking it as a
    // press keeps that second click from being lost.
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: {
      ButtonState& s = g_buttons[h];
      SetFocus(h);
      SetCapture(h);
      s.tracking = true;
      s.pushed = true;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      ButtonState& s = g_buttons[h];
      if (!s.tracking) return 0;
      RECT r{};
      GetClientRect(h, &r);
      const bool inside = PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
      if (inside != s.pushed) {
        s.pushed = inside;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      ButtonState& s = g_buttons[h];
      if (!s.tracking) return 0;
      RECT r{};
      GetClientRect(h, &r);
      const bool inside = PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
      // Cleared before ReleaseCapture, so that the WM_CAPTURECHANGED it causes finds no tracking
      // to cancel.
      s.tracking = false;
      s.pushed = false;
      InvalidateRect(h, nullptr, TRUE);
      if (GetCapture() == h) ReleaseCapture();
      if (inside && IsWindow(h)) Click(h);
      return 0;
    }
    case WM_CAPTURECHANGED: {
      ButtonState& s = g_buttons[h];
      // lParam is the window that gains the capture; a button that takes it again itself goes on
      // tracking.
      if (s.tracking && reinterpret_cast<HWND>(lParam) != h) {
        s.tracking = false;
        s.pushed = false;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        g_buttons[h].pushed = true;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_KEYUP:
      // A Space release counts only while the button is pressed, so one whose press went to
      // another window does not click.
      if (wParam == VK_SPACE && g_buttons[h].pushed) {
        g_buttons[h].pushed = false;
        InvalidateRect(h, nullptr, TRUE);
        Click(h);
      }
      return 0;
    case WM_SETFOCUS: case WM_KILLFOCUS:
      g_buttons[h].focused = msg == WM_SETFOCUS;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return 0;
    case BM_CLICK: Click(h); return 0;
    case BM_GETSTATE: {
      const ButtonState& s = g_buttons[h];
      return (s.pushed ? BST_PUSHED : 0) | (s.focused ? BST_FOCUS : 0) | static_cast<UINT>(s.check);
    }
    case BM_SETSTATE: g_buttons[h].pushed = wParam != 0; InvalidateRect(h, nullptr, TRUE); return 0;
    case BM_GETCHECK: return g_buttons[h].check;
    case BM_SETCHECK: g_buttons[h].check = static_cast<int>(wParam); InvalidateRect(h, nullptr, TRUE); return 0;
    case BM_SETSTYLE:
      // Swaps the type bits alone; WS_DISABLED and the other style bits stay.
      SetWindowLongPtr(h, GWL_STYLE, (GetWindowLongPtr(h, GWL_STYLE) & ~static_cast<LONG_PTR>(BS_TYPEMASK)) |
                                          static_cast<LONG_PTR>(wParam & BS_TYPEMASK));
      if (lParam) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_BUTTON | (ButtonType(h) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProc(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintButton(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_NCDESTROY: g_buttons.erase(h); return 0;
    default: return DefWindowProc(h, msg, wParam, lParam);
  }
}

// ---- Static ---------------------------------------------------------------------------------
LRESULT StaticProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE));
  switch (msg) {
    // HTTRANSPARENT lets the mouse through to the window below, so a plain label does not swallow
    // clicks; SS_NOTIFY makes it take them.
    case WM_NCHITTEST: return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN: if (style & SS_NOTIFY) Notify(h, 0); return 0;
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProc(h, msg, wParam, lParam);
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    // Reports the erasing as done: WM_PAINT fills the background with the brush the parent
    // returns, and without a brush it leaves what is there.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r{};
      GetClientRect(h, &r);
      // Black is only the default, set before WM_CTLCOLORSTATIC so that the parent can put its own
      // text colour into the DC.
      SetTextColor(dc, RGB(0, 0, 0));
      auto brush = reinterpret_cast<HBRUSH>(
          SendMessage(Parent(h), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
      if (brush) FillRect(dc, &r, brush);
      HGDIOBJ old = SelectObject(dc, FontOf(h) ? static_cast<HGDIOBJ>(FontOf(h)) : GetStockObject(DEFAULT_GUI_FONT));
      SetBkMode(dc, TRANSPARENT);
      wchar_t text[1024]{};
      GetWindowText(h, text, 1024);
      const DWORD align = style & 0x3;
      DrawText(dc, text, -1, &r, DT_WORDBREAK | (align == SS_CENTER ? DT_CENTER : align == SS_RIGHT ? DT_RIGHT : 0));
      SelectObject(dc, old);
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProc(h, msg, wParam, lParam);
  }
}

// ---- Edit -----------------------------------------------------------------------------------
struct EditState {
  std::wstring text;
  // An index into text, from 0 to its size. The selection runs between anchor and caret in either
  // order; equal values mean none.
  int caret = 0;
  int anchor = 0;
  // Bounds what ReplaceSelection inserts; text from WM_CREATE or WM_SETTEXT is not measured
  // against it.
  int limit = 30000;
  bool focused = false;
  bool tracking = false;
};
std::map<HWND, EditState> g_edits;

DWORD EditStyle(HWND h) { return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)); }

// The mask is as long as the text, so positions found in the shown string hold in the real one:
// "abc" gives "***".
std::wstring Shown(HWND h, const std::wstring& s) {
  return (EditStyle(h) & ES_PASSWORD) ? std::wstring(s.size(), L'*') : s;
}

// Called once the state is final. The EN_UPDATE handler may destroy the control, hence the check
// before EN_CHANGE.
void Changed(HWND h) {
  InvalidateRect(h, nullptr, TRUE);
  Notify(h, EN_UPDATE);
  if (IsWindow(h)) Notify(h, EN_CHANGE);
}

// Puts a string in place of the selection, or at the caret, cut to the room the limit leaves, and
// sets the caret behind it. With "hello", anchor 1, caret 3 and limit 5, the room is 5 - (5 - 2) =
// 2, so "abcd" shrinks to "ab" and the text becomes "hablo" with the caret at 3.
void ReplaceSelection(HWND h, EditState& e, const std::wstring& with) {
  const int a = std::min(e.caret, e.anchor), b = std::max(e.caret, e.anchor);
  std::wstring ins = with;
  const int room = e.limit - (static_cast<int>(e.text.size()) - (b - a));
  // The room is negative when a text longer than the limit was set; then nothing goes in, but the
  // selection is still removed.
  if (static_cast<int>(ins.size()) > room) ins.resize(static_cast<std::size_t>(std::max(room, 0)));
  e.text.replace(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a), ins);
  e.caret = e.anchor = a + static_cast<int>(ins.size());
}

// Line starts of a multi-line text (lines end at '\n'; a '\r' before it is not shown).
std::vector<int> LineStarts(const std::wstring& s) {
  std::vector<int> starts{0};
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == L'\n') starts.push_back(static_cast<int>(i + 1));
  return starts;
}

int LineHeight(HDC dc) {
  TEXTMETRICW tm{};
  GetTextMetrics(dc, &tm);
  // At least 1, as HitChar divides by it.
  return std::max<int>(tm.tmHeight, 1);
}

int Width(HDC dc, const std::wstring& s) {
  if (s.empty()) return 0;
  SIZE sz{};
  GetTextExtentPoint32(dc, s.c_str(), static_cast<int>(s.size()), &sz);
  return sz.cx;
}

std::wstring LineText(const std::wstring& s, const std::vector<int>& starts, std::size_t line) {
  const int b = starts[line];
  int e = line + 1 < starts.size() ? starts[line + 1] - 1 : static_cast<int>(s.size());
  if (e > b && s[static_cast<std::size_t>(e - 1)] == L'\r') --e;
  return s.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b));
}

// The character position under a client point.
int HitChar(HWND h, EditState& e, POINT p) {
  HDC dc = GetDC(h);
  // The font and the 1-pixel margin must be those PaintEdit uses, or clicks and drawn characters
  // drift apart.
  SelectObject(dc, FontOf(h) ? static_cast<HGDIOBJ>(FontOf(h)) : GetStockObject(DEFAULT_GUI_FONT));
  const std::wstring shown = Shown(h, e.text);
  const auto starts = LineStarts(shown);
  std::size_t line = 0;
  // A point above the text counts as the first line, one below it as the last. At a line height of
  // 16, y = 33 gives (33 - 1) / 16 = 2, the third line.
  if (EditStyle(h) & ES_MULTILINE)
    line = std::min<std::size_t>(static_cast<std::size_t>(std::max(p.y - 1, 0) / LineHeight(dc)), starts.size() - 1);
  const std::wstring t = LineText(shown, starts, line);
  int best = 0;
  for (int i = 0; i <= static_cast<int>(t.size()); ++i) {
    const int x = 1 + Width(dc, t.substr(0, static_cast<std::size_t>(i)));
    // Takes the last boundary that is at most 2 pixels right of the point. With characters 8 wide
    // the boundaries are 1, 9, 17: x = 6 gives position 0, x = 7 gives 1.
    if (x <= p.x + 2) best = i;
  }
  ReleaseDC(h, dc);
  return starts[line] + best;
}

void PaintEdit(HWND h, HDC dc) {
  EditState& e = g_edits[h];
  RECT r{};
  GetClientRect(h, &r);
  // Defaults that the parent may change while it handles WM_CTLCOLOREDIT; the text colour is read
  // back afterwards and also colours the caret.
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 255, 255));
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessage(Parent(h), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
  if (brush) FillRect(dc, &r, brush);
  const int mode = GetBkMode(dc);
  const COLORREF textColor = GetTextColor(dc);
  HGDIOBJ old = SelectObject(dc, FontOf(h) ? static_cast<HGDIOBJ>(FontOf(h)) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  const std::wstring shown = Shown(h, e.text);
  const auto starts = LineStarts(shown);
  const int lh = LineHeight(dc);
  const bool multi = (EditStyle(h) & ES_MULTILINE) != 0;
  const std::size_t lines = multi ? starts.size() : 1;
  const int selA = std::min(e.caret, e.anchor), selB = std::max(e.caret, e.anchor);
  for (std::size_t i = 0; i < lines; ++i) {
    const std::wstring t = multi ? LineText(shown, starts, i) : shown;
    const int y = 1 + static_cast<int>(i) * lh;
    TextOut(dc, 1, y, t.c_str(), static_cast<int>(t.size()));
    // Selection, shown inverted while focused.
    const int lb = multi ? starts[i] : 0, le = lb + static_cast<int>(t.size());
    const int a = std::max(selA, lb), b = std::min(selB, le);
    if (e.focused && a < b) {
      RECT sel{1 + Width(dc, t.substr(0, static_cast<std::size_t>(a - lb))), y,
               1 + Width(dc, t.substr(0, static_cast<std::size_t>(b - lb))), y + lh};
      // Inverts pixels already drawn, so it has to follow TextOut; the caret comes later and keeps
      // its colour.
      InvertRect(dc, &sel);
    }
    // The end counts, so that a caret behind the last character shows. A line end lies between the
    // ranges of two lines, so the caret is not drawn twice.
    if (e.focused && e.caret >= lb && e.caret <= le) {
      const int x = 1 + Width(dc, t.substr(0, static_cast<std::size_t>(e.caret - lb)));
      HBRUSH c = CreateSolidBrush(textColor);
      RECT caret{x, y, x + 1, y + lh};
      FillRect(dc, &caret, c);
      DeleteObject(c);
    }
  }
  SetBkMode(dc, mode);
  SelectObject(dc, old);
}

LRESULT EditProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditState& e = g_edits[h];
  const DWORD style = EditStyle(h);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // The window name can be a resource number instead of a pointer, which must not be read as a
      // string.
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) e.text = cs->lpszName;
      return 0;
    }
    case WM_SETTEXT:
      e.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
      e.caret = e.anchor = 0;
      DefWindowProc(h, msg, wParam, lParam);
      // A multi-line edit only repaints here; a single-line one also sends EN_UPDATE and
      // EN_CHANGE.
      if (style & ES_MULTILINE) InvalidateRect(h, nullptr, TRUE);
      else Changed(h);
      return TRUE;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<LPWSTR>(lParam);
      const int size = static_cast<int>(wParam);
      if (!buf || size <= 0) return 0;
      // wParam counts the terminator: a buffer of 4 gets "hel" from "hello", and 3 is returned.
      const int n = std::min<int>(size - 1, static_cast<int>(e.text.size()));
      std::wmemcpy(buf, e.text.data(), static_cast<std::size_t>(n));
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e.text.size());
    case WM_CHAR: {
      if (style & ES_READONLY) return 0;
      const wchar_t c = static_cast<wchar_t>(wParam);
      if (c == 1) {  // Ctrl+A
        e.anchor = 0;
        e.caret = static_cast<int>(e.text.size());
        InvalidateRect(h, nullptr, TRUE);
        return 0;
      }
      if (c == 8) {
        // With nothing selected, Backspace first selects the character before the caret; at
        // position 0 there is none, and the parent is not notified.
        if (e.caret == e.anchor && e.caret > 0) e.anchor = e.caret - 1;
        if (e.caret == e.anchor) return 0;
        ReplaceSelection(h, e, L"");
      } else if (c == L'\r') {
        if (!(style & ES_MULTILINE)) return 0;
        ReplaceSelection(h, e, L"\r\n");
      } else if (c < 32) {
        return 0;
      } else {
        if ((style & ES_NUMBER) && (c < L'0' || c > L'9')) return 0;
        ReplaceSelection(h, e, std::wstring(1, c));
      }
      Changed(h);
      return 0;
    }
    case WM_KEYDOWN: {
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      const int n = static_cast<int>(e.text.size());
      switch (wParam) {
        case VK_LEFT: e.caret = std::max(0, e.caret - 1); break;
        case VK_RIGHT: e.caret = std::min(n, e.caret + 1); break;
        case VK_HOME: e.caret = 0; break;
        case VK_END: e.caret = n; break;
        case VK_DELETE:
          if (style & ES_READONLY) return 0;
          if (e.caret == e.anchor && e.caret < n) e.anchor = e.caret + 1;
          if (e.caret != e.anchor) {
            ReplaceSelection(h, e, L"");
            Changed(h);
          }
          return 0;
        default: return 0;
      }
      // Without Shift the anchor follows and the selection ends; with it the anchor stays. From 3,
      // Shift+Left leaves caret 2 and anchor 3, one character selected.
      if (!shift) e.anchor = e.caret;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(h);
      // Focus handlers run inside SetFocus and may destroy the control, so its state is looked up
      // anew only after this check.
      if (!IsWindow(h)) return 0;
      EditState& s = g_edits[h];
      s.caret = HitChar(h, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (!(wParam & MK_SHIFT)) s.anchor = s.caret;
      s.tracking = true;
      SetCapture(h);
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (e.tracking) {
        e.caret = HitChar(h, e, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_LBUTTONUP:
      if (e.tracking) {
        e.tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_SETFOCUS:
      e.focused = true;
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      e.focused = false;
      InvalidateRect(h, nullptr, TRUE);
      Notify(h, EN_KILLFOCUS);
      return 0;
    case EM_SETSEL: {
      const int n = static_cast<int>(e.text.size());
      const int a = static_cast<int>(static_cast<std::intptr_t>(wParam)), b = static_cast<int>(lParam);
      // For a text of 5, (0, -1) selects it all and (2, 9) gives 2 to 5. A negative start ends
      // with no selection and the caret at the given end.
      e.anchor = a < 0 ? e.caret : std::min(a, n);
      e.caret = (b < 0 || b > n) ? n : b;
      if (a < 0) e.anchor = e.caret;
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    }
    case EM_GETSEL: {
      const DWORD a = static_cast<DWORD>(std::min(e.caret, e.anchor)), b = static_cast<DWORD>(std::max(e.caret, e.anchor));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
      // The packed result has 16 bits for each position; larger ones need the two pointers.
      return MAKELRESULT(a, b);
    }
    case EM_REPLACESEL:
      ReplaceSelection(h, e, lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"");
      Changed(h);
      return 0;
    case EM_LIMITTEXT: e.limit = wParam ? static_cast<int>(wParam) : 0x7FFFFFFE; return 0;
    case EM_SETREADONLY:
      SetWindowLongPtr(h, GWL_STYLE, wParam ? (GetWindowLongPtr(h, GWL_STYLE) | ES_READONLY)
                                            : (GetWindowLongPtr(h, GWL_STYLE) & ~static_cast<LONG_PTR>(ES_READONLY)));
      return TRUE;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      auto* m = reinterpret_cast<MSG*>(lParam);
      // Enter is claimed only by a multi-line edit with ES_WANTRETURN; otherwise it is left to the
      // dialog. lParam may be null, when no particular message is being asked about.
      if ((style & ES_MULTILINE) && (style & ES_WANTRETURN) && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETCURSOR:
      if (LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT) {
        SetCursor(LoadCursor(nullptr, IDC_IBEAM));
        return TRUE;
      }
      return DefWindowProc(h, msg, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      PaintEdit(h, dc);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_NCDESTROY: g_edits.erase(h); return 0;
    default: return DefWindowProc(h, msg, wParam, lParam);
  }
}

LRESULT DialogClassProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) { return DefDlgProc(h, msg, wParam, lParam); }

}  // namespace

// Registers each class only when GetClassInfo does not find it, so a repeated call changes nothing
// and a class already registered under the name stays.
void RegisterStandardClasses() {
  WNDCLASSW wc{};
  if (!GetClassInfo(nullptr, L"Button", &wc)) {
    wc = WNDCLASSW{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &ButtonProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = L"Button";
    RegisterClass(&wc);
  }
  if (!GetClassInfo(nullptr, L"Static", &wc)) {
    // Cleared, as wc may still hold the fields of the class handled before.
    wc = WNDCLASSW{};
    wc.lpfnWndProc = &StaticProc;
    wc.lpszClassName = L"Static";
    RegisterClass(&wc);
  }
  if (!GetClassInfo(nullptr, L"Edit", &wc)) {
    wc = WNDCLASSW{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &EditProc;
    wc.lpszClassName = L"Edit";
    RegisterClass(&wc);
  }
  if (!GetClassInfo(nullptr, kDialogClass, &wc)) {
    wc = WNDCLASSW{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &DialogClassProc;
    wc.cbWndExtra = 32;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    RegisterClass(&wc);
  }
}

}  // namespace platform::win
