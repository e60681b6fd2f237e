/*
 * Checks the window evaluation against a slow second one, Reference, which works from the loaded
 * cascade and the pixels. The usual path is to parse or load a cascade, build its evaluation form
 * in a HidBuffer, make the integral images, attach them at a scale, and run windows. Attaching has
 * to be repeated for another image or scale. Results are compared exactly, so Reference follows
 * the same mix of single and double precision. Tilted features take their sums from a shared
 * pointer, g_tilted, which a test sets first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"

using namespace visorel;
using namespace visorel_test;

namespace {

// Owns the integral images of one picture. They are one row and one column larger than it, so that
// a box touching the top or left edge finds zeros there. The destructor releases them, so a copy
// of this struct would release them twice.
struct Integrals {
  explicit Integrals(const IplImage* img, bool withTilted = false)
      : sum(cvCreateMat(img->height + 1, img->width + 1, CV_32SC1)),
        sqsum(cvCreateMat(img->height + 1, img->width + 1, CV_64FC1)),
        tilted(withTilted ? cvCreateMat(img->height + 1, img->width + 1, CV_32SC1) : nullptr) {
    cvIntegral(img, sum, sqsum, tilted);
  }
  ~Integrals() {
    cvReleaseMat(&sum);
    cvReleaseMat(&sqsum);
    if (tilted) cvReleaseMat(&tilted);
  }
  CvMat *sum, *sqsum, *tilted;
};

// Goes through unsigned char because imageData holds plain char: where that is signed, a pixel of
// 200 would read as -56. Rows are widthStep apart, which may exceed the width.
int Pixel(const IplImage* img, int x, int y) { return static_cast<unsigned char>(img->imageData[y * img->widthStep + x]); }

long long BoxSum(const IplImage* img, int x, int y, int w, int h, bool squared = false) {
  long long s = 0;
  for (int r = y; r < y + h; ++r)
    for (int c = x; c < x + w; ++c) s += squared ? Pixel(img, c, r) * Pixel(img, c, r) : Pixel(img, c, r);
  return s;
}

// The sum over a 45-degree rectangle from the tilted integral's four corners.
const CvMat* g_tilted = nullptr;
// The image argument goes unused; it only keeps the call like BoxSum's. The corners come from
// g_tilted, which must belong to the same picture. For x 8, y 2, width 4, height 4 they are, as
// row and column, (2,8), (6,4), (6,12) and (10,8), so the rectangle reaches height columns to the
// left of x.
long long TiltedSum(const IplImage*, int x, int y, int w, int h) {
  auto at = [](int r, int c) { return static_cast<long long>(CV_MAT_ELEM(*g_tilted, int, r, c)); };
  return at(y, x) - at(y + h, x - h) - at(y + w, x + w) + at(y + w + h, x + w - h);
}

// Straight from the loaded cascade: sums pixel by pixel, no integral images, no evaluation form.
int Reference(const CvHaarClassifierCascade* c, const IplImage* img, int x, int y, double scale, int startStage,
              int knob) {
  // The knob as a factor on stage thresholds: 0 gives 0.99, 10000 gives 1.00, 20000 gives 1.01 and
  // 30000 gives 1.02.
  const double e = (9900 + 100.0 * knob * 0.0001) * 0.0001;
  // Brightness is measured on the window less one unscaled pixel on each side: 18 x 18 from offset
  // 1 at scale 1, and at 1.44 a side of 25.92 rounded to 26, still from offset 1.
  const int vx = cvRound(scale), vw = cvRound((c->orig_window_size.width - 2) * scale),
            vh = cvRound((c->orig_window_size.height - 2) * scale);
  // Kept as float on purpose: in double, a window close to a threshold could fall on the other
  // side of it and the exact comparison would fail.
  const float inv = 1.0f / static_cast<float>(vw * vh);
  const double mean = static_cast<double>(BoxSum(img, x + vx, y + vx, vw, vh)) * static_cast<double>(inv);
  // The standard deviation of the pixels. If the difference is below zero, the root is not a
  // number and each threshold comparison made with it is false, which leads to the left link.
  const double norm = std::sqrt(static_cast<double>(BoxSum(img, x + vx, y + vx, vw, vh, true)) * inv - mean * mean);
  // The value of one node: its weighted rectangle sums at this scale and window.
  auto nodeValue = [&](const CvHaarFeature& f) {
    float weights[3];
    long long sums[3];
    double sum0 = 0;
    int area0 = 0, used = 0;
    // A width of 0 ends the list, so used counts the rectangles before the first cleared one.
    for (int k = 0; k < 3 && f.rect[k].r.width != 0; ++k, ++used) {
      const CvRect& r = f.rect[k].r;
      int rx = cvRound(r.x * scale), ry = cvRound(r.y * scale), rw = cvRound(r.width * scale),
          rh = cvRound(r.height * scale);
      // A tilted rectangle covers twice width times height pixels, hence the half.
      weights[k] = static_cast<float>(f.rect[k].weight * (inv * (f.tilted ? 0.5 : 1.0)));
      sums[k] = f.tilted ? TiltedSum(img, x + rx, y + ry, rw, rh) : BoxSum(img, x + rx, y + ry, rw, rh);
      if (k == 0)
        area0 = rw * rh;
      else
        sum0 += static_cast<double>(weights[k]) * rw * rh;
    }
    // Replaces the first weight so that an evenly lit window gives 0 even after each side was
    // rounded. Take 4 x 4 with a 2 x 4 part of weight 2 at scale 1.2: the areas become 25 and 10,
    // so the first weight is -20/25 = -0.8 times inv instead of -1.
    weights[0] = static_cast<float>(-sum0 / area0);
    double v = 0;
    // An int times a float is a single-precision product; only the adding up is in double.
    for (int k = 0; k < used; ++k) v += static_cast<int>(sums[k]) * weights[k];
    return v;
  };
  for (int i = startStage; i < c->count; ++i) {
    const CvHaarStageClassifier& s = c->stage_classifier[i];
    double stageSum = 0;
    for (int j = 0; j < s.count; ++j) {
      const CvHaarClassifier& cl = s.classifier[j];
      int idx = 0;
      // Runs at least once because the root is node 0, while a link of 0 means alpha 0. A link of
      // 1 or more goes on to that node, and -2 ends at alpha 2.
      do {
        idx = nodeValue(cl.haar_feature[idx]) >= cl.threshold[idx] * norm ? cl.right[idx] : cl.left[idx];
      } while (idx > 0);
      stageSum += cl.alpha[-idx];
    }
    // The 0.0001 lets a sum exactly at the threshold pass despite rounding. Rejection gives the
    // negated stage index, so 0 means stage 0 and -3 stage 3.
    if (stageSum < e * s.threshold - 0.0001) return -i;
  }
  return 1;
}

}  // namespace

TEST(WindowTest, MatchesADirectEvaluationOfTheLoadedCascade) {
  for (bool frontal : {true, false}) {
    LoadedCascade loaded = LoadBuiltin(frontal);
    HidBuffer hid(loaded.get());
    for (unsigned seed = 1; seed <= 3; ++seed) {
      Image img = RandomGrey(64, 56, seed);
      Integrals in(img.get());
      for (double scale : {1.0, 1.44}) {
        cvSetImagesForHaarClassifierCascade(hid.get(), in.sum, in.sqsum, nullptr, scale);
        int deep = 0;
        const int real = cvRound(20 * scale);
        // The integral images are 65 x 57, and the strict limit two short of that keeps to windows
        // that fit. One that did not fit would give -1, the same value as a rejection at stage 1.
        for (int y = 0; y + real < 57 - 2; y += 3)
          for (int x = 0; x + real < 65 - 2; x += 3)
            for (int knob : {10000, 0, 30000}) {
              int got = cvRunHaarClassifierCascade(hid.get(), x, y, 0, knob);
              ASSERT_EQ(got, Reference(loaded.get(), img.get(), x, y, scale, 0, knob))
                  << frontal << " seed " << seed << " scale " << scale << " at " << x << "," << y << " knob " << knob;
              if (got != 0) ++deep;
            }
        // Some windows must get past stage 0, or the comparison would show little.
        EXPECT_GT(deep, 0);
        // Starting at a later stage skips the earlier ones.
        EXPECT_EQ(cvRunHaarClassifierCascade(hid.get(), 3, 3, 2, 10000),
                  Reference(loaded.get(), img.get(), 3, 3, scale, 2, 10000));
      }
    }
  }
}

TEST(WindowTest, TreesThreeRectanglesAndTiltedFeaturesMatchTheReference) {
  // Two-node trees, a third rectangle, a tilted feature: the paths the built-in tables do not use.
  LoadedCascade loaded = Parse({
      "2\n"
      "2 2 2 2 8 8 0 -1 4 2 4 8 0 2 haar_x2 0.01 1 -1\n"
      "  3 2 2 8 8 0 -1 2 2 4 4 0 2 6 6 4 4 0 2 haar_x2_y2 -0.01 0 -2\n"
      "  0.3 -0.2 0.9\n"
      "1 2 8 2 4 4 0 -1 8 4 2 2 0 4 tilted_x2 0.002 0 -1 -0.5 0.7\n"
      "0.1\n",
      "1\n1 2 0 0 10 10 0 -1 5 0 5 10 0 2 haar_x2 0.0 0 -1 0.2 0.8\n0.5\n"});
  ASSERT_TRUE(loaded);
  HidBuffer hid(loaded.get());
  // The first classifier has two nodes, which is enough to rule out the single-node form. Below
  // 0.01 its root goes on to node 1, which ends at 0.3 or 0.9; otherwise the root ends at -0.2.
  EXPECT_EQ(hid.get()->is_stump_based, 0);
  EXPECT_EQ(hid.get()->has_tilted_features, 1);
  for (unsigned seed = 7; seed <= 9; ++seed) {
    Image img = RandomGrey(40, 40, seed);
    Integrals in(img.get(), true);
    // Must be set before Reference runs and again for each picture, since the former matrices are
    // released at the end of each round.
    g_tilted = in.tilted;
    for (double scale : {1.0, 1.2}) {
      cvSetImagesForHaarClassifierCascade(hid.get(), in.sum, in.sqsum, in.tilted, scale);
      const int real = cvRound(20 * scale);
      for (int y = 0; y + real < 41 - 2; y += 2)
        for (int x = 0; x + real < 41 - 2; x += 2)
          ASSERT_EQ(cvRunHaarClassifierCascade(hid.get(), x, y, 0, 10000),
                    Reference(loaded.get(), img.get(), x, y, scale, 0, 10000))
              << seed << " " << scale << " " << x << "," << y;
    }
  }
}

TEST(WindowTest, KnobScalesTheStageThreshold) {
  // One stump whose alphas are equal: the stage sum is 0.5 whatever the window holds.
  struct Case {
    const char* threshold;
    int knob;
    int result;
  };
  const Case cases[] = {
      {"0.5", 10000, 1},     // exactly at the threshold passes
      {"0.505", 10000, 0},   // above it is rejected at stage 0
      {"0.505", 0, 1},       // knob 0 scales the threshold by 0.99
      {"0.51", 0, 0},
      {"0.4999", 20000, 0},  // a larger knob makes a positive threshold harder
  };
  // With the sum at 0.5, the threshold 0.505 at knob 0 becomes 0.49995, less 0.0001, and passes;
  // 0.51 becomes 0.5049 and does not. At knob 20000, 0.4999 grows to about 0.5049 and rejects as
  // well.
  for (const Case& c : cases) {
    LoadedCascade loaded = Parse({std::string("1 1 2 0 0 4 4 0 -1 2 0 2 4 0 2 haar_x2 0.0 0 -1 0.5 0.5 ") + c.threshold});
    HidBuffer hid(loaded.get());
    Image img = RandomGrey(30, 30, 3);
    Integrals in(img.get());
    cvSetImagesForHaarClassifierCascade(hid.get(), in.sum, in.sqsum, nullptr, 1.0);
    EXPECT_EQ(cvRunHaarClassifierCascade(hid.get(), 1, 1, 0, c.knob), c.result) << c.threshold << " " << c.knob;
  }
  // Negative thresholds, as in the profile cascade: a larger knob makes them easier.
  LoadedCascade loaded = Parse({"1 1 2 0 0 4 4 0 -1 2 0 2 4 0 2 haar_x2 0.0 0 -1 -1.0 -1.0 -0.995"});
  HidBuffer hid(loaded.get());
  Image img = RandomGrey(30, 30, 3);
  Integrals in(img.get());
  cvSetImagesForHaarClassifierCascade(hid.get(), in.sum, in.sqsum, nullptr, 1.0);
  // The stage sum is -1.0. Knob 10000 asks for at least -0.9951 and rejects it; knob 20000 lowers
  // that to about -1.00505, and it passes.
  EXPECT_EQ(cvRunHaarClassifierCascade(hid.get(), 1, 1, 0, 10000), 0);
  EXPECT_EQ(cvRunHaarClassifierCascade(hid.get(), 1, 1, 0, 20000), 1);
}

TEST(WindowTest, WindowsThatDoNotFitAndBadCascades) {
  // Equal alphas: every window that fits passes, so -1 can only mean "does not fit".
  LoadedCascade loaded = Parse({"1 1 2 0 0 4 4 0 -1 2 0 2 4 0 2 haar_x2 0.0 0 -1 0.5 0.5 0.5"});
  HidBuffer hid(loaded.get());
  EXPECT_EQ(cvRunHaarClassifierCascade(hid.get(), 0, 0, 0, 10000), -1);  // no images attached
  Image img = RandomGrey(40, 30, 5);
  Integrals in(img.get());  // 41 x 31
  cvSetImagesForHaarClassifierCascade(hid.get(), in.sum, in.sqsum, nullptr, 1.0);
  EXPECT_EQ(cvRunHaarClassifierCascade(hid.get(), 18, 8, 0, 10000), 1);  // 18 + 20 < 39, 8 + 20 < 29
  EXPECT_EQ(cvRunHaarClassifierCascade(hid.get(), 19, 0, 0, 10000), -1);  // touches the last two columns
  EXPECT_EQ(cvRunHaarClassifierCascade(hid.get(), 0, 9, 0, 10000), -1);   // touches the last two rows
  EXPECT_EQ(cvRunHaarClassifierCascade(hid.get(), -1, 0, 0, 10000), -1);
  EXPECT_EQ(cvRunHaarClassifierCascade(hid.get(), 0, 0, 1, 10000), 1);  // no stage left to run
  cv1::SetErrStatus(0);
  // The return value is -1 here as for a window that does not fit; the status is what tells the
  // two apart.
  EXPECT_EQ(cvRunHaarClassifierCascade(nullptr, 0, 0, 0, 10000), -1);
  EXPECT_EQ(cv1::GetErrStatus(), -27);
  // Done last, because it spoils the header that the calls above depend on.
  hid.get()->headerSize = 12;
  EXPECT_EQ(cvRunHaarClassifierCascade(hid.get(), 0, 0, 0, 10000), -1);
  EXPECT_EQ(cv1::LastError().message, "Invalid CvHidHaarClassifierCascade header");
}

TEST(WindowTest, NegativeVarianceTakesTheBelowThresholdBranches) {
  // Alpha 1 below the threshold, 0 above; the stage passes only down the below-threshold branch.
  LoadedCascade loaded = Parse({"1 1 2 0 0 4 4 0 -1 2 0 2 4 0 2 haar_x2 -1000 0 -1 1.0 0.0 1.0"});
  HidBuffer hid(loaded.get());
  CvMat* sum = cvCreateMat(31, 31, CV_32SC1);
  CvMat* sqsum = cvCreateMat(31, 31, CV_64FC1);
  cvSetZero(sum);
  cvSetZero(sqsum);
  // Stands for pixels of 100 throughout, while the squares stay 0, so the variance comes to 0 -
  // 100 * 100 = -10000. The two rectangles cancel to 0, and with any ordinary deviation 0 would
  // lie at or above the negative threshold, giving alpha 0 and a rejection. A result of 1
  // therefore shows that the left link was taken.
  for (int r = 0; r < 31; ++r)
    for (int c = 0; c < 31; ++c) CV_MAT_ELEM(*sum, int, r, c) = 100 * r * c;  // bright window, no squares
  cvSetImagesForHaarClassifierCascade(hid.get(), sum, sqsum, nullptr, 1.0);
  EXPECT_EQ(cvRunHaarClassifierCascade(hid.get(), 2, 2, 0, 10000), 1);
  cvReleaseMat(&sum);
  cvReleaseMat(&sqsum);
}

TEST(WindowTest, AttachRefusesMismatchedImages) {
  LoadedCascade loaded = LoadBuiltin(true);
  HidBuffer hid(loaded.get());
  CvMat* sum = cvCreateMat(31, 31, CV_32SC1);
  CvMat* sqsum = cvCreateMat(31, 31, CV_64FC1);
  CvMat* small = cvCreateMat(30, 31, CV_64FC1);
  CvMat* wrong = cvCreateMat(31, 31, CV_32FC1);
  struct Case {
    CvMat *s, *q;
    double scale;
    int status;
    const char* message;
  };
  // Each row departs from a valid call in one argument: a matrix one row short, a float sum image,
  // no squares, a negative scale.
  const Case cases[] = {
      {sum, small, 1.0, -209, "All integral images must have the same size"},
      {wrong, sqsum, 1.0, -210, "Only (32s, 64f, 32s) combination of (sum,sqsum,tiltedsum) formats is allowed"},
      {sum, nullptr, 1.0, -1, "Inner function failed."},
      {sum, sqsum, -1.0, -211, "Scale must be positive"},
  };
  for (const Case& c : cases) {
    cv1::SetErrStatus(0);
    cvSetImagesForHaarClassifierCascade(hid.get(), c.s, c.q, nullptr, c.scale);
    EXPECT_EQ(cv1::GetErrStatus(), c.status) << c.message;
    EXPECT_EQ(cv1::LastError().message, c.message);
  }
  // The loop variable is a copy, so the four named pointers are not cleared and must not be used
  // after this.
  for (CvMat* m : {sum, sqsum, small, wrong}) cvReleaseMat(&m);
}
