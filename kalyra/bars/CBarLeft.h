// The left bar: its feature tabs and the makeup builders that are its methods. They gather the
// view's photo, face model and layer slots and the panels' settings and call the renderer.
#pragma once
#include <functional>
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/ViewPanelLink.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/LeftBarModel.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgJieMao.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "kalyra/panels/CChildDlgSaiHong.h"
#include "kalyra/panels/CChildDlgShuangYanPi.h"
#include "kalyra/panels/CChildDlgStyle.h"
#include "kalyra/panels/CChildDlgYanXian.h"
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/MakeupAnchors.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/PanelButton.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

class CBarLeft : public CDialogBar,
                 public LeftBarLink,
                 public ViewPanelLink,
                 public FeaturePanelHost,
                 public BlushPanelHost {
 public:
  CBarLeft();
  ~CBarLeft() override;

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
  int foundationRecordArea = -1;
  PanelButton lensSideButtons[2];
  PanelButton lensArrowButtons[4];  // left, up, right, down
  COwnDrawSliderCtrl lensSizeSlider;
  int lensSide = 1;  // 1 the left lens, 2 the right lens moves
  POINT leftLensOffset{0, 0}, rightLensOffset{1, 1};
  Gdiplus::Bitmap* lensTemplate = nullptr;
  PanelButton foundationSubTabs[2];
  FoundationMode foundationMode = FoundationMode::Liquid;
  PanelButton lipSubTabs[2];
  CString presetName;
  // The feature whose panel shows.
  int shownPanel = kTabFullMakeup;

  // --- The feature panels: child windows of the bar made with it, one shown at a time.
  CChildDlgStyle stylePanel;  // foundation and lenses
  CChildDlgYanXian eyelinerPanel;
  CChildDlgJieMao eyelashPanel;
  CChildDlgSaiHong blushPanel;
  // Each tab's panel window in the order they are made (null: the tab's place stays blank).
  CWnd* panelWindows[kFeatureTabCount] = {};
  // Makes the panel windows (hidden) and registers them; called when the bar's window exists.
  void CreatePanels();
  // Hides every panel but the tab's, shows that one.
  void ShowPanel(int t);
  // The tab's panel prepared (its material folder, its toggles) and shown.
  void PreparePanel(int t);
  // Places the panels beside the tab column (after the bar's size changed).
  void PlacePanels();
  // What a panel asks of the bar.
  int CurrentFeature() const override { return currentFeature; }
  int FoundationModeNow() const override { return static_cast<int>(foundationMode); }
  void ShowHistoryPane() override;
  void ClearColorApplied() override;
  void ApplyTemplate(int featureKind, const CString& path, int index) override;
  // The thumbnail folders of the tabs, below the program folder.
  static CString MaterialFolder(const wchar_t* name);
  // What a tab switch did with the colour bar last (for the colour bar, which docks itself).
  ColorBarStep lastColorBarStep = ColorBarStep::None;
  // Ends the program once the outside updater was started; tests replace it.
  std::function<void()> endProgram;

  // The skin sizes the layout reads, and the layout for the current client and tab.
  static LeftBarSkinSizes SkinSizes();
  LeftBarLayout Layout() const;
  void SelectFeatureTab(int feature);
  void SelectFoundationMode(int mode);
  void SelectLipMode(int mode);
  void SelectLensSide(int side);
  void ShowPresetManager() {}
  // The Save action: the history list's makeup as a new user full-makeup preset.
  void SaveFullMakeup();
  void LaunchUpdater();
  // The foundation tab's contour tools, as the buttons state them.
  ContourTools contour;
  void ToggleFaceCurve();
  void ToggleAddPoint();
  void ToggleDeletePoint();
  void RefineFaceEdge();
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
  void OnLensSizeSlider(NMHDR*, LRESULT* result);

  // Anchors from the view's control points; with an origin or a scale they are moved into that frame.
  void ComputeAnchorPoints(POINT anchors[kMakeupAnchorCount], int originX, int originY, double scale);
  // Template form: moves computed from the view's landmark brow, written into out.
  void ShapeBrowTemplateRight(POINT out[kBrowPointCount], BrowShape shape);
  void ShapeBrowTemplateLeft(POINT out[kBrowPointCount], BrowShape shape);
  // Polygon form: the same moves from the polygon's own points, in place.
  void ApplyBrowShapeRight(POINT polygon[kBrowPointCount], BrowShape shape);
  void ApplyBrowShapeLeft(POINT polygon[kBrowPointCount], BrowShape shape);

  // --- Masks and block copy. They keep no state: callable on any thread with bitmaps of the
  // caller's own. Bitmap results are new 32-bit ARGB bitmaps owned by the caller; inputs are
  // never deleted.
  // layer alpha × mask alpha / 255 in place; false (nothing changed) for differing sizes. True
  // when any alpha stays.
  static bool MultiplyAlphaByMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer);
  // Alpha 255 inside the region, 0 elsewhere; true when any pixel is inside.
  static bool MaskFromRegion(Gdiplus::Bitmap* bitmap, Gdiplus::Region* region);
  // Alpha 0 inside the region; true when something outside it is still visible.
  static bool ClearAlphaInRegion(Gdiplus::Bitmap* bitmap, Gdiplus::Region* region);
  // A copy of the layer, transparent wherever the mask has any alpha.
  static Gdiplus::Bitmap* SubtractMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer);
  // A copy of the layer taking the mask's alpha where the layer is transparent.
  static Gdiplus::Bitmap* UnionMask(Gdiplus::Bitmap* mask, Gdiplus::Bitmap* layer);
  // A copy of the base with the layer composed over it.
  static Gdiplus::Bitmap* AlphaOverComposite(Gdiplus::Bitmap* layer, Gdiplus::Bitmap* base);
  // A copy of the target with a block of the source written into it; null unless the block lies
  // wholly inside both.
  static Gdiplus::Bitmap* CopyBitmapBlock(Gdiplus::Bitmap* source, int sourceX, int sourceY, Gdiplus::Bitmap* target,
                                          int targetX, int targetY, int width, int height, BlockCopyMode mode);

  // --- Layer blending. The layer at (layerX, layerY) is blended into the base at (baseX, baseY)
  // over width × height, clipped to both. With blockOnly the result is the blended block alone,
  // else a copy of the whole base with the block's colour written where the base is opaque.
  // outRect (may be null) receives the clipped area in layer coordinates. Null when nothing of
  // the layer meets the base.
  static Gdiplus::Bitmap* BlendLayer(Gdiplus::Bitmap* layer, int layerX, int layerY, Gdiplus::Bitmap* base, int baseX,
                                     int baseY, int width, int height, BlendMode mode, bool blockOnly, RECT* outRect);

  // --- Coloured lenses (the view's lensLayer, eye boxes from its control points).
  // Re-blends both lens layers' images against the working photo.
  void BlendPupilLayers(BlendMode mode);
  // Rebuilds the working photo, then blends lenses into it: which 0 none, 1 left, 2 right, 3 both.
  void ApplyPupilLayersToPhoto(BlendMode mode, int which) override;

  // --- Foundation and powder (the view's foundationLayer, powderLayer and powderLayer2).
  void BuildFoundationRegion();
  // Level 1 heavy, 2 medium, any other light.
  void BuildFoundationLayer(int level);
  // Areas 1 to 7; 0 does nothing.
  void BuildPowderAreaRegion(int area);
  void ColorPowderArea(int area);
  int powderArea = 0;

  // --- Blush (the view's blushLayer).
  void BuildBlushLayerRight() override;
  void BuildBlushLayerLeft() override;
  // 0 single colour, 1 two-colour gradient: the blush panel's colour mode and dial and the colours
  // the colour bar offers.
  void SetBlushColorMode(int mode) override;
  // The blush controller (CBarLeftBlush.cpp): template n (0 to 10) on both cheeks; the panel's
  // shape button k; the panel's default gradient angle.
  void ApplyBlushTemplate(int n) override;
  void EditBlushShape(int k) override;
  void SetBlushDefaultAngle(int angle);
  // A new photo: every template's shape forgotten, the default angle from the new face.
  void ForgetBlushForNewPhoto();
  // Template 0's ellipse centres (the view moves them) and angles (the right one is 180 minus
  // the left one).
  POINT blushCenterLeft{0, 0}, blushCenterRight{0, 0};
  int blushAngleLeft = 0, blushAngleRight = 0;
  void RebuildBlushCheek(int side) override;
  void SetBlushShape(const std::vector<POINT>& left, const std::vector<POINT>& right) override;
  void FillBlushEditPanels(EditPanels& panels) const;
  void StoreBlushEditPanels(const EditPanels& panels);
  void FillBlushDragPanels(DragPanels& drag) const;
  // The blush tab's panel step: its folder, its first dial, shown; its brush tab opened again.
  void PrepareBlushPanel();
  void SetColorBarCount(int count) override;
  void HideColorBar() override;
  void DockColorBarOverBottom() override;

  // --- Lips (the view's lipLayer, lipLayer2, lipLinerLayer and lipHighlight). Kind 0 lip colour,
  // 1 liner, 2 lipstick, 3 lip colour after a point drag while a liner exists.
  void RenderLips(int kind);
  // The four pearl highlight files scaled to width x height into the lips panel.
  void LoadLipHighlights(int width, int height);
  LipMode lipMode = LipMode::Color;
  CChildDlgMouth* lipsPanel = nullptr;
  CChildDlgFullMakeup* presetPanel = nullptr;

  // --- Brows (the view's browLayer).
  void BuildBrowRegionRight();
  void BuildBrowRegionLeft();
  void CoverBrowRight();
  void CoverBrowLeft();
  // The image stays the caller's.
  void SetBrowLayerRight(Gdiplus::Bitmap* image);
  void SetBrowLayerLeft(Gdiplus::Bitmap* image);
  void DrawBrowRight();
  void DrawBrowLeft();
  // Changes the photo in place; it stays the caller's.
  void ShadeBrows(Gdiplus::Bitmap* photo);
  CChildDlgMeiMao* browPanel = nullptr;

  // --- Painting tabs and the double eyelid. FeatureKind: the current tab (1 hair dye, 4 eye
  // shadow, 8 lips, 9 blush pick the view's painted set).
  int currentFeature = 0;
  CChildDlgShuangYanPi* doubleEyelidPanel = nullptr;

  // --- Records and refreshes: strengths given to a feature's history records, a record chosen by
  // name, stored strengths applied again after a change, the lens and brow rebuilds, the colour
  // bar docked. The history list and the bottom bar are set when the bars are made.
  CChildDlgRecord* recordList = nullptr;
  CBarBottom* bottomBar = nullptr;
  // The material grid's lens blend mode, kept here until the bar holds that panel.
  BlendMode lensBlendMode = BlendMode::Normal;
  void SelectFeatureRecord(int code, double factor);
  void SelectRecordByName(CString name);
  void RefreshRecordStrength() override;
  void RefreshPupilLayers() override;
  void RebuildEyebrowLayers() override;
  void ShowColorBar();
  void OpenColorBar() override { ShowColorBar(); }
  void RefreshBlushStrength() override;
  // Which features have a layer now (the colour bar shows only for those).
  FeatureLayers CurrentLayers() const;

  // What the view and the panels read of the bar.
  int CurrentFeatureKind() const override { return currentFeature; }
  int BlushMode() const override { return blushPanel.colorMode; }
  bool BlushAngle(int& angle) const override;
  const LipOptions* LipsState() const override { return lipsPanel; }
  const BrowOptions* BrowState() const override { return browPanel; }
  const EyelidSettings* EyelidState() const override { return doubleEyelidPanel; }

  // What the view reads of the panels through the bar. Until the panels have windows the view's
  // defaults stand, except for what the panels the bar holds already know.
  void FillComposePanels(ComposePanels& panels) const override;
  void FillBrushSliders(BrushSliders& sliders) const override;
  bool LipsPaintRegionHas(POINT) const override { return false; }
  void FillEditPanels(EditPanels& panels) const override;
  void StoreEditPanels(const EditPanels& panels) override;
  void FillDragPanels(DragPanels& drag) override;
  bool ColorBarVisible() const override;
  void StopPresetSweep() override {}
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
  // Puts the row's stored strength on the history list's slider and lets its handler apply it.
  void ResendStrength(int row);
  DECLARE_MESSAGE_MAP()
};
