// The double-eyelid panel's tip: the frames of an animated picture shown one after another on
// the panel's timer, some held longer than others.
#pragma once
#include <memory>

namespace Gdiplus {
class Bitmap;
}

inline constexpr unsigned kTipFrameSlots = 20;
inline constexpr unsigned kTipFirstDelayMs = 5;
inline constexpr unsigned kTipFrameDelayMs = 500;
inline constexpr unsigned kTipHeldDelayMs = 2000;

class TipAnimation {
 public:
  TipAnimation() = default;
  ~TipAnimation();
  TipAnimation(const TipAnimation&) = delete;
  TipAnimation& operator=(const TipAnimation&) = delete;

  // The picture's frames (at most kTipFrameSlots; a longer picture is cut). A missing or
  // unreadable file leaves no frames. The frame index is kept.
  void Load(const wchar_t* path);
  unsigned FrameCount() const { return frameCount_; }
  // The frame shown at the next tick; it carries on where it stopped when the tab reopens.
  unsigned FrameIndex() const { return frameIndex_; }
  Gdiplus::Bitmap* Frame(unsigned i) const { return i < frameCount_ ? frames_[i].get() : nullptr; }
  // The picture's size (0 x 0 without frames).
  int Width() const;
  int Height() const;
  // Whether the animation has anything to show (without frames no timer runs).
  bool Playable() const { return frameCount_ > 0; }
  // One tick: the frame to draw now, and the delay until the next tick (frames 5, 11 and 12 are
  // held longer). False, with nothing changed, without frames.
  bool Tick(unsigned& shown, unsigned& nextDelayMs);
  // For tests and for pictures made in memory: the frames taken over (cut to the slots).
  void SetFrames(std::unique_ptr<Gdiplus::Bitmap> frames[], unsigned count);

 private:
  std::unique_ptr<Gdiplus::Bitmap> frames_[kTipFrameSlots];
  unsigned frameCount_ = 0;
  unsigned frameIndex_ = 0;
};
