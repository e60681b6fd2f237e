#include "platform/backend/gtk/GtkDesktop.h"
#include <gtk/gtk.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "platform/backend/gtk/Mapping.h"
#include "platform/core/CodePage.h"
#include "platform/win/Input.h"
#include "platform/win/Windows.h"
#include "platform/win/detail/State.h"

namespace platform::gtk {
using platform::win::input::Button;

struct TopWindow {
  HWND hwnd = nullptr;
  GtkWidget* window = nullptr;
  GtkWidget* overlay = nullptr;
  GtkWidget* area = nullptr;
  cairo_surface_t* image = nullptr;  // the surface as the screen shows it
  Composition composition;
  bool rgbaVisual = false;
  bool popup = false;
  Placement placement;  // what the program asked for and the window manager has not answered
  int dragHit = 0;        // the hit code of a running window-manager drag
  unsigned dragWatch = 0;  // the GLib source that watches for its end
  SIZE minimum{};          // told to the window manager
  unsigned long frame = 0;  // the window manager's frame round the window (0: none)
};

namespace {
GtkDesktop* g_desktop = nullptr;

Composition CompositionOf(HWND h, bool composited) {
  platform::win::TopLevelView v;
  Composition c;
  if (!platform::win::DescribeTopLevel(h, &v)) return c;
  c.layered = v.layered;
  c.layeredFlags = v.layeredFlags;
  c.colorKey = v.colorKey;
  c.alpha = v.alpha;
  c.perPixelAlpha = v.perPixelAlpha;
  c.translucent = v.layered && composited;
  return c;
}

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* t = static_cast<TopWindow*>(data);
  if (!t->image) return TRUE;
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, t->image, 0, 0);
  cairo_paint(cr);
  return TRUE;
}

// Pointer positions are taken in the window's own coordinates: the root position says where the
// display put the window, which the kit may hear of only later.
gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer data) {
  g_desktop->OnPointer(static_cast<TopWindow*>(data), 0, e->x, e->y, e->x_root, e->y_root, 0, e->time);
  return TRUE;
}

gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer data) {
  // Double clicks are the kit's to find.
  if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
  g_desktop->OnPointer(static_cast<TopWindow*>(data), e->type == GDK_BUTTON_PRESS ? 1 : 2, e->x, e->y, e->x_root,
                       e->y_root, e->button, e->time);
  return TRUE;
}

gboolean OnCrossing(GtkWidget*, GdkEventCrossing* e, gpointer data) {
  if (e->mode != GDK_CROSSING_NORMAL) return FALSE;
  g_desktop->OnPointer(static_cast<TopWindow*>(data), 0, e->x, e->y, e->x_root, e->y_root, 0, e->time);
  return FALSE;
}

gboolean OnScrollEvent(GtkWidget*, GdkEventScroll* e, gpointer data) {
  int delta = 0;
  if (e->direction == GDK_SCROLL_UP) delta = WHEEL_DELTA;
  else if (e->direction == GDK_SCROLL_DOWN) delta = -WHEEL_DELTA;
  else if (e->direction == GDK_SCROLL_SMOOTH) delta = static_cast<int>(std::lround(-e->delta_y * WHEEL_DELTA));
  if (delta) g_desktop->OnScroll(static_cast<TopWindow*>(data), delta, e->x, e->y);
  return TRUE;
}

gboolean OnKeyEvent(GtkWidget* w, GdkEventKey* e, gpointer data) {
  // A focused hosted view (a web page) takes its own keys.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(w));
  if (focus && focus != static_cast<TopWindow*>(data)->area) return FALSE;
  return g_desktop->OnKey(static_cast<TopWindow*>(data), e->type == GDK_KEY_PRESS, e->keyval, e->state, e)
             ? TRUE
             : FALSE;
}

gboolean OnConfigureEvent(GtkWidget*, GdkEventConfigure* e, gpointer data) {
  g_desktop->OnConfigure(static_cast<TopWindow*>(data), e->x, e->y, e->width, e->height);
  return FALSE;
}

gboolean OnFocusInEvent(GtkWidget*, GdkEventFocus*, gpointer data) {
  g_desktop->OnFocusIn(static_cast<TopWindow*>(data));
  return FALSE;
}

gboolean OnStateEvent(GtkWidget*, GdkEventWindowState* e, gpointer data) {
  if (e->changed_mask & GDK_WINDOW_STATE_ICONIFIED)
    g_desktop->OnIconified(static_cast<TopWindow*>(data), (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0);
  return FALSE;
}

// Closing from the window manager is the system menu's Close: the program decides.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  PostMessage(static_cast<TopWindow*>(data)->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  return TRUE;
}

void OnImCommit(GtkIMContext*, const gchar* text, gpointer) { g_desktop->OnCommit(text); }

void OnCompositedChanged(GdkScreen*, gpointer) { g_desktop->CompositingChanged(); }

