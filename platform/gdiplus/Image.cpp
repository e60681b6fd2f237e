/*
 * Keeps images in memory as rows of straight BGRA, four bytes per pixel whatever the nominal
 * format, and converts them to and from files and other layouts. Loading decodes a file into
 * pixels_ and keeps further frames in frames_ for animations; saving picks an encoder by CLSID and
 * passes it pixels_. LockBits() lends out part of that buffer or a converted copy, UnlockBits()
 * writes changes back, and saving, rotating and frame switching are refused in between. Failures
 * are remembered in lastStatus_ until GetLastStatus() reads it.
 */
#include "platform/gdiplus/Image.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/core/File.h"
#include "platform/gdiplus/Codecs.h"

namespace Gdiplus {

// These identifiers are compared by value, for example in Save() and GetFrameCount(), so a changed
// byte would stop a caller's own copy of the constant from matching.
const GUID EncoderQuality = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};
const GUID FrameDimensionTime = {0x6aedbd6d, 0x3fb5, 0x418a, {0x83, 0xa6, 0x7f, 0x45, 0x22, 0x9d, 0xc8, 0x72}};
const GUID FrameDimensionPage = {0x7462dc86, 0x6180, 0x4c7e, {0x8e, 0x3f, 0xee, 0x73, 0x33, 0xa7, 0xa4, 0x83}};
const GUID ImageFormatBMP = {0xb96b3cab, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatJPEG = {0xb96b3cae, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatGIF = {0xb96b3cb0, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatPNG = {0xb96b3caf, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
const GUID ImageFormatMemoryBMP = {0xb96b3caa, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

namespace {

// Selects the codec call in Save(). There is no kind for GIF, so asking for a GIF encoder ends in
// FileNotFound.
enum class EncoderKind { Bmp, Jpeg, Png };

// The strings are literals that live as long as the program; GetImageEncoders() gives out these
// pointers without copying.
struct EncoderEntry {
  EncoderKind kind;
  CLSID clsid;
  const GUID* format;
  const wchar_t* name;
  const wchar_t* extension;
  const wchar_t* mime;
};

// The encoder count, the MIME lookup, the public list and Save() all read this table. A new row
// also needs an EncoderKind and a case in Save().
const EncoderEntry kEncoders[] = {
    {EncoderKind::Bmp, {0x557cf400, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}}, &ImageFormatBMP,
     L"Built-in BMP Codec", L"*.BMP;*.DIB;*.RLE", L"image/bmp"},
    {EncoderKind::Jpeg, {0x557cf401, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}}, &ImageFormatJPEG,
     L"Built-in JPEG Codec", L"*.JPG;*.JPEG;*.JPE;*.JFIF", L"image/jpeg"},
    {EncoderKind::Png, {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}}, &ImageFormatPNG,
     L"Built-in PNG Codec", L"*.PNG", L"image/png"},
};
constexpr UINT kEncoderCount = sizeof(kEncoders) / sizeof(kEncoders[0]);

// These formats carry no alpha, yet the stored pixels still have an alpha byte. Reset(), Clone(),
// SetPixel() and UnlockBits() set it to 255 for them.
bool OpaqueFormat(PixelFormat f) { return f == PixelFormat24bppRGB || f == PixelFormat32bppRGB; }

// Zero means the format cannot be converted. LockBits() and the constructor taking raw pixels
// refuse such a format, while Clone() falls back to 32-bit ARGB.
int BytesPerPixel(PixelFormat f) {
  switch (f) {
    case PixelFormat24bppRGB: return 3;
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
    case PixelFormat32bppPARGB: return 4;
    default: return 0;
  }
}

// Converts straight BGRA rows into the asked format and back.
void ToFormat(const BYTE* src, int srcStride, BYTE* dst, int dstStride, int w, int h, PixelFormat f) {
  for (int y = 0; y < h; ++y) {
    const BYTE* s = src + static_cast<size_t>(y) * srcStride;
    BYTE* d = dst + static_cast<size_t>(y) * dstStride;
    for (int x = 0; x < w; ++x, s += 4) {
      switch (f) {
        case PixelFormat24bppRGB:
          // Alpha is dropped without blending, so a transparent pixel keeps its stored colour.
          std::memcpy(d + x * 3, s, 3);
          break;
        case PixelFormat32bppPARGB:
          // Adding 127 rounds to nearest: colour 201 at alpha 128 gives 25855 / 255 = 101, where
          // plain division would give 100.
          for (int c = 0; c < 3; ++c) d[x * 4 + c] = static_cast<BYTE>((s[c] * s[3] + 127) / 255);
          d[x * 4 + 3] = s[3];
          break;
        case PixelFormat32bppRGB:
          std::memcpy(d + x * 4, s, 3);
          d[x * 4 + 3] = 255;
          break;
        default:
          std::memcpy(d + x * 4, s, 4);
      }
    }
  }
}

// The reverse of ToFormat(): the destination is straight BGRA, and formats without alpha come in
// fully opaque.
void FromFormat(const BYTE* src, int srcStride, BYTE* dst, int dstStride, int w, int h, PixelFormat f) {
  for (int y = 0; y < h; ++y) {
    const BYTE* s = src + static_cast<size_t>(y) * srcStride;
    BYTE* d = dst + static_cast<size_t>(y) * dstStride;
    for (int x = 0; x < w; ++x, d += 4) {
      switch (f) {
        case PixelFormat24bppRGB:
          std::memcpy(d, s + x * 3, 3);
          d[3] = 255;
          break;
        case PixelFormat32bppPARGB: {
          const BYTE a = s[x * 4 + 3];
          // Alpha 0 would divide by zero, and its colour is unrecoverable, so it becomes 0. Colour
          // 101 at alpha 128 gives 25819 / 128 = 201, undoing the example above. The cap handles
          // input whose colour exceeds its alpha: 200 at alpha 100 would give 510.
          for (int c = 0; c < 3; ++c) d[c] = a ? static_cast<BYTE>(std::min(255, (s[x * 4 + c] * 255 + a / 2) / a)) : 0;
          d[3] = a;
          break;
        }
        case PixelFormat32bppRGB:
          std::memcpy(d, s + x * 4, 3);
          d[3] = 255;
          break;
        default:
          std::memcpy(d, s + x * 4, 4);
      }
    }
  }
}

}  // namespace

// First half of a two-step query: the caller allocates size bytes and passes both numbers on to
// GetImageEncoders().
Status GetImageEncodersSize(UINT* numEncoders, UINT* size) {
  if (numEncoders == nullptr || size == nullptr) return InvalidParameter;
  *numEncoders = kEncoderCount;
  *size = kEncoderCount * sizeof(ImageCodecInfo);
  return Ok;
}

// The comparison is exact and case-sensitive, and clsid is left untouched when nothing matches.
bool FindEncoderByMime(const WCHAR* mime, CLSID* clsid) {
  if (mime == nullptr || clsid == nullptr) return false;
  for (const EncoderEntry& e : kEncoders) {
    if (std::wstring_view(e.mime) == mime) {
      *clsid = e.clsid;
      return true;
    }
  }
  return false;
}

Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders) {
  // The count must match exactly, but the buffer may be larger than needed.
  if (encoders == nullptr || numEncoders != kEncoderCount || size < kEncoderCount * sizeof(ImageCodecInfo))
    return InvalidParameter;
  for (UINT i = 0; i < kEncoderCount; ++i) {
    ImageCodecInfo info;
    info.Clsid = kEncoders[i].clsid;
    info.FormatID = *kEncoders[i].format;
    info.CodecName = kEncoders[i].name;
    info.FormatDescription = kEncoders[i].name;
    info.FilenameExtension = kEncoders[i].extension;
    info.MimeType = kEncoders[i].mime;
    info.Flags = 0x00010007;  // encoder, decoder, supports bitmaps, built in
    info.Version = 1;
    encoders[i] = info;
  }
  return Ok;
}

// There is no global state to set up. The token is merely a non-zero value, and the startup input
// and output are ignored.
Status GdiplusStartup(UINT_PTR* token, const GdiplusStartupInput*, GdiplusStartupOutput*) {
  if (token) *token = 1;
  return Ok;
}

void GdiplusShutdown(UINT_PTR) {}

// ---- Image ----

Status LoadImageFile(Image& image, const WCHAR* filename) {
  // Emptying the image first means that each early return below leaves a 0 by 0 image with its
  // status set, not the remains of earlier contents.
  image.Reset(0, 0, PixelFormat32bppARGB);
  if (filename == nullptr) return image.SetStatus(InvalidParameter);
  auto bytes = platform::ReadFileBytes(filename, codec::kMaxImageFileBytes);
  if (!bytes) return image.SetStatus(Win32Error);
  codec::Decoded d;
  // Any decoding failure is reported as OutOfMemory, including data that is no known image, as
  // GDI+ itself does.
  if (!codec::Decode(bytes->data(), bytes->size(), d)) return image.SetStatus(OutOfMemory);
  // Releases the file's bytes before a frame may be copied, which lowers the peak memory.
  bytes.reset();
  try {
    // A still image hands its one frame over; an animation keeps every frame and shows a copy.
    if (d.frames.size() == 1) image.pixels_ = std::move(d.frames[0]);
    else image.pixels_ = d.frames[0];
  } catch (const std::bad_alloc&) {
    // Width and height are not set yet, so the image still counts as empty after a failed copy.
    return image.SetStatus(OutOfMemory);
  }
  image.width_ = d.width;
  image.height_ = d.height;
  image.format_ = d.format;
  image.rawFormat_ = d.rawFormat;
  // An empty frames_ therefore means one frame; GetFrameCount() and SelectActiveFrame() depend on
  // that.
  if (d.frames.size() > 1) image.frames_ = std::move(d.frames);
  image.frameDelays_ = std::move(d.delays);
  return image.SetStatus(Ok);
}

// A constructor cannot return a status, so callers learn of a failed load through GetLastStatus().
Image::Image(const WCHAR* filename, BOOL) { LoadImageFile(*this, filename); }

Image::~Image() = default;

// The object returned is a Bitmap that the caller owns. A failed load still returns an object,
// empty and with its status set.
Image* Image::FromFile(const WCHAR* filename, BOOL) { return Bitmap::FromFile(filename); }

// Callable from const methods, so getters can record errors too, and it returns its argument so
// that callers can record and return in one statement. Many successful calls return Ok directly
// and leave an earlier error standing.
Status Image::SetStatus(Status s) const {
  lastStatus_ = s;
  return s;
}

// Reading clears the status: a second call in a row returns Ok.
Status Image::GetLastStatus() const {
  Status s = lastStatus_;
  lastStatus_ = Ok;
  return s;
}

// Gives a blank buffer: transparent black, or opaque black for formats without alpha. The size
// must already be checked, since a negative one would turn into a huge allocation. Lock state and
// last status are not touched.
void Image::Reset(int width, int height, PixelFormat format) {
  width_ = width;
  height_ = height;
  format_ = format;
  rawFormat_ = ImageFormatMemoryBMP;
  pixels_.assign(static_cast<size_t>(width) * height * 4, 0);
  if (OpaqueFormat(format))
    for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
  frames_.clear();
  frameDelays_.clear();
  activeFrame_ = 0;
}

bool Image::IsOpaqueFormat() const { return OpaqueFormat(format_); }

Status Image::GetBounds(RectF* bounds, Unit* unit) const {
  if (bounds == nullptr || unit == nullptr) return SetStatus(InvalidParameter);
  *bounds = RectF(0, 0, static_cast<REAL>(width_), static_cast<REAL>(height_));
  *unit = UnitPixel;
  return Ok;
}

// Makes a deep copy that the caller owns, frames included. Lock state and last status are not
// carried over, so a copy of a locked image starts unlocked.
Image* Image::Clone() const {
  auto* copy = new Bitmap(0, 0);
  copy->width_ = width_;
  copy->height_ = height_;
  copy->format_ = format_;
  copy->rawFormat_ = rawFormat_;
  copy->pixels_ = pixels_;
  copy->frames_ = frames_;
  copy->frameDelays_ = frameDelays_;
  copy->activeFrame_ = activeFrame_;
  return copy;
}

Status Image::GetRawFormat(GUID* format) const {
  if (format == nullptr) return SetStatus(InvalidParameter);
  *format = rawFormat_;
  return Ok;
}

Status Image::Save(const WCHAR* filename, const CLSID* encoder, const EncoderParameters* params) {
  if (filename == nullptr || encoder == nullptr) return SetStatus(InvalidParameter);
  if (width_ <= 0 || height_ <= 0) return SetStatus(InvalidParameter);
  // While a converted lock is open, the caller's changes may exist only in the lock buffer, so
  // saving now could write old pixels.
  if (locked_) return SetStatus(WrongState);
  const EncoderEntry* entry = nullptr;
  for (const auto& e : kEncoders)
    if (e.clsid == *encoder) entry = &e;
  if (entry == nullptr) return SetStatus(FileNotFound);
  std::vector<std::uint8_t> bytes;
  bool ok = false;
  switch (entry->kind) {
    case EncoderKind::Bmp:
      ok = codec::EncodeBmp24(pixels_.data(), width_, height_, bytes);
      break;
    case EncoderKind::Png:
      ok = codec::EncodePng(pixels_.data(), width_, height_, IsOpaqueFormat(), bytes);
      break;
    case EncoderKind::Jpeg: {
      int quality = 75;
      if (params != nullptr) {
        for (UINT i = 0; i < params->Count; ++i) {
          // Parameter is declared with one element but further entries follow it in the caller's
          // memory, so the code indexes from the first one.
          const EncoderParameter& p = (&params->Parameter[0])[i];
          if (p.Guid == EncoderQuality && p.NumberOfValues >= 1 && p.Value != nullptr) {
            if (p.Type != EncoderParameterValueTypeLong) return SetStatus(InvalidParameter);
            // Values outside 0 to 100 are refused, not clamped, so 101 fails the save. If several
            // quality entries are given, the last one counts.
            quality = static_cast<int>(*static_cast<const ULONG*>(p.Value));
            if (quality < 0 || quality > 100) return SetStatus(InvalidParameter);
          }
        }
      }
      ok = codec::EncodeJpeg(pixels_.data(), width_, height_, quality, bytes);
      break;
    }
  }
  if (!ok) return SetStatus(GenericError);
  // The file is touched only after encoding has succeeded in memory, so an encoder failure leaves
  // an existing file as it was.
  if (!platform::WriteFileBytes(filename, bytes.data(), bytes.size())) return SetStatus(Win32Error);
  return Ok;
}

Status Image::RotateFlip(RotateFlipType type) {
  if (locked_) return SetStatus(WrongState);
  // The low two bits count clockwise quarter turns and the next bit asks for a horizontal flip: 5
  // means 90 degrees plus flip, and 0 changes nothing.
  const int t = static_cast<int>(type) & 7;
  if (t == 0 || width_ == 0 || height_ == 0) return Ok;
  const bool flipX = t >= 4;
  const int quarter = t & 3;
  const int w = width_, h = height_;
  const int nw = (quarter & 1) ? h : w, nh = (quarter & 1) ? w : h;
  std::vector<BYTE> out(pixels_.size());
  const auto* src = reinterpret_cast<const std::uint32_t*>(pixels_.data());
  auto* dst = reinterpret_cast<std::uint32_t*>(out.data());
  for (int y = 0; y < nh; ++y)
    for (int x = 0; x < nw; ++x) {
      // Rotation clockwise first, then the horizontal flip of the result.
      int rx = flipX ? nw - 1 - x : x;
      int sx = 0, sy = 0;
      // The loops run over the output and look up each pixel's source, so every output pixel is
      // written once. For one quarter turn of an image 3 wide and 2 high, output (0, 0) reads
      // source (0, 1): the bottom left corner moves to the top left.
      switch (quarter) {
        case 0: sx = rx; sy = y; break;
        case 1: sx = y; sy = h - 1 - rx; break;
        case 2: sx = w - 1 - rx; sy = h - 1 - y; break;
        case 3: sx = w - 1 - y; sy = rx; break;
      }
      dst[static_cast<size_t>(y) * nw + x] = src[static_cast<size_t>(sy) * w + sx];
    }
  pixels_ = std::move(out);
  width_ = nw;
  height_ = nh;
  // The kept frames still have the old orientation and size, and selecting one would put a buffer
  // into pixels_ that no longer fits width_ and height_. An animation thus becomes a still image.
  frames_.clear();
  return Ok;
}

UINT Image::GetFrameDimensionsCount() const { return width_ > 0 ? 1 : 0; }

Status Image::GetFrameDimensionsList(GUID* dimensions, UINT count) const {
  if (dimensions == nullptr || count < 1) return SetStatus(InvalidParameter);
  // The raw format decides this, so a GIF reports the time dimension even when it has a single
  // frame.
  dimensions[0] = rawFormat_ == ImageFormatGIF ? FrameDimensionTime : FrameDimensionPage;
  return Ok;
}

UINT Image::GetFrameCount(const GUID* dimension) const {
  if (dimension == nullptr || width_ <= 0) return 0;
  // Either dimension is accepted for any image. An unknown one gives 0, which makes
  // SelectActiveFrame() refuse every index.
  if (*dimension != FrameDimensionTime && *dimension != FrameDimensionPage) return 0;
  return frames_.empty() ? 1 : static_cast<UINT>(frames_.size());
}

Status Image::SelectActiveFrame(const GUID* dimension, UINT index) {
  if (dimension == nullptr || index >= GetFrameCount(dimension)) return SetStatus(InvalidParameter);
  if (locked_) return SetStatus(WrongState);
  // Overwrites pixels_ with a copy of the stored frame, so edits made to the shown frame are lost
  // on switching. Width and height stay as they are, which requires all frames to share one size.
  if (!frames_.empty()) pixels_ = frames_[index];
  activeFrame_ = index;
  return Ok;
}

// One block holds the header and four bytes per delay: ten frames need sizeof(PropertyItem) + 40.
// Zero means the item does not exist, and GetPropertyItem() relies on that.
UINT Image::GetPropertyItemSize(PROPID id) const {
  if (id == PropertyTagFrameDelay && rawFormat_ == ImageFormatGIF && !frameDelays_.empty())
    return static_cast<UINT>(sizeof(PropertyItem) + frameDelays_.size() * 4);
  return 0;
}

Status Image::GetPropertyItem(PROPID id, UINT size, PropertyItem* buffer) const {
  const UINT need = GetPropertyItemSize(id);
  if (need == 0) return SetStatus(PropertyNotFound);
  if (buffer == nullptr || size < need) return SetStatus(InvalidParameter);
  buffer->id = id;
  buffer->type = PropertyTagTypeLong;
  buffer->length = static_cast<ULONG>(frameDelays_.size() * 4);
  // The values sit directly behind the header in the caller's buffer and value points at them, so
  // copying the block elsewhere leaves that pointer aimed at the first buffer.
  auto* values = reinterpret_cast<BYTE*>(buffer) + sizeof(PropertyItem);
  for (size_t i = 0; i < frameDelays_.size(); ++i) {
    std::uint32_t v = frameDelays_[i];
    std::memcpy(values + i * 4, &v, 4);
  }
  buffer->value = values;
  return Ok;
}

// ---- Bitmap ----

Bitmap::Bitmap(INT width, INT height, PixelFormat format) {
  // The limit is 2^28 pixels, or 1 GiB at four bytes each: 16384 by 16384 just passes. The product
  // is taken in 64 bits because 65536 by 65536 would overflow an int.
  if (width < 0 || height < 0 || (width > 0 && height > 0 && static_cast<std::int64_t>(width) * height > (1ll << 28))) {
    Reset(0, 0, PixelFormat32bppARGB);
    SetStatus(width < 0 || height < 0 ? InvalidParameter : OutOfMemory);
    return;
  }
  Reset(width, height, format == PixelFormatUndefined ? PixelFormat32bppARGB : format);
}

Bitmap::Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0) : Bitmap(width, height, format) {
  // Without source pixels the bitmap stays blank. A size refused by the delegated constructor also
  // stops here, with its status kept.
  if (scan0 == nullptr || width_ == 0) return;
  const int bpp = BytesPerPixel(format);
  // A row must hold all its pixels: 10 pixels at 24 bits need a stride of at least 30 bytes. The
  // pixels are copied, so scan0 need not outlive the constructor.
  if (bpp == 0 || std::abs(stride) < width * bpp) {
    Reset(0, 0, PixelFormat32bppARGB);
    SetStatus(InvalidParameter);
    return;
  }
  FromFormat(scan0, stride, pixels_.data(), width_ * 4, width_, height_, format);
}

