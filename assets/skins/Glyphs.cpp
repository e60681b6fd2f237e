/*
 * Draws each icon as a few strokes and fills on a 24 x 24 grid that a graphics transform fits into
 * the caller's box. DrawGlyph saves the graphics state, sets the transform, picks the shapes in
 * one switch and restores the state at the end. Pen24 bundles canvas, colour and stroke width, so
 * that the cases can list bare coordinates; a second, thinner pen serves for inner detail.
 * EyeShape is the common base of several make-up icons. Shapes are painted in the order written,
 * so later ones cover earlier ones.
 */
#include "assets/skins/Glyphs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assets::skins {

using Gdiplus::PointF;

namespace {

// A faint copy of a glyph colour for fills behind strokes.
Color Faint(const Color& c) { return Color(static_cast<BYTE>(c.GetA() * 0.35), c.GetR(), c.GetG(), c.GetB()); }

// Draws in design units on the canvas whose transform maps the 24 x 24 grid into the box.
struct Pen24 {
  // Held by reference, so a Pen24 must not outlive the canvas it draws on.
  SkinCanvas& c;
  Color col;
  // Stroke width in grid units, so it scales with the icon: 2 units in an 18 pixel box come out
  // 1.5 pixels wide.
  float w;

  void L(float x1, float y1, float x2, float y2) const { c.Line(x1, y1, x2, y2, col, w); }
  // The points are copied into a vector because the canvas takes a pointer and a count. Fill and
  // Curve do the same.
  void P(std::initializer_list<PointF> pts, bool closed = false) const {
    std::vector<PointF> v(pts);
    c.Polyline(v.data(), static_cast<int>(v.size()), col, w, closed);
  }
  void Fill(std::initializer_list<PointF> pts) const {
    std::vector<PointF> v(pts);
    c.FillPolygon(v.data(), static_cast<int>(v.size()), col);
  }
  void Curve(std::initializer_list<PointF> pts) const {
    std::vector<PointF> v(pts);
    c.Curve(v.data(), static_cast<int>(v.size()), col, w);
  }
  // The box handed on is half a stroke larger than the radius on every side: centre 10, radius 6
  // and width 2 give a box at 3 with side 14. Arc does not add this margin, so equal radii lead to
  // different boxes in the two methods.
  void Ring(float cx, float cy, float r) const {
    c.Ring(RectF(cx - r - w / 2, cy - r - w / 2, 2 * r + w, 2 * r + w), col, w);
  }
  void Disc(float cx, float cy, float r) const { c.FillEllipse(RectF(cx - r, cy - r, 2 * r, 2 * r), col); }
  void Arc(float cx, float cy, float r, float start, float sweep) const {
    c.Arc(RectF(cx - r, cy - r, 2 * r, 2 * r), start, sweep, col, w);
  }
  // Widened by half a stroke on each side like Ring: Box(5, 5, 14, 14) with width 2 passes a
  // square at 4 with side 16. The corner radius is passed on unchanged.
  void Box(float x, float y, float bw, float bh, float radius) const {
    c.FrameRound(RectF(x - w / 2, y - w / 2, bw + w, bh + w), radius, col, w);
  }
  void FillBox(float x, float y, float bw, float bh, float radius) const {
    c.FillRound(RectF(x, y, bw, bh), radius, col);
  }
};

// An almond eye outline with its iris; the lower lid is lighter so the upper lid reads first.
void EyeShape(const Pen24& p, bool iris = true) {
  // Both lids run from (2, 13) to (22, 13), so they meet at the corners. Shapes laid over the eye
  // elsewhere are placed relative to these points.
  p.Curve({PointF(2, 13), PointF(7, 8), PointF(12, 6.5f), PointF(17, 8), PointF(22, 13)});
  // The temporary vector lives until the end of the full expression, so its data() pointer stays
  // valid during the call. The count is written by hand and must match the list.
  p.c.Curve(
      std::vector<PointF>{PointF(2, 13), PointF(7, 16.5f), PointF(12, 17.5f), PointF(17, 16.5f), PointF(22, 13)}.data(),
      5, Faint(p.col), p.w * 0.8f);
  if (iris) {
    p.Ring(12, 12, 3.2f);
    p.Disc(12, 12, 1.4f);
  }
}

}  // namespace

