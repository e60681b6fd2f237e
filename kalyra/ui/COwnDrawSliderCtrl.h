// The program's slider: a child window drawn from skin images with an optional value label. It
// tells its parent with WM_NOTIFY: 1001 while the value moves, 1000 once it has rested for four
// 200 ms ticks or the knob is released. It also keeps its picture in `bitmap` for owners that
// draw it on their own surfaces.
#pragma once
#include <memory>
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SliderModel.h"
#include "platform/mfc/Afx.h"

class COwnDrawSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(COwnDrawSliderCtrl)

 public:
  COwnDrawSliderCtrl();
  ~COwnDrawSliderCtrl() override;

  SkinImage trackImage = nullptr;
  SkinImage thumbImage = nullptr;
  SkinImage filledImage = nullptr;
  SkinImage backgroundImage = nullptr;
  SkinImage hoverImage = nullptr;
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
  int mouseOut = 1;
  CWnd* parent = nullptr;
  int ctrlId = 0;
  int keepBitmap = 0;
  COLORREF bkColor = 0xFFFFFF;
  int dragging = 0;
  int tickCount = 0;
  // Size, orientation, label, range, value, step and the groove and knob rectangles.
  SliderModel model;

  void SetImages(SkinImage track, SkinImage filled, SkinImage thumb, SkinImage hover, SkinImage background);
  BOOL CreateSlider(CWnd* parentWnd, SIZE size, int id, int orientation, int labelMode, int keep);
  void SetRange(int minimum, int maximum, BOOL repaint);
  // Clamps to the range and repaints at once; sends nothing. Before the window exists (and before
  // any range is set) the value is kept as given, for panels that hold values without a window.
  void SetPos(int value);
  int GetPos() const { return model.pos; }
  int GetRangeMin() const { return model.rangeMin; }
  int GetRangeMax() const { return model.rangeMax; }
  void SetStep(int value) { model.step = value; }
  void SetBkColor(COLORREF colour, BOOL repaint);
  void RenderBitmap();

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnPaint();
  BOOL OnMouseWheel(UINT flags, short delta, CPoint p);
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  LRESULT OnMouseHoverMessage(WPARAM, LPARAM);
  LRESULT OnMouseLeaveMessage(WPARAM, LPARAM);
  void OnTimer(UINT_PTR id);
  void OnLButtonUp(UINT flags, CPoint p);
  DECLARE_MESSAGE_MAP()

 private:
  void SyncImageSizes();
  void PaintNow();
  void DrawLayers(Gdiplus::Graphics& g, bool hoverFirst);
  void Notify(int code);
  void NotifyChanging();
  void NotifyFinal();
  std::unique_ptr<Gdiplus::Font> labelFont_;
  std::unique_ptr<Gdiplus::SolidBrush> labelBrush_;
  bool rangeSet_ = false;
};
