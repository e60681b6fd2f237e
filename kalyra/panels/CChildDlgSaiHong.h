// The blush panel: the frame's grid of "Shangzhuang\Saihong" with two shape-editing buttons, a
// colour tab (single colour or two-colour gradient, the angle dial and its slider) and a brush
// tab. It keeps each template's adjusted cheek shapes and the colour mode the blush layers read.
#pragma once
#include <memory>
#include <array>
#include <vector>

#include "kalyra/panels/CFeaturePanel.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

inline constexpr UINT kBlushPanelTemplate = 154;
inline constexpr int kBlushTransparencySliderId = 3031;
inline constexpr int kBlushBrushSizeSliderId = 3032;
inline constexpr int kBlushAngleSliderId = 3033;
inline constexpr int kBlushTemplateCount = 11;

// What the blush panel asks of the left bar beyond the frame's host; the left bar implements it.
class BlushPanelHost {
 public:
  virtual ~BlushPanelHost() = default;
  virtual void ApplyBlushTemplate(int n) = 0;
  virtual void EditBlushShape(int k) = 0;
  // The panel's colour mode and dial, the colour bar's count.
  virtual void SetBlushColorMode(BlushFill mode) = 0;
  virtual void BuildBlushLayerLeft() = 0;
  virtual void BuildBlushLayerRight() = 0;
  virtual void RefreshRecordStrength() = 0;
  virtual void RefreshPupilLayers() = 0;
  // The colour bar: how many current colours it offers (repainted), hidden, or placed just above
  // the bottom bar and shown.
  virtual void SetColorBarCount(int count) = 0;
  virtual void HideColorBar() = 0;
  virtual void DockColorBarOverBottom() = 0;
};

// The gradient angle (0..359, clockwise on screen from the positive x axis) of a pointer offset
// from the dial's centre; the centre itself gives no direction and keeps `current`.
int BlushDialAngle(int dx, int dy, int current);

class CChildDlgSaiHong : public CFeaturePanel {
 public:
  explicit CChildDlgSaiHong(const ProgramContext& context, CWnd* parent = nullptr);
  ~CChildDlgSaiHong() override;
  CChildDlgSaiHong(const CChildDlgSaiHong&) = delete;
  CChildDlgSaiHong& operator=(const CChildDlgSaiHong&) = delete;

  BlushPanelHost* blushHost = nullptr;  // null: the panel's actions reach no bar

  int currentTemplate = 0;
  // Per template the cheek points of blush layer 0 (image's left) and layer 1, as last computed
  // or adjusted; empty until the template is first applied.
  std::array<std::array<std::vector<POINT>, 2>, kBlushTemplateCount> savedShapes;
  COwnDrawSliderCtrl angleSlider;  // 0..360, the gradient angle
  PanelButton shapeButtons[2];
  BlushFill colorMode = BlushFill::Single;
  PanelButton colorModeButtons[2];
  std::unique_ptr<Gdiplus::Bitmap> dialImage;  // null until the colour mode is first set
  CRect handleRect, dialRect;
  PanelButton resetAngleButton;
  int defaultAngle = 0;
  COwnDrawSliderCtrl transparencySlider, brushSizeSlider;
  unsigned char brushColor[3] = {0, 0, 0};  // R, G, B
  std::unique_ptr<Gdiplus::Region> paintRegion;
  int eraseMode = 0;
  int dialDragging = 0;

  void SelectTab(int tab);
  // Stores copies of both lists as the template's shape; other indices store nothing.
  void SetBlushShape(std::vector<POINT> first, std::vector<POINT> second, int templateIndex);
  // Every template's shape forgotten (a new photo).
  void ClearSavedShapes();
  // The default gradient angle, also put on the angle slider (clamped, no notification).
  void SetDefaultAngle(int angle);
  // A new dial image (the panel takes it; the old one is freed).
  void ReplaceDialImage(Gdiplus::Bitmap* image);
  void TrackAngleDial();
  void OnSliderTransparency(NMHDR* header, LRESULT* result);
  void OnSliderBrushSize(NMHDR* header, LRESULT* result);
  void OnSliderGradientAngle(NMHDR* header, LRESULT* result);
  // The reset-angle button's action (not laid out: callers decide where it shows).
  void ResetAngle();
  // The brush of the painting tab takes the colour (a palette click).
  void SetBrushColor(unsigned char red, unsigned char green, unsigned char blue);

  void OnMouseMove(UINT flags, CPoint p) override;
  // The grid (thumbnails and their info icons) answers presses only while it shows, on tab 0.
  void OnLButtonDown(UINT flags, CPoint p) override;
  void OnLButtonUp(UINT flags, CPoint p) override;

 protected:
  void CreateSliders() override;
  void LayOutContent(int cx, int cy) override;
  void PaintTabContent(Gdiplus::Graphics& g, int tab) override;
  void OwnButtonDown(POINT p) override;
  void TabButtonUp(POINT p) override;
  bool OwnHandCursor(POINT p) const override;

 private:
  // Rebuilds both cheeks in the current mode and composes (the gradient paths).
  void RebuildCheeks(bool halve);
  void ComposeView();
  void BuildPaintRegion();
  CRect sliderPlaces_[3];  // 3033, 3031, 3032
  DECLARE_MESSAGE_MAP()
};
