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
