/*
 * Works out the left bar's rectangles, its per-tab settings, the colour bar's next step, the
 * contour tool toggles and the scroll arithmetic from plain numbers. SettingsForTab supplies the
 * extra height that the caller hands on to LayOutLeftBar, and the separator functions then read
 * the finished layout. Those functions keep nothing between calls; only ContourTools and
 * LeftBarScroll hold state, which their own methods change in step.
 */
#include "kalyra/bars/LeftBarModel.h"

#include <algorithm>

int TabExtraHeight(int feature, const LeftBarSkinSizes& sizes) {
  // Room for two sub-tab rows, each followed by a gap of 5: a sub-tab 25 high gives 2 * 25 + 10 =
  // 60.
  return feature == kTabFoundation || feature == kTabLips ? 2 * sizes.subTab.cy + 10 : 0;
}

CRect TabRect(int i, int current, int extraHeight, const LeftBarSkinSizes& sizes) {
  const int w = sizes.tab.cx, h = sizes.tab.cy;
  // Only tabs after the current one move. With h = 30, current = 2 and extraHeight = 60, tab 2
  // stays at 15 + 2 * 35 = 85 and tab 3 goes from 120 to 180.
  const int y = 15 + i * (h + 5) + (i > current ? extraHeight : 0);
  return CRect(2, y, 2 + w, y + h);
}

LeftBarLayout LayOutLeftBar(int W, int H, int current, int extraHeight, const LeftBarSkinSizes& sizes) {
  const int T = kTabColumnWidth;
  LeftBarLayout l;
  l.stylePanel = CRect(T, 0, W - 1, kLowerAreaTop);
  l.panel = CRect(T, 0, W - 1, H);
  for (int i = 0; i < kFeatureTabCount; ++i) l.tabs[i] = TabRect(i, current, extraHeight, sizes);
  // The actions hang from the bottom edge: for H = 640 their tops are 540, 573 and 606, and the
  // last ends at 634. H must therefore be the height the tools are laid out at, not a shorter
  // client's.
  for (int j = 0; j < 3; ++j) l.actions[j] = CRect(5, H - 100 + 33 * j, 5 + 93, H - 100 + 33 * j + 28);
  l.lensSlider = CRect(T + 40, 435, W - 10, 435 + sizes.sliderHeight);
  for (int k = 0; k < 2; ++k) l.lensSides[k] = CRect(T + 20 + 70 * k, 470, T + 80 + 70 * k, 498);
  const POINT arrows[4] = {{T + 30, 530}, {T + 70, 510}, {T + 110, 530}, {T + 70, 550}};
  for (int d = 0; d < 4; ++d)
    l.lensArrows[d] = CRect(arrows[d].x, arrows[d].y, arrows[d].x + sizes.arrow.cx, arrows[d].y + sizes.arrow.cy);
  const int w6 = sizes.subTab.cx, h6 = sizes.subTab.cy;
  for (int q = 0; q < 2; ++q) {
    // Both pairs of sub-tabs are filled whichever tab is current. Space is opened only below the
    // current tab, so the other pair's rectangles run into the tabs that follow and must not be
    // drawn or hit.
    const int y2 = l.tabs[kTabFoundation].bottom + q * (h6 + 5);
    l.foundationSubTabs[q] = CRect(35, y2, 35 + w6, y2 + h6);
    const int y8 = l.tabs[kTabLips].bottom + q * (h6 + 5);
    l.lipSubTabs[q] = CRect(35, y8, 35 + w6, y8 + h6);
  }
  l.contour[0] = CRect(T + 15, 450, T + 145, 475);
  l.contour[1] = CRect(T + 15, 485, T + 80, 510);
  l.contour[2] = CRect(T + 80, 485, T + 145, 510);
  l.contour[3] = CRect(T + 15, 520, T + 145, 545);
  return l;
}

int SeparatorAboveTab3(const LeftBarLayout& layout, int current) {
  const int d1 = current == kTabFoundation ? -3 : current == kTabPupils ? 5 : 0;
  return layout.tabs[kTabPupils].top - d1;
}

int SeparatorBelowTab6(const LeftBarLayout& layout, int current) {
  const int d2 = current == kTabEyelashes ? 4 : current == kTabEyebrows ? -2 : 0;
  return layout.tabs[kTabEyelashes].bottom + d2;
}

TabSettings SettingsForTab(int feature, const LeftBarSelections& s, const LeftBarSkinSizes& sizes) {
  TabSettings t;
  t.extraHeight = TabExtraHeight(feature, sizes);
  switch (feature) {
    case kTabFullMakeup:
      t.colorCount = 0;
      t.colorBarNever = true;
      break;
    case kTabHairDye:
      t.view = TabViewReset::Unchanged;
      break;
    case kTabFoundation:
      t.paletteVariant = static_cast<int>(s.foundationMode);
      t.view = TabViewReset::FoundationSetup;
      break;
    case kTabPupils:
      t.colorBarNever = true;
      t.lensSlider = true;
      break;
    case kTabEyeShadow:
      t.view = TabViewReset::Unchanged;
      // Zero parts means no image yet; one colour is still offered.
      t.colorCount = s.eyeShadowParts > 0 ? s.eyeShadowParts : 1;
      break;
    case kTabLips:
      t.paletteVariant = static_cast<int>(s.lipMode);
      break;
    case kTabBlush:
      t.paletteVariant = s.blushTab;
      // Two colours need both the gradient mode and blush tab 1; a gradient on another blush tab
      // offers one.
      t.colorCount = s.blushColorMode == BlushFill::Gradient && s.blushTab == 1 ? 2 : 1;
      break;
    case kTabDoubleEyelid:
      t.view = TabViewReset::Unchanged;
      t.colorCount = 0;
      t.colorBarNever = true;
      break;
    default:
      break;
  }
  return t;
}

