#include "kalyra/renderer/EyeMakeupDrawing.h"

#include <algorithm>
#include <cmath>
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

// The most the lines are lifted, as a share of the eye's width.
constexpr double kMostLift = 0.15;

// The eye's upper lid from one corner to the other (the opening's points 0, 7, 6, 5, 4), as a
// height per column; empty when the points do not run left to right.
struct UpperLid {
  POINT p[5];
  bool valid = false;
  double Width() const { return p[4].x - p[0].x; }
  double At(double x) const {
    int k = 0;
    while (k < 3 && x > p[k + 1].x) ++k;
    const double t = (x - p[k].x) / (p[k + 1].x - p[k].x);
    return p[k].y + t * (p[k + 1].y - p[k].y);
  }
};
UpperLid UpperLidOf(const POINT* opening, int count) {
  UpperLid lid;
  if (count != 8) return lid;
  const int order[5] = {0, 7, 6, 5, 4};
  for (int k = 0; k < 5; ++k) lid.p[k] = opening[order[k]];
  for (int k = 1; k < 5; ++k)
    if (lid.p[k].x <= lid.p[k - 1].x) return lid;
  lid.valid = lid.Width() >= 12;
  return lid;
}

// Where the photo's upper lash line lies against the eye's located upper lid: the shift (pixels,
// down positive) that puts the lid curve on the edge from the dark lashes above to the brighter
// eye below, the strongest such edge across the middle of the eye; not found when no edge there
// is clear (a closed eye, dark glasses).
struct LashLine {
  bool found = false;
  double shift = 0.0;
};
LashLine FindLashLine(const Gdiplus::Bitmap* photo, const UpperLid& lid) {
  LashLine result;
  if (!photo || !lid.valid) return result;
  const int pw = static_cast<int>(photo->GetWidth()), ph = static_cast<int>(photo->GetHeight());
  const BYTE* in = photo->PixelBytes();
  auto light = [&](int x, double y) {
    const int y0 = std::clamp(static_cast<int>(std::floor(y)), 0, ph - 1), y1 = std::min(y0 + 1, ph - 1);
    const double t = std::clamp(y - y0, 0.0, 1.0);
    auto at = [&](int yy) {
      const BYTE* q = in + (static_cast<size_t>(yy) * pw + x) * 4;
      return 0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2];
    };
    return at(y0) * (1 - t) + at(y1) * t;
  };
  const double width = lid.Width();
  std::vector<int> columns;
  for (int x = static_cast<int>(std::ceil(lid.p[0].x + 0.15 * width)); x <= lid.p[0].x + 0.85 * width; ++x)
    if (x >= 0 && x < pw) columns.push_back(x);
  if (columns.size() < 8) return result;
  // Brighter below than above, per column, capped so that a reflection in the iris counts little.
  auto edge = [&](double shift) {
    double sum = 0;
    for (int x : columns) {
      const double y = lid.At(x) + shift;
      if (y < 2 || y > ph - 3) return -1e9;
      const double below = 0.5 * (light(x, y + 0.5) + light(x, y + 1.5));
      const double above = 0.5 * (light(x, y - 0.5) + light(x, y - 1.5));
      sum += std::clamp(below - above, -40.0, 40.0);
    }
    return sum / static_cast<double>(columns.size());
  };
  constexpr double kLeastEdge = 8.0;  // grey levels: weaker is no lash line
  double best = -1e9;
  for (double shift = -0.12 * width; shift <= 0.08 * width; shift += 0.25) {
    const double e = edge(shift);
    if (e > best) best = e, result.shift = shift;
  }
  result.found = best >= kLeastEdge;
  return result;
}

