// The edit overlay: a transparent bitmap of the photo's size with the outlines through the points
// the current edit tool can drag, a dot on each point and a ring around the point under the
// pointer. Drawn in photo pixels; the hover test alone is made in view pixels so that it does not
// scale with zoom. Rebuilt whole from the state it is given.
#pragma once
#include <vector>

#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/MakeupVocabulary.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
}

struct EditOverlayInput {
  EditMode editMode = EditMode::Idle;
  FeatureKind featureKind = FeatureKind::FullMakeup;  // the left bar's current tab
  int editHandlesShown = 0;
  POINT mousePoint{};     // view pixels
  POINT displayOrigin{};  // top-left of the display rectangle, view pixels
  int zoomPercent = 100;
  const ControlPointSet* controlPoints = nullptr;
  const std::vector<POINT>* contour = nullptr;
  const std::vector<POINT>* blush[2] = {nullptr, nullptr};  // left cheek, right cheek
  const std::vector<POINT>* lips[2] = {nullptr, nullptr};   // first, second outline
  int lipsSecondOutline = 0;
  // Custom eye shadow: the current style's left and right points.
  int customStyle = 0;
  const std::vector<POINT>* customPoints[2] = {nullptr, nullptr};
  // Double eyelid: the panel's 10 points (x = -1 ends an eye's list) and the selected point of
  // each eye (-1 none).
  const POINT* eyelidPoints = nullptr;
  int eyelidSelected[2] = {-1, -1};
};

// Whether the pointer hovers the handle of a photo point: the half-open square of half-size 5
// around the point's view position.
bool HandleHovered(const EditOverlayInput& in, POINT photoPoint);

// A new overlay of width x height; null for an empty size.
Gdiplus::Bitmap* DrawEditOverlay(const EditOverlayInput& in, int width, int height);
