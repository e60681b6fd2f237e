#include "platform/gdiplus/Codecs.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "platform/gdiplus/Image.h"

namespace Gdiplus::codec {
namespace {

// Refuse sizes whose buffers would not fit the budget or an int stride.
constexpr int kMaxSide = 30000;

bool WithinBudget(std::int64_t w, std::int64_t h, std::int64_t frames = 1) {
  if (w <= 0 || h <= 0 || frames <= 0 || w > kMaxSide || h > kMaxSide) return false;
  const auto area = static_cast<std::uint64_t>(w * h);
  return static_cast<std::uint64_t>(frames) <= kMaxDecodedPixels / area;
}

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

}  // namespace

bool Decode(const std::uint8_t* data, size_t size, Decoded& out) {
  out = Decoded{};
  if (data == nullptr || size < 8) return false;
  bool ok = false;
  try {
    if (std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) ok = DecodePng(data, size, out);
    else if (data[0] == 0xFF && data[1] == 0xD8) ok = DecodeJpeg(data, size, out);
    else if (data[0] == 'B' && data[1] == 'M') ok = DecodeBmp(data, size, out);
    else if (std::memcmp(data, "GIF8", 4) == 0) ok = DecodeGif(data, size, out);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) out = Decoded{};
  return ok;
}

// ---- PNG (libpng's simplified interface) ----

bool DecodePng(const std::uint8_t* data, size_t size, Decoded& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  // Frees libpng's state on every way out, a failed allocation included (a no-op once freed).
  struct Free {
    png_image* image;
    ~Free() { png_image_free(image); }
  } free{&image};
  bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0 || (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  if (!WithinBudget(image.width, image.height)) return false;
  image.format = PNG_FORMAT_BGRA;
  std::vector<BYTE> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.format = hasAlpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
  out.rawFormat = ImageFormatPNG;
  out.frames.push_back(std::move(pixels));
  out.delays.push_back(0);
  return true;
}

bool EncodePng(const BYTE* bgra, int width, int height, bool opaque, std::vector<std::uint8_t>& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  std::vector<BYTE> bgr;
  const void* src = bgra;
  if (opaque) {
    image.format = PNG_FORMAT_BGR;
    bgr.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) std::memcpy(&bgr[i * 3], bgra + i * 4, 3);
    src = bgr.data();
  } else {
    image.format = PNG_FORMAT_BGRA;
  }
  // Written once into a buffer of the bound for uncompressed data; measuring first would compress twice.
  png_alloc_size_t bytes = PNG_IMAGE_PNG_SIZE_MAX(image);
  out.resize(bytes);
  if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, src, 0, nullptr) || bytes > out.size()) return false;
  out.resize(bytes);
  return true;
}

// ---- JPEG (libjpeg-turbo, straight to BGRA) ----

namespace {
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegFail(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

// Warnings that mean scan data is missing or damaged; libjpeg would go on and fill the rest of
// the picture with grey. Extraneous bytes before a marker harm nothing and are let through.
bool DamageWarning(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
      return true;
    default:
      return false;
  }
}

void JpegMessage(j_common_ptr cinfo, int level) {
  // Stop at the first sign of damage rather than decode the rest as filler.
  if (level < 0 && DamageWarning(cinfo->err->msg_code)) JpegFail(cinfo);
}

// A progressive file may repeat scans without end, each one a pass over the whole picture.
constexpr int kMaxJpegScans = 1000;
// libjpeg's own buffers (a progressive picture keeps every coefficient); beyond this it fails.
constexpr long kMaxJpegWorkMemory = 512L << 20;

void JpegProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans)
    JpegFail(cinfo);
}

