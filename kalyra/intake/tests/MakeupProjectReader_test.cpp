#include "kalyra/intake/MakeupProjectReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/storage/tests/StoreTestFolder.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/MakeupProjectReplay.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/intake/MakeupProjectFile.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/testing/ImageFiles.h"
#include "platform/core/CodePage.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"
#include "platform/mfc/App.h"

namespace {

// Converts to UTF-8, so Chinese labels can be compared with the plain string literals of the
// expected logs.
std::string Narrow(const CString& s) { return platform::WideToUtf8(s.GetString()); }

// The left bar's side of a replay, as a log of the calls in their order.
class ReplayLog : public MakeupProjectReplay {
 public:
  // Grows across loads, since nothing in the fixture clears it; a test that loads repeatedly
  // clears it between loads.
  std::vector<std::string> calls;
  void Add(const std::string& s) { calls.push_back(s); }
  void SetBlushDefaultAngle(int a) override { Add("angle " + std::to_string(a)); }
  void SelectStartTabs() override { Add("tabs"); }
  void ForgetStoredShapes() override { Add("forget"); }
  // The one override that records nothing: the loader's question about the word leaves no trace in
  // the expected logs. The word is empty unless a test sets it.
  CString DrawnBrowWord() const override { return browWord; }
  CString browWord;
  // The number is logged as text, which is how a lost leading zero would show: 0401 must not come
  // out as 401.
  void ApplyEyeShadowTemplateByName(const CString& p, const CString& n) override { Add("shadow " + Tail(p) + " " + Narrow(n)); }
  void ApplyEyelinerTemplateByName(const CString& p, const CString& n) override { Add("liner " + Tail(p) + " " + Narrow(n)); }
  void ApplyEyelashTemplateByName(const CString& p, const CString& n) override { Add("lash " + Tail(p) + " " + Narrow(n)); }
  void ApplyPupilTemplateByName(const CString& p, const CString& n) override { Add("pupil " + Tail(p) + " " + Narrow(n)); }
  // The quotes keep empty arguments visible, as in "brow 2 '' '' 1" for a drawn brow that has
  // neither label nor file.
  void ApplyEyebrowTemplateByName(int number, const CString& label, const CString& file, int mode) override {
    Add("brow " + std::to_string(number) + " '" + Narrow(label) + "' '" + Narrow(file) + "' " + std::to_string(mode));
  }
  void SelectLipTemplate(int mode, int n) override { Add("select lip " + std::to_string(mode) + " " + std::to_string(n)); }
  void ApplyLipTemplate(int n) override { Add("lip " + std::to_string(n)); }
  void ApplyBlushTemplate(int n) override { Add("blush " + std::to_string(n)); }
  void ApplyFoundationTemplate(int n) override { Add("foundation " + std::to_string(n)); }
  void SetLipMode(int m) override { Add("lip mode " + std::to_string(m)); }
  void SetFoundationMode(int m) override { Add("foundation mode " + std::to_string(m)); }
  void SetUseLayerColours(int on) override { Add("layer colours " + std::to_string(on)); }
  // Colours are logged in hex with red in the lowest byte: 10, 20, 30 gives 1e140a. Hex output is
  // sticky on a stream, so each colour switches back to decimal; otherwise strength 64 would be
  // logged as a40. The powder area appears only when it is not zero, so a stray one would break
  // the expected string of other looks.
  void RestoreStoredLook(int kind, const StoredLook& l) override {
    std::ostringstream s;
    s << "look " << kind << " n" << l.colorCount;
    for (int j = 0; j < l.colorCount; ++j) s << " " << std::hex << l.colors[j] << std::dec;
    s << " a" << l.strength << " r" << l.recolor;
    if (l.powderArea) s << " powder " << l.powderArea;
    Add(s.str());
  }
  // Whether preset lips can be drawn here (the bars can unless they lack a photo or panel).
  bool presetLipsDrawn = true;
  // The attempt is logged before the result is returned, so a refused preset still leaves its line
  // in the log. The first colour is written whatever the colour count says.
  bool ApplyPresetLips(int mode, int n, const StoredLook& l) override {
    std::ostringstream s;
    s << "preset lip " << mode << " " << n << " " << std::hex << l.colors[0] << std::dec << " a" << l.strength;
    Add(s.str());
    return presetLipsDrawn;
  }
  // The material path below the program folder.
  std::string appFolder;
  // Searching backwards from position 0 can only match at the very start, so this is a prefix
  // test. A path that does not begin with the program folder is marked OUTSIDE and fails the
  // comparison instead of passing unnoticed.
  std::string Tail(const CString& path) const {
    const std::string p = Narrow(path);
    return p.rfind(appFolder, 0) == 0 ? p.substr(appFolder.size()) : "OUTSIDE:" + p;
  }
};

// The landmark sections of a project with the set positions each fills, written out here as the
// file format has them.
struct Section {
  const char* name;
  // The section's keys X_0 to X_(count-1) map to positions first to first+count-1 of the set that
  // the flag below chooses.
  int first, count;
  bool control;
};
// The landmark sections together cover positions 0 to 84 and the control point sections 0 to 55,
// without gaps or overlaps. File order is not position order: the left eyebrow comes first in the
// file but takes landmarks 36 to 43, after the right one's 28 to 35.
constexpr Section kSections[] = {
    {"RecoPoints_Face", 0, 28, false},          {"RecoPoints_Lefteyebrow", 36, 8, false},
    {"RecoPoints_Righteyebrow", 28, 8, false},  {"RecoPoints_Lefteye", 44, 8, false},
    {"RecoPoints_Righteye", 52, 8, false},      {"RecoPoints_Nose", 60, 13, false},
    {"RecoPoints_Mouth", 73, 12, false},        {"RecoPoints_Face_Real", 0, 9, true},
    {"RecoPoints_Lefteyebrow_Real", 25, 8, true}, {"RecoPoints_Righteyebrow_Real", 33, 8, true},
    {"RecoPoints_Lefteye_Real", 9, 8, true},    {"RecoPoints_Righteye_Real", 17, 8, true},
    {"RecoPoints_Nose_Real", 41, 7, true},      {"RecoPoints_Mouth_Real", 48, 8, true},
};

// The test framework builds a new fixture for each test, so view, log and folder start fresh
// there, but several loads within one test share them.
class ProjectReader : public ::testing::Test {
 protected:
  void SetUp() override {
    // The frame points at the fixture's view without owning it. Members are destroyed in reverse
    // order of declaration, so the view, declared first, outlives the frame.
    frame.view = &view;
    std::filesystem::create_directories(folder.path() / "tmpProFile");
    replay.appFolder = Narrow(AppFolder());
    // Gives the control points the shape of a face, which the face box and blush angle are later
    // computed from. The landmarks are overwritten entirely below.
    face = DefaultFaceModel(1.0);
    // Every point its own value, so that a point read into the wrong place shows.
    for (int i = 0; i < kLandmarkCount; ++i) face.landmarks[i] = {100 + i, 120 + 2 * i};
    // Shifts x by 0, 1 or 2 only, so neighbouring points differ in a checkable way while the
    // outline stays a plausible face.
    for (int i = 0; i < kControlPointCount; ++i) face.controlPoints[i].x += i % 3;
    WritePhoto("tmpProFile/tmp0.jpg", 400, 500, 90);
  }

