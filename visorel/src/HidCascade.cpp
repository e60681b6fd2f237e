/*
 * Packs a parsed cascade into one flat buffer addressed by offsets, binds it to integral images
 * and classifies windows of those images. The builder checks the whole cascade and then writes
 * header, stages, classifiers, nodes and shared arrays in that order. Binding images fills the
 * header with image descriptors and window corners, after which every feature is turned into
 * element offsets and weights for the current scale. Evaluation reads only this prepared buffer,
 * so images must be bound and features scaled before a run, and again whenever the scale or the
 * images change.
 */
#include "visorel/src/HidCascade.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace visorel {
namespace {

constexpr const char* kCreate = "cvCreateHidHaarClassifierCascade1";
constexpr const char* kSetImages = "cvSetImagesForHaarClassifierCascade";
constexpr const char* kRun = "cvRunHaarClassifierCascade";

// An upright rectangle spans x to x + w and y to y + h. A tilted one starts at its top corner and
// reaches h columns left, w columns right and w + h rows down: x = 5, y = 2, w = 4, h = 3 covers
// columns 2 to 9 and rows 2 to 9. The sums are 64-bit so that extreme coordinates cannot overflow.
bool RectFits(const CvRect& r, bool tilted, CvSize window) {
  long long x = r.x, y = r.y, w = r.width, h = r.height;
  if (w < 0 || h < 0 || y < 0 || x + w > window.width) return false;
  if (!tilted) return x >= 0 && y + h <= window.height;
  return x - h >= 0 && y + w + h <= window.height;
}

void SetMatDesc(CvHidMatDesc& desc, const CvMat* m) {
  desc.type = m ? m->type : 0;
  desc.step = m ? m->step : 0;
  void* data = m ? m->data.ptr : nullptr;
  // Copied bytewise because data sits at byte 60 of the header for the first descriptor, which is
  // not a multiple of 8. HidMatData reads it back the same way.
  std::memcpy(desc.data, &data, sizeof data);
  desc.rows = m ? m->rows : 0;
  desc.cols = m ? m->cols : 0;
}

// Converts an image or matrix header; null when it cannot be one.
CvMat* AsMat(const CvArr* arr, CvMat* stub) {
  if (!arr) return nullptr;
  try {
    return cvGetMat(arr, stub);
  } catch (...) {
    return nullptr;
  }
}

// A rectangle the node does not use reads the window's corner with weight 0; only the third
// one is marked unused by a null p0, which the evaluation tests.
void ClearHidRect(CvHidHaarRect& r, int k) {
  r = {0, 0, 0, 0, 0.f};
  if (k == 2) r.p0 = kNullOffset;
}

inline std::uint32_t RectSum(const int* s, const CvHidHaarRect& r) {
  // Wrapping arithmetic: the integral of a large image may wrap, the window sums never do.
  return static_cast<std::uint32_t>(s[r.p0]) - static_cast<std::uint32_t>(s[r.p1]) -
         static_cast<std::uint32_t>(s[r.p2]) + static_cast<std::uint32_t>(s[r.p3]);
}

// Element index of (row, col) in an image of rows of `step` elements.
inline std::int32_t CornerOffset(int row, int col, int step) {
  // Row 2, column 3 with 25 elements a row gives 53. The product is formed in 64 bits before it is
  // narrowed.
  return static_cast<std::int32_t>(static_cast<long long>(row) * step + col);
}

// Adds the weighted sums of two or three rectangles. The null test on the third is essential,
// since its p0 of -1 would otherwise be used as an index; passing third as false skips even that
// test.
inline double FeatureValue(const int* s, const CvHidHaarFeature& f, bool third) {
  double v = static_cast<int>(RectSum(s, f.rect[0])) * f.rect[0].weight;
  v += static_cast<int>(RectSum(s, f.rect[1])) * f.rect[1].weight;
  if (third && f.rect[2].p0 != kNullOffset) v += static_cast<int>(RectSum(s, f.rect[2])) * f.rect[2].weight;
  return v;
}

}  // namespace

