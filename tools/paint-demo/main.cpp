// paint-demo PHOTO SAMPLES OUT.png
//
// Replays pointer samples onto a photo with the brush engine and writes the result as PNG.
// The samples file holds one command per line ('#' starts a comment):
//   brush SCALE OPACITY R G B   brush scale, opacity 0..1 and colour for the following strokes
//   down X Y                    press: starts a stroke (a press alone paints nothing)
//   move X Y                    pointer moved while pressed
// The engine starts as the view starts it: scale 4.0, opacity 0.2, colour 230 113 149.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/imaging/BrushStroke.h"
#include "platform/core/CodePage.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace {

void Usage(FILE* to) {
  std::fprintf(to, "usage: paint-demo PHOTO SAMPLES OUT.png\n  replays the brush samples onto the photo; OUT.jpg writes JPEG\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    Usage(stdout);
    return 0;
  }
  if (argc != 4 || argv[1][0] == '-' || argv[2][0] == '-' || argv[3][0] == '-') {
    Usage(stderr);
    return 2;
  }
  Gdiplus::Bitmap photo(platform::Utf8ToWide(argv[1]).c_str());
  if (photo.GetWidth() == 0 || photo.GetHeight() == 0) {
    std::fprintf(stderr, "paint-demo: cannot read the photo %s\n", argv[1]);
    return 1;
  }
  std::ifstream samples(argv[2]);
  if (!samples) {
    std::fprintf(stderr, "paint-demo: cannot read the samples %s\n", argv[2]);
    return 1;
  }
  PaintCoreCreate();
  const std::uint8_t startColour[3] = {230, 113, 149};
  PaintSetBrush(4.0, 0.2, startColour);

  std::string line;
  int lineNo = 0, strokes = 0;
  bool pressed = false;
  while (std::getline(samples, line)) {
    ++lineNo;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string cmd;
    if (!(in >> cmd)) continue;
    if (cmd == "brush") {
      double scale, opacity;
      int r, g, b;
      if (!(in >> scale >> opacity >> r >> g >> b)) {
        std::fprintf(stderr, "paint-demo: line %d: brush SCALE OPACITY R G B\n", lineNo);
        return 1;
      }
      const std::uint8_t rgb[3] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(b)};
      PaintSetBrush(scale, opacity, rgb);
      continue;
    }
    PointerCoords c{};
    if (!(in >> c.x >> c.y) || (cmd != "down" && cmd != "move")) {
      std::fprintf(stderr, "paint-demo: line %d: expected 'down X Y' or 'move X Y'\n", lineNo);
      return 1;
    }
    if (cmd == "down") {
      pressed = PaintStrokeBegin(&c, &photo);
      strokes += pressed;
    } else if (pressed) {
      PaintSetPointer(&c);
    } else {
      continue;
    }
    PaintStrokeMotion(PaintCoreStroke(), &photo, PaintCoreOptions(), 0);
  }
  PaintCoreDestroy();

  if (!SaveToolImage(&photo, argv[3])) {
    std::fprintf(stderr, "paint-demo: cannot write %s\n", argv[3]);
    return 1;
  }
  if (strokes == 0) std::fprintf(stderr, "paint-demo: no stroke in %s\n", argv[2]);
  return 0;
}