// Everything the decode changes lives here, outside the frame that calls setjmp, so nothing the
// long jump returns to is left indeterminate; the destructor frees libjpeg on every way out.
struct JpegDecoder {
  jpeg_decompress_struct cinfo;
  JpegError err;
  jpeg_progress_mgr progress;
  bool created = false;
  std::vector<BYTE> pixels;
  std::vector<BYTE> row;
  ~JpegDecoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

bool RunJpeg(JpegDecoder& j, const std::uint8_t* data, size_t size) {
  j_decompress_ptr cinfo = &j.cinfo;
  cinfo->err = jpeg_std_error(&j.err.mgr);
  j.err.mgr.error_exit = JpegFail;
  j.err.mgr.emit_message = JpegMessage;
  if (setjmp(j.err.jump)) return false;
  jpeg_create_decompress(cinfo);
  j.created = true;
  cinfo->mem->max_memory_to_use = kMaxJpegWorkMemory;
  j.progress.progress_monitor = JpegProgress;
  cinfo->progress = &j.progress;
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK || !WithinBudget(cinfo->image_width, cinfo->image_height))
    return false;
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(cinfo);
  const size_t w = cinfo->output_width, h = cinfo->output_height;
  if (!WithinBudget(static_cast<std::int64_t>(w), static_cast<std::int64_t>(h))) return false;
  // Reserved, not filled: a stream that stops early never touches the rows it did not reach.
  j.pixels.reserve(w * h * 4);
  j.row.resize(w * 4);
  while (cinfo->output_scanline < cinfo->output_height) {
    j.pixels.resize(j.pixels.size() + w * 4);
    BYTE* dst = j.pixels.data() + j.pixels.size() - w * 4;
    JSAMPROW rows[1] = {cmyk ? j.row.data() : dst};
    if (jpeg_read_scanlines(cinfo, rows, 1) != 1) return false;
    if (cmyk) {
      // Adobe writes CMYK inverted: each channel times K gives the colour directly.
      for (size_t x = 0; x < w; ++x) {
        const BYTE* s = &j.row[x * 4];
        dst[x * 4 + 0] = static_cast<BYTE>(s[2] * s[3] / 255);
        dst[x * 4 + 1] = static_cast<BYTE>(s[1] * s[3] / 255);
        dst[x * 4 + 2] = static_cast<BYTE>(s[0] * s[3] / 255);
        dst[x * 4 + 3] = 255;
      }
    }
  }
  // Reads on to the end marker: a file cut after the last row still fails here.
  jpeg_finish_decompress(cinfo);
  return true;
}
}  // namespace

bool DecodeJpeg(const std::uint8_t* data, size_t size, Decoded& out) {
  JpegDecoder j;
  if (!RunJpeg(j, data, size)) return false;
  out.width = static_cast<int>(j.cinfo.output_width);
  out.height = static_cast<int>(j.cinfo.output_height);
  out.format = PixelFormat24bppRGB;
  out.rawFormat = ImageFormatJPEG;
  out.frames.push_back(std::move(j.pixels));
  out.delays.push_back(0);
  return true;
}

bool EncodeJpeg(const BYTE* bgra, int width, int height, int quality, std::vector<std::uint8_t>& out) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRA;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(quality, 0, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {const_cast<BYTE*>(bgra + static_cast<size_t>(cinfo.next_scanline) * width * 4)};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  out.assign(mem, mem + memSize);
  jpeg_destroy_compress(&cinfo);
  std::free(mem);
  return true;
}

// ---- BMP (own code: 1/4/8-bit palettes, 16, 24 and 32 bits, bit fields; no RLE) ----

namespace {
int MaskShift(std::uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1u)) { mask >>= 1; ++s; }
  return s;
}
int MaskBits(std::uint32_t mask) {
  mask >>= MaskShift(mask);
  int b = 0;
  while (mask & 1u) { mask >>= 1; ++b; }
  return b;
}
BYTE Expand(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 255;
  int bits = MaskBits(mask);
  std::uint32_t v = (value & mask) >> MaskShift(mask);
  std::uint32_t maxv = (bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1);
  return static_cast<BYTE>(maxv ? (v * 255 + maxv / 2) / maxv : 0);
}
}  // namespace

