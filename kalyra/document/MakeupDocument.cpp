/*
 * Carries out edits on the document's photos, painted sets and layer slots, and returns flags
 * naming what changed. A brush edit finds the feature's painted set, hands it with the work photo
 * and the stroke buffers to the painting helpers, and reports both as changed on success. The sets
 * measure strokes against their own copies of the work photo, so code that replaces workPhoto must
 * call FollowWorkPhoto before the next stroke. The colour and lip verbs mostly record values in
 * the slots; the recolour verbs also change pixels.
 */
#include "kalyra/document/MakeupDocument.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "kalyra/document/LayerRecolor.h"
#include "kalyra/renderer/BitmapAlpha.h"
#include "kalyra/renderer/BlushLayers.h"
#include "kalyra/renderer/SkinDepth.h"
#include "kalyra/renderer/SkinMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

// Defined here because the header only forward-declares Bitmap and Region, and unique_ptr needs
// the complete types to delete them.
MakeupDocument::~MakeupDocument() = default;

// ---- Photos -------------------------------------------------------------------------------------

DocumentChange MakeupDocument::StartWorkFrom(const Gdiplus::Bitmap* photo) {
  // Copying first also lets `photo` point at the current work or original photo, which the moves
  // below destroy.
  std::unique_ptr<Gdiplus::Bitmap> work(CloneWholeBitmap(photo)), original(CloneWholeBitmap(photo));
  if (!work || !original) return DocumentChange::None;
  workPhoto = std::move(work);
  originalPhoto = std::move(original);
  FollowWorkPhoto();
  return DocumentChange::WorkPhoto;
}

// The original photo is left alone, so it can serve as the source of a restore again and again.
DocumentChange MakeupDocument::RestoreWorkPhoto(const Gdiplus::Bitmap* photo) {
  std::unique_ptr<Gdiplus::Bitmap> work(CloneWholeBitmap(photo));
  if (!work) return DocumentChange::None;
  workPhoto = std::move(work);
  FollowWorkPhoto();
  return DocumentChange::WorkPhoto;
}

// Only the two photo copies are renewed; the masks and painted layers of a set stay as they are.
void MakeupDocument::FollowWorkPhoto() {
  if (!workPhoto) return;
  for (PaintedLayerSet* set : {&hairPaint, &eyeShadowPaint, &blushPaint, &lipsPaint}) {
    // A set of another photo's size is reset with that photo's change; one never prepared has no
    // copies to follow.
    if (!set->basePhoto || !set->strokeCanvas || set->basePhoto->GetWidth() != workPhoto->GetWidth() ||
        set->basePhoto->GetHeight() != workPhoto->GetHeight())
      continue;
    // Two separate bitmaps are needed, since a stroke is measured as the difference between a
    // canvas and the photo. They are replaced together or not at all, so a failed copy never
    // leaves a set with one old and one new.
    std::unique_ptr<Gdiplus::Bitmap> base(CloneWholeBitmap(workPhoto)), canvas(CloneWholeBitmap(workPhoto));
    if (!base || !canvas) continue;
    set->basePhoto = std::move(base);
    set->strokeCanvas = std::move(canvas);
  }
}

// The work photo is not touched here, so the painted sets need no update until work starts from
// the new photo.
DocumentChange MakeupDocument::KeepNewPhoto(const Gdiplus::Bitmap* photo) {
  std::unique_ptr<Gdiplus::Bitmap> base(CloneWholeBitmap(photo)), loaded(CloneWholeBitmap(photo)),
      before(CloneWholeBitmap(photo));
  if (!base || !loaded || !before) return DocumentChange::None;
  basePhoto = std::move(base);
  loadedPhoto = std::move(loaded);
  beforePhoto = std::move(before);
  return DocumentChange::KeptPhotos;
}

// ---- Hand-painted features ----------------------------------------------------------------------

PaintedLayerSet* MakeupDocument::PaintedSetOf(FeatureKind featureKind) {
  // Each case must agree with PaintingChangeOf: a feature added to only one of the two switches
  // would be edited without being reported, or reported without a set.
  switch (featureKind) {
    case FeatureKind::HairDye:
      return &hairPaint;
    case FeatureKind::EyeShadow:
      return &eyeShadowPaint;
    case FeatureKind::Lips:
      return &lipsPaint;
    case FeatureKind::Blush:
      return &blushPaint;
    default:
      return nullptr;
  }
}

