/*
 * Implements fonts, families and string formats as small value objects. A font holds the requested
 * name, size and unit rather than a loaded face; its size is converted to pixels on demand, and
 * its height comes from measuring a sample through the text layout. The generic objects are
 * statics built on first use, so callers must not delete them.
 */
#include "platform/gdiplus/Text.h"

#include <algorithm>
#include <cwchar>

#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/TextLayout.h"

namespace Gdiplus {

FontFamily::FontFamily(const WCHAR* name, const void*) {
  if (name == nullptr || *name == 0) {
    status_ = InvalidParameter;
    return;
  }
  name_ = name;
}

Status FontFamily::GetFamilyName(WCHAR name[32], WCHAR) const {
  if (name == nullptr) return InvalidParameter;
  // Leaves room for the terminator: a longer name is cut to 31 characters.
  const size_t n = std::min<size_t>(name_.size(), 31);
  std::wmemcpy(name, name_.data(), n);
  name[n] = 0;
  return Ok;
}

const FontFamily* FontFamily::GenericSansSerif() {
  static const FontFamily f(L"Microsoft Sans Serif");
  return &f;
}

const FontFamily* FontFamily::GenericSerif() {
  static const FontFamily f(L"宋体");
  return &f;
}

Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const void*)
    : family_(familyName ? familyName : L""), size_(emSize), style_(style), unit_(unit) {}

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : family_(family ? family->Name() : L""), size_(emSize), style_(style), unit_(unit) {}

Status Font::GetFamily(FontFamily* family) const {
  if (family == nullptr) return InvalidParameter;
  *family = FontFamily(family_.c_str());
  return Ok;
}

// Assumes 96 pixels per inch, so 12 points give 12 * 96 / 72 = 16 pixels. Units not listed count
// as pixels already.
double Font::PixelSize() const {
  switch (unit_) {
    case UnitPoint: return size_ * 96.0 / 72.0;
    case UnitInch: return size_ * 96.0;
    case UnitMillimeter: return size_ * 96.0 / 25.4;
    case UnitDocument: return size_ * 96.0 / 300.0;
    default: return size_;
  }
}

// The argument is not used. A failed measurement yields 0.
REAL Font::GetHeight(REAL) const {
  text::Request r;
  r.text = L"Xg";
  r.font = this;
  r.fromPoint = true;
  text::Placed p;
  return text::Measure(r, &p) ? static_cast<REAL>(p.height) : 0.0f;
}

REAL Font::GetHeight(const Graphics*) const { return GetHeight(96.0f); }

const StringFormat* StringFormat::GenericDefault() {
  static const StringFormat f;
  return &f;
}

const StringFormat* StringFormat::GenericTypographic() {
  static const StringFormat f(StringFormatFlagsNoClip | StringFormatFlagsNoFitBlackBox);
  return &f;
}

}  // namespace Gdiplus
