// What the real desktop translates between the window kit and GTK, kept free of GTK types so
// that it is tested without a display: key codes, cursor names, window kinds, file patterns,
// web addresses, and the pixels and shapes a top-level window shows.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>
#include "platform/win/WinDefs.h"
#include "platform/win/detail/SpanRegion.h"

namespace platform::gtk {

// The virtual key of a GDK key value (0: none the program knows).
int VirtualKey(unsigned keyval);
// The character a key types as the platform's WM_CHAR gives it: control characters for Return,
// Tab, Backspace and Escape, Ctrl+letter as 1..26; 0 when the key types nothing.
wchar_t KeyCharacter(unsigned keyval, std::uint32_t unicode, bool control);

// The GDK cursor name of a stock cursor handle; the arrow for anything else.
const char* CursorName(HCURSOR cursor);

// A window the window manager should leave alone (menus, tips, masks): an override-redirect
// pop-up in GTK.
bool IsTransientPopup(DWORD style, DWORD exStyle, const std::wstring& className);

// A filter pattern ("*.jpg") that matches without regard to letter case, as the platform's
// file dialogs do ("*.[jJ][pP][gG]").
std::string CaseInsensitivePattern(const std::wstring& pattern);
// The patterns of a filter's second half ("*.jpg;*.png").
std::vector<std::wstring> SplitPatterns(const std::wstring& patterns);

// The folder a file chooser opens in when the program names none: the last folder chosen in, else
// the user's pictures folder, else the home folder (whichever exists first; empty: none).
std::string ChooserStartFolder(const std::string& last, const char* pictures, const char* home);

// The gettext language list (LANGUAGE) that puts the toolkit's own texts in the program's
// language: "zh_CN" for Simplified Chinese, "zh_TW" for Traditional, "en" for English; empty for
// any other (the desktop's language stays).
std::string GettextLanguage(LANGID language);
// Puts the toolkit's texts looked up from now on in that language: sets LANGUAGE, gives the
// messages the C locale's UTF-8 form where the plain C locale would make gettext ignore it, and
// drops the translations gettext cached. Nothing changes for a language without a list.
void UseGettextLanguage(LANGID language);

// What the web view loads for a navigation: addresses with a scheme stay as they are; a path in
// the program's form becomes a file:// address of the resolved native path. Empty: nothing.
std::string WebAddress(const std::wstring& urlOrPath);

// Why no display could be opened, said for the user, from the environment the program started in
// (DISPLAY, WAYLAND_DISPLAY, GDK_BACKEND; null when unset). The windows are placed, shaped and
// stacked by the program itself, which only X11 allows: a Wayland session serves through Xwayland.
std::string NoDisplayReason(const char* x11Display, const char* waylandDisplay, const char* gdkBackend);

// Where a top-level window really is. The program asks for rectangles; the window manager answers
// each with a configure event, late, and may place the window elsewhere at any time (its own
// placement, a keyboard or Alt-drag move, a frame). An answer to an older request that a newer
// one has overtaken is stale; anything the program did not ask for is where the window now is.
class Placement {
 public:
  void Asked(const RECT& r);
  // True when the kit must take `given` as the window's rectangle.
  bool Configured(const RECT& given, const RECT& kitNow);
  bool Pending() const { return count_ > 0; }

 private:
  static constexpr int kKept = 8;
  RECT asked_[kKept]{};
  int count_ = 0;  // oldest first
};

// A point of a top-level window's surface (the event's own coordinates) on the kit's screen,
// wherever the display put the window.
POINT KitScreenPoint(const RECT& kitWindow, double x, double y);

// An input event from the display, as the kit is to be handed it.
struct DisplayInput {
  enum class Kind { Pointer, Scroll, Key, Text };
  Kind kind = Kind::Pointer;
  HWND top = nullptr;  // pointer and wheel: the top-level window the event came to
  int pointer = 0;     // 0 motion, 1 press, 2 release
  double x = 0, y = 0, xRoot = 0, yRoot = 0;  // in the window; on the display's root
  unsigned button = 0, time = 0;
  int delta = 0;  // wheel
  int vk = 0;
  bool down = false;
  wchar_t ch = 0;
  std::wstring text;
};

// Input that arrives while the kit has not yet handled what the last event caused waits here, in
// order, and is handed over one event at a time: a press that confines or captures the pointer
// has done so before the release is routed, as where the system itself confines the pointer (the
// display can only put a pointer back after the fact). A motion another motion follows is
// passed over.
class HeldInput {
 public:
  void Hold(DisplayInput e) { events_.push_back(std::move(e)); }
  std::optional<DisplayInput> Next();
  bool Empty() const { return events_.empty(); }
  void Clear() { events_.clear(); }

 private:
  std::deque<DisplayInput> events_;
};

// How a top-level window's straight-alpha pixels reach the screen.
struct Composition {
  bool layered = false;
  DWORD layeredFlags = 0;
  COLORREF colorKey = 0;
  std::uint8_t alpha = 255;
  bool perPixelAlpha = false;
  bool translucent = false;  // the window has an alpha channel on screen (a compositor runs)
};
// A window's surface that lies below another one on the screen.
struct Underlay {
  const std::uint8_t* bgra = nullptr;  // straight BGRA, width * 4 a row
  int width = 0, height = 0;
  POINT position{};  // on the screen
};
// A layered window that lets something through without being fully keyed: without a compositor
// its pixels are blended here, over the windows below it.
bool BlendsOverUnderlays(const Composition& c);
// Converts the rectangle [x0, x1) x [y0, y1) of a straight BGRA surface into cairo's
// premultiplied ARGB32 rows (opaque when the window is not translucent). A window that is not
// translucent but blends is blended over `below` (topmost first; the window is at `at` on the
// screen) where one of them lies.
void ToScreenPixels(const std::uint8_t* bgra, int width, const Composition& c, int x0, int y0, int x1, int y1,
                    std::uint8_t* out, int outStride, const std::vector<Underlay>& below = {}, POINT at = {});
// The pixels of a layered window that let the desktop through when no compositor can blend:
// colour-keyed pixels, and pixels with no alpha left. Returns the shown part of the window.
platform::win::SpanRegion OpaqueShape(const std::uint8_t* bgra, int width, int height, const Composition& c);

}  // namespace platform::gtk
