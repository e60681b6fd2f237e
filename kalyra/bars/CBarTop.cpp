/*
 * Runs the bar with the overall strength slider and the tool buttons. A slider notification goes
 * through ApplyOverallOpacity to the view, which shows its makeup at the new position; a button
 * release goes through RunTool to the callback stored for that tool. OnSize computes the rects
 * that both painting and hit testing rely on. The mouse handlers keep mousePoint, from which
 * PaintBar decides which button gets its hover plate, so they must update it before they paint.
 */
#include "kalyra/bars/CBarTop.h"

#include <cstdio>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/BarPainting.h"
#include "kalyra/bars/BottomBarModel.h"
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"

void RegisterTopBarTemplate() {
  RegisterChildPanelTemplate(kTopBarTemplate, 108, 17);
}

BEGIN_MESSAGE_MAP(CBarTop, CDialogBar)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_NOTIFY(SliderFinal, kOpacitySliderId, OnOpacitySlider)
END_MESSAGE_MAP()

CBarTop::CBarTop(const ProgramContext& context) : context(context) {}
CBarTop::~CBarTop() = default;

TopBarSkinSizes CBarTop::SkinSizes() const {
  TopBarSkinSizes z;
  z.track = {SkinWidth(context.images.non2), SkinHeight(context.images.non2)};
  z.thumbHeight = SkinHeight(context.images.non3);
  z.button = {SkinWidth(context.images.btn_white2), SkinHeight(context.images.btn_white2)};
  return z;
}

// With no slider window the answer is 100, the top of the slider's range.
int CBarTop::OverallOpacity() const { return opacitySlider.m_hWnd ? opacitySlider.GetPos() : 100; }

BOOL CBarTop::OnInitDialog() {
  const BOOL result = CDialogBar::OnInitDialog();
  const SkinImages& s = context.images;
  opacitySlider.SetImages(s.non2, s.non1, s.non3, nullptr, s.hdt_bk1);
  // This size is provisional: the track's width plus 50 by the thumb's height plus 2. OnSize moves
  // the slider to its place in the layout.
  if (opacitySlider.CreateSlider(this, SIZE{SkinWidth(s.non2) + 50, SkinHeight(s.non3) + 2}, kOpacitySliderId, 1, 1, 1)) {
    opacitySlider.SetBkColor(backgroundColor, FALSE);
    opacitySlider.SetRange(0, 100, FALSE);
    opacitySlider.SetPos(kOpacityAtStart);
    opacitySlider.SetStep(kOpacitySliderStep);
    opacitySlider.ShowWindow(SW_SHOW);
  }
  for (int i = 0; i < kTopBarToolCount; ++i) {
    PanelButton& b = buttons[i];
    b.highlightImage = s.btn_white2;
    b.currentImage = nullptr;
    b.iconImage = s.menu_b_tool[i];
    wchar_t key[24];
    // Text keys count from 01: button 0 reads KYBarTopBtn01. The 13 characters and the terminator
    // fit the buffer of 24.
    std::swprintf(key, 24, L"KYBarTopBtn%02d", i + 1);
    b.text = context.Text(key);
  }
  return result;
}

void CBarTop::OnSize(UINT type, int cx, int cy) {
  CDialogBar::OnSize(type, cx, cy);
  clientSize.cx = cx;
  clientSize.cy = cy;
  const TopBarLayout l = LayOutTopBar(cx, SkinSizes());
  sliderRect = l.slider;
  for (int i = 0; i < kTopBarToolCount; ++i) buttons[i].rect = l.buttons[i];
  if (opacitySlider.m_hWnd) {
    opacitySlider.MoveWindow(sliderRect.left, sliderRect.top, sliderRect.Width(), sliderRect.Height());
    // PaintBar draws the slider from its bitmap, so the bitmap is rendered again once the window
    // has its new size.
    opacitySlider.RenderBitmap();
  }
}

