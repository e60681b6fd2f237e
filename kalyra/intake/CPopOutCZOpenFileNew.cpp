/*
 * Runs a wizard of five pages: choose a photo, crop and turn it, position the face points, apply
 * an effect, smooth the skin. OnOK performs the step of the current page, and ShowPage lays out
 * and repaints after page has changed. The picture moves from photo through croppedPhoto,
 * effectBase and effectPhoto into smoothing, so going back finds the earlier stage still there.
 * Face points come from a detection or from five points placed by hand, and both routes fill
 * controlPoints in pixels of croppedPhoto. On this route the view's document is left alone until
 * Finish writes photo and points together.
 */
#include "kalyra/intake/CPopOutCZOpenFileNew.h"

#include <opencv2/core/core_c.h>
#include <opencv2/imgproc/imgproc_c.h>

#include <algorithm>

#include "foundation/imaging/BitmapConversions.h"
#include "foundation/imaging/MirrorMarker.h"
#include "foundation/imaging/Resample.h"
#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/DefaultModel.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/renderer/FaceBridge.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/GraphicsPath.h"

namespace {

void RegisterWizardTemplate() {
  platform::win::RegisterDialogTemplateOnce(IDD_POPOUT_OPEN_PHOTO, platform::win::CentredModalTemplate(560, 360));
}

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

BitmapPtr Copy(const Gdiplus::Bitmap* b) { return BitmapPtr(b ? CloneWholeBitmap(b) : nullptr); }

int W(const Gdiplus::Bitmap* b) { return b ? static_cast<int>(b->GetWidth()) : 0; }
int H(const Gdiplus::Bitmap* b) { return b ? static_cast<int>(b->GetHeight()) : 0; }

// A picture file; null when it is missing or does not decode.
BitmapPtr LoadPicture(const CString& path) {
  auto b = std::make_unique<Gdiplus::Bitmap>(path);
  if (W(b.get()) == 0 || H(b.get()) == 0) return nullptr;
  return b;
}

CRect SizedRect(int x, int y, int w, int h) { return CRect(x, y, x + w, y + h); }

// The groups of control points drawn as closed curves: first index and count.
constexpr int kCurveGroups[7][2] = {{0, 9}, {9, 8}, {17, 8}, {25, 8}, {33, 8}, {41, 7}, {48, 8}};

const wchar_t* const kStepTexts[6] = {L"第一步：定位左侧眼角",       L"第二步：定位右侧眼角",
                                      L"第三步：定位鼻尖的位置",     L"第四步：定位嘴角左侧的位置",
                                      L"第五步：定位嘴角右侧的位置", L"第六步：定位脸轮廓线"};

}  // namespace

IMPLEMENT_DYNAMIC(CPopOutCZOpenFileNew, COwnDrawDialog)

BEGIN_MESSAGE_MAP(CPopOutCZOpenFileNew, COwnDrawDialog)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEWHEEL()
  AFX_ENTRY(WM_NOTIFY, SliderChanging, IDC_OPEN_PHOTO_ZOOM, IDC_OPEN_PHOTO_ZOOM,
            self->OnZoomSlider(reinterpret_cast<NMHDR*>(lParam), result); return true;)
END_MESSAGE_MAP()

CPopOutCZOpenFileNew::CPopOutCZOpenFileNew(const ProgramContext& context, CWnd* parent)
    : COwnDrawDialog(context, IDD_POPOUT_OPEN_PHOTO, parent) {
  RegisterWizardTemplate();
  shadeBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(64, 0, 0, 255));
  for (int i = 0; i < 6; ++i) stepTexts[i] = kStepTexts[i];
}

CPopOutCZOpenFileNew::~CPopOutCZOpenFileNew() = default;

// Only remembers where the result goes; it does not show the dialog. It has to come before the
// dialog is created for the mask in OnInitDialog, and without a view Finish just closes.
void CPopOutCZOpenFileNew::OpenOver(CMainFrame* frame) {
  mainFrame = frame;
  targetView = frame ? frame->view : nullptr;
}

void CPopOutCZOpenFileNew::DoDataExchange(CDataExchange* dx) { COwnDrawDialog::DoDataExchange(dx); }

// ---- Start ------------------------------------------------------------------------------------

