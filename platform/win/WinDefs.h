// Handles, records and numeric values of the window kit, as the platform documents them.
#pragma once
#include <cstdint>
#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

// Handles are opaque pointers. GDI handles derive from one base so that they convert to HGDIOBJ.
struct HWND__;
// An empty base with no virtual member: nothing in it tells a brush from a font, so going back
// from HGDIOBJ to a concrete handle needs a cast by code that knows the kind.
struct HGDIOBJ__ {};
// Stands outside the GDI base, so passing a device context where an HGDIOBJ is expected does not
// compile.
struct HDC__ {};
struct HBITMAP__ : HGDIOBJ__ {};
struct HBRUSH__ : HGDIOBJ__ {};
struct HPEN__ : HGDIOBJ__ {};
struct HFONT__ : HGDIOBJ__ {};
struct HRGN__ : HGDIOBJ__ {};
struct HMENU__;
struct HCURSOR__;
struct HINSTANCE__;
using HWND = HWND__*;
using HDC = HDC__*;
using HGDIOBJ = HGDIOBJ__*;
using HBITMAP = HBITMAP__*;
using HBRUSH = HBRUSH__*;
using HPEN = HPEN__*;
using HFONT = HFONT__*;
using HRGN = HRGN__*;
using HMENU = HMENU__*;
using HCURSOR = HCURSOR__*;
using HICON = HCURSOR__*;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE__*;
using HANDLE = void*;
using ATOM = WORD;
// A user-interface language: primary language in the low 10 bits, sublanguage above.
using LANGID = WORD;
// MAKELANGID(0x04, 0x02) gives 0x0804. A primary value above 0x3FF would spill into the
// sublanguage bits.
constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID id) { return static_cast<WORD>(id & 0x3FF); }
// Undoes the shift: 0x0804 gives 2, while PRIMARYLANGID gives 4.
constexpr WORD SUBLANGID(LANGID id) { return static_cast<WORD>(id >> 10); }
constexpr WORD LANG_NEUTRAL = 0x00, LANG_CHINESE = 0x04, LANG_ENGLISH = 0x09;
// A sublanguage means something only beside its primary language: 0x01 is both traditional Chinese
// and US English.
constexpr WORD SUBLANG_NEUTRAL = 0x00, SUBLANG_CHINESE_TRADITIONAL = 0x01, SUBLANG_CHINESE_SIMPLIFIED = 0x02,
               SUBLANG_ENGLISH_US = 0x01;
using LPPOINT = POINT*;
using SHORT = std::int16_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

// The result is a number in pointer form and must not be read as a string. The cast to WORD drops
// everything above 16 bits.
inline LPCWSTR MAKEINTRESOURCE(int id) {
  return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(id)));
}
// Code that takes a name or an id must test this before reading characters. A null pointer also
// passes the test.
inline bool IS_INTRESOURCE(LPCWSTR p) { return (reinterpret_cast<std::uintptr_t>(p) >> 16) == 0; }
// The cast to a signed 16-bit value keeps positions left of or above the origin: 0xFFF6 is -10,
// where a plain LOWORD would give 65526.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp))); }
// Signed as well: a high word of 0xFF88 is -120, one notch towards the user.
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return static_cast<SHORT>(HIWORD(wp)); }
// Each half is cut to 16 bits, so only -32768 to 32767 survives a round trip through GET_X_LPARAM
// and GET_Y_LPARAM. The pair (-10, 20) packs to 0x0014FFF6.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi)));
}
// For WM_COMMAND the id goes low and the notification high: id 5 with EN_CHANGE packs to
// 0x03000005.
constexpr WPARAM MAKEWPARAM(int lo, int hi) {
  return static_cast<WPARAM>(MAKELONG(static_cast<WORD>(lo), static_cast<WORD>(hi)));
}
constexpr LRESULT MAKELRESULT(int lo, int hi) { return static_cast<LRESULT>(MAKELPARAM(lo, hi)); }

struct MSG {
  // Null for a message posted to the thread and not to a window.
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  // Cursor position in screen coordinates, unlike the client coordinates that mouse messages carry
  // in lParam.
  POINT pt{};
};

