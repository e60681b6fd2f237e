/*
 * Holds the calculations behind the open-photo wizard: page heights, photo size, crop geometry,
 * the first placing of the face points, drag hit tests, effects and smoothing with undo.
 * ControlPointsFromKeyPoints spreads five key points into 56 control points, and the drag
 * functions rely on the index ranges it fills. SmoothingSteps is the part that keeps state: Reset
 * must supply a base picture before Smooth has anything to work on, and Undo and Clear rebuild the
 * working picture from copies.
 */
#include "kalyra/intake/OpenPhotoRules.h"

#include <algorithm>

#include "foundation/imaging/SelectiveBlur.h"
#include "foundation/imaging/ToneFilters.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"

int ExpandedStepHeight(int page, bool manualActive) {
  switch (page) {
    case ChoosePhoto: return 100;
    case CropAndRotate: return 180;
    case PositionFace: return manualActive ? 320 : 230;
    case PhotoEffects: return 320;
    case SkinSmoothing: return 220;
    default: return 100;
  }
}

// Tall photos are scaled to a height of 900 with the width truncated, so 1200 x 1800 gives 600 x
// 900. Others lose one pixel each way: 640 x 480 gives 639 x 479. The width has no limit of its
// own.
SIZE NormalisedPhotoSize(int width, int height) {
  if (height >= 901) return SIZE{static_cast<LONG>(width * 900.0 / height), 900};
  return SIZE{width - 1, height - 1};
}

bool PhotoFitsTheWizard(SIZE normalised) {
  // A photo smaller than the photo area is shown pixel for pixel, and the crop frame never gets
  // to 100 pixels or less (ResizeCropRect); below that the frame's handles lie on one another and
  // the 56 face points placed from the key points crowd into a blot that cannot be dragged apart.
  constexpr LONG kSmallestSide = 101;
  // The size is the one after NormalisedPhotoSize, so a 102 x 102 photo becomes 101 x 101 and just
  // passes.
  return normalised.cx >= kSmallestSide && normalised.cy >= kSmallestSide;
}

// Expects the extension without its dot, in either letter case; the file itself is not opened.
ChosenFileKind ClassifyChosenFile(const CString& extension) {
  for (const wchar_t* photo : {L"jpg", L"jpeg", L"png", L"bmp"})
    if (extension.CompareNoCase(photo) == 0) return ChosenFileKind::Photo;
  if (extension.CompareNoCase(L"olmk") == 0) return ChosenFileKind::Project;
  return ChosenFileKind::Other;
}

void NoticeRects(const CRect& photoArea, const CRect& displayRect, CRect* band, CRect* textLine) {
  const int middle = photoArea.top + photoArea.Height() / 2;
  if (band)
    *band = CRect(photoArea.left + displayRect.left, middle - 15, photoArea.left + displayRect.right, middle + 15);
  if (textLine) *textLine = CRect(photoArea.left, middle - 10, photoArea.right, middle + 10);
}

// Both rectangles must share one origin. A 1200-wide photo shown 600 wide has a factor of 2, so a
// crop starting 50 pixels into the display starts at photo pixel 100. Empty when a size is not
// positive.
CRect CropSourceRect(int photoWidth, int photoHeight, const CRect& displayRect, const CRect& cropRect) {
  if (displayRect.Width() <= 0 || displayRect.Height() <= 0 || photoWidth <= 0 || photoHeight <= 0) return CRect();
  const double sx = static_cast<double>(photoWidth) / displayRect.Width();
  const double sy = static_cast<double>(photoHeight) / displayRect.Height();
  const int x = static_cast<int>((cropRect.left - displayRect.left) * sx);
  const int y = static_cast<int>((cropRect.top - displayRect.top) * sy);
  const int w = static_cast<int>(cropRect.Width() * sx), h = static_cast<int>(cropRect.Height() * sy);
  return CRect(x, y, x + w, y + h);
}

CRect ResizeCropRect(const CRect& rect, int corner, int dx, int dy, const CRect& bounds) {
  const int w = rect.Width(), h = rect.Height();
  // Signs of the horizontal and vertical change of the width and height for each corner.
  int sx = 0, sy = 0;
  switch (corner) {
    case 1: sx = -1, sy = -1; break;
    case 2: sx = 1, sy = -1; break;
    case 3: sx = -1, sy = 1; break;
    case 4: sx = 1, sy = 1; break;
    default: return rect;
  }
  CRect r = rect;
  // Opposite edges move together, so the size changes by twice the drag. From a width of 120,
  // corner 4 dragged by dx = -9 gives 102, but -10 gives 100 and is refused. One side failing the
  // test stops both.
  if (w + 2 * sx * dx > 100 && h + 2 * sy * dy > 100) {
    r.left -= sx * dx;
    r.right += sx * dx;
    r.top -= sy * dy;
    r.bottom += sy * dy;
  }
  // Each edge is clamped by itself, so a frame that meets the bounds on one side no longer keeps
  // its centre.
  r.left = std::max(r.left, bounds.left);
  r.top = std::max(r.top, bounds.top);
  r.right = std::min(r.right, bounds.right);
  r.bottom = std::min(r.bottom, bounds.bottom);
  return r;
}

