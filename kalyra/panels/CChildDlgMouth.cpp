/*
 * Runs the lips panel's two tabs: a grid of lip templates with the gloss sliders, and a brush for
 * painting lips by hand. A pressed thumbnail is recorded in the panel and the document, and
 * applied when lips are the current feature; slider moves change highlight or paint layers and
 * have the view compose them again. SelectTab switches between the tabs and readies regions, paint
 * layers and brush before painting starts. The two outline lists are shared state: a list without
 * the full number of points falls back to the face model.
 */
#include "kalyra/panels/CChildDlgMouth.h"

#include <cstdint>

#include "foundation/imaging/BrushStroke.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"

namespace {

FeaturePanelTraits LipsTraits() {
  FeaturePanelTraits t;
  t.featureKind = FeatureKind::Lips;
  t.dialogId = kLipsPanelTemplate;
  t.tabCount = 2;
  t.drawnTabs = 2;
  t.contentHeight = 528;
  t.keyWord = L"Mouth";
  t.numberPrefix = nullptr;
  t.reversed = true;
  t.tipWord = L"ChunCai";
  t.tipNumbering = TipNumbering::ListPosition;
  return t;
}

std::vector<POINT> MouthControlPoints(const MakeupDocument& doc) {
  const POINT* first = &doc.controlPoints[control::kMouth];
  return std::vector<POINT>(first, first + kLipOutlinePoints);
}

std::vector<POINT> InnerFrom(POINT left, POINT right) {
  const auto inner = DefaultInnerLipOutline(left, right);
  return std::vector<POINT>(inner.begin(), inner.end());
}

void InvalidateView(CKalyraView* v) {
  if (v && v->m_hWnd) v->Invalidate(FALSE);
}

void Recompose(CKalyraView* v) {
  if (!v) return;
  v->ComposeMakeupLayers();
  InvalidateView(v);
}

// The colour bar's current colour k as red, green, blue.
void ColorBytes(const ColorBarLink* bar, int k, BYTE rgb[3]) {
  // COLORREF keeps red in the lowest byte: 0x00336699 gives rgb {0x99, 0x66, 0x33}. Without a
  // colour bar the result is black.
  const COLORREF c = bar ? bar->CurrentColor(k) : 0;
  rgb[0] = static_cast<BYTE>(c & 0xFF);
  rgb[1] = static_cast<BYTE>((c >> 8) & 0xFF);
  rgb[2] = static_cast<BYTE>((c >> 16) & 0xFF);
}

}  // namespace

BEGIN_MESSAGE_MAP(CChildDlgMouth, CFeaturePanel)
  ON_NOTIFY(SliderChanging, kPearlSliderId, OnSliderStrength)
  ON_NOTIFY(SliderChanging, kPearlStrengthSliderId, OnSliderPearlStrength)
  ON_NOTIFY(SliderChanging, kLipTransparencySliderId, OnSliderTransparency)
  ON_NOTIFY(SliderChanging, kLipBrushSizeSliderId, OnSliderBrushSize)
END_MESSAGE_MAP()

CChildDlgMouth::CChildDlgMouth(const ProgramContext& context, CWnd* parent) : CFeaturePanel(context, LipsTraits(), parent) {
  AddSlider(pearlSlider, kPearlSliderId, {0, 100, 50, 5, 1});
  AddSlider(pearlStrengthSlider, kPearlStrengthSliderId, {0, 100, 50, 5, 1});
  AddSlider(transparencySlider, kLipTransparencySliderId, {0, 100, 30, 5, 1});
  AddSlider(brushSizeSlider, kLipBrushSizeSliderId, {2, 6, 3, 1, 1});
}

CChildDlgMouth::~CChildDlgMouth() = default;

LipsPanelHost* CChildDlgMouth::LipsHost() const { return dynamic_cast<LipsPanelHost*>(&Host()); }

void CChildDlgMouth::LoadLipFolder(int lipMode, const CString& folder) {
  shownLipMode_ = lipMode;
  LoadThumbnails(folder, 0);
}

CString CChildDlgMouth::TipKeyFor(int k) const {
  const LipsPanelHost* lips = LipsHost();
  switch (lips ? lips->LipModeNow() : shownLipMode_) {
    case 0:
      return grid.TipKey(L"ChunCai", TipNumbering::ListPosition, k);
    case 1:
      return grid.TipKey(L"ChunXian", TipNumbering::ListPosition, k);
    default: {
      // The lipstick folder has no tip texts of its own: the number alone is looked up.
      if (k < 0 || k >= grid.Count()) return CString();
      CString digits;
      // Index 0 becomes "01" and index 11 becomes "12"; the precision pads to two digits but does
      // not cut, so 99 gives "100".
      digits.Format(L"%.2d", k + 1);
      return digits;
    }
  }
}

