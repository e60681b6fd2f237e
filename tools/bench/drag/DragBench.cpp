// What one pointer move costs while a handle is held: the drag step over a 900 x 1200 photo's
// face model, the edit overlay rebuilt whole and a 1920 x 1080 client repainted (photo, makeup
// overlay, edit overlay, palette button); and one dab of a 60-pixel brush during a stroke.
// Each runs repeatedly on one core and is reported by its median. Target: the move under 16 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/imaging/BrushStroke.h"
#include "kalyra/app/EditDrag.h"
#include "kalyra/app/EditOverlay.h"
#include "kalyra/app/ViewPainting.h"
#include "kalyra/app/ViewZoom.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/bench/imaging/MedianReporter.h"
#include "tools/common/ToolImages.h"

namespace {

// Measures interactive editing without a window: a bitmap stands in for the client area, and
// PaintingActions supplies the callbacks through which the drag code asks for drawing. The drag
// benchmark sets up one face and one zoom, then feeds a new pointer position to EditDrag on every
// pass. The brush benchmark goes through the paint core's global state instead, which has to be
// created, given a brush and begun on a photo before any motion. PrintTargets then picks both
// medians out by benchmark name.
constexpr int kW = 900, kH = 1200;
using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

// Spaces n points at equal angles from the rightmost one, going clockwise on screen since y grows
// downwards. Oval(350, 500, 50, 20, 8) starts (400, 500), (385, 514), (350, 520). An n of 0 gives
// an empty list.
std::vector<POINT> Oval(int cx, int cy, int rx, int ry, int n) {
  std::vector<POINT> out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    out.push_back({cx + static_cast<LONG>(std::lround(rx * std::cos(a))), cy + static_cast<LONG>(std::lround(ry * std::sin(a)))});
  }
  return out;
}

// The view's share: the overlay rebuilt and the client painted, as the view does per move.
struct PaintingActions : DragActions {
  EditOverlayInput overlayInput;
  ViewPicture picture;
  BitmapPtr editOverlay;
  // Borrowed, not owned; it must be set before the first Repaint.
  Gdiplus::Bitmap* buffer = nullptr;
  void RedrawOverlay() override {
    // reset deletes the previous overlay, which picture still points to until the next line. The
    // two lines belong together, or a repaint would read a freed bitmap.
    editOverlay.reset(DrawEditOverlay(overlayInput, kW, kH));
    picture.editOverlay = editOverlay.get();
  }
  void Repaint() override { PaintViewPicture(buffer, picture); }
  // From here on the actions do nothing, so a request for them during the drag adds no rendering
  // work to the measured move.
  void ConfineToPhoto() override {}
  void ConfineToWindow() override {}
  void FreeCursor() override {}
  void SetCursorSizeAll() override {}
  void SetCursorHand() override {}
  void SetCursorArrow() override {}
  void SetCursorPlacePoint() override {}
  void HideColorBar() override {}
  void DrawSplit(int) override {}
  void PanBy(POINT, POINT) override {}
  void StrokeDab(POINT) override {}
  void CommitStroke(FeatureKind) override {}
  void RebuildEyeRegions() override {}
  void RebuildBlush(int, bool) override {}
  void FinishBlush() override {}
  void RenderLips(LipKind) override {}
  void BuildLipPaths() override {}
  void RebuildBrows() override {}
  void RebuildFaceRegion() override {}
  void BuildEyeShadowLayers() override {}
  void RenderDoubleEyelid() override {}
  void Compose() override {}
};

