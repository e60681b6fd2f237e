// The frame every feature panel of the left bar is built on: a column of tab buttons, below the
// open tab a grid of material thumbnails in pages with previous and next buttons, the panel's own
// sliders and options, and on the eye, brow and blush panels a symmetric-editing toggle.
// Everything but the sliders is painted by the panel into one off-screen picture and hit-tested
// by its own mouse handlers. A panel reaches the bars above it only through its host.
#pragma once
#include <optional>
#include <vector>

#include "kalyra/panels/MaterialGrid.h"
#include "kalyra/panels/ThumbnailCache.h"
#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/MakeupVocabulary.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/PanelButton.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/mfc/Afx.h"

class CKalyraView;
class ColorBarLink;
struct PaintedLayerSet;
class MakeupDocument;

// What a panel asks of the left bar and the bars beside it; the left bar implements it and gives
// it to each panel it makes. The defaults do nothing, except that the current feature is the left
// bar's.
class FeaturePanelHost {
 public:
  virtual ~FeaturePanelHost() = default;
  // The right bar's history pane forward and its timer re-armed.
  virtual void ShowHistoryPane() {}
  // The main window's view the panel works on (null: none).
  virtual CKalyraView* HostView() const { return nullptr; }
  // The colour bar (null: none; its colours then read as black).
  virtual const ColorBarLink* ColorBar() const { return nullptr; }
  // The left bar's current FeatureKind (-1 without a left bar).
  virtual std::optional<FeatureKind> CurrentFeature() const;  // none without a left bar
  // The feature's apply controller with the chosen material: the template path and its index in
  // the panel's list (eyeliner, eyelashes and the other template features; the foundation
  // controller takes the index only).
  virtual void ApplyTemplate(FeatureKind featureKind, const CString& path, int index) {}
  // The left bar's foundation mode (0 liquid, 1 powder).
  virtual int FoundationModeNow() const { return 0; }
  // The colour bar's "colour applied" flag cleared, so a new lens keeps its own colours.
  virtual void ClearColorApplied() {}
  // Rebuilds the working photo and blends the lenses into it (which: 0 none, 1 left, 2 right, 3 both).
  virtual void ApplyPupilLayersToPhoto(BlendMode mode, int which) {}
  // The lens records' strengths sent again and the lenses blended into the working photo anew.
  virtual void RefreshPupilLayers() {}
  // The lens layers drawn again and blended in the mode (the view composes them over the photo).
  virtual void RedrawLenses(BlendMode mode) {}
  // The tip popup, shown with its pointer at a client point of the panel, and hidden.
  virtual void ShowTip(CWnd& panel, const CString& text, POINT clientPoint);
  virtual void HideTip();
};

enum class SymmetricFlag { None, Eyes, Brows, Blush };

// How one member of the family differs from the frame.
struct FeaturePanelTraits {
  FeatureKind featureKind = FeatureKind::FullMakeup;
  UINT dialogId = 0;
  int tabCount = 1;                        // tabs laid out
  int drawnTabs = 1;                       // tabs drawn and hit-tested (the eyelash panel lays out two, draws one)
  int contentHeight = 440;                 // room of the open tab below its button
  const wchar_t* keyWord = L"";            // "JieMao": captions "KYDlgJieMaoBtn01", "KYDlgJieMaoBtnUp" ...
  const wchar_t* numberPrefix = nullptr;   // "0701"; null: the materials are not numbered
  bool reversed = true;                    // the list shows last file first
  const wchar_t* tipWord = L"";            // "JieMao": tips "KYPopOutTipWndJieMao" + two digits
  TipNumbering tipNumbering = TipNumbering::MaterialNumber;
  SymmetricFlag symmetric = SymmetricFlag::None;
  bool symmetricOnEveryTab = false;        // the eyeliner's toggle works on any tab
  bool plainTemplate = true;               // dialogId an empty child of 186 x 400 dialog units, registered once
};

inline constexpr int kMaxPanelTabs = 3;

// A panel's dialog template: a child window of cx x cy dialog units without controls, registered once.
void RegisterChildPanelTemplate(UINT id, short cx, short cy);

// A panel slider's range, its default position, the step of its arrows and how its value is labelled.
struct SliderSettings {
  int minimum = 0, maximum = 100, position = 0, step = 1, labelMode = 0;
};

class CFeaturePanel : public CDialog {
 public:
  CFeaturePanel(const ProgramContext& context, const FeaturePanelTraits& traits, CWnd* parent = nullptr);
  ~CFeaturePanel() override;

  // The skin, the texts and the program folder the panel paints and speaks with.
  const ProgramContext& context;

  const FeaturePanelTraits traits;
  FeaturePanelHost* host = nullptr;  // null: a do-nothing host with the main frame's tip
  CKalyraView* view = nullptr;       // null: the host's view

  COLORREF backgroundColor = 0xFFFFFF;
  CBrush backgroundBrush;
  struct {
    int cx = 0, cy = 0;
  } clientSize;
  CPoint mousePoint, lastMousePoint;
  PanelButton tabButtons[kMaxPanelTabs];
  int firstTab = 0, tabCount = 1, currentTab = 0, contentHeight = 0;
  MaterialGrid grid;  // thumbnailsPerPage, pages, slots, selection and the material list
  int materialKind = 1;
  PanelButton upButton, downButton;
  PanelButton symmetricButton;
  // The folders' thumbnails, decoded once per file.
  ThumbnailCache thumbnails;

