// The project text for the cases that decide what a reader gets back: no makeup, a two-sided
// pair, left-out and unpaired records, two-colour blush and the point sections.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kalyra/app/MakeupProjectWriter.h"
#include "kalyra/document/ViewSlots.h"

namespace {

// The texts the left bar builds its record names from (the Simplified section).
CString Text(const char* key) {
  static const std::map<std::string, std::wstring> texts = {
      {"KYBarLeftSaveBtnTip01", L"眼影"},   {"KYBarLeftSaveBtnTip02", L"眼线"},   {"KYBarLeftSaveBtnTip03", L"睫毛"},
      {"KYBarLeftSaveBtnTip04", L"眉毛"},   {"KYBarLeftSaveBtnTip05", L"唇彩"},   {"KYBarLeftSaveBtnTip06", L"唇线"},
      {"KYBarLeftSaveBtnTip07", L"美瞳"},   {"KYBarLeftSaveBtnTip08", L"腮红"},   {"KYBarLeftSaveBtnTip09", L"粉"},
      {"KYBarLeftSaveBtnTip100", L"水润"},  {"KYBarLeftSaveBtnTip10", L"自然"},   {"KYBarLeftSaveBtnTip11", L"素颜"},
      {"KYBarLeftSaveBtnTip12", L"轻薄"},   {"KYBarLeftSaveBtnTip13", L"全脸"},   {"KYBarLeftSaveBtnTip14", L"额头"},
      {"KYBarLeftSaveBtnTip15", L"内眼角"}, {"KYBarLeftSaveBtnTip16", L"外眼角"}, {"KYBarLeftSaveBtnTip17", L"眼下"},
      {"KYBarLeftSaveBtnTip18", L"脸颊"},   {"KYBarLeftSaveBtnTip19", L"鼻梁"},   {"KYBarLeftSaveBtnTip20", L"各部位"},
      {"KYBarLeftSaveBtnTip21", L"板"}};
  // An unknown key yields an empty text instead of failing, so a key missing from the table shows
  // up only as a wrong section in the output.
  const auto it = texts.find(key);
  return it == texts.end() ? CString() : CString(it->second.c_str());
}

// One writer input together with everything it points to. The input holds raw pointers into slots
// and owned, so a Project has to stay where it was built and outlive each call that reads its
// input.
struct Project {
  ViewSlots slots;
  // Each layer has its own heap allocation, so the pointers in input.records and the references
  // Add returned stay valid when this vector grows.
  std::vector<std::unique_ptr<MakeupLayer>> owned;
  MakeupProjectInput input;

