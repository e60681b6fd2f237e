// The skin mask: the face's own skin sampled on the cheeks and nose keeps a layer on skin and off
// hair, the wall and whatever else lies inside the makeup's outline.
#include "kalyra/renderer/SkinMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "foundation/imaging/RunLengthBlur.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "platform/core/VectorUnits.h"

namespace {

using Bmp = std::unique_ptr<Gdiplus::Bitmap>;

// A 200 x 200 portrait: warm skin with some texture and a shaded right side, dark brown hair over
// the top 50 rows and down the left edge (a fringe and the temple), a light grey-blue wall beside
// the right cheek. The face's points: eyes at row 80, nose tip at (100, 115), mouth corners at
// row 140.
constexpr Px kSkin{120, 150, 205, 255};
constexpr Px kHair{25, 35, 55, 255};
constexpr Px kWall{205, 195, 185, 255};

Px PortraitPixel(int x, int y) {
  if (y < 50 || x < 25) return Px{kHair[0] + (x * 7 + y) % 9, kHair[1] + (x + y * 3) % 9, kHair[2] + (x * 5) % 11, 255};
  if (x >= 175) return kWall;
  const int shade = x > 130 ? (x - 130) / 2 : 0;  // side light
  return Px{kSkin[0] - shade + (x * 3 + y) % 7, kSkin[1] - shade + (x + y * 5) % 7, kSkin[2] - shade + (x * 7) % 9, 255};
}

Bmp Portrait() {
  PackedPixels p;
  p.width = p.height = 200;
  p.bytes.resize(p.Count() * 4);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      for (int c = 0; c < 4; ++c) p.At(x, y)[c] = static_cast<BYTE>(PortraitPixel(x, y)[c]);
  return Bmp(NewBitmapFromPixels(p));
}

ControlPointSet FacePoints() {
  ControlPointSet cp{};
  using namespace control;
  cp[kLeftEye + kEyeLowerLid] = {70, 85};
  cp[kRightEye + kEyeLowerLid] = {130, 85};
  cp[kMouthLeftCorner] = {78, 140};
  cp[kMouthRightCorner] = {122, 140};
  cp[kNoseBridgeLeft] = {95, 85};
  cp[kNoseBridgeRight] = {105, 85};
  cp[kNoseTip] = {100, 115};
  return cp;
}

TEST(SkinMask, LikenessOfSkinHairAndWall) {
  Bmp photo = Portrait();
  const SkinModel model = SampleSkinModel(photo.get(), FacePoints());
  ASSERT_TRUE(model.valid);
  struct Case {
    const char* name;
    int x, y;
    double low, high;
  };
  const Case cases[] = {{"cheek", 80, 110, 0.99, 1.0},     {"forehead", 100, 60, 0.99, 1.0},
                        {"shaded side", 165, 120, 0.99, 1.0}, {"fringe", 100, 20, 0.0, 0.0},
                        {"temple hair", 10, 120, 0.0, 0.0},   {"wall", 190, 120, 0.0, 0.0}};
  for (const Case& c : cases) {
    const Px p = PortraitPixel(c.x, c.y);
    const unsigned char bgr[3] = {static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]),
                                  static_cast<unsigned char>(p[2])};
    const double v = SkinLikeness(model, bgr);
    EXPECT_TRUE(v >= c.low && v <= c.high) << c.name << ": " << v;
  }
}

TEST(SkinMask, LayerKeepsItsAlphaOnSkinAndFadesSoftlyOffIt) {
  Bmp photo = Portrait();
  const SkinModel model = SampleSkinModel(photo.get(), FacePoints());
  // A foundation-like layer over the whole face, placed 10 pixels left of and above the photo.
  MakeupLayer layer;
  layer.image.reset(MakeBitmap(220, 220, {180, 205, 236, 200}).release());
  layer.sourceImage.reset(MakeBitmap(220, 220, {180, 205, 236, 200}).release());
  ConfineLayerToSkin(layer, -10, -10, photo.get(), model, kSkinEdgeSoftening);
  auto alpha = [&](Gdiplus::Bitmap* b, int x, int y) { return PixelAt(b, x + 10, y + 10)[3]; };
  for (Gdiplus::Bitmap* b : {layer.image.get(), layer.sourceImage.get()}) {
    EXPECT_EQ(alpha(b, 100, 110), 200) << "the cheeks keep the layer";
    EXPECT_EQ(alpha(b, 160, 120), 200) << "the shaded side keeps it";
    EXPECT_EQ(alpha(b, 100, 10), 0) << "not on the hair";
    EXPECT_EQ(alpha(b, 5, 120), 0) << "not on the temple hair";
    EXPECT_EQ(alpha(b, 195, 120), 0) << "not on the wall";
    EXPECT_EQ(alpha(b, -5, -5), 0) << "nothing off the photo";
    // The edge into the fringe falls off over several pixels, not from one row to the next.
    int between = 0;
    for (int y = 40; y < 70; ++y) {
      const int a = alpha(b, 100, y);
      if (a > 10 && a < 190) ++between;
    }
    EXPECT_GE(between, 4) << "a hard edge at the fringe";
  }
}

