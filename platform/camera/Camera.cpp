/*
 * Turns the source setting into a list of device names and, for a chosen index, into a capture
 * device that is not yet opened. Listing and making read the setting separately and test the same
 * prefixes, so a new kind of source has to be added to both. The sources other than the system's
 * offer a single device at most, at index 0. Apart from that, a still picture is converted here
 * into the frame layout that sinks receive.
 */
#include "platform/camera/Camera.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/camera/GstDevice.h"
#include "platform/camera/StillDevice.h"

namespace platform::camera {

namespace {

// Guards the two variables below, which must change together.
std::mutex g_sourceMutex;
std::string g_source;
bool g_sourceSet = false;

bool StartsWith(const std::string& s, const char* prefix, std::string* rest) {
  const std::size_t n = std::char_traits<char>::length(prefix);
  if (s.compare(0, n, prefix) != 0) return false;
  if (rest) *rest = s.substr(n);
  return true;
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= list.size()) {
    // A missing separator is turned into the end of the text. Empty parts are dropped: "a;;b"
    // gives "a" and "b".
    const std::size_t end = std::min(list.find(';', start), list.size());
    if (end > start) parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The system's video devices, /dev/video0 first, in number order.
std::vector<std::string> SystemDevices() {
  std::vector<std::pair<int, std::string>> found;
  std::error_code error;
  // With an error code, a directory that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error)) {
    const std::string name = entry.path().filename().string();
    std::string number;
    if (!StartsWith(name, "video", &number) || number.empty() ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    found.emplace_back(std::atoi(number.c_str()), entry.path().string());
  }
  // Sorting by number puts video10 after video2, which sorting by name would not.
  std::sort(found.begin(), found.end());
  std::vector<std::string> devices;
  for (auto& f : found) devices.push_back(std::move(f.second));
  return devices;
}

// A value for a pipeline description, quoted.
std::string Quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    // Escaping keeps a quote or backslash in a file name from ending the quoted value early.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

void SetCameraSource(const std::string& source) {
  std::lock_guard<std::mutex> lock(g_sourceMutex);
  g_source = source;
  g_sourceSet = !source.empty();
}

std::string CameraSource() {
  {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    if (g_sourceSet) return g_source;
  }
  const char* env = std::getenv("KALYRA_CAMERA");
  return env ? env : "";
}

std::vector<std::string> ListVideoDevices() {
  const std::string source = CameraSource();
  std::string rest;
  if (source == "none") return {};
  if (StartsWith(source, "still:", &rest) || StartsWith(source, "gst-still:", &rest)) return {"still pictures"};
  if (source == "gst-test") return {"test pattern"};
  return SystemDevices();
}

std::unique_ptr<CaptureDevice> MakeVideoDevice(int index) {
  if (index < 0) return nullptr;
  const std::string source = CameraSource();
  std::string rest;
  if (source == "none") return nullptr;
  if (StartsWith(source, "still:", &rest)) return index == 0 ? StillDevice::FromFiles(Split(rest)) : nullptr;
  if (StartsWith(source, "gst-still:", &rest))
    return index == 0 ? std::make_unique<GstDevice>("filesrc location=" + Quoted(rest) +
                                                    " ! decodebin ! imagefreeze")
                      : nullptr;
  if (source == "gst-test")
    return index == 0 ? std::make_unique<GstDevice>("videotestsrc is-live=true pattern=smpte") : nullptr;
  // The index counts places in the list, not device numbers: with video0 and video2 present, index
  // 1 is video2. The list is read afresh, so an index from an earlier listing can mean another
  // device once one is plugged in or removed.
  const std::vector<std::string> devices = SystemDevices();
  if (static_cast<std::size_t>(index) >= devices.size()) return nullptr;
  return std::make_unique<GstDevice>("v4l2src device=" + Quoted(devices[static_cast<std::size_t>(index)]));
}

std::vector<std::uint8_t> FrameFromPicture(const std::uint8_t* bgra, int width, int height, int stride) {
  const int W = kFrameWidth, H = kFrameHeight;
  std::vector<std::uint8_t> frame(FrameBytes(W, H), 0);
  if (!bgra || width <= 0 || height <= 0) return frame;
  // The whole picture, centred on black: a portrait keeps a face of the size a camera would see.
  const double scale = std::min(static_cast<double>(W) / width, static_cast<double>(H) / height);
  // At least one pixel is kept, since a very thin picture would otherwise round to nothing.
  const int shownW = std::max(1, static_cast<int>(width * scale)), shownH = std::max(1, static_cast<int>(height * scale));
  const int left = (W - shownW) / 2, top = (H - shownH) / 2;
  const std::size_t rowBytes = FrameStride(W);
  for (int y = top; y < top + shownH; ++y) {
    // Each shown row looks up its nearest source row. The clamp catches rounding past the last
    // one.
    const int sy = std::clamp(static_cast<int>((y - top) / scale), 0, height - 1);
    // The frame is stored bottom row first, so the top of the picture lands at the end of the
    // buffer.
    std::uint8_t* out = frame.data() + rowBytes * static_cast<std::size_t>(H - 1 - y);
    const std::uint8_t* in = bgra + static_cast<std::size_t>(stride) * sy;
    for (int x = left; x < left + shownW; ++x) {
      const int sx = std::clamp(static_cast<int>((x - left) / scale), 0, width - 1);
      // Three of the four bytes are taken: alpha is dropped, not blended.
      std::copy_n(in + static_cast<std::size_t>(sx) * 4, 3, out + static_cast<std::size_t>(x) * 3);
    }
  }
  return frame;
}

}  // namespace platform::camera
