// The left bar apart from its window: where its tabs, sub-tabs and buttons lie, what each tab sets
// when it becomes current, when the colour bar shows, and the toggles of the foundation tab's
// contour tools. Plain values only, so every rule runs without a window.
#pragma once
#include "kalyra/renderer/MakeupVocabulary.h"
#include "platform/core/Geometry.h"

enum class FoundationMode : int { Liquid = 0, Powder = 1 };
// The lips tab's mode is the lip kind it renders (colour, liner or lipstick).
using LipMode = LipKind;
enum class LeftBarAction : int { Save = 0, Manage = 1, Update = 2 };

inline constexpr int kFeatureTabCount = kFeatureKindCount;
inline constexpr int kTabColumnWidth = 112;
// The foundation and pupil tabs draw below this line on the bar's right side.
inline constexpr int kLowerAreaTop = 420;
// The bar's own tab indexes (its buttons, panels and layout are arrays in tab order): the values of
// the feature kinds.
enum FeatureTab : int {
  kTabFullMakeup = static_cast<int>(FeatureKind::FullMakeup),
  kTabHairDye = static_cast<int>(FeatureKind::HairDye),
  kTabFoundation = static_cast<int>(FeatureKind::Foundation),
  kTabPupils = static_cast<int>(FeatureKind::Pupils),
  kTabEyeShadow = static_cast<int>(FeatureKind::EyeShadow),
  kTabEyeliner = static_cast<int>(FeatureKind::Eyeliner),
  kTabEyelashes = static_cast<int>(FeatureKind::Eyelashes),
  kTabEyebrows = static_cast<int>(FeatureKind::Eyebrows),
  kTabLips = static_cast<int>(FeatureKind::Lips),
  kTabBlush = static_cast<int>(FeatureKind::Blush),
  kTabDoubleEyelid = static_cast<int>(FeatureKind::DoubleEyelid),
};

// The sizes of the skin pictures the layout depends on.
struct LeftBarSkinSizes {
  SIZE tab{};      // "pic_1.png"
  SIZE subTab{};   // "btn_bg6.png"
  SIZE arrow{};    // the left lens arrow
  int sliderHeight = 0;  // the lens-size slider's thumb height + 2
};

struct LeftBarLayout {
  CRect tabs[kFeatureTabCount];
  CRect foundationSubTabs[2], lipSubTabs[2];
  CRect actions[3];
  CRect contour[4];  // show face curve, add point, remove point, refine edge
  CRect lensSides[2];
  CRect lensArrows[4];  // left, up, right, down
  CRect lensSlider;
  CRect stylePanel, panel;  // the material grid panel, every other panel
};

// How far down the bar's tools reach on a feature's tab (the tab column with its actions, the
// panel's controls with its symmetric toggle): the eye-shadow and brow panels' toggles below their
// tabs, the actions below the sub-tab rows of the foundation and lips tabs.
int LeftBarToolsHeight(int feature);
inline constexpr int kScrollStripWidth = 6;

// A bar shorter than its tools (a small screen) lays them out at their own height and shows them
// through its client area, scrolled by a strip between the tab column and the panel (where only
// the separator lines are, so no control narrows); at the tools' height or more nothing scrolls
// and there is no strip.
struct LeftBarScroll {
  int visible = 0;  // the client's height
  int tools = 0;    // the current tab's LeftBarToolsHeight
  int offset = 0;   // how far the tools are scrolled up, 0..Range()
  int Range() const { return visible > 0 && visible < tools ? tools - visible : 0; }
  bool Scrolls() const { return Range() > 0; }
  // The height the tools are laid out at.
  int ToolsHeight() const { return visible + Range(); }
  // A new client height or tools' height; the offset stays within the new range.
  void Resize(int height, int toolsHeight);
  // The strip at the right edge of a tab column T wide, and its thumb (empty without a strip).
  CRect Strip(int T) const;
  CRect Thumb(int T) const;
  // Scrolls to `to`, kept within the range; true when the offset changed.
  bool ScrollTo(int to);
  // The offset for a thumb dragged by dy pixels from where it was at `fromOffset`.
  int DraggedOffset(int fromOffset, int dy) const;
};

// The extra height of the current tab when it carries sub-tabs: 2 h6 + 10 on the foundation and
// lips tabs, 0 on the others.
int TabExtraHeight(int feature, const LeftBarSkinSizes& sizes);
// Tab i at (2, 15 + i (h + 5)), moved down by the extra height when it comes after the current one.
CRect TabRect(int i, int current, int extraHeight, const LeftBarSkinSizes& sizes);
// The whole layout for a client of width W and height H.
LeftBarLayout LayOutLeftBar(int W, int H, int current, int extraHeight, const LeftBarSkinSizes& sizes);
// The y of the separators above tab 3 and below tab 6, which move with the tabs next to them.
int SeparatorAboveTab3(const LeftBarLayout& layout, int current);
int SeparatorBelowTab6(const LeftBarLayout& layout, int current);

// What the view does when a tab becomes current.
enum class TabViewReset {
  EditModeZero,   // edit mode 0, edit overlay off
  Unchanged,      // the panel's own tab decides
  FoundationSetup // the face curve shows when there is a photo
};

// The panel selections the per-tab choices read.
struct LeftBarSelections {
  FoundationMode foundationMode = FoundationMode::Liquid;
  LipMode lipMode = LipMode::Color;
  int blushTab = 0;        // the blush panel's current tab
  BlushFill blushColorMode = BlushFill::Single;
  int eyeShadowParts = 0;  // parts of the first eye-shadow slot; 0 without an image
};

struct TabSettings {
  int extraHeight = 0;
  int paletteVariant = 0;
  TabViewReset view = TabViewReset::EditModeZero;
  int colorCount = 1;       // current colours the colour bar offers
  bool colorBarNever = false;  // the colour bar is hidden on this tab whatever the layers
  bool lensSlider = false;
};
TabSettings SettingsForTab(int feature, const LeftBarSelections& selections, const LeftBarSkinSizes& sizes);

// Which features already have a layer (the colour bar only shows for those).
struct FeatureLayers {
  bool photo = false, foundation = false, eyeShadow = false, eyeliner = false, eyelash = false, brow = false,
       lips = false, blush = false;
};
bool FeatureHasLayer(int feature, const FeatureLayers& layers);
// What a tab switch does with the colour bar.
enum class ColorBarStep { None, Hide, Refresh, Show };
ColorBarStep ColorBarStepFor(int feature, bool visible, const FeatureLayers& layers);

// The foundation tab's contour tools as their buttons show them, with what the view is told.
struct ContourTools {
  bool showCurveOn = true;  // the show-face-curve button starts highlighted
  bool addOn = false, deleteOn = false;
  int faceCurveShown = 0;
  EditMode editMode = EditMode::Idle;
  int showEditOverlay = 0;

  // The foundation tab became current: with a photo the curve shows (mode 70), else all off.
  void EnterTab(bool photo);
  // The buttons; each answers whether it did anything (a photo, and for the last three the shown
  // curve, are required).
  bool ToggleCurve(bool photo);
  bool ToggleAdd(bool photo);
  bool ToggleDelete(bool photo);
  bool CanRefine(bool photo) const { return photo && faceCurveShown; }
};
