// The preset renderer: reads a stored preset section by section into its own records, draws them
// onto the face image in a fixed order, and keeps the full rendering's records in the store.
#include "kalyra/presets/PresetRenderer.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/imaging/PixelOps.h"
#include "kalyra/presets/PresetPixels.h"
#include "kalyra/renderer/EyeMakeupDrawing.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/core/KeptByStamp.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"
#include "platform/gdiplus/Gdiplus.h"

CString LanguageFileText(const wchar_t* key) {
  const std::wstring file = platform::ProgramFolder() + L"Language\\Language.ini";
  auto read = [&] {
    wchar_t buffer[kPresetTextSize] = {};
    GetPrivateProfileString(L"Simplified", key, L"", buffer, kPresetTextSize, file.c_str());
    return std::optional<CString>(CString(buffer));
  };
  // A null key skips the cache, whose std::wstring key cannot be made from a null pointer.
  if (!key) return *read();
  // A rendering names its layers with a few dozen texts: each is kept by the file's stamp and read
  // again once the file changes.
  static platform::KeptByStamp<CString, std::wstring> kept(256);
  return *kept.Get(file, key, read);
}

int LipBlendModeForChoice(int choice) {
  switch (choice) {
    case 0:
      return static_cast<int>(BlendMode::SoftLight);
    case 1:
      return static_cast<int>(BlendMode::Normal);
    case 2:
      return static_cast<int>(BlendMode::ColorReplace);
    default:
      return -1;
  }
}

// Type 3 has the same alphas as type 0, because every value but 1 and 2 ends at the last line.
LiquidAlphas LiquidAlphasOf(int type) {
  if (type == 1) return {90, 120, 110};
  if (type == 2) return {60, 90, 80};
  return {30, 60, 50};
}

// The run keeps a reference to the inputs and plain pointers to the image, so both must outlive
// it, and the image must not be null. The frame is filled in first because the control points and
// eye boxes are mapped through it.
PresetRun::PresetRun(const PresetInputs& inputs, Gdiplus::Bitmap* target, double scale, int dx, int dy)
    : in(inputs), image(target), under(target) {
  frame.s = scale;
  frame.dx = dx;
  frame.dy = dy;
  imageWidth = static_cast<int>(image->GetWidth());
  imageHeight = static_cast<int>(image->GetHeight());
  photoWidth = inputs.settings.photoWidth > 0 ? inputs.settings.photoWidth : imageWidth;
  photoHeight = inputs.settings.photoHeight > 0 ? inputs.settings.photoHeight : imageHeight;
  for (int i = 0; i < kControlPointCount; ++i) sp[i] = frame.Map(inputs.face.cp[i]);
  leftBox = LeftEyeBox(inputs.face.cp, frame);
  rightBox = RightEyeBox(inputs.face.cp, frame);
}

// Looks the key up in the run's own list before asking the inputs. The list grows inside a const
// method, so one run must not be shared between threads without a lock. The text is returned by
// value, which keeps it valid when the vector reallocates.
CString PresetRun::Text(const wchar_t* key) const {
  if (!in.text) return CString();
  // A null key is passed straight on: it can be neither compared with nor stored as a
  // std::wstring.
  if (!key) return in.text(key);
  for (const auto& [k, v] : texts)
    if (k == key) return v;
  texts.emplace_back(key, in.text(key));
  return texts.back().second;
}