// ---- Window ----------------------------------------------------------------------------------

void CChildDlgMouth::CreateSliders() {
  for (PanelButton* pair : {outlineButtons, outlineButtons2})
    for (int k = 0; k < 2; ++k) {
      pair[k].SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1);
      pair[k].text = Text(k == 0 ? L"KYDlgMouthBtn03" : L"KYDlgMouthBtn04");
    }
  ShowOutlineLooks();
  // Integer division: position 3 gives a width of 1, 2 gives 0 and 6 gives 2. Later slider moves
  // leave outlineWidth alone, and BuildLipPaths goes on using this value.
  outlineWidth = brushSizeSlider.GetPos() / 3;
  const bool templates = currentTab == 0;
  ShowSlider(pearlSlider, templates);
  ShowSlider(pearlStrengthSlider, templates);
  ShowSlider(transparencySlider, !templates);
  ShowSlider(brushSizeSlider, !templates);
}

void CChildDlgMouth::LayOutContent(int cx, int) {
  // The template tab is laid out from the grid's down button, so that rectangle has to be placed
  // before this runs; the brush tab's rows use fixed heights from the top.
  const int b = downButton.rect.bottom;
  for (int k = 0; k < 2; ++k) {
    // Two 70-pixel buttons with a 5-pixel gap, roughly centred: with cx 200 they span 27 to 97 and
    // 102 to 172.
    const int x = cx / 2 - 73 + 75 * k;
    outlineButtons[k].rect = CRect(x, b + 20, x + 70, b + 20 + 28);
    outlineButtons2[k].rect = CRect(x, 80, x + 70, 80 + 28);
  }
  PlaceSlider(pearlSlider, 40, b + 60, 26, sliderPlaces_[0]);
  PlaceSlider(pearlStrengthSlider, 40, b + 90, 26, sliderPlaces_[1]);
  PlaceSlider(transparencySlider, 40, 130, 26, sliderPlaces_[2]);
  PlaceSlider(brushSizeSlider, 40, 160, 26, sliderPlaces_[3]);
}

void CChildDlgMouth::PaintTabContent(Gdiplus::Graphics& g, int tab) {
  const PanelButton* pair = tab == 0 ? outlineButtons : outlineButtons2;
  if (tab == 0) {
    const int b = downButton.rect.bottom;
    SkinImage line = context.images.left_vertical_list;
    DrawSkin(g, line, CRect(10, b + 10, clientSize.cx - 10, b + 10 + SkinHeight(line)));
  }
  for (int k = 0; k < 2; ++k) {
    DrawSkin(g, pair[k].currentImage, pair[k].rect);
    DrawCaption(g, pair[k].text, context.pens.font12, context.pens.brushBlack, pair[k].rect.left + 8, pair[k].rect.top + 7);
  }
  if (tab == 0) {
    const int b = downButton.rect.bottom;
    PaintSlider(g, pearlSlider, sliderPlaces_[0]);
    PaintSlider(g, pearlStrengthSlider, sliderPlaces_[1]);
    DrawCaption(g, L"珠光", context.pens.font12, context.pens.brushBlack, 10, b + 61);
    DrawCaption(g, L"强度", context.pens.font12, context.pens.brushBlack, 10, b + 91);
  } else {
    PaintSlider(g, transparencySlider, sliderPlaces_[2]);
    PaintSlider(g, brushSizeSlider, sliderPlaces_[3]);
    DrawCaption(g, Text(L"KYDlgMouthTip01"), context.pens.font12, context.pens.brushBlack, 10, 131);
    DrawCaption(g, Text(L"KYDlgMouthTip02"), context.pens.font12, context.pens.brushBlack, 10, 161);
  }
}

// Highlights at most one button of a pair: none while editingOutline is not 1, otherwise the inner
// one when useInnerOutline is 1 and the outer one for other values. Only currentImage changes, so
// the new look appears at the next paint.
void CChildDlgMouth::ShowOutlineLooks() {
  for (PanelButton* pair : {outlineButtons, outlineButtons2})
    for (int k = 0; k < 2; ++k) {
      const bool on = editingOutline == 1 && (k == 1) == (useInnerOutline == 1);
      pair[k].currentImage = on ? pair[k].highlightImage : pair[k].normalImage;
    }
}

