/*
 * Holds the default face template and moves points between the 85 landmarks and the 56 control
 * points. A table of index ranges ties the two sets together, and the loops over groups read their
 * offsets from it. Going from landmarks, the outlines are thinned by picking indices; going back,
 * they are filled in by midpoint doubling, while eyes and brows are copied one to one both ways.
 * Scaling a model changes the landmarks first, then rebuilds the control and key points from them,
 * and places the mouth last.
 */
#include "kalyra/renderer/LandmarkModel.h"

#include <cmath>
#include <vector>

const LandmarkSet kDefaultLandmarkTemplate = {{
    // Face 0-27
    {99, 201}, {99, 217}, {100, 235}, {103, 250}, {107, 267}, {112, 283}, {117, 300}, {125, 313}, {137, 326},
    {155, 338}, {171, 349}, {188, 357}, {207, 357}, {226, 354}, {243, 344}, {261, 333}, {278, 319}, {289, 304},
    {296, 290}, {301, 275}, {304, 259}, {305, 241}, {307, 226}, {307, 210}, {306, 194}, {266, 107}, {204, 83},
    {143, 107},
    // RightBrow 28-35
    {276, 167}, {263, 156}, {248, 155}, {233, 158}, {219, 169}, {235, 168}, {249, 165}, {264, 165},
    // LeftBrow 36-43
    {179, 169}, {164, 160}, {148, 159}, {134, 162}, {123, 174}, {137, 170}, {149, 168}, {165, 170},
    // LeftEye 44-51
    {132, 201}, {143, 206}, {156, 208}, {168, 206}, {178, 205}, {167, 192}, {155, 190}, {142, 193},
    // RightEye 52-59
    {223, 202}, {234, 203}, {246, 204}, {260, 201}, {270, 197}, {259, 188}, {245, 187}, {233, 189},
    // Nose 60-72
    {185, 198}, {185, 213}, {183, 228}, {179, 241}, {175, 256}, {189, 267}, {202, 267}, {216, 266}, {228, 254},
    {223, 238}, {218, 225}, {214, 211}, {214, 198},
    // Mouth 73-84
    {170, 297}, {180, 292}, {191, 286}, {204, 287}, {216, 285}, {228, 289}, {240, 294}, {229, 301}, {217, 306},
    {205, 308}, {193, 308}, {181, 305},
}};

namespace {
// Rows must stay in the order of the LandmarkGroup values, because GetLandmarkGroupInfo uses the
// value as the index. The landmarks hold the right brow (28) before the left (36), while the
// control points hold the left (25) before the right (33).
const LandmarkGroupInfo kGroups[kLandmarkGroupCount] = {
    {LandmarkGroup::Face, 0, 28, 0, 9, L"RecoPoints_Face", L"RecoPoints_Face_Real"},
    {LandmarkGroup::LeftBrow, 36, 8, 25, 8, L"RecoPoints_Lefteyebrow", L"RecoPoints_Lefteyebrow_Real"},
    {LandmarkGroup::RightBrow, 28, 8, 33, 8, L"RecoPoints_Righteyebrow", L"RecoPoints_Righteyebrow_Real"},
    {LandmarkGroup::LeftEye, 44, 8, 9, 8, L"RecoPoints_Lefteye", L"RecoPoints_Lefteye_Real"},
    {LandmarkGroup::RightEye, 52, 8, 17, 8, L"RecoPoints_Righteye", L"RecoPoints_Righteye_Real"},
    {LandmarkGroup::Nose, 60, 13, 41, 7, L"RecoPoints_Nose", L"RecoPoints_Nose_Real"},
    {LandmarkGroup::Mouth, 73, 12, 48, 8, L"RecoPoints_Mouth", L"RecoPoints_Mouth_Real"},
};

// Mouth control points 49-51 and 53-55 as fractions (of 263) of the corner distance.
struct MouthStep { int index, kx, ky; };
// Point 52 is left out because it is the right corner, which is set directly.
constexpr MouthStep kMouthSteps[] = {{49, 90, -41}, {50, 133, -37}, {51, 174, -43},
                                     {53, 206, 40}, {54, 135, 57}, {55, 70, 40}};

int Truncate(double v) { return static_cast<int>(v); }
}  // namespace

const LandmarkGroupInfo& GetLandmarkGroupInfo(LandmarkGroup g) { return kGroups[static_cast<int>(g)]; }

// For the face, 9 points become 28: the list doubles 9, 18, 36, 72, the step is 72 / 28 = 2, and
// entries 0, 2, up to 54 are taken.
int ResampleOutlinePoints(const POINT* in, int n, int m, POINT* out) {
  if (!in || !out || n <= 0 || m <= 0) return 0;
  if (std::ceil(static_cast<double>(m) / n) * n > kResampleCapacity) return 0;
  // Inputs that pass the rule but double past the capacity are served from a larger list.
  std::vector<POINT> list(in, in + n);
  // Stopping at 2 * m or more keeps the step at 2 or above.
  while (static_cast<int>(list.size()) < 2 * m) {
    std::vector<POINT> doubled;
    doubled.reserve(list.size() * 2);
    for (size_t i = 0; i < list.size(); ++i) {
      const POINT& a = list[i];
      // The wrap to index 0 gives the closing edge its midpoint too.
      const POINT& b = list[(i + 1) % list.size()];
      doubled.push_back(a);
      doubled.push_back(POINT{(a.x + b.x) / 2, (a.y + b.y) / 2});
    }
    list.swap(doubled);
  }
  const int step = static_cast<int>(list.size()) / m;
  for (int k = 0; k < m; ++k) out[k] = list[static_cast<size_t>(k * step)];
  return m;
}

