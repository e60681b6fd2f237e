// The eye makeup refinement dialog: the photo with the current eye-shadow template on both eyes;
// the eye shadow's lid parts coloured two or three ways, the eyeliner and lash styles' strength,
// a zoom track; OK writes new eye-shadow, eyeliner and lash templates of the eye on the image's
// left into the view and recomposes it, Cancel changes nothing.
#pragma once
#include <array>
#include <memory>

#include "foundation/imaging/Liquify.h"
#include "kalyra/effects/EyePartModel.h"
#include "kalyra/ui/COwnDrawButton.h"
#include "kalyra/ui/COwnDrawDialog.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"

class CMainFrame;

class CKalyraView;
class MakeupDocument;

enum : UINT {
  IDD_POPOUT_EYE_PART_MORE = 179,
  IDC_EYEPART_PAINT_OPACITY = 3009,
  IDC_EYEPART_PEN_WIDTH = 3010,
  IDC_EYEPART_LASH_STRENGTH = 3011,
  IDC_EYEPART_BROW_THICKNESS = 3012,
  IDC_EYEPART_LINER_STRENGTH = 3013,
  IDC_EYEPART_OK = 3020,
  IDC_EYEPART_CANCEL = 3021,
};

enum class EyePartCategory { EyeShadow = 0, Eyeliner = 1, Eyelashes = 2, Brows = 3 };

class CPopoutEyePartMore : public COwnDrawDialog {
  DECLARE_DYNAMIC(CPopoutEyePartMore)

 public:
  using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;
  explicit CPopoutEyePartMore(const ProgramContext& context, CWnd* parent = nullptr);
  ~CPopoutEyePartMore() override;

  // The main frame the dialog masks and whose view it works on, handed in by its opener (null: none).
  CMainFrame* mainFrame = nullptr;

  COLORREF bkColor = 0xF5F5F5;
  BitmapPtr shownPhoto, pristinePhoto, previewLayer, partOverlay, paintLayer;
  BitmapPtr shadowTemplate, shadowMirror, linerCopy, lashCopy, browCopy;
  // Per style layer n: working, pristine, mirrored working, mirrored pristine.
  struct StyleLayer {
    BitmapPtr working, pristine, mirrored, mirroredPristine;
  };
  StyleLayer lashLayers[4], linerLayers[4];
  int lashLayerCount = 4, linerLayerCount = 4;
  std::array<std::uint32_t, 3> partColours{};
  eyepart::EyeBox eyeBox[2];
  eyepart::PartCurves partCurves[2];
  BitmapPtr partImages[2];
  eyepart::PartFrame partFrames[2];
  EyePartCategory category = EyePartCategory::EyeShadow;
  int eyePartMode = 0;
  bool partMode = false;
  int zoomPercent = 100;
  CRect photoRect, leftArea, topArea, photoArea, bottomArea;
  CRect categoryRects[4], toolRects[5], partButtonRects[3], swatchRects[12], paintOnRect, paintOffRect;
  eyepart::ColourRecords colours;
  eyepart::ZoomTrack zoomTrack;
  COwnDrawSliderCtrl sliders[5];  // 3009 to 3013
  COwnDrawButton okButton, cancelButton;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void SelectCategory(EyePartCategory c);
  void ComposeEyePreview();
  void SetStyleStrength(bool lashes, int position);
  void BuildPartImages();
  void OnToolButton(int k);
  void SelectPart(int part);
  void ChooseCustomColour();
  void DrawPartOverlay(CPoint mouse);
  int selectedPart = -1;
  int dragPoint[2] = {-1, -1};
  CRect partSwatchRects[3], thumbRect, customColourRect;
  bool thumbDrag = false;
  // Thicker (c > 0) or thinner brows by a local warp of the pristine photo, shown only.
  void SetBrowThickness(int c);
  LiquifyEngine warpEngine;
  void Apply();

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  void OnSliderFinal(NMHDR* header, LRESULT* result);
  void OnOkButton() { Apply(); }
  void OnCancelButton() { EndDialog(IDCANCEL); }
  DECLARE_MESSAGE_MAP()

 private:
  void Layout();
  void PlacePhoto();
  void DrawTemplate(Gdiplus::Graphics& g, Gdiplus::Bitmap* image, int eye) const;
  void SetPainting(bool on);
  CKalyraView* view_ = nullptr;
  MakeupDocument* document_ = nullptr;  // the view's document
  CPoint lastStrokePoint_;
};
