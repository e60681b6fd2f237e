// The expression reshape panel: thirteen sliders that move points of the eyes, nose, brows,
// mouth and face outline on a private copy of the view's photo (ReshapeModel), nine group resets,
// Reset all and Apply, which hands the reshaped photo to the view. Modal; the main frame is masked
// while it runs.
#pragma once
#include "kalyra/effects/ReshapeLayout.h"
#include "kalyra/effects/ReshapeModel.h"
#include "kalyra/ui/COwnDrawButton.h"
#include "kalyra/ui/COwnDrawDialog.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"

class CMainFrame;

class CKalyraView;
class MakeupDocument;

// Template and control ids: slider k is 3190 + k, group reset g is 3210 + g.
enum : UINT {
  IDD_POPOUT_RESHAPE = 140,
  IDC_RESHAPE_FIRST_SLIDER = 3190,
  IDC_RESHAPE_LAST_SLIDER = 3202,
  IDC_RESHAPE_RESET_ALL = 3203,
  IDC_RESHAPE_APPLY = 3204,
  IDC_RESHAPE_FIRST_GROUP_RESET = 3210,
  IDC_RESHAPE_LAST_GROUP_RESET = 3218,
};

class CPopOutReshape : public COwnDrawDialog {
  DECLARE_DYNAMIC(CPopOutReshape)

 public:
  explicit CPopOutReshape(const ProgramContext& context, CWnd* parent = nullptr);
  ~CPopOutReshape() override;

  // The main frame the dialog masks and whose view it works on, handed in by its opener (null: none).
  CMainFrame* mainFrame = nullptr;

  COLORREF bkColor = 0xFFFFFF;
  Gdiplus::SolidBrush bkBrush{Gdiplus::Color(255, 255, 255, 255)};
  COwnDrawSliderCtrl sliders[reshape::kSliderCount];
  CString sliderLabels[reshape::kSliderCount];
  CRect sliderRects[reshape::kSliderCount];
  COwnDrawButton resetAllButton, applyButton;
  COwnDrawButton groupResetButtons[reshape::kGroupCount];
  LiquifyReshapeWarp warpEngine;
  ReshapeModel model{warpEngine};  // the slider positions, the last slider, the shown and snapshot pictures
  CRect pictureRect;
  CRect displayArea;
  ReshapeLayout layout;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  // The handlers, also for callers that drive the panel without input.
  void OnReshapeSlider(NMHDR* header, LRESULT* result);
  void ResetSlider(UINT id);
  void ResetAllSliders();
  void ApplyReshape();

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

 private:
  void Paint(CDC& dc);
  void Redraw();
  CKalyraView* view_ = nullptr;
  MakeupDocument* document_ = nullptr;  // the view's document
};
