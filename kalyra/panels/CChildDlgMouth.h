// The lips panel: the frame's grid of the lip colour, liner or lipstick folder (the left bar's lip
// mode picks it), the two outline buttons, the gloss sliders and a brush tab for hand-painted
// lips. Its LipOptions side (the open-mouth option, the chosen templates, the pearl highlights and
// the flat lip image snapshots) is what the lip renderer reads and writes; the lip outlines and
// the regions the brush keeps to live here as well.
#pragma once
#include <vector>

#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/panels/LipOutline.h"
#include "kalyra/renderer/LipRendering.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"

inline constexpr UINT kLipsPanelTemplate = 153;
constexpr int kPearlSliderId = 3028;
constexpr int kPearlStrengthSliderId = 1049;
constexpr int kLipTransparencySliderId = 3029;
constexpr int kLipBrushSizeSliderId = 3030;

// What the lips panel asks of the left bar beyond the frame's host (the panel finds it on its
// host); without one the lip mode reads as colour and the requests do nothing.
class LipsPanelHost {
 public:
  virtual ~LipsPanelHost() = default;
  // 0 colour, 1 liner, 2 lipstick.
  virtual int LipModeNow() const = 0;
  // The outline editing switched for the outer (0) or inner (1) outline.
  virtual void ToggleLipEditing(int button) = 0;
  // The lenses blended again into a work photo that was just replaced.
  virtual void RefreshLenses() = 0;
  // The brush tab's colour bar: colour 0 active, placed over the bottom bar and shown.
  virtual void ShowLipBrushColors() = 0;
  virtual void HideColorBar() = 0;
};

class CChildDlgMouth : public CFeaturePanel, public LipOptions {
 public:
  explicit CChildDlgMouth(const ProgramContext& context, CWnd* parent = nullptr);
  ~CChildDlgMouth() override;

  int editingOutline = 0;  // 1 while the view shows the outline handles
  // The user's outer and inner lip outlines: empty until seeded, then 8 points each.
  std::vector<POINT> outerLipPoints, innerLipPoints;
  int lastTemplate = -1;  // list index of the thumbnail pressed last, in any lip mode
  PanelButton outlineButtons[2];   // tab 0: outer, inner outline
  PanelButton outlineButtons2[2];  // tab 1: the same
  COwnDrawSliderCtrl pearlSlider;          // gloss, 0..100, default 50
  COwnDrawSliderCtrl pearlStrengthSlider;  // pearl transparency, 0..100, default 50
  COwnDrawSliderCtrl transparencySlider;   // painted lips, 0..100, default 30
  COwnDrawSliderCtrl brushSizeSlider;      // 2..6, default 3
  int outlineWidth = 1;                    // pen of the outline bands; fixed when the sliders are made
  BYTE brushColor[3] = {0, 0, 0};
  LipRegions regions;
  int eraseMode = 0;

  // The lip mode's folder loaded into the grid (0 colour, 1 liner, 2 lipstick).
  void LoadLipFolder(int lipMode, const CString& folder);
  int ShownLipMode() const { return shownLipMode_; }
  // Opens tab 0 (templates) or 1 (brush); nothing without a work photo.
  void SelectTab(int tab);
  // The blend mode of the lip texture (-1 none), from the template pressed last.
  int GetLipBlendMode(int flag) const { return LipBlendModeFor(lastTemplate, flag); }
  // Lip layers 0 and 1 get their outlines back from the panel's lists, seeding the lists from the
  // face model when empty.
  void SyncLipShapePoints(int unused);
  // The lip regions rebuilt from the outlines (the face model's where the lists are empty).
  void BuildLipPaths();
  // What a press on template k does before the lip controller runs: strengths and styles.
  void RecordTemplateChoice(int k);
  // The outline buttons' looks from the editing state.
  void ShowOutlineLooks();
  // Both outline lists emptied (a new photo).
  void ForgetOutlines();
  // The brush of the painting tab takes the colour (a palette click).
  void SetBrushColor(BYTE red, BYTE green, BYTE blue);

  // Gloss strength (3028): the highlights restacked from their sources into the pearl layer.
  void OnSliderStrength(NMHDR* header, LRESULT* result);
  // Pearl transparency (1049): the stacked pearl layer faded.
  void OnSliderPearlStrength(NMHDR* header, LRESULT* result);
  void OnSliderTransparency(NMHDR* header, LRESULT* result);
  void OnSliderBrushSize(NMHDR* header, LRESULT* result);

  void OnLButtonDown(UINT flags, CPoint p) override;
  void OnLButtonUp(UINT flags, CPoint p) override;
  CString TipKeyFor(int k) const override;

 protected:
  void CreateSliders() override;
  void LayOutContent(int cx, int cy) override;
  void PaintTabContent(Gdiplus::Graphics& g, int tab) override;
  void TabButtonUp(POINT p) override;
  // Records the choice for the lip mode, then applies with the lips tab current.
  void ItemPressed(int k) override;

 private:
  LipsPanelHost* LipsHost() const;
  void SetBrush();
  int shownLipMode_ = 0;
  CRect sliderPlaces_[4];
  DECLARE_MESSAGE_MAP()
};
