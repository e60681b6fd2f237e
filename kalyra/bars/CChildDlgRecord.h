// The history list as a window: the model's rows painted with their eyes, names and the expanded
// row's strength slider and delete icon, with the clear and page buttons. Child of the right bar.
#pragma once
#include <memory>

#include "kalyra/bars/BarPainting.h"
#include "kalyra/bars/HistoryModel.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/PanelButton.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/mfc/Afx.h"

inline constexpr UINT kRecordListTemplate = 135;
inline constexpr int kStrengthSliderId = 3250;

class CKalyraView;

class CBarLeft;

class CChildDlgRecord : public CDialog {
 public:
  explicit CChildDlgRecord(const ProgramContext& context);
  ~CChildDlgRecord() override;

  // The skin, the texts and the program folder the bar paints and speaks with.
  const ProgramContext& context;
  // The main window's view (null: none; what works on it is skipped). Set when the bars are made.
  CKalyraView* kalyraView = nullptr;
  // The left bar a selected record switches to its tab and a clear resets (null: none). Set when
  // the bars are made.
  CBarLeft* leftBar = nullptr;

  struct {
    int cx = 0, cy = 0;
  } clientSize;
  CPoint mousePoint, lastMousePoint;
  PanelButton clearButton, deleteIcon, upButton, downButton;
  COwnDrawSliderCtrl strengthSlider;
  HistoryModel history;

  void AddRecord(MakeupLayer* layer);
  void ClearAllRecords();
  // The clear button: the list emptied and every bit of makeup taken off the photo.
  void ClearAllMakeup();
  void SelectRecord(int index);
  void ToggleRecordVisible(int index);
  void DeleteRecord(int index);
  void ApplyStrength(int v);
  void Paint(OffscreenCanvas& canvas);

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  void OnSliderStrength(NMHDR* header, LRESULT* result);
  // The right bar brings the history pane forward.
  void ShowHistoryPane();

 private:
  std::unique_ptr<Gdiplus::Bitmap> clearNormal_, deleteImage_;
  void PlaceButtons();
  void Recompose();
  DECLARE_MESSAGE_MAP()
};

void RegisterRecordListTemplate();
