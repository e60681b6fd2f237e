// The left bar: a window with the feature tabs, the panels it shows and the feature controllers
// behind them. What the view, the panels and the controllers ask of it is answered by its three
// sides (LeftBarSides.h).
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
#include "kalyra/bars/LeftBarSides.h"
#include "kalyra/bars/LeftBarWindowState.h"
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
struct Edition;

class CBarLeft : public CDialogBar {
 public:
  explicit CBarLeft(const ProgramContext& context);
  ~CBarLeft() override;

  // The skin, the texts and the program folder the bar and the dialogs it opens paint and speak with.
  const ProgramContext& context;

  // --- The bar as a window: its controls, the pointer, its size and what the tabs set.
  LeftBarWindowState window;
  // FeatureKind of the current tab (1 hair dye, 4 eye shadow, 8 lips, 9 blush pick the view's
  // painted set).
  int currentFeature = 0;

  // --- Links set when the bars are made; each may stay null, and what needs it is skipped.
  // The main window's view the features build into.
  CKalyraView* kalyraView = nullptr;
  // The main window: its tip, mask and prompts.
  CMainFrame* mainFrame = nullptr;
  ColorBarLink* colorBar = nullptr;
  CChildDlgRecord* recordList = nullptr;
  CBarBottom* bottomBar = nullptr;
  // The bottom bar's zoom slider, which the wheel moves.
  COwnDrawSliderCtrl* zoomSlider = nullptr;
  // The name prompt and the preset panel's share of a save (null: nothing is saved).
  const PresetSaveHooks* presetSave = nullptr;
  // Ends the program once the outside updater was started; tests replace it.
  std::function<void()> endProgram;

  // --- What the view (CKalyraView::panelLink, CMainFrame::barLeft), the panels and the
  // controllers ask of the bar.
  LeftBarViewSide viewSide{*this};
  LeftBarPanelHost panelHost{*this};
  LeftBarControllerHost controllerHost{*this};

  // --- The feature panels: child windows of the bar made with it, one shown at a time.
  LeftBarPanels panelSet{context};
  CChildDlgFullMakeup* presetPanel = &panelSet.fullMakeupPanel;
  // The tab's panel prepared (its material folder, its toggles) and shown; every tab switch
  // stops the double-eyelid tip and the hair panel's curve editing first.
  void PreparePanel(int t);

  // --- The feature controllers. Each holds its tab's state and steps under the names callers use
  // (lenses.ApplyPupilTemplate, brows.BuildBrowRegionRight, lips.RenderLips, ...).
  // Eye shadow, and the colour bar as its panel sees it.
  EyeShadowColorLink eyeShadowColors{*this};
  EyeShadowController eyeShadow{BarLinks{kalyraView, colorBar, recordList, bottomBar}, panelSet.eyeShadowPanel,
                                controllerHost};
  // Coloured lenses: the view's lensLayer, eye boxes from its control points.
  LensController lenses{BarLinks{kalyraView, colorBar, recordList, bottomBar}, context, panelSet.stylePanel,
                        window.lensSizeSlider, controllerHost};
  // Eyeliner and eyelashes.
  LinerLashController linerLash{BarLinks{kalyraView, colorBar, recordList, bottomBar}, context, panelSet.eyelinerPanel,
                                panelSet.eyelashPanel, controllerHost};
  // Foundation and powder: the view's foundationLayer, powderLayer and powderLayer2.
  FoundationController foundation{BarLinks{kalyraView, colorBar, recordList, bottomBar}, context, controllerHost};
  // Blush: the view's blushLayer.
  BlushController blush{BarLinks{kalyraView, colorBar, recordList, bottomBar}, panelSet.blushPanel, controllerHost};
  // Lips: the view's lipLayer, lipLayer2, lipLinerLayer and lipHighlight; lipMode is the sub-tab.
  LipMode lipMode = LipMode::Color;
  LipController lips{BarLinks{kalyraView, colorBar, recordList, bottomBar}, panelSet.lipsPanel, lipMode, presetPanel,
                     controllerHost};
  // Brows: the view's browLayer. The eyebrow panel the brows read is the bar's own unless
  // replaced (brows.browPanel).
  BrowController brows{BarLinks{kalyraView, colorBar, recordList, bottomBar}, context, &panelSet.eyebrowPanel,
                       presetPanel, controllerHost};
  // The double eyelid's and the hair dye's: what the view's editing exchanges with their panels.
  // The eyelid points go to eyelid.eyelidPanel, the bar's own unless replaced.
  EyelidController eyelid{&panelSet.eyelidPanel};
  HairController hair{panelSet.hairPanel, controllerHost};

  // The skin sizes the layout reads, and the layout for the current client and tab (at the tools'
  // own height and beside the scroll strip when the client is shorter; see LeftBarScroll).
  LeftBarSkinSizes SkinSizes() const;
  LeftBarLayout Layout() const;
  // A point of the client area where the tools are laid out, and back.
  CPoint ToTools(CPoint client) const { return CPoint(client.x, client.y + window.scroll.offset); }
  CRect ToClient(const CRect& tools) const;
  // Scrolls the tools (kept within the range): the panels and the lens slider move, all repaint.
  void ScrollTools(int offset);
  void SelectFeatureTab(int feature);
  void SelectFoundationMode(int mode);
  void SelectLipMode(int mode);
  void SelectLensSide(int side);
  // The Manage action: the user preset manager over the full-makeup panel (not while the preset
  // worker renders, as the panel's lists are then incomplete).
  void ShowPresetManager();
  // The Save action: the history list's makeup as a new user full-makeup preset.
  void SaveFullMakeup();
  // The Update action: the outside updater in the program folder is started and the program ends,
  // after the close's question about unsaved makeup; a missing updater is reported and nothing
  // ends.
  void LaunchUpdater();
  // The installed edition (set by the program; null: one that may update).
  const Edition* edition = nullptr;
  // The foundation tab's contour tools, as the buttons state them.
  ContourTools contour;
  void ToggleFaceCurve();
  void ToggleAddPoint();
  void ToggleDeletePoint();
  void RefineFaceEdge();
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
  BOOL OnMouseWheel(UINT flags, short delta, CPoint p);
  void OnLensSizeSlider(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    lenses.FollowSizeSlider();
  }

  // Anchors from the view's control points; with an origin or a scale they are moved into that frame.
  void ComputeAnchorPoints(POINT anchors[kMakeupAnchorCount], int originX, int originY, double scale);

 private:
  void ApplyTabButtons();
  // The panels and the lens slider placed for the client size and the scroll.
  void PlaceChildren();
  // A press on the scroll strip: the thumb starts a drag, elsewhere a page is scrolled; false
  // off the strip.
  bool PressOnStrip(CPoint client);
  DECLARE_MESSAGE_MAP()
};