namespace {

// The component's number picks the kind of foundation: negative is liquid, 0 and up is the powder
// area of that index. Liquid codes -1 to -4 stand for types 0 to 3, so -3 sets type 2; a code
// below -4 keeps the type of the last liquid foundation.
void RenderFoundation(int& liquidType, PresetRun& run, const PresetComponent& c) {
  PresetRecords& r = run.records;
  MakeupLayer& liquid = r[PresetSlot::LiquidFoundation];
  const int code = c.number;
  if (code < 0) {
    liquid.colors[0] = c.colors[0];
    liquid.strength = c.strength;
    if (code >= -4) liquidType = -code - 1;
    // The layer keeps the alphas of type 0 whatever its type, which only names it: a rendering
    // with the type's alphas would be drawn over whole, so it is rendered once, with type 0's.
    PlacePresetLiquidLayer(run, r.powder, r.powderSecond, liquid, liquidType);
    // Placing comes first, since it makes the region and the empty image that are filled here. The
    // strength is a percentage: an alpha of 30 at strength 50 becomes 15.
    RenderPresetLiquidLayerScaled(run, liquid, 0, liquid.strength);
    return;
  }
  // The powder table has eight records per side.
  if (code >= kPowderAreaCount) return;
  r.powder[code].colors[0] = c.colors[0];
  r.powder[code].strength = c.strength;
  RenderPresetPowderComponent(run, r.powder, r.powderSecond, liquid, code);
}

// Prepares both lip outlines, then has RenderPresetLips draw either the colour (mode 0) or the
// liner (mode 1). The liner needs the outlines as well, because its region is built from them.
// Strength is applied last, from the full-strength copy left in sourceImage, so that copy stays
// unscaled.
void RenderLips(PresetRun& run, const PresetComponent& c, bool liner) {
  PresetRecords& r = run.records;
  MakeupLayer& color = r[PresetSlot::LipColor];
  MakeupLayer& ring = r[PresetSlot::LipRing];
  MakeupLayer& linerLayer = r[PresetSlot::LipLiner];
  const KeyPointSet& kp = run.in.face.kp;
  // This width is in photo pixels, unlike the mapped points beside it, which is why the scale is
  // passed along separately.
  const int w = kp[4].x - kp[3].x;
  // Control points 48 to 55 are the lip outline; RenderPresetLips draws nothing unless there are
  // exactly eight.
  color.points.assign(run.sp + 48, run.sp + 56);
  ring.points = InnerLipPoints(run.frame.Map(kp[3]), run.frame.Map(kp[4]), w, run.frame.s, !liner);
  // Set for a liner too: RenderPresetLips fills the liner with this record's first colour, not
  // with the liner record's own.
  color.colors[0] = c.colors[0];
  color.strength = c.strength;
  if (!liner) {
    // The ring is coloured with the preset's colour as well, not with a default one.
    ring.colors[0] = c.colors[0];
    color.styleIndex = ring.styleIndex = c.number;
    RenderPresetLips(run, color, ring, linerLayer, 0, c.number);
    for (MakeupLayer* l : {&color, &ring})
      if (l->image.get() && l->sourceImage.get()) CopyAlphaScaled(l->image.get(), l->sourceImage.get(), l->strength);
    return;
  }
  linerLayer.colors[0] = c.colors[0];
  linerLayer.strength = c.strength;
  ring.styleIndex = c.number;
  // The texture argument has no effect in mode 1, which textures no layer.
  RenderPresetLips(run, color, ring, linerLayer, 1, 0);
  if (linerLayer.image && linerLayer.sourceImage)
    CopyAlphaScaled(linerLayer.image.get(), linerLayer.sourceImage.get(), linerLayer.strength);
}

}  // namespace

// Fills the records only and ignores any other kind; the lips reach the image when
// DrawPresetLayers is called on the run.
void RenderPresetLipComponent(PresetRun& run, const PresetComponent& c) {
  if (c.kind == static_cast<int>(PresetComponentKind::LipColor) || c.kind == static_cast<int>(PresetComponentKind::LipLiner))
    RenderLips(run, c, c.kind == static_cast<int>(PresetComponentKind::LipLiner));
}

