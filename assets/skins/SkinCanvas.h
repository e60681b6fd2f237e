// A bitmap with the drawing helpers every skin picture is made of: rounded plates, gradients,
// rings and labels, all anti-aliased through the graphics layer.
#pragma once
#include <memory>
#include <string>

#include "platform/gdiplus/Gdiplus.h"

namespace assets::skins {

using Gdiplus::Color;
using Gdiplus::RectF;

// Rounded rectangle outline; a radius of 0 gives a plain rectangle.
void AddRoundRect(Gdiplus::GraphicsPath& path, const RectF& r, float radius);

enum class TextAlign { Near, Center, Far };

class SkinCanvas {
 public:
  SkinCanvas(int width, int height);
  SkinCanvas(const SkinCanvas&) = delete;
  SkinCanvas& operator=(const SkinCanvas&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  RectF Bounds() const { return RectF(0, 0, static_cast<float>(width_), static_cast<float>(height_)); }
  Gdiplus::Bitmap& Bitmap() { return *bitmap_; }
  Gdiplus::Graphics& G() { return *graphics_; }

  void Clear(Color c);
  void FillRect(const RectF& r, Color c);
  void FillRound(const RectF& r, float radius, Color c);
  // Vertical gradient from top to bottom colour inside a rounded rectangle.
  void GradientRound(const RectF& r, float radius, Color top, Color bottom);
  void GradientRect(const RectF& r, Color top, Color bottom) { GradientRound(r, 0, top, bottom); }
  void HorizontalGradient(const RectF& r, Color left, Color right);
  // A one-pixel (or wider) outline whose stroke lies inside r.
  void FrameRound(const RectF& r, float radius, Color c, float width = 1.0f);
  void FillEllipse(const RectF& r, Color c);
  void GradientEllipse(const RectF& r, Color top, Color bottom);
  void Ring(const RectF& r, Color c, float width);
  void Line(float x1, float y1, float x2, float y2, Color c, float width, bool roundCaps = true);
  void Polyline(const Gdiplus::PointF* points, int count, Color c, float width, bool closed = false);
  void FillPolygon(const Gdiplus::PointF* points, int count, Color c);
  void Arc(const RectF& r, float start, float sweep, Color c, float width);
  void Curve(const Gdiplus::PointF* points, int count, Color c, float width);
  // Text of a pixel size in a box; family "微软雅黑" (sans) unless serif is asked for.
  void Text(const std::wstring& text, const RectF& box, float px, Color c, bool bold = false,
            TextAlign align = TextAlign::Center, bool serif = false);
  // The text's advance width at that size.
  float TextWidth(const std::wstring& text, float px, bool bold = false);
  // Drop shadow: a soft darker copy of a rounded rectangle, offset downwards.
  void SoftShadow(const RectF& r, float radius, int spread, BYTE alpha);

 private:
  int width_, height_;
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
  std::unique_ptr<Gdiplus::Graphics> graphics_;
};

}  // namespace assets::skins
