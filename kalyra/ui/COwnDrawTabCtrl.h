// An owner-drawn tab strip: tabs along one side of a framed page area, one selected; a new
// selection repaints the strip, clears the page and tells the parent with WM_NOTIFY (code 0).
#pragma once
#include <vector>
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/TabStripLayout.h"
#include "platform/mfc/Afx.h"

class COwnDrawTabCtrl : public CWnd {
  DECLARE_DYNAMIC(COwnDrawTabCtrl)

 public:
  COwnDrawTabCtrl();
  ~COwnDrawTabCtrl() override;

  BOOL CreateTabs(CWnd* parent, const RECT& rect, UINT id, int side, int tabWidth, int tabHeight);
  void SetTabs(const std::vector<CString>& captions);
  // Pictures for the selected and the other tabs; without a normal picture tabs are filled.
  void SetTabPictures(SkinImage selectedPicture, SkinImage normalPicture);
  void Select(int index);
  int GetSelected() const { return layout.selected; }

  TabStripLayout layout;
  std::vector<CString> captions;
  COLORREF bkColor = RGB(255, 255, 255);
  // The captions' font (null: tabs without captions).
  Gdiplus::Font* captionFont = nullptr;
  int ctrlId = 0;

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()

 private:
  void Paint(CDC* dc);
  SkinImage selectedPicture_ = nullptr;
  SkinImage normalPicture_ = nullptr;
  CRect pageRect_;
  Gdiplus::Pen framePen_{Gdiplus::Color(255, 160, 160, 160), 1};
  Gdiplus::Pen separatorPen_{Gdiplus::Color(255, 255, 255, 255), 1};
  Gdiplus::SolidBrush selectedBrush_{Gdiplus::Color(255, 255, 255, 255)};
  Gdiplus::SolidBrush normalBrush_{Gdiplus::Color(255, 226, 226, 226)};
  Gdiplus::SolidBrush selectedText_{Gdiplus::Color(255, 10, 120, 150)};
  Gdiplus::SolidBrush normalText_{Gdiplus::Color(255, 60, 60, 60)};
  int fontHeight_ = 12;
};
