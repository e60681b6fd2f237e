#include "kalyra/presets/PresetRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/GaussianBlur.h"
#include "foundation/imaging/PixelOps.h"
#include "foundation/imaging/Resample.h"
#include "foundation/imaging/RunLengthBlur.h"
#include "foundation/imaging/ToneFilters.h"
#include "kalyra/presets/PresetMaterials.h"
#include "kalyra/presets/PresetPixels.h"
#include "kalyra/presets/tests/PresetFixture.h"
#include "kalyra/renderer/FoundationLayer.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/LipRendering.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/SkinDepth.h"
#include "kalyra/testing/PaintedEyes.h"
#include "platform/gdiplus/Region.h"

namespace {

Keys Component(int kind, const std::wstring& number, int strength, int red, int green, int blue) {
  return {{L"CZSTYLE", std::to_wstring(kind)}, {L"CZNUM", number},          {L"colorA", std::to_wstring(strength)},
          {L"color0_0", std::to_wstring(red)}, {L"color1_0", std::to_wstring(green)}, {L"color2_0", std::to_wstring(blue)},
          {L"color_num", L"1"}};
}

size_t ListTotal(const PresetLayerStore& store) {
  size_t n = 0;
  for (int s = 0; s < kPresetSlotCount; ++s) n += store.List(static_cast<PresetSlot>(s)).size();
  return n;
}

// Centre of the pixels that differ between two images of one size, or (-1, -1).
std::pair<double, double> ChangedCentre(Gdiplus::Bitmap* before, Gdiplus::Bitmap* after) {
  PackedPixels p, q;
  ReadPixels(before, p);
  ReadPixels(after, q);
  double sx = 0, sy = 0, n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (std::memcmp(p.At(x, y), q.At(x, y), 3) != 0) sx += x, sy += y, ++n;
  return n ? std::make_pair(sx / n, sy / n) : std::make_pair(-1.0, -1.0);
}

class PresetRendering : public PresetFixture {};

TEST_F(PresetRendering, PresetWithoutComponentsLeavesTheImageAndFillsEveryStoreSlot) {
  WritePreset(0, {});
  BitmapPtr photo = Photo(), before = Photo();
  BitmapPtr out(panel.RenderPresetWith(inputs, photo.get(), 0, {1.0, 0, 0}, 1));
  EXPECT_TRUE(SamePixels(out.get(), before.get()));
  EXPECT_TRUE(SamePixels(photo.get(), before.get()));
  for (int s = 0; s < kPresetSlotCount; ++s) {
    ASSERT_EQ(panel.presetLayers.List(static_cast<PresetSlot>(s)).size(), 1u);
    const MakeupLayer* r = panel.presetLayers.List(static_cast<PresetSlot>(s))[0];
    EXPECT_EQ(r->image, nullptr);
    EXPECT_EQ(r->strength, 100);
  }
  EXPECT_EQ(panel.presetLayers.PowderList(false).size(), 8u);
  EXPECT_EQ(panel.presetLayers.PowderList(true).size(), 8u);

  // A missing file and a thumbnail are the same plain copy; the thumbnail stores nothing.
  BitmapPtr missing(panel.RenderPresetWith(inputs, photo.get(), 7, {0.4, 100, 50}, 0));
  EXPECT_TRUE(SamePixels(missing.get(), before.get()));
  EXPECT_EQ(ListTotal(panel.presetLayers), static_cast<size_t>(kPresetSlotCount));
}

TEST_F(PresetRendering, UnknownKindsAreSkipped) {
  WritePreset(1, {Component(9, L"0", 100, 255, 0, 0), Component(-1, L"0", 100, 255, 0, 0)});
  BitmapPtr photo = Photo(), before = Photo();
  BitmapPtr out(panel.RenderPresetWith(inputs, photo.get(), 1, {1.0, 0, 0}, 0));
  EXPECT_TRUE(SamePixels(out.get(), before.get()));
}

TEST_F(PresetRendering, StoreIsIndexedByPresetAndFreedForANewPhoto) {
  WritePreset(2, {Component(8, L"7", 80, 200, 150, 120)});
  BitmapPtr photo = Photo();
  delete panel.RenderPresetWith(inputs, photo.get(), 2, {1.0, 0, 0}, 1);
  // Rendered out of turn: entries 0 and 1 point at their own (empty) records.
  const MakeupLayerList& areas = panel.presetLayers.PowderList(false);
  ASSERT_EQ(areas.size(), 24u);
  EXPECT_EQ(areas[2 * 8 + 7], panel.presetLayers.Powder(2, 7, false));
  ASSERT_NE(areas[2 * 8 + 7]->image, nullptr);
  EXPECT_EQ(areas[2 * 8 + 7]->strength, 80);
  EXPECT_EQ(areas[0]->image, nullptr);

  // The same preset again replaces its records (the old images are freed) and adds no entry.
  delete panel.RenderPresetWith(inputs, photo.get(), 2, {1.0, 0, 0}, 1);
  EXPECT_EQ(panel.presetLayers.PowderList(false).size(), 24u);
  EXPECT_EQ(panel.presetLayers.List(PresetSlot::LipColor).size(), 3u);

  panel.presetLayers.Clear();
  EXPECT_EQ(ListTotal(panel.presetLayers), 0u);
  EXPECT_TRUE(panel.presetLayers.PowderList(false).empty());
  EXPECT_EQ(panel.presetLayers.Powder(2, 7, false)->image, nullptr);
  // Preset numbers beyond the store are drawn but not kept.
  WritePreset(50, {Component(8, L"7", 80, 200, 150, 120)});
  BitmapPtr out(panel.RenderPresetWith(inputs, photo.get(), 50, {1.0, 0, 0}, 1));
  EXPECT_NE(out.get(), nullptr);
  EXPECT_EQ(ListTotal(panel.presetLayers), 0u);
}

TEST_F(PresetRendering, PowderCodeZeroDrawsAreasOneToSixWithTheirOwnValues) {
  WritePreset(3, {Component(8, L"0", 60, 250, 10, 10)});
  BitmapPtr photo = Photo();
  delete panel.RenderPresetWith(inputs, photo.get(), 3, {1.0, 0, 0}, 1);
  PresetLayerStore& store = panel.presetLayers;
  EXPECT_EQ(store.Powder(3, 0, false)->image, nullptr);
  EXPECT_EQ(store.Powder(3, 7, false)->image, nullptr);
  EXPECT_EQ(store.Powder(3, 7, true)->image, nullptr);
  for (int a = 1; a <= 6; ++a) {
    SCOPED_TRACE(a);
    const MakeupLayer* first = store.Powder(3, a, false);
    ASSERT_NE(first->image, nullptr);
    // Only area 0 received the preset's colour and strength.
    EXPECT_EQ(first->strength, 100);
    EXPECT_EQ(first->colors[0], kLayerColor0New);
    EXPECT_LE(MaxAlpha(first->image.get()), 100);
    EXPECT_GT(MaxAlpha(first->image.get()), 0);
    const bool mirrored = a >= 2 && a <= 5;
    EXPECT_EQ(store.Powder(3, a, true)->image != nullptr, mirrored);
  }
  // Area 0 has no image and so is stored as a default record.
  EXPECT_EQ(store.Powder(3, 0, false)->strength, 100);
}

TEST_F(PresetRendering, SingleAreaTakesThePresetValuesAndAreaSevenHasNoMirror) {
  WritePreset(4, {Component(8, L"7", 40, 250, 10, 10), Component(8, L"3", 70, 10, 250, 10)});
  BitmapPtr photo = Photo();
  delete panel.RenderPresetWith(inputs, photo.get(), 4, {1.0, 0, 0}, 1);
  const MakeupLayer* seven = panel.presetLayers.Powder(4, 7, false);
  ASSERT_NE(seven->image, nullptr);
  EXPECT_EQ(seven->strength, 40);
  // The area's alpha is the strength (the blur's truncation may take a little off).
  EXPECT_NEAR(MaxAlpha(seven->image.get()), 40, 3);
  EXPECT_EQ(panel.presetLayers.Powder(4, 7, true)->image, nullptr);
  const MakeupLayer* three = panel.presetLayers.Powder(4, 3, false);
  const MakeupLayer* threeMirror = panel.presetLayers.Powder(4, 3, true);
  ASSERT_NE(three->image, nullptr);
  ASSERT_NE(threeMirror->image, nullptr);
  EXPECT_EQ(three->colors[0], 0x0AFA0Au);
  // The mirror side takes the first side's colour and keeps its own strength.
  EXPECT_EQ(threeMirror->strength, 100);
  EXPECT_NEAR(MaxAlpha(threeMirror->image.get()), 100, 3);
}

TEST_F(PresetRendering, LiquidFoundationAlphaFollowsTheSecondPassAndSetsTheType) {
  struct Case {
    int code, type;
    const wchar_t* name;
  } cases[] = {{-1, 0, L"KYDlgFullMakeupTip22"}, {-2, 1, L"KYDlgFullMakeupTip23"}, {-3, 2, L"KYDlgFullMakeupTip24"},
               {-4, 3, L"KYDlgFullMakeupTip241"}};
  int index = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    WritePreset(index, {Component(8, std::to_wstring(c.code), 100, 230, 200, 180)});
    BitmapPtr photo = Photo();
    delete panel.RenderPresetWith(inputs, photo.get(), index, {1.0, 0, 0}, 1);
    EXPECT_EQ(panel.liquidType, c.type);
    const MakeupLayer* liquid = panel.presetLayers.Record(PresetSlot::LiquidFoundation, index);
    ASSERT_NE(liquid->image, nullptr);
    // Type 0 alphas whatever the code: the largest area (face only) at 30, nothing above 60.
    std::map<int, int> counts;
    PackedPixels p;
    ReadPixels(liquid->image.get(), p);
    for (size_t i = 0; i < p.Count(); ++i)
      if (p.bytes[i * 4 + 3]) ++counts[p.bytes[i * 4 + 3]];
    int commonest = 0;
    for (const auto& [alpha, n] : counts)
      if (n > counts[commonest]) commonest = alpha;
    EXPECT_EQ(commonest, 30);
    EXPECT_EQ(counts.rbegin()->first, 60);
    EXPECT_EQ(liquid->name, CString(c.name));
    ++index;
  }
  // An unknown liquid code leaves the type as it was.
  WritePreset(index, {Component(8, L"-5", 100, 230, 200, 180)});
  BitmapPtr photo = Photo();
  delete panel.RenderPresetWith(inputs, photo.get(), index, {1.0, 0, 0}, 0);
  EXPECT_EQ(panel.liquidType, 3);
}

