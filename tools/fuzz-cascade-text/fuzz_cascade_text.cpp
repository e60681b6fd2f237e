// Feeds arbitrary text to the cascade reader as stage texts (one stage per '|'-separated part),
// builds the evaluation form of what it accepts, evaluates every window of a small image at two
// scales and runs the multi-scale scan over it.
// Build with clang and run `fuzz_cascade_text tools/fuzz-cascade-text/corpus -max_total_time=60`.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cv1/Cv1.h"
#include "visorel/src/DetectFaces.h"
#include "visorel/src/HaarCascade.h"
#include "visorel/src/HidCascade.h"

namespace {

constexpr int kSide = 40;
// An evaluation form beyond this is larger than any cascade worth scanning here.
constexpr std::size_t kMaxFormBytes = std::size_t(16) << 20;

// A grey image with some texture, and its integral images, made once.
struct Scene {
  IplImage* image;
  CvMat* sum;
  CvMat* sqsum;
  CvMat* tilted;
  Scene()
      : image(cvCreateImage(cvSize(kSide, kSide), IPL_DEPTH_8U, 1)),
        sum(cvCreateMat(kSide + 1, kSide + 1, CV_32SC1)),
        sqsum(cvCreateMat(kSide + 1, kSide + 1, CV_64FC1)),
        tilted(cvCreateMat(kSide + 1, kSide + 1, CV_32SC1)) {
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        image->imageData[y * image->widthStep + x] = static_cast<char>((x * 37 + y * 91 + x * y) % 251);
    cvIntegral(image, sum, sqsum, tilted);
  }
};

void Evaluate(CvHidHaarClassifierCascade* hid, const Scene& scene) {
  for (double scale : {1.0, 1.25}) {
    cv1::SetErrStatus(cv1::StsOk);
    visorel::cvSetImagesForHaarClassifierCascade(hid, scene.sum, scene.sqsum, scene.tilted, scale);
    if (cv1::GetErrStatus() < 0) return;
    for (int y = 0; y < kSide; y += 3)
      for (int x = 0; x < kSide; x += 3) visorel::cvRunHaarClassifierCascade(hid, x, y, 0, 10000);
  }
  CvMemStorage* storage = cvCreateMemStorage(0);
  cv1::SetErrStatus(cv1::StsOk);
  visorel::cvDetectFaces(scene.image, hid, storage, 1.2, 2, 0, 10000);
  cvReleaseMemStorage(&storage);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const Scene scene;
  std::vector<std::string> stages(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '|') stages.emplace_back();
    else stages.back() += static_cast<char>(data[i]);
  }
  std::vector<const char*> texts;
  for (const std::string& s : stages) texts.push_back(s.c_str());
  cv1::SetErrStatus(cv1::StsOk);
  visorel::CvHaarClassifierCascade* cascade =
      visorel::ParseCartCascade(texts.data(), static_cast<int>(texts.size()), 20, 20);
  if (!cascade) return 0;
  const std::size_t bytes = visorel::HidCascadeSize(cascade);
  if (bytes > 0 && bytes <= kMaxFormBytes) {
    void* buffer = cv1::AlignedAlloc(bytes);
    if (buffer) {
      cv1::SetErrStatus(cv1::StsOk);
      visorel::cvCreateHidHaarClassifierCascade1(cascade, nullptr, nullptr, nullptr, 1.0, buffer);
      if (cv1::GetErrStatus() >= 0) Evaluate(static_cast<CvHidHaarClassifierCascade*>(buffer), scene);
      cv1::AlignedFree(buffer);
    }
  }
  visorel::ReleaseHaarCascade(&cascade);
  return 0;
}
