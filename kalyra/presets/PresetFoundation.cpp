// The foundation component: powder areas and liquid foundation built on the face image. Every
// shape is mapped into the image by the rendering's own scale and offset, so a thumbnail's
// foundation lands on the thumbnail's face, and the liquid layer's origin is the rendering's own.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/GaussianBlur.h"
#include "foundation/imaging/ParallelRows.h"
#include "kalyra/presets/PresetPixels.h"
#include "kalyra/presets/PresetRenderer.h"
#include "kalyra/renderer/FoundationLayer.h"
#include "kalyra/renderer/MakeupAnchors.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/SkinDepth.h"
#include "kalyra/renderer/SkinMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"
#include "platform/gdiplus/SpanSet.h"

namespace {

// Caption keys of the areas 0 to 7; areas 2 to 5 add the first side's mark.
constexpr const wchar_t* kAreaKeys[kPowderAreaCount] = {
    L"KYDlgFullMakeupTip19", L"KYDlgFullMakeupTip18", L"KYDlgFullMakeupTip17", L"KYDlgFullMakeupTip16",
    L"KYDlgFullMakeupTip15", L"KYDlgFullMakeupTip14", L"KYDlgFullMakeupTip13", L"KYDlgFullMakeupTip12"};
constexpr const wchar_t* kLiquidKeys[4] = {L"KYDlgFullMakeupTip22", L"KYDlgFullMakeupTip23", L"KYDlgFullMakeupTip24",
                                           L"KYDlgFullMakeupTip241"};
constexpr int kAnchorGroups[6][2] = {
    {anchor::kLeftCheek, anchor::kCheekCount},   {anchor::kRightCheek, anchor::kCheekCount},
    {anchor::kForehead, anchor::kForeheadCount}, {anchor::kLeftEye, anchor::kEyeCount},
    {anchor::kRightEye, anchor::kEyeCount},      {anchor::kMouth, anchor::kMouthCount}};

// One row of the liquid layer: the colour bytes of the blurred colour's row, the alpha times
// percent (truncated to a byte, as the strength slider scales it).
IMAGING_CLONES
void WriteLiquidRow(BYTE* __restrict to, const BYTE* __restrict colours, const BYTE* __restrict alpha, int count,
                    int percent) {
  for (int x = 0; x < count; ++x) {
    std::uint32_t px;
    std::memcpy(&px, colours + 4 * x, 4);
    px = (px & 0x00FFFFFFu) | static_cast<std::uint32_t>(static_cast<BYTE>(percent * alpha[x] / 100)) << 24;
    std::memcpy(to + 4 * x, &px, 4);
  }
}

// An open curve's region is its figure closed by a straight line.
Gdiplus::Region* AreaRegion(const std::vector<POINT>& points, bool open) {
  if (!open) return ClosedCurveRegion(points.data(), static_cast<int>(points.size()));
  std::vector<Gdiplus::Point> pts;
  for (const POINT& p : points) pts.emplace_back(p.x, p.y);
  Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
  path.AddCurve(pts.data(), static_cast<INT>(pts.size()));
  return new Gdiplus::Region(&path);
}

// Region, empty bitmap and rect of one side of an area; a box without width or height leaves
// the record without an image.
void PlaceArea(PresetRun& run, MakeupLayer& layer, int area, bool mirror) {
  bool open = false;
  const std::vector<POINT> points = PowderAreaPoints(area, mirror, run.in.face, run.frame, &open);
  ReplaceRegion(layer.region, AreaRegion(points, open));
  const RECT box = PowderAreaIsWide(area) ? WideBox(points, run.imageWidth, run.imageHeight)
                                          : NarrowBox(points, run.imageWidth, run.imageHeight);
  ReplaceBitmap(layer.image, NewLayerBitmap(box.right - box.left, box.bottom - box.top));
  // As empty as the image: a new one costs a fill, a copy a read as well.
  ReplaceBitmap(layer.sourceImage, layer.image ? NewLayerBitmap(box.right - box.left, box.bottom - box.top) : nullptr);
  layer.rect = layer.image ? box : RECT{0, 0, 0, 0};
}

// The area's colour at its strength inside its region, blurred. One colour at two alphas: filled
// and blurred as a plane of alpha bytes and written into the image once.
void ColorArea(MakeupLayer& layer, COLORREF color, double sigma) {
  if (!layer.image) return;
  const int w = static_cast<int>(layer.image->GetWidth()), h = static_cast<int>(layer.image->GetHeight());
  if (w <= 0 || h <= 0) return;
  const BYTE strength = static_cast<BYTE>(layer.strength & 0xFF);
  const size_t count = static_cast<size_t>(w) * h;
  thread_local std::vector<BYTE> alpha, blurred;
  if (alpha.size() < count) alpha.resize(count), blurred.resize(count);
  // The strength inside the region's runs, 0 elsewhere (a hidden layer has no region here).
  std::memset(alpha.data(), 0, count);
  if (layer.visible == 1 && layer.region) {
    const int dx = -layer.rect.left, dy = -layer.rect.top;
    const Gdiplus::SpanSet spans = layer.region->GetSpans(Gdiplus::Rect(-dx, -dy, w, h));
    for (int y = 0; y < h; ++y)
      spans.ForEachRun(y - dy, -dx, w - dx, [&](int x0, int x1) {
        std::memset(alpha.data() + static_cast<size_t>(y) * w + (x0 + dx), strength, static_cast<size_t>(x1 - x0));
      });
  }
  const std::uint32_t colour = ((color >> 16) & 0xFFu) | (color & 0xFF00u) | (color & 0xFFu) << 16;
  const gaussian::OneColourBlur rows = gaussian::BlurOneColourLayer(blurred.data(), alpha.data(), colour, w, h, sigma);
  imaging::BitmapLock lock(layer.image.get());
  if (!lock.ok()) return;
  for (int y = 0; y < h; ++y)
    WriteLiquidRow(lock.bits() + static_cast<size_t>(y) * lock.stride(), rows.Row(y),
                   blurred.data() + static_cast<size_t>(y) * w, w, 100);
}

}  // namespace