// The likeness by its definition: log colour ratios and brightness, their distance from the
// model in standard distances, 1 within 3 and 0 beyond 7.
double LikenessByDefinition(const SkinModel& m, int b, int g, int r) {
  const double fb = b + 1.0, fg = g + 1.0, fr = r + 1.0;
  const double f[3] = {std::log(fr / fg), std::log(fb / fg), std::log((fr + fg + fb) / 3.0)};
  double d[3], sum = 0;
  for (int i = 0; i < 3; ++i) d[i] = f[i] - m.mean[i];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sum += d[i] * m.inverse[i][j] * d[j];
  return std::clamp((7.0 - std::sqrt(sum)) / 4.0, 0.0, 1.0);
}

// The likeness is worked from tables and kept a colour at a time; every colour still gives the
// definition's value, and a layer over a photo of colours that share the kept places gets each
// pixel's own.
TEST(SkinMask, EveryColourGetsTheDefinitionsLikeness) {
  Bmp photo = Portrait();
  const SkinModel model = SampleSkinModel(photo.get(), FacePoints());
  ASSERT_TRUE(model.valid);
  for (int b = 0; b < 256; b += 7)
    for (int g = 0; g < 256; g += 5)
      for (int r = 0; r < 256; ++r) {
        const unsigned char bgr[3] = {static_cast<unsigned char>(b), static_cast<unsigned char>(g),
                                      static_cast<unsigned char>(r)};
        ASSERT_EQ(SkinLikeness(model, bgr), LikenessByDefinition(model, b, g, r)) << b << " " << g << " " << r;
      }
  // Skin-like colours in random order, many of them more than once.
  PackedPixels p;
  p.width = p.height = 256;
  p.bytes.resize(p.Count() * 4);
  std::mt19937 rng(3);
  for (size_t i = 0; i < p.Count(); ++i) {
    const int base = static_cast<int>(rng() % 64);
    p.bytes[i * 4] = static_cast<BYTE>(90 + base + rng() % 40);
    p.bytes[i * 4 + 1] = static_cast<BYTE>(120 + base + rng() % 40);
    p.bytes[i * 4 + 2] = static_cast<BYTE>(150 + base / 2 + rng() % 40);
    p.bytes[i * 4 + 3] = 255;
  }
  Bmp colours(NewBitmapFromPixels(p));
  // Looked up a pixel at a time and sixteen at a time, each from an empty table: another model
  // in between empties it.
  SkinModel other = model;
  other.mean[0] += 1e-9;
  for (auto unit : {platform::VectorUnit::kPortable, platform::VectorUnit::kAvx512Vbmi}) {
    const platform::ScopedVectorCeiling ceiling(unit);
    Bmp dot = MakeBitmap(1, 1, {0, 0, 0, 255});
    ConfineToSkin(dot.get(), 0, 0, colours.get(), other, 0.0);
    // Shifted by 5 so that the sixteen-pixel steps start off the row's start, with a clear band.
    Bmp layer = MakeBitmap(256, 256, {0, 0, 0, 255});
    ConfineToSkin(layer.get(), -5, 0, colours.get(), model, 0.0);
    PackedPixels out;
    ASSERT_TRUE(ReadPixels(layer.get(), out));
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        if (x < 5) {
          ASSERT_EQ(out.At(x, y)[3], 0) << x << " " << y;
          continue;
        }
        const BYTE* c = p.At(x - 5, y);
        ASSERT_EQ(out.At(x, y)[3], std::lround(255 * LikenessByDefinition(model, c[0], c[1], c[2])))
            << x << " " << y << " unit " << static_cast<int>(unit);
      }
  }
}

