/*
 * Keeps one web view for each host window and holds it over that host inside the GTK overlay of
 * the top-level window. Navigate records the address, Load makes the widget and starts the page,
 * and Follow, which has to be called again whenever windows move, show or go, brings position and
 * visibility up to date. WebKit's signals write the progress into the view's PageState, which Page
 * hands out. Built without WebKit, the addresses are still recorded but no widget is made.
 */
#include "platform/backend/gtk/WebViews.h"
#include <gtk/gtk.h>
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/backend/gtk/Mapping.h"
#include "platform/core/CodePage.h"
#include "platform/win/Windows.h"
#ifdef KALYRA_HAVE_WEBKIT
#include <webkit2/webkit2.h>
#endif

namespace platform::gtk {

// The signal handlers hold bare pointers to a View, so it must outlive its widget. A null widget
// means there is none at the moment; top and overlay tell where the present one was made.
struct WebViews::View {
  HWND host = nullptr;
  HWND top = nullptr;
  GtkWidget* widget = nullptr;
  GtkWidget* overlay = nullptr;
  PageState state;
};

namespace {
// The host's rectangle in its top-level window, clipped as a child window is to the client area
// of every window it lies in, and whether any of it is shown.
bool HostPlace(HWND host, HWND top, RECT* out) {
  RECT r{}, t{};
  GetWindowRect(host, &r);
  // Everything is compared in screen coordinates. A host 300 wide in a parent whose client area
  // shows 200 of it comes out 200 wide, and the view is laid out at that size.
  for (HWND p = host; p != top && GetParent(p); ) {
    p = GetParent(p);
    RECT c{};
    GetClientRect(p, &c);
    POINT origin{};
    ClientToScreen(p, &origin);
    OffsetRect(&c, origin.x, origin.y);
    IntersectRect(&r, &r, &c);
  }
  GetWindowRect(top, &t);
  *out = RECT{r.left - t.left, r.top - t.top, r.right - t.left, r.bottom - t.top};
  return IsWindowVisible(host) && !IsRectEmpty(&r);
}

#ifdef KALYRA_HAVE_WEBKIT
// Shared by all views, made at the first load and released by the destructor. Being ephemeral, it
// writes no cookies or cache to disk.
WebKitWebContext* g_context = nullptr;

// A start also comes when the user follows a link, so the flags describe the page now loading and
// not only the one Navigate asked for.
void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* v = static_cast<WebViews::View*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    v->state.finished = false;
    v->state.failed = false;
  }
  if (event == WEBKIT_LOAD_FINISHED) v->state.finished = true;
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) {
  // FALSE lets WebKit go on and show its own error page.
  static_cast<WebViews::View*>(data)->state.failed = true;
  return FALSE;
}

void OnTitle(GObject* view, GParamSpec*, gpointer data) {
  const gchar* t = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
  static_cast<WebViews::View*>(data)->state.title = t ? platform::Utf8ToWide(t) : std::wstring();
}

// The overlay places each view over its host.
gboolean OnChildPosition(GtkOverlay*, GtkWidget* child, GdkRectangle* out, gpointer data) {
  // The data is the map itself, so the handler sees views added after it was connected.
  auto* views = static_cast<std::map<HWND, std::unique_ptr<WebViews::View>>*>(data);
  for (auto& [h, v] : *views)
    if (v->widget == child) {
      const RECT& r = v->state.placed;
      *out = GdkRectangle{r.left, r.top, std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top)};
      return TRUE;
    }
  return FALSE;
}
#endif
}  // namespace

WebViews::WebViews(GtkDesktop& desktop) : desktop_(desktop) {}

// The widgets go first, since their handlers point into the views, and the context they share goes
// last.
WebViews::~WebViews() {
  for (auto& [h, v] : views_)
    if (v->widget) gtk_widget_destroy(v->widget);
  views_.clear();
#ifdef KALYRA_HAVE_WEBKIT
  if (g_context) g_object_unref(g_context);
  g_context = nullptr;
#endif
}

bool WebViews::Available() {
#ifdef KALYRA_HAVE_WEBKIT
  return true;
#else
  return false;
#endif
}

