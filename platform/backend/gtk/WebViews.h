// Web views placed over their host windows; without the web view library only the navigations
// are kept.
#pragma once
#include <map>
#include <memory>
#include <string>
#include "platform/backend/gtk/GtkDialogs.h"

namespace platform::gtk {

class WebViews {
 public:
  explicit WebViews(GtkDesktop& desktop);
  ~WebViews();
  static bool Available();
  void Navigate(HWND host, const std::wstring& url);
  // Views follow their hosts' place, size and visibility; views of destroyed hosts go.
  void Follow();
  void TopLevelGone(HWND topLevel);
  bool Page(HWND host, PageState* out) const;

  struct View;

 private:
  void Load(View* v);
  GtkDesktop& desktop_;
  std::map<HWND, std::unique_ptr<View>> views_;
};

}  // namespace platform::gtk
