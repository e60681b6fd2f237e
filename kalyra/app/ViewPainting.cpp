/*
 * Builds the view's pictures in memory from a white background, drawing the photo first and each
 * further layer over it, so the order of the draws is the order of the layers. The normal view
 * draws into one buffer, the caller's or a new one. The compare view draws two full pictures and
 * then copies the right-hand columns of one into the other. The white fill and that copy work on
 * raw bytes, four per pixel with no gap between rows.
 */
#include "kalyra/app/ViewPainting.h"

#include <algorithm>
#include <cstring>

#include "platform/gdiplus/Gdiplus.h"

namespace {

Gdiplus::Rect ToRect(const CRect& r) { return Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()); }

void FillWhite(Gdiplus::Bitmap* b) {
  std::memset(b->PixelBytes(), 255, static_cast<size_t>(b->GetWidth()) * b->GetHeight() * 4);
}

void DrawPhotoAndMakeup(Gdiplus::Graphics& g, Gdiplus::Bitmap* photo, Gdiplus::Bitmap* overlay, const CRect& display) {
  if (display.Width() <= 0 || display.Height() <= 0) return;
  if (photo) g.DrawImage(photo, ToRect(display));
  if (overlay) g.DrawImage(overlay, ToRect(display));
}

void DrawHandle(Gdiplus::Graphics& g, Gdiplus::Bitmap* handle, int x, int clientHeight) {
  if (!handle) return;
  const INT w = static_cast<INT>(handle->GetWidth()), h = static_cast<INT>(handle->GetHeight());
  // The 18 is fixed, so a handle 36 pixels wide sits centred on x. With h = 30 in a client 600
  // high the top is 450 and the bottom 480, four handle heights above the lower edge.
  g.DrawImage(handle, x - 18, clientHeight - 5 * h, w, h);
}

}  // namespace

bool PaintViewPicture(Gdiplus::Bitmap* buffer, const ViewPicture& p) {
  if (!buffer || static_cast<int>(buffer->GetWidth()) != p.clientWidth ||
      static_cast<int>(buffer->GetHeight()) != p.clientHeight)
    return false;
  // A buffer used again still holds the last picture, which would show wherever the photo does not
  // reach.
  FillWhite(buffer);
  Gdiplus::Graphics g(buffer);
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  DrawPhotoAndMakeup(g, p.workPhoto, p.makeupOverlay, p.displayRect);
  if (p.editOverlay && p.displayRect.Width() > 0 && p.displayRect.Height() > 0)
    g.DrawImage(p.editOverlay, ToRect(p.displayRect));
  if (p.brushPen && p.brushCircle.Width() > 0)
    g.DrawEllipse(p.brushPen, p.brushCircle.left, p.brushCircle.top, p.brushCircle.Width(), p.brushCircle.Height());
  if (p.paletteImage) g.DrawImage(p.paletteImage, ToRect(p.paletteRect));
  return true;
}

std::unique_ptr<Gdiplus::Bitmap> PaintViewPicture(const ViewPicture& p) {
  if (p.clientWidth <= 0 || p.clientHeight <= 0) return nullptr;
  auto buffer = std::make_unique<Gdiplus::Bitmap>(p.clientWidth, p.clientHeight, PixelFormat32bppARGB);
  PaintViewPicture(buffer.get(), p);
  return buffer;
}

std::unique_ptr<Gdiplus::Bitmap> PaintCompareSplit(const ComparePicture& p, int x) {
  const int cw = p.clientWidth, ch = p.clientHeight;
  if (cw <= 0 || ch <= 0) return nullptr;
  // The made-up side is painted straight into the result; the before side into its own buffer.
  auto made = std::make_unique<Gdiplus::Bitmap>(cw, ch, PixelFormat32bppARGB);
  Gdiplus::Bitmap before(cw, ch, PixelFormat32bppARGB);
  FillWhite(made.get());
  FillWhite(&before);
  {
    Gdiplus::Graphics g(&before);
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    if (p.beforePhoto && p.displayRect.Width() > 0 && p.displayRect.Height() > 0)
      g.DrawImage(p.beforePhoto, ToRect(p.displayRect));
    // The handle is drawn into both pictures at the same place, because the column copy takes its
    // left part from one and its right part from the other.
    DrawHandle(g, p.handle, x, ch);
  }
  {
    Gdiplus::Graphics g(made.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    DrawPhotoAndMakeup(g, p.workPhoto, p.makeupOverlay, p.displayRect);
    // Five pixels wide around x - 4, the line ends left of x, so the column copy does not cut into
    // it.
    const Gdiplus::Pen pen(Gdiplus::Color(155, 195, 195, 195), 5.0f);
    g.DrawLine(&pen, x - 4, 0, x - 4, ch);
    DrawHandle(g, p.handle, x, ch);
  }
  // A split outside the client stays within the row: x = -5 copies whole rows of the before
  // picture, x beyond cw copies nothing.
  const int from = std::clamp(x, 0, cw);
  for (int y = 0; y < ch; ++y) {
    const size_t row = static_cast<size_t>(y) * cw * 4;
    std::memcpy(made->PixelBytes() + row + from * 4, before.PixelBytes() + row + from * 4,
                static_cast<size_t>(cw - from) * 4);
  }
  return made;
}
