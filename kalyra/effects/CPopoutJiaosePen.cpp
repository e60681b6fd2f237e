/*
 * Lets the user set a pen's colour, size and opacity and step back through the painted pictures.
 * OnInitDialog loads the pictures and creates the sliders, and OnSize works out the rectangles
 * that OnPaint draws and PressAt tests, so a control's place is changed in OnSize alone. The
 * settings live in penColor and in the sliders themselves, to be read on demand. Undo and Reset
 * work on a stack and hand-over slot that the panel borrows and does not own.
 */
#include "kalyra/effects/CPopoutJiaosePen.h"

#include "foundation/imaging/BitmapLock.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/renderer/BitmapAlpha.h"
#include "kalyra/effects/EffectCatalogue.h"
#include "kalyra/effects/EffectCatalogueResources.h"
#include "kalyra/ui/COwnDrawWnd.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"

namespace {

// Used both to place the sliders and as the getters' answer without a window, so the two agree.
constexpr int kSizeStart = 4, kOpacityStart = 50;

// A COLORREF keeps red in its lowest byte, unlike a GDI+ colour, so the channels are passed one by
// one: 0x00FFFF gives red 255, green 255, blue 0, an opaque yellow.
Gdiplus::Color ColorOf(COLORREF c) { return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

BEGIN_MESSAGE_MAP(CPopoutJiaosePen, CDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(kPenUndo, UndoStroke)
  ON_BN_CLICKED(kPenReset, ResetStrokes)
  ON_NOTIFY(1001, kPenSizeSlider, OnSliderChanging)
  ON_NOTIFY(1001, kPenOpacitySlider, OnSliderChanging)
END_MESSAGE_MAP()

CPopoutJiaosePen::CPopoutJiaosePen(const ProgramContext& context, CWnd* parent)
    : CDialog(kPenPanelTemplate, parent), context(context) {
  RegisterEffectCatalogueTemplates();
  // bkColor already has its initial value here. The brush keeps that colour, so a later change of
  // bkColor would need a new brush.
  bkBrush.CreateSolidBrush(bkColor);
}

CPopoutJiaosePen::~CPopoutJiaosePen() { FreeImages(); }

void CPopoutJiaosePen::FreeImages() {
  backgroundImage.reset();
  closeNormalImage.reset();
  closeHoverImage.reset();
}

// Also falls back to the start value when the slider could not be created.
int CPopoutJiaosePen::BrushScale() const { return sizeSlider.m_hWnd ? sizeSlider.GetPos() : kSizeStart; }

int CPopoutJiaosePen::OpacityPercent() const {
  return opacitySlider.m_hWnd ? opacitySlider.GetPos() : kOpacityStart;
}

void CPopoutJiaosePen::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kPenUndo, undoButton);
  DDX_Control(dx, kPenReset, resetButton);
}

BOOL CPopoutJiaosePen::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches both buttons; their images and captions can
  // be set only after it.
  CDialog::OnInitDialog();
  // Pixels of exactly the key colour let what lies behind show through.
  ModifyStyleEx(0, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(m_hWnd, RGB(177, 178, 179), 0, LWA_COLORKEY);
  // Drops the pictures of an earlier opening before loading them again.
  FreeImages();
  const CString folder = AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\";
  // Each picture may be missing; OnPaint has a substitute for the background and for the close
  // box.
  backgroundImage = LoadOptionalImage(folder + L"mrjs_r19_c9.png");
  // The background lies faintly over what is behind it.
  if (backgroundImage) ScaleBitmapAlpha(backgroundImage.get(), 0.1);
  closeNormalImage = LoadOptionalImage(folder + L"mrjs_close_n.png");
  closeHoverImage = LoadOptionalImage(folder + L"mrjs_close_o.png");
  const SkinImages& s = context.images;
  undoButton.SetImages(s.btn_Selected_normal, s.btn_Selected_on, s.btn_Selected_on);
  resetButton.SetImages(s.btn_Selected_normal, s.btn_Selected_on, s.btn_Selected_on);
  undoButton.bkColor = resetButton.bkColor = bkColor;
  undoButton.caption = context.Text(L"KYPopOutJiaoSePenBtn02");
  resetButton.caption = context.Text(L"KYPopOutJiaoSePenBtn03");
  // The pen's blending is fixed by the paint engine: the box only names it.
  SetDlgItemText(kPenBlendCombo, context.Text(L"KYPopOutJiaoSePenBlending01"));
  // The slider is held by reference, so the loop sets up the members themselves and not copies.
  struct {
    COwnDrawSliderCtrl& slider;
    int id, low, high, start;
  } sliders[] = {{sizeSlider, kPenSizeSlider, 2, 6, kSizeStart},
                 {opacitySlider, kPenOpacitySlider, 0, 100, kOpacityStart}};
  for (auto& d : sliders) {
    d.slider.SetImages(s.non2, s.non1, s.non3, nullptr, nullptr);
    // A slider that fails to be created is skipped and the panel still opens. The size given here
    // is provisional, as OnSize below moves the slider to its final rectangle.
    if (!d.slider.CreateSlider(this, SIZE{SkinWidth(s.non2) + 50, SkinHeight(s.non3) + 2}, d.id, 1, 1, 1)) continue;
    d.slider.SetBkColor(bkColor, FALSE);
    d.slider.SetRange(d.low, d.high, FALSE);
    d.slider.SetPos(d.start);
    d.slider.SetStep(1);
    d.slider.ShowWindow(SW_SHOW);
  }
  CRect client;
  GetClientRect(&client);
  // A size message sent while the window was being created came before the sliders existed, so the
  // layout is run once more by hand.
  OnSize(SIZE_RESTORED, client.Width(), client.Height());
  return TRUE;
}

// Positions are fixed client pixels, except that the close box follows the right edge: at a width
// of 250 it spans x 232 to 245. The window checks are needed because a size message can arrive
// before the child controls exist.
void CPopoutJiaosePen::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  clientSize = CSize(cx, cy);
  RoundWindowCorners(*this, 4);
  const SkinImages& s = context.images;
  const int sliderW = SkinWidth(s.non2) + 45, sliderH = SkinHeight(s.non3) + 2;
  sizeSliderRect = CRect(52, 26, 52 + sliderW, 26 + sliderH);
  opacitySliderRect = CRect(52, 48, 52 + sliderW, 48 + sliderH);
  if (sizeSlider.m_hWnd) {
    sizeSlider.MoveWindow(&sizeSliderRect);
    sizeSlider.RenderBitmap();
  }
  if (opacitySlider.m_hWnd) {
    opacitySlider.MoveWindow(&opacitySliderRect);
    opacitySlider.RenderBitmap();
  }
  colorSampleRect = CRect(60, 70, 77, 87);
  // Squares of 13 pixels, 20 apart: the first starts at x 90, the last spans 190 to 203, just left
  // of moreColorsRect.
  for (int i = 0; i < 6; ++i) swatchRects[i] = CRect(90 + 20 * i, 72, 103 + 20 * i, 85);
  moreColorsRect = CRect(204, 70, 234, 83);
  closeRect = CRect(cx - 18, 2, cx - 5, 15);
  if (CWnd* blend = GetDlgItem(kPenBlendCombo)) blend->MoveWindow(68, 92, 90, 12);
  if (undoButton.m_hWnd) undoButton.MoveWindow(50, 125, 60, 20);
  if (resetButton.m_hWnd) resetButton.MoveWindow(140, 125, 60, 20);
}