void ControlPointsFromKeyPoints(const KeyPointSet& K, ControlPointSet& cp) {
  const auto T = [](double v) { return static_cast<LONG>(v); };
  const LONG d = K[1].x - K[0].x, q = d / 4, u = d;
  // Face outline; 6 lies between 5 and 7.
  cp[0] = {K[0].x - 10 + q, K[0].y - 30};
  cp[1] = {(K[1].x + K[0].x) / 2, K[0].y - 40};
  cp[2] = {K[1].x - q + 10, K[1].y - 30};
  cp[3] = {K[1].x + 20, K[1].y};
  cp[4] = {K[2].x + 20 + d / 2, K[2].y};
  cp[5] = {K[4].x + q, K[4].y + 25};
  cp[7] = {K[3].x - q, K[3].y + 25};
  cp[6] = {(cp[5].x + cp[7].x) / 2, cp[5].y + 20};
  cp[8] = {K[2].x - d / 2 - 20, K[2].y};
  // Eye on the image's left from its outer corner.
  const POINT L = K[0];
  cp[9] = L;
  // Eye offsets are fractions of the distance between the outer corners. Multiplying before
  // dividing matters in integers: with u = 200, 58 * 200 / 507 gives 22, while 58 / 507 would be
  // 0.
  cp[10] = {L.x + 58 * u / 507, L.y + 33 * u / 507};
  cp[12] = {L.x + 120 * u / 507, L.y + 33 * u / 507};
  cp[13] = {L.x + 167 * u / 507, L.y + 15 * u / 507};
  cp[14] = {L.x + 120 * u / 507, L.y - 35 * u / 507};
  cp[16] = {L.x + 58 * u / 507, L.y - 35 * u / 507};
  cp[11] = {(cp[10].x + cp[12].x) / 2, (cp[10].y + cp[12].y) / 2};
  cp[15] = {(cp[14].x + cp[16].x) / 2, (cp[14].y + cp[16].y) / 2};
  // Eye on the image's right from its outer corner.
  const POINT R = K[1];
  cp[21] = R;
  cp[17] = {R.x - 167 * u / 507, R.y + 15 * u / 507};
  cp[18] = {R.x - 120 * u / 507, R.y + 33 * u / 507};
  cp[20] = {R.x - 58 * u / 507, R.y + 33 * u / 507};
  cp[22] = {R.x - 58 * u / 507, R.y - 33 * u / 507};
  cp[24] = {R.x - 120 * u / 507, R.y - 33 * u / 507};
  cp[19] = {(cp[18].x + cp[20].x) / 2, (cp[18].y + cp[20].y) / 2};
  cp[23] = {(cp[22].x + cp[24].x) / 2, (cp[22].y + cp[24].y) / 2};
  // Brows over the eyes, lifted by multiples of each eye's height.
  const LONG hL = cp[11].y - cp[15].y, hR = cp[19].y - cp[23].y;
  // Each list runs along the upper lid and back along the lower one. The first five points are
  // lifted by 1.5 eye heights and the last three by 2.0, which leaves a brow half an eye height
  // thick in the middle: for a height of 68, lifts of 102 and 136 turn 68 into 34.
  const int leftFrom[8] = {13, 14, 15, 16, 9, 10, 11, 12}, rightFrom[8] = {21, 22, 23, 24, 17, 18, 19, 20};
  for (int i = 0; i < 8; ++i) {
    const double lift = i < 5 ? 1.5 : 2.0;
    cp[25 + i] = {cp[leftFrom[i]].x, T(cp[leftFrom[i]].y - lift * hL)};
    cp[33 + i] = {cp[rightFrom[i]].x, T(cp[rightFrom[i]].y - lift * hR)};
  }
  // Nose between the inner eye corners down to the tip.
  const LONG g = cp[17].x - cp[13].x, v = K[2].y - (cp[11].y + cp[19].y) / 2;
  cp[41] = {cp[13].x + g / 4, T(K[2].y - 0.8 * v)};
  cp[42] = {cp[13].x + g / 4, T(K[2].y - 0.4 * v)};
  cp[43] = {cp[13].x, T(K[2].y - 0.1 * v)};
  cp[44] = K[2];
  cp[45] = {cp[17].x, T(K[2].y - 0.1 * v)};
  cp[46] = {cp[17].x - g / 4, T(K[2].y - 0.4 * v)};
  cp[47] = {cp[17].x - g / 4, T(K[2].y - 0.8 * v)};
  // Mouth from its corners.
  const LONG m = K[4].x - K[3].x;
  const POINT M = K[3];
  cp[48] = M;
  // The same scaling with the mouth width: m = 100 puts this point 34 right of the corner and 15
  // above it.
  cp[49] = {M.x + 90 * m / 263, M.y - 41 * m / 263};
  cp[50] = {M.x + 133 * m / 263, M.y - 37 * m / 263};
  cp[51] = {M.x + 174 * m / 263, M.y - 43 * m / 263};
  cp[52] = K[4];
  cp[53] = {M.x + 206 * m / 263, M.y + 40 * m / 263};
  cp[54] = {M.x + 135 * m / 263, M.y + 57 * m / 263};
  cp[55] = {M.x + 70 * m / 263, M.y + 40 * m / 263};
}