// The defaults leave both the procedure and the class name null, so a caller must set them before
// registering.
struct WNDCLASSW {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  // Bytes reserved for each window, reached through offsets from 0 upwards; the negative GWLP
  // indexes name built-in values instead.
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  // Windows also accepts a colour index plus one in place of a handle, for example COLOR_WINDOW +
  // 1, which is 6. The added one keeps index 0 apart from null.
  HBRUSH hbrBackground = nullptr;
  LPCWSTR lpszMenuName = nullptr;
  LPCWSTR lpszClassName = nullptr;
};
using WNDCLASS = WNDCLASSW;

// Has no default values, so a local variable holds garbage until every member is set or it is
// initialized with braces.
struct CREATESTRUCTW {
  // The creator's own pointer, passed through unchanged. A window procedure usually picks it up in
  // WM_NCCREATE and stores it under GWLP_USERDATA.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // Height comes before width and y before x, the reverse of WINDOWPOS; a positional initializer
  // must follow this order.
  int cy, cx, y, x;
  // Signed, while the WS_ constants are unsigned: WS_POPUP makes it negative, so test bits and not
  // the sign.
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
using CREATESTRUCT = CREATESTRUCTW;
using LPCREATESTRUCT = CREATESTRUCTW*;

// Filled by BeginPaint and handed back to EndPaint, which releases the hdc stored in it. The pair
// must match, or the device context is never released.
struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint{};
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32]{};
};

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x, y, cx, cy;
  // Says which other members count: with SWP_NOMOVE set, x and y are to be ignored.
  UINT flags;
};

struct NCCALCSIZE_PARAMS {
  // In WM_NCCALCSIZE the first rectangle arrives as the proposed window and leaves as the client
  // area, so the handler edits it in place.
  RECT rgrc[3];
  WINDOWPOS* lppos;
};

// Arrives in WM_GETMINMAXINFO already filled with defaults; a handler overwrites just the limits
// it cares about.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

struct WINDOWPLACEMENT {
  // Preset to the size because Windows checks it before it accepts the record.
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  UINT showCmd = 0;
  POINT ptMinPosition{};
  POINT ptMaxPosition{};
  // Holds the restored bounds even while the window is minimized or maximized, which makes it the
  // right value to save between runs.
  RECT rcNormalPosition{};
};

// A request is used up when the leave message arrives, so it must be made again when the mouse
// returns.
struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = 0;
};

// Larger notification records start with this one, so the pointer in lParam can be read as NMHDR
// first and cast once code is known.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  // Tells why drawing is needed (ODA_ bits), while itemState tells how the item must look (ODS_
  // bits).
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  // Borrowed for the duration of the message: objects selected into it must be put back before
  // returning.
  HDC hDC;
  RECT rcItem;
  std::uintptr_t itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  // Scales the whole source: 255 leaves per-pixel alpha alone, 0 makes the picture vanish.
  BYTE SourceConstantAlpha;
  // AC_SRC_ALPHA expects colours already multiplied by alpha: pure red at alpha 128 is stored as
  // red 128, not 255.
  BYTE AlphaFormat;
};

struct LOGFONTW {
  // The sign picks the measure: -16 asks for a 16-pixel em, 16 for a 16-pixel cell including
  // internal leading, 0 for a default size.
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  // Room for 31 characters and the terminator; longer names must be cut.
  WCHAR lfFaceName[32]{};
};
using LOGFONT = LOGFONTW;

// tmHeight is ascent plus descent and includes the internal leading but not the external. A height
// of 16 with internal leading 3 means an em of 13.
struct TEXTMETRICW {
  LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading, tmAveCharWidth,
      tmMaxCharWidth, tmWeight;
};
using TEXTMETRIC = TEXTMETRICW;