// The window manager tells nobody when its drag ends; the pointer's button does.
gboolean WatchDrag(gpointer data) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  GdkModifierType mask = static_cast<GdkModifierType>(0);
  if (pointer) gdk_window_get_device_position(gdk_get_default_root_window(), pointer, nullptr, nullptr, &mask);
  if (pointer && (mask & GDK_BUTTON1_MASK)) return G_SOURCE_CONTINUE;
  g_desktop->EndDrag(static_cast<TopWindow*>(data));
  return G_SOURCE_REMOVE;
}

// The size limits the window asks for when the user sizes it.
MINMAXINFO TrackLimits(HWND h, SIZE screen) {
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
  mmi.ptMaxTrackSize = POINT{screen.cx + 12, screen.cy + 12};
  SendMessage(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  return mmi;
}

gboolean WaitTimeout(gpointer fired) {
  *static_cast<bool*>(fired) = true;
  return G_SOURCE_REMOVE;
}

std::wstring ClassNameOf(HWND h) {
  wchar_t buf[64] = {};
  GetClassName(h, buf, 64);
  return buf;
}

cairo_region_t* ToCairo(const platform::win::SpanRegion& r) {
  cairo_region_t* out = cairo_region_create();
  for (const RECT& rc : r.Rects()) {
    const cairo_rectangle_int_t c{rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
    cairo_region_union_rectangle(out, &c);
  }
  return out;
}
}  // namespace

std::unique_ptr<GtkDesktop> GtkDesktop::Open() {
  if (g_desktop) return nullptr;
  // Only X11 lets the program place, shape and stack its own windows; on a Wayland session
  // Xwayland serves it.
  static bool opened = [] {
    gdk_set_allowed_backends("x11");
    return gtk_init_check(nullptr, nullptr) != FALSE;
  }();
  if (!opened || !gdk_display_get_default()) return nullptr;
  return std::unique_ptr<GtkDesktop>(new GtkDesktop());
}

GtkDesktop::GtkDesktop() {
  g_desktop = this;
  im_ = gtk_im_multicontext_new();
  // Edits draw only committed text: the input method shows what is being composed itself.
  gtk_im_context_set_use_preedit(im_, FALSE);
  g_signal_connect(im_, "commit", G_CALLBACK(OnImCommit), nullptr);
  // A compositor that starts or stops later changes how layered windows reach the screen.
  g_signal_connect(gdk_screen_get_default(), "composited-changed", G_CALLBACK(OnCompositedChanged), nullptr);
  WatchFrames(true);
  platform::win::SetClock(nullptr);
  platform::win::SetBackend(this);
  platform::win::ResetDesktop();
}

GtkDesktop::~GtkDesktop() {
  WatchFrames(false);
  platform::win::ResetDesktop();  // the backend hears nothing of it: its windows go below
  platform::win::SetBackend(nullptr);
  for (auto& [h, t] : tops_) {
    if (topLevelGone_) topLevelGone_(h);
    if (t->dragWatch) g_source_remove(t->dragWatch);
    gtk_widget_destroy(t->window);
    if (t->image) cairo_surface_destroy(t->image);
  }
  tops_.clear();
  held_.Clear();
  for (auto& [name, c] : cursors_)
    if (c) g_object_unref(c);
  g_object_unref(im_);
  g_signal_handlers_disconnect_by_func(gdk_screen_get_default(), reinterpret_cast<gpointer>(OnCompositedChanged),
                                       nullptr);
  Flush();
  g_desktop = nullptr;
}

void GtkDesktop::Flush() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TopWindow* GtkDesktop::Find(HWND h) const {
  auto it = tops_.find(h);
  return it == tops_.end() ? nullptr : it->second.get();
}

GtkWidget* GtkDesktop::WindowOf(HWND h) const {
  TopWindow* t = Find(h);
  return t ? t->window : nullptr;
}

GtkWidget* GtkDesktop::OverlayOf(HWND h) const {
  TopWindow* t = Find(h);
  return t ? t->overlay : nullptr;
}

bool GtkDesktop::Composited() const { return gdk_screen_is_composited(gdk_screen_get_default()) != FALSE; }

SIZE GtkDesktop::ScreenSize() {
  GdkWindow* root = gdk_get_default_root_window();
  return SIZE{gdk_window_get_width(root), gdk_window_get_height(root)};
}

RECT GtkDesktop::WorkArea() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* m = gdk_display_get_primary_monitor(display);
  if (!m) m = gdk_display_get_monitor(display, 0);
  if (!m) {
    const SIZE s = ScreenSize();
    return RECT{0, 0, s.cx, s.cy};
  }
  GdkRectangle r;
  gdk_monitor_get_workarea(m, &r);
  return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

void GtkDesktop::WindowCreated(HWND h) {
  auto t = std::make_unique<TopWindow>();
  t->hwnd = h;
  const DWORD style = static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE));
  const DWORD ex = static_cast<DWORD>(GetWindowLongPtr(h, GWL_EXSTYLE));
  t->popup = IsTransientPopup(style, ex, ClassNameOf(h));
  TopWindow* raw = t.get();
  tops_[h] = std::move(t);
  Build(raw);
}

