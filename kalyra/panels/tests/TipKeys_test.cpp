// The tip key of every panel of this family: its word and how its two digits are made.
#include <gtest/gtest.h>

#include <memory>

#include "kalyra/panels/CChildDlgJieMao.h"
#include "kalyra/panels/CChildDlgStyle.h"
#include "kalyra/panels/CChildDlgYanXian.h"

namespace {

class TabHost : public FeaturePanelHost {
 public:
  int feature = 0, mode = 0;
  std::optional<FeatureKind> CurrentFeature() const override { return static_cast<FeatureKind>(feature); }
  int FoundationModeNow() const override { return mode; }
};

// Twelve items as the panel numbers and orders them (no files needed).
void FillTwelve(CFeaturePanel& panel, const wchar_t* prefix) {
  std::vector<Thumbnail> items(12);
  for (int i = 0; i < 12; ++i) items[static_cast<size_t>(i)].name.Format(L"m%.2d.jpg", i);
  panel.grid.LayOutSlots(8, 0, 0);
  panel.grid.Fill(L"F", items, prefix, true);
}

TEST(TipKeys, EachPanelBuildsItsOwnKey) {
  TabHost host;
  OwnProgramContext own;
  CChildDlgYanXian liner{own.context};
  CChildDlgJieMao lashes{own.context};
  CChildDlgStyle style{own.context};
  FillTwelve(liner, L"0601");
  FillTwelve(lashes, L"0701");
  FillTwelve(style, L"0401");
  for (CFeaturePanel* p : {static_cast<CFeaturePanel*>(&liner), static_cast<CFeaturePanel*>(&lashes),
                           static_cast<CFeaturePanel*>(&style)})
    p->host = &host;
  const struct {
    CFeaturePanel* panel;
    int feature, mode, k;
    const wchar_t* key;
  } cases[] = {
      {&liner, 5, 0, 0, L"KYPopOutTipWndYanXian12"},  // reversed after numbering: the first shown is the last number
      {&liner, 5, 0, 11, L"KYPopOutTipWndYanXian01"},
      {&lashes, 6, 0, 2, L"KYPopOutTipWndJieMao10"},
      {&style, 2, 0, 10, L"KYPopOutTipWndFenDiFenDiYe11"},  // slot 2 of the second page: list position + 1
      {&style, 2, 1, 0, L"KYPopOutTipWndFenDiFenBing01"},
      {&style, 3, 0, 0, L"KYPopOutTipWndMeiTong12"},  // lenses: the material number's last two digits
      {&style, 8, 0, 0, L""},                         // on no other tab
      {&liner, 5, 0, 12, L""},                        // no such item
  };
  for (const auto& c : cases) {
    host.feature = c.feature;
    host.mode = c.mode;
    EXPECT_EQ(c.panel->TipKeyFor(c.k), CString(c.key)) << c.feature << " " << c.k;
  }
}

}  // namespace