  CString AppFolder() const { return CString(folder.Program("").c_str()); }
  // Must return void, because a fatal assertion leaves the function with a plain return. Such a
  // failure ends this helper, not the test that called it.
  void WritePhoto(const std::string& name, int w, int h, int green) {
    Gdiplus::Bitmap b(w, h, PixelFormat32bppARGB);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.SetPixel(x, y, Gdiplus::Color(255, 180, static_cast<BYTE>(green), 120));
    // The encoder is named here, so the data is requested as JPEG whatever extension the name
    // carries.
    ASSERT_TRUE(SaveImageFile(&b, (folder.path() / name).string(), L"image/jpeg"));
  }
  // A project as the program writes it: photo, name, count, components, both landmark sets.
  std::string Project(const std::string& components, int total, const std::string& image = "") const {
    std::ostringstream s;
    // An empty image argument stands for the fixture's own photo, so a test that wants a blank
    // path passes a single space. The total is written as given and not counted from the
    // components, which lets tests make the two disagree.
    s << "[ImagePath]\nimagepath=" << (image.empty() ? Narrow(AppFolder()) + "tmpProFile\\tmp0.jpg" : image)
      << "\n[Name]\nCZNAME=\n[TotalNum]\ntotalnum=" << total << "\n"
      << components;
    for (const Section& sec : kSections) {
      s << "[" << sec.name << "]\n";
      for (int i = 0; i < sec.count; ++i) {
        // Written from the same model the tests compare against, so the expected values need no
        // second copy.
        const POINT p = sec.control ? face.controlPoints[sec.first + i] : face.landmarks[sec.first + i];
        s << "X_" << i << "=" << p.x << "\nY_" << i << "=" << p.y << "\n";
      }
    }
    return s.str();
  }
  CString Write(const std::string& text) {
    // The counter gives every call a new file name (p0.olmk, p1.olmk, ...), so an earlier project
    // is not overwritten.
    const auto path = folder.path() / ("p" + std::to_string(files++) + ".olmk");
    // Binary mode keeps line ends and a leading byte order mark exactly as the test spelled them.
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // path is returned.
    std::ofstream(path, std::ios::binary) << text;
    std::wstring w = platform::Utf8ToWide(path.string());
    for (auto& c : w)
      if (c == L'/') c = L'\\';
    return CString(w.c_str());
  }
  bool Load(const std::string& text) {
    // Emptied first, so a message found afterwards belongs to this load.
    problem = CString();
    return LoadMakeupProjectIntoView(Write(text), AppFolder(), view, &frame, &replay, problem);
  }
  // The calls after the hand-over of the photo (angle, tabs, angle, forget).
  std::vector<std::string> Replayed() const {
    // With four calls or fewer the result is empty, which also avoids building a range past the
    // end. The first four are dropped only once, so after a second load without clearing the log
    // its hand-over calls would show up here.
    return replay.calls.size() > 4 ? std::vector<std::string>(replay.calls.begin() + 4, replay.calls.end())
                                   : std::vector<std::string>{};
  }

