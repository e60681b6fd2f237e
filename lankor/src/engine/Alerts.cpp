/*
 * Hands an alert's text to the installed hook, or prints it on standard error when none is set.
 */
#include "lankor/src/engine/Alerts.h"

#include <cstdio>

namespace lankor {
namespace {
AlertHook g_hook = nullptr;
}

void SetAlertHook(AlertHook hook) { g_hook = hook; }

void RaiseAlert(const char* utf8Text) {
  if (g_hook) {
    g_hook(utf8Text);
    return;
  }
  std::fprintf(stderr, "lankor: %s\n", utf8Text);
}

}  // namespace lankor
