// The open-photo wizard: choose a photo, crop and turn it, find the face (or place five key
// points by hand) and correct its control points, one photo effect, skin smoothing, and the
// hand-over of the finished photo with its points to the view. Nothing reaches the view before
// the finish button; closing the wizard on any page leaves the view as it was.
// It also owns the landmark arrays of the photo being taken in (its FaceLandmarkObject), which
// the tools use without showing it.
#pragma once
#include <array>
#include <functional>
#include <memory>

#include "kalyra/app/FaceLandmarkObject.h"
#include "kalyra/intake/OpenPhotoRules.h"
#include "kalyra/ui/COwnDrawDialog.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/SkinButton.h"

class CKalyraView;
class CMainFrame;
struct _IplImage;
typedef struct _IplImage IplImage;

enum : UINT { IDD_POPOUT_OPEN_PHOTO = 139, IDC_OPEN_PHOTO_ZOOM = 3014 };

// The four answers of the no-face pop-up; the first one set decides.
struct RecoFailChoice {
  int firstButtonChosen = 0;
  int manualChosen = 0;
  int closeChosen = 0;
  int exampleChosen = 0;  // 1..4, 0 none
};

// What the wizard asks of the parts above it; the opener fills what it has. Unset ones are skipped
// (the no-face pop-up falls back to a question box, detection to the face libraries).
struct OpenPhotoHooks {
  std::function<RecoFailChoice()> runRecoFail;
  // Landmarks of a grey image, as the face bridge gives them: 0 found, -1 not.
  std::function<int(const IplImage* grey, LandmarkSet& landmarks, int faceRect[4])> locateFace;
  std::function<void(const CString& path)> loadMakeupProject;
  // The left bar's full-makeup tab and the eye-shadow panel's first tab.
  std::function<void()> selectFirstTabs;
  std::function<void(int angle)> setBlushAngle;
  // The per-photo point lists of the feature panels emptied.
  std::function<void()> clearPanelPointLists;
};

class CPopOutCZOpenFileNew : public COwnDrawDialog, public FaceLandmarkObject {
  DECLARE_DYNAMIC(CPopOutCZOpenFileNew)

 public:
  explicit CPopOutCZOpenFileNew(const ProgramContext& context, CWnd* parent = nullptr);
  ~CPopOutCZOpenFileNew() override;

  OpenPhotoHooks hooks;
  // The frame the wizard opens over (masked around it) and whose view takes the finished photo
  // and points (null: the wizard hands nothing over).
  CMainFrame* mainFrame = nullptr;
  // Sets mainFrame and the frame's view as the landmark object's target.
  void OpenOver(CMainFrame* frame);
  // A photo to begin with (a camera shot): the wizard opens on the crop page with it.
  std::unique_ptr<Gdiplus::Bitmap> startPhoto;

  // Page and interaction state.
  int page = ChoosePhoto;
  int pressMode = PressNone;
  int dragGroup = DragNone;
  int selectedPoint = -1;
  int& manualActive = placingKeyPoints;
  int& manualUsed = usedManualPositioning;
  int zoomPercent = 100;
  int expandedHeight = 100;
  CPoint mousePoint, previousMousePoint, dragStart;
  std::array<POINT, 9> dragBase{};

  // Photos, each made from the one before.
  std::array<std::unique_ptr<Gdiplus::Bitmap>, 5> modelPhotos;
  std::unique_ptr<Gdiplus::Bitmap> photo, croppedPhoto, outlineOverlay, effectPhoto, effectBase;
  int chosenEffectTile = -1;  // framed on the effects page; -1: none (the photo as cropped)
  SmoothingSteps smoothing;  // smoothPhoto, smoothBase and smoothHistory
  KeyPointSet detectedKeyPoints{};
  // The landmarks came from a detection (not from key points placed by hand).
  bool landmarksDetected = false;

