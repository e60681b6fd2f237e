// The desktop the program runs on, chosen at start: real windows when a display can be opened,
// the in-memory desktop otherwise. It installs the window kit's backend and the providers of the
// common dialogs, and takes them away when it goes.
#pragma once
#include <memory>
#include <string>

namespace platform::headless {
class HeadlessDesktop;
}

namespace platform::gtk {

class GtkDesktop;
class GtkDialogs;

class Desktop {
 public:
  static std::unique_ptr<Desktop> Start();
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;
  bool Real() const { return gtk_ != nullptr; }
  // Why the program runs on the in-memory desktop (empty on a real one).
  const std::string& NoDisplay() const { return noDisplay_; }
  GtkDesktop* Gtk() const { return gtk_.get(); }
  GtkDialogs* Dialogs() const { return dialogs_.get(); }
  platform::headless::HeadlessDesktop* Headless() const { return headless_.get(); }

 private:
  Desktop() = default;
  std::string noDisplay_;
  std::unique_ptr<GtkDesktop> gtk_;
  std::unique_ptr<GtkDialogs> dialogs_;
  std::unique_ptr<platform::headless::HeadlessDesktop> headless_;
  std::unique_ptr<class ScriptedHolder> scripted_;
};

}  // namespace platform::gtk
