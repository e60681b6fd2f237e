// The eyelash panel, the plainest member of the family: the frame's grid of
// "Shangzhuang\Jiemaogao", two angle sliders, the stacked-layer strength slider and the
// symmetric-eyes toggle. Its one tab is always open.
#pragma once
#include "kalyra/panels/CEyeTemplatePanel.h"

inline constexpr UINT kEyelashPanelTemplate = 150;
inline constexpr int kEyelashLeftAngleSliderId = 3040;
inline constexpr int kEyelashRightAngleSliderId = 3041;
inline constexpr int kEyelashStrengthSliderId = 3021;
inline constexpr int kEyelashTransparencySliderId = 3019;
inline constexpr int kEyelashBrushSizeSliderId = 3020;

// The stacked pictures are filled by the left bar's eyelash controller.
class CChildDlgJieMao : public CEyeTemplatePanel {
 public:
  explicit CChildDlgJieMao(const ProgramContext& context, CWnd* parent = nullptr);
  ~CChildDlgJieMao() override;

 private:
  DECLARE_MESSAGE_MAP()
};
