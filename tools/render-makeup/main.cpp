// render-makeup PHOTO [OPTIONS] OUT.png
//
// Loads a portrait (a photo taller than 900 pixels is brought to 900, as the program does), finds
// the face model with the face bridge on the 400-pixel-wide grey copy, sets the modifiers (colours,
// strengths, modes: wherever they stand on the command line), runs the makeup options in the order
// given and writes the photo with the built layers drawn over it, as JPEG when OUT ends in .jpg or
// .jpeg, else as PNG. When no face is located the tool stops with exit code 1, unless
// --default-face lets it go on with the built-in default landmark template: that fits the
// program's default model photo ("Default Pic/model-default.jpg"), not other portraits.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "foundation/imaging/BitmapConversions.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/renderer/RegionMask.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: render-makeup PHOTO [OPTIONS] OUT.png\n"
               "  OUT.jpg writes JPEG, any other name PNG; modifiers apply wherever they stand\n"
               "  --default-face\n      go on with the default landmark template when no face is found\n");
  for (const MakeupOption& o : MakeupOptions())
    std::fprintf(to, "  %s%s%s\n      %s%s\n", o.name, o.argument ? " " : "", o.argument ? o.argument : "", o.help,
                 o.modifier ? " (modifier)" : "");
}

}  // namespace

const char* MakeupToolName() { return "render-makeup"; }

void MakeupSession::AddOverlay(Gdiplus::Bitmap* image, const RECT& rect) {
  if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) return;
  overlays.push_back({std::unique_ptr<Gdiplus::Bitmap>(CloneWholeBitmap(image)), rect});
}


int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    Usage(stdout);
    return 0;
  }
  if (argc < 3 || argv[1][0] == '-' || argv[argc - 1][0] == '-') {
    if (argc >= 3) std::fprintf(stderr, "render-makeup: PHOTO and OUT.png come first and last, not options\n");
    Usage(stderr);
    return 2;
  }
  // Options and their values, checked before any work.
  std::vector<std::pair<const MakeupOption*, std::string>> steps;
  bool defaultFace = false;
  for (int i = 2; i < argc - 1; ++i) {
    const std::string name = argv[i];
    if (name == "--default-face") {
      defaultFace = true;
      continue;
    }
    const auto& options = MakeupOptions();
    const auto it = std::find_if(options.begin(), options.end(), [&](const MakeupOption& o) { return name == o.name; });
    if (it == options.end()) {
      std::fprintf(stderr, "render-makeup: unknown option %s\n", argv[i]);
      Usage(stderr);
      return 2;
    }
    std::string value;
    if (it->argument) {
      if (i + 1 >= argc - 1) {
        std::fprintf(stderr, "render-makeup: %s needs %s\n", it->name, it->argument);
        return 2;
      }
      value = argv[++i];
    }
    if (it->check && !it->check(value)) return 2;
    steps.emplace_back(&*it, value);
  }
  // Modifiers first, so that they apply to the makeup wherever they stand.
  std::stable_partition(steps.begin(), steps.end(), [](const auto& step) { return step.first->modifier; });

  MakeupSession s;
  s.photoPath = argv[1];
  s.frame.view = &s.view;
  s.view.mainFrame = &s.frame;
  s.frame.barColor = &s.colorBar;
  SetMainFrame(&s.frame);

  std::unique_ptr<Gdiplus::Bitmap> photo(LoadBitmapFile(argv[1]));
  if (!photo) return 1;
  if (!FitPhotoHeight(photo)) return 1;

  CPopOutCZOpenFileNew wizard{ToolContext()};

  wizard.OpenOver(&s.frame);
  if (!SetUpFaceModel(wizard, photo.get(), RENDER_MAKEUP_PROGRAM_FOLDER, "render-makeup", argv[1], defaultFace)) return 1;
  // The photo loaders' face region stands in as the area inside the face outline and forehead.
  s.view.faceRegion.reset(ClosedCurveRegion(s.view.landmarks.data(), 28));
  s.view.originalPhoto.reset(CloneWholeBitmap(photo.get()));
  s.view.workPhoto = std::move(photo);

  for (const auto& [option, value] : steps)
    if (!option->run(s, value)) return 1;

  std::unique_ptr<Gdiplus::Bitmap> out(CloneWholeBitmap(s.view.workPhoto));
  {
    Gdiplus::Graphics g(out.get());
    for (const auto& o : s.overlays)
      g.DrawImage(o.image.get(), Gdiplus::Rect(o.rect.left, o.rect.top, o.rect.right - o.rect.left,
                                               o.rect.bottom - o.rect.top));
  }
  SetMainFrame(nullptr);
  if (!SaveToolImage(out.get(), argv[argc - 1])) {
    std::fprintf(stderr, "render-makeup: cannot write %s\n", argv[argc - 1]);
    return 1;
  }
  return 0;
}
