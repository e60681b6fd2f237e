// The lip layers: lip colour (with the photo's own lip texture), lipstick and liner, built from
// the eight outer and eight inner lip points.
#include "kalyra/renderer/LipRendering.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/imaging/ColorModels.h"
#include "foundation/imaging/GaussianBlur.h"
#include "foundation/imaging/RunLengthBlur.h"
#include "foundation/imaging/ToneFilters.h"
#include "kalyra/renderer/LayerBlending.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/Median.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"

namespace {

// A photo repeats its colours: a colour function of each pixel's B, G, R bytes is kept by the
// colour in a small table, its key 1 above the colour so that 0 is empty.
class ColourMemo {
 public:
  ColourMemo() : keys_(kSize, 0), values_(kSize) {}
  // The three bytes at q become f's, which writes them for a colour not yet in the table.
  template <class F>
  void Apply(BYTE* q, F&& f) {
    const std::uint32_t key = (q[0] | q[1] << 8 | q[2] << 16) + 1u;
    const std::uint32_t slot = (key * 2654435761u) >> (32 - kBits);
    if (keys_[slot] != key) {
      f(q);
      keys_[slot] = key;
      values_[slot] = q[0] | q[1] << 8 | q[2] << 16;
      return;
    }
    const std::uint32_t v = values_[slot];
    q[0] = static_cast<BYTE>(v), q[1] = static_cast<BYTE>(v >> 8), q[2] = static_cast<BYTE>(v >> 16);
  }

 private:
  static constexpr int kBits = 14;
  static constexpr std::uint32_t kSize = 1u << kBits;
  std::vector<std::uint32_t> keys_;
  std::vector<std::uint32_t> values_;
};

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

Gdiplus::Bitmap* NewTransparent(int w, int h) { return new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB); }

// The photo's pixels under a w x h block at (left, top), read out alone: a lip piece is small
// and the photo whole. At takes photo coordinates within the block; null outside the photo.
class PhotoUnder {
 public:
  PhotoUnder(Gdiplus::Bitmap* photo, int left, int top, int w, int h) : left_(std::max(left, 0)), top_(std::max(top, 0)) {
    if (!photo) return;
    imaging::BitmapLock lock(photo);
    if (!lock.ok()) return;
    ok_ = true;
    photoW_ = static_cast<int>(photo->GetWidth());
    photoH_ = static_cast<int>(photo->GetHeight());
    width_ = std::max(0, std::min(left + w, photoW_) - left_);
    height_ = std::max(0, std::min(top + h, photoH_) - top_);
    const size_t row = static_cast<size_t>(width_) * 4;
    bytes_.resize(row * height_);
    for (int y = 0; y < height_; ++y)
      std::memcpy(&bytes_[y * row], lock.bits() + static_cast<ptrdiff_t>(top_ + y) * lock.stride() + left_ * 4, row);
  }
  bool ok() const { return ok_; }
  const BYTE* At(int px, int py) const {
    if (px < 0 || py < 0 || px >= photoW_ || py >= photoH_) return nullptr;
    const int x = px - left_, y = py - top_;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    return &bytes_[(static_cast<size_t>(y) * width_ + x) * 4];
  }

 private:
  int left_, top_, width_ = 0, height_ = 0, photoW_ = 0, photoH_ = 0;
  bool ok_ = false;
  std::vector<BYTE> bytes_;
};

// The lip outline as one figure: a curve along the upper edge, then one along the lower edge.
void AddLipCurves(Gdiplus::GraphicsPath& path, const std::vector<POINT>& points) {
  Gdiplus::Point p[9];
  for (int i = 0; i < 9; ++i) p[i] = Gdiplus::Point(points[i % 8].x, points[i % 8].y);
  path.AddCurve(p, 5);
  path.AddCurve(p + 4, 5);
}

// Every pixel gets the colour; alpha where the flags are set (all pixels for no flags), else 0.
void FillColor(Gdiplus::Bitmap* bitmap, const LipColor& c, BYTE alpha, const std::vector<uint8_t>* inside) {
  PackedPixels p;
  if (!ReadPixels(bitmap, p)) return;
  for (size_t i = 0; i < p.Count(); ++i) {
    BYTE* q = &p.bytes[i * 4];
    q[0] = c.blue;
    q[1] = c.green;
    q[2] = c.red;
    q[3] = !inside || (*inside)[i] ? alpha : 0;
  }
  WritePixels(bitmap, p);
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Every pixel turned to the hue of c, its lightness and saturation kept. Soft light leaves the
// hue of the lips under it (orange lips turn a raspberry coral); this puts the chosen hue back.
void TurnToHueOf(Gdiplus::Bitmap* bitmap, const LipColor& c) {
  PackedPixels p;
  if (!ReadPixels(bitmap, p)) return;
  const RgbColor want{c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0};
  HslColor target;
  ColorizeFilter::RgbToHsl(&want, &target);
  ColourMemo memo;
  for (size_t i = 0; i < p.Count(); ++i)
    memo.Apply(&p.bytes[i * 4], [&](BYTE* q) {
      const RgbColor rgb{q[2] / 255.0, q[1] / 255.0, q[0] / 255.0, 1.0};
      HslColor hsl;
      ColorizeFilter::RgbToHsl(&rgb, &hsl);
      if (hsl.hue < 0) return;  // a grey has no hue to turn
      hsl.hue = target.hue;
      RgbColor out;
      ColorizeFilter::HslToRgb(&hsl, &out);
      q[2] = static_cast<BYTE>(std::lround(std::clamp(out.red, 0.0, 1.0) * 255.0));
      q[1] = static_cast<BYTE>(std::lround(std::clamp(out.green, 0.0, 1.0) * 255.0));
      q[0] = static_cast<BYTE>(std::lround(std::clamp(out.blue, 0.0, 1.0) * 255.0));
    });
  WritePixels(bitmap, p);
}

// The mouth's darkest pixels (its corners, the seam between the lips) keep most of their
// brightness: soft light and the levels stretch square the darks towards black. Where the photo is
// dark and the piece came out much darker still, the piece moves back towards the photo's own
// pixel, so the corners stay dark without turning to black holes. Every pixel then keeps at least
// kLeastLipBrightness of its brightness in the piece's own hue: the tint takes its lightness from
// the luminance, which is low for deep red lips and a brown seam, so the stretch turned them
// almost black. Nor does a pixel come out darker to the eye (in luma) than that share of the
// darker of the photo's pixel and the chosen colour: a crimson as bright in red as a brown lip
// was is far darker, and the thin lips of a dark face became a near-black outline.
constexpr double kLeastLipBrightness = 0.7;
// Luma in thousandths of a level.
int Luma(int red, int green, int blue) { return 299 * red + 587 * green + 114 * blue; }
void KeepDarkPixels(Gdiplus::Bitmap* piece, Gdiplus::Bitmap* photo, const RECT& rect, const LipColor& colour) {
  PackedPixels p;
  if (!ReadPixels(piece, p)) return;
  const PhotoUnder under(photo, rect.left, rect.top, p.width, p.height);
  if (!under.ok()) return;
  const int colourLuma = Luma(colour.red, colour.green, colour.blue);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const BYTE* o = under.At(x + rect.left, y + rect.top);
      if (!o) continue;
      BYTE* q = p.At(x, y);
      const double was = std::max({o[0], o[1], o[2]}), now = std::max({q[0], q[1], q[2]});
      const double floor = 0.8 * was;
      if (now < floor && floor > 0) {
        const double dark = std::clamp((100.0 - was) / 40.0, 0.0, 1.0);
        const double t = (floor - now) / floor * dark;
        for (int c = 0; c < 3; ++c) q[c] = static_cast<BYTE>(std::lround(q[c] + (o[c] - q[c]) * t));
        const double least = kLeastLipBrightness * was, kept = std::max({q[0], q[1], q[2]});
        if (kept <= 0) {
          for (int c = 0; c < 3; ++c) q[c] = static_cast<BYTE>(std::lround(o[c] * kLeastLipBrightness));
        } else if (kept < least) {
          for (int c = 0; c < 3; ++c) q[c] = static_cast<BYTE>(std::min(255L, std::lround(q[c] * least / kept)));
        }
      }
      // kLeastLipBrightness as seven tenths, in whole numbers: most pixels pass this test alone.
      const int want = 7 * std::min(Luma(o[2], o[1], o[0]), colourLuma), have = 10 * Luma(q[2], q[1], q[0]);
      if (have >= want || have <= 0) continue;
      const double scale = static_cast<double>(want) / have;
      for (int c = 0; c < 3; ++c) q[c] = static_cast<BYTE>(std::min(255L, std::lround(q[c] * scale)));
    }
  WritePixels(piece, p);
}

}  // namespace

