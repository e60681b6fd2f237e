/*
 * Runs the eyebrow panel: two tabs of brow pictures that share one grid, two removal-mode buttons,
 * and a slider that warps the brows in the photo itself. Opening a tab sets the tab number, loads
 * that tab's folder into the grid, places the items below it and then paints; placing reads the
 * tab number, so that comes first. A slider step goes from the notice to WarpBrows, which restores
 * the loaded photo, lets the engine stroke a copy of it, copies the result back and has the view
 * compose again.
 */
#include "kalyra/panels/CChildDlgMeiMao.h"

#include <cstring>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/PanelText.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"

namespace {

// Tops of the two tabs' grids. PlaceItems relies on their difference of 35, so change them
// together with it.
constexpr int kPictureTabTop = 40, kDrawnTabTop = 75;

FeaturePanelTraits EyebrowTraits() {
  FeaturePanelTraits t;
  t.featureKind = FeatureKind::Eyebrows;
  t.dialogId = kEyebrowPanelTemplate;
  t.tabCount = 2;
  t.drawnTabs = 2;
  t.contentHeight = 410;
  t.keyWord = L"MeiMao";
  t.numberPrefix = L"0701";
  t.reversed = true;
  t.tipWord = L"MeiMaoYi";
  t.tipNumbering = TipNumbering::MaterialNumber;
  t.symmetric = SymmetricFlag::Brows;
  t.symmetricOnEveryTab = true;
  return t;
}

// Whole rows only: 375 / 91 gives 4 rows, times two columns makes 8 slots. The height is fixed at
// 410 here, so tab 1 has 8 slots too although its content is 600 high.
int SlotsPerPage() { return 2 * ((410 - 35) / (6 + 85)); }

void SetHandCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_HAND)); }

}  // namespace

BEGIN_MESSAGE_MAP(CChildDlgMeiMao, CFeaturePanel)
  ON_NOTIFY(SliderChanging, kBrowTransparencySliderId, OnSliderTransparency)
  ON_NOTIFY(SliderChanging, kBrowBrushSizeSliderId, OnSliderBrushSize)
  ON_NOTIFY(SliderChanging, kBrowWarpSliderId, OnSliderBrowLift)
END_MESSAGE_MAP()

CChildDlgMeiMao::CChildDlgMeiMao(const ProgramContext& context, CWnd* parent) : CFeaturePanel(context, EyebrowTraits(), parent) {
  browWarpSlider.SetPos(0);
  // InitBrowEngine hands this brush to the engine at every warp step, so a changed value takes
  // effect with the next step.
  browBrush.radius = 15;
  browBrush.strength = 0.3;
  browBrush.mode = kLiquifyMove;
  browBrush.bilinear = 1;
  browBrush.supersample = 0;
  browBrush.supersampleThreshold = 2.0;
  browBrush.supersampleDepth = 2;
}

CChildDlgMeiMao::~CChildDlgMeiMao() = default;

void CChildDlgMeiMao::CreateSliders() {
  autoButton.SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1);
  manualButton.SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1);
  autoButton.text = Text(L"KYDlgMeiMaoBtnAuto");
  manualButton.text = Text(L"KYDlgMeiMaoBtnArtificial");
  autoButton.currentImage = autoButton.normalImage;
  manualButton.currentImage = manualButton.normalImage;
  // The brow toggle starts with its "off" look under the "switch on" text.
  ShowSymmetricLook(1);
  symmetricButton.currentImage = symmetricButton.normalImage;
  MakeSlider(browWarpSlider, kBrowWarpSliderId, {-5, 5, 0, 1, 0});
  MakeSlider(transparencySlider, kBrowTransparencySliderId, {0, 100, 30, 5, 1});
  MakeSlider(brushSizeSlider, kBrowBrushSizeSliderId, {2, 10, 6, 2, 1});
  if (browWarpSlider.m_hWnd) browWarpSlider.ShowWindow(SW_SHOW);
}

