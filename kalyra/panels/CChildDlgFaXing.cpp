/*
 * Runs a single-tab panel that paints its own buttons and turns clicks and slider moves into work
 * on the view and its document. The toggles object holds the tools' state; a handler changes it
 * first, then ApplyToggles copies it to button pictures, flags and view. A change to the dye
 * alters the hair layers, lets the view compose them, enters the brush state, then repaints the
 * panel and invalidates the view. With a photo, SelectTab opens the dye, makes sure a face contour
 * exists and starts in the curve state.
 */
#include "kalyra/panels/CChildDlgFaXing.h"

#include <algorithm>

#include "foundation/imaging/BrushStroke.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/DefaultModel.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"

namespace {

FeaturePanelTraits HairTraits() {
  FeaturePanelTraits t;
  t.featureKind = FeatureKind::HairDye;
  t.dialogId = kHairPanelTemplate;
  t.tabCount = 1;
  t.drawnTabs = 1;
  t.contentHeight = 440;
  t.keyWord = L"FaXing";
  return t;
}

const wchar_t kHint[] = L"提示：通过调整脸部控制\n曲线，可避免将颜色染到\n脸部区域!";

}  // namespace

// The ids here have to match the ones the constructor gives to AddSlider, or a slider's moves
// reach no handler.
BEGIN_MESSAGE_MAP(CChildDlgFaXing, CFeaturePanel)
  ON_NOTIFY(SliderChanging, kHairTransparencySliderId, OnSliderTransparency)
  ON_NOTIFY(SliderChanging, kHairBrushSizeSliderId, OnSliderBrushSize)
  ON_NOTIFY(SliderChanging, kHairSmoothnessSliderId, OnSliderSmoothness)
END_MESSAGE_MAP()

CChildDlgFaXing::CChildDlgFaXing(const ProgramContext& context, CWnd* parent) : CFeaturePanel(context, HairTraits(), parent) {
  AddSlider(transparencySlider, kHairTransparencySliderId, {0, 200, 100, 5, 0});
  AddSlider(brushSizeSlider, kHairBrushSizeSliderId, {2, 10, 4, 1, 0});
  AddSlider(smoothnessSlider, kHairSmoothnessSliderId, {5, 50, 20, 1, 0});
  dyeBrushButton.text = L"染发刷";
  saveButton.text = L"保存";
  clearButton.text = L"清空";
  movePictureButton.text = L"移动图片";
  eraseButton.text = L"擦除";
  showCurveButton.text = L"显示脸部控制曲线";
  addPointButton.text = L"添加控制点";
  deletePointButton.text = L"删除控制点";
  refineEdgeButton.text = L"点我效果会更好哦";
}

CChildDlgFaXing::~CChildDlgFaXing() = default;

BOOL CChildDlgFaXing::OnInitDialog() {
  CFeaturePanel::OnInitDialog();
  tabButtons[0].text = L"手绘染发";
  for (PanelButton* b : {&dyeBrushButton, &saveButton, &clearButton, &movePictureButton, &eraseButton,
                         &showCurveButton, &addPointButton, &deletePointButton, &refineEdgeButton})
    b->SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1);
  return TRUE;
}

// Creates no window: it shows those sliders that already have one and passes over the rest.
void CChildDlgFaXing::CreateSliders() {
  for (COwnDrawSliderCtrl* s : {&transparencySlider, &brushSizeSlider, &smoothnessSlider})
    if (s->m_hWnd) s->ShowWindow(SW_SHOW);
}

// Rows stand at fixed heights and the height argument is ignored; the width only moves the button
// columns.
void CChildDlgFaXing::LayOutContent(int cx, int) {
  // No thumbnail pages on this panel.
  upButton.rect = downButton.rect = CRect();
  PlaceSlider(transparencySlider, 60, 60, 40, sliderPlaces_[0]);
  PlaceSlider(brushSizeSlider, 60, 90, 40, sliderPlaces_[1]);
  PlaceSlider(smoothnessSlider, 60, 120, 40, sliderPlaces_[2]);
  // 135 is the width of the three 45-pixel buttons in the save row, 130 that of a pair of 65-pixel
  // buttons, so both blocks sit centred: with cx 235, a is 50 and b is 52 (52.5 cut down).
  const int a = (cx - 135) / 2, b = (cx - 130) / 2;
  dyeBrushButton.rect = CRect(a, 170, a + 55, 195);
  movePictureButton.rect = CRect(b + 65, 170, b + 65 + 70, 195);
  saveButton.rect = CRect(a, 210, a + 45, 235);
  clearButton.rect = CRect(a + 45, 210, a + 90, 235);
  eraseButton.rect = CRect(a + 90, 210, a + 135, 235);
  showCurveButton.rect = CRect(b, 270, b + 130, 295);
  addPointButton.rect = CRect(b, 310, b + 65, 335);
  deletePointButton.rect = CRect(b + 65, 310, b + 130, 335);
  refineEdgeButton.rect = CRect(b, 360, b + 130, 385);
}

