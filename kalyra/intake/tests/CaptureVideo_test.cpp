/*
 * Exercises the way from a snapshot request to a bitmap on disk, and the opening, grabbing and
 * closing of camera streams. RequestSnapshot records one shot in the shared snapshotRequest, and
 * the next frame that reaches sampleGrabberCB, through BufferCB or OnFrame, writes the file and
 * clears the request. Those objects and AppFolderPath are global, so the fixture sets them before
 * each snapshot test and cleans up after it. The remaining tests fill in the fields of a capture
 * or camera object by hand and run it on a StillDevice, so no real camera is needed.
 */
#include "kalyra/intake/CCaptureVideo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/intake/CCameraDS.h"
#include "platform/camera/StillDevice.h"
#include "platform/core/Path.h"
#include "platform/cv1/Cv1.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty vector, so a missing snapshot shows up as a failed
// size check in the tests.
std::vector<unsigned char> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes, lowest first: 36 10 0E 00 (hex) gives 0x0E1036 = 921654. The top byte is cast
// before its shift because a value of 0x80 or more would not fit a signed int. There is no bounds
// check, so the caller has to check the file size first.
std::uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// A program folder of its own with the snapshot folder, as AppFolderPath.
class SnapshotFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep test processes that run side by side out of each
    // other's folders.
    folder = fs::temp_directory_path() / ("kalyra_snapshots_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an aborted run could otherwise supply files this
    // test did not write.
    fs::remove_all(folder);
    fs::create_directories(folder / "tmpPhoto");
    // Has to be saved before the next line overwrites it, since TearDown puts this value back for
    // the tests that follow.
    saved = AppFolderPath;
    AppFolderPath = CString(platform::ProgramPath(folder.string()).c_str());
    snapshotRequest.pending = 0;
    // 640 x 480 pixels of 3 bytes make the 921600-byte frames used throughout these tests.
    sampleGrabberCB.frameWidth = 640;
    sampleGrabberCB.frameHeight = 480;
  }
  void TearDown() override {
    // Some tests end with a request still pending. Dropping it here keeps a later frame from being
    // written for a test that is already over.
    snapshotRequest.pending = 0;
    AppFolderPath = saved;
    fs::remove_all(folder);
  }
  fs::path Shot(const char* name) const { return folder / "tmpPhoto" / name; }
  fs::path folder;
  CString saved;
};

TEST_F(SnapshotFolder, ShotNumbersGetAtLeastThreeDigits) {
  struct {
    int number;
    // Three digits are a minimum and not a fixed width: 7 is padded to 007, while 1000 keeps its
    // four digits.
    const wchar_t* name;
  } cases[] = {{1, L"KalyraPhoto 001.bmp"}, {7, L"KalyraPhoto 007.bmp"}, {100, L"KalyraPhoto 100.bmp"},
               {1000, L"KalyraPhoto 1000.bmp"}};
  for (const auto& c : cases) EXPECT_EQ(SnapshotPath(c.number), AppFolderPath + L"\\tmpPhoto\\" + c.name);
}

TEST_F(SnapshotFolder, A640By480SnapshotIs921654BytesBehindTheTwoHeaders) {
  std::vector<BYTE> frame(921600);
  // The pattern makes the row order visible. Byte 0 is 0, but byte 1920, the start of the second
  // row, is 13440 mod 256 = 128, so a file with its 480 rows reversed would begin with 128 and
  // fail the comparison below.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<BYTE>(i * 7);
  CCaptureVideo capture;
  ASSERT_TRUE(capture.RequestSnapshot(1, 3));
  // The file is written inside this call, which is why it can be read right afterwards without
  // waiting.
  EXPECT_EQ(sampleGrabberCB.BufferCB(0.0, frame.data(), static_cast<long>(frame.size())), kCaptureOk);
  EXPECT_EQ(snapshotRequest.pending, 0);
  const std::vector<unsigned char> file = ReadFile(Shot("KalyraPhoto 003.bmp"));
  ASSERT_EQ(file.size(), 921654u);
  // The pixel data starts at 54 = 14 bytes of file header + 40 bytes of info header, and the total
  // is 54 + 921600 = 921654. The height is stored as positive 480, which in a bitmap means bottom
  // row first, so the frame's bytes go into the file in the order they arrive.
  struct {
    size_t offset;
    int size;
    std::uint32_t value;
  } fields[] = {{0, 2, 0x4D42}, {2, 4, 921654}, {6, 4, 0},  {10, 4, 54}, {14, 4, 40}, {18, 4, 640},
                {22, 4, 480},   {26, 2, 1},      {28, 2, 24}, {30, 4, 0},  {34, 4, 0},  {38, 4, 0},
                {42, 4, 0},     {46, 4, 0},      {50, 4, 0}};
  for (const auto& f : fields) {
    // Two-byte fields need their own read: four bytes at offset 26 would also take in the 24
    // stored at offset 28.
    const std::uint32_t v = f.size == 2 ? (file[f.offset] | (file[f.offset + 1] << 8)) : U32(file, f.offset);
    EXPECT_EQ(v, f.value) << "offset " << f.offset;
  }
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), file.begin() + 54));
}