// Makes the GTK window of a top-level window; again when its visual must change.
void GtkDesktop::Build(TopWindow* t) {
  const HWND h = t->hwnd;
  t->composition = CompositionOf(h, Composited());
  GtkWidget* w = gtk_window_new(t->popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
  t->window = w;
  t->minimum = SIZE{};
  gtk_window_set_decorated(GTK_WINDOW(w), FALSE);
  // The program's positions are those of the window itself, beside any frame a window manager adds.
  gtk_window_set_gravity(GTK_WINDOW(w), GDK_GRAVITY_STATIC);
  gtk_widget_set_app_paintable(w, TRUE);
  t->rgbaVisual = false;
  if (t->composition.translucent)
    if (GdkVisual* v = gdk_screen_get_rgba_visual(gtk_widget_get_screen(w))) {
      gtk_widget_set_visual(w, v);
      t->rgbaVisual = true;
    }
  t->composition.translucent = t->rgbaVisual;
  const DWORD ex = static_cast<DWORD>(GetWindowLongPtr(h, GWL_EXSTYLE));
  const HWND owner = GetWindow(h, GW_OWNER);
  if (TopWindow* o = Find(owner)) gtk_window_set_transient_for(GTK_WINDOW(w), GTK_WINDOW(o->window));
  if (owner || (ex & WS_EX_TOOLWINDOW)) {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(w), TRUE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(w), TRUE);
  }
  if (owner && !t->popup) gtk_window_set_type_hint(GTK_WINDOW(w), GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_keep_above(GTK_WINDOW(w), (ex & WS_EX_TOPMOST) != 0);
  if (ex & WS_EX_NOACTIVATE) gtk_window_set_accept_focus(GTK_WINDOW(w), FALSE);
  WindowChanged(h, platform::win::kChangeText);

  t->overlay = gtk_overlay_new();
  t->area = gtk_drawing_area_new();
  gtk_widget_set_can_focus(t->area, FALSE);
  gtk_widget_add_events(t->area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
  gtk_container_add(GTK_CONTAINER(t->overlay), t->area);
  gtk_container_add(GTK_CONTAINER(w), t->overlay);
  g_signal_connect(t->area, "draw", G_CALLBACK(OnDraw), t);
  g_signal_connect(t->area, "motion-notify-event", G_CALLBACK(OnMotion), t);
  g_signal_connect(t->area, "button-press-event", G_CALLBACK(OnButton), t);
  g_signal_connect(t->area, "button-release-event", G_CALLBACK(OnButton), t);
  g_signal_connect(t->area, "enter-notify-event", G_CALLBACK(OnCrossing), t);
  g_signal_connect(t->area, "leave-notify-event", G_CALLBACK(OnCrossing), t);
  g_signal_connect(t->area, "scroll-event", G_CALLBACK(OnScrollEvent), t);
  gtk_widget_add_events(w, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_STRUCTURE_MASK | GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(w, "key-press-event", G_CALLBACK(OnKeyEvent), t);
  g_signal_connect(w, "key-release-event", G_CALLBACK(OnKeyEvent), t);
  g_signal_connect(w, "configure-event", G_CALLBACK(OnConfigureEvent), t);
  g_signal_connect(w, "focus-in-event", G_CALLBACK(OnFocusInEvent), t);
  g_signal_connect(w, "window-state-event", G_CALLBACK(OnStateEvent), t);
  g_signal_connect(w, "delete-event", G_CALLBACK(OnDelete), t);
  gtk_widget_show_all(t->overlay);
  WindowChanged(h, platform::win::kChangeGeometry | platform::win::kChangeVisibility | platform::win::kChangeRegion);
}

void GtkDesktop::WindowDestroyed(HWND h) {
  auto it = tops_.find(h);
  if (it == tops_.end()) return;
  if (topLevelGone_) topLevelGone_(h);
  TopWindow* t = it->second.get();
  // Owned windows keep living in GTK's eyes until the kit destroys them too.
  for (auto& [oh, o] : tops_)
    if (o.get() != t && gtk_window_get_transient_for(GTK_WINDOW(o->window)) == GTK_WINDOW(t->window))
      gtk_window_set_transient_for(GTK_WINDOW(o->window), nullptr);
  if (t->dragWatch) g_source_remove(t->dragWatch);
  gtk_widget_destroy(t->window);
  if (t->image) cairo_surface_destroy(t->image);
  if (presented_ == h) presented_ = nullptr;
  tops_.erase(it);
}

void GtkDesktop::WindowChanged(HWND h, unsigned changes) {
  using namespace platform::win;
  TopWindow* t = Find(h);
  if (!t) return;
  GtkWindow* w = GTK_WINDOW(t->window);
  if (changes & kChangeText) {
    const int n = GetWindowTextLength(h);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    GetWindowText(h, text.data(), n + 1);
    text.resize(static_cast<std::size_t>(n));
    gtk_window_set_title(w, platform::WideToUtf8(text).c_str());
  }
  if (changes & kChangeLayered) {
    const Composition c = CompositionOf(h, Composited());
    if (c.translucent != t->rgbaVisual) {
      // A visual is chosen once per GTK window: make it again.
      if (topLevelGone_) topLevelGone_(h);
      gtk_widget_destroy(t->window);
      t->window = nullptr;
      Build(t);
      return;
    }
    t->composition = c;
    t->composition.translucent = t->rgbaVisual;
    Convert(t, RECT{0, 0, 1 << 20, 1 << 20});
    changes |= kChangeRegion;
  }
  if (changes & kChangeGeometry) {
    RECT r{};
    GetWindowRect(h, &r);
    // A minimised window keeps its place on the display (the kit parks it far away meanwhile),
    // so that the window manager restores it where it was.
    if (!syncing_ && !IsIconic(h)) {
      t->placement.Asked(r);
      gtk_window_move(w, r.left, r.top);
      gtk_window_resize(w, std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top));
    }
    Convert(t, RECT{0, 0, r.right - r.left, r.bottom - r.top});
    changes |= kChangeRegion;
    ApplyMinimumSize(t);
  }
  if (changes & kChangeRegion) Reshape(t);
  if (changes & (kChangeVisibility | kChangeState)) {
    const bool shown = IsWindowVisible(h) != FALSE;
    if (shown && !gtk_widget_get_visible(t->window)) {
      if (IsIconic(h)) gtk_window_iconify(w);
      gtk_widget_show(t->window);
      ApplyCursor(t);
      Restack();
    } else if (!shown && gtk_widget_get_visible(t->window)) {
      gtk_widget_hide(t->window);
      if (presented_ == h) presented_ = nullptr;
    }
    if (shown && !syncing_) {
      if (IsIconic(h)) gtk_window_iconify(w);
      else gtk_window_deiconify(w);
    }
  }
  if (changes & kChangeZOrder) Restack();
  if (changes & (kChangeGeometry | kChangeVisibility | kChangeState | kChangeZOrder)) {
    if (!t->composition.translucent && BlendsOverUnderlays(t->composition) && IsWindowVisible(h))
      Convert(t, RECT{0, 0, 1 << 20, 1 << 20});
    // After a restack anything may have left or joined what lies below a blended window.
    Reblend((changes & kChangeZOrder) ? nullptr : h, RECT{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20});
  }
}

// A window the user may size keeps its smallest size however the window manager sizes it (its
// own border, a keyboard resize, a tiling key).
void GtkDesktop::ApplyMinimumSize(TopWindow* t) {
  if (!(GetWindowLong(t->hwnd, GWL_STYLE) & WS_THICKFRAME)) return;
  const MINMAXINFO mmi = TrackLimits(t->hwnd, ScreenSize());
  if (!Find(t->hwnd)) return;
  const SIZE least{std::max<LONG>(1, mmi.ptMinTrackSize.x), std::max<LONG>(1, mmi.ptMinTrackSize.y)};
  if (least.cx == t->minimum.cx && least.cy == t->minimum.cy) return;
  t->minimum = least;
  GdkGeometry g{};
  g.min_width = least.cx;
  g.min_height = least.cy;
  gtk_window_set_geometry_hints(GTK_WINDOW(t->window), nullptr, &g, GDK_HINT_MIN_SIZE);
}

// Stacks the GTK windows as the kit orders its top-level windows and gives the kit's active
// window the keyboard. Presenting raises the window where no window manager keeps owned windows
// above their owners, so the kit's order is laid down after it.
void GtkDesktop::Restack() {
  const HWND active = GetActiveWindow();
  TopWindow* a = Find(active);
  if (a && !a->popup && active != presented_ && gtk_widget_get_visible(a->window)) {
    presented_ = active;
    gtk_window_present_with_time(GTK_WINDOW(a->window), lastTime_ ? lastTime_ : GDK_CURRENT_TIME);
  }
  RaiseInKitOrder();
}

void GtkDesktop::RaiseInKitOrder() {
  std::vector<HWND> order;  // top first
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) order.push_back(h);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TopWindow* t = Find(*it);
    if (t && gtk_widget_get_realized(t->window) && gtk_widget_get_visible(t->window))
      gdk_window_raise(gtk_widget_get_window(t->window));
  }
}

