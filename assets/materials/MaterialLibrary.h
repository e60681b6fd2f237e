// The material library below the program folder: file names per material series item, the
// built-in full-makeup presets, and the writer of the whole tree.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "assets/language/LanguageTable.h"

namespace assets {

const MaterialSeries& SeriesByStem(const char* tipStem);

// Number of colour parts of eye-shadow item i of a series ("YanYingDanse", "YanYingDuose",
// "YanYingZhuguang"): told by the item's name (two or three colours), one for single colours.
int EyeShadowParts(const MaterialSeries& series, int item);
// Thumbnail file name of item i (0-based, table order) of a series; the names sort in table
// order where the panel numbers by enumeration, and in reverse table order where it numbers by
// list position of a reversed list, so that every tip key describes its own picture.
std::string ThumbnailName(const MaterialSeries& series, int item);

struct PresetColour {
  int r, g, b;
};
struct PresetComponent {
  int style;                 // CZSTYLE
  std::string number;        // CZNUM
  std::string materialName;  // CZNAME, kinds 0, 1, 2, 3, 6
  int colorChange = 1;       // Bcolor_change, kinds 0, 1, 2, 3, 6
  std::vector<PresetColour> colours;
  int strength = 80;  // colorA
};
struct Preset {
  std::string name;  // Simplified display name
  std::vector<PresetComponent> components;
};

// The eight built-in presets, built only from generated materials.
std::vector<Preset> BuiltInPresetFiles();
// Preset file text keys in the writer's order, through the profile writer.
bool WritePresetFile(const Preset& preset, const std::filesystem::path& file);

// The pages "ZRWebTip\quanzhuangNN.html" that the presets' tips link to (NN = preset number + 1,
// two digits); a downloaded web-tip package later lays its own pages over them.
void WriteWebTipPages(const std::filesystem::path& root, const std::vector<Preset>& presets);

// Writes every file of the library, the presets, the effect textures, the waiting animation and
// the crease template below root. False with a message on the first file that cannot be written.
bool WriteMaterialTree(const std::filesystem::path& root, std::string& error);

}  // namespace assets
