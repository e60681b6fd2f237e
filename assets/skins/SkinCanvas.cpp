/*
 * Draws shapes, strokes, gradients and text into an ARGB bitmap that the canvas owns, through one
 * GDI+ Graphics bound to it. The drawing helpers build their brush, pen or path on the stack, draw
 * at once and drop it, so later calls paint over earlier ones. What lasts between calls is the
 * pixels and any state a caller sets through G(), such as a clip. Rounded shapes share one path
 * builder, and the shadow is stacked rounded fills. GDI+ must be started before a canvas is
 * constructed.
 */
#include "assets/skins/SkinCanvas.h"

#include <algorithm>

namespace assets::skins {

using namespace Gdiplus;

void AddRoundRect(GraphicsPath& path, const RectF& r, float radius) {
  // The corner circle's diameter is capped by the shorter side so opposite arcs cannot overlap:
  // radius 20 on a 100x24 box gives min(40, 100, 24) = 24, a pill.
  const float d = std::min({radius * 2, r.Width, r.Height});
  // Also catches zero and negative radii or sizes, for which no arc could be built.
  if (d <= 0.5f) {
    path.AddRectangle(r);
    return;
  }
  path.StartFigure();
  // Angles run clockwise in degrees from the positive x axis. GDI+ joins each arc to the previous
  // one with a straight line, so this clockwise order yields the edges, and CloseFigure adds the
  // left one.
  path.AddArc(r.X, r.Y, d, d, 180, 90);
  path.AddArc(r.X + r.Width - d, r.Y, d, d, 270, 90);
  path.AddArc(r.X + r.Width - d, r.Y + r.Height - d, d, d, 0, 90);
  path.AddArc(r.X, r.Y + r.Height - d, d, d, 90, 90);
  path.CloseFigure();
}

// The Graphics draws into the bitmap, so the bitmap is made first. The member order in the class
// also destroys the Graphics before it.
SkinCanvas::SkinCanvas(int width, int height)
    : width_(width), height_(height), bitmap_(std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB)) {
  graphics_ = std::make_unique<Graphics>(bitmap_.get());
  graphics_->SetSmoothingMode(SmoothingModeAntiAlias);
  // Greyscale smoothing suits transparent pixels; ClearType's coloured fringes need a known
  // background.
  graphics_->SetTextRenderingHint(TextRenderingHintAntiAlias);
  // Puts whole coordinates on pixel edges, so a fill from 0 to 10 covers exactly pixels 0 to 9.
  graphics_->SetPixelOffsetMode(PixelOffsetModeHalf);
}

void SkinCanvas::Clear(Color c) { graphics_->Clear(c); }

void SkinCanvas::FillRect(const RectF& r, Color c) {
  SolidBrush b(c);
  graphics_->FillRectangle(&b, r);
}

void SkinCanvas::FillRound(const RectF& r, float radius, Color c) {
  GraphicsPath p;
  AddRoundRect(p, r, radius);
  SolidBrush b(c);
  graphics_->FillPath(&b, &p);
}

// Both brush points share x = 0, so colour changes only with y. For Y = 10 and Height = 20 the
// brush runs from 9.5 to 30.5.
void SkinCanvas::GradientRound(const RectF& r, float radius, Color top, Color bottom) {
  GraphicsPath p;
  AddRoundRect(p, r, radius);
  // The brush spans one pixel more than the shape so its tiling never wraps onto the last row.
  LinearGradientBrush b(PointF(0, r.Y - 0.5f), PointF(0, r.Y + r.Height + 0.5f), top, bottom);
  graphics_->FillPath(&b, &p);
}

void SkinCanvas::HorizontalGradient(const RectF& r, Color left, Color right) {
  LinearGradientBrush b(PointF(r.X - 0.5f, 0), PointF(r.X + r.Width + 0.5f, 0), left, right);
  graphics_->FillRectangle(&b, r);
}

// A pen stroke is centred on its path, so the path is inset by half the width: a 100x30 box with
// width 2 gets a 98x28 path at (1, 1). The radius shrinks by the same half, so the stroke's outer
// edge keeps the requested radius.
void SkinCanvas::FrameRound(const RectF& r, float radius, Color c, float width) {
  const float h = width / 2;
  GraphicsPath p;
  AddRoundRect(p, RectF(r.X + h, r.Y + h, r.Width - width, r.Height - width), std::max(0.0f, radius - h));
  Pen pen(c, width);
  graphics_->DrawPath(&pen, &p);
}