// The powder areas' layers, pinned byte for byte: each area filled inside its region, blurred,
// softened and kept to the skin, on a photo with a shaded face, and the picture they make.
TEST_F(PresetRendering, PowderAreasKeepTheirBytes) {
  std::vector<Keys> areas;
  for (int a = 1; a < kPowderAreaCount; ++a) areas.push_back(Component(8, std::to_wstring(a), 40 + 8 * a, 230, 190 - 9 * a, 170));
  WritePreset(9, areas);
  BitmapPtr photo = Photo();
  {
    // A lit cheek and a darker jaw, so that the skin's depth and extent shape the layers.
    imaging::BitmapLock lock(photo.get());
    ASSERT_TRUE(lock.ok());
    for (int y = 0; y < 1000; ++y)
      for (int x = 0; x < 800; ++x) {
        BYTE* p = lock.bits() + static_cast<size_t>(y) * lock.stride() + 4 * x;
        const int shade = (x * 7 + y * 3) % 61 - 30 + (y > 700 ? -40 : 0);
        p[0] = static_cast<BYTE>(std::clamp(120 + shade, 0, 255));
        p[1] = static_cast<BYTE>(std::clamp(140 + shade, 0, 255));
        p[2] = static_cast<BYTE>(std::clamp(190 + shade, 0, 255));
      }
  }
  BitmapPtr out(panel.RenderPresetWith(inputs, photo.get(), 9, {1.0, 0, 0}, 1));
  std::uint64_t h = 14695981039346656037ull;
  auto fold = [&h](Gdiplus::Bitmap* b) {
    PackedPixels p;
    if (!b || !ReadPixels(b, p)) {
      h = (h ^ 0xFF) * 1099511628211ull;
      return;
    }
    for (BYTE v : p.bytes) h = (h ^ v) * 1099511628211ull;
  };
  for (bool second : {false, true})
    for (int a = 0; a < kPowderAreaCount; ++a) {
      const MakeupLayer* l = panel.presetLayers.Powder(9, a, second);
      fold(l->image.get());
      fold(l->sourceImage.get());
    }
  fold(out.get());
  EXPECT_EQ(h, 14901048625907029435ull);
}

// The skin model is sampled once a rendering; it is the image's own until the layers are drawn
// on it, and sampled again after that.
TEST_F(PresetRendering, SkinModelIsSampledOnceAndAgainAfterDrawing) {
  BitmapPtr photo = Photo();
  PresetRun run(inputs, photo.get(), 1.0, 0, 0);
  ControlPointSet cp{};
  for (int i = 0; i < kControlPointCount; ++i) cp[i] = run.sp[i];
  auto same = [](const SkinModel& a, const SkinModel& b) {
    return a.valid == b.valid && std::equal(a.mean, a.mean + 3, b.mean) &&
           std::equal(&a.inverse[0][0], &a.inverse[0][0] + 9, &b.inverse[0][0]);
  };
  const SkinModel first = RunSkinModel(run);
  ASSERT_TRUE(first.valid);
  EXPECT_TRUE(same(first, SampleSkinModel(photo.get(), cp)));
  EXPECT_TRUE(same(RunSkinModel(run), first));
  // Drawing changes the image (here: a warmer photo); the next request sees the change.
  {
    PackedPixels p;
    ASSERT_TRUE(ReadPixels(photo.get(), p));
    for (size_t i = 0; i < p.Count(); ++i) p.bytes[i * 4 + 2] = static_cast<BYTE>(std::min(255, p.bytes[i * 4 + 2] + 40));
    ASSERT_TRUE(WritePixels(photo.get(), p));
  }
  DrawPresetLayers(run);
  const SkinModel warmer = SampleSkinModel(photo.get(), cp);
  ASSERT_FALSE(same(warmer, first));
  EXPECT_TRUE(same(RunSkinModel(run), warmer));
}

TEST_F(PresetRendering, LiquidFillFollowsTheTypeTable) {
  struct Case {
    int type, commonest, highest;
  } cases[] = {{0, 30, 60}, {1, 90, 120}, {2, 60, 90}, {3, 30, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    BitmapPtr photo = Photo();
    PresetRun run(inputs, photo.get(), 1.0, 0, 0);
    MakeupLayer& liquid = run.records[PresetSlot::LiquidFoundation];
    BuildPresetLiquidRegion(run, liquid);
    RenderPresetLiquidLayer(run, liquid, c.type);
    std::map<int, int> counts;
    PackedPixels p;
    ASSERT_TRUE(ReadPixels(liquid.image.get(), p));
    for (size_t i = 0; i < p.Count(); ++i)
      if (p.bytes[i * 4 + 3]) ++counts[p.bytes[i * 4 + 3]];
    int commonest = 0;
    for (const auto& [alpha, n] : counts)
      if (n > counts[commonest]) commonest = alpha;
    EXPECT_EQ(commonest, c.commonest);
    EXPECT_EQ(counts.rbegin()->first, c.highest);
  }
}

// Liquid foundation at its strongest type: on dark skin the strongest pixel, laid on, lifts the
// skin no more than a lighter shade of it would and keeps most of its colourfulness (no grey mask),
// in the image and its source alike; on light skin the chosen colour stays.
TEST_F(PresetRendering, LiquidFoundationKeepsTheDepthAndHueOfDarkSkin) {
  struct Case {
    const char* name;
    std::array<BYTE, 3> skin;  // B, G, R
    COLORREF colour;
  };
  const std::array<BYTE, 3> dark{45, 65, 105}, light{170, 195, 235};
  const Case cases[] = {{"beige on dark skin", dark, RGB(236, 205, 180)},
                        {"white on dark skin", dark, RGB(255, 255, 255)},
                        {"beige on light skin", light, RGB(236, 205, 180)}};
  auto luma = [](const double* c) { return 0.114 * c[0] + 0.587 * c[1] + 0.299 * c[2]; };
  auto saturation = [](const double* c) {
    const double top = std::max({c[0], c[1], c[2]});
    return (top - std::min({c[0], c[1], c[2]})) / top;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitmapPtr photo = SolidBitmap(800, 1000, c.skin[0], c.skin[1], c.skin[2], 255);
    PresetRun run(inputs, photo.get(), 1.0, 0, 0);
    MakeupLayer& liquid = run.records[PresetSlot::LiquidFoundation];
    liquid.colors[0] = c.colour;
    BuildPresetLiquidRegion(run, liquid);
    RenderPresetLiquidLayer(run, liquid, 1);
    for (Gdiplus::Bitmap* layer : {liquid.image.get(), liquid.sourceImage.get()}) {
      ASSERT_NE(layer, nullptr);
      PackedPixels p;
      ASSERT_TRUE(ReadPixels(layer, p));
      const BYTE* q = p.At(0, 0);
      for (size_t i = 0; i < p.Count(); ++i)
        if (p.bytes[i * 4 + 3] > q[3]) q = &p.bytes[i * 4];
      ASSERT_GT(q[3], 100);
      const double a = q[3] / 255.0;
      double laid[3], skin[3];
      for (int k = 0; k < 3; ++k) skin[k] = c.skin[k], laid[k] = (1 - a) * c.skin[k] + a * q[k];
      if (c.skin == light) {
        const BYTE chosen[3] = {GetBValue(c.colour), GetGValue(c.colour), GetRValue(c.colour)};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], chosen[k], 3);
        continue;
      }
      EXPECT_LE(luma(laid) - luma(skin), a * (LightestOverSkin(luma(skin)) - luma(skin)) + 1);
      EXPECT_GE(saturation(laid), 0.8 * saturation(skin));
    }
  }
}

// The full rendering scales the liquid layer's alpha by its strength as it writes it: the same
// bytes as rendering it whole and scaling a copy of the source's alpha, the source kept whole.
TEST_F(PresetRendering, LiquidLayerScaledAsItIsWrittenMatchesScalingAfterwards) {
  for (int percent : {100, 60, 1, 0, 150}) {
    SCOPED_TRACE(percent);
    BitmapPtr photo = Photo();
    PresetRun plain(inputs, photo.get(), 1.0, 0, 0), scaled(inputs, photo.get(), 1.0, 0, 0);
    MakeupLayer& a = plain.records[PresetSlot::LiquidFoundation];
    MakeupLayer& b = scaled.records[PresetSlot::LiquidFoundation];
    a.colors[0] = b.colors[0] = RGB(214, 170, 140);
    BuildPresetLiquidRegion(plain, a);
    BuildPresetLiquidRegion(scaled, b);
    RenderPresetLiquidLayer(plain, a, 1);
    CopyAlphaScaled(a.image.get(), a.sourceImage.get(), percent);
    RenderPresetLiquidLayerScaled(scaled, b, 1, percent);
    PackedPixels pa, pb, sa, sb;
    ASSERT_TRUE(ReadPixels(a.image.get(), pa) && ReadPixels(b.image.get(), pb));
    ASSERT_TRUE(ReadPixels(a.sourceImage.get(), sa) && ReadPixels(b.sourceImage.get(), sb));
    EXPECT_EQ(pa.bytes, pb.bytes);
    EXPECT_EQ(sa.bytes, sb.bytes);
  }
}

