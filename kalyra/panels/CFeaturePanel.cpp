/*
 * Runs a left-bar panel that draws itself: apart from the sliders there are no child controls,
 * only rectangles. OnSize computes those rectangles, PaintPanel draws from them and the mouse
 * handlers test against them, so nothing can be hit before a size has arrived. A press works on
 * mousePoint, which OnMouseMove stored, and applies a material; the release works on its own point
 * and moves the selection frame or turns the page. Changes of state end in a direct call of
 * OnPaint rather than an invalidation. View, document and host are looked up at each use, because
 * a panel may exist without them.
 */
#include "kalyra/panels/CFeaturePanel.h"

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"

namespace {

// Eyes has no case of its own and takes the default branch, so a flag added without a case would
// show the eye wording.
const wchar_t* SymmetricText(SymmetricFlag kind, bool on) {
  switch (kind) {
    case SymmetricFlag::Brows:
      return on ? L"对称调节眉形--开启" : L"对称调节眉形--关闭";
    case SymmetricFlag::Blush:
      return on ? L"对称调节腮红--开启" : L"对称调节腮红--关闭";
    default:
      return on ? L"对称调节眼形--开启" : L"对称调节眼形--关闭";
  }
}

// Made at the first call and shared by all panels whose host is null; FeaturePanelHost keeps no
// data, so sharing one object mixes nothing up.
FeaturePanelHost& DefaultHost() {
  static FeaturePanelHost host;
  return host;
}

void SetHandCursor() { ::SetCursor(::LoadCursor(nullptr, IDC_HAND)); }

}  // namespace

// ---- Host defaults -------------------------------------------------------------------------

std::optional<FeatureKind> FeaturePanelHost::CurrentFeature() const {
  const LeftBarLink* bar = GetLeftBar();
  if (!bar) return std::nullopt;
  return bar->CurrentFeatureKind();
}

void FeaturePanelHost::ShowTip(CWnd&, const CString&, POINT) {}

void FeaturePanelHost::HideTip() {}

// ---- The panel -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFeaturePanel, CDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFeaturePanel::CFeaturePanel(const ProgramContext& context, const FeaturePanelTraits& t, CWnd* parent)
    : CDialog(t.dialogId, parent), context(context), traits(t), tabCount(t.tabCount), contentHeight(t.contentHeight) {
  // The brush keeps the colour that backgroundColor has at this moment. A later change of the
  // field reaches sliders made afterwards, but not this brush, which OnEraseBkgnd fills with.
  backgroundBrush.CreateSolidBrush(backgroundColor);
  // Has to happen before the window is created, since the dialog is looked up by this id then.
  if (traits.plainTemplate) RegisterChildPanelTemplate(traits.dialogId, 186, 400);
}

CFeaturePanel::~CFeaturePanel() = default;

FeaturePanelHost& CFeaturePanel::Host() const { return host ? *host : DefaultHost(); }

CKalyraView* CFeaturePanel::View() const { return view ? view : Host().HostView(); }

// Null exactly when View() is null, which is why callers that have tested the view use the
// document without a second test.
MakeupDocument* CFeaturePanel::Document() const {
  CKalyraView* v = View();
  return v ? &v->Document() : nullptr;
}

void CFeaturePanel::LeaveWholePhotoView() {
  CKalyraView* v = View();
  if (v) v->LeaveWholePhoto();
}

CString CFeaturePanel::Text(const CString& key) const { return context.Text(key); }

SIZE CFeaturePanel::InfoIconSize() const { return SIZE{SkinWidth(context.images.tip_icon), SkinHeight(context.images.tip_icon)}; }

BOOL CFeaturePanel::OnInitDialog() {
  CDialog::OnInitDialog();
  const CString stem = CString(L"KYDlg") + traits.keyWord;
  for (int i = 0; i < tabCount && i < kMaxPanelTabs; ++i) {
    CString key;
    // Keys count tabs from 1 and pad to two digits: with the key word "JieMao", i = 1 asks for
    // "KYDlgJieMaoBtn02".
    key.Format(L"%sBtn%.2d", stem.GetString(), i + 1);
    tabButtons[i].text = Text(key);
  }
  upButton.SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1);
  downButton.SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1);
  upButton.text = Text(stem + L"BtnUp");
  downButton.text = Text(stem + L"BtnDown");
  if (traits.symmetric != SymmetricFlag::None) {
    symmetricButton.SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1);
    ShowSymmetricLook(1);  // the "on" look whatever the flag, till the left bar shows the panel
  }
  // Range and position are read back from the control itself, where AddSlider put them, so a
  // position set between AddSlider and the creation of the window is kept. Only step and label
  // mode come from the stored record.
  for (const OwnSlider& s : ownSliders_)
    MakeSlider(*s.slider, s.id, {s.slider->GetRangeMin(), s.slider->GetRangeMax(), s.slider->GetPos(), s.step, s.labelMode});
  CreateSliders();
  return TRUE;
}

