// A stored full-makeup preset as the renderer reads it: the file of a preset number, its
// component count and one component section at a time.
#pragma once
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

// What a component section draws; other values are skipped.
enum class PresetComponentKind : int {
  EyeShadow = 0,
  Eyeliner = 1,
  Eyelashes = 2,
  Eyebrows = 3,
  LipColor = 4,
  LipLiner = 5,
  ColoredPupil = 6,
  Blush = 7,
  Foundation = 8,
};

constexpr int kPresetTextSize = 522;
constexpr int kPresetCapacity = 50;
// No preset holds more component sections than this.
constexpr int kPresetComponentLimit = 1000;

struct PresetComponent {
  int kind = 0;
  CString numberText;  // "CZNUM" as text, kinds 0, 1, 2, 3 and 6
  int number = 0;      // "CZNUM" as a number, the other kinds
  CString materialName;
  int colorCount = 0;
  COLORREF colors[3] = {0, 0, 0};  // red + 256 green + 65536 blue, low bytes of each key
  int strength = 0;                // "colorA", percent
  int recolor = 0;                 // "Bcolor_change"
};

// AppFolderPath + "Shangzhuang\quanzhuang\QuanZhuangFile\zr" + "%.3d" + ".zr".
CString PresetFilePath(int index);
// "totalnum" of section "TotalNum"; 0 for a missing file, section or key. Never more than one past
// the highest "CZ_k" section the file holds.
int PresetComponentCount(const CString& file);
// Section "CZ_k" with the defaults of missing keys. Numbers are clamped to their ranges (colour
// channels 0-255, strength 0-100 percent, up to 3 colours); a material name that is not a plain
// file name reads as empty.
PresetComponent ReadPresetComponent(const CString& file, int k);
// Every component of the file, as PresetComponentCount and ReadPresetComponent give them. The
// components are kept by the file's stamp, so a rendering reads a preset once and the same file
// again only when it was changed (or changed too recently to be trusted).
std::vector<PresetComponent> ReadPresetComponents(const CString& file);
