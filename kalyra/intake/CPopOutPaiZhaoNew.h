// The take-photo dialog: the live picture of the first camera with orange outlines following the
// face, the camera's brightness, contrast and saturation, a burst of four shots after a countdown,
// the 2 x 2 shot picker, six photo effects on all four shots, and the chosen shot.
//
// The chosen shot is not put into the view here: it enters the program like a photo file, through
// the open-photo path (detection, points, hand-over), which RunTakePhoto calls after the dialog.
#pragma once
#include <functional>
#include <memory>

#include "kalyra/intake/CCaptureVideo.h"
#include "kalyra/intake/CDlgUpVideo.h"
#include "kalyra/intake/TakePhotoTracking.h"
#include "kalyra/renderer/FaceBridge.h"
#include "kalyra/ui/COwnDrawDialog.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/SkinButton.h"

inline constexpr UINT kTakePhotoTemplate = 141;
inline constexpr int kTakePhotoPreview = 1006;
inline constexpr int kSliderSaturation = 3004, kSliderContrast = 3005, kSliderBrightness = 3006,
                     kSliderPage2First = 3007, kSliderPage2Second = 3008;

class CMainFrame;

class CPopOutPaiZhaoNew : public COwnDrawDialog {
 public:
  explicit CPopOutPaiZhaoNew(const ProgramContext& context, CWnd* parent = nullptr);
  ~CPopOutPaiZhaoNew() override;
  CPopOutPaiZhaoNew(const CPopOutPaiZhaoNew&) = delete;
  CPopOutPaiZhaoNew& operator=(const CPopOutPaiZhaoNew&) = delete;

  // The frame the dialog opens over, masked around it (null: no mask).
  CMainFrame* mainFrame = nullptr;
  CCaptureVideo capture;
  CDlgUpVideo picker{context};
  int openResult = kCaptureNoDevice;
  int frameWidth = 0, frameHeight = 0;
  IplImage* halfColourImage = nullptr;  // owned
  IplImage* halfGreyImage = nullptr;    // owned; only with face tracking
  LandmarkSet detectedLandmarks;
  LandmarkAverager average;  // averageLandmarks, averageCount, lastFaceRect
  float displayScaleX = 1.0f, displayScaleY = 1.0f;
  int page = 0;
  int openHeight = 180;
  int taking = 0;
  int tickCounter = 1;
  int shotNumber = 0;
  int overlayShown = 1;
  bool tracking = false;       // face tracking started (timer 2)
  bool effectApplied = false;  // the displayed shots carry an effect instead of their outlines
  CPoint mousePoint;
  // How long each countdown step lasts at least (ms).
  DWORD paceMs = 1000;
  // The longest wait for the camera to write a requested shot (ms).
  static constexpr DWORD kSnapshotWaitMs = 1000;

  // Layout.
  CRect stepPanelRect, videoRect, bottomRect, previewRect;
  CRect stepHeaders[4], sliderRects[3], effectRects[6], countdownRects[4];
  SkinButton resetButton, takeButton, chooseButton, toggleButton, retakeButton, page2Buttons[3], page2Reset,
      lampButton, countdownMarks[5];
  CRect page2SliderRects[2];
  COwnDrawSliderCtrl sliders[5];  // 3006, 3005, 3004, 3007, 3008
  std::unique_ptr<Gdiplus::Bitmap> stepImages[4];
  std::unique_ptr<Gdiplus::Bitmap> arrowOpen, arrowClosed, expandedImage, expandedLine, labelTab;
  std::unique_ptr<Gdiplus::Bitmap> effectImages[6];
  std::unique_ptr<Gdiplus::Bitmap> ownedImages[20];  // every button image loaded here
  CString texts[18];                      // Tip01 .. Tip17 by number; [0] unused
  CString buttonTexts[4];                 // Btn01 .. Btn03, BtnReset

  // The chosen shot after IDOK (clean, or with the chosen effect); the caller takes it.
  std::unique_ptr<Gdiplus::Bitmap> chosenShot;

  void ShowPage(int newPage);
  void SetVideoProperty(int propertyId, int flags, int position, int index);
  void TrackingTick();
  void BurstTick();
  void StartBurst();
  void Retake();
  void ToggleOutlines();
  void ApplyEffect(int j);
  void Choose();
  void ResetAmplifier();
  void LoadShots();
  // The three areas as drawn.
  std::unique_ptr<Gdiplus::Bitmap> RenderStepPanel() const;
  std::unique_ptr<Gdiplus::Bitmap> RenderBottomBar() const;

  BOOL OnInitDialog() override;

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void OnSliderFinal(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void LayoutControls();
  void LayoutStepPanel();
  void PaintAreas(CDC& dc, bool stepPanel, bool video, bool bottom);
  void RepaintStepPanel();
  void RepaintBottomBar();
  void WaitForSnapshot();
  void RequestShot();
  void FreeImages();
  CBrush background_{RGB(236, 240, 241)};
};

// Opens the take-photo dialog over the frame and, when a shot was chosen, hands it on: to
// `handOver` (the open-photo path), or, when none is given, straight to the frame's view as its
// photo (its landmarks are then not the shot's). The frame's mask is hidden after the dialog, as
// for every opener.
using CameraShotHandOver = std::function<void(std::unique_ptr<Gdiplus::Bitmap> shot)>;
void RunTakePhoto(const ProgramContext& context, CMainFrame* frame, const CameraShotHandOver& handOver);