void CPopoutJiaosePen::OnPaint() {
  // Constructed before the size check, because it validates the update region; returning without
  // it would bring the paint message back again and again.
  CPaintDC dc(this);
  if (clientSize.cx <= 0 || clientSize.cy <= 0) return;
  Gdiplus::Graphics g(dc.GetSafeHdc());
  if (backgroundImage) {
    g.DrawImage(backgroundImage.get(), 0, 0, SkinWidth(backgroundImage.get()), SkinHeight(backgroundImage.get()));
  } else {
    // Without its background image the panel still shows where it ends.
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    g.FillRectangle(&white, 0, 0, clientSize.cx, clientSize.cy);
    if (context.pens.penSilver1) g.DrawRectangle(context.pens.penSilver1, 0, 0, clientSize.cx - 1, clientSize.cy - 1);
  }
  // A pointer still at the default point counts as absent. If the picture chosen for the current
  // state is missing, a cross is drawn instead, even when the other picture was loaded.
  Gdiplus::Bitmap* close = pointerPoint != CPoint() && closeRect.PtInRect(pointerPoint) ? closeHoverImage.get()
                                                                                          : closeNormalImage.get();
  if (close) {
    g.DrawImage(close, closeRect.left, closeRect.top, closeRect.Width(), closeRect.Height());
  } else if (context.pens.penGrey1) {
    g.DrawLine(context.pens.penGrey1, closeRect.left + 2, closeRect.top + 2, closeRect.right - 3, closeRect.bottom - 3);
    g.DrawLine(context.pens.penGrey1, closeRect.right - 3, closeRect.top + 2, closeRect.left + 2, closeRect.bottom - 3);
  }
  struct Label {
    const wchar_t* key;
    int x, y;
    Gdiplus::Font* font;
    Gdiplus::Brush* brush;
    // Limits the label's length: with 4, a text of nine characters shows its first four, and a
    // shorter one is shown whole.
    int chars;
  } labels[] = {{L"KYPopOutJiaoSePenTip01", 2, 4, context.pens.font12, context.pens.brushTeal, 6},
                {L"KYPopOutJiaoSePenTip02", 2, 26, context.pens.font12, context.pens.brushBlack, 4},
                {L"KYPopOutJiaoSePenTip03", 2, 48, context.pens.font12, context.pens.brushBlack, 4},
                {L"KYPopOutJiaoSePenTip04", 2, 70, context.pens.font12, context.pens.brushBlack, 4},
                {L"KYPopOutJiaoSePenTip05", 206, 72, context.pens.font11, context.pens.brushBlack, 3},
                {L"KYPopOutJiaoSePenTip06", 2, 96, context.pens.font12, context.pens.brushBlack, 4}};
  for (const Label& l : labels) {
    // Without its font or brush one label is left out and the others are still drawn.
    if (!l.font || !l.brush) continue;
    const CString text = context.Text(l.key).Left(l.chars);
    g.DrawString(text, -1, l.font, Gdiplus::PointF(static_cast<float>(l.x), static_cast<float>(l.y)), l.brush);
  }
  Gdiplus::Pen grey(Gdiplus::Color(255, 128, 128, 128), 1);
  const CRect& c = colorSampleRect;
  g.DrawLine(&grey, c.left, c.top, c.right - 1, c.top);
  g.DrawLine(&grey, c.left, c.top, c.left, c.bottom - 1);
  Gdiplus::SolidBrush sample(ColorOf(penColor));
  // Starts one pixel inside the grey top and left lines: the 17 pixel box gets a fill of 16 by 16.
  g.FillRectangle(&sample, c.left + 1, c.top + 1, c.Width() - 1, c.Height() - 1);
  for (int i = 0; i < 6; ++i) {
    const CRect& r = swatchRects[i];
    g.DrawLine(&grey, r.left, r.top, r.left, r.bottom);
    g.DrawLine(&grey, r.left, r.top, r.right, r.top);
    Gdiplus::SolidBrush fill(ColorOf(swatchColors[i]));
    g.FillRectangle(&fill, r.left + 1, r.top + 1, r.Width(), r.Height());
  }
}

