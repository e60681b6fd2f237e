#include "tools/lankor-train/Samples.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "lankor/src/engine/PointDetector.h"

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

void Degrade(cv::Mat& grey, std::mt19937& rng, const PhotoDegradation& d) {
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  auto between = [&](double a, double b) { return a + (b - a) * uni(rng); };
  if (uni(rng) < d.shrinkShare) {
    const double k = 1.0 / between(2.0, 4.0);
    cv::Mat small;
    cv::resize(grey, small, cv::Size(), k, k, cv::INTER_AREA);
    cv::resize(small, grey, grey.size(), 0, 0, cv::INTER_LINEAR);
  }
  if (uni(rng) < d.blurShare) {
    const double sigma = between(0.5, 1.5);
    cv::GaussianBlur(grey, grey, cv::Size(0, 0), sigma);
  }
  // Gamma, contrast about mid-grey and brightness in one table.
  const double gamma = std::exp(between(-0.35, 0.35)), contrast = between(0.7, 1.3), offset = between(-20.0, 20.0);
  cv::Mat table(1, 256, CV_8U);
  for (int v = 0; v < 256; ++v) {
    const double g = 255.0 * std::pow(v / 255.0, gamma);
    table.at<std::uint8_t>(v) = cv::saturate_cast<std::uint8_t>((g - 128.0) * contrast + 128.0 + offset);
  }
  cv::LUT(grey, table, grey);
  if (uni(rng) < d.noiseShare) {
    cv::Mat noise(grey.size(), CV_32F);
    std::normal_distribution<float> gauss(0.0f, static_cast<float>(between(2.0, 6.0)));
    for (int y = 0; y < noise.rows; ++y)
      for (int x = 0; x < noise.cols; ++x) noise.at<float>(y, x) = gauss(rng);
    cv::Mat sum;
    grey.convertTo(sum, CV_32F);
    sum += noise;
    sum.convertTo(grey, CV_8U);
  }
  if (uni(rng) < d.jpegShare) {
    std::vector<std::uint8_t> bytes;
    cv::imencode(".jpg", grey, bytes, {cv::IMWRITE_JPEG_QUALITY, static_cast<int>(between(30.0, 90.0))});
    grey = cv::imdecode(bytes, cv::IMREAD_GRAYSCALE);
  }
}

double TurnedOffset(double u, double r, double radians, double depth) {
  const double phi = std::asin(std::clamp(u / r, -1.0, 1.0));
  // Carried round the far side: on the silhouette.
  if (std::fabs(phi + radians) >= CV_PI / 2) return std::copysign(r, phi + radians);
  return r * std::sin(phi + radians) + depth * std::sin(radians);
}

