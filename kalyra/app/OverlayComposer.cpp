/*
 * Composes the visible makeup layers into one transparent bitmap of the photo's size.
 * ComputeEyeGeometry first turns the control points into a box, scale and turning centre per eye,
 * and the point helpers use these to place eye templates. ComposeOverlay draws the layers in a
 * fixed order, clips them to the face, adds the hair and keeps a copy at full opacity. Opacity is
 * then scaled from that copy, so ScaleShownOverlay can change it again without composing anew.
 */
#include "kalyra/app/OverlayComposer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/imaging/MirrorMarker.h"
#include "kalyra/renderer/EyeMakeupDrawing.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

// Cuts towards zero: 2.7 becomes 2 and -2.7 becomes -2.
int Trunc(double v) { return static_cast<int>(v); }

INT Width(const Gdiplus::Bitmap* b) { return static_cast<INT>(b->GetWidth()); }
INT Height(const Gdiplus::Bitmap* b) { return static_cast<INT>(b->GetHeight()); }

// Draws stretched into the rectangle; true when there was an image.
bool DrawInto(Gdiplus::Graphics& g, Gdiplus::Bitmap* image, const RECT& r) {
  if (!image) return false;
  g.DrawImage(image, static_cast<INT>(r.left), static_cast<INT>(r.top), r.right - r.left, r.bottom - r.top);
  return true;
}

// The flag must be exactly 1; another nonzero value counts as hidden.
bool Shown(const MakeupLayer& layer) { return layer.image && layer.visible == 1; }

bool DrawSlot(Gdiplus::Graphics& g, const MakeupLayer& layer) {
  return Shown(layer) && DrawInto(g, layer.image.get(), layer.rect);
}

// The strokes, then the layer, over the whole photo at the layer's size; false without a layer.
bool DrawPainted(Gdiplus::Graphics& g, const PaintedLayerSet& set) {
  if (set.present != 1 || !set.layer) return false;
  const INT w = Width(set.layer.get()), h = Height(set.layer.get());
  for (const auto& b : set.committedLayers)
    if (b) g.DrawImage(b.get(), 0, 0, w, h);
  g.DrawImage(set.layer.get(), 0, 0, w, h);
  return true;
}

POINT Turned(POINT p, POINT centre, double angle) {
  if (angle != 0.0) RotatePoint(p, centre, angle);
  return p;
}

// The corners are top left, top right and bottom left, the order in which GDI+ takes a
// parallelogram; the fourth corner follows from them.
std::array<POINT, 3> TurnedCorners(POINT p0, POINT p1, POINT p2, const EyeGeometry& eye, int which) {
  return {Turned(p0, eye.centre[which], eye.angle[which]), Turned(p1, eye.centre[which], eye.angle[which]),
          Turned(p2, eye.centre[which], eye.angle[which])};
}

}  // namespace

// cp must reach index 24, since the second eye's opening takes points 17 to 24.
EyeGeometry ComputeEyeGeometry(const POINT* cp, const POINT pivot[2], const double angle[2]) {
  EyeGeometry e;
  // An eye unit is the photo length of one template step. Points 9 and 13 at x 100 and 172 give 72
  // / 36 = 2 pixels per unit, and the box then starts at 100 - 26 * 2 = 48.
  e.unit[0] = (cp[13].x - cp[9].x) / 36.0;
  e.unit[1] = (cp[11].y - cp[15].y) / 16.0;
  e.unit[2] = (cp[21].x - cp[17].x) / 36.0;
  e.unit[3] = (cp[19].y - cp[23].y) / 16.0;
  e.box[0] = POINT{Trunc(cp[9].x - 26 * e.unit[0]), Trunc(cp[15].y - 19 * e.unit[1])};
  e.box[1] = POINT{Trunc(cp[17].x - 4 * e.unit[2]), Trunc(cp[23].y - 18 * e.unit[3])};
  for (int k = 0; k < 8; ++k) {
    e.opening[0][k] = cp[9 + k];
    e.opening[1][k] = cp[17 + k];
  }
  for (int i = 0; i < 2; ++i) {
    e.pivot[i] = pivot[i];
    e.angle[i] = angle[i];
    // The pivot is given in eye units from the box corner. With a unit of 2 and a box at 48, pivot
    // x 35 lands on 35 * 2 + 48 = 118.
    e.centre[i] =
        POINT{Trunc(pivot[i].x * e.unit[2 * i] + e.box[i].x), Trunc(pivot[i].y * e.unit[2 * i + 1] + e.box[i].y)};
  }
  return e;
}