bool DecodeBmp(const std::uint8_t* data, size_t size, Decoded& out) {
  if (size < 26) return false;
  const std::uint32_t offBits = Le32(data + 10);
  const std::uint32_t hdr = Le32(data + 14);
  std::int64_t w = 0, h = 0;
  int bpp = 0, planes = 1;
  std::uint32_t compression = 0, colorsUsed = 0;
  std::uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
  size_t paletteEntry = 4;
  if (hdr == 12) {
    w = Le16(data + 18);
    h = static_cast<std::int16_t>(Le16(data + 20));
    planes = Le16(data + 22);
    bpp = Le16(data + 24);
    paletteEntry = 3;
  } else if (hdr >= 40 && 14 + static_cast<size_t>(hdr) <= size) {
    w = static_cast<std::int32_t>(Le32(data + 18));
    h = static_cast<std::int32_t>(Le32(data + 22));
    planes = Le16(data + 26);
    bpp = Le16(data + 28);
    compression = Le32(data + 30);
    colorsUsed = Le32(data + 46);
    if (compression == 3 || compression == 6) {
      size_t maskAt = 14 + 40;
      if (hdr >= 52) maskAt = 14 + 40;  // masks are part of a V2+ header
      if (maskAt + 12 > size) return false;
      rMask = Le32(data + maskAt);
      gMask = Le32(data + maskAt + 4);
      bMask = Le32(data + maskAt + 8);
      if ((hdr >= 56 || compression == 6) && maskAt + 16 <= size) aMask = Le32(data + maskAt + 12);
    }
  } else {
    return false;
  }
  const bool topDown = h < 0;
  if (topDown) h = -h;
  if (planes != 1 || !WithinBudget(w, h)) return false;
  if (!(compression == 0 || ((compression == 3 || compression == 6) && (bpp == 16 || bpp == 32)))) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;

  std::vector<std::uint32_t> palette;
  if (bpp <= 8) {
    size_t count = colorsUsed ? colorsUsed : (1u << bpp);
    if (count > 256) return false;
    size_t at = 14 + hdr;
    if (at + count * paletteEntry > size) return false;
    for (size_t i = 0; i < count; ++i) {
      const std::uint8_t* p = data + at + i * paletteEntry;
      palette.push_back(0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0]);
    }
  }
  if (bpp == 16 && compression == 0) { rMask = 0x7C00; gMask = 0x03E0; bMask = 0x001F; }
  if (bpp == 32 && compression == 0) { rMask = 0x00FF0000; gMask = 0x0000FF00; bMask = 0x000000FF; }

  const size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  if (offBits > size || stride * static_cast<size_t>(h) > size - offBits) return false;
  std::vector<BYTE> pixels(static_cast<size_t>(w) * h * 4);
  for (std::int64_t y = 0; y < h; ++y) {
    const std::uint8_t* src = data + offBits + stride * static_cast<size_t>(topDown ? y : h - 1 - y);
    BYTE* dst = &pixels[static_cast<size_t>(y) * w * 4];
    for (std::int64_t x = 0; x < w; ++x, dst += 4) {
      std::uint32_t argb;
      if (bpp <= 8) {
        size_t bit = static_cast<size_t>(x) * bpp;
        unsigned idx = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        argb = idx < palette.size() ? palette[idx] : 0xFF000000u;
        dst[0] = static_cast<BYTE>(argb);
        dst[1] = static_cast<BYTE>(argb >> 8);
        dst[2] = static_cast<BYTE>(argb >> 16);
        dst[3] = 255;
      } else if (bpp == 24) {
        dst[0] = src[x * 3];
        dst[1] = src[x * 3 + 1];
        dst[2] = src[x * 3 + 2];
        dst[3] = 255;
      } else {
        std::uint32_t v = bpp == 16 ? Le16(src + x * 2) : Le32(src + x * 4);
        dst[0] = Expand(v, bMask);
        dst[1] = Expand(v, gMask);
        dst[2] = Expand(v, rMask);
        dst[3] = aMask ? Expand(v, aMask) : 255;
      }
    }
  }
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.format = aMask ? PixelFormat32bppARGB : (bpp == 32 ? PixelFormat32bppRGB : (bpp <= 8 ? PixelFormat8bppIndexed : PixelFormat24bppRGB));
  out.rawFormat = ImageFormatBMP;
  out.frames.push_back(std::move(pixels));
  out.delays.push_back(0);
  return true;
}

bool EncodeBmp24(const BYTE* bgra, int width, int height, std::vector<std::uint8_t>& out) {
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);
  out.clear();
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + imageSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));  // positive: rows bottom to top
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, imageSize);
  Put32(out, 3780);  // 96 dpi
  Put32(out, 3780);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = height - 1; y >= 0; --y) {
    const BYTE* src = bgra + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x) {
      out.push_back(src[x * 4]);
      out.push_back(src[x * 4 + 1]);
      out.push_back(src[x * 4 + 2]);
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(width) * 3; pad < stride; ++pad) out.push_back(0);
  }
  return true;
}

// ---- GIF (decoded and composed here: the files come from anywhere) ----

