// Internal state of the window kit core: the window objects behind HWND and the desktop that
// holds them, the queue, the timers and the input state. Only platform/win's own files and its
// backends include this.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include "platform/win/Backend.h"

namespace Gdiplus {
class Bitmap;
}
#include "platform/win/WinUser.h"

namespace platform::win {

// One top-level window's pixels: frame and client, straight-alpha BGRA, rows top to bottom.
// It is a graphics-library bitmap so that a Graphics made over a window DC draws into it.
struct Surface {
  Surface();
  ~Surface();
  int width = 0;
  int height = 0;
  std::unique_ptr<Gdiplus::Bitmap> image;
  void Resize(int w, int h);
  std::uint8_t* Data();
  std::uint8_t* Row(int y) { return Data() + static_cast<std::size_t>(y) * width * 4; }
};

struct Wnd {
  HWND handle = nullptr;
  std::wstring className;
  WNDPROC proc = nullptr;
  UINT classStyle = 0;
  HCURSOR classCursor = nullptr;
  HBRUSH classBrush = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  Wnd* parent = nullptr;  // the desktop for top-level windows
  HWND owner = nullptr;
  std::vector<Wnd*> children;  // z-order, topmost first
  RECT rect{};    // window rectangle in the parent's client coordinates (screen for top-levels)
  RECT client{};  // client rectangle in window coordinates
  std::wstring text;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  std::vector<LONG_PTR> extra;
  std::vector<std::pair<std::wstring, HANDLE>> props;  // names compared without case
  HFONT font = nullptr;

  // Paint state: the update area is kept as its bounding rectangle (client coordinates).
  bool updatePending = false;
  RECT update{};
  bool erasePending = false;
  bool ncPaintPending = false;

  // Layered window attributes and the window region (window coordinates).
  DWORD layeredFlags = 0;
  COLORREF colorKey = 0;
  BYTE alpha = 255;
  bool perPixelAlpha = false;
  HRGN region = nullptr;

  // Placement.
  RECT normalRect{};  // the restored rectangle while minimised or maximised
  bool minimized = false;
  bool hiddenWithOwner = false;  // hidden while its owner is minimised
  bool maximized = false;

  std::unique_ptr<Surface> surface;  // top-level windows only
  bool destroying = false;
  bool dead = false;

  bool IsTopLevel() const;
  bool IsChild() const { return (style & WS_CHILD) != 0; }
  bool Visible() const { return (style & WS_VISIBLE) != 0; }
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT period;
  std::uint64_t due;
  TIMERPROC proc;
  std::uint64_t seq;  // equal due times fire in the order they were set
};

struct QueuedMessage {
  MSG msg;
  std::function<void()> call;  // a posted call instead of a message
};

// The tracked pointer move or resize that a caption or border press starts.
struct MoveSize {
  HWND hwnd = nullptr;
  int hit = 0;
  POINT start{};
  RECT startRect{};
};

struct Desktop {
  std::map<HWND, std::shared_ptr<Wnd>> windows;
  std::unique_ptr<Wnd> root;  // the desktop window
  std::map<std::wstring, WNDCLASSW> classes;  // lower-case names
  std::map<std::wstring, std::wstring> classNames;  // lower-case -> as registered
  std::thread::id uiThread;

  std::mutex queueMutex;
  std::deque<QueuedMessage> queue;
  bool quitPending = false;
  int quitCode = 0;

  std::vector<Timer> timers;
  std::uint64_t timerSeq = 0;
  UINT_PTR nextTimerId = 0x7F00;

  Backend* backend = nullptr;
  Clock* clock = nullptr;

  // Input.
  POINT cursor{};
  bool buttons[3] = {false, false, false};
  bool keys[256] = {};
  HWND capture = nullptr;
  HWND focus = nullptr;
  HWND active = nullptr;
  std::optional<RECT> clip;
  HCURSOR currentCursor = nullptr;
  // Hover and leave tracking (one window at a time, as on the platform).
  HWND trackHwnd = nullptr;
  DWORD trackFlags = 0;
  DWORD hoverTime = 0;
  std::uint64_t hoverDue = 0;
  POINT hoverAnchor{};
  // Last press, for double clicks.
  HWND lastPressHwnd = nullptr;
  UINT lastPressMsg = 0;
  std::uint64_t lastPressTime = 0;
  POINT lastPressPoint{};
  // A press on a system box of the frame acts at its release.
  HWND ncBoxHwnd = nullptr;
  int ncBoxHit = 0;
  std::optional<MoveSize> moveSize;

  std::uint64_t invalidations = 0;  // counts InvalidateWindow calls
  MSG current{};  // the message being dispatched, for GetMessageTime / GetMessagePos
  int sendDepth = 0;
};

Desktop& Desk();
Wnd* FromHandle(HWND hwnd);  // null for a handle that is not a live window
std::shared_ptr<Wnd> Keep(HWND hwnd);
Wnd* TopLevelOf(Wnd* w);
POINT ScreenOrigin(const Wnd* w);  // the window's top-left corner on screen
POINT ClientOrigin(const Wnd* w);  // the client area's top-left corner on screen
RECT ScreenRect(const Wnd* w);
bool VisibleOnScreen(const Wnd* w);  // the window and every ancestor are visible
std::uint64_t NowMs();
DWORD KeyStateFlags();  // MK_ flags of the current button and key state
void NotifyBackend(Wnd* w, unsigned changes);
void SurfaceTouched(Wnd* topLevel, const RECT& windowRect);
void DestroyGdiObjects();
void ActivateAfterHide(Wnd* w);
void ReleaseDcsOf(HWND hwnd);
bool DispatchDue();  // fires one due timer or hover, true when one fired
// Shared default handling of the non-client messages (NonClient.cpp).
LRESULT DefNonClient(Wnd* w, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);
RECT StandardInsets(DWORD style, DWORD exStyle);
int DefaultHitTest(Wnd* w, POINT screen);
void MoveSizeStep(POINT screen);
void MoveSizeEnd();
// Paint helpers (Paint.cpp).
void InvalidateWindow(Wnd* w, const RECT* clientRect, bool erase, bool children, bool frame);
Wnd* FindPaintPending(Wnd* w);

}  // namespace platform::win
