// Cutting training windows and portraits out of source images, and running the library's own scan
// code on them, so that training sees exactly what the location computes.
#pragma once
#include <opencv2/core.hpp>
#include <functional>
#include <random>

#include "lankor/modelio/ModelWriter.h"
#include "lankor/src/engine/HaarScan.h"
#include "tools/lankor-train/FaceSet.h"

namespace lankor_train {

// A w x h window of `size` source pixels across, centred on `centre`, turned by `angle` degrees;
// mirrored left to right when asked.
cv::Mat CutWindow(const cv::Mat& grey, Pt centre, double size, int w, int h, double angle = 0.0, bool mirror = false);
cv::Mat MakePortrait(const cv::Mat& grey, const cv::Mat& affine);

// How photos reach the library, for the jittered training copies of a portrait (face box 200
// pixels wide): a face cropped small out of a group photo and enlarged (shrunk 2-4 times and
// back), blur of sigma 0.5-1.5, JPEG at quality 30-90, gamma, contrast and brightness (all a colour
// cast leaves in the grey image the location reads), and noise. Each step is taken by a share of
// the copies.
struct PhotoDegradation {
  double shrinkShare = 0.4, blurShare = 0.4, jpegShare = 0.5, noiseShare = 0.3;
};
void Degrade(cv::Mat& grey, std::mt19937& rng, const PhotoDegradation& d = {});

// The head a face is turned as. The default, which the training copies take, is the cylinder
// through the temples with the nose standing 0.4 eye distances out of it.
struct HeadShape {
  double farRadius = 1.0;   // the far side's outline turns on a cylinder this many times as wide
  double noseHeight = 0.4;  // the nose tip's height over the cylinder, in eye distances
  double lowerFace = 0.0;   // how much further out the mouth and chin stand, in eye distances
};
// Fitted to how the outline, mouth and chin of the annotated photos move with their own head's turn.
inline constexpr HeadShape kRealHead{1.1, 0.5, 0.1};
// The turns of kRealHead that move the photos' nose tips as far aside on average (0.138 and 0.240
// eye distances) as the cylinder does at 15 and 25 degrees, which is where a real nose half an eye
// distance out lies at 15 and 25 degrees; kRealHead's taller nose would go further at those angles.
inline constexpr double kRealHeadTurn15 = 12.8, kRealHeadTurn25 = 21.6;

// A head turned out of the picture's plane, as a vertical cylinder through the temples (outline
// points 0 and 24, upright along the eye line) with the nose standing out of it, turned about its
// axis by `degrees` (positive: the face turns towards the image's right). The picture and the
// points move with the surface; what the turn carries round the far side lands on the
// silhouette, where an annotator puts the far outline, and the side of the head beyond the near
// temple comes into view. The picture then moves across so that the eyes' midpoint stays in
// place, as a face box found on the turned face's inner features would keep it.
// A `head` with a wider far side keeps the far outline further out, as the cheek's visible edge
// of a real head stays; one with a lower face carries the mouth and chin further round with the nose.
// With `area` given, only the pixels inside it are turned; the rest of `out` is `grey` as it was.
// An empty `grey` turns the points alone.
void TurnFace(const cv::Mat& grey, const Layout& shape, double degrees, cv::Mat& out, Layout& outShape,
              cv::Rect area = {}, const HeadShape& head = {});
Layout TurnedLayout(const Layout& shape, double degrees, const HeadShape& head = {});
// Where a point `u` from the cylinder's axis (radius `r`), standing `depth` out of its surface,
// lands after a turn of `radians`; and which source offset a pixel at `u` after the turn shows,
// `depth` giving the surface's height over the cylinder at each source offset and `radius`, when
// given, the cylinder's radius there (never below `r`, widening towards the far side only).
double TurnedOffset(double u, double r, double radians, double depth = 0.0);
double SourceOffsetOfTurned(double u, double r, double radians, const std::function<double(double)>& depth = {},
                            const std::function<double(double)>& radius = {});

Pt EyelidCentroid(const Annotation& a, bool left);
// The point a detector of `section` (0 eye, 1 nose tip, 2 mouth corner) is trained on, on the
// image's left side or its right (which the detector sees mirrored); and that point's number in
// the 103-point layout, which the turned training copies move.
Pt DetectorTarget(const Annotation& a, int section, bool right);
int DetectorTargetPoint(int section, bool right);
Pt Mirror(Pt p, int width);

// One of a section's two run-time search boxes in a portrait (face box 200 pixels wide), at one
// scan scale, scaled so that a scan window is the base window; the right-side slot's mirrored, as
// its detector sees it. Windows centred nearer the target (tx, ty) than `radius` are not negatives.
struct SearchRegion {
  cv::Mat pixels;
  double tx = 0, ty = 0, radius = 0;
};
// The regions of both slots of `section` at every scale the scan takes; targets[0] is the
// image-left point, targets[1] the right; `piod` the portrait's eye distance. Boxes reaching past
// the portrait are left out.
std::vector<SearchRegion> SearchRegions(const cv::Mat& portrait, const Pt targets[2], double piod, int section,
                                        int windowWidth, int windowHeight, double referenceDistance);
// The portrait with the face (`layout`) turned out of the picture by `degrees` inside the section's
// search boxes only, and where the two targets went with it.
cv::Mat TurnedSearchPortrait(const cv::Mat& portrait, const Layout& layout, double degrees, int section,
                             int windowWidth, int windowHeight, double referenceDistance, const Pt targets[2],
                             Pt moved[2], const HeadShape& head = {});

lankor::SectionModel ToSection(const lankor::DetectorBlockData& block);

// Stage sums of a window the size of the base window (scale 0); false when the window is too flat
// for the scan to look at.
struct WindowSums {
  lankor::IntegralImages ii;
  double variance = 0.0;
  bool Prepare(const cv::Mat& window);
  double Stage(const lankor::SectionModel& s, int stage) const {
    return lankor::StageSum(ii, s, 0, stage, 0, 0, variance);
  }
};

}  // namespace lankor_train
