// render-makeup PHOTO [OPTIONS] OUT.png
//
// Loads a portrait (a photo taller than 900 pixels is brought to 900, as the program does), finds
// the face model with the face bridge on the 400-pixel-wide grey copy, runs the makeup options in
// the order given and writes the photo with the built layers drawn over it. When the landmark
// location fails, the built-in default landmark template is used: it fits the program's default
// model photo ("Default Pic/model-default.jpg" in the program folder), not other portraits.
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "foundation/imaging/BitmapConversions.h"
#include "foundation/imaging/Resample.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/renderer/FaceBridge.h"
#include "platform/core/CodePage.h"
#include "platform/gdiplus/GraphicsPath.h"
#include "platform/gdiplus/Region.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

std::vector<MakeupOption>& Registry() {
  static std::vector<MakeupOption> options;
  return options;
}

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

void Usage() {
  std::fprintf(stderr, "usage: render-makeup PHOTO [OPTIONS] OUT.png\n");
  for (const MakeupOption& o : MakeupOptions())
    std::fprintf(stderr, "  %s%s%s\n      %s\n", o.name, o.argument ? " " : "", o.argument ? o.argument : "", o.help);
}

// Landmarks from the face bridge on the program's grey copy; false when no face was located.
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

  // The libraries read "lankor.dat" from the working folder, as the program's do.
  char cwd[4096];
  if (!getcwd(cwd, sizeof(cwd))) cwd[0] = 0;
  const std::string folder = RENDER_MAKEUP_PROGRAM_FOLDER "/";
  const bool moved = chdir(folder.c_str()) == 0;
  const bool started = FaceEngineInit();
  if (moved && cwd[0] && chdir(cwd) != 0) std::fprintf(stderr, "render-makeup: cannot return to %s\n", cwd);
  int rect[4] = {};
  const bool found = started && LocateFacePoints(grey, landmarks, rect) == 0;
  if (!started) std::fprintf(stderr, "render-makeup: the face libraries did not start (no usable %slankor.dat)\n",
                             folder.c_str());
  cvReleaseImage(&grey);
  cvReleaseImage(&small);
  cvReleaseImage(&colour);
  return found;
}

// The photo loaders' face region stands in as the area inside the face outline and forehead.
Gdiplus::Region* FaceRegionFromLandmarks(const LandmarkSet& landmarks) {
  Gdiplus::Point points[28];
  for (int i = 0; i < 28; ++i) points[i] = Gdiplus::Point(landmarks[i].x, landmarks[i].y);
  Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
  path.AddClosedCurve(points, 28);
  return new Gdiplus::Region(&path);
}

}  // namespace

RegisterMakeupOption::RegisterMakeupOption(const MakeupOption& option) { Registry().push_back(option); }

const std::vector<MakeupOption>& MakeupOptions() {
  std::sort(Registry().begin(), Registry().end(),
            [](const MakeupOption& a, const MakeupOption& b) { return std::string(a.name) < b.name; });
  return Registry();
}

void MakeupSession::AddOverlay(Gdiplus::Bitmap* image, const RECT& rect) {
  if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) return;
  overlays.push_back({std::unique_ptr<Gdiplus::Bitmap>(CloneWholeBitmap(image)), rect});
}

Gdiplus::Bitmap* LoadBitmapFile(const std::string& path) {
  auto* bitmap = Gdiplus::Bitmap::FromFile(platform::Utf8ToWide(path).c_str());
  if (bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0) {
    Gdiplus::Bitmap* argb = CloneWholeBitmap(bitmap);
    delete bitmap;
    return argb;
  }
  delete bitmap;
  std::fprintf(stderr, "render-makeup: cannot read %s\n", path.c_str());
  return nullptr;
}

bool ParseInt(const std::string& text, int low, int high, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != 0 || v < low || v > high) {
    std::fprintf(stderr, "render-makeup: '%s' is not a number from %d to %d\n", text.c_str(), low, high);
    return false;
  }
  out = static_cast<int>(v);
  return true;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    Usage();
    return 2;
  }
  // Options and their values, checked before any work.
  std::vector<std::pair<const MakeupOption*, std::string>> steps;
  for (int i = 2; i < argc - 1; ++i) {
    const std::string name = argv[i];
    const auto& options = MakeupOptions();
    const auto it = std::find_if(options.begin(), options.end(), [&](const MakeupOption& o) { return name == o.name; });
    if (it == options.end()) {
      std::fprintf(stderr, "render-makeup: unknown option %s\n", argv[i]);
      Usage();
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
    steps.emplace_back(&*it, value);
  }

  MakeupSession s;
  s.photoPath = argv[1];
  s.frame.view = &s.view;
  s.frame.barColor = &s.colorBar;
  s.bar.blushPanel = &s.blushPanel;
  SetMainFrame(&s.frame);

  std::unique_ptr<Gdiplus::Bitmap> photo(LoadBitmapFile(argv[1]));
  if (!photo) return 1;
  if (photo->GetHeight() > 900) {
    const int w = static_cast<int>(photo->GetWidth() * 900 / photo->GetHeight());
    photo.reset(ResampleBitmap(std::max(w, 10), 900, photo.get()));
    if (!photo) return 1;
  }
  const int width = static_cast<int>(photo->GetWidth());

  CPopOutCZOpenFileNew wizard;
  if (!LocateLandmarks(photo.get(), wizard.landmarks)) {
    std::fprintf(stderr,
                 "render-makeup: no face located in %s; using the default landmark template, which fits "
                 "\"Default Pic/model-default.jpg\" only\n",
                 argv[1]);
    wizard.BuildDefaultLandmarkTemplate(wizard.landmarks, 1.0);
  }
  wizard.ScaleLandmarks(width / 400.0);
  wizard.DeriveLandmarksFromDetected();
  s.view.faceRegion = FaceRegionFromLandmarks(s.view.landmarks);
  s.view.originalPhoto = CloneWholeBitmap(photo.get());
  s.view.workPhoto = photo.release();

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
  Gdiplus::CLSID png;
  if (!PngEncoder(&png) || out->Save(platform::Utf8ToWide(argv[argc - 1]).c_str(), &png) != Gdiplus::Ok) {
    std::fprintf(stderr, "render-makeup: cannot write %s\n", argv[argc - 1]);
    return 1;
  }
  return 0;
}
