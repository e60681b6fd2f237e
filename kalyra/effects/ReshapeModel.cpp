#include "kalyra/effects/ReshapeModel.h"

#include <algorithm>
#include <cstring>

#include "foundation/imaging/BitmapLock.h"
#include "kalyra/app/CKalyraView.h"

namespace {

Gdiplus::Bitmap* ArgbCopy(Gdiplus::Bitmap* b) {
  if (!b || b->GetWidth() == 0 || b->GetHeight() == 0) return nullptr;
  return b->Clone(Gdiplus::Rect(0, 0, static_cast<INT>(b->GetWidth()), static_cast<INT>(b->GetHeight())),
                  PixelFormat32bppARGB);
}

}  // namespace

void LiquifyReshapeWarp::Start(int width, int height, const std::uint8_t* pixels) {
  engine_.Release();
  const size_t bytes = static_cast<size_t>(width) * height * 4;
  auto* source = new std::uint8_t[bytes];
  auto* destination = new std::uint8_t[bytes];
  std::memcpy(source, pixels, bytes);
  std::memcpy(destination, source, bytes);
  engine_.Init(width, height, 4, source, destination);
}

LiquifyBrush ReshapeBrush(int slider) {
  LiquifyBrush b;
  b.mode = kLiquifyMove;
  b.radius = reshape::SliderRadius(slider);
  b.strength = 0.2;
  b.bilinear = 1;
  b.supersample = 0;
  b.supersampleThreshold = 2.0;
  b.supersampleDepth = 2;
  return b;
}

bool ReshapeModel::Open(Gdiplus::Bitmap* photo) {
  std::unique_ptr<Gdiplus::Bitmap> work(ArgbCopy(photo)), base(ArgbCopy(photo));
  if (!work || !base) return false;
  work_ = std::move(work);
  base_ = std::move(base);
  positions_.fill(0);
  return true;
}

void ReshapeModel::ReleaseSlider(int slider, int position, const LandmarkSet& landmarks,
                                 const ControlPointSet& controlPoints) {
  if (slider < 0 || slider >= reshape::kSliderCount || !work_) return;
  positions_[slider] = std::clamp(position, reshape::SliderMinimum(slider), reshape::SliderMaximum(slider));
  if (lastSlider_ != slider) {
    std::unique_ptr<Gdiplus::Bitmap> snapshot(ArgbCopy(work_.get()));
    if (!snapshot) return;
    base_ = std::move(snapshot);
    lastSlider_ = slider;
  }
  Warp(slider, positions_[slider], landmarks, controlPoints);
}

void ReshapeModel::ResetGroup(int group, const LandmarkSet& landmarks, const ControlPointSet& controlPoints) {
  const std::vector<int> sliders = reshape::GroupSliders(group);
  for (int k : sliders) positions_[k] = 0;
  if (!work_) return;
  // Released as the last slider, so no new snapshot is taken: the picture returns to it.
  for (int k : sliders) {
    lastSlider_ = k;
    Warp(k, 0, landmarks, controlPoints);
  }
}

void ReshapeModel::ResetAll(Gdiplus::Bitmap* basePhoto) {
  positions_.fill(0);
  std::unique_ptr<Gdiplus::Bitmap> work(ArgbCopy(basePhoto)), base(ArgbCopy(basePhoto));
  if (!work || !base) return;
  work_ = std::move(work);
  base_ = std::move(base);
}

void ReshapeModel::Warp(int slider, int position, const LandmarkSet& landmarks, const ControlPointSet& controlPoints) {
  const int w = static_cast<int>(base_->GetWidth()), h = static_cast<int>(base_->GetHeight());
  const size_t row = static_cast<size_t>(w) * 4;
  scratch_.resize(row * h);
  {
    imaging::BitmapLock lock(base_.get());
    if (!lock.ok()) return;
    for (int y = 0; y < h; ++y) std::memcpy(&scratch_[row * y], lock.bits() + static_cast<size_t>(lock.stride()) * y, row);
  }
  warp_.Start(w, h, scratch_.data());
  warp_.SetBrush(ReshapeBrush(slider));
  for (const reshape::WarpStrokeArgs& s : reshape::SliderStrokes(slider, position, landmarks, controlPoints))
    warp_.Stroke(s.toX, s.toY, s.fromX, s.fromY);
  // The shown picture follows the snapshot's size (a reset-all photo may differ from the opened one).
  if (static_cast<int>(work_->GetWidth()) != w || static_cast<int>(work_->GetHeight()) != h)
    work_.reset(ArgbCopy(base_.get()));
  const std::uint8_t* pixels = warp_.Pixels();
  imaging::BitmapLock lock(work_.get());
  if (!lock.ok() || !pixels) return;
  for (int y = 0; y < h; ++y) std::memcpy(lock.bits() + static_cast<size_t>(lock.stride()) * y, pixels + row * y, row);
}

void ApplyReshapeToView(Gdiplus::Bitmap* reshaped, CKalyraView& view) {
  MakeupDocument& doc = view.Document();
  if (!reshaped) return;
  // The panels that restore the photo (blush and lip tabs, brow warps, lenses) start from the
  // original photo or the lens copy: left unreshaped, they would undo the reshape. All copies are
  // made before any photo is replaced: one that cannot be made changes none.
  std::unique_ptr<Gdiplus::Bitmap> work(ArgbCopy(reshaped)), base(ArgbCopy(reshaped)), before(ArgbCopy(reshaped)),
      original(ArgbCopy(reshaped)), lensCopy(doc.workPhotoCopy ? ArgbCopy(reshaped) : nullptr);
  if (!work || !base || !before || !original || (doc.workPhotoCopy && !lensCopy)) return;
  doc.workPhoto = std::move(work);
  doc.basePhoto = std::move(base);
  doc.beforePhoto = std::move(before);
  doc.originalPhoto = std::move(original);
  if (doc.workPhotoCopy) doc.workPhotoCopy = std::move(lensCopy);
  doc.FollowWorkPhoto();
  // The layers stay as they are; their composition follows the photo it lies on.
  view.ComposeMakeupLayers();
  if (view.GetSafeHwnd()) view.Invalidate(TRUE);
}
