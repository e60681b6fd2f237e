#include "kalyra/document/MakeupDocument.h"

#include <utility>

#include "kalyra/renderer/BitmapAlpha.h"
#include "kalyra/renderer/BlushLayers.h"
#include "kalyra/renderer/SkinMask.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

MakeupDocument::~MakeupDocument() = default;

// ---- Photos -------------------------------------------------------------------------------------

DocumentChange MakeupDocument::StartWorkFrom(const Gdiplus::Bitmap* photo) {
  std::unique_ptr<Gdiplus::Bitmap> work(CloneWholeBitmap(photo)), original(CloneWholeBitmap(photo));
  if (!work || !original) return DocumentChange::None;
  workPhoto = std::move(work);
  originalPhoto = std::move(original);
  return DocumentChange::WorkPhoto;
}

DocumentChange MakeupDocument::RestoreWorkPhoto(const Gdiplus::Bitmap* photo) {
  std::unique_ptr<Gdiplus::Bitmap> work(CloneWholeBitmap(photo));
  if (!work) return DocumentChange::None;
  workPhoto = std::move(work);
  return DocumentChange::WorkPhoto;
}

// ---- Hand-painted features ----------------------------------------------------------------------

PaintedLayerSet* MakeupDocument::PaintedSetOf(FeatureKind featureKind) {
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

DocumentChange MakeupDocument::PaintStroke(FeatureKind featureKind, const BrushPaint& paint) {
  PaintedLayerSet* set = StrokeFeature(featureKind) ? PaintedSetOf(featureKind) : nullptr;
  if (!set) return DocumentChange::None;
  return PaintStroke(featureKind, paint, painting::CopyStrokeBuffers(*set));
}

DocumentChange MakeupDocument::PaintStroke(FeatureKind featureKind, const BrushPaint& paint,
                                           painting::StrokeBuffers copies) {
  PaintedLayerSet* set = StrokeFeature(featureKind) ? PaintedSetOf(featureKind) : nullptr;
  if (!painting::AddPaintedStroke(set, workPhoto, paint.radius, paint.rgb, std::move(copies)))
    return DocumentChange::None;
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

DocumentChange MakeupDocument::RedyePainting(FeatureKind featureKind, const BrushPaint& paint,
                                             painting::StrokeBuffers copies) {
  PaintedLayerSet* set = StrokeFeature(featureKind) ? PaintedSetOf(featureKind) : nullptr;
  if (!painting::RetintPaintedLayer(set, workPhoto, paint.radius, paint.rgb, std::move(copies)))
    return DocumentChange::None;
  return PaintingChangeOf(featureKind) | DocumentChange::WorkPhoto;
}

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

// ---- Blush --------------------------------------------------------------------------------------

DocumentChange MakeupDocument::SetBlushPoints(const std::vector<POINT>& left, const std::vector<POINT>& right) {
  blushLayer[0].points = left;
  blushLayer[1].points = right;
  return DocumentChange::BlushShape;
}

DocumentChange MakeupDocument::ClearBlushPoints() {
  for (MakeupLayer& cheek : blushLayer) cheek.points.assign(kBlushPointCount, POINT{0, 0});
  return DocumentChange::BlushShape;
}

DocumentChange MakeupDocument::BuildBlushCheek(int side, BlushFill fill, int angle) {
  if (side != 0 && side != 1) return DocumentChange::None;
  MakeupLayer& layer = blushLayer[side];
  if (!BuildBlushLayer(layer, side == 1, fill, angle, workPhoto.get(), faceRegion.get())) return DocumentChange::None;
  ConfineLayerToSkin(layer, layer.rect.left, layer.rect.top, workPhoto.get(),
                     SampleSkinModel(workPhoto.get(), controlPoints), kSkinEdgeSoftening);
  return DocumentChange::BlushLayers;
}

DocumentChange MakeupDocument::HalveBlushCheek(int side) {
  if (side != 0 && side != 1) return DocumentChange::None;
  ScaleBitmapAlpha(blushLayer[side].image.get(), 0.5);
  ScaleBitmapAlpha(blushLayer[side].sourceImage.get(), 0.5);
  return DocumentChange::BlushLayers;
}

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
