// Image and Bitmap: straight-alpha BGRA pixels (bytes B, G, R, A; rows top to bottom; stride
// width * 4), loaded from PNG, JPEG, BMP and GIF files and saved as JPEG, PNG or 24-bit BMP.
#pragma once
#include <functional>
#include <memory>
#include <vector>
#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class Graphics;

using PROPID = ULONG;
constexpr PROPID PropertyTagFrameDelay = 0x5100;
constexpr PROPID PropertyTagLoopCount = 0x5101;
constexpr WORD PropertyTagTypeShort = 3;
constexpr WORD PropertyTagTypeLong = 4;

struct PropertyItem {
  PROPID id = 0;
  ULONG length = 0;  // bytes at value
  WORD type = 0;
  void* value = nullptr;
};

enum EncoderParameterValueType { EncoderParameterValueTypeByte = 1, EncoderParameterValueTypeLong = 4 };

struct EncoderParameter {
  GUID Guid;
  ULONG NumberOfValues = 0;
  ULONG Type = 0;
  void* Value = nullptr;
};

struct EncoderParameters {
  UINT Count = 0;
  EncoderParameter Parameter[1];
};

struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName = nullptr;
  const WCHAR* DllName = nullptr;
  const WCHAR* FormatDescription = nullptr;
  const WCHAR* FilenameExtension = nullptr;
  const WCHAR* MimeType = nullptr;
  DWORD Flags = 0;
  DWORD Version = 0;
  DWORD SigCount = 0;
  DWORD SigSize = 0;
  const BYTE* SigPattern = nullptr;
  const BYTE* SigMask = nullptr;
};

extern const GUID EncoderQuality;
extern const GUID FrameDimensionTime;
extern const GUID FrameDimensionPage;
extern const GUID ImageFormatBMP;
extern const GUID ImageFormatJPEG;
extern const GUID ImageFormatPNG;
extern const GUID ImageFormatGIF;

// The encoders: BMP, JPEG and PNG, found by MIME type ("image/bmp", "image/jpeg", "image/png").
Status GetImageEncodersSize(UINT* numEncoders, UINT* size);
Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);
// Our own shortcut for the lookup every saver would otherwise repeat: the encoder of a MIME type.
bool FindEncoderByMime(const WCHAR* mime, CLSID* clsid);

// Start-up and shut-down have nothing to do; they exist because the program calls them.
struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};
Status GdiplusStartup(UINT_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(UINT_PTR token);

class Image {
 public:
  Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);

  UINT GetWidth() const { return static_cast<UINT>(width_); }
  UINT GetHeight() const { return static_cast<UINT>(height_); }
  PixelFormat GetPixelFormat() const { return format_; }
  Status GetLastStatus() const;
  Status GetBounds(RectF* bounds, Unit* unit) const;
  // A copy of the same kind (a Bitmap copy for a Bitmap), all frames included.
  virtual Image* Clone() const;
  Status Save(const WCHAR* filename, const CLSID* encoder, const EncoderParameters* params = nullptr);
  Status GetRawFormat(GUID* format) const;
  Status RotateFlip(RotateFlipType type);

  UINT GetFrameDimensionsCount() const;
  Status GetFrameDimensionsList(GUID* dimensions, UINT count) const;
  UINT GetFrameCount(const GUID* dimension) const;
  Status SelectActiveFrame(const GUID* dimension, UINT index);
  UINT GetPropertyItemSize(PROPID id) const;
  Status GetPropertyItem(PROPID id, UINT size, PropertyItem* buffer) const;

  // Direct access for our own compositing code (straight BGRA, stride width * 4).
  BYTE* PixelBytes() { return pixels_.data(); }
  const BYTE* PixelBytes() const { return pixels_.data(); }
  // True when the stored format has no alpha: writes keep every alpha byte at 255.
  bool IsOpaqueFormat() const;

 protected:
  Image() = default;
  void Reset(int width, int height, PixelFormat format);
  Status SetStatus(Status s) const;

  int width_ = 0;
  int height_ = 0;
  PixelFormat format_ = PixelFormat32bppARGB;
  GUID rawFormat_;
  std::vector<BYTE> pixels_;
  // Animation frames (GIF): every frame's pixels and its delay in 1/100 s.
  std::vector<std::vector<BYTE>> frames_;
  std::vector<ULONG> frameDelays_;
  UINT activeFrame_ = 0;
  mutable Status lastStatus_ = Ok;
  bool locked_ = false;

  friend class Bitmap;
  friend class Graphics;
  friend Status LoadImageFile(Image& image, const WCHAR* filename);
};

class Bitmap : public Image {
 public:
  // A new bitmap, every byte zero (transparent black; opaque black for formats without alpha).
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  // Wraps a copy of the caller's pixels (rows of stride bytes in the given format).
  Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0);
  Bitmap(INT width, INT height, Graphics* target);
  // Loads a file; a missing or unreadable file gives a 0 x 0 bitmap and a failure status.
  Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);

  static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);

  Image* Clone() const override;
  // The rectangle converted to 32-bit ARGB; null when it is empty or leaves the bitmap.
  Bitmap* Clone(const Rect& rect, PixelFormat format) const;
  // The same, each row handed to eachRow(y, bytes) as soon as it is copied, while it is still in
  // the cache: a whole-bitmap pass fused with the copy.
  Bitmap* Clone(const Rect& rect, PixelFormat format, const std::function<void(INT, BYTE*)>& eachRow) const;
  Bitmap* Clone(INT x, INT y, INT width, INT height, PixelFormat format) const;
  Bitmap* Clone(const RectF& rect, PixelFormat format) const;
  Bitmap* Clone(REAL x, REAL y, REAL width, REAL height, PixelFormat format) const;

  Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data);
  Status UnlockBits(BitmapData* data);
  Status GetPixel(INT x, INT y, Color* color) const;
  Status SetPixel(INT x, INT y, const Color& color);
  Status SetResolution(REAL, REAL) { return Ok; }

 private:
  Bitmap() = default;
  // Conversion buffer of the current lock when the caller asked for another format or its own buffer.
  std::vector<BYTE> lockBuffer_;
  Rect lockRect_;
  UINT lockFlags_ = 0;
  PixelFormat lockFormat_ = 0;
  BYTE* lockUserBuffer_ = nullptr;
  INT lockUserStride_ = 0;
};

}  // namespace Gdiplus