  BOOL OnInitDialog() override;
  void LayoutTabButtons();
  // The material list from the folder, numbered, reversed as the panel wants, page 0; repaints.
  virtual void LoadThumbnails(const CString& folder, int kind);
  virtual void ShowNextPage();
  virtual void ShowPreviousPage();
  // The view's symmetric flag flipped, with the toggle's text and look; repaints.
  void ToggleSymmetric();
  // The toggle's text and look for a flag value (the left bar sets them when it shows the panel).
  void ShowSymmetricLook(int flag);

  // The whole panel as it is painted, client size; what OnPaint copies to the window.
  void PaintPanel(Gdiplus::Graphics& g);
  // The grid of one page (thumbnails, selection, info icons, numbers, slot frames) on any surface.
  void PaintGrid(Gdiplus::Graphics& g, const MaterialGrid& grid, POINT mouse, bool numbers) const;

  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnPaint();
  virtual void OnLButtonDown(UINT flags, CPoint p);
  virtual void OnLButtonUp(UINT flags, CPoint p);
  virtual void OnMouseMove(UINT flags, CPoint p);
  virtual BOOL OnEraseBkgnd(CDC* dc);

  // The host in use and the view in use (null without a main window).
  FeaturePanelHost& Host() const;
  CKalyraView* View() const;
  // The makeup document of the view in use (null without one).
  MakeupDocument* Document() const;
  // Leaves the temporary whole-photo view (edit mode 50) when it shows.
  void LeaveWholePhotoView();
  // The text of a language key.
  CString Text(const CString& key) const;
  // The size of the info icon ("tip_icon.png").
  SIZE InfoIconSize() const;
  // The language key of item k's tip (empty where the panel shows none).
  virtual CString TipKeyFor(int k) const;
  // Every layer of the set painted so far again from its untouched copy at factor times its alpha,
  // so that steps do not add up; a layer without a copy stays as it is.
  static void FadePaintedLayers(PaintedLayerSet& set, double factor);

 protected:
  // A slider of the panel's own, made the frame's way with the window, before CreateSliders: its
  // range and position hold from now on, so the renderer and the handlers read the defaults before
  // the window exists and positions set early are clamped already.
  void AddSlider(COwnDrawSliderCtrl& slider, int id, const SliderSettings& settings);
  // The panel's other sliders and controls (OnInitDialog's last step).
  virtual void CreateSliders() {}
  // Places the panel's own controls below upButton's bottom (OnSize's last step).
  virtual void LayOutContent(int cx, int cy) {}
  // Draws the open tab's own content (sliders, labels, buttons); tab 0 has the grid already.
  virtual void PaintTabContent(Gdiplus::Graphics& g, int tab) {}
  // A press on the panel's own buttons, after the photo test and before the grid test.
  virtual void OwnButtonDown(POINT p) {}
  // The eyeliner panel opens tabs on a release over their buttons.
  virtual void TabButtonUp(POINT p) {}
  // Whether the pointer over p shows the hand besides the slots and the toggle.
  virtual bool OwnHandCursor(POINT p) const { return false; }
  // The material number prefix for a folder (the eye-shadow panel's depends on the folder; decide
  // with MaterialPartHas so the program folder's own path plays no part).
  virtual const wchar_t* NumberPrefixFor(const CString& folder) const { return traits.numberPrefix; }
  // A thumbnail click with the panel's feature current: the apply controller.
  virtual void ApplyItem(int k);
  // A press on item k of the grid: applied with the panel's feature current on tab 0.
  virtual void ItemPressed(int k);
  // The start of every press: no tip, no whole-photo view. False without a photo: the press ends.
  bool StartPress();
  // A press on the grid: an info icon shows its tip (true: the press ends there and its release
  // selects nothing); an item brings the history pane forward and goes to ItemPressed.
  bool PressOnGrid();
  // Draws a slider's current look at its place.
  static void PaintSlider(Gdiplus::Graphics& g, const COwnDrawSliderCtrl& slider, const CRect& place);
  // Creates a slider the frame's way: images "non2", "non1", "non3", range, default, step; hidden.
  void MakeSlider(COwnDrawSliderCtrl& slider, int id, const SliderSettings& settings);
  // Moves a slider to (x, y) with the width of "non2.png" less `widthCut` and re-renders it.
  void PlaceSlider(COwnDrawSliderCtrl& slider, int x, int y, int widthCut, CRect& place);
  // Shows a made slider with its picture rendered anew, or hides it; nothing before the window exists.
  static void ShowSlider(COwnDrawSliderCtrl& slider, bool shown);
  // The drawn tab whose button holds p, or -1.
  int TabButtonAt(POINT p) const;
  // A release over a slot selects it, over a page button turns the page.
  void ReleaseOverGrid(POINT p);
  // Whether the pointer crossed the border of a slot or a page button since its last move, so
  // that their hover looks change.
  bool CrossedGridBorders() const;
  // A painting tab's transparency slider: the set's layers faded to percent, the brush painting
  // again (eraseMode 0) over the composed view. Nothing without a photo or anything painted.
  void FadePaintedTab(PaintedLayerSet MakeupDocument::*set, int percent, int& eraseMode);

  // The press that showed a tip does not also select on its release.
  bool tipShownByPress_ = false;

  DECLARE_MESSAGE_MAP()

 private:
  struct OwnSlider {
    COwnDrawSliderCtrl* slider;
    int id, step, labelMode;
  };
  std::vector<OwnSlider> ownSliders_;
};
