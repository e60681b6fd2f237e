// compose-view PHOTO OUTDIR [SPLIT_X]
//
// Loads a portrait as render-makeup does, builds every kind of layer on it (foundation, powder,
// lenses, eye shadow, eyeliner, eyelashes, brows, lips, blush, double eyelid, dyed hair), lets the
// view compose its overlay and writes what the view paints:
//   OUTDIR/normal.png    the photo with its makeup, 1:1
//   OUTDIR/compare.png   the compare split at SPLIT_X (default: the middle)
//   OUTDIR/sweep.png     four moments of the preset sweep side by side, at half size
// The eye templates come from the material library as the eye controllers load them; the other
// layers through render-makeup's option handlers, which call the renderer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/imaging/MirrorMarker.h"
#include "foundation/imaging/PixelOps.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/presets/PresetMaterials.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

bool RunOption(MakeupSession& s, const char* name, const std::string& value) {
  const MakeupOption* option = FindMakeupOption(name);
  if (!option) return false;
  std::printf("compose-view: %s %s\n", name, value.c_str());
  return option->run(s, value);
}

BitmapPtr LoadPart(const CString& path) {
  BitmapPtr loaded(Gdiplus::Bitmap::FromFile(path.GetString()));
  if (!loaded || loaded->GetWidth() == 0 || loaded->GetHeight() == 0) return nullptr;
  return BitmapPtr(CloneWholeBitmap(loaded.get()));
}

// The parts stretched over one picture of the given size, each tinted in its colour; the right
// eye takes the mirror image. False when a part is missing.
bool FillEyePair(MakeupLayer (&pair)[2], const std::vector<CString>& paths, int w, int h,
                 const std::vector<COLORREF>& colours) {
  BitmapPtr picture(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  for (size_t i = 0; i < paths.size(); ++i) {
    BitmapPtr part = LoadPart(paths[i]);
    if (!part) {
      std::fprintf(stderr, "compose-view: missing %s\n", platform::WideToUtf8(paths[i].GetString()).c_str());
      return false;
    }
    const COLORREF c = colours[std::min(i, colours.size() - 1)];
    FillBitmapColor(part.get(), GetRValue(c), GetGValue(c), GetBValue(c));
    Gdiplus::Graphics g(picture.get());
    g.DrawImage(part.get(), Gdiplus::Rect(0, 0, w, h));
  }
  BitmapPtr mirror(CloneWholeBitmap(picture.get()));
  MirrorHorizontal(mirror.get(), picture.get());
  ReplaceBitmap(pair[0].image, picture.release());
  ReplaceBitmap(pair[1].image, mirror.release());
  return true;
}

bool EyeTemplates(MakeupSession& s) {
  platform::SetProgramFolderForTesting(platform::Utf8ToWide(std::string(RENDER_MAKEUP_PROGRAM_FOLDER) + "/"));
  const bool ok = FillEyePair(s.view.eyeShadowLayer, EyeShadowPartPaths(L"ys-t-10.png"), 71, 47,
                              {RGB(150, 90, 170), RGB(200, 140, 190), RGB(240, 210, 230)}) &&
                  FillEyePair(s.view.eyelinerLayer, EyelinerPartPaths(L"yanxian03-l.jpg"), 71, 47, {RGB(30, 20, 25)}) &&
                  FillEyePair(s.view.eyelashLayer, EyelashPartPaths(L"jiemao01-l.jpg"), 71, 47, {RGB(10, 10, 10)});
  platform::SetProgramFolderForTesting(L"");
  return ok;
}

// Strokes down the hair beside the face, following the face region's edge a little outside it
// from its top to eye level, in the format of render-makeup's --hair file.
std::string HairStrokes(const CKalyraView& v, int w, int h, const std::string& folder) {
  const std::vector<uint8_t> inside = RegionInsideMask(v.faceRegion.get(), 0, 0, w, h);
  const int eyeLevel = std::clamp(static_cast<int>(v.controlPoints[9].y), 0, h - 1);
  const std::string path = folder + "/hair-strokes.txt";
  std::ofstream out(path);
  out << "feature 1\ncolour 150 60 40\n";
  for (int side = 0; side < 2; ++side)
    for (int offset : {8, 18}) {
      bool down = false;
      for (int y = 0; y <= eyeLevel; y += 4) {
        int edge = -1;
        for (int x = 0; x < w; ++x) {
          const int at = side == 0 ? x : w - 1 - x;
          if (inside[static_cast<size_t>(y) * w + at]) {
            edge = at;
            break;
          }
        }
        if (edge < 0) continue;
        const int x = side == 0 ? edge - offset : edge + offset;
        out << (down ? "move " : "down ") << std::clamp(x, 0, w - 1) << ' ' << y << '\n';
        down = true;
      }
      out << "colour 150 60 40\n";  // ends the stroke
    }
  return path;
}

bool Save(Gdiplus::Bitmap* b, const std::string& path) {
  if (b && SaveImageFile(b, path)) {
    std::printf("compose-view: wrote %s\n", path.c_str());
    return true;
  }
  std::fprintf(stderr, "compose-view: cannot write %s\n", path.c_str());
  return false;
}

}  // namespace