void StretchLipLevels(Gdiplus::Bitmap* bitmap, int low, int high) {
  PackedPixels before;
  if (!ReadPixels(bitmap, before)) return;
  StretchLevels(bitmap, low, high);
  if (high <= low) return;
  PackedPixels p;
  if (!ReadPixels(bitmap, p)) return;
  // The foundation's stretch cuts a channel beyond low..high to 0 or 255 on its own: white teeth
  // and lit lips turn a hue, dark corners go black. Such a pixel instead stretches its brightest
  // channel (keeping at least half its value, at most 255) and the others keep their distances
  // to it at the stretch's slope or the smaller one that leaves the darkest at least half of what
  // a plain scaling gives it, so its hue stays.
  const double slope = 255.0 / (high - low);
  ColourMemo memo;
  bool changed = false;
  for (size_t i = 0; i < p.Count(); ++i) {
    const BYTE* o = &before.bytes[i * 4];
    const int top = std::max({o[0], o[1], o[2]}), bottom = std::min({o[0], o[1], o[2]});
    if (bottom >= low && top <= high) continue;
    changed = true;
    BYTE* q = &p.bytes[i * 4];
    q[0] = o[0], q[1] = o[1], q[2] = o[2];
    memo.Apply(q, [&](BYTE* c) {
      const double value = std::min(255.0, std::max((top - low) * slope, top / 2.0));
      if (top == bottom) {
        for (int k = 0; k < 3; ++k) c[k] = static_cast<BYTE>(value);
        return;
      }
      const double floor = value * bottom / top / 2.0;
      const double spread = std::min(slope, (value - floor) / (top - bottom));
      for (int k = 0; k < 3; ++k) c[k] = static_cast<BYTE>(std::clamp(value - (top - c[k]) * spread, 0.0, 255.0));
    });
  }
  if (changed) WritePixels(bitmap, p);
}

namespace {

// The lip area's box within a lip piece, its right and bottom one past its last column and row.
struct LipAreaBox {
  int left, top, right, bottom;
};

// The box of an area's row runs within a w x h piece placed at rect; bottom <= top where the
// area has none there.
LipAreaBox RunBoxOf(const Gdiplus::SpanSet& spans, const RECT& rect, int w, int h) {
  LipAreaBox box{w, h, 0, 0};
  for (int y = std::max(0, spans.Top() - rect.top); y < std::min(h, spans.Bottom() - rect.top); ++y)
    spans.ForEachRun(y + rect.top, rect.left, rect.left + w, [&](int from, int to) {
      box.left = std::min(box.left, from - rect.left), box.right = std::max(box.right, to - rect.left);
      box.top = std::min(box.top, y), box.bottom = y + 1;
    });
  return box;
}

// Redness: how far red stands above green, of the brightest channel. Lips are red, teeth white or
// yellowish, so this parts them where saturation does not (pale lips, yellow teeth).
double Redness(const BYTE* c) {
  const int top = std::max({c[0], c[1], c[2]});
  return top == 0 ? 0.0 : static_cast<double>(c[2] - c[1]) / top;
}

// The cells on `stack` of a w x h grid, marked already, grown through their neighbours that
// `joins(x, y)` takes (the four beside each or all eight round it) until none is left: a cell that
// joins is marked, and each is handed to `take(x, y)` as it leaves the stack.
enum class Neighbours { Four, Eight };
template <class Joins, class Take>
void Grow(std::vector<size_t>& stack, int w, int h, Neighbours neighbours, std::vector<uint8_t>& marked, Joins joins,
          Take take) {
  // Row by row; the four beside a cell are those along a row or a column.
  static constexpr int kSteps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  while (!stack.empty()) {
    const size_t i = stack.back();
    stack.pop_back();
    const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
    take(x, y);
    for (const auto& step : kSteps) {
      if (neighbours == Neighbours::Four && step[0] != 0 && step[1] != 0) continue;
      const int nx = x + step[0], ny = y + step[1];
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      const size_t j = static_cast<size_t>(ny) * w + nx;
      if (!marked[j] && joins(nx, ny)) marked[j] = 1, stack.push_back(j);
    }
  }
}

// The rows of lip area a side tooth needs above and below it to count as lying between the lips.
constexpr int kLipUnderTeeth = 3;
// How far outside the lip area its soft edge reaches: the skin round the mouth lies beyond.
constexpr int kLipAreaEdge = 2;

double Saturation(const BYTE* c) {
  const int top = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]});
  return top == 0 ? 0.0 : static_cast<double>(top - low) / top;
}

