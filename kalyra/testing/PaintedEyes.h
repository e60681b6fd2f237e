// Eyes painted into a photo at a face's eye points, for tests of what is drawn on the irises and
// kept off the white: the iris can sit anywhere between the lids, as in a glance aside.
#pragma once
#include <array>

#include "kalyra/renderer/LandmarkModel.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
}

// Where both eyes look: each towards the nose, or both towards the image's left or right side.
enum class Gaze { TowardsNose, ImageLeft, ImageRight };

// White between the lids (the closed curve through each eye's eight control points) and a dark
// iris of `radius` pixels, its centre `aside` pixels from the middle between the eye's corners
// in the direction of `gaze`, at the height halfway between the middles of the lids. Returns the
// iris centres, the image's left eye first.
std::array<POINT, 2> PaintEyes(Gdiplus::Bitmap* photo, const ControlPointSet& cp, Gaze gaze, int aside, int radius);