// Window messages.
constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
               WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
               WM_ENABLE = 0x000A, WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D,
               WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012,
               WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018, WM_CTLCOLOR = 0x0019,
               WM_ACTIVATEAPP = 0x001C, WM_CANCELMODE = 0x001F, WM_SETCURSOR = 0x0020,
               WM_MOUSEACTIVATE = 0x0021, WM_GETMINMAXINFO = 0x0024, WM_DRAWITEM = 0x002B,
               WM_SETFONT = 0x0030, WM_GETFONT = 0x0031, WM_WINDOWPOSCHANGING = 0x0046,
               WM_WINDOWPOSCHANGED = 0x0047, WM_NOTIFY = 0x004E, WM_CONTEXTMENU = 0x007B,
               WM_STYLECHANGING = 0x007C, WM_STYLECHANGED = 0x007D, WM_NCCREATE = 0x0081,
               WM_NCDESTROY = 0x0082, WM_NCCALCSIZE = 0x0083, WM_NCHITTEST = 0x0084,
               WM_NCPAINT = 0x0085, WM_NCACTIVATE = 0x0086, WM_GETDLGCODE = 0x0087,
               WM_NCMOUSEMOVE = 0x00A0, WM_NCLBUTTONDOWN = 0x00A1, WM_NCLBUTTONUP = 0x00A2,
               WM_NCLBUTTONDBLCLK = 0x00A3, WM_NCRBUTTONDOWN = 0x00A4, WM_NCRBUTTONUP = 0x00A5,
               WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
               WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106, WM_IME_COMPOSITION = 0x010F,
               WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
               WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_INITMENUPOPUP = 0x0117,
               WM_MENUSELECT = 0x011F, WM_ENTERIDLE = 0x0121, WM_CTLCOLOREDIT = 0x0133,
               WM_CTLCOLORBTN = 0x0135, WM_CTLCOLORDLG = 0x0136, WM_CTLCOLORSTATIC = 0x0138,
               WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
               WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
               WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208,
               WM_MOUSEWHEEL = 0x020A, WM_PARENTNOTIFY = 0x0210, WM_ENTERMENULOOP = 0x0211,
               WM_EXITMENULOOP = 0x0212, WM_SIZING = 0x0214, WM_CAPTURECHANGED = 0x0215,
               WM_MOVING = 0x0216, WM_ENTERSIZEMOVE = 0x0231, WM_EXITSIZEMOVE = 0x0232,
               WM_IME_CHAR = 0x0286, WM_MOUSEHOVER = 0x02A1, WM_NCMOUSELEAVE = 0x02A2,
               WM_MOUSELEAVE = 0x02A3, WM_USER = 0x0400, WM_APP = 0x8000;

// Hit-test codes.
constexpr int HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2,
              HTSYSMENU = 3, HTGROWBOX = 4, HTMENU = 5, HTHSCROLL = 6, HTVSCROLL = 7,
              HTMINBUTTON = 8, HTMAXBUTTON = 9, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12,
              HTTOPLEFT = 13, HTTOPRIGHT = 14, HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17,
              HTBORDER = 18, HTCLOSE = 20, HTHELP = 21;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                WS_MINIMIZE = 0x20000000, WS_VISIBLE = 0x10000000, WS_DISABLED = 0x08000000,
                WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000, WS_MAXIMIZE = 0x01000000,
                WS_CAPTION = 0x00C00000, WS_BORDER = 0x00800000, WS_DLGFRAME = 0x00400000,
                WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000, WS_SYSMENU = 0x00080000,
                WS_THICKFRAME = 0x00040000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
                WS_MINIMIZEBOX = 0x00020000, WS_MAXIMIZEBOX = 0x00010000,
                WS_OVERLAPPEDWINDOW = 0x00CF0000, WS_POPUPWINDOW = 0x80880000;
// These bits belong to the extended style word and overlap the plain ones: 0x00010000 is
// WS_TABSTOP there and WS_EX_CONTROLPARENT here. Mixing the two words compiles without complaint.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001, WS_EX_TOPMOST = 0x00000008,
                WS_EX_TRANSPARENT = 0x00000020, WS_EX_TOOLWINDOW = 0x00000080,
                WS_EX_WINDOWEDGE = 0x00000100, WS_EX_CLIENTEDGE = 0x00000200,
                WS_EX_CONTROLPARENT = 0x00010000, WS_EX_STATICEDGE = 0x00020000,
                WS_EX_APPWINDOW = 0x00040000, WS_EX_LAYERED = 0x00080000,
                WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD DS_3DLOOK = 0x0004, DS_FIXEDSYS = 0x0008, DS_SETFONT = 0x0040, DS_MODALFRAME = 0x0080,
                DS_CONTROL = 0x0400, DS_CENTER = 0x0800, DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;