namespace {
void NameFoundationLayers(PresetRun& run, MakeupLayer* A, MakeupLayer* M) {
  const CString first = run.Text(L"KYDlgFullMakeupTip20"), second = run.Text(L"KYDlgFullMakeupTip21");
  for (int i = 0; i < kPowderAreaCount; ++i) {
    A[i].link = M[i].link = 0;
    const CString caption = run.Text(kAreaKeys[i]) + (i >= 2 && i <= 5 ? first : CString());
    A[i].name = caption;
    M[i].name = caption + second;
  }
}
}  // namespace

void PlacePresetLiquidLayer(PresetRun& run, MakeupLayer* A, MakeupLayer* M, MakeupLayer& L, int type) {
  NameFoundationLayers(run, A, M);
  BuildPresetLiquidRegion(run, L);
  L.link = 0;
  if (type >= 0 && type <= 3) L.name = run.Text(kLiquidKeys[type]);
}

void RenderPresetFoundation(PresetRun& run, MakeupLayer* A, MakeupLayer* M, MakeupLayer& L, int type, int mode) {
  if (mode == 0) {
    PlacePresetLiquidLayer(run, A, M, L, type);
    RenderPresetLiquidLayer(run, L, type);
    return;
  }
  NameFoundationLayers(run, A, M);
  if (mode == 1) {
    if (type < 0 || type >= kPowderAreaCount) return;
    if (type == 0) {
      for (int a = 1; a <= 6; ++a) BuildPresetPowderRegion(run, A, M, a);
      for (int a = 1; a <= 6; ++a) RenderPresetPowderArea(run, A, M, a);
    } else {
      BuildPresetPowderRegion(run, A, M, type);
      RenderPresetPowderArea(run, A, M, type);
    }
  }
}