// Goes by drawnTabs, not tabCount: a tab that is laid out but not drawn has a rectangle, yet
// cannot be hit.
int CFeaturePanel::TabButtonAt(POINT p) const {
  for (int i = firstTab; i < firstTab + traits.drawnTabs && i < kMaxPanelTabs; ++i)
    if (tabButtons[i].Contains(p)) return i;
  return -1;
}

void CFeaturePanel::LayoutTabButtons() {
  for (int i = firstTab; i < firstTab + tabCount && i < kMaxPanelTabs; ++i) {
    // Tabs stand 31 apart, and those after the open one are pushed down by its content. With
    // firstTab 0, tab 0 open and contentHeight 440, tab 0 starts at 5 and tab 1 at 5 + 31 + 440 =
    // 476; with tab 1 open, tab 1 starts at 36.
    const int top = 5 + 31 * (i - firstTab) + (i > currentTab ? contentHeight : 0);
    tabButtons[i].rect = CRect(5, top, 5 + clientSize.cx - 10, top + 28);
  }
}

void CFeaturePanel::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  clientSize.cx = cx;
  clientSize.cy = cy;
  LayoutTabButtons();
  // In whole numbers 375 / 91 is 4, so the first argument is 8 at any panel size. Only the second
  // follows the width: at cx 280 it is (280 - 146) / 2 = 67.
  grid.LayOutSlots(2 * ((410 - 35) / (6 + 85)), (cx - 140 - 6) / 2, 40);
  // The page buttons hang below the grid, so LayOutSlots has to run before this, and LayOutContent
  // after the buttons because panels place their own controls under them.
  const int top = grid.GridBottom() + 10;
  upButton.rect = CRect(cx / 2 - 75, top, cx / 2 - 75 + 55, top + 25);
  downButton.rect = CRect(cx / 2 + 20, top, cx / 2 + 20 + 55, top + 25);
  symmetricButton.rect = CRect(cx / 2 - 60, cy - 40, cx / 2 + 60, cy - 15);
  LayOutContent(cx, cy);
}

void RegisterChildPanelTemplate(UINT id, short cx, short cy) {
  platform::win::DialogTemplate t;
  t.style = WS_CHILD;
  t.cx = cx;
  t.cy = cy;
  platform::win::RegisterDialogTemplateOnce(id, std::move(t));
}

void CFeaturePanel::LoadThumbnails(const CString& folder, int kind) {
  materialKind = kind;
  grid.Fill(folder, thumbnails.Load(folder), NumberPrefixFor(folder), traits.reversed);
  // Does nothing yet if the window has not been made; the list is then simply ready for the first
  // real paint.
  OnPaint();
}

void CFeaturePanel::ShowNextPage() {
  LeaveWholePhotoView();
  if (grid.NextPage()) OnPaint();
}

void CFeaturePanel::ShowPreviousPage() {
  LeaveWholePhotoView();
  if (grid.PreviousPage()) OnPaint();
}

namespace {
// Which of the view's mirror switches a panel's button sets, if any.
std::optional<CKalyraView::MirrorPair> MirrorPairOf(SymmetricFlag flag) {
  switch (flag) {
    case SymmetricFlag::Eyes:
      return CKalyraView::MirrorPair::Eyes;
    case SymmetricFlag::Brows:
      return CKalyraView::MirrorPair::Brows;
    case SymmetricFlag::Blush:
      return CKalyraView::MirrorPair::Blush;
    default:
      return std::nullopt;
  }
}
}  // namespace

// Only the value 1 counts as on, and the on look borrows the button's highlight picture. Nothing
// is repainted here; that is left to the caller.
void CFeaturePanel::ShowSymmetricLook(int flag) {
  symmetricButton.text = SymmetricText(traits.symmetric, flag == 1);
  symmetricButton.currentImage = flag == 1 ? symmetricButton.highlightImage : symmetricButton.normalImage;
}

