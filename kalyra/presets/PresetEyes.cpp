// The eye components: eye shadow, eyeliner, eyelashes and coloured lenses, built at template size
// from the material library's part pictures; the drawing stretches them into the eye boxes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/imaging/MirrorMarker.h"
#include "foundation/imaging/PixelOps.h"
#include "kalyra/presets/PresetMaterials.h"
#include "kalyra/presets/PresetPixels.h"
#include "kalyra/presets/PresetRenderer.h"
#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/renderer/LensPlacement.h"
#include "kalyra/renderer/PackedPixels.h"
#include "platform/core/KeptByStamp.h"
#include "kalyra/renderer/RegionMask.h"
#include "platform/core/File.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;
constexpr int kTemplateWidth = 71, kTemplateHeight = 47;

// Every rendering (a click, each of the eight thumbnails) reads the same few part pictures: each
// is decoded once and kept by its file's stamp.
// A part picture, or null when the file is missing or unreadable.
BitmapPtr LoadPart(const CString& path) {
  static platform::KeptByStamp<BitmapPtr> kept(64);
  std::optional<BitmapPtr> part = kept.Get(
      path.GetString(), 0,
      [&]() -> std::optional<BitmapPtr> {
        BitmapPtr loaded(Gdiplus::Bitmap::FromFile(path));
        if (!loaded || loaded->GetWidth() == 0 || loaded->GetHeight() == 0) return std::nullopt;
        return BitmapPtr(CloneWholeBitmap(loaded.get()));
      },
      [](const BitmapPtr& p) { return BitmapPtr(CloneWholeBitmap(p.get())); });
  return part ? std::move(*part) : nullptr;
}

void DrawStretched(Gdiplus::Bitmap* target, Gdiplus::Bitmap* part) {
  Gdiplus::Graphics g(target);
  g.DrawImage(part, Gdiplus::Rect(0, 0, static_cast<INT>(target->GetWidth()), static_cast<INT>(target->GetHeight())));
}

BitmapPtr Mirrored(Gdiplus::Bitmap* bitmap) {
  BitmapPtr mirror(CloneWholeBitmap(bitmap));
  MirrorHorizontal(mirror.get(), bitmap);
  return mirror;
}

// Eye shadow stays off the eye itself: the layer's alpha (a template stretched over its rect) is
// cleared inside the opening of the eye whose centre its rect holds, so that it never covers the
// white or the iris. Eyeliner and lashes are kept whole: where they are drawn they are moved onto
// the lash line the photo shows, and a part cleared here would move with them, leaving a stub.
void ClearEyeOpening(const PresetRun& run, MakeupLayer& layer) {
  if (!layer.image) return;
  const RECT& r = layer.rect;
  if (r.right <= r.left || r.bottom <= r.top) return;
  for (int first : {control::kLeftEye, control::kRightEye}) {
    long cx = 0, cy = 0;
    for (int i = 0; i < control::kGroupPointCount; ++i) {
      cx += run.sp[first + i].x;
      cy += run.sp[first + i].y;
    }
    cx /= control::kGroupPointCount;
    cy /= control::kGroupPointCount;
    if (cx < r.left || cx >= r.right || cy < r.top || cy >= r.bottom) continue;
    ClearOpeningCover(layer.image.get(), r, &run.sp[first], control::kGroupPointCount);
    return;
  }
}

void KeepScaledAlpha(MakeupLayer& layer, int percent) {
  ReplaceBitmap(layer.sourceImage, CloneWholeBitmap(layer.image));
  CopyAlphaScaled(layer.image.get(), layer.sourceImage.get(), percent);
}

// The layers' names: each side's text followed by the material's number.
struct PairNames {
  const wchar_t* leftKey;
  const wchar_t* rightKey;
  const CString& number;
};

// Left layer from the composed template, right layer from its mirror, each with its eye box.
void FillPair(PresetRun& run, MakeupLayer& left, MakeupLayer& right, Gdiplus::Bitmap* composed,
              const PairNames& names) {
  const int w = static_cast<int>(composed->GetWidth()), h = static_cast<int>(composed->GetHeight());
  FillMakeupLayer(left, composed, run.leftBox.Place(w, h), {.name = run.Text(names.leftKey) + names.number});
  BitmapPtr mirror = Mirrored(left.image.get());
  FillMakeupLayer(right, mirror.get(), run.rightBox.Place(w, h), {.name = run.Text(names.rightKey) + names.number});
}

