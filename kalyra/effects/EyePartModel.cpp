/*
 * Holds the numbers behind an eye makeup dialog as plain functions on integer points, with no
 * window or bitmap involved. The lid shapes take one path: reference points become three point
 * rings, the rings become spline polygons, and pixels are tested against these to pick a part or
 * paint an image. The slider, zoom, swatch and brow helpers stand apart from that path, and only
 * the colour records keep state between calls.
 */
#include "kalyra/effects/EyePartModel.h"

#include <algorithm>
#include <climits>

namespace eyepart {

// Each quarter of the slider fades in one more layer. Position 60 gives 60 / 25 + 1 = 3 layers
// with the last at 100 * (60 - 50) / 25 = 40 percent; position 25 already counts 2 layers, the
// second at 0 percent.
StyleStrength StrengthFromSlider(int position) {
  const int v = std::clamp(position, 0, 100);
  // The cap matters at 100, which would otherwise be a fifth layer at 0 percent instead of the
  // fourth at 100.
  const int n = std::min(v / 25 + 1, 4);
  return {n, 100 * (v - 25 * (n - 1)) / 25};
}

int ZoomOut(int zoom) { return std::max(zoom - 5, kZoomMin); }
int ZoomIn(int zoom) { return std::min(zoom + 5, kZoomMax); }

// Two linear scales meet at the centre: 20 to 100 fills the left half, 100 to 200 the right. On
// the default track zoom 60 lands at 384 + 176 * 40 / 80 / 2 = 428 and zoom 200 at 560.
int ThumbCentreForZoom(const ZoomTrack& track, int zoom) {
  if (zoom >= 100) return track.Centre() + track.width * (zoom - 100) / 100 / 2;
  return track.left + track.width * (zoom - 20) / 80 / 2;
}

// Inverts ThumbCentreForZoom, but integer steps make the round trip inexact: zoom 21 puts the
// thumb at 385, which reads back as 20.
int ZoomFromThumb(const ZoomTrack& track, int thumbCentre, int zoom) {
  const int m = track.Centre();
  const double half = track.width / 2;
  // A track narrower than two pixels has no half to divide by, so the zoom stays.
  if (half <= 0) return zoom;
  int z = zoom;
  if (thumbCentre < m) z = static_cast<int>((thumbCentre - track.left) / half * 80 + 20);
  if (thumbCentre > m) z = static_cast<int>((thumbCentre - m) / half * 100 + 100);
  return std::clamp(z, kZoomMin, kZoomMax);
}

// The width must not be negative, since std::clamp needs its bounds in order.
int ClampThumbCentre(const ZoomTrack& track, int thumbCentre) {
  return std::clamp(thumbCentre, track.left, track.left + track.width);
}

// u and v are the photo pixels per template pixel across and down. With corners at x 100 and 172,
// u is 2 and the origin's x is 50 for the first eye, 92 for the second.
EyeBox ComputeEyeBox(const EyeRefs& eye, bool secondEye) {
  EyeBox box;
  box.u = (eye.k2.x - eye.k1.x) / 36.0;
  box.v = (eye.l.y - eye.u.y) / 16.0;
  box.origin.x = static_cast<int>(eye.k1.x - (secondEye ? 4 : 25) * box.u);
  box.origin.y = static_cast<int>(eye.u.y - 19 * box.v);
  return box;
}

namespace {
Pt Mid(Pt p, Pt q) { return {(p.x + q.x) / 2, (p.y + q.y) / 2}; }
Pt Add(Pt p, int dx, int dy) { return {p.x + dx, p.y + dy}; }
}  // namespace

// Each ring runs left to right along its lower edge and back along its upper one, so the closed
// curve does not cross itself. B reuses A's upper points and C reuses B's, which keeps
// neighbouring parts joined. The outward widening is at K1 for the first eye and at K2 for the
// second.
PartCurves BuildPartCurves(const EyeRefs& e, bool secondEye) {
  // Positive when the brow point lies above the lid, as y grows downwards; the negative fractions
  // of h then move points up.
  const int h = e.u.y - e.b.y;
  PartCurves c;
  auto& a = c.a;
  auto& b = c.b;
  a[0] = e.k1;
  a[1] = Add(Mid(e.k1, e.u), 0, -6);
  a[2] = Add(Mid(e.u, e.k2), 0, -6);
  a[3] = e.k2;
  if (!secondEye) {
    a[4] = Add(a[2], 4, -h / 3);
    a[5] = Add(e.u, 0, -h / 2);
    a[6] = Add(a[1], -4, -h / 3 - 1);
    a[7] = Add(a[0], -8, -h / 3);
    b[0] = a[7];
    b[1] = a[6];
    b[2] = a[5];
    b[3] = a[4];
    b[4] = Add(e.k2, 0, -h / 2);
    b[5] = Add(Mid(b[3], b[2]), 0, -h / 4);
    b[6] = Add(b[1], 0, -h / 4);
    b[7] = Add(b[0], -4, -h / 4);
  } else {
    a[4] = Add(a[3], 8, -h / 3);
    a[5] = Add(a[2], 4, -h / 3 - 1);
    a[6] = Add(e.u, 0, -h / 2);
    a[7] = Add(a[1], -4, -h / 3);
    b[0] = Add(e.k1, 0, -h / 2);
    b[1] = a[7];
    b[2] = a[6];
    b[3] = a[5];
    b[4] = a[4];
    b[5] = Add(b[4], 4, -h / 4);
    b[6] = Add(b[3], 0, -h / 4);
    b[7] = Add(Mid(b[1], b[2]), 0, -h / 4);
  }
  c.c[0] = b[7];
  c.c[1] = b[6];
  c.c[2] = b[5];
  c.c[3] = secondEye ? Add(c.c[2], 6, -h / 4) : Add(c.c[1], 0, -h / 4);
  c.c[4] = secondEye ? Add(c.c[1], 0, -h / 4) : Add(c.c[0], -6, -h / 4);
  return c;
}

// Adds half the span as a margin on each side: x from 100 to 180 gives width 160 and origin 60.
// The spline's control points reach at most a sixth of the span past the points, so the curves
// stay inside.
PartFrame PartImageFrame(const PartCurves& curves) {
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  auto take = [&](const Pt& p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  };
  for (const Pt& p : curves.a) take(p);
  for (const Pt& p : curves.b) take(p);
  for (const Pt& p : curves.c) take(p);
  PartFrame f;
  f.width = 2 * (maxX - minX);
  f.height = 2 * (maxY - minY);
  f.origin = {minX - f.width / 4, minY - f.height / 4};
  return f;
}

std::vector<std::array<double, 2>> ClosedSplinePolygon(const Pt* p, int count) {
  constexpr double kTension = 0.5;
  constexpr int kSteps = 16;
  std::vector<std::array<double, 2>> out;
  if (count <= 0) return out;
  out.reserve(static_cast<size_t>(count) * kSteps);
  // Wraps the index both ways, so with 8 points -1 means 7 and the ring closes.
  auto at = [&](int i) { return p[((i % count) + count) % count]; };
  for (int i = 0; i < count; ++i) {
    const Pt p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    // The Bezier segment from p1 to p2 with the cardinal spline's control points.
    const double c1x = p1.x + kTension * (p2.x - p0.x) / 3, c1y = p1.y + kTension * (p2.y - p0.y) / 3;
    const double c2x = p2.x - kTension * (p3.x - p1.x) / 3, c2y = p2.y - kTension * (p3.y - p1.y) / 3;
    // Stops short of t = 1, because the next segment begins with that same point.
    for (int s = 0; s < kSteps; ++s) {
      const double t = static_cast<double>(s) / kSteps, r = 1 - t;
      const double w0 = r * r * r, w1 = 3 * r * r * t, w2 = 3 * r * t * t, w3 = t * t * t;
      out.push_back({w0 * p1.x + w1 * c1x + w2 * c2x + w3 * p2.x, w0 * p1.y + w1 * c1y + w2 * c2y + w3 * p2.y});
    }
  }
  return out;
}

namespace {
// Even-odd rule, as the region of a closed curve fills.
bool Inside(const std::vector<std::array<double, 2>>& poly, double x, double y) {
  bool in = false;
  // j starts at the last vertex so that the closing edge is tested too.
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const auto& a = poly[i];
    const auto& b = poly[j];
    // Comparing both ends with the same strict test counts a shared vertex once and skips
    // horizontal edges, whose height would be a zero divisor.
    if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
  }
  return in;
}

// Keeps the three polygons so that many points can be tested after building them once.
struct Regions {
  std::vector<std::array<double, 2>> a, b, c;
  explicit Regions(const PartCurves& k)
      : a(ClosedSplinePolygon(k.a.data(), 8)), b(ClosedSplinePolygon(k.b.data(), 8)),
        c(ClosedSplinePolygon(k.c.data(), 5)) {}
  int At(bool threeParts, double x, double y) const {
    if (Inside(a, x, y)) return 0;
    if (Inside(b, x, y)) return 1;
    if (threeParts && Inside(c, x, y)) return 2;
    return -1;
  }
};
}  // namespace