void CPopOutCZOpenFileNew::LoadPictures() {
  const CString skin = AppFolderPath + L"\\SkinBag\\Default\\dkdlgskin\\";
  for (int i = 0; i < 5; ++i) {
    CString name;
    name.Format(L"dkdlg_big_%d.png", i);
    stepHeaderPictures[i] = LoadPicture(skin + name);
  }
  arrowClosed = LoadPicture(skin + L"dkdlg_arrow_1.png");
  arrowOpen = LoadPicture(skin + L"dkdlg_arrow_0.png");
  openStepBack = LoadPicture(skin + L"dkdlg_xlbk.png");
  openStepLine = LoadPicture(skin + L"dkdlg_xlbkline.png");
  cropExample = LoadPicture(skin + L"fenggetu.png");
  checkMark = LoadPicture(skin + L"gouselect.png");
  detectExample = LoadPicture(skin + L"shibietu.png");
  bigExample = LoadPicture(skin + L"zhengque_pic_big.png");
  openPicture = LoadPicture(skin + L"dakaiyizhangtu.png");
  cameraPicture = LoadPicture(skin + L"shexiangtoupaizhao.png");
  for (int i = 0; i < 4; ++i) {
    CString good, bad;
    good.Format(L"zhengque_tupian_%d.png", i);
    bad.Format(L"cuowu_tupian_%d.png", i);
    goodExamples[i] = LoadPicture(skin + good);
    badExamples[i] = LoadPicture(skin + bad);
  }
  for (int k = 0; k < 6; ++k) {
    CString name;
    name.Format(L"dkdlg_big4_%d.png", k);
    tilePictures[k] = LoadPicture(skin + name);
  }
  const wchar_t* const files[18] = {L"xz_btn_n", L"xz_btn_h", L"xz_btn_d", L"syb_btn_n", L"syb_btn_h", L"syb_btn_d",
                                    L"xyb_btn_n", L"xyb_btn_h", L"xyb_btn_d", L"wc_btn_n", L"wc_btn_h",  L"wc_btn_d",
                                    L"cz_btn_n",  L"cz_btn_h",  L"cz_btn_d",  L"cx_btn_n", L"cx_btn_o",  L"cz_btn_d"};
  for (int i = 0; i < 18; ++i) buttonPictures[i] = LoadPicture(skin + files[i] + L".png");
  SkinButton* buttons[6] = {&rotateButton, &previousButton, &nextButton, &finishButton, &resetButton, &undoButton};
  // buttonPictures holds three states for each button in the order of buttons, so nextButton (b =
  // 2) takes 6, 7 and 8. The buttons keep bare pointers: the pictures have to outlive them and
  // must not be replaced alone.
  for (int b = 0; b < 6; ++b) {
    buttons[b]->normal = buttonPictures[3 * b].get();
    buttons[b]->hover = buttonPictures[3 * b + 1].get();
    buttons[b]->down = buttonPictures[3 * b + 2].get();
    buttons[b]->current = buttons[b]->normal;
  }
  const CString pictures = AppFolderPath + L"\\Default Pic\\model-";
  // Slot 0 is the default photo and slots 1 to 4 the numbered ones; TakeSamplePhoto and
  // HandleNoFace use the same indices.
  for (int i = 1; i <= 4; ++i) {
    CString n;
    n.Format(L"%d.jpg", i);
    modelPhotos[i] = LoadPicture(pictures + n);
  }
  modelPhotos[0] = LoadPicture(pictures + L"default.jpg");
  guidePicture = LoadPicture(AppFolderPath + L"\\Res Folder\\Pos.jpg");
}