bool FeatureHasLayer(int feature, const FeatureLayers& l) {
  switch (feature) {
    case kTabHairDye: return l.photo;
    case kTabFoundation: return l.foundation;
    case kTabEyeShadow: return l.eyeShadow;
    case kTabEyeliner: return l.eyeliner;
    case kTabEyelashes: return l.eyelash;
    case kTabEyebrows: return l.brow;
    case kTabLips: return l.lips;
    case kTabBlush: return l.blush;
    default: return false;
  }
}

ColorBarStep ColorBarStepFor(int feature, bool visible, const FeatureLayers& layers) {
  // These tabs never show the bar, so this test comes before the layer lookup and a bar left open
  // by the previous tab is closed.
  if (feature == kTabFullMakeup || feature == kTabPupils || feature == kTabDoubleEyelid)
    return visible ? ColorBarStep::Hide : ColorBarStep::None;
  if (visible) return FeatureHasLayer(feature, layers) ? ColorBarStep::Refresh : ColorBarStep::Hide;
  return FeatureHasLayer(feature, layers) ? ColorBarStep::Show : ColorBarStep::None;
}

void ContourTools::EnterTab(bool photo) {
  // Everything is reset first, so that without a photo no tool stays lit from an earlier visit.
  editMode = EditMode::Idle;
  showEditOverlay = 0;
  addOn = deleteOn = false;
  showCurveOn = photo;
  faceCurveShown = photo ? 1 : 0;
  if (photo) {
    editMode = EditMode::Contour;
    showEditOverlay = 1;
  }
}

bool ContourTools::ToggleCurve(bool photo) {
  if (!photo) return false;
  if (!showCurveOn) {
    showCurveOn = true;
    editMode = EditMode::Contour;
    faceCurveShown = 1;
    showEditOverlay = 1;
  } else {
    // Turning the curve off leaves the brush mode, not "no tool".
    showCurveOn = addOn = deleteOn = false;
    editMode = EditMode::Brush;
    faceCurveShown = 0;
    showEditOverlay = 0;
  }
  return true;
}

bool ContourTools::ToggleAdd(bool photo) {
  // Adding needs the shown curve, and hiding the curve clears both point tools, so neither can be
  // on without it. Switching the tool off returns to plain contour editing.
  if (!photo || !faceCurveShown) return false;
  addOn = !addOn;
  if (addOn) deleteOn = false;
  editMode = addOn ? EditMode::AddContourPoint : EditMode::Contour;
  return true;
}

bool ContourTools::ToggleDelete(bool photo) {
  if (!photo || !faceCurveShown) return false;
  deleteOn = !deleteOn;
  if (deleteOn) addOn = false;
  editMode = deleteOn ? EditMode::DeleteContourPoint : EditMode::Contour;
  return true;
}

int LeftBarToolsHeight(int feature) {
  switch (feature) {
    case kTabEyeShadow:
    case kTabEyebrows:
      return 640;
    case kTabFoundation:
    case kTabLips:
      return 620;
    case kTabBlush:
      return 600;
    default:
      return 580;
  }
}

void LeftBarScroll::Resize(int height, int toolsHeight) {
  visible = height;
  tools = toolsHeight;
  // Range() reads the two fields just set, so the clamp must come last. At offset 120 of 620 tools
  // in 500 visible, growing to 560 cuts the range to 60 and the offset with it.
  offset = std::clamp(offset, 0, Range());
}

CRect LeftBarScroll::Strip(int T) const {
  if (!Scrolls()) return CRect();
  return CRect(T - kScrollStripWidth, 0, T, visible);
}

CRect LeftBarScroll::Thumb(int T) const {
  if (!Scrolls()) return CRect();
  const CRect strip = Strip(T);
  const int tools = ToolsHeight();
  // Scales tool coordinates to the strip: with 500 visible of 620 and offset 120, the thumb runs
  // from 96 to 500. The divisor is above zero because a bar that does not scroll has returned
  // already.
  const int top = offset * visible / tools, bottom = (offset + visible) * visible / tools;
  return CRect(strip.left + 1, top, strip.right - 1, bottom);
}

bool LeftBarScroll::ScrollTo(int to) {
  const int next = std::clamp(to, 0, Range());
  if (next == offset) return false;
  offset = next;
  return true;
}

int LeftBarScroll::DraggedOffset(int fromOffset, int dy) const {
  // Guards the division below. Otherwise a thumb pixel is worth tools / visible: 40 pixels at 620
  // over 500 scroll by 49, counted from the drag's start so that rounding does not add up.
  if (visible <= 0) return fromOffset;
  return std::clamp(fromOffset + dy * ToolsHeight() / visible, 0, Range());
}
