#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "platform/gdiplus/Codecs.h"

using namespace Gdiplus;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A plain LZW encoder as GIF writers have it; clearWhenFull = false keeps the full table and
// makes the decoder go on without adding codes.
Bytes Lzw(const std::vector<std::uint8_t>& indices, int minCodeSize, bool clearWhenFull) {
  Bytes packed;
  std::uint32_t acc = 0;
  int count = 0, codeSize = minCodeSize + 1;
  auto emit = [&](int code) {
    acc |= static_cast<std::uint32_t>(code) << count;
    count += codeSize;
    while (count >= 8) {
      packed.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      count -= 8;
    }
  };
  const int clear = 1 << minCodeSize, end = clear + 1;
  std::map<std::pair<int, int>, int> table;
  int next = end + 1;
  emit(clear);
  int prefix = -1;
  for (std::uint8_t c : indices) {
    if (prefix < 0) {
      prefix = c;
      continue;
    }
    auto it = table.find({prefix, c});
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    emit(prefix);
    if (next < 4096) {
      table[{prefix, c}] = next;
      if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
      ++next;
    } else if (clearWhenFull) {
      emit(clear);
      table.clear();
      codeSize = minCodeSize + 1;
      next = end + 1;
    }
    prefix = c;
  }
  if (prefix >= 0) emit(prefix);
  emit(end);
  if (count > 0) packed.push_back(static_cast<std::uint8_t>(acc));
  Bytes blocks;
  for (size_t i = 0; i < packed.size(); i += 255) {
    const size_t n = std::min<size_t>(255, packed.size() - i);
    blocks.push_back(static_cast<std::uint8_t>(n));
    blocks.insert(blocks.end(), packed.begin() + static_cast<long>(i), packed.begin() + static_cast<long>(i + n));
  }
  blocks.push_back(0);
  return blocks;
}

void Put16(Bytes& v, unsigned x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}

// Colour i of every table here: (i, 255 - i, 3 i).
Bytes Palette(int minCodeSize) {
  Bytes p;
  for (int i = 0; i < (1 << minCodeSize); ++i) p.insert(p.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(3 * i)});
  return p;
}
std::uint32_t Colour(int i) {
  return 0xFF000000u | (static_cast<std::uint32_t>(i) << 16) | (static_cast<std::uint32_t>(255 - i) << 8) |
         static_cast<std::uint8_t>(3 * i);
}

Bytes Header(unsigned w, unsigned h, int minCodeSize) {
  Bytes g = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(g, w);
  Put16(g, h);
  g.insert(g.end(), {static_cast<std::uint8_t>(0x80 | (minCodeSize - 1)), 0, 0});
  const Bytes p = Palette(minCodeSize);
  g.insert(g.end(), p.begin(), p.end());
  return g;
}

struct Frame {
  unsigned left, top, w, h;
  std::vector<std::uint8_t> indices;  // stored order
  int disposal = 0, transparent = -1;
  bool interlaced = false, clearWhenFull = true;
  size_t keepData = SIZE_MAX;  // cut the LZW stream after this many bytes (then end it)
};

void AddFrame(Bytes& g, const Frame& f, int minCodeSize) {
  g.insert(g.end(), {0x21, 0xF9, 0x04,
                     static_cast<std::uint8_t>((f.disposal << 2) | (f.transparent >= 0 ? 1 : 0)), 5, 0,
                     static_cast<std::uint8_t>(f.transparent >= 0 ? f.transparent : 0), 0, 0x2C});
  Put16(g, f.left);
  Put16(g, f.top);
  Put16(g, f.w);
  Put16(g, f.h);
  g.push_back(f.interlaced ? 0x40 : 0);
  g.push_back(static_cast<std::uint8_t>(minCodeSize));
  Bytes data = Lzw(f.indices, minCodeSize, f.clearWhenFull);
  if (f.keepData < data.size()) {
    // One sub-block holding the first bytes, then the terminator.
    Bytes cut = {static_cast<std::uint8_t>(f.keepData)};
    cut.insert(cut.end(), data.begin() + 1, data.begin() + 1 + static_cast<long>(f.keepData));
    cut.push_back(0);
    data = cut;
  }
  g.insert(g.end(), data.begin(), data.end());
}

std::uint32_t Pixel(const codec::Decoded& d, size_t frame, int x, int y) {
  const auto* p = &d.frames[frame][(static_cast<size_t>(y) * d.width + x) * 4];
  return (static_cast<std::uint32_t>(p[3]) << 24) | (static_cast<std::uint32_t>(p[2]) << 16) |
         (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
}

}  // namespace

