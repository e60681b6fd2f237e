// The eyebrow panel as the brow renderer reads and writes it.
#pragma once
#include <vector>

#include "platform/core/Geometry.h"

class CChildDlgMeiMao {
 public:
  int currentTab = 0;        // 0 brow templates, 1 computed brows
  int browMode = 0;          // 1 Auto: the photo's own brows are painted over
  int leftBrowCovered = 0;   // the photo's own brow was already removed
  int rightBrowCovered = 0;
  int growPixels = 0;        // brows are drawn this many pixels taller above and below
  // The eight template points of each brow kept for the current photo.
  std::vector<POINT> leftBrowPoints;
  std::vector<POINT> rightBrowPoints;
};
