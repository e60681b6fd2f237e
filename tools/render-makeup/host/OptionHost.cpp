// The option registry and the handlers' helpers, for every tool that runs render-makeup's
// option handlers; each tool names itself in the messages through MakeupToolName().
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/common/ToolImages.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

// Made at first use, because handler files register from their own globals and the order in which
// globals of different files are made is not fixed.
std::vector<MakeupOption>& Registry() {
  static std::vector<MakeupOption> options;
  return options;
}

}  // namespace

RegisterMakeupOption::RegisterMakeupOption(const MakeupOption& option) { Registry().push_back(option); }

const std::vector<MakeupOption>& MakeupOptions() {
  // Sorts the shared vector in place at each call. Pointers to its elements, such as those
  // FindMakeupOption returns, hold only while nothing more is registered.
  std::sort(Registry().begin(), Registry().end(),
            [](const MakeupOption& a, const MakeupOption& b) { return std::string(a.name) < b.name; });
  return Registry();
}

const MakeupOption* FindMakeupOption(const std::string& name) {
  for (const MakeupOption& o : MakeupOptions())
    if (o.name == name) return &o;
  std::fprintf(stderr, "%s: no option %s\n", MakeupToolName(), name.c_str());
  return nullptr;
}

Gdiplus::Bitmap* LoadBitmapFile(const std::string& path) {
  Gdiplus::Bitmap* bitmap = LoadArgbBitmap(path);
  if (!bitmap) std::fprintf(stderr, "%s: cannot read %s\n", MakeupToolName(), path.c_str());
  return bitmap;
}

bool ParseInt(const std::string& text, int low, int high, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so "3x" leaves end on the x and fails, as
  // does "". On failure out keeps its old value.
  if (text.empty() || *end != 0 || v < low || v > high) {
    std::fprintf(stderr, "%s: '%s' is not a number from %d to %d\n", MakeupToolName(), text.c_str(), low, high);
    return false;
  }
  out = static_cast<int>(v);
  return true;
}