void CFeaturePanel::ToggleSymmetric() {
  Host().ShowHistoryPane();
  CKalyraView* v = View();
  const std::optional<CKalyraView::MirrorPair> pair = MirrorPairOf(traits.symmetric);
  const bool held = v && pair;
  // Reads as (held and mirrored) ? 0 : 1. A switch at 1 goes to 0 and any other value to 1;
  // without a view the button takes the on look and nothing is stored.
  const int now = held && v->Mirrored(*pair) == 1 ? 0 : 1;
  if (held) v->SetMirrored(*pair, now);
  ShowSymmetricLook(now);
  OnPaint();
}

// ---- Painting ------------------------------------------------------------------------------

void CFeaturePanel::PaintGrid(Gdiplus::Graphics& g, const MaterialGrid& grid, POINT mouse, bool numbers) const {
  const int n = grid.Count();
  for (int j = 0; j < grid.thumbnailsPerPage; ++j) {
    const int k = grid.ItemInSlot(j);
    // Filled slots come first, so the first empty one ends the page.
    if (k < 0) break;
    const CRect& slot = grid.thumbnailRects[j];
    // A material with a null thumbnail loses its picture, info icon and number, but still gets the
    // slot frame and hover colour below.
    if (Gdiplus::Bitmap* image = grid.thumbnailImages[static_cast<size_t>(k)]) {
      // This rectangle is relative to the slot's corner, hence the sums in the next call.
      const CRect& fit = grid.thumbnailImageRects[static_cast<size_t>(k)];
      g.DrawImage(image, slot.left + fit.left, slot.top + fit.top, fit.Width(), fit.Height());
      if (grid.SelectionShown() && context.pens.penPink2) {
        const CRect& s = grid.thumbnailRects[grid.selectedSlot];
        g.DrawRectangle(context.pens.penPink2, s.left, s.top, s.Width(), s.Height());
      }
      DrawSkinAt(g, context.images.tip_icon, slot.right - 25, slot.bottom - 20);
      if (numbers && k < static_cast<int>(grid.materialNumbers.size()))
        DrawCaption(g, grid.materialNumbers[static_cast<size_t>(k)], context.pens.font8, context.pens.brushShade, slot.left + 3, slot.top + 3);
    }
    Gdiplus::Pen* pen = slot.PtInRect(mouse) ? context.pens.penOrange2 : context.pens.penGrey1;
    if (pen) g.DrawRectangle(pen, slot.left, slot.top, slot.Width(), slot.Height());
  }
  (void)n;
}

// IsWindowVisible is also false while a parent is hidden, so painting a hidden panel leaves its
// sliders out.
void CFeaturePanel::PaintSlider(Gdiplus::Graphics& g, const COwnDrawSliderCtrl& slider, const CRect& place) {
  if (slider.m_hWnd && slider.IsWindowVisible() && slider.bitmap) DrawSkinAt(g, slider.bitmap.get(), place.left, place.top);
}

void CFeaturePanel::PaintPanel(Gdiplus::Graphics& g) {
  const SkinImages& s = context.images;
  const int drawn = std::min(traits.drawnTabs, tabCount);
  for (int i = firstTab; i < firstTab + drawn && i < kMaxPanelTabs; ++i) {
    const PanelButton& tab = tabButtons[i];
    DrawSkin(g, s.bg_ks1_over, tab.rect);
    // Content belongs to the open tab alone, and the grid with its page buttons to tab 0. The
    // order is the stacking: backgrounds, grid, the panel's own content, the toggle, and the tab's
    // caption last so that no background covers it.
    if (i == currentTab) {
      DrawSkin(g, s.bg_ks1, tab.rect);
      if (i == 0) {
        PaintGrid(g, grid, mousePoint, !grid.materialNumbers.empty());
        for (const PanelButton* b : {&upButton, &downButton}) {
          DrawSkin(g, b->Contains(mousePoint) ? b->highlightImage : b->normalImage, b->rect);
          DrawCaption(g, b->text, context.pens.font12, context.pens.brushBlack, b->rect.left + 8, b->rect.top + 4);
        }
      }
      PaintTabContent(g, i);
      if (traits.symmetric != SymmetricFlag::None && (i == 0 || traits.symmetricOnEveryTab)) {
        DrawSkin(g, symmetricButton.currentImage, symmetricButton.rect);
        DrawCaption(g, symmetricButton.text, context.pens.font12, context.pens.brushBlack, symmetricButton.rect.left + 4,
                    symmetricButton.rect.top + 4);
      }
    }
    DrawCaption(g, tab.text, context.pens.font12, context.pens.brushBlack, tab.rect.left + 5, tab.rect.top + 5);
  }
}

