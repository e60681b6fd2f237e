// What the display server says of the program's windows, and what it is asked to say; apart,
// since the X11 headers' names clash with the window kit's.
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include "platform/backend/gtk/GtkDesktop.h"

namespace platform::gtk {

// In root window coordinates, from the GDK window itself and not from what the kit believes. An
// empty rectangle means there is no GTK window, it is hidden, or it has no GDK window yet.
RECT GtkDesktop::ShownRect(HWND h) const {
  GtkWidget* top = WindowOf(h);
  GdkWindow* w = top && gtk_widget_get_visible(top) ? gtk_widget_get_window(top) : nullptr;
  if (!w) return RECT{};
  int x = 0, y = 0;
  gdk_window_get_origin(w, &x, &y);
  return RECT{x, y, x + gdk_window_get_width(w), y + gdk_window_get_height(w)};
}

namespace {
// Only passes two kinds of event on to the desktop; GDK_FILTER_CONTINUE lets GDK handle every
// event as usual.
GdkFilterReturn ServerEvents(GdkXEvent* event, GdkEvent*, gpointer data) {
  const XEvent* e = static_cast<const XEvent*>(event);
  auto* desktop = static_cast<GtkDesktop*>(data);
  if (e->type == ReparentNotify)
    desktop->OnReparent(e->xreparent.window);
  else if (e->type == ConfigureNotify)
    desktop->OnFrameConfigure(e->xconfigure.window);
  return GDK_FILTER_CONTINUE;
}

Display* X11Display() {
  GdkDisplay* d = gdk_display_get_default();
  return d && GDK_IS_X11_DISPLAY(d) ? GDK_DISPLAY_XDISPLAY(d) : nullptr;
}
}  // namespace

// A null window makes the filter see all X events. Removal must name the same function and the
// same object, and has to come before the desktop is destroyed, since the filter holds a bare
// pointer to it.
void GtkDesktop::WatchFrames(bool on) {
  if (!X11Display()) return;
  if (on)
    gdk_window_add_filter(nullptr, ServerEvents, this);
  else
    gdk_window_remove_filter(nullptr, ServerEvents, this);
}

// Climbs parent by parent and stops below the root, which gives the window manager's frame, or the
// window itself when it has none. If a query fails, the last window reached is returned.
unsigned long GtkDesktop::TopAncestor(unsigned long window) const {
  Display* x = X11Display();
  if (!x || !window) return window;
  GdkDisplay* d = gdk_display_get_default();
  // The frame may go at any time: the server's errors are the answer "none".
  gdk_x11_display_error_trap_push(d);
  Window at = window;
  for (int depth = 0; depth < 16; ++depth) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(x, at, &root, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (!parent || parent == root) break;
    at = parent;
  }
  gdk_x11_display_error_trap_pop_ignored(d);
  return at;
}

void GtkDesktop::WatchMoves(unsigned long window) const {
  Display* x = X11Display();
  if (!x) return;
  GdkDisplay* d = gdk_display_get_default();
  gdk_x11_display_error_trap_push(d);
  // XSelectInput replaces the mask this client had on the window, so it is meant for frames and
  // not for windows GDK listens to. The moves then arrive in ServerEvents as ConfigureNotify.
  XSelectInput(x, window, StructureNotifyMask);
  gdk_x11_display_error_trap_pop_ignored(d);
}

// 0 until the GTK window has a GDK window, and on displays other than X11.
unsigned long GtkDesktop::NativeId(HWND h) const {
  GtkWidget* top = WindowOf(h);
  GdkWindow* w = top ? gtk_widget_get_window(top) : nullptr;
  return w && GDK_IS_X11_WINDOW(w) ? static_cast<unsigned long>(GDK_WINDOW_XID(w)) : 0;
}

}  // namespace platform::gtk
