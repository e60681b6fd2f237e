#pragma once
#include <opencv2/core/types_c.h>

// One grouped detection: its averaged rectangle and how many raw hits formed it.
struct CvAvgComp {
  CvRect rect;
  int neighbors;
};
