// Pens: a colour or brush, a width in world units, dash style, joins and caps.
#pragma once
#include <memory>
#include <vector>
#include "platform/gdiplus/Brush.h"

namespace Gdiplus {

// Copies of a pen share one brush through brush_. The setters put a new brush in place and never
// alter the shared one, so recolouring a copy leaves the other pens as they were. Most setters
// store their value unchecked and return Ok.
class Pen {
 public:
  explicit Pen(const Color& color, REAL width = 1.0f) : brush_(std::make_shared<SolidBrush>(color)), width_(width) {}
  // The brush is cloned, so the caller keeps ownership of its own. A null brush falls back to a
  // solid brush of the default Color.
  explicit Pen(const Brush* brush, REAL width = 1.0f)
      : brush_(brush ? std::shared_ptr<Brush>(brush->Clone()) : std::make_shared<SolidBrush>(Color())), width_(width) {}
  // The caller owns the returned pen.
  Pen* Clone() const { return new Pen(*this); }
  Status GetLastStatus() const { return Ok; }

  Status SetWidth(REAL width) { width_ = width; return Ok; }
  REAL GetWidth() const { return width_; }
  Status SetColor(const Color& color) { brush_ = std::make_shared<SolidBrush>(color); return Ok; }
  Status GetColor(Color* color) const {
    // The type check is what makes the downcast below valid; a pen with any other brush has no
    // single colour to report.
    if (color == nullptr || brush_->GetType() != BrushTypeSolidColor) return InvalidParameter;
    return static_cast<const SolidBrush*>(brush_.get())->GetColor(color);
  }
  Status SetBrush(const Brush* brush) {
    if (brush == nullptr) return InvalidParameter;
    // The clone is made before reset lets go of the old brush, so passing this pen's own
    // GetBrush() result works.
    brush_.reset(brush->Clone());
    return Ok;
  }
  // The pointer is borrowed: SetColor or SetBrush can end its life, as can destroying the pen.
  const Brush* GetBrush() const { return brush_.get(); }
  // Choosing DashStyleCustom before a pattern has been set makes DashLengths return an empty list,
  // as for a solid pen.
  Status SetDashStyle(DashStyle style) { dashStyle_ = style; return Ok; }
  DashStyle GetDashStyle() const { return dashStyle_; }
  // Dash and gap lengths in multiples of the pen width.
  Status SetDashPattern(const REAL* pattern, INT count) {
    if (pattern == nullptr || count <= 0) return InvalidParameter;
    dashPattern_.assign(pattern, pattern + count);
    // Setting a pattern also switches the style. The pattern stays stored when another style is
    // chosen later, and applies again once DashStyleCustom is set.
    dashStyle_ = DashStyleCustom;
    return Ok;
  }
  Status SetDashOffset(REAL offset) { dashOffset_ = offset; return Ok; }
  REAL GetDashOffset() const { return dashOffset_; }
  Status SetDashCap(DashCap cap) { dashCap_ = cap; return Ok; }
  Status SetLineJoin(LineJoin join) { lineJoin_ = join; return Ok; }
  LineJoin GetLineJoin() const { return lineJoin_; }
  Status SetMiterLimit(REAL limit) { miterLimit_ = limit; return Ok; }
  REAL GetMiterLimit() const { return miterLimit_; }
  Status SetStartCap(LineCap cap) { startCap_ = cap; return Ok; }
  Status SetEndCap(LineCap cap) { endCap_ = cap; return Ok; }
  Status SetLineCap(LineCap start, LineCap end, DashCap dash) {
    startCap_ = start;
    endCap_ = end;
    dashCap_ = dash;
    return Ok;
  }
  LineCap GetStartCap() const { return startCap_; }
  LineCap GetEndCap() const { return endCap_; }
  Status SetAlignment(PenAlignment alignment) { alignment_ = alignment; return Ok; }
  PenAlignment GetAlignment() const { return alignment_; }

  // The dash lengths in multiples of the width (empty for a solid pen).
  std::vector<REAL> DashLengths() const;

 private:
  std::shared_ptr<Brush> brush_;
  REAL width_;
  DashStyle dashStyle_ = DashStyleSolid;
  std::vector<REAL> dashPattern_;
  REAL dashOffset_ = 0;
  DashCap dashCap_ = DashCapFlat;
  LineJoin lineJoin_ = LineJoinMiter;
  REAL miterLimit_ = 10.0f;
  LineCap startCap_ = LineCapFlat, endCap_ = LineCapFlat;
  PenAlignment alignment_ = PenAlignmentCenter;
};

inline std::vector<REAL> Pen::DashLengths() const {
  // Entries alternate dash and gap, starting with a dash. At width 2, {3, 1, 1, 1} means a dash of
  // 6, a gap of 2, a dot of 2 and a gap of 2.
  switch (dashStyle_) {
    case DashStyleDash: return {3, 1};
    case DashStyleDot: return {1, 1};
    case DashStyleDashDot: return {3, 1, 1, 1};
    case DashStyleDashDotDot: return {3, 1, 1, 1, 1, 1};
    case DashStyleCustom: return dashPattern_;
    default: return {};
  }
}

}  // namespace Gdiplus
