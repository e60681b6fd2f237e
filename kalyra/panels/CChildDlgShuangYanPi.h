// The double-eyelid panel: a drawing switch with which the user clicks five points along each
// upper eyelid on the photo, two sliders for the crease's strength and thickness, and an animated
// tip that shows how. Its settings are what the crease renderer reads (EyelidSettings).
#pragma once
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/panels/TipAnimation.h"
#include "kalyra/renderer/DoubleEyelid.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "platform/core/Geometry.h"
#include "platform/win/WinDefs.h"

inline constexpr UINT kEyelidPanelTemplate = 173;
constexpr int kEyelidStrengthSliderId = 3045;
constexpr int kEyelidThicknessSliderId = 3046;
constexpr int kEyelidSizeSliderId = 3047;
inline constexpr UINT_PTR kEyelidTipTimer = 1;

class CChildDlgShuangYanPi : public CFeaturePanel, public EyelidSettings {
 public:
  explicit CChildDlgShuangYanPi(const ProgramContext& context, CWnd* parent = nullptr);
  ~CChildDlgShuangYanPi() override;

  PanelButton drawButton;
  int drawingOn = 0;                   // the drawing switch (the button shows it)
  COwnDrawSliderCtrl strengthSlider;   // 0 to 200, step 5
  COwnDrawSliderCtrl thicknessSlider;  // 1 to 20
  COwnDrawSliderCtrl sizeSlider;       // 5 to 50, never shown
  TipAnimation tip;
  CRect tipRect;
  int tipFramesDrawn = 0;              // how many tip frames reached the window

  BOOL OnInitDialog() override;
  // Opens the tab: drawing off, the tip animation started; partly placed points are dropped
  // while no crease exists.
  void SelectTab(int tab);
  // All ten points unplaced, in the panel and in the view.
  void ClearPoints();
  // The drawing switch as a click on it flips it (nothing without a photo).
  void ToggleDrawing();
  void LoadTipAnimation(const CString& path);
  // The first tip frame comes 5 ms later; nothing without frames.
  void StartAnimation();
  void StopAnimation();
  void OnTimer(UINT_PTR id);
  // The current tip frame drawn straight into the window at the rectangle.
  void DrawTipFrame(const CRect& rect);

  // Once a first crease exists: the slider's position is stored and both creases are rebuilt
  // and recomposed.
  void OnSliderStrength(NMHDR* header, LRESULT* result);
  void OnSliderThickness(NMHDR* header, LRESULT* result);
  void OnSliderSize(NMHDR* header, LRESULT* result);

  void OnPaint() override;
  void OnLButtonDown(UINT flags, CPoint p) override;
  void OnLButtonUp(UINT flags, CPoint p) override;
  void OnMouseMove(UINT flags, CPoint p) override;
  void PaintEyelidPanel(Gdiplus::Graphics& g);

 protected:
  void CreateSliders() override;
  void LayOutContent(int cx, int cy) override;

 private:
  CRect sliderPlaces_[2];
  DECLARE_MESSAGE_MAP()
};