// Builds all three splines anew on each call; PaintPartImage builds them once for a whole image.
int PartAt(const PartCurves& curves, bool threeParts, double x, double y) {
  return Regions(curves).At(threeParts, x, y);
}

std::vector<std::uint32_t> PaintPartImage(const PartCurves& curves, const PartFrame& frame, bool threeParts,
                                          const std::array<std::uint32_t, 3>& colours) {
  const Regions regions(curves);
  // A negative size counts as zero here, as it would otherwise wrap to a huge allocation.
  std::vector<std::uint32_t> pixels(static_cast<size_t>(std::max(frame.width, 0)) * std::max(frame.height, 0), 0);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const int part = regions.At(threeParts, x + frame.origin.x, y + frame.origin.y);
      if (part >= 0) pixels[static_cast<size_t>(y) * frame.width + x] = colours[part] | 0xFF000000u;
    }
  return pixels;
}

const std::array<std::uint32_t, 12>& SwatchTable(int category) {
  static const std::array<std::uint32_t, 12> kShadow = {0xF7BBC3, 0xDCB5D2, 0xC87D96, 0xBC6187, 0x7C4D82, 0xF9725A,
                                                        0xFB9154, 0xC66C4F, 0xD38B51, 0xF59379, 0xF8C0AF, 0x9B5881};
  static const std::array<std::uint32_t, 12> kLine = {0x64BDE0, 0x063E00, 0x2D1630, 0xFFFFFF, 0x131A64, 0x0C663B,
                                                      0x5C400E, 0x63108B, 0x000000, 0xF3C35E, 0xE68F29, 0xFFC394};
  static const std::array<std::uint32_t, 12> kBrow = {0x422C2B, 0x801301, 0x4C1919, 0x5E4210, 0x4F4F4F, 0x010101,
                                                      0xFFFFFF, 0x2D1630, 0xBB6398, 0xF46354, 0xD67574, 0xECD899};
  // These category bounds must match ColourRecords::Slot, or a record would hold a colour from
  // another table.
  return category <= 0 ? kShadow : category <= 2 ? kLine : kBrow;
}

