/*
 * Paints the shot picker off screen and pushes the result to a layered window with per-pixel
 * transparency. Compose builds a 640 x 480 picture from state, the landmarks and the shots, and
 * Render copies it into a GDI canvas and hands that to UpdateLayeredWindow. ProcessShot finds a
 * shot's landmarks for the live outlines, and the mouse handlers record the pointer and the
 * choice, then render again. Changing a field such as state or shots shows nothing by itself:
 * Render has to follow. The cells are filled in OnInitDialog, so the grid and its hit testing
 * depend on that having run.
 */
#include "kalyra/intake/CDlgUpVideo.h"

#include "foundation/imaging/BitmapConversions.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/intake/TakePhotoTracking.h"
#include "kalyra/renderer/FaceBridge.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/cv1/Cv1.h"
#include "platform/win/Module.h"

namespace {

constexpr int kPickerWidth = 640, kPickerHeight = 480;

void RegisterPickerTemplate() {
  platform::win::DialogTemplate t;
  t.style = WS_POPUP;
  t.cx = 320;
  t.cy = 240;
  platform::win::RegisterDialogTemplateOnce(static_cast<int>(kPickerTemplate), std::move(t));
}

std::unique_ptr<Gdiplus::Bitmap> LoadPickerImage(const wchar_t* file) {
  const CString path = AppFolderPath + L"\\SkinBag\\Default\\DialogCapture\\" + file;
  auto image = std::make_unique<Gdiplus::Bitmap>(path.GetString());
  // A Gdiplus::Bitmap that fails to load does not throw, it reports through its status; null lets
  // Compose simply leave the picture out.
  if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) return nullptr;
  return image;
}

// A closed curve through count consecutive landmarks: {44, 8} runs from 44 to 51. The first
// markCount entries of marks are valid, and a count of 0 takes kFacePoints for both the curve and
// the squares.
struct Outline {
  int first, count;
  int marks[6];
  int markCount;
};
// Curves in drawing order, each with the points that get a square.
constexpr Outline kOutlines[] = {
    {0, 0, {}, 0},  // the face: its own point list below
    {44, 8, {44, 46, 48, 50}, 4},
    {52, 8, {52, 54, 56, 58}, 4},
    {36, 8, {36, 38, 40, 42}, 4},
    {28, 8, {28, 30, 32, 34}, 4},
    {60, 13, {60, 62, 64, 66, 68, 70}, 6},
    {73, 12, {73, 75, 77, 79, 81, 83}, 6},
};
constexpr int kFacePoints[10] = {0, 5, 10, 12, 15, 20, 24, 25, 26, 27};

}  // namespace

void DrawLandmarkOutlines(Gdiplus::Bitmap* target, const LandmarkSet& landmarks) {
  if (!target) return;
  Gdiplus::Graphics g(target);
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  const Gdiplus::Color orange(185, 255, 102, 0);
  Gdiplus::Pen pen(orange, 1);
  Gdiplus::SolidBrush brush(orange);
  auto at = [&](int i) {
    const POINT& p = landmarks[static_cast<size_t>(i)];
    return Gdiplus::Point(p.x, p.y);
  };
  // Collected first and filled after the curves, so the squares lie on top. No index occurs twice,
  // which matters with a translucent colour: a second fill would come out stronger.
  std::vector<int> squares;
  for (const Outline& o : kOutlines) {
    std::vector<Gdiplus::Point> points;
    if (o.count == 0) {
      for (int i : kFacePoints) points.push_back(at(i));
      squares.insert(squares.end(), std::begin(kFacePoints), std::end(kFacePoints));
    } else {
      for (int i = o.first; i < o.first + o.count; ++i) points.push_back(at(i));
      squares.insert(squares.end(), o.marks, o.marks + o.markCount);
    }
    g.DrawClosedCurve(&pen, points.data(), static_cast<INT>(points.size()));
  }
  for (int i : squares) {
    const POINT& p = landmarks[static_cast<size_t>(i)];
    g.FillRectangle(&brush, p.x - 3, p.y - 3, 6, 6);
  }
}

