/*
 * Translates a slider and its position into the list of warp strokes that produce the change, and
 * holds the sliders' ranges, brush radii and grouping. SliderStrokes clamps the position, picks
 * anchor points from the landmarks or the control points, and offsets them by multiples of the
 * position. The sign of the position therefore sets a stroke's direction and its size the length;
 * at 0 each stroke starts and ends on the same point. Nothing is kept between calls, so the same
 * arguments give the same list.
 */
#include "kalyra/effects/ReshapeStrokes.h"

#include <algorithm>

namespace reshape {
namespace {

// Indexed by slider. Equal groups must stay next to each other, because the layout opens a new
// group wherever two neighbouring rows differ. An entry forgotten when kSliderCount grows would be
// zero and fall into group 0.
constexpr int kGroupOf[kSliderCount] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8};
constexpr int kNoseSides = 11;

// Point i of a group of the landmarks or of the control points.
POINT Landmark(const LandmarkSet& set, LandmarkGroup g, int i) {
  // The index counts from the group's first landmark and is not checked here, so it must lie
  // inside the group.
  return set[static_cast<size_t>(GetLandmarkGroupInfo(g).landmarkFirst + i)];
}
POINT Control(const ControlPointSet& set, LandmarkGroup g, int i) {
  return set[static_cast<size_t>(GetLandmarkGroupInfo(g).controlFirst + i)];
}

int Mid(int a, int b) { return (a + b) / 2; }  // truncates toward zero

class Strokes {
 public:
  // Content dragged from `from` to `to`.
  void Add(POINT from, POINT to) { list_.push_back({from.x, from.y, to.x, to.y}); }
  // Moves the list out, so call it once, after the last Add.
  std::vector<WarpStrokeArgs> Take() { return std::move(list_); }

 private:
  std::vector<WarpStrokeArgs> list_;
};

POINT Offset(POINT p, int dx, int dy) { return {p.x + dx, p.y + dy}; }

}  // namespace

// The nose sides slider works in one direction only, 0 to 5; the others run from -5 to 5.
int SliderMinimum(int slider) { return slider == kNoseSides ? 0 : -5; }
int SliderMaximum(int) { return 5; }
int SliderRadius(int slider) { return slider == 0 || slider == 4 ? 15 : 35; }

// An index out of range gives -1, which matches no group.
int SliderGroup(int slider) { return slider >= 0 && slider < kSliderCount ? kGroupOf[slider] : -1; }

// Sliders come in ascending order, so front() is the group's top row; an unknown group gives an
// empty list.
std::vector<int> GroupSliders(int group) {
  std::vector<int> sliders;
  for (int k = 0; k < kSliderCount; ++k)
    if (kGroupOf[k] == group) sliders.push_back(k);
  return sliders;
}

