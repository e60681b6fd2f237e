// Basic types of the graphics layer: status codes, geometry, colours, pixel formats and the
// enumerations the drawing calls take. Names and numeric values follow the platform's.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include "platform/core/WinTypes.h"

// The platform's INT lives outside the namespace (redeclaring the same alias elsewhere is harmless).
using INT = int;

// Pixel formats are plain constants outside the namespace, as the platform defines them.
constexpr int PixelFormatUndefined = 0;
// In these constants the second-lowest byte is the number of bits per pixel: 0x08 is 8, 0x18 is 24
// and 0x20 is 32.
constexpr int PixelFormat8bppIndexed = 0x00030803;
constexpr int PixelFormat24bppRGB = 0x00021808;
constexpr int PixelFormat32bppRGB = 0x00022009;
constexpr int PixelFormat32bppARGB = 0x0026200A;
constexpr int PixelFormat32bppPARGB = 0x000E200B;


namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;
using PixelFormat = INT;
using GraphicsState = UINT;
using ULONG_PTR = UINT_PTR;
using ::PixelFormatUndefined;
using ::PixelFormat8bppIndexed;
using ::PixelFormat24bppRGB;
using ::PixelFormat32bppRGB;
using ::PixelFormat32bppARGB;
using ::PixelFormat32bppPARGB;

// Ok is zero and every failure is nonzero, so a Status used as a condition is true on failure.
// Compare with Ok explicitly, as the drawing code does.
enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
};








// The values are single bits and can be combined: reading and writing together is 1 | 2 = 3.
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

// Graphics takes source rectangles in UnitPixel only, and page units of UnitPixel or UnitDisplay;
// it answers NotImplemented for the others.
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5, UnitMillimeter = 6 };

enum QualityMode { QualityModeInvalid = -1, QualityModeDefault = 0, QualityModeLow = 1, QualityModeHigh = 2 };

// The Invalid value of -1 is a marker and not a mode: Graphics refuses it with InvalidParameter
// here and for the interpolation and pixel offset modes, and keeps the previous setting.
enum SmoothingMode {
  SmoothingModeInvalid = -1,
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
};

enum InterpolationMode {
  InterpolationModeInvalid = -1,
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};

// SourceOver blends by the source alpha. SourceCopy replaces the pixel, alpha included, so filling
// with a transparent colour erases instead of doing nothing.
enum CompositingMode { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };

enum CompositingQuality {
  CompositingQualityInvalid = -1,
  CompositingQualityDefault = 0,
  CompositingQualityHighSpeed = 1,
  CompositingQualityHighQuality = 2,
  CompositingQualityGammaCorrected = 3,
  CompositingQualityAssumeLinear = 4,
};

// Graphics tells just two cases apart: HighQuality and Half shift sampling by half a pixel, and
// the other modes shift nothing.
enum PixelOffsetMode {
  PixelOffsetModeInvalid = -1,
  PixelOffsetModeDefault = 0,
  PixelOffsetModeHighSpeed = 1,
  PixelOffsetModeHighQuality = 2,
  PixelOffsetModeNone = 3,
  PixelOffsetModeHalf = 4,
};

enum TextRenderingHint {
  TextRenderingHintSystemDefault = 0,
  TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2,
  TextRenderingHintAntiAliasGridFit = 3,
  TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5,
};

