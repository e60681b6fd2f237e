// --lens FILE: a coloured lens on both eyes. FILE is a lens picture of the material library (a
// square iris disc): it is scaled and placed into each eye's 71 x 47 slot picture and cut to the
// eye opening there, as the lens controller does with the lens size and offsets of a new photo.
// A 71 x 47 FILE is taken as the left slot picture as it stands, the right eye taking its mirror
// image. --lens-mode picks the blend mode for the lenses that follow.
#include <cstdio>
#include <memory>

#include "foundation/imaging/MirrorMarker.h"
#include "foundation/imaging/Resample.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/gdiplus/Region.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

constexpr int kSlotWidth = 71, kSlotHeight = 47;
// The lens size slider's default position, in percent.
constexpr int kLensSize = 100;

BlendMode g_mode = BlendMode::Color;

// One eye in slot units: the lens centre with its offset after a new photo, and the eye opening.
struct LensSlot {
  POINT centre;
  POINT opening[4];
};
constexpr LensSlot kLeftSlot{{48 + 0, 26 + 0}, {{29, 28}, {46, 21}, {65, 31}, {46, 34}}};
constexpr LensSlot kRightSlot{{24 + 1, 26 + 1}, {{6, 31}, {25, 21}, {42, 28}, {25, 34}}};

// The slot picture: the lens scaled to 2r x 2r around the centre, transparent outside the opening.
Gdiplus::Bitmap* SlotPicture(Gdiplus::Bitmap* lens, const LensSlot& slot) {
  const int r = kLensSize * 10 / 100;
  BitmapPtr picture(new Gdiplus::Bitmap(kSlotWidth, kSlotHeight, PixelFormat32bppARGB));
  BitmapPtr scaled(ResampleBitmap(2 * r, 2 * r, lens));
  if (!scaled) return nullptr;
  {
    Gdiplus::Graphics g(picture.get());
    g.DrawImage(scaled.get(), slot.centre.x - r, slot.centre.y - r, 2 * r, 2 * r);
  }
  std::unique_ptr<Gdiplus::Region> opening(ClosedCurveRegion(slot.opening, 4));
  const std::vector<uint8_t> inside = RegionInsideMask(opening.get(), 0, 0, kSlotWidth, kSlotHeight);
  PackedPixels p;
  if (!ReadPixels(picture.get(), p)) return nullptr;
  for (size_t i = 0; i < p.Count(); ++i)
    if (!inside[i]) p.bytes[i * 4 + 3] = 0;
  if (!WritePixels(picture.get(), p)) return nullptr;
  return picture.release();
}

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
  if (file->GetWidth() == kSlotWidth && file->GetHeight() == kSlotHeight) {
    right.reset(new Gdiplus::Bitmap(kSlotWidth, kSlotHeight, PixelFormat32bppARGB));
    MirrorHorizontal(right.get(), file.get());
    left = std::move(file);
  } else {
    left.reset(SlotPicture(file.get(), kLeftSlot));
    right.reset(SlotPicture(file.get(), kRightSlot));
  }
  if (!left || !right) {
    std::fprintf(stderr, "render-makeup: cannot place the lens %s\n", value.c_str());
    return false;
  }
  delete s.view.lensLayer[0].image;
  delete s.view.lensLayer[1].image;
  s.view.lensLayer[0].image = left.release();
  s.view.lensLayer[1].image = right.release();
  // The lenses go over whatever earlier options did to the working photo.
  delete s.view.workPhotoCopy;
  s.view.workPhotoCopy = CloneWholeBitmap(s.view.workPhoto);
  s.bar.ApplyPupilLayersToPhoto(g_mode, 3);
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