DocumentChange MakeupDocument::PaintingChangeOf(FeatureKind featureKind) {
  switch (featureKind) {
    case FeatureKind::HairDye:
      return DocumentChange::HairPainting;
    case FeatureKind::EyeShadow:
      return DocumentChange::EyeShadowPainting;
    case FeatureKind::Lips:
      return DocumentChange::LipsPainting;
    case FeatureKind::Blush:
      return DocumentChange::BlushPainting;
    default:
      return DocumentChange::None;
  }
}

DocumentChange MakeupDocument::PreparePainting(FeatureKind featureKind) {
  PaintedLayerSet* set = PaintedSetOf(featureKind);
  if (!set || !workPhoto) return DocumentChange::None;
  PreparePaintedLayerSet(*set, workPhoto.get());
  return PaintingChangeOf(featureKind);
}

namespace {

// The painted features a brush stroke of eye shadow, lips or blush goes to (hair has its own).
bool StrokeFeature(FeatureKind featureKind) { return featureKind != FeatureKind::HairDye; }

}  // namespace

// Hair is turned away here because its strokes go through PaintHair, which also needs the face
// region. The null test must come before CopyStrokeBuffers, which is given the set by reference.
DocumentChange MakeupDocument::PaintStroke(FeatureKind featureKind, const BrushPaint& paint) {
  PaintedLayerSet* set = StrokeFeature(featureKind) ? PaintedSetOf(featureKind) : nullptr;
  if (!set) return DocumentChange::None;
  return PaintStroke(featureKind, paint, painting::CopyStrokeBuffers(*set));
}

// Takes buffers prepared by the caller and moves them on, so they must not be used again after the
// call.
DocumentChange MakeupDocument::PaintStroke(FeatureKind featureKind, const BrushPaint& paint,
                                           painting::StrokeBuffers copies) {
  PaintedLayerSet* set = StrokeFeature(featureKind) ? PaintedSetOf(featureKind) : nullptr;
  if (!painting::AddPaintedStroke(set, workPhoto, paint.radius, paint.rgb, std::move(copies)))
    return DocumentChange::None;
  // Both flags are joined because the set gains the stroke while the work photo loses its brush
  // marks. For lips this is bit 6 plus bit 0, 64 + 1 = 65.
  return PaintingChangeOf(featureKind) | DocumentChange::WorkPhoto;
}

DocumentChange MakeupDocument::EraseStroke(FeatureKind featureKind, const BrushPaint& paint) {
  PaintedLayerSet* set = StrokeFeature(featureKind) ? PaintedSetOf(featureKind) : nullptr;
  if (!set) return DocumentChange::None;
  return EraseStroke(featureKind, paint, painting::CopyStrokeBuffers(*set));
}

DocumentChange MakeupDocument::EraseStroke(FeatureKind featureKind, const BrushPaint& paint,
                                           painting::StrokeBuffers copies) {
  PaintedLayerSet* set = StrokeFeature(featureKind) ? PaintedSetOf(featureKind) : nullptr;
  if (!painting::ErasePaintedStroke(set, workPhoto, paint.radius, paint.rgb, std::move(copies)))
    return DocumentChange::None;
  return PaintingChangeOf(featureKind) | DocumentChange::WorkPhoto;
}

// There is no overload that makes the buffers, so the caller has to bring copies of this feature's
// set.
DocumentChange MakeupDocument::RedyePainting(FeatureKind featureKind, const BrushPaint& paint,
                                             painting::StrokeBuffers copies) {
  PaintedLayerSet* set = StrokeFeature(featureKind) ? PaintedSetOf(featureKind) : nullptr;
  if (!painting::RetintPaintedLayer(set, workPhoto, paint.radius, paint.rgb, std::move(copies)))
    return DocumentChange::None;
  return PaintingChangeOf(featureKind) | DocumentChange::WorkPhoto;
}

// Of the three hair verbs only this one passes the face region, because only adding dye has to be
// kept off the face.
DocumentChange MakeupDocument::PaintHair(const BrushPaint& paint) {
  if (!painting::AddHairStroke(hairPaint, workPhoto.get(), faceRegion.get(), paint.radius, paint.rgb))
    return DocumentChange::None;
  return DocumentChange::HairPainting | DocumentChange::WorkPhoto;
}