Gdiplus::Bitmap* RenderPresetOnImage(const PresetInputs& inputs, Gdiplus::Bitmap* image, int index,
                                     const PresetFrame& frame, PresetLayerStore* store, int& liquidType) {
  // Written as !(s > 0) so that a NaN scale is turned away along with zero and negative ones.
  if (!image || image->GetWidth() == 0 || image->GetHeight() == 0 || !(frame.s > 0)) return CloneWholeBitmap(image);
  PresetRun run(inputs, image, frame.s, frame.dx, frame.dy);
  // Components only fill records here, so each one samples the image before any makeup is on it.
  // Their order in the preset does not decide what lies on top, but it does matter where two share
  // a record: a later powder for the same area replaces the earlier one's colour and strength.
  for (const PresetComponent& c : ReadPresetComponents(PresetFilePath(index))) {
    switch (static_cast<PresetComponentKind>(c.kind)) {
      case PresetComponentKind::EyeShadow:
        RenderPresetEyeShadow(run, c);
        break;
      case PresetComponentKind::Eyeliner:
      case PresetComponentKind::Eyelashes:
        RenderPresetEyeLayers(run, c);
        break;
      case PresetComponentKind::ColoredPupil:
        RenderPresetPupil(run, c);
        break;
      case PresetComponentKind::Eyebrows:
        RenderPresetBrows(run, c);
        break;
      case PresetComponentKind::Blush:
        RenderPresetBlush(run, c);
        break;
      case PresetComponentKind::LipColor:
        RenderLips(run, c, false);
        break;
      case PresetComponentKind::LipLiner:
        RenderLips(run, c, true);
        break;
      case PresetComponentKind::Foundation:
        RenderFoundation(liquidType, run, c);
        break;
      default:
        break;
    }
  }
  DrawPresetLayers(run);
  // Drawing only reads the records, so the store takes them rather than copying each image.
  if (store) store->Store(index, std::move(run.records));
  return CloneWholeBitmap(image);
}

// Samples with the mapped points, which are in the pixels of the run's image, and keeps the result
// in the run even though it is const. DrawPresetLayers clears it.
SkinModel RunSkinModel(const PresetRun& run) {
  if (run.skin) return *run.skin;
  ControlPointSet cp{};
  for (int i = 0; i < kControlPointCount; ++i) cp[i] = run.sp[i];
  run.skin = SampleSkinModel(run.image, cp);
  return *run.skin;
}

