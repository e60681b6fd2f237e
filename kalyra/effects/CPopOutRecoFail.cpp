/*
 * Shows a translucent notice with two picture buttons, four example pictures and a close button,
 * all drawn and hit-tested by hand. OnInitDialog loads the pictures and then resizes the window;
 * OnSize turns the picture sizes into rectangles, so loading has to come first. OnPaint draws into
 * those rectangles, and PressAt and ReleaseAt test the mouse against the same ones. Choices that
 * close the dialog all do so through OnCancel, so the members set just before tell them apart, not
 * the dialog's result.
 */
#include "kalyra/effects/CPopOutRecoFail.h"

#include <algorithm>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/win/Dialog.h"

namespace {

void RegisterRecoFailTemplate() {
  platform::win::DialogTemplate t;
  t.style = WS_POPUP | DS_CENTER;
  t.cx = 216;
  t.cy = 185;
  platform::win::RegisterDialogTemplateOnce(IDD_POPOUT_RECO_FAIL, std::move(t));
}

// A missing picture gives null, which draws nothing and has no button.
CPopOutRecoFail::BitmapPtr Picture(const CString& path) {
  CPopOutRecoFail::BitmapPtr b(Gdiplus::Bitmap::FromFile(path.GetString()));
  // FromFile returns an object even when the file cannot be read, so its status has to be checked
  // as well as the pointer.
  if (b && (b->GetLastStatus() != Gdiplus::Ok || b->GetWidth() == 0)) b.reset();
  return b;
}

// A missing picture counts as 0 wide, so the layout sums need no null test.
int Width(const CPopOutRecoFail::BitmapPtr& b) { return b ? static_cast<int>(b->GetWidth()) : 0; }
int Height(const CPopOutRecoFail::BitmapPtr& b) { return b ? static_cast<int>(b->GetHeight()) : 0; }

void Draw(Gdiplus::Graphics& g, const CPopOutRecoFail::BitmapPtr& b, const CRect& r) {
  if (b && !r.IsRectEmpty()) g.DrawImage(b.get(), Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()));
}

}  // namespace

IMPLEMENT_DYNAMIC(CPopOutRecoFail, CDialog)

BEGIN_MESSAGE_MAP(CPopOutRecoFail, CDialog)
  ON_WM_CTLCOLOR()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CPopOutRecoFail::CPopOutRecoFail(const ProgramContext& context, CWnd* parent)
    : CDialog(IDD_POPOUT_RECO_FAIL, parent), context(context) { RegisterRecoFailTemplate(); }

CPopOutRecoFail::~CPopOutRecoFail() = default;

void CPopOutRecoFail::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }

BOOL CPopOutRecoFail::OnInitDialog() {
  CDialog::OnInitDialog();
  // The layered style must be set before the next call can take effect. An alpha of 200 out of 255
  // leaves the window about 78 percent opaque.
  ModifyStyleEx(0, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(m_hWnd, 0, 200, LWA_ALPHA);
  const CString main = AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\";
  background = Picture(main + L"cxtc_bg.png");
  title = Picture(main + L"font_sb.png");
  upperButton = Picture(main + L"sxpz_n.png");
  lowerButton = Picture(main + L"sdqd_n.png");
  closeNormal = Picture(main + L"mrjs_close_n.png");
  closeHover = Picture(main + L"mrjs_close_o.png");
  for (int i = 0; i < 4; ++i) {
    CString name;
    // File numbers run from 0 to 3, while exampleChosen counts from 1.
    name.Format(L"zhengque_tupian_%d.png", i);
    examples[i] = Picture(AppFolderPath + L"\\SkinBag\\Default\\dkdlgskin\\" + name);
  }
  // Keeps at most 14 characters, and a shorter text stays whole.
  tipText = context.Text(L"KYPopOutRecoFailTip01").Left(14);
  // Done after loading, because the resize runs OnSize, which gives a button without a picture an
  // empty rectangle.
  SetWindowPos(nullptr, 0, 0, 324, 284, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  return TRUE;
}

HBRUSH CPopOutRecoFail::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkMode(TRANSPARENT);
  // A stock brush belongs to the system and must not be deleted.
  return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
}

void CPopOutRecoFail::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  clientWidth = cx;
  clientHeight = cy;
  closeRect = CRect(cx - 20, 10, cx - 7, 23);
  // Each picture is 72 wide with a gap of 6. In a client area 324 by 284 the left edges are 10,
  // 88, 166 and 244, the last ends at 316, and all run from 173 to 263 in height.
  for (int i = 0; i < 4; ++i) exampleRects[i] = CRect(10 + 78 * i, cy - 111, 10 + 78 * i + 72, cy - 21);
  // Without its picture a button has no place to be clicked.
  upperRect = upperButton ? CRect(cx / 2 - Width(upperButton) / 2, 64, cx / 2 - Width(upperButton) / 2 + Width(upperButton),
                                  64 + Height(upperButton))
                          : CRect();
  lowerRect = lowerButton ? CRect(cx / 2 - Width(lowerButton) / 2, 108, cx / 2 - Width(lowerButton) / 2 + Width(lowerButton),
                                  108 + Height(lowerButton))
                          : CRect();
}

