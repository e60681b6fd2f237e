// The view as a window: taking a new photo and the first, plain painting of it (the photo and its
// makeup fitted into the view, no zoom or compare yet).
#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/CKalyraView.h"
#include "platform/gdiplus/Gdiplus.h"

IMPLEMENT_DYNCREATE(CKalyraView, CView)

void CKalyraView::SetPhoto(Gdiplus::Bitmap* photo) {
  delete workPhoto;
  delete originalPhoto;
  delete makeupOverlay;
  delete workPhotoCopy;
  workPhoto = originalPhoto = makeupOverlay = workPhotoCopy = nullptr;
  if (!photo) return;
  const INT w = static_cast<INT>(photo->GetWidth()), h = static_cast<INT>(photo->GetHeight());
  // An empty photo leaves the view without one, so nothing later works on a 0 x 0 bitmap.
  if (w <= 0 || h <= 0) return;
  const Gdiplus::Rect all(0, 0, w, h);
  workPhoto = photo->Clone(all, PixelFormat32bppARGB);
  originalPhoto = photo->Clone(all, PixelFormat32bppARGB);
  makeupOverlay = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
}

void CKalyraView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  if (client.Width() <= 0 || client.Height() <= 0) return;
  // Drawn off screen first and put on the window in one go, so the photo never flickers.
  Gdiplus::Bitmap buffer(client.Width(), client.Height(), PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&buffer);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    if (workPhoto) {
      const INT w = static_cast<INT>(workPhoto->GetWidth()), h = static_cast<INT>(workPhoto->GetHeight());
      const CRect shown = FitImageRect(client, w, h);
      const Gdiplus::Rect target(shown.left, shown.top, shown.Width(), shown.Height());
      g.DrawImage(workPhoto, target);
      if (makeupOverlay) g.DrawImage(makeupOverlay, target);
    }
  }
  Gdiplus::Graphics screen(dc->GetSafeHdc());
  screen.DrawImage(&buffer, 0, 0);
}