// Leaves control points 48 to 55, the mouth, untouched, so the caller has to fill them.
void DeriveControlPoints(const LandmarkSet& lm, ControlPointSet& cp) {
  constexpr int kFace[9] = {0, 5, 10, 15, 20, 24, 25, 26, 27};
  for (int i = 0; i < control::kOutlineCount; ++i) cp[i] = lm[kFace[i]];
  for (LandmarkGroup g : {LandmarkGroup::LeftEye, LandmarkGroup::RightEye, LandmarkGroup::LeftBrow,
                          LandmarkGroup::RightBrow}) {
    const LandmarkGroupInfo& info = GetLandmarkGroupInfo(g);
    for (int i = 0; i < info.controlCount; ++i) cp[info.controlFirst + i] = lm[info.landmarkFirst + i];
  }
  // Every second nose landmark.
  const LandmarkGroupInfo& nose = GetLandmarkGroupInfo(LandmarkGroup::Nose);
  // Seven controls from 13 landmarks: 60, 62, up to 72, with the nose tip (control 44) from
  // landmark 66.
  for (int i = 0; i < nose.controlCount; ++i) cp[nose.controlFirst + i] = lm[nose.landmarkFirst + 2 * i];
}

// The divisor must not be zero. With 2, the first point (99, 201) becomes (49, 100).
void DefaultLandmarkTemplate(LandmarkSet& set, double divisor) {
  for (int i = 0; i < kLandmarkCount; ++i) {
    set[i].x = Truncate(kDefaultLandmarkTemplate[i].x / divisor);
    set[i].y = Truncate(kDefaultLandmarkTemplate[i].y / divisor);
  }
}

// Scales the landmarks in place, so repeated calls multiply their factors and truncate again each
// time.
void ScaleFaceModel(LandmarkSet& landmarks, ControlPointSet& controlPoints, KeyPointSet& keyPoints, double factor) {
  for (auto& p : landmarks) {
    p.x = Truncate(factor * p.x);
    p.y = Truncate(factor * p.y);
  }
  DeriveControlPoints(landmarks, controlPoints);
  KeyPointAt(keyPoints, KeyPoint::LeftEyeCorner) = controlPoints[control::kLeftEyeLeftCorner];
  KeyPointAt(keyPoints, KeyPoint::RightEyeCorner) = controlPoints[control::kRightEyeRightCorner];
  KeyPointAt(keyPoints, KeyPoint::NoseTip) = controlPoints[control::kNoseTip];
  // Taken from the landmarks, since the mouth's control points are not set yet.
  KeyPointAt(keyPoints, KeyPoint::LeftMouthCorner) = landmarks[landmark::kMouthLeftCorner];
  KeyPointAt(keyPoints, KeyPoint::RightMouthCorner) = landmarks[landmark::kMouthRightCorner];

  const POINT left = KeyPointAt(keyPoints, KeyPoint::LeftMouthCorner);
  const POINT right = KeyPointAt(keyPoints, KeyPoint::RightMouthCorner);
  const int w = right.x - left.x;
  controlPoints[control::kMouthLeftCorner] = left;
  controlPoints[control::kMouthRightCorner] = right;
  for (const auto& s : kMouthSteps) {
    // Multiplying before dividing keeps the fraction in integer arithmetic. With corners (170,
    // 297) and (240, 294), w is 70 and point 49 lands at (170 + 23, 297 - 10) = (193, 287).
    controlPoints[s.index] = POINT{left.x + w * s.kx / 263, left.y + w * s.ky / 263};
  }
}

void LandmarksFromControlPoints(const ControlPointSet& controlPoints, LandmarkSet& lm) {
  // The outlines of face, nose and mouth resampled to their landmark counts; eyes and brows copied.
  for (LandmarkGroup g : {LandmarkGroup::Face, LandmarkGroup::Nose, LandmarkGroup::Mouth}) {
    const LandmarkGroupInfo& info = GetLandmarkGroupInfo(g);
    // The table's counts pass the capacity rule (36, 14 and 16 against 200), so the result is not
    // checked.
    ResampleOutlinePoints(&controlPoints[info.controlFirst], info.controlCount, info.landmarkCount,
                          &lm[info.landmarkFirst]);
  }
  for (LandmarkGroup g : {LandmarkGroup::LeftBrow, LandmarkGroup::RightBrow, LandmarkGroup::LeftEye,
                          LandmarkGroup::RightEye}) {
    const LandmarkGroupInfo& info = GetLandmarkGroupInfo(g);
    for (int i = 0; i < info.controlCount; ++i) lm[info.landmarkFirst + i] = controlPoints[info.controlFirst + i];
  }
}
