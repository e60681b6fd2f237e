/*
 * Paints brush strokes into a GDI+ bitmap by setting dabs along the path between two pointer
 * positions. PaintCoreCreate must come first, as it makes the shared state, stroke, options and
 * context that the other calls use. PaintStrokeBegin then makes a fresh brush and sets the start
 * point, PaintSetPointer moves the current point, and PaintStrokeMotion paints from the last point
 * to the current one. For each dab, GetPaintArea fixes the scale and sizes the canvas, and
 * PasteCanvas multiplies the canvas by the dab's mask and blends it into the locked pixels.
 */
#include "foundation/imaging/BrushStroke.h"

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/Gdiplus.h"

namespace {

constexpr double kTurn = 6.28314;
constexpr double kEpsilon = 0.0001;

BrushState* g_state = nullptr;
PaintStroke* g_stroke = nullptr;
PaintOptions* g_options = nullptr;
PaintContext* g_context = nullptr;
double g_paintOpacity = 1.0;
std::uint8_t g_paintColor[3] = {255, 0, 0};  // blue, green, red

// A view of the locked bitmap that owns nothing; it is valid only until PaintStrokeMotion unlocks
// the bits.
struct Pixels {
  std::uint8_t* data;
  int width;
  int height;
  int stride;
};

// Keeps coordinates off whole numbers, where the sub-pixel tables would pick the wrong cell.
double OffWhole(double v) {
  // With the margin of 0.0001, both 3.0 and 3.00005 become 3.0001, and 2.99995 becomes 2.9999.
  const double f = v - std::floor(v);
  if (f < kEpsilon) return std::floor(v) + kEpsilon;
  if (f > 1 - kEpsilon) return std::floor(v) + 1 - kEpsilon;
  return v;
}

// The order of this table matters: Motion treats fields 0 and 1 as the position and spreads 2 to 6
// evenly over the dabs.
double* Field(PointerCoords& c, int i) {
  double* f[] = {&c.x, &c.y, &c.pressure, &c.xTilt, &c.yTilt, &c.wheel, &c.velocity};
  return f[i];
}

bool GetPaintArea(PaintStroke* stroke, const Pixels& px, const PaintOptions* options) {
  const GeneratedBrush* brush = g_state->currentBrush;
  if (!brush || !brush->mask) return false;
  double scale = PaintDynamicSize(options, &stroke->current, true);
  // Keeps the shorter side of the scaled mask at half a pixel or more: a 20 x 20 mask is not
  // scaled below 0.025. The scale is stored in g_state because BrushMaskForDab reads it from
  // there.
  scale = std::max(scale, 0.5 / std::min(brush->mask->width, brush->mask->height));
  g_state->scale = scale;
  int bw = 0, bh = 0;
  if (!BrushScaledSize(brush, scale, &bw, &bh)) return false;
  const int x = static_cast<int>(std::floor(stroke->current.x)) - bw / 2;
  const int y = static_cast<int>(std::floor(stroke->current.y)) - bh / 2;
  // The area is one pixel larger than the brush on each side, to match the (w + 2) x (h + 2)
  // masks. With x at 100 and a brush 11 wide it runs from 94 to 107, 13 columns, and PasteCanvas
  // starts its mask at 100 - 6 = 94 as well.
  const int x1 = std::clamp(x - 1, 0, px.width), y1 = std::clamp(y - 1, 0, px.height);
  const int x2 = std::clamp(x + bw + 1, 0, px.width), y2 = std::clamp(y + bh + 1, 0, px.height);
  if (x1 == x2 || y1 == y2) return false;
  MaskBuffer* canvas = ResizeMaskBuffer(stroke->canvas, 4, x1, y1, x2 - x1, y2 - y1);
  if (!canvas) return false;
  stroke->canvas = canvas;
  return true;
}

void PasteCanvas(PaintStroke* stroke, const Pixels& px, double brushOpacity, int mode, double hardness) {
  const MaskBuffer* mask = BrushMaskForDab(g_state, mode, hardness, stroke->current.x, stroke->current.y);
  if (!mask) return;
  MaskBuffer& canvas = *stroke->canvas;
  const int mx = static_cast<int>(std::floor(stroke->current.x)) - (mask->width >> 1);
  const int my = static_cast<int>(std::floor(stroke->current.y)) - (mask->height >> 1);
  // Where the mask sticks out past the left or top edge, the canvas begins at 0, so the hidden
  // mask columns and rows are skipped: with mx = -3, canvas column 0 reads mask column 3.
  const int ox = mx < 0 ? -mx : 0, oy = my < 0 ? -my : 0;
  const unsigned o = static_cast<unsigned>(brushOpacity * 255.999);
  for (int row = 0; row < canvas.height; ++row) {
    std::uint8_t* c = canvas.Row(row);
    const int mrow = oy + row;
    for (int col = 0; col < canvas.width; ++col) {
      const int mcol = ox + col;
      const unsigned m = (mrow < mask->height && mcol < mask->width) ? mask->Row(mrow)[mcol] : 0;
      const unsigned a = c[col * 4 + 3];
      // Integer forms of a * m / 255 and a * m * o / (255 * 255), rounded without a division. For
      // a = m = 255 and o = 127 the second gives 127. The largest product stays under 2^24, so
      // unsigned does not overflow.
      if (o == 255) {
        const unsigned t = a * m + 128;
        c[col * 4 + 3] = static_cast<std::uint8_t>(((t >> 8) + t) >> 8);
      } else {
        const unsigned t = a * m * o + 32603;
        c[col * 4 + 3] = static_cast<std::uint8_t>(((t >> 7) + t) >> 16);
      }
    }
  }
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)); };
  for (int row = 0; row < canvas.height; ++row) {
    const int by = canvas.y + row;
    if (by < 0 || by >= px.height) continue;
    const std::uint8_t* c = canvas.Row(row);
    std::uint8_t* dst = px.data + static_cast<size_t>(by) * px.stride;
    for (int col = 0; col < canvas.width; ++col) {
      const int bx = canvas.x + col;
      if (bx < 0 || bx >= px.width) continue;
      const std::uint8_t* s = c + col * 4;
      // A pixel the dab does not cover stays exactly as it is (the formula below could lose a
      // step to rounding on a translucent pixel).
      if (s[3] == 0) continue;
      std::uint8_t* d = dst + bx * 4;
      // Source-over blending with colours not premultiplied by alpha, hence the division by ao.
      // Over a fully transparent pixel ao equals as, so the brush colour comes out undarkened.
      const double as = s[3] / 255.0, ad = d[3] / 255.0;
      const double ao = as + (1 - as) * ad;
      const std::uint8_t alpha = byte(ao * 255);
      if (alpha == 0) {
        d[0] = d[1] = d[2] = d[3] = 0;
        continue;
      }
      for (int k = 0; k < 3; ++k) d[k] = byte((as * s[k] + (1 - as) * d[k] * ad) / ao);
      d[3] = alpha;
    }
  }
  // Grows the stroke's bounding box by the whole canvas, including pixels the mask left uncovered.
  stroke->x1 = std::min(stroke->x1, canvas.x);
  stroke->y1 = std::min(stroke->y1, canvas.y);
  stroke->x2 = std::max(stroke->x2, canvas.x + canvas.width);
  stroke->y2 = std::max(stroke->y2, canvas.y + canvas.height);
}