// How far the lines' picture (its top-left at `origin` on the photo) reaches below the lash line:
// per column across the middle of the eye, its lowest well-covered pixel against the lash line,
// the typical one of them; 0 when it stays above.
double LinesBelowLashLine(const Gdiplus::Bitmap* art, POINT origin, const UpperLid& lid, const LashLine& lash) {
  const int w = static_cast<int>(art->GetWidth()), h = static_cast<int>(art->GetHeight());
  const BYTE* p = art->PixelBytes();
  const double width = lid.Width();
  std::vector<double> below;
  for (int x = static_cast<int>(std::ceil(lid.p[0].x + 0.15 * width)); x <= lid.p[0].x + 0.85 * width; ++x) {
    const int ax = x - origin.x;
    if (ax < 0 || ax >= w) continue;
    int lowest = -1;
    for (int y = h - 1; y >= 0 && lowest < 0; --y)
      if (p[(static_cast<size_t>(y) * w + ax) * 4 + 3] >= 32) lowest = y;
    if (lowest < 0) continue;
    below.push_back(origin.y + lowest + 1 - (lid.At(x) + lash.shift));
  }
  // Only lines drawn along the lid: a piece covering a few columns says nothing of them.
  if (below.size() < 4 || below.size() * 2 < static_cast<size_t>(0.7 * width)) return 0.0;
  const auto at = below.begin() + static_cast<std::ptrdiff_t>(below.size() / 2);
  std::nth_element(below.begin(), at, below.end());
  return std::clamp(*at, 0.0, kMostLift * width);
}

// The white of the eye is brighter than the lid and much less coloured. Lines drawn over it (the
// lid's points off the eye, a corner placed wide) fade there; over the lash line, the lid's skin
// and the iris they stay. The lid's colour is read from a band above the lash line. Photos
// without colour in the skin (grey ones) are left alone.
void FadeOverEyeWhite(Gdiplus::Bitmap* art, POINT origin, const Gdiplus::Bitmap* photo, const UpperLid& lid,
                      const LashLine& lash) {
  const int w = static_cast<int>(art->GetWidth()), h = static_cast<int>(art->GetHeight());
  const int pw = static_cast<int>(photo->GetWidth()), ph = static_cast<int>(photo->GetHeight());
  const BYTE* in = photo->PixelBytes();
  auto lum = [](const BYTE* q) { return 0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2]; };
  auto chroma = [](const BYTE* q) {
    return static_cast<double>(std::max({q[0], q[1], q[2]}) - std::min({q[0], q[1], q[2]}));
  };
  const double width = lid.Width();
  std::vector<double> lights, colours;
  for (int x = static_cast<int>(std::ceil(lid.p[0].x + 0.15 * width)); x <= lid.p[0].x + 0.85 * width; ++x) {
    if (x < 0 || x >= pw) continue;
    const double line = lid.At(x) + lash.shift;
    for (int y = static_cast<int>(line - 0.25 * width); y <= line - 0.1 * width; ++y) {
      if (y < 0 || y >= ph) continue;
      const BYTE* q = in + (static_cast<size_t>(y) * pw + x) * 4;
      lights.push_back(lum(q));
      colours.push_back(chroma(q));
    }
  }
  if (lights.size() < 16) return;
  auto median = [](std::vector<double>& v) {
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
  };
  const double skinLight = median(lights), skinColour = median(colours);
  if (skinColour < 15 || skinLight < 20) return;
  BYTE* out = art->PixelBytes();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* a = out + (static_cast<size_t>(y) * w + x) * 4;
      const int px = x + origin.x, py = y + origin.y;
      if (a[3] == 0 || px < 0 || py < 0 || px >= pw || py >= ph) continue;
      const BYTE* q = in + (static_cast<size_t>(py) * pw + px) * 4;
      const double coloured = std::clamp((chroma(q) / skinColour - 0.4) / 0.3, 0.0, 1.0);
      const double dark = std::clamp((0.95 - lum(q) / skinLight) / 0.2, 0.0, 1.0);
      const double keep = std::max(coloured, dark);
      a[3] = static_cast<BYTE>(a[3] * keep + 0.5);
    }
}

