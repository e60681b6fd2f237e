// face-model PHOTO OUT.png [MODEL]
// Resamples a photo taller than 900 pixels to 900, makes the 400-pixel-wide grey copy, runs the
// face bridge on it and draws the 85 landmarks (green), the 56 control points (blue) and the 47
// makeup anchors (red) over the photo. MODEL defaults to lankor.dat in the program folder, then
// in the build's runtime tree.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/imaging/BitmapLock.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace {

// A filled square of side 2r+1, clipped to the bitmap.
void Dot(imaging::BitmapLock& lock, int w, int h, POINT p, int r, BYTE red, BYTE green, BYTE blue) {
  for (int y = p.y - r; y <= p.y + r; ++y) {
    for (int x = p.x - r; x <= p.x + r; ++x) {
      if (x < 0 || y < 0 || x >= w || y >= h) continue;
      BYTE* px = lock.bits() + y * lock.stride() + x * 4;
      px[0] = blue;
      px[1] = green;
      px[2] = red;
      px[3] = 255;
    }
  }
}

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: face-model PHOTO OUT.png [MODEL]\n"
               "  draws the landmarks (green), control points (blue) and makeup anchors (red);\n"
               "  OUT.jpg writes JPEG. MODEL: lankor.dat of the program folder, else of the build\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    Usage(stdout);
    return 0;
  }
  if (argc < 3 || argc > 4 || argv[1][0] == '-' || argv[2][0] == '-') {
    Usage(stderr);
    return 2;
  }
  // The photo in the format it was read in: the drawing is saved in it.
  std::unique_ptr<Gdiplus::Bitmap> photo(Gdiplus::Bitmap::FromFile(platform::Utf8ToWide(argv[1]).c_str()));
  if (!photo || photo->GetWidth() == 0 || photo->GetHeight() == 0) {
    std::fprintf(stderr, "face-model: cannot read %s\n", argv[1]);
    return 1;
  }
  if (!FitPhotoHeight(photo)) return 1;
  const int width = static_cast<int>(photo->GetWidth()), height = static_cast<int>(photo->GetHeight());

  // Without MODEL: the program folder's model, else the one the build puts in the runtime tree.
  std::string model = argc > 3 ? argv[3] : platform::NativePath(platform::ProgramFolder() + L"lankor.dat");
  if (argc <= 3 && access(model.c_str(), R_OK) != 0) model = KALYRA_RUNTIME_DIR "/lankor.dat";
  const std::string modelDir = model.find('/') != std::string::npos ? model.substr(0, model.rfind('/')) : ".";
  if (!StartFaceLibraries(modelDir))
    std::fprintf(stderr, "face-model: the face libraries did not start (model %s)\n", model.c_str());

  CKalyraView view;
  CMainFrame frame{ToolFrameServices()};
  frame.view = &view;
  view.mainFrame = &frame;
  SetMainFrame(&frame);
  CPopOutCZOpenFileNew wizard{ToolContext()};
  wizard.OpenOver(&frame);
  int rect[4] = {};
  if (!LocateLandmarks(photo.get(), wizard.landmarks, rect)) {
    std::fprintf(stderr, "face-model: no face found\n");
    return 1;
  }
  std::fprintf(stderr, "face (grey copy): %d %d %d %d\n", rect[0], rect[1], rect[2], rect[3]);
  wizard.ScaleLandmarks(width / 400.0);
  wizard.DeriveLandmarksFromDetected();
  POINT anchors[kMakeupAnchorCount];
  CBarLeft bar{ToolContext()};
  bar.kalyraView = &view;
  bar.ComputeAnchorPoints(anchors, 0, 0, 1.0);
  {
    imaging::BitmapLock lock(photo.get());
    const int r = width / 300 + 1;
    for (const POINT& p : view.landmarks) Dot(lock, width, height, p, r, 40, 220, 60);
    for (const POINT& p : view.controlPoints) Dot(lock, width, height, p, r, 40, 90, 255);
    for (const POINT& p : anchors) Dot(lock, width, height, p, r, 255, 40, 40);
  }
  SetMainFrame(nullptr);
  if (!SaveToolImage(photo.get(), argv[2])) {
    std::fprintf(stderr, "face-model: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
