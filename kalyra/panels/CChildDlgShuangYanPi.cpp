/*
 * Runs the hand-drawn eyelid panel: a drawing switch, two visible sliders and an animated tip. The
 * switch goes through ToggleDrawing, which puts the view into eyelid editing and shows or hides
 * the creases; a slider move stores its value in the panel's settings and has the view rebuild
 * them. SelectTab resets the switch and starts the tip, which a timer set anew after each tick
 * drives frame by frame. Painting is shared out: while there are tip frames, OnPaint leaves the
 * tip's rectangle alone and DrawTipFrame fills it.
 */
#include "kalyra/panels/CChildDlgShuangYanPi.h"

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"

namespace {

FeaturePanelTraits EyelidTraits() {
  FeaturePanelTraits t;
  t.featureKind = FeatureKind::DoubleEyelid;
  t.dialogId = kEyelidPanelTemplate;
  t.tabCount = 1;
  t.drawnTabs = 1;
  t.contentHeight = 440;
  t.keyWord = L"ShuangYanPi";
  return t;
}

// Painting reaches the window above and below the tip's band only.
constexpr int kTipBandTop = 200, kTipBandBottom = 500;

// The slider handlers' shared tail; nothing is stored while no first crease exists.
void RebuildCreases(CChildDlgShuangYanPi& panel, bool historyPane, void (*store)(CChildDlgShuangYanPi&)) {
  panel.LeaveWholePhotoView();
  CKalyraView* view = panel.View();
  // Whole-photo view is left even when this returns early. The document is read only once a view
  // is known to exist.
  if (!view || !panel.Document()->eyelidLayer[0]) return;
  if (historyPane) panel.Host().ShowHistoryPane();
  // The store comes before the render because the renderer takes its settings from the panel; the
  // other way round each move would show the previous value. Rendering in turn precedes composing,
  // which needs the new creases.
  store(panel);
  panel.editedEyelid = 0;
  view->RenderDoubleEyelid();
  view->ComposeMakeupLayers();
  panel.OnPaint();
  if (view->m_hWnd) view->Invalidate(FALSE);
}

}  // namespace

BEGIN_MESSAGE_MAP(CChildDlgShuangYanPi, CFeaturePanel)
  ON_WM_TIMER()
  ON_NOTIFY(SliderChanging, kEyelidStrengthSliderId, OnSliderStrength)
  ON_NOTIFY(SliderChanging, kEyelidThicknessSliderId, OnSliderThickness)
  ON_NOTIFY(SliderChanging, kEyelidSizeSliderId, OnSliderSize)
END_MESSAGE_MAP()

CChildDlgShuangYanPi::CChildDlgShuangYanPi(const ProgramContext& context, CWnd* parent) : CFeaturePanel(context, EyelidTraits(), parent) {
  // Positions hold before the window exists, so the handlers read the defaults.
  strengthSlider.SetPos(eyelidStrength);
  thicknessSlider.SetPos(static_cast<int>(eyelidThickness));
  sizeSlider.SetPos(eyelidSize);
  drawButton.text = L"启动双眼皮绘制";
}

CChildDlgShuangYanPi::~CChildDlgShuangYanPi() = default;

BOOL CChildDlgShuangYanPi::OnInitDialog() {
  CFeaturePanel::OnInitDialog();
  tabButtons[0].text = L"手绘双眼皮";
  drawButton.SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1);
  LoadTipAnimation(AppFolderPath + L"\\SkinBag\\Default\\SYPTip.gif");
  return TRUE;
}