std::array<POINT, 3> EyeTemplatePoints(const EyeGeometry& e, int which, int w, int h) {
  const POINT b = e.box[which];
  const double ux = e.unit[2 * which], uy = e.unit[2 * which + 1];
  return TurnedCorners(b, POINT{b.x + Trunc(w * ux), b.y}, POINT{b.x, b.y + Trunc(h * uy)}, e, which);
}

std::array<POINT, 3> EyelinerPoints(const EyeGeometry& e, int which, int w, int h, int t) {
  const POINT b = e.box[which];
  const double ux = e.unit[2 * which], uy = e.unit[2 * which + 1];
  // Shifted so that the eye's pivot keeps its place in a template of 70 x 46 eye units.
  const int shiftX = Trunc(t * (e.pivot[which].x - 35) / 35.0);
  const int shiftY = Trunc(t * (e.pivot[which].y - 23) / 23.0);
  // The width and height each grow by 2 * t pixels in all, and the shift only moves the result.
  // With t 4 and pivot x 35 the shift is 0 and both sides gain 4; with pivot x 70 the shift is 4,
  // so the left side gains 8 and the right side none.
  const int left = b.x - t - shiftX, top = b.y - t - shiftY;
  return TurnedCorners(POINT{left, top}, POINT{b.x + Trunc(w * ux + 2 * t) - t - shiftX, top},
                       POINT{left, b.y + Trunc(h * uy + 2 * t) - t - shiftY}, e, which);
}

// Zeroes the alpha outside the region and leaves the colour bytes as they are. A null argument
// leaves the overlay unchanged.
void ClipAlphaToRegion(Gdiplus::Bitmap* overlay, const Gdiplus::Region* region) {
  if (!overlay || !region) return;
  const int w = Width(overlay), h = Height(overlay);
  const Gdiplus::SpanSet inside = region->GetSpans(Gdiplus::Rect(0, 0, w, h));
  BYTE* pixels = overlay->PixelBytes();
  for (int y = 0; y < h; ++y) {
    BYTE* row = pixels + static_cast<size_t>(y) * w * 4;
    int x = 0;
    auto clear = [row](int from, int to) {
      for (int i = from; i < to; ++i) row[i * 4 + 3] = 0;
    };
    // x marks the end of the last run, so the gap before each run is cleared as it arrives. In a
    // row of 10 pixels, a run from 3 to 7 clears 0 to 2 here and 7 to 9 after the loop; a row
    // without runs is cleared whole.
    inside.ForEachRun(y, 0, w, [&](int x0, int x1) {
      clear(x, x0);
      x = x1;
    });
    clear(x, w);
  }
}

// Takes the alpha from the full copy, not from the overlay, so repeated changes do not add up. The
// percent must already lie in 0 to 100, because a larger result would not fit the byte; both calls
// below clamp it.
bool ApplyOverlayOpacity(Gdiplus::Bitmap* overlay, const Gdiplus::Bitmap* full, int percent) {
  if (!overlay || !full || overlay->GetWidth() != full->GetWidth() || overlay->GetHeight() != full->GetHeight())
    return false;
  const size_t n = static_cast<size_t>(Width(full)) * Height(full) * 4;
  BYTE* out = overlay->PixelBytes();
  const BYTE* in = full->PixelBytes();
  if (out != in) std::memcpy(out, in, n);
  if (percent == 100) return true;  // alpha x 100 / 100 is alpha
  // The division rounds down: alpha 255 at 30 percent gives 76. Colour bytes keep their values.
  for (size_t i = 3; i < n; i += 4) out[i] = static_cast<BYTE>(in[i] * percent / 100);
  return true;
}

namespace {

// The earlier bitmap when it has the size (and the usual format), else null.
Gdiplus::Bitmap* OfSize(Gdiplus::Bitmap* b, int w, int h) {
  // The format matters as much as the size, because the fills and copies below count four bytes
  // per pixel.
  return b && Width(b) == w && Height(b) == h && b->GetPixelFormat() == PixelFormat32bppARGB ? b : nullptr;
}

}  // namespace

