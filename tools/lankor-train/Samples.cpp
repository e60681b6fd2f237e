#include "tools/lankor-train/Samples.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace lankor_train {

cv::Mat CutWindow(const cv::Mat& grey, Pt centre, double size, int w, int h, double angle, bool mirror) {
  const double k = size / w;  // source pixels per window pixel
  const double a = angle * CV_PI / 180.0, c = std::cos(a) * k, s = std::sin(a) * k;
  // Window pixel (u, v) reads source centre + R * k * (u - w/2 + 0.5, v - h/2 + 0.5).
  const double u0 = 0.5 - w / 2.0, v0 = 0.5 - h / 2.0;
  cv::Mat m = (cv::Mat_<double>(2, 3) << c, -s, centre.x + c * u0 - s * v0, s, c, centre.y + s * u0 + c * v0);
  cv::Mat out;
  cv::warpAffine(grey, out, m, cv::Size(w, h), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
  if (mirror) cv::flip(out, out, 1);
  return out;
}

cv::Mat MakePortrait(const cv::Mat& grey, const cv::Mat& affine) {
  cv::Mat out;
  cv::warpAffine(grey, out, affine, cv::Size(kPortraitWidth, kPortraitHeight), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return out;
}

Pt EyelidCentroid(const Annotation& a, bool left) {
  Pt c;
  const int first = left ? 36 : 42;
  for (int i = first; i < first + 6; ++i) {
    c.x += a[i].x / 6;
    c.y += a[i].y / 6;
  }
  return c;
}

Pt Mirror(Pt p, int width) { return {width - 1 - p.x, p.y}; }

lankor::SectionModel ToSection(const lankor::DetectorBlockData& block) {
  lankor::ModelFileWriter w;
  w.AddDetectorBlock(block);
  lankor::SectionModel s;
  std::int64_t offset = 0;
  lankor::ReadDetectorBlock({w.Bytes().data(), w.Bytes().size()}, offset, block.section, s);
  return s;
}

bool WindowSums::Prepare(const cv::Mat& window) {
  cv::Mat packed = window.isContinuous() ? window : window.clone();
  if (!ii.Compute(packed.data, packed.cols, packed.rows)) return false;
  float mean = 0.0f;
  ii.WindowStatistics(0, 0, packed.cols, packed.rows, mean, variance);
  return variance > lankor::kVarianceFloor;
}

}  // namespace lankor_train