void CChildDlgShuangYanPi::CreateSliders() {
  MakeSlider(strengthSlider, kEyelidStrengthSliderId, {0, 200, 115, 5, 0});
  MakeSlider(thicknessSlider, kEyelidThicknessSliderId, {1, 20, 15, 1, 0});
  MakeSlider(sizeSlider, kEyelidSizeSliderId, {5, 50, 24, 1, 0});
  // The settings are read back from the controls instead of repeating the numbers above, so the
  // renderer starts from what the sliders hold.
  eyelidStrength = strengthSlider.GetPos();
  eyelidThickness = thicknessSlider.GetPos();
  eyelidSize = sizeSlider.GetPos();
  // The size slider is left out on purpose: it exists and feeds eyelidSize, but stays hidden.
  for (COwnDrawSliderCtrl* s : {&strengthSlider, &thicknessSlider})
    if (s->m_hWnd) s->ShowWindow(SW_SHOW);
}

void CChildDlgShuangYanPi::LayOutContent(int cx, int) {
  // No thumbnail pages on this panel.
  upButton.rect = downButton.rect = CRect();
  // The rectangle handed back in sliderPlaces_ is where PaintEyelidPanel later draws the same
  // slider.
  PlaceSlider(strengthSlider, 55, 60, 40, sliderPlaces_[0]);
  PlaceSlider(thicknessSlider, 55, 90, 40, sliderPlaces_[1]);
  drawButton.rect = CRect((cx - 130) / 2, 140, (cx - 130) / 2 + 130, 165);
  // Centred like the button above: a client 200 wide gives 26 to 174. The rows 200 to 500 have to
  // match kTipBandTop and kTipBandBottom, or OnPaint would paint over the tip or leave a gap
  // beside it.
  tipRect = CRect((cx - 148) / 2, 200, (cx - 148) / 2 + 148, 500);
}

void CChildDlgShuangYanPi::LoadTipAnimation(const CString& path) { tip.Load(path.GetString()); }

void CChildDlgShuangYanPi::StartAnimation() {
  // The timer is set on this thread: nothing but the user-interface thread touches the window.
  if (m_hWnd && tip.Playable()) SetTimer(kEyelidTipTimer, kTipFirstDelayMs);
}

void CChildDlgShuangYanPi::StopAnimation() {
  // Only the pending timer goes; the tip's own state is not touched here.
  if (m_hWnd) KillTimer(kEyelidTipTimer);
}

void CChildDlgShuangYanPi::OnTimer(UINT_PTR id) {
  if (id == kEyelidTipTimer) {
    // A Windows timer repeats at a fixed interval, but each frame brings its own delay. So the
    // timer is killed first and set again with the delay Tick reports; when Tick returns false no
    // timer is left and the animation ends.
    KillTimer(kEyelidTipTimer);
    unsigned shown = 0, delay = 0;
    if (tip.Tick(shown, delay)) {
      DrawTipFrame(tipRect);
      SetTimer(kEyelidTipTimer, delay);
    }
  }
  CWnd::OnTimer(id);
}

void CChildDlgShuangYanPi::DrawTipFrame(const CRect& rect) {
  if (!m_hWnd || rect.IsRectEmpty() || clientSize.cx <= 0 || clientSize.cy <= 0) return;
  // The frame index has moved on already; the frame drawn is the one before it.
  const unsigned n = tip.FrameCount();
  if (n == 0) return;
  // Adding n before subtracting keeps the unsigned sum from wrapping below zero: with 7 frames,
  // index 3 gives 2 and index 0 gives 6.
  const unsigned shown = (tip.FrameIndex() + n - 1) % n;
  // The canvas covers the whole client, so window coordinates serve unchanged; only the tip's
  // rectangle is copied out at the end.
  OffscreenCanvas canvas(clientSize.cx, clientSize.cy, 0xFF);
  Gdiplus::Graphics& g = canvas.Graphics();
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  if (context.pens.brushWhite) g.FillRectangle(context.pens.brushWhite, rect.left, rect.top, rect.Width(), rect.Height());
  if (Gdiplus::Bitmap* frame = tip.Frame(shown)) {
    const int w = tip.Width(), h = tip.Height();
    // Centres the frame: one of 120 by 200 in a rectangle of 148 by 300 starts 14 in and 50 down.
    // A larger frame gets a negative offset, and the copy limited to the rectangle trims what
    // sticks out.
    const int x = rect.left + (rect.Width() - w) / 2, y = rect.top + (rect.Height() - h) / 2;
    Gdiplus::SolidBrush grey(Gdiplus::Color(255, 95, 95, 95));
    g.FillRectangle(&grey, x, y, w, h);
    g.DrawImage(frame, x, y, w, h);
  }
  canvas.Copy(*this, rect);
  ++tipFramesDrawn;
}