// An empty list fails the size test in SyncLipShapePoints and BuildLipPaths, which is what makes
// both use the face model again.
void CChildDlgMouth::ForgetOutlines() {
  outerLipPoints.clear();
  innerLipPoints.clear();
}

// ---- Tabs ------------------------------------------------------------------------------------

void CChildDlgMouth::TabButtonUp(POINT p) {
  if (const int tab = TabButtonAt(p); tab >= 0) SelectTab(tab);
}

void CChildDlgMouth::SetBrushColor(BYTE red, BYTE green, BYTE blue) {
  brushColor[0] = red;
  brushColor[1] = green;
  brushColor[2] = blue;
  SetBrush();
}

// Turns slider positions into brush values: the defaults 3 and 30 give a size of 1.0 and a
// transparency of 0.3. Dividing by 3.0 keeps fractions, so position 4 gives about 1.33.
void CChildDlgMouth::SetBrush() {
  const std::uint8_t rgb[3] = {brushColor[0], brushColor[1], brushColor[2]};
  PaintSetBrush(brushSizeSlider.GetPos() / 3.0, transparencySlider.GetPos() / 100.0, rgb);
}

// An index outside 0 to 1, or a missing view or work photo, leaves the current tab as it was.
// Otherwise the sliders and edit mode are reset before the chosen tab is set up.
void CChildDlgMouth::SelectTab(int tab) {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto || tab < 0 || tab > 1) return;
  currentTab = tab;
  for (COwnDrawSliderCtrl* s : {&pearlSlider, &pearlStrengthSlider, &transparencySlider, &brushSizeSlider})
    ShowSlider(*s, false);
  v->SetEditMode(EditMode::Idle);
  LipsPanelHost* lips = LipsHost();
  if (tab == 0) {
    contentHeight = 528;
    LayoutTabButtons();
    if (!doc->lipLayer.image && lips) lips->HideColorBar();
    doc->ShowLipShape(false);
    ShowSlider(pearlSlider, true);
    ShowSlider(pearlStrengthSlider, true);
  } else {
    doc->ShowLipShape(true);
    contentHeight = 400;
    LayoutTabButtons();
    ShowSlider(transparencySlider, true);
    ShowSlider(brushSizeSlider, true);
    v->SetEditMode(EditMode::Brush);
    // The regions must follow the current outlines before the first stroke, since the brush keeps
    // to them.
    BuildLipPaths();
    // Strokes painted on an earlier visit stay as committed layers; a fresh layer takes the new ones.
    PreparePaintedLayerSet(doc->lipsPaint, doc->workPhoto.get());
    v->MarkBrushPrepared();
    eraseMode = 0;
    v->DrawEditOverlay();
    if (lips) lips->ShowLipBrushColors();
    // Read after ShowLipBrushColors, which makes colour 0 the active one, so the brush starts in
    // the colour the bar shows.
    ColorBytes(Host().ColorBar(), 0, brushColor);
    SetBrush();
  }
  OnPaint();
  // Anything drawn straight into the work photo goes with the tab change.
  doc->RestoreWorkPhoto(doc->originalPhoto.get());
  // The restore has just overwritten the work photo, blended lenses included, so they are put in
  // again before the layers are composed.
  if (lips) lips->RefreshLenses();
  Recompose(v);
}

// ---- Outlines --------------------------------------------------------------------------------

void CChildDlgMouth::SyncLipShapePoints(int) {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v) return;
  // A list that already has kLipOutlinePoints points is kept, so the user's edits survive. A
  // missing outer list is copied from the mouth control points; a missing inner one is derived
  // from the two mouth corners alone. Both stay in the panel's lists afterwards.
  if (outerLipPoints.size() != kLipOutlinePoints) outerLipPoints = MouthControlPoints(*doc);
  if (innerLipPoints.size() != kLipOutlinePoints)
    innerLipPoints = InnerFrom(KeyPointAt(doc->keyPoints, KeyPoint::LeftMouthCorner),
                               KeyPointAt(doc->keyPoints, KeyPoint::RightMouthCorner));
  doc->SetLipOutlines(outerLipPoints, innerLipPoints, kLipOutlinePoints);
}

// Unlike SyncLipShapePoints, this does not store the face model's points in the lists, so empty
// lists stay empty and can still be seeded later.
void CChildDlgMouth::BuildLipPaths() {
  const CKalyraView* v = View();
  const MakeupDocument* doc = Document();
  if (!v) return;
  const std::vector<POINT> outer =
      outerLipPoints.size() == kLipOutlinePoints ? outerLipPoints : MouthControlPoints(*doc);
  const std::vector<POINT> inner =
      innerLipPoints.size() == kLipOutlinePoints
          ? innerLipPoints
          : InnerFrom(doc->controlPoints[control::kMouthLeftCorner], doc->controlPoints[control::kMouthRightCorner]);
  regions.Build(outer, inner, outlineWidth);
}

