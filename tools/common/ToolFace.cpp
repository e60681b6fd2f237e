/*
 * Gives the command-line tools a shared start: the face libraries, a photo's landmarks, the skins,
 * and the context and services their windows need. SetUpFaceModel is the main path: it starts the
 * libraries, locates points on a small grey copy and has the wizard scale them to the photo.
 * LoadProgramSkins sets the global AppFolderPath, which ToolContext reads again at each call.
 */
#include "kalyra/program/ProgramSkin.h"
#include "tools/common/ToolFace.h"

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "foundation/imaging/BitmapConversions.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/FrameServices.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/renderer/FaceBridge.h"
#include "kalyra/testing/ImageFiles.h"
#include "kalyra/ui/ProgramContext.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/core/CodePage.h"
#include "tools/common/ToolImages.h"

bool StartFaceLibraries(const std::string& folder) {
  char cwd[4096];
  // An empty string marks an unknown working folder; the way back below is then not tried.
  if (!getcwd(cwd, sizeof(cwd))) cwd[0] = 0;
  // The working folder belongs to the whole process, so the caller's relative paths would resolve
  // elsewhere until the return below.
  const bool moved = chdir(folder.c_str()) == 0;
  const bool started = FaceEngineInit();
  if (moved && cwd[0] && chdir(cwd) != 0) std::fprintf(stderr, "cannot return to %s\n", cwd);
  return started;
}

bool LocateLandmarks(Gdiplus::Bitmap* photo, LandmarkSet& landmarks, int rect[4]) {
  const int width = static_cast<int>(photo->GetWidth()), height = static_cast<int>(photo->GetHeight());
  // A 600 x 800 photo gives 800 * 400 / 600 = 533 rows. Photos so flat that this comes to 0, or
  // too tall for the bridge, are turned away before an image is allocated.
  const int greyHeight = height * 400 / width;
  if (greyHeight < 1 || greyHeight > LANKOR_MAX_IMAGE_HEIGHT) return false;
  IplImage* colour = BitmapToIplImage(photo);
  if (!colour) return false;
  IplImage* small = cvCreateImage(cvSize(400, greyHeight), IPL_DEPTH_8U, colour->nChannels);
  cvResize(colour, small, CV_INTER_LINEAR);
  IplImage* grey = cvCreateImage(cvSize(400, greyHeight), IPL_DEPTH_8U, 1);
  cvCvtColor(small, grey, small->nChannels == 4 ? CV_BGRA2GRAY : CV_BGR2GRAY);
  // The bridge answers 0 for success. The points stay in coordinates of the 400-pixel copy, so the
  // caller has to scale them.
  const bool found = LocateFacePoints(grey, landmarks, rect) == 0;
  cvReleaseImage(&grey);
  cvReleaseImage(&small);
  cvReleaseImage(&colour);
  return found;
}

bool SetUpFaceModel(CPopOutCZOpenFileNew& wizard, Gdiplus::Bitmap* photo, const std::string& programFolder,
                    const char* tool, const std::string& photoPath, bool defaultFace) {
  int rect[4] = {};
  const bool started = StartFaceLibraries(programFolder);
  if (!started)
    std::fprintf(stderr, "%s: the face libraries did not start (no usable %s/lankor.dat)\n", tool,
                 programFolder.c_str());
  // No search is made when the libraries did not start; both failures then share the fallback to
  // the default template.
  if (!started || !LocateLandmarks(photo, wizard.landmarks, rect)) {
    if (!defaultFace) {
      std::fprintf(stderr, "%s: no face located in %s (--default-face goes on with the default landmark template)\n",
                   tool, photoPath.c_str());
      return false;
    }
    std::fprintf(stderr,
                 "%s: no face located in %s; using the default landmark template, which fits "
                 "\"Default Pic/model-default.jpg\" only\n",
                 tool, photoPath.c_str());
    // Factor 1.0 leaves the template at the 400-pixel width, like located points, so the scaling
    // below serves both.
    wizard.BuildDefaultLandmarkTemplate(wizard.landmarks, 1.0);
  }
  // For a photo 800 pixels wide the factor is 2.0.
  wizard.ScaleLandmarks(photo->GetWidth() / 400.0);
  wizard.DeriveLandmarksFromDetected();
  return true;
}

int OpenDemoPhoto(int argc, char** argv, const char* tool, std::unique_ptr<Gdiplus::Bitmap>& photo) {
  if (WantsHelp(argc, argv)) {
    std::printf("usage: %s PHOTO OUTDIR\n", tool);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PHOTO OUTDIR\n", tool);
    return 2;
  }
  photo.reset(LoadArgbBitmap(argv[1]));
  if (!photo) {
    std::fprintf(stderr, "%s: cannot read %s\n", tool, argv[1]);
    return 1;
  }
  if (!FitPhotoHeight(photo)) return 1;
  // With an error_code the call does not throw, and a folder that already exists is no error.
  std::error_code error;
  std::filesystem::create_directories(argv[2], error);
  return -1;
}

void LoadProgramSkins(const std::string& programFolder) {
  // The closing backslash matters: the skin paths below are appended directly.
  const CString folder = CString(platform::Utf8ToWide(programFolder).c_str()) + L"\\";
  AppFolderPath = folder;
  CreateSkinResources();
  LoadMainWndSkin(folder + L"SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(folder + L"SkinBag\\Default\\DialogSkin\\");
}

ProgramContext& ToolContext() {
  static ProgramContext context{skinImages, skinPens, CString()};
  // The one static context is shared, so this also updates the folder for holders of an earlier
  // reference.
  context.programFolder = AppFolderPath;
  return context;
}

FrameServices& ToolFrameServices() {
  class Services : public FrameServices {
   public:
    const ProgramContext& Context() override { return ToolContext(); }
  };
  static Services services;
  return services;
}

bool WantsHelp(int argc, char** argv) {
  return argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
}

bool IsJpegPath(const std::string& path) {
  // Without a dot the ending is empty and the answer false; a dot in a folder name gives something
  // like ".d/photo", which matches neither.
  std::string end = path.substr(path.rfind('.') == std::string::npos ? path.size() : path.rfind('.'));
  // tolower is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".jpg" || end == ".jpeg";
}

bool SaveToolImage(Gdiplus::Bitmap* bitmap, const std::string& path) {
  return SaveImageFile(bitmap, path, IsJpegPath(path) ? L"image/jpeg" : L"image/png");
}
