/*
 * Checks the frame format, the choice of devices by the source setting, and the two device kinds
 * through the CaptureDevice calls. The device tests share one pattern: a CountingSink records what
 * the device's thread delivers while the test thread polls its counter. To prove that delivery has
 * ended, they read the counter after Pause or Stop, sleep, and compare. Tests that need GStreamer
 * are skipped where it cannot start.
 */
#include "platform/camera/Camera.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/camera/GstDevice.h"
#include "platform/camera/StillDevice.h"

namespace {

using namespace platform::camera;
using namespace std::chrono_literals;

// The fields are atomic because OnFrame runs on the device's thread while the test reads them. The
// -1 in firstByte tells "no frame yet" from a frame that begins with 0.
struct CountingSink : FrameSink {
  std::atomic<int> frames{0};
  std::atomic<std::size_t> lastLength{0};
  std::atomic<int> firstByte{-1};
  void OnFrame(const std::uint8_t* data, std::size_t length) override {
    lastLength = length;
    firstByte = data[0];
    // Counted last, so a test that sees the new count also sees the length and first byte stored
    // for that frame.
    ++frames;
  }
};

// Waits (at most two seconds under the sanitizers) for the sink to reach a frame count.
bool WaitForFrames(const CountingSink& sink, int count, std::chrono::milliseconds limit = 2000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (sink.frames < count) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::vector<std::uint8_t> SolidFrame(std::uint8_t value) { return std::vector<std::uint8_t>(FrameBytes(640, 480), value); }

// 640 pixels take 1920 bytes, already a multiple of four, and 1920 x 480 is 921600. Three pixels
// take 9 bytes, padded to 12; five take 15, padded to 16.
TEST(FrameFormat, RowsArePaddedToFourBytes) {
  EXPECT_EQ(FrameBytes(640, 480), 921600u);
  EXPECT_EQ(FrameStride(3), 12u);
  EXPECT_EQ(FrameStride(5), 16u);
}

TEST(FrameFormat, APictureFitsIntoTheFrameBottomRowFirst) {
  // 2 x 1 picture: blue on the left, red on the right, as straight BGRA.
  const std::uint8_t picture[8] = {255, 0, 0, 255, 0, 0, 255, 255};
  // The stride of 8 is two pixels of four bytes; the frame that comes back has three bytes a
  // pixel.
  const std::vector<std::uint8_t> frame = FrameFromPicture(picture, 2, 1, 8);
  ASSERT_EQ(frame.size(), FrameBytes(640, 480));
  // Scaled by 320: 640 x 320 in the middle, 80 black rows above and below.
  auto at = [&](int x, int topDownY) { return frame.data() + FrameStride(640) * (479 - topDownY) + x * 3; };
  // The lambda turns a row counted from the top into the stored one, so row 240 is read at 239.
  // Byte 0 of a pixel is blue and byte 2 red.
  EXPECT_EQ(at(0, 240)[0], 255);
  EXPECT_EQ(at(0, 240)[2], 0);
  EXPECT_EQ(at(639, 80)[0], 0);
  EXPECT_EQ(at(639, 80)[2], 255);
  EXPECT_EQ(at(639, 399)[2], 255);
  // Rows 79 and 400 touch the picture, which fills 80 to 399, so scaling that is off by one row
  // shows here.
  for (int y : {0, 79, 400, 479}) EXPECT_EQ(at(320, y)[0] + at(320, y)[2], 0) << y;
}

// A device is expected even for a picture path that does not exist: a bad file shows up when the
// device is opened, not when it is listed or made. Indexes past the list and below zero must give
// null.
TEST(CameraSourceSetting, ChoosesTheDevices) {
  struct Case {
    const char* source;
    std::size_t devices;
    bool device0, device1;
  } cases[] = {{"none", 0, false, false},
               {"still:/nonexistent.png", 1, true, false},
               {"gst-test", 1, true, false},
               {"gst-still:/x.png", 1, true, false}};
  for (const Case& c : cases) {
    SetCameraSource(c.source);
    EXPECT_EQ(ListVideoDevices().size(), c.devices) << c.source;
    EXPECT_EQ(MakeVideoDevice(0) != nullptr, c.device0) << c.source;
    EXPECT_EQ(MakeVideoDevice(1) != nullptr, c.device1) << c.source;
    EXPECT_EQ(MakeVideoDevice(-1), nullptr) << c.source;
  }
  SetCameraSource("");
}

TEST(StillDevice, PlaysItsPicturesInTurnAndStopsOnPause) {
  // One frame per picture makes the device alternate 10, 20, 10 on successive frames.
  StillDevice device({SolidFrame(10), SolidFrame(20)}, 1);
  CountingSink sink;
  ASSERT_EQ(device.Open(&sink), OpenStatus::Open);
  ASSERT_TRUE(WaitForFrames(sink, 3));
  EXPECT_EQ(sink.lastLength, 921600u);
  const std::vector<std::uint8_t> current = device.CurrentFrame();
  ASSERT_EQ(current.size(), 921600u);
  // The thread is still playing, so either picture may be the current one.
  EXPECT_TRUE(current[0] == 10 || current[0] == 20);
  ASSERT_TRUE(device.Pause());
  // Pause returns only once a delivery in progress is over, so this count is final. The 150 ms
  // that follow would hold three more frames at 40 ms each.
  const int paused = sink.frames;
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(sink.frames, paused);
  ASSERT_TRUE(device.Run());
  EXPECT_TRUE(WaitForFrames(sink, paused + 2));
  device.Stop();
  const int stopped = sink.frames;
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(sink.frames, stopped);
}

TEST(StillDevice, WithoutAReadablePictureItDoesNotOpen) {
  auto device = StillDevice::FromFiles({"/nonexistent/picture.png"});
  CountingSink sink;
  // FromFiles gives a device with an empty frame list, and Open turns it down before starting a
  // thread.
  EXPECT_EQ(device->Open(&sink), OpenStatus::NotBuilt);
  EXPECT_FALSE(device->Problem().empty());
}

TEST(StillDevice, AmplifierKeepsValuesInsideItsRanges) {
  StillDevice device({SolidFrame(0)});
  PropertyRange range;
  ASSERT_TRUE(device.GetRange(Property::Brightness, &range));
  EXPECT_LT(range.minimum, 0);
  EXPECT_TRUE(device.SetValue(Property::Brightness, range.maximum));
  // The refused value must leave the earlier one in place, which the GetValue below confirms.
  EXPECT_FALSE(device.SetValue(Property::Brightness, range.maximum + 1));
  long value = 0;
  ASSERT_TRUE(device.GetValue(Property::Brightness, &value));
  EXPECT_EQ(value, range.maximum);
}

// The GStreamer pipeline itself, on its test pattern: frames of the program's size arrive on the
// stream's thread, and none after a stop.
TEST(GstDevice, TestPatternDeliversFramesUntilStopped) {
  std::string problem;
  if (!StartGstreamer(&problem)) GTEST_SKIP() << problem;
  SetCameraSource("gst-test");
  std::unique_ptr<CaptureDevice> device = MakeVideoDevice(0);
  SetCameraSource("");
  ASSERT_NE(device, nullptr);
  CountingSink sink;
  const OpenStatus status = device->Open(&sink);
  // NotBuilt counts as a machine that lacks the test source and skips the test; another status
  // besides Open fails it.
  if (status == OpenStatus::NotBuilt) GTEST_SKIP() << "no test source: " << device->Problem();
  ASSERT_EQ(status, OpenStatus::Open) << device->Problem();
  ASSERT_TRUE(WaitForFrames(sink, 2, 10000ms));
  EXPECT_EQ(sink.lastLength, 921600u);
  EXPECT_EQ(device->CurrentFrame().size(), 921600u);
  EXPECT_TRUE(device->Pause());
  EXPECT_TRUE(device->Run());
  device->Stop();
  const int stopped = sink.frames;
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(sink.frames, stopped);
}

// Open has to give up on a device that does not exist within 20 seconds and leave a text in
// Problem.
TEST(GstDevice, AMissingDeviceFailsWithAReasonInsteadOfHanging) {
  std::string problem;
  if (!StartGstreamer(&problem)) GTEST_SKIP() << problem;
  GstDevice device("v4l2src device=/nonexistent/video9");
  CountingSink sink;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(device.Open(&sink), OpenStatus::Open);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
  EXPECT_FALSE(device.Problem().empty());
}

}  // namespace
