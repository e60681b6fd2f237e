// face-model PHOTO OUT.png [MODEL]
// Resamples a photo taller than 900 pixels to 900, makes the 400-pixel-wide grey copy, runs the
// face bridge on it and draws the 85 landmarks (green), the 56 control points (blue) and the 47
// makeup anchors (red) over the photo. MODEL defaults to lankor.dat in the program folder, then
// in the build's runtime tree.
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/imaging/BitmapConversions.h"
#include "foundation/imaging/BitmapLock.h"
#include "foundation/imaging/Resample.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/renderer/FaceBridge.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

bool PngEncoder(Gdiplus::CLSID* clsid) {
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::string buffer(size, '\0');
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i) {
    if (std::wstring(codecs[i].MimeType) == L"image/png") {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: face-model PHOTO OUT.png [MODEL]\n");
    return 2;
  }
  std::unique_ptr<Gdiplus::Bitmap> photo(Gdiplus::Bitmap::FromFile(platform::Utf8ToWide(argv[1]).c_str()));
  if (!photo || photo->GetWidth() == 0) {
    std::fprintf(stderr, "face-model: cannot read %s\n", argv[1]);
    return 1;
  }
  if (photo->GetHeight() > 900) {
    const int w = static_cast<int>(photo->GetWidth() * 900 / photo->GetHeight());
    photo.reset(ResampleBitmap(w, 900, photo.get()));
  }
  const int width = static_cast<int>(photo->GetWidth()), height = static_cast<int>(photo->GetHeight());

  // The 400-pixel-wide grey copy the libraries work on.
  IplImage* colour = BitmapToIplImage(photo.get());
  const int greyHeight = height * 400 / width;
  IplImage* small = cvCreateImage(cvSize(400, greyHeight), IPL_DEPTH_8U, colour->nChannels);
  cvResize(colour, small, CV_INTER_LINEAR);
  IplImage* grey = cvCreateImage(cvSize(400, greyHeight), IPL_DEPTH_8U, 1);
  cvCvtColor(small, grey, small->nChannels == 4 ? CV_BGRA2GRAY : CV_BGR2GRAY);

  // The libraries read "lankor.dat" from the working folder, as the program's do.
  // Without MODEL: the program folder's model, else the one the build puts in the runtime tree.
  std::string model = argc > 3 ? argv[3] : platform::NativePath(platform::ProgramFolder() + L"lankor.dat");
  if (argc <= 3 && access(model.c_str(), R_OK) != 0) model = KALYRA_RUNTIME_DIR "/lankor.dat";
  char cwd[4096];
  if (!getcwd(cwd, sizeof(cwd))) cwd[0] = 0;
  const std::string modelDir = model.find('/') != std::string::npos ? model.substr(0, model.rfind('/')) : ".";
  if (chdir(modelDir.c_str()) != 0) std::fprintf(stderr, "face-model: no folder %s\n", modelDir.c_str());
  if (!FaceEngineInit()) std::fprintf(stderr, "face-model: the face libraries did not start (model %s)\n", model.c_str());
  if (cwd[0] && chdir(cwd) != 0) return 1;

  CKalyraView view;
  CMainFrame frame;
  frame.view = &view;
  SetMainFrame(&frame);
  CPopOutCZOpenFileNew wizard;
  int rect[4] = {};
  const int found = LocateFacePoints(grey, wizard.landmarks, rect);
  cvReleaseImage(&grey);
  cvReleaseImage(&small);
  cvReleaseImage(&colour);
  if (found != 0) {
    std::fprintf(stderr, "face-model: no face found\n");
    return 1;
  }
  std::printf("face (grey copy): %d %d %d %d\n", rect[0], rect[1], rect[2], rect[3]);
  wizard.ScaleLandmarks(width / 400.0);
  wizard.DeriveLandmarksFromDetected();
  POINT anchors[kMakeupAnchorCount];
  CBarLeft bar;
  bar.ComputeAnchorPoints(anchors, 0, 0, 1.0);
  {
    imaging::BitmapLock lock(photo.get());
    const int r = width / 300 + 1;
    for (const POINT& p : view.landmarks) Dot(lock, width, height, p, r, 40, 220, 60);
    for (const POINT& p : view.controlPoints) Dot(lock, width, height, p, r, 40, 90, 255);
    for (const POINT& p : anchors) Dot(lock, width, height, p, r, 255, 40, 40);
  }
  SetMainFrame(nullptr);
  Gdiplus::CLSID png;
  if (!PngEncoder(&png) || photo->Save(platform::Utf8ToWide(argv[2]).c_str(), &png) != Gdiplus::Ok) {
    std::fprintf(stderr, "face-model: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