std::vector<WarpStrokeArgs> SliderStrokes(int slider, int position, const LandmarkSet& landmarks,
                                          const ControlPointSet& controlPoints) {
  using G = LandmarkGroup;
  const int p = std::clamp(position, SliderMinimum(slider), SliderMaximum(slider));
  auto face = [&](int i) { return Landmark(landmarks, G::Face, i); };
  auto nose = [&](int i) { return Landmark(landmarks, G::Nose, i); };
  auto mouth = [&](int i) { return Control(controlPoints, G::Mouth, i); };
  Strokes s;
  switch (slider) {
    case 0:    // eye width
    case 1: {  // eye height
      const POINT l0 = Control(controlPoints, G::LeftEye, 0), l4 = Control(controlPoints, G::LeftEye, 4);
      const POINT r0 = Control(controlPoints, G::RightEye, 0), r4 = Control(controlPoints, G::RightEye, 4);
      const int dx = slider == 0 ? 4 * p : 0, dy = slider == 1 ? 4 * p : 0;
      // The centre takes its x halfway between points 0 and 4 but its y from one point alone. With
      // l0 (100,200) and l4 (140,206) it is (120,200); width at 3 then drags from there to x 132
      // and to x 108, while -3 drags from 108 and 132 back to 120.
      for (const POINT c : {POINT{Mid(l0.x, l4.x), l0.y}, POINT{Mid(r0.x, r4.x), r4.y}}) {
        // Positive spreads the content away from the eye's centre, negative gathers it in.
        if (p > 0) {
          s.Add(c, Offset(c, dx, dy));
          s.Add(c, Offset(c, -dx, -dy));
        } else {
          s.Add(Offset(c, dx, dy), c);
          s.Add(Offset(c, -dx, -dy), c);
        }
      }
      break;
    }
    case 2:  // nose width
      s.Add(Offset(nose(4), 5 * p, 0), nose(4));
      s.Add(Offset(nose(8), -5 * p, 0), nose(8));
      break;
    case 3:  // nose length
      for (int i : {5, 6, 7}) s.Add(Offset(nose(i), 0, -3 * p), nose(i));
      break;
    case 4:  // brows
      for (const G g : {G::LeftBrow, G::RightBrow}) {
        const POINT b0 = Landmark(landmarks, g, 0), b4 = Landmark(landmarks, g, 4);
        // Both strokes of a brow share the mean height of its two ends, so they run level even on
        // a slanted brow.
        const int y = Mid(b4.y, b0.y);
        s.Add({b4.x + 5 * p, y}, {b4.x, y});
        s.Add({b0.x - 5 * p, y}, {b0.x, y});
      }
      break;
    case 5:  // mouth width
      s.Add(Offset(mouth(0), 5 * p, 0), mouth(0));
      s.Add(Offset(mouth(4), -5 * p, 0), mouth(4));
      break;
    case 6: {  // lips
      // The upper anchor takes its x from between points 1 and 3, its y from point 1 only.
      const POINT t{Mid(mouth(1).x, mouth(3).x), mouth(1).y}, b = mouth(6);
      if (p > 0) {
        s.Add(t, Offset(t, 0, 5 * p));
        s.Add(b, Offset(b, 0, -5 * p));
      } else {
        s.Add(Offset(t, 0, 5 * p), t);
        s.Add(Offset(b, 0, -5 * p), b);
      }
      break;
    }
    case 7:  // cheeks
      // The strokes are centred on the landmark, so their length is 8p: at 5 they run from 20 px
      // on one side to 20 px on the other. The second set mirrors the first.
      for (int i : {3, 5, 7}) s.Add(Offset(face(i), 4 * p, 0), Offset(face(i), -4 * p, 0));
      for (int i : {16, 18, 20}) s.Add(Offset(face(i), -4 * p, 0), Offset(face(i), 4 * p, 0));
      break;
    case 8:  // chin
      for (int i : {12, 10, 8, 16, 14}) s.Add(Offset(face(i), 0, -4 * p), Offset(face(i), 0, 4 * p));
      break;
    case 9: {  // forehead
      // Two midpoints fill the gaps between the three landmarks, giving five strokes of length
      // 10p.
      const POINT q[] = {face(25), face(26), face(27), {Mid(face(27).x, face(26).x), Mid(face(27).y, face(26).y)},
                         {Mid(face(25).x, face(26).x), Mid(face(25).y, face(26).y)}};
      for (const POINT& f : q) s.Add(Offset(f, 0, 5 * p), Offset(f, 0, -5 * p));
      break;
    }
    case 10:  // the line 25 px below the jaw
      // At 5 the stroke runs from 45 to 5 px below the landmark, at -5 from 5 to 45, so it stays
      // below the landmark over the whole range.
      for (int i : {12, 10, 8, 16, 14}) s.Add(Offset(face(i), 0, 25 + 4 * p), Offset(face(i), 0, 25 - 4 * p));
      break;
    case kNoseSides:
      // Each pair starts 2p outside its points, so position 0 moves nothing.
      for (const auto& [l, r] : {std::pair{0, 12}, std::pair{1, 11}, std::pair{3, 9}}) {
        // At 5 this runs from 10 px left of the point to 15 px right of it, 25 px in all; the
        // partner point gets the mirror image.
        s.Add(Offset(nose(l), -2 * p, 0), Offset(nose(l), 3 * p, 0));
        s.Add(Offset(nose(r), 2 * p, 0), Offset(nose(r), -3 * p, 0));
      }
      break;
    case 12:  // mouth corners
      s.Add(Offset(mouth(0), 0, -5 * p), mouth(0));
      s.Add(Offset(mouth(4), 0, -5 * p), mouth(4));
      break;
    default: break;
  }
  // A slider without a case reaches this with an empty list, so nothing is warped.
  return s.Take();
}

}  // namespace reshape