// The liquid plane blurred and kept to the skin is kept for the next rendering: each rendering in a
// row of them (the same again, another colour, strength or type, a photo changed under the layer
// or beside it) gives the bytes of the same rendering alone on a thread of its own.
TEST_F(PresetRendering, LiquidLayerRenderedAfterOthersIsTheOneRenderedAlone) {
  struct Case {
    const char* what;
    int type, percent, patch;  // patch: 0 none, 1 under the layer, 2 beside it
    COLORREF colour;
  };
  const Case cases[] = {{"first", 1, 100, 0, RGB(214, 170, 140)},   {"again", 1, 100, 0, RGB(214, 170, 140)},
                        {"another colour", 1, 100, 0, RGB(90, 60, 40)}, {"weaker", 1, 40, 0, RGB(214, 170, 140)},
                        {"another type", 2, 100, 0, RGB(214, 170, 140)}, {"dark patch under", 1, 100, 1, RGB(214, 170, 140)},
                        {"patch beside", 1, 100, 2, RGB(214, 170, 140)}, {"first again", 1, 100, 0, RGB(214, 170, 140)}};
  struct Result {
    std::vector<BYTE> image, source;
    RECT rect{};
  };
  auto render = [this](const Case& c) {
    BitmapPtr photo = Photo();
    Result out;
    {
      PresetRun probe(inputs, photo.get(), 1.0, 0, 0);
      MakeupLayer& l = probe.records[PresetSlot::LiquidFoundation];
      BuildPresetLiquidRegion(probe, l);
      out.rect = l.rect;
    }
    if (c.patch) {
      PackedPixels p;
      ReadPixels(photo.get(), p);
      const RECT& r = out.rect;
      const int x0 = c.patch == 1 ? r.left + (r.right - r.left) / 4 : std::max<int>(0, r.left - 40);
      const int y0 = r.top + (r.bottom - r.top) / 2;
      for (int y = y0; y < y0 + 30 && y < p.height; ++y)
        for (int x = x0; x < x0 + 30 && x < p.width; ++x) {
          BYTE* q = p.At(x, y);
          q[0] = 25, q[1] = 35, q[2] = 55;
        }
      WritePixels(photo.get(), p);
    }
    PresetRun run(inputs, photo.get(), 1.0, 0, 0);
    MakeupLayer& liquid = run.records[PresetSlot::LiquidFoundation];
    liquid.colors[0] = c.colour;
    BuildPresetLiquidRegion(run, liquid);
    RenderPresetLiquidLayerScaled(run, liquid, c.type, c.percent);
    PackedPixels a, b;
    if (liquid.image) ReadPixels(liquid.image.get(), a);
    if (liquid.sourceImage) ReadPixels(liquid.sourceImage.get(), b);
    out.image = a.bytes;
    out.source = b.bytes;
    return out;
  };
  std::vector<Result> alone;
  for (const Case& c : cases) std::thread([&] { alone.push_back(render(c)); }).join();
  ASSERT_FALSE(alone[0].image.empty());
  // The patch under the layer keeps the foundation off it; the one beside it does not reach it.
  EXPECT_NE(alone[5].image, alone[0].image);
  EXPECT_EQ(alone[6].image, alone[0].image);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    const Result inRow = render(cases[i]);
    EXPECT_EQ(inRow.image, alone[i].image);
    EXPECT_EQ(inRow.source, alone[i].source);
  }
}

// A powder component colours its area once; it leaves every foundation record as building the
// area and colouring it twice over did.
TEST_F(PresetRendering, PowderComponentLeavesTheRecordsOfColouringTwice) {
  auto pixels = [](const std::unique_ptr<Gdiplus::Bitmap>& b) {
    PackedPixels p;
    if (b) ReadPixels(b.get(), p);
    return p.bytes;
  };
  for (int area = 0; area < kPowderAreaCount; ++area) {
    SCOPED_TRACE(area);
    BitmapPtr photo = Photo();
    PresetRun twice(inputs, photo.get(), 1.0, 0, 0), once(inputs, photo.get(), 1.0, 0, 0);
    for (PresetRun* run : {&twice, &once})
      for (MakeupLayer* side : {run->records.powder, run->records.powderSecond})
        for (int a = 0; a < kPowderAreaCount; ++a) side[a].colors[0] = RGB(200, 150 + a, 120), side[a].strength = 70;
    PresetRecords& t = twice.records;
    PresetRecords& o = once.records;
    RenderPresetFoundation(twice, t.powder, t.powderSecond, t[PresetSlot::LiquidFoundation], area, 1);
    RenderPresetPowderArea(twice, t.powder, t.powderSecond, area);
    RenderPresetPowderComponent(once, o.powder, o.powderSecond, o[PresetSlot::LiquidFoundation], area);
    for (int a = 0; a < kPowderAreaCount; ++a)
      for (auto [x, y] : {std::pair{&t.powder[a], &o.powder[a]}, {&t.powderSecond[a], &o.powderSecond[a]}}) {
        EXPECT_EQ(pixels(x->image), pixels(y->image)) << a;
        EXPECT_EQ(pixels(x->sourceImage), pixels(y->sourceImage)) << a;
        EXPECT_TRUE(x->rect.left == y->rect.left && x->rect.top == y->rect.top && x->rect.right == y->rect.right &&
                    x->rect.bottom == y->rect.bottom) << a;
        EXPECT_EQ(x->name, y->name) << a;
      }
  }
}

// Colouring an area gives the bytes of filling its region with the colour at the strength,
// blurring the whole layer and keeping it to the skin, for every area, shown or hidden, at full
// size and on a thumbnail.
TEST_F(PresetRendering, PowderAreaIsTheBlurredFillKeptToTheSkin) {
  for (double scale : {1.0, 0.3})
    for (int visible : {1, 0})
      for (int area = 1; area < kPowderAreaCount; ++area) {
        SCOPED_TRACE(std::to_string(area) + " visible " + std::to_string(visible) + " scale " + std::to_string(scale));
        BitmapPtr photo = Photo();
        PresetRun run(inputs, photo.get(), scale, 0, 0);
        PresetRecords& r = run.records;
        for (MakeupLayer* side : {r.powder, r.powderSecond})
          side[area].colors[0] = RGB(210, 160, 120), side[area].strength = 80, side[area].visible = visible;
        BuildPresetPowderRegion(run, r.powder, r.powderSecond, area);
        const double sigma = (area == 1 || area == 4 || area == 5 ? 8.0 : 3.0) * scale;
        std::vector<std::vector<BYTE>> expected;
        for (MakeupLayer* l : {&r.powder[area], &r.powderSecond[area]}) {
          if (!l->image || (l == &r.powderSecond[area] && area == 7)) {
            expected.emplace_back();
            continue;
          }
          MakeupLayer copy;
          copy.image.reset(CloneWholeBitmap(l->image.get()));
          copy.sourceImage.reset(CloneWholeBitmap(l->sourceImage.get()));
          FillRegionAlpha(copy.image.get(), r.powder[area].colors[0], visible == 1 ? l->region.get() : nullptr,
                          -l->rect.left, -l->rect.top, 80);
          copy.image.reset(GaussianBlur(copy.image.get(), sigma));
          SoftenLayerEdges(copy, kPowderEdgeSoftening * scale);
          ConfineLayerToSkin(copy, l->rect.left, l->rect.top, photo.get(), RunSkinModel(run),
                             kSkinEdgeSoftening * scale);
          KeepLayerSkinDepth(copy, l->rect.left, l->rect.top, photo.get(), kSkinEdgeSoftening * scale,
                             DepthHue::Skin);
          PackedPixels p;
          ASSERT_TRUE(ReadPixels(copy.image.get(), p));
          expected.push_back(p.bytes);
        }
        RenderPresetPowderArea(run, r.powder, r.powderSecond, area);
        for (int k = 0; k < 2; ++k) {
          const MakeupLayer& l = k == 0 ? r.powder[area] : r.powderSecond[area];
          if (expected[k].empty()) continue;
          PackedPixels p;
          ASSERT_TRUE(ReadPixels(l.image.get(), p));
          EXPECT_EQ(p.bytes, expected[k]) << "layer " << k;
        }
      }
}

TEST_F(PresetRendering, ThumbnailFoundationSitsAtTheThumbnailsOwnOrigin) {
  // Alpha-weighted centre of a layer placed at (x, y) of its image.
  auto centre = [](Gdiplus::Bitmap* b, int x, int y) {
    PackedPixels p;
    ReadPixels(b, p);
    double sx = 0, sy = 0, n = 0;
    for (int j = 0; j < p.height; ++j)
      for (int i = 0; i < p.width; ++i) {
        const int a = p.At(i, j)[3];
        sx += a * (i + x), sy += a * (j + y), n += a;
      }
    return std::make_pair(sx / n, sy / n);
  };
  BitmapPtr photo = Photo();
  PresetRun full(inputs, photo.get(), 1.0, 0, 0);
  BitmapPtr crop = SolidBitmap(320, 400, 120, 140, 170, 255);
  // The crop leaves room above the forehead, so no blur is cut at its edge.
  const int dx = 150, dy = 120;
  const double s = 0.5;
  PresetRun thumb(inputs, crop.get(), s, dx, dy);
  for (PresetRun* run : {&full, &thumb}) {
    PresetRecords& r = run->records;
    RenderPresetFoundation(*run, r.powder, r.powderSecond, r[PresetSlot::LiquidFoundation], 0, 0);
    RenderPresetFoundation(*run, r.powder, r.powderSecond, r[PresetSlot::LiquidFoundation], 0, 1);
  }
  const MakeupLayer& fl = full.records[PresetSlot::LiquidFoundation];
  const MakeupLayer& tl = thumb.records[PresetSlot::LiquidFoundation];
  ASSERT_NE(tl.image, nullptr);
  const auto [fx, fy] = centre(fl.image.get(), full.liquidOrigin.x, full.liquidOrigin.y);
  const auto [tx, ty] = centre(tl.image.get(), thumb.liquidOrigin.x, thumb.liquidOrigin.y);
  EXPECT_NEAR(tx, (fx - dx) * s, 2);
  EXPECT_NEAR(ty, (fy - dy) * s, 2);
  // The record's rect carries the origin.
  EXPECT_EQ(tl.rect.left, thumb.liquidOrigin.x);
  EXPECT_EQ(tl.rect.top, thumb.liquidOrigin.y);
  // Powder areas follow the same offset.
  for (int a : {1, 2, 6}) {
    SCOPED_TRACE(a);
    const MakeupLayer& fa = full.records.powder[a];
    const MakeupLayer& ta = thumb.records.powder[a];
    ASSERT_NE(ta.image, nullptr);
    const auto [ax, ay] = centre(fa.image.get(), fa.rect.left, fa.rect.top);
    const auto [bx, by] = centre(ta.image.get(), ta.rect.left, ta.rect.top);
    EXPECT_NEAR(bx, (ax - dx) * s, 2);
    EXPECT_NEAR(by, (ay - dy) * s, 2);
  }
}

TEST_F(PresetRendering, EyeComponentsLandOnTheSameSpotsInAThumbnail) {
  BitmapPtr part = SolidBitmap(71, 47, 40, 40, 200, 255);
  WriteMaterial("Yanying/png/ys-d-001-1.png", part.get());
  WriteMaterial("Yanying/png/ys-d-001-2.png", part.get());
  Keys shadow = Component(0, L"1", 100, 20, 200, 20);
  shadow[L"CZNAME"] = L"ys-d-001.jpg";
  WritePreset(8, {shadow});

  BitmapPtr photo = Photo(), clean = Photo();
  BitmapPtr full(panel.RenderPresetWith(inputs, photo.get(), 8, {1.0, 0, 0}, 1));
  const auto [fx, fy] = ChangedCentre(clean.get(), full.get());
  ASSERT_GT(fx, 0);
  const int dx = 150, dy = 200;
  const double s = 0.4;
  BitmapPtr crop = SolidBitmap(200, 240, 120, 140, 170, 255), cleanCrop = SolidBitmap(200, 240, 120, 140, 170, 255);
  BitmapPtr thumb(panel.RenderPresetWith(inputs, crop.get(), 8, {s, dx, dy}, 0));
  const auto [tx, ty] = ChangedCentre(cleanCrop.get(), thumb.get());
  EXPECT_NEAR(tx, (fx - dx) * s, 2.0);
  EXPECT_NEAR(ty, (fy - dy) * s, 2.0);
  // The image given is drawn on as well.
  EXPECT_TRUE(SamePixels(crop.get(), thumb.get()));

  // With the custom eye-shadow tab nothing is drawn, although the store keeps the pair.
  inputs.settings.eyeShadowTab = 1;
  BitmapPtr again = Photo();
  BitmapPtr none(panel.RenderPresetWith(inputs, again.get(), 8, {1.0, 0, 0}, 1));
  EXPECT_TRUE(SamePixels(none.get(), clean.get()));
  const MakeupLayer* left = panel.presetLayers.Record(PresetSlot::EyeShadowLeft, 8);
  const MakeupLayer* right = panel.presetLayers.Record(PresetSlot::EyeShadowRight, 8);
  ASSERT_NE(left->image, nullptr);
  ASSERT_NE(right->image, nullptr);
  EXPECT_EQ(left->materialName, CString(L"ys-d-001.jpg"));
  EXPECT_EQ(left->name, CString(L"KYDlgFullMakeupTip251"));
}