BEGIN_MESSAGE_MAP(CDlgUpVideo, CDialog)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CDlgUpVideo::CDlgUpVideo(const ProgramContext& context, CWnd* parent)
    : CDialog(kPickerTemplate, parent), context(context) {
  RegisterPickerTemplate();
  SetAllLandmarks(shotLandmarks, -1);
  SetAllLandmarks(displayLandmarks, -1);
  backdropImage = LoadPickerImage(L"UpShipinBk.png");
}

CDlgUpVideo::~CDlgUpVideo() = default;

// Leaves state, selected and the screen as they are; Compose skips emptied shots at the next
// Render.
void CDlgUpVideo::FreeShots() {
  for (int i = 0; i < kShots; ++i) {
    shots[i].reset();
    cleanShots[i].reset();
  }
}

BOOL CDlgUpVideo::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, kPickerWidth, kPickerHeight, SWP_NOOWNERZORDER);
  for (int i = 0; i < kShots; ++i) {
    const int x = (i % 2) * 320, y = (i / 2) * 240;
    cells[i] = CRect(x, y, x + 320, y + 240);
  }
  checkImage = LoadPickerImage(L"gou.png");
  FaceEngineInit();
  Render();
  return TRUE;
}

std::unique_ptr<Gdiplus::Bitmap> CDlgUpVideo::Compose() const {
  // A new ARGB bitmap is fully transparent, so whatever is not drawn lets the video show through.
  // State -1 takes neither branch below and leaves just the backdrop.
  auto picture = std::make_unique<Gdiplus::Bitmap>(kPickerWidth, kPickerHeight, PixelFormat32bppARGB);
  Gdiplus::Graphics g(picture.get());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  if (backdropImage)
    g.DrawImage(backdropImage.get(), 0, 0, static_cast<INT>(backdropImage->GetWidth()),
                static_cast<INT>(backdropImage->GetHeight()));
  if (state == 0) {
    const int w = backdropImage ? static_cast<int>(backdropImage->GetWidth()) : kPickerWidth;
    const int h = backdropImage ? static_cast<int>(backdropImage->GetHeight()) : kPickerHeight;
    Gdiplus::Bitmap outlines(w, h, PixelFormat32bppARGB);
    ::DrawLandmarkOutlines(&outlines, displayLandmarks);
    g.DrawImage(&outlines, 0, 0, w, h);
  } else if (state == 1) {
    for (int i = 0; i < kShots; ++i) {
      if (!shots[i]) continue;
      const CRect& c = cells[i];
      g.DrawImage(shots[i].get(), c.left, c.top, c.Width(), c.Height());
      if (c.PtInRect(hoverPoint) && context.pens.penOrange2)
        g.DrawRectangle(context.pens.penOrange2, c.left + 1, c.top + 1, c.Width() - 2, c.Height() - 2);
    }
    if (checkImage && selected >= 0 && selected < kShots) {
      const CRect& c = cells[selected];
      g.DrawImage(checkImage.get(), c.right - 85, c.bottom - 85, static_cast<INT>(checkImage->GetWidth()),
                  static_cast<INT>(checkImage->GetHeight()));
    }
  }
  return picture;
}

