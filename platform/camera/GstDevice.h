// A device run by a GStreamer pipeline that ends in an application sink converting to 640 x 480
// BGR: a real camera (v4l2src), a still picture or the test pattern.
#pragma once
#include <mutex>

#include "platform/camera/Camera.h"

typedef struct _GstElement GstElement;

namespace platform::camera {

class GstDevice : public CaptureDevice {
 public:
  // `source` is the part of the pipeline description before the conversion to the frame format.
  explicit GstDevice(std::string source);
  ~GstDevice() override;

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

  // Called from the sink's thread.
  void Deliver(const std::uint8_t* topDown, int stride, std::size_t size);

 private:
  bool SetState(int state);
  std::string source_;
  GstElement* pipeline_ = nullptr;
  FrameSink* sink_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<std::uint8_t> current_;
  std::vector<std::uint8_t> scratch_;
  bool running_ = false;
  std::string problem_;
  PropertyRange ranges_[3];
  bool hasRange_[3] = {false, false, false};
};

// Starts GStreamer once; false (with the reason) when it cannot start.
bool StartGstreamer(std::string* problem);

}  // namespace platform::camera