void CChildDlgMeiMao::LayOutContent(int cx, int cy) {
  (void)cx;
  (void)cy;
  // The two hidden sliders are never painted, so the places returned for them are dropped.
  // PlaceItems works from clientSize, not from the arguments.
  CRect unused;
  PlaceSlider(transparencySlider, 40, 130, 26, unused);
  PlaceSlider(brushSizeSlider, 40, 160, 26, unused);
  PlaceItems();
}

void CChildDlgMeiMao::PlaceItems() {
  // Centres a block 146 pixels wide: a client of 240 gives a left edge of 47.
  const int left = (clientSize.cx - 140 - 6) / 2;
  // The grid is laid out at tab 1's height first so that those slots can be recorded, then again
  // for tab 0 when that is open. It must end up holding the open tab's slots, because GridBottom
  // below is measured from them.
  grid.LayOutSlots(SlotsPerPage(), left, kDrawnTabTop);
  for (int j = 0; j < kMaxThumbnailSlots; ++j) drawnThumbnailRects[j] = grid.thumbnailRects[j];
  if (currentTab == 0) grid.LayOutSlots(SlotsPerPage(), left, kPictureTabTop);
  const int L = grid.GridBottom();
  const int cx = clientSize.cx;
  // The page buttons follow the grid's real bottom and so move with the tab, unlike the items
  // placed from y.
  upButton.rect = CRect(cx / 2 - 75, L + 10, cx / 2 - 75 + 55, L + 35);
  downButton.rect = CRect(cx / 2 + 20, L + 10, cx / 2 + 20 + 55, L + 35);
  // Tab 1's grid lies 35 pixels lower, so every item keeps its height on both tabs. The real
  // slider window and its painted picture share one place (a click on the picture reaches it).
  const int y = currentTab == 0 ? L : L - 35;
  PlaceSlider(browWarpSlider, 40, y + 100, 26, warpSliderPlace_);
  autoButton.rect = CRect(cx / 2 - 60, y + 140, cx / 2 + 60, y + 165);
  manualButton.rect = CRect(cx / 2 - 60, y + 175, cx / 2 + 60, y + 200);
  symmetricButton.rect = CRect(cx / 2 - 60, y + 210, cx / 2 + 60, y + 235);
}

int CChildDlgMeiMao::PictureIndex(const CString& materialNumber) {
  if (materialNumber.IsEmpty()) return -1;
  const CString folder = AppFolderPath + L"\\Shangzhuang\\Meibi";
  // A list of its own leaves the panel's grid alone, so the search also works while tab 1 is open.
  // It is filled with the panel's own sorting direction, and the result is a place in the whole
  // list, not on a page.
  MaterialGrid list;
  list.Fill(folder, thumbnails.Load(folder), NumberPrefixFor(folder), traits.reversed);
  for (size_t i = 0; i < list.materialNumbers.size(); ++i)
    if (list.materialNumbers[i] == materialNumber) return static_cast<int>(i);
  return -1;
}

void CChildDlgMeiMao::SelectTab(int tab) {
  // Any other number leaves the open tab as it is.
  if (tab != 0 && tab != 1) return;
  currentTab = tab;
  // There are two members of this name, one from each base class. Both must change before the
  // loading and placing below, or the frame and the brow renderer would disagree about the open
  // tab.
  CFeaturePanel::currentTab = tab;
  for (COwnDrawSliderCtrl* s : {&browWarpSlider, &brushSizeSlider, &transparencySlider}) ShowSlider(*s, false);
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (v) v->SetEditMode(EditMode::Idle);
  if (tab == 0) {
    LoadThumbnails(AppFolderPath + L"\\Shangzhuang\\Meibi", 0);
    contentHeight = 410;
  } else {
    LoadThumbnails(AppFolderPath + L"\\Shangzhuang\\Meibi\\compute_draw", 1);
    contentHeight = 600;
  }
  LayoutTabButtons();
  PlaceItems();
  // Shown again only after PlaceItems, so the slider appears at its new place. The other two stay
  // hidden.
  ShowSlider(browWarpSlider, true);
  OnPaint();
  // Drawn brows show only while their tab is open, so the view composes again.
  if (v && doc->workPhoto && tab == 1) {
    v->ComposeMakeupLayers();
    if (v->m_hWnd) v->Invalidate(FALSE);
  }
}