void PaintDab(PaintStroke* stroke, const Pixels& px, const PaintOptions* options) {
  // The generated brush wants null motion, and the engine's current brush is always its main one.
  g_state->currentBrush = g_state->mainBrush;
  // Recorded even if nothing gets painted. Motion compares against it to avoid a second dab on the
  // same pixel.
  stroke->lastPaintX = stroke->current.x;
  stroke->lastPaintY = stroke->current.y;
  const double opacity = 1.0 * g_paintOpacity;
  if (opacity != 0 && GetPaintArea(stroke, px, options)) {
    const std::uint8_t fill[4] = {g_paintColor[0], g_paintColor[1], g_paintColor[2], 255};
    MaskBuffer& canvas = *stroke->canvas;
    // The canvas starts as a solid block of the brush colour; the dab's shape and opacity come
    // from the mask step in PasteCanvas.
    for (size_t i = 0; i < canvas.data.size(); i += 4) std::copy(fill, fill + 4, canvas.data.begin() + i);
    // Capped at 1 because PaintDynamicOpacity can go above it, for example 1.2 at pressure 0.8
    // when only pressure counts.
    const double brushOpacity = std::min(opacity * PaintDynamicOpacity(options, &stroke->current), 1.0);
    const bool hardnessDynamics = options->pressure.hardness || options->velocity.hardness || options->random.hardness;
    // The hard option wins over hardness dynamics.
    const int mode = options->hard ? kBrushHard : hardnessDynamics ? kBrushPressure : kBrushSoft;
    PasteCanvas(stroke, px, brushOpacity, mode, PaintDynamicHardness(options, &stroke->current));
  }
  g_state->currentBrush = g_state->mainBrush;
}