// What a look for teeth in a w x h window placed at rect on the photo starts from, the same for
// both kinds of teeth: the photo under the window, the lip area in it and its box, and the lips'
// colour. Not `found` where the window holds too little lip area to look at.
struct LipsInWindow {
  LipsInWindow(Gdiplus::Bitmap* photo, const RECT& r, int width, int height, const Gdiplus::Region* lipArea)
      : rect(r), w(width), h(height), under(photo, r.left, r.top, width, height) {
    if (!under.ok()) return;
    inside = RegionInsideMask(lipArea, -rect.left, -rect.top, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (inside[at(x, y)]) in = {std::min(in.left, x), std::min(in.top, y), std::max(in.right, x + 1), y + 1};
    if (in.right - in.left < 8 || in.bottom - in.top < 4) return;
    // The lips: the upper quarter of the area's redness (teeth are its least red part), and the
    // saturation and brightness of the pixels that red.
    std::vector<double> reds;
    for (int y = in.top; y < in.bottom; ++y)
      for (int x = in.left; x < in.right; ++x)
        if (const BYTE* c = photoAt(x, y)) reds.push_back(Redness(c));
    if (reds.size() < 16) return;
    std::nth_element(reds.begin(), reds.begin() + reds.size() * 3 / 4, reds.end());
    lipRed = std::max(0.2, reds[reds.size() * 3 / 4]);
    std::vector<double> sats;
    std::vector<int> values;
    for (int y = in.top; y < in.bottom; ++y)
      for (int x = in.left; x < in.right; ++x)
        if (const BYTE* c = photoAt(x, y); c && Redness(c) >= 0.6 * lipRed) {
          sats.push_back(Saturation(c));
          values.push_back(std::max({c[0], c[1], c[2]}));
        }
    if (sats.empty()) return;
    lipSat = UpperMedian(std::move(sats));
    lipValue = UpperMedian(std::move(values));
    found = true;
  }
  size_t at(int x, int y) const { return static_cast<size_t>(y) * w + x; }
  const BYTE* photoAt(int x, int y) const { return inside[at(x, y)] ? under.At(x + rect.left, y + rect.top) : nullptr; }

  RECT rect;
  int w, h;
  PhotoUnder under;
  std::vector<uint8_t> inside;
  LipAreaBox in{w, h, 0, 0};
  double lipRed = 0, lipSat = 0, lipValue = 0;
  bool found = false;
};

// The teeth of the window: 1 on each tooth pixel, empty when the window holds no lip area to look
// at. Teeth show only where the mouth is open: they lie across the line between the mouth's
// corners (where a closed mouth shows its dark seam), between the lips' inner edges (lip-red
// pixels above and below them in their column), and they are white or grey: much less red than
// the lips and not far darker. A pale or lit lower lip lies below that line and is a lip. With
// inTheCast, teeth may also take the photo's cast (see below).
std::vector<uint8_t> FindTeeth(const LipsInWindow& lips, bool inTheCast) {
  std::vector<uint8_t> none;
  if (!lips.found) return none;
  const RECT& rect = lips.rect;
  const int w = lips.w, h = lips.h;
  const PhotoUnder& under = lips.under;
  const std::vector<uint8_t>& inside = lips.inside;
  const LipAreaBox& in = lips.in;
  const double lipRed = lips.lipRed, lipSat = lips.lipSat, lipValue = lips.lipValue;
  auto at = [w](int x, int y) { return static_cast<size_t>(y) * w + x; };
  auto photoAt = [&](int x, int y) { return lips.photoAt(x, y); };
  // White or grey against these lips; `loose` for the pixels a tooth row grows through.
  auto whiteOrGrey = [&](const BYTE* c, bool loose) {
    const double red = Redness(c), sat = Saturation(c), value = std::max({c[0], c[1], c[2]});
    if (value < (loose ? 0.45 : 0.55) * lipValue) return false;
    return loose ? red < 0.45 * lipRed && (sat < 0.55 * lipSat || red < 0.35 * lipRed)
                 : red < 0.5 * lipRed && (sat < 0.5 * lipSat || red < 0.35 * lipRed);
  };
  // In the photo's cast: teeth in a warm light are yellowish, as saturated as the lips, yet still
  // markedly less red than the lips and than the skin round the mouth, and brighter than the
  // lips. The skin is what the window shows beyond the area's edge, taken at its less red
  // quarter: the lips often reach past the located outline, and the lower lip or a beard may lie
  // there.
  double skinRed = 0.0;
  int lipLuma = 0;
  if (inTheCast) {
    // The area grown by its edge, along the rows and then the columns.
    std::vector<uint8_t> alongRows(inside.size(), 0), grownArea(inside.size(), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int sx = std::max(0, x - kLipAreaEdge); sx <= std::min(w - 1, x + kLipAreaEdge) && !alongRows[at(x, y)]; ++sx)
          alongRows[at(x, y)] = inside[at(sx, y)];
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int sy = std::max(0, y - kLipAreaEdge); sy <= std::min(h - 1, y + kLipAreaEdge) && !grownArea[at(x, y)]; ++sy)
          grownArea[at(x, y)] = alongRows[at(x, sy)];
    std::vector<double> skin;
    std::vector<int> lipLumas;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const BYTE* c = under.At(x + rect.left, y + rect.top);
        if (!c) continue;
        if (!grownArea[at(x, y)]) skin.push_back(Redness(c));
        else if (inside[at(x, y)] && Redness(c) >= 0.6 * lipRed) lipLumas.push_back(Luma(c[2], c[1], c[0]));
      }
    if (skin.size() < 16 || lipLumas.empty()) return none;
    std::nth_element(skin.begin(), skin.begin() + skin.size() / 4, skin.end());
    skinRed = skin[skin.size() / 4];
    lipLuma = UpperMedian(std::move(lipLumas));
    if (skinRed <= 0.0) return none;
  }
  auto castTooth = [&](const BYTE* c, bool loose) {
    const double red = Redness(c);
    return red < (loose ? 0.8 : 0.75) * skinRed && red < (loose ? 0.55 : 0.5) * lipRed &&
           Luma(c[2], c[1], c[0]) >= (loose ? 0.9 : 1.0) * lipLuma;
  };
  auto toothColoured = [&](int x, int y, bool loose) {
    const BYTE* c = photoAt(x, y);
    return c && (whiteOrGrey(c, loose) || (inTheCast && castTooth(c, loose)));
  };
  // The line between the corners: the middles of the area's first and last columns.
  auto columnMiddle = [&](int x) {
    int from = -1, to = -1;
    for (int y = in.top; y < in.bottom; ++y)
      if (inside[at(x, y)]) {
        if (from < 0) from = y;
        to = y;
      }
    return 0.5 * (from + to);
  };
  const double leftY = columnMiddle(in.left), rightY = columnMiddle(in.right - 1);
  const int span = in.right - 1 - in.left;
  auto seamAt = [&](int x) { return leftY + (rightY - leftY) * (x - in.left) / span; };
  const double band = std::max(2.0, (in.bottom - in.top) / 10.0);
  // Seeds on that line, away from the corners; grown through tooth-coloured pixels.
  std::vector<uint8_t> teeth(static_cast<size_t>(w) * h, 0);
  std::vector<size_t> stack;
  for (int x = in.left + span / 10; x <= in.right - 1 - span / 10; ++x)
    for (int y = static_cast<int>(std::ceil(seamAt(x) - band)); y <= seamAt(x) + band; ++y)
      if (y >= in.top && y < in.bottom && !teeth[at(x, y)] && toothColoured(x, y, false)) {
        teeth[at(x, y)] = 1;
        stack.push_back(at(x, y));
      }
  Grow(stack, w, h, Neighbours::Four, teeth, [&](int x, int y) { return toothColoured(x, y, true); }, [](int, int) {});
  // Between the lips' inner edges: a column keeps its teeth only with lip-red pixels above and
  // below them.
  const std::vector<uint8_t> grown = teeth;
  std::vector<uint8_t> columnHolds(static_cast<size_t>(w), 0), columnEnclosed(static_cast<size_t>(w), 0);
  for (int x = in.left; x < in.right; ++x) {
    int from = -1, to = -1;
    for (int y = in.top; y < in.bottom; ++y)
      if (teeth[at(x, y)]) {
        if (from < 0) from = y;
        to = y;
      }
    if (from < 0) continue;
    bool above = false, below = false;
    for (int y = in.top; y < from && !above; ++y)
      if (const BYTE* c = photoAt(x, y)) above = Redness(c) >= 0.6 * lipRed;
    for (int y = to + 1; y < in.bottom && !below; ++y)
      if (const BYTE* c = photoAt(x, y)) below = Redness(c) >= 0.6 * lipRed;
    columnHolds[x] = above && below;
    // Lip area, of whatever colour, above and below the teeth: not the outline lying on them.
    int areaAbove = 0, areaBelow = 0;
    for (int y = in.top; y < from; ++y) areaAbove += inside[at(x, y)] && !teeth[at(x, y)];
    for (int y = to + 1; y < in.bottom; ++y) areaBelow += inside[at(x, y)] && !teeth[at(x, y)];
    columnEnclosed[x] = areaAbove >= kLipUnderTeeth && areaBelow >= kLipUnderTeeth;
    if (!above || !below)
      for (int y = from; y <= to; ++y) teeth[at(x, y)] = 0;
  }
  // A row of teeth spans a share of the mouth: smaller groups are highlights, kept as lip.
  std::vector<uint8_t> seen(teeth.size(), 0), kept(teeth.size(), 0);
  std::vector<size_t> members;
  auto isTooth = [&](int x, int y) { return teeth[at(x, y)] != 0; };
  for (size_t start = 0; start < teeth.size(); ++start) {
    if (!teeth[start] || seen[start]) continue;
    members.clear();
    seen[start] = 1;
    stack.push_back(start);
    int minX = w, maxX = -1;
    Grow(stack, w, h, Neighbours::Eight, seen, isTooth, [&](int x, int y) {
      members.push_back(at(x, y));
      minX = std::min(minX, x), maxX = std::max(maxX, x);
    });
    if ((maxX - minX + 1) * 8 < span) continue;
    for (size_t i : members) kept[i] = 1;
  }
  // A row of teeth found between the lips over most of its columns, and over a quarter of the
  // mouth, keeps its ends where the lip below or above them is too pale to be told (a pale lower
  // lip under the side teeth); a lit spot on a lip is narrower. Where the outline itself lies on
  // them they stay cut, so a line drawn on it stays whole.
  std::vector<uint8_t> joined(grown.size(), 0);
  std::vector<int> columns;
  for (size_t start = 0; start < grown.size(); ++start) {
    if (!grown[start] || joined[start] || !kept[start]) continue;
    members.clear();
    joined[start] = 1;
    stack.push_back(start);
    Grow(stack, w, h, Neighbours::Eight, joined, [&](int x, int y) { return grown[at(x, y)] != 0; },
         [&](int x, int y) { members.push_back(at(x, y)); });
    columns.clear();
    for (size_t i : members) columns.push_back(static_cast<int>(i % w));
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    const auto holding = std::count_if(columns.begin(), columns.end(), [&](int x) { return columnHolds[x] != 0; });
    if (holding * 3 < static_cast<std::ptrdiff_t>(columns.size()) * 2 || holding * 4 < span) continue;
    for (size_t i : members)
      if (columnEnclosed[i % w]) kept[i] = 1;
  }
  return kept;
}