// Pressing the active mode's button returns to None, pressing the other one switches over: from
// Automatic, the manual button gives Manual, and a second press None. Both looks are derived from
// browMode, so at most one button is highlighted. Repainting is left to the caller.
void CChildDlgMeiMao::SelectBrowMode(int button) {
  const int automatic = static_cast<int>(BrowMode::Automatic), manual = static_cast<int>(BrowMode::Manual);
  if (button == 0)
    browMode = browMode == automatic ? static_cast<int>(BrowMode::None) : automatic;
  else if (button == 1)
    browMode = browMode == manual ? static_cast<int>(BrowMode::None) : manual;
  else
    return;
  autoButton.currentImage = browMode == automatic ? autoButton.highlightImage : autoButton.normalImage;
  manualButton.currentImage = browMode == manual ? manualButton.highlightImage : manualButton.normalImage;
}

CString CChildDlgMeiMao::TipKeyFor(int k) const {
  // Tab 1's tips go by place in the list, so a file added to its folder can shift them; tab 0's go
  // by material number.
  if (currentTab == 1) return grid.TipKey(L"MeiMaoEr", TipNumbering::ListPosition, k);
  return grid.TipKey(L"MeiMaoYi", TipNumbering::MaterialNumber, k);
}

// ---- Painting ------------------------------------------------------------------------------

void CChildDlgMeiMao::PaintTabContent(Gdiplus::Graphics& g, int tab) {
  if (tab == 1) {
    // The frame draws tab 0's grid; the drawn brows have their own below their button.
    PaintGrid(g, grid, mousePoint, !grid.materialNumbers.empty());
    for (const PanelButton* b : {&upButton, &downButton}) {
      DrawSkin(g, b->Contains(mousePoint) ? b->highlightImage : b->normalImage, b->rect);
      DrawCaption(g, b->text, context.pens.font12, context.pens.brushBlack, b->rect.left + 8, b->rect.top + 4);
    }
  }
  PaintSlider(g, browWarpSlider, warpSliderPlace_);
  // The caption starts at 10 and the slider at 40, which leaves room for just the first two
  // characters.
  DrawCaption(g, FirstCharacters(Text(L"KYDlgMeiMaoTip01"), 2), context.pens.font12, context.pens.brushBlack, 10, warpSliderPlace_.top);
  // These buttons show the chosen mode through currentImage, while the page buttons above pick
  // their look from the mouse position.
  for (const PanelButton* b : {&autoButton, &manualButton}) {
    DrawSkin(g, b->currentImage, b->rect);
    DrawCaption(g, b->text, context.pens.font12, context.pens.brushBlack, b->rect.left + 8, b->rect.top + 4);
  }
}

// ---- Mouse ---------------------------------------------------------------------------------

void CChildDlgMeiMao::OnMouseMove(UINT flags, CPoint p) {
  mousePoint = p;
  if (grid.SlotAt(p) >= 0 || autoButton.Contains(p) || manualButton.Contains(p) || symmetricButton.Contains(p))
    SetHandCursor();
  if (CrossedGridBorders()) OnPaint();
  // Stored after the border test, which needs the previous point as well as the new one.
  lastMousePoint = p;
  CDialog::OnMouseMove(flags, p);
}

// Both tabs have a grid, and either applies.
void CChildDlgMeiMao::ItemPressed(int k) {
  // A press does nothing while the host has another feature open.
  if (Host().CurrentFeature() == traits.featureKind) ApplyItem(k);
}

void CChildDlgMeiMao::OnLButtonUp(UINT flags, CPoint p) {
  if (const int tab = TabButtonAt(p); tab >= 0) SelectTab(tab);
  ReleaseOverGrid(p);
  for (int b = 0; b < 2; ++b) {
    if (!(b == 0 ? autoButton : manualButton).Contains(p)) continue;
    SelectBrowMode(b);
    OnPaint();
    Host().ShowHistoryPane();
  }
  if (symmetricButton.Contains(p)) ToggleSymmetric();
  tipShownByPress_ = false;
  CDialog::OnLButtonUp(flags, p);
}

// ---- The brow warp -------------------------------------------------------------------------

