// The eye-shadow panel: three ways of eye shadow, one per tab. Tab 0 the template grid of three
// material kinds with two angle sliders; tab 1 the custom shadow, four styles laying one to three
// colours into areas computed from the eye and brow points; tab 2 the brush around each eye.
// The view composes only the open tab's way, so switching tabs switches the shadow on the photo
// without deleting the others.
#pragma once
#include <memory>

#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/renderer/CustomEyeShadow.h"

inline constexpr UINT kEyeShadowPanelTemplate = 146;
inline constexpr int kEyeShadowLeftAngleSliderId = 3036;
inline constexpr int kEyeShadowRightAngleSliderId = 3037;
inline constexpr int kEyeShadowShapeSliderId = 3015;
inline constexpr int kEyeShadowTransparencySliderId = 3016;
inline constexpr int kEyeShadowBrushSizeSliderId = 3017;

// The colours of each custom style and how many it uses.
struct CustomShadowStyle {
  int colorCount;
  ShadowColor colors[3];
};
const CustomShadowStyle& CustomStyleOf(int style);

// What the panel asks of the colour bar; the left bar gives it one. The defaults do nothing.
class EyeShadowColorHost {
 public:
  virtual ~EyeShadowColorHost() = default;
  // Current colours 0..count-1 become the colours, `count` of them shown, slot 0 selected; repaint.
  virtual void SetStyleColors(int count, const ShadowColor colors[3]) {}
  // The bar's selected colour slot; repaint.
  virtual void SelectColorSlot(int slot) {}
  virtual void ShowColorBar(bool show) {}
  // The brush tab's bar: one colour, the eye-shadow palette, docked above the bottom bar and shown.
  virtual void OpenBrushColorBar() {}
  // The bar's current colour 0.
  virtual ShadowColor FirstColor() const { return {}; }
};

class CChildDlgYanYing : public CFeaturePanel {
 public:
  explicit CChildDlgYanYing(const ProgramContext& context, CWnd* parent = nullptr);
  ~CChildDlgYanYing() override;

  EyeShadowColorHost* colorHost = nullptr;  // null: no colour bar to tell

  PanelButton kindButtons[3];  // single colour, multi colour, pearl
  COwnDrawSliderCtrl leftAngleSlider, rightAngleSlider;
  CRect styleRects[4];
  CString styleNames[4];
  CRect colorSlotRects[3];
  ShadowColor colorSlotColors[3] = {{255, 61, 217}, {255, 61, 142}, {255, 106, 61}};
  CString colorSlotNames[3];
  int selectedStyle = 0;
  int selectedColorSlot = 0;
  COwnDrawSliderCtrl shapeSlider;
  // The custom shadow's outlines, photo pixels; the view drags single points of them.
  POINT leftShadowArea1[kShadowArea1Points]{}, leftShadowArea2[kShadowArea2Points]{},
      leftShadowArea3[kShadowArea3Points]{};
  POINT rightShadowArea1[kShadowArea1Points]{}, rightShadowArea2[kShadowArea2Points]{},
      rightShadowArea3[kShadowArea3Points]{};
  int leftDragIndex = -1, rightDragIndex = -1;
  COwnDrawSliderCtrl transparencySlider, brushSizeSlider;
  PanelButton brushButtons[3];  // laid out, never drawn
  int eraseMode = 0;
  std::unique_ptr<Gdiplus::Region> leftPaintRegion, rightPaintRegion;
  std::uint8_t brushColor[3] = {0, 0, 0};

  void SelectTab(int tab);
  void SelectEyeShadowKind(int kind);
  void LoadThumbnails(const CString& folder, int kind) override;
  // Paging here leaves the whole-photo view alone.
  void ShowNextPage() override;
  void ShowPreviousPage() override;

  // The custom shadow: outlines and blank layers; layer images from the outlines; both and a
  // recomposition, the outlines only when there are none yet.
  void ComputeEyeShadowShape();
  void BuildEyeShadowLayers();
  void RebuildCustomEyeShadow();
  // A style button and a colour swatch of the custom tab.
  void ChooseStyle(int style);
  void ChooseColorSlot(int slot);
  // The outline of area `area` (0..2) of an eye (0 left, 1 right) and its point count.
  POINT* Outline(int eye, int area);
  const POINT* Outline(int eye, int area) const;
  static int OutlineCount(int area);

  void DrawCustomTab(Gdiplus::Graphics& g);

  void OnSliderLeftAngle(NMHDR* header, LRESULT* result);
  void OnSliderRightAngle(NMHDR* header, LRESULT* result);
  void OnSliderShape(NMHDR* header, LRESULT* result);
  void OnSliderTransparency(NMHDR* header, LRESULT* result);
  void OnSliderBrushSize(NMHDR* header, LRESULT* result);

  BOOL OnInitDialog() override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMouseMove(UINT flags, CPoint p) override;
  void OnLButtonDown(UINT flags, CPoint p) override;
  void OnLButtonUp(UINT flags, CPoint p) override;
  CString TipKeyFor(int k) const override;

 protected:
  void CreateSliders() override;
  void PaintTabContent(Gdiplus::Graphics& g, int tab) override;
  void TabButtonUp(POINT p) override;
  bool OwnHandCursor(POINT p) const override;
  const wchar_t* NumberPrefixFor(const CString& folder) const override;

 private:
  // The eye's outlines gathered into one record and written back.
  ShadowOutlines Outlines(int eye) const;
  void StoreOutlines(int eye, const ShadowOutlines& o);
  void MakePaintRegions();
  void Recompose();
  CRect sliderPlaces_[5];  // left angle, right angle, shape, transparency, brush size
  DECLARE_MESSAGE_MAP()
};