// The order of the calls is the stacking order: liquid foundation, lenses, eye makeup, brows,
// blush, lips, then powder over everything. Moving a call changes which layer covers which.
void DrawPresetLayers(PresetRun& run) {
  // The image changes here: a later request samples it again.
  run.skin.reset();
  PresetRecords& r = run.records;
  const PresetSettings& set = run.in.settings;
  const double s = run.frame.s;
  Gdiplus::Graphics g(run.image);
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  // Layers a preset does not use have no image and are skipped here, so callers need not test for
  // them. The picture is stretched to the given size.
  auto draw = [&](const MakeupLayer& l, int x, int y, int w, int h) {
    if (l.image.get() && w > 0 && h > 0) g.DrawImage(l.image.get(), Gdiplus::Rect(x, y, w, h));
  };
  auto atRect = [&](const MakeupLayer& l) {
    draw(l, l.rect.left, l.rect.top, l.rect.right - l.rect.left, l.rect.bottom - l.rect.top);
  };
  // Places a template picture at the eye box, scaling its pixel size by the box's units and
  // widening it by grow on every side.
  auto inBox = [&](const MakeupLayer& l, const EyeBox& box, double grow) {
    if (!l.image) return;
    const int w = static_cast<int>(l.image->GetWidth()), h = static_cast<int>(l.image->GetHeight());
    draw(l, Trunc(box.x - grow), Trunc(box.y - grow), Trunc(w * box.unitX + 2 * grow), Trunc(h * box.unitY + 2 * grow));
  };

  const MakeupLayer& liquid = r[PresetSlot::LiquidFoundation];
  // Liquid foundation is drawn at its bitmap's own size from liquidOrigin; its rect is not used.
  if (liquid.visible == 1 && liquid.image)
    draw(liquid, run.liquidOrigin.x, run.liquidOrigin.y, static_cast<int>(liquid.image->GetWidth()),
         static_cast<int>(liquid.image->GetHeight()));
  inBox(r[PresetSlot::LensLeft], run.leftBox, 0);
  inBox(r[PresetSlot::LensRight], run.rightBox, 0);
  // Each eye's shadow, eyeliner and lashes go on together, kept out of the eye opening, the
  // shadow faded over the photo's dark lashes.
  const double grow = set.linerGrowPixels * s;
  // The same placing as inBox, but collected as corner points for DrawEyeMakeup. With box.x 40, a
  // picture 200 wide, unitX 0.5 and by 3, it runs from 37 to 143 instead of 40 to 140. The pieces
  // only point at the records' images, so those must stay in place until the eye is drawn.
  auto boxCorners = [&](const MakeupLayer& l, const EyeBox& box, double by, std::vector<EyePiece>& pieces) {
    if (!l.image) return;
    const int w = static_cast<int>(l.image->GetWidth()), h = static_cast<int>(l.image->GetHeight());
    const int x = Trunc(box.x - by), y = Trunc(box.y - by);
    const int pw = Trunc(w * box.unitX + 2 * by), ph = Trunc(h * box.unitY + 2 * by);
    if (pw > 0 && ph > 0) pieces.push_back({l.image.get(), RectCorners(RECT{x, y, x + pw, y + ph})});
  };
  for (int i = 0; i < 2; ++i) {
    const EyeBox& box = i == 0 ? run.leftBox : run.rightBox;
    std::vector<EyePiece> shadows, lines;
    if (set.eyeShadowTab == 0)
      boxCorners(r[i == 0 ? PresetSlot::EyeShadowLeft : PresetSlot::EyeShadowRight], box, 0, shadows);
    // A custom shadow carries its own rect in image pixels, so the eye box is not applied to it.
    if (set.eyeShadowTab == 1) {
      const MakeupLayer& custom = r[i == 0 ? PresetSlot::CustomEyeShadowLeft : PresetSlot::CustomEyeShadowRight];
      const RECT& cr = custom.rect;
      if (custom.image.get() && cr.right > cr.left && cr.bottom > cr.top) shadows.push_back({custom.image.get(), RectCorners(cr)});
    }
    // Only the eyeliner is grown; the lashes keep their template size.
    boxCorners(r[i == 0 ? PresetSlot::EyelinerLeft : PresetSlot::EyelinerRight], box, grow, lines);
    boxCorners(r[i == 0 ? PresetSlot::EyelashLeft : PresetSlot::EyelashRight], box, 0, lines);
    if (shadows.empty() && lines.empty()) continue;
    // The eye's own points come first, and the other eye's points go in the last field, so the two
    // indexes must stay opposite.
    DrawEyeMakeup(g, shadows, lines, &run.sp[i == 0 ? control::kLeftEye : control::kRightEye],
                  control::kGroupPointCount,
                  {run.under, run.imageWidth, run.imageHeight, &run.sp[i == 0 ? control::kRightEye : control::kLeftEye]});
  }
  if (set.browTab == 0 || set.browTab == 1) {
    const double b = set.browGrowPixels * s;
    for (PresetSlot slot : {PresetSlot::EyebrowLeft, PresetSlot::EyebrowRight}) {
      const MakeupLayer& l = r[slot];
      // Brows grow in height only. A rect from 50 to 70 with b = 2 is drawn from 48 with height
      // 24, so it stays centred.
      draw(l, l.rect.left, Trunc(l.rect.top - b), l.rect.right - l.rect.left,
           Trunc(l.rect.bottom - l.rect.top + 2 * b));
    }
  }
  // The left blush needs only an image, while the right one must also be marked visible.
  atRect(r[PresetSlot::BlushLeft]);
  if (r[PresetSlot::BlushRight].visible == 1) atRect(r[PresetSlot::BlushRight]);
  // Just one of the two is drawn: in ring mode RenderPresetLips fills the ring and leaves the
  // colour layer's new bitmap blank.
  atRect(set.lipShapeMode == 1 ? r[PresetSlot::LipRing] : r[PresetSlot::LipColor]);
  atRect(r[PresetSlot::LipLiner]);
  for (const MakeupLayer& l : r.powder) atRect(l);
  for (const MakeupLayer& l : r.powderSecond) atRect(l);
}