// The lines' picture moved up by `lift` pixels (fractions blended between rows).
void LiftUp(Gdiplus::Bitmap* art, double lift) {
  const int w = static_cast<int>(art->GetWidth()), h = static_cast<int>(art->GetHeight());
  BYTE* p = art->PixelBytes();
  const int whole = static_cast<int>(std::floor(lift));
  const double t = lift - whole;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = p + (static_cast<size_t>(y) * w + x) * 4;
      const int y0 = y + whole, y1 = y0 + 1;
      const BYTE* a = y0 < h ? p + (static_cast<size_t>(y0) * w + x) * 4 : nullptr;
      const BYTE* b = y1 < h ? p + (static_cast<size_t>(y1) * w + x) * 4 : nullptr;
      const double wa = a ? a[3] * (1 - t) : 0.0, wb = b ? b[3] * t : 0.0;
      // Colours weighed by their alpha, so that a line's edge does not darken.
      for (int c = 0; c < 3; ++c)
        q[c] = wa + wb > 0 ? static_cast<BYTE>(((a ? a[c] * wa : 0.0) + (b ? b[c] * wb : 0.0)) / (wa + wb) + 0.5) : 0;
      q[3] = static_cast<BYTE>(wa + wb + 0.5);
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
  const bool photoUnder =
      photo && static_cast<int>(photo->GetWidth()) == width && static_cast<int>(photo->GetHeight()) == height;
  const UpperLid lid = UpperLidOf(opening, openingCount);
  const bool onLashLine = photoUnder && lid.valid && !lines.empty();
  // Room above for the lines lifted onto the lash line.
  if (onLashLine) top -= static_cast<LONG>(std::ceil(kMostLift * lid.Width())) + 1;
  left = std::max(left, LONG{0});
  top = std::max(top, LONG{0});
  right = std::min(right, LONG{width});
  bottom = std::min(bottom, LONG{height});
  if (!any || right <= left || bottom <= top) return any;
  const INT w = static_cast<INT>(right - left), h = static_cast<INT>(bottom - top);
  std::unique_ptr<Gdiplus::Bitmap> eye(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  auto draw = [&](const std::vector<EyePiece>& pieces, Gdiplus::Bitmap* onto) {
    Gdiplus::Graphics ge(onto);
    ge.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    for (const EyePiece& piece : pieces) {
      if (!piece.image || Degenerate(piece.corners)) continue;
      Gdiplus::Point moved[3];
      for (int k = 0; k < 3; ++k) moved[k] = Gdiplus::Point(piece.corners[k].x - left, piece.corners[k].y - top);
      ge.DrawImage(piece.image, moved, 3);
    }
  };
  draw(shadows, eye.get());
  if (photoUnder && !shadows.empty()) FadeOverDarkLashes(eye.get(), POINT{left, top}, photo);
  // Eyeliner and lashes reaching below the lash line the photo shows are lifted onto it.
  if (onLashLine) {
    const LashLine lash = FindLashLine(photo, lid);
    std::unique_ptr<Gdiplus::Bitmap> art(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
    draw(lines, art.get());
    if (lash.found) {
      const double lift = std::max(-lash.shift, LinesBelowLashLine(art.get(), POINT{left, top}, lid, lash));
      if (lift > 0) LiftUp(art.get(), lift);
    }
    FadeOverEyeWhite(art.get(), POINT{left, top}, photo, lid, lash.found ? lash : LashLine{});
    Gdiplus::Graphics ge(eye.get());
    ge.DrawImage(art.get(), 0, 0, w, h);
  } else {
    draw(lines, eye.get());
  }
  ClearOpeningCover(eye.get(), RECT{left, top, right, bottom}, opening, openingCount);
  g.DrawImage(eye.get(), static_cast<INT>(left), static_cast<INT>(top), w, h);
  return true;
}