  StoreTestFolder folder;
  CKalyraView view;
  CMainFrame frame;
  ReplayLog replay;
  FaceModel face;
  CString problem;
  int files = 0;
};

// Checks the parts of a load that do not depend on makeup: points, photos, face box, edit state
// and the panel reset.
TEST_F(ProjectReader, SectionsFillTheirSetPositionsAndTheFaceDataFollows) {
  ASSERT_TRUE(Load(Project("", 0))) << Narrow(problem);
  for (int i = 0; i < kLandmarkCount; ++i) {
    EXPECT_EQ(view.landmarks[i].x, face.landmarks[i].x) << i;
    EXPECT_EQ(view.landmarks[i].y, face.landmarks[i].y) << i;
  }
  for (int i = 0; i < kControlPointCount; ++i) {
    EXPECT_EQ(view.controlPoints[i].x, face.controlPoints[i].x) << i;
    EXPECT_EQ(view.controlPoints[i].y, face.controlPoints[i].y) << i;
  }
  // The key points are picked out of the control points by position. Seen through the section
  // table, 9 is the first left eye point, 21 = 17 + 4 lies in the right eye, 44 = 41 + 3 in the
  // nose, and 48 and 52 = 48 + 4 in the mouth.
  const int keys[5] = {9, 21, 44, 48, 52};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(view.keyPoints[k].x, face.controlPoints[keys[k]].x) << k;

  // Every photo of the view is the project's; reset goes back to it too.
  for (Gdiplus::Bitmap* b : {view.workPhoto.get(), view.basePhoto.get(), view.beforePhoto.get(), view.presetPhoto.get(),
                             view.loadedPhoto.get()}) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetWidth(), 400u);
    EXPECT_EQ(b->GetHeight(), 500u);
  }
  int rect[4];
  // The expected box comes from the production function, fed with the written outline and the
  // photo's size. What is tested here is that the loader passes it these inputs, not the formula
  // itself.
  ComputeFaceRect(&face.controlPoints[0], 400, 500, rect);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(view.faceRect[i], rect[i]);
  ASSERT_EQ(view.contourPoints.size(), 9u);
  ASSERT_NE(view.faceRegion, nullptr);
  // The box holds left, top, width and height, so half the size is added to reach its centre.
  EXPECT_TRUE(view.faceRegion->IsVisible(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2));
  EXPECT_EQ(view.editMode, EditMode::Idle);
  EXPECT_EQ(view.editHandlesShown, 0);

  // No makeup: the panels are reset, nothing is applied.
  const std::string angle = "angle " + std::to_string(BlushGradientAngle(face.controlPoints));
  // The blush angle is set both before and after the start tabs are selected. These four calls
  // open every successful load, and Replayed cuts them off in the other tests.
  EXPECT_EQ(replay.calls, (std::vector<std::string>{angle, "tabs", angle, "forget"}));
}

