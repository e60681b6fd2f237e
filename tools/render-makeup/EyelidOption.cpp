// --eyelid POINTS: double-eyelid creases. POINTS is "auto" (a crease above each upper lash line
// of the face model, on the lid's own fold where the photo shows one; none on closed eyes) or up
// to five x,y points of the first crease, then optionally '/' and up to five of the second, in
// photo pixels after the tool's 900-pixel fit: "300,410 330,400 360,408/...".
// The crease template is --eyelid-template FILE, else the skin's SkinBag/Default/x.bmp of the
// program folder, else a small grey ramp drawn here.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "kalyra/panels/CChildDlgShuangYanPi.h"
#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/LashLine.h"
#include "kalyra/renderer/PackedPixels.h"
#include "platform/core/Path.h"
#include "tools/common/ToolImages.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

namespace fs = std::filesystem;

std::string g_template;

bool Template(MakeupSession&, const std::string& value) {
  g_template = value;
  return true;
}

// Where the lid shows a fold of its own between 0.22 and 0.45 of the eye's width above the lash
// line: the shift up from the lash curve of the darkest valley across the middle of the eye (a row
// darker than the rows two pixels above and below it), or 0 when none is clear. A crease drawn
// beside the photo's own reads as a second line.
double OwnFold(const Gdiplus::Bitmap* photo, const UpperLid& lid, double down) {
  const int pw = static_cast<int>(photo->GetWidth()), ph = static_cast<int>(photo->GetHeight());
  const BYTE* in = photo->PixelBytes();
  auto light = [&](int x, int y) {
    const BYTE* q = in + (static_cast<size_t>(std::clamp(y, 0, ph - 1)) * pw + std::clamp(x, 0, pw - 1)) * 4;
    return 0.114 * q[0] + 0.587 * q[1] + 0.299 * q[2];
  };
  const double width = lid.Width();
  double best = 0, at = 0;
  for (int up = static_cast<int>(0.22 * width); up <= static_cast<int>(0.45 * width); ++up) {
    double sum = 0;
    int n = 0;
    for (int x = static_cast<int>(lid.p[0].x + 0.3 * width); x <= lid.p[0].x + 0.7 * width; ++x) {
      const int y = static_cast<int>(std::lround(lid.At(x) + down)) - up;
      sum += 0.5 * (light(x, y - 2) + light(x, y + 2)) - light(x, y);
      ++n;
    }
    if (n > 0 && sum / n > best) best = sum / n, at = up;
  }
  return best >= 4 ? at : 0;
}

// A crease where a lid folds: on the lid's own fold where the photo shows one, else 0.3 of the
// eye's width above its upper lash line (the one the photo shows, when found; the lid's points
// often lie a little inside the eye). It runs along the lid from near one corner to near the
// other, flatter than the lash line towards its ends, where it fades. None on closed lids or dark
// glasses: no fold shows there. Left to right; all x = -1 for none.
void AutoPoints(const ControlPointSet& cp, int firstControl, int otherControl, const Gdiplus::Bitmap* photo,
                POINT out[kEyelidPointCount]) {
  for (int i = 0; i < kEyelidPointCount; ++i) out[i] = POINT{-1, -1};
  const UpperLid lid = UpperLidOf(&cp[firstControl], control::kGroupPointCount);
  if (!lid.valid || !photo || HiddenEyes(photo, &cp[firstControl], &cp[otherControl]) != EyesHidden::No) return;
  const LashLine lash = FindLashLine(photo, lid);
  const double down = lash.found ? lash.shift : 0.0;
  const double width = lid.Width();
  const double fold = OwnFold(photo, lid, down);
  const double lift = fold > 0 ? fold : std::max(3.0, 0.3 * width);
  const double along[kEyelidPointCount] = {0.08, 0.3, 0.5, 0.7, 0.92};
  const double rise[kEyelidPointCount] = {0.75, 0.95, 1.0, 0.95, 0.75};
  for (int i = 0; i < kEyelidPointCount; ++i) {
    const double x = lid.p[0].x + along[i] * width;
    out[i] = POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(lid.At(x) + down - rise[i] * lift))};
  }
}

bool ParsePoints(const std::string& text, POINT out[kEyelidPointCount]) {
  std::istringstream in(text);
  std::string item;
  int n = 0;
  while (in >> item) {
    int x = 0, y = 0;
    char comma = 0, rest = 0;
    std::istringstream p(item);
    if (n == kEyelidPointCount || !(p >> x >> comma >> y) || comma != ',' || (p >> rest) || x < 0 || y < 0) return false;
    out[n++] = {x, y};
  }
  return n >= 2;
}