namespace {
// More frames than this are dropped; the program shows a few dozen at most.
constexpr size_t kMaxGifFrames = 4096;

struct GifFrame {
  size_t left = 0, top = 0, width = 0, height = 0;
  const std::uint8_t* palette = nullptr;  // RGB triples
  size_t colours = 0;
  int transparent = -1;
  int disposal = 0;
  bool interlaced = false;
  int minCodeSize = 0;
  size_t dataAt = 0;  // the first sub-block of the image data
};

struct GifLayout {
  std::int64_t screenW = 0, screenH = 0;  // the logical screen: the picture's size
  std::uint64_t frameArea = 0;            // the frames' own areas summed
  std::vector<ULONG> delays;              // one per frame, 1/100 s, from the control extension before it
  std::vector<GifFrame> frames;
};

// Walks the GIF blocks up to maxFrames frames; false for a malformed block structure.
bool WalkGif(const std::uint8_t* d, size_t n, size_t maxFrames, GifLayout& g) {
  if (n < 13) return false;
  g.screenW = Le16(d + 6);
  g.screenH = Le16(d + 8);
  size_t at = 13;
  const std::uint8_t* globalPalette = nullptr;
  size_t globalColours = 0;
  if (d[10] & 0x80) {
    globalColours = 2u << (d[10] & 7);
    globalPalette = d + at;
    at += 3 * globalColours;
    if (at > n) return false;
  }
  ULONG pendingDelay = 0;
  int pendingTransparent = -1, pendingDisposal = 0;
  auto skipSubBlocks = [&]() {
    while (at < n && d[at] != 0) at += 1 + d[at];
    ++at;
    return at <= n;
  };
  while (at < n && g.frames.size() < maxFrames) {
    const std::uint8_t tag = d[at++];
    if (tag == 0x3B) break;
    if (tag == 0x21) {
      if (at >= n) return false;
      const std::uint8_t label = d[at++];
      if (label == 0xF9 && at + 5 <= n && d[at] >= 4) {
        const std::uint8_t packed = d[at + 1];
        pendingDisposal = (packed >> 2) & 7;
        pendingDelay = Le16(d + at + 2);
        pendingTransparent = (packed & 1) ? d[at + 4] : -1;
      }
      if (!skipSubBlocks()) return false;
    } else if (tag == 0x2C) {
      if (at + 9 > n) return false;
      GifFrame f;
      f.left = Le16(d + at);
      f.top = Le16(d + at + 2);
      f.width = Le16(d + at + 4);
      f.height = Le16(d + at + 6);
      const std::uint8_t flags = d[at + 8];
      at += 9;
      f.palette = globalPalette;
      f.colours = globalColours;
      if (flags & 0x80) {
        f.colours = 2u << (flags & 7);
        f.palette = d + at;
        at += 3 * f.colours;
      }
      f.interlaced = (flags & 0x40) != 0;
      if (at >= n) return false;
      f.minCodeSize = d[at++];
      f.dataAt = at;
      if (!skipSubBlocks()) return false;
      // An empty frame, one that starts off its screen, one without colours or with an impossible
      // code size is damage; one that sticks out is clipped.
      if (f.width == 0 || f.height == 0 || static_cast<std::int64_t>(f.left) >= g.screenW ||
          static_cast<std::int64_t>(f.top) >= g.screenH || f.palette == nullptr || f.minCodeSize < 1 ||
          f.minCodeSize > 11)
        return false;
      f.transparent = pendingTransparent;
      f.disposal = pendingDisposal;
      g.frameArea += static_cast<std::uint64_t>(f.width * f.height);
      g.frames.push_back(f);
      g.delays.push_back(pendingDelay);
      pendingDelay = 0;
      pendingTransparent = -1;
      pendingDisposal = 0;
    } else {
      return false;
    }
  }
  return true;
}

// Reads the image data's sub-blocks as one LSB-first bit stream.
class GifBits {
 public:
  GifBits(const std::uint8_t* d, size_t n, size_t at) : d_(d), n_(n), at_(at) {}
  // -1 once the data ends.
  int Read(int bits) {
    while (count_ < bits) {
      if (left_ == 0) {
        if (at_ >= n_ || d_[at_] == 0) return -1;
        left_ = d_[at_++];
      }
      if (at_ >= n_) return -1;
      acc_ |= static_cast<std::uint32_t>(d_[at_++]) << count_;
      count_ += 8;
      --left_;
    }
    const int v = static_cast<int>(acc_ & ((1u << bits) - 1));
    acc_ >>= bits;
    count_ -= bits;
    return v;
  }