// Every code width from 3 to 12 bits, a full table with and without a clear, interlaced rows.
TEST(GifDecode, RandomPicturesComeBackPixelForPixel) {
  struct Case { unsigned w, h; int minCodeSize; bool interlaced, clearWhenFull, runs; } cases[] = {
      {1, 1, 2, false, true, false},    {7, 5, 2, false, true, false},   {13, 11, 4, true, true, false},
      {200, 150, 8, false, true, false}, {200, 150, 8, false, false, false}, {97, 61, 8, true, true, false},
      {300, 200, 3, false, true, true},  {300, 200, 3, false, false, true}, {64, 9, 8, true, true, true},
  };
  std::mt19937 rng(7);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " code " << c.minCodeSize << " interlaced "
                                    << c.interlaced << " clear " << c.clearWhenFull);
    // Picture rows, then stored in interlaced order where asked.
    std::vector<std::uint8_t> picture(static_cast<size_t>(c.w) * c.h);
    std::uniform_int_distribution<int> colour(0, (1 << c.minCodeSize) - 1);
    for (size_t i = 0; i < picture.size(); ++i)
      picture[i] = c.runs && i > 0 && rng() % 4 ? picture[i - 1] : static_cast<std::uint8_t>(colour(rng));
    Frame f{0, 0, c.w, c.h, {}};
    f.interlaced = c.interlaced;
    f.clearWhenFull = c.clearWhenFull;
    if (c.interlaced) {
      for (unsigned start : {0u, 4u, 2u, 1u})
        for (unsigned y = start; y < c.h; y += start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2)
          f.indices.insert(f.indices.end(), picture.begin() + y * c.w, picture.begin() + (y + 1) * c.w);
    } else {
      f.indices = picture;
    }
    Bytes g = Header(c.w, c.h, c.minCodeSize);
    AddFrame(g, f, c.minCodeSize);
    g.push_back(0x3B);
    codec::Decoded d;
    ASSERT_TRUE(codec::Decode(g.data(), g.size(), d));
    ASSERT_EQ(d.width, static_cast<int>(c.w));
    ASSERT_EQ(d.frames.size(), 1u);
    int wrong = 0;
    for (unsigned y = 0; y < c.h; ++y)
      for (unsigned x = 0; x < c.w; ++x) wrong += Pixel(d, 0, x, y) != Colour(picture[y * c.w + x]);
    EXPECT_EQ(wrong, 0);
  }
}

// Disposal to the background and to the previous picture, transparency, a frame clipped by the
// screen, and data that ends early keeping what lay below.
TEST(GifDecode, FramesComposeAsTheirDisposalSays) {
  const int code = 2;  // colours 0-3
  Bytes g = Header(4, 2, code);
  AddFrame(g, {0, 0, 4, 2, {1, 1, 1, 1, 1, 1, 1, 1}}, code);             // all colour 1
  AddFrame(g, {0, 0, 1, 1, {2}, /*disposal*/ 3}, code);                  // colour 2 at (0,0), then undone
  AddFrame(g, {1, 0, 1, 1, {3}, /*disposal*/ 2}, code);                  // colour 3 at (1,0), then cleared
  AddFrame(g, {2, 0, 2, 1, {0, 2}, 0, /*transparent*/ 0}, code);         // (2,0) shows through, (3,0) colour 2
  AddFrame(g, {3, 1, 4, 4, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}}, code);  // sticks out: (3,1) only
  Frame cut{0, 1, 3, 1, std::vector<std::uint8_t>(3, 2)};
  cut.keepData = 1;  // the clear code and the first colour only
  AddFrame(g, cut, code);
  g.push_back(0x3B);
  codec::Decoded d;
  ASSERT_TRUE(codec::Decode(g.data(), g.size(), d));
  ASSERT_EQ(d.frames.size(), 6u);
  const std::uint32_t c1 = Colour(1), c2 = Colour(2), c3 = Colour(3), clear = 0;
  struct Expect { size_t frame; int x, y; std::uint32_t argb; } expect[] = {
      {0, 3, 1, c1}, {1, 0, 0, c2}, {2, 0, 0, c1}, {2, 1, 0, c3}, {3, 1, 0, clear},
      {3, 2, 0, c1}, {3, 3, 0, c2}, {4, 3, 1, c3}, {4, 2, 1, c1}, {5, 0, 1, c2}, {5, 1, 1, c1}, {5, 2, 1, c1},
  };
  for (const auto& e : expect)
    EXPECT_EQ(Pixel(d, e.frame, e.x, e.y), e.argb) << "frame " << e.frame << " at " << e.x << "," << e.y;
}

// Damage the codec must refuse or survive: codes the table does not hold, a stream of clears,
// sub-blocks running past the end, no colour table at all.
TEST(GifDecode, DamagedStreamsAreRefusedOrCutShort) {
  Bytes g = Header(3, 1, 2);
  AddFrame(g, {0, 0, 3, 1, {1, 2, 3}}, 2);
  g.push_back(0x3B);
  codec::Decoded d;
  ASSERT_TRUE(codec::Decode(g.data(), g.size(), d));

  // The code after the first clear is 7, which no table holds yet: nothing is drawn, no crash.
  Bytes bad = Header(3, 1, 2);
  AddFrame(bad, {0, 0, 3, 1, {0}}, 2);
  bad.push_back(0x3B);
  // Frame data: [len][clear=4 | 0 << 3 | end=5 << 6 ...]; replace it by clear then 7.
  const size_t lzw = bad.size() - 1 - 4;  // len, two bytes, terminator, trailer
  bad[lzw] = 2;
  bad[lzw + 1] = static_cast<std::uint8_t>(4 | (7 << 3));
  bad[lzw + 2] = 0;
  ASSERT_TRUE(codec::Decode(bad.data(), bad.size(), d));
  EXPECT_EQ(Pixel(d, 0, 0, 0), 0u);

  // A sub-block claiming more bytes than the file has.
  Bytes past = g;
  past.erase(past.end() - 2, past.end());
  past[past.size() - 3] = 200;
  EXPECT_FALSE(codec::Decode(past.data(), past.size(), d));

  // No global table and no local one.
  Bytes bare = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 1, 0, 0x3B};
  EXPECT_FALSE(codec::Decode(bare.data(), bare.size(), d));
}