// The slider is created before the resize because SetWindowPos leads to OnSize and LayOut, which
// places it. The mask needs the final, centred rectangle, and a start photo comes last because
// fitting it needs photoAreaRect from LayOut.
BOOL CPopOutCZOpenFileNew::OnInitDialog() {
  COwnDrawDialog::OnInitDialog();
  caption = CString(L"   ") + context.Text(L"KYPopOutCZOpenTitleText");
  LoadPictures();
  const SkinImages& s = context.images;
  zoomSlider.SetImages(s.non2, s.non1, s.non3, nullptr, nullptr);
  zoomSlider.CreateSlider(this, SIZE{std::max(SkinWidth(s.non2), 1), SkinHeight(s.non3) + 2}, IDC_OPEN_PHOTO_ZOOM, 1, 0, 0);
  zoomSlider.SetBkColor(RGB(255, 255, 255), FALSE);
  zoomSlider.SetRange(30, 300, FALSE);
  zoomSlider.SetPos(100);
  zoomSlider.SetStep(10);
  zoomSlider.ShowWindow(SW_HIDE);
  SetWindowPos(nullptr, 0, 0, 840, 540, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  allowDrag = 0;
  // At start-up the main window is not shown yet: nothing to mask.
  if (CMainFrame* frame = mainFrame; frame && frame->GetSafeHwnd() && frame->IsWindowVisible()) {
    CRect window;
    GetWindowRect(&window);
    frame->ShowMaskAround(window);
  }
  ShowPage();
  if (startPhoto) TakeInPhoto(std::move(startPhoto));
  return TRUE;
}

// ---- Layout -------------------------------------------------------------------------------------

void CPopOutCZOpenFileNew::OnSize(UINT type, int cx, int cy) {
  COwnDrawDialog::OnSize(type, cx, cy);
  LayOut(cx, cy);
}

// Worked for a client of 840 x 540: the photo area is 200 to 837 by 0 to 490, and the buttons
// start at y 500. finishButton takes nextButton's place, 602 to 699. resetButton (407 to 464) and
// undoButton (317 to 374) overlap rotateButton (360 to 457), so they cannot be on a page together
// with it.
void CPopOutCZOpenFileNew::LayOut(int cx, int cy) {
  panelRect = CRect(3, 0, 200, cy - 2);
  photoAreaRect = CRect(200, 0, cx - 3, cy - 50);
  buttonBarRect = CRect(200, cy - 50, cx - 3, cy - 2);
  bigExampleRect = SizedRect(220, 20, 200, 250);
  for (int i = 0; i < 4; ++i) {
    goodExampleRects[i] = SizedRect(bigExampleRect.right + 25 + 92 * i, bigExampleRect.bottom - 101, 82, 101);
    badExampleRects[i] = SizedRect(bigExampleRect.left + 30 + 141 * i, bigExampleRect.bottom + 55, 97, 124);
  }
  badBoxRect = SizedRect(bigExampleRect.left, bigExampleRect.bottom + 20, 580, 200);
  openPictureRect = SizedRect(bigExampleRect.right + 60, 20, 265, 68);
  cameraPictureRect = SizedRect(bigExampleRect.right + 80, openPictureRect.bottom + 10, 210, 33);
  const int top = photoAreaRect.bottom + 10;
  rotateButton.rect = SizedRect(360, top, 97, 25);
  previousButton.rect = SizedRect(rotateButton.rect.right + 40, top, 85, 25);
  nextButton.rect = SizedRect(previousButton.rect.right + 20, top, 97, 25);
  finishButton.rect = nextButton.rect;
  resetButton.rect = SizedRect(previousButton.rect.left - 90, previousButton.rect.top, 57, 21);
  undoButton.rect = SizedRect(previousButton.rect.left - 180, previousButton.rect.top, 57, 21);
  zoomSliderRect = SizedRect(rotateButton.rect.left - 20, rotateButton.rect.top + 4, SkinWidth(context.images.non2),
                             SkinHeight(context.images.non3) + 2);
  if (zoomSlider.GetSafeHwnd()) {
    zoomSlider.MoveWindow(&zoomSliderRect);
    zoomSlider.RenderBitmap();
  }
}

// Has to follow each change of page or manualActive, since both decide the height of the open
// step. The rectangles are worked out even without a window; painting needs one.
void CPopOutCZOpenFileNew::ShowPage() {
  expandedHeight = ExpandedStepHeight(page, manualActive != 0);
  // Headers below the open step move down by its height: on page 1 with a height of 100, header 1
  // stays at y 37 and header 2 goes from 69 to 169.
  for (int i = 0; i < 5; ++i)
    stepHeaderRects[i] = SizedRect(20, 32 * i + 5 + (i > page ? expandedHeight : 0), 160, 29);
  for (int k = 0; k < 6; ++k)
    effectTileRects[k] = SizedRect(28 + 75 * (k % 2), 100 * (k / 2) + stepHeaderRects[3].bottom, 70, 90);
  for (int k = 0; k < 4; ++k)
    smoothTileRects[k] = SizedRect(28 + 75 * (k % 2), 100 * (k / 2) + stepHeaderRects[4].bottom, 70, 90);
  if (!GetSafeHwnd()) return;
  if (zoomSlider.GetSafeHwnd()) zoomSlider.ShowWindow(page == PositionFace ? SW_SHOW : SW_HIDE);
  PaintStepPanel();
  PaintPhotoArea();
  PaintButtonBar();
  Invalidate(FALSE);
}

// Call after each change of photo: the old rectangles fit the old size. The crop starts again as
// the whole picture, so a selection made before is lost.
void CPopOutCZOpenFileNew::PlacePhoto() {
  displayRect = FitImageRect(photoAreaRect, W(photo.get()), H(photo.get()));
  cropRect = displayRect;
}

// ---- Page 0 -------------------------------------------------------------------------------------

void CPopOutCZOpenFileNew::OpenPhotoWithDialog() {
  CFileDialog dialog(TRUE, context.Text(L"KYPopOutCZOpenTip17"), nullptr, OFN_HIDEREADONLY,
                     context.Text(L"KYPopOutCZOpenTip18"), nullptr);
  if (dialog.DoModal() != IDOK) return;
  OpenChosenFile(dialog.GetPathName(), dialog.GetFileExt());
}

void CPopOutCZOpenFileNew::OpenChosenFile(const CString& path, const CString& extension) {
  switch (ClassifyChosenFile(extension)) {
    case ChosenFileKind::Other: return;
    case ChosenFileKind::Project:
      if (hooks.loadMakeupProject) hooks.loadMakeupProject(path);
      Close();
      return;
    case ChosenFileKind::Photo: break;
  }
  TakeInPhoto(LoadPicture(path));
}

// Takes ownership of loaded. photo and page change only once the resampled copy exists, so false
// leaves the wizard as it was. PlacePhoto runs before ShowPage so that the page is painted with
// the new photo's rectangles.
bool CPopOutCZOpenFileNew::TakeInPhoto(BitmapPtr loaded) {
  // A photo that does not decode, or too small for the crop and face-point steps, is refused: the
  // page stays usable.
  BitmapPtr normalised;
  if (loaded) {
    const SIZE size = NormalisedPhotoSize(W(loaded.get()), H(loaded.get()));
    if (PhotoFitsTheWizard(size)) normalised.reset(ResampleBitmap(size.cx, size.cy, loaded.get()));
  }
  if (!normalised) {
    AfxMessageBox(L"无法打开这张照片：文件缺失、损坏、太小或不是图片。请换一张照片。", MB_OK | MB_ICONWARNING);
    return false;
  }
  photo = std::move(normalised);
  PlacePhoto();
  page = CropAndRotate;
  ShowPage();
  return true;
}

void CPopOutCZOpenFileNew::TakeSamplePhoto(int n) {
  if (n < 0 || n > 4 || !modelPhotos[n]) return;
  const int w = W(modelPhotos[n].get()), h = H(modelPhotos[n].get());
  // The copy is one pixel smaller each way, 400 x 500 becoming 399 x 499, and a side below 11
  // pixels is refused. modelPhotos keeps its picture for the next choice.
  if (w - 1 < 10 || h - 1 < 10) return;
  BitmapPtr sample(ResampleBitmap(w - 1, h - 1, modelPhotos[n].get()));
  if (!sample) return;
  photo = std::move(sample);
  PlacePhoto();
  page = CropAndRotate;
  ShowPage();
}

// ---- Page 1 -------------------------------------------------------------------------------------

void CPopOutCZOpenFileNew::RotatePhoto() {
  BitmapPtr copy = Copy(photo.get());
  if (!copy) return;
  BitmapPtr turned(RotateBitmap(copy.get(), 90));
  if (!turned || W(turned.get()) == 0) return;
  photo = std::move(turned);
  PlacePhoto();
  rotateButton.current = rotateButton.normal;
  PaintPhotoArea();
  PaintButtonBar();
}

// Paints straight onto the window, because the callers go on with long work before a WM_PAINT
// could be handled; the next paint of the photo area covers it. Text is cut to 13 characters,
// which the 12 of the smoothing notice fit.
void CPopOutCZOpenFileNew::DrawNotice(const CString& text) {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  Gdiplus::Graphics g(dc.m_hDC);
  CRect band, line;
  NoticeRects(photoAreaRect, displayRect, &band, &line);
  if (context.pens.brushPale) g.FillRectangle(context.pens.brushPale, band.left, band.top, band.Width(), band.Height());
  if (context.pens.font15 && context.pens.brushRed && context.pens.formatCenter)
    g.DrawString(text.Left(13), -1, context.pens.font15,
                 Gdiplus::RectF(static_cast<float>(line.left), static_cast<float>(line.top),
                                static_cast<float>(line.Width()), static_cast<float>(line.Height())),
                 context.pens.formatCenter, context.pens.brushRed);
}

void CPopOutCZOpenFileNew::DetectFace() {
  if (!photo) return;
  DrawNotice(context.Text(L"KYPopOutCZOpenTip19"));
  CRect source = CropSourceRect(W(photo.get()), H(photo.get()), displayRect, cropRect);
  source.IntersectRect(source, CRect(0, 0, W(photo.get()), H(photo.get())));
  if (source.Width() < 1 || source.Height() < 1) return;
  BitmapPtr cropped(photo->Clone(source.left, source.top, source.Width(), source.Height(), PixelFormat32bppARGB));
  if (!cropped || W(cropped.get()) == 0) return;
  croppedPhoto = std::move(cropped);
  // A blank overlay in the new size. In manual placing it stays blank until the fifth key point
  // gives control points.
  outlineOverlay = std::make_unique<Gdiplus::Bitmap>(W(croppedPhoto.get()), H(croppedPhoto.get()), PixelFormat32bppARGB);
  // displayRect is about to fit the crop; the old place is needed if the user chooses to stay on
  // the crop page.
  const CRect cropPagePlace = displayRect;
  displayRect = FitImageRect(photoAreaRect, W(croppedPhoto.get()), H(croppedPhoto.get()));

  // The detection runs on a grey copy 400 pixels wide.
  const double s = W(croppedPhoto.get()) / 400.0;
  const int greyHeight = std::max(1, static_cast<int>(H(croppedPhoto.get()) / s));
  // Stays -1 if the picture cannot be converted either, so that ends like a photo without a face.
  int found = -1;
  LandmarkSet located{};
  {
    Gdiplus::Bitmap small(400, greyHeight, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&small);
      g.DrawImage(croppedPhoto.get(), 0, 0, 400, greyHeight);
    }
    IplImage* colour = BitmapToIplImage(&small);
    IplImage* grey = colour ? cvCreateImage(cvSize(colour->width, colour->height), IPL_DEPTH_8U, 1) : nullptr;
    if (grey) {
      cvCvtColor(colour, grey, CV_BGR2GRAY);
      int faceRect[4] = {0, 0, 0, 0};
      // A hook stands in for the engine and has to keep its contract: -1 for no face, otherwise
      // points in pixels of the grey copy.
      if (hooks.locateFace) {
        found = hooks.locateFace(grey, located, faceRect);
      } else {
        FaceEngineInit();
        found = LocateFacePoints(grey, located, faceRect);
      }
    }
    if (grey) cvReleaseImage(&grey);
    if (colour) cvReleaseImage(&colour);
  }
  if (found == -1) {
    RecoFailChoice choice;
    if (hooks.runRecoFail) {
      choice = hooks.runRecoFail();
    } else {
      const int answer = AfxMessageBox(L"没有找到人脸。\n要手动定位眼角、鼻尖和嘴角吗？（否：回到选择照片）",
                                        MB_YESNO | MB_ICONQUESTION);
      (answer == IDYES ? choice.manualChosen : choice.closeChosen) = 1;
    }
    // Staying is the one choice that needs displayRect put back here: example photos go through
    // PlacePhoto, manual placing wants the fit to the crop, and page 0 starts over with a new
    // photo.
    if (!choice.manualChosen && choice.firstButtonChosen) {
      // The wizard stays on the crop page: its photo where it lay, and no waiting notice over it.
      displayRect = cropPagePlace;
      PaintPhotoArea();
      Invalidate(FALSE);
    }
    HandleNoFace(choice);
    return;
  }
  // The view's key points are written only at the hand-over.
  landmarks = located;
  // landmarks keeps the scale of the 400 pixel copy, while controlPoints have to be in crop
  // pixels: BuildOutlineOverlay draws them unscaled.
  ScaleFaceModel(landmarks, controlPoints, detectedKeyPoints, s);
  landmarksDetected = true;
  selectedPoint = -1;
  BuildOutlineOverlay();
  page = PositionFace;
  nextButton.current = nextButton.normal;
  ShowPage();
}