void GtkDesktop::Convert(TopWindow* t, RECT dirty) {
  platform::win::TopLevelView v;
  if (!platform::win::DescribeTopLevel(t->hwnd, &v) || !v.bgra || v.width <= 0 || v.height <= 0) return;
  const cairo_format_t format = t->composition.translucent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
  if (!t->image || cairo_image_surface_get_width(t->image) != v.width ||
      cairo_image_surface_get_height(t->image) != v.height || cairo_image_surface_get_format(t->image) != format) {
    if (t->image) cairo_surface_destroy(t->image);
    t->image = cairo_image_surface_create(format, v.width, v.height);
    dirty = RECT{0, 0, v.width, v.height};
  }
  dirty.left = std::clamp<LONG>(dirty.left, 0, v.width);
  dirty.right = std::clamp<LONG>(dirty.right, dirty.left, v.width);
  dirty.top = std::clamp<LONG>(dirty.top, 0, v.height);
  dirty.bottom = std::clamp<LONG>(dirty.bottom, dirty.top, v.height);
  if (dirty.left == dirty.right || dirty.top == dirty.bottom) return;
  cairo_surface_flush(t->image);
  ToScreenPixels(v.bgra, v.width, t->composition, dirty.left, dirty.top, dirty.right, dirty.bottom,
                 cairo_image_surface_get_data(t->image), cairo_image_surface_get_stride(t->image), Underlays(t),
                 v.position);
  cairo_surface_mark_dirty_rectangle(t->image, dirty.left, dirty.top, dirty.right - dirty.left,
                                     dirty.bottom - dirty.top);
  gtk_widget_queue_draw_area(t->area, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top);
}

