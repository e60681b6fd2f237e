#pragma once
// The multi-scale scan of an evaluation cascade over one image and the grouping of its hits.
#include "visorel/src/HidCascade.h"

namespace visorel {

// Faces (CvAvgComp) found in an 8-bit grey or 3-channel image, in storage; null after an argument
// error (reported through the cv1 status). flags are not read.
CvSeq* cvDetectFaces(const CvArr* image, CvHidHaarClassifierCascade* cascade, CvMemStorage* storage,
                     double scaleFactor, int minNeighbors, int flags, int knob);

// Partitions the raw hits (CvRect), averages each class of at least minNeighbors hits into a face
// and pushes the faces that no other face encloses (the nesting filter with threshold
// nestThreshold) to result.
void GroupRawHits(CvSeq* hits, CvMemStorage* work, int minNeighbors, int nestThreshold, CvSeq* result);

// Whether raw hit b belongs with raw hit a (near in position, similar in width).
bool CompareFaceCandidates(const CvRect& a, const CvRect& b);

}  // namespace visorel
