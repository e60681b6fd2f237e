// --lens FILE: a coloured lens on both eyes. FILE is a lens picture of the material library (a
// square iris disc): it is scaled and placed on each eye's iris in its 71 x 47 slot picture and cut
// to the eye opening there, as the lens controller does with the lens size and offsets of a new photo.
// A 71 x 47 FILE is taken as the left slot picture as it stands, the right eye taking its mirror
// image. --lens-mode picks the blend mode for the lenses that follow.
#include <cstdio>
#include <memory>

#include "foundation/imaging/MirrorMarker.h"
#include "kalyra/bars/EyeTemplates.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

// The lens size slider's default position, in percent.
constexpr int kLensSize = 100;

BlendMode g_mode = BlendMode::Color;

bool CheckMode(const std::string& value) {
  int v;
  return ParseInt(value, 0, 3, v);
}

bool Mode(MakeupSession&, const std::string& value) {
  int mode = 0;
  if (!ParseInt(value, 0, 3, mode)) return false;
  g_mode = static_cast<BlendMode>(mode);
  return true;
}

bool Lens(MakeupSession& s, const std::string& value) {
  BitmapPtr file(LoadBitmapFile(value));
  if (!file) return false;
  BitmapPtr left, right;
  if (file->GetWidth() == kEyeTemplateWidth && file->GetHeight() == kEyeTemplateHeight) {
    right.reset(new Gdiplus::Bitmap(kEyeTemplateWidth, kEyeTemplateHeight, PixelFormat32bppARGB));
    MirrorHorizontal(right.get(), file.get());
    left = std::move(file);
  } else {
    Gdiplus::Bitmap* photo = s.view.originalPhoto ? s.view.originalPhoto.get() : s.view.workPhoto.get();
    left.reset(DrawLensOnEye(file.get(), photo, s.view.controlPoints, 0, POINT{0, 0}, kLensSize));
    right.reset(DrawLensOnEye(file.get(), photo, s.view.controlPoints, 1, POINT{1, 1}, kLensSize));
  }
  if (!left || !right) {
    std::fprintf(stderr, "render-makeup: cannot place the lens %s\n", value.c_str());
    return false;
  }
  s.view.lensLayer[0].image.reset();
  s.view.lensLayer[1].image.reset();
  s.view.lensLayer[0].image = std::move(left);
  s.view.lensLayer[1].image = std::move(right);
  // The lenses go over whatever earlier options did to the working photo.
  s.view.workPhotoCopy.reset(CloneWholeBitmap(s.view.workPhoto));
  s.bar.lenses.ApplyPupilLayersToPhoto(g_mode, 3);
  return true;
}

const RegisterMakeupOption kLensMode{{"--lens-mode", "MODE",
                                      "blend mode of the lenses: 0 normal, 1 colour (default), "
                                      "2 colour replace, 3 soft light",
                                      Mode, true, CheckMode}};
const RegisterMakeupOption kLens{{"--lens", "FILE",
                                  "a coloured lens on both eyes (FILE: a lens picture of the library, or a "
                                  "71 x 47 left slot picture)",
                                  Lens, false, nullptr}};

}  // namespace
