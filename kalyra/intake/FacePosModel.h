// The hand adjustment of the control points without its window: the working copies of the points,
// the five steps, the layout of the dialog's panes, what a press, a move and a release do to the
// points and the display, and the zoom. All positions are client pixels of the dialog unless
// they are points of the photo.
#pragma once
#include <array>
#include <vector>

#include "kalyra/renderer/LandmarkModel.h"
#include "platform/core/Geometry.h"

enum class FacePosStep : int { FaceOutline = 0, Contour = 1, EyesBrows = 2, NoseMouth = 3, Review = 4 };
inline constexpr int kFacePosStepCount = 5;

// What a press started; the group values are what the hit test gives.
namespace facepos {
constexpr int kIdle = 0, kPan = 1;
constexpr int kFace = 20, kBrows = 30, kEyes = 40, kNose = 50, kMouth = 60, kContour = 70;
constexpr int kDragFacePoint = 21, kDragBrowPoint = 31, kDragEyePoint = 41, kDragNosePoint = 51,
              kDragMouthPoint = 61, kDragContourPoint = 71;
constexpr int kDragFace = 22, kDragLeftBrow = 32, kDragRightBrow = 33, kDragLeftEye = 42, kDragRightEye = 43,
              kDragNose = 52, kDragMouth = 62, kDragContour = 72;
constexpr int kZoomMin = 30, kZoomMax = 300, kZoomStep = 5;
constexpr int kNearRadius = 5;
constexpr int kExpandedHeight = 230;
}  // namespace facepos

// What a release asks of the dialog.
enum class FacePosAction { None, StepSelected, Zoomed, Commit };

struct FacePosLayout {
  CRect stepPane, photoPane, buttonBar;
  CRect stepRows[kFacePosStepCount];
  CRect zoomOutIcon, zoomSlider, zoomInIcon, previousButton, nextButton;
};
// The panes and buttons for a client of cx x cy with the rows laid out around the current step;
// the slider is sliderWidth x sliderHeight.
FacePosLayout ComputeFacePosLayout(int cx, int cy, int step, int sliderWidth, int sliderHeight);

class FacePosModel {
 public:
  // Photo points.
  ControlPointSet points{};
  std::array<POINT, 9> faceGroup{};
  std::array<POINT, 16> eyeGroup{};   // 0-7 left eye, 8-15 right eye
  std::array<POINT, 16> browGroup{};  // 0-7 left brow, 8-15 right brow
  std::array<POINT, 7> noseGroup{};
  std::array<POINT, 8> mouthGroup{};
  // The first nine points of the view's face contour, fewer when its list is shorter.
  std::vector<POINT> contour;
  std::array<POINT, 9> faceAtPress{};
  std::array<POINT, 16> eyesAtPress{}, browsAtPress{};
  std::array<POINT, 7> noseAtPress{};
  std::array<POINT, 8> mouthAtPress{};
  std::vector<POINT> contourAtPress;
  // Index within its group of the point being dragged: face, contour, eyes, brows, nose, mouth.
  int draggedPoint[6] = {0, 0, 0, 0, 0, 0};

  int dragMode = facepos::kIdle;
  int step = 0;
  POINT pressPoint{}, mousePoint{}, lastMousePoint{};  // client pixels
  int photoWidth = 0, photoHeight = 0;                  // 0: no photo
  CRect displayRect;                                    // photo-pane pixels
  int zoomPercent = 100;
  FacePosLayout layout;

  // Fresh copies of the view's points for a w x h photo, at step 0 and zoom 100, the display
  // zoomed onto the face box (the whole photo when the box is empty).
  void Open(const ControlPointSet& controlPoints, const std::vector<POINT>& viewContour, int w, int h,
            const int faceRect[4]);

  // Where a photo point is shown, and the photo point under a client point.
  POINT ToClient(POINT photo) const;
  POINT ToPhoto(POINT client) const;
  // The client point q lies in the 10 x 10 square around where the photo point is shown.
  bool Near(POINT photo, POINT q) const;
  bool OnPhoto(POINT q) const;

  // The group the press point hits in the current step (a group value of facepos), or 0. Points
  // are tested at mousePoint, areas at the press point.
  int HitTestControlPoint(POINT q) const;
  // The first of points 0-8 and 25-55, of the eye points and of the contour points near q (-1 none).
  int HoveredPoint(POINT q) const;
  int HoveredEyePoint(POINT q) const;
  int HoveredContourPoint(POINT q) const;

  void Press(POINT q);
  // True when the point overlay or the display changed (the panes are redrawn).
  bool Move(POINT q);
  FacePosAction Release(POINT q);
  void SelectStep(int s);

  // The zoom buttons and the wheel: 5 per step, within 30 to 300; the display re-zoomed about
  // its centre.
  void ZoomBy(int delta);
  void Wheel(int delta);
  void SetZoom(int percent);
  void Rezoom();

 private:
  bool InsideGroup(const POINT* group, int count, POINT q) const;
  void SyncGroupsToPoints();
};
