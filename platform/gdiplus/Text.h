// Fonts and string formats. Text is laid out by pango with fontconfig fonts; the Windows family
// names the program asks for are mapped to installed Chinese-capable fonts (FontConfig.cpp).
#pragma once
#include <string>
#include "platform/gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class Graphics;

class FontFamily {
 public:
  // Gives a nameless family with status Ok, ready to be filled by Font::GetFamily.
  FontFamily() = default;
  explicit FontFamily(const WCHAR* name, const void* fontCollection = nullptr);
  // The caller owns the copy, which keeps the name and the status.
  FontFamily* Clone() const { return new FontFamily(*this); }
  Status GetFamilyName(WCHAR name[32], WCHAR language = 0) const;
  Status GetLastStatus() const { return status_; }
  BOOL IsAvailable() const { return status_ == Ok; }
  const std::wstring& Name() const { return name_; }
  static const FontFamily* GenericSansSerif();
  static const FontFamily* GenericSerif();

 private:
  std::wstring name_;
  // Set to InvalidParameter by the naming constructor on a null or empty name, and otherwise Ok.
  Status status_ = Ok;
};

// Records what was asked for without looking up a font, which is why its status and availability
// are constant. A null family name or pointer is stored as an empty name.
class Font {
 public:
  // emSize in the unit (points are 96 / 72 pixels); the program states pixels.
  Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
       const void* fontCollection = nullptr);
  Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
  Font* Clone() const { return new Font(*this); }
  Status GetLastStatus() const { return Ok; }
  BOOL IsAvailable() const { return TRUE; }
  REAL GetSize() const { return size_; }
  INT GetStyle() const { return style_; }
  Unit GetUnit() const { return unit_; }
  Status GetFamily(FontFamily* family) const;
  // Line spacing in pixels.
  REAL GetHeight(const Graphics* g) const;
  REAL GetHeight(REAL dpi) const;

  const std::wstring& FamilyName() const { return family_; }
  // Converts size_ from unit_ to pixels; GetSize returns the number as it was given.
  double PixelSize() const;

 private:
  // Held as text, so the font does not depend on the lifetime of the FontFamily it was made from.
  std::wstring family_;
  REAL size_;
  INT style_;
  Unit unit_;
};

// Carries layout options only: the setters store their value unchecked and return Ok. The shared
// generic formats are const, so code that needs a variation has to Clone one, change the copy and
// delete it later.
class StringFormat {
 public:
  // The language argument is accepted but not stored.
  explicit StringFormat(INT formatFlags = 0, WORD language = 0) : flags_(formatFlags) {}
  StringFormat* Clone() const { return new StringFormat(*this); }
  static const StringFormat* GenericDefault();
  static const StringFormat* GenericTypographic();
  Status GetLastStatus() const { return Ok; }
  Status SetFormatFlags(INT flags) { flags_ = flags; return Ok; }
  INT GetFormatFlags() const { return flags_; }
  Status SetAlignment(StringAlignment a) { align_ = a; return Ok; }
  StringAlignment GetAlignment() const { return align_; }
  Status SetLineAlignment(StringAlignment a) { lineAlign_ = a; return Ok; }
  StringAlignment GetLineAlignment() const { return lineAlign_; }
  Status SetTrimming(StringTrimming t) { trimming_ = t; return Ok; }
  StringTrimming GetTrimming() const { return trimming_; }

 private:
  INT flags_;
  // A new format starts with near alignment both ways, whichever flags were passed.
  StringAlignment align_ = StringAlignmentNear;
  StringAlignment lineAlign_ = StringAlignmentNear;
  StringTrimming trimming_ = StringTrimmingCharacter;
};

}  // namespace Gdiplus