// Prepend makes the new operation act on coordinates before the existing transform, Append after
// it. With a scale of 2 in place, a prepended translation by 10 moves the drawing by 20 pixels, an
// appended one by 10.
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
// Alternate fills by the even-odd rule, so overlapping figures leave holes; Winding fills where
// the winding number is nonzero.
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
// The order of operands matters for the last two: Exclude keeps the current area without the new
// one, Complement keeps the new area without the current one.
enum CombineMode {
  CombineModeReplace = 0,
  CombineModeIntersect = 1,
  CombineModeUnion = 2,
  CombineModeXor = 3,
  CombineModeExclude = 4,
  CombineModeComplement = 5,
};
enum WrapMode { WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3, WrapModeClamp = 4 };
enum LinearGradientMode {
  LinearGradientModeHorizontal = 0,
  LinearGradientModeVertical = 1,
  LinearGradientModeForwardDiagonal = 2,
  LinearGradientModeBackwardDiagonal = 3,
};
enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4, DashStyleCustom = 5 };
enum DashCap { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
// The anchor caps begin at 0x10, which keeps them apart from the plain caps 0 to 3.
enum LineCap {
  LineCapFlat = 0,
  LineCapSquare = 1,
  LineCapRound = 2,
  LineCapTriangle = 3,
  LineCapNoAnchor = 0x10,
  LineCapSquareAnchor = 0x11,
  LineCapRoundAnchor = 0x12,
  LineCapDiamondAnchor = 0x13,
  LineCapArrowAnchor = 0x14,
};
enum PenAlignment { PenAlignmentCenter = 0, PenAlignmentInset = 1 };
enum BrushType { BrushTypeSolidColor = 0, BrushTypeHatchFill = 1, BrushTypeTextureFill = 2, BrushTypePathGradient = 3, BrushTypeLinearGradient = 4 };
// Bold, italic, underline and strikeout are separate bits; BoldItalic is simply 1 | 2 = 3.
enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3, FontStyleUnderline = 4, FontStyleStrikeout = 8 };
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
enum StringTrimming {
  StringTrimmingNone = 0,
  StringTrimmingCharacter = 1,
  StringTrimmingWord = 2,
  StringTrimmingEllipsisCharacter = 3,
  StringTrimmingEllipsisWord = 4,
  StringTrimmingEllipsisPath = 5,
};
// These are bit flags that are combined with |, so test them with & and never with ==.
enum StringFormatFlags {
  StringFormatFlagsDirectionRightToLeft = 0x0001,
  StringFormatFlagsDirectionVertical = 0x0002,
  StringFormatFlagsNoFitBlackBox = 0x0004,
  StringFormatFlagsDisplayFormatControl = 0x0020,
  StringFormatFlagsNoFontFallback = 0x0400,
  StringFormatFlagsMeasureTrailingSpaces = 0x0800,
  StringFormatFlagsNoWrap = 0x1000,
  StringFormatFlagsLineLimit = 0x2000,
  StringFormatFlagsNoClip = 0x4000,
};
// The low two bits count clockwise quarter turns and adding 4 mirrors horizontally after the turn.
// These eight values cover every orientation, which is why the remaining names are aliases:
// mirroring vertically equals a half turn plus a horizontal mirror, and a half turn with both
// mirrors cancels out. A switch can't list an alias beside its twin, since the case values would
// be duplicates.
enum RotateFlipType {
  RotateNoneFlipNone = 0,
  Rotate90FlipNone = 1,
  Rotate180FlipNone = 2,
  Rotate270FlipNone = 3,
  RotateNoneFlipX = 4,
  Rotate90FlipX = 5,
  Rotate180FlipX = 6,
  Rotate270FlipX = 7,
  RotateNoneFlipY = Rotate180FlipX,
  Rotate180FlipXY = RotateNoneFlipNone,
};

struct SizeF;
struct PointF;

struct Size {
  INT Width = 0, Height = 0;
  Size() = default;
  Size(INT w, INT h) : Width(w), Height(h) {}
  bool Equals(const Size& o) const { return Width == o.Width && Height == o.Height; }
  // Empty means that both sides are zero; a size of 0 by 5 is not empty here, while a rectangle of
  // that size has no area for IsEmptyArea.
  bool Empty() const { return Width == 0 && Height == 0; }
};

struct SizeF {
  REAL Width = 0, Height = 0;
  SizeF() = default;
  SizeF(REAL w, REAL h) : Width(w), Height(h) {}
  bool Equals(const SizeF& o) const { return Width == o.Width && Height == o.Height; }
  bool Empty() const { return Width == 0 && Height == 0; }
};

struct Point {
  INT X = 0, Y = 0;
  Point() = default;
  Point(INT x, INT y) : X(x), Y(y) {}
  Point operator+(const Point& o) const { return Point(X + o.X, Y + o.Y); }
  Point operator-(const Point& o) const { return Point(X - o.X, Y - o.Y); }
  bool Equals(const Point& o) const { return X == o.X && Y == o.Y; }
};

struct PointF {
  REAL X = 0, Y = 0;
  PointF() = default;
  PointF(REAL x, REAL y) : X(x), Y(y) {}
  // Implicit on purpose of mixing whole and fractional points in one call. A float holds whole
  // numbers exactly up to 2^24; larger coordinates may be rounded.
  PointF(const Point& p) : X(static_cast<REAL>(p.X)), Y(static_cast<REAL>(p.Y)) {}
  PointF operator+(const PointF& o) const { return PointF(X + o.X, Y + o.Y); }
  PointF operator-(const PointF& o) const { return PointF(X - o.X, Y - o.Y); }
  bool Equals(const PointF& o) const { return X == o.X && Y == o.Y; }
};