// Each case is loaded into the same view one after the other, so a look left over from an earlier
// case must not leak into the next log.
TEST_F(ProjectReader, ComponentsReplayInFileOrderWithTheirColoursAndStrengths) {
  struct Case {
    const char* what;
    // In a key such as color1_0 the first number is the channel (0 red, 1 green, 2 blue) and the
    // second the colour: 255, 0, 1 for colour 1 is logged as 100ff. Without color_num, a stored
    // color0_0 still counts as one colour; with no colour keys at all the look is n0, and a
    // missing colorA gives a-1.
    std::string sections;
    // The count the file claims. Reading stops at whichever comes first, this count or a gap in
    // the numbering: with a total of 3 but no CZ_1, only CZ_0 is replayed.
    int total;
    // Liquid codes -1 to -4 become foundation types 0 to 3, so -3 gives 2, and other codes such as
    // -5 or 5 also give 2. For a positive code without a valid powder key the look call is missing
    // as well. In the bounded case 300 becomes ff, -5 becomes 0, strength 150 becomes 100, nine
    // colours become two and a recolour flag of 7 becomes 1.
    std::vector<std::string> calls;
  } cases[] = {
      {"eye shadow keeps the leading zero of its number; its colours and strength come back",
       "[CZ_0]\nCZSTYLE=0\nCZNUM=0401\nCZNAME=ys-d-01.jpg\nBcolor_change=1\ncolor_num=2\ncolor0_0=10\ncolor1_0=20\n"
       "color2_0=30\ncolor0_1=255\ncolor1_1=0\ncolor2_1=1\ncolorA=64\n",
       1,
       {"shadow Shangzhuang\\Yanying\\ys-d-01.jpg 0401", "look 0 n2 1e140a 100ff a64 r1"}},
      {"eyeliner, eyelashes and lenses from their folders",
       "[CZ_0]\nCZSTYLE=1\nCZNUM=0501\nCZNAME=a-l.jpg\n[CZ_1]\nCZSTYLE=2\nCZNUM=0601\nCZNAME=b-l.jpg\n"
       "[CZ_2]\nCZSTYLE=6\nCZNUM=0301\nCZNAME=c.png\ncolor0_0=1\ncolor1_0=2\ncolor2_0=3\ncolorA=50\n",
       3,
       {"liner Shangzhuang\\Yanxian\\a-l.jpg 0501", "look 1 n0 a-1 r0", "lash Shangzhuang\\Jiemaogao\\b-l.jpg 0601",
        "look 2 n0 a-1 r0", "pupil Shangzhuang\\Tongkong\\c.png 0301", "look 6 n1 30201 a50 r0"}},
      {"lip colour reads its number as a number; its colour comes back as the colour bar's would",
       "[CZ_0]\nCZSTYLE=4\nCZNUM=03\ncolor0_0=200\ncolor1_0=10\ncolor2_0=40\ncolorA=70\n",
       1,
       {"lip mode 0", "select lip 0 3", "lip 3", "look 4 n1 280ac8 a70 r0"}},
      {"lip liner", "[CZ_0]\nCZSTYLE=5\nCZNUM=2\n", 1, {"lip mode 1", "select lip 1 2", "lip 2", "look 5 n0 a-1 r0"}},
      {"lips a preset drew are drawn as the preset drew them, in their stored colour and strength; a preset key "
       "of any other value or on another kind is not read",
       "[CZ_0]\nCZSTYLE=4\nCZNUM=2\ncolor0_0=200\ncolor1_0=30\ncolor2_0=46\ncolorA=90\nCZPRESET=1\n[CZ_1]\nCZSTYLE=5\n"
       "CZNUM=1\ncolor0_0=150\ncolorA=70\nCZPRESET=1\n[CZ_2]\nCZSTYLE=5\nCZNUM=3\nCZPRESET=2\n[CZ_3]\nCZSTYLE=7\n"
       "CZNUM=1\nCZPRESET=1\n",
       4,
       {"preset lip 0 2 2e1ec8 a90", "preset lip 1 1 96 a70", "lip mode 1", "select lip 1 3", "lip 3",
        "look 5 n0 a-1 r0", "blush 1", "look 7 n0 a-1 r0"}},
      {"blush with two colours", "[CZ_0]\nCZSTYLE=7\nCZNUM=4\ncolor_num=2\ncolor0_0=1\ncolor0_1=2\ncolorA=30\n", 1,
       {"blush 4", "look 7 n2 1 2 a30 r0"}},
      {"a liquid code brings back its own type; without a powder key any other code is liquid type 2, and a "
       "powder area's look is not put on it",
       "[CZ_0]\nCZSTYLE=8\nCZNUM=-3\n[CZ_1]\nCZSTYLE=8\nCZNUM=5\ncolor0_0=9\ncolorA=40\n[CZ_2]\nCZSTYLE=8\n"
       "CZNUM=-1\n[CZ_3]\nCZSTYLE=8\nCZNUM=-4\ncolor0_0=7\ncolorA=30\n[CZ_4]\nCZSTYLE=8\nCZNUM=-5\n",
       5,
       {"foundation mode 0", "foundation 2", "look 8 n0 a-1 r0", "foundation mode 0", "foundation 2",
        "foundation mode 0", "foundation 0", "look 8 n0 a-1 r0", "foundation mode 0", "foundation 3",
        "look 8 n1 7 a30 r0", "foundation mode 0", "foundation 2", "look 8 n0 a-1 r0"}},
      {"a powder key brings back the powder of its area with its colour and strength",
       "[CZ_0]\nCZSTYLE=8\nCZNUM=2\ncolor0_0=9\ncolorA=40\nCZPOWDER=2\n[CZ_1]\nCZSTYLE=8\nCZNUM=7\nCZPOWDER=7\n", 2,
       {"foundation mode 1", "foundation 2", "look 8 n1 9 a40 r0 powder 2", "foundation mode 1", "foundation 7",
        "look 8 n0 a-1 r0 powder 7"}},
      {"a powder key naming no area is not read",
       "[CZ_0]\nCZSTYLE=8\nCZNUM=2\nCZPOWDER=8\n[CZ_1]\nCZSTYLE=8\nCZNUM=-2\nCZPOWDER=-1\n", 2,
       {"foundation mode 0", "foundation 2", "foundation mode 0", "foundation 1", "look 8 n0 a-1 r0"}},
      {"drawn brows by a short number, picture brows by their label and file",
       "[CZ_0]\nCZSTYLE=3\nCZNUM=2\n[CZ_1]\nCZSTYLE=3\nCZNUM=070103\nCZNAME=mm03.jpg\ncolor0_0=9\ncolorA=80\n", 2,
       {"layer colours 1", "brow 2 '' '' 1", "layer colours 0", "look 3 n0 a-1 r0", "layer colours 1",
        "brow 0 '070103' 'mm03.jpg' 0", "layer colours 0", "look 3 n1 9 a80 r0"}},
      {"unknown kinds and numbers without a template are skipped, the rest goes on",
       "[CZ_0]\nCZSTYLE=9\nCZNUM=1\n[CZ_1]\nCZSTYLE=-1\nCZNUM=x\n[CZ_2]\nCZSTYLE=7\nCZNUM=11\n[CZ_3]\nCZSTYLE=4\n"
       "CZNUM=-1\n[CZ_4]\nCZSTYLE=3\nCZNUM=9\n[CZ_5]\nCZSTYLE=0\nCZNUM=0401\n[CZ_6]\nCZSTYLE=7\nCZNUM=0\n",
       7,
       {"blush 0", "look 7 n0 a-1 r0"}},
      {"numbers out of range are bounded",
       "[CZ_0]\nCZSTYLE=7\nCZNUM=1\ncolor_num=9\ncolor0_0=300\ncolor1_0=-5\ncolor0_1=99999999999999\ncolorA=150\n"
       "Bcolor_change=7\n",
       1,
       {"blush 1", "look 7 n2 ff ff a100 r1"}},
      {"a missing section ends the components", "[CZ_0]\nCZSTYLE=7\nCZNUM=1\n[CZ_2]\nCZSTYLE=7\nCZNUM=2\n", 3,
       {"blush 1", "look 7 n0 a-1 r0"}},
      {"sections past the count are never read", "[CZ_0]\nCZSTYLE=7\nCZNUM=1\n[CZ_1]\nCZSTYLE=7\nCZNUM=2\n", 1,
       {"blush 1", "look 7 n0 a-1 r0"}},
      {"a negative count is none", "[CZ_0]\nCZSTYLE=7\nCZNUM=1\n", -4, {}},
  };
  for (const Case& c : cases) {
    // Needed because Replayed drops only the first four entries of the whole log.
    replay.calls.clear();
    ASSERT_TRUE(Load(Project(c.sections, c.total))) << c.what << ": " << Narrow(problem);
    EXPECT_EQ(Replayed(), c.calls) << c.what;
  }
}