// The colour applies to most shapes, but a few details such as the season discs, the pupil's
// highlight and the flower's centre have fixed colours and ignore it.
void DrawGlyph(SkinCanvas& canvas, Glyph glyph, const RectF& box, Color color, float stroke) {
  Gdiplus::Graphics& g = canvas.G();
  // Everything below changes the transform of the caller's graphics object. Each case must leave
  // through break, because a return would skip the Restore and displace whatever is drawn next.
  const Gdiplus::GraphicsState state = g.Save();
  // The shorter side sets the scale and the spare length is split evenly: a 40 x 24 box gives
  // scale 1 and an 8 pixel margin left and right.
  const float s = std::min(box.Width, box.Height) / 24.0f;
  // GDI+ prepends transforms by default, so points are scaled first and then moved. With the two
  // calls swapped, the offset would be scaled as well.
  g.TranslateTransform(box.X + (box.Width - 24 * s) / 2, box.Y + (box.Height - 24 * s) / 2);
  g.ScaleTransform(s, s);
  const Pen24 p{canvas, color, stroke};
  const Pen24 thin{canvas, color, stroke * 0.75f};
  // There is no default case, so a glyph added to the enum without a case here draws nothing.
  switch (glyph) {
    case Glyph::Close:
      p.L(6, 6, 18, 18);
      p.L(18, 6, 6, 18);
      break;
    case Glyph::Restore:
      p.Box(4, 9, 11, 11, 1);
      // Only the visible part of the rear window is drawn. The line starts on the front box's top
      // edge at (9, 9) and ends on its right edge at (15, 15).
      p.P({PointF(9, 9), PointF(9, 4), PointF(20, 4), PointF(20, 15), PointF(15, 15)});
      break;
    case Glyph::Maximize:
      p.Box(5, 5, 14, 14, 1.5f);
      p.L(5, 7, 19, 7);
      break;
    case Glyph::Minimize:
      p.L(5, 17, 19, 17);
      break;
    case Glyph::ArrowLeft:
      p.Fill({PointF(7, 12), PointF(15, 5), PointF(15, 19)});
      break;
    case Glyph::ArrowRight:
      p.Fill({PointF(17, 12), PointF(9, 5), PointF(9, 19)});
      break;
    case Glyph::ArrowUp:
      p.Fill({PointF(12, 7), PointF(5, 15), PointF(19, 15)});
      break;
    case Glyph::ArrowDown:
      p.Fill({PointF(12, 17), PointF(5, 9), PointF(19, 9)});
      break;
    case Glyph::ChevronRight:
      p.P({PointF(9, 5), PointF(16, 12), PointF(9, 19)});
      break;
    case Glyph::ChevronDown:
      p.P({PointF(5, 9), PointF(12, 16), PointF(19, 9)});
      break;
    case Glyph::Check:
      p.P({PointF(4, 12.5f), PointF(10, 18), PointF(20, 6)});
      break;
    case Glyph::Plus:
      p.L(12, 5, 12, 19);
      p.L(5, 12, 19, 12);
      break;
    case Glyph::Minus:
      p.L(5, 12, 19, 12);
      break;
    case Glyph::Eye:
      EyeShape(p);
      break;
    case Glyph::ResetCircle:
      // The arc starts at -60 degrees, near (15.5, 5.9), which is where the arrowhead sits. A
      // sweep of 290 leaves a 70 degree gap.
      p.Arc(12, 12, 7, -60, 290);
      p.Fill({PointF(15.5f, 2.5f), PointF(20.5f, 6.5f), PointF(14.5f, 9.5f)});
      break;
    case Glyph::Info:
      p.Disc(12, 7, 1.6f);
      p.L(12, 11, 12, 18);
      break;
    case Glyph::Warning:
      p.P({PointF(12, 3), PointF(22, 20), PointF(2, 20)}, true);
      p.L(12, 9, 12, 14);
      p.Disc(12, 17, 1.3f);
      break;
    case Glyph::Help:
      // The arc ends at 180 + 225 = 405, that is 45 degrees, near (15.2, 12.2). The curve below
      // starts there, so the hook continues without a break.
      p.Arc(12, 9, 4.5f, 180, 225);
      p.Curve({PointF(15.2f, 12.2f), PointF(12.5f, 13.8f), PointF(12, 16)});
      p.Disc(12, 19.5f, 1.4f);
      break;
    case Glyph::Dot:
      p.Disc(12, 12, 6);
      break;
    case Glyph::OpenPhoto:
      p.P({PointF(3, 19), PointF(3, 6), PointF(9, 6), PointF(11, 8), PointF(19, 8), PointF(19, 11)});
      p.P({PointF(3, 19), PointF(7, 11), PointF(22, 11), PointF(18, 19)}, true);
      break;
    case Glyph::Camera:
      p.Box(3, 8, 18, 12, 2.5f);
      p.P({PointF(8, 8), PointF(9.5f, 5), PointF(14.5f, 5), PointF(16, 8)});
      p.Ring(12, 14, 3.5f);
      break;
    case Glyph::Save:
      p.P({PointF(4, 4), PointF(17, 4), PointF(20, 7), PointF(20, 20), PointF(4, 20)}, true);
      p.P({PointF(8, 4), PointF(8, 9), PointF(15, 9), PointF(15, 4)});
      p.Box(8, 14, 8, 6, 0.5f);
      break;
    case Glyph::Chat:
      p.P({PointF(3, 5), PointF(21, 5), PointF(21, 16), PointF(11, 16), PointF(6, 20), PointF(7, 16), PointF(3, 16)},
          true);
      thin.L(7, 9.5f, 17, 9.5f);
      thin.L(7, 12.5f, 14, 12.5f);
      break;
    case Glyph::Palette:
      p.Curve({PointF(13, 20.5f), PointF(5, 19), PointF(3, 11), PointF(9, 4), PointF(17, 4.5f), PointF(21, 10),
               PointF(19, 14), PointF(15, 13.5f), PointF(14, 17), PointF(13, 20.5f)});
      p.Disc(8, 11, 1.5f);
      p.Disc(11, 7.5f, 1.5f);
      p.Disc(16, 8.5f, 1.5f);
      break;
    case Glyph::ZoomOut:
    case Glyph::ZoomIn:
      // Both zoom icons share the lens, handle and horizontal bar; ZoomIn adds the upright bar
      // that turns the minus into a plus. The lens edge lies near 14.2 on the diagonal, so the
      // handle starts just outside it.
      p.Ring(10, 10, 6);
      p.L(14.5f, 14.5f, 20, 20);
      thin.L(7, 10, 13, 10);
      if (glyph == Glyph::ZoomIn) thin.L(10, 7, 10, 13);
      break;
    case Glyph::FaceFrame:
      p.P({PointF(3, 8), PointF(3, 3), PointF(8, 3)});
      p.P({PointF(16, 3), PointF(21, 3), PointF(21, 8)});
      p.P({PointF(21, 16), PointF(21, 21), PointF(16, 21)});
      p.P({PointF(8, 21), PointF(3, 21), PointF(3, 16)});
      // Goes straight to the canvas because Pen24::Ring can only describe circles, and the face is
      // an oval.
      thin.c.Ring(RectF(7.5f, 6.5f, 9, 11), color, stroke * 0.75f);
      break;
    case Glyph::Undo:
    case Glyph::Redo: {
      // Redo is Undo mirrored: the added transform maps x to 24 - x, so the arrow tip moves from 3
      // to 21. The final Restore removes the mirroring too.
      if (glyph == Glyph::Redo) {
        g.TranslateTransform(24, 0);
        g.ScaleTransform(-1, 1);
      }
      p.Curve({PointF(7, 10), PointF(14, 9), PointF(19, 13), PointF(17, 19)});
      p.Fill({PointF(3, 10), PointF(9, 5), PointF(9, 15)});
      break;
    }
    case Glyph::ResetPhoto:
      p.Box(3, 5, 14, 12, 1.5f);
      thin.P({PointF(5, 15), PointF(9, 10), PointF(12, 13), PointF(14, 11), PointF(16, 14)});
      p.Arc(17, 17, 4.5f, 200, 250);
      p.Fill({PointF(10.5f, 15), PointF(14.5f, 13), PointF(14, 18)});
      break;
    case Glyph::Compare:
      p.Box(3, 5, 18, 14, 1.5f);
      p.L(12, 2, 12, 22);
      // Tints only the left half, x from 3 to 12, so that the two sides of the dividing line
      // differ.
      canvas.FillRect(RectF(3, 5, 9, 14), Faint(color));
      break;
    case Glyph::WholePhoto:
      p.P({PointF(3, 9), PointF(3, 3), PointF(9, 3)});
      p.P({PointF(15, 21), PointF(21, 21), PointF(21, 15)});
      p.L(3, 3, 10, 10);
      p.L(21, 21, 14, 14);
      p.P({PointF(15, 3), PointF(21, 3), PointF(21, 9)});
      p.P({PointF(9, 21), PointF(3, 21), PointF(3, 15)});
      break;
    case Glyph::SeasonTest:
      canvas.FillEllipse(RectF(3, 3, 9, 9), Color(255, 250, 180, 200));
      canvas.FillEllipse(RectF(12, 3, 9, 9), Color(255, 140, 200, 240));
      canvas.FillEllipse(RectF(3, 12, 9, 9), Color(255, 240, 160, 80));
      canvas.FillEllipse(RectF(12, 12, 9, 9), Color(255, 150, 130, 220));
      // The ring is the only part of this icon that takes the caller's colour.
      thin.Ring(12, 12, 9.5f);
      break;
    case Glyph::FacePos:
      p.c.Ring(RectF(5, 3, 14, 18), color, stroke);
      thin.L(12, 0.5f, 12, 5);
      thin.L(12, 19, 12, 23.5f);
      thin.L(0.5f, 12, 5, 12);
      thin.L(19, 12, 23.5f, 12);
      p.Disc(9.5f, 10, 1.2f);
      p.Disc(14.5f, 10, 1.2f);
      thin.Arc(12, 13, 3, 30, 120);
      break;
    case Glyph::Reshape:
      p.Curve({PointF(7, 4), PointF(5.5f, 12), PointF(8, 18), PointF(12, 21), PointF(16, 18), PointF(18.5f, 12),
               PointF(17, 4)});
      thin.P({PointF(1, 12), PointF(4, 12)});
      thin.P({PointF(2.5f, 10.5f), PointF(1, 12), PointF(2.5f, 13.5f)});
      // The right arrow is the left one with x replaced by 24 - x.
      thin.P({PointF(23, 12), PointF(20, 12)});
      thin.P({PointF(21.5f, 10.5f), PointF(23, 12), PointF(21.5f, 13.5f)});
      break;
    case Glyph::Effects:
      p.L(4, 20, 15, 9);
      // Eight points alternate between tips 5 units from the centre (17, 7) and notches 1.2 units
      // out on each axis, which gives the four-pointed spark.
      p.Fill({PointF(17, 2), PointF(18.2f, 5.8f), PointF(22, 7), PointF(18.2f, 8.2f), PointF(17, 12),
              PointF(15.8f, 8.2f), PointF(12, 7), PointF(15.8f, 5.8f)});
      p.Disc(7, 6, 1.2f);
      p.Disc(20, 17, 1.2f);
      break;
    // Two enum values share this star, so an edit to it changes both icons.
    case Glyph::FullMakeup:
    case Glyph::Star:
      p.Fill({PointF(12, 2), PointF(14.6f, 9.2f), PointF(22, 9.5f), PointF(16.2f, 14.2f), PointF(18.2f, 21.5f),
              PointF(12, 17.3f), PointF(5.8f, 21.5f), PointF(7.8f, 14.2f), PointF(2, 9.5f), PointF(9.4f, 9.2f)});
      break;
    case Glyph::HairDye:
      thin.c.Ring(RectF(7.5f, 7, 9, 12), color, stroke * 0.75f);
      // The outline runs up the outer edge of the hair and back along the inner one, leaving the
      // face open. It is filled after the face ring, so the hair covers the ring where they meet.
      p.Fill({PointF(3, 22), PointF(3.5f, 11), PointF(6, 5.5f), PointF(12, 2.5f), PointF(18, 5.5f), PointF(20.5f, 11),
              PointF(21, 22), PointF(17.5f, 22), PointF(17, 12), PointF(12, 8), PointF(7, 12), PointF(6.5f, 22)});
      break;
    case Glyph::Foundation:
      p.Box(6, 9, 12, 12, 2.5f);
      p.Box(9, 4, 6, 5, 1);
      thin.L(9, 15, 15, 15);
      break;
    case Glyph::Pupil:
      p.Ring(12, 12, 8.5f);
      thin.Ring(12, 12, 5);
      p.Disc(12, 12, 2.5f);
      canvas.FillEllipse(RectF(13.5f, 8, 2.5f, 2.5f), Color(255, 255, 255, 255));
      break;
    case Glyph::EyeShadow:
      // The faint crescent goes down first so that the eye's lines stay crisp on top of it.
      canvas.FillPolygon(std::vector<PointF>{PointF(3, 12), PointF(7, 5), PointF(12, 3.5f), PointF(17, 5),
                                             PointF(21, 12), PointF(17, 8.5f), PointF(12, 7.5f), PointF(7, 8.5f)}
                             .data(),
                         8, Faint(color));
      EyeShape(p);
      break;
    case Glyph::Eyeliner:
      EyeShape(p);
      // Runs about half a unit above the upper lid with a heavier stroke, and ends at (23, 9)
      // instead of the lid's corner, which makes the flick.
      p.c.Curve(
          std::vector<PointF>{PointF(2.5f, 12.5f), PointF(7, 7.5f), PointF(12, 6), PointF(17, 7.5f), PointF(23, 9)}
              .data(),
          5, color, stroke * 1.6f);
      break;
    case Glyph::Eyelashes:
      EyeShape(p);
      for (int i = 0; i < 5; ++i) {
        // The roots follow the lid's arch: y is 9.5 at the ends, 7.7 beside them and 7 in the
        // middle. The tips lean outwards from -2.4 to 2.4 units.
        const float x = 6 + i * 3.0f;
        const float y = 8.5f - (i == 0 || i == 4 ? -1.0f : i == 2 ? 1.5f : 0.8f);
        thin.L(x, y, x + (i - 2) * 1.2f, y - 4);
      }
      break;
    case Glyph::Eyebrow:
      canvas.FillPolygon(std::vector<PointF>{PointF(2, 16), PointF(7, 9), PointF(13, 7), PointF(19, 8.5f),
                                             PointF(22, 12), PointF(18, 11.5f), PointF(13, 11), PointF(7, 13)}
                             .data(),
                         8, color);
      break;
    case Glyph::Lips:
      p.Curve({PointF(2, 12), PointF(6, 7.5f), PointF(9.5f, 7), PointF(12, 8.5f), PointF(14.5f, 7), PointF(18, 7.5f),
               PointF(22, 12)});
      p.Curve({PointF(2, 12), PointF(7, 17), PointF(12, 18.5f), PointF(17, 17), PointF(22, 12)});
      thin.Curve({PointF(4, 12), PointF(12, 13), PointF(20, 12)});
      break;
    case Glyph::Blush: {
      p.Curve({PointF(6, 3), PointF(4, 12), PointF(7, 18), PointF(12, 21.5f), PointF(17, 18), PointF(20, 12),
               PointF(18, 3)});
      const Color cheek(static_cast<BYTE>(color.GetA() * 0.6), color.GetR(), color.GetG(), color.GetB());
      canvas.FillEllipse(RectF(5, 11.5f, 6, 4.5f), cheek);
      canvas.FillEllipse(RectF(13, 11.5f, 6, 4.5f), cheek);
      break;
    }
    case Glyph::DoubleEyelid:
      EyeShape(p);
      thin.Curve({PointF(4, 10), PointF(8, 5.5f), PointF(12, 4.3f), PointF(16, 5.5f), PointF(20, 10)});
      break;
    case Glyph::Flower:
      for (int i = 0; i < 5; ++i) {
        // Subtracting 90 degrees puts the first petal at the top, centred on (12, 6.5).
        // Neighbouring centres are about 6.5 units apart and petals are 9 wide, so they overlap.
        const double a = (i * 72 - 90) * 3.14159265358979 / 180;
        const float cx = 12 + static_cast<float>(std::cos(a)) * 5.5f, cy = 12 + static_cast<float>(std::sin(a)) * 5.5f;
        canvas.FillEllipse(RectF(cx - 4.5f, cy - 4.5f, 9, 9), color);
      }
      canvas.FillEllipse(RectF(9, 9, 6, 6), Color(255, 255, 214, 120));
      break;
    case Glyph::Brush:
      // The handle ends at (11, 13), exactly on the bristles' upper edge from (10, 12) to (13,
      // 15).
      p.L(20, 4, 11, 13);
      canvas.FillPolygon(
          std::vector<PointF>{PointF(10, 12), PointF(13, 15), PointF(9, 20), PointF(3, 21), PointF(5, 16)}.data(), 5,
          color);
      break;
    case Glyph::Picture:
      p.Box(3, 4, 18, 16, 2);
      thin.P({PointF(4, 18), PointF(10, 11), PointF(14, 15), PointF(16, 13), PointF(20, 17)});
      p.Disc(16, 8.5f, 1.8f);
      break;
    case Glyph::Sun:
      p.Ring(12, 12, 4);
      for (int i = 0; i < 8; ++i) {
        const double a = i * 45 * 3.14159265358979 / 180;
        const float ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
        // Eight rays, 45 degrees apart, run from 7 to 10 units out and so leave a gap around the
        // disc of radius 4.
        thin.L(12 + ca * 7, 12 + sa * 7, 12 + ca * 10, 12 + sa * 10);
      }
      break;
    case Glyph::Contrast:
      p.Ring(12, 12, 8.5f);
      {
        Gdiplus::SolidBrush b(color);
        // GDI+ angles run clockwise from the right, so 180 degrees starting at the bottom fill the
        // left half. The box matches the ring's radius: 12 - 8.5 = 3.5.
        g.FillPie(&b, 3.5f, 3.5f, 17.0f, 17.0f, 90.0f, 180.0f);
      }
      break;
    case Glyph::Drop:
      // The first point is repeated at the end because Curve has no closing flag.
      p.Curve(
          {PointF(12, 3), PointF(7, 11), PointF(6, 15), PointF(12, 21), PointF(18, 15), PointF(17, 11), PointF(12, 3)});
      canvas.FillEllipse(RectF(8.5f, 13, 3, 3), color);
      break;
    case Glyph::Flash:
      p.Fill({PointF(14, 2), PointF(5, 14), PointF(11, 14), PointF(9, 22), PointF(19, 9), PointF(13, 9)});
      break;
    case Glyph::Crop:
      // The two right angles cross at (7, 7) and (17, 17), which form the corners of the crop
      // area.
      p.P({PointF(7, 2), PointF(7, 17), PointF(22, 17)});
      p.P({PointF(2, 7), PointF(17, 7), PointF(17, 22)});
      break;
    case Glyph::Rotate:
      // The arc starts at 210 degrees, near (5.1, 8), inside the arrowhead drawn next.
      p.Arc(12, 12, 8, 210, 280);
      p.Fill({PointF(1.5f, 6.5f), PointF(8.5f, 7.5f), PointF(3.5f, 12.5f)});
      break;
    case Glyph::Text:
      p.L(5, 5, 19, 5);
      p.L(12, 5, 12, 20);
      thin.L(9, 20, 15, 20);
      break;
    case Glyph::Grid:
      p.Box(4, 4, 6, 6, 1);
      p.Box(14, 4, 6, 6, 1);
      p.Box(4, 14, 6, 6, 1);
      p.Box(14, 14, 6, 6, 1);
      break;
    case Glyph::Heart:
      p.Fill({PointF(12, 20), PointF(4, 12.5f), PointF(3, 8.5f), PointF(5, 5), PointF(8.5f, 4.5f), PointF(12, 7.5f),
              PointF(15.5f, 4.5f), PointF(19, 5), PointF(21, 8.5f), PointF(20, 12.5f)});
      break;
    case Glyph::Crosshair:
      p.Ring(12, 12, 6);
      // Each arm crosses the ring and stops 4 units short of the centre, so the target point stays
      // clear.
      p.L(12, 1, 12, 8);
      p.L(12, 16, 12, 23);
      p.L(1, 12, 8, 12);
      p.L(16, 12, 23, 12);
      break;
  }
  g.Restore(state);
}

}  // namespace assets::skins
