// The translucent pop-up shown when no face was found in the chosen photo. It reports which of its
// buttons or example pictures the user chose in four results the opener reads after DoModal.
#pragma once
#include <memory>

#include "kalyra/ui/ProgramContext.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/mfc/Afx.h"

enum : UINT { IDD_POPOUT_RECO_FAIL = 162 };

class CPopOutRecoFail : public CDialog {
  DECLARE_DYNAMIC(CPopOutRecoFail)

 public:
  using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;
  explicit CPopOutRecoFail(const ProgramContext& context, CWnd* parent = nullptr);

  // The skin, the texts and the program folder the dialog paints and speaks with.
  const ProgramContext& context;
  ~CPopOutRecoFail() override;

  BitmapPtr background, title, upperButton, lowerButton, closeNormal, closeHover, examples[4];
  CRect upperRect, lowerRect, closeRect, exampleRects[4];
  CPoint lastMouse{-1, -1};
  int clientWidth = 0, clientHeight = 0;
  CString tipText;

  // The results: the upper button was clicked (the pop-up stays), manual positioning was chosen,
  // the pop-up was closed, example picture 1 to 4 was chosen (0 none).
  int upperButtonHit = 0;
  int manualPositioningChosen = 0;
  int closeChosen = 0;
  int exampleChosen = 0;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  // A press and a release at client point p, as the mouse gives them.
  void PressAt(CPoint p);
  void ReleaseAt(CPoint p);

 protected:
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  DECLARE_MESSAGE_MAP()
};