DocumentChange MakeupDocument::EraseHair(const BrushPaint& paint) {
  if (!painting::EraseHairStroke(hairPaint, workPhoto.get(), paint.radius, paint.rgb)) return DocumentChange::None;
  return DocumentChange::HairPainting | DocumentChange::WorkPhoto;
}

DocumentChange MakeupDocument::RedyeHair(const BrushPaint& paint) {
  if (!painting::RecolorHair(hairPaint, workPhoto.get(), paint.radius, paint.rgb)) return DocumentChange::None;
  return DocumentChange::HairPainting | DocumentChange::WorkPhoto;
}

namespace {

// Whether any pixel of the bitmap shows.
bool AnyAlpha(const Gdiplus::Bitmap* b) {
  if (!b) return false;
  // The cast widens the product before it can overflow an int-sized type. The count assumes four
  // bytes per pixel and rows without padding.
  const size_t n = static_cast<size_t>(b->GetWidth()) * b->GetHeight() * 4;
  const BYTE* p = b->PixelBytes();
  // Alpha is the fourth byte of a 32-bit pixel, so a 2 x 2 bitmap has 16 bytes and offsets 3, 7,
  // 11 and 15 are tested. The first nonzero one ends the search.
  for (size_t i = 3; i < n; i += 4)
    if (p[i]) return true;
  return false;
}

}  // namespace

// The order matters: an undyed layer must lose its present mark before PreparePaintedLayerSet,
// which commits a present layer. The mark is then set again from the kept layers, so a first visit
// ends with 0 and a visit after one kept layer with 1.
DocumentChange MakeupDocument::OpenHairDye() {
  if (!workPhoto) return DocumentChange::None;
  PaintedLayerSet& hair = hairPaint;
  // The tab may open many times without a stroke: a layer without dye is not kept.
  if (hair.present == 1 && !AnyAlpha(hair.layer.get())) hair.present = 0;
  PreparePaintedLayerSet(hair, workPhoto.get());
  // Kept dye stays on the photo; the new layer counts as dye only after its first stroke.
  hair.present = hair.committedLayers.empty() ? 0 : 1;
  return DocumentChange::HairPainting;
}

DocumentChange MakeupDocument::KeepHairDye() {
  // Testing the alpha as well as the mark matters because present can be 1 for earlier kept layers
  // while the current layer is still blank.
  if (!workPhoto || hairPaint.present != 1 || !AnyAlpha(hairPaint.layer.get())) return DocumentChange::None;
  PreparePaintedLayerSet(hairPaint, workPhoto.get());
  return DocumentChange::HairPainting;
}

DocumentChange MakeupDocument::ClearHairDye() {
  if (!workPhoto || hairPaint.present != 1) return DocumentChange::None;
  for (auto* list : {&hairPaint.committedLayers, &hairPaint.committedCopies}) {
    // The bitmaps are released one by one before the lists are cleared, and both lists are emptied
    // so that layers and their copies stay matched.
    for (auto& bitmap : *list) ReplaceBitmap(bitmap, nullptr);
    list->clear();
  }
  ResetPaintedLayerSet(hairPaint, workPhoto.get());
  hairPaint.present = 0;
  return DocumentChange::HairPainting;
}

// ---- Blush --------------------------------------------------------------------------------------

DocumentChange MakeupDocument::SetBlushPoints(const std::vector<POINT>& left, const std::vector<POINT>& right) {
  // Only the outlines are stored, without a check of their length; the images keep the old shape
  // until BuildBlushCheek runs for each side.
  blushLayer[0].points = left;
  blushLayer[1].points = right;
  return DocumentChange::BlushShape;
}

DocumentChange MakeupDocument::ClearBlushPoints() {
  // Coinciding points have no width or height, so a build on them changes nothing and an existing
  // image remains.
  for (MakeupLayer& cheek : blushLayer) cheek.points.assign(kBlushPointCount, POINT{0, 0});
  return DocumentChange::BlushShape;
}

