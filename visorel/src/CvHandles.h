#pragma once
// Owning handles for the 1.x images, matrices and storages that a detection creates.
#include <memory>

#include "platform/cv1/Cv1.h"

namespace visorel {

struct ImageDeleter {
  void operator()(IplImage* p) const { cvReleaseImage(&p); }
};
struct MatDeleter {
  void operator()(CvMat* p) const { cvReleaseMat(&p); }
};
struct StorageDeleter {
  void operator()(CvMemStorage* p) const { cvReleaseMemStorage(&p); }
};
using ImagePtr = std::unique_ptr<IplImage, ImageDeleter>;
using MatPtr = std::unique_ptr<CvMat, MatDeleter>;
using StoragePtr = std::unique_ptr<CvMemStorage, StorageDeleter>;

}  // namespace visorel
