// Dialog templates, the dialog window class, dialog keyboard handling and dialog units.
#include "platform/win/Dialog.h"
#include <algorithm>
#include <map>
#include <utility>
#include "platform/core/CString.h"
#include "platform/win/WinGdi.h"
#include "platform/win/detail/State.h"

namespace platform::win {
// Builds dialog windows from templates kept in a table by id, and gives them their default
// painting, focus and key handling. CreateDialogFromTemplate measures the template font, turns
// dialog units into pixels, makes the window hidden, adds the controls, sends WM_INITDIALOG and
// only then shows it. The window's font and its last focused control live in window properties,
// which DefDlgProc removes on WM_NCDESTROY. A message loop passes messages to IsDialogMessage,
// which turns Enter, Escape and Tab into commands or focus moves and dispatches the rest itself.
const wchar_t* const kDialogClass = L"#32770";

namespace {
// The table is made on the first call, so templates may be registered while static objects of
// other files are still being constructed.
std::map<int, DialogTemplate>& Templates() {
  static std::map<int, DialogTemplate> t;
  return t;
}

// Holds the control that had the focus when the dialog was deactivated, so that WM_ACTIVATE can
// give it back.
constexpr wchar_t kFocusProp[] = L"#DialogFocus";
// Holds the font made for the dialog. The window owns it: WM_NCDESTROY deletes it, and
// MapDialogRect reads it to find the dialog units again.
constexpr wchar_t kFontProp[] = L"#DialogFont";

// The class name is tested as well as the style, because the low style bits mean other things in
// other window classes. Check boxes, radio buttons and group boxes are not counted.
bool IsPushButton(HWND h) {
  wchar_t cls[32]{};
  GetClassName(h, cls, 32);
  if (ToLowerWide(std::wstring_view(cls)) != L"button") return false;
  const DWORD t = static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE)) & BS_TYPEMASK;
  return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW;
}

// Looks at the control's own style bits, not at its ancestors, so controls of a dialog that is
// still hidden count as tab stops.
bool TabStop(HWND h) {
  const DWORD s = static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE));
  return (s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

void FocusFirstTabStop(HWND dialog) {
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (TabStop(c)) {
      SetFocus(c);
      return;
    }
}
}  // namespace

// Replaces a template already stored under the id.
void RegisterDialogTemplate(int id, DialogTemplate t) { Templates()[id] = std::move(t); }

// The pointer goes to the table's own entry. Adding other ids does not move it, but registering
// the same id again changes what it points to.
const DialogTemplate* FindDialogTemplate(int id) {
  auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : &it->second;
}

void RegisterDialogTemplateOnce(int id, DialogTemplate t) {
  if (!FindDialogTemplate(id)) RegisterDialogTemplate(id, std::move(t));
}

DialogTemplate CentredModalTemplate(short cx, short cy) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = cx;
  t.cy = cy;
  t.pointSize = 9;
  return t;
}

void RegisterPopupTemplate(int id, short cx, short cy) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_VISIBLE;
  t.cx = cx;
  t.cy = cy;
  RegisterDialogTemplateOnce(id, std::move(t));
}