// Without a compositor a window that is partly see-through is blended here over the kit's
// windows below it (a translucent window without one would show its own colour, solid).
std::vector<Underlay> GtkDesktop::Underlays(TopWindow* t) const {
  std::vector<Underlay> below;
  if (t->composition.translucent || !BlendsOverUnderlays(t->composition)) return below;
  for (HWND h = GetWindow(t->hwnd, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT)) {
    platform::win::TopLevelView v;
    if (!IsWindowVisible(h) || !platform::win::DescribeTopLevel(h, &v) || !v.bgra) continue;
    below.push_back(Underlay{v.bgra, v.width, v.height, v.position});
  }
  return below;
}

// What changed on the screen under `screen` changes the windows blended over it.
void GtkDesktop::Reblend(HWND changed, RECT screen) {
  for (auto& [h, o] : tops_) {
    if (h == changed || o->composition.translucent || !BlendsOverUnderlays(o->composition) || !IsWindowVisible(h))
      continue;
    // Only what lies below the window shows through it.
    bool above = false;
    for (HWND b = GetWindow(h, GW_HWNDNEXT); b && !above; b = GetWindow(b, GW_HWNDNEXT)) above = b == changed;
    if (!above && IsWindow(changed)) continue;
    RECT r{}, hit{};
    GetWindowRect(h, &r);
    if (!IntersectRect(&hit, &r, &screen)) continue;
    OffsetRect(&hit, -r.left, -r.top);
    Convert(o.get(), hit);
  }
}

void GtkDesktop::CompositingChanged() {
  std::vector<HWND> layered;
  for (auto& [h, t] : tops_)
    if (t->composition.layered) layered.push_back(h);
  for (HWND h : layered) WindowChanged(h, platform::win::kChangeLayered);
}

// The window's shape: its window region, and without a compositor the pixels a layered window
// shows.
void GtkDesktop::Reshape(TopWindow* t) {
  platform::win::TopLevelView v;
  if (!platform::win::DescribeTopLevel(t->hwnd, &v) || v.width <= 0 || v.height <= 0) return;
  const bool keyed = v.layered && !t->composition.translucent;
  if (!v.region && !keyed) {
    gtk_widget_shape_combine_region(t->window, nullptr);
    return;
  }
  platform::win::SpanRegion shape(RECT{0, 0, v.width, v.height});
  if (keyed && v.bgra) shape = OpaqueShape(v.bgra, v.width, v.height, t->composition);
  if (v.region) {
    platform::win::SpanRegion region;
    RECT box{};
    GetRgnBox(v.region, &box);
    for (int y = std::max<LONG>(box.top, 0); y < std::min<LONG>(box.bottom, v.height); ++y)
      for (int x = std::max<LONG>(box.left, 0); x < std::min<LONG>(box.right, v.width);) {
        if (!PtInRegion(v.region, x, y)) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < std::min<LONG>(box.right, v.width) && PtInRegion(v.region, x, y)) ++x;
        region.AddRect(RECT{start, y, x, y + 1});
      }
    shape = shape.Intersect(region);
  }
  cairo_region_t* r = ToCairo(shape);
  gtk_widget_shape_combine_region(t->window, r);
  cairo_region_destroy(r);
}

void GtkDesktop::SurfaceChanged(HWND h, const RECT& dirty) {
  TopWindow* t = Find(h);
  if (!t) return;
  Convert(t, dirty);
  if (IsWindowVisible(h)) {
    RECT r{};
    GetWindowRect(h, &r);
    RECT screen = dirty;
    OffsetRect(&screen, r.left, r.top);
    Reblend(h, screen);
  }
  if (t->composition.layered && !t->composition.translucent) Reshape(t);
}

void GtkDesktop::ApplyCursor(TopWindow* t) {
  GdkWindow* gw = gtk_widget_get_window(t->area);
  if (!gw) return;
  const char* name = CursorName(cursor_);
  auto it = cursors_.find(name);
  if (it == cursors_.end()) it = cursors_.emplace(name, gdk_cursor_new_from_name(gdk_display_get_default(), name)).first;
  gdk_window_set_cursor(gw, static_cast<GdkCursor*>(it->second));
}

void GtkDesktop::CursorChanged(HCURSOR cursor) {
  cursor_ = cursor;
  for (auto& [h, t] : tops_)
    if (gtk_widget_get_visible(t->window)) ApplyCursor(t.get());
}

