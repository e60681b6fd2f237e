// render-preset [--default-face] PHOTO N OUT.png
//
// Renders preset N of the program folder's presets (their number is the counter file's
// "qztotalnum") on a portrait: the full rendering, as the preset-thumbnail worker makes it on the
// clean photo, goes to OUT.png, and the thumbnail, drawn on a small crop of the face, to
// OUT-thumb.png beside it (JPEG for a name ending in .jpg or .jpeg). The photo is brought to 900
// pixels high when taller and its face model found as render-makeup finds it: with the face bridge;
// when no face is located the tool stops, unless --default-face lets it go on with the built-in
// default landmark template, which fits "Default Pic/model-default.jpg" only.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/imaging/BitmapConversions.h"
#include "foundation/imaging/Resample.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;
constexpr int kThumbnailWidth = 120;

// The face crop of a thumbnail: the face and brows with a margin, scaled to the thumbnail width.
struct FaceCrop {
  BitmapPtr image;
  double scale = 1.0;
  int left = 0, top = 0;
};

FaceCrop CropFace(Gdiplus::Bitmap* photo, const LandmarkSet& lm) {
  int minX = lm[0].x, minY = lm[0].y, maxX = lm[0].x, maxY = lm[0].y;
  for (int i = 0; i < 44; ++i) {
    minX = std::min<int>(minX, lm[i].x), minY = std::min<int>(minY, lm[i].y);
    maxX = std::max<int>(maxX, lm[i].x), maxY = std::max<int>(maxY, lm[i].y);
  }
  const int w = maxX - minX, h = maxY - minY;
  const int pw = static_cast<int>(photo->GetWidth()), ph = static_cast<int>(photo->GetHeight());
  FaceCrop crop;
  crop.left = std::max(0, minX - w / 5);
  crop.top = std::max(0, minY - h / 4);
  const int right = std::min(pw, maxX + w / 5), bottom = std::min(ph, maxY + h / 5);
  if (right - crop.left < 10 || bottom - crop.top < 10) return crop;
  BitmapPtr cut(photo->Clone(crop.left, crop.top, right - crop.left, bottom - crop.top, PixelFormat32bppARGB));
  crop.scale = static_cast<double>(kThumbnailWidth) / (right - crop.left);
  const int th = std::max(10, static_cast<int>((bottom - crop.top) * crop.scale));
  crop.image.reset(ResampleBitmap(kThumbnailWidth, th, cut.get()));
  return crop;
}

std::string ThumbnailPath(const std::string& out) {
  const size_t dot = out.rfind('.');
  const size_t slash = out.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return out + "-thumb.png";
  return out.substr(0, dot) + "-thumb" + out.substr(dot);
}

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: render-preset [--default-face] PHOTO N OUT.png\n"
               "  renders preset N (0 to the number of presets - 1) and writes OUT.png (full size) and\n"
               "  OUT-thumb.png; OUT.jpg writes JPEG. --default-face goes on with the default landmark\n"
               "  template when no face is found.\n");
}

// The number of presets the counter file of the program folder names.
int PresetTotal() {
  const std::wstring counter = platform::ProgramFolder() + L"Shangzhuang\\quanzhuang\\qznum.ini";
  const int total = static_cast<int>(GetPrivateProfileInt(L"QZTotalNum", L"qztotalnum", 0, counter.c_str()));
  return std::clamp(total, 0, kPresetCapacity);
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    Usage(stdout);
    return 0;
  }
  bool defaultFace = false;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--default-face") {
      defaultFace = true;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "render-preset: unknown option %s\n", argv[i]);
      Usage(stderr);
      return 2;
    } else {
      args.push_back(argv[i]);
    }
  }
  if (args.size() != 3) {
    Usage(stderr);
    return 2;
  }
  platform::SetProgramFolderForTesting(platform::ProgramPath(RENDER_PRESET_PROGRAM_FOLDER "/"));
  const int total = PresetTotal();
  char* end = nullptr;
  const long index = std::strtol(args[1].c_str(), &end, 10);
  if (args[1].empty() || *end != 0 || index < 0 || index >= total) {
    if (total == 0)
      std::fprintf(stderr, "render-preset: the program folder holds no presets\n");
    else
      std::fprintf(stderr, "render-preset: '%s' is not a preset number from 0 to %d\n", args[1].c_str(), total - 1);
    return 2;
  }
  const CString file = PresetFilePath(static_cast<int>(index));
  if (PresetComponentCount(file) == 0)
    std::fprintf(stderr, "render-preset: %s has no components; the photo is written unchanged\n",
                 platform::WideToUtf8(file.GetString()).c_str());

  BitmapPtr photo(LoadArgbBitmap(args[0].c_str()));
  if (!photo) {
    std::fprintf(stderr, "render-preset: cannot read %s\n", args[0].c_str());
    return 1;
  }
  if (!FitPhotoHeight(photo)) return 1;

  CKalyraView view;
  CMainFrame frame{ToolFrameServices()};
  frame.view = &view;
  view.mainFrame = &frame;
  SetMainFrame(&frame);
  CPopOutCZOpenFileNew wizard{ToolContext()};
  wizard.OpenOver(&frame);
  if (!SetUpFaceModel(wizard, photo.get(), RENDER_PRESET_PROGRAM_FOLDER, "render-preset", args[0], defaultFace)) return 1;
  view.originalPhoto.reset(CloneWholeBitmap(photo.get()));

  CChildDlgFullMakeup panel{ToolContext()};
  panel.mainFrame = &frame;
  FaceCrop crop = CropFace(photo.get(), view.landmarks);
  if (!crop.image) {
    std::fprintf(stderr, "render-preset: the face is too small for a thumbnail\n");
    return 1;
  }
  BitmapPtr thumb(panel.RenderPreset(crop.image.get(), static_cast<int>(index), crop.scale, crop.left, crop.top, 0));
  BitmapPtr full(panel.RenderPreset(photo.get(), static_cast<int>(index), 1.0, 0, 0, 1));
  SetMainFrame(nullptr);
  const std::string out = args[2], thumbOut = ThumbnailPath(out);
  if (!SaveToolImage(full.get(), out) || !SaveToolImage(thumb.get(), thumbOut)) {
    std::fprintf(stderr, "render-preset: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