TEST_F(PresetRendering, EyeShadowPartsAreRecolouredAndMirrored) {
  // Part 1 covers the left half, part 2 the right; recolouring paints them colours 0 and 1.
  BitmapPtr half1 = SolidBitmap(71, 47, 0, 0, 0, 0), half2 = SolidBitmap(71, 47, 0, 0, 0, 0);
  {
    PackedPixels p, q;
    ReadPixels(half1.get(), p);
    ReadPixels(half2.get(), q);
    for (int y = 0; y < 47; ++y)
      for (int x = 0; x < 71; ++x) (x < 30 ? p : q).At(x, y)[3] = 255;
    WritePixels(half1.get(), p);
    WritePixels(half2.get(), q);
  }
  WriteMaterial("Yanying/png/e-d-2-1.png", half1.get());
  WriteMaterial("Yanying/png/e-d-2-2.png", half2.get());
  Keys shadow = Component(0, L"2", 50, 255, 0, 0);
  shadow[L"CZNAME"] = L"e-d-2.jpg";
  shadow[L"color0_1"] = L"0";
  shadow[L"color1_1"] = L"0";
  shadow[L"color2_1"] = L"255";
  shadow[L"color_num"] = L"2";
  shadow[L"Bcolor_change"] = L"1";
  WritePreset(9, {shadow});
  BitmapPtr photo = Photo();
  delete panel.RenderPresetWith(inputs, photo.get(), 9, {1.0, 0, 0}, 1);
  const MakeupLayer* left = panel.presetLayers.Record(PresetSlot::EyeShadowLeft, 9);
  const MakeupLayer* right = panel.presetLayers.Record(PresetSlot::EyeShadowRight, 9);
  PackedPixels l, r;
  ASSERT_TRUE(ReadPixels(left->image.get(), l));
  ASSERT_TRUE(ReadPixels(right->image.get(), r));
  EXPECT_EQ(l.At(10, 20)[2], 255);  // red part
  EXPECT_EQ(l.At(60, 20)[0], 255);  // blue part
  EXPECT_EQ(l.At(10, 20)[3], 127);  // 255 at strength 50
  EXPECT_EQ(left->strength, 50);
  // Mirrored, except that each layer's alpha is cleared over its own eye's opening.
  for (int y = 0; y < 47; y += 5)
    for (int x = 0; x < 71; x += 5) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(l.At(x, y)[c], r.At(70 - x, y)[c]);
      const int a = l.At(x, y)[3], b = r.At(70 - x, y)[3];
      if (a != b) {
        ASSERT_LT(std::min(a, b), 127) << x << "," << y;
      }
    }
}

// The shadow's layers are cleared over the eye; the liner's and the lashes' are kept whole, as the
// drawing moves them onto the photo's lash line and a part cleared before would move with them
// (a stub of a line left over a squinting or turned eye). Drawn, none of them covers the opening.
TEST_F(PresetRendering, EyeMakeupLeavesTheEyeOpeningsClear) {
  // Shadow, liner and lash parts that cover their whole template.
  BitmapPtr part = SolidBitmap(71, 47, 40, 40, 200, 255);
  WriteMaterial("Yanying/png/ys-d-003-1.png", part.get());
  WriteMaterial("Yanxian/LayerYanXian/yx7-1-l.png", part.get());
  WriteMaterial("Jiemaogao/LayerJieMao/jm7-1-l.png", part.get());
  Keys shadow = Component(0, L"3", 100, 20, 200, 20);
  shadow[L"CZNAME"] = L"ys-d-003.jpg";
  Keys liner = Component(1, L"7", 100, 0, 0, 0);
  liner[L"CZNAME"] = L"yx7-l.jpg";
  Keys lashes = Component(2, L"7", 100, 0, 0, 0);
  lashes[L"CZNAME"] = L"jm7-l.jpg";
  WritePreset(10, {shadow, liner, lashes});
  BitmapPtr photo = Photo();
  PackedPixels before;
  ASSERT_TRUE(ReadPixels(photo.get(), before));
  BitmapPtr copy(CloneWholeBitmap(photo.get()));
  BitmapPtr out(panel.RenderPresetWith(inputs, copy.get(), 10, {1.0, 0, 0}, 1));
  PackedPixels after;
  ASSERT_TRUE(ReadPixels(out.get(), after));
  for (int first : {control::kLeftEye, control::kRightEye}) {
    std::unique_ptr<Gdiplus::Region> curve(ClosedCurveRegion(&inputs.face.cp[first], 8));
    const std::vector<uint8_t> in = RegionInsideMask(curve.get(), 0, 0, before.width, before.height);
    int touched = 0;
    for (int y = 1; y < before.height - 1; ++y)
      for (int x = 1; x < before.width - 1; ++x) {
        bool deep = true;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) deep = deep && in[static_cast<size_t>(y + dy) * before.width + x + dx];
        if (deep && std::memcmp(after.At(x, y), before.At(x, y), 3) != 0) ++touched;
      }
    EXPECT_EQ(touched, 0) << "opening pixels painted, eye " << first;
  }
  for (PresetSlot slot : {PresetSlot::EyeShadowLeft, PresetSlot::EyeShadowRight, PresetSlot::EyelinerLeft,
                          PresetSlot::EyelinerRight, PresetSlot::EyelashLeft, PresetSlot::EyelashRight}) {
    SCOPED_TRACE(static_cast<int>(slot));
    const MakeupLayer* layer = panel.presetLayers.Record(slot, 10);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->image, nullptr);
    const RECT& r = layer->rect;
    const int w = static_cast<int>(layer->image->GetWidth()), h = static_cast<int>(layer->image->GetHeight());
    // The eye whose centre the layer's rect holds, and its centre in template pixels.
    bool found = false;
    for (int first : {control::kLeftEye, control::kRightEye}) {
      long cx = 0, cy = 0;
      for (int i = 0; i < 8; ++i) cx += inputs.face.cp[first + i].x, cy += inputs.face.cp[first + i].y;
      cx /= 8;
      cy /= 8;
      if (cx < r.left || cx >= r.right || cy < r.top || cy >= r.bottom) continue;
      found = true;
      const int tx = static_cast<int>((cx - r.left) * w / (r.right - r.left));
      const int ty = static_cast<int>((cy - r.top) * h / (r.bottom - r.top));
      PackedPixels p;
      ASSERT_TRUE(ReadPixels(layer->image.get(), p));
      const bool shadow = slot == PresetSlot::EyeShadowLeft || slot == PresetSlot::EyeShadowRight;
      EXPECT_EQ(p.At(tx, ty)[3] == 0, shadow) << "paint over the eye at template " << tx << "," << ty;
      EXPECT_GT(p.At(tx, 1)[3], 0) << "no paint above the eye";
    }
    EXPECT_TRUE(found);
  }
}

// Drawn on the photo, eye shadow stays off the eye's white and iris to the pixel (not only in the
// template's coarse grid) and leaves the dark lashes along the upper lid dark, whether the preset is
// drawn on the photo itself or on a clear sheet laid over it.
TEST_F(PresetRendering, EyeShadowOnThePhotoKeepsTheOpeningAndTheDarkLashes) {
  BitmapPtr part = SolidBitmap(71, 47, 40, 200, 40, 255);
  WriteMaterial("Yanying/png/ys-d-003-1.png", part.get());
  Keys shadow = Component(0, L"3", 100, 40, 200, 40);
  shadow[L"CZNAME"] = L"ys-d-003.jpg";
  WritePreset(11, {shadow});
  // The photo: grey, with a band of dark lashes just above each eye's opening.
  BitmapPtr photo = Photo();
  PackedPixels pixels;
  ASSERT_TRUE(ReadPixels(photo.get(), pixels));
  std::vector<uint8_t> openings(static_cast<size_t>(pixels.width) * pixels.height, 0);
  std::vector<POINT> lashes, lids;
  for (int first : {control::kLeftEye, control::kRightEye}) {
    std::unique_ptr<Gdiplus::Region> curve(ClosedCurveRegion(&inputs.face.cp[first], 8));
    const std::vector<uint8_t> in = RegionInsideMask(curve.get(), 0, 0, pixels.width, pixels.height);
    for (size_t i = 0; i < in.size(); ++i) openings[i] |= in[i];
    const int x0 = inputs.face.cp[first].x, x1 = inputs.face.cp[first + 4].x;
    for (int x = x0 + (x1 - x0) / 4; x < x1 - (x1 - x0) / 4; ++x) {
      int top = 0;
      while (top < pixels.height && !in[static_cast<size_t>(top) * pixels.width + x]) ++top;
      ASSERT_LT(top, pixels.height);
      for (int y = top - 5; y <= top - 2; ++y) {
        BYTE* q = pixels.At(x, y);
        q[0] = 25, q[1] = 22, q[2] = 20;
      }
      lashes.push_back(POINT{x, top - 3});
      lids.push_back(POINT{x, top - 14});
    }
  }
  WritePixels(photo.get(), pixels);
  // Inside the opening by more than a pixel: untouched.
  auto deepInside = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (!openings[static_cast<size_t>(y + dy) * pixels.width + x + dx]) return false;
    return true;
  };
  auto check = [&](const PackedPixels& after) {
    int touched = 0;
    for (int y = 1; y < pixels.height - 1; ++y)
      for (int x = 1; x < pixels.width - 1; ++x)
        if (deepInside(x, y) && std::memcmp(after.At(x, y), pixels.At(x, y), 3) != 0) ++touched;
    EXPECT_EQ(touched, 0) << "opening pixels painted";
    int lighter = 0;
    for (const POINT& p : lashes)
      if (after.At(p.x, p.y)[1] > pixels.At(p.x, p.y)[1] + 20) ++lighter;
    EXPECT_EQ(lighter, 0) << "of " << lashes.size() << " lash pixels";
    int painted = 0;
    for (const POINT& p : lids)
      if (after.At(p.x, p.y)[1] > pixels.At(p.x, p.y)[1] + 30) ++painted;
    EXPECT_EQ(painted, static_cast<int>(lids.size())) << "lid pixels painted";
  };
  {
    SCOPED_TRACE("on the photo");
    BitmapPtr copy(CloneWholeBitmap(photo.get()));
    BitmapPtr out(panel.RenderPresetWith(inputs, copy.get(), 11, {1.0, 0, 0}, 0));
    PackedPixels after;
    ASSERT_TRUE(ReadPixels(out.get(), after));
    check(after);
  }
  {
    SCOPED_TRACE("on a clear sheet");
    BitmapPtr sheet = SolidBitmap(800, 1000, 0, 0, 0, 0);
    PresetRun run(inputs, sheet.get(), 1.0, 0, 0);
    run.under = photo.get();
    PresetComponent c;
    c.kind = static_cast<int>(PresetComponentKind::EyeShadow);
    c.materialName = L"ys-d-003.jpg";
    c.strength = 100;
    c.recolor = 0;
    RenderPresetEyeShadow(run, c);
    DrawPresetLayers(run);
    BitmapPtr out(CloneWholeBitmap(photo.get()));
    {
      Gdiplus::Graphics g(out.get());
      g.DrawImage(sheet.get(), 0, 0, 800, 1000);
    }
    PackedPixels after;
    ASSERT_TRUE(ReadPixels(out.get(), after));
    check(after);
  }
}

