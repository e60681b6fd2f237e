// The real desktop: one undecorated GTK window per top-level window showing its surface, input
// from GDK fed to the window kit, the kit's waits run on the GLib main loop (its timers fall due
// there), caption moves and border resizes through the window manager, GDK cursors, layered
// windows with an RGBA visual (shaped when no compositor runs), and typed text through an input
// method.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include "platform/backend/gtk/Mapping.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/win/Backend.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkIMContext GtkIMContext;

namespace platform::gtk {

struct TopWindow;

class GtkDesktop : public platform::win::Backend {
 public:
  // Opens the display and installs itself (with the real clock) as the kit's backend; null when
  // no display can be opened. One at a time.
  static std::unique_ptr<GtkDesktop> Open();
  ~GtkDesktop() override;
  GtkDesktop(const GtkDesktop&) = delete;
  GtkDesktop& operator=(const GtkDesktop&) = delete;

  // The screen as the display shows it, read back through GDK.
  platform::headless::Image CaptureScreen() const;
  // A compositor blends translucent windows.
  bool Composited() const;
  // The GTK window of a top-level window, and the overlay inside it over which hosted views sit
  // (null when the window has none).
  GtkWidget* WindowOf(HWND topLevel) const;
  GtkWidget* OverlayOf(HWND topLevel) const;
  // Runs before every wait, when the kit has handled what was ready (hosted views follow their
  // host windows there).
  void SetBeforeWait(std::function<void()> f) { beforeWait_ = std::move(f); }
  // Runs as a top-level window goes, before its GTK window is destroyed.
  void SetTopLevelGone(std::function<void(HWND)> f) { topLevelGone_ = std::move(f); }
  // Where the display shows a top-level window, asked of the display server (not what the kit
  // believes); empty when it is not shown. And the display's own id of its window (0: none).
  RECT ShownRect(HWND topLevel) const;
  unsigned long NativeId(HWND topLevel) const;
  // Handles whatever GTK has ready without waiting.
  void Flush();

  SIZE ScreenSize() override;
  RECT WorkArea() override;
  void WindowCreated(HWND topLevel) override;
  void WindowDestroyed(HWND topLevel) override;
  void WindowChanged(HWND topLevel, unsigned changes) override;
  void SurfaceChanged(HWND topLevel, const RECT& dirty) override;
  void CursorChanged(HCURSOR cursor) override;
  void FocusChanged(HWND focus) override;
  void CursorClipChanged(const RECT* clip) override;
  void UiLanguageChanged(LANGID language) override;
  bool StartMoveSize(HWND topLevel, int hitCode, POINT screen) override;
  bool WaitForEvents(int timeoutMs) override;
  void PollEvents() override;
  bool FeedInput() override;
  void Wake() override;

  // Event handlers (GTK callbacks call these).
  // (x, y): in the window's own coordinates; the root position as the display reports it.
  void OnPointer(TopWindow* t, int kind, double x, double y, double xRoot, double yRoot, unsigned button,
                 unsigned time);
  void OnScroll(TopWindow* t, int delta, double x, double y);
  bool OnKey(TopWindow* t, bool press, unsigned keyval, unsigned state, void* event);
  void OnCommit(const char* text);
  void OnConfigure(TopWindow* t, int x, int y, int width, int height);
  void OnFocusIn(TopWindow* t);
  void OnIconified(TopWindow* t, bool iconified);
  // The button that started a window-manager drag is up: the drag is over.
  void EndDrag(TopWindow* t);
  // The display server's word of its windows (ids): one of the program's was given a new parent;
  // a window was moved or sized, the frame of one of the program's among them.
  void OnReparent(unsigned long window);
  void OnFrameConfigure(unsigned long window);
  // A compositor started or stopped.
  void CompositingChanged();

 private:
  GtkDesktop();
  TopWindow* Find(HWND h) const;
  void Build(TopWindow* t);
  void Convert(TopWindow* t, RECT dirty);
  void Reshape(TopWindow* t);
  std::vector<Underlay> Underlays(TopWindow* t) const;
  void Reblend(HWND changed, RECT screen);
  void Restack();
  void ApplyMinimumSize(TopWindow* t);
  void RaiseInKitOrder();
  void ApplyCursor(TopWindow* t);
  void Confine(POINT p, POINT root);
  void Follow(TopWindow* t);
  POINT ShownOrigin(TopWindow* t) const;
  // Window managers that move a window's frame without a word to the window: the frames are
  // watched themselves. The server's ancestor of a window just below its root (the window itself
  // when it has no frame), and events asked of a window that is not the program's.
  void WatchFrames(bool on);
  unsigned long TopAncestor(unsigned long window) const;
  void WatchMoves(unsigned long window) const;
  void Arrive(DisplayInput e);
  void Deliver(const DisplayInput& e);

  std::map<HWND, std::unique_ptr<TopWindow>> tops_;
  std::function<void()> beforeWait_;
  std::function<void(HWND)> topLevelGone_;
  GtkIMContext* im_ = nullptr;
  bool imActive_ = false;
  HCURSOR cursor_ = nullptr;
  std::map<const char*, void*> cursors_;  // GdkCursor by name, made once
  std::optional<RECT> clip_;
  bool syncing_ = false;  // the kit follows GTK: its changes are not sent back
  unsigned lastTime_ = 0;  // of the last input event, for the window manager's drags
  POINT lastRoot_{};       // the pointer on the display's root at the last pointer event
  HWND presented_ = nullptr;
  HeldInput held_;
};

// The share (0..1) of a top-level window's pixels that the screen shows as the window drew them;
// for windows that are not layered.
double ShownFraction(const platform::headless::Image& screen, HWND topLevel);

}  // namespace platform::gtk
