/*
 * Start tries GTK first and fills either gtk_ and dialogs_, or headless_, scripted_ and
 * noDisplay_, so the accessors of the set not chosen return null. The scripted dialogs have no
 * accessor: the object only keeps them alive as long as itself.
 */
#include "platform/backend/gtk/Desktop.h"
#include <cstdio>
#include <cstdlib>
#include "platform/backend/gtk/GtkDesktop.h"
#include "platform/backend/gtk/GtkDialogs.h"
#include "platform/backend/gtk/Mapping.h"
#include "platform/backend/headless/ScriptedDialogs.h"

namespace platform::gtk {

class ScriptedHolder {
 public:
  platform::headless::ScriptedDialogs dialogs;
};

std::unique_ptr<Desktop> Desktop::Start() {
  std::unique_ptr<Desktop> d(new Desktop());
  d->gtk_ = GtkDesktop::Open();
  if (d->gtk_) {
    d->dialogs_ = std::make_unique<GtkDialogs>(*d->gtk_);
    return d;
  }
  d->noDisplay_ = NoDisplayReason(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("GDK_BACKEND"));
  // Without a display nothing can reach the program: a waiting loop ends instead of throwing.
  d->headless_ = std::make_unique<platform::headless::HeadlessDesktop>();
  d->headless_->SetStarvationHandler([](const std::string&) {
    std::fprintf(stderr, "no display: nothing more can happen, the message loop ends\n");
  });
  d->scripted_ = std::make_unique<ScriptedHolder>();
  return d;
}

Desktop::~Desktop() {
  // The GTK dialogs were built on *gtk_, so they go before it; the scripted ones likewise go
  // before the in-memory desktop.
  dialogs_.reset();
  scripted_.reset();
  gtk_.reset();
  headless_.reset();
}

}  // namespace platform::gtk