// ---- Pointer ---------------------------------------------------------------------------------

void CChildDlgMouth::RecordTemplateChoice(int k) {
  MakeupDocument* doc = Document();
  if (!doc || k < 0) return;
  lastTemplate = k;
  const LipsPanelHost* lips = LipsHost();
  // Mode 1 is the liner; 0 and 2 both count as colour, so lip colour and lipstick share colorStyle
  // and activeColorStyle and replace each other's choice.
  const LipKind mode = (lips ? lips->LipModeNow() : shownLipMode_) == 1 ? LipKind::Liner : LipKind::Color;
  if (mode == LipKind::Liner)
    linerStyle = k;
  else
    colorStyle = activeColorStyle = k;
  doc->ChooseLipTemplate(k, LipTemplateStrength(k), mode);
}

void CChildDlgMouth::OnLButtonDown(UINT flags, CPoint p) {
  if (!StartPress()) return;
  // The thumbnails show on the template tab only, so only there can they be pressed.
  if (currentTab == 0 && PressOnGrid()) return;
  CDialog::OnLButtonDown(flags, p);
}

void CChildDlgMouth::ItemPressed(int k) {
  RecordTemplateChoice(k);
  // The choice is recorded in either case, but the template is applied only while lips are the
  // host's current feature.
  if (Host().CurrentFeature() == traits.featureKind) ApplyItem(k);
}

void CChildDlgMouth::OnLButtonUp(UINT flags, CPoint p) {
  const int tabBefore = currentTab;
  CFeaturePanel::OnLButtonUp(flags, p);
  // The frame's handler may have switched tabs. The release point must then not be tested against
  // the new tab's outline buttons, which could lie under the same spot.
  if (currentTab != tabBefore) return;
  const PanelButton* pair = currentTab == 0 ? outlineButtons : outlineButtons2;
  for (int k = 0; k < 2; ++k)
    if (pair[k].Contains(p)) {
      if (LipsPanelHost* lips = LipsHost()) lips->ToggleLipEditing(k);
      Host().ShowHistoryPane();
      return;
    }
}

// ---- Sliders ---------------------------------------------------------------------------------

void CChildDlgMouth::OnSliderStrength(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  LeaveWholePhotoView();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  // Without a first highlight source there is nothing to restack, so the move ends here and the
  // history pane is not called up.
  if (!v || !doc->workPhoto || !highlightImages[0]) return;
  // A makeup action like any other: the history pane comes back and the right bar's timer restarts.
  Host().ShowHistoryPane();
  if (RestackLipHighlights(*this, pearlSlider.GetPos(), doc->workPhoto.get(), doc->lipHighlight, doc->lipHighlight2))
    Recompose(v);
}

void CChildDlgMouth::OnSliderPearlStrength(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  LeaveWholePhotoView();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  // Fading works on the stacked layer that OnSliderStrength produces, so nothing happens before
  // lipHighlight exists. lipHighlight2 is not tested and is passed on even when null.
  if (!v || !doc->workPhoto || !highlightImages[0] || !doc->lipHighlight) return;
  Host().ShowHistoryPane();
  if (FadePearlLayer(*this, pearlStrengthSlider.GetPos(), doc->workPhoto.get(), doc->lipHighlight.get(),
                     doc->lipHighlight2.get()))
    Recompose(v);
}

void CChildDlgMouth::OnSliderTransparency(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  FadePaintedTab(&MakeupDocument::lipsPaint, transparencySlider.GetPos(), eraseMode);
}

void CChildDlgMouth::OnSliderBrushSize(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  LeaveWholePhotoView();
  Host().ShowHistoryPane();
  const ColorBarLink* bar = Host().ColorBar();
  // Reads the bar's active colour again, so a colour picked there since takes effect along with
  // the new size; SetBrush sends both together. Without a bar the brush turns black.
  ColorBytes(bar, bar ? bar->ActiveColor() : 0, brushColor);
  SetBrush();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (v && doc->workPhoto) {
    v->SetEditMode(EditMode::Brush);
    v->ShowEditHandles(0);
    eraseMode = 0;
    v->DrawEditOverlay();
  }
  OnPaint();
  InvalidateView(v);
}