// The flags are tested in order, so manual placing wins over staying and staying over closing;
// with none set, an example photo replaces the current one.
void CPopOutCZOpenFileNew::HandleNoFace(const RecoFailChoice& choice) {
  if (choice.manualChosen) {
    ResetKeyPoints();
    landmarksDetected = false;
    pressMode = PressKeyPointWait;
    // manualActive ends with the fifth point; manualUsed stays behind to tell Finish where the
    // landmarks come from.
    manualActive = 1;
    manualUsed = 1;
    selectedPoint = -1;
    page = PositionFace;
    nextButton.current = nextButton.normal;
    ShowPage();
  } else if (choice.firstButtonChosen) {
    return;
  } else if (choice.closeChosen) {
    page = ChoosePhoto;
    ShowPage();
  } else {
    const int n = std::clamp(choice.exampleChosen, 0, 4);
    BitmapPtr example = Copy(modelPhotos[n].get());
    if (!example) return;
    photo = std::move(example);
    PlacePhoto();
    page = CropAndRotate;
    ShowPage();
  }
}

// ---- Page 2 -------------------------------------------------------------------------------------

CPoint CPopOutCZOpenFileNew::ToPhoto(CPoint p) const {
  const int w = W(croppedPhoto.get());
  // Whole percent, rounded down: a crop 1000 wide shown 500 wide gives 50. With displayRect.left
  // 50 and the photo area at 200, window x 300 then stands for crop x 100. A scale of 0 cannot be
  // turned back into photo pixels, hence the fixed answer below.
  const int percent = w > 0 ? displayRect.Width() * 100 / w : 0;
  if (percent <= 0) return CPoint(0, 0);
  return ViewToImagePoint(p.x, p.y, photoAreaRect.left + displayRect.left, photoAreaRect.top + displayRect.top, percent);
}