// The low four bits hold a number, not flags. BS_AUTOCHECKBOX is 3 and so contains the bit of
// BS_CHECKBOX; mask with BS_TYPEMASK and compare for equality.
constexpr DWORD BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
                BS_RADIOBUTTON = 0x4, BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9, BS_OWNERDRAW = 0xB,
                BS_TYPEMASK = 0xF;
// ES_LEFT is zero and cannot be tested with &; left means neither ES_CENTER nor ES_RIGHT.
constexpr DWORD ES_LEFT = 0x0, ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4, ES_PASSWORD = 0x20,
                ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_NOHIDESEL = 0x100, ES_READONLY = 0x800,
                ES_WANTRETURN = 0x1000, ES_NUMBER = 0x2000;
// The type is a number here too: SS_ICON is 3, the same bits as SS_CENTER and SS_RIGHT together.
constexpr DWORD SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_ICON = 0x3, SS_BITMAP = 0xE,
                SS_NOTIFY = 0x100;
// Without CS_DBLCLKS a second quick click arrives as another WM_LBUTTONDOWN, never as
// WM_LBUTTONDBLCLK.
constexpr UINT CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8;

// Notifications and control messages.
constexpr UINT BN_CLICKED = 0, BN_DOUBLECLICKED = 5, BN_SETFOCUS = 6, BN_KILLFOCUS = 7;
// EN_UPDATE comes before the changed text is shown, EN_CHANGE after it.
constexpr UINT EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
               EN_MAXTEXT = 0x0501;
constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
               BM_SETSTYLE = 0x00F4, BM_CLICK = 0x00F5;
constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_REPLACESEL = 0x00C2, EM_LIMITTEXT = 0x00C5,
               EM_SETREADONLY = 0x00CF;
// BM_GETSTATE can combine these: a checked button with the focus answers 9. Test bits there
// instead of comparing with BST_CHECKED.
constexpr UINT BST_UNCHECKED = 0, BST_CHECKED = 1, BST_PUSHED = 4, BST_FOCUS = 8;
// Numbers from WM_USER up have a meaning per window class, so these two may be sent only to
// dialogs.
constexpr UINT DM_GETDEFID = WM_USER + 0, DM_SETDEFID = WM_USER + 1;
constexpr UINT DLGC_WANTARROWS = 0x1, DLGC_WANTTAB = 0x2, DLGC_WANTALLKEYS = 0x4, DLGC_HASSETSEL = 0x8,
               DLGC_DEFPUSHBUTTON = 0x10, DLGC_UNDEFPUSHBUTTON = 0x20, DLGC_WANTCHARS = 0x80,
               DLGC_STATIC = 0x100, DLGC_BUTTON = 0x2000;
// Marks the high word of a DM_GETDEFID answer as valid. With IDOK as default the answer is
// MAKELRESULT(1, 0x534B), or 0x534B0001; zero means no default button.
constexpr int DC_HASDEFID = 0x534B;

// Owner draw.
constexpr UINT ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4, ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
// Several states can hold at once: a selected item with the focus has 0x11.
constexpr UINT ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8,
               ODS_FOCUS = 0x10, ODS_DEFAULT = 0x20;

// Showing and placing.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
              SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6,
              SW_SHOWMINNOACTIVE = 7, SW_SHOWNA = 8, SW_RESTORE = 9, SW_SHOWDEFAULT = 10;
