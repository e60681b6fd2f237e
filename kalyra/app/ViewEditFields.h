// The view's fields of the pointer editing: which point or shape a press holds, the copies taken
// when a whole shape starts to move, and the double eyelid's points as the view tests them.
// Photo pixels unless said otherwise.
#pragma once
#include <memory>
#include <vector>

#include "platform/core/Geometry.h"

namespace Gdiplus {
class Region;
}

inline constexpr int kEyelidPointTotal = 10;  // 0-4 the first eye, 5-9 the second

struct ViewEditFields {
  ViewEditFields();
  ~ViewEditFields();
  // The eyelid region is owned; copies would double-free.
  ViewEditFields(const ViewEditFields&) = delete;
  ViewEditFields& operator=(const ViewEditFields&) = delete;

  int buttonDown = 0;
  POINT pressPoint{};      // view pixels: where a pan or whole-shape drag was pressed
  POINT lastMousePoint{};  // view pixels
  CRect splitHandleRect;   // view pixels

  int eyePointIndex = 0;  // 0-7 left eye, 8-15 right eye
  POINT eyePointsAtPress[16]{};
  int browPointIndex = 0;  // 0-7 left brow, 8-15 right brow
  POINT browPointsAtPress[16]{};
  int blushPointIndex[2] = {0, 0};  // left cheek, right cheek
  std::vector<POINT> blushPointsAtPress[2];
  POINT blushAnchorsAtPress[2]{};
  int lipPointIndex[2] = {0, 0};  // first outline, second outline
  std::vector<POINT> lipPointsAtPress[2];
  int contourPointIndex = -1;
  std::vector<POINT> contourPointsAtPress;

  POINT eyelidPoints[kEyelidPointTotal];  // x = -1: not placed
  int eyelidPointIndex = 0;
  int eyelidSelected[2] = {-1, -1};  // index within each eye's 5 points, -1 none
  POINT eyelidPointsAtPress[2][5]{};
  std::unique_ptr<Gdiplus::Region> eyelidRegion;  // the two eyelid bands combined by exclusive or
  int eyelidDrawing = 0;                    // the double-eyelid panel's draw switch
};
