#include "kalyra/renderer/EyeMakeupDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/LashLine.h"
#include "kalyra/renderer/Median.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/SkinDepth.h"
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

// How far the lid's brightness is averaged for the shadow's colour, as a share of the eye's width.
constexpr double kShadowSkinReach = 0.15;

// The most the lines are lifted, as a share of the eye's width.
constexpr double kMostLift = 0.15;

// How far the lines' picture (its top-left at `origin` on the photo) reaches below `raise` pixels
// above the lash line: per column across the middle of the eye, its lowest well-covered pixel
// against that line, the typical one of them; 0 when it stays above.
double LinesBelowLashLine(const Gdiplus::Bitmap* art, POINT origin, const UpperLid& lid, const LashLine& lash,
                          double raise) {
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
    // Rows are centred on whole coordinates, as the lash line is: the lowest row ends half a pixel below.
    below.push_back(origin.y + lowest + 0.5 - (lid.At(x) + lash.shift - raise));
  }
  // Only lines drawn along the lid: a piece covering a few columns says nothing of them.
  if (below.size() < 4 || below.size() * 2 < static_cast<size_t>(0.7 * width)) return 0.0;
  return std::clamp(UpperMedian(std::move(below)), 0.0, kMostLift * width);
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
  const double skinLight = UpperMedian(std::move(lights)), skinColour = UpperMedian(std::move(colours));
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

// The lash line the lines follow, found only where the search is sure of it: a clear step within
// its reach (neither at its top, a lid fold, nor at its bottom, an iris's rim) on an eye whose
// iris shows with confidence (an open eye). Elsewhere (closed, nearly shut or lowered eyes, a
// soft photo) not found, and the lines keep the template's place.
LashLine SureLashLine(const Gdiplus::Bitmap* photo, const UpperLid& lid, const POINT* opening,
                      const POINT* otherOpening) {
  if (otherOpening) {
    const bool first = opening[0].x + opening[4].x <= otherOpening[0].x + otherOpening[4].x;
    const std::array<IrisDisc, 2> pair = FindIrisPair(photo, first ? opening : otherOpening,
                                                      first ? otherOpening : opening, EyeDistance(opening, otherOpening));
    if (!IrisSeenWithConfidence(opening, pair[first ? 0 : 1], &pair[first ? 1 : 0])) return {};
  } else if (!IrisSeenWithConfidence(opening, IrisInEyesMiddle(photo, opening, 0.0, FindIrisInPhoto(photo, opening)),
                                     nullptr)) {
    return {};
  }
  const LashLine lash = FindLashLine(photo, lid);
  if (!lash.found || lash.atTop || lash.atBottom) return {};
  return lash;
}

// The lines' picture moved up column by column, by `liftOf(x)` pixels, down when negative
// (fractions blended between rows).
template <typename LiftOf>
void LiftColumns(Gdiplus::Bitmap* art, LiftOf liftOf) {
  const int w = static_cast<int>(art->GetWidth()), h = static_cast<int>(art->GetHeight());
  BYTE* to = art->PixelBytes();
  for (int x = 0; x < w; ++x) {
    const double lift = liftOf(x);
    if (lift == 0) continue;
    const int whole = static_cast<int>(std::floor(lift));
    const double t = lift - whole;
    // A row takes its own row and those on the side the column moves from: walked from the end it
    // moves towards, every row read is still as drawn, and the picture needs no copy.
    for (int k = 0; k < h; ++k) {
      const int y = lift > 0 ? k : h - 1 - k;
      BYTE* q = to + (static_cast<size_t>(y) * w + x) * 4;
      const int y0 = y + whole, y1 = y0 + 1;
      const BYTE* a = y0 >= 0 && y0 < h ? to + (static_cast<size_t>(y0) * w + x) * 4 : nullptr;
      const BYTE* b = y1 >= 0 && y1 < h ? to + (static_cast<size_t>(y1) * w + x) * 4 : nullptr;
      const double wa = a ? a[3] * (1 - t) : 0.0, wb = b ? b[3] * t : 0.0;
      // Colours weighed by their alpha, so that a line's edge does not darken.
      for (int c = 0; c < 3; ++c)
        q[c] = wa + wb > 0 ? static_cast<BYTE>(((a ? a[c] * wa : 0.0) + (b ? b[c] * wb : 0.0)) / (wa + wb) + 0.5) : 0;
      q[3] = static_cast<BYTE>(wa + wb + 0.5);
    }
  }
}

// The lines' picture moved up by `lift` pixels, down when negative.
void LiftUp(Gdiplus::Bitmap* art, double lift) {
  LiftColumns(art, [lift](int) { return lift; });
}