void CPopOutRecoFail::OnPaint() {
  CPaintDC dc(this);
  // A bitmap needs both sides above zero. The paint DC already exists here, so the update region
  // is validated even on this early return.
  if (clientWidth <= 0 || clientHeight <= 0) return;
  Gdiplus::Bitmap picture(clientWidth, clientHeight, PixelFormat32bppARGB);
  {
    // The block ends this Graphics before the finished picture is copied to the screen in one
    // step, which avoids flicker.
    Gdiplus::Graphics g(&picture);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    Draw(g, background, CRect(0, 0, Width(background), Height(background)));
    const int tx = clientWidth / 2 - Width(title) / 2;
    Draw(g, title, CRect(tx, 20, tx + Width(title), 20 + Height(title)));
    Draw(g, upperButton, upperRect);
    Draw(g, lowerButton, lowerRect);
    if (context.pens.font12 && context.pens.brushBlack && !tipText.IsEmpty())
      g.DrawString(tipText.GetString(), tipText.GetLength(), context.pens.font12,
                   Gdiplus::PointF(static_cast<float>(exampleRects[0].left), static_cast<float>(exampleRects[0].top - 20)),
                   context.pens.brushBlack);
    for (int i = 0; i < 4; ++i) Draw(g, examples[i], exampleRects[i]);
    Draw(g, closeRect.PtInRect(lastMouse) ? closeHover : closeNormal, closeRect);
  }
  Gdiplus::Graphics screen(dc.m_hDC);
  screen.DrawImage(&picture, 0, 0, clientWidth, clientHeight);
}

void CPopOutRecoFail::OnMouseMove(UINT flags, CPoint p) {
  // Compares the old and new points before lastMouse is overwritten, so a repaint happens only
  // when the pointer enters or leaves the close button.
  const bool crossed = (closeRect.PtInRect(p) != FALSE) != (closeRect.PtInRect(lastMouse) != FALSE);
  lastMouse = p;
  if (crossed) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  bool hand = upperRect.PtInRect(p) || lowerRect.PtInRect(p);
  for (const CRect& r : exampleRects) hand = hand || r.PtInRect(p);
  if (hand) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  CDialog::OnMouseMove(flags, p);
}

void CPopOutRecoFail::PressAt(CPoint p) {
  // The close button lies inside the top strip; it is tested first or it could never be pressed.
  if (closeRect.PtInRect(p)) {
    closeChosen = 1;
    OnCancel();
  } else if (p.x < clientWidth && p.y < SkinHeight(context.images.logo)) {
    // Windows takes this as a press on a title bar, so the window can be dragged though it has no
    // caption.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
  }
}

// Acts on the release alone, wherever the press began. The upper button only records its hit and
// leaves the dialog open, while the lower button and the examples close it.
void CPopOutRecoFail::ReleaseAt(CPoint p) {
  if (upperRect.PtInRect(p)) {
    upperButtonHit = 1;
  } else if (lowerRect.PtInRect(p)) {
    manualPositioningChosen = 1;
    OnCancel();
  } else {
    for (int i = 0; i < 4; ++i)
      if (exampleRects[i].PtInRect(p)) {
        // The third picture, i = 2, is stored as 3.
        exampleChosen = i + 1;
        OnCancel();
        break;
      }
  }
}

void CPopOutRecoFail::OnLButtonDown(UINT flags, CPoint p) {
  PressAt(p);
  // PressAt may have ended in OnCancel, so the window is checked before the base handler uses it.
  if (::IsWindow(m_hWnd)) CDialog::OnLButtonDown(flags, p);
}

void CPopOutRecoFail::OnLButtonUp(UINT flags, CPoint p) {
  ReleaseAt(p);
  if (::IsWindow(m_hWnd)) CDialog::OnLButtonUp(flags, p);
}
