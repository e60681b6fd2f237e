/*
 * Computes where the photo, the palette button and the brush outline lie in the view, as functions
 * without state that get everything they need as arguments. A feature tab's zoom starts in
 * FeatureRegion, whose photo region is the input of ZoomToRegion. PhotoPointAtCentre and
 * ZoomAboutAnchor form a pair: the first takes the photo point at the centre before a change, the
 * second places the photo so that this point is there again. Sizes and percentages are mostly
 * whole numbers, so small losses from truncation are normal.
 */
#include "kalyra/app/ViewZoom.h"

#include <algorithm>
#include <cmath>

#include "foundation/imaging/ViewGeometry.h"

std::optional<ZoomedView> ZoomToRegion(const PhotoRegion& region, SIZE photo, const CRect& client) {
  const int x = region.x, y = region.y, w = region.width, h = region.height;
  const int photoWidth = photo.cx, photoHeight = photo.cy;
  if (w <= 0 || h <= 0 || photoWidth <= 0 || photoHeight <= 0) return std::nullopt;
  const CRect fit = FitImageRect(client, w, h);
  if (fit.Width() <= 0 || fit.Height() <= 0) return std::nullopt;
  // Places the whole photo so that the region's corner falls on the corner of fit. With a region
  // 200 wide and a fit 800 wide, s is 0.25; a region starting at x = 100 then puts the photo's
  // left edge 400 view pixels left of fit.left.
  const double s = static_cast<double>(w) / fit.Width();  // region pixels per view pixel
  CRect r;
  r.left = fit.left - static_cast<int>(x / s);
  r.top = fit.top - static_cast<int>(y / s);
  r.right = static_cast<int>(r.left + photoWidth / s);
  r.bottom = static_cast<int>(r.top + photoHeight / s);
  const int byWidth = client.Width() * 100 / fit.Width();
  const int byHeight = client.Height() * 100 / fit.Height();
  const int z = std::min(byWidth, byHeight);
  return ZoomedView{ZoomRectAboutImagePoint(r, client, photoWidth, photoHeight, x + w / 2, y + h / 2, z), z};
}

std::optional<ZoomedView> FitWholePhoto(int photoWidth, int photoHeight, const CRect& client) {
  if (photoWidth <= 0 || photoHeight <= 0) return std::nullopt;
  const CRect fit = FitImageRect(client, photoWidth, photoHeight);
  if (fit.Width() <= 0 || fit.Height() <= 0) return std::nullopt;
  // The percentage comes from the width alone and is cut to a whole number: a photo 3000 wide
  // shown 1000 wide gives 33.
  return ZoomedView{fit, fit.Width() * 100 / photoWidth};
}

std::optional<PhotoRegion> FeatureRegion(FeatureKind featureKind, const POINT* cp, const int faceRect[4],
                                         int photoWidth, int photoHeight) {
  if (featureKind == FeatureKind::FullMakeup || featureKind == FeatureKind::HairDye)
    return PhotoRegion{faceRect[0], faceRect[1], faceRect[2], faceRect[3]};
  int first = 0, last = 0;
  double sideMargin = 0, endMargin = 0;  // of the width (left/right), of the height (top/bottom)
  switch (featureKind) {
    case FeatureKind::Foundation:
      first = 0, last = 8, endMargin = 0.2;
      break;
    case FeatureKind::Pupils:
    case FeatureKind::EyeShadow:
    case FeatureKind::Eyeliner:
    case FeatureKind::Eyelashes:
    case FeatureKind::Eyebrows:
    case FeatureKind::DoubleEyelid:
      first = 9, last = 24, sideMargin = 0.2;
      break;
    case FeatureKind::Lips:
      first = 48, last = 55, sideMargin = 0.55;
      break;
    case FeatureKind::Blush:
      first = 0, last = 8, endMargin = 0.1;
      break;
    default:
      return std::nullopt;
  }
  // The bounds start inside out, so the first point that lies within the photo replaces all four.
  int left = photoWidth, top = photoHeight, right = 0, bottom = 0;
  for (int i = first; i <= last; ++i) {
    left = std::min(left, static_cast<int>(cp[i].x));
    top = std::min(top, static_cast<int>(cp[i].y));
    right = std::max(right, static_cast<int>(cp[i].x));
    bottom = std::max(bottom, static_cast<int>(cp[i].y));
  }
  // The extent is measured before the margins are added, so both sides grow by the same amount.
  // With a side margin of 0.2, points from 300 to 400 give 280 to 420. The result is not cut to
  // the photo and can start below 0.
  const int width = right - left, height = bottom - top;
  if (sideMargin != 0) {
    left = static_cast<int>(left - sideMargin * width);
    right = static_cast<int>(right + sideMargin * width);
  }
  if (endMargin != 0) {
    top = static_cast<int>(top - endMargin * height);
    bottom = static_cast<int>(bottom + endMargin * height);
  }
  return PhotoRegion{left, top, right - left, bottom - top};
}