void CChildDlgShuangYanPi::SelectTab(int tab) {
  currentTab = tab;
  // Every slider is hidden first and tab 0 shows its two again, so the size slider ends up hidden
  // whichever tab is asked for.
  for (COwnDrawSliderCtrl* s : {&strengthSlider, &thicknessSlider, &sizeSlider}) ShowSlider(*s, false);
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (v) v->SetEditMode(EditMode::Idle);
  if (tab == 0) {
    StartAnimation();
    LayoutTabButtons();
    for (COwnDrawSliderCtrl* s : {&strengthSlider, &thicknessSlider}) ShowSlider(*s, true);
    // Rendered creases keep their points for later moves; partly placed points are dropped.
    if (!v || !doc->eyelidLayer[0]) ClearPoints();
    // Switch, button image and view are reset together; if one were missed, the button would show
    // a state the view is not in.
    drawingOn = 0;
    drawButton.currentImage = drawButton.normalImage;
    editedEyelid = 0;
    if (v) {
      v->SetEditMode(EditMode::Idle);
      v->ShowEditHandles(0);
      v->SetEyelidDrawing(0);
    }
  }
  if (v && v->m_hWnd) v->Invalidate(FALSE);
  OnPaint();
  if (v && doc->workPhoto) {
    v->ComposeMakeupLayers();
    if (v->m_hWnd) v->Invalidate(FALSE);
  }
}

void CChildDlgShuangYanPi::ClearPoints() {
  // (-1, -1) marks a point as not placed. The view is cleared along with the panel, since the two
  // would otherwise disagree on how many points exist.
  for (int i = 0; i < kEyelidPointCount; ++i) firstEyelidPoints[i] = secondEyelidPoints[i] = {-1, -1};
  pointCount = 0;
  if (CKalyraView* v = View()) v->ClearEyelidPoints();
}

void CChildDlgShuangYanPi::ToggleDrawing() {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto) return;
  Host().ShowHistoryPane();
  // The flip comes first because all that follows, from the button image to the creases'
  // visibility, is derived from the new value.
  drawingOn = drawingOn ? 0 : 1;
  drawButton.currentImage = drawingOn ? drawButton.highlightImage : drawButton.normalImage;
  // Off hides both creases until drawing is switched on again; the points stay.
  v->SetEditMode(drawingOn ? EditMode::Eyelid : EditMode::Idle);
  v->ShowEditHandles(drawingOn);
  v->SetEyelidDrawing(drawingOn);
  doc->ShowEyelids(drawingOn != 0);
  v->DrawEditOverlay();
  if (v->m_hWnd) v->Invalidate(FALSE);
  OnPaint();
}

void CChildDlgShuangYanPi::OnSliderStrength(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  RebuildCreases(*this, true, [](CChildDlgShuangYanPi& p) { p.eyelidStrength = p.strengthSlider.GetPos(); });
}

void CChildDlgShuangYanPi::OnSliderThickness(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  // Thickness passes false, so the history pane stays as it is; strength and size bring it up.
  RebuildCreases(*this, false, [](CChildDlgShuangYanPi& p) { p.eyelidThickness = p.thicknessSlider.GetPos(); });
}

void CChildDlgShuangYanPi::OnSliderSize(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  RebuildCreases(*this, true, [](CChildDlgShuangYanPi& p) { p.eyelidSize = p.sizeSlider.GetPos(); });
}