const char* OrdinalSuffix(int n) {
  switch (n % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

void* HidMatData(const CvHidMatDesc& desc) {
  void* data;
  std::memcpy(&data, desc.data, sizeof data);
  return data;
}

// Each classifier takes a 28-byte record plus one float, because it has one alpha more than it has
// nodes. One stage with a single one-node classifier needs 160 + 16 + 32 + 140 = 348 bytes.
std::size_t HidCascadeSize(const CvHaarClassifierCascade* cascade) {
  if (!cascade || !cascade->stage_classifier) return 0;
  std::size_t size = kHidHeaderSize;
  for (int i = 0; i < cascade->count; ++i) {
    const CvHaarStageClassifier& stage = cascade->stage_classifier[i];
    size += sizeof(CvHidHaarStageClassifier);
    for (int j = 0; j < stage.count && stage.classifier; ++j) {
      std::size_t n = stage.classifier[j].count;
      size += sizeof(CvHidHaarClassifier) + sizeof(float) +
              n * (sizeof(CvHaarFeature) + sizeof(CvHidHaarFeature) + sizeof(float) * 2 + sizeof(int) * 2);
    }
  }
  return size;
}

// Validates everything in a first pass, so a rejected cascade leaves the buffer untouched, then
// copies it in a second. The buffer must hold HidCascadeSize(cascade) bytes and be aligned for the
// doubles in the header. The result keeps no pointer to the source cascade. A null sum builds the
// form without images.
void cvCreateHidHaarClassifierCascade1(const CvHaarClassifierCascade* cascade, const CvArr* sum,
                                       const CvArr* sqsum, const CvArr* tilted, double scale, void* buffer) {
  if (!cascade || !cascade->stage_classifier || !buffer) {
    CV1_ERROR(cv1::StsNullPtr, kCreate, "");
    return;
  }
  if (cascade->count < 1) {
    CV1_ERROR(cv1::StsOutOfRange, kCreate, "Negative classifier counter");
    return;
  }
  const CvSize window = cascade->orig_window_size;
  if (window.width < 1 || window.height < 1) {
    CV1_ERROR(cv1::StsBadSize, kCreate, "Negative original window width or height");
    return;
  }
  // Written as a negation so that NaN is refused along with zero and negative scales.
  if (!(scale > 0)) {
    CV1_ERROR(cv1::StsOutOfRange, kCreate, "Scale must be positive");
    return;
  }

  bool hasTilted = false;
  long long classifiers = 0, nodes = 0;
  for (int i = 0; i < cascade->count; ++i) {
    const CvHaarStageClassifier& stage = cascade->stage_classifier[i];
    char msg[256];
    if (!stage.classifier || stage.count < 1) {
      std::snprintf(msg, sizeof msg,
                    "%d-%s stage classifier header is invalid (has null pointers or non-positive classfier count)", i,
                    OrdinalSuffix(i));
      CV1_ERROR(cv1::StsNullPtr, kCreate, msg);
      return;
    }
    for (int j = 0; j < stage.count; ++j) {
      const CvHaarClassifier& c = stage.classifier[j];
      if (c.count < 1 || !c.haar_feature) {
        std::snprintf(msg, sizeof msg, "%d-%s classifier of %d-%s stage classifier has no nodes", j,
                      OrdinalSuffix(j), i, OrdinalSuffix(i));
        CV1_ERROR(cv1::StsNullPtr, kCreate, msg);
        return;
      }
      for (int l = 0; l < c.count; ++l) {
        const CvHaarFeature& f = c.haar_feature[l];
        // Every rectangle, whatever its weight: the evaluation reads the corners of each one
        // up to the first of width 0, so one outside the window would read outside the image.
        for (int k = 0; k < 3; ++k) {
          if (!RectFits(f.rect[k].r, f.tilted != 0, window)) {
            std::snprintf(msg, sizeof msg,
                          "%d-%s rectangle of %d-%s classifier of %d-%s stage classifier is invalid or is outside "
                          "the original window",
                          k, OrdinalSuffix(k), j, OrdinalSuffix(j), i, OrdinalSuffix(i));
            CV1_ERROR(cv1::StsNullPtr, kCreate, msg);
            return;
          }
          // A tilted rectangle of weight 0 adds nothing, so it does not make the tilted image
          // mandatory.
          if (f.tilted && f.rect[k].weight != 0) hasTilted = true;
        }
      }
      classifiers += 1;
      nodes += c.count;
    }
  }
  // Offsets are 32-bit; once the total size fits, every offset and count below fits as well.
  if (HidCascadeSize(cascade) > UINT32_MAX) {
    CV1_ERROR(cv1::StsOutOfRange, kCreate, "Cascade too large for its evaluation form");
    return;
  }

  auto* base = static_cast<unsigned char*>(buffer);
  auto* hid = static_cast<CvHidHaarClassifierCascade*>(buffer);
  std::memset(hid, 0, sizeof *hid);
  const std::uint32_t S = cascade->count, C = classifiers, N = nodes;
  const std::uint32_t stageOff = kHidHeaderSize;
  // The sections follow each other without gaps. With one stage and two one-node classifiers, the
  // stage is at 160, classifiers at 176, nodes at 232, features at 360, thresholds at 480, left
  // links at 488, right links at 496 and alphas at 504, ending at 520, which is what
  // HidCascadeSize returns.
  const std::uint32_t classifierOff = stageOff + 16 * S;
  std::uint32_t nodeOff = classifierOff + 28 * C;
  std::uint32_t featureOff = nodeOff + 64 * N;
  std::uint32_t thresholdOff = featureOff + 60 * N;
  std::uint32_t leftOff = thresholdOff + 4 * N;
  std::uint32_t rightOff = leftOff + 4 * N;
  std::uint32_t alphaOff = rightOff + 4 * N;

  hid->headerSize = kHidHeaderSize;
  hid->count = cascade->count;
  hid->orig_window_size = window;
  hid->real_window_size = cvSize(cvRound(window.width * scale), cvRound(window.height * scale));
  hid->scale = scale;
  hid->has_tilted_features = hasTilted;
  // Assumed true until a classifier with more than one node turns up below; the evaluation picks
  // its loop by this flag.
  hid->is_stump_based = 1;
  hid->stage_classifier = stageOff;
  // No corner is valid until SetHaarImages computes them.
  hid->pq0 = hid->pq1 = hid->pq2 = hid->pq3 = kNullOffset;
  hid->p0 = hid->p1 = hid->p2 = hid->p3 = kNullOffset;

  std::uint32_t nextClassifier = classifierOff;
  for (int i = 0; i < cascade->count; ++i) {
    const CvHaarStageClassifier& stage = cascade->stage_classifier[i];
    auto* hs = reinterpret_cast<CvHidHaarStageClassifier*>(base + stageOff + 16 * i);
    hs->count = stage.count;
    hs->threshold = stage.threshold;
    hs->classifier = nextClassifier;
    // Holds until one node of the stage has a usable third rectangle; the stump loop then has to
    // test for it.
    hs->two_rects = 1;
    for (int j = 0; j < stage.count; ++j) {
      const CvHaarClassifier& c = stage.classifier[j];
      const int n = c.count;
      auto* hc = reinterpret_cast<CvHidHaarClassifier*>(base + nextClassifier);
      nextClassifier += 28;
      hc->count = n;
      hc->orig_feature = nodeOff;
      hc->feature = featureOff;
      hc->threshold = thresholdOff;
      hc->left = leftOff;
      hc->right = rightOff;
      hc->alpha = alphaOff;
      if (n != 1) hid->is_stump_based = 0;
      for (int l = 0; l < n; ++l) {
        auto* node = reinterpret_cast<CvHaarFeature*>(base + nodeOff);
        *node = c.haar_feature[l];
        // A third rectangle without weight or area is zeroed in the copy. Its width of 0 makes
        // ScaleHaarFeature clear the scaled one to a null p0, which agrees with two_rects.
        CvHaarRect& third = node->rect[2];
        if (third.weight == 0 || third.r.width == 0 || third.r.height == 0)
          std::memset(&third, 0, sizeof third);
        else
          hs->two_rects = 0;
        auto* hf = reinterpret_cast<CvHidHaarFeature*>(base + featureOff);
        // Placeholders only: the real offsets depend on the image stride and the scale, and
        // ScaleHaarFeatures writes them.
        for (int k = 0; k < 3; ++k) ClearHidRect(hf->rect[k], k);
        std::memcpy(base + thresholdOff, &c.threshold[l], 4);
        std::memcpy(base + leftOff, &c.left[l], 4);
        std::memcpy(base + rightOff, &c.right[l], 4);
        nodeOff += 64;
        featureOff += 60;
        thresholdOff += 4;
        leftOff += 4;
        rightOff += 4;
      }
      // n + 1 alphas per classifier, so in a cascade of stumps the alphas of stump j start 2 * j
      // after the stage's first.
      std::memcpy(base + alphaOff, c.alpha, 4 * (n + 1));
      alphaOff += 4 * (n + 1);
    }
  }

  if (sum) {
    // Cleared so that the test below sees only a failure of this call, not one left from earlier.
    cv1::SetErrStatus(cv1::StsOk);
    cvSetImagesForHaarClassifierCascade(hid, sum, sqsum, tilted, scale);
    if (cv1::GetErrStatus() < 0) CV1_ERROR(cv1::StsBackTrace, kCreate, "Inner function failed.");
  }
}

// All checks come before the first write, so a failure leaves the header with its previous images
// and scale. The header stores the addresses of the image data, not the elements, so the images
// must stay alive for as long as windows are run on them.
bool SetHaarImages(CvHidHaarClassifierCascade* cascade, const CvArr* sum, const CvArr* sqsum, const CvArr* tilted,
                   double scale) {
  if (!cascade) {
    CV1_ERROR(cv1::StsNullPtr, kSetImages, "");
    return false;
  }
  // Catches a buffer that cvCreateHidHaarClassifierCascade1 has not filled.
  if (cascade->headerSize != kHidHeaderSize) {
    CV1_ERROR(cv1::StsNullPtr, kSetImages, "Invalid CvHidHaarClassifierCascade header");
    return false;
  }
  if (!(scale > 0)) {
    CV1_ERROR(cv1::StsOutOfRange, kSetImages, "Scale must be positive");
    return false;
  }
  CvMat sumStub, sqsumStub, tiltedStub;
  CvMat* sumMat = AsMat(sum, &sumStub);
  CvMat* sqsumMat = AsMat(sqsum, &sqsumStub);
  if (!sumMat || !sqsumMat) {
    CV1_ERROR(cv1::StsBackTrace, kSetImages, "Inner function failed.");
    return false;
  }
  if (sumMat->rows != sqsumMat->rows || sumMat->cols != sqsumMat->cols) {
    CV1_ERROR(cv1::StsUnmatchedSizes, kSetImages, "All integral images must have the same size");
    return false;
  }
  const char* formats = "Only (32s, 64f, 32s) combination of (sum,sqsum,tiltedsum) formats is allowed";
  if (CV_MAT_TYPE(sumMat->type) != CV_32SC1 || CV_MAT_TYPE(sqsumMat->type) != CV_64FC1) {
    CV1_ERROR(cv1::StsUnsupportedFormat, kSetImages, formats);
    return false;
  }
  // Corners are 4-byte element indices.
  if (static_cast<long long>(sumMat->rows) * (sumMat->step / 4) > INT_MAX ||
      static_cast<long long>(sqsumMat->rows) * (sqsumMat->step / 8) > INT_MAX) {
    CV1_ERROR(cv1::StsBadSize, kSetImages, "Integral images are too large");
    return false;
  }
  // Without tilted features the tilted descriptor repeats the sum image, so a node flagged as
  // tilted still finds a valid image in the tree loop.
  CvMat* tiltedMat = sumMat;
  if (cascade->has_tilted_features) {
    tiltedMat = AsMat(tilted, &tiltedStub);
    if (!tiltedMat) {
      CV1_ERROR(cv1::StsBackTrace, kSetImages, "Inner function failed.");
      return false;
    }
    if (CV_MAT_TYPE(tiltedMat->type) != CV_32SC1) {
      CV1_ERROR(cv1::StsUnsupportedFormat, kSetImages, formats);
      return false;
    }
    // Feature offsets are computed from the stride of sum alone and used on both images.
    if (tiltedMat->step != sumMat->step) {
      CV1_ERROR(cv1::StsUnmatchedSizes, kSetImages, "Sum and tiltedSum must have the same stride (step, widthStep)");
      return false;
    }
    if (tiltedMat->rows != sumMat->rows || tiltedMat->cols != sumMat->cols) {
      CV1_ERROR(cv1::StsUnmatchedSizes, kSetImages, "All integral images must have the same size");
      return false;
    }
  }
  SetMatDesc(cascade->sum, sumMat);
  SetMatDesc(cascade->sqsum, sqsumMat);
  SetMatDesc(cascade->tilted, tiltedMat);
  cascade->scale = scale;
  const CvSize orig = cascade->orig_window_size;
  cascade->real_window_size = cvSize(cvRound(orig.width * scale), cvRound(orig.height * scale));

  // Strides in elements: sum holds 4-byte integers and sqsum 8-byte doubles. The two can differ,
  // hence separate p and pq corners.
  const int sumStep = sumMat->step / 4;
  const int sqStep = sqsumMat->step / 8;
  // Mean and variance are taken over the window less a border of one scaled pixel. A 20 x 20
  // window at scale 1 gives an 18 x 18 area from (1, 1) and an inverse area of 1/324; with 25
  // elements a row, p0 to p3 are 26, 44, 476 and 494.
  const int vx = cvRound(scale), vy = vx;
  const int vw = cvRound((orig.width - 2) * scale), vh = cvRound((orig.height - 2) * scale);
  const float invArea = 1.0f / static_cast<float>(vw * vh);
  cascade->inv_window_area = invArea;
  cascade->p0 = CornerOffset(vy, vx, sumStep);
  cascade->p1 = CornerOffset(vy, vx + vw, sumStep);
  cascade->p2 = CornerOffset(vy + vh, vx, sumStep);
  cascade->p3 = CornerOffset(vy + vh, vx + vw, sumStep);
  cascade->pq0 = CornerOffset(vy, vx, sqStep);
  cascade->pq1 = CornerOffset(vy, vx + vw, sqStep);
  cascade->pq2 = CornerOffset(vy + vh, vx, sqStep);
  cascade->pq3 = CornerOffset(vy + vh, vx + vw, sqStep);
  return true;
}

// Writes corner offsets relative to the window's origin, and weights that already include the
// inverse window area, so the evaluation needs no division. The source feature is left unchanged.
void ScaleHaarFeature(const CvHaarFeature& f, int sumStep, double invArea, double scale, CvHidHaarFeature& hf) {
  // The corners of a tilted w by h rectangle enclose 2 * w * h, twice the upright area, so its
  // weight is halved.
  const double ratio = invArea * (f.tilted ? 0.5 : 1.0);
  double sum0 = 0;
  long long area0 = 0;
  for (int k = 0; k < 3; ++k) {
    // The first rectangle of width 0 ends the list; it and those after it are cleared so that no
    // offsets from an earlier scale survive.
    if (f.rect[k].r.width == 0) {
      for (int m = k; m < 3; ++m) ClearHidRect(hf.rect[m], m);
      break;
    }
    const CvRect& r = f.rect[k].r;
    const int x = cvRound(r.x * scale), y = cvRound(r.y * scale);
    const int w = cvRound(r.width * scale), h = cvRound(r.height * scale);
    CvHidHaarRect& hr = hf.rect[k];
    if (!f.tilted) {
      hr.p0 = CornerOffset(y, x, sumStep);
      hr.p1 = CornerOffset(y, x + w, sumStep);
      hr.p2 = CornerOffset(y + h, x, sumStep);
      hr.p3 = CornerOffset(y + h, x + w, sumStep);
    } else {
      // Top, left, right and bottom corners, in the order RectSum adds and subtracts them. For x =
      // 5, y = 2, w = 4, h = 3 at scale 1 they are, as (column, row), (5, 2), (2, 5), (9, 6) and
      // (6, 9).
      hr.p0 = CornerOffset(y, x, sumStep);
      hr.p1 = CornerOffset(y + h, x - h, sumStep);
      hr.p2 = CornerOffset(y + w, x + w, sumStep);
      hr.p3 = CornerOffset(y + w + h, x + w - h, sumStep);
    }
    hr.weight = static_cast<float>(f.rect[k].weight * ratio);
    if (k == 0)
      area0 = static_cast<long long>(w) * h;
    else
      sum0 += static_cast<double>(hr.weight) * w * h;
  }
  // The first weight is derived from the others so that the weighted areas cancel and a uniform
  // region scores about 0 in spite of rounding. At scale 1.2, an upright 12 x 6 rectangle becomes
  // 14 x 7 = 98, and a 4 x 6 one of weight 3 becomes 5 x 7 = 35. The first weight is then -105/98
  // times the ratio, not the nominal -1.
  if (area0 != 0) hf.rect[0].weight = static_cast<float>(-sum0 / area0);
}

// Needs a successful SetHaarImages first, as it takes stride, inverse area and scale from the
// header. It starts from the unscaled nodes each time, so repeated calls do not pile up rounding
// errors.
void ScaleHaarFeatures(CvHidHaarClassifierCascade* cascade) {
  const int sumStep = cascade->sum.step / 4;
  CvHidHaarStageClassifier* stages = HidStages(cascade);
  for (int i = 0; i < cascade->count; ++i) {
    auto* classifiers = HidAt<CvHidHaarClassifier>(cascade, stages[i].classifier);
    for (int j = 0; j < stages[i].count; ++j) {
      const CvHidHaarClassifier& c = classifiers[j];
      auto* nodes = HidAt<CvHaarFeature>(cascade, c.orig_feature);
      auto* hidden = HidAt<CvHidHaarFeature>(cascade, c.feature);
      for (int l = 0; l < c.count; ++l)
        ScaleHaarFeature(nodes[l], sumStep, cascade->inv_window_area, cascade->scale, hidden[l]);
    }
  }
}

void cvSetImagesForHaarClassifierCascade(CvHidHaarClassifierCascade* cascade, const CvArr* sum,
                                         const CvArr* sqsum, const CvArr* tilted, double scale) {
  if (SetHaarImages(cascade, sum, sqsum, tilted, scale)) ScaleHaarFeatures(cascade);
}

// Sums one alpha per classifier in each stage and stops at the first stage whose sum is too low.
// Only a positive result is a pass: stage 0 rejects with 0 and stage 1 with -1.
int cvRunHaarClassifierCascade(const CvHidHaarClassifierCascade* cascade, int x, int y, int startStage, int knob) {
  // Factor on the stage thresholds: knob 0 gives 0.99 and knob 10000 gives 1.0. Raising it makes a
  // positive threshold stricter but a negative one looser.
  const double e = (9900 + 100.0 * knob * 0.0001) * 0.0001;
  if (!cascade) {
    CV1_ERROR(cv1::StsNullPtr, kRun, "");
    return -1;
  }
  if (cascade->headerSize != kHidHeaderSize) {
    CV1_ERROR(cv1::StsNullPtr, kRun, "Invalid CvHidHaarClassifierCascade header");
    return -1;
  }
  if (x < 0 || y < 0) return -1;
  // With 25 columns and a window 20 wide, x may be at most 2. A cascade without images has 0
  // columns and rows, so it returns here before any image is read.
  if (x + cascade->real_window_size.width >= cascade->sum.cols - 2 ||
      y + cascade->real_window_size.height >= cascade->sum.rows - 2)
    return -1;

  // Moving each base pointer to the window's origin lets the same stored offsets serve every
  // position.
  const int* sum = static_cast<const int*>(HidMatData(cascade->sum)) + y * (cascade->sum.step / 4) + x;
  const int* tilted = static_cast<const int*>(HidMatData(cascade->tilted)) + y * (cascade->tilted.step / 4) + x;
  const double* sq = static_cast<const double*>(HidMatData(cascade->sqsum)) + y * (cascade->sqsum.step / 8) + x;
  const double inv = cascade->inv_window_area;
  const double mean = static_cast<int>(static_cast<std::uint32_t>(sum[cascade->p0]) -
                                       static_cast<std::uint32_t>(sum[cascade->p1]) -
                                       static_cast<std::uint32_t>(sum[cascade->p2]) +
                                       static_cast<std::uint32_t>(sum[cascade->p3])) *
                      inv;
  // Mean of the squares minus square of the mean. Its root scales the node thresholds, which
  // adapts them to the window's contrast without dividing every feature value.
  const double variance = (sq[cascade->pq0] - sq[cascade->pq1] - sq[cascade->pq2] + sq[cascade->pq3]) * inv -
                          mean * mean;
  // A negative variance (rounding on a flat window) gives NaN, and every "value >= t" test below
  // then fails, sending the window down the below-threshold branches.
  const double norm = std::sqrt(variance);

  // Nothing is left to run, so a window that fits counts as passed.
  if (startStage >= cascade->count) return 1;
  const CvHidHaarStageClassifier* stages = HidStages(cascade);
  const bool anyTilted = cascade->has_tilted_features != 0;
  for (int i = startStage < 0 ? 0 : startStage; i < cascade->count; ++i) {
    const CvHidHaarStageClassifier& stage = stages[i];
    const auto* classifiers = HidAt<const CvHidHaarClassifier>(cascade, stage.classifier);
    double stageSum = 0;
    if (cascade->is_stump_based && stage.count > 0) {
      // The builder lays a stage's stumps out one after another in every shared array, so the
      // stage walks them by index from its first classifier's entries (two alphas a stump).
      const CvHidHaarClassifier& first = classifiers[0];
      const auto* features = HidAt<const CvHidHaarFeature>(cascade, first.feature);
      const auto* origins = HidAt<const CvHaarFeature>(cascade, first.orig_feature);
      const float* thresholds = HidAt<const float>(cascade, first.threshold);
      const float* alphas = HidAt<const float>(cascade, first.alpha);
      const bool third = !stage.two_rects;
      for (int j = 0; j < stage.count; ++j) {
        // Without tilted features the flag test fails first and the node record is not read.
        const int* base = anyTilted && origins[j].tilted ? tilted : sum;
        const double value = FeatureValue(base, features[j], third);
        // An index, not a branch: the outcome is close to random and a branch mispredicts.
        stageSum += alphas[2 * j + (value >= thresholds[j] * norm)];
      }
    } else {
      for (int j = 0; j < stage.count; ++j) {
        const CvHidHaarClassifier& c = classifiers[j];
        const auto* features = HidAt<const CvHidHaarFeature>(cascade, c.feature);
        const auto* origin = HidAt<const CvHaarFeature>(cascade, c.orig_feature);
        const float* thresholds = HidAt<const float>(cascade, c.threshold);
        const int* left = HidAt<const int>(cascade, c.left);
        const int* right = HidAt<const int>(cascade, c.right);
        // Starts at node 0 and follows links: a positive link is the next node, while 0 or a
        // negative one ends the walk at alpha -idx. With right[0] = -2, a value at or above the
        // threshold picks alpha 2. The test comes last because 0 means the root on entry but alpha
        // 0 afterwards. ParseClassifier accepts only forward links, which is what makes the walk
        // end.
        int idx = 0;
        do {
          const double t = thresholds[idx] * norm;
          const double value = FeatureValue(origin[idx].tilted ? tilted : sum, features[idx], true);
          idx = value >= t ? right[idx] : left[idx];
        } while (idx > 0);
        stageSum += HidAt<const float>(cascade, c.alpha)[-idx];
      }
    }
    // With a threshold of 2.0 and knob 0, the sum must reach 1.98 - 0.0001 = 1.9799.
    if (stageSum < e * stage.threshold - 0.0001) return -i;
  }
  return 1;
}

// The parsed cascade is only a step on the way: the buffer holds copies, so it is released at
// once. If loading fails the buffer is not written. Images have to be bound before a run.
void BuildBuiltinCascade(bool frontal, void* buffer) {
  CvHaarClassifierCascade* cascade = cvLoadHaarClassifierCascade(frontal, kDefaultFaceCascade, cvSize(20, 20));
  if (!cascade) return;
  cvCreateHidHaarClassifierCascade1(cascade, nullptr, nullptr, nullptr, 1.0, buffer);
  ReleaseHaarCascade(&cascade);
}

}  // namespace visorel
