/*
 * Runs the dialog that takes a series of photos with the camera and lets the user pick one. Page 0
 * shows the live picture with tracked face outlines, page 1 follows the finished burst, and page 2
 * offers effects. Shots go from the camera into numbered files, from there into the picker as a
 * displayed and a clean copy, and the chosen one ends in chosenShot for RunTakePhoto. The fields
 * page, taking, tickCounter and shotNumber hold the state that both painting and clicks read. Both
 * timers and the waits run on the window's own thread.
 */
#include "kalyra/intake/CPopOutPaiZhaoNew.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/imaging/ToneFilters.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/renderer/FaceBridge.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/core/File.h"
#include "platform/cv1/Cv1.h"

namespace {

constexpr UINT_PTR kBurstTimer = 1, kTrackingTimer = 2;
// The position here is also the index into sliders. For the first three it is the index into the
// capture's amplifier arrays too, so their order must match OnSliderFinal and ResetAmplifier.
constexpr int kSliderIds[5] = {kSliderBrightness, kSliderContrast, kSliderSaturation, kSliderPage2First,
                               kSliderPage2Second};

// One static control is enough: it hosts the camera preview, and OnSize gives it its real place.
// Sliders and buttons are created or painted by the dialog itself.
void RegisterTakePhotoTemplate() {
  platform::win::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.cx = 600;
  t.cy = 413;
  t.pointSize = 9;
  t.items = {{L"Static", L"", kTakePhotoPreview, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | SS_LEFT, 0, 140, 2, 427, 320}};
  platform::win::RegisterDialogTemplateOnce(static_cast<int>(kTakePhotoTemplate), std::move(t));
}

// Null for a file that is missing, unreadable or empty. The drawing helpers accept null, so a
// lacking picture is left out.
std::unique_ptr<Gdiplus::Bitmap> LoadCaptureImage(const CString& file) {
  const CString path = AppFolderPath + L"\\SkinBag\\Default\\DialogCapture\\" + file;
  auto image = std::make_unique<Gdiplus::Bitmap>(path.GetString());
  if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) return nullptr;
  return image;
}

// Gives the caller a bitmap of its own in 32-bit ARGB. Null or an empty picture gives null, which
// lets LoadShots copy from a shot 0 that itself failed.
std::unique_ptr<Gdiplus::Bitmap> ArgbCopy(Gdiplus::Bitmap* b) {
  if (!b || b->GetWidth() == 0 || b->GetHeight() == 0) return nullptr;
  const Gdiplus::Rect whole(0, 0, static_cast<INT>(b->GetWidth()), static_cast<INT>(b->GetHeight()));
  return std::unique_ptr<Gdiplus::Bitmap>(b->Clone(whole, PixelFormat32bppARGB));
}

// Width and height have to be passed: DrawImage with a position alone scales by the picture's
// resolution, so 96 pixels marked as 72 dpi would be drawn 128 wide on a 96 dpi screen.
void DrawAt(Gdiplus::Graphics& g, Gdiplus::Bitmap* image, int x, int y) {
  if (image) g.DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}

void DrawIn(Gdiplus::Graphics& g, Gdiplus::Bitmap* image, const CRect& r) {
  if (image) g.DrawImage(image, r.left, r.top, r.Width(), r.Height());
}

void Text(Gdiplus::Graphics& g, const CString& text, Gdiplus::Font* font, Gdiplus::Brush* brush, int x, int y) {
  if (font && brush && !text.IsEmpty())
    g.DrawString(text.GetString(), -1, font, Gdiplus::PointF(static_cast<float>(x), static_cast<float>(y)), brush);
}

// The button face for the pointer: hover while over it, else normal.
Gdiplus::Bitmap* Face(const SkinButton& b, CPoint p) { return b.rect.PtInRect(p) && b.hover ? b.hover : b.normal; }

using Effect = void (*)(Gdiplus::Bitmap*, Gdiplus::Bitmap*);
// Index j is the same in effectRects, effectImages and texts[6 + j], so an entry moved here must
// move in the others. The arguments are the displayed shot and its clean copy, in this order.
constexpr Effect kEffects[6] = {ScreenBlendSelf, MultiplyBlendSelf, BrightenBitmap, AutoLevels, IncreaseSaturation,
                                Blur3x3};

}  // namespace

