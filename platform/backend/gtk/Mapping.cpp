/*
 * Turns what GDK and X11 deliver into the window kit's terms and the kit's own values into what
 * GTK, gettext, the web view and the screen take. Most functions work from their arguments alone,
 * but UseGettextLanguage changes the process's environment and locale, and ChooserStartFolder and
 * WebAddress also look at the file system or current directory. Placement and HeldInput keep short
 * queues between calls; a rectangle has to go through Asked before its answer comes to Configured,
 * or it is taken for a move made elsewhere. Coverage is the rule the pixel code shares, so that
 * ToScreenPixels and OpaqueShape agree on which pixels are fully see-through.
 */
#include "platform/backend/gtk/Mapping.h"
#include <gdk/gdkkeysyms.h>
#include <glib.h>
#include <libintl.h>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/win/Windows.h"

namespace platform::gtk {

// Both characters of a US key lead to one code, because a virtual key names the key and not what
// it types: 'a' and 'A' give 0x41, ';' and ':' give 0xBA. Keypad digits keep codes of their own
// (keypad 5 gives 0x65), while the keypad's arrows, Home, End and the like share those of the main
// keys.
int VirtualKey(unsigned keyval) {
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<int>('A' + (keyval - GDK_KEY_a));
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<int>(keyval);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<int>(keyval);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return static_cast<int>(0x70 + (keyval - GDK_KEY_F1));
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return static_cast<int>(0x60 + (keyval - GDK_KEY_KP_0));
  switch (keyval) {
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: case GDK_KEY_KP_Tab: return VK_TAB;
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter: return VK_RETURN;
    case GDK_KEY_Shift_L: case GDK_KEY_Shift_R: return VK_SHIFT;
    case GDK_KEY_Control_L: case GDK_KEY_Control_R: return VK_CONTROL;
    case GDK_KEY_Alt_L: case GDK_KEY_Alt_R: case GDK_KEY_Meta_L: case GDK_KEY_Meta_R: return VK_MENU;
    case GDK_KEY_Pause: return 0x13;
    case GDK_KEY_Caps_Lock: return 0x14;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_space: case GDK_KEY_KP_Space: return VK_SPACE;
    case GDK_KEY_Page_Up: case GDK_KEY_KP_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down: case GDK_KEY_KP_Page_Down: return VK_NEXT;
    case GDK_KEY_End: case GDK_KEY_KP_End: return VK_END;
    case GDK_KEY_Home: case GDK_KEY_KP_Home: return VK_HOME;
    case GDK_KEY_Left: case GDK_KEY_KP_Left: return VK_LEFT;
    case GDK_KEY_Up: case GDK_KEY_KP_Up: return VK_UP;
    case GDK_KEY_Right: case GDK_KEY_KP_Right: return VK_RIGHT;
    case GDK_KEY_Down: case GDK_KEY_KP_Down: return VK_DOWN;
    case GDK_KEY_Print: return 0x2C;
    case GDK_KEY_Insert: case GDK_KEY_KP_Insert: return 0x2D;
    case GDK_KEY_Delete: case GDK_KEY_KP_Delete: return VK_DELETE;
    case GDK_KEY_Super_L: return 0x5B;
    case GDK_KEY_Super_R: return 0x5C;
    case GDK_KEY_Menu: return 0x5D;
    case GDK_KEY_KP_Multiply: return 0x6A;
    case GDK_KEY_KP_Add: return 0x6B;
    case GDK_KEY_KP_Subtract: return 0x6D;
    case GDK_KEY_KP_Decimal: return 0x6E;
    case GDK_KEY_KP_Divide: return 0x6F;
    case GDK_KEY_Num_Lock: return 0x90;
    case GDK_KEY_Scroll_Lock: return 0x91;
    // The punctuation keys of a US layout, shifted or not.
    case GDK_KEY_semicolon: case GDK_KEY_colon: return 0xBA;
    case GDK_KEY_equal: case GDK_KEY_plus: return 0xBB;
    case GDK_KEY_comma: case GDK_KEY_less: return 0xBC;
    case GDK_KEY_minus: case GDK_KEY_underscore: return 0xBD;
    case GDK_KEY_period: case GDK_KEY_greater: return 0xBE;
    case GDK_KEY_slash: case GDK_KEY_question: return 0xBF;
    case GDK_KEY_grave: case GDK_KEY_asciitilde: return 0xC0;
    case GDK_KEY_bracketleft: case GDK_KEY_braceleft: return 0xDB;
    case GDK_KEY_backslash: case GDK_KEY_bar: return 0xDC;
    case GDK_KEY_bracketright: case GDK_KEY_braceright: return 0xDD;
    case GDK_KEY_apostrophe: case GDK_KEY_quotedbl: return 0xDE;
    default: break;
  }
  // Shifted digits of a US layout.
  static const unsigned kShiftedDigits[] = {GDK_KEY_parenright, GDK_KEY_exclam, GDK_KEY_at, GDK_KEY_numbersign,
                                            GDK_KEY_dollar, GDK_KEY_percent, GDK_KEY_asciicircum,
                                            GDK_KEY_ampersand, GDK_KEY_asterisk, GDK_KEY_parenleft};
  // The index in the table is the digit: ')' stands at 0 and gives '0', '(' stands at 9 and gives
  // '9'.
  for (int i = 0; i < 10; ++i)
    if (keyval == kShiftedDigits[i]) return '0' + i;
  return 0;
}

// The named keys come first, so they give their control character whatever unicode holds and even
// with Ctrl down.
wchar_t KeyCharacter(unsigned keyval, std::uint32_t unicode, bool control) {
  switch (keyval) {
    case GDK_KEY_Return: case GDK_KEY_KP_Enter: case GDK_KEY_ISO_Enter: return L'\r';
    case GDK_KEY_Tab: case GDK_KEY_ISO_Left_Tab: case GDK_KEY_KP_Tab: return L'\t';
    case GDK_KEY_BackSpace: return 8;
    case GDK_KEY_Escape: return 27;
    default: break;
  }
  // With Ctrl the character comes from the key value and not from unicode, and the letter's case
  // makes no difference: Ctrl+C gives 3 for 'c' and for 'C'. Other keys type nothing with Ctrl.
  if (control) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<wchar_t>(1 + keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<wchar_t>(1 + keyval - GDK_KEY_A);
    return 0;
  }
  // Control characters not handled above, DEL and values past the last Unicode code point type
  // nothing. The cast then keeps the whole code point, since wchar_t has 32 bits on Linux.
  if (unicode < 0x20 || unicode == 0x7F || unicode > 0x10FFFF) return 0;
  return static_cast<wchar_t>(unicode);
}

// A stock cursor's handle is its resource number cast to a pointer, so the number is read back
// from the handle itself; a null handle becomes 0 and gets the default arrow.
const char* CursorName(HCURSOR cursor) {
  switch (static_cast<int>(reinterpret_cast<std::uintptr_t>(cursor))) {
    case IDC_IBEAM_ID: return "text";
    case IDC_WAIT_ID: return "wait";
    case IDC_CROSS_ID: return "crosshair";
    case IDC_SIZENWSE_ID: return "nwse-resize";
    case IDC_SIZENESW_ID: return "nesw-resize";
    case IDC_SIZEWE_ID: return "ew-resize";
    case IDC_SIZENS_ID: return "ns-resize";
    case IDC_SIZEALL_ID: return "move";
    case IDC_NO_ID: return "not-allowed";
    case IDC_HAND_ID: return "pointer";
    case 32650: return "progress";  // the arrow with an hourglass
    default: return "default";
  }
}

// The order decides: the menu class wins whatever its styles are, then child and captioned windows
// are ruled out, and only what is left is judged by its extended style.
bool IsTransientPopup(DWORD style, DWORD exStyle, const std::wstring& className) {
  if (className == L"#32768") return true;  // a tracked menu
  if (style & WS_CHILD) return false;
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set. Testing for non-zero
  // would take a tip with only a thin border for a captioned window.
  if ((style & WS_CAPTION) == WS_CAPTION) return false;
  return (exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) != 0;
}

std::string CaseInsensitivePattern(const std::wstring& pattern) {
  std::string out;
  for (wchar_t c : pattern) {
    const wchar_t lo = static_cast<wchar_t>(std::towlower(c)), up = static_cast<wchar_t>(std::towupper(c));
    // Each half of a bracket pair is written as one byte, which holds only for ASCII. Other
    // letters go out as UTF-8 unchanged and so match only in the case given; digits, '*' and '.'
    // have no case and take the same path.
    if (lo != up && c < 0x80) {
      out += '[';
      out += static_cast<char>(lo);
      out += static_cast<char>(up);
      out += ']';
    } else {
      out += platform::WideToUtf8(std::wstring(1, c));
    }
  }
  return out;
}

std::vector<std::wstring> SplitPatterns(const std::wstring& patterns) {
  std::vector<std::wstring> out;
  std::wstring cur;
  // Trims spaces at both ends and drops a pattern with nothing left, so "*.jpg; ;*.png" gives two
  // patterns. Spaces inside a pattern stay.
  auto flush = [&] {
    const auto b = cur.find_first_not_of(L' '), e = cur.find_last_not_of(L' ');
    if (b != std::wstring::npos) out.push_back(cur.substr(b, e - b + 1));
    cur.clear();
  };
  for (wchar_t c : patterns) {
    if (c == L';') flush();
    else cur += c;
  }
  // The last pattern has no semicolon after it and would be lost without this call.
  flush();
  return out;
}

// Null and empty candidates are passed over before the file test, and a folder deleted since it
// was last used falls through to the next one.
std::string ChooserStartFolder(const std::string& last, const char* pictures, const char* home) {
  for (const char* candidate : {last.c_str(), pictures, home})
    if (candidate && *candidate && g_file_test(candidate, G_FILE_TEST_IS_DIR)) return candidate;
  return {};
}

std::string GettextLanguage(LANGID language) {
  switch (PRIMARYLANGID(language)) {
    case LANG_CHINESE:
      // Any Chinese sublanguage other than SUBLANG_CHINESE_TRADITIONAL gives the simplified texts.
      return SUBLANGID(language) == SUBLANG_CHINESE_TRADITIONAL ? "zh_TW" : "zh_CN";
    case LANG_ENGLISH:
      return "en";
    default:
      return {};
  }
}

void UseGettextLanguage(LANGID language) {
  const std::string list = GettextLanguage(language);
  if (list.empty()) return;
  setenv("LANGUAGE", list.c_str(), 1);
  const char* now = std::setlocale(LC_MESSAGES, nullptr);
  // Copied, because a later setlocale call may overwrite the string it returned. Only LC_MESSAGES
  // is touched below, so number and character handling keep their locale.
  const std::string messages = now ? now : "";
  if (messages.empty() || messages == "C" || messages == "POSIX") std::setlocale(LC_MESSAGES, "C.UTF-8");
  // Setting the current domain again changes no name, but it makes gettext discard its cached
  // lookups; without it, texts already looked up could stay in the old language.
  textdomain(textdomain(nullptr));
}

std::string WebAddress(const std::wstring& urlOrPath) {
  const std::string u = platform::WideToUtf8(urlOrPath);
  if (u.empty()) return {};
  // A scheme is letters, digits, '+', '-' or '.' before "://" or "about:"; "C:\..." is a path.
  const auto colon = u.find(':');
  // A colon at index 1 follows a drive letter, so a scheme needs at least two characters. Only
  // what stands before the first colon is checked: "about:blank" is returned as it is, while "/a
  // b:c" starts with no letter and goes on as a path.
  if (colon != std::string::npos && colon > 1) {
    bool scheme = std::isalpha(static_cast<unsigned char>(u[0])) != 0;
    for (std::size_t i = 1; i < colon && scheme; ++i)
      scheme = std::isalnum(static_cast<unsigned char>(u[i])) || u[i] == '+' || u[i] == '-' || u[i] == '.';
    if (scheme) return u;
  }
  std::string native = platform::NativePath(urlOrPath);
  if (native.empty()) return {};
  // g_filename_to_uri accepts only absolute paths, so a relative one is put under the current
  // directory first.
  if (native[0] != '/') {
    char* cwd = g_get_current_dir();
    native = std::string(cwd) + "/" + native;
    g_free(cwd);
  }
  gchar* uri = g_filename_to_uri(native.c_str(), nullptr, nullptr);
  // A path that cannot be converted gives an empty address, which callers treat as nothing to
  // load.
  if (!uri) return {};
  std::string out(uri);
  g_free(uri);
  return out;
}

// GDK_BACKEND is judged first, since it can rule out X11 even where DISPLAY names a good server; a
// '*' in it admits every backend. An empty variable counts as unset, and a set DISPLAY is reported
// before the Wayland session.
std::string NoDisplayReason(const char* x11Display, const char* waylandDisplay, const char* gdkBackend) {
  const auto set = [](const char* v) { return v && *v; };
  if (set(gdkBackend)) {
    const std::string b(gdkBackend);
    if (b.find("x11") == std::string::npos && b.find('*') == std::string::npos)
      return "GDK_BACKEND=" + b + " leaves out X11, which the program's windows need; unset it";
  }
  if (set(x11Display)) return std::string("the X11 display \"") + x11Display + "\" could not be opened";
  if (set(waylandDisplay))
    return "this Wayland session offers no X11 display (Xwayland), which the program's windows need; "
           "install Xwayland (Debian package xwayland) or start an X11 session";
  return "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
}

// Keeps the newest kKept requests. When the list is full the oldest is dropped, and an answer to
// it that still comes is then treated as a place nobody asked for.
void Placement::Asked(const RECT& r) {
  if (count_ == kKept) {
    for (int i = 1; i < kKept; ++i) asked_[i - 1] = asked_[i];
    --count_;
  }
  asked_[count_++] = r;
}

// The oldest equal request is taken as the one answered, and it is forgotten together with those
// before it. With A, B and C asked, an answer B leaves only C and returns false, so the kit does
// not jump back while C is under way; the answer C then returns true only if the kit's rectangle
// differs from it.
bool Placement::Configured(const RECT& given, const RECT& kitNow) {
  for (int i = 0; i < count_; ++i) {
    if (!EqualRect(&asked_[i], &given)) continue;
    const bool latest = i == count_ - 1;
    for (int k = i + 1; k < count_; ++k) asked_[k - i - 1] = asked_[k];
    count_ -= i + 1;
    // The answer to the newest request puts the kit where it asked to be; an older one is stale.
    return latest && !EqualRect(&given, &kitNow);
  }
  // The rectangle matches no request, so the window was put there from outside. The requests still
  // waiting are forgotten and the kit follows the window, unless it is already there.
  count_ = 0;
  return !EqualRect(&given, &kitNow);
}

// Floor rather than a plain cast, which rounds towards zero: with the window's left edge at 100, x
// = -0.5 gives 99, just outside, where a cast would give 100, inside.
POINT KitScreenPoint(const RECT& kitWindow, double x, double y) {
  return POINT{kitWindow.left + static_cast<LONG>(std::floor(x)), kitWindow.top + static_cast<LONG>(std::floor(y))};
}

namespace {
// How much of the window covers the desktop at one pixel (0..255).
int Coverage(const Composition& c, const std::uint8_t* px) {
  if (!c.layered) return 255;
  // The key is compared with the colour alone, whatever the pixel's alpha, and wins over both
  // kinds of alpha.
  if ((c.layeredFlags & LWA_COLORKEY) && RGB(px[2], px[1], px[0]) == c.colorKey) return 0;
  int a = (c.layeredFlags & LWA_ALPHA) ? c.alpha : 255;
  // The window's alpha and the pixel's multiply: 128 and 128 give 128 * 128 / 255 = 64.
  if (c.perPixelAlpha) a = a * px[3] / 255;
  return a;
}
}  // namespace

// A colour key alone does not count, since keyed pixels are either wholly there or wholly gone and
// a shape is enough for them.
bool BlendsOverUnderlays(const Composition& c) {
  return c.layered && ((c.layeredFlags & LWA_ALPHA && c.alpha < 255) || c.perPixelAlpha);
}

// Both buffers are addressed from the surface's own origin, so out must point to the start of the
// whole target and not to the corner of the rectangle. The source has width * 4 bytes a row, the
// target outStride.
void ToScreenPixels(const std::uint8_t* bgra, int width, const Composition& c, int x0, int y0, int x1, int y1,
                    std::uint8_t* out, int outStride, const std::vector<Underlay>& below, POINT at) {
  const bool blend = !c.translucent && !below.empty() && BlendsOverUnderlays(c);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* s = bgra + (static_cast<std::size_t>(y) * width + x0) * 4;
    std::uint8_t* d = out + static_cast<std::size_t>(y) * outStride + static_cast<std::size_t>(x0) * 4;
    for (int x = x0; x < x1; ++x, s += 4, d += 4) {
      if (!c.translucent) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
        const int a = blend ? Coverage(c, s) : 255;
        // Nothing to mix: a fully covered pixel already stands in the target, and one with no
        // coverage is left out by the window's shape.
        if (a == 0 || a == 255) continue;  // keyed pixels are shaped away
        const int sx = at.x + x, sy = at.y + y;
        for (const Underlay& u : below) {
          const int ux = sx - u.position.x, uy = sy - u.position.y;
          if (ux < 0 || uy < 0 || ux >= u.width || uy >= u.height) continue;
          const std::uint8_t* b = u.bgra + (static_cast<std::size_t>(uy) * u.width + ux) * 4;
          // Adding 127 before the division rounds to nearest: 200 over 100 at coverage 128 gives
          // (25600 + 12700 + 127) / 255 = 150.
          for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>((s[k] * a + b[k] * (255 - a) + 127) / 255);
          // Only the topmost surface at this point shows through and is taken as opaque. Where
          // none lies, the pixel keeps its own unmixed colour.
          break;
        }
        continue;
      }
      const int a = Coverage(c, s);
      // Cairo expects colours already multiplied by alpha: 200 at coverage 128 is stored as 100,
      // with 128 in the alpha byte.
      for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>((s[k] * a + 127) / 255);
      d[3] = static_cast<std::uint8_t>(a);
    }
  }
}