// ---- State ---------------------------------------------------------------------------------

bool CChildDlgFaXing::HasPhoto() const {
  // The document is read only after the view is known to exist. Callers rely on this: a true
  // result lets them use both pointers without a test of their own.
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  return v && doc->workPhoto;
}

void CChildDlgFaXing::InvalidateView() {
  CKalyraView* v = View();
  if (v && v->m_hWnd) v->Invalidate(FALSE);
}

// Sets colour and size together, so a move of the size slider also comes through here. Without a
// colour bar the brush is black.
void CChildDlgFaXing::TakeBrushColor() {
  const ColorBarLink* bar = Host().ColorBar();
  const COLORREF c = bar ? bar->CurrentColor(0) : 0;
  brushColor[0] = GetRValue(c);
  brushColor[1] = GetGValue(c);
  brushColor[2] = GetBValue(c);
  // Dividing by 3.0 keeps the fraction: slider position 2 gives about 0.67, position 10 about
  // 3.33.
  PaintSetBrush(brushSizeSlider.GetPos() / 3.0, 1, brushColor);
}

// Reads the toggles and never changes them, so it has to follow each change of their state. Save,
// clear and the edge button are left out because their looks follow the mouse instead.
void CChildDlgFaXing::ApplyToggles() {
  const std::pair<PanelButton*, HairToggle> looks[] = {
      {&dyeBrushButton, HairToggle::DyeBrush},   {&movePictureButton, HairToggle::MovePicture},
      {&eraseButton, HairToggle::Erase},         {&showCurveButton, HairToggle::ShowCurve},
      {&addPointButton, HairToggle::AddPoint},   {&deletePointButton, HairToggle::DeletePoint}};
  for (const auto& [button, t] : looks) button->currentImage = toggles.Is(t) ? button->highlightImage : button->normalImage;
  faceCurveEditing = toggles.faceCurveEditing;
  erasing = toggles.erasing;
  if (CKalyraView* v = View()) {
    v->SetEditMode(toggles.editMode);
    v->ShowEditHandles(toggles.showEditOverlay);
  }
}

void CChildDlgFaXing::EnterBrushState() {
  toggles.BrushState();
  ApplyToggles();
  // Drawn after ApplyToggles, so the view already has its new edit mode and handle setting.
  if (CKalyraView* v = View()) v->DrawEditOverlay();
}

void CChildDlgFaXing::SelectTab(int tab) {
  currentTab = tab;
  // The sliders are hidden first and shown again just for tab 0, so another tab number leaves them
  // hidden.
  for (COwnDrawSliderCtrl* s : {&transparencySlider, &brushSizeSlider, &smoothnessSlider}) ShowSlider(*s, false);
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (v) v->SetEditMode(EditMode::Idle);
  if (tab == 0) {
    LayoutTabButtons();
    for (COwnDrawSliderCtrl* s : {&transparencySlider, &brushSizeSlider, &smoothnessSlider}) ShowSlider(*s, true);
    if (v) v->SetEditMode(EditMode::Brush);
  }
  TakeBrushColor();
  const bool photo = HasPhoto();
  // A true photo flag also means that v and doc can be used here and in the last block without
  // further checks.
  if (photo) {
    doc->OpenHairDye();
    v->MarkBrushPrepared();
    v->ComposeMakeupLayers();
    // Built only when there are no points, so a contour already in the document survives a return
    // to this tab.
    if (doc->contourPoints.empty()) RebuildFaceContour(*v);
    // The panel opens ready for editing the curve, not for painting; ApplyToggles then puts the
    // toggles' edit mode in place of the one set above.
    toggles.CurveState();
    ApplyToggles();
    v->DrawEditOverlay();
  } else {
    toggles.AllOff();
    ApplyToggles();
  }
  InvalidateView();
  OnPaint();
  if (photo) {
    v->ComposeMakeupLayers();
    InvalidateView();
  }
}

void CChildDlgFaXing::ClickToggle(HairToggle t) {
  if (!HasPhoto()) return;
  Host().ShowHistoryPane();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  // The contour has to exist before the toggle switches, because the overlay drawn below shows it.
  // Existing points are kept.
  if (t == HairToggle::ShowCurve && doc->contourPoints.empty()) RebuildFaceContour(*v);
  toggles.Click(t);
  ApplyToggles();
  v->DrawEditOverlay();
  InvalidateView();
  OnPaint();
}

