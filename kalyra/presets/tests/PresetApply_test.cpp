#include "kalyra/presets/PresetApply.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kalyra/presets/tests/PresetFixture.h"

namespace {

// A component's strength and first colour.
struct Look {
  int strength = 60, red = 10, green = 20, blue = 30, colorCount = 1;
};

Keys Component(int kind, const std::wstring& number, const Look& look = {}) {
  return {{L"CZSTYLE", std::to_wstring(kind)},       {L"CZNUM", number},
          {L"colorA", std::to_wstring(look.strength)}, {L"color0_0", std::to_wstring(look.red)},
          {L"color1_0", std::to_wstring(look.green)},  {L"color2_0", std::to_wstring(look.blue)},
          {L"color_num", std::to_wstring(look.colorCount)}};
}

// The view's slots as the panel hands them over.
struct Slots {
  MakeupLayer eyeShadow[2], eyeliner[2], eyelash[2], lens[2], blush[2], lipColor, lipRing, lipLiner, brow[2], liquid,
      powder[8], mirror[8], mask[2];
  POINT origin{-1, -1};
  PresetApplyLayers Layers() {
    PresetApplyLayers l;
    for (int s = 0; s < 2; ++s) {
      l.eyeShadow[s] = &eyeShadow[s], l.eyeliner[s] = &eyeliner[s], l.eyelash[s] = &eyelash[s];
      l.lens[s] = &lens[s], l.blush[s] = &blush[s], l.brow[s] = &brow[s], l.eyeShadowMask[s] = &mask[s];
    }
    l.lipColor = &lipColor, l.lipRing = &lipRing, l.lipLiner = &lipLiner, l.liquid = &liquid;
    for (int a = 0; a < 8; ++a) l.powder[a] = &powder[a], l.powderMirror[a] = &mirror[a];
    l.foundationOrigin = &origin;
    return l;
  }
};

struct BrowCall {
  int number;
  std::wstring text, templ;
  int byNumber;
};

class FakeLink : public PresetApplyLink {
 public:
  void ClearHistory() override { records.clear(); }
  void AddHistoryRecord(MakeupLayer* layer) override {
    // The list shows only layers that hold an image, as the real one does.
    if (layer && layer->image) records.push_back(layer);
  }
  void ApplyEyebrowTemplate(int number, const CString& text, const CString& templ, int byNumber) override {
    brows.push_back({number, text.GetString(), templ.GetString(), byNumber});
  }
  void LoadLensTemplate(const CString& path) override { lensPath = path.GetString(); }
  void BlendPupilLayers() override { ++blends; }
  void SetLipMode(int mode) override { lipMode = mode; }
  COLORREF RecentColor(int) const override { return 0x0000FF; }
  std::vector<MakeupLayer*> records;
  std::vector<BrowCall> brows;
  std::wstring lensPath;
  int blends = 0, lipMode = -1;
};

class PresetApplying : public PresetFixture {
 protected:
  // Every store record of preset `index` holds a small image, the liquid one at (40, 50).
  void FillStore(int index) {
    PresetRecords r;
    auto give = [](MakeupLayer& l, const wchar_t* name) {
      l.image.reset(SolidBitmap(4, 4, 1, 2, 3, 200).release());
      l.sourceImage.reset(SolidBitmap(4, 4, 1, 2, 3, 200).release());
      l.name = name;
      l.colors[0] = 0x111111;
    };
    for (int s = 0; s < kPresetSlotCount; ++s)
      give(r.single[s], s == static_cast<int>(PresetSlot::EyeShadowLeft) ? L"eye shadow left" : L"");
    r[PresetSlot::LiquidFoundation].rect = RECT{40, 50, 44, 54};
    for (int a = 0; a < 8; ++a) {
      give(r.powder[a], L"");
      // Only areas 2 to 5 draw around the other eye.
      if (a >= 2 && a <= 5) give(r.powderSecond[a], L"");
    }
    store.Store(index, std::move(r));
  }
  void Apply(int index) {
    PresetApplyLayers layers = slots.Layers();
    link.ClearHistory();
    ResetPresetLayers(layers);
    const int total = PresetComponentCount(PresetFilePath(index));
    ApplyPresetComponents(index, total, store, layers, inputs.face.cp, {link, text, [&] { ++recomposed; }});
  }
  std::vector<MakeupLayer*> Expect(std::initializer_list<MakeupLayer*> l) { return l; }