// The result may hold the very bitmaps passed in reuse, so the caller must compare pointers before
// freeing old ones. Those of another size or format are neither used nor freed here.
ComposedOverlay ComposeOverlay(const ViewSlots& s, SIZE photo, const EyeGeometry& eyes, const ComposePanels& panels,
                               const FaceClip& clip, const ComposedOverlay& reuse) {
  const int photoWidth = photo.cx, photoHeight = photo.cy;
  ComposedOverlay out;
  out.eyes = eyes;
  // Leaves before any bitmap is created or written.
  if (photoWidth <= 0 || photoHeight <= 0) return out;
  // A bitmap written over starts transparent, as a new one does.
  Gdiplus::Bitmap* overlay = OfSize(reuse.overlay, photoWidth, photoHeight);
  if (overlay)
    std::memset(overlay->PixelBytes(), 0, static_cast<size_t>(photoWidth) * photoHeight * 4);
  else
    overlay = new Gdiplus::Bitmap(photoWidth, photoHeight, PixelFormat32bppARGB);
  bool content = false;
  {
    // The block ends this Graphics before the clipping below edits the pixel bytes directly.
    Gdiplus::Graphics g(overlay);
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    // The drawing call is the argument, so it runs even when content is already true. Writing
    // content || DrawSlot(...) at the call would skip later layers.
    auto mark = [&content](bool drew) { content = content || drew; };

    if (Shown(s.foundationLayer)) {
      // Placed at its own origin in its own pixel size, without the stretching to a layer
      // rectangle that DrawSlot does.
      g.DrawImage(s.foundationLayer.image.get(), s.foundationOrigin.x, s.foundationOrigin.y, Width(s.foundationLayer.image.get()),
                  Height(s.foundationLayer.image.get()));
      content = true;
    }
    for (int i = 0; i < 2; ++i) {
      const MakeupLayer& lens = s.lensLayer[i];
      if (!Shown(lens)) continue;
      const POINT b = eyes.box[i];
      // Scaled by the eye's units but not turned by its angle, unlike the shadow and lash
      // templates.
      g.DrawImage(lens.image.get(), b.x, b.y, Trunc(Width(lens.image.get()) * eyes.unit[2 * i]),
                  Trunc(Height(lens.image.get()) * eyes.unit[2 * i + 1]));
      if (i == 0) content = true;  // the right lens does not mark, as its panel expects
    }
    // Each eye's shadow, eyeliner and lashes go on together, kept out of the eye opening; hand
    // painting (shadow tab 2) lies under the eyeliner and lashes of both eyes.
    if (panels.eyeShadowTab == 1) content = true;
    if (panels.eyeShadowTab == 2) mark(DrawPainted(g, s.eyeShadowPaint));
    for (int i = 0; i < 2; ++i) {
      std::vector<EyePiece> shadows, lines;
      const MakeupLayer& shadow = s.eyeShadowLayer[i];
      if (panels.eyeShadowTab == 0 && Shown(shadow))
        shadows.push_back({shadow.image.get(), EyeTemplatePoints(eyes, i, Width(shadow.image.get()), Height(shadow.image.get()))});
      const MakeupLayer& custom = s.eyeShadowMaskLayer[i];
      // This layer already has a rectangle in the photo, so its corners are used without scaling
      // or turning, and its image alone decides whether it is drawn.
      if (panels.eyeShadowTab == 1 && custom.image.get()) shadows.push_back({custom.image.get(), RectCorners(custom.rect)});
      const MakeupLayer& liner = s.eyelinerLayer[i];
      if (Shown(liner))
        lines.push_back({liner.image.get(), EyelinerPoints(eyes, i, Width(liner.image.get()), Height(liner.image.get()), panels.eyelinerWidth)});
      const MakeupLayer& lashes = s.eyelashLayer[i];
      if (Shown(lashes))
        lines.push_back({lashes.image.get(), EyeTemplatePoints(eyes, i, Width(lashes.image.get()), Height(lashes.image.get()))});
      if (shadows.empty() && lines.empty()) continue;
      mark(DrawEyeMakeup(g, shadows, lines, eyes.opening[i], 8, {panels.photo, photoWidth, photoHeight, eyes.opening[1 - i]}));
    }
    if (panels.browTab == 0 || panels.browTab == 1)
      for (int i = 0; i < 2; ++i) {
        const MakeupLayer& l = s.browLayer[i];
        if (!Shown(l)) continue;
        const RECT& r = l.rect;
        // Moving the top up by the lift and adding twice the lift to the height keeps the brow's
        // middle in place: 100 to 120 with a lift of 3 becomes 97 to 123.
        g.DrawImage(l.image.get(), static_cast<INT>(r.left), static_cast<INT>(r.top - panels.browLift), r.right - r.left,
                    r.bottom - r.top + 2 * panels.browLift);
        if (i == 0) content = true;
      }
    const MakeupLayer& lips = panels.lipsSecondOutline ? s.lipLayer2 : s.lipLayer;
    mark(DrawSlot(g, lips));
    // The highlight is stretched over the rectangle of the lip layer chosen above, so it follows
    // the switch between outlines.
    if (s.lipHighlight.get() && panels.lipsHighlight) mark(DrawInto(g, s.lipHighlight.get(), lips.rect));
    mark(DrawSlot(g, s.lipLinerLayer));
    mark(DrawSlot(g, s.lipShapeLayer));
    if (panels.lipsTab == 1) mark(DrawPainted(g, s.lipsPaint));
    for (const MakeupLayer& l : s.powderLayer) mark(DrawSlot(g, l));
    for (const MakeupLayer& l : s.powderLayer2) mark(DrawSlot(g, l));
    if (panels.blushTab == 0 || panels.blushTab == 1) {
      mark(DrawSlot(g, s.blushLayer[0]));
      DrawSlot(g, s.blushLayer[1]);
    }
    if (panels.blushTab == 2) mark(DrawPainted(g, s.blushPaint));
    for (int i = 0; i < 2; ++i)
      if (s.eyelidLayerVisible[i] == 1) mark(DrawInto(g, s.eyelidLayer[i].get(), s.eyelidLayerRect[i]));
  }

  // Without a region nothing is clipped, even when useMask is set.
  if (clip.region && content) {
    if (clip.useMask) {
      MultiplyAlphaByMask(clip.mask, overlay);
    } else {
      ClipAlphaToRegion(overlay, clip.region);
    }
  }
  // Hair is drawn after the clip: it may reach beyond the face.
  if (panels.eyeShadowTab == 2 || panels.hairTab == 0) {
    // The earlier Graphics is gone, so hair needs its own. Hair alone is enough to count as
    // content.
    Gdiplus::Graphics g(overlay);
    if (DrawPainted(g, s.hairPaint)) content = true;
  }

  // If both reuse pointers named one bitmap, the full copy would be the overlay itself, and
  // scaling would destroy the unscaled alpha.
  Gdiplus::Bitmap* full = reuse.overlayFull != overlay ? OfSize(reuse.overlayFull, photoWidth, photoHeight) : nullptr;
  if (full)
    std::memcpy(full->PixelBytes(), overlay->PixelBytes(), static_cast<size_t>(photoWidth) * photoHeight * 4);
  out.overlayFull = full ? full : CloneWholeBitmap(overlay);
  const int percent = panels.opacity < 0 ? 0 : panels.opacity > 100 ? 100 : panels.opacity;
  // At full opacity the overlay already holds the same bytes as its full copy.
  if (percent != 100) ApplyOverlayOpacity(overlay, out.overlayFull, percent);
  out.overlay = overlay;
  out.hasContent = content;
  return out;
}

// Without a full copy the shown bitmap stays untouched and the result is false. A missing or
// differently sized one is replaced by a clone before the alpha is scaled, so the sizes match.
bool ScaleShownOverlay(std::unique_ptr<Gdiplus::Bitmap>& shown, const Gdiplus::Bitmap* full, int percent) {
  if (!full) return false;
  if (!shown || shown->GetWidth() != full->GetWidth() || shown->GetHeight() != full->GetHeight())
    ReplaceOwned(shown, CloneWholeBitmap(full));
  return ApplyOverlayOpacity(shown.get(), full, std::clamp(percent, 0, 100));
}
