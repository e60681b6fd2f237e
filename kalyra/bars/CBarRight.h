// The bar right of the photo: two tabs over the history list with the index page under it, and
// the consultant page. Any makeup action shows the history; idle for a while, the bar returns to
// the consultant page by itself.
#pragma once
#include <memory>

#include "kalyra/app/CDlgAdvertise.h"
#include "kalyra/bars/BarPainting.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/RightBarModel.h"
#include "kalyra/ui/PanelButton.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/mfc/Afx.h"

inline constexpr UINT kRightBarTemplate = 131;
inline constexpr UINT kRightBarId = 101;

class CBarRight : public CDialogBar {
 public:
  explicit CBarRight(const ProgramContext& context);
  ~CBarRight() override;

  // The skin, the texts and the program folder the bar paints and speaks with.
  const ProgramContext& context;

  CChildDlgRecord recordList{context};
  CDlgAdvertise consultantPane;
  CDlgAdvertise indexPane;
  struct {
    int cx = 0, cy = 0;
  } clientSize;
  PanelButton tabs[2];  // normal: inactive look, extra: active look
  CPoint mousePoint;
  std::unique_ptr<RightBarModel> model;

  void ShowHistoryPane();
  void ShowPane(int pane);
  void ShowPaneWindows(UINT dialogId);
  BOOL OnInitDialog() override;
  void PaintTabs(OffscreenCanvas& canvas);

  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  void OnTimer(UINT_PTR id);

 private:
  void ApplyTabLooks();
  DECLARE_MESSAGE_MAP()
};

void RegisterRightBarTemplates();
