#include "kalyra/effects/TextureFilters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kalyra/effects/tests/EffectTestSupport.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Codecs.h"

namespace {

using fx_test::Effect;
using fx_test::Pixels;
using imaging_test::At;
using imaging_test::Flat;

namespace fs = std::filesystem;

// A program folder of its own with an "Imagesource" folder the tests fill.
class TextureEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(::testing::TempDir()) /
            ("fx-textures-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "Imagesource");
    platform::SetProgramFolderForTesting(platform::Utf8ToWide(root_.string()));
  }
  void TearDown() override {
    platform::SetProgramFolderForTesting(L"");
    fs::remove_all(root_);
  }

  void WriteTexture(const std::string& name, const Pixels& pixels, int width, int height) {
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(Gdiplus::codec::EncodePng(pixels.data(), width, height, true, png));
    std::ofstream(root_ / "Imagesource" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  // Upright 2 x 3: turned, it is exactly the size of the 3 x 2 photos below, so no resizing blurs it.
  void WriteFlat(const std::string& name, int value) { WriteTexture(name, Flat(2, 3, value, value, value, 255), 2, 3); }
  void WriteGarbage(const std::string& name) { std::ofstream(root_ / "Imagesource" / name) << "not a picture"; }

  fs::path root_;
};

struct Filter {
  const char* name;
  Effect effect;
  std::vector<std::string> textures;
};

const Filter kFilters[] = {
    {"curves screen", EffectTextureCurvesScreen, {"ruvo_fzl_8c.jpg"}},
    {"rain drops", EffectRainDrops, {"rupa_RainDrop.jpg"}},
    {"blend cl", EffectTextureBlendCl, {"rupa_cl_a.JPG", "rupa_cl_b.JPG", "rupa_cl_c.JPG"}},
    {"blend bl", EffectTextureBlendBl, {"rupa_bl_a.jpg", "rupa_bl_b.jpg"}},
    {"blend lzp", EffectTextureBlendLzp, {"rupa_lzp_a.jpg", "rupa_lzp_b.jpg"}},
    {"screen a", EffectTextureScreenA, {"ruvo_071_a.jpg"}},
    {"screen b", EffectTextureScreenB, {"ruvo_071_b.jpg"}},
};

TEST_F(TextureEffects, AMissingOrBrokenTextureLeavesTheDestinationAlone) {
  const Pixels source = fx_test::FixturePhoto(), start = fx_test::FixtureDestination();
  const int w = fx_test::kFixtureWidth, h = fx_test::kFixtureHeight;
  for (const Filter& f : kFilters) {
    EXPECT_EQ(fx_test::Run(f.effect, source, start, w, h), start) << f.name << " with no textures";
    // Every texture but the last present; then the last one present but undecodable.
    for (size_t i = 0; i + 1 < f.textures.size(); ++i) WriteFlat(f.textures[i], 90);
    EXPECT_EQ(fx_test::Run(f.effect, source, start, w, h), start) << f.name << " with one missing";
    WriteGarbage(f.textures.back());
    EXPECT_EQ(fx_test::Run(f.effect, source, start, w, h), start) << f.name << " with one broken";
    WriteFlat(f.textures.back(), 90);
    EXPECT_NE(fx_test::Run(f.effect, source, start, w, h), start) << f.name << " with all present";
  }
}

struct BlendCase {
  const char* name;
  Effect effect;
  int texture;  // every texture of the filter is flat at this value
  int r, g, b;  // source
  int er, eg, eb;
};

const BlendCase kBlendCases[] = {
    {"white screen a", EffectTextureScreenA, 255, 10, 120, 0, 255, 255, 255},
    {"white screen b", EffectTextureScreenB, 255, 10, 120, 0, 255, 255, 255},
    {"white curves", EffectTextureCurvesScreen, 255, 10, 120, 0, 255, 255, 255},
    {"white rain", EffectRainDrops, 255, 10, 120, 0, 255, 255, 255},
    {"black screen a", EffectTextureScreenA, 0, 10, 120, 0, 10, 120, 0},
    {"black rain lightens black", EffectRainDrops, 0, 0, 0, 255, 51, 51, 255},
    {"black curves", EffectTextureCurvesScreen, 0, 160, 0, 140, 230, 0, 220},
    {"bl of one value is that value", EffectTextureBlendBl, 100, 0, 0, 0, 100, 100, 100},
    {"bl screens the photo", EffectTextureBlendBl, 100, 255, 51, 0, 255, 131, 100},
    {"cl of black is the photo", EffectTextureBlendCl, 0, 10, 120, 0, 10, 120, 0},
    {"cl rounds each screen", EffectTextureBlendCl, 100, 0, 0, 0, 198, 198, 198},
    {"lzp of black is the curves", EffectTextureBlendLzp, 0, 140, 150, 255, 205, 180, 155},
    {"lzp screens the curves", EffectTextureBlendLzp, 100, 0, 0, 0, 160, 160, 160},
};

TEST_F(TextureEffects, BlendTable) {
  for (const BlendCase& c : kBlendCases) {
    for (const Filter& f : kFilters)
      if (f.effect == c.effect)
        for (const std::string& name : f.textures) WriteFlat(name, c.texture);
    const Pixels out = fx_test::Run(c.effect, Flat(3, 2, c.b, c.g, c.r, 200), Flat(3, 2, 1, 1, 1, 33), 3, 2);
    EXPECT_EQ((std::vector<int>{out[2], out[1], out[0], out[3]}), (std::vector<int>{c.er, c.eg, c.eb, 33}))
        << c.name;
  }
}

TEST_F(TextureEffects, TexturesAreDecodedOncePerFileAndFittedOncePerSize) {
  WriteFlat("ruvo_071_a.jpg", 0);
  std::vector<std::shared_ptr<const photofx::Texture>> first, again, other;
  ASSERT_TRUE(photofx::EffectTexture({L"ruvo_071_a.jpg"}, 3, 2, first));
  ASSERT_TRUE(photofx::EffectTexture({L"ruvo_071_a.jpg"}, 3, 2, again));
  EXPECT_EQ(first[0].get(), again[0].get());
  // Another size is a fitting of its own; the first size is still kept.
  ASSERT_TRUE(photofx::EffectTexture({L"ruvo_071_a.jpg"}, 2, 3, other));
  EXPECT_EQ(other[0]->width, 2);
  ASSERT_TRUE(photofx::EffectTexture({L"ruvo_071_a.jpg"}, 3, 2, again));
  EXPECT_EQ(first[0].get(), again[0].get());

  // A texture replaced on disk, even by one of the same size, is used at once; a removed one
  // leaves the destination alone again.
  const Pixels photo = Flat(3, 2, 0, 120, 10, 255), start = Flat(3, 2, 1, 1, 1, 255);
  const struct {
    int texture;  // flat value written, -1: the file removed
    int r, g, b;
  } steps[] = {{0, 10, 120, 0}, {255, 255, 255, 255}, {0, 10, 120, 0}, {-1, 1, 1, 1}, {255, 255, 255, 255}};
  for (const auto& s : steps) {
    if (s.texture < 0) fs::remove(root_ / "Imagesource" / "ruvo_071_a.jpg");
    else WriteFlat("ruvo_071_a.jpg", s.texture);
    const Pixels out = fx_test::Run(EffectTextureScreenA, photo, start, 3, 2);
    EXPECT_EQ((std::vector<int>{out[2], out[1], out[0]}), (std::vector<int>{s.r, s.g, s.b})) << s.texture;
  }
}

// A texture whose blue byte counts its rows, so that a turn shows.
photofx::Texture RowCounting(int width, int height) {
  photofx::Texture t{width, height, Pixels(static_cast<size_t>(width) * height * 4, 255)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) At(t.pixels, width, x, y)[0] = static_cast<std::uint8_t>(y * 20);
  return t;
}

TEST(FitTexture, TurnsForLandscapePhotosOnlyAndResizesOnlyWhenNeeded) {
  const photofx::Texture upright = RowCounting(4, 6);
  // Landscape photo of the turned size: pixel for pixel, the rows become columns.
  const photofx::Texture turned = photofx::FitTexture(upright, 6, 4);
  ASSERT_EQ(turned.width, 6);
  ASSERT_EQ(turned.height, 4);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(At(turned.pixels, 6, x, 3)[0], x * 20);
  // Upright photo of the texture's own size: the texture itself.
  EXPECT_EQ(photofx::FitTexture(upright, 4, 6).pixels, upright.pixels);
  // Square photo: resized from 4 x 6 without turning, so columns stay alike.
  const photofx::Texture square = photofx::FitTexture(upright, 4, 4);
  ASSERT_EQ(square.width, 4);
  for (int y = 0; y < 4; ++y) EXPECT_EQ(At(square.pixels, 4, 0, y)[0], At(square.pixels, 4, 3, y)[0]);
  EXPECT_LT(At(square.pixels, 4, 0, 0)[0], At(square.pixels, 4, 0, 3)[0]);
  // Landscape 300 x 200 from an upright 400 x 600, in small: turned to 12 x 8, then resized.
  const photofx::Texture landscape = photofx::FitTexture(RowCounting(8, 12), 6, 4);
  ASSERT_EQ(landscape.width, 6);
  ASSERT_EQ(landscape.height, 4);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(At(landscape.pixels, 6, x, 0)[0], At(landscape.pixels, 6, x, 3)[0]);
  EXPECT_LT(At(landscape.pixels, 6, 0, 0)[0], At(landscape.pixels, 6, 5, 0)[0]);
  EXPECT_TRUE(photofx::FitTexture(photofx::Texture{}, 6, 4).pixels.empty());
}

// Any change in any texture filter shows here; the values were taken from this implementation
// after the tables above passed. The textures are upright 7 x 9 patterns, so the landscape
// fixture turns and resizes them.
TEST_F(TextureEffects, GoldenChecksums) {
  for (size_t i = 0; i < std::size(kFilters); ++i)
    for (size_t k = 0; k < kFilters[i].textures.size(); ++k) {
      Pixels t(7 * 9 * 4, 255);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
          std::uint8_t* p = At(t, 7, x, y);
          p[0] = static_cast<std::uint8_t>(x * 30 + k * 50 + i * 13);
          p[1] = static_cast<std::uint8_t>(y * 25 + k * 20);
          p[2] = static_cast<std::uint8_t>(((x + y + k) % 3) * 100);
        }
      WriteTexture(kFilters[i].textures[k], t, 7, 9);
    }
  const std::uint64_t golden[] = {0xc7ab5b57ab91c434ull, 0x6f8e01dbe0034434ull, 0x9d2d681a89d5ac0full, 0x5121736ae06bd03bull,
                                  0x63c1c9e6169753eaull, 0x43f682d10a08cef8ull, 0x44487275dadf9976ull};
  const Pixels source = fx_test::FixturePhoto(), start = fx_test::FixtureDestination();
  for (size_t i = 0; i < std::size(kFilters); ++i) {
    const Pixels out = fx_test::Run(kFilters[i].effect, source, start, fx_test::kFixtureWidth, fx_test::kFixtureHeight);
    EXPECT_EQ(fx_test::Checksum(out), golden[i]) << kFilters[i].name << " 0x" << std::hex << fx_test::Checksum(out);
  }
}

}  // namespace
