// The hand adjustment of the control points: a modal dialog that shows a clean copy of the photo
// zoomed to the face and leads through five steps (face outline, contour, eyes and brows, nose and
// mouth, review). Points and whole features are dragged, the photo zoomed and panned; finishing the
// last step writes the points back into the view, any other way out changes nothing. The logic is
// FacePosModel's; this window loads the pictures, paints the three panes and forwards input.
#pragma once
#include <memory>

#include "kalyra/intake/FacePosModel.h"
#include "kalyra/ui/COwnDrawDialog.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/SkinButton.h"

enum : UINT {
  IDD_POPOUT_FACEPOS = 149,
  IDC_FACEPOS_ZOOM = 3018,
  ID_FACEPOS_COMMIT = 3205,
  ID_FACEPOS_CANCEL = 3206,
};

class CMainFrame;

class CPopOutFacePos : public COwnDrawDialog {
  DECLARE_DYNAMIC(CPopOutFacePos)

 public:
  explicit CPopOutFacePos(const ProgramContext& context, CWnd* parent = nullptr);
  ~CPopOutFacePos() override;

  // The frame whose view's points are edited, masked around the dialog; its opener sets it
  // (null: no photo, nothing to commit).
  CMainFrame* mainFrame = nullptr;
  FacePosModel model;
  std::unique_ptr<Gdiplus::Bitmap> photoCopy;     // the view's untouched photo, at the working photo's size
  std::unique_ptr<Gdiplus::Bitmap> pointOverlay;  // the step's outlines and dots, photo pixels
  COwnDrawSliderCtrl zoomSlider;
  SkinButton previousButton, nextButton, finishButton;
  // Step rows (normal and current), the picture under the current step and its background.
  std::unique_ptr<Gdiplus::Bitmap> stepImages[kFacePosStepCount], currentStepImages[kFacePosStepCount];
  std::unique_ptr<Gdiplus::Bitmap> stepPicture, openAreaImage;
  std::unique_ptr<Gdiplus::Bitmap> buttonImages[9];  // previous, next, finish: normal, hover, down
  CString tipText;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Writes the points into the view and closes with IDOK; cancelling closes and writes nothing.
  void CommitFacePositions();
  void CancelFacePositions();
  void OnZoomSliderChanging(NMHDR* header, LRESULT* result);

  // The three panes as the window shows them, each in its own coordinates.
  std::unique_ptr<Gdiplus::Bitmap> PaintStepPane();
  std::unique_ptr<Gdiplus::Bitmap> PaintPhotoPane();
  std::unique_ptr<Gdiplus::Bitmap> PaintButtonBar();

 protected:
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint p);
  DECLARE_MESSAGE_MAP()

 private:
  void RedrawOverlay();
  void RedrawPanes(bool steps, bool photo, bool buttons);
  void SetButtonFaces(POINT p, bool pressed);
};
