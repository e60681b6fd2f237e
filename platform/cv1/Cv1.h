#pragma once
// The 1.x C image interface: what OpenCV 4.6 still has, plus our stand-ins for what it lost.
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>

#include "platform/cv1/AlignedAlloc.h"
#include "platform/cv1/AvgComp.h"
#include "platform/cv1/ErrorStatus.h"