std::vector<uint8_t> FindTeeth(Gdiplus::Bitmap* photo, const RECT& rect, int w, int h, const Gdiplus::Region* lipArea,
                               bool inTheCast) {
  return FindTeeth(LipsInWindow(photo, rect, w, h, lipArea), inTheCast);
}

// KeepTeethUncoloured on the pixels of a layer placed at rect on the photo: only the teeth pixels
// themselves lose alpha, so no lip pixel is left bare. Teeth in the photo's cast are found by a
// second look and only added in columns where no white or grey teeth were found: those stay as
// they were, with the lip beside them (a lit lower lip is as pale as teeth in a warm light).
void KeepTeethUncolouredIn(PackedPixels& layer, Gdiplus::Bitmap* photo, const RECT& rect, const Gdiplus::Region* lipArea) {
  const int w = layer.width, h = layer.height;
  // Both looks start from the same lips.
  const LipsInWindow lips(photo, rect, w, h, lipArea);
  std::vector<uint8_t> kept = FindTeeth(lips, false);
  if (kept.empty()) return;
  auto at = [w](int x, int y) { return static_cast<size_t>(y) * w + x; };
  const std::vector<uint8_t> cast = FindTeeth(lips, true);
  if (!cast.empty())
    for (int x = 0; x < w; ++x) {
      bool found = false;
      for (int y = 0; y < h && !found; ++y) found = kept[at(x, y)] != 0;
      if (!found)
        for (int y = 0; y < h; ++y) kept[at(x, y)] = cast[at(x, y)];
    }
  // Each tooth pixel loses the share of its 3 x 3 neighbours that are teeth: the teeth's own
  // edge is soft, and nothing round them changes.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!kept[at(x, y)]) continue;
      int n = 0, k = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int sx = x + dx, sy = y + dy;
          if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          ++n;
          k += kept[at(sx, sy)];
        }
      BYTE* q = layer.At(x, y);
      q[3] = static_cast<BYTE>(q[3] * (1.0 - static_cast<double>(k) / n) + 0.5);
    }
}

}  // namespace

void KeepTeethUncoloured(Gdiplus::Bitmap* piece, Gdiplus::Bitmap* photo, const RECT& rect,
                         const Gdiplus::Region* lipArea) {
  if (!piece || !photo || !lipArea) return;
  LockedPixels whole(piece);
  if (!whole.ok()) return;
  const int w = whole.width, h = whole.height;
  // Only the lip area's box, the skin bands above and below it and a few pixels round them are
  // read or changed: the piece is worked on through that window, whatever the block's size.
  const LipAreaBox box = RunBoxOf(lipArea->GetSpans(Gdiplus::Rect(rect.left, rect.top, w, h)), rect, w, h);
  if (box.bottom <= box.top) return;
  const int band = std::max(2, (box.bottom - box.top) / 4);
  const int x0 = std::max(0, box.left - 4), x1 = std::min(w, box.right + 4);
  const int y0 = std::max(0, box.top - band - 6), y1 = std::min(h, box.bottom + band + 6);
  PackedPixels window;
  window.width = x1 - x0;
  window.height = y1 - y0;
  window.bytes.resize(window.Count() * 4);
  for (int y = y0; y < y1; ++y) std::memcpy(window.At(0, y - y0), whole.At(x0, y), static_cast<size_t>(window.width) * 4);
  KeepTeethUncolouredIn(window, photo, RECT{rect.left + x0, rect.top + y0, rect.left + x1, rect.top + y1}, lipArea);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) whole.At(x, y)[3] = window.At(x - x0, y - y0)[3];
}

