// The main frame's five colour themes and the default skin: which command picks which offsets,
// the number stored as "ColorType" in "Kalyra.ini", and what choosing one does to the state.
#pragma once
#include <array>
#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

constexpr UINT ID_SKIN_SEA_BLUE = 32780, ID_SKIN_MAPLE_RED = 32781, ID_SKIN_JADE_GREEN = 32782,
               ID_SKIN_CRYSTAL_PURPLE = 32784, ID_SKIN_LEMON_YELLOW = 32785, ID_SKIN_DEFAULT = 32787;

struct SkinTheme {
  UINT command;
  const wchar_t* menuText;
  int dR, dG, dB;
  int colorType;  // written as "ColorType"
};
// The five themes in menu order, then the default skin.
const std::array<SkinTheme, 6>& SkinThemes();
const SkinTheme* ThemeForCommand(UINT command);
// The command a stored "ColorType" runs at start-up; 0 (none) for anything but 1 to 5.
UINT StartupThemeCommand(int colorType);

inline constexpr const wchar_t* kDefaultSkinFolder = L"Default\\MainWnd";

struct FrameThemeState {
  CString skinFolder = kDefaultSkinFolder;
  int colorOffsetR = 0, colorOffsetG = 0, colorOffsetB = 0;
};

enum class ThemeStep {
  Nothing,  // the default skin while no theme is active: nothing is drawn or written
  Recolor,  // slots = fresh files + the state's offsets
  Restore,  // slots = fresh files
};
// Updates the state for the chosen theme and says what to do to the images; *colorType is what to
// write, -1 for nothing.
ThemeStep ChooseTheme(FrameThemeState& state, const SkinTheme& theme, int* colorType);