const char* MakeupToolName() { return "compose-view"; }

void MakeupSession::AddOverlay(Gdiplus::Bitmap*, const RECT&) {}  // the view composes instead

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    std::printf("usage: compose-view PHOTO OUTDIR [SPLIT_X]\n");
    return 0;
  }
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: compose-view PHOTO OUTDIR [SPLIT_X]\n");
    return 2;
  }
  const std::string outDir = argv[2];
  MakeupSession s;
  s.photoPath = argv[1];
  s.frame.view = &s.view;
  s.view.mainFrame = &s.frame;
  s.frame.barColor = &s.colorBar;
  s.frame.barLeft = &s.bar.viewSide;
  SetMainFrame(&s.frame);

  const std::wstring runtime = platform::Utf8ToWide(RENDER_MAKEUP_PROGRAM_FOLDER);
  LoadMainWndSkin(CString(runtime.c_str()) + L"\\SkinBag\\Default\\MainWnd\\");  // the split handle

  BitmapPtr photo(LoadBitmapFile(argv[1]));
  if (!photo || !FitPhotoHeight(photo)) return 1;
  const int w = static_cast<int>(photo->GetWidth()), h = static_cast<int>(photo->GetHeight());
  int split = w / 2;
  if (argc == 4 && !ParseInt(argv[3], 0, w, split)) return 2;

  CPopOutCZOpenFileNew wizard{ToolContext()};

  wizard.OpenOver(&s.frame);
  // No face found: the default face model goes on, as the program does after a cancelled search.
  SetUpFaceModel(wizard, photo.get(), RENDER_MAKEUP_PROGRAM_FOLDER, "compose-view", argv[1], true);
  ComputeFaceRect(&s.view.controlPoints[0], w, h, s.view.faceRect);
  s.view.basePhoto.reset(CloneWholeBitmap(photo.get()));
  s.view.beforePhoto.reset(CloneWholeBitmap(photo.get()));
  s.view.clientSize.cx = w;
  s.view.clientSize.cy = h;
  s.view.SetPhoto(photo.get());
  // The loaders' face region: the area inside the face outline and forehead.
  s.view.faceRegion.reset(ClosedCurveRegion(s.view.landmarks.data(), 28));

  const std::string lens = std::string(RENDER_MAKEUP_PROGRAM_FOLDER) + "/Shangzhuang/Tongkong/lens07.png";
  const std::pair<const char*, std::string> steps[] = {
      {"--foundation", "2"},
      {"--powder", "0"},
      {"--lens", lens},
      {"--brows", "computed"},
      {"--lip-color", "200,40,80"},
      {"--lips", "gloss"},
      {"--blush", "1"},
      {"--eyelid", "auto"},
      {"--hair", HairStrokes(s.view, w, h, outDir)},
  };
  for (const auto& [name, value] : steps)
    if (!RunOption(s, name, value)) return 1;
  if (!EyeTemplates(s)) return 1;
  s.view.ComposeMakeupLayers();
  std::printf("compose-view: overlay has content: %d\n", s.view.overlayHasContent);

  // Normal view: the whole photo 1:1 in a client of its size.
  s.view.displayRect = CRect(0, 0, w, h);
  s.view.zoomPercent = 100;
  BitmapPtr normal = s.view.PaintViewBuffer();
  BitmapPtr compare = s.view.PaintCompareBuffer(split);
  BitmapPtr sweep(new Gdiplus::Bitmap(2 * w + 3 * 8, h / 2, PixelFormat32bppARGB));
  {
    Gdiplus::Graphics g(sweep.get());
    g.Clear(Gdiplus::Color(255, 80, 80, 80));
    for (int k = 0; k < 4; ++k) {
      BitmapPtr frame = s.view.PaintCompareBuffer(w * (k + 1) / 5);
      g.DrawImage(frame.get(), Gdiplus::Rect(k * (w / 2 + 8), 0, w / 2, h / 2));
    }
  }
  const bool ok = Save(normal.get(), outDir + "/normal.png") && Save(compare.get(), outDir + "/compare.png") &&
                  Save(sweep.get(), outDir + "/sweep.png");
  SetMainFrame(nullptr);
  return ok ? 0 : 1;
}