// The font height rounds points to pixels: 8 points give (768 + 36) / 72 = 11, passed as -11. The
// sample has 52 letters, so s.cx / 26 is twice the average width, and adding 1 before halving
// rounds it: 340 pixels give 13, then 7. Neither unit falls below 1.
SIZE DialogBaseUnits(const DialogTemplate& t) {
  // The template font at 96 pixels per inch; the base width is the average of the alphabet's
  // letters, rounded as the platform does.
  HFONT f = CreateFont(-(t.pointSize * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                       t.fontFace.c_str());
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, f);
  SIZE s{};
  GetTextExtentPoint32(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &s);
  TEXTMETRICW tm{};
  GetTextMetrics(dc, &tm);
  // The font must be out of the DC before both are deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(f);
  return SIZE{std::max<LONG>(1, (s.cx / 26 + 1) / 2), std::max<LONG>(1, tm.tmHeight)};
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height, truncated. With a base of 6 x 13, a 50 x 14 button becomes 75 x 22 pixels. The product
// is taken in 64 bits so that it cannot overflow.
RECT DialogUnitsToPixels(const RECT& d, SIZE base) {
  auto mx = [&](LONG v) { return static_cast<LONG>((static_cast<long long>(v) * base.cx) / 4); };
  auto my = [&](LONG v) { return static_cast<LONG>((static_cast<long long>(v) * base.cy) / 8); };
  return RECT{mx(d.left), my(d.top), mx(d.right), my(d.bottom)};
}

HWND CreateDialogFromTemplate(const DialogTemplate& t, HWND parent, LPARAM param) {
  RegisterStandardClasses();
  const SIZE base = DialogBaseUnits(t);
  // The size comes from the template's extent alone, so that it does not vary with the position.
  const RECT origin = DialogUnitsToPixels(RECT{t.x, t.y, t.x, t.y}, base);
  const RECT extent = DialogUnitsToPixels(RECT{0, 0, t.cx, t.cy}, base);
  const RECT client{origin.left, origin.top, origin.left + extent.right, origin.top + extent.bottom};
  DWORD style = t.style;
  const bool visible = (style & WS_VISIBLE) != 0;
  // The window is created hidden and shown after WM_INITDIALOG, so the user does not see the
  // controls being added and filled.
  style &= ~WS_VISIBLE;
  DWORD ex = t.exStyle | ((style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  RECT outer = client;
  // The template's size is that of the client area, so a top-level dialog grows by its frame and
  // caption. A child dialog takes the size as it is.
  if (!(style & WS_CHILD)) AdjustWindowRectEx(&outer, style, FALSE, ex);
  int x = outer.left, y = outer.top;
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  if (!(style & WS_CHILD)) {
    // Pop-ups are placed relative to the owner's client area, or centred when asked.
    POINT o{0, 0};
    if (parent) ClientToScreen(parent, &o);
    x += o.x;
    y += o.y;
    if (style & DS_CENTER) {
      RECT area{};
      SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
      // A visible owner replaces the work area as the rectangle to centre in; its root window is
      // used, so a child control may be passed as parent.
      if (parent && IsWindowVisible(parent)) GetWindowRect(GetAncestor(parent, GA_ROOT), &area);
      x = area.left + (area.right - area.left - w) / 2;
      y = area.top + (area.bottom - area.top - h) / 2;
    }
  }
  HWND dlg = CreateWindowEx(ex, kDialogClass, t.caption.c_str(), style, x, y, w, h, parent, nullptr, nullptr, nullptr);
  if (!dlg) return nullptr;
  HFONT font = CreateFont(-(t.pointSize * 96 + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                          t.fontFace.c_str());
  // Stored before any control is made, so the font is freed with the window even if the dialog is
  // destroyed halfway through.
  SetProp(dlg, kFontProp, font);
  SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (const DialogItem& item : t.items) {
    const RECT r = DialogUnitsToPixels(RECT{item.x, item.y, item.x + item.cx, item.y + item.cy}, base);
    HWND c = CreateWindowEx(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, r.left,
                            r.top, r.right - r.left, r.bottom - r.top, dlg,
                            reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(item.id)), nullptr, nullptr);
    if (c) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // Creating a control or setting its font runs window procedures, which may destroy the dialog;
    // its handle must not be used after that.
    if (!IsWindow(dlg)) return nullptr;
  }
  HWND first = nullptr;
  for (HWND c = GetWindow(dlg, GW_CHILD); c && !first; c = GetWindow(c, GW_HWNDNEXT))
    if (TabStop(c)) first = c;
  const LRESULT focusDefault = SendMessage(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return nullptr;
  if (visible) ShowWindow(dlg, SW_SHOW);
  // The tab stops are searched again instead of using first, since the WM_INITDIALOG handler may
  // have hidden, disabled or destroyed controls.
  if (focusDefault && (visible || (style & WS_CHILD)) && IsWindowVisible(dlg)) FocusFirstTabStop(dlg);
  return dlg;
}

}  // namespace platform::win

using namespace platform::win;

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      // The dialog asks itself for the background brush, so a dialog procedure can colour it by
      // answering WM_CTLCOLORDLG; a null answer means the button face colour.
      auto brush = reinterpret_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
      if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
      RECT r{};
      GetClientRect(hwnd, &r);
      FillRect(dc, &r, brush);
      return 1;
    }
    case WM_CLOSE:
      // Closing is sent as the Cancel command, the same one Escape gives. The window is not
      // destroyed here; the command's handler decides that.
      SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
      return 0;
    case DM_GETDEFID: {
      for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if ((static_cast<DWORD>(GetWindowLongPtr(c, GWL_STYLE)) & BS_TYPEMASK) == BS_DEFPUSHBUTTON && IsPushButton(c))
          return MAKELRESULT(GetDlgCtrlID(c), DC_HASDEFID);
      // With no default push button the answer is still IDOK, so Enter sends IDOK.
      return MAKELRESULT(IDOK, DC_HASDEFID);
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        HWND saved = static_cast<HWND>(GetProp(hwnd, kFocusProp));
        // The saved control may have been destroyed or moved to another parent since, in which
        // case the first tab stop gets the focus.
        if (saved && IsWindow(saved) && IsChild(hwnd, saved)) SetFocus(saved);
        else FocusFirstTabStop(hwnd);
      } else {
        HWND f = GetFocus();
        if (f && IsChild(hwnd, f)) SetProp(hwnd, kFocusProp, f);
      }
      return 0;
    case WM_SETFOCUS:
      // The dialog passes the focus on to a control and keeps it only when it has no tab stop.
      FocusFirstTabStop(hwnd);
      return 0;
    case WM_NCDESTROY: {
      if (HANDLE f = RemoveProp(hwnd, kFontProp)) DeleteObject(static_cast<HFONT>(static_cast<HFONT__*>(static_cast<HGDIOBJ__*>(f))));
      RemoveProp(hwnd, kFocusProp);
      return 0;
    }
    case WM_COMMAND: case WM_NOTIFY: case WM_INITDIALOG: return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// TRUE means the message has been dealt with, dispatching included, so the caller must not
// dispatch it again. FALSE is returned for messages of windows outside the dialog.
BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!msg || !dialog || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN) {
    const LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    // A control that wants all keys gets them before Enter, Escape and Tab are looked at, so
    // Escape does not cancel the dialog from there.
    if (code & (DLGC_WANTALLKEYS)) {
      TranslateMessage(msg);
      DispatchMessage(msg);
      return TRUE;
    }
    switch (msg->wParam) {
      case VK_ESCAPE:
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return TRUE;
      case VK_RETURN: {
        HWND f = GetFocus();
        int id = 0;
        // A focused push button wins over the default button; from any other control Enter goes to
        // the one DM_GETDEFID names.
        if (f && IsChild(dialog, f) && IsPushButton(f)) {
          id = GetDlgCtrlID(f);
        } else {
          const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
          id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(def)) : IDOK;
        }
        HWND button = GetDlgItem(dialog, id);
        // Enter on a disabled button is swallowed. An id without a control still sends its
        // command, with a null lParam.
        if (button && !IsWindowEnabled(button)) return TRUE;
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
      }
      case VK_TAB:
        if (!(code & DLGC_WANTTAB)) {
          if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0)) SetFocus(next);
          return TRUE;
        }
        break;
      default: break;
    }
  }
  TranslateMessage(msg);
  DispatchMessage(msg);
  return TRUE;
}