// A whole-cheek drag on the face zoomed into a 1920 x 1080 client, the pointer going to and fro.
void BM_HandleDragMove(benchmark::State& state) {
  // These bitmaps are declared before act, which keeps raw pointers to them, so they are destroyed
  // after it.
  BitmapPtr photo(SkinPattern(kW, kH));
  BitmapPtr makeup(new Gdiplus::Bitmap(kW, kH, PixelFormat32bppARGB));
  BitmapPtr palette(new Gdiplus::Bitmap(72, 30, PixelFormat32bppARGB));
  BitmapPtr buffer(new Gdiplus::Bitmap(1920, 1080, PixelFormat32bppARGB));
  const CRect client(0, 0, 1920, 1080);
  const auto zoom = ZoomToRegion({180, 200, 540, 750}, {kW, kH}, client);

  EditMode editMode = EditMode::DragLeftBlush, savedEditMode = EditMode::Idle;
  int editHandlesShown = 1, panning = 0;
  POINT splitPoint{};
  ControlPointSet cp{};
  for (int eye = 0; eye < 2; ++eye) {
    const auto e = Oval(350 + 200 * eye, 500, 50, 20, 8), b = Oval(350 + 200 * eye, 420, 70, 15, 8);
    // Eye 0 is centred at x 350 and eye 1 at x 550. Each outline has eight points, and the second
    // goes into the eight slots straight after the first; the brows follow the same layout.
    std::copy(e.begin(), e.end(), cp.begin() + control::kLeftEye + 8 * eye);
    std::copy(b.begin(), b.end(), cp.begin() + control::kLeftBrow + 8 * eye);
  }
  cp[control::kNoseTip] = {450, 650};
  ViewSlots slots;
  slots.blushLayer[0].points = Oval(300, 640, 80, 60, 12);
  slots.blushLayer[1].points = Oval(600, 640, 80, 60, 12);
  std::vector<POINT> contour = Oval(450, 600, 270, 350, 24);
  std::unique_ptr<Gdiplus::Region> band;
  ViewEditFields fields;
  // Turns the photo point (300, 640), the centre of the left blush oval, into client pixels. At
  // 150 percent the offsets from the display corner would be 450 and 960.
  const POINT press{zoom->display.left + 300 * zoom->percent / 100, zoom->display.top + 640 * zoom->percent / 100};
  fields.pressPoint = press;
  // Taken before any move, so it records the shape that belongs to pressPoint.
  fields.blushPointsAtPress[0] = slots.blushLayer[0].points;
  EditPanels panels;
  panels.featureKind = FeatureKind::Blush;
  DragPanels drag;

  PaintingActions act;
  act.buffer = buffer.get();
  act.picture.clientWidth = 1920;
  act.picture.clientHeight = 1080;
  act.picture.workPhoto = photo.get();
  act.picture.makeupOverlay = makeup.get();
  act.picture.displayRect = zoom->display;
  act.picture.paletteImage = palette.get();
  act.picture.paletteRect = PaletteButtonRect(1920, 1080);
  // A reference, so the settings below land in act itself. The control points, contour and blush
  // outlines are passed as pointers to the same objects the EditView is built from, and must stay
  // alive as long as act draws.
  EditOverlayInput& in = act.overlayInput;
  in.editMode = EditMode::DragLeftBlush;
  in.featureKind = FeatureKind::Blush;
  in.editHandlesShown = 1;
  in.displayOrigin = {zoom->display.left, zoom->display.top};
  in.zoomPercent = zoom->percent;
  in.controlPoints = &cp;
  in.contour = &contour;
  in.blush[0] = &slots.blushLayer[0].points;
  in.blush[1] = &slots.blushLayer[1].points;

  int step = 0;
  for (auto _ : state) {
    // Offsets run from -20 to 19 across and -15 to 14 down, in client pixels. Step 0 gives (-20,
    // -15), step 39 gives (19, -6) and step 40 jumps back to (-20, -5). The x always changes, so
    // no two successive moves are at the same place, and the pointer stays near the press.
    const POINT q{press.x + (step % 40) - 20, press.y + (step % 30) - 15};
    ++step;
    // Set before Move, because RedrawOverlay draws from overlayInput and would otherwise use the
    // previous pointer position.
    in.mousePoint = q;
    // Rebuilt on every pass since it carries the new pointer position. The values are matched to
    // members by order alone, so a change to EditView's member order must be followed here.
    EditView v{editMode, savedEditMode, editHandlesShown, panning, splitPoint, q, zoom->display, zoom->percent,
               0,        1080,          SIZE{0, 0},       cp,      slots,      contour, band, nullptr, fields};
    EditDrag(v, panels, drag, act).Move(q);
    benchmark::DoNotOptimize(buffer->PixelBytes());
  }
  state.SetLabel("zoom " + std::to_string(zoom->percent) + "%");
}

// One dab of a 60-pixel brush: each move goes one dab spacing (10 pixels) on from the last.
void BM_BrushDabDuringStroke(benchmark::State& state) {
  BitmapPtr photo(SkinPattern(kW, kH));
  PaintCoreCreate();
  const std::uint8_t rgb[3] = {230, 113, 149};
  // Written as 60.0 to avoid integer division, which would give a scale of 2 instead of about
  // 2.07.
  PaintSetBrush(60.0 / 29, 0.2, rgb);
  PointerCoords c{};
  c.x = 100;
  c.y = 600;
  // Begun once, outside the loop, so the timing covers only motion within a stroke already under
  // way.
  PaintStrokeBegin(&c, photo.get());
  int step = 0;
  for (auto _ : state) {
    // x runs from 100 to 790 in 70 moves, which keeps it inside the photo. At step 700 it returns
    // to 100 while y goes from 600 to 605, and at step 1400 y is 600 again.
    c.x = 100 + (step % 700);
    c.y = 600 + (step / 700 % 2) * 5;
    step += 10;
    PaintSetPointer(&c);
    PaintStrokeMotion(PaintCoreStroke(), photo.get(), PaintCoreOptions(), 0);
    benchmark::DoNotOptimize(photo->PixelBytes());
  }
  // The library may call this function several times, for calibration and repetitions, so each
  // call creates and destroys its own core.
  PaintCoreDestroy();
}

constexpr int kRepetitions = 15;
BENCHMARK(BM_HandleDragMove)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_BrushDabDuringStroke)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ReportAggregatesOnly();

void PrintTargets(const bench::MedianReporter& medians) {
  // The strings must equal the registered function names, so renaming a benchmark means changing
  // them here too.
  const double move = medians.Median("BM_HandleDragMove"), dab = medians.Median("BM_BrushDabDuringStroke");
  std::printf("\nmedians of %d repetitions\n", kRepetitions);
  // The test uses the unrounded median and is strict: exactly 16 is not met, while 15.996 prints
  // as 16.00 and still counts as met.
  std::printf("  pointer move in a handle drag, overlay and repaint: %7.2f ms (target < 16 ms: %s)\n", move,
              move < 16 ? "met" : "NOT met");
  std::printf("  brush dab during a stroke:                          %7.2f ms\n", dab);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunWithMedians(argc, argv, PrintTargets); }
