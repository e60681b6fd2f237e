// What the display server says of the program's windows; apart, since the X11 headers' names
// clash with the window kit's.
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include "platform/backend/gtk/GtkDesktop.h"

namespace platform::gtk {

RECT GtkDesktop::ShownRect(HWND h) const {
  GtkWidget* top = WindowOf(h);
  GdkWindow* w = top && gtk_widget_get_visible(top) ? gtk_widget_get_window(top) : nullptr;
  if (!w) return RECT{};
  int x = 0, y = 0;
  gdk_window_get_origin(w, &x, &y);
  return RECT{x, y, x + gdk_window_get_width(w), y + gdk_window_get_height(w)};
}

unsigned long GtkDesktop::NativeId(HWND h) const {
  GtkWidget* top = WindowOf(h);
  GdkWindow* w = top ? gtk_widget_get_window(top) : nullptr;
  return w && GDK_IS_X11_WINDOW(w) ? static_cast<unsigned long>(GDK_WINDOW_XID(w)) : 0;
}

}  // namespace platform::gtk