void KeepColourOnLipPixels(Gdiplus::Bitmap* piece, Gdiplus::Bitmap* photo, const RECT& rect,
                           const Gdiplus::Region* lipArea, int grow) {
  if (!piece || !photo || !lipArea) return;
  const int w = static_cast<int>(piece->GetWidth()), h = static_cast<int>(piece->GetHeight());
  if (w <= 0 || h <= 0) return;
  // The area is small in the piece: its box comes from its row runs, and only the box and what is
  // looked at round it are made planes of.
  const Gdiplus::SpanSet spans = lipArea->GetSpans(Gdiplus::Rect(rect.left, rect.top, w, h));
  const LipAreaBox box = RunBoxOf(spans, rect, w, h);
  if (box.bottom <= box.top) return;
  // The last column and row in it.
  const int left = box.left, top = box.top, right = box.right - 1, bottom = box.bottom - 1;
  // The skin: a ring around the lip area a third of the lips' height wide. Only the lips, the ring
  // and what a line grown from them reaches are looked at; the piece keeps no colour beyond.
  const int reach = std::max(2, (bottom - top + 1) / 3), margin = reach + grow + 1;
  const int x0 = std::max(0, left - margin), x1 = std::min(w, right + 1 + margin);
  const int y0 = std::max(0, top - margin), y1 = std::min(h, bottom + 1 + margin);
  const PhotoUnder under(photo, rect.left + x0, rect.top + y0, x1 - x0, y1 - y0);
  if (!under.ok()) return;
  // The planes below cover only what is looked at, with two clear pixels round it for the mean.
  const int bx = x0 - 2, by = y0 - 2, bw = x1 - x0 + 4, bh = y1 - y0 + 4;
  auto cell = [bx, by, bw](int x, int y) { return static_cast<size_t>(y - by) * bw + (x - bx); };
  const size_t cells = static_cast<size_t>(bw) * bh;
  std::vector<uint8_t> inside(cells, 0);
  for (int y = y0; y < y1; ++y)
    spans.ForEachRun(y + rect.top, rect.left + x0, rect.left + x1, [&](int from, int to) {
      std::memset(&inside[cell(from - rect.left, y)], 1, static_cast<size_t>(to - from));
    });
  // The ring (rows, then columns).
  std::vector<uint8_t> rows(cells, 0), near(cells, 0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0, last = x0 - 1 - reach; x < x1 + reach; ++x) {
      if (x < x1 && inside[cell(x, y)]) last = x;
      const int at = x - reach;
      if (at >= x0 && at < x1 && last >= at - reach) rows[cell(at, y)] = 1;
    }
  // Columns all at once, row by row: each column's last row within the rows' band.
  std::vector<int> lastRow(static_cast<size_t>(x1 - x0), y0 - 1 - reach);
  for (int y = y0; y < y1 + reach; ++y) {
    if (y < y1) {
      const uint8_t* band = &rows[cell(x0, y)];
      for (int x = 0; x < x1 - x0; ++x)
        if (band[x]) lastRow[x] = y;
    }
    const int at = y - reach;
    if (at < y0 || at >= y1) continue;
    uint8_t* to = &near[cell(x0, at)];
    for (int x = 0; x < x1 - x0; ++x)
      if (lastRow[x] >= at - reach) to[x] = 1;
  }
  // The upper and the lower lip are told from the skin each by its own colour (a lower lip in the
  // light is often far paler than the upper one): a pixel belongs to the upper one above the
  // middle of the area's column (the nearest column beside the area). A line along the edge
  // (grow) is told by both lips as one, so a pale lip keeps its edge line only near lip colour.
  std::vector<int> middle(static_cast<size_t>(w), 0);
  for (int x = left; x <= right; ++x) {
    int from = -1, to = -1;
    for (int y = top; y <= bottom; ++y)
      if (inside[cell(x, y)]) {
        if (from < 0) from = y;
        to = y;
      }
    middle[x] = from < 0 ? (x > left ? middle[x - 1] : (top + bottom) / 2) : (from + to) / 2;
  }
  auto lower = [&](int x, int y) { return grow == 0 && y > middle[std::clamp(x, left, right)]; };
  // Teeth found in an open mouth are no lip: a lip is judged by its own pixels, so a pale lip
  // beside them is not taken for what is paler than the skin.
  const std::vector<uint8_t> teeth =
      FindTeeth(photo, RECT{rect.left + x0, rect.top + y0, rect.left + x1, rect.top + y1}, x1 - x0, y1 - y0, lipArea, false);
  auto isTooth = [&](int x, int y) { return !teeth.empty() && teeth[static_cast<size_t>(y - y0) * (x1 - x0) + (x - x0)]; };
  // The samples of each: upper lip, lower lip, skin. Each value keeps its bucket (redness lies in
  // [-1, 1]) and the buckets are counted, so a quantile is sorted out within its bucket alone.
  constexpr int kBuckets = 512;
  struct Reds {
    std::vector<double> values;
    std::vector<uint16_t> buckets;
    int counts[kBuckets] = {};
    int brightness[256] = {};  // of the brightest channel
  };
  // 3 and 4: the teeth found in the upper and the lower half.
  Reds reds[5];
  {
    size_t sizes[5] = {0, 0, 0, 0, 0};
    size_t upperCount = 0, lowerCount = 0, skinCount = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (near[cell(x, y)]) {
          if (!inside[cell(x, y)]) ++skinCount;
          else if (lower(x, y)) ++lowerCount;
          else ++upperCount;
        }
    sizes[0] = upperCount, sizes[1] = lowerCount, sizes[2] = skinCount;
    sizes[3] = teeth.empty() ? 0 : upperCount, sizes[4] = teeth.empty() ? 0 : lowerCount;
    double* to[5];
    uint16_t* ids[5];
    for (int k = 0; k < 5; ++k) {
      reds[k].values.resize(sizes[k]);
      reds[k].buckets.resize(sizes[k]);
      to[k] = reds[k].values.data();
      ids[k] = reds[k].buckets.data();
    }
    // Filled through plain pointers and counts kept in registers.
    size_t filled[5] = {0, 0, 0, 0, 0};
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        if (!near[cell(x, y)]) continue;
        const BYTE* c = under.At(x + rect.left, y + rect.top);
        if (!c) continue;
        const int k = !inside[cell(x, y)] ? 2 : isTooth(x, y) ? 3 + lower(x, y) : lower(x, y);
        const double r = Redness(c);
        ++reds[k].brightness[std::max({c[0], c[1], c[2]})];
        to[k][filled[k]] = r;
        ids[k][filled[k]++] = static_cast<uint16_t>(std::clamp(static_cast<int>((r + 1.0) * (kBuckets / 2)), 0, kBuckets - 1));
      }
    for (int k = 0; k < 5; ++k) {
      reds[k].values.resize(filled[k]);
      reds[k].buckets.resize(filled[k]);
      for (uint16_t id : reds[k].buckets) ++reds[k].counts[id];
    }
  }
  const Reds& skinReds = reds[2];
  if (skinReds.values.size() < 16) return;
  using Samples = std::initializer_list<const Reds*>;
  auto sizeOf = [](Samples sets) {
    size_t n = 0;
    for (const Reds* r : sets) n += r->values.size();
    return n;
  };
  // The value at share q of the sorted values of the sets together (not all empty).
  auto quantile = [&](Samples sets, double q) {
    const size_t k = static_cast<size_t>(static_cast<double>(sizeOf(sets) - 1) * q);
    int which = 0;
    size_t before = 0;
    auto count = [&](int i) {
      size_t c = 0;
      for (const Reds* r : sets) c += static_cast<size_t>(r->counts[i]);
      return c;
    };
    while (before + count(which) <= k) before += count(which++);
    std::vector<double> in;
    in.reserve(count(which));
    for (const Reds* r : sets)
      for (size_t i = 0; i < r->values.size(); ++i)
        if (r->buckets[i] == which) in.push_back(r->values[i]);
    std::nth_element(in.begin(), in.begin() + static_cast<ptrdiff_t>(k - before), in.end());
    return in[k - before];
  };
  auto middleBrightness = [&](Samples sets) {
    const size_t n = sizeOf(sets);
    size_t seen = 0;
    int v = 0;
    auto at = [&](int b) {
      size_t c = 0;
      for (const Reds* r : sets) c += static_cast<size_t>(r->brightness[b]);
      return c;
    };
    while (v < 255 && (seen += at(v)) <= n / 2) ++v;
    return v;
  };
  const double skinRed = quantile({&skinReds}, 0.5), skinHigh = quantile({&skinReds}, 0.75);
  // Per lip: the lips are the reddest part of their area (teeth, the opening and skin caught at
  // the edge are less red), so the upper quarter is the lip's own colour; the skin is the ring's
  // middle. Lip coloured from a tenth of the way from the skin's redness to the lip's, fully from
  // three tenths: pale parts of the lip keep their colour, skin and a moustache lose it. A lip no
  // redder than the skin's own upper quarter gives nothing to tell it apart by: where both lips'
  // colour tells lips from skin, that judges it, else the piece stays as it is. A lower lip redder
  // than the skin's middle is a pale lip in the light and keeps the piece as it is; an upper lip,
  // which faces down and is the redder one, is then skin or a moustache the located outline takes
  // in. The skin's upper quarter is the test because a photo whose redness varies as much
  // everywhere tells nothing apart.
  auto redderThanSkin = [&](double red) { return red - skinRed >= 0.05 && red - skinHigh >= 0.02; };
  auto lipModel = [&](Samples lip, double& from, double& to) {
    const double lipRed = sizeOf(lip) >= 16 ? quantile(lip, 0.75) : skinRed, gap = lipRed - skinRed;
    from = skinRed + 0.1 * gap, to = skinRed + 0.3 * gap;
    return redderThanSkin(lipRed) ? 1 : lipRed > skinRed ? 0 : -1;
  };
  double bothFrom, bothTo;
  const bool both = lipModel({&reds[0], &reds[1], &reds[3], &reds[4]}, bothFrom, bothTo) == 1;
  double from[2], to[2];
  bool confined[2], byTeeth[2] = {false, false};
  for (int k = 0; k < 2; ++k) {
    const int own = lipModel({&reds[k], &reds[3 + k]}, from[k], to[k]);
    confined[k] = own == 1 || (both && (own < 0 || k == 0));
    if (own != 1) from[k] = bothFrom, to[k] = bothTo;
    // A lip red only in its reddest part (its line, a shaded edge) whose middle is no redder than
    // the skin and hardly darker (within a tenth) is a pale or lit lip: nothing in it is known to be skin, so it keeps
    // the outline. A moustache or a shade in it is darker than the skin; teeth or the opening make
    // its palest quarter paler than the skin's. Either keeps the lip's colour off them.
    // It is judged by its own pixels: teeth found beside a pale lip are paler than the skin. Such
    // a lip keeps the lip's colour off what lies within a few pixels of the teeth.
    auto pale = [&](Samples lip) {
      return sizeOf(lip) >= 16 && !redderThanSkin(quantile(lip, 0.5)) &&
             quantile(lip, 0.25) >= quantile({&skinReds}, 0.25) &&
             middleBrightness(lip) >= 0.9 * middleBrightness({&skinReds});
    };
    if (own == 1 && pale({&reds[k], &reds[3 + k]})) {
      confined[k] = false;
    } else if (own == 1 && pale({&reds[k]})) {
      confined[k] = false;
      byTeeth[k] = true;
    }
  }
  if (!confined[0] && !confined[1] && !byTeeth[0] && !byTeeth[1]) return;
  // Within a few pixels of teeth a pale lip keeps its colour only where lip coloured: the teeth's
  // edges and the gaps between them are no lip.
  constexpr int kTeethEdge = 3;
  std::vector<uint8_t> nearTeeth;
  if (byTeeth[0] || byTeeth[1]) {
    const int gw = x1 - x0, gh = y1 - y0;
    std::vector<uint8_t> rowNear(teeth.size(), 0);
    nearTeeth.assign(teeth.size(), 0);
    for (int y = 0; y < gh; ++y)
      for (int x = 0; x < gw; ++x)
        for (int sx = std::max(0, x - kTeethEdge); sx <= std::min(gw - 1, x + kTeethEdge) && !rowNear[y * gw + x]; ++sx)
          rowNear[static_cast<size_t>(y) * gw + x] = teeth[static_cast<size_t>(y) * gw + sx];
    for (int y = 0; y < gh; ++y)
      for (int x = 0; x < gw; ++x)
        for (int sy = std::max(0, y - kTeethEdge); sy <= std::min(gh - 1, y + kTeethEdge) && !nearTeeth[y * gw + x]; ++sy)
          nearTeeth[static_cast<size_t>(y) * gw + x] = rowNear[static_cast<size_t>(sy) * gw + x];
  }
  std::vector<float> likeness(cells, 0.0f);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const int k = lower(x, y);
      if (!confined[k] && !(byTeeth[k] && nearTeeth[static_cast<size_t>(y - y0) * (x1 - x0) + (x - x0)])) {
        likeness[cell(x, y)] = 1.0f;
      } else if (const BYTE* c = under.At(x + rect.left, y + rect.top)) {
        likeness[cell(x, y)] = static_cast<float>(std::clamp((Redness(c) - from[k]) / (to[k] - from[k]), 0.0, 1.0));
      }
    }
  // The largest likeness within grow pixels (rows, then columns): a line on the lip's edge keeps
  // what lies beside the lip.
  if (grow > 0) {
    std::vector<float> rowMax(likeness.size(), 0.0f);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        float m = 0;
        for (int sx = std::max(x0, x - grow); sx <= std::min(x1 - 1, x + grow); ++sx) m = std::max(m, likeness[cell(sx, y)]);
        rowMax[cell(x, y)] = m;
      }
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        float m = 0;
        for (int sy = std::max(y0, y - grow); sy <= std::min(y1 - 1, y + grow); ++sy) m = std::max(m, rowMax[cell(x, sy)]);
        likeness[cell(x, y)] = m;
      }
  }
  // A 3 x 3 mean of the neighbours within the piece: single pixels neither keep nor lose the
  // colour alone. Beyond the looked-at box (and a pixel round it) nothing keeps colour.
  BYTE* const pixels = piece->PixelBytes();
  for (int y = 0; y < h; ++y) {
    BYTE* row = pixels + static_cast<size_t>(y) * w * 4;
    const bool rowIn = y >= y0 - 1 && y <= y1;
    for (int x = 0; x < w; ++x) {
      BYTE* q = row + static_cast<size_t>(x) * 4;
      if (!rowIn || x < x0 - 1 || x > x1) {
        q[3] = 0;
        continue;
      }
      if (q[3] == 0) continue;
      double sum = 0;
      int n = 0;
      if (x > 0 && y > 0 && x + 1 < w && y + 1 < h) {
        for (int sy = y - 1; sy <= y + 1; ++sy) {
          const float* l = &likeness[cell(x - 1, sy)];
          sum += l[0], sum += l[1], sum += l[2];
        }
        n = 9;
      } else {
        for (int sy = y - 1; sy <= y + 1; ++sy)
          for (int sx = x - 1; sx <= x + 1; ++sx)
            if (sx >= 0 && sy >= 0 && sx < w && sy < h) sum += likeness[cell(sx, sy)], ++n;
      }
      q[3] = static_cast<BYTE>(q[3] * sum / n + 0.5);
    }
  }
}

