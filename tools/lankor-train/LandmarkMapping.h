// Training-time geometry: the 103-point layout of the landmark library made from 68-point
// annotations, and the left-right permutation used for mirrored training samples.
#pragma once
#include <array>
#include <vector>

namespace lankor_train {

struct Pt {
  double x = 0, y = 0;
};

constexpr int kAnnotatedCount = 68;
constexpr int kLayoutCount = 103;
using Annotation = std::array<Pt, kAnnotatedCount>;
using Layout = std::array<Pt, kLayoutCount>;

// Inter-ocular distance: between the centroids of the two eyelid loops.
double InterOcular(const Annotation& a);
// `eyeOffset` (in inter-ocular units) is added to both eye centres (points 96, 97), so that a
// detector whose windows sit off the eyelid centroid and the shape model agree.
Layout MapToLayout(const Annotation& a, Pt eyeOffset = {});
// mirror[i] is the point that i becomes when the image is flipped left to right.
const std::array<int, kLayoutCount>& MirrorPermutation();
// Flips a layout about x = (width - 1) / 2 and renumbers it.
Layout MirrorLayout(const Layout& l, int width);

// The groups the 103 points fall in, as the model's trainer weighs them and lankor-eval reports them.
enum class PointGroup { Outline, Brows, Eyes, Nose, OuterLip, InnerLip };
constexpr int kPointGroupCount = 6;
PointGroup GroupOfPoint(int i);

// Evenly spaced points (by arc length) along an open polyline, both ends included.
std::vector<Pt> ResampleByArcLength(const std::vector<Pt>& polyline, int count);

}  // namespace lankor_train