void GtkDesktop::FocusChanged(HWND focus) {
  TopWindow* t = focus ? Find(GetAncestor(focus, GA_ROOT)) : nullptr;
  // Typed text goes through the input method only where text is edited.
  const bool edit = t && ClassNameOf(focus) == L"Edit";
  if (imActive_) {
    gtk_im_context_focus_out(im_);
    gtk_im_context_set_client_window(im_, nullptr);
    imActive_ = false;
  }
  if (!edit || !gtk_widget_get_realized(t->area)) return;
  gtk_im_context_set_client_window(im_, gtk_widget_get_window(t->area));
  gtk_im_context_focus_in(im_);
  RECT r{}, top{};
  GetWindowRect(focus, &r);
  GetWindowRect(t->hwnd, &top);
  const GdkRectangle where{r.left - top.left, r.top - top.top, 1, r.bottom - r.top};
  gtk_im_context_set_cursor_location(im_, &where);
  imActive_ = true;
}

void GtkDesktop::UiLanguageChanged(LANGID language) { UseGettextLanguage(language); }

void GtkDesktop::CursorClipChanged(const RECT* clip) {
  if (clip) clip_ = *clip;
  else clip_.reset();
  if (clip_) {
    POINT p{};
    GetCursorPos(&p);
    Confine(p, lastRoot_);
  }
}

// X11 has no confinement to a rectangle: a pointer that leaves it is put back. The rectangle is
// the kit's; the display's root may be offset from it (`root` is where the display sees `p`).
void GtkDesktop::Confine(POINT p, POINT root) {
  if (!clip_) return;
  const int cx = std::clamp<int>(p.x, clip_->left, std::max(clip_->left, clip_->right - 1));
  const int cy = std::clamp<int>(p.y, clip_->top, std::max(clip_->top, clip_->bottom - 1));
  if (cx == p.x && cy == p.y) return;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr)
    gdk_device_warp(pointer, gdk_screen_get_default(), cx + root.x - p.x, cy + root.y - p.y);
}

bool GtkDesktop::StartMoveSize(HWND h, int hit, POINT screen) {
  TopWindow* t = Find(h);
  if (!t || t->popup || !gtk_widget_get_realized(t->window)) return false;
  GdkWindowEdge edge;
  switch (hit) {
    case HTCAPTION: edge = GDK_WINDOW_EDGE_NORTH_WEST; break;
    case HTLEFT: edge = GDK_WINDOW_EDGE_WEST; break;
    case HTRIGHT: edge = GDK_WINDOW_EDGE_EAST; break;
    case HTTOP: edge = GDK_WINDOW_EDGE_NORTH; break;
    case HTBOTTOM: edge = GDK_WINDOW_EDGE_SOUTH; break;
    case HTTOPLEFT: edge = GDK_WINDOW_EDGE_NORTH_WEST; break;
    case HTTOPRIGHT: edge = GDK_WINDOW_EDGE_NORTH_EAST; break;
    case HTBOTTOMLEFT: edge = GDK_WINDOW_EDGE_SOUTH_WEST; break;
    case HTBOTTOMRIGHT: edge = GDK_WINDOW_EDGE_SOUTH_EAST; break;
    default: return false;
  }
  if (t->dragWatch) {  // the last drag's end was not seen yet: it is over now
    g_source_remove(t->dragWatch);
    EndDrag(t);
    if (!Find(h)) return true;
  }
  SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
  if (!Find(h)) return true;
  // The window manager measures the drag from where the display saw the press.
  (void)screen;
  if (hit == HTCAPTION)
    gtk_window_begin_move_drag(GTK_WINDOW(t->window), 1, lastRoot_.x, lastRoot_.y, lastTime_);
  else
    gtk_window_begin_resize_drag(GTK_WINDOW(t->window), edge, 1, lastRoot_.x, lastRoot_.y, lastTime_);
  t->dragHit = hit;
  t->dragWatch = g_timeout_add(30, WatchDrag, t);
  // The window manager takes the release that ends the drag.
  platform::win::Desk().buttons[0] = false;
  return true;
}

void GtkDesktop::EndDrag(TopWindow* t) {
  t->dragWatch = 0;
  t->dragHit = 0;
  const HWND h = t->hwnd;
  Follow(t);
  if (Find(h)) SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
}