// The plain mask: the likeness under every pixel of the layer (0 off the photo), softened over
// the whole layer, multiplied into the alpha.
std::vector<Px> PlainlyConfined(Gdiplus::Bitmap* layer, int left, int top, Gdiplus::Bitmap* photo,
                                const SkinModel& model, double soften) {
  PackedPixels l, p;
  EXPECT_TRUE(ReadPixels(layer, l) && ReadPixels(photo, p));
  Bmp mask = MakeBitmap(l.width, l.height, {0, 0, 0, 0});
  PackedPixels m;
  ReadPixels(mask.get(), m);
  for (int y = 0; y < l.height; ++y)
    for (int x = 0; x < l.width; ++x) {
      const int px = x + left, py = y + top;
      if (px >= 0 && py >= 0 && px < p.width && py < p.height)
        m.At(x, y)[3] = static_cast<BYTE>(std::lround(255 * SkinLikeness(model, p.At(px, py))));
    }
  WritePixels(mask.get(), m);
  if (soften > 0) GaussianBlurBitmap(mask.get(), soften, soften);
  ReadPixels(mask.get(), m);
  std::vector<Px> out = AllPixels(layer);
  for (size_t i = 0; i < out.size(); ++i) out[i][3] = (out[i][3] * m.bytes[i * 4 + 3] + 127) / 255;
  return out;
}

// A 200 x 200 photo of skin, hair and wall speckled at random, so that its mask changes at
// nearly every pixel and any pixel the softening misses shows.
Bmp Speckled() {
  std::mt19937 rng(11);
  PackedPixels p;
  p.width = p.height = 200;
  p.bytes.resize(p.Count() * 4);
  for (size_t i = 0; i < p.Count(); ++i) {
    const unsigned kind = rng() % 10;
    const Px& base = kind < 6 ? kSkin : kind < 8 ? kHair : kWall;
    for (int c = 0; c < 3; ++c) p.bytes[i * 4 + c] = static_cast<BYTE>(std::clamp<int>(base[c] + rng() % 41 - 20, 0, 255));
    p.bytes[i * 4 + 3] = 255;
  }
  return Bmp(NewBitmapFromPixels(p));
}

// A layer of the given size, alpha 0 but for a patch of alphas near 255 (some 0) in the box.
Bmp PatchLayer(int w, int h, const RECT& box, unsigned seed) {
  const int x0 = box.left, y0 = box.top, x1 = box.right, y1 = box.bottom;
  std::mt19937 rng(seed);
  PackedPixels p;
  p.width = w;
  p.height = h;
  p.bytes.assign(p.Count() * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      BYTE* q = p.At(x, y);
      q[0] = 40, q[1] = 90, q[2] = 200;
      if (x >= x0 && x < x1 && y >= y0 && y < y1) q[3] = static_cast<BYTE>(rng() % 5 == 0 ? 0 : 255 - rng() % 3);
    }
  return Bmp(NewBitmapFromPixels(p));
}