// A part of the lines lying below the lash line the photo shows, where the lid curves unlike the
// located points (an end curling down to a corner placed low, a half of the lid located inside the
// eye), would be cut off by KeepAboveLashLine, leaving only part of a liner. Each column is moved up
// until the lines' typical thickness lies above the line there, and no further than its lowest
// pixel needs; a column whose top already lies that far above it (a liner's lower edge or a dip
// over the eye) stays, and only its part below is cut. The moves are eased into each other along
// the lid, and the columns beyond the corners (a wing) move with the nearest end; none moves more
// than `most` pixels (the room left above the picture).
void DrapeOntoLashLine(Gdiplus::Bitmap* art, POINT origin, const UpperLid& lid, const std::vector<double>& line,
                       double most) {
  const int w = static_cast<int>(art->GetWidth()), h = static_cast<int>(art->GetHeight());
  const int n = static_cast<int>(line.size());
  if (n < 4 || !(most > 0)) return;
  BYTE* p = art->PixelBytes();
  auto alpha = [&](int x, int y) { return p[(static_cast<size_t>(y) * w + x) * 4 + 3]; };
  // Per column of the lid: its highest and lowest well-covered rows (photo rows); none: -1.
  std::vector<int> top(n, -1), bottom(n, -1);
  for (int i = 0; i < n; ++i) {
    const int x = lid.p[0].x + i - origin.x;
    if (x < 0 || x >= w) continue;
    for (int y = 0; y < h; ++y)
      if (alpha(x, y) >= 32) {
        if (top[i] < 0) top[i] = y + origin.y;
        bottom[i] = y + origin.y;
      }
  }
  std::vector<double> thick;
  for (int i = static_cast<int>(std::ceil(0.15 * (n - 1))); i <= 0.85 * (n - 1); ++i)
    if (top[i] >= 0) thick.push_back(bottom[i] - top[i] + 1);
  if (thick.size() < 4) return;
  const double typical = UpperMedian(std::move(thick));
  // Rows are centred on whole coordinates: a row's edges lie half a pixel above and below it.
  std::vector<double> need(n, 0.0);
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (top[i] < 0) continue;
    const double below = bottom[i] + 0.5 - line[i];
    // Under a pixel the soft cut takes is no loss.
    const double under = std::min(top[i] - 0.5 + typical - line[i], below);
    need[i] = under > 1 ? std::min(under, most) : 0.0;
    any = any || need[i] > 0;
  }
  if (!any) return;
  // A column's need broken by a lash or a reflection on the line follows its neighbours (the
  // median), a part moved takes its neighbours along (the most), and the moves are averaged, so
  // that a line moved stays one smooth line.
  const int reach = std::max(2, static_cast<int>(std::lround(0.05 * n)));
  auto filtered = [&](const std::vector<double>& in, auto pick) {
    std::vector<double> out(n);
    for (int i = 0; i < n; ++i) {
      std::vector<double> near(in.begin() + std::max(0, i - reach), in.begin() + std::min(n, i + reach + 1));
      out[i] = pick(near);
    }
    return out;
  };
  const std::vector<double> steady = SlidingMedian(need, reach);
  const std::vector<double> wide =
      filtered(steady, [](std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
  const std::vector<double> lift = filtered(wide, [](std::vector<double>& v) {
    double sum = 0;
    for (double d : v) sum += d;
    return sum / static_cast<double>(v.size());
  });
  LiftColumns(art, [&](int x) { return lift[std::clamp(x + origin.x - lid.p[0].x, 0, n - 1)]; });
}

// Nothing of the lines below the lash line the photo shows, column by column between the eye's
// corners: lifting the whole picture puts the lines' typical column on it, but a line's soft
// lower edge, an end curling down to a corner placed low or an arch shaped unlike the lid's
// would still lie over the eye.
void KeepAboveLashLine(Gdiplus::Bitmap* art, POINT origin, const UpperLid& lid, const std::vector<double>& line) {
  const int w = static_cast<int>(art->GetWidth()), h = static_cast<int>(art->GetHeight());
  BYTE* p = art->PixelBytes();
  for (size_t i = 0; i < line.size(); ++i) {
    const int x = lid.p[0].x + static_cast<int>(i) - origin.x;
    if (x < 0 || x >= w) continue;
    for (int y = 0; y < h; ++y) {
      // The lash line lies between rows: the row whose middle is half a pixel above it is the last kept.
      const double keep = std::clamp(line[i] + 0.5 - (y + origin.y), 0.0, 1.0);
      BYTE* q = p + (static_cast<size_t>(y) * w + x) * 4;
      q[3] = static_cast<BYTE>(q[3] * keep + 0.5);
    }
  }
}

constexpr double kLeastRoll = 0.15, kFullRoll = 0.25;

}  // namespace