ColourRecords::ColourRecords() {
  // Slot 2 asks for category 3, since categories 1 and 2 share slot 1. No swatch is selected at
  // the start.
  for (int slot = 0; slot < 3; ++slot) records_[slot] = SwatchTable(slot == 0 ? 0 : slot == 1 ? 1 : 3)[0] | 0xFF000000u;
}

void ColourRecords::ChooseSwatch(int category, int swatch) {
  // An index outside the table changes neither the selection nor the record.
  if (swatch < 0 || swatch >= 12) return;
  selected_ = swatch;
  records_[Slot(category)] = SwatchTable(category)[swatch] | 0xFF000000u;
}

void ColourRecords::ChooseCustom(int category, std::uint32_t argb) {
  selected_ = -1;
  records_[Slot(category)] = argb | 0xFF000000u;
}

std::uint32_t ColourRecords::CustomSwatchColour(int category) const {
  // The selection is one index for all categories: after swatch 5 is chosen for category 0,
  // category 3 shows its own table's entry 5, while its record stays as it was.
  return selected_ >= 0 ? SwatchTable(category)[selected_] | 0xFF000000u : Record(category);
}

// A positive c draws outwards from the middle, a negative one inwards to it. With m.y 50, c = 3
// runs from 50 to 44 and 56, and c = -3 runs from 56 and 44 to 50. Zero gives two strokes without
// length.
std::array<BrowStroke, 2> BrowStrokes(Pt m, int c) {
  const Pt up{m.x, m.y - 2 * c}, down{m.x, m.y + 2 * c};
  if (c > 0) return {{{m, up}, {m, down}}};
  return {{{up, m}, {down, m}}};
}

}  // namespace eyepart
