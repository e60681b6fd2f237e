// The main frame with the left bar beside the view holding the default model photo, on the
// in-memory desktop: every tab is clicked in turn and the window photographed.
#pragma once
#include <filesystem>
#include "platform/core/Geometry.h"
#include <string>
#include <vector>

namespace leftbardemo {

struct TabShot {
  int tab = -1;
  int currentFeature = -1;  // what the bar holds after the click
  int editMode = -1;        // the view's edit mode after the click
  RECT display{};           // where the view draws the photo
  bool photo = false;
  std::wstring shot;        // empty when the shot could not be written
};

// Shots PREFIX-tab-00.png .. -10.png, then PREFIX-lips-liner.png and PREFIX-foundation-powder.png
// with the second sub-tab chosen. Empty when the frame could not be made.
std::vector<TabShot> RunTabSession(const std::filesystem::path& runtime, const std::wstring& prefix);

}  // namespace leftbardemo
