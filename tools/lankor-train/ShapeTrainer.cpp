// The shape-model block: a mean shape in the pixel frame of a typical portrait, its leading modes
// of variation, and per point the mean grey profile and inverse profile covariance, sampled by
// the library's own search-line and profile code on the true shapes.
#include <algorithm>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>

#include "lankor/src/engine/ActiveShapeModel.h"
#include "tools/lankor-train/Samples.h"
#include "tools/lankor-train/Training.h"

namespace lankor_train {
namespace {

constexpr int P = lankor::kPointCount;
constexpr int L = lankor::kProfileLength;
// Where the mean shape sits: the centre of the portrait's face box, eyes 72 pixels apart.
constexpr double kMeanIod = 72.0, kMeanCentreX = 200.0, kMeanCentreY = 210.0;

using Shape = std::vector<double>;  // x0, y0, x1, y1, ...

// Interleaves x and y so that point i sits at 2i and 2i + 1, the order in which the means, the
// modes and the projection below are all indexed.
Shape ToShape(const Layout& l) {
  Shape s(2 * P);
  for (int i = 0; i < P; ++i) {
    s[2 * i] = l[i].x;
    s[2 * i + 1] = l[i].y;
  }
  return s;
}

// Moves the shape's centroid to the origin and hands back where it was. AlignTo and Upright turn
// and scale about the origin, so shapes must pass through here first.
void Centre(Shape& s, double& cx, double& cy) {
  cx = cy = 0;
  for (int i = 0; i < P; ++i) {
    cx += s[2 * i] / P;
    cy += s[2 * i + 1] / P;
  }
  for (int i = 0; i < P; ++i) {
    s[2 * i] -= cx;
    s[2 * i + 1] -= cy;
  }
}

// The similarity that best maps centred `x` onto centred `y`, applied to `x`.
void AlignTo(Shape& x, const Shape& y) {
  // Least squares in closed form: a is the scale times the cosine and b the scale times the sine
  // of the turn, both divided by the squared size of x. A shape with all its points at the origin
  // has no size to divide by.
  double xx = 0, a = 0, b = 0;
  for (int i = 0; i < P; ++i) {
    const double px = x[2 * i], py = x[2 * i + 1], ux = y[2 * i], uy = y[2 * i + 1];
    xx += px * px + py * py;
    a += px * ux + py * uy;
    b += px * uy - py * ux;
  }
  a /= xx;
  b /= xx;
  for (int i = 0; i < P; ++i) {
    const double px = x[2 * i], py = x[2 * i + 1];
    x[2 * i] = a * px - b * py;
    x[2 * i + 1] = b * px + a * py;
  }
}

// Turns a centred shape so that point 96 -> 97 is horizontal and scales it to the mean's eye span.
void Upright(Shape& s) {
  // Eyes 36 pixels apart give k = 72 / 36 = 2, and the turn is the negative of the eye line's
  // angle. Points 96 and 97 must not coincide.
  const double dx = s[2 * 97] - s[2 * 96], dy = s[2 * 97 + 1] - s[2 * 96 + 1];
  const double k = kMeanIod / std::hypot(dx, dy), a = -std::atan2(dy, dx);
  const double c = std::cos(a) * k, sn = std::sin(a) * k;
  for (int i = 0; i < P; ++i) {
    const double px = s[2 * i], py = s[2 * i + 1];
    s[2 * i] = c * px - sn * py;
    s[2 * i + 1] = sn * px + c * py;
  }
}

// Sums of the profiles found off the true point along its search line, where the search must
// not stop, for their mean and covariance.
struct OffProfiles {
  // Only running sums are kept, not the profiles: the mean is sum / count and the covariance outer
  // / count less the mean's outer product, both formed in TrainShapeModel.
  cv::Mat sum = cv::Mat::zeros(1, L, CV_64F), outer = cv::Mat::zeros(L, L, CV_64F);
  double count = 0;
  void Add(const double* g) {
    // This header points at the caller's buffer without copying it, which is enough because both
    // sums are updated before returning.
    cv::Mat row(1, L, CV_64F, const_cast<double*>(g));
    sum += row;
    outer += row.t() * row;
    ++count;
  }
};

// Off-point profiles start this many search positions from the true point; nearer ones are as good
// as a hit. The mean profile the off-point weighting leads to stays within kMaxOffMean (profiles
// sum to 1 in absolute value), which keeps the dropped constant small against float precision.
constexpr int kOffPointMin = 2;
// The face's outline, whose edges are the weakest: points 0-24.
constexpr int kLastOutlinePoint = 24;
constexpr double kMaxOffMean = 4.0;

// Inverse of the covariance with a ridge of `ridge` times its mean variance.
cv::Mat RidgedInverse(const cv::Mat& c, double ridge) {
  // The trace over L is the mean variance, so the ridge follows the profiles' own spread. It lifts
  // the eigenvalues of a covariance that is singular or nearly so, which the Cholesky inversion
  // could not take.
  cv::Mat r = c + cv::Mat::eye(L, L, CV_64F) * (ridge * cv::trace(c)[0] / L);
  cv::Mat inv;
  cv::invert(r, inv, cv::DECOMP_CHOLESKY);
  return inv;
}

}  // namespace

std::vector<double> PointFitWeights(const FitWeights& w) {
  std::vector<double> out(P);
  for (int i = 0; i < P; ++i) {
    double v = w.innerLip;
    switch (GroupOfPoint(i)) {
      // Points 0-4 and 20-24 are the two ends of the outline next to the temples and have a weight
      // of their own; 5-19 run round the jaw.
      case PointGroup::Outline: v = (i <= 4 || i >= 20) ? w.outlineUpper : w.outline; break;
      case PointGroup::Brows: v = w.brows; break;
      case PointGroup::Eyes: v = w.eyes; break;
      case PointGroup::Nose: v = w.nose; break;
      case PointGroup::OuterLip: v = w.outerLip; break;
      case PointGroup::InnerLip: v = w.innerLip; break;
    }
    // The two eye points, the nose tip and the mouth corners are the points the detectors are
    // trained on. The factor comes on top of the group's weight.
    if (i == 96 || i == 97 || i == 102 || i == 74 || i == 80) v *= w.keyPoints;
    out[static_cast<size_t>(i)] = v;
  }
  return out;
}

// Returns the k x 2P matrix that takes a shape's offset from the mean to its mode coefficients by
// weighted least squares, (B'WB)^-1 B'W. Scale, turn and shift are solved for together with the
// modes, so that a leftover pose error is not taken for a change of shape.
cv::Mat WeightedModeProjection(const cv::Mat& modes, const std::vector<double>& mean,
                               const std::vector<double>& pointWeights, double tangent) {
  const int k = modes.rows, n = 2 * P;
  double cx = 0, cy = 0;
  for (int i = 0; i < P; ++i) {
    cx += mean[2 * i] / P;
    cy += mean[2 * i + 1] / P;
  }
  // Basis: the modes, then scale and turn of the mean about its centre and the two shifts.
  cv::Mat basis(n, k + 4, CV_64F, cv::Scalar(0));
  cv::Mat(modes.t()).copyTo(basis.colRange(0, k));
  for (int i = 0; i < P; ++i) {
    const double x = mean[2 * i] - cx, y = mean[2 * i + 1] - cy;
    basis.at<double>(2 * i, k) = x;
    basis.at<double>(2 * i + 1, k) = y;
    // A small turn moves (x, y) along (-y, x), so this column is the turn's first-order effect on
    // the mean.
    basis.at<double>(2 * i, k + 1) = -y;
    basis.at<double>(2 * i + 1, k + 1) = x;
    basis.at<double>(2 * i, k + 2) = 1;
    basis.at<double>(2 * i + 1, k + 3) = 1;
  }
  // Per point a 2 x 2 weight: full along the normal (the bisector the search line follows),
  // `tangent` of it across.
  cv::Mat w = cv::Mat::zeros(n, n, CV_64F);
  for (int i = 0; i < P; ++i) {
    int prev, next;
    lankor::ActiveShapeModel::GetPointNeighbours(i, prev, next);
    const double d1x = mean[2 * i] - mean[2 * next], d1y = mean[2 * i + 1] - mean[2 * next + 1];
    const double d2x = mean[2 * i] - mean[2 * prev], d2y = mean[2 * i + 1] - mean[2 * prev + 1];
    const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
    // Stands when a point coincides with a neighbour and there is no direction to take. Otherwise
    // the unit vectors from both neighbours are added: neighbours at (-1, 1) and (1, 1) of a point
    // at the origin give (0, -1) once normalised.
    double nx = 1, ny = 0;
    if (l1 > 0 && l2 > 0) {
      nx = d1x / l1 + d2x / l2;
      ny = d1y / l1 + d2y / l2;
      if (std::hypot(nx, ny) < 1e-6) {  // a straight run: the perpendicular
        nx = -d1y / l1;
        ny = d1x / l1;
      }
      const double len = std::hypot(nx, ny);
      nx /= len;
      ny /= len;
    }
    const double v = pointWeights[static_cast<size_t>(i)], tx = -ny, ty = nx;
    // The block is v * (nn' + tangent * tt'). With the normal along x and a tangent share of 0.2,
    // an error in x counts v and one in y 0.2 v.
    w.at<double>(2 * i, 2 * i) = v * (nx * nx + tangent * tx * tx);
    w.at<double>(2 * i + 1, 2 * i + 1) = v * (ny * ny + tangent * ty * ty);
    w.at<double>(2 * i, 2 * i + 1) = w.at<double>(2 * i + 1, 2 * i) = v * (nx * ny + tangent * tx * ty);
  }
  const cv::Mat bw = basis.t() * w;
  // The SVD inverse is a pseudo-inverse, so it still gives an answer when zero weights leave some
  // direction of the basis undetermined.
  const cv::Mat full = cv::Mat(bw * basis).inv(cv::DECOMP_SVD) * bw;
  // The last four rows are the pose's coefficients; they had to be in the solve but are not part
  // of the result.
  return full.rowRange(0, k).clone();
}

// Folds two distances into one: (g - mu)'a(g - mu) - beta (g - nu)'b(g - nu) equals (g - m)'s(g -
// m) plus a constant, with s = a - beta b. A profile like the off-point ones thus costs more. mu
// and nu come in as rows, m goes out as a column, and the beta in effect is returned.
double OffPointMetric(const cv::Mat& mu, const cv::Mat& a, const cv::Mat& nu, const cv::Mat& b, double beta,
                      double maxMean, cv::Mat& m, cv::Mat& s) {
  // Starting from 0.1, the weights tried are 0.1, 0.05 and so on down to about 0.0016; after that
  // the plain on-point mean and inverse are used and 0 is returned.
  for (; beta > 1e-3; beta /= 2) {
    s = a - beta * b;
    cv::Mat w;
    cv::SVD::compute(s, w, cv::noArray(), cv::noArray(), cv::SVD::NO_UV);
    double lo = 0, hi = 0;
    cv::minMaxLoc(w, &lo, &hi);
    if (!(lo > 1e-6 * hi)) continue;
    m = s.inv(cv::DECOMP_SVD) * (a * mu.t() - beta * b * nu.t());
    if (cv::norm(m, cv::NORM_INF) <= maxMean) return beta;
  }
  s = a.clone();
  m = mu.t();
  return 0.0;
}

lankor::ShapeBlockData TrainShapeModel(const std::vector<Face>& faces, EyeOffset eye, const ShapeSettings& st,
                                       std::string& log) {
  // One generator feeds every draw below, so an extra or a missing draw changes all the samples
  // after it for the same seed.
  std::mt19937 rng(st.seed);
  std::normal_distribution<double> gauss(0.0, 1.0);
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  int photos = 0, videos = 0;
  // Has to leave out the same faces as the main loop, or the video share is worked out from the
  // wrong counts.
  for (const Face& f : faces) {
    if (f.test || f.group == "thumbs") continue;
    (f.IsVideo() ? videos : photos)++;
  }
  // Video frames of two people would otherwise outweigh every other face.
  const double photoShapes = 2.0 * photos * st.photoCopies;
  // For videos to make up a share s of all shapes they may number photos * s / (1 - s): 3000 photo
  // shapes and a share of 0.25 allow 1000. The share must stay below 1. The factor 2 in these
  // counts is the mirrored twin of each copy.
  const double videoCap = photoShapes * st.videoShare / (1.0 - st.videoShare);
  const double videoKeep = std::min(1.0, videoCap / std::max(1.0, 2.0 * videos * st.videoCopies));

  auto asm_ = std::make_unique<lankor::ActiveShapeModel>();
  std::vector<Shape> shapes;
  std::vector<cv::Mat> profiles(P);
  std::vector<OffProfiles> offProfiles(P);
  GreySource images;
  double videoCredit = 0.0;
  for (const Face& f : faces) {
    if (f.test || f.group == "thumbs") continue;
    if (f.IsVideo()) {
      // Spreads the kept frames evenly without a random draw: at a keep rate of 0.25 the credit
      // reaches 1 on every fourth frame.
      videoCredit += videoKeep;
      if (videoCredit < 1.0) continue;
      videoCredit -= 1.0;
    }
    const cv::Mat& grey = images.Load(f.source);
    if (grey.empty()) continue;
    Layout layout = MapToLayout(f.p68);
    const double iod = InterOcular(f.p68);
    // A positive eye.x moves both eye points towards each other, while eye.y moves both the same
    // way. At 0.02 and an eye distance of 100 pixels each moves 2 pixels.
    layout[96].x += eye.x * iod;
    layout[96].y += eye.y * iod;
    layout[97].x -= eye.x * iod;
    layout[97].y += eye.y * iod;
    const int copies = f.IsVideo() ? st.videoCopies : st.photoCopies;
    for (int c = 0; c < copies; ++c) {
      cv::Mat m, portrait;
      Layout inPortrait;
      bool turned = false;
      // Copy 0 is always the undisturbed portrait, with augmentation on or off.
      if (c > 0 && st.augment) {
        const double angle = (2.0 * uniform(rng) - 1.0) * st.maxAngle, zoom = std::exp(gauss(rng) * st.box.scale);
        const double shiftX = gauss(rng) * st.box.x, shiftY = gauss(rng) * st.box.y;
        m = PortraitTransform(f.box, angle, zoom, shiftX, shiftY);
        portrait = MakePortrait(grey, m);
        for (int i = 0; i < P; ++i) inPortrait[i] = Apply(m, layout[i]);
        if (st.turnShare > 0 && uniform(rng) < st.turnShare) {
          cv::Mat image;
          // inPortrait may be both input and output, because TurnFace collects the moved points
          // aside and no longer reads the shape once it has stored them.
          TurnFace(portrait, inPortrait, (2.0 * uniform(rng) - 1.0) * st.maxTurn, image, inPortrait);
          portrait = image;
          turned = true;
        }
        // Comes last since it changes grey values only: the picture keeps its size and the points
        // still fit.
        Degrade(portrait, rng);
      } else {
        const double angle = c == 0 ? 0.0 : gauss(rng) * st.angleJitter;
        const double zoom = c == 0 ? 1.0 : std::exp(gauss(rng) * st.scaleJitter);
        m = PortraitTransform(f.box, angle, zoom);
        portrait = MakePortrait(grey, m);
        if (c > 0) portrait.convertTo(portrait, CV_8U, std::exp(gauss(rng) * 0.15), gauss(rng) * 12.0);
        for (int i = 0; i < P; ++i) inPortrait[i] = Apply(m, layout[i]);
      }
      // The plain pass must come first. image shares its pixels with portrait, and a flip into a
      // matrix of the same size and type writes in place, so the mirrored pass turns portrait over
      // as well.
      for (bool mirror : {false, true}) {
        cv::Mat image = portrait;
        Layout shape = inPortrait;
        if (mirror) {
          cv::flip(portrait, image, 1);
          shape = MirrorLayout(inPortrait, kPortraitWidth);
        }
        // A turned copy can serve the shape statistics, the profiles, both or neither, as the two
        // settings say.
        if (!turned || st.turnedShapes) shapes.push_back(ToShape(shape));
        if (turned && !st.turnedProfiles) continue;
        asm_->SetImage(image.data, image.cols, image.rows);
        // All points are placed before the first search line is computed, because a line's
        // direction depends on the point's neighbours.
        for (int i = 0; i < P; ++i) asm_->Point(i) = {static_cast<float>(shape[i].x), static_cast<float>(shape[i].y)};
        for (int i = 0; i < P; ++i) {
          const auto line = asm_->ComputeSearchLine(i);
          double prof[L];
          // The middle search position is the true point itself. Points without a usable line or
          // profile add no sample.
          if (!line.defined || !asm_->SampleProfile(line, lankor::kSearchLength / 2, prof)) continue;
          cv::Mat row(1, L, CV_64F, prof);
          // push_back copies the values, so prof is free to be overwritten by the off-point
          // profiles below.
          profiles[i].push_back(row);
          if (i > kLastOutlinePoint || st.outlineOffWeight <= 0) continue;
          const int c = lankor::kSearchLength / 2, r = lankor::ActiveShapeModel::SearchHalfRange(i, 0);
          for (int k = kOffPointMin; k <= r; ++k)
            for (int j : {c - k, c + k})
              if (asm_->SampleProfile(line, j, prof)) offProfiles[i].Add(prof);
        }
      }
    }
  }

  // Generalised Procrustes alignment, then the mean in the portrait frame.
  std::vector<Shape> aligned = shapes;
  for (Shape& s : aligned) {
    double cx, cy;
    Centre(s, cx, cy);
  }
  // Any shape will do as the first reference, but there must be at least one.
  Shape mean = aligned.front();
  Upright(mean);
  for (int iter = 0; iter < 10; ++iter) {
    for (Shape& s : aligned) AlignTo(s, mean);
    Shape next(2 * P, 0.0);
    for (const Shape& s : aligned)
      for (int k = 0; k < 2 * P; ++k) next[k] += s[k] / aligned.size();
    double cx, cy;
    Centre(next, cx, cy);
    // Fixes the mean's size and angle again in each round. Averaging shapes that were each fitted
    // to the last mean would otherwise let it shrink from round to round.
    Upright(next);
    mean = next;
  }
  for (Shape& s : aligned) AlignTo(s, mean);

  lankor::ShapeBlockData block;
  std::array<double, 2 * P> rounded{};
  for (int i = 0; i < P; ++i) {
    block.meanShape[i] = {static_cast<std::int32_t>(std::lround(mean[2 * i] + kMeanCentreX)),
                          static_cast<std::int32_t>(std::lround(mean[2 * i + 1] + kMeanCentreY))};
    // The block stores whole pixels, so the deviations are taken from the rounded mean: -35.7 is
    // stored as 164 and read back as -36. The modes then describe offsets from the mean that is
    // really in the block.
    rounded[2 * i] = block.meanShape[i][0] - kMeanCentreX;
    rounded[2 * i + 1] = block.meanShape[i][1] - kMeanCentreY;
  }
  cv::Mat data(static_cast<int>(aligned.size()), 2 * P, CV_64F);
  for (int r = 0; r < data.rows; ++r)
    for (int k = 0; k < 2 * P; ++k) data.at<double>(r, k) = aligned[r][k] - rounded[k];
  cv::Mat cov = data.t() * data / static_cast<double>(data.rows);
  cv::Mat values, vectors;
  // OpenCV returns the eigenvalues in descending order with the eigenvectors as rows, so the first
  // rows are the leading modes.
  cv::eigen(cov, values, vectors);
  std::ostringstream msg;
  msg << "shape: " << photos << " photo faces, " << videos << " video frames (kept " << videoKeep * 100
      << " %), " << shapes.size() << " shapes\n  eigenvalues:";
  for (int j = 0; j < lankor::kModeCount; ++j) {
    // The first four modes keep their measured variance and later ones are scaled by the setting.
    // Modes from st.modes on get an eigenvalue of 0, though their vectors are still stored; the
    // log shows the unscaled values.
    const double spread = j < 4 ? 1.0 : st.laterModeVariance;
    block.Eigenvalue(j) = j < st.modes ? static_cast<float>(values.at<double>(j) * spread) : 0.0f;
    std::vector<float> mode(2 * P);
    for (int k = 0; k < 2 * P; ++k) mode[k] = static_cast<float>(vectors.at<double>(j, k));
    block.SetMode(j, mode);
    msg << " " << values.at<double>(j);
  }
  msg << "\n";
  if (st.weightedFit) {
    const int k = std::min(st.modes, lankor::kModeCount);
    const cv::Mat proj = WeightedModeProjection(vectors.rowRange(0, k), std::vector<double>(rounded.begin(), rounded.end()),
                                                PointFitWeights(st.fit), st.fit.tangent);
    for (int j = 0; j < k; ++j)
      for (int r = 0; r < 2 * P; ++r)
        block.modesTransposed[static_cast<size_t>(j) * lankor::kMatrixDim + r] = static_cast<float>(proj.at<double>(j, r));
    msg << "  the transposed modes hold the weighted projection onto the " << k << " kept modes\n";
  }
  int flat = 0;
  double betaSum = 0;
  for (int i = 0; i < P; ++i) {
    // n samples give a covariance of rank n - 1 at most, so L + 1 is the fewest that can fill all
    // L dimensions. A point with fewer keeps the block's initial values.
    if (profiles[i].rows < L + 1) {
      ++flat;
      continue;
    }
    cv::Mat c, mu;
    cv::calcCovarMatrix(profiles[i], c, mu, cv::COVAR_NORMAL | cv::COVAR_ROWS | cv::COVAR_SCALE, CV_64F);
    cv::Mat inv = RidgedInverse(c, st.ridge), mean = mu.t();
    const OffProfiles& off = offProfiles[static_cast<size_t>(i)];
    if (i <= kLastOutlinePoint && st.outlineOffWeight > 0 && off.count > L + 1) {
      const cv::Mat nu = off.sum / off.count;
      const cv::Mat offCov = off.outer / off.count - nu.t() * nu;
      cv::Mat s;
      // Replaces both the mean profile and the inverse covariance. They belong together and must
      // be stored as a pair.
      betaSum += OffPointMetric(mu, inv, nu, RidgedInverse(offCov, st.ridge), st.outlineOffWeight, kMaxOffMean, mean, s);
      inv = s;
    }
    for (int a = 0; a < L; ++a) {
      block.Profile(i, a) = static_cast<float>(mean.at<double>(a));
      for (int b = 0; b < L; ++b) block.Covariance(i, a, b) = static_cast<float>(inv.at<double>(a, b));
    }
  }
  msg << "  profiles: " << P - flat << " points trained, " << flat << " without enough samples";
  // The average runs over all 25 outline points; those that fell back or had too few off-point
  // profiles count as 0.
  if (st.outlineOffWeight > 0) msg << "; weight of the off-point profiles on the outline " << betaSum / (kLastOutlinePoint + 1) << " on average";
  msg << "\n";
  log += msg.str();
  return block;
}

}  // namespace lankor_train