  Project() {
    input.imagePath = L"\\opt\\kalyra\\tmpProFile\\tmp3.jpg";
    input.slots = &slots;
    // Every point its own coordinates, so a point taken from the wrong set index shows.
    for (int i = 0; i < kLandmarkCount; ++i) input.landmarks[i] = POINT{1000 + i, 2000 + i};
    // The base differs from the landmarks' 1000 and 2000, so a value also tells which of the two
    // sets it came from: 3025 is control point 25, 1036 is landmark 36.
    for (int i = 0; i < kControlPointCount; ++i) input.controlPoints[i] = POINT{3000 + i, 4000 + i};
  }
  // Appends a record; the order of the calls is the order in which the writer meets the records.
  // The returned layer lets a test set further fields, such as styleIndex.
  MakeupLayer& Add(const wchar_t* name, const wchar_t* material = L"", int strength = 100, int colorChanged = 0) {
    owned.push_back(std::make_unique<MakeupLayer>());
    MakeupLayer& l = *owned.back();
    l.name = name;
    l.materialName = material;
    l.strength = strength;
    l.colorChanged = colorChanged;
    input.records.push_back(&l);
    return l;
  }
  // The member hides the key lookup of the same name, hence the :: in front of the callback.
  std::wstring Text() const { return MakeupProjectText(input, &::Text); }
  // The component sections: from "[TotalNum]" up to the first point section.
  std::wstring Components() const {
    const std::wstring t = Text();
    const size_t from = t.find(L"[TotalNum]"), to = t.find(L"[RecoPoints_Face]");
    // A missing marker gives an empty text, so the comparison in the test fails; passing npos on
    // to substr would throw.
    return from == std::wstring::npos || to == std::wstring::npos ? L"" : t.substr(from, to - from);
  }
};

// The last line gets its CR LF too, as the comparisons run right up to the header of the following
// section.
std::wstring Lines(std::initializer_list<const wchar_t*> lines) {
  std::wstring s;
  for (const wchar_t* l : lines) s += std::wstring(l) + L"\r\n";
  return s;
}

TEST(MakeupProjectText, NoMakeupHoldsThePhotoTheNameNoComponentAndBothPointSets) {
  Project p;
  p.input.presetName = L"晚宴妆";
  const std::wstring t = p.Text();
  // Comparing the whole head, not single keys, also catches an extra line before the points.
  EXPECT_EQ(t.substr(0, t.find(L"[RecoPoints_Face]")),
            Lines({L"[ImagePath]", L"imagepath=\\opt\\kalyra\\tmpProFile\\tmp3.jpg", L"[Name]", L"CZNAME=晚宴妆",
                   L"[TotalNum]", L"totalnum=0"}));
  EXPECT_EQ(t.find(L"[CZ_"), std::wstring::npos);
  // The fourteen point sections in file order, each with the set indices of its group.
  const struct {
    const wchar_t* section;
    int points;
    // Coordinates of the group's first point, which encode its index in the set. File order is not
    // index order: the left eyebrow is written first but starts at landmark 36, the right one at
    // 28.
    int firstX, firstY;
  } sections[] = {{L"RecoPoints_Face", 28, 1000, 2000},          {L"RecoPoints_Lefteyebrow", 8, 1036, 2036},
                  {L"RecoPoints_Righteyebrow", 8, 1028, 2028},   {L"RecoPoints_Lefteye", 8, 1044, 2044},
                  {L"RecoPoints_Righteye", 8, 1052, 2052},       {L"RecoPoints_Nose", 13, 1060, 2060},
                  {L"RecoPoints_Mouth", 12, 1073, 2073},         {L"RecoPoints_Face_Real", 9, 3000, 4000},
                  {L"RecoPoints_Lefteyebrow_Real", 8, 3025, 4025}, {L"RecoPoints_Righteyebrow_Real", 8, 3033, 4033},
                  {L"RecoPoints_Lefteye_Real", 8, 3009, 4009},   {L"RecoPoints_Righteye_Real", 8, 3017, 4017},
                  {L"RecoPoints_Nose_Real", 7, 3041, 4041},      {L"RecoPoints_Mouth_Real", 8, 3048, 4048}};
  size_t at = t.find(L"[RecoPoints_Face]");
  for (const auto& s : sections) {
    const std::wstring header = L"[" + std::wstring(s.section) + L"]\r\n";
    const size_t found = t.find(header, at);
    // The header must start exactly where the previous body ended, so a gap, an extra key or a
    // swapped section fails here. It is an ASSERT because the later offsets build on this one.
    ASSERT_EQ(found, at) << s.section << " is not the next section";
    std::wstring body;
    for (int m = 0; m < s.points; ++m) {
      // Keys restart at 0 in each section while the coordinates run on through the set: the left
      // eyebrow opens with X_0=1036.
      body += L"X_" + std::to_wstring(m) + L"=" + std::to_wstring(s.firstX + m) + L"\r\n";
      body += L"Y_" + std::to_wstring(m) + L"=" + std::to_wstring(s.firstY + m) + L"\r\n";
    }
    EXPECT_EQ(t.substr(found + header.size(), body.size()), body) << s.section;
    at = found + header.size() + body.size();
  }
  // Nothing may follow the last point section.
  EXPECT_EQ(at, t.size());
}

// The merged section mixes its sources: number, material name and colour-change flag agree with
// the right record, while the strength of 80 and the colours come from the left side.
TEST(MakeupProjectText, AnEyeShadowPairIsOneSectionNamedByTheRightRecordWithTheLeftStrength) {
  Project p;
  p.Add(L"左眼眼影--050103", L"dan-03-1.png", 80, 0);
  p.Add(L"右眼眼影--050103", L"dan-03-1-r.png", 60, 1);
  p.slots.eyeShadowLayer[0].partCount = 2;
  // A COLORREF keeps red in its low byte, so 0x112233 is written as 51, 34, 17. In the keys the
  // first digit is the channel and the second the colour: color0_1 is the red of the second
  // colour.
  p.slots.eyeShadowLayer[0].colors[0] = 0x112233;
  p.slots.eyeShadowLayer[0].colors[1] = 0x445566;
  p.slots.eyeShadowLayer[1].colors[0] = 0xFFFFFF;  // the right slot's colours are not the file's
  EXPECT_EQ(p.Components(), Lines({L"[TotalNum]", L"totalnum=1", L"[CZ_0]", L"CZSTYLE=0", L"CZNUM=050103",
                                   L"CZNAME=dan-03-1-r.png", L"Bcolor_change=1", L"color_num=2", L"color0_0=51",
                                   L"color1_0=34", L"color2_0=17", L"color0_1=102", L"color1_1=85", L"color2_1=68",
                                   L"colorA=80"}));
}

TEST(MakeupProjectText, ALeftOutFoundationTakesNoNumberAndLipsShareTheLipColour) {
  Project p;
  // This record is neither counted nor numbered: three records give totalnum=2, and the lip colour
  // after it becomes CZ_0.
  p.Add(L"定妆粉各部位", L"", 100);
  p.Add(L"唇部唇彩--模板3", L"", 70);
  p.Add(L"唇部唇线--模板1", L"", 40);
  p.slots.lipLayer.colors[0] = RGB(200, 30, 60);
  p.slots.lipLinerLayer.colors[0] = RGB(1, 2, 3);  // the liner is drawn in the lip colour
  EXPECT_EQ(p.Components(),
            Lines({L"[TotalNum]", L"totalnum=2", L"[CZ_0]", L"CZSTYLE=4", L"CZNUM=3", L"color0_0=200", L"color1_0=30",
                   L"color2_0=60", L"colorA=70", L"[CZ_1]", L"CZSTYLE=5", L"CZNUM=1", L"color0_0=200", L"color1_0=30",
                   L"color2_0=60", L"colorA=40"}));
}

// Lips a preset drew say so, each section for its own layer; other sections never do.
TEST(MakeupProjectText, LipsAPresetDrewSaySoInAKeyOfTheirOwn) {
  // All four combinations run, so a flag that leaked into the other lip section would show.
  for (const bool colour : {false, true})
    for (const bool liner : {false, true}) {
      Project p;
      p.Add(L"唇部唇彩--模板2", L"", 90);
      p.Add(L"唇部唇线--模板1", L"", 70);
      p.Add(L"左脸腮红--模板1", L"", 50);
      p.input.presetLips[0] = colour;
      p.input.presetLips[1] = liner;
      const std::wstring t = p.Components();
      const size_t liners = t.find(L"[CZ_1]"), blush = t.find(L"[CZ_2]");
      // Stops here if the third section is missing, since the substr calls below need its offset.
      ASSERT_NE(blush, std::wstring::npos) << t;
      // Comparing the search result with the flag tests absence as well as presence. The strengths
      // 90 and 70 tie each match to its own record, and the key must directly follow colorA.
      EXPECT_EQ(t.substr(0, liners).find(L"colorA=90\r\nCZPRESET=1\r\n") != std::wstring::npos, colour) << t;
      EXPECT_EQ(t.substr(liners, blush - liners).find(L"colorA=70\r\nCZPRESET=1\r\n") != std::wstring::npos, liner)
          << t;
      EXPECT_EQ(t.substr(blush).find(L"CZPRESET"), std::wstring::npos) << t;
    }
}

TEST(MakeupProjectText, LipSectionsKeepTheTemplateOfTheirOwnLayer) {
  // Every lip record is named after the lip template applied last: here the liner's 1.
  Project p;
  // The recorded template wins over the name: the name ends in 1, yet the section gets CZNUM=3.
  p.Add(L"唇部唇彩--模板1", L"", 70).styleIndex = 3;
  p.Add(L"唇部唇线--模板1", L"", 40).styleIndex = 1;
  p.Add(L"唇部唇彩--模板5", L"", 60);  // no template recorded: the name's number
  const std::wstring t = p.Components();
  EXPECT_NE(t.find(L"[CZ_0]\r\nCZSTYLE=4\r\nCZNUM=3\r\n"), std::wstring::npos) << t;
  EXPECT_NE(t.find(L"[CZ_1]\r\nCZSTYLE=5\r\nCZNUM=1\r\n"), std::wstring::npos) << t;
  // The second lip colour record keeps a section of its own; it is not merged with the first.
  EXPECT_NE(t.find(L"[CZ_2]\r\nCZSTYLE=4\r\nCZNUM=5\r\n"), std::wstring::npos) << t;
}

TEST(MakeupProjectText, TwoColourBlushWritesBothColoursOfTheLeftCheek) {
  Project p;
  p.Add(L"左脸腮红--模板7", L"", 90);
  p.Add(L"右脸腮红--模板7", L"", 50);
  // The fill mode decides how many blush colours are written; the layer's partCount is not set
  // here.
  p.input.blushFillMode = BlushFill::Gradient;
  p.slots.blushLayer[0].colors[0] = RGB(250, 120, 130);
  p.slots.blushLayer[0].colors[1] = RGB(240, 180, 170);
  EXPECT_EQ(p.Components(), Lines({L"[TotalNum]", L"totalnum=1", L"[CZ_0]", L"CZSTYLE=7", L"CZNUM=7", L"color_num=2",
                                   L"color0_0=250", L"color1_0=120", L"color2_0=130", L"color0_1=240",
                                   L"color1_1=180", L"color2_1=170", L"colorA=90"}));
  p.input.blushFillMode = BlushFill::Single;
  // The strength must come straight after the first colour, which proves that the second one,
  // still set in the slot, is left out.
  EXPECT_NE(p.Components().find(L"color_num=1\r\ncolor0_0=250\r\ncolor1_0=120\r\ncolor2_0=130\r\ncolorA=90"),
            std::wstring::npos);
}

TEST(MakeupProjectText, RecordsPairOnlyWithTheSameFeatureOnTheOtherSide) {
  Project p;
  p.Add(L"右眼眼线--060102", L"yx-r.png", 70, 1);  // its left partner was deleted from the list
  p.Add(L"唇部唇彩--模板2", L"", 55);
  // Such a record still takes a number: style -1, the name without its first character as CZNUM,
  // and no colour or strength lines.
  p.Add(L"XY未知的记录", L"", 30);  // no known kind
  // These two do pair. The section takes the left record's strength of 45 and the colour of
  // powderLayer[3], not that of powderLayer2[3].
  p.Add(L"定妆粉眼下左", L"", 45);
  p.Add(L"定妆粉眼下右", L"", 35);
  // Shares style 8 with the powder, but its number is negative and it carries no CZPOWDER line.
  p.Add(L"粉底液素颜", L"", 65);
  // The unpaired right record is still written with the left slot's colour, though with its own
  // strength of 70.
  p.slots.eyelinerLayer[0].colors[0] = RGB(10, 20, 30);
  p.slots.lipLayer.colors[0] = RGB(200, 30, 60);
  p.slots.powderLayer[3].colors[0] = RGB(230, 210, 200);
  p.slots.powderLayer2[3].colors[0] = RGB(1, 1, 1);
  p.slots.foundationLayer.colors[0] = RGB(220, 190, 170);
  // Six records give five sections, because only the powder pair merges.
  EXPECT_EQ(p.Components(),
            Lines({L"[TotalNum]", L"totalnum=5",
                   L"[CZ_0]", L"CZSTYLE=1", L"CZNUM=060102", L"CZNAME=yx-r.png", L"Bcolor_change=1", L"color0_0=10",
                   L"color1_0=20", L"color2_0=30", L"colorA=70",
                   L"[CZ_1]", L"CZSTYLE=4", L"CZNUM=2", L"color0_0=200", L"color1_0=30", L"color2_0=60", L"colorA=55",
                   L"[CZ_2]", L"CZSTYLE=-1", L"CZNUM=Y未知的记录",
                   L"[CZ_3]", L"CZSTYLE=8", L"CZNUM=3", L"color0_0=230", L"color1_0=210", L"color2_0=200",
                   L"colorA=45", L"CZPOWDER=3",  // the powder's area for a reader that brings powder back
                   L"[CZ_4]", L"CZSTYLE=8", L"CZNUM=-2", L"color0_0=220", L"color1_0=190", L"color2_0=170",
                   L"colorA=65"}));
  // The separate count has to agree with the totalnum in the text.
  EXPECT_EQ(CountProjectComponents(p.input, &Text), 5);
}

TEST(MakeupProjectText, ValuesStayOnOneLine) {
  Project p;
  // Written as it stands, this name would add a second [TotalNum] section to the file.
  p.input.presetName = L"晚宴\r\n[TotalNum]\r\ntotalnum=9";
  const std::wstring t = p.Text();
  // CR and LF each become one space, so every line break leaves two.
  EXPECT_NE(t.find(L"CZNAME=晚宴  [TotalNum]  totalnum=9\r\n"), std::wstring::npos);
  // The project has no records and its real line reads totalnum=0, so a match could only come from
  // the name.
  EXPECT_EQ(t.find(L"\r\ntotalnum=9"), std::wstring::npos);
}

}  // namespace