// A rectangle with exclusive right and bottom edges. Nothing normalises it: Width and Height may
// be zero or negative, and IsEmptyArea is the test for that.
struct Rect {
  INT X = 0, Y = 0, Width = 0, Height = 0;
  Rect() = default;
  Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
  Rect(const Point& p, const Size& s) : X(p.X), Y(p.Y), Width(s.Width), Height(s.Height) {}
  // Allocates with new, so the caller has to delete the result.
  Rect* Clone() const { return new Rect(*this); }
  INT GetLeft() const { return X; }
  INT GetTop() const { return Y; }
  INT GetRight() const { return X + Width; }
  INT GetBottom() const { return Y + Height; }
  void GetLocation(Point* p) const { p->X = X; p->Y = Y; }
  void GetSize(Size* s) const { s->Width = Width; s->Height = Height; }
  void GetBounds(Rect* r) const { *r = *this; }
  bool IsEmptyArea() const { return Width <= 0 || Height <= 0; }
  bool Equals(const Rect& o) const { return X == o.X && Y == o.Y && Width == o.Width && Height == o.Height; }
  // Half-open on both axes: a rectangle at (0, 0) of size 10 by 10 contains (9, 9) but not (10,
  // 10). Neighbours that share an edge therefore never both contain a point.
  bool Contains(INT x, INT y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
  bool Contains(const Point& p) const { return Contains(p.X, p.Y); }
  // Compares edges, so a rectangle contains itself and may touch the outer border.
  bool Contains(const Rect& r) const {
    return X <= r.X && r.GetRight() <= GetRight() && Y <= r.Y && r.GetBottom() <= GetBottom();
  }
  // Moves every side outwards, which is why the size grows by twice the amount: (10, 10, 20, 20)
  // inflated by 5 and 5 becomes (5, 5, 30, 30). Negative amounts shrink it and can make the size
  // negative.
  void Inflate(INT dx, INT dy) { X -= dx; Y -= dy; Width += 2 * dx; Height += 2 * dy; }
  void Inflate(const Point& p) { Inflate(p.X, p.Y); }
  void Offset(INT dx, INT dy) { X += dx; Y += dy; }
  void Offset(const Point& p) { Offset(p.X, p.Y); }
  bool Intersect(const Rect& r) { return Intersect(*this, *this, r); }
  // All edges are read into locals before c is written, so c may be the same object as a or b; the
  // member version and the Graphics constructor depend on this. Without an overlap it returns
  // false and c still receives the difference: x ranges 0 to 10 and 20 to 25 give X = 20 and Width
  // = -10. Check the return value before using c.
  static bool Intersect(Rect& c, const Rect& a, const Rect& b) {
    INT r = std::min(a.GetRight(), b.GetRight()), btm = std::min(a.GetBottom(), b.GetBottom());
    INT l = std::max(a.X, b.X), t = std::max(a.Y, b.Y);
    c = Rect(l, t, r - l, btm - t);
    return !c.IsEmptyArea();
  }
  // Strict comparisons: rectangles that only share an edge do not intersect.
  bool IntersectsWith(const Rect& r) const {
    return GetLeft() < r.GetRight() && GetTop() < r.GetBottom() && GetRight() > r.GetLeft() && GetBottom() > r.GetTop();
  }
  // Computes the bounding box of both, including any gap between them. An empty rectangle still
  // counts by its position: (10, 10, 5, 5) with a default Rect gives (0, 0, 15, 15). As in
  // Intersect, c may alias an input.
  static bool Union(Rect& c, const Rect& a, const Rect& b) {
    INT r = std::max(a.GetRight(), b.GetRight()), btm = std::max(a.GetBottom(), b.GetBottom());
    INT l = std::min(a.X, b.X), t = std::min(a.Y, b.Y);
    c = Rect(l, t, r - l, btm - t);
    return !c.IsEmptyArea();
  }
};

// The fractional twin of Rect with the same half-open edges and the same lack of normalising.
// Equals compares floats exactly, so values that went through different arithmetic may differ in
// the last bit.
struct RectF {
  REAL X = 0, Y = 0, Width = 0, Height = 0;
  RectF() = default;
  RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
  RectF(const PointF& p, const SizeF& s) : X(p.X), Y(p.Y), Width(s.Width), Height(s.Height) {}
  // The implicit conversion lets the whole-number overloads of Graphics forward to their RectF
  // versions.
  RectF(const Rect& r)
      : X(static_cast<REAL>(r.X)), Y(static_cast<REAL>(r.Y)), Width(static_cast<REAL>(r.Width)),
        Height(static_cast<REAL>(r.Height)) {}
  RectF* Clone() const { return new RectF(*this); }
  REAL GetLeft() const { return X; }
  REAL GetTop() const { return Y; }
  REAL GetRight() const { return X + Width; }
  REAL GetBottom() const { return Y + Height; }
  void GetLocation(PointF* p) const { p->X = X; p->Y = Y; }
  void GetSize(SizeF* s) const { s->Width = Width; s->Height = Height; }
  void GetBounds(RectF* r) const { *r = *this; }
  bool IsEmptyArea() const { return Width <= 0 || Height <= 0; }
  bool Equals(const RectF& o) const { return X == o.X && Y == o.Y && Width == o.Width && Height == o.Height; }
  bool Contains(REAL x, REAL y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
  bool Contains(const PointF& p) const { return Contains(p.X, p.Y); }
  void Inflate(REAL dx, REAL dy) { X -= dx; Y -= dy; Width += 2 * dx; Height += 2 * dy; }
  void Offset(REAL dx, REAL dy) { X += dx; Y += dy; }
  void Offset(const PointF& p) { Offset(p.X, p.Y); }
  bool Intersect(const RectF& r) { return Intersect(*this, *this, r); }
  static bool Intersect(RectF& c, const RectF& a, const RectF& b) {
    REAL r = std::min(a.GetRight(), b.GetRight()), btm = std::min(a.GetBottom(), b.GetBottom());
    REAL l = std::max(a.X, b.X), t = std::max(a.Y, b.Y);
    c = RectF(l, t, r - l, btm - t);
    return !c.IsEmptyArea();
  }
  static bool Union(RectF& c, const RectF& a, const RectF& b) {
    REAL r = std::max(a.GetRight(), b.GetRight()), btm = std::max(a.GetBottom(), b.GetBottom());
    REAL l = std::min(a.X, b.X), t = std::min(a.Y, b.Y);
    c = RectF(l, t, r - l, btm - t);
    return !c.IsEmptyArea();
  }
};

// A 32-bit ARGB colour: alpha << 24 | red << 16 | green << 8 | blue (bytes B, G, R, A in memory).
class Color {
 public:
  // Plain ARGB numbers, which convert to Color through the ARGB constructor. Transparent is white
  // with alpha 0, and Green is the half-bright 0x008000, not full green.
  enum : ARGB {
    AlphaShift = 24, RedShift = 16, GreenShift = 8, BlueShift = 0,
    Black = 0xFF000000, White = 0xFFFFFFFF, Transparent = 0x00FFFFFF, Red = 0xFFFF0000, Green = 0xFF008000,
    Blue = 0xFF0000FF, Gray = 0xFF808080, DarkGray = 0xFFA9A9A9, LightGray = 0xFFD3D3D3, Yellow = 0xFFFFFF00,
  };
  // A default colour is opaque black, not transparent.
  Color() : argb_(Black) {}
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  // Takes alpha from the top byte: 0x00FF0000 is an invisible red, and opaque red needs
  // 0xFFFF0000. The three-byte constructor fills in alpha 255 itself.
  Color(ARGB argb) : argb_(argb) {}
  BYTE GetA() const { return static_cast<BYTE>(argb_ >> 24); }
  BYTE GetR() const { return static_cast<BYTE>(argb_ >> 16); }
  BYTE GetG() const { return static_cast<BYTE>(argb_ >> 8); }
  BYTE GetB() const { return static_cast<BYTE>(argb_); }
  BYTE GetAlpha() const { return GetA(); }
  BYTE GetRed() const { return GetR(); }
  BYTE GetGreen() const { return GetG(); }
  BYTE GetBlue() const { return GetB(); }
  ARGB GetValue() const { return argb_; }
  void SetValue(ARGB argb) { argb_ = argb; }
  // A COLORREF keeps red in its lowest byte and has no alpha, so red and blue change places and
  // alpha becomes 255: 0x000000FF turns into 0xFFFF0000.
  void SetFromCOLORREF(COLORREF c) { argb_ = MakeARGB(255, c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
  // Alpha is dropped, so a round trip through COLORREF comes back opaque.
  COLORREF ToCOLORREF() const { return GetR() | (GetG() << 8) | (GetB() << 16); }
  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    // The casts come before the shifts because a BYTE is promoted to signed int, where 255 << 24
    // would not fit.
    return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
  }

 private:
  ARGB argb_;
};

// Describes a locked block of pixels: Scan0 points to the first row and Stride is the distance in
// bytes from one row to the next, which can be more than the pixels of a row need.
struct BitmapData {
  UINT Width = 0;
  UINT Height = 0;
  INT Stride = 0;
  // The type is written with its namespace because the member of the same name hides it inside the
  // struct.
  Gdiplus::PixelFormat PixelFormat = 0;
  void* Scan0 = nullptr;
  UINT_PTR Reserved = 0;
};

// Class and format identifiers of the codecs.
struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};
  // Comparing raw memory works because the fields, 4 + 2 + 2 + 8 bytes, fill the 16 bytes without
  // padding.
  bool operator==(const GUID& o) const { return std::memcmp(this, &o, sizeof(GUID)) == 0; }
  bool operator!=(const GUID& o) const { return !(*this == o); }
};
using CLSID = GUID;

}  // namespace Gdiplus
