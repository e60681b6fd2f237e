// The capture stand-in: one video input device run as a stream of 640 x 480 frames, delivered
// on the stream's own thread to a sink, with run, pause, the last frame kept for the
// user-interface thread, and the device's brightness, contrast and saturation.
//
// Which devices exist comes from a source setting: the environment variable KALYRA_CAMERA, or
// SetCameraSource (which wins). Values:
//   "" or "v4l2"        the system's video devices (/dev/video0, ...) through GStreamer's v4l2src
//   "none"              no device at all
//   "still:FILE[;FILE]" one device playing still images (fitted into the frame, switching every
//                       two seconds), made by a thread of our own: no GStreamer
//   "gst-still:FILE"    one device playing a still image through a GStreamer pipeline
//   "gst-test"          one device showing GStreamer's test pattern
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::camera {

// Every source delivers this frame size.
constexpr int kFrameWidth = 640, kFrameHeight = 480;

// Frames as the program's grabber expects them: 3 bytes per pixel in the order blue, green, red,
// bottom row first, each row padded to a multiple of 4 bytes.
inline constexpr std::size_t FrameStride(int width) { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }
inline constexpr std::size_t FrameBytes(int width, int height) {
  return FrameStride(width) * static_cast<std::size_t>(height);
}

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // Runs on the stream's thread for every frame while the device runs.
  virtual void OnFrame(const std::uint8_t* data, std::size_t length) = 0;
};

// The three amplifier properties, by the numbers the program uses for them.
enum class Property { Brightness = 0, Contrast = 1, Saturation = 3 };

struct PropertyRange {
  long minimum = 0, maximum = 0, step = 1, defaultValue = 0;
};

enum class OpenStatus { Open, NoDevice, NotBuilt, NotRunning };

class CaptureDevice {
 public:
  virtual ~CaptureDevice() = default;
  // Builds the stream towards `sink` (which must outlive the device) and runs it.
  virtual OpenStatus Open(FrameSink* sink) = 0;
  // False when the stream could not be brought to that state.
  virtual bool Run() = 0;
  virtual bool Pause() = 0;
  // Stops the stream and its thread; no frame reaches the sink after it returns.
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
  int Width() const { return kFrameWidth; }
  int Height() const { return kFrameHeight; }
  // The last frame delivered (empty before the first).
  virtual std::vector<std::uint8_t> CurrentFrame() const = 0;
  // False when the device has no amplifier or not this property.
  virtual bool GetRange(Property p, PropertyRange* range) const = 0;
  virtual bool GetValue(Property p, long* value) const = 0;
  virtual bool SetValue(Property p, long value) = 0;
  // A line for the user when Open failed.
  virtual std::string Problem() const { return {}; }
};

// The source setting (empty: the environment variable, then the system's devices).
void SetCameraSource(const std::string& source);
std::string CameraSource();
// The devices of the current source, by name.
std::vector<std::string> ListVideoDevices();
// Device `index` of the current source, not opened yet; null when there is none with that index.
std::unique_ptr<CaptureDevice> MakeVideoDevice(int index);

// Fits a whole picture (straight BGRA, rows top to bottom) into a frame, centred on black, rows
// bottom-up as the sink receives them.
std::vector<std::uint8_t> FrameFromPicture(const std::uint8_t* bgra, int width, int height, int stride);

}  // namespace platform::camera
