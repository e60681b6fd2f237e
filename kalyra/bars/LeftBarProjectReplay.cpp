#include "kalyra/bars/LeftBarProjectReplay.h"

#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"

namespace {

// A project component's kind (0 eye shadow, 1 eyeliner, 2 lashes, 3 brows, 4 lip colour, 5 lip
// liner, 6 lenses, 7 blush, 8 foundation): the left bar's tab and its record code.
struct KindPlace {
  int tab, code;
};
constexpr KindPlace kPlaces[9] = {{kTabEyeShadow, 4}, {kTabEyeliner, 5}, {kTabEyelashes, 6},
                                  {kTabEyebrows, 2},  {kTabLips, 7},     {kTabLips, 7},
                                  {kTabPupils, 3},    {kTabBlush, 8},    {kTabFoundation, 1}};

}  // namespace

void LeftBarProjectReplay::SelectStartTabs() {
  left_.SelectFeatureTab(kTabFullMakeup);
  left_.eyeShadowPanel.SelectTab(0);
}

void LeftBarProjectReplay::SetBlushDefaultAngle(int angle) { left_.SetBlushDefaultAngle(angle); }

void LeftBarProjectReplay::ForgetStoredShapes() {
  left_.blushPanel.ClearSavedShapes();
  left_.lipsPanel.ForgetOutlines();
}

void LeftBarProjectReplay::ApplyBlushTemplate(int n) { left_.ApplyBlushTemplate(n); }

void LeftBarProjectReplay::ApplyEyeShadowTemplateByName(const CString& path, const CString& number) {
  left_.ApplyEyeShadowTemplateByName(path, number);
}
void LeftBarProjectReplay::ApplyEyelinerTemplateByName(const CString& path, const CString& number) {
  left_.ApplyEyelinerTemplateByName(path, number);
}
void LeftBarProjectReplay::ApplyEyelashTemplateByName(const CString& path, const CString& number) {
  left_.ApplyEyelashTemplateByName(path, number);
}
void LeftBarProjectReplay::ApplyPupilTemplateByName(const CString& path, const CString& number) {
  left_.ApplyPupilTemplateByName(path, number);
}
void LeftBarProjectReplay::ApplyEyebrowTemplateByName(int number, const CString& label, const CString& fileName,
                                                      int mode) {
  left_.ApplyEyebrowTemplateByName(number, label, fileName, mode);
}
void LeftBarProjectReplay::SelectLipTemplate(int lipMode, int n) { left_.SelectLipTemplate(lipMode, n); }
void LeftBarProjectReplay::ApplyLipTemplate(int n) { left_.ApplyLipTemplate(n); }
void LeftBarProjectReplay::ApplyFoundationTemplate(int n) { left_.ApplyFoundationTemplate(n); }
void LeftBarProjectReplay::SetLipMode(int mode) { left_.SetLipMode(mode); }
void LeftBarProjectReplay::SetFoundationMode(int mode) { left_.SetFoundationMode(mode); }

void LeftBarProjectReplay::SetUseLayerColours(int on) {
  if (left_.presetPanel) left_.presetPanel->useStoredColors = on;
}

void LeftBarProjectReplay::RestoreStoredLook(int kind, const StoredLook& look) {
  if (kind < 0 || kind > 8) return;
  const KindPlace place = kPlaces[kind];
  // The colour bar and the strength rules act on the current feature: the component's, for now.
  const int shown = left_.currentFeature;
  left_.currentFeature = place.tab;
  if (kind == 8) left_.foundationRecordArea = 0;
  // Brows and lips were drawn in their stored colours already.
  if (look.recolor == 1 && kind != 3 && kind != 4 && kind != 5) {
    const int active = colors_.activeColor;
    const COLORREF picked = colors_.pickedColor;
    for (int k = 0; k < look.colorCount && k < 3; ++k) {
      colors_.activeColor = k;
      colors_.pickedColor = look.colors[k];
      colors_.ApplyPaletteColor(-1, 1);
    }
    colors_.activeColor = active;
    colors_.pickedColor = picked;
  }
  if (look.strength >= 0) left_.SelectFeatureRecord(place.code, look.strength / 100.0);
  left_.currentFeature = shown;
}