void RenderPresetPowderComponent(PresetRun& run, MakeupLayer* A, MakeupLayer* M, MakeupLayer& L, int area) {
  if (area < 1 || area >= kPowderAreaCount) {
    RenderPresetFoundation(run, A, M, L, area, 1);
    RenderPresetPowderArea(run, A, M, area);
    return;
  }
  // Colouring fills the area's layers whole again, so the area is coloured once.
  NameFoundationLayers(run, A, M);
  BuildPresetPowderRegion(run, A, M, area);
  RenderPresetPowderArea(run, A, M, area);
}

void BuildPresetPowderRegion(PresetRun& run, MakeupLayer* A, MakeupLayer* M, int area) {
  if (area < 1 || area >= kPowderAreaCount) return;
  PlaceArea(run, A[area], area, false);
  ReplaceRegion(M[area].region, nullptr);
  if (area >= 2 && area <= 5) PlaceArea(run, M[area], area, true);
}

void RenderPresetPowderArea(PresetRun& run, MakeupLayer* A, MakeupLayer* M, int area) {
  if (area < 1 || area >= kPowderAreaCount) return;
  const double s = run.frame.s;
  const double sigma = (area == 1 || area == 4 || area == 5 ? 8.0 : 3.0) * s;
  ColorArea(A[area], A[area].colors[0], sigma);
  if (area != 7) ColorArea(M[area], A[area].colors[0], sigma);
  const SkinModel skin = RunSkinModel(run);
  for (MakeupLayer* layer : {&A[area], &M[area]}) {
    SoftenLayerEdges(*layer, kPowderEdgeSoftening * run.frame.s);
    ConfineLayerToSkin(*layer, layer->rect.left, layer->rect.top, run.image, skin, kSkinEdgeSoftening * run.frame.s);
    KeepLayerSkinDepth(*layer, layer->rect.left, layer->rect.top, run.image, kSkinEdgeSoftening * run.frame.s,
                       DepthHue::Skin);
  }
}

void BuildPresetLiquidRegion(PresetRun& run, MakeupLayer& L) {
  std::vector<POINT> face(run.sp, run.sp + 9);
  const RECT box = NarrowBox(face, run.imageWidth, run.imageHeight);
  Gdiplus::Bitmap* image = NewLayerBitmap(box.right - box.left, box.bottom - box.top);
  // A face outline without width or height gives no layer.
  if (!image) {
    ReplaceBitmap(L.image, nullptr);
    return;
  }
  ControlPointSet mapped{};
  for (int i = 0; i < kControlPointCount; ++i) mapped[i] = run.sp[i];
  Gdiplus::Region* region = ClosedCurveRegion(face.data(), 9);
  ExcludeEyesBrowsMouth(region, mapped);
  region->Translate(static_cast<INT>(-box.left), static_cast<INT>(-box.top));
  ReplaceRegion(L.region, region);
  ReplaceBitmap(L.image, image);
  run.liquidOrigin = POINT{box.left, box.top};
  // The rect carries the origin into the store, where applying a preset finds it.
  L.rect = box;
}

namespace {

// What the liquid layer's plane, blurred and kept to the skin, depends on besides the plane filled
// and the photo under the layer.
struct ConfinedPlaneKey {
  int w = 0, h = 0, left = 0, top = 0;
  double sigma = 0, soften = 0;
  SkinModel skin;
  bool operator==(const ConfinedPlaneKey& o) const {
    return w == o.w && h == o.h && left == o.left && top == o.top && sigma == o.sigma && soften == o.soften &&
           skin.valid == o.skin.valid && std::memcmp(skin.mean, o.skin.mean, sizeof skin.mean) == 0 &&
           std::memcmp(skin.inverse, o.skin.inverse, sizeof skin.inverse) == 0;
  }
};

// The last plane blurred and kept to the skin, by all it was made from (compared whole): the next
// rendering of the photo, whatever its liquid colour or strength, or a preset of the same
// liquid type, blurs and confines the same plane again.
struct ConfinedPlane {
  ConfinedPlaneKey key;
  std::vector<BYTE> alpha, under, blurred;
  bool valid = false;