TEST_F(SnapshotFolder, WithoutARequestOrABufferNothingIsWritten) {
  std::vector<BYTE> frame(921600, 1);
  EXPECT_EQ(sampleGrabberCB.BufferCB(0.0, frame.data(), 921600), kCaptureOk);
  EXPECT_TRUE(fs::is_empty(folder / "tmpPhoto"));
  CCaptureVideo capture;
  ASSERT_TRUE(capture.RequestSnapshot(1, 1));
  // A null buffer is refused without using up the request, so the next real frame can still serve
  // it.
  EXPECT_EQ(sampleGrabberCB.BufferCB(0.0, nullptr, 0), kCapturePointer);
  EXPECT_EQ(snapshotRequest.pending, 1);
  // A missing folder ends the request without a file.
  fs::remove_all(folder / "tmpPhoto");
  // The callback reports success although no file could be created. A cleared request therefore
  // means that the shot is finished, not that its file exists.
  EXPECT_EQ(sampleGrabberCB.BufferCB(0.0, frame.data(), 921600), kCaptureOk);
  EXPECT_EQ(snapshotRequest.pending, 0);
}

TEST_F(SnapshotFolder, AFolderWithoutItsShotFolderGetsOneAtTheRequest) {
  fs::remove_all(folder / "tmpPhoto");
  CCaptureVideo capture;
  // The request creates the missing folder, not the frame: the test before this one removes the
  // folder after its request, and the frame does not bring it back.
  ASSERT_TRUE(capture.RequestSnapshot(1, 2));
  std::vector<BYTE> frame(921600, 5);
  EXPECT_EQ(sampleGrabberCB.BufferCB(0.0, frame.data(), 921600), kCaptureOk);
  EXPECT_EQ(ReadFile(Shot("KalyraPhoto 002.bmp")).size(), 921654u);
}

TEST_F(SnapshotFolder, ASecondRequestWhileTheFirstIsPendingDoesNotRedirectIt) {
  CCaptureVideo capture;
  ASSERT_TRUE(capture.RequestSnapshot(1, 1));
  // A refused request leaves the stored shot number alone. The caller has to ask again once the
  // pending shot has been served, as the last line of this test does.
  EXPECT_FALSE(capture.RequestSnapshot(1, 2));
  std::vector<BYTE> frame(921600, 9);
  sampleGrabberCB.BufferCB(0.0, frame.data(), 921600);
  EXPECT_TRUE(fs::exists(Shot("KalyraPhoto 001.bmp")));
  EXPECT_FALSE(fs::exists(Shot("KalyraPhoto 002.bmp")));
  EXPECT_TRUE(capture.RequestSnapshot(1, 2));
}

// A writer thread delivers frames without pause while the user-interface side requests shot
// after shot: every file is whole, of one frame, at the path it was requested for.
TEST_F(SnapshotFolder, RequestsRaceAStreamingWriterWithoutLosingOrMixingFiles) {
  CCaptureVideo capture;
  std::atomic<bool> stop{false};
  // Each frame is filled with a single value, k modulo 256, so a file put together from two
  // successive frames would contain two different bytes.
  std::thread writer([&] {
    std::vector<BYTE> frame(640 * 480 * 3);
    for (unsigned k = 0; !stop; ++k) {
      std::fill(frame.begin(), frame.end(), static_cast<BYTE>(k));
      sampleGrabberCB.OnFrame(frame.data(), frame.size());
    }
  });
  constexpr int kShots = 40;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool inTime = true;
  // A refused request is retried until the writer has served the one before it. The assignment to
  // inTime sits in the loop condition, so the clock is read after a refusal, and a passed deadline
  // ends both loops. The loop that follows waits for the last shot, whose file might otherwise
  // still be missing when it is checked.
  for (int n = 1; n <= kShots && inTime; ++n)
    while (!capture.RequestSnapshot(1, n) && (inTime = std::chrono::steady_clock::now() < deadline)) std::this_thread::yield();
  while (capture.SnapshotPending() && (inTime = std::chrono::steady_clock::now() < deadline)) std::this_thread::yield();
  // The thread is stopped and joined before the assertion on inTime. A failed ASSERT returns from
  // the test, and destroying a thread that is still joinable would terminate the whole program.
  stop = true;
  writer.join();
  ASSERT_TRUE(inTime) << "the writer stopped serving requests";
  for (int n = 1; n <= kShots; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "KalyraPhoto %.3d.bmp", n);
    const std::vector<unsigned char> file = ReadFile(Shot(name));
    ASSERT_EQ(file.size(), 921654u) << name;
    EXPECT_TRUE(std::all_of(file.begin() + 54, file.end(), [&](unsigned char b) { return b == file[54]; })) << name;
  }
}

