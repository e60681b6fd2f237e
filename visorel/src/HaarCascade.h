#pragma once
// The loaded cascade: what the stage-text parser builds and the evaluation form is made from.
#include "platform/cv1/Cv1.h"

namespace visorel {

struct CvHaarRect {
  CvRect r;
  float weight;
};

struct CvHaarFeature {
  int tilted;
  CvHaarRect rect[3];
};
static_assert(sizeof(CvHaarFeature) == 64);

// features, thresholds, left links, right links and count + 1 alphas share one allocation.
struct CvHaarClassifier {
  int count;
  CvHaarFeature* haar_feature;
  float* threshold;
  int* left;
  int* right;
  float* alpha;
};

struct CvHaarStageClassifier {
  int count;
  float threshold;
  CvHaarClassifier* classifier;
};

// The stage records follow the header in the same block.
struct CvHaarClassifierCascade {
  int count;
  CvSize orig_window_size;
  CvHaarStageClassifier* stage_classifier;
};

// Generated at build time from the published cascades; each ends with a null entry.
extern const char* const FrontalFaceCascade[];
extern const char* const ProfileFaceCascade[];

inline constexpr const char* kDefaultFaceCascade = "<default_face_cascade>";

// Limits on what a stage file may ask for: the text itself bounds every count, these bound the
// folder so that a stray directory tree cannot make the loader read without end.
inline constexpr int kMaxStageFiles = 1000;
inline constexpr long kMaxStageFileBytes = 64L << 20;

// Loads the built-in table (directory "<default_face_cascade>") or the stage files
// directory/0/AdaBoostCARTHaarClassifier.txt, directory/1/..., up to the first missing one.
// Null after an error, which is left in the cv1 status.
CvHaarClassifierCascade* cvLoadHaarClassifierCascade(bool frontal, const char* directory, CvSize window);
// Parses count stage texts; null (and a cv1 status) when a text is malformed.
CvHaarClassifierCascade* ParseCartCascade(const char* const* texts, int count, int width, int height);
void ReleaseHaarCascade(CvHaarClassifierCascade** cascade);

}  // namespace visorel
