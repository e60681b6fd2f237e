/*
 * Measures how the landmark search errs on the training faces and turns that into coupling weights
 * for the shape fit. CollectFitResiduals replays the engine's search rounds on normalised
 * portraits and gathers the covariance of the errors; FitCouplingWeights makes an inverse square
 * root of its correlations, scaled to the given diagonal; SetFitCoupling writes the result into a
 * shape block. Vectors hold x and y of each point in turn, so entry 2i is the x and 2i + 1 the y
 * of point i.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include <opencv2/core.hpp>

#include "lankor/src/engine/LandmarkLibrary.h"
#include "tools/lankor-train/Training.h"

namespace lankor_train {
namespace {

constexpr int N = lankor::kShapeLength;
// Layout points overwritten by the detected key points, in the order of the engine's key points.
constexpr int kImposed[lankor::kKeyPointCount] = {96, 97, 102, 74, 80};

bool Imposed(int point) { return std::find(std::begin(kImposed), std::end(kImposed), point) != std::end(kImposed); }

// Index into the flat weight matrix, whose rows are kMatrixDim long; this stride, not N, must be
// used for it.
size_t At(int r, int c) { return static_cast<size_t>(r) * lankor::kMatrixDim + static_cast<size_t>(c); }

// The points minus the true shape moved onto them by the closest similarity: what is left is the
// search's own error, which no pose can explain.
void AddResidual(const std::array<lankor::FloatPoint, lankor::kPointCount>& x, const Layout& truth, double iod,
                 bool align, cv::Mat& sum, cv::Mat& cross) {
  double mx = 0, my = 0, tx = 0, ty = 0;
  for (int i = 0; i < lankor::kPointCount; ++i) mx += x[i].x, my += x[i].y, tx += truth[i].x, ty += truth[i].y;
  mx /= lankor::kPointCount, my /= lankor::kPointCount, tx /= lankor::kPointCount, ty /= lankor::kPointCount;
  double a = 1, b = 0;
  if (align) {
    // Closed-form least squares for the map (a u - b v, b u + a v), with a and b joining scale and
    // rotation. A truth offset of (1, 0) found at (0, 1) gives a = 0 and b = 1, a quarter turn.
    double num1 = 0, num2 = 0, den = 0;
    for (int i = 0; i < lankor::kPointCount; ++i) {
      const double u = truth[i].x - tx, v = truth[i].y - ty, p = x[i].x - mx, q = x[i].y - my;
      num1 += u * p + v * q;
      num2 += u * q - v * p;
      den += u * u + v * v;
    }
    if (den > 0) a = num1 / den, b = num2 / den;
  } else {
    // With a = 1, b = 0 and the truth's own centre, the error below becomes the plain difference
    // between found and true point.
    mx = tx, my = ty;
  }
  std::vector<double> e(N);
  // Makes faces of different size comparable: at an eye distance of 144 an error of 4 pixels
  // counts as 2. The caller skips distances of zero or less.
  const double k = 72.0 / iod;  // in the mean shape's eye distance
  for (int i = 0; i < lankor::kPointCount; ++i) {
    const double u = truth[i].x - tx, v = truth[i].y - ty;
    e[2 * i] = (x[i].x - (mx + a * u - b * v)) * k;
    e[2 * i + 1] = (x[i].y - (my + b * u + a * v)) * k;
  }
  for (int r = 0; r < N; ++r) {
    // Only running sums are kept, so memory does not grow with the samples; mean and covariance
    // are formed at the end.
    sum.at<double>(r) += e[r];
    double* row = cross.ptr<double>(r);
    for (int c = 0; c < N; ++c) row[c] += e[r] * e[c];
  }
}

}  // namespace

// Reads "name=value" items separated by commas over the settings passed in, so names not mentioned
// keep their values. One unknown name, malformed number or value out of range refuses the whole
// text.
std::optional<CouplingSettings> ParseCouplingSettings(const std::string& text, CouplingSettings s) {
  std::istringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return std::nullopt;
    const std::string name = item.substr(0, eq);
    char* end = nullptr;
    const double v = std::strtod(item.c_str() + eq + 1, &end);
    if (end == item.c_str() + eq + 1 || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    if (name == "shrink" && v >= 0 && v <= 1) s.shrink = v;
    else if (name == "strength" && v >= 0 && v <= 4) s.strength = v;
    else if (name == "keep" && v >= 0 && v <= 1) s.keep = v;
    else if (name == "align" && (v == 0 || v == 1)) s.align = v == 1;
    else if (name == "turned" && (v == 0 || v == 1)) s.turned = v == 1;
    else if (name == "scope" && (v == 0 || v == 1 || v == 2)) s.scope = static_cast<int>(v);
    else if (name == "video" && v >= 1 && v <= 1000) s.videoStep = static_cast<int>(v);
    else return std::nullopt;
  }
  return s;
}

// Returns the N by N covariance of the errors, or an empty matrix if the engine does not start or
// fewer than two fits were recorded; samples tells how many there were.
cv::Mat CollectFitResiduals(const std::string& modelPath, const std::vector<Face>& faces, const CouplingSettings& s,
                            int& samples) {
  samples = 0;
  lankor::LandmarkLibrary engine;
  cv::Mat sum = cv::Mat::zeros(N, 1, CV_64F), cross = cv::Mat::zeros(N, N, CV_64F);
  if (!engine.Initialize(modelPath.c_str(), 1)) return {};
  double applied = 0;
  engine.SetAccuracy(0.95, applied);  // as the program sets it
  GreySource images;
  const cv::Rect box = PortraitBox();
  const FACEINFO face{box.x, box.y, box.width, box.height, 1.0};
  int videoSeen = 0;
  for (const Face& f : faces) {
    if (f.test || f.group == "thumbs") continue;
    if (f.IsVideo() && videoSeen++ % s.videoStep != 0) continue;
    const cv::Mat& grey = images.Load(f.source);
    if (grey.empty()) continue;
    const cv::Mat m = PortraitTransform(f.box);
    const cv::Mat frontal = MakePortrait(grey, m);
    Layout frontalTruth;
    for (int i = 0; i < lankor::kPointCount; ++i) frontalTruth[i] = Apply(m, f.p103[i]);
    std::vector<double> turns = {0.0};
    if (s.turned && !f.IsVideo()) turns = {0.0, kRealHeadTurn15, -kRealHeadTurn15, kRealHeadTurn25, -kRealHeadTurn25};
    for (double turn : turns) {
      cv::Mat portrait = frontal;
      Layout truth = frontalTruth;
      if (turn != 0.0) TurnFace(frontal, frontalTruth, turn, portrait, truth, {}, kRealHead);
      // Locate and SetImage get only a width and height, no row step, so the rows must follow each
      // other without gaps.
      if (!portrait.isContinuous()) portrait = portrait.clone();
      const double iod = std::hypot(truth[97].x - truth[96].x, truth[97].y - truth[96].y);
      if (iod <= 0) continue;
      // The location's own rounds, each fit's points recorded as the fit gets them.
      engine.Locate(portrait.data, portrait.cols, portrait.rows, face);
      const auto keys = engine.KeyPoints();
      lankor::ActiveShapeModel& shape = engine.ShapeModel();
      shape.SetImage(portrait.data, portrait.cols, portrait.rows);
      // The search starts from the two eyes that Locate found, not from the true ones, so the
      // errors include those of the detectors.
      shape.InitShape(keys[0].x, keys[0].y, keys[1].x, keys[1].y);
      for (int n = 0; n < lankor::kSearchRounds;) {
        shape.SearchProfiles(n++);
        // The profile search moves the points, so the key points are put back each round before
        // the fit. The eyes are always imposed, the others only with a score above 9. The
        // recording has to stay between this step and FitShape, which changes the points.
        for (int k = 0; k < lankor::kKeyPointCount; ++k)
          if (k < 2 || keys[k].score > 9)
            shape.Point(kImposed[k]) = {static_cast<float>(keys[k].x), static_cast<float>(keys[k].y)};
        std::array<lankor::FloatPoint, lankor::kPointCount> x;
        for (int i = 0; i < lankor::kPointCount; ++i) x[i] = shape.Point(i);
        AddResidual(x, truth, iod, s.align, sum, cross);
        ++samples;
        if (shape.FitShape()) break;
      }
    }
  }
  if (samples < 2) return {};
  cv::Mat mean = sum / samples;
  // Sample covariance from the sums: the cross products less the part due to the mean, divided by
  // one less than the count.
  cv::Mat cov = (cross - samples * mean * mean.t()) / (samples - 1);
  return cov;
}

// Returns a full matrix of kMatrixFloats entries with zeros on the diagonal and wherever no
// coupling is wanted. The given diagonal must use the same layout, as it is read through At.
std::vector<float> FitCouplingWeights(const cv::Mat& covariance, const std::vector<float>& diagonal,
                                      const CouplingSettings& s) {
  std::vector<float> w(static_cast<size_t>(lankor::kMatrixFloats), 0.0f);
  // Both sides of the face err alike: the covariance is averaged with its mirror image.
  const auto& mirror = MirrorPermutation();
  cv::Mat c(N, N, CV_64F);
  for (int r = 0; r < N; ++r)
    for (int q = 0; q < N; ++q) {
      const int mr = 2 * mirror[static_cast<size_t>(r / 2)] + r % 2, mq = 2 * mirror[static_cast<size_t>(q / 2)] + q % 2;
      // Mirroring reverses x errors and leaves y errors alone, so a covariance of x with y changes
      // sign while x with x and y with y keep theirs.
      const double sign = (r % 2 == 0 ? -1.0 : 1.0) * (q % 2 == 0 ? -1.0 : 1.0);
      c.at<double>(r, q) = 0.5 * (covariance.at<double>(r, q) + sign * covariance.at<double>(mr, mq));
    }
  // Correlations, shrunk towards none.
  std::vector<double> sd(N);
  for (int r = 0; r < N; ++r) sd[static_cast<size_t>(r)] = std::sqrt(std::max(c.at<double>(r, r), 1e-12));
  // A shrink of 0.2 turns a correlation of 0.5 into 0.4; the diagonal stays at 1.
  for (int r = 0; r < N; ++r)
    for (int q = 0; q < N; ++q)
      c.at<double>(r, q) = r == q ? 1.0 : (1.0 - s.shrink) * c.at<double>(r, q) / (sd[static_cast<size_t>(r)] * sd[static_cast<size_t>(q)]);
  // The fit weighs the points by W W: W is the inverse square root of the correlations, scaled to
  // the location's own diagonal, so that points erring together count together once.
  cv::Mat values, vectors;
  cv::eigen(c, values, vectors);
  cv::Mat root = cv::Mat::zeros(N, N, CV_64F);
  for (int j = 0; j < N; ++j) {
    // Directions with almost no variation would otherwise give a division by zero or the root of a
    // negative rounding error.
    const double l = std::max(values.at<double>(j), 1e-9);
    // OpenCV returns the eigenvectors as rows, hence the transpose before the outer product.
    const cv::Mat v = vectors.row(j).t();
    root += (1.0 / std::sqrt(l)) * v * v.t();
  }
  for (int r = 0; r < N; ++r)
    for (int q = 0; q < N; ++q) {
      if (r == q) continue;  // the location sets the diagonal itself
      // Scope 1 leaves the imposed points uncoupled; scope 2 also drops every pair with a point
      // numbered 25 or higher.
      if (s.scope >= 1 && (Imposed(r / 2) || Imposed(q / 2))) continue;
      if (s.scope == 2 && (r / 2 >= 25 || q / 2 >= 25)) continue;
      const double unit = root.at<double>(r, q) / std::sqrt(root.at<double>(r, r) * root.at<double>(q, q));
      if (std::fabs(unit) < s.keep) continue;  // small couplings only slow the fit down
      // The geometric mean of the two diagonal entries sets the size: entries 4 and 9 with a unit
      // of -0.1 and a strength of 1 give -0.6.
      w[At(r, q)] = static_cast<float>(s.strength * unit *
                                        std::sqrt(static_cast<double>(diagonal[At(r, r)]) * diagonal[At(q, q)]));
    }
  return w;
}

// Overwrites the weight matrix inside an encoded shape block. A block that is too short or a
// matrix of the wrong size returns false and leaves the block unchanged.
bool SetFitCoupling(std::vector<std::uint8_t>& shapeBlock, const std::vector<float>& weights) {
  if (shapeBlock.size() < static_cast<size_t>(lankor::kShapeBlockBytes) ||
      weights.size() != static_cast<size_t>(lankor::kMatrixFloats))
    return false;
  std::memcpy(shapeBlock.data() + lankor::kShapeWeightsOffset, weights.data(), weights.size() * sizeof(float));
  return true;
}

}  // namespace lankor_train
