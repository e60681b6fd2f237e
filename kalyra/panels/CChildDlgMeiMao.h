// The eyebrow panel: brow template pictures (tab 0) and drawn-brow shapes (tab 1), each in its own
// grid, a warp slider that lifts or lowers the photo's own brows, the automatic and manual brow
// removal buttons and the symmetric-brows toggle. It also keeps what the brow renderer reads and
// writes (BrowOptions): the tab, the removal mode, the covered flags and the kept brow points.
#pragma once
#include "foundation/imaging/Liquify.h"
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/renderer/BrowLayers.h"

inline constexpr UINT kEyebrowPanelTemplate = 152;
inline constexpr int kBrowTransparencySliderId = 3025;
inline constexpr int kBrowBrushSizeSliderId = 3026;
inline constexpr int kBrowWarpSliderId = 3027;

// BrowOptions::browMode values.
enum class BrowMode : int { None = 0, Automatic = 1, Manual = 2 };

class CChildDlgMeiMao : public CFeaturePanel, public BrowOptions {
 public:
  explicit CChildDlgMeiMao(const ProgramContext& context, CWnd* parent = nullptr);
  ~CChildDlgMeiMao() override;

  // The tab the renderer, the view and the controllers read; SelectTab keeps the frame's own
  // copy in step.
  using BrowOptions::currentTab;

  // Tab 1's slots, 35 pixels below tab 0's; the grid holds the open tab's.
  CRect drawnThumbnailRects[kMaxThumbnailSlots];
  PanelButton autoButton, manualButton;
  COwnDrawSliderCtrl browWarpSlider;
  COwnDrawSliderCtrl transparencySlider, brushSizeSlider;  // created hidden, never shown
  LiquifyEngine browEngine;
  LiquifyBrush browBrush;

  // Opens tab 0 (brow pictures) or 1 (drawn brows) and lists its folder.
  void SelectTab(int tab);
  // The place of a brow picture in tab 0's list, found by its material number; -1 when none.
  int PictureIndex(const CString& materialNumber);
  // 0 the automatic button, 1 the manual button: each switches its mode on, or off when it is on.
  void SelectBrowMode(int button);
  // The engine over a copy of the view's working photo; false without a photo.
  bool InitBrowEngine();
  // One stroke of the engine from one point to the other.
  void RunBrowEngine(int fromX, int fromY, int toX, int toY);
  // The warp slider's step: the loaded photo's brows pushed apart (v > 0) or together (v < 0)
  // around their middle lines; nothing while brow templates are applied or without a photo.
  void WarpBrows(int v);

  void OnSliderBrowLift(NMHDR* header, LRESULT* result);
  void OnSliderTransparency(NMHDR*, LRESULT*) {}
  void OnSliderBrushSize(NMHDR*, LRESULT*) {}

  void OnMouseMove(UINT flags, CPoint p) override;
  void OnLButtonUp(UINT flags, CPoint p) override;
  CString TipKeyFor(int k) const override;

 protected:
  void CreateSliders() override;
  void LayOutContent(int cx, int cy) override;
  void PaintTabContent(Gdiplus::Graphics& g, int tab) override;
  void ItemPressed(int k) override;

 private:
  // The open tab's slots in the grid, and the items below them.
  void PlaceItems();
  CRect warpSliderPlace_;
  DECLARE_MESSAGE_MAP()
};