 private:
  const std::uint8_t* d_;
  size_t n_, at_;
  size_t left_ = 0;
  std::uint32_t acc_ = 0;
  int count_ = 0;
};

// Decodes one frame's LZW data into indices (width * height, row order as stored) and returns
// how many the data reached: it may end early, and a code the table does not hold yet ends it.
size_t DecodeGifIndices(const std::uint8_t* d, size_t n, const GifFrame& f, std::vector<std::uint8_t>& out) {
  const size_t total = f.width * f.height;
  out.assign(total, 0);
  constexpr int kMaxCodes = 4096;
  std::vector<std::uint16_t> prefix(kMaxCodes);
  std::vector<std::uint8_t> suffix(kMaxCodes), first(kMaxCodes), stack(kMaxCodes + 1);
  const int clear = 1 << f.minCodeSize, end = clear + 1;
  for (int i = 0; i < clear; ++i) {
    suffix[i] = static_cast<std::uint8_t>(i);
    first[i] = static_cast<std::uint8_t>(i);
  }
  GifBits bits(d, n, f.dataAt);
  int codeSize = f.minCodeSize + 1, next = end + 1, prev = -1;
  size_t written = 0;
  while (written < total) {
    const int code = bits.Read(codeSize);
    if (code < 0 || code == end) break;
    if (code == clear) {
      codeSize = f.minCodeSize + 1;
      next = end + 1;
      prev = -1;
      continue;
    }
    int cur;
    size_t depth = 0;
    if (prev < 0) {
      if (code >= clear) break;  // the first code after a clear must be a colour
      cur = code;
    } else if (code < next) {
      cur = code;
      if (next < kMaxCodes) {
        prefix[next] = static_cast<std::uint16_t>(prev);
        suffix[next] = first[code];
        first[next] = first[prev];
        ++next;
      }
    } else if (code == next && next < kMaxCodes) {
      prefix[next] = static_cast<std::uint16_t>(prev);
      suffix[next] = first[prev];
      first[next] = first[prev];
      ++next;
      cur = code;
    } else {
      break;
    }
    for (int c = cur; c >= clear; c = prefix[c]) stack[depth++] = suffix[c];
    stack[depth++] = static_cast<std::uint8_t>(cur >= clear ? first[cur] : cur);
    while (depth > 0 && written < total) out[written++] = stack[--depth];
    prev = code;
    if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
  }
  return written;
}

// Stored row r of an interlaced frame is picture row InterlacedRow(r).
size_t InterlacedRow(size_t r, size_t h) {
  const size_t pass1 = (h + 7) / 8, pass2 = (h + 3) / 8, pass3 = (h + 1) / 4;
  if (r < pass1) return r * 8;
  r -= pass1;
  if (r < pass2) return 4 + r * 8;
  r -= pass2;
  if (r < pass3) return 2 + r * 4;
  r -= pass3;
  return 1 + r * 2;
}
}  // namespace

bool DecodeGif(const std::uint8_t* data, size_t size, Decoded& out) {
  // Sizes come from the file itself, before anything is allocated for it.
  GifLayout layout;
  if (!WalkGif(data, size, kMaxGifFrames, layout) || layout.frames.empty()) return false;
  const auto frameCount = static_cast<std::int64_t>(layout.frames.size());
  if (!WithinBudget(layout.screenW, layout.screenH, frameCount) || layout.frameArea > kMaxDecodedPixels) return false;
  const auto w = static_cast<size_t>(layout.screenW), h = static_cast<size_t>(layout.screenH);
  // The screen starts transparent; each frame is drawn over what its predecessor left.
  std::vector<BYTE> canvas(w * h * 4, 0), saved;
  std::vector<std::uint8_t> indices;
  for (const GifFrame& f : layout.frames) {
    const size_t cw = std::min(f.width, w - f.left), ch = std::min(f.height, h - f.top);
    if (f.disposal == 3) saved = canvas;
    // Pixels the data never reaches stay as they were, like transparent ones and colours the
    // table lacks.
    const size_t reached = DecodeGifIndices(data, size, f, indices);
    for (size_t r = 0; r < f.height && r * f.width < reached; ++r) {
      const size_t y = f.interlaced ? InterlacedRow(r, f.height) : r;
      if (y >= ch) continue;
      const std::uint8_t* src = &indices[r * f.width];
      BYTE* dst = &canvas[((f.top + y) * w + f.left) * 4];
      const size_t n = std::min(cw, reached - r * f.width);
      for (size_t x = 0; x < n; ++x, dst += 4) {
        const std::uint8_t i = src[x];
        if (i == f.transparent || i >= f.colours) continue;
        const std::uint8_t* rgb = f.palette + 3 * i;
        dst[0] = rgb[2];
        dst[1] = rgb[1];
        dst[2] = rgb[0];
        dst[3] = 255;
      }
    }
    out.frames.push_back(canvas);
    if (f.disposal == 2) {
      for (size_t y = 0; y < ch; ++y)
        std::fill_n(&canvas[((f.top + y) * w + f.left) * 4], cw * 4, BYTE{0});
    } else if (f.disposal == 3) {
      canvas.swap(saved);
    }
  }
  out.delays = layout.frames.size() == 1 ? std::vector<ULONG>{0} : layout.delays;
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  out.format = PixelFormat8bppIndexed;
  out.rawFormat = ImageFormatGIF;
  return true;
}

}  // namespace Gdiplus::codec
