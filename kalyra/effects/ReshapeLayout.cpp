/*
 * Turns a client size and the slider image sizes into pixel positions for the panel, and
 * separately works out the enlarged face rectangle. The slider rows are placed from the top down
 * before the group resets, bottom buttons and separators, which are all measured from them.
 * Neither function keeps state, so a new size just needs a new call.
 */
#include "kalyra/effects/ReshapeLayout.h"

#include "foundation/imaging/ViewGeometry.h"

namespace {
// Rows that open a group (groups 1 to 8) sit 15 px further down.
bool OpensGroup(int row) { return row > 0 && reshape::SliderGroup(row) != reshape::SliderGroup(row - 1); }
}  // namespace

ReshapeLayout ComputeReshapeLayout(int w, int h, int trackWidth, int thumbHeight) {
  ReshapeLayout l;
  l.displayArea = CRect(3, 3, 3 + (w - trackWidth - 200), 3 + (h - 6));
  CRect row(w - trackWidth - 115, 50, w - trackWidth - 115 + trackWidth + 80, 50 + thumbHeight + 2);
  for (int k = 0; k < reshape::kSliderCount; ++k) {
    // The same rectangle moves on each time, so the steps add up: the tops run 50, 85, 135, 170,
    // 220.
    if (k > 0) row.OffsetRect(0, OpensGroup(k) ? 50 : 35);
    l.rows[k] = row;
  }
  for (int g = 0; g < reshape::kGroupCount; ++g) {
    // front() needs at least one slider in the group; an empty group would make this undefined.
    const CRect& first = l.rows[reshape::GroupSliders(g).front()];
    l.groupResets[g] = CRect(first.right + 5, first.top + 3, first.right + 20, first.top + 18);
  }
  const CRect& last = l.rows[reshape::kSliderCount - 1];
  const int centre = last.CenterPoint().x;
  l.resetAll = CRect(centre - 120, last.bottom + 15, centre - 40, last.bottom + 43);
  l.apply = CRect(centre - 20, last.bottom + 15, centre + 60, last.bottom + 43);
  // One line above the first row and one below the last row of every group but the last.
  l.separatorWidth = l.rows[0].Width() + 85;
  l.separators.push_back(CPoint(l.rows[0].left - 65, 42));
  for (int k = 0; k + 1 < reshape::kSliderCount; ++k)
    if (OpensGroup(k + 1)) l.separators.push_back(CPoint(l.rows[k].left - 65, l.rows[k].bottom + 17));
  return l;
}

CRect FaceZoomRect(const int faceRect[4], int width, int height, const CRect& area) {
  const int x = faceRect[0], y = faceRect[1], w = faceRect[2], h = faceRect[3];
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0 || area.Width() <= 0 || area.Height() <= 0) {
    // No face box: the whole photo fitted.
    CRect all = FitImageRect(area, width, height);
    all.OffsetRect(area.left, area.top);
    return all;
  }
  CRect fit = FitImageRect(area, w, h);
  fit.OffsetRect(area.left, area.top);
  // Face pixels per screen pixel. A face 200 wide fitted to 400 gives 0.5, so a photo 1000 wide is
  // drawn 2000 wide, and a face at x 400 puts the photo's left edge 800 px left of the fit.
  const double s = static_cast<double>(w) / fit.Width();
  CRect r;
  r.left = fit.left - static_cast<int>(x / s);
  r.top = fit.top - static_cast<int>(y / s);
  r.right = static_cast<int>(r.left + width / s);
  r.bottom = static_cast<int>(r.top + height / s);
  // Whole percentages; the smaller is used, so a 300 x 300 fit in a 400 x 300 area gives 133 and
  // 100, and 100 is passed on.
  const int zx = area.Width() * 100 / fit.Width(), zy = area.Height() * 100 / fit.Height();
  return ZoomRectAboutImagePoint(r, area, width, height, x + w / 2, y + h / 2, zx <= zy ? zx : zy);
}