// Where the bars cannot draw a preset's lips, the lips tab draws them as for a project without the key.
TEST_F(ProjectReader, PresetLipsTheBarsCannotDrawComeFromTheLipTemplate) {
  // Makes the recorder answer that it could not draw, which sends the loader on to the ordinary
  // template calls.
  replay.presetLipsDrawn = false;
  ASSERT_TRUE(Load(Project("[CZ_0]\nCZSTYLE=4\nCZNUM=2\ncolor0_0=200\ncolorA=90\nCZPRESET=1\n", 1)))
      << Narrow(problem);
  // The refused attempt stays at the head of the log, followed by the same four calls a lip
  // component without the key produces. Red 200 alone is c8.
  EXPECT_EQ(Replayed(), (std::vector<std::string>{"preset lip 0 2 c8 a90", "lip mode 0", "select lip 0 2", "lip 2",
                                                  "look 4 n1 c8 a90 r0"}));
}

TEST_F(ProjectReader, DrawnBrowsComeBackFromTheirSavedLabel) {
  // With the word set, a label made of it and a valid number means a drawn brow: 模板2 becomes
  // number 2 with mode 1. 模板9 names no drawn brow and has no file, so it is skipped. 模板x has a
  // file and becomes a picture brow that keeps its full label.
  replay.browWord = L"模板";
  // The UTF-8 byte order mark sits directly before [ImagePath], so the load succeeds only if the
  // mark is not taken as part of the first section's name.
  const std::string bom = "\xEF\xBB\xBF";
  ASSERT_TRUE(Load(bom + Project("[CZ_0]\nCZSTYLE=3\nCZNUM=模板2\nCZNAME=\n[CZ_1]\nCZSTYLE=3\nCZNUM=模板9\n"
                                 "[CZ_2]\nCZSTYLE=3\nCZNUM=模板x\nCZNAME=mm01.jpg\n",
                                 3)));
  EXPECT_EQ(Replayed(), (std::vector<std::string>{"layer colours 1", "brow 2 '' '' 1", "layer colours 0",
                                                  "look 3 n0 a-1 r0", "layer colours 1",
                                                  "brow 0 '模板x' 'mm01.jpg' 0", "layer colours 0",
                                                  "look 3 n0 a-1 r0"}));
}