void Motion(PaintStroke* stroke, const Pixels& px, const PaintOptions* options) {
  PointerCoords& last = stroke->last;
  PointerCoords& cur = stroke->current;
  last.x = OffWhole(last.x);
  last.y = OffWhole(last.y);
  cur.x = OffWhole(cur.x);
  cur.y = OffWhole(cur.y);
  double delta[7];
  bool moved = false;
  for (int i = 0; i < 7; ++i) {
    delta[i] = *Field(cur, i) - *Field(last, i);
    moved = moved || delta[i] != 0;
  }
  if (!moved) return;
  const GeneratedBrush* brush = g_state->mainBrush;
  if (!brush) return;
  const double dx = delta[0], dy = delta[1];
  // Read once here, since each dab below changes g_state->scale and the spacing should stay the
  // same within one motion.
  const double scale = g_state->scale;
  const double X[2] = {brush->xAxis[0] * scale, brush->xAxis[1] * scale};
  const double Y[2] = {brush->yAxis[0] * scale, brush->yAxis[1] * scale};
  const double xLen2 = X[0] * X[0] + X[1] * X[1], yLen2 = Y[0] * Y[0] + Y[1] * Y[1];
  // A brush with no size has no spacing to measure by.
  if (xLen2 <= 0 || yLen2 <= 0) return;
  // Measures the movement in units of the scaled brush axes, so spacing follows the brush size.
  // With axes (10, 0) and (0, 10), moving 20 pixels to the right gives xd = 2 and dist = 1, and a
  // spacing of 0.1 means a dab every 2 pixels.
  const double xd = (dx * X[0] + dy * X[1]) / xLen2;
  const double yd = (dx * Y[0] + dy * Y[1]) / yLen2;
  const double dist = 0.5 * std::sqrt(xd * xd + yd * yd);
  const double initial = stroke->distance;
  double total = initial + dist;
  const double pixelDist = std::sqrt(dx * dx + dy * dy);
  const double pixelInitial = stroke->pixelDistance;
  const double spacing = g_state->spacing;

  double st, offset;
  // Follows the axis with the larger movement. The 0.5 makes whole values of offset + t * st fall
  // on pixel centres.
  if (dx * dx > dy * dy) {
    st = dx;
    offset = last.x - 0.5;
  } else {
    st = dy;
    offset = last.y - 0.5;
  }
  double t0 = 0, dt = 0;
  int count = 0;
  // Dabs are placed by spacing when that gives fewer of them than pixels crossed along the main
  // axis; otherwise the last branch sets about one per pixel.
  if (dist > 0 && std::fabs(st) > dist / spacing) {
    dt = spacing / dist;
    // Finds the next multiple of spacing along the stroke, so the rhythm carries over between
    // motions. With initial 0.25, spacing 0.1 and dist 1, n is 3, t0 is 0.05 and 10 dabs fall at
    // distances 0.3 to 1.2.
    const int n = static_cast<int>(initial / spacing + 1.0 + kEpsilon);
    t0 = (n * spacing - initial) / dist;
    count = 1 + static_cast<int>(std::floor((1 + kEpsilon - t0) / dt));
    // Returning here leaves the last point and the distance as they were, so a slow straight
    // movement adds up over several calls until a dab is due.
    if (count == 0 && (dx == 0 || dy == 0)) return;
  } else if (std::fabs(st) < kEpsilon) {
    cur.x = last.x;
    cur.y = last.y;
    return;
  } else {
    const int dir = st > 0 ? 1 : -1;
    // Pixels s0 to sn along the main axis each get a dab at their centre. Moving from x = 10.2 by
    // 3 gives s0 = 10 with t0 = 0.1 and sn = 13 with tn = 1.1, so 4 dabs.
    int s0 = static_cast<int>(std::floor(offset + 0.5));
    int sn = static_cast<int>(std::floor(offset + st + 0.5));
    t0 = (s0 - offset) / st;
    double tn = (sn - offset) / st;
    double px0 = std::floor(last.x + t0 * dx), py0 = std::floor(last.y + t0 * dy);
    // Skips the first pixel if its centre lies behind the start in a different pixel, or if the
    // previous dab already painted it. The end is trimmed in the same way when its centre lies
    // past the current point.
    if (t0 < 0 && (px0 != std::floor(last.x) || py0 != std::floor(last.y))) s0 += dir;
    else if (px0 == std::floor(stroke->lastPaintX) && py0 == std::floor(stroke->lastPaintY)) s0 += dir;
    const double pxn = std::floor(last.x + tn * dx), pyn = std::floor(last.y + tn * dy);
    if (tn > 1 && (pxn != std::floor(cur.x) || pyn != std::floor(cur.y))) sn -= dir;
    t0 = (s0 - offset) / st;
    tn = (sn - offset) / st;
    dt = dir / st;
    count = 1 + dir * (sn - s0);
    if (count >= 1) {
      if (tn < 1) total = initial + tn * dist;
      // Rounds the distance at the last dab to a multiple of spacing and adds the rest of the
      // path, so a later motion placed by spacing continues from that dab.
      total = spacing * static_cast<int>(total / spacing + 0.5) + (1 - tn) * dist;
    }
  }
  PointerCoords from = last;
  for (int k = 0; k < count; ++k) {
    const double t = t0 + k * dt;
    // Pressure and the other inputs advance by dab count, not by t: four dabs get 0, 0.25, 0.5 and
    // 0.75 of the change.
    const double p = static_cast<double>(k) / count;
    // PaintDab and the functions below it take the position from stroke->current, so each dab is
    // written there first.
    cur.x = from.x + t * dx;
    cur.y = from.y + t * dy;
    for (int i = 2; i < 7; ++i) *Field(cur, i) = *Field(from, i) + p * delta[i];
    stroke->distance = initial + t * dist;
    stroke->pixelDistance = pixelInitial + t * pixelDist;
    PaintDab(stroke, px, options);
  }
  // Puts the true end values back after the loop has overwritten them; the next motion starts from
  // this point.
  for (int i = 0; i < 7; ++i) *Field(cur, i) = *Field(from, i) + delta[i];
  stroke->distance = total;
  stroke->pixelDistance = pixelInitial + pixelDist;
  last = cur;
}

}  // namespace