TEST_F(PresetRendering, LinerAndLashesStackTheirPartsInBlackWithoutRecolour) {
  BitmapPtr part = SolidBitmap(60, 30, 0, 0, 255, 0);
  BitmapPtr stroke = SolidBitmap(60, 30, 0, 0, 255, 200);
  WriteMaterial("Yanxian/LayerYanXian/yx5-1-l.png", part.get());
  WriteMaterial("Yanxian/LayerYanXian/yx5-4-l.png", stroke.get());
  WriteMaterial("Jiemaogao/LayerJieMao/jm5-1-l.png", part.get());
  WriteMaterial("Jiemaogao/LayerJieMao/jm5-3-l.png", stroke.get());  // not a lash part
  Keys liner = Component(1, L"5", 100, 255, 0, 0);
  liner[L"CZNAME"] = L"yx5-l.jpg";
  Keys lashes = Component(2, L"5", 100, 255, 0, 0);
  lashes[L"CZNAME"] = L"jm5-l.jpg";
  WritePreset(10, {liner, lashes});
  BitmapPtr photo = Photo();
  delete panel.RenderPresetWith(inputs, photo.get(), 10, {1.0, 0, 0}, 1);
  const MakeupLayer* line = panel.presetLayers.Record(PresetSlot::EyelinerLeft, 10);
  const MakeupLayer* lash = panel.presetLayers.Record(PresetSlot::EyelashRight, 10);
  ASSERT_NE(line->image, nullptr);
  ASSERT_NE(lash->image, nullptr);
  EXPECT_EQ(line->image->GetWidth(), 60u);
  EXPECT_EQ(AlphaAt(line->image.get(), 30, 15), 200);  // part 4 stacked
  EXPECT_EQ(MaxAlpha(lash->image.get()), 0);           // part 3 is not a lash part
  PackedPixels p;
  ReadPixels(line->image.get(), p);
  EXPECT_EQ(p.At(30, 15)[2], 0);  // black without the recolour flag
  EXPECT_EQ(line->colors[0], 0x0000FFu);
}

