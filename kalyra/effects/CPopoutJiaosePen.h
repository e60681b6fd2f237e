// The colour pen's floating panel inside the photo-effects catalogue: pen colour (six swatches or
// the colour dialog), brush size, opacity, and Undo and Reset over the main frame's picture stack.
// It paints nothing onto the photo; the catalogue reads its settings at every press.
#pragma once
#include <memory>
#include <list>

#include "kalyra/ui/ProgramContext.h"
#include "kalyra/ui/COwnDrawButton.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "platform/mfc/Afx.h"

inline constexpr UINT kPenPanelTemplate = 155;
inline constexpr int kPenBlendCombo = 1016, kPenUndo = 1027, kPenReset = 1028, kPenSizeSlider = 3034,
                     kPenOpacitySlider = 3035;

class CPopoutJiaosePen : public CDialog {
 public:
  explicit CPopoutJiaosePen(const ProgramContext& context, CWnd* parent = nullptr);

  // The skin, the texts and the program folder the dialog paints and speaks with.
  const ProgramContext& context;
  ~CPopoutJiaosePen() override;
  CPopoutJiaosePen(const CPopoutJiaosePen&) = delete;
  CPopoutJiaosePen& operator=(const CPopoutJiaosePen&) = delete;

  CSize clientSize;
  COLORREF bkColor = 0xFFFFFF;
  CBrush bkBrush;
  std::unique_ptr<Gdiplus::Bitmap> backgroundImage;
  std::unique_ptr<Gdiplus::Bitmap> closeNormalImage;
  std::unique_ptr<Gdiplus::Bitmap> closeHoverImage;
  CRect closeRect;
  COwnDrawSliderCtrl sizeSlider, opacitySlider;
  CRect sizeSliderRect, opacitySliderRect;
  COwnDrawButton undoButton, resetButton;
  COLORREF penColor = 0x00FFFF;  // yellow; kept from one opening to the next
  CRect colorSampleRect, moreColorsRect;
  COLORREF swatchColors[6] = {0x000000, 0xC0C0C0, 0x0000FF, 0x00FFFF, 0xFFFF00, 0x00FF00};
  CRect swatchRects[6];
  CPoint lastPointerPoint, pointerPoint;

  // Where Undo and Reset work (the main frame's stack and hand-over slot) and whom they repaint;
  // the catalogue sets them at every opening.
  std::list<std::unique_ptr<Gdiplus::Bitmap>>* stack = nullptr;
  std::unique_ptr<Gdiplus::Bitmap>* handOver = nullptr;
  CWnd* catalogue = nullptr;

  // Brush scale 2 to 6 and opacity 0 to 100, as the sliders stand (their starting values before
  // the window exists).
  int BrushScale() const;
  int OpacityPercent() const;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void HidePanel() { ShowWindow(SW_HIDE); }
  void UndoStroke();
  void ResetStrokes();
  // A press at a client point, as the mouse handler takes it (tests call it directly).
  void PressAt(CPoint p);

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint p);
  // A quick second click on a swatch or the colour box counts like the first.
  void OnLButtonDblClk(UINT flags, CPoint p) { OnLButtonDown(flags, p); }
  void OnMouseMove(UINT flags, CPoint p);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  void OnSliderChanging(NMHDR*, LRESULT*) {}
  DECLARE_MESSAGE_MAP()

 private:
  void FreeImages();
  void RepaintCatalogue();
};