DocumentChange MakeupDocument::BuildBlushCheek(int side, BlushFill fill, int angle) {
  // The side indexes an array of two, so other values must be refused before the layer is taken.
  if (side != 0 && side != 1) return DocumentChange::None;
  MakeupLayer& layer = blushLayer[side];
  if (!BuildBlushLayer(layer, side == 1, fill, angle, workPhoto.get(), faceRegion.get())) return DocumentChange::None;
  // Kept off hair and whatever is not skin; a colour much lighter than dark skin keeps its depth.
  ConfineLayerToSkin(layer, layer.rect.left, layer.rect.top, workPhoto.get(),
                     SampleSkinModel(workPhoto.get(), controlPoints), kSkinEdgeSoftening);
  // Must follow the build, which sets the rectangle used here to place the layer on the photo.
  KeepLayerSkinDepth(layer, layer.rect.left, layer.rect.top, workPhoto.get(), kSkinEdgeSoftening, DepthHue::Own);
  return DocumentChange::BlushLayers;
}

DocumentChange MakeupDocument::HalveBlushCheek(int side) {
  if (side != 0 && side != 1) return DocumentChange::None;
  ScaleBitmapAlpha(blushLayer[side].image.get(), 0.5);
  // The source is halved too, or the next strength change would bring back full alpha. A source
  // alpha of 200 becomes 100, and strength 80 then gives 80. Repeated calls halve again.
  ScaleBitmapAlpha(blushLayer[side].sourceImage.get(), 0.5);
  return DocumentChange::BlushLayers;
}

// The overloaded operator does not short-circuit, so both cheeks are halved whatever the first
// call returns.
DocumentChange MakeupDocument::HalveBlush() { return HalveBlushCheek(0) | HalveBlushCheek(1); }

DocumentChange MakeupDocument::SetBlushColors(COLORREF first, COLORREF second) {
  for (MakeupLayer& cheek : blushLayer) {
    cheek.colors[0] = first;
    cheek.colors[1] = second;
  }
  return DocumentChange::BlushLook;
}

DocumentChange MakeupDocument::NameBlush(const CString& left, const CString& right) {
  blushLayer[0].name = left;
  blushLayer[1].name = right;
  for (MakeupLayer& cheek : blushLayer) cheek.link = 0;
  return DocumentChange::BlushLook;
}

// ---- Strength and visibility --------------------------------------------------------------------

DocumentChange MakeupDocument::SetLayerStrength(MakeupLayer& slot, int percent) {
  slot.strength = percent;
  if (!slot.image) return DocumentChange::None;
  // The alpha is worked out from the source each time, not from the current image, so going from
  // 50 to 100 restores the full alpha.
  ApplyStrengthAlpha(slot.image.get(), slot.sourceImage.get(), percent);
  return DocumentChange::LayerStrength;
}

// ---- Double eyelid ------------------------------------------------------------------------------

DocumentChange MakeupDocument::ShowEyelids(bool shown) {
  eyelidLayerVisible[0] = eyelidLayerVisible[1] = shown ? 1 : 0;
  return DocumentChange::Eyelids;
}

DocumentChange MakeupDocument::BuildEyelids(const EyelidSettings& settings, const std::wstring& programFolder,
                                            int& paintMargin) {
  if (!workPhoto) return DocumentChange::None;
  DocumentChange change = DocumentChange::None;
  for (int which = 0; which < 2; ++which) {
    // Settings count creases from 1 and the arrays from 0: with editedEyelid 2, index 0 is skipped
    // and index 1 drawn.
    if (settings.editedEyelid != 0 && settings.editedEyelid != which + 1) continue;
    const Gdiplus::Bitmap* before = eyelidLayer[which].get();
    const EyelidCrease crease{eyelidLayer[which], eyelidSource[which], eyelidLayerRect[which], eyelidRects[which],
                              paintMargin};
    RenderEyelidCrease(settings, which, workPhoto.get(), programFolder, controlPoints, crease);
    if (eyelidLayer[which].get() != before) change = DocumentChange::Eyelids;
  }
  return change;
}

// ---- Colours of the template features -----------------------------------------------------------

DocumentChange MakeupDocument::SetFoundationColor(COLORREF color) {
  if (!foundationLayer.image) return DocumentChange::None;
  foundationLayer.colors[0] = color;
  return DocumentChange::FoundationLook;
}

