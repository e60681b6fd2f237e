/*
 * Runs a camera across two threads: the stream's thread delivers frames to sampleGrabberCB, while
 * the user interface opens the device, draws, grabs and releases. OpenCaptureDevice sets the frame
 * size, opens the stream and creates the preview window, whose timer then fetches the current
 * frame and draws it. GrabFrame copies the current frame into an image of its own and turns it
 * upright. Snapshots cross the threads through one shared request: RequestSnapshot fills it in and
 * raises pending, and the callback writes the next buffer as a BMP file and clears it.
 */
#include "kalyra/intake/CCaptureVideo.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kalyra/app/CKalyraApp.h"
#include "platform/core/Path.h"
#include "platform/cv1/Cv1.h"

// One pair for the whole program: every CCaptureVideo uses this same pending slot and this
// callback's frame size.
SnapshotRequest snapshotRequest;
CSampleGrabberCB sampleGrabberCB;

namespace {

constexpr UINT_PTR kVideoTimer = 1;
constexpr UINT kVideoTimerMs = 40;

void Put16(BYTE* p, unsigned v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

// Low byte first, as BMP files store numbers: 921654 is 0x000E1036 and becomes 36 10 0E 00.
void Put32(BYTE* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

}  // namespace

CString SnapshotPath(int shotNumber) {
  CString name;
  // The number is padded to three digits, never cut: 7 gives 007 and 1000 stays 1000. The name
  // starts with its own separator, so AppFolderPath is joined as it stands.
  name.Format(L"\\tmpPhoto\\KalyraPhoto %.3d.bmp", shotNumber);
  return AppFolderPath + name;
}

std::array<BYTE, 54> SnapshotBmpHeader(int width, int height, DWORD bufferLength) {
  std::array<BYTE, 54> h{};
  h[0] = 'B';
  h[1] = 'M';
  // File size is pixels plus both headers: a 640 x 480 frame of 921600 bytes gives 921654. Fields
  // not set here stay zero, which for compression means plain pixels.
  Put32(&h[2], bufferLength + 54);
  Put32(&h[10], 54);
  Put32(&h[14], 40);
  Put32(&h[18], static_cast<std::uint32_t>(width));
  // A positive height declares the rows bottom first, the order in which the stream delivers them,
  // so the buffer can be written unchanged.
  Put32(&h[22], static_cast<std::uint32_t>(height));
  Put16(&h[26], 1);
  Put16(&h[28], 24);
  return h;
}

// ---- The grab callback (stream's thread) ---------------------------------------------------

int CSampleGrabberCB::BufferCB(double, const BYTE* buffer, long length) {
  if (request->pending.load(std::memory_order_acquire) == 0) return kCaptureOk;
  if (!buffer) return kCapturePointer;
  SaveFrameAsBmp(buffer, length);
  // Cleared even when the file could not be created, so a failed shot does not block the next. A
  // cleared request is therefore no proof that the file exists.
  request->pending.store(0, std::memory_order_release);
  return kCaptureOk;
}

void CSampleGrabberCB::SaveFrameAsBmp(const BYTE* buffer, long length) {
  if (!buffer || length < 0) return;
  // An existing file of the same shot number is replaced.
  std::FILE* file = std::fopen(platform::NativePath(request->path.GetString()).c_str(), "wb");
  if (!file) return;
  const std::array<BYTE, 54> header = SnapshotBmpHeader(frameWidth, frameHeight, static_cast<DWORD>(length));
  std::fwrite(header.data(), 1, header.size(), file);
  std::fwrite(buffer, 1, static_cast<std::size_t>(length), file);
  std::fclose(file);
}

// ---- The video window ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CVideoWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CVideoWindow::CreateIn(HWND owner, const CRect& rect) {
  CWnd* parent = CWnd::FromHandle(owner);
  if (!parent) return FALSE;
  // No background brush: Draw covers the whole client area, and erasing it first would only make
  // the picture flicker.
  LPCTSTR cls = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
  if (!CreateEx(0, cls, L"", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, rect, parent, 0)) return FALSE;
  SetTimer(kVideoTimer, kVideoTimerMs);
  return TRUE;
}

void CVideoWindow::OnTimer(UINT_PTR id) {
  if (id == kVideoTimer) ShowCurrentFrame();
}

void CVideoWindow::ShowCurrentFrame() {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  Draw(dc);
}

void CVideoWindow::OnPaint() {
  CPaintDC dc(this);
  Draw(dc);
}

void CVideoWindow::Draw(CDC& dc) {
  CRect client;
  GetClientRect(&client);
  if (client.Width() <= 0 || client.Height() <= 0) return;
  const std::vector<std::uint8_t> frame = device ? device->CurrentFrame() : std::vector<std::uint8_t>();
  const int w = platform::camera::kFrameWidth, h = platform::camera::kFrameHeight;
  Gdiplus::Bitmap picture(w, h, PixelFormat32bppARGB);
  Gdiplus::Rect all(0, 0, w, h);
  Gdiplus::BitmapData data;
  if (picture.LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return;
  const std::size_t stride = platform::camera::FrameStride(w);
  for (int y = 0; y < h; ++y) {
    BYTE* out = static_cast<BYTE*>(data.Scan0) + static_cast<std::size_t>(data.Stride) * y;
    // Rows arrive bottom first, so output row 0 of a 480-row picture reads input row 479. A
    // missing or short frame gives an all-black picture, never a partly filled one.
    const BYTE* in = frame.size() >= platform::camera::FrameBytes(w, h)
                         ? frame.data() + stride * static_cast<std::size_t>(h - 1 - y)
                         : nullptr;
    for (int x = 0; x < w; ++x) {
      out[x * 4 + 0] = in ? in[x * 3 + 0] : 0;
      out[x * 4 + 1] = in ? in[x * 3 + 1] : 0;
      out[x * 4 + 2] = in ? in[x * 3 + 2] : 0;
      out[x * 4 + 3] = 255;
    }
  }
  // The pixels must be unlocked before drawing, as GDI+ does not draw a bitmap that is still
  // locked.
  picture.UnlockBits(&data);
  Gdiplus::Graphics g(dc.m_hDC);
  // Stretched to the client area, whatever its proportions.
  g.DrawImage(&picture, 0, 0, client.Width(), client.Height());
}

// ---- The capture -----------------------------------------------------------------------------

CCaptureVideo::CCaptureVideo() = default;

CCaptureVideo::~CCaptureVideo() {
  ReleaseCaptureGraph();
  // ReleaseCaptureGraph leaves this image alone, so it survives a reopening and has to be freed
  // here.
  if (frameImage) cvReleaseImage(&frameImage);
}

int CCaptureVideo::OpenCaptureDevice(int deviceIndex, HWND preview) {
  ReleaseCaptureGraph();
  device = platform::camera::MakeVideoDevice(deviceIndex);
  if (!device) return kCaptureNoDevice;
  // The size is known before the stream runs, so the callback has it before the first frame.
  frameWidth = sampleGrabberCB.frameWidth = device->Width();
  frameHeight = sampleGrabberCB.frameHeight = device->Height();
  // On failure the device object stays, but streamOpen is still false from the release above,
  // which keeps GrabFrame from using it.
  const platform::camera::OpenStatus status = device->Open(&sampleGrabberCB);
  if (status == platform::camera::OpenStatus::NotBuilt) {
    AfxMessageBox(L"Can’t build the graph", MB_OK);
    return kCaptureFail;
  }
  previewWindow = preview;
  SetupVideoWindow();
  if (status != platform::camera::OpenStatus::Open) {
    AfxMessageBox(L"Couldn’t run the graph!", MB_OK);
    return kCaptureFail;
  }
  streamOpen = true;
  return kCaptureOk;
}

void CCaptureVideo::SetupVideoWindow() {
  if (!previewWindow || videoWindow.GetSafeHwnd()) return;
  // Set before the window is created, since a visible window may be asked to paint at once.
  videoWindow.device = device.get();
  // Right and bottom are exclusive, so this is 640 x 480, one pixel in from the corner of the
  // preview control.
  videoWindow.CreateIn(previewWindow, CRect(1, 1, 641, 481));
}

void CCaptureVideo::ReleaseCaptureGraph() {
  // Stopping joins the stream's thread: nothing writes a snapshot after this.
  if (device) device->Stop();
  streamOpen = false;
  // The window draws through a plain pointer to the device, so it has to go before the device is
  // freed.
  if (videoWindow.GetSafeHwnd()) videoWindow.DestroyWindow();
  videoWindow.device = nullptr;
  device.reset();
  // The ranges belonged to the old device; SetProcAmp refuses until ReadProcAmp has read them
  // again.
  for (bool& read : ampRead) read = false;
  // A request the stopped stream did not serve would never be served: it must not block the next.
  sampleGrabberCB.request->pending.store(0, std::memory_order_release);
}

void CCaptureVideo::ReadProcAmp() {
  if (!device) return;
  using platform::camera::Property;
  const Property properties[3] = {Property::Brightness, Property::Contrast, Property::Saturation};
  for (int i = 0; i < 3; ++i) {
    platform::camera::PropertyRange range;
    // Index i means the same property here and in SetProcAmp, so both lists must keep the same
    // order. Without a range the old numbers stay in place, and ampRead tells that they do not
    // count.
    ampRead[i] = device->GetRange(properties[i], &range);
    if (!ampRead[i]) continue;
    ampMin[i] = range.minimum;
    ampMax[i] = range.maximum;
    ampStep[i] = range.step;
    ampDefault[i] = range.defaultValue;
    long value = 0;
    if (device->GetValue(properties[i], &value)) ampCurrent[i] = value;
  }
}

bool CCaptureVideo::SetProcAmp(int i, long value) {
  if (!device || i < 0 || i > 2 || !ampRead[i]) return false;
  using platform::camera::Property;
  const Property properties[3] = {Property::Brightness, Property::Contrast, Property::Saturation};
  return device->SetValue(properties[i], value);
}

int CCaptureVideo::RunPreview() {
  if (device) device->Run();
  if (previewWindow) ::InvalidateRect(previewWindow, nullptr, TRUE);
  return 1;
}

int CCaptureVideo::PausePreview() {
  if (device) device->Pause();
  if (previewWindow) ::InvalidateRect(previewWindow, nullptr, TRUE);
  return 1;
}

IplImage* CCaptureVideo::GrabFrame() {
  // A stream that never ran is not started again on every tick: a device that does not answer
  // would hold the window each time.
  if (!device || !streamOpen) return nullptr;
  // A stream that opened but is not running now is started again, so grabbing can undo a pause.
  if (!device->Running()) device->Run();
  const std::vector<std::uint8_t> frame = device->CurrentFrame();
  // No frame yet counts as a 640 x 480 one, so the image has the connected size from the start.
  const int size = frame.empty() ? 921600 : static_cast<int>(frame.size());
  // The image is kept while the byte count stays the same. When it changes, the old image is freed
  // and pointers from earlier calls become invalid.
  if (!frameImage || size != frameBufferSize) {
    if (frameImage) cvReleaseImage(&frameImage);
    frameBufferSize = size;
    frameImage = cvCreateImage(cvSize(frameWidth, frameHeight), 8, 3);
    if (!frameImage) return nullptr;
    std::memset(frameImage->imageData, 0, static_cast<std::size_t>(frameImage->imageSize));
  }
  // Without a frame the caller gets the image as it is: black when just created, otherwise the
  // last picture.
  if (frame.empty()) return frameImage;
  std::memcpy(frameImage->imageData, frame.data(),
              std::min<std::size_t>(frame.size(), static_cast<std::size_t>(frameImage->imageSize)));
  // Flips top to bottom in place, because the copied rows are bottom first and callers expect the
  // top row first.
  cvFlip(frameImage, nullptr, 0);
  return frameImage;
}

bool CCaptureVideo::RequestSnapshot(int pendingValue, int shotNumber) {
  SnapshotRequest& request = *sampleGrabberCB.request;
  if (request.pending.load(std::memory_order_acquire) != 0) return false;
  // Pending was seen as zero, so the stream's thread is not reading the path and it may be
  // changed.
  request.path = SnapshotPath(shotNumber);
  // A folder without its shot folder would lose every shot of the burst.
  ::CreateDirectory(AppFolderPath + L"\\tmpPhoto", nullptr);
  // Raised last: from here on the stream's thread may open the file, so path and folder must be
  // ready. The value has to be non-zero, since zero means no request.
  request.pending.store(pendingValue, std::memory_order_release);
  return true;
}