// Most bits switch something off, so 0 moves, sizes, reorders and activates. To recompute only the
// frame, combine NOSIZE, NOMOVE, NOZORDER and FRAMECHANGED into 0x27.
constexpr UINT SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOREDRAW = 0x8,
               SWP_NOACTIVATE = 0x10, SWP_FRAMECHANGED = 0x20, SWP_SHOWWINDOW = 0x40,
               SWP_HIDEWINDOW = 0x80, SWP_NOCOPYBITS = 0x100, SWP_NOOWNERZORDER = 0x200;
// Special values for the insert-after argument, not windows. They are const and not constexpr
// because reinterpret_cast is not allowed in a constant expression. HWND_TOP equals a null handle.
inline const HWND HWND_TOP = reinterpret_cast<HWND>(0);
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
constexpr UINT WPF_SETMINPOSITION = 0x1, WPF_RESTORETOMAXIMIZED = 0x2;
constexpr UINT SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
constexpr UINT WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
// Windows uses the low four bits of the WM_SYSCOMMAND value itself, so mask with 0xFFF0 before
// comparing: 0xF012 is still SC_MOVE.
constexpr UINT SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
               SC_CLOSE = 0xF060, SC_RESTORE = 0xF120;
constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4,
               GW_CHILD = 5, GW_ENABLEDPOPUP = 6;
// GA_ROOT climbs parents only, while GA_ROOTOWNER also follows owners, so a popup dialog leads to
// its main window.
constexpr UINT GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3;
constexpr int GWLP_WNDPROC = -4, GWLP_HINSTANCE = -6, GWLP_HWNDPARENT = -8, GWLP_ID = -12,
              GWL_STYLE = -16, GWL_EXSTYLE = -20, GWLP_USERDATA = -21, DWLP_MSGRESULT = 0;

// Painting.
constexpr UINT RDW_INVALIDATE = 0x1, RDW_INTERNALPAINT = 0x2, RDW_ERASE = 0x4, RDW_VALIDATE = 0x8,
               RDW_NOINTERNALPAINT = 0x10, RDW_NOERASE = 0x20, RDW_NOCHILDREN = 0x40,
               RDW_ALLCHILDREN = 0x80, RDW_UPDATENOW = 0x100, RDW_ERASENOW = 0x200, RDW_FRAME = 0x400,
               RDW_NOFRAME = 0x800;

// Input.
constexpr DWORD TME_HOVER = 0x1, TME_LEAVE = 0x2, TME_NONCLIENT = 0x10, TME_QUERY = 0x40000000,
                TME_CANCEL = 0x80000000, HOVER_DEFAULT = 0xFFFFFFFF;
constexpr WPARAM MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10;
// One wheel notch. Finer wheels send smaller steps, so add them up: three messages of 40 make one
// notch.
constexpr int WHEEL_DELTA = 120;
constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D,
              VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
              VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
              VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_DELETE = 0x2E, VK_F4 = 0x73;

// Cursors (resource ids of the stock cursors).
constexpr int IDC_ARROW_ID = 32512, IDC_IBEAM_ID = 32513, IDC_WAIT_ID = 32514, IDC_CROSS_ID = 32515,
              IDC_SIZENWSE_ID = 32642, IDC_SIZENESW_ID = 32643, IDC_SIZEWE_ID = 32644,
              IDC_SIZENS_ID = 32645, IDC_SIZEALL_ID = 32646, IDC_NO_ID = 32648, IDC_HAND_ID = 32649;
// An id in pointer form, like the cursors below; it has no characters to read.
inline const LPCWSTR IDC_ARROW = MAKEINTRESOURCE(IDC_ARROW_ID);
inline const LPCWSTR IDC_IBEAM = MAKEINTRESOURCE(IDC_IBEAM_ID);
inline const LPCWSTR IDC_WAIT = MAKEINTRESOURCE(IDC_WAIT_ID);
inline const LPCWSTR IDC_CROSS = MAKEINTRESOURCE(IDC_CROSS_ID);
inline const LPCWSTR IDC_SIZENWSE = MAKEINTRESOURCE(IDC_SIZENWSE_ID);
inline const LPCWSTR IDC_SIZENESW = MAKEINTRESOURCE(IDC_SIZENESW_ID);
inline const LPCWSTR IDC_SIZEWE = MAKEINTRESOURCE(IDC_SIZEWE_ID);
inline const LPCWSTR IDC_SIZENS = MAKEINTRESOURCE(IDC_SIZENS_ID);
inline const LPCWSTR IDC_SIZEALL = MAKEINTRESOURCE(IDC_SIZEALL_ID);
inline const LPCWSTR IDC_NO = MAKEINTRESOURCE(IDC_NO_ID);
inline const LPCWSTR IDC_HAND = MAKEINTRESOURCE(IDC_HAND_ID);

