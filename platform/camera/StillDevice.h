// A device that plays still pictures at 25 frames a second from a thread of its own, for tests and
// machines without a camera. It has an amplifier whose values are kept but change no pixel.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/camera/Camera.h"

namespace platform::camera {

class StillDevice : public CaptureDevice {
 public:
  // Frames already in the sink's format (FrameBytes each); switches to the next every
  // `framesPerPicture` frames.
  explicit StillDevice(std::vector<std::vector<std::uint8_t>> frames, int framesPerPicture = 50);
  // The pictures of image files; a file that cannot be read is left out.
  static std::unique_ptr<StillDevice> FromFiles(const std::vector<std::string>& files);
  ~StillDevice() override;

  OpenStatus Open(FrameSink* sink) override;
  bool Run() override;
  bool Pause() override;
  void Stop() override;
  bool Running() const override { return running_; }
  std::vector<std::uint8_t> CurrentFrame() const override;
  bool GetRange(Property p, PropertyRange* range) const override;
  bool GetValue(Property p, long* value) const override;
  bool SetValue(Property p, long value) override;
  std::string Problem() const override { return problem_; }

 private:
  void Loop();
  std::vector<std::vector<std::uint8_t>> frames_;
  int framesPerPicture_;
  FrameSink* sink_ = nullptr;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  std::atomic<bool> running_{false};
  std::vector<std::uint8_t> current_;
  long values_[3];
  std::string problem_;
};

}  // namespace platform::camera