void CChildDlgFaXing::SaveDye() {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  // Only dye painted since the tab opened (or since the last save) is kept.
  if (!v || doc->KeepHairDye() == DocumentChange::None) return;
  Host().ShowHistoryPane();
  v->MarkBrushPrepared();
  v->ComposeMakeupLayers();
  EnterBrushState();
  OnPaint();
  InvalidateView();
}

// When the document reports no change, the method returns before it touches the brush, the toggles
// or the history pane.
void CChildDlgFaXing::ClearDye() {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || doc->ClearHairDye() == DocumentChange::None) return;
  Host().ShowHistoryPane();
  // The brush is set up again from the colour bar and the size slider once the dye is cleared.
  TakeBrushColor();
  v->ComposeMakeupLayers();
  EnterBrushState();
  OnPaint();
  InvalidateView();
}

void CChildDlgFaXing::RefineEdge() {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  // Needs the curve tool switched on and a face region to build the mask from; otherwise the click
  // does nothing.
  if (!v || !doc->workPhoto || faceCurveEditing != 1 || !doc->faceRegion) return;
  Host().ShowHistoryPane();
  // The pointer takes ownership of the new mask and passes it on to the view. If no mask comes
  // back, the picture stays as it is.
  std::unique_ptr<Gdiplus::Bitmap> mask(SoftFaceMask(doc->workPhoto.get(), doc->faceRegion.get()));
  if (mask) v->ComposeThroughFaceMask(std::move(mask));
}

// ---- Sliders -------------------------------------------------------------------------------

void CChildDlgFaXing::OnSliderTransparency(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  LeaveWholePhotoView();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto || doc->hairPaint.present != 1) return;
  Host().ShowHistoryPane();
  // Above 100 the dye grows stronger until the alpha reaches 255.
  FadePaintedLayers(doc->hairPaint, transparencySlider.GetPos() / 100.0);
  // The factor above is 0.5 at position 50 and 2.0 at position 200. Composing after the fade
  // brings the changed layers into the picture.
  v->ComposeMakeupLayers();
  EnterBrushState();
  OnPaint();
  InvalidateView();
}

void CChildDlgFaXing::OnSliderBrushSize(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  LeaveWholePhotoView();
  Host().ShowHistoryPane();
  TakeBrushColor();
  // The size has reached the brush by now even without a photo; the tool state changes only when
  // there is one to paint on.
  if (HasPhoto()) EnterBrushState();
  OnPaint();
  InvalidateView();
}

void CChildDlgFaXing::OnSliderSmoothness(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  LeaveWholePhotoView();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto || doc->hairPaint.present != 1) return;
  Host().ShowHistoryPane();
  TakeBrushColor();
  // The margin is stored before the hair is recoloured, so that the new dye is worked out with the
  // new edge. Composing comes last, once the layers are final.
  v->SetPaintMargin(smoothnessSlider.GetPos());
  v->RecolorHair();
  v->ComposeMakeupLayers();
  EnterBrushState();
  OnPaint();
  InvalidateView();
}

// ---- Painting ------------------------------------------------------------------------------

void CChildDlgFaXing::PaintHairPanel(Gdiplus::Graphics& g) {
  const SkinImages& s = context.images;
  const PanelButton& tab = tabButtons[0];
  // The plain tab picture goes down first and the active one is drawn over it while tab 0 is
  // chosen.
  DrawSkin(g, s.bg_ks1_over, tab.rect);
  if (currentTab == 0) {
    DrawSkin(g, s.bg_ks1, tab.rect);
    for (int i = 0; i < 3; ++i) PaintSlider(g, i == 0 ? transparencySlider : i == 1 ? brushSizeSlider : smoothnessSlider,
                                            sliderPlaces_[i]);
    DrawCaption(g, L"透明度", context.pens.font12, context.pens.brushBlack, 10, 61);
    DrawCaption(g, L"画笔大小", context.pens.font12, context.pens.brushBlack, 10, 91);
    DrawCaption(g, L"平滑度", context.pens.font12, context.pens.brushBlack, 10, 121);
    // These two have no lasting state, so their highlight is worked out from the mouse point at
    // each paint. The buttons in the next loop use currentImage, which ApplyToggles or OnMouseMove
    // has set.
    for (const PanelButton* b : {&saveButton, &clearButton})
      DrawSkin(g, b->Contains(mousePoint) ? b->highlightImage : b->normalImage, b->rect);
    for (const PanelButton* b : {&dyeBrushButton, &movePictureButton, &eraseButton, &showCurveButton, &addPointButton,
                                 &deletePointButton, &refineEdgeButton})
      DrawSkin(g, b->currentImage, b->rect);
    for (const PanelButton* b : {&dyeBrushButton, &movePictureButton, &saveButton, &clearButton, &eraseButton})
      DrawCaption(g, b->text, context.pens.font12, context.pens.brushBlack, b->rect.left + 8, b->rect.top + 4);
    for (const PanelButton* b : {&showCurveButton, &refineEdgeButton})
      DrawCaption(g, b->text, context.pens.font12, context.pens.brushBlack, b->rect.left + 16, b->rect.top + 4);
    for (const PanelButton* b : {&addPointButton, &deletePointButton})
      DrawCaption(g, b->text, context.pens.font12, context.pens.brushBlack, b->rect.left + 1, b->rect.top + 4);
    // The divider lies in the gap between the save row, which ends at 235, and the curve button,
    // which starts at 270.
    if (s.left_vertical_list) DrawSkin(g, s.left_vertical_list, CRect(5, 252, clientSize.cx - 5, 252 + SkinHeight(s.left_vertical_list)));
    if (context.pens.font12 && context.pens.brushBlack) {
      // The box follows the edge button: its bottom is 385, so the hint starts at 395. The text
      // brings its own breaks, which make three lines.
      const Gdiplus::RectF box(static_cast<float>(refineEdgeButton.rect.left),
                               static_cast<float>(refineEdgeButton.rect.bottom + 10), 160.0f, 60.0f);
      g.DrawString(kHint, -1, context.pens.font12, box, nullptr, context.pens.brushBlack);
    }
  }
  DrawCaption(g, tab.text, context.pens.font12, context.pens.brushBlack, tab.rect.left + 5, tab.rect.top + 5);
}

