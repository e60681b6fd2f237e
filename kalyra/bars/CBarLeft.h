// The left bar: its feature tabs and the makeup builders that are its methods. They gather the
// view's photo, face model and layer slots and the panels' settings and call the renderer.
#pragma once
#include <functional>
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/ViewPanelLink.h"
#include "kalyra/bars/BlushController.h"
#include "kalyra/bars/BrowController.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/EyeShadowController.h"
#include "kalyra/bars/EyelidController.h"
#include "kalyra/bars/HairController.h"
#include "kalyra/bars/EyeShadowColorLink.h"
#include "kalyra/bars/FoundationController.h"
#include "kalyra/bars/LensController.h"
#include "kalyra/bars/LinerLashController.h"
#include "kalyra/bars/LeftBarModel.h"
#include "kalyra/bars/LeftBarPanels.h"
#include "kalyra/bars/LipController.h"
#include "kalyra/panels/CChildDlgFaXing.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgJieMao.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "kalyra/panels/CChildDlgSaiHong.h"
#include "kalyra/panels/CChildDlgShuangYanPi.h"
#include "kalyra/panels/CChildDlgStyle.h"
#include "kalyra/panels/CChildDlgYanXian.h"
#include "kalyra/panels/CChildDlgYanYing.h"
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/BlockPlacement.h"
#include "kalyra/renderer/LayerBlending.h"
#include "kalyra/renderer/MakeupAnchors.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/PanelButton.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

class CBarColor;
struct PresetSaveHooks;

