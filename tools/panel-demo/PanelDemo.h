// The feature panels on the in-memory desktop, each in a window of the left bar's panel size with
// its material folder loaded from the program folder, a thumbnail selected and one under the
// pointer, photographed.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace paneldemo {

struct PanelShot {
  std::wstring name;   // "eyeliner", "eyelash", "foundation-liquid", "foundation-powder", "lenses"
  int items = 0;       // materials in the list
  int pictures = 0;    // of them decoded to a picture
  int decoded = 0;     // files decoded for the shot (a second visit decodes none)
  std::wstring shot;   // the PNG written, empty when it could not be
};

// Shots PREFIX-<name>.png of every panel; the folder must hold the skins, the language file and
// the material library.
std::vector<PanelShot> RunPanelShots(const std::filesystem::path& runtime, const std::wstring& prefix);

}  // namespace paneldemo
