/*
 * Keeps the fixed table of skin choices and finds an entry by menu command or by stored number.
 * ChooseTheme changes the caller's state and returns the image work to do; drawing and writing
 * stay with the caller.
 */
#include "kalyra/app/FrameThemes.h"

const std::array<SkinTheme, 6>& SkinThemes() {
  static const std::array<SkinTheme, 6> themes = {{
      {ID_SKIN_SEA_BLUE, L"海宝蓝", 0, 0, 64, 1},
      {ID_SKIN_MAPLE_RED, L"枫叶红", 210, -130, -58, 2},
      {ID_SKIN_JADE_GREEN, L"翡翠绿", 0, 0, -140, 3},
      {ID_SKIN_CRYSTAL_PURPLE, L"水晶紫", 132, -153, -80, 4},
      {ID_SKIN_LEMON_YELLOW, L"柠檬黄", 166, 7, -206, 5},
      {ID_SKIN_DEFAULT, L"默认皮肤", 0, 0, 0, 0},
  }};
  return themes;
}

const SkinTheme* ThemeForCommand(UINT command) {
  for (const SkinTheme& t : SkinThemes())
    if (t.command == command) return &t;
  return nullptr;
}

UINT StartupThemeCommand(int colorType) {
  if (colorType < 1 || colorType > 5) return 0;
  // Relies on the table order: colour types 1 to 5 stand at indices 0 to 4, so 3 reads entry 2,
  // jade green. Reordering the rows would start the wrong theme.
  return SkinThemes()[static_cast<size_t>(colorType - 1)].command;
}

ThemeStep ChooseTheme(FrameThemeState& s, const SkinTheme& theme, int* colorType) {
  *colorType = -1;
  if (theme.command != ID_SKIN_DEFAULT) {
    // Another skin folder would not know the theme files.
    if (s.skinFolder != kDefaultSkinFolder) return ThemeStep::Nothing;
    s.colorOffsetR = theme.dR;
    s.colorOffsetG = theme.dG;
    s.colorOffsetB = theme.dB;
    *colorType = theme.colorType;
    return ThemeStep::Recolor;
  }
  if (s.skinFolder == kDefaultSkinFolder && s.colorOffsetR == 0 && s.colorOffsetG == 0 && s.colorOffsetB == 0)
    return ThemeStep::Nothing;
  s.skinFolder = kDefaultSkinFolder;
  s.colorOffsetR = s.colorOffsetG = s.colorOffsetB = 0;
  *colorType = 0;
  return ThemeStep::Restore;
}