Bitmap::Bitmap(INT width, INT height, Graphics*) : Bitmap(width, height, PixelFormat32bppARGB) {}

Bitmap::Bitmap(const WCHAR* filename, BOOL) { LoadImageFile(*this, filename); }

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL) {
  auto* b = new Bitmap();
  LoadImageFile(*b, filename);
  return b;
}

Image* Bitmap::Clone() const { return Image::Clone(); }

Bitmap* Bitmap::Clone(const Rect& r, PixelFormat format) const { return Clone(r, format, nullptr); }

Bitmap* Bitmap::Clone(const Rect& r, PixelFormat format, const std::function<void(INT, BYTE*)>& eachRow) const {
  // Comparing against width_ - r.Width avoids the overflow that r.X + r.Width could cause. The
  // error is recorded on the source, as there is no new bitmap to carry it.
  if (r.Width <= 0 || r.Height <= 0 || r.X < 0 || r.Y < 0 || r.X > width_ - r.Width || r.Y > height_ - r.Height) {
    SetStatus(InvalidParameter);
    return nullptr;
  }
  if (format == PixelFormatUndefined || BytesPerPixel(format) == 0) format = PixelFormat32bppARGB;
  // The rows go straight into an empty bitmap's buffer: no zero fill to overwrite.
  auto* b = new Bitmap(0, 0, format);
  b->width_ = r.Width;
  b->height_ = r.Height;
  const size_t row = static_cast<size_t>(r.Width) * 4;
  // Reserving the full size up front means the appends never reallocate, so row pointers already
  // given to eachRow stay valid while copying.
  b->pixels_.reserve(row * r.Height);
  const bool opaque = OpaqueFormat(format);
  for (int y = 0; y < r.Height; ++y) {
    const BYTE* from = &pixels_[(static_cast<size_t>(r.Y + y) * width_ + r.X) * 4];
    b->pixels_.insert(b->pixels_.end(), from, from + row);
    BYTE* to = b->pixels_.data() + static_cast<size_t>(y) * row;
    if (opaque)
      for (size_t i = 3; i < row; i += 4) to[i] = 255;
    // The callback gets the row number within the copied rectangle and the finished row, which it
    // may change. Nothing corrects alpha afterwards, so for an opaque format it must leave those
    // bytes at 255.
    if (eachRow) eachRow(y, to);
  }
  return b;
}

