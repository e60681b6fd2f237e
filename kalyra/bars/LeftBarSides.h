// What the view, the panels and the controllers ask of the left bar, each answered by a small
// object the bar holds and hands out, so the bar itself stays a window with its tabs:
// - LeftBarViewSide: what the view reads of the panels and asks of them (CKalyraView::panelLink,
//   CMainFrame::barLeft);
// - LeftBarPanelHost: what the feature panels ask (tips, the apply controllers, the lenses, the
//   lips and blush panels' requests);
// - LeftBarControllerHost: what the controllers ask (history records, the colour bar).
#pragma once
#include <vector>

#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/ViewPanelLink.h"
#include "kalyra/bars/FeatureController.h"
#include "kalyra/bars/LeftBarModel.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "kalyra/panels/CChildDlgSaiHong.h"
#include "kalyra/panels/CFeaturePanel.h"

class CBarLeft;

class LeftBarViewSide : public LeftBarLink, public ViewPanelLink {
 public:
  explicit LeftBarViewSide(CBarLeft& bar) : bar_(bar) {}
  // The bar behind a frame's left-bar link (null for any other link).
  static CBarLeft* BarOf(LeftBarLink* link) {
    auto* side = dynamic_cast<LeftBarViewSide*>(link);
    return side ? &side->bar_ : nullptr;
  }

  FeatureKind CurrentFeatureKind() const override;
  BlushFill BlushMode() const override;
  bool BlushAngle(int& angle) const override;
  const LipOptions* LipsState() const override;
  const BrowOptions* BrowState() const override;
  const EyelidSettings* EyelidState() const override;

  // Every value of the view's records, each from the panel that holds it.
  int EyeShadowTab() const override;
  int EyelinerWidth() const override;
  int BrowTab() const override;
  int BrowLift() const override;
  int LipsTab() const override;
  int LipsSecondOutline() const override;
  int LipsHighlight() const override;
  int BlushTab() const override;
  int HairTab() const override;
  int EyeShadowBrushSize() const override;
  int LipsBrushSize() const override;
  int BlushBrushSize() const override;
  int HairBrushSize() const override;
  bool LipsPaintRegionHas(POINT photoPoint) const override;
  int LipsShapeHandles() const override;
  const Gdiplus::Region* LipsRegion() const override;
  const Gdiplus::Region* LipsPaintRegion() const override;
  const Gdiplus::Region* LipArea(int which) const override;
  const Gdiplus::Region* LipEdge(int which) const override;
  int ProtectCurveEditing() const override;
  int ContourEditing() const override;
  const Gdiplus::Region* EyeShadowPaintRegion(int eye) const override;
  const Gdiplus::Region* BlushPaintRegion() const override;
  POINT BlushAnchor(int side) const override;
  int CustomStyle() const override;
  std::vector<POINT> CustomOutline(int style, int eye) const override;
  int CustomPointIndex(int eye) const override;
  int EyelidCount() const override;
  int EyelidSide() const override;
  POINT EyelidPoint(int index) const override;
  void StoreEditPanels(const EditPanels& panels) override;
  std::vector<POINT>* BrowList(int side) override;
  std::vector<POINT>* LipList(int outline) override;
  int BlushKind() const override;
  int EraseMode() const override;

  bool ColorBarVisible() const override;
  void StopPresetSweep() override;
  void ResetForNewPhoto() override;
  void RebuildBlushCheek(int side) override;
  void RefreshBlushStrength() override;
  void SetBlushShape(const std::vector<POINT>& left, const std::vector<POINT>& right) override;
  void RenderLipsForView(LipKind kind) override;
  void BuildLipPaths() override;
  // The lenses follow the rebuilt photo.
  void RebuildEyebrowLayers() override;
  void BuildEyeShadowLayers() override;
  void OpenColorBar() override;
  bool ZoomSliderRange(int& minimum, int& maximum) const override;
  void SetZoomSliderPos(int pos) override;

 private:
  CBarLeft& bar_;
};

class LeftBarPanelHost : public FeaturePanelHost, public LipsPanelHost, public BlushPanelHost {
 public:
  explicit LeftBarPanelHost(CBarLeft& bar) : bar_(bar) {}

  // The feature panels' host.
  const ColorBarLink* ColorBar() const override;
  CKalyraView* HostView() const override;
  void ShowTip(CWnd& panel, const CString& text, POINT clientPoint) override;
  void HideTip() override;
  std::optional<FeatureKind> CurrentFeature() const override;
  int FoundationModeNow() const override;
  void ShowHistoryPane() override;
  void ClearColorApplied() override;
  // A thumbnail click: the feature's controller with the panel's material number.
  void ApplyTemplate(FeatureKind featureKind, const CString& path, int index) override;
  void ApplyPupilLayersToPhoto(BlendMode mode, int which) override;
  // After the blend, which leaves the pictures opaque.
  void RefreshPupilLayers() override;
  void RedrawLenses(BlendMode mode) override;

  // The lips panel's.
  int LipModeNow() const override;
  void ToggleLipEditing(int button) override;
  void RefreshLenses() override;
  void ShowLipBrushColors() override;
  // The lips and blush panels hide the colour bar on their colour-less tabs.
  void HideColorBar() override;

  // The blush panel's.
  void ApplyBlushTemplate(int n) override;
  void EditBlushShape(int k) override;
  void SetBlushColorMode(BlushFill mode) override;
  void BuildBlushLayerLeft() override;
  void BuildBlushLayerRight() override;
  void RefreshRecordStrength() override;
  void SetColorBarCount(int count) override;
  void DockColorBarOverBottom() override;

 private:
  CBarLeft& bar_;
};

class LeftBarControllerHost : public ControllerHost {
 public:
  explicit LeftBarControllerHost(CBarLeft& bar) : bar_(bar) {}

  FeatureKind CurrentFeatureKind() const override;
  void SelectFeatureRecord(int code, double factor) override;
  void SelectRecordByName(CString name) override;
  void RefreshRecordStrength() override;
  void ShowColorBar() override;
  void ShowColorBarForTemplate() override;
  void ShowColorBarForLenses() override;
  void ShowColorBarIfHidden() override;
  void ResendPairStrengths(const char* key, bool pairBefore) override;

  // Which features have a layer now (the colour bar shows only for those).
  FeatureLayers CurrentLayers() const;
  // The colour bar shown as wide as the bottom bar right above it; placed only while the bottom
  // bar has a window.
  void ShowColorBarOverBottom(ColorBarLink& colors);
  // The colour bar moved right above a bottom bar standing at `bottomBar` (screen coordinates).
  void PlaceColorBarAbove(ColorBarLink& colors, const CRect& bottomBar);

 private:
  CBarLeft& bar_;
};