LipBox LipBoxOf(const std::vector<POINT>& points) {
  LipBox b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < 8; ++i) {
    b.minX = std::min(b.minX, static_cast<int>(points[i].x));
    b.minY = std::min(b.minY, static_cast<int>(points[i].y));
    b.maxX = std::max(b.maxX, static_cast<int>(points[i].x));
    b.maxY = std::max(b.maxY, static_cast<int>(points[i].y));
  }
  return b;
}

RECT LipColorBlock(const LipBox& b, int photoWidth, int photoHeight) {
  const int w = b.maxX - b.minX, h = b.maxY - b.minY;
  const int left = std::max(0, b.minX - 2 * w / 4);
  const int top = std::max(0, b.minY - 2 * h);
  const int width = std::min(photoWidth - left, b.maxX + 2 * w / 4 - left);
  const int height = std::min(photoHeight - top, b.maxY + 2 * h - top);
  return RECT{left, top, left + width, top + height};
}

RECT LipPaintBlock(const LipBox& b) {
  const int w = b.maxX - b.minX, h = b.maxY - b.minY;
  const int left = b.minX - 2 * w / 4, top = b.minY - 2 * h;
  return RECT{left, top, left + 2 * w, top + 4 * h};
}

LipColor LipColorFrom(COLORREF c) {
  return LipColor{static_cast<BYTE>(c & 0xFF), static_cast<BYTE>((c >> 8) & 0xFF), static_cast<BYTE>((c >> 16) & 0xFF)};
}