TEST_F(ProjectReader, StoredBrowColourWaitsInTheLayerForTheRenderer) {
  ASSERT_TRUE(Load(Project("[CZ_0]\nCZSTYLE=4\nCZNUM=3\ncolor0_0=200\ncolor1_0=10\ncolor2_0=40\n"
                           "[CZ_1]\nCZSTYLE=3\nCZNUM=1\ncolor0_0=7\ncolor1_0=8\ncolor2_0=9\n",
                           2)));
  // The recorder never touches the view, so the values found in these layers were put there by the
  // loader itself. Channels 7, 8, 9 pack to 0x090807 with red lowest.
  EXPECT_EQ(view.lipLayer.styleIndex, 3);
  EXPECT_EQ(view.browLayer[0].colors[0], 0x090807u);
}

TEST_F(ProjectReader, HostileFilesAreRefusedWithAMessageAndChangeNothing) {
  // A photo and points of the view's own first.
  ASSERT_TRUE(Load(Project("", 0)));
  // Kept as a bare address: the check is that the view still holds the very same bitmap, not
  // merely an equal one.
  Gdiplus::Bitmap* const photo = view.workPhoto.get();
  const ControlPointSet points = view.controlPoints;
  const std::string app = Narrow(AppFolder());
  std::filesystem::create_directories(folder.path().parent_path() / "elsewhere");
  // One side over the limit is enough to be refused. The other side is 2 pixels, so the file stays
  // quick to write.
  WritePhoto("tmpProFile/huge.png", kProjectPhotoSideLimit + 1, 2, 0);
  std::ofstream(folder.path() / "tmpProFile" / "text.jpg") << "not a picture";

  struct Case {
    const char* what;
    // Holds the whole project text here, not just components, so headers and paths can be broken
    // too. In the case of a folder that only starts the same, the trailing separator is replaced
    // by "x\", so a check that compares the folder name without its separator would let it
    // through.
    std::string file;
  } cases[] = {
      {"no photo path", Project("", 0, " ")},
      {"a photo that does not exist", Project("", 0, app + "tmpProFile\\tmp77.jpg")},
      {"a photo that is no picture", Project("", 0, app + "tmpProFile\\text.jpg")},
      {"a photo too large", Project("", 0, app + "tmpProFile\\huge.png")},
      {"a photo climbing out with ..", Project("", 0, app + "tmpProFile\\..\\..\\elsewhere\\tmp0.jpg")},
      {"a photo outside the program folder", Project("", 0, "/etc/passwd")},
      {"a relative photo path", Project("", 0, "..\\tmpProFile\\tmp0.jpg")},
      {"a program folder that only starts the same",
       Project("", 0, app.substr(0, app.size() - 1) + "x\\tmpProFile\\tmp0.jpg")},
      {"a huge component count", Project("[CZ_0]\nCZSTYLE=7\nCZNUM=1\n", 99999999)},
      {"a template name climbing out", Project("[CZ_0]\nCZSTYLE=0\nCZNUM=1\nCZNAME=..\\..\\x.jpg\n", 1)},
      {"a template name with a folder", Project("[CZ_0]\nCZSTYLE=6\nCZNUM=1\nCZNAME=png/x.png\n", 1)},
      {"a brow name with a drive", Project("[CZ_0]\nCZSTYLE=3\nCZNUM=070101\nCZNAME=c:x.jpg\n", 1)},
      {"a missing landmark section", "[ImagePath]\nimagepath=" + app + "tmpProFile\\tmp0.jpg\n[TotalNum]\ntotalnum=0\n"},
      {"a point far off the photo", [this] {
         std::string p = Project("", 0);
         // The 27 characters replaced are exactly the section header, its line break and "X_0=".
         // The old value ends up behind X_9, a key past the section's seven points, so the text
         // stays well formed and only X_0 is out of range.
         return p.replace(p.find("[RecoPoints_Nose_Real]\nX_0="), 27, "[RecoPoints_Nose_Real]\nX_0=9999999\nX_9=");
       }()},
      {"not a project at all", "\x89PNG\r\n\x1a\n binary"},
      // Far beyond what any project holds: refused before it is read key by key.
      {"a file larger than any project", Project("", 0) + ";" + std::string(5u << 20, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    // The valid load above and earlier cases must not count against this one.
    replay.calls.clear();
    EXPECT_FALSE(Load(c.file)) << c.what;
    EXPECT_FALSE(problem.IsEmpty()) << c.what;
    // A photo's path is shown as the file manager shows it.
    if (std::string(c.what).find("photo") != std::string::npos) {
      // The check is chosen by the word "photo" in the case's description, so rewording a
      // description can switch it on or off.
      EXPECT_EQ(Narrow(problem).find('\\'), std::string::npos) << c.what << ": " << Narrow(problem);
    }
    // Not even the blush angle may be set: a bad template name in a component has to be found
    // before the first call to the panels, not halfway through the replay.
    EXPECT_TRUE(replay.calls.empty()) << c.what;
    EXPECT_EQ(view.workPhoto.get(), photo) << c.what;
    EXPECT_EQ(view.controlPoints, points) << c.what;
  }
}

TEST_F(ProjectReader, ADegenerateOutlineNeitherDividesByZeroNorLeavesAnEmptyFaceBox) {
  // All nine outline points coincide, so the outline has neither width nor height, and an angle or
  // scale taken from it would divide by zero.
  for (int i = 0; i < 9; ++i) face.controlPoints[i] = {200, 250};
  ASSERT_TRUE(Load(Project("[CZ_0]\nCZSTYLE=7\nCZNUM=0\n", 1))) << Narrow(problem);
  EXPECT_EQ(replay.calls.front(), "angle 0");
  // Entries 2 and 3 are the box's width and height, which must stay positive even for an outline
  // without extent.
  EXPECT_GT(view.faceRect[2], 0);
  EXPECT_GT(view.faceRect[3], 0);
  EXPECT_EQ(Replayed(), (std::vector<std::string>{"blush 0", "look 7 n0 a-1 r0"}));
}

TEST_F(ProjectReader, TheWizardsActionTellsTheUserWhyAProjectWasRefused) {
  std::vector<std::wstring> messages;
  // The provider replaces the real message box and captures the local list by reference, so it has
  // to be removed before this test ends.
  AfxSetMessageBoxProvider([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
    messages.push_back(text);
    return IDOK;
  });
  // The wizard's action takes no folder argument; the program folder reaches it through this
  // global.
  AppFolderPath = AppFolder();
  OpenMakeupProject(Write(Project("", 0, "/etc/passwd")), frame, &replay);
  // The view is fresh in this test, so a refused project leaves it without a photo.
  EXPECT_EQ(view.workPhoto, nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(L"/etc/passwd"), std::wstring::npos);

  OpenMakeupProject(Write(Project("[CZ_0]\nCZSTYLE=7\nCZNUM=5\n", 1)), frame, &replay);
  EXPECT_NE(view.workPhoto, nullptr);
  // Still the one message from the refusal: a successful open says nothing.
  EXPECT_EQ(messages.size(), 1u);
  // The refused project added no calls, so the four entries dropped here are the hand-over of the
  // second one.
  EXPECT_EQ(Replayed(), (std::vector<std::string>{"blush 5", "look 7 n0 a-1 r0"}));
  // Both the folder and the provider are global and would otherwise carry over into later tests.
  AppFolderPath = CString();
  AfxSetMessageBoxProvider(nullptr);
}

}  // namespace