// What the window manager made of the window. During a drag the program sees the proposed
// rectangle first (WM_MOVING, WM_SIZING) and its size limits hold; where they change the
// rectangle, the window manager is told.
// Outside a drag the window manager may have placed or moved the window by its own means: the kit
// follows wherever the window really is, so that screen points mean what the user sees.
void GtkDesktop::OnConfigure(TopWindow* t, int x, int y, int width, int height) {
  const HWND h = t->hwnd;
  // A minimised window keeps the place it is restored to; a hidden one is placed by the program.
  if (IsIconic(h) || !IsWindowVisible(h) || t->popup) return;
  const RECT given{x, y, x + width, y + height};
  RECT r = given, now{};
  GetWindowRect(h, &now);
  if (!t->dragHit && !t->placement.Configured(given, now)) return;
  if (EqualRect(&r, &now)) return;
  const int hit = t->dragHit;
  const bool moveOnly = r.right - r.left == now.right - now.left && r.bottom - r.top == now.bottom - now.top;
  if (hit == HTCAPTION || (!hit && moveOnly)) {
    SendMessage(h, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
  } else if (hit) {
    SendMessage(h, WM_SIZING, static_cast<WPARAM>(hit - 9), reinterpret_cast<LPARAM>(&r));
    if (!Find(h)) return;
    const MINMAXINFO mmi = TrackLimits(h, ScreenSize());
    const int cx = std::clamp<int>(r.right - r.left, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    const int cy = std::clamp<int>(r.bottom - r.top, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) r.left = r.right - cx;
    else r.right = r.left + cx;
    if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) r.top = r.bottom - cy;
    else r.bottom = r.top + cy;
  }
  if (!Find(h)) return;
  syncing_ = true;
  SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  syncing_ = false;
  if (!Find(h) || EqualRect(&r, &given)) return;
  gtk_window_move(GTK_WINDOW(t->window), r.left, r.top);
  gtk_window_resize(GTK_WINDOW(t->window), std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top));
}

// Some window managers move a window's frame without a word to the window (Xwayland's, placing a
// new window, sends no configure event): the kit follows where the server shows the window,
// unless the program's own request is still on its way.
void GtkDesktop::Follow(TopWindow* t) {
  const HWND h = t->hwnd;
  if (t->dragHit || t->popup || t->placement.Pending() || IsIconic(h) || !IsWindowVisible(h) ||
      !gtk_widget_get_realized(t->window))
    return;
  const POINT origin = ShownOrigin(t);
  RECT now{};
  GetWindowRect(h, &now);
  if (now.left == origin.x && now.top == origin.y) return;
  OnConfigure(t, origin.x, origin.y, now.right - now.left, now.bottom - now.top);
}

// A frame of its own round the window: its moves are heard of from the server, as some window
// managers move the frame without a configure event to the window (weston's, for a move asked by
// another program).
void GtkDesktop::OnReparent(unsigned long window) {
  for (auto& [h, t] : tops_) {
    if (NativeId(h) != window) continue;
    const unsigned long top = TopAncestor(window);
    t->frame = top != window ? top : 0;
    if (t->frame) WatchMoves(t->frame);
    return;
  }
}

void GtkDesktop::OnFrameConfigure(unsigned long window) {
  for (auto& [h, t] : tops_)
    if (t->frame != 0 && t->frame == window) {
      Follow(t.get());
      return;
    }
}

POINT GtkDesktop::ShownOrigin(TopWindow* t) const {
  GdkWindow* w = gtk_widget_get_window(t->window);
  int x = 0, y = 0;
  if (w) gdk_window_get_origin(w, &x, &y);
  return POINT{x, y};
}

