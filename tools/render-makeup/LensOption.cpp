// --lens FILE: a coloured lens on both eyes. FILE is the left eye's artwork (a frame in which the
// eye spans units 26 to 62 across); the right eye takes its mirror image. --lens-mode picks the
// blend mode for the lenses that follow.
#include <memory>

#include "foundation/imaging/MirrorMarker.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

BlendMode g_mode = BlendMode::Color;

bool Mode(MakeupSession&, const std::string& value) {
  int mode = 0;
  if (!ParseInt(value, 0, 3, mode)) return false;
  g_mode = static_cast<BlendMode>(mode);
  return true;
}

bool Lens(MakeupSession& s, const std::string& value) {
  Gdiplus::Bitmap* lens = LoadBitmapFile(value);
  if (!lens) return false;
  auto* mirrored = new Gdiplus::Bitmap(static_cast<INT>(lens->GetWidth()), static_cast<INT>(lens->GetHeight()),
                                       PixelFormat32bppARGB);
  MirrorHorizontal(mirrored, lens);
  delete s.view.lensLayer[0].image;
  delete s.view.lensLayer[1].image;
  s.view.lensLayer[0].image = lens;
  s.view.lensLayer[1].image = mirrored;
  // The lenses go over whatever earlier options did to the working photo.
  delete s.view.workPhotoCopy;
  s.view.workPhotoCopy = CloneWholeBitmap(s.view.workPhoto);
  s.bar.ApplyPupilLayersToPhoto(g_mode, 3);
  return true;
}

const RegisterMakeupOption kLensMode{{"--lens-mode", "MODE",
                                      "blend mode of the following lenses: 0 normal, 1 colour (default), "
                                      "2 colour replace, 3 soft light",
                                      Mode}};
const RegisterMakeupOption kLens{{"--lens", "FILE", "a coloured lens on both eyes (FILE: the left eye's artwork)",
                                  Lens}};

}  // namespace