// The areas are tested in order and the first hit ends the search, so an area added inside the
// drag band must be tested before it.
void CPopoutJiaosePen::PressAt(CPoint p) {
  // The close box lies inside the drag band: tested first, or it could never be pressed.
  if (closeRect.PtInRect(p)) {
    HidePanel();
    return;
  }
  const SkinImage dragBand = context.images.icon_Cosmetology[4];
  if (p.x < clientSize.cx && p.y < SkinHeight(dragBand) + 4) {
    // Windows takes a press on the caption as the start of a window move, which lets a panel be
    // dragged by its own drawing. Posting lets the present handler finish first.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
    return;
  }
  for (int i = 0; i < 6; ++i) {
    if (!swatchRects[i].PtInRect(p)) continue;
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    penColor = swatchColors[i];
    // The sample box is the one place that shows penColor, so nothing else needs repainting.
    InvalidateRect(&colorSampleRect, TRUE);
    return;
  }
  if (moreColorsRect.PtInRect(p)) {
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    CColorDialog dialog(0, 0, nullptr);
    // Cancelling the colour dialog leaves penColor as it was.
    if (dialog.DoModal() == IDOK) {
      penColor = dialog.GetColor();
      InvalidateRect(&colorSampleRect, TRUE);
    }
  }
}

void CPopoutJiaosePen::OnLButtonDown(UINT flags, CPoint p) {
  PressAt(p);
  CDialog::OnLButtonDown(flags, p);
}

// Repaints when the pointer crosses the close box's edge, not at each move. pointerPoint is set
// before the repaint because OnPaint picks the close picture by it; lastPointerPoint follows
// afterwards, as the comparison needs the old position.
void CPopoutJiaosePen::OnMouseMove(UINT flags, CPoint p) {
  pointerPoint = p;
  if (closeRect.PtInRect(lastPointerPoint) != closeRect.PtInRect(pointerPoint)) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  lastPointerPoint = p;
  CDialog::OnMouseMove(flags, p);
}

// Windows uses the returned brush after this call, so it has to be a member that outlives it.
HBRUSH CPopoutJiaosePen::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkMode(TRANSPARENT);
  return bkBrush;
}

void CPopoutJiaosePen::RepaintCatalogue() {
  if (catalogue && catalogue->m_hWnd) {
    catalogue->Invalidate(FALSE);
    catalogue->UpdateWindow();
  }
}

// PenHistory holds just references, so a temporary one per click loses nothing. Undo refuses while
// the stack has fewer than two pictures, and then nothing is repainted.
void CPopoutJiaosePen::UndoStroke() {
  if (!stack || !handOver) return;
  if (photofx::PenHistory(*stack, *handOver).Undo()) RepaintCatalogue();
}

void CPopoutJiaosePen::ResetStrokes() {
  if (!stack || !handOver) return;
  if (photofx::PenHistory(*stack, *handOver).Reset()) RepaintCatalogue();
}