void WebViews::Navigate(HWND host, const std::wstring& url) {
  auto& slot = views_[host];
  if (!slot) {
    slot = std::make_unique<View>();
    slot->host = host;
  }
  View* v = slot.get();
  v->state.address = WebAddress(url);
  Load(v);
  // Load leaves a new widget hidden and without a place; Follow gives it both.
  Follow();
}

// Shows the view's address in a web view in the overlay of the host's top-level window, made
// anew when there is none or the host now lives in another GTK window.
void WebViews::Load(View* v) {
  v->state.finished = v->state.failed = false;
  v->state.title.clear();
#ifdef KALYRA_HAVE_WEBKIT
  const HWND top = GetAncestor(v->host, GA_ROOT);
  GtkWidget* overlay = desktop_.OverlayOf(top);
  // The host has moved to another GTK window, and the widget is made anew there.
  if (v->widget && v->overlay != overlay) {
    gtk_widget_destroy(v->widget);
    v->widget = nullptr;
  }
  // The top-level window has no overlay yet. The address stays in the state, and Follow tries
  // again once there is one.
  if (!overlay) return;
  if (!v->widget) {
    if (!g_context) g_context = webkit_web_context_new_ephemeral();
    v->widget = webkit_web_view_new_with_context(g_context);
    v->overlay = overlay;
    v->top = top;
    // The mark on the overlay keeps the position handler from being connected again for each
    // further view in the same window.
    if (!g_object_get_data(G_OBJECT(overlay), "kalyra-views")) {
      g_signal_connect(overlay, "get-child-position", G_CALLBACK(OnChildPosition), &views_);
      g_object_set_data(G_OBJECT(overlay), "kalyra-views", &views_);
    }
    g_signal_connect(v->widget, "load-changed", G_CALLBACK(OnLoadChanged), v);
    g_signal_connect(v->widget, "load-failed", G_CALLBACK(OnLoadFailed), v);
    g_signal_connect(v->widget, "notify::title", G_CALLBACK(OnTitle), v);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), v->widget);
    // Makes Follow see a change and show the new widget, even if the old one was showing.
    v->state.shown = false;
  }
  if (!v->state.address.empty()) webkit_web_view_load_uri(WEBKIT_WEB_VIEW(v->widget), v->state.address.c_str());
#endif
}

void WebViews::Follow() {
  for (auto it = views_.begin(); it != views_.end();) {
    View* v = it->second.get();
    if (!IsWindow(v->host)) {
      if (v->widget) gtk_widget_destroy(v->widget);
      // The kit's window is gone, so its entry goes too; erase gives the next iterator, which is
      // why the step below is skipped.
      it = views_.erase(it);
      continue;
    }
    ++it;
    // A view whose GTK window was made anew (another visual) loads its page again there.
    if (!v->widget && !v->state.address.empty() && desktop_.OverlayOf(GetAncestor(v->host, GA_ROOT))) Load(v);
    if (!v->widget) continue;
    RECT r{};
    const bool shown = HostPlace(v->host, v->top, &r) && !v->state.address.empty();
    if (!EqualRect(&r, &v->state.placed)) {
      v->state.placed = r;
      // The resize makes the overlay ask OnChildPosition again, which reads the rectangle just
      // stored.
      gtk_widget_queue_resize(v->widget);
    }
    if (shown != v->state.shown) {
      v->state.shown = shown;
      if (shown) gtk_widget_show(v->widget);
      else gtk_widget_hide(v->widget);
    }
  }
}

// Only the widget goes. The entry keeps its address, so that Follow can load the page again if the
// host gets a new overlay.
void WebViews::TopLevelGone(HWND top) {
  for (auto& [h, v] : views_)
    if (v->top == top && v->widget) {
      gtk_widget_destroy(v->widget);
      v->widget = nullptr;
      v->overlay = nullptr;
      v->state.shown = false;
    }
}

// Gives a copy as of now; call again to see a load progress.
bool WebViews::Page(HWND host, PageState* out) const {
  auto it = views_.find(host);
  if (it == views_.end()) return false;
  *out = it->second->state;
  return true;
}

}  // namespace platform::gtk