// The seven ranges cover indices 0 to 55 without overlap. An unknown group gives false and leaves
// the outputs untouched.
bool FaceDragGroupRange(int group, int* first, int* count) {
  int f = 0, n = 0;
  switch (group) {
    case DragLeftBrow: f = 25, n = 8; break;
    case DragRightBrow: f = 33, n = 8; break;
    case DragLeftEye: f = 9, n = 8; break;
    case DragRightEye: f = 17, n = 8; break;
    case DragNose: f = 41, n = 7; break;
    case DragMouth: f = 48, n = 8; break;
    case DragOutline: f = 0, n = 9; break;
    default: return false;
  }
  if (first) *first = f;
  if (count) *count = n;
  return true;
}

int FaceDragGroupAt(const ControlPointSet& cp, POINT p) {
  // Features first: a press on one of them never moves the outline around it.
  for (int group : {DragLeftBrow, DragRightBrow, DragLeftEye, DragRightEye, DragNose, DragMouth, DragOutline}) {
    int first = 0, count = 0;
    FaceDragGroupRange(group, &first, &count);
    // Nine is the largest group, the outline; a longer range would overrun this array.
    Gdiplus::Point curve[9];
    for (int i = 0; i < count; ++i) curve[i] = Gdiplus::Point(cp[first + i].x, cp[first + i].y);
    Gdiplus::GraphicsPath path;
    path.AddClosedCurve(curve, count);
    const Gdiplus::Region region(&path);
    if (region.IsVisible(static_cast<INT>(p.x), static_cast<INT>(p.y))) return group;
  }
  return DragNone;
}

void ApplyWizardEffect(int tile, Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  switch (tile) {
    case 0: ScreenBlendSelf(destination, source); break;
    case 1: AutoLevels(destination, source); break;
    case 2: IncreaseSaturation(destination, source); break;
    case 3: BrightenBitmap(destination, source); break;  // colours times 1.05, clamped
    case 4: MultiplyBlendSelf(destination, source); break;
    case 5: Blur3x3(destination, source); break;
    default: break;
  }
}

// The 0.0 for an unknown tile makes Smooth do nothing.
double SmoothingRadius(int tile) {
  static const double radii[4] = {3.0, 5.0, 7.0, 9.0};
  return tile >= 0 && tile < 4 ? radii[tile] : 0.0;
}

namespace {
std::unique_ptr<Gdiplus::Bitmap> Copy(const Gdiplus::Bitmap* b) { return std::unique_ptr<Gdiplus::Bitmap>(CloneWholeBitmap(b)); }
}  // namespace

bool SmoothingSteps::Reset(const Gdiplus::Bitmap* base) {
  history_.clear();
  baseEntry_ = false;
  // Two separate copies, because Smooth alters photo_ while Undo and Clear need base_ unchanged.
  base_ = Copy(base);
  photo_ = Copy(base);
  return base_ && photo_;
}

void SmoothingSteps::Smooth(double radius) {
  if (!photo_ || radius <= 0.0) return;
  // The filter writes every pixel of its destination and then copies its result back into its
  // source, the working picture: the destination is a new picture, kept as the undo entry.
  const INT w = static_cast<INT>(photo_->GetWidth()), h = static_cast<INT>(photo_->GetHeight());
  auto result = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
  // A GDI+ bitmap that could not be created reports a size of 0 instead of throwing. Leaving here
  // keeps the picture and the history as they were.
  if (static_cast<INT>(result->GetWidth()) != w || static_cast<INT>(result->GetHeight()) != h) return;
  SelectiveGaussianBlur(result.get(), photo_.get(), radius, 15);
  baseEntry_ = true;
  history_.push_back(std::move(result));
}

bool SmoothingSteps::Undo() {
  if (!history_.empty()) {
    history_.pop_back();
    // A copy, so that the next Smooth cannot write into the remaining entry. After two passes, the
    // first Undo shows the first result and the second shows the base; both return true.
    photo_ = Copy(history_.empty() ? base_.get() : history_.back().get());
    return true;
  }
  // With the history used up, one further call restores the base and still returns false, as no
  // pass was taken back.
  if (baseEntry_) {
    baseEntry_ = false;
    photo_ = Copy(base_.get());
  }
  return false;
}

// Unlike Reset, keeps base_ and returns to it.
void SmoothingSteps::Clear() {
  history_.clear();
  baseEntry_ = false;
  photo_ = Copy(base_.get());
}