  CRect displayRect, cropRect;
  CRect photoAreaRect, panelRect, buttonBarRect;
  std::array<CRect, 5> stepHeaderRects;
  std::array<CRect, 6> effectTileRects;
  std::array<CRect, 4> smoothTileRects;
  CRect bigExampleRect, openPictureRect, cameraPictureRect, badBoxRect, zoomSliderRect;
  std::array<CRect, 4> goodExampleRects, badExampleRects;
  int hoveredGoodExample = -1;

  // Pictures of the steps and pages, and the buttons.
  std::array<std::unique_ptr<Gdiplus::Bitmap>, 5> stepHeaderPictures;
  std::unique_ptr<Gdiplus::Bitmap> arrowClosed, arrowOpen, openStepBack, openStepLine, cropExample, checkMark,
      detectExample, bigExample, openPicture, cameraPicture, guidePicture;
  std::array<std::unique_ptr<Gdiplus::Bitmap>, 4> goodExamples, badExamples;
  std::array<std::unique_ptr<Gdiplus::Bitmap>, 6> tilePictures;
  std::array<std::unique_ptr<Gdiplus::Bitmap>, 18> buttonPictures;
  SkinButton rotateButton, previousButton, nextButton, finishButton, resetButton, undoButton;
  COwnDrawSliderCtrl zoomSlider;
  std::unique_ptr<Gdiplus::SolidBrush> shadeBrush;
  std::array<CString, 6> stepTexts;
  std::array<POINT, 5> guidePoints{{{51, 63}, {179, 63}, {115, 121}, {86, 155}, {151, 155}}};

  BOOL OnInitDialog() override;
  // Enter: the page's forward button (nothing on the first page), never the end of the wizard.
  void OnOK() override;
  void DoDataExchange(CDataExchange* dx) override;

  // The actions of the pages, as the buttons and pictures run them (also without a window).
  void OpenPhotoWithDialog();
  // A chosen file by its extension: a photo opens page 1, a project goes to the project reader
  // and ends the wizard. A photo that does not decode is refused with a message.
  void OpenChosenFile(const CString& path, const CString& extension);
  // A decoded photo normalised and placed on the crop page; false (and a message) when it cannot be.
  bool TakeInPhoto(std::unique_ptr<Gdiplus::Bitmap> loaded);
  // Sample photo n (0 the default model, 1..4) onto page 1, one pixel smaller each way.
  void TakeSamplePhoto(int n);
  void RotatePhoto();
  void DetectFace();
  // The no-face pop-up's answer on page 1.
  void HandleNoFace(const RecoFailChoice& choice);
  void ConfirmPoints();
  void ChooseEffect(int tile);
  void ResetEffect();
  void GoToSmoothing();
  void SmoothSkin(int tile);
  void UndoSmoothing();
  void ResetSmoothing();
  // Hands the photo and its points to the main frame's view and ends the wizard.
  void Finish();
  void GoBack();
  void ShowPage();
  // The areas and rectangles for a client of cx x cy (each WM_SIZE).
  void LayOut(int cx, int cy);

  // Pointer handling.
  void OnLButtonDown(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint p);
  void OnZoomSlider(NMHDR* header, LRESULT* result);
  // Manual positioning: press, move and release of a key point.
  void PressKeyPoint(CPoint p);
  void MoveKeyPoint(CPoint p);
  void ReleaseKeyPoint();

  // Page-2 mapping between the window and croppedPhoto's pixels.
  CPoint ToPhoto(CPoint client) const;
  CPoint ToScreen(POINT photoPoint) const;
  void BuildOutlineOverlay();
  void SetZoom(int percent);

  // The three areas drawn into their own buffers and copied to the window.
  void PaintStepPanel();
  void PaintPhotoArea();
  void PaintButtonBar();
  void DrawStepPanel(Gdiplus::Graphics& g);
  void DrawPhotoArea(Gdiplus::Graphics& g, const CRect& area);
  void DrawButtonBar(Gdiplus::Graphics& g);
  // The notice drawn straight onto the window while something slow runs.
  void DrawNotice(const CString& text);

 protected:
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void PlacePhoto();
  void LoadPictures();
  SkinButton* ButtonAt(CPoint p);
  void UpdateButtonHover(CPoint p);
  void Close();
};
