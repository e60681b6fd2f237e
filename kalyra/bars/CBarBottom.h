// The bar under the photo: zoom buttons around the zoom slider, face framing, and undo, redo,
// reset, before/after comparison and the whole-photo view. Undo and redo work on the history list.
#pragma once
#include "kalyra/bars/BarPainting.h"
#include "kalyra/bars/BottomBarModel.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/PanelButton.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/mfc/Afx.h"

class CChildDlgRecord;

inline constexpr UINT kBottomBarTemplate = 134;
inline constexpr UINT kBottomBarId = 102;
inline constexpr int kZoomSliderId = 3001;

class CKalyraView;

class CBarBottom : public CDialogBar {
 public:
  explicit CBarBottom(const ProgramContext& context);
  ~CBarBottom() override;

  // The skin, the texts and the program folder the bar paints and speaks with.
  const ProgramContext& context;
  // The main window's view (null: none; what works on it is skipped). Set when the bars are made.
  CKalyraView* kalyraView = nullptr;

  CPoint mousePoint, lastMousePoint;
  COLORREF backgroundColor = 0xF3F1F0;
  COwnDrawSliderCtrl zoomSlider;
  CRect sliderRect;
  PanelButton buttons[kBottomButtonCount];
  CChildDlgRecord* recordList = nullptr;  // the right bar's history list
  struct {
    int cx = 0, cy = 0;
  } clientSize;

  BottomBarSkinSizes SkinSizes() const;
  void DoAction(unsigned action);
  // Drops the undone records (every apply starts with it).
  void DiscardRedo();
  bool IsUndoneRecord(const CString& text);

  BOOL OnInitDialog() override;
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  // The pointer left the bar: no button keeps its hover plate.
  void OnMouseLeave();
  void OnZoomSlider(NMHDR* header, LRESULT* result);

 private:
  void AfterHistoryChange();
  DECLARE_MESSAGE_MAP()
};

void RegisterBottomBarTemplate();