void SkinCanvas::FillEllipse(const RectF& r, Color c) {
  SolidBrush b(c);
  graphics_->FillEllipse(&b, r);
}

void SkinCanvas::GradientEllipse(const RectF& r, Color top, Color bottom) {
  LinearGradientBrush b(PointF(0, r.Y - 0.5f), PointF(0, r.Y + r.Height + 0.5f), top, bottom);
  graphics_->FillEllipse(&b, r);
}

void SkinCanvas::Ring(const RectF& r, Color c, float width) {
  const float h = width / 2;
  Pen pen(c, width);
  graphics_->DrawEllipse(&pen, RectF(r.X + h, r.Y + h, r.Width - width, r.Height - width));
}

void SkinCanvas::Line(float x1, float y1, float x2, float y2, Color c, float width, bool roundCaps) {
  Pen pen(c, width);
  if (roundCaps) pen.SetLineCap(LineCapRound, LineCapRound, DashCapRound);
  graphics_->DrawLine(&pen, x1, y1, x2, y2);
}

void SkinCanvas::Polyline(const PointF* points, int count, Color c, float width, bool closed) {
  Pen pen(c, width);
  pen.SetLineCap(LineCapRound, LineCapRound, DashCapRound);
  pen.SetLineJoin(LineJoinRound);
  if (closed) {
    graphics_->DrawPolygon(&pen, points, count);
  } else {
    graphics_->DrawLines(&pen, points, count);
  }
}

void SkinCanvas::FillPolygon(const PointF* points, int count, Color c) {
  SolidBrush b(c);
  graphics_->FillPolygon(&b, points, count);
}

// Unlike Ring, this does not inset: the stroke reaches width / 2 outside r, and the round caps
// extend past both ends.
void SkinCanvas::Arc(const RectF& r, float start, float sweep, Color c, float width) {
  Pen pen(c, width);
  pen.SetLineCap(LineCapRound, LineCapRound, DashCapRound);
  graphics_->DrawArc(&pen, r.X, r.Y, r.Width, r.Height, start, sweep);
}

void SkinCanvas::Curve(const PointF* points, int count, Color c, float width) {
  Pen pen(c, width);
  pen.SetLineCap(LineCapRound, LineCapRound, DashCapRound);
  pen.SetLineJoin(LineJoinRound);
  graphics_->DrawCurve(&pen, points, count);
}

namespace {

const wchar_t* Family(bool serif) { return serif ? L"宋体" : L"微软雅黑"; }

}  // namespace

void SkinCanvas::Text(const std::wstring& text, const RectF& box, float px, Color c, bool bold, TextAlign align,
                      bool serif) {
  // UnitPixel keeps the size in pixels whatever the bitmap's resolution.
  Font font(Family(serif), px, bold ? FontStyleBold : FontStyleRegular, UnitPixel);
  StringFormat format;
  format.SetAlignment(align == TextAlign::Center ? StringAlignmentCenter
                      : align == TextAlign::Far  ? StringAlignmentFar
                                                 : StringAlignmentNear);
  format.SetLineAlignment(StringAlignmentCenter);
  SolidBrush b(c);
  graphics_->DrawString(text.c_str(), static_cast<INT>(text.size()), &font, box, &format, &b);
}

// Measures without a wrapping width, and in the sans face only, so the result does not apply to
// text drawn with serif set.
float SkinCanvas::TextWidth(const std::wstring& text, float px, bool bold) {
  Font font(Family(false), px, bold ? FontStyleBold : FontStyleRegular, UnitPixel);
  RectF box;
  graphics_->MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, PointF(0, 0), &box);
  return box.Width;
}

// Layers go from largest to smallest, so they overlap most in the middle and fade outwards. Alpha
// 60 with spread 4 gives 60 / 5 = 12 per layer, about 45 where the four overlap. A spread of 0
// paints nothing, and an alpha below spread + 1 divides down to 0.
void SkinCanvas::SoftShadow(const RectF& r, float radius, int spread, BYTE alpha) {
  // Stacked translucent outlines give a cheap blur that stays deterministic.
  for (int i = spread; i >= 1; --i) {
    const BYTE a = static_cast<BYTE>(alpha / (spread + 1));
    FillRound(RectF(r.X - i * 0.5f, r.Y - i * 0.5f + 1, r.Width + i, r.Height + i), radius + i * 0.5f,
              Color(a, 40, 60, 90));
  }
}

}  // namespace assets::skins
