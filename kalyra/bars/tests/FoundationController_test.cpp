// The foundation controller on a fresh photo: which records each powder area and liquid template
// adds, in which order, under which names and strengths, and what numbers it refuses.
#include <gtest/gtest.h>

#include <algorithm>

#include "kalyra/bars/LeftBarProjectReplay.h"
#include "kalyra/bars/tests/ControllerFixture.h"

namespace {

class FoundationController : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    bar.currentFeature = kTabFoundation;
  }
  void Powder(int n) {
    bar.foundation.foundationMode = FoundationMode::Powder;
    bar.foundation.ApplyFoundationTemplate(n);
  }
  void Liquid(int n) {
    bar.foundation.foundationMode = FoundationMode::Liquid;
    bar.foundation.ApplyFoundationTemplate(n);
  }
  // The names of area a's slots as the table of areas gives them.
  CString FirstName(int a) const {
    static const char* const keys[8] = {"KYBarLeftTip15", "KYBarLeftTip14", "KYBarLeftTip13", "KYBarLeftTip12",
                                        "KYBarLeftTip11", "KYBarLeftTip10", "KYBarLeftTip09", "KYBarLeftTip08"};
    return Text(keys[a]) + (a >= 2 && a <= 5 ? Text("KYBarLeftTip16") : CString());
  }
  CString SecondName(int a) const {
    static const char* const keys[8] = {"KYBarLeftTip15", "KYBarLeftTip14", "KYBarLeftTip13", "KYBarLeftTip12",
                                        "KYBarLeftTip11", "KYBarLeftTip10", "KYBarLeftTip09", "KYBarLeftTip08"};
    return Text(keys[a]) + Text("KYBarLeftTip17");
  }
  // The alphas of an area's two images, and the same area coloured again at its slots' strengths:
  // what it is and what its strengths say it is.
  std::vector<int> Drawn(int area) {
    std::vector<int> out;
    for (const MakeupLayer* l : {&view.powderLayer[area], &view.powderLayer2[area]})
      if (l->image) {
        const std::vector<int> a = Alphas(l->image.get());
        out.insert(out.end(), a.begin(), a.end());
      }
    return out;
  }
  std::vector<int> AsItsStrengthSays(int area) {
    bar.foundation.ColorPowderArea(area);
    return Drawn(area);
  }
  // Row of a slot in the history list, -1 when it has none.
  int RowOf(const MakeupLayer& layer) const {
    const auto& v = records.history.visibleRecords;
    const auto it = std::find(v.begin(), v.end(), &layer);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
  }
};

// A powder slot keeps no source image: its strength is the alpha its area is coloured with, so
// the row's value, the history slider and a second press of the area all draw what they say.
TEST_F(FoundationController, APowderIsDrawnAtTheStrengthItsRowShows) {
  Powder(3);
  EXPECT_EQ(view.powderLayer[3].strength, 70);
  EXPECT_EQ(view.powderLayer2[3].strength, 70);
  const std::vector<int> at70 = Drawn(3);
  ASSERT_FALSE(at70.empty());
  EXPECT_EQ(at70, AsItsStrengthSays(3)) << "drawn as its row says";
  // The history slider on the area's row: both slots of the area, coloured again.
  const int row = RowOf(view.powderLayer[3]);
  ASSERT_GE(row, 0);
  records.history.selectedRecord = row;
  records.ApplyStrength(30);
  EXPECT_EQ(view.powderLayer[3].strength, 30);
  EXPECT_EQ(view.powderLayer2[3].strength, 30);
  const std::vector<int> at30 = Drawn(3);
  EXPECT_NE(at30, at70);
  EXPECT_EQ(at30, AsItsStrengthSays(3));
  // The same area again is listed and drawn at 70 again, no lighter than the first time.
  Powder(3);
  EXPECT_EQ(Drawn(3), at70);
  // All areas at once: each one drawn at its row's 70.
  Powder(0);
  for (int a = 1; a <= 6; ++a) {
    EXPECT_EQ(view.powderLayer[a].strength, 70) << a;
    const std::vector<int> drawn = Drawn(a);
    EXPECT_EQ(drawn, AsItsStrengthSays(a)) << a;
  }
}

