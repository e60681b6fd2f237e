/*
 * Fills a fixed table of frames from a picture file or from ready bitmaps, then steps through it
 * one tick at a time. Both ways of filling empty the table first and wrap the kept index into the
 * new frame count.
 */
#include "kalyra/panels/TipAnimation.h"

#include "platform/gdiplus/Gdiplus.h"

TipAnimation::~TipAnimation() = default;

void TipAnimation::Load(const wchar_t* path) {
  for (auto& f : frames_) f.reset();
  frameCount_ = 0;
  std::unique_ptr<Gdiplus::Bitmap> source(path ? Gdiplus::Bitmap::FromFile(path) : nullptr);
  if (!source || source->GetLastStatus() != Gdiplus::Ok || source->GetWidth() == 0) return;
  UINT total = source->GetFrameCount(&Gdiplus::FrameDimensionTime);
  if (total == 0) total = 1;  // a still picture is one frame
  // The frame table has a fixed number of slots; frames beyond it are not shown.
  const unsigned count = total < kTipFrameSlots ? total : kTipFrameSlots;
  const INT w = static_cast<INT>(source->GetWidth()), h = static_cast<INT>(source->GetHeight());
  for (unsigned i = 0; i < count; ++i) {
    // A failed selection is tolerated for frame 0 only, so a picture without selectable frames can
    // still show; a later failure keeps the frames copied so far.
    if (source->SelectActiveFrame(&Gdiplus::FrameDimensionTime, i) != Gdiplus::Ok && i > 0) break;
    Gdiplus::Bitmap* copy = source->Clone(0, 0, w, h, PixelFormat32bppARGB);
    if (!copy) break;
    frames_[i].reset(copy);
    frameCount_ = i + 1;
  }
  // An index of 7 with five new frames becomes 2.
  if (frameCount_ > 0) frameIndex_ %= frameCount_;
}

void TipAnimation::SetFrames(std::unique_ptr<Gdiplus::Bitmap> frames[], unsigned count) {
  for (auto& f : frames_) f.reset();
  frameCount_ = 0;
  for (unsigned i = 0; i < count && i < kTipFrameSlots; ++i) {
    // Frames past the last slot are not moved and stay with the caller.
    frames_[i] = std::move(frames[i]);
    frameCount_ = i + 1;
  }
  if (frameCount_ > 0) frameIndex_ %= frameCount_;
}

int TipAnimation::Width() const { return frameCount_ ? static_cast<int>(frames_[0]->GetWidth()) : 0; }

int TipAnimation::Height() const { return frameCount_ ? static_cast<int>(frames_[0]->GetHeight()) : 0; }

bool TipAnimation::Tick(unsigned& shown, unsigned& nextDelayMs) {
  if (frameCount_ == 0) return false;
  if (frameIndex_ >= frameCount_) frameIndex_ = 0;
  shown = frameIndex_;
  // The delay belongs to the frame shown now, not to the one that follows.
  nextDelayMs = shown == 5 || shown == 11 || shown == 12 ? kTipHeldDelayMs : kTipFrameDelayMs;
  frameIndex_ = (frameIndex_ + 1) % frameCount_;
  return true;
}