double FaceRoll(const POINT* opening, const POINT* otherOpening) {
  double dx = 0, dy = 0;
  for (int k = 0; k < 8; ++k) dx += otherOpening[k].x - opening[k].x, dy += otherOpening[k].y - opening[k].y;
  if (std::fabs(dx) < 1) return 0.0;
  const double roll = dy / dx;
  const double t = std::clamp((std::fabs(roll) - kLeastRoll) / (kFullRoll - kLeastRoll), 0.0, 1.0);
  return roll * t * t * (3 - 2 * t);
}

POINT TurnedAboutEye(POINT p, const POINT* opening, double roll) {
  if (roll == 0) return p;
  const double cx = 0.5 * (opening[0].x + opening[4].x), cy = 0.5 * (opening[0].y + opening[4].y);
  const double c = 1 / std::sqrt(1 + roll * roll), s = roll * c;
  const double x = p.x - cx, y = p.y - cy;
  return POINT{static_cast<LONG>(std::lround(cx + x * c - y * s)), static_cast<LONG>(std::lround(cy + x * s + y * c))};
}

std::array<POINT, 3> RectCorners(const RECT& r) { return {POINT{r.left, r.top}, POINT{r.right, r.top}, POINT{r.left, r.bottom}}; }

bool DrawEyeMakeup(Gdiplus::Graphics& g, const std::vector<EyePiece>& shadows, const std::vector<EyePiece>& drawnLines,
                   const POINT* opening, int openingCount, const EyeCanvas& canvas) {
  const Gdiplus::Bitmap* photo = canvas.photo;
  const int width = canvas.width, height = canvas.height;
  const bool photoUnder =
      photo && static_cast<int>(photo->GetWidth()) == width && static_cast<int>(photo->GetHeight()) == height;
  // Nothing on dark glasses.
  const EyesHidden hidden = photoUnder && canvas.otherOpening && openingCount == 8
                                ? HiddenEyes(photo, opening, canvas.otherOpening)
                                : EyesHidden::No;
  if (hidden == EyesHidden::DarkGlasses) return false;
  // The lines turn with the face; shadows (templates or painted) stay as placed.
  std::vector<EyePiece> turned = drawnLines;
  const double roll = canvas.otherOpening && openingCount == 8 ? FaceRoll(opening, canvas.otherOpening) : 0.0;
  for (EyePiece& piece : turned)
    for (POINT& p : piece.corners) p = TurnedAboutEye(p, opening, roll);
  const std::vector<EyePiece>& lines = turned;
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
  const UpperLid lid = UpperLidOf(opening, openingCount);
  const LashLine lash = photoUnder && lid.valid && !lines.empty() ? SureLashLine(photo, lid, opening, canvas.otherOpening)
                                                                  : LashLine{};
  const bool onLashLine = lash.found;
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
  if (photoUnder && !shadows.empty()) {
    FadeOverDarkLashes(eye.get(), POINT{left, top}, photo);
    KeepSkinDepth(eye.get(), static_cast<int>(left), static_cast<int>(top), photo, kShadowSkinReach * lid.Width(),
                  DepthHue::Own);
  }
  // Eyeliner and lashes reaching below a lash line the photo surely shows are lifted onto it, and
  // nothing of them stays below it.
  if (onLashLine) {
    std::unique_ptr<Gdiplus::Bitmap> art(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
    draw(lines, art.get());
    const std::vector<double> columns = LashLineColumns(photo, lid, lash);
    const double lift = LinesBelowLashLine(art.get(), POINT{left, top}, lid, lash, 0.0);
    if (lift > 0) LiftUp(art.get(), lift);
    DrapeOntoLashLine(art.get(), POINT{left, top}, lid, columns, kMostLift * lid.Width() - lift);
    KeepAboveLashLine(art.get(), POINT{left, top}, lid, columns);
    FadeOverEyeWhite(art.get(), POINT{left, top}, photo, lid, lash);
    Gdiplus::Graphics ge(eye.get());
    ge.DrawImage(art.get(), 0, 0, w, h);
  } else {
    draw(lines, eye.get());
  }
  ClearOpeningCover(eye.get(), RECT{left, top, right, bottom}, opening, openingCount);
  g.DrawImage(eye.get(), static_cast<INT>(left), static_cast<INT>(top), w, h);
  return true;
}