// The mask is made only around the layer's painted part; it must equal the mask of the whole
// layer there, wherever the part lies: in the middle, touching the layer's edges, off the photo,
// across hair, skin and wall edges, with and without softening, and none at all.
TEST(SkinMask, MaskAroundThePaintedPartIsTheWholeLayersMask) {
  const SkinModel model = SampleSkinModel(Portrait().get(), FacePoints());
  ASSERT_TRUE(model.valid);
  Bmp photo = Speckled();
  struct Case {
    int w, h, left, top;   // the layer and its place on the photo
    int x0, y0, x1, y1;    // its painted box
    double soften;
  } cases[] = {
      {120, 150, 40, 20, 50, 60, 70, 90, kSkinEdgeSoftening},  {120, 150, 40, 20, 0, 0, 12, 150, kSkinEdgeSoftening},
      {120, 150, 40, 20, 100, 140, 120, 150, kSkinEdgeSoftening}, {220, 220, -10, -10, 0, 0, 30, 30, kSkinEdgeSoftening},
      {90, 90, 150, 150, 20, 20, 80, 85, 3.5},                  {60, 80, -30, 100, 5, 5, 55, 75, kSkinEdgeSoftening},
      {200, 200, 0, 0, 90, 30, 91, 31, kSkinEdgeSoftening},     {200, 200, 0, 0, 0, 0, 0, 0, kSkinEdgeSoftening},
      {150, 120, 20, 10, 40, 30, 110, 100, 0.0},                {30, 30, 185, 40, 0, 0, 30, 30, 25.0},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    Bmp layer = PatchLayer(c.w, c.h, {c.x0, c.y0, c.x1, c.y1}, ++seed);
    const std::vector<Px> expected = PlainlyConfined(layer.get(), c.left, c.top, photo.get(), model, c.soften);
    // The layer's alphas alone, as a plane, get the same.
    std::vector<BYTE> plane, expectedPlane;
    for (const Px& px : AllPixels(layer.get())) plane.push_back(px[3]);
    for (const Px& px : expected) expectedPlane.push_back(px[3]);
    ConfineToSkin(layer.get(), c.left, c.top, photo.get(), model, c.soften);
    ASSERT_EQ(AllPixels(layer.get()), expected) << c.w << "x" << c.h << " at " << c.left << "," << c.top << " box "
                                                << c.x0 << "," << c.y0 << " soften " << c.soften;
    ConfineAlphaPlaneToSkin({plane.data(), c.w, c.h, c.left, c.top}, photo.get(), model, c.soften);
    ASSERT_EQ(plane, expectedPlane) << c.w << "x" << c.h << " at " << c.left << "," << c.top << " plane";
  }
  // A layer and its source image painted in different places share one mask around both.
  MakeupLayer both;
  both.image.reset(PatchLayer(160, 160, {10, 20, 40, 60}, 7).release());
  both.sourceImage.reset(PatchLayer(160, 160, {100, 110, 150, 158}, 8).release());
  const std::vector<Px> image = PlainlyConfined(both.image.get(), 20, 15, photo.get(), model, kSkinEdgeSoftening);
  const std::vector<Px> source = PlainlyConfined(both.sourceImage.get(), 20, 15, photo.get(), model, kSkinEdgeSoftening);
  ConfineLayerToSkin(both, 20, 15, photo.get(), model, kSkinEdgeSoftening);
  EXPECT_EQ(AllPixels(both.image.get()), image);
  EXPECT_EQ(AllPixels(both.sourceImage.get()), source);
}

TEST(SkinMask, ModelFollowsThePhotoWhenTheSameDiscsAreSampledAgain) {
  // Samplings are kept by the colours read: photos alike but for the skin's red, each sampled
  // again after the others (and after enough others to be dropped), get their own model.
  auto warmer = [](int red) {
    Bmp photo = Portrait();
    LockedPixels p(photo.get());
    for (int y = 50; y < 200; ++y)
      for (int x = 25; x < 175; ++x) p.At(x, y)[2] = static_cast<BYTE>(p.At(x, y)[2] + red);
    return photo;
  };
  auto same = [](const SkinModel& a, const SkinModel& b) {
    return a.valid == b.valid && std::memcmp(a.mean, b.mean, sizeof a.mean) == 0 &&
           std::memcmp(a.inverse, b.inverse, sizeof a.inverse) == 0;
  };
  std::vector<SkinModel> first;
  for (int red = 0; red <= 42; red += 6) first.push_back(SampleSkinModel(warmer(red).get(), FacePoints()));
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_TRUE(first[i].valid) << i;
    if (i > 0) {
      EXPECT_GT(first[i].mean[0], first[i - 1].mean[0]) << i;
    }
  }
  for (int pass = 0; pass < 2; ++pass)
    for (int k : {7, 0, 3, 3, 6, 1, 5, 2, 4})
      EXPECT_TRUE(same(SampleSkinModel(warmer(6 * k).get(), FacePoints()), first[k])) << pass << " " << k;
}

TEST(SkinMask, WithoutASkinModelNothingChanges) {
  // No photo, or points that sample nothing: the model is not valid and the layer stays.
  Bmp photo = Portrait();
  ControlPointSet off{};
  for (POINT& p : off) p = {-500, -500};
  for (const SkinModel& model : {SampleSkinModel(nullptr, FacePoints()), SampleSkinModel(photo.get(), off)}) {
    EXPECT_FALSE(model.valid);
    Bmp layer = MakeBitmap(30, 30, {1, 2, 3, 150});
    ConfineToSkin(layer.get(), 0, 0, photo.get(), model, kSkinEdgeSoftening);
    EXPECT_EQ(PixelAt(layer.get(), 15, 0), (Px{1, 2, 3, 150}));
  }
}

}  // namespace