// The grey ramp the crease mask is cut from: dark (full crease) at the middle of the top edge,
// fading downwards and towards both ends.
Gdiplus::Bitmap* DrawTemplate() {
  const int w = 120, h = 16;
  PackedPixels p;
  p.width = w;
  p.height = h;
  p.bytes.assign(p.Count() * 4, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double across = std::abs(x - w / 2.0) / (w / 2.0), down = y / static_cast<double>(h);
      const double strength = std::max(0.0, 1.0 - down * 1.3) * std::max(0.0, 1.0 - across * across);
      const BYTE grey = static_cast<BYTE>(150 - 102 * strength);
      BYTE* q = p.At(x, y);
      q[0] = q[1] = q[2] = grey;
    }
  return NewBitmapFromPixels(p);
}

bool Eyelid(MakeupSession& s, const std::string& value) {
  static CChildDlgShuangYanPi panel(s.bar.context);
  s.frame.barLeft = &s.bar.viewSide;
  s.bar.eyelid.eyelidPanel = &panel;
  if (value == "auto") {
    AutoPoints(s.view.controlPoints, control::kLeftEye, control::kRightEye, s.view.workPhoto.get(),
               panel.firstEyelidPoints);
    AutoPoints(s.view.controlPoints, control::kRightEye, control::kLeftEye, s.view.workPhoto.get(),
               panel.secondEyelidPoints);
  } else {
    const size_t slash = value.find('/');
    if (!ParsePoints(value.substr(0, slash), panel.firstEyelidPoints) ||
        (slash != std::string::npos && !ParsePoints(value.substr(slash + 1), panel.secondEyelidPoints))) {
      std::fprintf(stderr, "render-makeup: --eyelid takes auto or 2 to 5 points x,y[/x,y ...], not '%s'\n",
                   value.c_str());
      return false;
    }
  }

  // The renderer reads the template from the program folder; a given or drawn one goes into a
  // folder of its own that stands in for it.
  const fs::path skin = fs::path(RENDER_MAKEUP_PROGRAM_FOLDER) / "SkinBag" / "Default" / "x.bmp";
  fs::path folder;
  if (!g_template.empty() || !fs::exists(skin)) {
    std::unique_ptr<Gdiplus::Bitmap> templ(g_template.empty() ? DrawTemplate() : LoadBitmapFile(g_template));
    if (!templ) return false;
    folder = fs::temp_directory_path() / ("render-makeup-eyelid-" + std::to_string(::getpid()));
    fs::create_directories(folder / "SkinBag" / "Default");
    SaveImageFile(templ.get(), (folder / "SkinBag" / "Default" / "x.bmp").string(), L"image/bmp");
    platform::SetProgramFolderForTesting(platform::ProgramPath(folder.string() + "/"));
  } else {
    platform::SetProgramFolderForTesting(platform::ProgramPath(std::string(RENDER_MAKEUP_PROGRAM_FOLDER) + "/"));
  }
  panel.editedEyelid = 0;
  s.view.RenderDoubleEyelid();
  platform::SetProgramFolderForTesting(L"");
  if (!folder.empty()) fs::remove_all(folder);

  for (int i = 0; i < 2; ++i) {
    if (!s.view.eyelidLayer[i]) continue;
    const RECT& r = s.view.eyelidLayerRect[i];
    std::fprintf(stderr, "crease %d: layer (%ld, %ld, %ld, %ld), hit box (%ld, %ld, %ld, %ld)\n", i + 1,
                static_cast<long>(r.left), static_cast<long>(r.top), static_cast<long>(r.right),
                static_cast<long>(r.bottom), static_cast<long>(s.view.eyelidRects[i].left),
                static_cast<long>(s.view.eyelidRects[i].top), static_cast<long>(s.view.eyelidRects[i].right),
                static_cast<long>(s.view.eyelidRects[i].bottom));
    s.AddOverlay(s.view.eyelidLayer[i].get(), r);
  }
  return true;
}

bool CheckPoints(const std::string& value) {
  POINT first[kEyelidPointCount], second[kEyelidPointCount];
  const size_t slash = value.find('/');
  if (value == "auto" || (ParsePoints(value.substr(0, slash), first) &&
                          (slash == std::string::npos || ParsePoints(value.substr(slash + 1), second))))
    return true;
  std::fprintf(stderr, "render-makeup: --eyelid takes auto or 2 to 5 points x,y[/x,y ...], not '%s'\n", value.c_str());
  return false;
}

const RegisterMakeupOption kTemplate{
    {"--eyelid-template", "FILE", "grey crease template for --eyelid (default: the skin's)", Template, true, nullptr}};
const RegisterMakeupOption kEyelid{
    {"--eyelid", "POINTS", "double-eyelid creases: auto, or x,y points of the first crease[/of the second]", Eyelid,
     false, CheckPoints}};

}  // namespace