DocumentChange MakeupDocument::SetPowderColor(int area, COLORREF color) {
  // The range is tested before the element is read, and the cast keeps the comparison signed. With
  // eight areas, 7 is accepted and 8 refused.
  if (area < 0 || area >= static_cast<int>(std::size(powderLayer)) || !powderLayer[area].image)
    return DocumentChange::None;
  powderLayer[area].colors[0] = color;
  return DocumentChange::FoundationLook;
}

DocumentChange MakeupDocument::SetLensColor(COLORREF color) {
  // The first lens stands for the pair: without its image neither lens takes the colour.
  if (!lensLayer[0].image) return DocumentChange::None;
  for (MakeupLayer& lens : lensLayer) {
    lens.colorChanged = 1;
    lens.colors[0] = color;
  }
  return DocumentChange::LensLook;
}

DocumentChange MakeupDocument::RecolorEyeShadow(int part, COLORREF color) {
  // The image test runs first and skips the recolouring when the left eye is empty; a part outside
  // the template also ends in None.
  if (!eyeShadowLayer[0].image || !RecolorEyeShadowPart(eyeShadowLayer[0], eyeShadowLayer[1], part, color))
    return DocumentChange::None;
  return DocumentChange::EyeShadowLook;
}

namespace {

DocumentChange RecolorPair(MakeupLayer (&pair)[2], COLORREF color, DocumentChange change) {
  // Only the first layer decides. If the second has no image, RecolorLayerPair still records the
  // colour in it but fills nothing.
  if (!pair[0].image) return DocumentChange::None;
  RecolorLayerPair(pair[0], pair[1], color);
  return change;
}

}  // namespace

DocumentChange MakeupDocument::RecolorEyeliner(COLORREF color) {
  return RecolorPair(eyelinerLayer, color, DocumentChange::EyelinerLook);
}

DocumentChange MakeupDocument::RecolorLashes(COLORREF color) {
  return RecolorPair(eyelashLayer, color, DocumentChange::LashLook);
}

DocumentChange MakeupDocument::RecolorBrows(COLORREF color) {
  return RecolorPair(browLayer, color, DocumentChange::BrowLook);
}

// ---- Lips ---------------------------------------------------------------------------------------

DocumentChange MakeupDocument::SetLipColor(COLORREF color, LipKind mode) {
  if (!lipLayer.image && !lipLinerLayer.image) return DocumentChange::None;
  // The colour is stored in lipLayer even when only the liner has an image, so it is there for the
  // other lip modes.
  lipLayer.colors[0] = color;
  if (mode == LipKind::Liner) lipLinerLayer.colors[0] = color;
  return DocumentChange::LipsLook;
}

DocumentChange MakeupDocument::SetLipOutlines(const std::vector<POINT>& outer, const std::vector<POINT>& inner,
                                              int pointCount) {
  const auto fits = [pointCount](const std::vector<POINT>& outline) {
    return static_cast<int>(outline.size()) == pointCount;
  };
  // Both outlines are tested before either is stored. With pointCount 12, an outer of 12 and an
  // inner of 11 leave both layers unchanged.
  if (!fits(outer) || !fits(inner)) return DocumentChange::None;
  lipLayer.points = outer;
  lipLayer2.points = inner;
  return DocumentChange::LipsShape;
}

DocumentChange MakeupDocument::ShowLipShape(bool shape) {
  // The two lip layers and the shape layer are always set to opposite values, so they never show
  // together; the liner is not affected.
  lipLayer.visible = lipLayer2.visible = shape ? 0 : 1;
  lipShapeLayer.visible = shape ? 1 : 0;
  return DocumentChange::LipsLook;
}

DocumentChange MakeupDocument::ChooseLipTemplate(int style, int strength, LipKind mode) {
  // Zero is a real strength and is stored; -1 keeps the old one. Only the number changes here, not
  // the image's alpha, and it goes to the lip layers even in liner mode.
  if (strength >= 0) lipLayer.strength = lipLayer2.strength = strength;
  if (mode == LipKind::Liner)
    lipLinerLayer.styleIndex = style;
  else
    lipLayer.styleIndex = lipLayer2.styleIndex = style;
  return DocumentChange::LipsLook;
}
