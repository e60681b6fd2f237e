// The program's face model: 85 landmarks, 56 editable control points and 5 key points, all in
// pixels of the photo they belong to. Left and right are sides of the image, not of the person.
#pragma once
#include <array>

#include "platform/core/Geometry.h"

constexpr int kLandmarkCount = 85;
constexpr int kControlPointCount = 56;
constexpr int kKeyPointCount = 5;

using LandmarkSet = std::array<POINT, kLandmarkCount>;
using ControlPointSet = std::array<POINT, kControlPointCount>;
using KeyPointSet = std::array<POINT, kKeyPointCount>;

// Control points by what they mark (a ControlPointSet index). Left and right are sides of the image.
namespace control {
// The face outline: temples, cheeks, jaw, forehead.
constexpr int kLeftTemple = 0, kLeftCheek = 1, kLeftJaw = 2, kRightJaw = 3, kRightCheek = 4, kRightTemple = 5,
              kForeheadRight = 6, kForeheadTop = 7, kForeheadLeft = 8;
constexpr int kOutlineCount = 9;
// Each eye's eight points from its left corner along the lower lid to the right corner and back
// along the upper lid; add an offset to the eye's first point.
constexpr int kLeftEye = 9, kRightEye = 17;
constexpr int kEyeLeftCorner = 0, kEyeLowerLid = 2, kEyeRightCorner = 4, kEyeUpperLid = 6;
constexpr int kLeftEyeLeftCorner = 9, kLeftEyeLowerLid = 11, kLeftEyeRightCorner = 13, kLeftEyeUpperLid = 15;
constexpr int kRightEyeLeftCorner = 17, kRightEyeLowerLid = 19, kRightEyeRightCorner = 21, kRightEyeUpperLid = 23;
// Each brow's eight points from its right end along the upper edge to the left end and back along
// the lower edge.
constexpr int kLeftBrow = 25, kRightBrow = 33;
constexpr int kBrowRightEnd = 0, kBrowLeftEnd = 4;
// The nose, from the top of the bridge's left side round the tip to its right side.
constexpr int kNoseBridgeLeft = 41, kNoseLeftSide = 42, kNoseLeftWing = 43, kNoseTip = 44, kNoseRightWing = 45,
              kNoseRightSide = 46, kNoseBridgeRight = 47;
// The mouth: corners, the upper lip from left to right, the lower lip from right to left.
constexpr int kMouth = 48;
constexpr int kMouthLeftCorner = 48, kUpperLipLeft = 49, kUpperLipMiddle = 50, kUpperLipRight = 51,
              kMouthRightCorner = 52, kLowerLipRight = 53, kLowerLipMiddle = 54, kLowerLipLeft = 55;
constexpr int kGroupPointCount = 8;  // of an eye, a brow and the mouth
}  // namespace control

// Landmarks by what they mark (a LandmarkSet index), where the code picks them by number.
namespace landmark {
constexpr int kRightBrow = 28, kLeftBrow = 36;  // eight points each, as the brows' control points
constexpr int kLeftEye = 44, kRightEye = 52;
constexpr int kMouthLeftCorner = 73, kMouthRightCorner = 79;
}  // namespace landmark

enum class KeyPoint : int { LeftEyeCorner = 0, RightEyeCorner = 1, NoseTip = 2, LeftMouthCorner = 3, RightMouthCorner = 4 };

// Groups in the order the makeup project file stores them.
enum class LandmarkGroup : int { Face = 0, LeftBrow = 1, RightBrow = 2, LeftEye = 3, RightEye = 4, Nose = 5, Mouth = 6 };
constexpr int kLandmarkGroupCount = 7;

struct LandmarkGroupInfo {
  LandmarkGroup group;
  int landmarkFirst, landmarkCount;   // range in a LandmarkSet
  int controlFirst, controlCount;     // range in a ControlPointSet
  const wchar_t* landmarkSection;     // project-file section of the LandmarkSet group
  const wchar_t* controlSection;      // project-file section of the ControlPointSet group
};
const LandmarkGroupInfo& GetLandmarkGroupInfo(LandmarkGroup g);

constexpr POINT kUnsetKeyPoint{-10, -10};
inline POINT& KeyPointAt(KeyPointSet& set, KeyPoint k) { return set[static_cast<int>(k)]; }
inline const POINT& KeyPointAt(const KeyPointSet& set, KeyPoint k) { return set[static_cast<int>(k)]; }

// The landmarks of the default model photo, for a photo 400 pixels wide.
extern const LandmarkSet kDefaultLandmarkTemplate;

// Capacity of the working list while an outline is doubled.
constexpr int kResampleCapacity = 200;
// Turns a closed outline of n points into m points by midpoint doubling and even steps; returns
// m, or 0 (out untouched) when the request is refused.
int ResampleOutlinePoints(const POINT* in, int n, int m, POINT* out);

// The control points the detected model gives (every group but the mouth's last computed points).
void DeriveControlPoints(const LandmarkSet& landmarks, ControlPointSet& controls);

// The default template divided by `divisor` (truncated) into set.
void DefaultLandmarkTemplate(LandmarkSet& set, double divisor);
// Landmarks scaled by factor (truncated), their control points derived, the key points taken from
// eye corners, nose tip and mouth corners, and the mouth's other control points placed from its
// corners.
void ScaleFaceModel(LandmarkSet& landmarks, ControlPointSet& controlPoints, KeyPointSet& keyPoints, double factor);
// The landmarks of manually placed control points: outlines resampled, eyes and brows copied.
void LandmarksFromControlPoints(const ControlPointSet& controlPoints, LandmarkSet& landmarks);