void CBarTop::PaintBar(OffscreenCanvas& canvas) {
  Gdiplus::Graphics& g = canvas.Graphics();
  DrawSkin(g, context.images.gzq_bg4, CRect(0, 0, clientSize.cx, clientSize.cy));
  // The slider's own bitmap is used when there is one; otherwise a look-alike is drawn from the
  // skin at the same position.
  if (opacitySlider.m_hWnd && opacitySlider.bitmap)
    DrawSkin(g, opacitySlider.bitmap.get(), sliderRect);
  else
    DrawSkinSlider(g, context.images, sliderRect, 0, 100, opacitySlider.GetPos());
  DrawCaption(g, L"妆容总强度", context.pens.font11, context.pens.brushBlack, 4, 5);
  // Drawn from last to first, so where rects overlap the lower index ends on top. Within a button
  // the plate goes under the icon and the text: with rect.left 100 and an icon 16 wide, the icon
  // starts at 104 and the text at 119.
  for (int i = kTopBarToolCount - 1; i >= 0; --i) {
    const PanelButton& b = buttons[i];
    if (b.Contains(mousePoint)) DrawSkin(g, b.highlightImage, b.rect);
    DrawSkinAt(g, b.iconImage, b.rect.left + 4, b.rect.top + 2);
    DrawCaption(g, b.text, context.pens.font11, context.pens.brushBlack, b.rect.left + SkinWidth(b.iconImage) + 3, b.rect.top + 3);
  }
}

void CBarTop::OnPaint() {
  PaintThroughCanvas(*this, clientSize.cx, clientSize.cy, 255, [this](OffscreenCanvas& canvas) { PaintBar(canvas); });
}

void CBarTop::ApplyOverallOpacity() {
  CKalyraView* view = kalyraView;
  // Nothing to scale before the view composed its makeup once.
  if (!view || !view->ShowMakeupAtOpacity(opacitySlider.GetPos())) return;
  if (view->m_hWnd) view->Invalidate(FALSE);
}

void CBarTop::OnOpacitySlider(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  ApplyOverallOpacity();
}

void CBarTop::RunTool(TopBarTool tool) {
  const int i = static_cast<int>(tool);
  CKalyraView* view = kalyraView;
  MakeupDocument* doc = DocumentOf(view);
  // The order matters: the view is tested before doc is read, so doc is not dereferenced without a
  // view.
  if (i < 0 || i >= kTopBarToolCount || !view || !doc->workPhoto) return;
  // Calling an empty std::function throws, hence the test. The call returns once the modal dialog
  // has closed, and only then is the mask hidden.
  if (toolDialogs[i]) toolDialogs[i]();
  if (CMainFrame* frame = mainFrame; frame && frame->maskWnd.m_hWnd) frame->maskWnd.ShowWindow(SW_HIDE);
}

void CBarTop::OnLButtonDown(UINT flags, CPoint p) {
  if (CMainFrame* frame = mainFrame) HidePanelTip(&frame->tipWnd);
  if (FirstButtonAt(buttons, kTopBarToolCount, p) >= 0) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  CDialogBar::OnLButtonDown(flags, p);
}

void CBarTop::OnLButtonUp(UINT flags, CPoint p) {
  CKalyraView* view = kalyraView;
  if (view) view->LeaveWholePhoto();
  // The tool is picked by where the mouse button is released; the press only hides the tip and
  // sets the cursor.
  const int hit = FirstButtonAt(buttons, kTopBarToolCount, p);
  if (hit >= 0) RunTool(static_cast<TopBarTool>(hit));
  CDialogBar::OnLButtonUp(flags, p);
}

void CBarTop::OnMouseMove(UINT flags, CPoint p) {
  lastMousePoint = mousePoint;
  mousePoint = p;
  bool repaint = false;
  // Repaints only when the pointer crossed the edge of some button, not on every move.
  for (const PanelButton& b : buttons) repaint = repaint || CrossedBorder(b.rect, lastMousePoint, p);
  if (repaint) OnPaint();
  if (FirstButtonAt(buttons, kTopBarToolCount, p) >= 0) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  // Without a leave the tool last under the pointer stays lit behind its dialog and after it.
  TRACKMOUSEEVENT tme{};
  tme.cbSize = sizeof(tme);
  tme.dwFlags = TME_LEAVE;
  tme.hwndTrack = m_hWnd;
  // Windows drops a leave request once it has been delivered, so each move asks again.
  TrackMouseEvent(&tme);
  CDialogBar::OnMouseMove(flags, p);
}

void CBarTop::OnMouseLeave() {
  // Must be read before mousePoint is reset, or the button that was lit would no longer be found.
  // The point (-1, -1) lies outside the client area.
  const bool lit = FirstButtonAt(buttons, kTopBarToolCount, mousePoint) >= 0;
  lastMousePoint = mousePoint;
  mousePoint = CPoint(-1, -1);
  if (lit) OnPaint();
}
