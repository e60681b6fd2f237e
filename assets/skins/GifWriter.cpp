/*
 * Turns same-sized BGRA frames into the bytes of one looping GIF. EncodeGif checks the input, has
 * BuildPalette derive a single colour table from all frames, writes the header and table, and then
 * maps each frame to palette indices and passes them to Lzw. CodeWriter packs the resulting codes
 * into bytes and sub-blocks. Bin is the link between building the palette and looking pixels up,
 * so both must use the same 15-bit layout, and the lookup holds only for frames the palette was
 * built from.
 */
#include "assets/skins/GifWriter.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

namespace assets::skins {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps the top five bits of each channel, red highest. Blue 8, green 16, red 255 gives 31 << 10 |
// 2 << 5 | 1 = 31809.
int Bin(const std::uint8_t* p) { return ((p[2] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[0] >> 3); }

struct Palette {
  // Holds 1 to 256 entries, so an index into it fits in a byte.
  std::vector<std::array<int, 3>> rgb;
  std::vector<std::uint8_t> indexOfBin;  // 32768 bins -> nearest entry
};

// The 256 fullest 15-bit bins, each as the mean colour of its pixels.
Palette BuildPalette(const std::vector<GifFrame>& frames) {
  // Each bin sums red, green and blue and counts its pixels in slot 3.
  std::vector<std::array<std::uint64_t, 4>> bins(32768, {0, 0, 0, 0});
  for (const GifFrame& f : frames) {
    for (size_t i = 0; i + 3 < f.bgra.size(); i += 4) {
      auto& b = bins[Bin(&f.bgra[i])];
      b[0] += f.bgra[i + 2], b[1] += f.bgra[i + 1], b[2] += f.bgra[i], b[3] += 1;
    }
  }
  std::vector<int> order;
  for (int i = 0; i < 32768; ++i) {
    if (bins[i][3] > 0) order.push_back(i);
  }
  // The stable sort leaves equally full bins in bin order, so equal input gives an equal palette.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return bins[a][3] > bins[b][3]; });
  if (order.size() > 256) order.resize(256);
  Palette p;
  for (int i : order) {
    const auto& b = bins[i];
    p.rgb.push_back({static_cast<int>(b[0] / b[3]), static_cast<int>(b[1] / b[3]), static_cast<int>(b[2] / b[3])});
  }
  // One entry must exist even without pixels, because EncodeGif computes size() - 1.
  if (p.rgb.empty()) p.rgb.push_back({0, 0, 0});
  p.indexOfBin.resize(32768);
  for (int bin = 0; bin < 32768; ++bin) {
    if (bins[bin][3] == 0) continue;
    // The bin's centre stands for all its pixels: a five-bit 31 becomes 248 + 4 = 252.
    const int r = ((bin >> 10) << 3) + 4, g = (((bin >> 5) & 31) << 3) + 4, b = ((bin & 31) << 3) + 4;
    int best = 0, bestD = std::numeric_limits<int>::max();
    for (size_t k = 0; k < p.rgb.size(); ++k) {
      const int dr = r - p.rgb[k][0], dg = g - p.rgb[k][1], db = b - p.rgb[k][2];
      const int d = 2 * dr * dr + 4 * dg * dg + 3 * db * db;
      if (d < bestD) bestD = d, best = static_cast<int>(k);
    }
    p.indexOfBin[bin] = static_cast<std::uint8_t>(best);
  }
  return p;
}

// Variable-width LZW codes packed least significant bit first, in sub-blocks of at most 255 bytes.
class CodeWriter {
 public:
  explicit CodeWriter(Bytes& out) : out_(out) {}
  void Put(int code, int width) {
    // At most 7 bits wait here and a code has at most 12, so 32 bits are enough.
    acc_ |= static_cast<std::uint32_t>(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      Byte(static_cast<std::uint8_t>(acc_ & 0xFF));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }
  void Finish() {
    if (bits_ > 0) Byte(static_cast<std::uint8_t>(acc_ & 0xFF));
    if (!block_.empty()) Flush();
    // An empty sub-block ends the image data.
    out_.push_back(0);
  }

 private:
  void Byte(std::uint8_t b) {
    block_.push_back(b);
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    out_.push_back(static_cast<std::uint8_t>(block_.size()));
    out_.insert(out_.end(), block_.begin(), block_.end());
    block_.clear();
  }
  Bytes& out_;
  Bytes block_;
  std::uint32_t acc_ = 0;
  int bits_ = 0;
};

// For indices 5, 5, 5 the codes are clear, 5, 258 and end: the first pair is stored as 258, which
// the next pair then finds.
void Lzw(const Bytes& indices, Bytes& out) {
  constexpr int kMinCode = 8, kClear = 256, kEnd = 257;
  out.push_back(kMinCode);
  CodeWriter w(out);
  std::unordered_map<std::uint32_t, int> table;  // (prefix code << 8 | byte) -> code
  int next = kEnd + 1, width = kMinCode + 1;
  w.Put(kClear, width);
  int prefix = -1;
  for (std::uint8_t b : indices) {
    if (prefix < 0) {
      prefix = b;
      continue;
    }
    const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | b;
    const auto it = table.find(key);
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    w.Put(prefix, width);
    const int code = next++;
    table.emplace(key, code);
    // The decoder widens its codes once the table passes the current width.
    if (code >= (1 << width)) ++width;
    // 4095 is the largest 12-bit code. The clear code still goes out at 12 bits; after it the
    // table restarts at 9 bits, while b carries over as the new prefix.
    if (code == 4095) {
      w.Put(kClear, width);
      table.clear();
      next = kEnd + 1;
      width = kMinCode + 1;
    }
    prefix = b;
  }
  if (prefix >= 0) w.Put(prefix, width);
  w.Put(kEnd, width);
  w.Finish();
}

// Low byte first: 300 is written as 44, 1.
void Word(Bytes& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> EncodeGif(int width, int height, const std::vector<GifFrame>& frames) {
  const size_t size = static_cast<size_t>(width) * height * 4;
  // Sizes are stored in 16-bit fields, hence the upper limit.
  if (frames.empty() || width <= 0 || height <= 0 || width > 65535 || height > 65535) return {};
  for (const GifFrame& f : frames) {
    if (f.bgra.size() != size) return {};
  }
  const Palette palette = BuildPalette(frames);
  Bytes out{'G', 'I', 'F', '8', '9', 'a'};
  Word(out, width);
  Word(out, height);
  out.push_back(0xF7);  // global table of 256 entries, 8 bits per primary
  out.push_back(0);
  out.push_back(0);
  for (int i = 0; i < 256; ++i) {
    // The header promises 256 entries, so a shorter palette repeats its last colour.
    const auto& c = palette.rgb[std::min<size_t>(i, palette.rgb.size() - 1)];
    for (int k = 0; k < 3; ++k) out.push_back(static_cast<std::uint8_t>(c[k]));
  }
  // Loop forever.
  const std::uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S', 'C', 'A', 'P',
                               'E',  '2',  '.',  '0', 0x03, 0x01, 0,   0,   0};
  out.insert(out.end(), std::begin(loop), std::end(loop));
  Bytes indices(static_cast<size_t>(width) * height);
  for (const GifFrame& f : frames) {
    out.insert(out.end(), {0x21, 0xF9, 0x04, 0x04});  // graphic control: keep the frame, no transparency
    Word(out, f.delayCentiseconds);
    out.insert(out.end(), {0x00, 0x00});
    out.push_back(0x2C);
    Word(out, 0);
    Word(out, 0);
    Word(out, width);
    Word(out, height);
    out.push_back(0);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = palette.indexOfBin[Bin(&f.bgra[i * 4])];
    Lzw(indices, out);
  }
  out.push_back(0x3B);
  return out;
}

}  // namespace assets::skins
