// The camera of the take-photo dialog: the first video device run through the capture stand-in,
// its live picture shown in a window inside the dialog's preview control, the current frame for
// face tracking, the device's amplifier, and snapshot files written on the stream's thread.
#pragma once
#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/mfc/Afx.h"

struct _IplImage;
typedef struct _IplImage IplImage;

// Result codes of the capture, as 32-bit values.
constexpr int kCaptureOk = 0;
constexpr int kCaptureNoDevice = 1;
constexpr int kCapturePointer = static_cast<int>(0x80004003u);
constexpr int kCaptureFail = static_cast<int>(0x80004005u);
constexpr int kCaptureInvalidArg = static_cast<int>(0x80070057u);

// AppFolderPath + "\tmpPhoto\KalyraPhoto %.3d.bmp" for a shot number.
CString SnapshotPath(int shotNumber);
// The 14-byte file header and 40-byte information header in front of a frame's bytes.
std::array<BYTE, 54> SnapshotBmpHeader(int width, int height, DWORD bufferLength);

// What the user-interface thread hands the stream's thread: the path is written before `pending`
// is raised (release) and read after it was seen raised (acquire); the stream clears `pending`
// once the file is written.
struct SnapshotRequest {
  std::atomic<int> pending{0};
  CString path;
};
extern SnapshotRequest snapshotRequest;

// The grab callback on the stream's thread; one instance, `sampleGrabberCB`.
class CSampleGrabberCB : public platform::camera::FrameSink {
 public:
  // Written before the stream runs.
  int frameWidth = 0, frameHeight = 0;
  SnapshotRequest* request = &snapshotRequest;

  // Writes the frame when a snapshot is pending; kCapturePointer (request kept) without a buffer.
  int BufferCB(double time, const BYTE* buffer, long length);
  // The snapshot file at the request's path; nothing when it cannot be created.
  void SaveFrameAsBmp(const BYTE* buffer, long length);
  void OnFrame(const std::uint8_t* data, std::size_t length) override {
    BufferCB(0.0, data, static_cast<long>(length));
  }
};
extern CSampleGrabberCB sampleGrabberCB;

// The renderer's window: shows the device's current frame, refreshed by a timer of its own.
class CVideoWindow : public CWnd {
 public:
  platform::camera::CaptureDevice* device = nullptr;
  BOOL CreateIn(HWND owner, const CRect& rect);
  // The latest frame drawn at once (the timer does the same every 40 ms).
  void ShowCurrentFrame();

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  void Draw(CDC& dc);
};

class CCaptureVideo {
 public:
  CCaptureVideo();
  ~CCaptureVideo();
  CCaptureVideo(const CCaptureVideo&) = delete;
  CCaptureVideo& operator=(const CCaptureVideo&) = delete;

  // 0 when the stream runs; 1 when device `deviceIndex` does not exist (no message); otherwise a
  // failure code after a message box.
  int OpenCaptureDevice(int deviceIndex, HWND previewWindow);
  void ReleaseCaptureGraph();
  void ReadProcAmp();
  int RunPreview();
  int PausePreview();
  // The current frame, first row at the top; owned here, valid until the next call; null without
  // a stream that opened.
  IplImage* GrabFrame();
  // Asks the stream's thread to write its next frame to the file of `shotNumber`. Refused (false)
  // while an earlier request is still pending: its path must not change under the writer.
  bool RequestSnapshot(int pendingValue, int shotNumber);
  bool SnapshotPending() const { return sampleGrabberCB.request->pending.load(std::memory_order_acquire) != 0; }
  int GetFrameWidth() const { return frameWidth; }
  int GetFrameHeight() const { return frameHeight; }
  // Sets amplifier property i (0 brightness, 1 contrast, 2 saturation); false without one.
  bool SetProcAmp(int i, long value);
  bool HasProcAmp() const { return device && ampRead[0] | ampRead[1] | ampRead[2]; }

  HWND previewWindow = nullptr;
  std::unique_ptr<platform::camera::CaptureDevice> device;
  CVideoWindow videoWindow;
  bool streamOpen = false;  // the last opening ran the stream
  IplImage* frameImage = nullptr;  // owned
  int frameBufferSize = 0;
  int frameWidth = 0, frameHeight = 0;
  int propertyIds[3] = {0, 1, 3};
  long ampMin[3] = {}, ampMax[3] = {}, ampStep[3] = {}, ampDefault[3] = {}, ampCurrent[3] = {};
  bool ampRead[3] = {false, false, false};
  int ampFlags = 0;

 private:
  void SetupVideoWindow();
};
