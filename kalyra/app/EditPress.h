// What a left-button press over the photo does in each edit mode: grab a handle, start a
// whole-shape drag, insert or delete an outline point, place a double-eyelid point, select a piece
// of makeup by clicking on it, pan, arm the split handle or start a brush stroke. A plain class
// over the view's state and a copy of the panels' so that it runs without windows; the view turns
// its outcome into cursors, strokes and repaints.
#pragma once
#include <vector>

#include "kalyra/app/EditModes.h"
#include "kalyra/app/ViewEditFields.h"
#include "kalyra/document/ViewSlots.h"
#include "kalyra/renderer/LandmarkModel.h"

namespace Gdiplus {
class Region;
}

inline constexpr int kCustomStyleCount = 3;

// The points a custom eye-shadow style has per eye (8, 8, 5), 0 for an unknown style.
int CustomStylePointCount(int style);

// What the bars and panels above the view say at a press, and what a press changes of theirs.
// Regions belong to the panels and stay valid for the press; null reads as holding nothing.
struct EditPanels {
  FeatureKind featureKind = FeatureKind::FullMakeup;  // the left bar's current tab
  // Lips panel.
  int lipsShapeHandles = 0;
  int lipsTab = 0;
  int lipsSecondOutline = 0;
  const Gdiplus::Region* lipsRegion = nullptr;
  const Gdiplus::Region* lipsPaintRegion = nullptr;
  const Gdiplus::Region* lipAreas[2] = {nullptr, nullptr};
  const Gdiplus::Region* lipEdges[2] = {nullptr, nullptr};
  // Brow panel, hair panel, the left bar's foundation contour switch.
  int browTab = 0;
  int protectCurveEditing = 0;
  int contourEditing = 0;
  // Paint regions of the eye-shadow and blush panels.
  const Gdiplus::Region* eyeShadowPaintRegion[2] = {nullptr, nullptr};
  const Gdiplus::Region* blushPaintRegion = nullptr;
  // The left bar's blush anchor points (left cheek, right cheek).
  POINT blushAnchor[2]{};
  // Eye-shadow panel: custom shapes per style and eye (0 left, 1 right); a press moves them.
  int customStyle = 0;
  std::vector<POINT> customPoints[kCustomStyleCount][2];
  int customPointIndex[2] = {-1, -1};
  // Double-eyelid panel; a press places and moves its points.
  int eyelidCount = 0;  // 0 to 10
  int eyelidSide = 0;   // 0 none, 1 first eye, 2 second eye
  POINT eyelidPoints[kEyelidPointTotal] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1},
                                           {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}};
};

// The view's state a press reads and changes (references into the view).
struct EditView {
  EditMode& editMode;
  EditMode& savedEditMode;
  int& editHandlesShown;
  int& panning;
  POINT& splitPoint;
  POINT mousePoint;  // view pixels, of the latest mouse move
  CRect displayRect;
  int zoomPercent;
  int splitX;
  int clientHeight;
  SIZE splitHandleSize;  // of the split handle image; 0 x 0 without one
  ControlPointSet& controlPoints;
  ViewSlots& slots;
  std::vector<POINT>& contourPoints;
  std::unique_ptr<Gdiplus::Region>& contourBand;  // the view's; replaced here
  const Gdiplus::Region* faceRegion;
  ViewEditFields& fields;
};

enum class PressCursor { Unchanged, SizeAll, Arrow, PlacePoint };

struct PressOutcome {
  bool restoreView = false;    // the whole-photo view ends; the press does nothing else
  bool redrawOverlay = false;  // DrawEditOverlay, then invalidate
  bool invalidate = false;
  bool startStroke = false;  // a brush stroke starts at strokePoint (photo pixels)
  POINT strokePoint{};
  PressCursor cursor = PressCursor::Unchanged;
};

class EditPress {
 public:
  EditPress(EditView& view, EditPanels& panels) : v_(view), panels_(panels) {}

  // The press at q (view pixels) after the tip window is hidden.
  PressOutcome Press(POINT q);

  // Photo point of a view point, and whether a photo point's handle is hit at q with radius r.
  POINT ToPhoto(POINT q) const;
  bool Hit(POINT photoPoint, int r, POINT q) const;

 private:
  // Each returns true when the press ends there.
  bool PressEyelid(POINT q, POINT p, PressOutcome& out);
  bool PressContour(POINT q, POINT p, PressOutcome& out);
  bool PressAddContourPoint(POINT q, POINT p, PressOutcome& out);
  void PressDeleteContourPoint(POINT q, PressOutcome& out);
  // The 16 control points from first (left then right), the press's record of them, and the
  // modes a press on one point or inside a side's outline starts.
  struct ControlGroup {
    int first;
    int& index;
    POINT (&atPress)[16];
    EditMode pointMode;
    EditMode leftMode;
  };
  bool PressControlGroup(const ControlGroup& g, POINT q, POINT p, PressOutcome& out);
  bool PressBlush(POINT q, POINT p, PressOutcome& out);
  bool PressAddBlushPoint(POINT q, POINT p, PressOutcome& out);
  void PressDeleteBlushPoint(POINT q, PressOutcome& out);
  bool PressLips(POINT q, POINT p, PressOutcome& out);
  void SelectByClick(POINT q, POINT p, PressOutcome& out);
  bool OnPaintableLips(POINT p) const;
  bool StrokeMayStart(POINT p) const;
  void PressCustomEyeShadow(POINT q, POINT p, PressOutcome& out);

  EditView& v_;
  EditPanels& panels_;
};

// Inserts p into the closed outline after the last segment whose band of width `segmentWidth`
// holds p (after point 0 when none does) and returns the insertion position.
int InsertOutlinePoint(std::vector<POINT>& outline, POINT p, float segmentWidth);