class CBarLeft : public CDialogBar,
                 public LeftBarLink,
                 public ViewPanelLink,
                 public FeaturePanelHost,
                 public LipsPanelHost,
                 public BlushPanelHost,
                 public ControllerHost {
 public:
  explicit CBarLeft(const ProgramContext& context);
  ~CBarLeft() override;

  // The skin, the texts and the program folder the bar and the dialogs it opens paint and speak with.
  const ProgramContext& context;

  // --- The bar as a window: the tab column, the sub-tabs, the foundation tab's contour tools, the
  // pupil tab's lens controls and the three actions, all painted and hit-tested here.
  CPoint mousePoint, lastMousePoint;
  int tabColumnWidth = kTabColumnWidth;
  struct {
    int cx = 0, cy = 0;
  } clientSize;
  PanelButton tabButtons[kFeatureTabCount];
  int tabExtraHeight = 0;
  int paletteVariant = 0;
  PanelButton actionButtons[3];
  PanelButton contourButtons[4];  // show face curve, add point, delete point, refine edge
  int faceCurveShown = 0;
  PanelButton lensSideButtons[2];
  PanelButton lensArrowButtons[4];  // left, up, right, down
  COwnDrawSliderCtrl lensSizeSlider;
  PanelButton foundationSubTabs[2];
  PanelButton lipSubTabs[2];
  CString presetName;
  // The feature whose panel shows.
  int shownPanel = kTabFullMakeup;

  // --- The feature panels: child windows of the bar made with it, one shown at a time.
  LeftBarPanels panelSet{context};
  // The colour bar as the eye-shadow panel sees it, and the bar's steps for eye shadow.
  EyeShadowColorLink eyeShadowColors{*this};
  EyeShadowController eyeShadow{BarLinks{kalyraView, colorBar, recordList, bottomBar}, panelSet.eyeShadowPanel, *this};
  void PrepareEyeShadowPanel();
  // What the view's editing reads of the panels: each panel's share.
  void FillEditPanels(EditPanels& panels) const override;
  void StoreEditPanels(const EditPanels& panels) override;
  void FillDragPanels(DragPanels& drag) override;
  void BuildEyeShadowLayers() override;
  // The tab's panel prepared (its material folder, its toggles) and shown; every tab switch
  // stops the double-eyelid tip and the hair panel's curve editing first.
  void PreparePanel(int t);
  // The main window's view the features build into (null: none; they do nothing).
  CKalyraView* kalyraView = nullptr;
  // The main window (null: none; its tip, mask and prompts are skipped). Set when the bars are made.
  CMainFrame* mainFrame = nullptr;
  // The colour bar the bars were made with (null: none, and what the features do with it is skipped).
  ColorBarLink* colorBar = nullptr;
  // What a panel asks of the bar.
  const ColorBarLink* ColorBar() const override { return colorBar; }
  CKalyraView* HostView() const override { return kalyraView; }
  void ShowTip(CWnd& panel, const CString& text, POINT clientPoint) override;
  void HideTip() override;
  std::optional<FeatureKind> CurrentFeature() const override { return static_cast<FeatureKind>(currentFeature); }
  int FoundationModeNow() const override { return static_cast<int>(foundation.foundationMode); }
  void ShowHistoryPane() override;
  void ClearColorApplied() override;
  void ApplyTemplate(FeatureKind featureKind, const CString& path, int index) override;
  // What a tab switch did with the colour bar last (for the colour bar, which docks itself).
  ColorBarStep lastColorBarStep = ColorBarStep::None;
  // Ends the program once the outside updater was started; tests replace it.
  std::function<void()> endProgram;

  // The skin sizes the layout reads, and the layout for the current client and tab.
  LeftBarSkinSizes SkinSizes() const;
  LeftBarLayout Layout() const;
  void SelectFeatureTab(int feature);
  void SelectFoundationMode(int mode);
  void SelectLipMode(int mode);
  void SelectLensSide(int side);
  // The Manage action: the user preset manager over the full-makeup panel (not while the preset
  // worker renders, as the panel's lists are then incomplete).
  void ShowPresetManager();
  // The Save action: the history list's makeup as a new user full-makeup preset.
  void SaveFullMakeup();
  // The name prompt and the preset panel's share of a save (set when the bars are made; null:
  // nothing is saved).
  const PresetSaveHooks* presetSave = nullptr;
  // The Update action: the outside updater in the program folder is started and the program ends,
  // after the close's question about unsaved makeup; a missing updater is reported and nothing
  // ends.
  void LaunchUpdater();
  // The foundation tab's contour tools, as the buttons state them.
  ContourTools contour;
  void ToggleFaceCurve();
  void ToggleAddPoint();
  void ToggleDeletePoint();
  void RefineFaceEdge();
  // The foundation and powder colours as a visit to the foundation tab leaves them.
  void ResetFoundationColors();
  // Seeds the view's face curve from the face control points when it has none.
  void SeedFaceCurve();
  // The whole bar as it is painted, client size (also what the window shows).
  void PaintBar(OffscreenCanvas& canvas);
  void DrawSubTabs(Gdiplus::Graphics& g);
  void DrawFeatureExtras(Gdiplus::Graphics& g);
  void OnPaint();

  BOOL OnInitDialog() override;
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnLensSizeSlider(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    lenses.FollowSizeSlider();
  }

  // Anchors from the view's control points; with an origin or a scale they are moved into that frame.
  void ComputeAnchorPoints(POINT anchors[kMakeupAnchorCount], int originX, int originY, double scale);

  // --- The feature controllers. Each holds its tab's state and steps under the names the bar's
  // callers use (lenses.ApplyPupilTemplate, brows.BuildBrowRegionRight, lips.RenderLips, ...).
  // Coloured lenses: the view's lensLayer, eye boxes from its control points.
  LensController lenses{BarLinks{kalyraView, colorBar, recordList, bottomBar}, context, panelSet.stylePanel, lensSizeSlider,
                        *this};
  // Rebuilds the working photo, then blends lenses into it: which 0 none, 1 left, 2 right, 3 both.
  void ApplyPupilLayersToPhoto(BlendMode mode, int which) override { lenses.ApplyPupilLayersToPhoto(mode, which); }
  // The pupil panel's blend mode changed: the lenses drawn again and blended in that mode.
  void RedrawLenses(BlendMode mode) override { lenses.Redraw(mode, "KYBarLeftTip28", true); }
  // Eye templates: the view's eyeShadowLayer, eyelinerLayer and eyelashLayer.
  LinerLashController linerLash{BarLinks{kalyraView, colorBar, recordList, bottomBar}, context, panelSet.eyelinerPanel,
                                panelSet.eyelashPanel, *this};
  // Foundation and powder: the view's foundationLayer, powderLayer and powderLayer2.
  FoundationController foundation{BarLinks{kalyraView, colorBar, recordList, bottomBar}, context, *this};

  // Blush: the view's blushLayer.
  BlushController blush{BarLinks{kalyraView, colorBar, recordList, bottomBar}, panelSet.blushPanel, *this};
  void BuildBlushLayerRight() override { blush.BuildCheek(1); }
  void BuildBlushLayerLeft() override { blush.BuildCheek(0); }
  void SetBlushColorMode(BlushFill mode) override { blush.SetColorMode(mode); }
  void ApplyBlushTemplate(int n) override { blush.ApplyTemplate(n); }
  void EditBlushShape(int k) override { blush.EditShape(k); }
  void RebuildBlushCheek(int side) override { blush.BuildCheek(side); }
  void SetBlushShape(const std::vector<POINT>& left, const std::vector<POINT>& right) override {
    blush.KeepShape(left, right);
  }
  // The blush tab's panel step: its folder, its first dial, shown; its brush tab opened again.
  void PrepareBlushPanel();
  void SetColorBarCount(int count) override;
  void HideColorBar() override;
  void DockColorBarOverBottom() override;
  // The colour bar shown as wide as the bottom bar right above it; placed only while the bottom
  // bar has a window.
  void ShowColorBarOverBottom(ColorBarLink& colors);
  // The colour bar moved right above a bottom bar standing at `bottomBar` (screen coordinates).
  void PlaceColorBarAbove(ColorBarLink& colors, const CRect& bottomBar);

  // Lips: the view's lipLayer, lipLayer2, lipLinerLayer and lipHighlight.
  LipMode lipMode = LipMode::Color;
  CChildDlgFullMakeup* presetPanel = &panelSet.fullMakeupPanel;
  LipController lips{BarLinks{kalyraView, colorBar, recordList, bottomBar}, panelSet.lipsPanel, lipMode, presetPanel, *this};
  void ToggleLipEditing(int button) override { lips.ToggleLipEditing(button); }
  // The lips tab's panel step: its folder, its sliders, its brush tab opened again.
  void PrepareLipsPanel();
  int LipModeNow() const override { return static_cast<int>(lipMode); }
  void RefreshLenses() override { RefreshPupilLayers(); }
  void ShowLipBrushColors() override;
  void RenderLipsForView(LipKind kind) override { lips.RenderLips(kind); }
  void BuildLipPaths() override { panelSet.lipsPanel.BuildLipPaths(); }

  // Brows: the view's browLayer. The eyebrow panel the brows read is the bar's own unless
  // replaced (brows.browPanel).
  BrowController brows{BarLinks{kalyraView, colorBar, recordList, bottomBar}, context, &panelSet.eyebrowPanel, presetPanel, *this};
  // The colour bar placed above the bottom bar and shown with the tab's palette, unless it shows.
  void ShowColorBarIfHidden() override;

  // --- Painting tabs and the double eyelid. FeatureKind: the current tab (1 hair dye, 4 eye
  // shadow, 8 lips, 9 blush pick the view's painted set).
  int currentFeature = 0;
  // The double eyelid's and the hair dye's controllers: what the view's editing exchanges with
  // their panels. The eyelid points go to eyelid.eyelidPanel, the bar's own unless replaced.
  EyelidController eyelid{&panelSet.eyelidPanel};
  HairController hair{panelSet.hairPanel, *this};

  // --- Records and refreshes: strengths given to a feature's history records, a record chosen by
  // name, stored strengths applied again after a change, the lens and brow rebuilds, the colour
  // bar docked. The history list and the bottom bar are set when the bars are made.
  CChildDlgRecord* recordList = nullptr;
  CBarBottom* bottomBar = nullptr;
  void SelectFeatureRecord(int code, double factor) override;
  void SelectRecordByName(CString name) override;
  void RefreshRecordStrength() override;
  // After the blend, which leaves the pictures opaque.
  void RefreshPupilLayers() override { lenses.Redraw(panelSet.stylePanel.lensBlendMode, "KYBarLeftTip01", false); }
  // The lenses follow the rebuilt photo.
  void RebuildEyebrowLayers() override {
    if (brows.Rebuild()) RefreshPupilLayers();
  }
  void ShowColorBar() override;
  void ShowColorBarForTemplate() override;
  void ShowColorBarForLenses() override;
  void ResendPairStrengths(const char* key, bool pairBefore) override;
  void OpenColorBar() override { ShowColorBar(); }
  void RefreshBlushStrength() override;
  // Which features have a layer now (the colour bar shows only for those).
  FeatureLayers CurrentLayers() const;

  // What the view and the panels read of the bar.
  FeatureKind CurrentFeatureKind() const override { return static_cast<FeatureKind>(currentFeature); }
  BlushFill BlushMode() const override { return panelSet.blushPanel.colorMode; }
  bool BlushAngle(int& angle) const override {
    angle = panelSet.blushPanel.angleSlider.GetPos();
    return true;
  }
  const LipOptions* LipsState() const override { return &panelSet.lipsPanel; }
  const BrowOptions* BrowState() const override { return brows.browPanel; }
  const EyelidSettings* EyelidState() const override { return eyelid.eyelidPanel; }

  // What the view reads of the panels through the bar. Until the panels have windows the view's
  // defaults stand, except for what the panels the bar holds already know.
  void FillComposePanels(ComposePanels& panels) const override;
  void FillBrushSliders(BrushSliders& sliders) const override;
  bool LipsPaintRegionHas(POINT photoPoint) const override { return lips.PaintRegionHas(photoPoint); }
  bool ColorBarVisible() const override;
  void StopPresetSweep() override;
  void ResetForNewPhoto() override;
  // The bottom bar's zoom slider, which the wheel moves (set when the bars are made; null before).
  COwnDrawSliderCtrl* zoomSlider = nullptr;
  bool ZoomSliderRange(int& minimum, int& maximum) const override {
    if (!zoomSlider) return false;
    minimum = zoomSlider->GetRangeMin();
    maximum = zoomSlider->GetRangeMax();
    return true;
  }
  void SetZoomSliderPos(int pos) override {
    if (zoomSlider) zoomSlider->SetPos(pos);
  }

 private:
  void ApplyTabButtons();
  DECLARE_MESSAGE_MAP()
};
