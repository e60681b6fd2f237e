#pragma once
// The evaluation form of a cascade, laid out in one caller-supplied buffer. Where the layout
// holds a pointer, a 4-byte offset stands in for it, so the byte sizes are those of a 32-bit
// build: records point into the buffer by offset from its start, and into the integral images
// by element index from the image's first element.
#include <cstddef>
#include <cstdint>

#include "platform/cv1/Cv1.h"
#include "visorel/src/HaarCascade.h"

inline constexpr std::int32_t kNullOffset = -1;

struct CvHidHaarRect {
  std::int32_t p0, p1, p2, p3;
  float weight;
};

struct CvHidHaarFeature {
  CvHidHaarRect rect[3];
};

struct CvHidHaarStageClassifier {
  int count;
  float threshold;
  std::uint32_t classifier;  // offset of the stage's first classifier record
  int two_rects;
};

struct CvHidHaarClassifier {
  int count;
  std::uint32_t orig_feature, feature, threshold, left, right, alpha;  // offsets of the shared arrays' runs
};

// type, step, the slot of a reference-count and a data pointer (here the 8-byte data address),
// rows, cols.
struct CvHidMatDesc {
  int type;
  int step;
  unsigned char data[8];
  int rows;
  int cols;
};

struct CvHidHaarClassifierCascade {
  int headerSize;
  int count;
  int is_stump_based;
  int has_tilted_features;
  CvSize orig_window_size;
  CvSize real_window_size;
  double scale;
  double inv_window_area;
  std::uint32_t stage_classifier;
  CvHidMatDesc sum, tilted, sqsum;
  std::int32_t pq0, pq1, pq2, pq3;
  std::int32_t p0, p1, p2, p3;
  int reserved;
};

static_assert(sizeof(CvHidHaarRect) == 20 && sizeof(CvHidHaarFeature) == 60);
static_assert(sizeof(CvHidHaarStageClassifier) == 16 && sizeof(CvHidHaarClassifier) == 28);
static_assert(sizeof(CvHidMatDesc) == 24 && sizeof(CvHidHaarClassifierCascade) == 160);
static_assert(offsetof(CvHidHaarClassifierCascade, scale) == 32 &&
              offsetof(CvHidHaarClassifierCascade, stage_classifier) == 48 &&
              offsetof(CvHidHaarClassifierCascade, sum) == 52 && offsetof(CvHidHaarClassifierCascade, pq0) == 124 &&
              offsetof(CvHidHaarClassifierCascade, p0) == 140);

namespace visorel {

inline constexpr int kHidHeaderSize = 160;
inline constexpr std::size_t kFrontalCascadeBytes = 367732;
inline constexpr std::size_t kProfileCascadeBytes = 449324;

// 160 + 16 S + 32 C + 140 N: the buffer a loaded cascade needs (0 for a null cascade).
std::size_t HidCascadeSize(const CvHaarClassifierCascade* cascade);

void cvCreateHidHaarClassifierCascade1(const CvHaarClassifierCascade* cascade, const CvArr* sum,
                                       const CvArr* sqsum, const CvArr* tilted, double scale, void* buffer);
void cvSetImagesForHaarClassifierCascade(CvHidHaarClassifierCascade* cascade, const CvArr* sum,
                                         const CvArr* sqsum, const CvArr* tilted, double scale);
// cvSetImagesForHaarClassifierCascade in two steps: the checks and the header (the images, the
// window's size, area and variance corners), false after an error; then every feature at the
// header's scale. A scan that reads the features its own way skips the second step.
bool SetHaarImages(CvHidHaarClassifierCascade* cascade, const CvArr* sum, const CvArr* sqsum, const CvArr* tilted,
                   double scale);
void ScaleHaarFeatures(CvHidHaarClassifierCascade* cascade);
// One feature as the second step scales it, for rows of sumStep elements.
void ScaleHaarFeature(const CvHaarFeature& f, int sumStep, double invArea, double scale, CvHidHaarFeature& hf);
// 1 when the window at (x, y) passes every stage from startStage; -i when stage i rejects it;
// -1 for an invalid cascade or a window that does not fit.
int cvRunHaarClassifierCascade(const CvHidHaarClassifierCascade* cascade, int x, int y, int startStage, int knob);
const char* OrdinalSuffix(int n);

// The built-in frontal (true) or profile cascade in evaluation form at scale 1.0, no images.
void BuildBuiltinCascade(bool frontal, void* buffer);

// Accessors for the records the offsets name.
inline CvHidHaarStageClassifier* HidStages(const CvHidHaarClassifierCascade* c) {
  return reinterpret_cast<CvHidHaarStageClassifier*>(
      reinterpret_cast<unsigned char*>(const_cast<CvHidHaarClassifierCascade*>(c)) + c->stage_classifier);
}
template <class T>
inline T* HidAt(const CvHidHaarClassifierCascade* c, std::uint32_t offset) {
  return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(const_cast<CvHidHaarClassifierCascade*>(c)) + offset);
}
void* HidMatData(const CvHidMatDesc& desc);

}  // namespace visorel
