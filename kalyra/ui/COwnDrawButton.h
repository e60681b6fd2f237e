// The image button of the dialogs and pop-ups: a push button whose face is one of three skin
// images stretched over it, with an optional centred caption. Clicks stay the standard button's.
#pragma once
#include "kalyra/ui/ButtonFaces.h"
#include "platform/mfc/Afx.h"

class COwnDrawButton : public CButton, public ButtonFaces {
  DECLARE_DYNAMIC(COwnDrawButton)

 public:
  COwnDrawButton();
  ~COwnDrawButton() override;

  // Drawn centred on the face; the window text is not used.
  CString caption;
  COLORREF bkColor = 0x898887;

  using ButtonFaces::SetImages;
  void PreSubclassWindow() override {}
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void DrawItem(LPDRAWITEMSTRUCT dis) override;

 protected:
  void OnMouseMove(UINT flags, CPoint p);
  LRESULT OnMouseHoverMessage(WPARAM, LPARAM);
  LRESULT OnMouseLeaveMessage(WPARAM, LPARAM);
  int OnCreate(LPCREATESTRUCT cs);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()
};
