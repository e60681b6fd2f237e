// render-preset PHOTO N OUT.png
//
// Renders preset N of the program folder's preset files on a portrait: the full rendering, as the
// preset-thumbnail worker makes it on the clean photo, goes to OUT.png, and the thumbnail, drawn on
// a small crop of the face, to OUT-thumb.png beside it. The photo is brought to 900 pixels high
// when taller and its face model found as render-makeup finds it: with the face bridge, or else
// with the built-in default landmark template, which fits "Default Pic/model-default.jpg" only.
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/imaging/BitmapConversions.h"
#include "foundation/imaging/Resample.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/renderer/FaceBridge.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;
constexpr int kThumbnailWidth = 120;

BitmapPtr Load(const std::string& path) {
  BitmapPtr loaded(Gdiplus::Bitmap::FromFile(platform::Utf8ToWide(path).c_str()));
  if (!loaded || loaded->GetWidth() == 0 || loaded->GetHeight() == 0) return nullptr;
  return BitmapPtr(CloneWholeBitmap(loaded.get()));
}

bool SavePng(Gdiplus::Bitmap* bitmap, const std::string& path) {
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::string buffer(size, '\0');
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i)
    if (std::wstring(codecs[i].MimeType) == L"image/png")
      return bitmap->Save(platform::Utf8ToWide(path).c_str(), &codecs[i].Clsid) == Gdiplus::Ok;
  return false;
}

// Landmarks from the face bridge on the 400-pixel-wide grey copy; false when no face was located.
bool LocateLandmarks(Gdiplus::Bitmap* photo, LandmarkSet& landmarks) {
  const int width = static_cast<int>(photo->GetWidth()), height = static_cast<int>(photo->GetHeight());
  const int greyHeight = height * 400 / width;
  if (greyHeight < 1 || greyHeight > LANKOR_MAX_IMAGE_HEIGHT) return false;
  IplImage* colour = BitmapToIplImage(photo);
  if (!colour) return false;
  IplImage* small = cvCreateImage(cvSize(400, greyHeight), IPL_DEPTH_8U, colour->nChannels);
  cvResize(colour, small, CV_INTER_LINEAR);
  IplImage* grey = cvCreateImage(cvSize(400, greyHeight), IPL_DEPTH_8U, 1);
  cvCvtColor(small, grey, small->nChannels == 4 ? CV_BGRA2GRAY : CV_BGR2GRAY);
  // The libraries read "lankor.dat" from the working folder.
  char cwd[4096];
  if (!getcwd(cwd, sizeof(cwd))) cwd[0] = 0;
  const bool moved = chdir(RENDER_PRESET_PROGRAM_FOLDER) == 0;
  const bool started = FaceEngineInit();
  if (moved && cwd[0] && chdir(cwd) != 0) std::fprintf(stderr, "render-preset: cannot return to %s\n", cwd);
  int rect[4] = {};
  const bool found = started && LocateFacePoints(grey, landmarks, rect) == 0;
  cvReleaseImage(&grey);
  cvReleaseImage(&small);
  cvReleaseImage(&colour);
  return found;
}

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render-preset PHOTO N OUT.png\n  writes OUT.png (full size) and OUT-thumb.png\n");
    return 2;
  }
  char* end = nullptr;
  const long index = std::strtol(argv[2], &end, 10);
  if (*argv[2] == 0 || *end != 0 || index < 0 || index >= kPresetCapacity) {
    std::fprintf(stderr, "render-preset: '%s' is not a preset number from 0 to %d\n", argv[2], kPresetCapacity - 1);
    return 2;
  }
  platform::SetProgramFolderForTesting(platform::ProgramPath(RENDER_PRESET_PROGRAM_FOLDER "/"));
  const CString file = PresetFilePath(static_cast<int>(index));
  if (PresetComponentCount(file) == 0)
    std::fprintf(stderr, "render-preset: %s has no components; the photo is written unchanged\n",
                 platform::WideToUtf8(file.GetString()).c_str());

  BitmapPtr photo = Load(argv[1]);
  if (!photo) {
    std::fprintf(stderr, "render-preset: cannot read %s\n", argv[1]);
    return 1;
  }
  if (photo->GetHeight() > 900) {
    const int w = static_cast<int>(photo->GetWidth() * 900 / photo->GetHeight());
    photo.reset(ResampleBitmap(std::max(w, 10), 900, photo.get()));
    if (!photo) return 1;
  }

  CKalyraView view;
  CMainFrame frame;
  frame.view = &view;
  SetMainFrame(&frame);
  CPopOutCZOpenFileNew wizard;
  if (!LocateLandmarks(photo.get(), wizard.landmarks)) {
    std::fprintf(stderr,
                 "render-preset: no face located in %s; using the default landmark template, which fits "
                 "\"Default Pic/model-default.jpg\" only\n",
                 argv[1]);
    wizard.BuildDefaultLandmarkTemplate(wizard.landmarks, 1.0);
  }
  wizard.ScaleLandmarks(photo->GetWidth() / 400.0);
  wizard.DeriveLandmarksFromDetected();
  view.originalPhoto = CloneWholeBitmap(photo.get());

  CChildDlgFullMakeup panel;
  FaceCrop crop = CropFace(photo.get(), view.landmarks);
  if (!crop.image) {
    std::fprintf(stderr, "render-preset: the face is too small for a thumbnail\n");
    return 1;
  }
  BitmapPtr thumb(panel.RenderPreset(crop.image.get(), static_cast<int>(index), crop.scale, crop.left, crop.top, 0));
  BitmapPtr full(panel.RenderPreset(photo.get(), static_cast<int>(index), 1.0, 0, 0, 1));
  SetMainFrame(nullptr);
  const std::string out = argv[3], thumbOut = ThumbnailPath(out);
  if (!full || !SavePng(full.get(), out) || !thumb || !SavePng(thumb.get(), thumbOut)) {
    std::fprintf(stderr, "render-preset: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n%s\n", out.c_str(), thumbOut.c_str());
  return 0;
}
