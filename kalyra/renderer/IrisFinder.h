// The iris inside a located eye: the darkest round shape between the lids. The landmark fit puts
// the eye's points on its lids and corners, but the iris can sit anywhere between them (a glance
// aside, a turned head), so lenses placed from the corners alone miss it.
#pragma once
#include <array>
#include <cstdint>

#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
}

struct IrisDisc {
  bool found = false;
  bool hidden = false;      // not found: the eye shows only a faint disc (closed, behind dark glasses)
  bool faint = false;       // found, but clearer by little than a hidden one
  double x = 0.0, y = 0.0;  // centre, photo pixels
  double radius = 0.0;      // photo pixels
  double score = 0.0;       // rim contrast plus darkness of the disc found (grey levels)
  bool oneSided = false;    // found with its rim between the lids on one side only, the other past a corner
};

// Where in the eye the iris's centre is sought: shares of the way from the eye's left corner (0)
// to its right one (1), and at most `below` eye widths below the line between the corners. The
// whole opening by default.
struct IrisSpan {
  double from = -1e9, to = 1e9;
  double below = 1e9;
};

// A grey picture the finder reads: width x height bytes, rows `stride` bytes apart.
struct GreyView {
  const std::uint8_t* pixels = nullptr;
  int width = 0, height = 0, stride = 0;
};

// The eye's eight points in control-point order: left corner, lower lid (three, left to right),
// right corner, upper lid (three, right to left). The iris's radius is sought between 0.14 and
// 0.27 of the eye's width and, when the distance between the two eyes is given (> 0), between
// 0.065 and 0.115 of that, which varies less from face to face. Not found when the eye has no
// width, lies off the picture or shows no dark disc with a brighter white around it; hidden when
// its best disc is too faint for an iris seen.
IrisDisc FindIris(const GreyView& grey, const POINT eye[8], double eyeDistance = 0.0, IrisSpan span = {});

// The same on a 32bpp photo; only the pixels around the eye are read. The last few results are
// kept by what the search reads (the grey around the eye, the points, the distance), so that
// searching the same eye of the same photo again costs only that grey copy.
IrisDisc FindIrisInPhoto(const Gdiplus::Bitmap* photo, const POINT eye[8], double eyeDistance = 0.0,
                         IrisSpan span = {});

// std::lround's rounding (halves away from zero) without its library call, for |v| < 2^31: the
// search rounds several points per rim angle.
inline int RoundHalfAway(double v) {
  const long i = static_cast<long>(v);
  const double fraction = v - static_cast<double>(i);  // exact below 2^52
  return static_cast<int>(fraction >= 0.5 ? i + 1 : fraction <= -0.5 ? i - 1 : i);
}

// Whether (x, y) lies inside the closed polygon of n corners (even-odd).
bool InPolygon(const double* px, const double* py, int n, double x, double y);

// InPolygon along one row: the x of each edge crossing the row (at most n, into `at`), computed as
// InPolygon computes them, so that (x, y) lies inside exactly when an odd number of them lie right
// of x (InsideCrossings).
int PolygonRowCrossings(const double* px, const double* py, int n, double y, double* at);
bool InsideCrossings(const double* at, int count, double x);

// The share of the way from the eye's left corner to its right one at which a point lies.
double AcrossEye(const POINT eye[8], double x, double y);

// Both eyes' irises, the image's left eye first. Both eyes look the same way, so their irises
// lie about as far across each eye; where the two found do not (a dark corner of lashes or shade
// taken for one eye's iris), one eye is searched again beside where the other's iris lies, and the
// pair is taken that way when that eye still shows a clear disc: the eye whose disc shows its rim
// on one side only (the corner's shade ends at the corner, where an iris shows the white on both
// sides), else the one that loses least of its score.
// Then a disc near a corner or low on the lower lid gives way to a clear disc apart from it in the
// middle of the eye (IrisInEyesMiddle). Lenses and the eye makeup read the irises this way.
std::array<IrisDisc, 2> FindIrisPair(const Gdiplus::Bitmap* photo, const POINT leftEye[8], const POINT rightEye[8],
                                     double eyeDistance);

// An iris seldom turns so far aside that its centre lies nearer a corner than a quarter of the
// eye's width, and its centre lies above the line between the corners or just below it: a disc
// found elsewhere may be the corner's shade, the lashes or the lower lid's line, or the eye's
// points lie off the eye there. Such a disc gives way to a clear disc found in the middle of the
// eye apart from it; where none shows there, an iris turned far aside keeps its disc.
bool InEyesMiddle(const POINT eye[8], double x, double y);
IrisDisc IrisInEyesMiddle(const Gdiplus::Bitmap* photo, const POINT eye[8], double eyeDistance, const IrisDisc& found);

// An iris the lens and the lines along the lid may follow: a clear disc (not faint, its rim
// seen between the lids on both sides) with its centre inside the eye's opening, off its corners
// and not low on the lower lid, while the other eye (when its disc is given) shows a disc too, as eyes open and close
// together. Anything less may be a closed or lowered lid's shade, a dark corner or a lash
// slit, and the Parts' own placement stands.
bool IrisSeenWithConfidence(const POINT eye[8], const IrisDisc& iris, const IrisDisc* other);

// The distance between the middles of the two eyes' eight control points (9..16 and 17..24 of
// a control point set, passed as the first point of each).
double EyeDistance(const POINT leftEye[8], const POINT rightEye[8]);

// Whether the photo shows the eyes at all. Neither eye shows an iris seen, and either the band
// from each eye's lid to below it is dark and flat against the face's skin beside the glasses
// (the nose between the eyes, the cheeks below them) with nothing as bright as an eye's white in
// its opening (dark glasses), or one eye shows no disc at all, the other at most a faint one, and
// both bands are of the skin's brightness and neither opening shows an eye (EyesShowBetweenLids):
// closed lids. An open eye in a shade or a blurred one is neither.
enum class EyesHidden { No, ClosedLids, DarkGlasses };
EyesHidden HiddenEyes(const Gdiplus::Bitmap* photo, const POINT firstEye[8], const POINT secondEye[8]);

// Whether either eye's opening, as its points give it, shows an eye between the lids: its middle
// much less coloured than the cheeks (the white, the iris), where a closed lid is as coloured as
// the skin round it. False on a grey photo. Lids narrowed by a smile over a pale or blurred iris,
// whose disc the iris search finds faint or not at all, are open by this.
bool EyesShowBetweenLids(const Gdiplus::Bitmap* photo, const POINT firstEye[8], const POINT secondEye[8]);
