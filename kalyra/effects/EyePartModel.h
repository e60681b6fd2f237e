// The arithmetic of the eye makeup refinement dialog, apart from its window: the strength of the
// four-layer eyeliner and lash styles, the zoom track, the eye boxes, the lid part curves and
// which part a photo pixel belongs to.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace eyepart {

struct Pt {
  int x = 0;
  int y = 0;
  bool operator==(const Pt&) const = default;
};

// Strength slider 0..100: how many style layers are drawn and the alpha percent of the last.
struct StyleStrength {
  int layerCount = 1;
  int lastAlphaPercent = 100;
};
StyleStrength StrengthFromSlider(int position);

constexpr int kZoomMin = 20;
constexpr int kZoomMax = 200;
int ZoomOut(int zoom);
int ZoomIn(int zoom);

// The zoom track, left L and width W; its centre stands for 100 %.
struct ZoomTrack {
  int left = 384;
  int width = 176;
  int Centre() const { return left + width / 2; }
};
int ThumbCentreForZoom(const ZoomTrack& track, int zoom);
// The zoom a thumb released with its centre at t gives (zoom unchanged at the centre).
int ZoomFromThumb(const ZoomTrack& track, int thumbCentre, int zoom);
// The thumb's centre kept on the track while it is dragged.
int ClampThumbCentre(const ZoomTrack& track, int thumbCentre);

// Reference points of one eye: corners K1 and K2, lower-lid middle L, upper-lid middle U and
// the brow point B above it.
struct EyeRefs {
  Pt k1, l, k2, u, b;
};

struct EyeBox {
  double u = 1.0;
  double v = 1.0;
  Pt origin;
};
// A 36 x 16 eye in template pixels; the template's eye sits further in for the second eye.
EyeBox ComputeEyeBox(const EyeRefs& eye, bool secondEye);

struct PartCurves {
  std::array<Pt, 8> a;
  std::array<Pt, 8> b;
  std::array<Pt, 5> c;
};
PartCurves BuildPartCurves(const EyeRefs& eye, bool secondEye);

// The part image's place: twice the bounding box of the 21 points, centred on it.
struct PartFrame {
  Pt origin;
  int width = 0;
  int height = 0;
};
PartFrame PartImageFrame(const PartCurves& curves);

// The closed cardinal spline through the points (tension 0.5), as a polygon.
std::vector<std::array<double, 2>> ClosedSplinePolygon(const Pt* points, int count);

// 0, 1 or 2 for parts A, B and C at photo point (x, y), the earlier part winning where they
// overlap; C only with three parts; -1 outside them all.
int PartAt(const PartCurves& curves, bool threeParts, double x, double y);

// ARGB pixels of the part image, before blurring: opaque part colours, transparent elsewhere.
std::vector<std::uint32_t> PaintPartImage(const PartCurves& curves, const PartFrame& frame, bool threeParts,
                                          const std::array<std::uint32_t, 3>& colours);

// The twelve swatches (0xRRGGBB) of eye shadow, of eyeliner and eyelashes, and of brows.
const std::array<std::uint32_t, 12>& SwatchTable(int category);

// The painting colours: one record for eye shadow, one shared by eyeliner and eyelashes, one for
// brows; the selected swatch, or none after a custom colour.
class ColourRecords {
 public:
  ColourRecords();
  void ChooseSwatch(int category, int swatch);
  void ChooseCustom(int category, std::uint32_t argb);
  std::uint32_t Record(int category) const { return records_[Slot(category)]; }
  int SelectedSwatch() const { return selected_; }
  // What the custom swatch shows: the selected swatch's colour, else the category's record.
  std::uint32_t CustomSwatchColour(int category) const;

 private:
  static int Slot(int category) { return category <= 0 ? 0 : category <= 2 ? 1 : 2; }
  std::array<std::uint32_t, 3> records_{};
  int selected_ = -1;
};

// The two warp strokes of one brow point pair at its middle m for thickness c (-5..5).
struct BrowStroke {
  Pt from, to;
};
std::array<BrowStroke, 2> BrowStrokes(Pt m, int thickness);

}  // namespace eyepart