  // The photo's rows under the layer, as far as it lies on the photo.
  template <class Row>
  static void ForEachRowUnder(const ConfinedPlaneKey& k, const Gdiplus::Bitmap* photo, Row&& row) {
    const int pw = static_cast<int>(photo->GetWidth()), ph = static_cast<int>(photo->GetHeight());
    const int x0 = std::max(0, k.left), x1 = std::min(pw, k.left + k.w);
    const int y0 = std::max(0, k.top), y1 = std::min(ph, k.top + k.h);
    if (x1 <= x0) return;
    const BYTE* bytes = photo->PixelBytes();
    for (int y = y0; y < y1; ++y)
      row(bytes + (static_cast<size_t>(y) * pw + x0) * 4, static_cast<size_t>(x1 - x0) * 4);
  }
  bool Holds(const ConfinedPlaneKey& k, const BYTE* plane, const Gdiplus::Bitmap* photo) const {
    if (!valid || !(key == k) || !photo || photo->GetWidth() == 0 || photo->GetHeight() == 0 ||
        std::memcmp(alpha.data(), plane, alpha.size()) != 0)
      return false;
    size_t at = 0;
    bool same = true;
    ForEachRowUnder(k, photo, [&](const BYTE* row, size_t n) {
      same = same && at + n <= under.size() && std::memcmp(under.data() + at, row, n) == 0;
      at += n;
    });
    return same && at == under.size();
  }
  void Keep(const ConfinedPlaneKey& k, const BYTE* plane, const BYTE* result, const Gdiplus::Bitmap* photo) {
    valid = false;
    if (!photo || photo->GetWidth() == 0 || photo->GetHeight() == 0) return;
    const size_t count = static_cast<size_t>(k.w) * k.h;
    key = k;
    alpha.assign(plane, plane + count);
    blurred.assign(result, result + count);
    under.clear();
    ForEachRowUnder(k, photo, [&](const BYTE* row, size_t n) { under.insert(under.end(), row, row + n); });
    valid = true;
  }
};

// The liquid layer is one colour at the alphas of its span sets: it is filled, blurred and kept
// to the skin as a plane of alpha bytes (the thread keeps the planes for the next rendering, as
// the layer is photo-sized) and its pixels are written once. The image's alpha is scaled by
// percent; the source image keeps the whole alpha.
void RenderLiquidLayer(PresetRun& run, MakeupLayer& L, int type, int percent) {
  if (!L.image) return;
  const int w = static_cast<int>(L.image->GetWidth()), h = static_cast<int>(L.image->GetHeight());
  POINT anchors[kMakeupAnchorCount];
  ComputeMakeupAnchors(run.in.face.cp.data(), anchors, run.frame.dx, run.frame.dy, run.frame.s);
  const Gdiplus::Rect whole(0, 0, w, h);
  const Gdiplus::SpanSet skin = L.region ? L.region->GetSpans(whole) : Gdiplus::SpanSet();
  Gdiplus::SpanSet strong, middle;
  for (int g = 0; g < 6; ++g) {
    std::unique_ptr<Gdiplus::Region> area(ClosedCurveRegion(&anchors[kAnchorGroups[g][0]], kAnchorGroups[g][1]));
    area->Translate(static_cast<INT>(-run.liquidOrigin.x), static_cast<INT>(-run.liquidOrigin.y));
    Gdiplus::SpanSet& into = g < 2 ? strong : middle;
    into = Gdiplus::SpanSet::Combine(into, area->GetSpans(whole), Gdiplus::CombineModeUnion);
  }
  strong = Gdiplus::SpanSet::Combine(strong, skin, Gdiplus::CombineModeIntersect);
  middle = Gdiplus::SpanSet::Combine(middle, skin, Gdiplus::CombineModeIntersect);
  const LiquidAlphas alphas = LiquidAlphasOf(type);
  const size_t count = static_cast<size_t>(w) * h;
  thread_local std::vector<BYTE> alpha, blurred;
  if (alpha.size() < count) alpha.resize(count), blurred.resize(count);
  std::memset(alpha.data(), 0, count);
  // Later sets win: the first two anchor groups come first in the order that decides.
  const std::pair<const Gdiplus::SpanSet*, BYTE> sets[] = {{&skin, alphas.face}, {&middle, alphas.middle}, {&strong, alphas.strong}};
  for (const auto& [set, alphaOfSet] : sets) {
    const BYTE value = alphaOfSet;
    const int top = std::max(set->Top(), 0), bottom = std::min(set->Bottom(), h);
    for (int y = top; y < bottom; ++y) {
      BYTE* row = alpha.data() + static_cast<size_t>(y) * w;
      set->ForEachRun(y, 0, w, [&](int x0, int x1) { std::memset(row + x0, value, static_cast<size_t>(x1 - x0)); });
    }
  }
  const COLORREF c = L.colors[0];
  const std::uint32_t colour = ((c >> 16) & 0xFFu) | (c & 0xFF00u) | (c & 0xFFu) << 16;
  const double sigma = 3.0 * run.frame.s, soften = kSkinEdgeSoftening * run.frame.s;
  const SkinModel skinModel = RunSkinModel(run);
  const ConfinedPlaneKey key{w, h, run.liquidOrigin.x, run.liquidOrigin.y, sigma, soften, skinModel};
  thread_local ConfinedPlane kept;
  gaussian::OneColourBlur rows;
  // The plane written: the kept one itself when it serves.
  const BYTE* plane = blurred.data();
  if (kept.Holds(key, alpha.data(), run.image)) {
    plane = kept.blurred.data();
    rows = gaussian::BlurOneColourRows(colour, w, h, sigma);
  } else {
    rows = gaussian::BlurOneColourLayer(blurred.data(), alpha.data(), colour, w, h, sigma);
    ConfineAlphaPlaneToSkin({blurred.data(), w, h, key.left, key.top}, run.image, skinModel, soften);
    kept.Keep(key, alpha.data(), blurred.data(), run.image);
  }
  // A light foundation over darker skin would lift it to a flat, greyish mask: it is darkened as
  // the foundation panel's layer is, as it is written.
  SkinDepthRows depth(plane, w, h, run.liquidOrigin.x, run.liquidOrigin.y, run.image,
                      kSkinEdgeSoftening * run.frame.s, DepthHue::SkinFirmly);
  // The source image is the image's copy, made as the image's rows are written, each row of both
  // while it is in the cache: a row is written with the alpha whole just before the copy reads
  // it, then its alpha is scaled.
  BYTE* const image = L.image->PixelBytes();
  auto write = [&](int y, const BYTE* colours, int scale) {
    WriteLiquidRow(image + static_cast<size_t>(y) * w * 4, colours, plane + static_cast<size_t>(y) * w, w,
                   scale);
  };
  auto writeWhole = [&](int y) {
    write(y, rows.Row(y), 100);
    depth.Darken(image + static_cast<size_t>(y) * w * 4, y);
  };
  writeWhole(0);
  ReplaceBitmap(L.sourceImage, L.image->Clone(whole, PixelFormat32bppARGB, [&](INT y, BYTE* row) {
    if (y + 1 < h) writeWhole(y + 1);
    if (percent != 100) write(y, row, percent);
  }));
}

}  // namespace

void RenderPresetLiquidLayer(PresetRun& run, MakeupLayer& L, int type) { RenderLiquidLayer(run, L, type, 100); }

void RenderPresetLiquidLayerScaled(PresetRun& run, MakeupLayer& L, int type, int percent) {
  RenderLiquidLayer(run, L, type, percent);
}