TEST_F(SnapshotFolder, ReleasingTheStreamDropsARequestItCanNoLongerServe) {
  platform::camera::SetCameraSource("none");
  CCaptureVideo capture;
  EXPECT_EQ(capture.OpenCaptureDevice(0, nullptr), kCaptureNoDevice);
  // A request is accepted even though no device was opened, so it would stay pending for good if
  // ReleaseCaptureGraph did not drop it.
  ASSERT_TRUE(capture.RequestSnapshot(1, 1));
  capture.ReleaseCaptureGraph();
  EXPECT_FALSE(capture.SnapshotPending());
  EXPECT_EQ(capture.GrabFrame(), nullptr);
  platform::camera::SetCameraSource("");
}

TEST(CaptureVideoFrames, GrabFrameHasTheConnectedSizeBeforeTheFirstFrameAndFlipsRows) {
  CCaptureVideo capture;
  // Bottom row first: the first row of the buffer is the picture's last.
  std::vector<std::uint8_t> frame(921600, 0);
  // 1920 bytes = 640 pixels x 3, exactly one row.
  std::fill(frame.begin(), frame.begin() + 1920, 200);
  // Device, size and streamOpen are set directly in place of a call to OpenCaptureDevice, which
  // lets GrabFrame run on a known picture.
  capture.device = std::make_unique<platform::camera::StillDevice>(std::vector<std::vector<std::uint8_t>>{frame});
  capture.frameWidth = 640;
  capture.frameHeight = 480;
  capture.streamOpen = true;
  // The device has not been started yet, so this image can get its size from frameWidth and
  // frameHeight alone.
  IplImage* before = capture.GrabFrame();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->width, 640);
  EXPECT_EQ(before->height, 480);
  // The counter is atomic because the loop below polls it while the device may deliver frames from
  // another thread.
  struct Sink : platform::camera::FrameSink {
    std::atomic<int> n{0};
    void OnFrame(const std::uint8_t*, std::size_t) override { ++n; }
  } sink;
  ASSERT_EQ(capture.device->Open(&sink), platform::camera::OpenStatus::Open);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (sink.n == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_GT(sink.n, 0);
  IplImage* image = capture.GrabFrame();
  ASSERT_NE(image, nullptr);
  // Row 479 is addressed through widthStep because image rows may be padded. The bright row came
  // first in the buffer and has to come out last here.
  EXPECT_EQ(static_cast<unsigned char>(image->imageData[image->widthStep * 479]), 200);
  EXPECT_EQ(static_cast<unsigned char>(image->imageData[0]), 0);
  // sink is declared after capture and is therefore destroyed first. Stopping the device here
  // keeps it from calling a sink that no longer exists.
  capture.device->Stop();
}

TEST(CameraDS, ClosingStopsAConnectedStreamAndClearsEverything) {
  CCameraDS camera;
  auto device = std::make_shared<platform::camera::StillDevice>(
      std::vector<std::vector<std::uint8_t>>{std::vector<std::uint8_t>(921600, 5)});
  struct Sink : platform::camera::FrameSink {
    void OnFrame(const std::uint8_t*, std::size_t) override {}
  } sink;
  ASSERT_EQ(device->Open(&sink), platform::camera::OpenStatus::Open);
  // The fields are filled by hand with non-default values, so that each check after CloseCamera
  // can tell a cleared field from one that was never set.
  camera.mediaControl = device;
  camera.filterGraph = std::make_shared<int>(1);
  camera.others[7] = std::make_shared<int>(2);
  camera.frame = cvCreateImage(cvSize(4, 4), 8, 3);
  camera.connected = true;
  camera.counts[0] = 640;
  camera.flags[1] = true;
  camera.lastValue = 3;
  camera.CloseCamera();
  EXPECT_FALSE(device->Running());
  // The local pointer is the last owner left, which shows that the camera gave up its reference as
  // well as stopping the stream.
  EXPECT_EQ(device.use_count(), 1);
  EXPECT_EQ(camera.frame, nullptr);
  EXPECT_FALSE(camera.connected);
  EXPECT_EQ(camera.filterGraph, nullptr);
  EXPECT_EQ(camera.others[7], nullptr);
  EXPECT_EQ(camera.counts[0], 0);
  EXPECT_FALSE(camera.flags[1]);
  EXPECT_EQ(camera.lastValue, 0);
  camera.CloseCamera();  // a second close, and the destructor's, find nothing left
}

}  // namespace