void CChildDlgShuangYanPi::PaintEyelidPanel(Gdiplus::Graphics& g) {
  const SkinImages& s = context.images;
  const PanelButton& tab = tabButtons[0];
  DrawSkin(g, s.bg_ks1_over, tab.rect);
  if (currentTab == 0) {
    DrawSkin(g, s.bg_ks1, tab.rect);
    PaintSlider(g, strengthSlider, sliderPlaces_[0]);
    PaintSlider(g, thicknessSlider, sliderPlaces_[1]);
    DrawCaption(g, L"强  度", context.pens.font12, context.pens.brushBlack, 10, 61);
    DrawCaption(g, L"粗  细", context.pens.font12, context.pens.brushBlack, 10, 91);
    DrawSkin(g, drawButton.currentImage, drawButton.rect);
    // The caption is placed from the button's rectangle, so it follows when a new width moves the
    // button.
    DrawCaption(g, drawButton.text, context.pens.font12, context.pens.brushBlack, drawButton.rect.left + 20, drawButton.rect.top + 4);
  }
  DrawCaption(g, tab.text, context.pens.font12, context.pens.brushBlack, tab.rect.left + 5, tab.rect.top + 5);
}

void CChildDlgShuangYanPi::OnPaint() {
  if (!m_hWnd) return;
  // No BeginPaint is used here, so the window has to be validated by hand; otherwise Windows would
  // keep sending WM_PAINT. It also lets other methods call OnPaint directly.
  ValidateRect(nullptr);
  if (clientSize.cx <= 0 || clientSize.cy <= 0) return;
  OffscreenCanvas canvas(clientSize.cx, clientSize.cy, 0xFF);
  PaintEyelidPanel(canvas.Graphics());
  // The tip's rectangle is the animation's own. The band beside it, and the rectangle too when no
  // animation will ever draw there, get the panel's background: else whatever a panel shown
  // before left there stays on the screen.
  canvas.Copy(*this, CRect(0, 0, clientSize.cx, std::min(kTipBandTop, clientSize.cy)));
  if (clientSize.cy > kTipBandBottom) canvas.Copy(*this, CRect(0, kTipBandBottom, clientSize.cx, clientSize.cy));
  // Clipped to the client: at a height of 440 the band runs from 200 to 440, and at 150 it is
  // empty because the copy above has covered everything.
  const int bandBottom = std::min(kTipBandBottom, clientSize.cy);
  if (bandBottom > kTipBandTop) {
    if (tip.FrameCount() == 0 || tipRect.IsRectEmpty()) {
      canvas.Copy(*this, CRect(0, kTipBandTop, clientSize.cx, bandBottom));
    } else {
      // With a client 200 wide and the tip at 26 to 174, the strips are 0 to 26 and 174 to 200. In
      // a client narrower than the tip, left is negative and right lies beyond the edge, so
      // neither strip is copied.
      if (tipRect.left > 0) canvas.Copy(*this, CRect(0, kTipBandTop, tipRect.left, bandBottom));
      if (tipRect.right < clientSize.cx) canvas.Copy(*this, CRect(tipRect.right, kTipBandTop, clientSize.cx, bandBottom));
    }
  }
}

void CChildDlgShuangYanPi::OnLButtonDown(UINT flags, CPoint p) {
  LeaveWholePhotoView();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (v && doc->workPhoto) CDialog::OnLButtonDown(flags, p);
}

void CChildDlgShuangYanPi::OnLButtonUp(UINT flags, CPoint p) {
  // The tab answers without a photo; the drawing button below does not, and on tab 0 without a
  // photo the release is not passed on to CDialog either.
  if (tabButtons[0].Contains(p)) SelectTab(0);
  if (currentTab == 0) {
    CKalyraView* v = View();
    MakeupDocument* doc = Document();
    if (!v || !doc->workPhoto) return;
    if (drawButton.Contains(p)) ToggleDrawing();
  }
  CDialog::OnLButtonUp(flags, p);
}

void CChildDlgShuangYanPi::OnMouseMove(UINT flags, CPoint p) {
  mousePoint = lastMousePoint = p;
  CDialog::OnMouseMove(flags, p);
}
