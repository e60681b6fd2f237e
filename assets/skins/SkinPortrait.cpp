/*
 * Paints a stylised portrait from simple shapes and adjusts its brightness. Sizes derive mainly
 * from one face unit taken from the box, so the figure scales with it. Shapes are laid back to
 * front, each covering part of the one before, so the order of the drawing calls is part of the
 * picture. Brightness is changed afterwards, directly in the bitmap's pixels, and so affects
 * whatever has been drawn by then. The effect tiles combine both steps with a tint and a frame.
 */
#include "assets/skins/SkinPortrait.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/skins/SkinTheme.h"

namespace assets::skins {

using Gdiplus::PointF;

namespace {

const Color kHair(255, 86, 62, 54);
const Color kSkin(255, 248, 220, 202);
const Color kSkinShade(255, 236, 198, 178);
const Color kNeck(255, 238, 204, 184);
const Color kTop(255, 150, 186, 222);
const Color kBrow(255, 112, 80, 66);
const Color kLip(255, 214, 100, 116);
const Color kIris(255, 76, 54, 46);
// The partial alpha lets the face show through the guide lines.
const Color kGuide(185, 255, 102, 0);

}  // namespace

// The sign of turn picks the side, positive being right, and its size picks the view: above 0.7 a
// profile with one eye, otherwise a front view whose features slide and narrow. Light below 1
// darkens the finished box; 1 or more leaves it as painted.
void DrawPortrait(SkinCanvas& c, const RectF& box, const PortraitLook& look) {
  Gdiplus::Graphics& g = c.G();
  const Gdiplus::GraphicsState state = g.Save();
  // The shoulders are 1.5 face units wide and can overrun the box. This replaces the caller's
  // clip, which Restore brings back on both ways out.
  g.SetClip(box);
  c.GradientRect(box, look.background, Color(255, 246, 249, 252));
  // A 100x125 box at scale 1 gives min(100, 100) = 100.
  const float u = std::min(box.Width, box.Height * 0.8f) * look.scale;  // face unit
  const float cx = box.X + box.Width / 2 + look.turn * u * 0.08f;
  const float cy = box.Y + box.Height * (look.scale < 0.7f ? 0.5f : 0.46f);
  // Turning narrows the head: with u = 100 the face is 56 wide from the front and about 43.7 at a
  // full turn, while its height stays 74.
  const float fw = u * 0.56f * (1 - std::fabs(look.turn) * 0.22f), fh = u * 0.74f;
  const float shift = look.turn * fw * 0.32f;  // features slide towards the turned side
  // Shoulders, neck, hair behind, face.
  c.FillEllipse(RectF(cx - u * 0.75f, cy + fh * 0.62f, u * 1.5f, u * 0.9f), kTop);
  c.FillRect(RectF(cx - fw * 0.2f, cy + fh * 0.25f, fw * 0.4f, fh * 0.5f), kNeck);
  // Larger than the face drawn over it next, so a rim of hair stays visible around the top and
  // sides.
  c.FillEllipse(RectF(cx - fw * 0.66f, cy - fh * 0.68f, fw * 1.32f, fh * 1.22f), kHair);
  if (std::fabs(look.turn) > 0.7f) {
    // A profile: the face looks to one side, its nose and chin breaking the outline.
    const float s = look.turn > 0 ? 1.0f : -1.0f;
    c.FillEllipse(RectF(cx - fw / 2 + s * fw * 0.12f, cy - fh / 2, fw * 0.9f, fh), kSkin);
    const float edge = cx + s * fw * 0.5f;
    PointF nose[] = {PointF(edge - s * fw * 0.06f, cy - fh * 0.08f), PointF(edge + s * fw * 0.12f, cy + fh * 0.12f),
                     PointF(edge - s * fw * 0.04f, cy + fh * 0.16f)};
    c.FillPolygon(nose, 3, kSkin);
    c.FillEllipse(RectF(cx - s * fw * 0.22f - fw * 0.09f, cy - fh * 0.08f, fw * 0.18f, fh * 0.2f), kSkinShade);
    c.FillEllipse(RectF(cx - fw * 0.58f, cy - fh * 0.6f, fw * 1.16f, fh * 0.36f), kHair);
    const float ex = edge - s * fw * 0.22f, eyeY = cy - fh * 0.04f;
    c.FillEllipse(RectF(ex - fw * 0.07f, eyeY - fh * 0.025f, fw * 0.14f, fh * 0.05f), Color(255, 255, 255, 255));
    c.FillEllipse(RectF(ex + s * fw * 0.01f - fh * 0.022f, eyeY - fh * 0.022f, fh * 0.044f, fh * 0.044f), kIris);
    c.Line(ex - fw * 0.09f, eyeY - fh * 0.1f, ex + fw * 0.09f, eyeY - fh * 0.11f, kBrow, std::max(1.2f, u * 0.02f));
    c.FillEllipse(RectF(edge - s * fw * 0.2f - fw * 0.07f, cy + fh * 0.24f, fw * 0.14f, fh * 0.05f), kLip);
    // This branch returns early, so it must undo the clip and apply the light itself; the hand and
    // guide lines belong to the front view.
    g.Restore(state);
    if (look.light < 1.0f) ShadeBox(c, box, look.light);
    return;
  }
  c.FillEllipse(RectF(cx - fw / 2, cy - fh / 2, fw, fh), kSkin);
  // A second hair ellipse over the skin forms the fringe, so it has to follow the face.
  c.FillEllipse(RectF(cx - fw * 0.58f, cy - fh * 0.6f, fw * 1.16f, fh * 0.36f), kHair);
  if (std::fabs(look.turn) > 0.3f) {
    // The far cheek falls into shadow on a turned face.
    const float side = look.turn > 0 ? -1.0f : 1.0f;
    c.FillEllipse(RectF(cx + side * fw * 0.2f - fw * 0.3f, cy - fh * 0.3f, fw * 0.6f, fh * 0.75f),
                  Color(90, 200, 160, 140));
  }
  const float eyeY = cy - fh * 0.04f;
  for (int side : {-1, 1}) {
    // Only the eye on the side turned away from narrows. At turn 0.5 the left eye gets 1 - 0.5 *
    // 0.7 = 0.65 of its width and the right eye keeps all of it.
    const float squash = 1 - std::max(0.0f, side * -look.turn) * 0.7f;
    const float ex = cx + shift + side * fw * 0.22f * (1 - std::fabs(look.turn) * 0.25f);
    const float ew = fw * 0.2f * squash, eh = fh * 0.06f;
    c.FillEllipse(RectF(ex - ew / 2, eyeY - eh / 2, ew, eh), Color(255, 255, 255, 255));
    // Sized from the eye's height, so the iris stays round when the eye is squashed.
    c.FillEllipse(RectF(ex - eh * 0.45f, eyeY - eh * 0.45f, eh * 0.9f, eh * 0.9f), kIris);
    // From 190 degrees through 350 passes over the top, drawing the upper lid. The minimum width
    // keeps the line visible on small portraits: u = 50 would give 0.6, raised to 1.
    c.Arc(RectF(ex - ew / 2, eyeY - eh / 2, ew, eh), 190, 160, Color(255, 80, 58, 50), std::max(1.0f, u * 0.012f));
    c.Line(ex - ew * 0.6f, eyeY - fh * 0.1f, ex + ew * 0.55f, eyeY - fh * 0.115f, kBrow, std::max(1.2f, u * 0.02f));
  }
  // Bridge, tip and base of the nose; the tip leans further with the turn than the other two.
  PointF nose[] = {PointF(cx + shift - fw * 0.02f, eyeY + fh * 0.04f),
                   PointF(cx + shift + look.turn * fw * 0.06f, eyeY + fh * 0.17f),
                   PointF(cx + shift - fw * 0.05f, eyeY + fh * 0.2f)};
  c.Curve(nose, 3, kSkinShade, std::max(1.0f, u * 0.014f));
  const float mouthY = cy + fh * 0.26f;
  const float mw = fw * 0.3f * (1 - std::fabs(look.turn) * 0.3f);
  c.FillEllipse(RectF(cx + shift - mw / 2, mouthY - fh * 0.028f, mw, fh * 0.06f), kLip);
  c.FillEllipse(RectF(cx + shift - fw * 0.36f, mouthY - fh * 0.12f, fw * 0.14f, fh * 0.07f), Color(70, 240, 120, 140));
  c.FillEllipse(RectF(cx + shift + fw * 0.22f, mouthY - fh * 0.12f, fw * 0.14f, fh * 0.07f), Color(70, 240, 120, 140));
  if (look.covered) {
    // A hand raised over mouth and chin.
    c.FillRound(RectF(cx - fw * 0.38f, mouthY - fh * 0.12f, fw * 0.76f, fh * 0.42f), fw * 0.15f,
                Color(255, 240, 200, 176));
    // Three lines spaced 0.19fw apart split the 0.76fw wide hand into four equal fingers.
    for (int i = 0; i < 3; ++i) {
      const float x = cx - fw * 0.19f + i * fw * 0.19f;
      c.Line(x, mouthY - fh * 0.1f, x, mouthY + fh * 0.12f, Color(255, 214, 172, 150), std::max(1.0f, u * 0.01f));
    }
  }
  // The guides are placed from cx without the feature shift, so they line up with a face looking
  // straight ahead. Their line widths and dots are fixed in pixels and do not scale with the
  // portrait.
  if (look.outline) {
    const float w2 = fw * 0.5f, h2 = fh * 0.5f;
    // Runs from one temple under the chin to the other; the middle point is the lowest point of
    // the face ellipse.
    PointF face[] = {PointF(cx - w2, cy - h2 * 0.35f),        PointF(cx - w2 * 0.95f, cy + h2 * 0.2f),
                     PointF(cx - w2 * 0.6f, cy + h2 * 0.78f), PointF(cx, cy + h2),
                     PointF(cx + w2 * 0.6f, cy + h2 * 0.78f), PointF(cx + w2 * 0.95f, cy + h2 * 0.2f),
                     PointF(cx + w2, cy - h2 * 0.35f)};
    c.Curve(face, 7, kGuide, 1.4f);
    for (const PointF& p : face) c.FillEllipse(RectF(p.X - 2, p.Y - 2, 4, 4), kGuide);
    for (int side : {-1, 1}) {
      const float ex = cx + side * fw * 0.22f;
      c.Ring(RectF(ex - fw * 0.13f, eyeY - fh * 0.05f, fw * 0.26f, fh * 0.1f), kGuide, 1.2f);
    }
    c.Ring(RectF(cx - fw * 0.2f, mouthY - fh * 0.06f, fw * 0.4f, fh * 0.12f), kGuide, 1.2f);
  }
  g.Restore(state);
  if (look.light < 1.0f) ShadeBox(c, box, look.light);
}

// Below 1 the factor scales colours towards black: 200 at 0.5 becomes 100. Above 1 it shrinks the
// distance to white: 155 at 1.25 becomes 255 - 100 / 1.25 = 175. It writes pixels directly, so the
// canvas's clip has no effect. If the bitmap cannot be locked, the picture stays unshaded.
void ShadeBox(SkinCanvas& c, const RectF& box, float factor) {
  Gdiplus::Bitmap& bmp = c.Bitmap();
  // LockBits needs an area inside the bitmap, so the box is cut to the canvas; a box wholly
  // outside leaves nothing to do.
  const int x0 = std::max(0, static_cast<int>(box.X)), y0 = std::max(0, static_cast<int>(box.Y));
  const int x1 = std::min(c.Width(), static_cast<int>(box.X + box.Width));
  const int y1 = std::min(c.Height(), static_cast<int>(box.Y + box.Height));
  if (x1 <= x0 || y1 <= y0) return;
  Gdiplus::Rect rect(x0, y0, x1 - x0, y1 - y0);
  Gdiplus::BitmapData data{};
  if (bmp.LockBits(&rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) !=
      Gdiplus::Ok) {
    return;
  }
  for (int y = 0; y < rect.Height; ++y) {
    auto* row = static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    for (int x = 0; x < rect.Width; ++x) {
      // Covers blue, green and red; the fourth byte, alpha, is left alone so transparency
      // survives.
      for (int ch = 0; ch < 3; ++ch) {
        const float v = factor < 1 ? row[x * 4 + ch] * factor : 255 - (255 - row[x * 4 + ch]) / factor;
        row[x * 4 + ch] = static_cast<BYTE>(std::clamp(v, 0.0f, 255.0f));
      }
    }
  }
  bmp.UnlockBits(&data);
}

// Effects repeat every six, so 7 paints the same tile as 1. The index must not be negative, since
// the remainder would be negative too.
void EffectTile(SkinCanvas& c, int effect) {
  PortraitLook look;
  look.scale = 1.15f;
  const Color grounds[6] = {Color(255, 244, 248, 252), Color(255, 220, 228, 238), Color(255, 250, 226, 236),
                            Color(255, 252, 242, 228), Color(255, 206, 214, 226), Color(255, 236, 236, 240)};
  look.background = grounds[effect % 6];
  DrawPortrait(c, c.Bounds(), look);
  // 1.0 means no shading; of the others, 0 and 3 brighten and 4 darkens.
  const float factors[6] = {1.35f, 1.0f, 1.0f, 1.2f, 0.72f, 1.0f};
  if (factors[effect % 6] != 1.0f) ShadeBox(c, c.Bounds(), factors[effect % 6]);
  if (effect % 6 == 2) c.FillRect(c.Bounds(), Color(40, 255, 80, 140));
  // Alpha 90 of 255 mixes in about 35% white, washing out the colours.
  if (effect % 6 == 5) c.FillRect(c.Bounds(), Color(90, 255, 255, 255));
  // Drawn last so neither shading nor tint alters the border colour.
  c.FrameRound(c.Bounds(), 4, theme::kLine);
}

}  // namespace assets::skins
