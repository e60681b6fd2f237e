// The open-photo wizard's rules that need no window: photo sizes, accepted files, the crop frame
// and its mapping onto the photo, the face model built from five key points, the control-point
// groups a press can drag, and the pictures of the effect and smoothing pages.
#pragma once
#include <memory>
#include <vector>

#include "kalyra/renderer/LandmarkModel.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
}

enum WizardPage { ChoosePhoto = 0, CropAndRotate = 1, PositionFace = 2, PhotoEffects = 3, SkinSmoothing = 4 };

enum WizardPressMode {
  PressNone = 0,
  PressCropTopLeft = 1,
  PressCropTopRight = 2,
  PressCropBottomLeft = 3,
  PressCropBottomRight = 4,
  PressCropMove = 5,
  PressControlPoint = 6,
  PressPan = 7,
  PressKeyPointWait = 8,
  PressKeyPointHold = 81,
};

// Height of the open step of the accordion per page.
int ExpandedStepHeight(int page, bool manualActive);

// The size a photo read from a file is brought to: 901 pixels high or more -> 900 high with the
// width scaled and truncated; anything lower -> one pixel less each way.
SIZE NormalisedPhotoSize(int width, int height);

// Whether a photo of that normalised size leaves the crop and face-point steps room to work.
bool PhotoFitsTheWizard(SIZE normalised);

enum class ChosenFileKind { Photo, Project, Other };
// What a chosen file is by its extension (without the dot), whatever its letter case.
ChosenFileKind ClassifyChosenFile(const CString& extension);

// Where the notice of a slow step is drawn (client coordinates): a band 30 pixels high across the
// shown photo, and the 20-pixel-high text line in it, both centred on the photo area's height.
void NoticeRects(const CRect& photoArea, const CRect& displayRect, CRect* band, CRect* textLine);

// The part of a photo of photoWidth x photoHeight that the crop frame covers, in photo pixels,
// when the photo is shown in displayRect. Empty when nothing is shown.
CRect CropSourceRect(int photoWidth, int photoHeight, const CRect& displayRect, const CRect& cropRect);

// The crop frame after its corner handle (1 top-left .. 4 bottom-right) moved by (dx, dy):
// symmetric about the centre, never 100 pixels or less in either direction, each edge then kept
// inside bounds.
CRect ResizeCropRect(const CRect& rect, int corner, int dx, int dy, const CRect& bounds);

// The 56 control points built from the five key points with the fixed proportions of a face.
void ControlPointsFromKeyPoints(const KeyPointSet& keys, ControlPointSet& cp);

// Groups of control points a press can move together; the codes are the drag's.
enum FaceDragGroup {
  DragNone = 0,
  DragLeftBrow = 11,
  DragRightBrow = 12,
  DragLeftEye = 21,
  DragRightEye = 22,
  DragNose = 3,
  DragMouth = 4,
  DragOutline = 5,
};
// First index and count of a group's points; false for DragNone or an unknown code.
bool FaceDragGroupRange(int group, int* first, int* count);
// The group whose closed curve holds the photo point, tested brows, eyes, nose, mouth, then the
// face outline without the six features; DragNone outside all.
int FaceDragGroupAt(const ControlPointSet& cp, POINT photoPoint);

// The effect of tile 0..5 from source into destination (same size); other tiles do nothing.
void ApplyWizardEffect(int tile, Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
// The blur radius of smoothing tile 0..3, 0 for any other.
double SmoothingRadius(int tile);

// The smoothing page's pictures: the unsmoothed base, the working picture and the undo stack.
// Smoothing accumulates; undo steps back one smoothing at a time down to the base.
class SmoothingSteps {
 public:
  // Starts over on a copy of the picture; false when it cannot be copied.
  bool Reset(const Gdiplus::Bitmap* base);
  // One more smoothing of the working picture.
  void Smooth(double radius);
  // True when something was undone and the picture should be repainted (two or more entries).
  bool Undo();
  // Back to the base with an empty stack.
  void Clear();
  Gdiplus::Bitmap* Photo() const { return photo_.get(); }
  Gdiplus::Bitmap* Base() const { return base_.get(); }
  size_t HistorySize() const { return history_.size() + (baseEntry_ ? 1 : 0); }

 private:
  std::unique_ptr<Gdiplus::Bitmap> base_, photo_;
  // The stack's first entry, the base, is base_ itself (no copy); then each smoothing's result.
  bool baseEntry_ = false;
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> history_;
};