BEGIN_MESSAGE_MAP(CPopOutPaiZhaoNew, COwnDrawDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  AFX_ENTRY(WM_NOTIFY, SliderFinal, kSliderSaturation, kSliderBrightness,
            self->OnSliderFinal(reinterpret_cast<NMHDR*>(lParam), result); return true;)
END_MESSAGE_MAP()

CPopOutPaiZhaoNew::CPopOutPaiZhaoNew(const ProgramContext& context, CWnd* parent)
    : COwnDrawDialog(context, kTakePhotoTemplate, parent) {
  RegisterTakePhotoTemplate();
  // -1 stands for no points found; the same fill later clears outlines from the display.
  SetAllLandmarks(detectedLandmarks, -1);
}

// The two OpenCV images exist only if OnInitDialog got as far as making them. cvReleaseImage takes
// the pointer's address and sets it to null.
CPopOutPaiZhaoNew::~CPopOutPaiZhaoNew() {
  if (halfColourImage) cvReleaseImage(&halfColourImage);
  if (halfGreyImage) cvReleaseImage(&halfGreyImage);
  FreeImages();
}

// The SkinButtons keep bare pointers into ownedImages, which dangle after this. LayoutControls
// therefore sets them anew right away, before a paint can use them.
void CPopOutPaiZhaoNew::FreeImages() {
  for (auto* b : {&arrowOpen, &arrowClosed, &expandedImage, &expandedLine, &labelTab}) b->reset();
  for (auto& b : stepImages) b.reset();
  for (auto& b : effectImages) b.reset();
  for (auto& b : ownedImages) b.reset();
}

void CPopOutPaiZhaoNew::LayoutControls() {
  caption = L"   " + context.Text(L"KYPopOutPaiZhaoNewTitleText");
  FreeImages();
  CString name;
  for (int k = 0; k < 4; ++k) {
    name.Format(L"pzbz%d.png", k + 1);
    stepImages[k] = LoadCaptureImage(name);
  }
  arrowOpen = LoadCaptureImage(L"pzdlg_arrow_0.png");
  arrowClosed = LoadCaptureImage(L"pzdlg_arrow_1.png");
  expandedImage = LoadCaptureImage(L"pzdlg_xlbk.png");
  expandedLine = LoadCaptureImage(L"pzdlg_xlbkline.png");
  labelTab = LoadCaptureImage(L"pz_mp_tab.png");
  for (int j = 0; j < 6; ++j) {
    name.Format(L"pzdlg_big3_%d.png", j);
    effectImages[j] = LoadCaptureImage(name);
  }
  int n = 0;
  // Loads a picture into the next slot and returns a bare pointer for a button. A failed load
  // still uses up its slot. The calls below take 18 slots, so ownedImages needs at least that
  // many.
  auto own = [&](const wchar_t* file) {
    ownedImages[n] = LoadCaptureImage(file);
    return ownedImages[n++].get();
  };
  takeButton.normal = own(L"pz_btnpz_normal.png");
  takeButton.down = own(L"pz_btnpz_down.png");
  takeButton.hover = own(L"pz_btnpz_hover.png");
  chooseButton.normal = own(L"qsz_btn_normal1.png");
  chooseButton.down = own(L"qsz_btn_down1.png");
  chooseButton.hover = own(L"qsz_btn_over1.png");
  toggleButton.normal = own(L"zdsb_dk.png");
  toggleButton.down = own(L"zdsb_gb.png");
  retakeButton.normal = own(L"cp_btnpz_normal1.png");
  retakeButton.down = own(L"cp_btnpz_down1.png");
  retakeButton.hover = own(L"cp_btnpz_hover1.png");
  // Marks 0 to 3 get rectangles in OnSize. Mark 4 has none: it is the highlight, drawn into the
  // rectangle of the mark being counted.
  for (int k = 0; k < 5; ++k) {
    name.Format(L"pzr_%d.png", k);
    countdownMarks[k].normal = countdownMarks[k].current = own(name.GetString());
  }
  lampButton.normal = lampButton.current = own(L"pzr_shan_1.png");
  lampButton.down = own(L"pzr_shan_2.png");
  // These pictures belong to the context, so FreeImages leaves them alone.
  const SkinImages& s = context.images;
  resetButton.normal = s.czcz_d_s;
  resetButton.hover = s.czcz_d1;
  resetButton.text = L"重置";
  for (SkinButton* b : {&page2Buttons[0], &page2Buttons[1], &page2Buttons[2], &page2Reset}) {
    b->normal = s.btn_dlg_bg;
    b->hover = s.btn_dlg_bg_over1;
  }
  // The index equals the number in the key, padded to two digits: k = 3 reads
  // KYPopOutPaiZhaoNewTip03.
  for (int k = 1; k <= 17; ++k) {
    name.Format(L"KYPopOutPaiZhaoNewTip%.2d", k);
    texts[k] = context.Text(name);
  }
  for (int k = 0; k < 3; ++k) {
    name.Format(L"KYPopOutPaiZhaoNewBtn%.2d", k + 1);
    page2Buttons[k].text = buttonTexts[k] = context.Text(name);
  }
  page2Reset.text = buttonTexts[3] = context.Text(L"KYPopOutPaiZhaoNewBtnReset");

  const int dotHeight = SkinHeight(s.bar_dot);
  for (int i = 0; i < 5; ++i) {
    COwnDrawSliderCtrl& slider = sliders[i];
    slider.SetImages(s.bar_default, s.bar_load, s.bar_dot, nullptr, nullptr);
    slider.CreateSlider(this, SIZE{i < 3 ? 170 : 160, dotHeight + 2}, kSliderIds[i], 1, 0, 0);
    slider.SetBkColor(RGB(236, 240, 241), FALSE);
    slider.SetRange(1, 20, FALSE);
    // ResetAmplifier sets the same positions for the first three sliders, so a change here has to
    // be made there too.
    slider.SetPos(kSliderIds[i] == kSliderSaturation ? 5 : 10);
    slider.ShowWindow(i < 3 ? SW_SHOW : SW_HIDE);
  }
  // Comes after the sliders exist, because the WM_SIZE it sends makes OnSize move them into place.
  SetWindowPos(nullptr, 0, 0, 900, 620, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
}

BOOL CPopOutPaiZhaoNew::OnInitDialog() {
  COwnDrawDialog::OnInitDialog();
  allowDrag = 0;
  // Has to precede the camera: the message for a missing device comes from texts[12], and the
  // picker takes its area from the preview control that OnSize places.
  LayoutControls();
  CWnd* preview = GetDlgItem(kTakePhotoPreview);
  openResult = capture.OpenCaptureDevice(0, preview ? preview->m_hWnd : nullptr);
  if (openResult == kCaptureNoDevice) {
    AfxMessageBox(texts[12], MB_OK);
    // Posted, not sent, so the close is handled after initialisation has returned.
    PostMessage(WM_CLOSE);
  } else if (openResult != kCaptureInvalidArg) {
    capture.ReadProcAmp();
    picker.showPage = [this](int p) { ShowPage(p); };
    if (picker.Create(kPickerTemplate, this) && preview) {
      CRect area;
      preview->GetClientRect(&area);
      preview->ClientToScreen(&area);
      picker.MoveWindow(&area);
      picker.ShowWindow(SW_SHOW);
      picker.Render();
    }
    frameWidth = capture.GetFrameWidth();
    frameHeight = capture.GetFrameHeight();
    // Faces are searched at half width and height, a quarter of the pixels: 640 x 480 becomes 320
    // x 240, and the scale of 2 takes points back to the frame. A frame 1 pixel wide would give a
    // width of 0, so it is refused.
    if (frameWidth > 1 && frameHeight > 1) {
      halfColourImage = cvCreateImage(cvSize(frameWidth / 2, frameHeight / 2), 8, 3);
      displayScaleX = displayScaleY = 2.0f;
      // If the engine does not start, halfGreyImage stays null and the tracking timer is not set;
      // Retake then does not set it either.
      if (FaceEngineInit()) {
        halfGreyImage = cvCreateImage(cvSize(frameWidth / 2, frameHeight / 2), 8, 1);
        tracking = true;
        SetTimer(kTrackingTimer, 200);
      }
    }
  }
  if (CMainFrame* frame = mainFrame) {
    CRect window;
    GetWindowRect(&window);
    frame->ShowMaskAround(window);
  }
  return TRUE;
}

void CPopOutPaiZhaoNew::OnDestroy() {
  // The timers stop before the capture that their ticks use is released.
  KillTimer(kBurstTimer);
  KillTimer(kTrackingTimer);
  capture.ReleaseCaptureGraph();
  if (picker.GetSafeHwnd()) picker.DestroyWindow();
  COwnDrawDialog::OnDestroy();
}

// ---- Layout ----------------------------------------------------------------------------------

void CPopOutPaiZhaoNew::OnSize(UINT type, int cx, int cy) {
  COwnDrawDialog::OnSize(type, cx, cy);
  stepPanelRect = CRect(3, 0, 200, cy - 2);
  videoRect = CRect(200, 0, cx - 3, cy - 90);
  const CRect B(200, cy - 90, cx - 3, cy - 2);
  bottomRect = B;
  const int dotHeight = SkinHeight(context.images.bar_dot);
  for (int i = 0; i < 3; ++i) {
    // The step of dotHeight + 22 leaves 20 pixels under a slider for its label: with a dot 16 high
    // the tops are 38, 76 and 114, and the first slider ends at 56.
    sliderRects[i] = CRect(CPoint(25, 38 + i * (dotHeight + 22)), CSize(150, dotHeight + 2));
  }
  resetButton.rect = CRect(CPoint(sliderRects[2].right - 30, sliderRects[2].top + 50), CSize(15, 15));
  // Take and retake share one place, centred in the bar, as 41 is half of 82. With B from 200 to
  // 900 they span 509 to 591.
  takeButton.rect = retakeButton.rect = CRect(CPoint((B.left + B.right) / 2 - 41, B.top + 8), CSize(82, 82));
  toggleButton.rect = CRect(CPoint(B.left + 20, B.top + 24), CSize(130, 48));
  chooseButton.rect = CRect(CPoint(B.right - 160, B.top + 24), CSize(130, 48));
  const CPoint page2At[4] = {{B.left + 70, B.top + 12}, {B.left + 160, B.top + 12}, {B.left + 70, B.top + 47},
                             {B.left + 160, B.top + 47}};
  for (int k = 0; k < 3; ++k) page2Buttons[k].rect = CRect(page2At[k], CSize(80, 26));
  page2Reset.rect = CRect(page2At[3], CSize(80, 26));
  page2SliderRects[0] = CRect(CPoint(B.left + 340, B.top + 16), CSize(160, dotHeight + 2));
  page2SliderRects[1] = CRect(CPoint(B.left + 340, B.top + dotHeight + 28), CSize(160, dotHeight + 2));
  countdownMarks[0].rect = CRect(CPoint(B.left + 10, B.top + 26), CSize(147, 35));
  // Steps of 86 with a width of 81 leave gaps of 5: the left edges are B.left + 197, 283 and 369.
  for (int k = 1; k <= 3; ++k) countdownMarks[k].rect = CRect(CPoint(B.left + 197 + 86 * (k - 1), B.top + 4), CSize(81, 81));
  lampButton.rect = CRect(CPoint(countdownMarks[3].rect.left + 140, B.top + 12), CSize(58, 58));
  previewRect = CRect(CPoint(videoRect.left / 2 + videoRect.right / 2 - 320, 2), CSize(640, 480));
  if (CWnd* preview = GetDlgItem(kTakePhotoPreview)) preview->MoveWindow(&previewRect);
  // WM_SIZE can come during creation, before LayoutControls has made the sliders, hence the handle
  // tests.
  for (int i = 0; i < 3; ++i)
    if (sliders[i].GetSafeHwnd()) sliders[i].MoveWindow(&sliderRects[i]);
  for (int i = 0; i < 2; ++i)
    if (sliders[3 + i].GetSafeHwnd()) sliders[3 + i].MoveWindow(&page2SliderRects[i]);
  LayoutStepPanel();
}

// Headers after the open page move down by openHeight. On page 1, with 90 open, their tops are 5,
// 37, 159 and 191.
void CPopOutPaiZhaoNew::LayoutStepPanel() {
  for (int k = 0; k < 4; ++k)
    stepHeaders[k] = CRect(CPoint(20, 5 + 32 * k + (k > page ? openHeight : 0)), CSize(160, 29));
  // Two columns and three rows: j = 3 is column 1, row 1, so its left is 103 and its top 100 below
  // the header's bottom edge.
  for (int j = 0; j < 6; ++j)
    effectRects[j] = CRect(CPoint(28 + 75 * (j % 2), stepHeaders[2].bottom + 100 * (j / 2)), CSize(70, 90));
}

// Also called by the picker through showPage. Values outside 0 to 2 are ignored. page and
// openHeight must be set before LayoutStepPanel, which reads both, and the layout must be done
// before the repaints.
void CPopOutPaiZhaoNew::ShowPage(int newPage) {
  if (newPage < 0 || newPage > 2) return;
  for (COwnDrawSliderCtrl& s : sliders)
    if (s.GetSafeHwnd()) s.ShowWindow(SW_HIDE);
  page = newPage;
  static constexpr int kHeights[3] = {180, 90, 320};
  openHeight = kHeights[page];
  if (page == 0) {
    // The bar then shows the take button again, and a new burst may start.
    taking = 0;
    for (int i = 0; i < 3; ++i)
      if (sliders[i].GetSafeHwnd()) sliders[i].ShowWindow(SW_SHOW);
  } else if (page == 2) {
    for (int i = 3; i < 5; ++i)
      if (sliders[i].GetSafeHwnd()) sliders[i].ShowWindow(SW_SHOW);
  }
  LayoutStepPanel();
  RepaintStepPanel();
  RepaintBottomBar();
}

// ---- Live tracking -----------------------------------------------------------------------------

void CPopOutPaiZhaoNew::TrackingTick() {
  // One step of the live tracking: grab, halve, turn grey, search, average, display. It ends early
  // when there is no frame or the face engine did not start.
  IplImage* frame = capture.GrabFrame();
  if (!frame || !halfColourImage || !halfGreyImage) return;
  cvResize(frame, halfColourImage, CV_INTER_LINEAR);
  cvCvtColor(halfColourImage, halfGreyImage, CV_BGR2GRAY);
  SetAllLandmarks(detectedLandmarks, -1);
  int faceRect[4] = {0, 0, 0, 0};
  // Without a face the outlines keep what they showed.
  if (LocateFacePoints(halfGreyImage, detectedLandmarks, faceRect) != 0) return;
  average.Add(detectedLandmarks, FaceBox{faceRect[0], faceRect[1], faceRect[2], faceRect[3]});
  // The averaged points are shown, not the raw ones, so the outlines jitter less. They lie in the
  // half-size picture and are scaled up: (100, 60) is drawn at (200, 120). Points that fail the
  // check clear the outlines.
  if (!ValidateLandmarks(detectedLandmarks, frameWidth, frameHeight))
    SetAllLandmarks(picker.displayLandmarks, -1);
  else
    picker.displayLandmarks = ScaleLandmarks(average.averageLandmarks, displayScaleX, displayScaleY);
  picker.Render();
}

// ---- The burst ---------------------------------------------------------------------------------

void CPopOutPaiZhaoNew::StartBurst() {
  // Without a running camera no shot could be written: the take button does nothing.
  if (openResult != kCaptureOk || page != 0 || taking) return;
  // Blocks a second start and turns the bar to the countdown at once; the first tick follows about
  // 600 ms later.
  taking = 1;
  RepaintBottomBar();
  SetTimer(kBurstTimer, 600);
}

// The file is numbered by shotNumber, so BurstTick has to raise that first.
void CPopOutPaiZhaoNew::RequestShot() {
  // A request the camera has not served yet keeps its file; this shot then stays unwritten and
  // is shown as a copy of the first.
  capture.RequestSnapshot(1, shotNumber);
}

// Polls about every 2 ms until the limit, blocking the window's thread meanwhile. A timeout is not
// reported; LoadShots notices it by a file that does not load.
void CPopOutPaiZhaoNew::WaitForSnapshot() {
  using namespace std::chrono;
  const auto start = steady_clock::now();
  const auto limit = milliseconds(kSnapshotWaitMs);
  while (capture.SnapshotPending() && steady_clock::now() - start < limit) std::this_thread::sleep_for(milliseconds(2));
}

// Driven by kBurstTimer. Ticks 2 to 4 take a shot each and wait out the pace; tick 5 takes the
// fourth shot and ends the burst. shotNumber rises with the tick, so every shot gets a file number
// of its own.
void CPopOutPaiZhaoNew::BurstTick() {
  ++tickCounter;
  ++shotNumber;
  if (tickCounter >= 2 && tickCounter <= 4) {
    RequestShot();
    RepaintStepPanel();
    if (tickCounter == 4) lampButton.current = lampButton.down;
    // Painted before the wait, since no paint message is handled while this thread sleeps.
    RepaintBottomBar();
    const auto start = std::chrono::steady_clock::now();
    WaitForSnapshot();
    // The countdown keeps its pace even when the camera wrote at once.
    const auto left = std::chrono::milliseconds(paceMs) - (std::chrono::steady_clock::now() - start);
    // With a pace of 1000 ms and a file written after 300, this sleeps 700. A slower camera gives
    // a negative rest and no sleep.
    if (left.count() > 0) std::this_thread::sleep_for(left);
  } else if (tickCounter == 5) {
    RequestShot();
    RepaintStepPanel();
    KillTimer(kBurstTimer);
    lampButton.current = lampButton.normal;
    // Otherwise tracking would go on changing the picker's outlines after the shots are loaded.
    KillTimer(kTrackingTimer);
    WaitForSnapshot();
    // Has to follow the wait: the camera must run until the last file is written.
    capture.PausePreview();
    LoadShots();
  }
}

// Fills the picker from the burst's files. The last shot bears shotNumber, so after a burst ending
// at 5, index 0 is file 2 and index 3 is file 5.
void CPopOutPaiZhaoNew::LoadShots() {
  for (int i = 0; i < CDlgUpVideo::kShots; ++i) {
    picker.shots[i].reset();
    picker.cleanShots[i].reset();
    Gdiplus::Bitmap file(SnapshotPath(shotNumber + i - 3).GetString());
    if (file.GetLastStatus() == Gdiplus::Ok && file.GetWidth() > 0) {
      // Two copies: shots takes the outlines and effects, while cleanShots is what Choose hands on
      // if no effect was applied.
      picker.shots[i] = ArgbCopy(&file);
      picker.cleanShots[i] = ArgbCopy(&file);
    } else {
      // The copy's clean side comes from shot 0's clean side: a handed-on shot carries no outline.
      picker.shots[i] = ArgbCopy(picker.shots[0].get());
      picker.cleanShots[i] = ArgbCopy(picker.cleanShots[0].get());
    }
    picker.ProcessShot(i);
    if (picker.shots[i]) picker.DrawLandmarkOutlines(picker.shots[i].get());
  }
  effectApplied = false;
  // Clears the live outlines, which belong to the last tracked frame and not to the shots.
  SetAllLandmarks(picker.displayLandmarks, -1);
  picker.state = 1;
  picker.Render();
  ShowPage(1);
}

void CPopOutPaiZhaoNew::Retake() {
  picker.state = 0;
  picker.Render();
  taking = 0;
  capture.RunPreview();
  ShowPage(0);
  // The next burst's first tick makes this 2 and takes a shot straight away. shotNumber is not
  // reset: after 5 the next shots are files 6 to 9, and LoadShots finds the first as 9 - 3 = 6.
  tickCounter = 1;
  if (tracking) SetTimer(kTrackingTimer, 200);
}

// Switches the picker between states 0 and -1. LoadShots uses state 1 for the shots, so this must
// not run while they are shown; OnLButtonUp allows it on page 0 outside a burst.
void CPopOutPaiZhaoNew::ToggleOutlines() {
  overlayShown = overlayShown ? 0 : 1;
  picker.state = overlayShown ? 0 : -1;
  picker.Render();
}

// Treats all the shots, not just the selected one, so the selection may still change afterwards. A
// shot lacking either copy is skipped.
void CPopOutPaiZhaoNew::ApplyEffect(int j) {
  if (j < 0 || j >= 6) return;
  for (int i = 0; i < CDlgUpVideo::kShots; ++i)
    if (picker.shots[i] && picker.cleanShots[i]) kEffects[j](picker.shots[i].get(), picker.cleanShots[i].get());
  effectApplied = true;
  picker.Render();
}

// Closes the dialog only with a valid selection and a copy that could be made; otherwise a message
// appears and the dialog stays open.
void CPopOutPaiZhaoNew::Choose() {
  const int i = picker.selected;
  if (i < 0 || i >= CDlgUpVideo::kShots) {
    AfxMessageBox(texts[13], MB_OK);
    return;
  }
  // Outlines belong to the display only: the shot handed on is the untouched one or its effect.
  chosenShot = ArgbCopy((effectApplied ? picker.shots[i] : picker.cleanShots[i]).get());
  if (!chosenShot) {
    AfxMessageBox(texts[13], MB_OK);
    return;
  }
  picker.FreeShots();
  // Starts at 1 to cover bursts before a retake too. For a number without a file DeleteFile just
  // fails, and the result is ignored.
  for (int n = 1; n <= shotNumber; ++n) DeleteFile(SnapshotPath(n).GetString());
  EndDialog(IDOK);
}

// ---- The amplifier -----------------------------------------------------------------------------

void CPopOutPaiZhaoNew::SetVideoProperty(int propertyId, int flags, int position, int index) {
  (void)propertyId;
  (void)flags;
  // ampRead tells whether the camera's values for this property were read; without them the
  // minimum and maximum used below mean nothing.
  if (openResult == kCaptureNoDevice || index < 0 || index > 2 || !capture.ampRead[index]) return;
  capture.SetProcAmp(index, AmplifierValue(index, position, capture.ampMin[index], capture.ampMax[index]));
}

void CPopOutPaiZhaoNew::OnSliderFinal(NMHDR* header, LRESULT* result) {
  if (result) *result = 0;
  if (!header) return;
  int index = -1;
  switch (static_cast<int>(header->idFrom)) {
    case kSliderBrightness: index = 0; break;
    case kSliderContrast: index = 1; break;
    case kSliderSaturation: index = 2; break;
    // An id outside the three amplifier sliders has no index into the capture's arrays.
    default: return;
  }
  SetVideoProperty(capture.propertyIds[index], capture.ampFlags, sliders[index].GetPos(), index);
}

void CPopOutPaiZhaoNew::ResetAmplifier() {
  sliders[0].SetPos(10);
  sliders[1].SetPos(10);
  sliders[2].SetPos(5);
  // The sliders go back to their start even when no camera runs.
  if (openResult != kCaptureOk) return;
  // Sets the camera's own default, not the value computed from the slider position, so the two can
  // differ.
  for (int i = 0; i < 3; ++i)
    if (capture.ampRead[i]) capture.SetProcAmp(i, capture.ampDefault[i]);
}

// ---- Input -------------------------------------------------------------------------------------

void CPopOutPaiZhaoNew::OnTimer(UINT_PTR id) {
  if (id == kBurstTimer) BurstTick();
  if (id == kTrackingTimer) {
    TrackingTick();
    // The next tick counts from the end of this one: a slow face search must leave the window
    // time to paint instead of running tick after tick.
    SetTimer(kTrackingTimer, 200);
  }
}

void CPopOutPaiZhaoNew::OnMouseMove(UINT flags, CPoint p) {
  const CPoint before = mousePoint;
  // Stored before the repaints, because Face picks the button pictures from mousePoint.
  mousePoint = p;
  if (page == 0 && resetButton.rect.PtInRect(p) != resetButton.rect.PtInRect(before)) RepaintStepPanel();
  // The bar is repainted when the pointer crosses the edge of one of these buttons, not at every
  // move.
  std::vector<const SkinButton*> shown;
  if (page == 0 && !taking) shown = {&takeButton, &chooseButton};
  if (page == 1) shown = {&retakeButton};
  if (page == 2) shown = {&chooseButton, &page2Buttons[0], &page2Buttons[1], &page2Buttons[2], &page2Reset};
  for (const SkinButton* b : shown)
    if (b->rect.PtInRect(p) != b->rect.PtInRect(before)) {
      RepaintBottomBar();
      break;
    }
  COwnDrawDialog::OnMouseMove(flags, p);
}

void CPopOutPaiZhaoNew::OnLButtonUp(UINT flags, CPoint p) {
  // The reset button is drawn on page 0 only; elsewhere its place belongs to the effect buttons.
  if (page == 0 && resetButton.rect.PtInRect(p)) ResetAmplifier();
  // Take and retake lie in the same rectangle, so the page decides before the position does. On
  // page 1 taking is still 1, since nothing has cleared it after StartBurst.
  if (page == 0 && !taking && takeButton.rect.PtInRect(p)) StartBurst();
  else if (page == 0 && !taking && toggleButton.rect.PtInRect(p)) ToggleOutlines();
  else if (page == 1 && taking && retakeButton.rect.PtInRect(p)) Retake();
  else if (page == 2 && chooseButton.rect.PtInRect(p)) Choose();
  else if (page == 2)
    for (int j = 0; j < 6; ++j)
      if (effectRects[j].PtInRect(p)) {
        ApplyEffect(j);
        break;
      }
  COwnDrawDialog::OnLButtonUp(flags, p);
}

// ---- Painting ----------------------------------------------------------------------------------

std::unique_ptr<Gdiplus::Bitmap> CPopOutPaiZhaoNew::RenderStepPanel() const {
  const CRect& r = stepPanelRect;
  if (r.Width() <= 0 || r.Height() <= 0) return nullptr;
  auto picture = std::make_unique<Gdiplus::Bitmap>(r.Width(), r.Height(), PixelFormat32bppARGB);
  Gdiplus::Graphics g(picture.get());
  g.Clear(Gdiplus::Color(255, 255, 255, 255));
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  // Shifts the origin so that rectangles in client coordinates can be used as they are: with
  // r.left 3, x 20 lands at 17 in the picture.
  g.TranslateTransform(static_cast<float>(-r.left), static_cast<float>(-r.top));
  if (context.pens.penGrey1) g.DrawLine(context.pens.penGrey1, r.right - 2, r.top, r.right - 2, r.bottom);
  for (int k = 0; k < 4; ++k) {
    const CRect& h = stepHeaders[k];
    if (k == page) {
      // Drawn before the header, which then covers the 2 pixels of overlap.
      if (expandedImage) g.DrawImage(expandedImage.get(), h.left, h.bottom - 2, h.Width(), openHeight);
      DrawAt(g, expandedLine.get(), h.left - 1, h.bottom + openHeight - 10);
    }
    DrawIn(g, stepImages[k].get(), h);
    const int arrowX = h.right - SkinWidth(arrowClosed.get()) - 8;
    DrawAt(g, arrowClosed.get(), arrowX, h.top);
    if (k == page) DrawAt(g, arrowOpen.get(), arrowX, h.top);
  }
  if (page == 0) {
    Text(g, texts[1], context.pens.font12, context.pens.brushBlack, 20, r.bottom + 2 - 120);
    for (int i = 0; i < 3; ++i)
      Text(g, texts[2 + i], context.pens.font12, context.pens.brushBlack, sliderRects[i].CenterPoint().x - 20,
           sliderRects[i].bottom + 4);
    DrawIn(g, Face(resetButton, mousePoint), resetButton.rect);
    Text(g, resetButton.text, context.pens.font12, context.pens.brushBlack, resetButton.rect.left - 30,
         resetButton.rect.top);
  } else if (page == 1) {
    Text(g, texts[5], context.pens.font12, context.pens.brushBlack, 30, stepHeaders[1].bottom + 10);
  } else if (page == 2) {
    for (int j = 0; j < 6; ++j) {
      DrawAt(g, effectImages[j].get(), effectRects[j].left + 2, effectRects[j].top + 5);
      Text(g, texts[6 + j], context.pens.font12, context.pens.brushBlack, effectRects[j].left + 6,
           effectRects[j].bottom - 10);
    }
  }
  return picture;
}

std::unique_ptr<Gdiplus::Bitmap> CPopOutPaiZhaoNew::RenderBottomBar() const {
  const CRect& B = bottomRect;
  if (B.Width() <= 0 || B.Height() <= 0) return nullptr;
  auto picture = std::make_unique<Gdiplus::Bitmap>(B.Width(), B.Height(), PixelFormat32bppARGB);
  Gdiplus::Graphics g(picture.get());
  g.Clear(Gdiplus::Color(255, 255, 255, 255));
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  g.TranslateTransform(static_cast<float>(-B.left), static_cast<float>(-B.top));
  if (page == 0 && !taking) {
    DrawIn(g, Face(takeButton, mousePoint), takeButton.rect);
    DrawIn(g, Face(chooseButton, mousePoint), chooseButton.rect);
    DrawIn(g, toggleButton.down, toggleButton.rect);
  } else if (page == 0) {
    // The highlight goes under the marks, so it cannot hide them. At tick 4 it is gone and the lit
    // lamp takes its place.
    if (tickCounter >= 1 && tickCounter <= 3) DrawIn(g, countdownMarks[4].current, countdownMarks[tickCounter].rect);
    for (int k = 0; k < 4; ++k) DrawIn(g, countdownMarks[k].current, countdownMarks[k].rect);
    DrawIn(g, lampButton.current, lampButton.rect);
  } else if (page == 1) {
    DrawIn(g, Face(retakeButton, mousePoint), retakeButton.rect);
  } else if (page == 2) {
    DrawIn(g, Face(chooseButton, mousePoint), chooseButton.rect);
    for (const SkinButton* b : {&page2Buttons[0], &page2Buttons[1], &page2Buttons[2], &page2Reset}) {
      DrawIn(g, Face(*b, mousePoint), b->rect);
      Text(g, b->text, context.pens.font12, context.pens.brushBlack, b->rect.left + 16, b->rect.top + 4);
    }
    // The second tab sits between the buttons and the slider labels, which move right to make room
    // for it (at 60 pixels left of the sliders they would lie under it).
    const int tabWidth = SkinWidth(labelTab.get());
    DrawAt(g, labelTab.get(), page2Buttons[0].rect.left - tabWidth - 4, page2Buttons[0].rect.top);
    Text(g, texts[14], context.pens.font11, context.pens.brushWhite, page2Buttons[0].rect.left - tabWidth,
         page2Buttons[0].rect.top + 4);
    // Counted from B.left, the reset button ends at 240, so the tab starts at 244, and the sliders
    // begin at 340. With a tab 60 wide the labels start at 306 instead of 280.
    const int tabX = page2Reset.rect.right + 4;
    DrawAt(g, labelTab.get(), tabX, page2SliderRects[0].top);
    Text(g, texts[15], context.pens.font11, context.pens.brushWhite, tabX + 4, page2SliderRects[0].top + 4);
    for (int i = 0; i < 2; ++i)
      Text(g, texts[16 + i], context.pens.font12, context.pens.brushBlack,
           std::max(page2SliderRects[i].left - 60, tabX + tabWidth + 2), page2SliderRects[i].top + 2);
  }
  return picture;
}

void CPopOutPaiZhaoNew::PaintAreas(CDC& dc, bool stepPanel, bool video, bool bottom) {
  Gdiplus::Graphics screen(dc.m_hDC);
  if (stepPanel)
    if (auto p = RenderStepPanel()) screen.DrawImage(p.get(), stepPanelRect.left, stepPanelRect.top);
  // Only OnPaint asks for this part; the two Repaint methods leave it out, so the area around the
  // live picture is not refilled at every hover or countdown step.
  if (video) {
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    screen.FillRectangle(&white, videoRect.left, videoRect.top, videoRect.Width(), videoRect.Height());
  }
  if (bottom)
    if (auto p = RenderBottomBar()) screen.DrawImage(p.get(), bottomRect.left, bottomRect.top);
}

void CPopOutPaiZhaoNew::OnPaint() {
  CPaintDC dc(this);
  PaintAreas(dc, true, true, true);
}

void CPopOutPaiZhaoNew::RepaintStepPanel() {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  PaintAreas(dc, true, false, false);
}

void CPopOutPaiZhaoNew::RepaintBottomBar() {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  PaintAreas(dc, false, false, true);
}

// ---- The opener --------------------------------------------------------------------------------

void RunTakePhoto(const ProgramContext& context, CMainFrame* frame, const CameraShotHandOver& handOver) {
  std::unique_ptr<Gdiplus::Bitmap> shot;
  {
    CPopOutPaiZhaoNew dialog(context, frame);
    dialog.mainFrame = frame;
    // The shot is moved out while the dialog still exists; the dialog is then destroyed at the
    // closing brace, before the shot is handed on.
    if (dialog.DoModal() == IDOK) shot = std::move(dialog.chosenShot);
  }
  // OnInitDialog showed the mask, so it is hidden here after a cancelled dialog as well.
  if (frame && frame->maskWnd.m_hWnd) frame->maskWnd.ShowWindow(SW_HIDE);
  if (!shot) return;
  // With a receiver the shot becomes its property, and this function leaves the view's photo
  // alone.
  if (handOver) {
    handOver(std::move(shot));
    return;
  }
  CKalyraView* view = frame ? frame->view : nullptr;
  MakeupDocument* doc = DocumentOf(view);
  if (!view) return;
  // The view and the document get a bare pointer, and shot is freed when this function returns, so
  // whatever they keep has to be a copy.
  view->SetPhoto(shot.get());
  // As an opened photo: the compare view and the bottom bar's reset show this shot, not the last.
  doc->KeepNewPhoto(shot.get());
}