CPoint CPopOutCZOpenFileNew::ToScreen(POINT q) const {
  const int w = W(croppedPhoto.get());
  const int percent = w > 0 ? displayRect.Width() * 100 / w : 0;
  return ImageToViewPoint(q.x, q.y, photoAreaRect.left + displayRect.left, photoAreaRect.top + displayRect.top, percent);
}

// Starts over in crop pixels, so zooming needs no new overlay, but a changed control point or
// selection does.
void CPopOutCZOpenFileNew::BuildOutlineOverlay() {
  if (!croppedPhoto) return;
  outlineOverlay = std::make_unique<Gdiplus::Bitmap>(W(croppedPhoto.get()), H(croppedPhoto.get()), PixelFormat32bppARGB);
  Gdiplus::Graphics g(outlineOverlay.get());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  const Gdiplus::Color colour(185, 255, 102, 0);
  Gdiplus::Pen pen(colour, 1.0f);
  Gdiplus::SolidBrush dot(colour);
  for (const auto& group : kCurveGroups) {
    // The groups cover control points 0 to 55 without a gap, and the largest has the 9 points that
    // curve can hold.
    Gdiplus::Point curve[9];
    for (int i = 0; i < group[1]; ++i) curve[i] = Gdiplus::Point(controlPoints[group[0] + i].x, controlPoints[group[0] + i].y);
    g.DrawClosedCurve(&pen, curve, group[1]);
  }
  for (const POINT& p : controlPoints) g.FillEllipse(&dot, p.x - 2, p.y - 2, 4, 4);
  // selectedPoint means a control point here but a key point during manual placing, which is why
  // ReleaseKeyPoint sets it to -1 before building the overlay.
  if (selectedPoint >= 0 && selectedPoint < kControlPointCount && context.pens.penPink2) {
    const POINT& p = controlPoints[selectedPoint];
    g.DrawEllipse(context.pens.penPink2, p.x - 6, p.y - 6, 12, 12);
  }
}