void GtkDesktop::OnFocusIn(TopWindow* t) {
  Follow(t);
  if (!Find(t->hwnd)) return;
  // The display may hand the keyboard to a window that is never to be active (focus following
  // the pointer when the active window went away).
  if (t->popup || (GetWindowLong(t->hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE)) return;
  presented_ = t->hwnd;
  if (GetActiveWindow() != t->hwnd && IsWindowEnabled(t->hwnd) && IsWindowVisible(t->hwnd))
    SetActiveWindow(t->hwnd);
}

void GtkDesktop::OnIconified(TopWindow* t, bool iconified) {
  if (iconified == (IsIconic(t->hwnd) != FALSE)) return;
  syncing_ = true;
  ShowWindow(t->hwnd, iconified ? SW_MINIMIZE : SW_RESTORE);
  syncing_ = false;
}

void GtkDesktop::OnPointer(TopWindow* t, int kind, double x, double y, double xRoot, double yRoot, unsigned button,
                           unsigned time) {
  DisplayInput e;
  e.top = t->hwnd;
  e.pointer = kind;
  e.x = x;
  e.y = y;
  e.xRoot = xRoot;
  e.yRoot = yRoot;
  e.button = button;
  e.time = time;
  Arrive(std::move(e));
}

void GtkDesktop::OnScroll(TopWindow* t, int delta, double x, double y) {
  DisplayInput e;
  e.kind = DisplayInput::Kind::Scroll;
  e.top = t->hwnd;
  e.delta = delta;
  e.x = x;
  e.y = y;
  Arrive(std::move(e));
}

bool GtkDesktop::OnKey(TopWindow*, bool press, unsigned keyval, unsigned state, void* event) {
  const unsigned time = reinterpret_cast<GdkEventKey*>(event)->time;
  // The input method sees keys first where text is edited; what it takes arrives as commits.
  if (imActive_ && gtk_im_context_filter_keypress(im_, static_cast<GdkEventKey*>(event))) {
    lastTime_ = time;
    return true;
  }
  const int vk = VirtualKey(keyval);
  if (!vk) return false;
  DisplayInput e;
  e.kind = DisplayInput::Kind::Key;
  e.vk = vk;
  e.down = press;
  e.ch = press ? KeyCharacter(keyval, gdk_keyval_to_unicode(keyval), (state & GDK_CONTROL_MASK) != 0) : 0;
  e.time = time;
  Arrive(std::move(e));
  return true;
}

void GtkDesktop::OnCommit(const char* text) {
  if (!text || !*text) return;
  DisplayInput e;
  e.kind = DisplayInput::Kind::Text;
  e.text = platform::Utf8ToWide(text);
  Arrive(std::move(e));
}

// An event goes to the kit at once when it has handled everything before it; else it waits its
// turn (FeedInput).
void GtkDesktop::Arrive(DisplayInput e) {
  if (held_.Empty() && !platform::win::input::Unhandled()) Deliver(e);
  else held_.Hold(std::move(e));
}

bool GtkDesktop::FeedInput() {
  std::optional<DisplayInput> e = held_.Next();
  if (!e) return false;
  Deliver(*e);
  return true;
}

void GtkDesktop::Deliver(const DisplayInput& e) {
  using Kind = DisplayInput::Kind;
  if (e.kind == Kind::Key) {
    if (e.time) lastTime_ = e.time;
    platform::win::input::Key(e.vk, e.down, e.ch);
    return;
  }
  if (e.kind == Kind::Text) {
    platform::win::input::Text(e.text);
    return;
  }
  TopWindow* t = Find(e.top);
  if (!t) return;
  if (e.kind == Kind::Pointer) {
    // A pointer event that has the window elsewhere than the kit makes it ask the server: the
    // event's own root position can be stale (Xwayland's, just after its window manager moved
    // the window under a still pointer).
    RECT now{};
    GetWindowRect(t->hwnd, &now);
    if (std::lround(e.xRoot - e.x) != now.left || std::lround(e.yRoot - e.y) != now.top) Follow(t);
    if (!(t = Find(e.top))) return;
  }
  RECT window{};
  GetWindowRect(t->hwnd, &window);
  const POINT p = KitScreenPoint(window, e.x, e.y);
  if (e.kind == Kind::Scroll) {
    platform::win::input::MouseWheel(e.delta, p);
    return;
  }
  if (e.time) lastTime_ = e.time;
  lastRoot_ = POINT{static_cast<LONG>(std::floor(e.xRoot)), static_cast<LONG>(std::floor(e.yRoot))};
  Confine(p, lastRoot_);
  if (e.pointer == 0) {
    platform::win::input::MouseMove(p);
    return;
  }
  Button b;
  if (e.button == 1) b = Button::Left;
  else if (e.button == 2) b = Button::Middle;
  else if (e.button == 3) b = Button::Right;
  else return;
  // A press on the kit's surface takes the keyboard back from a hosted view.
  if (e.pointer == 1) gtk_window_set_focus(GTK_WINDOW(t->window), nullptr);
  platform::win::input::MouseButton(b, e.pointer == 1, p);
}

bool GtkDesktop::WaitForEvents(int timeoutMs) {
  if (beforeWait_) beforeWait_();
  if (timeoutMs == 0) {
    PollEvents();
    return true;
  }
  bool fired = false;
  guint timer = 0;
  if (timeoutMs > 0) timer = g_timeout_add(static_cast<guint>(timeoutMs), WaitTimeout, &fired);
  g_main_context_iteration(nullptr, TRUE);
  if (timer && !fired) g_source_remove(timer);
  return true;
}

// One pass dispatches only the most urgent sources that are ready; the redraw comes after input.
void GtkDesktop::PollEvents() {
  for (int i = 0; i < 64 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

void GtkDesktop::Wake() { g_main_context_wakeup(nullptr); }

platform::headless::Image GtkDesktop::CaptureScreen() const {
  platform::headless::Image img;
  GdkWindow* root = gdk_get_default_root_window();
  const int w = gdk_window_get_width(root), h = gdk_window_get_height(root);
  GdkPixbuf* pb = gdk_pixbuf_get_from_window(root, 0, 0, w, h);
  if (!pb) return img;
  img.width = gdk_pixbuf_get_width(pb);
  img.height = gdk_pixbuf_get_height(pb);
  img.bgra.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  const int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  const guchar* px = gdk_pixbuf_read_pixels(pb);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const guchar* s = px + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * n;
      std::uint8_t* d = img.bgra.data() + (static_cast<std::size_t>(y) * img.width + x) * 4;
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = 255;
    }
  g_object_unref(pb);
  return img;
}

double ShownFraction(const platform::headless::Image& screen, HWND topLevel) {
  platform::win::TopLevelView v;
  if (!platform::win::DescribeTopLevel(topLevel, &v) || !v.bgra || v.width <= 0 || v.height <= 0) return 0;
  long same = 0;
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) {
      const std::uint8_t* s = v.bgra + (static_cast<std::size_t>(y) * v.width + x) * 4;
      if (screen.At(v.position.x + x, v.position.y + y) == RGB(s[2], s[1], s[0])) ++same;
    }
  return static_cast<double>(same) / (static_cast<double>(v.width) * v.height);
}

}  // namespace platform::gtk