void CDlgUpVideo::Render() {
  ++renderCount;
  if (!GetSafeHwnd()) return;
  std::unique_ptr<Gdiplus::Bitmap> picture = Compose();
  HMODULE user = LoadLibrary(L"User32.DLL");
  using LayeredUpdate = BOOL (*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD);
  auto layeredUpdate = user ? reinterpret_cast<LayeredUpdate>(GetProcAddress(user, "UpdateLayeredWindow")) : nullptr;
  if (!layeredUpdate) {
    if (user) FreeLibrary(user);
    return;
  }
  CRect client, window;
  GetClientRect(&client);
  GetWindowRect(&window);
  // UpdateLayeredWindow fails on a window without this style.
  if (!(GetExStyle() & WS_EX_LAYERED)) ModifyStyleEx(0, WS_EX_LAYERED);
  CDC* dc = GetDC();
  CDC memoryDC;
  memoryDC.CreateCompatibleDC(dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(dc, kPickerWidth, kPickerHeight);
  {
    Gdiplus::Rect all(0, 0, kPickerWidth, kPickerHeight);
    Gdiplus::BitmapData data;
    if (picture->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
      // A raw copy keeps the alpha channel. It relies on a canvas of 32 bits a pixel, where 640
      // pixels make rows of 2560 bytes, the same as the locked data.
      canvas.SetBitmapBits(static_cast<DWORD>(data.Stride * kPickerHeight), data.Scan0);
      picture->UnlockBits(&data);
    }
  }
  CBitmap* old = memoryDC.SelectObject(&canvas);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  POINT position{window.left, window.top}, source{0, 0};
  SIZE size{client.Width(), client.Height()};
  layeredUpdate(m_hWnd, dc->m_hDC, &position, &size, memoryDC.m_hDC, &source, 0, &blend, ULW_ALPHA);
  // The canvas has to leave the memory DC before its destructor runs, because GDI does not delete
  // a bitmap that is still selected.
  memoryDC.SelectObject(old);
  ReleaseDC(dc);
  FreeLibrary(user);
}

// Shrinks the shot, turns it grey and doubles what was found, so a point at (100, 60) ends at
// (200, 120). Does nothing for an empty slot and does not repaint; that is left to the caller.
void CDlgUpVideo::ProcessShot(int i) {
  if (i < 0 || i >= kShots || !shots[i]) return;
  IplImage* colour = BitmapToIplImage(shots[i].get());
  if (!colour) return;
  IplImage* small = cvCreateImage(cvSize(320, 240), 8, colour->nChannels);
  IplImage* grey = cvCreateImage(cvSize(320, 240), 8, 1);
  cvResize(colour, small, CV_INTER_LINEAR);
  cvCvtColor(small, grey, small->nChannels == 4 ? CV_BGRA2GRAY : CV_BGR2GRAY);
  int faceRect[4] = {0, 0, 0, 0};
  // A shot without a face keeps the landmarks of the shot located before it.
  LocateFacePoints(grey, shotLandmarks, faceRect);
  displayLandmarks = ScaleLandmarks(shotLandmarks, 2.0f, 2.0f);
  cvReleaseImage(&grey);
  cvReleaseImage(&small);
  cvReleaseImage(&colour);
}

void CDlgUpVideo::DrawLandmarkOutlines(Gdiplus::Bitmap* target) const { ::DrawLandmarkOutlines(target, displayLandmarks); }

void CDlgUpVideo::OnMouseMove(UINT flags, CPoint p) {
  // Set before Render, because Compose frames the cell under hoverPoint; lastPoint follows at the
  // end, since the comparison still needs the old position.
  hoverPoint = p;
  // Repaints when the pointer enters or leaves a cell, not on each move. CRect leaves out its
  // right and bottom edge, so going from x 319 to 320 leaves cell 0 and enters cell 1 in one
  // repaint.
  bool crossed = false;
  bool inside = false;
  for (const CRect& c : cells) {
    if (c.PtInRect(p) != c.PtInRect(lastPoint)) crossed = true;
    if (c.PtInRect(p)) inside = true;
  }
  if (crossed) Render();
  if (inside) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  lastPoint = p;
  CDialog::OnMouseMove(flags, p);
}

void CDlgUpVideo::OnLButtonUp(UINT flags, CPoint p) {
  if (state == 1) {
    for (int i = 0; i < kShots; ++i) {
      if (!cells[i].PtInRect(p)) continue;
      selected = i;
      // Drawn before the page switch, so the check mark is up when showPage runs.
      Render();
      if (showPage) showPage(2);
      break;
    }
  }
  CDialog::OnLButtonUp(flags, p);
}