// One eye's lens on the run's image: placed on the iris the image shows (as the lens controller
// places it), cut to the eye opening, tinted when the preset recolours it. A position under 10
// draws none.
Gdiplus::Bitmap* LensImage(const PresetRun& run, Gdiplus::Bitmap* lens, int which, bool tint, COLORREF color) {
  const int position = run.in.settings.lensSizePosition;
  BitmapPtr image;
  if (PresetLensRadius(position) > 0) {
    const EyeBox& box = which == 0 ? run.leftBox : run.rightBox;
    LensEye eye;
    eye.which = which;
    eye.points = &run.sp[which == 0 ? control::kLeftEye : control::kRightEye];
    eye.otherPoints = &run.sp[which == 0 ? control::kRightEye : control::kLeftEye];
    eye.eyeDistance = EyeDistance(&run.sp[control::kLeftEye], &run.sp[control::kRightEye]);
    eye.box = LensBox{box.unitX, box.unitY, box.x, box.y};
    image.reset(DrawLensOnEye(lens, run.under, eye, kNewPhotoLensOffset[which], position));
  }
  if (!image) image.reset(NewLayerBitmap(kTemplateWidth, kTemplateHeight));
  return tint ? TintToColor(image.get(), color, 0, 50) : image.release();
}

}  // namespace

void RenderPresetEyeShadow(PresetRun& run, const PresetComponent& c) {
  MakeupLayer& left = run.records[PresetSlot::EyeShadowLeft];
  MakeupLayer& right = run.records[PresetSlot::EyeShadowRight];
  left.materialName = right.materialName = c.materialName;
  std::vector<BitmapPtr> parts;
  for (const CString& path : EyeShadowPartPaths(c.materialName)) parts.push_back(LoadPart(path));

  BitmapPtr composed(NewLayerBitmap(kTemplateWidth, kTemplateHeight));
  for (const BitmapPtr& part : parts)
    if (part) DrawStretched(composed.get(), part.get());
  FillPair(run, left, right, composed.get(), {L"KYDlgFullMakeupTip25", L"KYDlgFullMakeupTip26", c.numberText});
  left.strength = right.strength = c.strength;

  ReplaceBitmap(left.image, NewLayerBitmap(kTemplateWidth, kTemplateHeight));
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i]) continue;
    if (c.recolor) {
      const COLORREF color = c.colors[i];
      FillBitmapColor(parts[i].get(), color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    }
    DrawStretched(left.image.get(), parts[i].get());
  }
  ReplaceBitmap(right.image, Mirrored(left.image.get()).release());
  ClearEyeOpening(run, left);
  ClearEyeOpening(run, right);
  KeepScaledAlpha(left, c.strength);
  KeepScaledAlpha(right, c.strength);
}

void RenderPresetEyeLayers(PresetRun& run, const PresetComponent& c) {
  const bool liner = c.kind == static_cast<int>(PresetComponentKind::Eyeliner);
  MakeupLayer& left = run.records[liner ? PresetSlot::EyelinerLeft : PresetSlot::EyelashLeft];
  MakeupLayer& right = run.records[liner ? PresetSlot::EyelinerRight : PresetSlot::EyelashRight];
  left.materialName = right.materialName = c.materialName;
  std::vector<BitmapPtr> parts;
  for (const CString& path : liner ? EyelinerPartPaths(c.materialName) : EyelashPartPaths(c.materialName))
    parts.push_back(LoadPart(path));

  // Without its first part the material has no size: the layers are not built.
  if (parts[0]) {
    BitmapPtr composed(NewLayerBitmap(static_cast<int>(parts[0]->GetWidth()), static_cast<int>(parts[0]->GetHeight())));
    for (const BitmapPtr& part : parts)
      if (part) DrawStretched(composed.get(), part.get());
    FillPair(run, left, right, composed.get(),
             {liner ? L"KYDlgFullMakeupTip27" : L"KYDlgFullMakeupTip29",
              liner ? L"KYDlgFullMakeupTip28" : L"KYDlgFullMakeupTip30", c.numberText});
  }
  left.colors[0] = right.colors[0] = c.colors[0];
  left.strength = right.strength = c.strength;
  if (!left.image) return;
  const COLORREF color = c.recolor ? c.colors[0] : 0;
  for (MakeupLayer* l : {&left, &right}) {
    if (!l->image) continue;
    FillBitmapColor(l->image.get(), color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    KeepScaledAlpha(*l, c.strength);
  }
}

void RenderPresetPupil(PresetRun& run, const PresetComponent& c) {
  MakeupLayer& left = run.records[PresetSlot::LensLeft];
  MakeupLayer& right = run.records[PresetSlot::LensRight];
  // Both, as the lens panel names them: a project names the pair's material after one of them.
  left.materialName = right.materialName = c.materialName;
  left.colors[0] = right.colors[0] = c.colors[0];
  left.strength = right.strength = c.strength;
  BitmapPtr lens = LoadPart(LensPicturePath(c.materialName));
  if (!lens) return;
  ReplaceBitmap(left.image, LensImage(run, lens.get(), 0, c.recolor != 0, left.colors[0]));
  ReplaceBitmap(right.image, LensImage(run, lens.get(), 1, c.recolor != 0, left.colors[0]));
  KeepScaledAlpha(left, left.strength);
  KeepScaledAlpha(right, right.strength);
}