Bitmap* Bitmap::Clone(INT x, INT y, INT width, INT height, PixelFormat format) const {
  return Clone(Rect(x, y, width, height), format);
}

Bitmap* Bitmap::Clone(const RectF& r, PixelFormat format) const {
  // The casts cut off fractions: x = 1.9 and width = 10.9 copy 10 pixels starting at 1.
  return Clone(Rect(static_cast<INT>(r.X), static_cast<INT>(r.Y), static_cast<INT>(r.Width), static_cast<INT>(r.Height)),
               format);
}

Bitmap* Bitmap::Clone(REAL x, REAL y, REAL width, REAL height, PixelFormat format) const {
  return Clone(RectF(x, y, width, height), format);
}

// Lends out a rectangle of pixels until UnlockBits(), with one lock at a time. 32-bit ARGB without
// a user buffer gets the stored pixels themselves; other requests go through a converted copy.
// Members are changed only once all checks have passed.
Status Bitmap::LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data) {
  if (data == nullptr) return SetStatus(InvalidParameter);
  if (locked_) return SetStatus(WrongState);
  Rect r = rect ? *rect : Rect(0, 0, width_, height_);
  if (r.Width <= 0 || r.Height <= 0 || r.X < 0 || r.Y < 0 || r.X > width_ - r.Width || r.Y > height_ - r.Height)
    return SetStatus(InvalidParameter);
  const int bpp = BytesPerPixel(format);
  if (bpp == 0 || (flags & (ImageLockModeRead | ImageLockModeWrite)) == 0) return SetStatus(InvalidParameter);
  const bool user = (flags & ImageLockModeUserInputBuf) != 0;
  if (user && data->Scan0 == nullptr) return SetStatus(InvalidParameter);
  lockRect_ = r;
  lockFlags_ = flags;
  lockFormat_ = format;
  BYTE* origin = &pixels_[(static_cast<size_t>(r.Y) * width_ + r.X) * 4];
  data->Width = static_cast<UINT>(r.Width);
  data->Height = static_cast<UINT>(r.Height);
  data->PixelFormat = format;
  data->Reserved = 0;
  if (format == PixelFormat32bppARGB && !user) {
    // The stored pixels themselves: no copy.
    data->Stride = width_ * 4;
    // The stride is that of the whole image, so a rectangle 10 wide in an image 100 wide has rows
    // 400 bytes apart. This pointer stays good only while pixels_ is not replaced, which is why
    // RotateFlip() and SelectActiveFrame() refuse a locked image.
    data->Scan0 = origin;
    lockUserBuffer_ = nullptr;
  } else {
    if (user) {
      lockUserBuffer_ = static_cast<BYTE*>(data->Scan0);
      lockUserStride_ = data->Stride;
    } else {
      lockUserBuffer_ = nullptr;
      // Rows are padded to a multiple of four bytes: 5 pixels at 3 bytes are 15, which becomes 16.
      lockUserStride_ = (r.Width * bpp + 3) & ~3;
      lockBuffer_.assign(static_cast<size_t>(lockUserStride_) * r.Height, 0);
      data->Stride = lockUserStride_;
      data->Scan0 = lockBuffer_.data();
    }
    // Without the read flag an internal buffer stays zeroed. The whole rectangle is written back
    // on unlock, so a write-only caller must fill every pixel.
    if (flags & ImageLockModeRead)
      ToFormat(origin, width_ * 4, static_cast<BYTE*>(data->Scan0), data->Stride, r.Width, r.Height, format);
  }
  locked_ = true;
  return Ok;
}

