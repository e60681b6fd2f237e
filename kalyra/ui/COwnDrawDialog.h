// The base of every pop-up dialog: the system frame is painted over from the dialog skin, with a
// caption text of its own and one skinned close button; any point of the frame drags the dialog.
#pragma once
#include "kalyra/ui/ProgramContext.h"
#include "kalyra/ui/SkinButton.h"
#include "platform/mfc/Afx.h"

class COwnDrawDialog : public CDialog {
  DECLARE_DYNAMIC(COwnDrawDialog)

 public:
  COwnDrawDialog(const ProgramContext& context, UINT templateId, CWnd* parent = nullptr);
  ~COwnDrawDialog() override;

  // The close button: normal and hover faces are shown, the pressed face is never drawn.
  SkinButton closeButton;
  CString caption;
  CPoint pointerPos;
  CPoint previousPointerPos;
  // 0: a press on the frame does nothing but the close button.
  int allowDrag = 1;
  // The close button acts when the button is let go over it, not at the press: a dialog that
  // closes at the press leaves the release to whatever lies below it.
  bool closeOnRelease = false;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // The skin, the texts and the program folder this dialog paints and speaks with.
  const ProgramContext& context;

 private:
  bool closeArmed_ = false;

  void OnNcPaint();
  BOOL OnNcActivate(BOOL active);
  void OnNcLButtonDown(UINT hit, CPoint p);
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  void OnNcLButtonUp(UINT hit, CPoint p);
  LRESULT OnNcHitTest(CPoint p);
  void OnNcMouseMove(UINT hit, CPoint p);
  DECLARE_MESSAGE_MAP()

 private:
  // The close faces from the skin images, unless the button has them already.
  void TakeCloseImages();
};