bool CChildDlgMeiMao::InitBrowEngine() {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  Gdiplus::Bitmap* photo = v ? doc->workPhoto.get() : nullptr;
  // Released before the photo is looked for, so a failed start leaves no pixels of an earlier
  // photo in the engine.
  browEngine.Release();
  if (!photo) return false;
  const int w = static_cast<int>(photo->GetWidth()), h = static_cast<int>(photo->GetHeight());
  if (w <= 0 || h <= 0) return false;
  // Four bytes a pixel, widened before multiplying: 30000 by 20000 pixels need 2,400,000,000
  // bytes, more than an int holds.
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  auto* source = new std::uint8_t[bytes];
  auto* destination = new std::uint8_t[bytes];
  std::memcpy(source, photo->PixelBytes(), bytes);
  // The destination starts as the full photo, because WarpBrows copies all of it back, including
  // pixels that no stroke touched.
  std::memcpy(destination, source, bytes);
  browEngine.Init(w, h, 4, source, destination);
  browEngine.SetBrush(browBrush);
  return true;
}

void CChildDlgMeiMao::RunBrowEngine(int fromX, int fromY, int toX, int toY) {
  // Stroke takes the end point first, so the pairs change places here.
  browEngine.Stroke(toX, toY, fromX, fromY);
}

void CChildDlgMeiMao::WarpBrows(int v) {
  CKalyraView* view = View();
  MakeupDocument* doc = Document();
  // The view is tested before doc is used. An image in the first brow layer blocks the warp.
  if (!view || !doc->workPhoto || doc->browLayer[0].image) return;
  // Cloned before anything changes: if the copy fails, the working photo and the history pane stay
  // as they were.
  std::unique_ptr<Gdiplus::Bitmap> loaded(CloneWholeBitmap(doc->originalPhoto));
  if (!loaded) return;
  Host().ShowHistoryPane();
  // Every step starts again from the photo as loaded, so the result depends only on v.
  doc->workPhoto = std::move(loaded);
  // Must follow the replacement above, since the engine copies whatever workPhoto holds at this
  // moment.
  if (!InitBrowEngine()) return;
  for (int first : {landmark::kLeftBrow, landmark::kRightBrow}) {
    // Each pair holds two outline points of one brow, and m is the height halfway between them.
    // Two pairs on two brows with two strokes each make eight strokes.
    for (const auto& [a, b] : {std::pair{1, 7}, std::pair{3, 5}}) {
      const POINT p = doc->landmarks[static_cast<size_t>(first + a)];
      const POINT q = doc->landmarks[static_cast<size_t>(first + b)];
      const int x = p.x, m = (p.y + q.y) / 2;
      // With y values 100 and 110, m is 105. For v = 3 the strokes run from 105 out to 99 and to
      // 111; for v = -3 they run from 111 and from 99 in to 105. At v = 0 start and end are the
      // same point.
      if (v > 0) {
        RunBrowEngine(x, m, x, m - 2 * v);
        RunBrowEngine(x, m, x, m + 2 * v);
      } else {
        RunBrowEngine(x, m - 2 * v, x, m);
        RunBrowEngine(x, m + 2 * v, x, m);
      }
    }
  }
  // The strokes add up in the engine's destination: one copy after the last gives the same photo
  // as a copy after each.
  const size_t bytes = static_cast<size_t>(browEngine.Width()) * static_cast<size_t>(browEngine.Height()) * 4;
  if (browEngine.Destination() && bytes > 0) std::memcpy(doc->workPhoto->PixelBytes(), browEngine.Destination(), bytes);
  doc->FollowWorkPhoto();
  // Lenses blended later start from the warped photo.
  ReplaceBitmap(doc->workPhotoCopy, CloneWholeBitmap(doc->workPhoto));
  // The pupil layers are refreshed after workPhotoCopy is renewed and before composing, so that
  // the composed view includes them.
  Host().RefreshPupilLayers();
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(FALSE);
}

void CChildDlgMeiMao::OnSliderBrowLift(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  // The position is read from the slider itself, so the notice's header is not needed.
  WarpBrows(browWarpSlider.GetPos());
}