// Steps through the dialog's direct children in window order and wraps round: with 3 stops, going
// back from index 0 gives (0 + 2) % 3 = 2. A control that is not a tab stop, or null, leads to the
// first stop in both directions.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> stops;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (TabStop(c)) stops.push_back(c);
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), control);
  if (it == stops.end()) return stops.front();
  const std::ptrdiff_t i = it - stops.begin(), n = static_cast<std::ptrdiff_t>(stops.size());
  return stops[static_cast<std::size_t>((i + (previous ? n - 1 : 1)) % n)];
}

BOOL MapDialogRect(HWND dialog, RECT* r) {
  if (!r || !IsWindow(dialog)) return FALSE;
  DialogTemplate t;
  HFONT f = static_cast<HFONT>(static_cast<HFONT__*>(static_cast<HGDIOBJ__*>(GetProp(dialog, kFontProp))));
  LOGFONTW lf{};
  if (f && GetObject(f, sizeof(lf), &lf)) {
    t.fontFace = lf.lfFaceName;
    // Undoes the rounding of the font's creation: a height of -11 gives (792 + 48) / 96 = 8
    // points, and -12 gives 9. Without a font the template's defaults are used.
    t.pointSize = (-lf.lfHeight * 72 + 48) / 96;
  }
  *r = DialogUnitsToPixels(*r, DialogBaseUnits(t));
  return TRUE;
}

// Records the result and the ended mark as window properties and leaves the window standing. The
// empty message gives a waiting message loop something to return for, so that it can notice the
// mark.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (!IsWindow(dialog)) return FALSE;
  SetProp(dialog, L"#DialogResult", reinterpret_cast<HANDLE>(result));
  SetProp(dialog, L"#DialogEnded", reinterpret_cast<HANDLE>(1));
  PostMessage(dialog, WM_NULL, 0, 0);
  return TRUE;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text) { return SetWindowText(GetDlgItem(dialog, id), text); }

UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int size) {
  return static_cast<UINT>(GetWindowText(GetDlgItem(dialog, id), buffer, size));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessage(GetDlgItem(dialog, id), msg, wParam, lParam);
}