// Each row is cut into runs of pixels with some coverage, and each run becomes a rectangle one
// pixel high. Coverages 0, 0, 255, 90, 0 give the columns from 2 up to but not including 4. A
// faint pixel counts as shown.
platform::win::SpanRegion OpaqueShape(const std::uint8_t* bgra, int width, int height, const Composition& c) {
  platform::win::SpanRegion shape;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = bgra + static_cast<std::size_t>(y) * width * 4;
    int x = 0;
    while (x < width) {
      while (x < width && Coverage(c, row + x * 4) == 0) ++x;
      const int start = x;
      while (x < width && Coverage(c, row + x * 4) != 0) ++x;
      if (x > start) shape.AddRect(RECT{start, y, x, y + 1});
    }
  }
  return shape;
}

// Only motions next to each other at the front are merged, and the newest stays: motion 1, motion
// 2, press, motion 3 come out as motion 2, press, motion 3. A press or key between two motions
// keeps them apart, so it still happens where the pointer was. An empty queue gives nullopt.
std::optional<DisplayInput> HeldInput::Next() {
  auto motion = [](const DisplayInput& e) { return e.kind == DisplayInput::Kind::Pointer && e.pointer == 0; };
  while (events_.size() > 1 && motion(events_[0]) && motion(events_[1])) events_.pop_front();
  if (events_.empty()) return std::nullopt;
  DisplayInput e = std::move(events_.front());
  events_.pop_front();
  return e;
}

}  // namespace platform::gtk