BrushState* PaintCoreCreate() {
  // Frees an earlier set first, so calling this twice does not leak, but pointers from the first
  // call become invalid.
  PaintCoreDestroy();
  g_state = new BrushState;
  for (int d = 0; d < 359; ++d) {
    g_state->sinTable[d] = std::sin(d * kTurn / 360.0);
    g_state->cosTable[d] = std::cos(d * kTurn / 360.0);
  }
  g_stroke = new PaintStroke;
  g_options = new PaintOptions;
  g_context = new PaintContext;
  return g_state;
}

void PaintCoreDestroy() {
  // Each object is checked and set to null, so repeated calls are harmless. Paint colour and
  // opacity live outside these objects and survive.
  if (g_state) {
    FreeBrushMaskCaches(g_state);
    delete g_state;
    g_state = nullptr;
  }
  if (g_stroke) {
    FreeMaskBuffer(g_stroke->canvas);
    delete g_stroke;
    g_stroke = nullptr;
  }
  if (g_context) {
    FreeGeneratedBrush(g_context->brush);
    delete g_context;
    g_context = nullptr;
  }
  delete g_options;
  g_options = nullptr;
}

PaintStroke* PaintCoreStroke() { return g_stroke; }
PaintOptions* PaintCoreOptions() { return g_options; }

void PaintSetBrush(double brushScale, double opacity, const std::uint8_t* rgb) {
  if (!g_options) return;
  g_options->brushScale = brushScale;
  g_paintOpacity = opacity;
  if (rgb) {
    // The caller passes red, green, blue, while the canvas stores blue first. A null rgb keeps the
    // present colour.
    g_paintColor[0] = rgb[2];
    g_paintColor[1] = rgb[1];
    g_paintColor[2] = rgb[0];
  }
}

void PaintSetPointer(const PointerCoords* coords) {
  // Changes only the current point. The last one stays, and the next PaintStrokeMotion paints the
  // path between them.
  if (g_stroke && coords) g_stroke->current = *coords;
}

bool PaintStrokeBegin(const PointerCoords* coords, Gdiplus::Bitmap*) {
  if (!g_state || !g_stroke || !coords) return false;
  PaintStroke* s = g_stroke;
  s->last = *coords;
  s->current = s->last;
  s->x1 = s->x2 = static_cast<int>(s->current.x);
  s->y1 = s->y2 = static_cast<int>(s->current.y);
  // A position far outside, so that the first dab is not mistaken for a repeat of the previous
  // one.
  s->lastPaintX = s->lastPaintY = -1000000;

  if (g_context->brush) {
    // The caches are keyed by mask address: a new brush may reuse the old one's.
    InvalidateBrushMaskCaches(g_state);
    // The state only borrows the brush, so its pointers are cleared before the brush is freed.
    if (g_state->mainBrush == g_context->brush) g_state->mainBrush = nullptr;
    if (g_state->currentBrush == g_context->brush) g_state->currentBrush = nullptr;
    FreeGeneratedBrush(g_context->brush);
  }
  g_context->brush = CreateCircleFuzzyBrush();

  if (g_context->brush != g_state->mainBrush) g_state->mainBrush = g_context->brush;
  if (!g_state->mainBrush) return false;
  // Motion measures spacing with this scale before the first dab computes its own.
  g_state->scale = PaintDynamicSize(g_options, coords, true);
  // The brush gives its spacing in percent: 10 becomes 0.1.
  g_state->spacing = g_state->mainBrush->spacing / 100.0;
  g_state->currentBrush = g_state->mainBrush;
  g_state->jitter = g_options->jitter.useJitter ? g_options->jitter.amount : 0;
  return true;
}

