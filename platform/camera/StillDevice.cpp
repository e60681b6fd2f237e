/*
 * Plays a list of ready-made frames to a sink from a worker thread. Open starts the thread and
 * calls Run, which sets the flag that lets Loop deliver; Pause clears the flag and leaves the
 * thread waiting, and Stop ends and joins it. One mutex guards the flags, the current frame and
 * the property values. Loop holds it while the sink runs, so a sink must not call back into a
 * method that takes it.
 */
#include "platform/camera/StillDevice.h"

#include <chrono>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/core/CodePage.h"

namespace platform::camera {

namespace {

// Ranges of a common web camera, so that the slider arithmetic meets negative minimums.
constexpr PropertyRange kRanges[3] = {{-64, 64, 1, 0}, {0, 64, 1, 32}, {0, 128, 1, 64}};

int Slot(Property p) {
  switch (p) {
    case Property::Brightness: return 0;
    case Property::Contrast: return 1;
    case Property::Saturation: return 2;
  }
  // Reached for a value outside the three cases; callers test for a negative slot before they
  // index kRanges or values_.
  return -1;
}

}  // namespace

// The count is raised to at least 1 because Loop divides by it.
StillDevice::StillDevice(std::vector<std::vector<std::uint8_t>> frames, int framesPerPicture)
    : frames_(std::move(frames)), framesPerPicture_(framesPerPicture < 1 ? 1 : framesPerPicture) {
  for (int i = 0; i < 3; ++i) values_[i] = kRanges[i].defaultValue;
}

// A device comes back even when no file could be read; Open then answers NotBuilt and Problem
// gives the reason.
std::unique_ptr<StillDevice> StillDevice::FromFiles(const std::vector<std::string>& files) {
  std::vector<std::vector<std::uint8_t>> frames;
  for (const std::string& file : files) {
    Gdiplus::Bitmap picture(platform::Utf8ToWide(file).c_str());
    const int w = static_cast<int>(picture.GetWidth()), h = static_cast<int>(picture.GetHeight());
    if (w <= 0 || h <= 0) continue;
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData data;
    if (picture.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) continue;
    // Scan0 belongs to the lock, so the frame is built before UnlockBits.
    frames.push_back(FrameFromPicture(static_cast<const std::uint8_t*>(data.Scan0), w, h, data.Stride));
    picture.UnlockBits(&data);
  }
  auto device = std::make_unique<StillDevice>(std::move(frames));
  if (device->frames_.empty()) device->problem_ = "none of the still pictures could be read";
  return device;
}

StillDevice::~StillDevice() { Stop(); }

OpenStatus StillDevice::Open(FrameSink* sink) {
  // Joins the thread of an earlier Open: assigning to a std::thread that is still joinable would
  // terminate the program.
  Stop();
  if (frames_.empty()) return OpenStatus::NotBuilt;
  sink_ = sink;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stop has just left this true, and the new Loop would return at once.
    quit_ = false;
  }
  thread_ = std::thread([this] { Loop(); });
  return Run() ? OpenStatus::Open : OpenStatus::NotRunning;
}

bool StillDevice::Run() {
  if (!thread_.joinable()) return false;
  {
    // Under the lock, so the wake-up cannot fall between the thread's check and its wait.
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
  }
  wake_.notify_all();
  return true;
}

bool StillDevice::Pause() {
  if (!thread_.joinable()) return false;
  // Taking the lock waits for a frame being delivered: none arrives after the pause.
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
  return true;
}

void StillDevice::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    running_ = false;
  }
  // Cuts short either wait in Loop, so the join need not sit out the rest of a frame period.
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void StillDevice::Loop() {
  using namespace std::chrono;
  std::size_t frameCount = 0;
  auto next = steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    if (!running_) {
      wake_.wait(lock, [this] { return quit_ || running_; });
      // Restarts the schedule after a pause; the old deadline lies in the past and would release a
      // burst of frames to catch up.
      next = steady_clock::now();
      continue;
    }
    // With 2 frames and 50 per picture, counts 0 to 49 show frame 0, 50 to 99 frame 1, and 100
    // frame 0 again.
    const std::vector<std::uint8_t>& frame = frames_[(frameCount / framesPerPicture_) % frames_.size()];
    ++frameCount;
    current_ = frame;
    // The sink runs under the lock, so that Pause and Stop return only after it has finished.
    if (sink_) sink_->OnFrame(frame.data(), frame.size());
    // Counted from the last deadline and not from now, so the time spent in the sink does not add
    // up. The wait below releases the mutex, which is when the other methods get their turn.
    next += milliseconds(40);
    wake_.wait_until(lock, next, [this] { return quit_; });
  }
}

std::vector<std::uint8_t> StillDevice::CurrentFrame() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

bool StillDevice::GetRange(Property p, PropertyRange* range) const {
  const int slot = Slot(p);
  if (slot < 0 || !range) return false;
  *range = kRanges[slot];
  return true;
}

bool StillDevice::GetValue(Property p, long* value) const {
  const int slot = Slot(p);
  if (slot < 0 || !value) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  *value = values_[slot];
  return true;
}

bool StillDevice::SetValue(Property p, long value) {
  const int slot = Slot(p);
  // A value out of range is refused, not clamped, and the stored one stays.
  if (slot < 0 || value < kRanges[slot].minimum || value > kRanges[slot].maximum) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  values_[slot] = value;
  return true;
}

}  // namespace platform::camera