// Part pictures are kept between renderings, but a part rewritten in place (same file, same name)
// is read anew, whether it was kept (written a while before the first rendering) or was too new
// to be kept.
TEST_F(PresetRendering, APartRewrittenOnDiskIsReadAnew) {
  struct Case {
    const char* name;
    bool settled;
  };
  for (const Case& c : {Case{"kept", true}, Case{"new", false}}) {
    SCOPED_TRACE(c.name);
    const std::string stem = std::string("yx7") + c.name;
    const std::filesystem::path part = folder / "Shangzhuang/Yanxian/LayerYanXian" / (stem + "-1-l.png");
    BitmapPtr strong = SolidBitmap(60, 30, 0, 0, 255, 200), weak = SolidBitmap(60, 30, 0, 0, 255, 90);
    WriteMaterial("Yanxian/LayerYanXian/" + stem + "-1-l.png", strong.get());
    WriteMaterial("Yanxian/LayerYanXian/" + stem + "-weak.png", weak.get());
    if (c.settled) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Keys liner = Component(1, L"7", 100, 255, 0, 0);
    liner[L"CZNAME"] = std::wstring(stem.begin(), stem.end()) + L"-l.jpg";
    WritePreset(11, {liner});
    auto alpha = [&] {
      BitmapPtr photo = Photo();
      delete panel.RenderPresetWith(inputs, photo.get(), 11, {1.0, 0, 0}, 1);
      const MakeupLayer* line = panel.presetLayers.Record(PresetSlot::EyelinerLeft, 11);
      return line && line->image ? AlphaAt(line->image.get(), 30, 15) : -1;
    };
    ASSERT_EQ(alpha(), 200);
    ASSERT_EQ(alpha(), 200);
    // Rewritten through the same file.
    std::ifstream in(folder / "Shangzhuang/Yanxian/LayerYanXian" / (stem + "-weak.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(part, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    EXPECT_EQ(alpha(), 90);
  }
}

// The layers' names come from the language file as it is on disk: kept texts follow the file when
// it is rewritten (the same size or not, settled or just now) and when it is gone.
TEST_F(PresetRendering, LayerNamesFollowTheLanguageFileOnDisk) {
  const std::filesystem::path language = folder / "Language" / "Language.ini";
  std::filesystem::create_directories(language.parent_path());
  struct Case {
    const char* what;
    const char* text;  // nullptr: no file
    bool settle;
    const wchar_t *tip22, *tip23;
  } cases[] = {
      {"first", "[Simplified]\nKYDlgFullMakeupTip22=AB\nKYDlgFullMakeupTip23=CD\n", true, L"AB", L"CD"},
      {"same size", "[Simplified]\nKYDlgFullMakeupTip22=XY\nKYDlgFullMakeupTip23=CD\n", true, L"XY", L"CD"},
      {"just now", "[Simplified]\nKYDlgFullMakeupTip22=E\n", false, L"E", L""},
      {"just now again", "[Simplified]\nKYDlgFullMakeupTip22=F\n", false, L"F", L""},
      {"longer, settled", "[Simplified]\nKYDlgFullMakeupTip22=GHIJ\nKYDlgFullMakeupTip23=K\n", true, L"GHIJ", L"K"},
      {"gone", nullptr, false, L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.text)
      std::ofstream(language, std::ios::binary) << c.text;
    else
      std::filesystem::remove(language);
    if (c.settle) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    for (int twice = 0; twice < 2; ++twice) {
      EXPECT_EQ(LanguageFileText(L"KYDlgFullMakeupTip22"), CString(c.tip22));
      EXPECT_EQ(LanguageFileText(L"KYDlgFullMakeupTip23"), CString(c.tip23));
    }
  }
}

// Several foundation components name every foundation layer again: a rendering looks each text up
// once a rendering, and every layer still gets the text its key gives.
TEST_F(PresetRendering, RenderingLooksEachTextUpOnceAndNamesEveryLayerWithIt) {
  std::map<std::wstring, int> asked;
  inputs.text = [&](const wchar_t* key) {
    ++asked[key];
    return CString(key) + L"!";
  };
  WritePreset(11, {Component(8, L"2", 80, 200, 150, 120), Component(8, L"3", 70, 10, 250, 10),
                   Component(8, L"-2", 100, 230, 200, 180), Component(8, L"5", 60, 250, 10, 10)});
  BitmapPtr photo = Photo();
  PresetLayerStore& store = panel.presetLayers;
  for (int rendering = 1; rendering <= 2; ++rendering) {
    SCOPED_TRACE(rendering);
    delete panel.RenderPresetWith(inputs, photo.get(), 11, {1.0, 0, 0}, 1);
    EXPECT_EQ(asked.size(), 11u);
    for (const auto& [key, times] : asked) EXPECT_EQ(times, rendering) << std::string(key.begin(), key.end());
    auto name = [&](int area, bool mirror) { return std::wstring(store.Powder(11, area, mirror)->name.GetString()); };
    EXPECT_EQ(name(2, false), L"KYDlgFullMakeupTip17!KYDlgFullMakeupTip20!");
    EXPECT_EQ(name(3, true), L"KYDlgFullMakeupTip16!KYDlgFullMakeupTip20!KYDlgFullMakeupTip21!");
    EXPECT_EQ(name(5, false), L"KYDlgFullMakeupTip14!KYDlgFullMakeupTip20!");
    EXPECT_EQ(std::wstring(store.Record(PresetSlot::LiquidFoundation, 11)->name.GetString()), L"KYDlgFullMakeupTip23!");
  }
}

TEST_F(PresetRendering, LensSizeFollowsTheSlider) {
  BitmapPtr lens = SolidBitmap(64, 64, 200, 100, 30, 255);
  WriteMaterial("Tongkong/tk1.png", lens.get());
  Keys pupil = Component(6, L"1", 100, 0, 0, 0);
  pupil[L"CZNAME"] = L"tk1.png";
  WritePreset(11, {pupil});
  BitmapPtr photo = Photo();
  struct Case {
    int position;
    int alphaAt35, alphaAtCentre;
  } cases[] = {{190, 255, 255}, {100, 0, 255}, {10, 0, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    inputs.settings.lensSizePosition = c.position;
    PresetRun again(inputs, photo.get(), 1.0, 0, 0);
    RenderPresetPupil(again, ReadPresetComponent(PresetFilePath(11), 0));
    Gdiplus::Bitmap* left = again.records[PresetSlot::LensLeft].image.get();
    Gdiplus::Bitmap* right = again.records[PresetSlot::LensRight].image.get();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetWidth(), 71u);
    EXPECT_EQ(AlphaAt(left, 35, 27), c.alphaAt35);
    EXPECT_EQ(AlphaAt(left, 47, 25), c.alphaAtCentre);
    // Without an iris in the photo the right lens sits where the lens controller puts it on a
    // new photo, a unit right of and below the left one's mirror place.
    EXPECT_EQ(AlphaAt(right, 24, 26), c.alphaAtCentre);
    // Nothing outside the clip shape.
    EXPECT_EQ(AlphaAt(left, 48, 8), 0);
    EXPECT_EQ(AlphaAt(left, 20, 26), 0);
  }
  // At position 10 the lens is a 2 x 2 square.
  PresetRun run(inputs, photo.get(), 1.0, 0, 0);
  RenderPresetPupil(run, ReadPresetComponent(PresetFilePath(11), 0));
  // Both lenses name their material: a project saved after the preset names the pair after one
  // of them, and a lens without it would not come back when the project opens.
  EXPECT_EQ(run.records[PresetSlot::LensLeft].materialName, CString(L"tk1.png"));
  EXPECT_EQ(run.records[PresetSlot::LensRight].materialName, CString(L"tk1.png"));
  PackedPixels p;
  ReadPixels(run.records[PresetSlot::LensLeft].image.get(), p);
  int lit = 0;
  for (size_t i = 0; i < p.Count(); ++i) lit += p.bytes[i * 4 + 3] != 0;
  EXPECT_LE(lit, 4);
  EXPECT_GE(lit, 1);
}

namespace {

// The centre of the pixels that differ between two images of one size, per half (left of x,
// then right of it); (-1, -1) for a half without change.
std::array<std::pair<double, double>, 2> ChangedCentres(Gdiplus::Bitmap* before, Gdiplus::Bitmap* after, int x) {
  PackedPixels p, q;
  ReadPixels(before, p);
  ReadPixels(after, q);
  double sum[2][3] = {};
  for (int j = 0; j < p.height; ++j)
    for (int i = 0; i < p.width; ++i)
      if (std::memcmp(p.At(i, j), q.At(i, j), 3) != 0) {
        double* s = sum[i < x ? 0 : 1];
        s[0] += i, s[1] += j, s[2] += 1;
      }
  std::array<std::pair<double, double>, 2> out;
  for (int k = 0; k < 2; ++k)
    out[k] = sum[k][2] > 0 ? std::make_pair(sum[k][0] / sum[k][2], sum[k][1] / sum[k][2]) : std::make_pair(-1.0, -1.0);
  return out;
}

}  // namespace

TEST_F(PresetRendering, LensesSitOnTheIrisesTheImageShows) {
  // Both eyes look aside, so the irises lie well off where the eye template puts its lens.
  BitmapPtr lens = SolidBitmap(64, 64, 200, 100, 30, 255);
  WriteMaterial("Tongkong/tk3.png", lens.get());
  Keys pupil = Component(6, L"1", 100, 0, 0, 0);
  pupil[L"CZNAME"] = L"tk3.png";
  WritePreset(14, {pupil});
  BitmapPtr photo = Photo();
  const ControlPointSet& cp = inputs.face.cp;
  const int eyeWidth = cp[control::kLeftEye + 4].x - cp[control::kLeftEye].x;
  const std::array<POINT, 2> iris = PaintEyes(photo.get(), cp, Gaze::TowardsNose, eyeWidth / 5, eyeWidth / 5);
  const int between = (iris[0].x + iris[1].x) / 2;
  struct Case {
    const char* what;
    double scale;
    double near;  // pixels: a template unit is two on the photo
  } cases[] = {{"the photo", 1.0, 3.0}, {"a thumbnail", 0.4, 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int w = static_cast<int>(800 * c.scale), h = static_cast<int>(1000 * c.scale);
    BitmapPtr image(c.scale == 1.0 ? CloneWholeBitmap(photo.get()) : ResampleBitmap(w, h, photo.get()));
    BitmapPtr clean(CloneWholeBitmap(image.get()));
    BitmapPtr out(panel.RenderPresetWith(inputs, image.get(), 14, {c.scale, 0, 0}, 0));
    const auto centres = ChangedCentres(clean.get(), out.get(), static_cast<int>(between * c.scale));
    for (int which = 0; which < 2; ++which) {
      EXPECT_NEAR(centres[which].first, iris[which].x * c.scale, c.near) << which;
      EXPECT_NEAR(centres[which].second, iris[which].y * c.scale, c.near) << which;
    }
  }
}

TEST_F(PresetRendering, GreyLensColourShiftsInsteadOfColorizing) {
  BitmapPtr lens = SolidBitmap(64, 64, 30, 60, 200, 255);
  WriteMaterial("Tongkong/tk2.png", lens.get());
  Keys pupil = Component(6, L"1", 100, 128, 128, 128);
  pupil[L"CZNAME"] = L"tk2.png";
  WritePreset(12, {pupil});
  pupil[L"Bcolor_change"] = L"1";
  WritePreset(13, {pupil});
  BitmapPtr photo = Photo();
  PresetRun plain(inputs, photo.get(), 1.0, 0, 0), grey(inputs, photo.get(), 1.0, 0, 0);
  RenderPresetPupil(plain, ReadPresetComponent(PresetFilePath(12), 0));
  RenderPresetPupil(grey, ReadPresetComponent(PresetFilePath(13), 0));
  Gdiplus::Bitmap* before = plain.records[PresetSlot::LensLeft].image.get();
  BitmapPtr expected(CloneWholeBitmap(before));
  BitmapPtr templ(CloneWholeBitmap(before));
  ShiftColorToTarget(expected.get(), templ.get(), 128, 128, 128);
  EXPECT_TRUE(SamePixels(grey.records[PresetSlot::LensLeft].image.get(), expected.get()));
}

TEST_F(PresetRendering, BrowAlphaCountsTheStrengthTwice) {
  struct Case {
    int strength, alpha;
  } cases[] = {{100, 100}, {50, 25}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strength);
    BitmapPtr photo = Photo();
    PresetRun run(inputs, photo.get(), 1.0, 0, 0);
    PresetComponent brow;
    brow.kind = 3;
    brow.number = 7;  // no reshaping: the new brow covers the natural one
    brow.strength = c.strength;
    brow.colors[0] = 0x203040;
    RenderPresetBrows(run, brow);
    for (PresetSlot slot : {PresetSlot::EyebrowLeft, PresetSlot::EyebrowRight}) {
      const MakeupLayer& e = run.records[slot];
      ASSERT_NE(e.image, nullptr);
      EXPECT_EQ(MaxAlpha(e.image.get()), c.alpha);
      EXPECT_EQ(e.strength, c.strength);
      EXPECT_EQ(e.rect.right - e.rect.left, static_cast<LONG>(e.image->GetWidth()));
    }
  }
}

TEST_F(PresetRendering, BrowsAreSkippedWithoutLandmarksAndClampedAtTheBorder) {
  BitmapPtr photo = Photo();
  PresetComponent brow;
  brow.kind = 3;
  brow.strength = 100;
  brow.colors[0] = 0x112233;
  PresetFace saved = inputs.face;
  inputs.face.lm[38].y = -1;
  {
    PresetRun run(inputs, photo.get(), 1.0, 0, 0);
    RenderPresetBrows(run, brow);
    EXPECT_EQ(run.records[PresetSlot::EyebrowLeft].image, nullptr);
    EXPECT_EQ(run.records[PresetSlot::EyebrowLeft].colors[0], 0x112233u);
  }
  inputs.face = saved;
  // A crop whose corner lies inside the left brow: the box starts at 0 and stays in the image.
  const POINT corner = inputs.face.lm[38];
  BitmapPtr crop = SolidBitmap(300, 300, 120, 140, 170, 255);
  PresetRun run(inputs, crop.get(), 1.0, corner.x, corner.y);
  RenderPresetBrows(run, brow);
  const MakeupLayer& e = run.records[PresetSlot::EyebrowLeft];
  ASSERT_NE(e.image, nullptr);
  EXPECT_EQ(e.rect.left, 0);
  EXPECT_EQ(e.rect.top, 0);
  EXPECT_LE(e.rect.right, 300);
}

TEST_F(PresetRendering, BlushTintsColoursAndFillsGreys) {
  struct Case {
    int red, green, blue;
    bool flat;
  } cases[] = {{200, 100, 120, false}, {150, 150, 150, true}};
  // Photo (170, 140, 120) colorized to the blush hue at lightness -30 and saturation 100.
  BitmapPtr sample = Photo();
  BitmapPtr tinted(ColorizeBitmap(sample.get(), TintHueDegrees(200, 100, 120), -30, 100));
  PackedPixels t;
  ReadPixels(tinted.get(), t);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.red);
    BitmapPtr photo = Photo();
    PresetRun run(inputs, photo.get(), 1.0, 0, 0);
    PresetComponent blush;
    blush.kind = 7;
    blush.number = 1;
    blush.colorCount = 1;
    blush.colors[0] = static_cast<COLORREF>(c.red | c.green << 8 | c.blue << 16);
    blush.strength = 100;
    RenderPresetBlush(run, blush);
    const MakeupLayer& first = run.records[PresetSlot::BlushLeft];
    const MakeupLayer& second = run.records[PresetSlot::BlushRight];
    ASSERT_NE(first.image, nullptr);
    ASSERT_NE(second.image, nullptr);
    EXPECT_EQ(first.strength, 100);
    EXPECT_EQ(second.strength, 255);
    EXPECT_EQ(first.points.size(), 5u);
    // Both cheeks: alpha halved (strength 100 · 0.5), source alpha halved.
    EXPECT_LE(MaxAlpha(first.image.get()), 127);
    EXPECT_GT(MaxAlpha(first.image.get()), 60);
    EXPECT_EQ(MaxAlpha(second.image.get()), MaxAlpha(second.sourceImage.get()));
    PackedPixels p;
    ReadPixels(first.image.get(), p);
    const int cx = p.width / 2, cy = p.height / 2;
    if (c.flat) {
      EXPECT_EQ(p.At(cx, cy)[2], 150);
    } else {
      // The tinted photo, not the flat colour.
      for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(p.At(cx, cy)[ch], t.At(0, 0)[ch]);
    }
  }
}

