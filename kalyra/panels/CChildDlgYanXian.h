// The eyeliner panel: the frame's grid of "Shangzhuang\Yanxian", two angle sliders that tilt the
// eye templates, the stacked-layer strength slider and a size offset that widens the eyeliner
// when the view composes it.
#pragma once
#include <memory>

#include "kalyra/panels/CEyeTemplatePanel.h"

inline constexpr UINT kEyelinerPanelTemplate = 151;
inline constexpr int kEyelinerLeftAngleSliderId = 3038;
inline constexpr int kEyelinerRightAngleSliderId = 3039;
inline constexpr int kEyelinerStrengthSliderId = 3024;
inline constexpr int kEyelinerTransparencySliderId = 3022;
inline constexpr int kEyelinerBrushSizeSliderId = 3023;

// Beside the frame's sliders, minus and plus buttons that change the size offset; the stacked
// pictures are filled by the left bar's eyeliner controller.
class CChildDlgYanXian : public CEyeTemplatePanel {
 public:
  explicit CChildDlgYanXian(const ProgramContext& context, CWnd* parent = nullptr);
  ~CChildDlgYanXian() override;

  PanelButton sizeButtons[2];  // minus, plus
  int linerSizeOffset = 0;     // pixels, no bounds; a negative offset shrinks the placement

  void SelectTab(int tab);
  // The size value as drawn between the buttons.
  CString SizeValueText() const;

 protected:
  void CreateSliders() override;
  void LayOutContent(int cx, int cy) override;
  void PaintTabContent(Gdiplus::Graphics& g, int tab) override;
  void OwnButtonDown(POINT p) override;
  void TabButtonUp(POINT p) override;
  bool OwnHandCursor(POINT p) const override;

 private:
  std::unique_ptr<Gdiplus::Bitmap> minusImage_;
  std::unique_ptr<Gdiplus::Bitmap> plusImage_;
  DECLARE_MESSAGE_MAP()
};
