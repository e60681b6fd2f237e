// The hair-dye panel: the user adjusts the face-protect curve, paints dye on the hair with the
// view's brush, erases it, keeps finished dye layers and sets their transparency and the
// smoothness of their edge. The dye lives in the view's hair set; the panel chooses the mode,
// the brush and what happens to the set.
#pragma once
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/panels/HairToggles.h"
#include "platform/win/WinDefs.h"

inline constexpr UINT kHairPanelTemplate = 169;
inline constexpr int kHairTransparencySliderId = 3042;
inline constexpr int kHairBrushSizeSliderId = 3043;
constexpr int kHairSmoothnessSliderId = 3044;

class CChildDlgFaXing : public CFeaturePanel {
 public:
  explicit CChildDlgFaXing(const ProgramContext& context, CWnd* parent = nullptr);
  ~CChildDlgFaXing() override;

  PanelButton dyeBrushButton, saveButton, clearButton, movePictureButton, eraseButton;
  int erasing = 0;                        // 1 while the eraser tool is chosen
  COwnDrawSliderCtrl transparencySlider;  // 0 to 200: percent of the dye's alpha
  COwnDrawSliderCtrl brushSizeSlider;     // 2 to 10
  COwnDrawSliderCtrl smoothnessSlider;    // 5 to 50: soft-edge radius of the painted hair
  BYTE brushColor[3] = {0, 0, 0};         // red, green, blue
  PanelButton showCurveButton, addPointButton, deletePointButton, refineEdgeButton;
  int faceCurveEditing = 0;               // 1 while the face-protect curve is edited
  // The toggles' state (the buttons' looks follow it).
  HairToggles toggles;

  BOOL OnInitDialog() override;
  // Prepares the panel and the view for dyeing: the painted dye is kept, a fresh layer begins,
  // and the face-protect curve shows (with a photo).
  void SelectTab(int tab);
  // The buttons, as a click on them does (nothing without a photo).
  void ClickToggle(HairToggle t);
  void SaveDye();
  void ClearDye();
  void RefineEdge();

  void OnSliderTransparency(NMHDR* header, LRESULT* result);
  void OnSliderBrushSize(NMHDR* header, LRESULT* result);
  // Stores the smoothness as the view's paintMargin and re-dyes the painted hair; nothing
  // without a work photo or painted hair.
  void OnSliderSmoothness(NMHDR* header, LRESULT* result);

  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint p) override;
  void OnLButtonUp(UINT flags, CPoint p) override;
  void OnMouseMove(UINT flags, CPoint p) override;
  // The panel as painted, client size.
  void PaintHairPanel(Gdiplus::Graphics& g);

 protected:
  void CreateSliders() override;
  void LayOutContent(int cx, int cy) override;

 private:
  bool HasPhoto() const;
  // The colour bar's first current colour as the brush colour, handed to the brush.
  void TakeBrushColor();
  // The toggles' state onto the buttons, the view's edit mode and overlay, and the erase flag.
  void ApplyToggles();
  // The dye brush chosen (the first toggle row), the overlay redrawn, the view invalidated.
  void EnterBrushState();
  void InvalidateView();
  CRect sliderPlaces_[3];
  DECLARE_MESSAGE_MAP()
};