// A project's powder is replayed on its own area, in the colour and strength it was saved with,
// and leaves the liquid foundation alone, also when its colour is the liquid one's.
TEST_F(FoundationController, AProjectsPowderComesBackOnItsAreaWithItsColourAndStrength) {
  LeftBarProjectReplay replay{bar, colorBar};
  replay.SetFoundationMode(1);
  replay.ApplyFoundationTemplate(3);
  StoredLook look;
  look.colorCount = 1;
  look.colors[0] = view.foundationLayer.colors[0];
  ASSERT_NE(look.colors[0], view.powderLayer[3].colors[0]);
  look.strength = 40;
  look.powderArea = 3;
  replay.RestoreStoredLook(8, look);
  EXPECT_EQ(view.powderLayer[3].colors[0], look.colors[0]);
  EXPECT_EQ(view.powderLayer[3].strength, 40);
  EXPECT_EQ(view.powderLayer2[3].strength, 40);
  const std::vector<int> drawn = Drawn(3);
  EXPECT_EQ(drawn, AsItsStrengthSays(3)) << "the strength is drawn, not only listed";
  EXPECT_EQ(view.foundationLayer.image, nullptr);
  EXPECT_EQ(Names(), (std::vector<CString>{SecondName(3), FirstName(3)}));
}

TEST_F(FoundationController, AppliedAgainAnAreaAddsNoRecord) {
  Powder(0);
  ASSERT_EQ(records.history.visibleRecords.size(), 10u);
  Powder(0);
  Powder(3);
  EXPECT_EQ(records.history.visibleRecords.size(), 10u);
  ASSERT_GE(records.history.selectedRecord, 0);
  EXPECT_EQ(records.history.visibleRecords[static_cast<size_t>(records.history.selectedRecord)]->name, SecondName(3));
  Powder(7);
  EXPECT_EQ(records.history.visibleRecords.size(), 11u);
}

TEST_F(FoundationController, PowderNumbersBeyondTheAreasAreIgnored) {
  Powder(2);
  const std::vector<CString> before = Names();
  bar.foundation.powderArea = 2;
  for (int n : {8, 9, 40, -1}) {
    Powder(n);
    EXPECT_EQ(Names(), before) << n;
    EXPECT_EQ(bar.foundation.powderArea, 2) << n;
  }
}

TEST_F(FoundationController, LiquidTemplatesNameOneRecord) {
  const char* const keys[4] = {"KYBarLeftTip18", "KYBarLeftTip19", "KYBarLeftTip20", "KYBarLeftTip21"};
  for (int n = 0; n < 4; ++n) {
    Liquid(n);
    ASSERT_EQ(records.history.visibleRecords.size(), 1u) << n;
    EXPECT_EQ(records.history.visibleRecords[0], &view.foundationLayer);
    EXPECT_EQ(view.foundationLayer.name, Text(keys[n]));
    EXPECT_EQ(view.foundationLayer.strength, 70);
    EXPECT_EQ(bar.foundation.foundationRecordArea, 0);
  }
  // A number beyond the named templates keeps the last name.
  Liquid(6);
  EXPECT_EQ(view.foundationLayer.name, Text(keys[3]));
  EXPECT_EQ(records.history.visibleRecords.size(), 1u);
}

TEST_F(FoundationController, AFirstLiquidRecordBeyondTheNamedTemplatesIsNamed) {
  Liquid(5);
  ASSERT_EQ(records.history.visibleRecords.size(), 1u);
  EXPECT_EQ(view.foundationLayer.name, Text("KYBarLeftTip18"));
}

TEST_F(FoundationController, TheColourBarShowsWhateverTheTab) {
  // The project reader applies its foundation while the full-makeup tab is current.
  bar.currentFeature = kTabFullMakeup;
  bar.foundation.SetFoundationMode(0);
  bar.foundation.ApplyFoundationTemplate(2);
  EXPECT_TRUE(colorBar.visible);
  EXPECT_EQ(bar.foundation.foundationMode, FoundationMode::Liquid);
  bar.foundation.SetFoundationMode(7);
  EXPECT_EQ(bar.foundation.foundationMode, FoundationMode::Liquid);
  bar.foundation.SetFoundationMode(1);
  EXPECT_EQ(bar.foundation.foundationMode, FoundationMode::Powder);
}

}  // namespace