void CChildDlgFaXing::OnPaint() {
  if (!m_hWnd) return;
  // Handlers also call OnPaint directly to redraw at once. Since no BeginPaint is used here, the
  // window must be validated by hand, or Windows would keep sending paint messages.
  ValidateRect(nullptr);
  if (clientSize.cx <= 0 || clientSize.cy <= 0) return;
  // The panel is drawn off screen and copied in one step, so the layers of pictures and captions
  // don't flicker.
  OffscreenCanvas canvas(clientSize.cx, clientSize.cy, 0xFF);
  PaintHairPanel(canvas.Graphics());
  canvas.Copy(*this, CRect(0, 0, clientSize.cx, clientSize.cy));
}

// ---- Pointer -------------------------------------------------------------------------------

void CChildDlgFaXing::OnLButtonDown(UINT flags, CPoint p) {
  LeaveWholePhotoView();
  if (HasPhoto()) CDialog::OnLButtonDown(flags, p);
}

void CChildDlgFaXing::OnLButtonUp(UINT flags, CPoint p) {
  // The tab answers without a photo, while the buttons below need one. SelectTab runs first, so
  // currentTab is up to date for the tests that follow.
  if (tabButtons[0].Contains(p)) SelectTab(0);
  if (!HasPhoto()) return;
  const std::pair<const PanelButton*, HairToggle> toggleButtons[] = {
      {&dyeBrushButton, HairToggle::DyeBrush},   {&movePictureButton, HairToggle::MovePicture},
      {&eraseButton, HairToggle::Erase},         {&showCurveButton, HairToggle::ShowCurve},
      {&addPointButton, HairToggle::AddPoint},   {&deletePointButton, HairToggle::DeletePoint}};
  if (currentTab == 0) {
    for (const auto& [button, t] : toggleButtons)
      if (button->Contains(p)) ClickToggle(t);
    if (saveButton.Contains(p)) SaveDye();
    if (clearButton.Contains(p)) ClearDye();
    if (refineEdgeButton.Contains(p)) RefineEdge();
    OnPaint();
  }
  CDialog::OnLButtonUp(flags, p);
}

void CChildDlgFaXing::OnMouseMove(UINT flags, CPoint p) {
  // Stored before any repaint, because PaintHairPanel reads it to choose the save and clear
  // pictures.
  mousePoint = p;
  if (currentTab == 0) {
    // Repainting only when the pointer enters or leaves a button keeps ordinary mouse moves cheap.
    bool repaint = CrossedBorder(saveButton.rect, lastMousePoint, p) || CrossedBorder(clearButton.rect, lastMousePoint, p);
    if (CrossedBorder(refineEdgeButton.rect, lastMousePoint, p)) {
      refineEdgeButton.currentImage =
          refineEdgeButton.Contains(p) ? refineEdgeButton.highlightImage : refineEdgeButton.normalImage;
      repaint = true;
    }
    if (refineEdgeButton.Contains(p)) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    if (repaint) OnPaint();
  }
  // Updated last: the border tests above need the previous position.
  lastMousePoint = p;
  CDialog::OnMouseMove(flags, p);
}
