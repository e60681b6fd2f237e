// The common dialogs as GTK choosers, the system's handler for addresses and documents
// (xdg-open), and the web-browser control as a web view over its host window.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include "platform/mfc/App.h"

namespace platform::gtk {

class GtkDesktop;
class WebViews;

// What a web-browser host shows.
struct PageState {
  std::string address;  // what was asked for
  bool finished = false;  // the page (or its error page) has loaded
  bool failed = false;
  std::wstring title;
  RECT placed{};  // in the top-level window's coordinates
  bool shown = false;
};

class GtkDialogs : public CommonDialogProvider {
 public:
  // Installs itself as the provider of the common dialogs.
  explicit GtkDialogs(GtkDesktop& desktop);
  ~GtkDialogs() override;
  GtkDialogs(const GtkDialogs&) = delete;
  GtkDialogs& operator=(const GtkDialogs&) = delete;

  bool ChooseFile(HWND owner, const FileDialogRequest& request, std::wstring* path) override;
  bool ChooseColor(HWND owner, const ColorDialogRequest& request, COLORREF* color) override;
  bool Open(const std::wstring& verb, const std::wstring& target) override;
  void Navigate(HWND host, const std::wstring& url) override;

  // For scripted runs on a display: when an open-file chooser is on the screen, selects path in it
  // and presses its open button as a user would (beforeAnswer runs just before, with the file
  // selected). False while no chooser shows or its folder is still loading: call again later.
  bool AnswerShownFileChooser(const std::wstring& path, const std::function<void()>& beforeAnswer = {});

  // False when the program was built without the web view library.
  static bool WebViewsAvailable();
  // What a host shows (false: it was never navigated).
  bool Page(HWND host, PageState* out) const;

 private:
  GtkDesktop& desktop_;
  std::unique_ptr<WebViews> views_;
  std::string lastFolder_;  // where the last file was chosen, where the next chooser opens
};

}  // namespace platform::gtk
