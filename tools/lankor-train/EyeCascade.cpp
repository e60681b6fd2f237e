// The eye block as a conversion of a published stump cascade. Each stump's value S (weighted
// rectangle sums) becomes one of the scan's feature kinds with v = s * S, so that its "right" leaf
// becomes a vote of weight right - left (or the opposite vote), the constant part going into the
// stage threshold.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <opencv2/core.hpp>
#include <sstream>

#include "lankor/src/engine/GreyImage.h"
#include "lankor/src/engine/PointDetector.h"
#include "tools/lankor-train/Samples.h"
#include "tools/lankor-train/Training.h"

namespace lankor_train {
// Recognises the rectangle patterns that have a matching feature kind and fills f and sign so that
// v = sign * S. S counts a large rectangle at -1 and parts of it at 2 or 3, so a half with weight
// 2 nets out as that half minus the other. Any other pattern returns false, and f and sign must
// not be used then.
bool ConvertCascadeFeature(const std::vector<CascadeRect>& r, lankor::FeatureRecord& f, double& sign) {
  f = {};
  if (r.size() == 2 && r[0].weight == -1.0 && r[1].weight == 2.0) {
    const CascadeRect& a = r[0];
    const CascadeRect& b = r[1];
    // For example, a = {2, 4, 12, 6} and b = {8, 4, 6, 6} match, as 2 * 6 == 12, and give
    // rectangles at x 2 and 8, each 6 wide, with sign 1. With b.x = 2 the left half carries the
    // plus and the sign is -1.
    if (b.y == a.y && b.h == a.h && 2 * b.w == a.w) {  // halves side by side
      f.kind = 2;
      f.x1 = a.x;
      f.y1 = a.y;
      f.x2 = a.x + b.w;
      f.y2 = a.y;
      f.w = b.w;
      f.h = a.h;
      sign = b.x == a.x ? -1.0 : 1.0;
      // The sizes alone do not make b a half: one that starts neither at a's left edge nor at its
      // middle is refused here, after f has been filled.
      return b.x == a.x || b.x == a.x + b.w;
    }
    if (b.x == a.x && b.w == a.w && 2 * b.h == a.h) {  // halves stacked
      f.kind = 2;
      f.x1 = a.x;
      f.y1 = a.y;
      f.x2 = a.x;
      f.y2 = a.y + b.h;
      f.w = a.w;
      f.h = b.h;
      sign = b.y == a.y ? -1.0 : 1.0;
      return b.y == a.y || b.y == a.y + b.h;
    }
    return false;
  }
  if (r.size() == 2 && r[0].weight == -1.0 && r[1].weight == 3.0) {
    const CascadeRect& a = r[0];
    const CascadeRect& b = r[1];
    // Only horizontal bands exist: S = 2M - L - N = -2 v.
    if (b.y == a.y && b.h == a.h && 3 * b.w == a.w && b.x == a.x + b.w) {
      f.kind = 3;
      f.x1 = a.x;
      f.y1 = a.y;
      // The width covers all three bands, unlike kind 2, where it is the width of one half.
      f.w = a.w;
      f.h = a.h;
      sign = -0.5;
      return true;
    }
    return false;
  }
  if (r.size() == 3 && r[0].weight == -1.0 && r[1].weight == 2.0 && r[2].weight == 2.0) {
    const CascadeRect& a = r[0];
    const CascadeRect& q1 = r[1];
    const CascadeRect& q2 = r[2];
    // Comparing doubled sizes refuses odd widths and heights, which integer halving would round.
    if (2 * q1.w != a.w || 2 * q1.h != a.h || q2.w != q1.w || q2.h != q1.h) return false;
    f.kind = 4;
    f.x1 = a.x;
    f.y1 = a.y;
    f.w = a.w;
    f.h = a.h;
    auto at = [&](const CascadeRect& q, int qx, int qy) { return q.x == a.x + qx * q1.w && q.y == a.y + qy * q1.h; };
    // The cascade may list the two weighted quadrants in either order, so both assignments are
    // tried.
    auto pair = [&](int ax, int ay, int bx, int by) {
      return (at(q1, ax, ay) && at(q2, bx, by)) || (at(q1, bx, by) && at(q2, ax, ay));
    };
    // The weighted quadrants must be opposite: top-left with bottom-right, or the other pair.
    if (pair(0, 0, 1, 1)) sign = 1.0;
    else if (pair(1, 0, 0, 1)) sign = -1.0;
    else return false;
    return true;
  }
  return false;
}

// Works in two passes: first every stump is turned into a vote or a constant, then the stage
// thresholds are measured again on eye windows cut from the training faces. The second pass makes
// up for dropped stumps, whose effect the converted thresholds hold only as an average. On false,
// out may be partly filled and log is unchanged.
bool ConvertEyeCascade(const std::string& xmlPath, const std::vector<Face>& faces, double keep,
                       lankor::DetectorBlockData& out, std::string& log) {
  cv::FileStorage fs(xmlPath, cv::FileStorage::READ);
  if (!fs.isOpened()) return false;
  cv::FileNode cascade = fs["cascade"];
  const int W = static_cast<int>(cascade["width"]), H = static_cast<int>(cascade["height"]);
  std::vector<std::vector<CascadeRect>> rects;
  std::vector<bool> tilted;
  for (const cv::FileNode& fn : cascade["features"]) {
    std::vector<CascadeRect> r;
    for (const cv::FileNode& rn : fn["rects"]) {
      std::vector<double> v;
      rn >> v;
      if (v.size() == 5) r.push_back({int(v[0]), int(v[1]), int(v[2]), int(v[3]), v[4]});
    }
    rects.push_back(r);
    // Pushed in step with rects, because stumps name their feature by its index in the file.
    tilted.push_back(!fn["tilted"].empty() && static_cast<int>(fn["tilted"]) != 0);
  }
  // The cascade's thresholds apply to S divided by the area and standard deviation of the window
  // less a one-pixel border. A 20 x 20 window gives 18 * 18 = 324.
  const double A = (W - 2) * (H - 2);
  out = {};
  out.section = 0;
  out.windowWidth = W;
  out.windowHeight = H;
  int converted = 0, dropped = 0;
  for (const cv::FileNode& stage : cascade["stages"]) {
    double constant = 0.0;
    int count = 0;
    for (const cv::FileNode& weak : stage["weakClassifiers"]) {
      std::vector<double> node, leaf;
      weak["internalNodes"] >> node;
      weak["leafValues"] >> leaf;
      if (node.size() != 4 || leaf.size() != 2) return false;  // trees do not fit the format
      const int index = static_cast<int>(node[2]);
      const double t = node[3], left = leaf[0], right = leaf[1];
      lankor::FeatureRecord f;
      double s = 0.0;
      if (index < 0 || index >= static_cast<int>(rects.size()) || tilted[index] || !ConvertCascadeFeature(rects[index], f, s)) {
        // A stump without a matching kind counts as the mean of its leaves: -0.4 and 0.6 add 0.1
        // whatever the image shows.
        constant += 0.5 * (left + right);
        ++dropped;
        continue;
      }
      // "right" is v >= tau * sigma for s > 0, v <= tau * sigma for s < 0.
      f.threshold = static_cast<float>(s * t * A);
      int polarity = s > 0 ? 1 : 0;
      double weight = right - left;
      // Votes must not be negative, so a stump that falls from left to right votes for its left
      // side instead. With left 0.7 and right -0.2 the constant takes -0.2 and the weight is 0.9:
      // a vote gives 0.7 again, no vote -0.2.
      if (weight >= 0) {
        constant += left;
      } else {
        polarity = 1 - polarity;
        weight = -weight;
        constant += right;
      }
      f.polarity = polarity;
      out.features.push_back({f, weight});
      ++count;
      ++converted;
    }
    // The votes lack the constant, so the threshold drops by it: -1.2 with a constant of -2.0
    // becomes 0.8. The features lie in one flat list, and count tells how many of them belong to
    // this stage.
    out.stages.push_back({count, static_cast<double>(stage["stageThreshold"]) - constant});
  }
  if (out.stages.empty() || out.stages.size() > lankor::kMaxStages) return false;

  // Re-set each stage's threshold so that it keeps `keep` of the eye windows that reach it.
  lankor::SectionModel section = ToSection(out);
  std::vector<WindowSums> positives;
  GreySource images;
  for (const Face& f : faces) {
    if (f.test || f.group == "thumbs") continue;
    const cv::Mat& grey = images.Load(f.source);
    if (grey.empty()) continue;
    const double iod = InterOcular(f.p68);
    for (bool leftEye : {true, false}) {
      Pt c = EyelidCentroid(f.p68, leftEye);
      // Windows sit slightly above the eyelid centre (measured on the published cascade's finds).
      c.x += (leftEye ? -0.04 : 0.04) * iod;
      c.y -= 0.06 * iod;
      WindowSums w;
      if (w.Prepare(CutWindow(grey, c, 0.697 * iod, W, H, 0.0, !leftEye))) positives.push_back(std::move(w));
    }
  }
  // Marks the windows that have passed every stage so far; each stage is measured on these alone,
  // so the stages must be handled in order.
  std::vector<char> alive(positives.size(), 1);
  std::ostringstream msg;
  msg << "eye: " << converted << " stumps converted, " << dropped << " dropped; " << positives.size()
      << " positive windows\n";
  for (size_t k = 0; k < out.stages.size(); ++k) {
    std::vector<double> sums;
    for (size_t i = 0; i < positives.size(); ++i)
      if (alive[i]) sums.push_back(positives[i].Stage(section, static_cast<int>(k)));
    // With no window left there is nothing to measure, and the remaining stages keep their
    // converted thresholds.
    if (sums.empty()) break;
    std::sort(sums.begin(), sums.end());
    // With keep = 0.99 and 200 sums this picks index 2, so the two lowest fall below t and 198
    // stay, if none are equal. keep must be above 0, or the index runs past the end.
    const double t = sums[static_cast<size_t>((1.0 - keep) * sums.size())];
    msg << "  stage " << k << ": threshold " << out.stages[k].threshold << " -> " << t << "\n";
    out.stages[k].threshold = t;
    section.stageThresholds[k] = t;
    for (size_t i = 0; i < positives.size(); ++i)
      if (alive[i] && positives[i].Stage(section, static_cast<int>(k)) < t) alive[i] = 0;
  }
  log += msg.str();
  return true;
}

// Runs the eye section alone over the training portraits and returns the median distance of its
// finds from the eyelid centroids, in eye distances. The median keeps a few finds on the wrong
// spot from pulling the result.
EyeOffset MeasureEyeOffset(const lankor::DetectorBlockData& eye, const std::vector<Face>& faces) {
  lankor::PointDetector detector;
  detector.SetSection(0, ToSection(eye));
  detector.SetScanStepFactor(0.05);
  std::vector<double> xs, ys;
  GreySource images;
  int n = 0;
  const cv::Rect box = PortraitBox();
  for (const Face& f : faces) {
    // The counter moves only for training video faces, of which every fourth is used, as
    // neighbouring frames are much alike.
    if (f.test || f.group == "thumbs" || (f.IsVideo() && ++n % 4 != 0)) continue;
    const cv::Mat& grey = images.Load(f.source);
    if (grey.empty()) continue;
    const cv::Mat m = PortraitTransform(f.box);
    const cv::Mat portrait = MakePortrait(grey, m);
    lankor::PlainImage image(portrait.data, portrait.cols, portrait.rows);
    detector.ResetPoints();
    detector.DetectInFaceBox(image, box.x, box.y, box.x + box.width - 1, box.y + box.height - 1);
    // The annotation is mapped into the portrait, since the finds are in portrait coordinates.
    const Pt l = Apply(m, EyelidCentroid(f.p68, true)), r = Apply(m, EyelidCentroid(f.p68, false));
    const double iod = std::hypot(r.x - l.x, r.y - l.y);
    if (lankor::FoundInNormalPass(detector.Score(0))) {
      xs.push_back((detector.Found(0).x - l.x) / iod);
      ys.push_back((detector.Found(0).y - l.y) / iod);
    }
    if (lankor::FoundInNormalPass(detector.Score(1))) {
      // The sign is turned for the right eye so that a positive x means towards the other eye in
      // both cases and the two can share one median.
      xs.push_back(-(detector.Found(1).x - r.x) / iod);
      ys.push_back((detector.Found(1).y - r.y) / iod);
    }
  }
  // Takes a copy because nth_element reorders it. For an even count it returns the upper of the
  // two middle values, and 0 when no eye was found.
  auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  return {median(xs), median(ys)};
}

// Accepts exactly two numbers with a comma between them, such as "0.02,-0.05"; anything after the
// second number, even a space, makes it fail.
std::optional<EyeOffset> ParseEyeOffset(const std::string& text) {
  const char* start = text.c_str();
  char* end = nullptr;
  EyeOffset o;
  o.x = std::strtod(start, &end);
  if (end == start || *end != ',') return std::nullopt;
  start = end + 1;
  o.y = std::strtod(start, &end);
  if (end == start || *end != '\0') return std::nullopt;
  // Written as a negated test so that "nan", which strtod accepts, is refused too: each comparison
  // with it is false.
  if (!(std::fabs(o.x) < 1.0 && std::fabs(o.y) < 1.0)) return std::nullopt;
  return o;
}

}  // namespace lankor_train