// A preset's blush on even skin is the patch the blush steps draw: its alpha the cheek's outline
// blurred over 30 pixels and halved at strength 100, of one colour or a gradient. A pale grey on
// dark skin keeps that alpha and lifts the skin no more than a lighter shade of it would.
TEST_F(PresetRendering, BlushIsItsPatchOnEvenSkinAndKeepsTheDepthOfDarkSkin) {
  struct Case {
    const char* name;
    BlushFill fill;
    COLORREF colour;
    std::array<int, 4> skin;  // B, G, R, A
    bool dark;
  };
  const Case cases[] = {{"one colour", BlushFill::Single, RGB(230, 120, 140), {120, 140, 170, 255}, false},
                        {"gradient", BlushFill::Gradient, RGB(230, 120, 140), {120, 140, 170, 255}, false},
                        {"pale grey on dark skin", BlushFill::Single, RGB(240, 240, 240), {45, 65, 105, 255}, true}};
  auto luma = [](const BYTE* p) { return 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inputs.settings.blushFillMode = c.fill;
    BitmapPtr photo = SolidBitmap(800, 1000, static_cast<BYTE>(c.skin[0]), static_cast<BYTE>(c.skin[1]),
                                  static_cast<BYTE>(c.skin[2]), 255);
    PresetRun run(inputs, photo.get(), 1.0, 0, 0);
    PresetComponent blush;
    blush.kind = 7;
    blush.number = 1;
    blush.colorCount = 2;
    blush.colors[0] = c.colour;
    blush.colors[1] = RGB(200, 110, 130);
    blush.strength = 100;
    RenderPresetBlush(run, blush);
    const BYTE skin[3] = {static_cast<BYTE>(c.skin[0]), static_cast<BYTE>(c.skin[1]), static_cast<BYTE>(c.skin[2])};
    for (PresetSlot slot : {PresetSlot::BlushLeft, PresetSlot::BlushRight}) {
      const MakeupLayer& F = run.records[slot];
      ASSERT_NE(F.image, nullptr);
      const int w = F.rect.right - F.rect.left, h = F.rect.bottom - F.rect.top;
      BitmapPtr patch(NewLayerBitmap(w, h));
      FillRegionAlpha(patch.get(), 0, F.region.get(), -F.rect.left, -F.rect.top, 255);
      GaussianBlurBitmap(patch.get(), 30, 30);
      ScaleAlpha(patch.get(), 0.5);
      PackedPixels made, want;
      ASSERT_TRUE(ReadPixels(F.image.get(), made));
      ASSERT_TRUE(ReadPixels(patch.get(), want));
      ASSERT_EQ(made.Count(), want.Count());
      double lift = 0;
      int top = 0;
      for (size_t i = 0; i < made.Count(); ++i) {
        const BYTE* p = &made.bytes[i * 4];
        ASSERT_EQ(p[3], want.bytes[i * 4 + 3]) << i;
        lift = std::max(lift, p[3] / 255.0 * (luma(p) - luma(skin)));
        top = std::max<int>(top, p[3]);
      }
      ASSERT_GT(top, 60);
      if (!c.dark) continue;
      EXPECT_LE(lift, LightestOverSkin(luma(skin)) - luma(skin) + 1);
      EXPECT_LT(2 * lift, top / 255.0 * (240 - luma(skin)));
    }
  }
}

// As the panels' blush, a preset's keeps off hair: where hair covers the outer part of the first
// cheek its alpha all but goes, while away from the hair the cheek keeps its patch.
TEST_F(PresetRendering, BlushKeepsOffHairOverTheCheek) {
  inputs.settings.blushFillMode = BlushFill::Single;
  PresetComponent blush;
  blush.kind = 7;
  blush.number = 1;
  blush.colorCount = 1;
  blush.colors[0] = RGB(230, 120, 140);
  blush.strength = 100;
  BitmapPtr even = Photo();
  PresetRun plain(inputs, even.get(), 1.0, 0, 0);
  RenderPresetBlush(plain, blush);
  const MakeupLayer& bare = plain.records[PresetSlot::BlushLeft];
  ASSERT_NE(bare.image, nullptr);
  const int hairEdge = (bare.rect.left + bare.rect.right) / 2 - 15;
  BitmapPtr photo = Photo();
  {
    PackedPixels p;
    ASSERT_TRUE(ReadPixels(photo.get(), p));
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < hairEdge; ++x) {
        BYTE* q = p.At(x, y);
        q[0] = static_cast<BYTE>(25 + x % 7), q[1] = static_cast<BYTE>(35 + y % 5), q[2] = static_cast<BYTE>(55 + (x + y) % 9);
      }
    WritePixels(photo.get(), p);
  }
  PresetRun run(inputs, photo.get(), 1.0, 0, 0);
  RenderPresetBlush(run, blush);
  const MakeupLayer& cheek = run.records[PresetSlot::BlushLeft];
  ASSERT_NE(cheek.image, nullptr);
  PackedPixels made, want;
  ASSERT_TRUE(ReadPixels(cheek.image.get(), made));
  ASSERT_TRUE(ReadPixels(bare.image.get(), want));
  int onHair = 0, top = 0, farOff = 0;
  for (int y = 0; y < made.height; ++y)
    for (int x = 0; x < made.width; ++x) {
      const int px = x + cheek.rect.left, a = made.At(x, y)[3];
      top = std::max(top, a);
      if (px < hairEdge - 15) onHair = std::max(onHair, a);
      if (px > hairEdge + 40) farOff = std::max(farOff, std::abs(a - want.At(x, y)[3]));
    }
  ASSERT_GT(top, 40);
  EXPECT_LE(onHair, top / 10);
  EXPECT_LE(farOff, 2);
}

TEST_F(PresetRendering, FlatBlushOutlineIsSkipped) {
  for (int i = 0; i < kControlPointCount; ++i) inputs.face.cp[i] = POINT{400, 500};
  BitmapPtr photo = Photo();
  // Shape 0 on a face without height and shape 1 on one point are flat.
  for (int shape : {0, 1}) {
    PresetRun run(inputs, photo.get(), 1.0, 0, 0);
    PresetComponent blush;
    blush.kind = 7;
    blush.number = shape;
    blush.strength = 100;
    RenderPresetBlush(run, blush);
    EXPECT_EQ(run.records[PresetSlot::BlushLeft].image, nullptr) << shape;
    EXPECT_EQ(run.records[PresetSlot::BlushRight].image, nullptr) << shape;
  }
}

TEST_F(PresetRendering, BlushGradientAnglesOfBothCheeks) {
  inputs.settings.blushFillMode = BlushFill::Gradient;
  struct Case {
    int position;
  } cases[] = {{90}, {0}};
  for (const Case& c : cases) {
    inputs.settings.gradientAngle = c.position;
    BitmapPtr photo = Photo();
    PresetRun run(inputs, photo.get(), 1.0, 0, 0);
    PresetComponent blush;
    blush.kind = 7;
    blush.number = 1;
    blush.colorCount = 2;
    blush.colors[0] = 0x000000;
    blush.colors[1] = 0xFFFFFF;
    blush.strength = 100;
    RenderPresetBlush(run, blush);
    PackedPixels a, b;
    ASSERT_TRUE(ReadPixels(run.records[PresetSlot::BlushLeft].image.get(), a));
    ASSERT_TRUE(ReadPixels(run.records[PresetSlot::BlushRight].image.get(), b));
    const int ax = a.width / 2, bx = b.width / 2;
    if (c.position == 90) {
      // 90 and 180 - 90: both run from top (dark) to bottom (light).
      EXPECT_LT(a.At(ax, a.height / 4)[0], a.At(ax, 3 * a.height / 4)[0]);
      EXPECT_LT(b.At(bx, b.height / 4)[0], b.At(bx, 3 * b.height / 4)[0]);
    } else {
      // 0 and 180: the first cheek darkens to the left, the second to the right.
      EXPECT_LT(a.At(a.width / 4, a.height / 2)[0], a.At(3 * a.width / 4, a.height / 2)[0]);
      EXPECT_GT(b.At(b.width / 4, b.height / 2)[0], b.At(3 * b.width / 4, b.height / 2)[0]);
    }
  }
}

TEST_F(PresetRendering, LipColourFillsTheMouthOrTheRing) {
  Keys lips = Component(4, L"7", 100, 200, 30, 60);  // texture 7: the photo crop unchanged
  WritePreset(13, {lips});
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    inputs.settings.lipShapeMode = mode;
    BitmapPtr photo = Photo();
    delete panel.RenderPresetWith(inputs, photo.get(), 13, {1.0, 0, 0}, 1);
    const MakeupLayer* colour = panel.presetLayers.Record(PresetSlot::LipColor, 13);
    const MakeupLayer* ring = panel.presetLayers.Record(PresetSlot::LipRing, 13);
    EXPECT_EQ(colour->styleIndex, mode == 0 ? 7 : -1);
    // Only the layer that was filled and textured is kept; the other stays a default record.
    const MakeupLayer* filled = mode == 0 ? colour : ring;
    const MakeupLayer* other = mode == 0 ? ring : colour;
    ASSERT_NE(filled->image, nullptr);
    EXPECT_EQ(MaxAlpha(filled->image.get()), 255);
    EXPECT_EQ(filled->styleIndex, 7);
    EXPECT_EQ(other->image, nullptr);
  }
}

TEST_F(PresetRendering, LipLinerUsesTheLipColourRecordsColour) {
  Keys liner = Component(5, L"0", 100, 10, 200, 30);
  WritePreset(14, {liner});
  BitmapPtr photo = Photo();
  delete panel.RenderPresetWith(inputs, photo.get(), 14, {1.0, 0, 0}, 1);
  const MakeupLayer* line = panel.presetLayers.Record(PresetSlot::LipLiner, 14);
  ASSERT_NE(line->image, nullptr);
  EXPECT_GT(MaxAlpha(line->image.get()), 100);
  EXPECT_LE(MaxAlpha(line->image.get()), 200);
  PackedPixels p;
  ReadPixels(line->image.get(), p);
  bool found = false;
  for (size_t i = 0; i < p.Count() && !found; ++i)
    if (p.bytes[i * 4 + 3] > 100) found = p.bytes[i * 4 + 1] == 200 && p.bytes[i * 4 + 2] == 10;
  EXPECT_TRUE(found);
  // The liner is a paint block of twice the lips' width.
  EXPECT_EQ(panel.presetLayers.Record(PresetSlot::LipColor, 14)->image, nullptr);
}

// Lips located too high, their upper line on a moustache: the liner stays on the lips' edge.
// The default face's photo with red lips below the corners' line (half an ellipse through the
// corners, reaching 2 pixels below the outline), a grey-brown moustache above it, skin elsewhere.
BitmapPtr MoustachePhoto(const std::vector<POINT>& at, Gdiplus::Bitmap* like) {
  const int corners = (at[0].y + at[4].y) / 2;
  const double cx = (at[0].x + at[4].x) / 2.0, rx = (at[4].x - at[0].x) / 2.0, ry = at[6].y + 2 - corners;
  PackedPixels p;
  ReadPixels(like, p);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const bool across = x > at[0].x - 10 && x < at[4].x + 10;
      const double ex = (x - cx) / rx, ey = (y - corners) / ry;
      const bool lips = y >= corners && ex * ex + ey * ey <= 1, moustache = across && y < corners && y > at[2].y - 30;
      const std::array<BYTE, 3> bgr = lips ? std::array<BYTE, 3>{80, 70, 180}
                                      : moustache ? std::array<BYTE, 3>{70, 80, 95}
                                                  : std::array<BYTE, 3>{150, 175, 215};
      std::copy(bgr.begin(), bgr.end(), p.At(x, y));
    }
  return BitmapPtr(NewBitmapFromPixels(p));
}

