// Files that lie about their size, stop early or are no image at all: each loads as a 0 x 0
// bitmap, quickly, without allocating what the header claims.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "platform/gdiplus/Codecs.h"
#include "platform/gdiplus/tests/TestImages.h"

using namespace Gdiplus;
using gfxtest::Wide;

namespace {

void Put16(std::vector<std::uint8_t>& v, unsigned x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}

// A GIF with a two-colour table and `frames` frames of fw x fh at (left, 0), each one pixel of
// colour 0 (the rest of a larger frame is left to the decoder's filler).
std::vector<std::uint8_t> Gif(unsigned screenW, unsigned screenH, int frames, unsigned fw = 1, unsigned fh = 1,
                              unsigned left = 0) {
  std::vector<std::uint8_t> g = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(g, screenW);
  Put16(g, screenH);
  g.insert(g.end(), {0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF});
  for (int i = 0; i < frames; ++i) {
    g.insert(g.end(), {0x21, 0xF9, 0x04, 0x00, 0x05, 0x00, 0x00, 0x00, 0x2C});
    Put16(g, left);
    Put16(g, 0);
    Put16(g, fw);
    Put16(g, fh);
    g.insert(g.end(), {0x00, 0x02, 0x02, 0x44, 0x01, 0x00});
  }
  g.push_back(0x3B);
  return g;
}

// A real 16 x 16 JPEG whose frame header then claims w x h: the scan data ends at once.
std::vector<std::uint8_t> JpegClaiming(unsigned w, unsigned h) {
  std::vector<BYTE> grey(16 * 16 * 4, 128);
  std::vector<std::uint8_t> jpeg;
  EXPECT_TRUE(codec::EncodeJpeg(grey.data(), 16, 16, 75, jpeg));
  for (size_t i = 2; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<std::uint8_t>(h >> 8);
      jpeg[i + 6] = static_cast<std::uint8_t>(h);
      jpeg[i + 7] = static_cast<std::uint8_t>(w >> 8);
      jpeg[i + 8] = static_cast<std::uint8_t>(w);
      return jpeg;
    }
  ADD_FAILURE() << "no frame header";
  return jpeg;
}

std::uint32_t Crc32(const std::uint8_t* p, size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// A 1 x 1 PNG whose header then claims w x h: one row of image data where h are due.
std::vector<std::uint8_t> PngClaiming(unsigned w, unsigned h) {
  std::vector<BYTE> px(4, 200);
  std::vector<std::uint8_t> png;
  EXPECT_TRUE(codec::EncodePng(px.data(), 1, 1, false, png));
  auto putBe32 = [&](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  // The header chunk: type at 12, data 16..28, its CRC over type and data at 29.
  putBe32(16, w);
  putBe32(20, h);
  putBe32(29, Crc32(&png[12], 17));
  return png;
}

long PeakRssMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss / 1024;
}

void WriteAll(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(HostileImages, OversizedOrShortFilesFailWithoutAllocatingWhatTheyClaim) {
  auto dir = gfxtest::TempFolder("hostile");
  struct Case { const char* name; std::vector<std::uint8_t> bytes; } cases[] = {
      {"screen65535.gif", Gif(65535, 65535, 1)},     // the logical screen alone is 4 G pixels
      {"screen20000.gif", Gif(20000, 20000, 1)},     // 400 M pixels, under the side limit
      {"frames.gif", Gif(4096, 4096, 5)},            // 16 M pixels a frame, five frames over the budget
      {"frame.gif", Gif(1, 1, 1, 65535, 65535)},     // one frame far larger than its screen
      {"offscreen.gif", Gif(19, 190, 2, 3, 2, 39)},  // frames that start right of the screen
      {"empty.gif", Gif(4, 4, 1, 0, 0)},             // a frame of no pixels
      {"claims30000.jpg", JpegClaiming(30000, 6666)},  // 200 M pixels of grey filler
      {"claims4000.jpg", JpegClaiming(4000, 4000)},    // within budget, but the scan ends at once
      {"claims9000.png", PngClaiming(9000, 9000)},     // over budget, no data
  };
  const long before = PeakRssMb();
  for (const auto& c : cases) {
    WriteAll(dir / c.name, c.bytes);
    Bitmap b(Wide(dir / c.name).c_str());
    EXPECT_EQ(b.GetWidth(), 0u) << c.name;
    EXPECT_EQ(b.GetHeight(), 0u) << c.name;
    EXPECT_NE(b.GetLastStatus(), Ok) << c.name;
  }
  // The largest honest buffer here is a few rows; a decoder that trusted a header would have
  // touched hundreds of megabytes.
  EXPECT_LT(PeakRssMb() - before, 100) << "peak grew from " << before << " MB";
  std::filesystem::remove_all(dir);
}

TEST(HostileImages, DevicesAndFoldersAreNoImages) {
  for (const wchar_t* path : {L"/dev/zero", L"/dev/urandom", L"/tmp"}) {
    std::unique_ptr<Bitmap> b(Bitmap::FromFile(path));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetWidth(), 0u) << Wide(path);
    EXPECT_NE(b->GetLastStatus(), Ok) << Wide(path);
  }
}

TEST(HostileImages, GifsWithinTheBudgetStillLoad) {
  auto dir = gfxtest::TempFolder("gifbudget");
  // 2 K x 2 K a frame, eight frames: 32 M pixels in all, half the budget.
  WriteAll(dir / "eight.gif", Gif(2048, 2048, 8));
  std::unique_ptr<Image> eight(Image::FromFile(Wide(dir / "eight.gif").c_str()));
  EXPECT_EQ(eight->GetWidth(), 2048u);
  EXPECT_EQ(eight->GetFrameCount(&FrameDimensionTime), 8u);
  // Frames past the 4096th are dropped, the rest kept.
  WriteAll(dir / "many.gif", Gif(1, 1, 4100));
  std::unique_ptr<Image> many(Image::FromFile(Wide(dir / "many.gif").c_str()));
  EXPECT_EQ(many->GetWidth(), 1u);
  EXPECT_EQ(many->GetFrameCount(&FrameDimensionTime), 4096u);
  std::filesystem::remove_all(dir);
}