// Expects the data filled in by LockBits(), since Scan0 and Stride are taken from it; rectangle,
// flags and format come from the saved lock state.
Status Bitmap::UnlockBits(BitmapData* data) {
  if (data == nullptr || !locked_) return SetStatus(WrongState);
  const Rect& r = lockRect_;
  BYTE* origin = &pixels_[(static_cast<size_t>(r.Y) * width_ + r.X) * 4];
  if (lockFlags_ & ImageLockModeWrite) {
    // With a direct lock the edits are already in place, and only a separate buffer needs
    // converting back.
    if (data->Scan0 != origin)
      FromFormat(static_cast<const BYTE*>(data->Scan0), data->Stride, origin, width_ * 4, r.Width, r.Height, lockFormat_);
    // A caller may have written any alpha through a 32-bit ARGB lock, so the opaque bytes are
    // restored over the locked rectangle.
    if (IsOpaqueFormat())
      for (int y = 0; y < r.Height; ++y)
        for (int x = 0; x < r.Width; ++x) origin[(static_cast<size_t>(y) * width_ + x) * 4 + 3] = 255;
  }
  lockBuffer_.clear();
  // clear() alone keeps the capacity, so this asks for the memory of a large lock to be given
  // back.
  lockBuffer_.shrink_to_fit();
  lockUserBuffer_ = nullptr;
  locked_ = false;
  return Ok;
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const {
  if (color == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return SetStatus(InvalidParameter);
  // Pixels are stored blue first while Color takes alpha first, hence the reversed indices.
  const BYTE* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  *color = Color(p[3], p[2], p[1], p[0]);
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return SetStatus(InvalidParameter);
  BYTE* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = color.GetB();
  p[1] = color.GetG();
  p[2] = color.GetR();
  // For formats without alpha the caller's value is dropped, which keeps the stored byte at 255.
  p[3] = IsOpaqueFormat() ? 255 : color.GetA();
  return Ok;
}

}  // namespace Gdiplus