void PaintStrokeMotion(PaintStroke* stroke, Gdiplus::Bitmap* bitmap, PaintOptions* options, int) {
  if (!g_state || !stroke || !bitmap || !options || !g_state->mainBrush) return;
  const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  if (w <= 0 || h <= 0) return;
  Gdiplus::Rect rect(0, 0, w, h);
  Gdiplus::BitmapData data;
  if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB,
                       &data) != Gdiplus::Ok)
    return;
  const Pixels px{static_cast<std::uint8_t*>(data.Scan0), w, h, data.Stride};
  // The early returns are inside Motion, so the unlock below runs in those cases too.
  Motion(stroke, px, options);
  bitmap->UnlockBits(&data);
}

// Weighted average of up to three inputs. A negative m switches an input off and removes its
// weight; with none left the result is 1. A negative weight inverts its input: m = 0.3 with weight
// -1 gives -0.3, which the added 1 turns into 0.7.
double PaintDynamicsMix(double m1, double s1, double m2, double s2, double m3, double s3) {
  double sum = 0;
  if (m1 >= 0) sum += std::fabs(s1);
  else m1 = 0;
  if (m2 >= 0) sum += std::fabs(s2);
  else m2 = 0;
  if (m3 >= 0) sum += std::fabs(s3);
  else m3 = 0;
  double result = sum > 0 ? (m1 * s1 + m2 * s2 + m3 * s3) / sum : 1.0;
  if (result < 0) result += 1.0;
  return std::max(0.0, result);
}

double PaintDynamicSize(const PaintOptions* o, const PointerCoords* c, bool on) {
  double s = 1.0;
  if (on) {
    // Here -1 means off. The inverse form stops at 0.1 for full pressure, so the brush does not
    // vanish.
    const double p = o->pressure.size ? c->pressure : o->pressure.inverseSize ? 1 - 0.9 * c->pressure : -1;
    const double v = o->velocity.size ? 1 - std::sqrt(c->velocity)
                                       : o->velocity.inverseSize ? std::sqrt(c->velocity) : -1;
    // The random input is a fixed 0.5, so equal coordinates and options give equal sizes.
    const double r = o->random.size ? 1 - 0.5 : o->random.inverseSize ? 0.5 : -1;
    s = PaintDynamicsMix(p, o->pressure.prescale, v, o->velocity.prescale, r, o->random.prescale);
    // The square root turns a mix of 0.25 into half size. Below 1/64 the size stays at 1/8, the
    // root of 1/64, so there is no jump at the limit.
    s = s < 1.0 / 64 ? 1.0 / 8 : std::sqrt(s);
  }
  return s * o->brushScale;
}

double PaintDynamicOpacity(const PaintOptions* o, const PointerCoords* c) {
  if (!o->pressure.opacity && !o->velocity.opacity && !o->random.opacity) return 1.0;
  // With pressure as the only input and a positive weight, the result reaches 1 at a pressure of
  // two thirds.
  return PaintDynamicsMix(o->pressure.opacity ? 1.5 * c->pressure : -1, o->pressure.prescale,
                          o->velocity.opacity ? 1 - c->velocity : -1, o->velocity.prescale,
                          o->random.opacity ? 0.5 : -1, o->random.prescale);
}

double PaintDynamicHardness(const PaintOptions* o, const PointerCoords* c) {
  if (!o->pressure.hardness && !o->velocity.hardness && !o->random.hardness) return 1.0;
  // PressureMask takes this as its pressure: with pressure alone and a positive weight, an input
  // of one third gives 0.5 and leaves the mask unchanged, and more input strengthens it.
  return PaintDynamicsMix(o->pressure.hardness ? 1.5 * c->pressure : -1, o->pressure.prescale,
                          o->velocity.hardness ? 1 - c->velocity : -1, o->velocity.prescale,
                          o->random.hardness ? 0.5 : -1, o->random.prescale);
}