void CFeaturePanel::OnPaint() {
  if (!m_hWnd) return;
  // There is no BeginPaint here, so without this call the update region would stay and Windows
  // would send WM_PAINT again and again. It stands before the size test so that an empty panel
  // ends the message too.
  ValidateRect(nullptr);  // drawn through the window's own device context below
  if (clientSize.cx <= 0 || clientSize.cy <= 0) return;
  OffscreenCanvas canvas(clientSize.cx, clientSize.cy, 0xFF);
  PaintPanel(canvas.Graphics());
  canvas.Copy(*this, CRect(0, 0, clientSize.cx, clientSize.cy));
}

BOOL CFeaturePanel::OnEraseBkgnd(CDC* dc) {
  if (dc) {
    CRect client;
    GetClientRect(&client);
    dc->FillRect(&client, &backgroundBrush);
  }
  return FALSE;
}

// ---- Mouse ---------------------------------------------------------------------------------

bool CFeaturePanel::CrossedGridBorders() const {
  // Compares just the last two pointer positions, so OnMouseMove must call this before it moves
  // lastMousePoint on.
  bool crossed = false;
  for (int j = 0; j < grid.thumbnailsPerPage; ++j)
    crossed |= CrossedBorder(grid.thumbnailRects[j], lastMousePoint, mousePoint);
  crossed |= CrossedBorder(upButton.rect, lastMousePoint, mousePoint);
  crossed |= CrossedBorder(downButton.rect, lastMousePoint, mousePoint);
  return crossed;
}

void CFeaturePanel::OnMouseMove(UINT flags, CPoint p) {
  // Stored before anything else: the hover looks painted below and the next press both read it.
  mousePoint = p;
  if (currentTab == 0) {
    bool hand = grid.SlotAt(p) >= 0 || OwnHandCursor(p);
    if (traits.symmetric != SymmetricFlag::None) hand |= symmetricButton.Contains(p);
    if (hand) SetHandCursor();
    if (CrossedGridBorders()) OnPaint();
  }
  lastMousePoint = p;
  CDialog::OnMouseMove(flags, p);
}

CString CFeaturePanel::TipKeyFor(int k) const { return grid.TipKey(traits.tipWord, traits.tipNumbering, k); }

void CFeaturePanel::ApplyItem(int k) {
  // k indexes the list unchecked, so it must be a valid item, as the hits from PressOnGrid are
  // meant to be.
  Host().ApplyTemplate(traits.featureKind, grid.thumbnailPaths[static_cast<size_t>(k)], k);
}

void CFeaturePanel::ItemPressed(int k) {
  // An empty optional equals no feature kind, so without a left bar the press applies nothing.
  if (Host().CurrentFeature() == traits.featureKind && currentTab == 0) ApplyItem(k);
}

// Hiding the tip and leaving the whole-photo view happen even when the result is false.
bool CFeaturePanel::StartPress() {
  tipShownByPress_ = false;
  Host().HideTip();
  LeaveWholePhotoView();
  const CKalyraView* v = View();
  const MakeupDocument* doc = Document();
  return v && doc->workPhoto;
}

bool CFeaturePanel::PressOnGrid() {
  const MaterialGrid::Hit hit = grid.PressAt(mousePoint, InfoIconSize());
  if (hit.kind == MaterialGrid::Hit::Info) {
    tipShownByPress_ = true;
    Host().ShowTip(*this, Text(TipKeyFor(hit.item)), mousePoint);
    return true;
  }
  if (hit.kind == MaterialGrid::Hit::Item) {
    Host().ShowHistoryPane();
    ItemPressed(hit.item);
  }
  return false;
}

void CFeaturePanel::OnLButtonDown(UINT flags, CPoint p) {
  if (!StartPress()) return;
  // Comes before the grid test, so a panel's own button acts even if the press then ends on an
  // info icon.
  OwnButtonDown(mousePoint);
  if (PressOnGrid()) return;
  CDialog::OnLButtonDown(flags, p);
}

void CFeaturePanel::ReleaseOverGrid(POINT p) {
  const int slot = grid.SlotAt(p);
  // The release that ends a press on an info icon leaves the selection where it was.
  if (slot >= 0 && !tipShownByPress_) {
    Host().ShowHistoryPane();
    grid.selectedSlot = slot;
    OnPaint();
  }
  if (upButton.Contains(p)) {
    ShowPreviousPage();
    Host().ShowHistoryPane();
  }
  if (downButton.Contains(p)) {
    ShowNextPage();
    Host().ShowHistoryPane();
  }
}