// The alpha a preset layer drew, at photo points; ok() is false where the layer has no picture.
class LayerAlpha {
 public:
  explicit LayerAlpha(const MakeupLayer& layer) : rect_(layer.rect) {
    ok_ = layer.image && ReadPixels(layer.image.get(), drawn_);
  }
  bool ok() const { return ok_; }
  int operator()(POINT q) const { return drawn_.At(q.x - rect_.left, q.y - rect_.top)[3]; }

 private:
  RECT rect_;
  PackedPixels drawn_;
  bool ok_ = false;
};

TEST_F(PresetRendering, LipLinerStaysOffAMoustacheAboveTheLips) {
  WritePreset(14, {Component(5, L"0", 100, 10, 200, 30)});
  BitmapPtr grey = Photo();
  const std::vector<POINT> at(&inputs.face.cp[48], &inputs.face.cp[56]);  // the frame keeps photo points
  BitmapPtr photo = MoustachePhoto(at, grey.get());
  delete panel.RenderPresetWith(inputs, photo.get(), 14, {1.0, 0, 0}, 1);
  const LayerAlpha alpha(*panel.presetLayers.Record(PresetSlot::LipLiner, 14));
  ASSERT_TRUE(alpha.ok());
  EXPECT_LT(alpha(POINT{at[2].x, at[2].y + 2}), 8) << "on the moustache";
  EXPECT_GT(alpha(POINT{at[6].x, at[6].y}), 100) << "on the lips' lower edge";
}

// Pale teeth over the lower line of an outline whose lips are closed: teeth are only sought in an
// open mouth, so the liner is the band centred on the outline, the same on both lines.
TEST_F(PresetRendering, LipLinerOfAClosedOutlineIsItsBandOverPaleTeeth) {
  WritePreset(14, {Component(5, L"0", 100, 10, 200, 30)});
  BitmapPtr grey = Photo();
  const std::vector<POINT> at(&inputs.face.cp[48], &inputs.face.cp[56]);
  const int corners = (at[0].y + at[4].y) / 2;
  PackedPixels p;
  ASSERT_TRUE(ReadPixels(grey.get(), p));
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const bool mouth = x > at[0].x - 10 && x < at[4].x + 10 && y > at[2].y - 10 && y < at[6].y + 10;
      const bool teeth = x > at[0].x + 8 && x < at[4].x - 8 && y >= corners && y <= at[6].y + 1;
      const std::array<BYTE, 3> bgr = teeth ? std::array<BYTE, 3>{220, 230, 235}
                                      : mouth ? std::array<BYTE, 3>{80, 70, 180}
                                              : std::array<BYTE, 3>{150, 175, 215};
      std::copy(bgr.begin(), bgr.end(), p.At(x, y));
    }
  BitmapPtr photo(NewBitmapFromPixels(p));
  delete panel.RenderPresetWith(inputs, photo.get(), 14, {1.0, 0, 0}, 1);
  const LayerAlpha alpha(*panel.presetLayers.Record(PresetSlot::LipLiner, 14));
  ASSERT_TRUE(alpha.ok());
  EXPECT_GT(alpha(POINT{at[6].x, at[6].y}), 100) << "on the lower line";
  for (int dy = -4; dy <= 4; ++dy)
    EXPECT_NEAR(alpha(POINT{at[6].x, at[6].y + dy}), alpha(POINT{at[2].x, at[2].y + dy}), 2) << "at " << dy;
}

// The lip colour of every texture, with the closed and the open mouth's outline, as the lips
// panel's: on the lips, not on a moustache the located outline takes in.
TEST_F(PresetRendering, LipColourStaysOffAMoustacheAboveTheLips) {
  BitmapPtr grey = Photo();
  const std::vector<POINT> at(&inputs.face.cp[48], &inputs.face.cp[56]);
  BitmapPtr photo = MoustachePhoto(at, grey.get());
  for (int shape : {0, 1})
    for (const wchar_t* texture : {L"0", L"1", L"2"}) {
      SCOPED_TRACE(::testing::Message() << "shape " << shape << " texture " << static_cast<char>(texture[0]));
      inputs.settings.lipShapeMode = shape;
      WritePreset(17, {Component(4, texture, 100, 200, 30, 120)});
      BitmapPtr copy(CloneWholeBitmap(photo.get()));
      delete panel.RenderPresetWith(inputs, copy.get(), 17, {1.0, 0, 0}, 1);
      const LayerAlpha alpha(*panel.presetLayers.Record(shape ? PresetSlot::LipRing : PresetSlot::LipColor, 17));
      ASSERT_TRUE(alpha.ok());
      const int middle = (at[2].y + (at[0].y + at[4].y) / 2) / 2;
      EXPECT_LT(alpha(POINT{at[2].x, middle}), 10) << "on the moustache";
      EXPECT_GT(alpha(POINT{at[6].x, at[6].y - 3}), 100) << "on the lower lip";
    }
}

// The lipstick (lip mode 2), with the closed and the open mouth's outline, as the lips panel's
// lipstick: on the lips, not on a moustache the located outline takes in.
TEST_F(PresetRendering, LipstickStaysOffAMoustacheAboveTheLips) {
  BitmapPtr grey = Photo();
  const std::vector<POINT> at(&inputs.face.cp[48], &inputs.face.cp[56]);
  BitmapPtr photo = MoustachePhoto(at, grey.get());
  for (int shape : {0, 1}) {
    SCOPED_TRACE(shape);
    inputs.settings.lipShapeMode = shape;
    PresetRun run(inputs, photo.get(), 1.0, 0, 0);
    MakeupLayer& colour = run.records[PresetSlot::LipColor];
    MakeupLayer& ring = run.records[PresetSlot::LipRing];
    colour.points.assign(run.sp + 48, run.sp + 56);
    ring.points = InnerLipPoints(colour.points[0], colour.points[4], colour.points[4].x - colour.points[0].x, 1.0, false);
    colour.colors[0] = ring.colors[0] = RGB(200, 30, 120);
    colour.strength = ring.strength = 255;
    RenderPresetLips(run, colour, ring, run.records[PresetSlot::LipLiner], 2, 0);
    const MakeupLayer& drawn = shape ? ring : colour;
    ASSERT_NE(drawn.image, nullptr);
    PackedPixels p;
    ASSERT_TRUE(ReadPixels(drawn.image.get(), p));
    auto alpha = [&](POINT q) { return static_cast<int>(p.At(q.x - drawn.rect.left, q.y - drawn.rect.top)[3]); };
    const int middle = (at[2].y + (at[0].y + at[4].y) / 2) / 2;
    EXPECT_LT(alpha(POINT{at[2].x, middle}), 10) << "on the moustache";
    EXPECT_GT(alpha(POINT{at[6].x, at[6].y - 3}), 100) << "on the lower lip";
  }
}

}  // namespace

namespace {

// Bounding box of the pixels that differ between two images of one size.
RECT ChangedBox(Gdiplus::Bitmap* before, Gdiplus::Bitmap* after) {
  PackedPixels p, q;
  ReadPixels(before, p);
  ReadPixels(after, q);
  RECT box{p.width, p.height, -1, -1};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      if (std::memcmp(p.At(x, y), q.At(x, y), 3) != 0) {
        box.left = std::min<LONG>(box.left, x), box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x), box.bottom = std::max<LONG>(box.bottom, y);
      }
  return box;
}

TEST_F(PresetRendering, EyelinerAndBrowsAreDrawnLargerByTheirPanelsGrowth) {
  BitmapPtr stroke = SolidBitmap(71, 47, 0, 0, 0, 255);
  WriteMaterial("Yanxian/LayerYanXian/yx9-1-l.png", stroke.get());
  Keys liner = Component(1, L"9", 100, 0, 0, 0);
  liner[L"CZNAME"] = L"yx9-l.jpg";
  WritePreset(15, {liner});
  WritePreset(16, {Component(3, L"7", 100, 20, 20, 20)});
  struct Case {
    int preset;
    bool brows;
  } cases[] = {{15, false}, {16, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    auto render = [&](int grow) {
      PresetInputs in = inputs;
      (c.brows ? in.settings.browGrowPixels : in.settings.linerGrowPixels) = grow;
      BitmapPtr photo = Photo(), clean = Photo();
      BitmapPtr out(panel.RenderPresetWith(in, photo.get(), c.preset, {0.5, 0, 0}, 0));
      return ChangedBox(clean.get(), out.get());
    };
    const RECT plain = render(0), grown = render(4);
    ASSERT_GE(plain.right, 0);
    // Four pixels at scale 0.5: two more on each grown side.
    EXPECT_NEAR(plain.top - grown.top, 2, 1);
    EXPECT_NEAR(grown.bottom - plain.bottom, 2, 1);
    if (c.brows) {
      EXPECT_EQ(grown.left, plain.left);
    } else {
      EXPECT_NEAR(plain.left - grown.left, 2, 1);
    }
  }
  // Brows are drawn for the template and computed tabs only.
  PresetInputs in = inputs;
  in.settings.browTab = 2;
  BitmapPtr photo = Photo(), clean = Photo();
  BitmapPtr out(panel.RenderPresetWith(in, photo.get(), 16, {1.0, 0, 0}, 0));
  EXPECT_TRUE(SamePixels(out.get(), clean.get()));
}

}  // namespace

namespace {

TEST_F(PresetRendering, LipRingIsTintedWithThePresetsColour) {
  // Texture 0 tints the photo under the ring towards the colour's hue: green here, where the
  // records' default colour is a pink.
  WritePreset(17, {Component(4, L"0", 100, 30, 200, 30)});
  inputs.settings.lipShapeMode = 1;
  BitmapPtr photo = Photo();
  delete panel.RenderPresetWith(inputs, photo.get(), 17, {1.0, 0, 0}, 1);
  const MakeupLayer* ring = panel.presetLayers.Record(PresetSlot::LipRing, 17);
  ASSERT_NE(ring->image, nullptr);
  EXPECT_EQ(ring->colors[0], 0x1EC81Eu);
  PackedPixels p;
  ASSERT_TRUE(ReadPixels(ring->image.get(), p));
  int green = 0, opaque = 0;
  for (size_t i = 0; i < p.Count(); ++i)
    if (p.bytes[i * 4 + 3] > 200) ++opaque, green += p.bytes[i * 4 + 1] > p.bytes[i * 4 + 2];
  ASSERT_GT(opaque, 0);
  EXPECT_EQ(green, opaque);
}

}  // namespace