Gdiplus::Bitmap* LipTexturePiece(Gdiplus::Bitmap* photo, const RECT& rect, Gdiplus::Bitmap* flatImage, int style,
                                 const LipColor& c, bool openMouth) {
  if (style == 1) return flatImage ? CloneWholeBitmap(flatImage) : nullptr;
  const int w = Width(rect), h = Height(rect);
  BitmapPtr piece(photo->Clone(rect.left, rect.top, w, h, PixelFormat32bppARGB));
  if (!piece) return nullptr;
  if (style != 0 && style != 2 && style != 3) return piece.release();

  if (c.red == c.green && c.green == c.blue) {
    BitmapPtr templ(CloneWholeBitmap(piece.get()));
    ShiftColorToTarget(piece.get(), templ.get(), c.red, c.green, c.blue);
    return piece.release();
  }
  int lightness = 0, saturation = 50, high = 200;
  BlendMode mode = BlendMode::Normal;
  switch (style) {
    case 0:
      mode = BlendMode::SoftLight;
      if (!openMouth) lightness = -30, saturation = 100, high = 230;
      break;
    case 2:
      mode = BlendMode::ColorReplace;
      if (!openMouth) high = 230;
      break;
    default:
      break;
  }
  BitmapPtr tinted(ColorizeBitmap(piece.get(), TintHueDegrees(c.red, c.green, c.blue), lightness, saturation));
  const BlendArea at{.baseX = rect.left, .baseY = rect.top, .width = w, .height = h};
  Gdiplus::Bitmap* blended = BlendLayer(tinted.get(), photo, at, mode, true, nullptr);
  if (!blended) return nullptr;
  StretchLipLevels(blended, 50, high);
  if (mode == BlendMode::SoftLight) TurnToHueOf(blended, c);
  KeepDarkPixels(blended, photo, rect, c);
  return blended;
}

Gdiplus::Bitmap* SoftLipTexturePiece(Gdiplus::Bitmap* photo, const RECT& rect, Gdiplus::Bitmap* flatImage, int style,
                                     const LipColor& c, bool openMouth, const Gdiplus::Region* region,
                                     double feather) {
  const int w = Width(rect), h = Height(rect);
  std::unique_ptr<Gdiplus::Region> shape(region ? region->Clone() : nullptr);
  if (shape) shape->Translate(-static_cast<INT>(rect.left), -static_cast<INT>(rect.top));
  // The texture steps work pixel by pixel for a hued colour: only where the soft mask is not 0
  // need they run (a tenth of the block, the lips and their soft edge).
  const bool byPixel = (style == 0 || style == 2 || style == 3) && !(c.red == c.green && c.green == c.blue);
  BitmapPtr mask;
  RECT work = rect;
  if (shape && byPixel && w > 0 && h > 0) {
    mask.reset(NewTransparent(w, h));
    MaskFromRegion(mask.get(), shape.get());
    GaussianBlurBitmap(mask.get(), feather, feather);
    LockedPixels m(mask.get());
    if (!m.ok()) return nullptr;
    RECT box{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (m.At(x, y)[3]) box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x), y};
    if (box.right >= 0) work = RECT{rect.left + box.left, rect.top + box.top, rect.left + box.right + 1, rect.top + box.bottom + 1};
  }
  BitmapPtr piece;
  if (work.left == rect.left && work.top == rect.top && work.right == rect.right && work.bottom == rect.bottom) {
    piece.reset(LipTexturePiece(photo, rect, flatImage, style, c, openMouth));
  } else {
    BitmapPtr part(LipTexturePiece(photo, work, flatImage, style, c, openMouth));
    piece.reset(part ? photo->Clone(rect.left, rect.top, w, h, PixelFormat32bppARGB) : nullptr);
    LockedPixels from(part.get()), to(piece.get());
    if (!from.ok() || !to.ok()) return nullptr;
    for (int y = 0; y < from.height; ++y)
      std::memcpy(to.At(work.left - rect.left, work.top - rect.top + y), from.At(0, y), static_cast<size_t>(from.width) * 4);
  }
  if (!piece) return nullptr;
  if (!mask) {
    mask.reset(CloneWholeBitmap(piece.get()));
    MaskFromRegion(mask.get(), shape.get());
    GaussianBlurBitmap(mask.get(), feather, feather);
  }
  MultiplyAlphaByMask(mask.get(), piece.get());
  return piece.release();
}

void BuildLipRegions(MakeupLayer& lip, MakeupLayer& open, MakeupLayer& liner, bool openMouth) {
  Gdiplus::GraphicsPath outer;
  AddLipCurves(outer, lip.points);
  ReplaceOwned(lip.region, new Gdiplus::Region(&outer));
  ReplaceOwned(lip.region2, WidenedPathRegion(outer, 8.0f));
  ReplaceOwned(liner.region, WidenedPathRegion(outer, 3.0f));
  if (openMouth) {
    Gdiplus::GraphicsPath inner;
    AddLipCurves(inner, open.points);
    Gdiplus::Region* area = new Gdiplus::Region(&outer);
    area->Exclude(&inner);
    ReplaceOwned(open.region, area);
  }
}