// Dialog results and message boxes.
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7,
              IDCLOSE = 8, IDHELP = 9;
// Button set, icon and default button occupy separate hex digits and are combined with |.
// MB_YESNO, MB_ICONQUESTION and MB_DEFBUTTON2 give 0x124, and masking with MB_TYPEMASK returns 4.
constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
               MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF, MB_ICONHAND = 0x10,
               MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30,
               MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40,
               MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_TOPMOST = 0x40000;

// Metrics and system parameters.
constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
              SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8,
              SM_CXFIXEDFRAME = 7, SM_CYFIXEDFRAME = 8, SM_CYMENU = 15, SM_CXFULLSCREEN = 16,
              SM_CYFULLSCREEN = 17, SM_CXMIN = 28, SM_CYMIN = 29, SM_CXSIZE = 30, SM_CYSIZE = 31,
              SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXSIZEFRAME = 32, SM_CYSIZEFRAME = 33,
              SM_CXEDGE = 45, SM_CYEDGE = 46, SM_CYSMCAPTION = 51, SM_CXMAXIMIZED = 61,
              SM_CYMAXIMIZED = 62;
constexpr UINT SPI_GETWORKAREA = 0x0030;

// Layered windows.
constexpr DWORD LWA_COLORKEY = 0x1, LWA_ALPHA = 0x2;
// For UpdateLayeredWindow; the LWA_ bits above are for SetLayeredWindowAttributes, although the
// first two values agree.
constexpr DWORD ULW_COLORKEY = 0x1, ULW_ALPHA = 0x2, ULW_OPAQUE = 0x4;
constexpr BYTE AC_SRC_OVER = 0x0, AC_SRC_ALPHA = 0x1;

// Menus.
constexpr UINT MF_STRING = 0x0, MF_BYCOMMAND = 0x0, MF_GRAYED = 0x1, MF_DISABLED = 0x2,
               MF_CHECKED = 0x8, MF_POPUP = 0x10, MF_BYPOSITION = 0x400, MF_SEPARATOR = 0x800;
// TPM_RETURNCMD makes the call return the chosen id, with 0 when the menu is dismissed, so a real
// item should not use id 0.
constexpr UINT TPM_LEFTALIGN = 0x0, TPM_TOPALIGN = 0x0, TPM_LEFTBUTTON = 0x0, TPM_RIGHTBUTTON = 0x2,
               TPM_CENTERALIGN = 0x4, TPM_RIGHTALIGN = 0x8, TPM_NONOTIFY = 0x80, TPM_RETURNCMD = 0x100;

// GDI.
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                SRCINVERT = 0x00660046, SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008,
                NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226,
                PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Indexes for GetStockObject, not handles. Stock objects are shared and need no deletion.
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
              NULL_BRUSH = 5, HOLLOW_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
              SYSTEM_FONT = 13, DEFAULT_GUI_FONT = 17;
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_NULL = 5;
constexpr int FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700;
constexpr BYTE DEFAULT_CHARSET = 1, GB2312_CHARSET = 134;
constexpr int COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_BTNFACE = 15, COLOR_BTNTEXT = 18;
// DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE. DT_CALCRECT sizes the
// rectangle and draws nothing.
constexpr UINT DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
               DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
               DT_NOCLIP = 0x100, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
               DT_END_ELLIPSIS = 0x8000;
// The first four match the mode numbers that SpanRegion::Combine takes, so neither set can be
// renumbered alone.
constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;
// An empty region is still a success: NULLREGION is 1, and only RGN_ERROR is zero.
constexpr int NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3, RGN_ERROR = 0;
