#include "kalyra/renderer/EyeMakeupDrawing.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

bool Degenerate(const std::array<POINT, 3>& p) {
  const long long ax = p[1].x - p[0].x, ay = p[1].y - p[0].y, bx = p[2].x - p[0].x, by = p[2].y - p[0].y;
  return ax * by - ay * bx == 0;
}

// Eye shadow lightens what is darker than itself, so the lashes under it would turn grey: its
// alpha fades over the photo's pixels much darker than the lid (the brighter quarter of what the
// shadow covers), fully below 0.3 of the lid's brightness, not at all above 0.6.
void FadeOverDarkLashes(Gdiplus::Bitmap* shadow, POINT origin, const Gdiplus::Bitmap* photo) {
  const int w = static_cast<int>(shadow->GetWidth()), h = static_cast<int>(shadow->GetHeight());
  const int pw = static_cast<int>(photo->GetWidth()), ph = static_cast<int>(photo->GetHeight());
  BYTE* out = shadow->PixelBytes();
  const BYTE* in = photo->PixelBytes();
  auto light = [&](int x, int y) {
    const BYTE* q = in + (static_cast<size_t>(y + origin.y) * pw + x + origin.x) * 4;
    return 0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2];
  };
  auto inside = [&](int x, int y) { return x + origin.x >= 0 && x + origin.x < pw && y + origin.y >= 0 && y + origin.y < ph; };
  std::vector<double> covered;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (out[(static_cast<size_t>(y) * w + x) * 4 + 3] > 32 && inside(x, y)) covered.push_back(light(x, y));
  if (covered.size() < 16) return;
  const auto lidAt = covered.begin() + static_cast<std::ptrdiff_t>(covered.size() * 3 / 4);
  std::nth_element(covered.begin(), lidAt, covered.end());
  const double lid = *lidAt;
  if (lid < 8) return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = out + (static_cast<size_t>(y) * w + x) * 4;
      if (q[3] == 0 || !inside(x, y)) continue;
      const double t = std::clamp((light(x, y) / lid - 0.3) / 0.3, 0.0, 1.0);
      q[3] = static_cast<BYTE>(q[3] * t * t * (3 - 2 * t) + 0.5);
    }
}

}  // namespace

std::array<POINT, 3> RectCorners(const RECT& r) { return {POINT{r.left, r.top}, POINT{r.right, r.top}, POINT{r.left, r.bottom}}; }

bool DrawEyeMakeup(Gdiplus::Graphics& g, const std::vector<EyePiece>& shadows, const std::vector<EyePiece>& lines,
                   const POINT* opening, int openingCount, const EyeCanvas& canvas) {
  const Gdiplus::Bitmap* photo = canvas.photo;
  const int width = canvas.width, height = canvas.height;
  LONG left = width, top = height, right = 0, bottom = 0;
  bool any = false;
  for (const std::vector<EyePiece>* list : {&shadows, &lines})
    for (const EyePiece& piece : *list) {
      if (!piece.image || Degenerate(piece.corners)) continue;
      any = true;
      const POINT& a = piece.corners[0];
      const POINT& b = piece.corners[1];
      const POINT& c = piece.corners[2];
      const POINT d{b.x + c.x - a.x, b.y + c.y - a.y};
      for (const POINT& p : {a, b, c, d}) {
        left = std::min<LONG>(left, p.x - 1);
        top = std::min<LONG>(top, p.y - 1);
        right = std::max<LONG>(right, p.x + 2);
        bottom = std::max<LONG>(bottom, p.y + 2);
      }
    }
  left = std::max(left, LONG{0});
  top = std::max(top, LONG{0});
  right = std::min(right, LONG{width});
  bottom = std::min(bottom, LONG{height});
  if (!any || right <= left || bottom <= top) return any;
  const INT w = static_cast<INT>(right - left), h = static_cast<INT>(bottom - top);
  std::unique_ptr<Gdiplus::Bitmap> eye(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  auto draw = [&](const std::vector<EyePiece>& pieces) {
    Gdiplus::Graphics ge(eye.get());
    ge.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    for (const EyePiece& piece : pieces) {
      if (!piece.image || Degenerate(piece.corners)) continue;
      Gdiplus::Point moved[3];
      for (int k = 0; k < 3; ++k) moved[k] = Gdiplus::Point(piece.corners[k].x - left, piece.corners[k].y - top);
      ge.DrawImage(piece.image, moved, 3);
    }
  };
  draw(shadows);
  if (photo && !shadows.empty() && static_cast<int>(photo->GetWidth()) == width &&
      static_cast<int>(photo->GetHeight()) == height)
    FadeOverDarkLashes(eye.get(), POINT{left, top}, photo);
  draw(lines);
  ClearOpeningCover(eye.get(), RECT{left, top, right, bottom}, opening, openingCount);
  g.DrawImage(eye.get(), static_cast<INT>(left), static_cast<INT>(top), w, h);
  return true;
}
