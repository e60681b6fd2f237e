// What the expression reshape panel does to its pictures, apart from its window: the slider
// positions, the snapshot each slider's strokes start from, the group and full resets and the
// hand-over to the view. The warp itself goes through ReshapeWarp, which the liquify engine
// implements (LiquifyReshapeWarp) and tests replace.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/imaging/Liquify.h"
#include "kalyra/effects/ReshapeStrokes.h"
#include "platform/gdiplus/Gdiplus.h"

class CKalyraView;

class ReshapeWarp {
 public:
  virtual ~ReshapeWarp() = default;
  // Starts again from a copy of the pixels (width * height * 4 bytes), with nothing displaced.
  virtual void Start(int width, int height, const std::uint8_t* pixels) = 0;
  virtual void SetBrush(const LiquifyBrush& brush) = 0;
  virtual void Stroke(int toX, int toY, int fromX, int fromY) = 0;
  // The warped pixels of the last Start's size; null before any Start.
  virtual const std::uint8_t* Pixels() const = 0;
};

// The liquify engine behind ReshapeWarp: each Start hands it two fresh buffers.
class LiquifyReshapeWarp : public ReshapeWarp {
 public:
  void Start(int width, int height, const std::uint8_t* pixels) override;
  void SetBrush(const LiquifyBrush& brush) override { engine_.SetBrush(brush); }
  void Stroke(int toX, int toY, int fromX, int fromY) override { engine_.Stroke(toX, toY, fromX, fromY); }
  const std::uint8_t* Pixels() const override { return engine_.Destination(); }

 private:
  LiquifyEngine engine_;
};

// The brush every slider warps with: move mode, strength 0.2, bilinear, no supersampling.
LiquifyBrush ReshapeBrush(int slider);

class ReshapeModel {
 public:
  explicit ReshapeModel(ReshapeWarp& warp) : warp_(warp) {}

  // Fresh 32-bit ARGB copies of the photo as the shown and the snapshot picture, every position
  // 0; the last slider used carries over. False (nothing changed) without a photo.
  bool Open(Gdiplus::Bitmap* photo);

  // A slider's final value: a switch to another slider first freezes the shown picture as the
  // new snapshot; then its strokes at `position` run on the snapshot, so the position is an
  // absolute amount.
  void ReleaseSlider(int slider, int position, const LandmarkSet& landmarks, const ControlPointSet& controlPoints);
  // The group's sliders back to 0, each released again in turn: everything done since the last
  // switch of slider is undone.
  void ResetGroup(int group, const LandmarkSet& landmarks, const ControlPointSet& controlPoints);
  // Every position 0; with a base photo both pictures start again from copies of it.
  void ResetAll(Gdiplus::Bitmap* basePhoto);

  int Position(int slider) const { return slider >= 0 && slider < reshape::kSliderCount ? positions_[slider] : 0; }
  int LastSlider() const { return lastSlider_; }
  Gdiplus::Bitmap* Work() const { return work_.get(); }
  Gdiplus::Bitmap* Base() const { return base_.get(); }

 private:
  void Warp(int slider, int position, const LandmarkSet& landmarks, const ControlPointSet& controlPoints);

  ReshapeWarp& warp_;
  std::array<int, reshape::kSliderCount> positions_{};
  int lastSlider_ = -1;
  std::unique_ptr<Gdiplus::Bitmap> work_;
  std::unique_ptr<Gdiplus::Bitmap> base_;
  std::vector<std::uint8_t> scratch_;
};

// Apply: the view's work, base and before photos become separate copies of the reshaped picture;
// its face model, layers, overlay and history stay. Nothing happens without a picture.
void ApplyReshapeToView(Gdiplus::Bitmap* reshaped, CKalyraView& view);