void CFeaturePanel::OnLButtonUp(UINT flags, CPoint p) {
  // May open another tab, so the tests below already see the new currentTab.
  TabButtonUp(p);
  if (currentTab == 0) ReleaseOverGrid(p);
  if (traits.symmetric != SymmetricFlag::None && (currentTab == 0 || traits.symmetricOnEveryTab) &&
      symmetricButton.Contains(p))
    ToggleSymmetric();
  // Cleared only now because ReleaseOverGrid reads it to tell whether this release belongs to a
  // tip.
  tipShownByPress_ = false;
  CDialog::OnLButtonUp(flags, p);
}

// ---- Sliders -------------------------------------------------------------------------------

void CFeaturePanel::MakeSlider(COwnDrawSliderCtrl& slider, int id, const SliderSettings& settings) {
  SliderSetup setup;
  setup.track = context.images.non2;
  setup.filled = context.images.non1;
  setup.thumb = context.images.non3;
  setup.width = std::max(SkinWidth(context.images.non2), 1);
  setup.height = SkinHeight(context.images.non3) + 2;
  setup.id = id;
  setup.labelMode = settings.labelMode;
  setup.background = backgroundColor;
  setup.minimum = settings.minimum;
  setup.maximum = settings.maximum;
  setup.position = settings.position;
  if (CreatePanelSlider(slider, this, setup)) {
    slider.SetStep(settings.step);
    slider.ShowWindow(SW_HIDE);
  } else {
    // Without a window the control still carries the position, so code that reads the slider gets
    // the default.
    slider.SetPos(settings.position);
  }
}

void CFeaturePanel::PlaceSlider(COwnDrawSliderCtrl& slider, int x, int y, int widthCut, CRect& place) {
  const int w = std::max(SkinWidth(context.images.non2) - widthCut, 1), h = SkinHeight(context.images.non3) + 2;
  // Set before the window test, so the painter knows the place even for a slider not yet made.
  place = CRect(x, y, x + w, y + h);
  if (!slider.m_hWnd) return;
  slider.SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER);
  slider.RenderBitmap();
}

// Works from the copies: a fade to 50 percent followed by one to 80 leaves 80 percent of the
// painted alpha, not 40. Layers and copies are paired by index, and layers beyond the shorter list
// are left alone.
void CFeaturePanel::FadePaintedLayers(PaintedLayerSet& set, double factor) {
  auto fade = [factor](std::unique_ptr<Gdiplus::Bitmap>& layer, const std::unique_ptr<Gdiplus::Bitmap>& copy) {
    Gdiplus::Bitmap* faded = CloneWholeBitmap(copy);
    if (!faded) return;
    CKalyraView::ScaleAlpha(faded, factor);
    ReplaceBitmap(layer, faded);
  };
  for (size_t i = 0; i < set.committedLayers.size() && i < set.committedCopies.size(); ++i)
    fade(set.committedLayers[i], set.committedCopies[i]);
  fade(set.layer, set.layerCopy);
}

void CFeaturePanel::FadePaintedTab(PaintedLayerSet MakeupDocument::*set, int percent, int& eraseMode) {
  LeaveWholePhotoView();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto || !(doc->*set).present) return;
  Host().ShowHistoryPane();
  // The .0 is needed: 35 / 100 in whole numbers is 0, which would make the layers fully
  // transparent.
  FadePaintedLayers(doc->*set, percent / 100.0);
  v->ComposeMakeupLayers();
  v->SetEditMode(EditMode::Brush);
  v->ShowEditHandles(0);
  eraseMode = 0;
  v->DrawEditOverlay();
  OnPaint();
  if (v->m_hWnd) v->Invalidate(FALSE);
}

// Keeps the slider's address until OnInitDialog walks the list, so the control has to live as long
// as the panel, and a call after that point makes no window.
void CFeaturePanel::AddSlider(COwnDrawSliderCtrl& slider, int id, const SliderSettings& settings) {
  slider.SetRange(settings.minimum, settings.maximum, FALSE);
  slider.SetPos(settings.position);
  ownSliders_.push_back({&slider, id, settings.step, settings.labelMode});
}

void CFeaturePanel::ShowSlider(COwnDrawSliderCtrl& slider, bool shown) {
  if (!slider.m_hWnd) return;
  slider.ShowWindow(shown ? SW_SHOW : SW_HIDE);
  // Rendered anew because PaintSlider draws this stored picture, not the control.
  if (shown) slider.RenderBitmap();
}
