/*
 * Gives windows that paint their own buttons the shared steps from mouse point to repaint. An
 * owner finds or hover-tests a button, draws its look into an OffscreenCanvas with the Draw
 * helpers, then copies the changed part to its client area. The slider helpers create a child
 * slider and filter its notifications, and the tip helpers turn an owner's client point into the
 * screen point the tip needs.
 */
#include "kalyra/ui/PanelButton.h"

#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/COwnDrawWnd.h"

// Where buttons overlap the lowest index wins. PtInRect leaves out the right and bottom edges, so
// buttons that merely touch never both match.
int FirstButtonAt(const PanelButton* buttons, int count, POINT p) {
  for (int i = 0; i < count; ++i)
    if (buttons[i].Contains(p)) return i;
  return -1;
}

bool TrackHover(PanelButton& button, POINT before, POINT now) {
  if (!CrossedBorder(button.rect, before, now)) return false;
  // Overwrites whatever look was on show, so a toggle or tab passed here would lose its "on" state
  // when the pointer leaves.
  button.currentImage = button.Contains(now) ? button.highlightImage : button.normalImage;
  return true;
}

// Sizes below 1 are raised to 1, because GDI+ cannot create a bitmap without pixels and a
// minimised window has an empty client area.
OffscreenCanvas::OffscreenCanvas(int width, int height, BYTE grey)
    : bitmap_(new Gdiplus::Bitmap(std::max(width, 1), std::max(height, 1), PixelFormat32bppARGB)) {
  graphics_.reset(new Gdiplus::Graphics(bitmap_.get()));
  graphics_->Clear(Gdiplus::Color(255, grey, grey, grey));
  graphics_->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
}

OffscreenCanvas::~OffscreenCanvas() = default;

void OffscreenCanvas::Copy(CWnd& window, const CRect& part, int up) {
  if (!window.m_hWnd || part.IsRectEmpty()) return;
  graphics_->Flush();
  CDC* dc = window.GetDC();
  if (!dc) return;
  {
    // The inner block destroys this Graphics before ReleaseDC gives back the DC it draws on.
    Gdiplus::Graphics g(dc->m_hDC);
    // Destination comes first, then source: a part with top 50 and up 10 is read from canvas row
    // 50 and lands on window row 40.
    g.DrawImage(bitmap_.get(), static_cast<INT>(part.left), static_cast<INT>(part.top - up), static_cast<INT>(part.left),
                static_cast<INT>(part.top), part.Width(), part.Height(), Gdiplus::UnitPixel);
  }
  window.ReleaseDC(dc);
}

void DrawSkin(Gdiplus::Graphics& g, SkinImage image, const CRect& r) {
  if (!image || image->GetWidth() == 0 || r.IsRectEmpty()) return;
  g.DrawImage(image, static_cast<INT>(r.left), static_cast<INT>(r.top), r.Width(), r.Height());
}

void DrawSkinAt(Gdiplus::Graphics& g, SkinImage image, int x, int y) {
  if (!image || image->GetWidth() == 0) return;
  g.DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}

void DrawCaption(Gdiplus::Graphics& g, const CString& text, const Gdiplus::Font* font, const Gdiplus::Brush* brush,
                 int x, int y) {
  if (!font || !brush || text.IsEmpty()) return;
  g.DrawString(text.GetString(), text.GetLength(), font,
               Gdiplus::PointF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y)), brush);
}

// A null notice just tests the header; on false the caller's notice stays untouched.
bool ReadSliderNotice(const NMHDR* header, SliderNotice* notice) {
  if (!header || (header->code != SliderFinal && header->code != SliderChanging)) return false;
  if (notice) {
    notice->controlId = static_cast<int>(header->idFrom);
    notice->code = static_cast<SliderNotifyCode>(header->code);
  }
  return true;
}

bool CreatePanelSlider(COwnDrawSliderCtrl& slider, CWnd* owner, const SliderSetup& s) {
  slider.SetImages(s.track, s.filled, s.thumb, nullptr, nullptr);
  if (!slider.CreateSlider(owner, SIZE{s.width, s.height}, s.id, 1, s.labelMode, 1)) return false;
  slider.SetBkColor(s.background, FALSE);
  slider.SetRange(s.minimum, s.maximum, FALSE);
  slider.SetPos(s.position);
  return true;
}

void HidePanelTip(COwnDrawWnd* tip) {
  if (tip && tip->m_hWnd && tip->IsWindowVisible()) tip->ShowWindow(SW_HIDE);
}

void ShowPanelTip(COwnDrawWnd* tip, CWnd& owner, const CString& text, POINT clientPoint) {
  if (!tip || !tip->m_hWnd || !owner.m_hWnd) return;
  POINT screen = clientPoint;
  owner.ClientToScreen(&screen);
  tip->ShowTip(text, screen.x, screen.y);
}