// Of the geometry only displayRect changes: points stay in crop pixels, and ToPhoto and ToScreen
// read the scale from its width.
void CPopOutCZOpenFileNew::SetZoom(int percent) {
  zoomPercent = percent;
  displayRect = CenterZoomedRect(displayRect, CRect(), W(croppedPhoto.get()), H(croppedPhoto.get()), zoomPercent);
  PaintPhotoArea();
}

// A press within reach of a point already placed picks it up again, otherwise the next one is set.
// With manualStep 2, a press near point 0 moves point 0, and one elsewhere sets point 2. The
// distance is measured on screen, so the reach of 10 is the same at each zoom.
void CPopOutCZOpenFileNew::PressKeyPoint(CPoint p) {
  int hit = -1;
  for (int i = 0; i < manualStep && i < kKeyPointCount; ++i) {
    const CPoint s = ToScreen(keyPoints[i]);
    if (IsPointNear(s.x, s.y, 10, p.x, p.y)) {
      hit = i;
      break;
    }
  }
  if (hit >= 0) ::SetCursor(LoadCursor(nullptr, IDC_CROSS));
  selectedPoint = hit >= 0 ? hit : std::min(manualStep, kKeyPointCount - 1);
  keyPoints[selectedPoint] = ToPhoto(p);
  pressMode = PressKeyPointHold;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CPopOutCZOpenFileNew::MoveKeyPoint(CPoint p) {
  if (pressMode == PressKeyPointWait) ::SetCursor(LoadCursor(nullptr, IDC_CROSS));
  if (pressMode == PressKeyPointHold && selectedPoint >= 0 && selectedPoint < kKeyPointCount)
    keyPoints[selectedPoint] = ToPhoto(p);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CPopOutCZOpenFileNew::ReleaseKeyPoint() {
  pressMode = PressKeyPointWait;
  // Only a newly set point moves the sequence on; dragging an earlier one leaves manualStep alone.
  if (selectedPoint == manualStep) manualStep = std::min(manualStep + 1, 5);
  if (manualStep == 5) {
    pressMode = PressNone;
    manualActive = 0;
    ControlPointsFromKeyPoints(keyPoints, controlPoints);
    selectedPoint = -1;
    BuildOutlineOverlay();
    ShowPage();
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CPopOutCZOpenFileNew::ConfirmPoints() {
  // Waits for the fifth point: until then controlPoints do not belong to the points being placed.
  if (!croppedPhoto || manualActive) return;
  // The view is not touched here: the photo and its points reach it together at the finish.
  effectBase = Copy(croppedPhoto.get());
  effectPhoto = Copy(croppedPhoto.get());
  chosenEffectTile = -1;
  displayRect = FitImageRect(photoAreaRect, W(effectPhoto.get()), H(effectPhoto.get()));
  page = PhotoEffects;
  nextButton.current = nextButton.normal;
  ShowPage();
}

// ---- Pages 3 and 4 ------------------------------------------------------------------------------

void CPopOutCZOpenFileNew::ChooseEffect(int tile) {
  if (!effectBase || tile < 0 || tile > 5) return;
  // Each effect starts from the unchanged source: effects never pile up.
  BitmapPtr result = Copy(effectBase.get());
  if (!result) return;
  ApplyWizardEffect(tile, result.get(), effectBase.get());
  effectPhoto = std::move(result);
  chosenEffectTile = tile;
  PaintStepPanel();
  PaintPhotoArea();
}

void CPopOutCZOpenFileNew::ResetEffect() {
  if (!effectBase) return;
  effectPhoto = Copy(effectBase.get());
  chosenEffectTile = -1;
  PaintStepPanel();
  PaintPhotoArea();
  resetButton.current = resetButton.normal;
  PaintButtonBar();
}

void CPopOutCZOpenFileNew::GoToSmoothing() {
  // Runs each time the effects page is confirmed, so smoothing begins again from the current
  // effectPhoto; if Reset fails the page stays.
  if (!effectPhoto || !smoothing.Reset(effectPhoto.get())) return;
  displayRect = FitImageRect(photoAreaRect, W(smoothing.Photo()), H(smoothing.Photo()));
  page = SkinSmoothing;
  ShowPage();
}

void CPopOutCZOpenFileNew::SmoothSkin(int tile) {
  const double radius = SmoothingRadius(tile);
  if (radius <= 0.0 || !smoothing.Photo()) return;
  DrawNotice(L"磨皮处理中，请稍候...");
  smoothing.Smooth(radius);
  PaintPhotoArea();
}

void CPopOutCZOpenFileNew::UndoSmoothing() {
  if (!smoothing.Undo()) return;
  PaintPhotoArea();
  undoButton.current = undoButton.normal;
  PaintButtonBar();
}

void CPopOutCZOpenFileNew::ResetSmoothing() {
  smoothing.Clear();
  PaintPhotoArea();
  resetButton.current = resetButton.normal;
  PaintButtonBar();
}

void CPopOutCZOpenFileNew::Finish() {
  CKalyraView* view = targetView;
  MakeupDocument* doc = DocumentOf(view);
  // Borrowed from smoothing, which must not be reset until ComputeFaceRect has used it. With no
  // view or no picture the wizard closes and writes nothing.
  Gdiplus::Bitmap* finished = smoothing.Photo();
  if (!view || !finished || !croppedPhoto) {
    Close();
    return;
  }
  finishButton.current = finishButton.normal;
  PaintButtonBar();
  // Points placed by hand, or any not found by a detection, give the landmarks from the
  // (corrected) control points.
  const bool fromControlPoints = manualUsed || !landmarksDetected;
  // Captures locals by reference, so it has to run before Finish returns. presetPhoto gets the
  // crop without effects or smoothing; keyPoints is copied here only for detected faces.
  const auto setUp = [&] {
    if (fromControlPoints) {
      DeriveLandmarksFromManual();
    } else {
      DeriveLandmarksFromDetected();
      doc->keyPoints = detectedKeyPoints;
    }
    doc->presetPhoto.reset(CloneWholeBitmap(croppedPhoto.get()));
  };
  // The preset worker is stopped before the points change and started on the new photo.
  CMainFrame* frame = mainFrame;
  // The frame's hand-over is used when this view is the one it holds; otherwise the setup runs
  // directly.
  if (frame && frame->view == view)
    frame->HandOverNewPhoto(setUp);
  else
    setUp();

  doc->KeepNewPhoto(finished);
  ComputeFaceRect(&doc->controlPoints[0], W(finished), H(finished), doc->faceRect);
  // Comes after KeepNewPhoto, so that the view is given the new basePhoto; contour, layers and
  // overlay are then rebuilt on it.
  view->SetPhoto(doc->basePhoto.get());
  RebuildFaceContour(*view);
  view->ComposeMakeupLayers();
  view->DrawEditOverlay();
  view->ShowEditHandles(0);
  view->SetEditMode(EditMode::Idle);
  if (hooks.selectFirstTabs) hooks.selectFirstTabs();
  if (hooks.setBlushAngle) hooks.setBlushAngle(BlushGradientAngle(controlPoints));
  if (hooks.clearPanelPointLists) hooks.clearPanelPointLists();
  if (view->GetSafeHwnd()) view->Invalidate(TRUE);
  Close();
}

// Does not call the base class, so confirming moves the wizard on rather than ending the dialog.
// On ChoosePhoto nothing happens: that page is left by choosing a photo.
void CPopOutCZOpenFileNew::OnOK() {
  switch (page) {
    case CropAndRotate: DetectFace(); break;
    case PositionFace: ConfirmPoints(); break;
    case PhotoEffects: GoToSmoothing(); break;
    case SkinSmoothing: Finish(); break;
    default: break;
  }
}

void CPopOutCZOpenFileNew::GoBack() {
  if (page <= ChoosePhoto) return;
  --page;
  // displayRect was fitted to the crop; the uncropped photo needs its own fit.
  if (page == CropAndRotate) PlacePhoto();
  // Back on the photo's pages the key points go; from smoothing to the effects they stay, so
  // that the points placed by hand still give the landmarks at the finish.
  if (page <= CropAndRotate) {
    ResetKeyPoints();
    pressMode = PressNone;
  }
  // The later pages fit displayRect to their own picture, while ToPhoto and ToScreen need it to
  // fit croppedPhoto.
  if (page == PositionFace && croppedPhoto)
    displayRect = FitImageRect(photoAreaRect, W(croppedPhoto.get()), H(croppedPhoto.get()));
  previousButton.current = previousButton.normal;
  ShowPage();
}

void CPopOutCZOpenFileNew::Close() {
  if (GetSafeHwnd()) OnCancel();
}