std::optional<CRect> ResizedDisplayRect(const CRect& display, int cx, int cy) {
  if (cx <= 0 || cy <= 0) return std::nullopt;
  const CRect fit = FitImageRect(CRect(0, 0, 4 * cx, 4 * cy), display.Width(), display.Height());
  if (fit.Width() <= 0 || fit.Height() <= 0) return std::nullopt;
  // Moves from the box of four times the client back to the client. With cx = 800 the box is 3200
  // wide and its centre is 1600; taking off 800 + 400 brings that centre to 400, the middle of the
  // client.
  const int left = fit.left - cx - cx / 2, top = fit.top - cy - cy / 2;
  return CRect(left, top, left + fit.Width(), top + fit.Height());
}

std::optional<CRect> FollowClientResize(const CRect& display, SIZE before, int cx, int cy) {
  if (before.cx <= 0 || before.cy <= 0) return ResizedDisplayRect(display, cx, cy);
  if (cx <= 0 || cy <= 0 || display.Width() <= 0 || display.Height() <= 0) return std::nullopt;
  CRect r = display;
  // Whole-pixel halves of the change in each size, so that growing and shrinking back cancel.
  r.OffsetRect(cx / 2 - before.cx / 2, cy / 2 - before.cy / 2);
  return r;
}

std::optional<PhotoAnchor> PhotoPointAtCentre(const CRect& display, int cx, int cy, int photoWidth, int photoHeight) {
  if (display.Width() <= 0 || display.Height() <= 0 || photoWidth <= 0 || photoHeight <= 0 || cx <= 0 || cy <= 0)
    return std::nullopt;
  // With display.left = -100, a display 1000 wide, a photo 2000 wide and cx = 800, the anchor is
  // (400 + 100) * 2000 / 1000 = 1000. ZoomAboutAnchor at 100 percent then gives left = 400 - 1000
  // = -600.
  return PhotoAnchor{(cx / 2.0 - display.left) * photoWidth / display.Width(),
                     (cy / 2.0 - display.top) * photoHeight / display.Height()};
}

std::optional<CRect> ZoomAboutAnchor(const PhotoAnchor& anchor, int cx, int cy, int photoWidth, int photoHeight,
                                     int percent) {
  if (photoWidth <= 0 || photoHeight <= 0 || percent <= 0 || cx <= 0 || cy <= 0) return std::nullopt;
  const int w = photoWidth * percent / 100, h = photoHeight * percent / 100;
  // A small photo can vanish at a low zoom: 50 pixels at 1 percent come to 0.
  if (w <= 0 || h <= 0) return std::nullopt;
  // Rounded to the nearest pixel, because a cast would cut towards zero and so shift negative and
  // positive edges in opposite directions.
  const int left = static_cast<int>(std::lround(cx / 2.0 - anchor.x * w / photoWidth));
  const int top = static_cast<int>(std::lround(cy / 2.0 - anchor.y * h / photoHeight));
  return CRect(left, top, left + w, top + h);
}

std::optional<CRect> ZoomAboutFace(const CRect& display, SIZE client, SIZE photo, const int faceRect[4], int percent) {
  if (photo.cx <= 0 || photo.cy <= 0 || percent <= 0) return std::nullopt;
  return ZoomRectAboutImagePoint(display, CRect(0, 0, client.cx, client.cy), photo.cx, photo.cy,
                                 faceRect[0] + faceRect[2] / 2, faceRect[1] + faceRect[3] / 2, percent);
}

// Leaves 2 pixels free on the right and none below: a client of 800 x 600 gives 726 to 798 across
// and 570 to 600 down.
CRect PaletteButtonRect(int cx, int cy) { return CRect(cx - 74, cy - 30, cx - 74 + 72, cy - 30 + 30); }

CRect BrushCircleRect(int x, int y, int radius, int percent) {
  const int r = radius * percent / 100;
  // The diameter is scaled as a whole instead of doubling r, which keeps the pixel lost in r.
  // Radius 5 at 30 percent gives r = 1 but a width of 3.
  return CRect(x - r, y - r, x - r + 2 * radius * percent / 100, y - r + 2 * radius * percent / 100);
}

// Each panel's slider has its own step, so equal slider values give different radii: 10 means 40
// for eye shadow, 30 for lips and 20 for blush or hair.
int BrushRadius(FeatureKind featureKind, const BrushSliders& s) {
  switch (featureKind) {
    case FeatureKind::EyeShadow:
      return s.eyeShadow * 4;
    case FeatureKind::Lips:
      return s.pointerInLipsRegion ? s.lips * 3 : 0;
    case FeatureKind::Blush:
      return s.blush * 2;
    case FeatureKind::HairDye:
      return s.hair * 2;
    default:
      return 0;
  }
}

std::optional<POINT> ViewPointToPhoto(POINT p, const CRect& display, int percent) {
  if (percent == 0) return std::nullopt;
  // The result is not limited to the photo. Division cuts towards zero, so at 200 percent a point
  // one view pixel left of the photo still gives 0.
  return POINT{(p.x - display.left) * 100 / percent, (p.y - display.top) * 100 / percent};
}
