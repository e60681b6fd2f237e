// The colour bar as the eye-shadow panel sees it: the custom styles write the bar's current
// colours and select its slots, the tabs show, hide or dock it.
#pragma once
#include "kalyra/panels/CChildDlgYanYing.h"

class CBarLeft;
class ColorBarLink;

class EyeShadowColorLink : public EyeShadowColorHost {
 public:
  explicit EyeShadowColorLink(CBarLeft& bar) : bar_(bar) {}
  void SetStyleColors(int count, const ShadowColor colors[3]) override;
  void SelectColorSlot(int slot) override;
  void ShowColorBar(bool show) override;
  void OpenBrushColorBar() override;
  ShadowColor FirstColor() const override;

 private:
  ColorBarLink* Bar() const;
  CBarLeft& bar_;
};