  PresetLayerStore store;
  Slots slots;
  FakeLink link;
  int recomposed = 0;
  PresetText text = [](const wchar_t* key) {
    return std::wstring(key) == L"KYDlgFullMakeupTip31" ? CString(L"-%d号") : CString(key);
  };
};

TEST_F(PresetApplying, RecordsFollowTheFileLeftBeforeRightAndAreaBeforeMirror) {
  Slots& s = slots;
  const struct {
    const char* what;
    std::vector<Keys> components;
    std::vector<MakeupLayer*> records;
  } cases[] = {
      {"eye shadow", {Component(0, L"a.png")}, {&s.eyeShadow[0], &s.eyeShadow[1]}},
      {"eye shadow, lips, blush",
       {Component(0, L"a.png"), Component(4, L"2"), Component(7, L"1")},
       {&s.eyeShadow[0], &s.eyeShadow[1], &s.lipColor, &s.blush[0], &s.blush[1]}},
      {"eyeliner, lashes, lenses",
       {Component(1, L"x"), Component(2, L"y"), Component(6, L"z")},
       {&s.eyeliner[0], &s.eyeliner[1], &s.eyelash[0], &s.eyelash[1], &s.lens[0], &s.lens[1]}},
      {"two eye shadows", {Component(0, L"a.png"), Component(0, L"b.png")}, {&s.eyeShadow[0], &s.eyeShadow[1]}},
      {"powder code 0: areas 1 to 6",
       {Component(8, L"0")},
       {&s.powder[1], &s.powder[2], &s.mirror[2], &s.powder[3], &s.mirror[3], &s.powder[4], &s.mirror[4],
        &s.powder[5], &s.mirror[5], &s.powder[6]}},
      {"powder code 7", {Component(8, L"7")}, {&s.powder[7]}},
      {"powder code 3", {Component(8, L"3")}, {&s.powder[3], &s.mirror[3]}},
      {"powder codes 2 and 5", {Component(8, L"2"), Component(8, L"5")},
       {&s.powder[2], &s.mirror[2], &s.powder[5], &s.mirror[5]}},
      {"powder code 8 has no area", {Component(8, L"8")}, {}},
      {"liquid", {Component(8, L"-2")}, {&s.liquid}},
      {"kind 9 and a negative kind", {Component(9, L"0"), Component(-1, L"0")}, {}},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WritePreset(index, c.components);
    FillStore(index);
    Apply(index);
    EXPECT_EQ(link.records, c.records);
    ++index;
  }
}

// A user preset made from a recoloured eye shadow keeps its recolour flag and part count on the
// layers a project is written from.
TEST_F(PresetApplying, EyeShadowCarriesTheRecolourFlagAndPartCount) {
  const struct {
    int recolor, colorCount, partCount;
  } cases[] = {{1, 2, 2}, {1, 1, 1}, {0, 2, 2}, {1, 5, 3}, {3, 0, 0}};
  int index = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(index);
    Keys shadow = Component(0, L"a.png", {70, 200, 100, 50, c.colorCount});
    shadow[L"Bcolor_change"] = std::to_wstring(c.recolor);
    WritePreset(index, {shadow});
    FillStore(index);
    Apply(index);
    EXPECT_EQ(slots.eyeShadow[0].colorChanged, c.recolor != 0);
    EXPECT_EQ(slots.eyeShadow[1].colorChanged, c.recolor != 0);
    EXPECT_EQ(slots.eyeShadow[0].partCount, c.partCount);
    ++index;
  }
}

