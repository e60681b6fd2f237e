// --hair STROKES: replays brush strokes onto the working photo as the view's brush tool does and
// hands each finished stroke to the hair dye (or to the painted eye shadow, lips or blush).
// STROKES holds one command per line ('#' starts a comment):
//   feature K                 1 hair dye (the default), 4 eye shadow, 8 lips, 9 blush: prepares that set
//   colour R G B              the paint colour for the following strokes
//   smoothing N               soft-edge radius, 5 to 50 (hair: re-dyes the painted hair)
//   erase on|off              the panel's eraser tool
//   brush SCALE OPACITY R G B the brush of the strokes (scale 4.0, opacity 0.2 when not given)
//   down X Y / move X Y       a stroke in photo pixels; it ends at the next command that is not a move
#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/imaging/BrushStroke.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

struct Replay {
  MakeupSession& s;
  bool erase = false;
  bool stroking = false;
  int strokes = 0, kept = 0;

  void Prepare(FeatureKind kind) {
    s.bar.currentFeature = static_cast<int>(kind);
    PreparePaintedLayerSet(*s.view.Document().PaintedSetOf(kind), s.view.workPhoto.get());
    s.view.brushState = 1;
  }

  // The view's button-up: the stroke goes to the operation of the current tab.
  void EndStroke() {
    if (!stroking) return;
    stroking = false;
    ++strokes;
    CKalyraView& v = s.view;
    if (s.bar.currentFeature == kTabHairDye) {
      kept += erase ? v.EraseHairStroke() : v.AddHairStroke();
      return;
    }
    PaintedLayerSet& p = *v.Document().PaintedSetOf(static_cast<FeatureKind>(s.bar.currentFeature));
    kept += erase ? v.ErasePaintedStroke(painting::CopyStrokeBuffers(p))
                  : v.AddPaintedStroke(painting::CopyStrokeBuffers(p));
  }
};

bool Fail(const std::string& file, int line, const char* what) {
  std::fprintf(stderr, "render-makeup: %s line %d: %s\n", file.c_str(), line, what);
  return false;
}

bool Hair(MakeupSession& s, const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "render-makeup: cannot read the strokes %s\n", file.c_str());
    return false;
  }
  s.frame.barLeft = &s.bar.viewSide;
  PaintCoreCreate();
  const std::uint8_t brushColour[3] = {230, 113, 149};
  PaintSetBrush(4.0, 0.2, brushColour);
  Replay r{s};
  r.Prepare(FeatureKind::HairDye);

  std::string text;
  int lineNo = 0;
  bool ok = true;
  while (ok && std::getline(in, text)) {
    ++lineNo;
    if (const size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
    std::istringstream line(text);
    std::string cmd;
    if (!(line >> cmd)) continue;
    if (cmd == "move") {
      PointerCoords c{};
      if (!(line >> c.x >> c.y)) ok = Fail(file, lineNo, "move X Y");
      if (ok && r.stroking) {
        PaintSetPointer(&c);
        PaintStrokeMotion(PaintCoreStroke(), s.view.workPhoto.get(), PaintCoreOptions(), 0);
      }
      continue;
    }
    r.EndStroke();
    if (cmd == "down") {
      PointerCoords c{};
      if (!(line >> c.x >> c.y)) {
        ok = Fail(file, lineNo, "down X Y");
      } else if (PaintStrokeBegin(&c, s.view.workPhoto.get())) {
        r.stroking = true;
        PaintStrokeMotion(PaintCoreStroke(), s.view.workPhoto.get(), PaintCoreOptions(), 0);
      }
    } else if (cmd == "feature") {
      int number = 0;  // the tab's number, as the left bar counts its tabs
      if (!(line >> number) || !s.view.Document().PaintedSetOf(static_cast<FeatureKind>(number)))
        ok = Fail(file, lineNo, "feature 1|4|8|9");
      else
        r.Prepare(static_cast<FeatureKind>(number));
    } else if (cmd == "colour" || cmd == "color") {
      int rgb[3];
      if (!(line >> rgb[0] >> rgb[1] >> rgb[2])) ok = Fail(file, lineNo, "colour R G B");
      else {
        s.colorBar.currentRed[0] = static_cast<BYTE>(rgb[0]);
        s.colorBar.currentGreen[0] = static_cast<BYTE>(rgb[1]);
        s.colorBar.currentBlue[0] = static_cast<BYTE>(rgb[2]);
      }
    } else if (cmd == "smoothing") {
      int n = 0;
      if (!(line >> n) || n < 5 || n > 50) {
        ok = Fail(file, lineNo, "smoothing 5..50");
      } else {
        s.view.paintMargin = n;
        if (s.bar.currentFeature == 1 && s.view.hairPaint.present) s.view.RecolorHair();
      }
    } else if (cmd == "erase") {
      std::string v;
      line >> v;
      if (v != "on" && v != "off") ok = Fail(file, lineNo, "erase on|off");
      r.erase = v == "on";
    } else if (cmd == "brush") {
      double scale, opacity;
      int rgb[3];
      if (!(line >> scale >> opacity >> rgb[0] >> rgb[1] >> rgb[2])) {
        ok = Fail(file, lineNo, "brush SCALE OPACITY R G B");
      } else {
        const std::uint8_t c[3] = {static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                                   static_cast<std::uint8_t>(rgb[2])};
        PaintSetBrush(scale, opacity, c);
      }
    } else {
      ok = Fail(file, lineNo, "unknown command");
    }
  }
  if (ok) r.EndStroke();
  PaintCoreDestroy();
  if (!ok) return false;
  if (r.kept == 0) std::fprintf(stderr, "render-makeup: none of the %d strokes changed a painted layer\n", r.strokes);

  const RECT whole{0, 0, static_cast<LONG>(s.view.workPhoto->GetWidth()),
                   static_cast<LONG>(s.view.workPhoto->GetHeight())};
  for (FeatureKind kind : {FeatureKind::HairDye, FeatureKind::EyeShadow, FeatureKind::Blush, FeatureKind::Lips}) {
    const PaintedLayerSet& set = *s.view.Document().PaintedSetOf(kind);
    if (set.present != 1) continue;
    for (const auto& b : set.committedLayers) s.AddOverlay(b.get(), whole);
    s.AddOverlay(set.layer.get(), whole);
  }
  return true;
}

const RegisterMakeupOption kHair{
    {"--hair", "STROKES", "brush strokes from a text file dye the hair (or paint eye shadow, lips, blush)", Hair, false,
     nullptr}};

}  // namespace