LipOptions::LipOptions() = default;
LipOptions::~LipOptions() = default;

bool RenderLipLayers(const LipSlots& slots, Gdiplus::Bitmap* photo, LipOptions* lipsPanel,
                     const LipRenderSettings& settings) {
  if (!photo) return false;
  const LipKind kind = settings.kind;
  MakeupLayer& lip = slots.lip;
  MakeupLayer& open = slots.open;
  MakeupLayer& liner = slots.liner;
  const bool openMouth = lipsPanel && lipsPanel->useInnerOutline == 1;
  if (lip.points.size() != 8 || (openMouth && open.points.size() != 8)) return false;
  const int photoW = static_cast<int>(photo->GetWidth());
  const int photoH = static_cast<int>(photo->GetHeight());

  BuildLipRegions(lip, open, liner, openMouth);
  const LipBox box = LipBoxOf(lip.points);
  const int w = box.maxX - box.minX, h = box.maxY - box.minY;

  const bool stored = settings.storedColors;
  const LipColor color = LipColorFrom(stored ? lip.colors[0] : settings.selectedColor);
  const LipColor openColor = LipColorFrom(stored ? open.colors[0] : settings.selectedColor);
  MakeupLayer& target = openMouth ? open : lip;
  const BYTE alpha = static_cast<BYTE>(target.strength & 0xFF);

  // The pearl highlights are drawn over the lip layer's rectangle, so every render that moves that
  // rectangle cuts them anew for it.
  auto loadHighlights = [&](const RECT& block) {
    if (!lipsPanel) return;
    lipsPanel->pearlShown = 1;
    ReplaceOwned(slots.highlight, nullptr);
    LoadLipHighlights(lipsPanel->highlightImages, settings.programFolder, Width(block), Height(block));
    Gdiplus::Region* area = (openMouth ? open.region : lip.region).get();
    CutLipHighlights(lipsPanel->highlightImages, area, openMouth ? nullptr : liner.region.get(), block, openMouth);
    // The gloss stays off what the colour stays off: the teeth and what is not lip coloured.
    BitmapPtr keep(NewTransparent(Width(block), Height(block)));
    FillColor(keep.get(), LipColor{255, 255, 255}, 255, nullptr);
    KeepTeethUncoloured(keep.get(), photo, block, area);
    KeepColourOnLipPixels(keep.get(), photo, block, lip.region.get(), 0);
    for (auto& image : lipsPanel->highlightImages)
      if (image) MultiplyAlphaByMask(keep.get(), image.get());
  };
  // The liner band in c, over its paint block.
  auto drawLiner = [&](const LipColor& c) {
    const RECT r = LipPaintBlock(box);
    BitmapPtr flat(NewTransparent(Width(r), Height(r)));
    const auto inside = RegionInsideMask(liner.region.get(), -r.left, -r.top, Width(r), Height(r));
    FillColor(flat.get(), c, 200, &inside);
    if (lipsPanel) ReplaceOwned(lipsPanel->layerImageCopies[2], CloneWholeBitmap(flat.get()));
    ReplaceOwned(liner.image, GaussianBlur(flat.get(), 1.5));
    // The liner is drawn where the lips lie within a pixel of it: along the lip's edge, not on
    // the skin, a moustache or a beard where the located outline strays a few pixels from the
    // lips, nor on teeth it crosses.
    KeepTeethUncoloured(liner.image.get(), photo, r, lip.region.get());
    KeepColourOnLipPixels(liner.image.get(), photo, r, lip.region.get(), 1);
    liner.rect = r;
  };
  if (kind == LipKind::Color || kind == LipKind::ColorAndLiner) {
    const RECT block = LipColorBlock(box, photoW, photoH);
    if (Width(block) <= 0 || Height(block) <= 0) return false;
    ReplaceOwned(lip.image, NewTransparent(Width(block), Height(block)));
    ReplaceOwned(open.image, NewTransparent(Width(block), Height(block)));
    lip.rect = block;
    open.rect = block;
    loadHighlights(block);
    FillColor(target.image.get(), color, alpha, nullptr);
    if (lipsPanel) ReplaceOwned(lipsPanel->layerImageCopies[openMouth ? 1 : 0], CloneWholeBitmap(target.image));
    // After a point drag the liner follows the new outline too, in the colour it was drawn in.
    if (kind == LipKind::ColorAndLiner && liner.image && w > 0 && h > 0) drawLiner(LipColorFrom(liner.colors[0]));
  } else if (kind == LipKind::Liner) {
    if (w <= 0 || h <= 0) return false;
    drawLiner(color);
  } else if (kind == LipKind::Lipstick) {
    if (w <= 0 || h <= 0) return false;
    const RECT r = LipPaintBlock(box);
    ReplaceOwned(lip.image, NewTransparent(Width(r), Height(r)));
    ReplaceOwned(open.image, NewTransparent(Width(r), Height(r)));
    lip.rect = r;
    open.rect = r;
    loadHighlights(r);
    const auto inside = RegionInsideMask(target.region.get(), -r.left, -r.top, Width(r), Height(r));
    FillColor(target.image.get(), color, alpha, &inside);
    BitmapPtr flat = std::move(target.image);
    target.image.reset(GaussianBlur(flat.get(), 3.0));
    KeepTeethUncoloured(target.image.get(), photo, r, target.region.get());
    KeepColourOnLipPixels(target.image.get(), photo, r, lip.region.get(), 0);
  }

  // Texture of the lip colour layer (mouth closed) or of the open-mouth layer.
  const bool colourKind = kind == LipKind::Color || kind == LipKind::ColorAndLiner;
  auto texture = [&](MakeupLayer& layer, bool active, int style, const LipColor& c, bool openPass) {
    if (!layer.image) return;
    if (active && style != -1 && colourKind) {
      Gdiplus::Bitmap* piece =
          SoftLipTexturePiece(photo, layer.rect, layer.image.get(), style, c, openPass, layer.region.get(), 5.0);
      if (!piece) return;
      KeepTeethUncoloured(piece, photo, layer.rect, layer.region.get());
      KeepColourOnLipPixels(piece, photo, layer.rect, lip.region.get(), 0);
      ReplaceOwned(layer.image, piece);
      ReplaceOwned(layer.sourceImage, CloneWholeBitmap(piece));
    } else if (style == -1) {
      ReplaceOwned(layer.image, nullptr);
    }
  };
  const int colorStyle = lipsPanel ? lipsPanel->colorStyle : -1;
  const int openStyle = lipsPanel ? lipsPanel->activeColorStyle : -1;
  texture(lip, !openMouth, colorStyle, color, false);
  texture(open, openMouth, openStyle, openColor, true);

  if (liner.image) ReplaceOwned(liner.sourceImage, CloneWholeBitmap(liner.image));
  if (!lipsPanel) return false;
  return RebuildPearlLayer(slots, *lipsPanel, photo, settings.glossPosition, settings.pearlStrength,
                           colourKind || kind == LipKind::Lipstick);
}