TEST_F(PresetApplying, LayersTakeTheStoreAndTheFilesColoursStrengthsAndNames) {
  Keys shadow = Component(0, L"a.png", {70, 200, 100, 50, 5});
  shadow[L"color0_1"] = L"1", shadow[L"color0_2"] = L"2";
  Keys lens = Component(6, L"07");
  lens[L"CZNAME"] = L"lens7.png";
  WritePreset(3, {shadow, Component(1, L"liner"), Component(4, L"2", {40, 9, 8, 7}), Component(5, L"3", {55, 1, 2, 3}),
                  Component(7, L"4", {35, 5, 6, 7, 3}), Component(8, L"-9", {25, 90, 80, 70}), lens});
  FillStore(3);
  Apply(3);

  // Eye shadow: the store's image and name; colours 0 to 2 and the strength of the file on the
  // left only; both regions are the eyes' curves.
  const MakeupLayer(&es)[2] = slots.eyeShadow;
  ASSERT_NE(es[0].image, nullptr);
  EXPECT_EQ(es[0].name, CString(L"eye shadow left"));
  EXPECT_EQ(es[0].colors[0], 0x3264C8u);
  EXPECT_EQ(es[0].colors[1], 1u);
  EXPECT_EQ(es[0].colors[2], 2u);
  EXPECT_EQ(es[0].strength, 70);
  EXPECT_EQ(es[1].colors[0], 0x111111u);
  EXPECT_EQ(es[1].strength, 100);
  // What a project written from this look reads: no recolour asked, three parts of colour.
  EXPECT_EQ(es[0].colorChanged, 0);
  EXPECT_EQ(es[1].colorChanged, 0);
  EXPECT_EQ(es[0].partCount, 3);
  for (int side = 0; side < 2; ++side) {
    ASSERT_NE(es[side].region, nullptr);
    long x = 0, y = 0;
    for (int i = 0; i < 8; ++i) x += inputs.face.cp[9 + 8 * side + i].x, y += inputs.face.cp[9 + 8 * side + i].y;
    EXPECT_TRUE(es[side].region->IsVisible(static_cast<INT>(x / 8), static_cast<INT>(y / 8)));
    EXPECT_FALSE(es[side].region->IsVisible(static_cast<INT>(inputs.face.cp[48].x), static_cast<INT>(inputs.face.cp[48].y)));
  }
  // Eyeliner: the colour bar's recent colour on both, then the file's colour on the left.
  EXPECT_EQ(slots.eyeliner[0].colors[0], 0x1E140Au);
  EXPECT_EQ(slots.eyeliner[1].colors[0], 0x0000FFu);
  EXPECT_EQ(slots.eyeliner[0].strength, 60);
  // Lip colour then liner: the liner's mode, and its colour and strength on both layers.
  EXPECT_EQ(link.lipMode, 1);
  EXPECT_EQ(slots.lipColor.name, CString(L"KYDlgFullMakeupTip06-2号"));
  EXPECT_EQ(slots.lipLiner.name, CString(L"KYDlgFullMakeupTip07-3号"));
  for (const MakeupLayer* l : {&slots.lipColor, &slots.lipLiner}) {
    EXPECT_EQ(l->colors[0], 0x030201u);
    EXPECT_EQ(l->strength, 55);
  }
  // Blush with three colours: no colour set, the strength on both, named by the number text.
  EXPECT_EQ(slots.blush[0].colors[0], 0x111111u);
  EXPECT_EQ(slots.blush[1].strength, 35);
  EXPECT_EQ(slots.blush[1].name, CString(L"KYDlgFullMakeupTip11-4号"));
  // Liquid below -4: the last type's name, the preset's own origin from its stored record.
  EXPECT_EQ(slots.liquid.name, CString(L"KYDlgFullMakeupTip241"));
  // The copy brings the record's colour, which the renderer took from the same component.
  EXPECT_EQ(slots.liquid.colors[0], 0x111111u);
  EXPECT_EQ(slots.liquid.strength, 25);
  EXPECT_EQ(slots.origin.x, 40);
  EXPECT_EQ(slots.origin.y, 50);
  EXPECT_EQ(recomposed, 1);
  // Lenses: the template from the pupil folder, named by the CZNUM text, re-blended.
  EXPECT_NE(link.lensPath.find(L"Shangzhuang\\Tongkong\\lens7.png"), std::wstring::npos);
  EXPECT_EQ(slots.lens[0].name, CString(L"KYDlgFullMakeupTip0807"));
  EXPECT_EQ(slots.lens[1].visible, 1);
  EXPECT_EQ(link.blends, 1);
}

TEST_F(PresetApplying, BrowsGoToTheEyebrowControllerByNumberOrByText) {
  Keys byNumber = Component(3, L"7", {45, 30, 20, 10}), byText = Component(3, L"meibi012", {50});
  byNumber[L"CZNAME"] = byText[L"CZNAME"] = L"mb01.jpg";
  WritePreset(4, {byNumber, byText});
  FillStore(4);
  Apply(4);
  ASSERT_EQ(link.brows.size(), 2u);
  EXPECT_EQ(link.brows[0].number, 7);
  EXPECT_EQ(link.brows[0].text, L"");
  EXPECT_EQ(link.brows[0].byNumber, 1);
  EXPECT_EQ(link.brows[0].templ, L"mb01.jpg");
  EXPECT_EQ(link.brows[1].number, 0);
  EXPECT_EQ(link.brows[1].text, L"meibi012");
  EXPECT_EQ(link.brows[1].byNumber, 0);
  // The left brow takes the last brow component's colour and strength before the controller runs.
  EXPECT_EQ(slots.brow[0].strength, 50);
  EXPECT_TRUE(link.records.empty());
}

TEST_F(PresetApplying, EarlierMakeupIsResetAndAPresetNotInTheStoreAddsNothing) {
  slots.mask[1].image.reset(SolidBitmap(2, 2, 0, 0, 0, 255).release());
  slots.powder[0].image.reset(SolidBitmap(2, 2, 0, 0, 0, 255).release());
  WritePreset(5, {Component(0, L"a.png"), Component(8, L"0")});
  Apply(5);  // nothing of preset 5 was rendered
  EXPECT_EQ(slots.mask[1].image, nullptr);
  EXPECT_EQ(slots.powder[0].image, nullptr);
  EXPECT_EQ(slots.eyeShadow[0].image, nullptr);
  EXPECT_TRUE(link.records.empty());
}

TEST(PresetNumberText, OnlyTheNumberConversionIsFilledIn) {
  EXPECT_EQ(FormatPresetNumber(CString(L"第%d号"), 12), CString(L"第12号"));
  EXPECT_EQ(FormatPresetNumber(CString(L"%s%d%%"), -3), CString(L"%s-3%"));
  EXPECT_EQ(FormatPresetNumber(CString(L""), 4), CString(L""));
}

}  // namespace