double SourceOffsetOfTurned(double u, double r, double radians, const std::function<double(double)>& depth,
                            const std::function<double(double)>& radius) {
  if (radians == 0.0) return u;
  const double far = radians > 0 ? 1.0 : -1.0;
  auto at = [&](double s) { return TurnedOffset(s, radius ? radius(s) : r, radians, depth ? depth(s) : 0.0); };
  // The visible surface runs from the near temple to the silhouette, where the cylinder turns
  // away; the surface moves steadily across it. A wider far side stays in view up to the frontal
  // silhouette and pushes out the background beyond it.
  const double nearEnd = -far * r, farEnd = radius ? far * r : far * r * std::cos(radians), beyond = at(farEnd);
  if (radius && far * u >= far * beyond) return u - (beyond - farEnd);
  if (far * u >= far * beyond && far * u >= r) return u;  // background beyond the far silhouette
  if (far * u >= far * beyond) return farEnd;
  const double edge = at(nearEnd);
  if (far * u < far * edge) {
    // Between the near edge's new place and the near silhouette, the side of the head the turn
    // brings into view: what lay up to r * |radians| beyond the temple, spread evenly; beyond the
    // near silhouette the background, moved with the head.
    if (-far * u >= r) return u - r * radians;
    const double share = (far * edge - far * u) / (far * edge + r);
    return nearEnd - far * share * r * std::fabs(radians);
  }
  if (!depth && !radius) return r * std::sin(std::asin(u / r) - radians);
  double lo = std::min(nearEnd, farEnd), hi = std::max(nearEnd, farEnd);
  for (int k = 0; k < 24; ++k) {
    const double mid = (lo + hi) / 2;
    (at(mid) < u ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

namespace {

// The nose stands out of the cylinder: most at its tip (point 102), fading up the bridge to the
// eyes and quickly below the tip and to the sides. Below the tip the mouth and chin may stand out
// as well, coming in over 0.4 eye distances and fading to the sides. Heights in eye distances.
constexpr double kNoseWidth = 0.22, kBelowTip = 0.12, kLowerFaceRamp = 0.4, kLowerFaceWidth = 0.5;

struct FaceRelief {
  double u0 = 0, tipV = 0, eyeV = 0, iod = 1, nose = 0.4, lower = 0;
  double operator()(double u, double v) const {
    const double du = (u - u0) / (kNoseWidth * iod);
    double dv;
    if (v > tipV) dv = (v - tipV) / (kBelowTip * iod);
    else dv = (tipV - v) / std::max(0.5 * (tipV - eyeV), 1e-6);
    double d = nose * iod * std::exp(-0.5 * (du * du + dv * dv));
    if (lower > 0 && v > tipV) {
      const double ramp = std::min(1.0, (v - tipV) / (kLowerFaceRamp * iod)), w = (u - u0) / (kLowerFaceWidth * iod);
      d += lower * iod * ramp * std::exp(-0.5 * w * w);
    }
    return d;
  }
};

// The far outline at each height, from the temple down to the chin: its offset across the face
// and how much wider than the cylinder the head turns there; above and below them, the temple's
// and the chin's.
struct FarOutline {
  struct Point {
    double down, across, widening;
  };
  std::vector<Point> points;
  Point At(double v) const {
    if (v <= points.front().down) return points.front();
    for (size_t j = 1; j < points.size(); ++j)
      if (v <= points[j].down) {
        const Point& a = points[j - 1];
        const Point& b = points[j];
        const double k = (v - a.down) / std::max(b.down - a.down, 1e-6);
        return {v, a.across + k * (b.across - a.across), a.widening + k * (b.widening - a.widening)};
      }
    return points.back();
  }
};

}  // namespace

void TurnFace(const cv::Mat& grey, const Layout& shape, double degrees, cv::Mat& out, Layout& outShape,
              cv::Rect area, const HeadShape& head) {
  const double dx = shape[97].x - shape[96].x, dy = shape[97].y - shape[96].y, iod = std::hypot(dx, dy);
  const double ex = iod > 0 ? dx / iod : 1.0, ey = iod > 0 ? dy / iod : 0.0;
  const double cx = (shape[0].x + shape[24].x) / 2, cy = (shape[0].y + shape[24].y) / 2;
  // The temples are the frontal face's silhouette; never narrower than the eyes.
  const double r = std::max(std::fabs((shape[24].x - shape[0].x) * ex + (shape[24].y - shape[0].y) * ey) / 2, iod / 2);
  const double t = degrees * CV_PI / 180.0, far = t >= 0 ? 1.0 : -1.0;
  auto across = [&](Pt p) { return (p.x - cx) * ex + (p.y - cy) * ey; };
  auto down = [&](Pt p) { return -(p.x - cx) * ey + (p.y - cy) * ex; };
  const FaceRelief relief{across(shape[102]), down(shape[102]), (down(shape[96]) + down(shape[97])) / 2,
                          std::max(iod, 1.0), head.noseHeight, head.lowerFace};
  // The far outline is where an annotator sees the cheek's edge: on a wider far side it moves in
  // less than the cylinder's silhouette. The radius widens smoothly over the last stretch before
  // the far outline at each height, so that the surface still moves steadily across, and every
  // point turns with the radius at its place, as the picture does. The widening fades out where
  // the outline comes within half an eye distance of the face's middle line: the chin and the neck
  // below it turn on the cylinder, without a shear between the rows of the jaw and the chin.
  const bool leftFar = far * across(shape[0]) > 0;
  const double band = 0.3 * relief.iod;
  FarOutline outline;
  if (head.farRadius != 1.0) {
    for (int n = 0; n <= 12; ++n) {
      const Pt p = shape[leftFar ? n : 24 - n];
      const double side = std::clamp(far * across(p) / (0.5 * relief.iod), 0.0, 1.0);
      outline.points.push_back({down(p), across(p), (head.farRadius - 1.0) * side * side * (3 - 2 * side)});
    }
  }
  auto widened = [&](double s, const FarOutline::Point& o) {
    const double a = std::clamp((far * s - (far * o.across - band)) / band, 0.0, 1.0);
    return r * (1.0 + o.widening * a * a * (3 - 2 * a));
  };
  auto turned = [&](int i) {
    const double u = across(shape[i]), v = down(shape[i]);
    return TurnedOffset(u, head.farRadius != 1.0 ? widened(u, outline.At(v)) : r, t, relief(u, v));
  };
  // A face box found on the turned face sits on its inner features: the picture moves across so
  // that the eyes' midpoint stays where it was.
  const double shift = (turned(96) + turned(97) - across(shape[96]) - across(shape[97])) / 2;
  Layout moved;
  for (int i = 0; i < kLayoutCount; ++i) {
    const double du = turned(i) - shift - across(shape[i]);
    moved[i] = {shape[i].x + du * ex, shape[i].y + du * ey};
  }
  outShape = moved;
  if (grey.empty()) return;
  const cv::Rect all(0, 0, grey.cols, grey.rows);
  area = area.empty() ? all : area & all;
  if (area.empty()) {
    out = grey.clone();
    return;
  }
  cv::Mat mapX(area.size(), CV_32F), mapY(area.size(), CV_32F);
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) {
      const Pt p{static_cast<double>(x + area.x), static_cast<double>(y + area.y)};
      const double u = across(p), v = down(p);
      // Rows the relief does not reach take the plain cylinder.
      const bool flat = relief(relief.u0, v) < 0.05;
      std::function<double(double)> radius;
      if (head.farRadius != 1.0) radius = [&, o = outline.At(v)](double s) { return widened(s, o); };
      const double du =
          SourceOffsetOfTurned(u + shift, r, t, flat ? std::function<double(double)>() : [&](double s) { return relief(s, v); },
                               radius) -
          u;
      mapX.at<float>(y, x) = static_cast<float>(p.x + du * ex);
      mapY.at<float>(y, x) = static_cast<float>(p.y + du * ey);
    }
  if (area == all) {
    cv::remap(grey, out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return;
  }
  cv::Mat part;
  cv::remap(grey, part, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  out = grey.clone();
  part.copyTo(out(area));
}

Layout TurnedLayout(const Layout& shape, double degrees, const HeadShape& head) {
  cv::Mat none;
  Layout out;
  TurnFace(cv::Mat(), shape, degrees, none, out, {}, head);
  return out;
}

Pt DetectorTarget(const Annotation& a, int section, bool right) {
  if (section == 0) return EyelidCentroid(a, !right);
  if (section == 1) return a[30];
  return a[right ? 54 : 48];
}

int DetectorTargetPoint(int section, bool right) {
  if (section == 0) return right ? 97 : 96;
  if (section == 1) return 102;
  return right ? 80 : 74;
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

namespace {

cv::Rect SearchBox(int slot, int windowWidth, int windowHeight, double referenceDistance) {
  const cv::Rect box = PortraitBox();
  const double windowScale = lankor::PointDetector::WindowScale(box.width, referenceDistance);
  const int ex = static_cast<int>(lankor::PointDetector::kXFractions[slot] * box.width);
  const int ey = static_cast<int>(lankor::PointDetector::kYFractions[slot] * box.height);
  const int sw = static_cast<int>(lankor::PointDetector::kWidthFractions[slot] * box.width + windowWidth * windowScale);
  const int sh = static_cast<int>(lankor::PointDetector::kHeightFractions[slot] * box.height + windowHeight * windowScale);
  return {box.x + ex - sw / 2, box.y + ey - sh / 2, sw, sh};
}

}  // namespace

std::vector<SearchRegion> SearchRegions(const cv::Mat& portrait, const Pt targets[2], double piod, int section,
                                        int windowWidth, int windowHeight, double referenceDistance) {
  const int W = windowWidth, H = windowHeight;
  const double windowScale = lankor::PointDetector::WindowScale(PortraitBox().width, referenceDistance);
  int smin = 0, smax = 0;
  lankor::PointDetector::ScaleRange(windowScale, smin, smax);
  const lankor::WindowSizes sizes = lankor::ComputeWindowSizes(W, H);
  std::vector<SearchRegion> out;
  for (int slot = 2 * section; slot < 2 * section + 2; ++slot) {
    const bool mirrored = slot % 2 == 1;
    const Pt t = targets[mirrored ? 1 : 0];
    const cv::Rect sb = SearchBox(slot, W, H, referenceDistance);
    cv::Mat crop = portrait(sb & cv::Rect(0, 0, portrait.cols, portrait.rows)).clone();
    if (crop.cols != sb.width || crop.rows != sb.height) continue;
    double tx = t.x - sb.x, ty = t.y - sb.y;
    if (mirrored) {
      cv::flip(crop, crop, 1);
      tx = sb.width - 1 - tx;
    }
    for (int s = std::max(smin, 0); s < std::min(smax, lankor::kScaleCount); ++s) {
      const double k = static_cast<double>(W) / sizes.width[s];
      SearchRegion r;
      cv::resize(crop, r.pixels, cv::Size(), k, k, cv::INTER_AREA);
      if (r.pixels.cols <= W || r.pixels.rows <= H) continue;
      r.tx = tx * k;
      r.ty = ty * k;
      r.radius = 0.12 * piod * k;
      out.push_back(std::move(r));
    }
  }
  return out;
}

cv::Mat TurnedSearchPortrait(const cv::Mat& portrait, const Layout& layout, double degrees, int section,
                             int windowWidth, int windowHeight, double referenceDistance, const Pt targets[2],
                             Pt moved[2], const HeadShape& head) {
  const Layout turned = TurnedLayout(layout, degrees, head);
  for (int side = 0; side < 2; ++side) {
    const int point = DetectorTargetPoint(section, side == 1);
    moved[side] = {targets[side].x + turned[point].x - layout[point].x,
                   targets[side].y + turned[point].y - layout[point].y};
  }
  cv::Mat out;
  Layout unused;
  TurnFace(portrait, layout, degrees, out, unused,
           SearchBox(2 * section, windowWidth, windowHeight, referenceDistance) |
               SearchBox(2 * section + 1, windowWidth, windowHeight, referenceDistance),
           head);
  return out;
}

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
