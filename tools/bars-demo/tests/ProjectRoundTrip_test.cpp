// A makeup project saved through the frame's save button and opened again in a fresh program:
// the history and the made-up photo come back as they were made. The reference for the photo is
// the same makeup put by hand on the project's own photo copy (a JPEG, so not the original).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "LeftBarDemo.h"
#include "kalyra/program/ProgramApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CPopOutTipSave.h"
#include "kalyra/app/PhotoSaving.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/intake/MakeupProjectFile.h"
#include "kalyra/intake/MakeupProjectReader.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

namespace fs = std::filesystem;

namespace {

BarServices& Bars() { return *dynamic_cast<BarServices*>(theApp.frameServices); }

// A press at the centre of a window's client rectangle, as the user's pointer would make it.
void ClickIn(leftbardemo::BarSession& s, CWnd& window, const CRect& clientRect) {
  POINT p = clientRect.CenterPoint();
  window.ClientToScreen(&p);
  s.Desk().MoveTo(p.x, p.y);
  s.Desk().Click(p.x, p.y);
  s.Desk().Pump();
}

// Thumbnail k of the panel's first page; the press keeps clear of the info icon.
void ClickThumbnail(leftbardemo::BarSession& s, CFeaturePanel& panel, int k) {
  ASSERT_LT(k, panel.grid.thumbnailsPerPage);
  ASSERT_LT(k, panel.grid.Count());
  const CRect& slot = panel.grid.thumbnailRects[k];
  ClickIn(s, panel, CRect(slot.left + 4, slot.top + 4, slot.left + 24, slot.top + 24));
}

void ClickSwatch(leftbardemo::BarSession& s, int swatch) {
  CBarColor& colors = Bars().colorBar;
  ASSERT_TRUE(colors.visible);
  ASSERT_LT(swatch, static_cast<int>(colors.swatchRects.size()));
  const Gdiplus::Rect& r = colors.swatchRects[swatch];
  ClickIn(s, colors, CRect(r.X, r.Y, r.X + r.Width, r.Y + r.Height));
}

void ClickCurrentColour(leftbardemo::BarSession& s, int k) {
  CBarColor& colors = Bars().colorBar;
  ASSERT_LT(k, colors.colorCount);
  const Gdiplus::Rect& r = colors.currentColorRects[k];
  ClickIn(s, colors, CRect(r.X, r.Y, r.X + r.Width, r.Y + r.Height));
  ASSERT_EQ(colors.activeColor, k);
}

// The history row whose name holds text, selected, and its strength slider moved to v.
void SetStrength(const wchar_t* text, int v) {
  CChildDlgRecord& list = Bars().rightBar.recordList;
  const MakeupLayerList& rows = list.history.visibleRecords;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (rows[i]->name.str().find(text) == std::wstring::npos) continue;
    // A controller leaves its new record selected; a press on a selected row would close it.
    const std::vector<MakeupLayer*> targets = list.history.StrengthTargets();
    if (std::find(targets.begin(), targets.end(), rows[i]) == targets.end()) list.SelectRecord(i);
    ASSERT_FALSE(list.history.StrengthTargets().empty());
    list.strengthSlider.SetPos(v);
    LRESULT result = 0;
    list.OnSliderStrength(nullptr, &result);
    return;
  }
  ADD_FAILURE() << "no history row with that name";
}

void ClickTab(leftbardemo::BarSession& s, int tab) { s.Click(s.Bar().window.tabButtons[tab].rect); }

// The makeup, put on as a user would: each feature's tab, a thumbnail of its panel, some
// palette colours and history strengths changed.
// The second variant draws the brows and gives the blush two colours.
void MakeUp(leftbardemo::BarSession& s, bool second) {
  CBarLeft& bar = s.Bar();
  ClickTab(s, kTabEyeShadow);
  ClickThumbnail(s, bar.panelSet.eyeShadowPanel, 2);
  ClickSwatch(s, 5);
  SetStrength(L"眼影", 55);

  ClickTab(s, kTabEyeliner);
  ClickThumbnail(s, bar.panelSet.eyelinerPanel, 1);
  ClickSwatch(s, 3);

  ClickTab(s, kTabEyelashes);
  ClickThumbnail(s, bar.panelSet.eyelashPanel, 1);
  SetStrength(L"睫毛", 65);

  ClickTab(s, kTabPupils);
  ClickThumbnail(s, bar.panelSet.stylePanel, 2);
  ClickSwatch(s, 4);

  ClickTab(s, kTabEyebrows);
  bar.panelSet.eyebrowPanel.SelectTab(second ? 1 : 0);
  ClickThumbnail(s, bar.panelSet.eyebrowPanel, second ? 2 : 1);
  ClickSwatch(s, 2);

  ClickTab(s, kTabLips);
  // The liner first: a press on a liner template sets the lip colour's strength as well, which a
  // lip colour made before it would then show in its record but not in its picture. A project
  // keeps one colour for both, so the liner takes the lip colour.
  s.Click(bar.window.lipSubTabs[1].rect);
  ClickThumbnail(s, bar.panelSet.lipsPanel, 1);
  ClickSwatch(s, 6);
  s.Click(bar.window.lipSubTabs[0].rect);
  ClickThumbnail(s, bar.panelSet.lipsPanel, 3);
  ClickSwatch(s, 6);
  SetStrength(L"唇彩", 85);

  ClickTab(s, kTabBlush);
  ClickThumbnail(s, bar.panelSet.blushPanel, 4);
  if (second) {
    // The two-colour gradient, its second colour picked first.
    bar.panelSet.blushPanel.SelectTab(1);
    ClickIn(s, bar.panelSet.blushPanel, bar.panelSet.blushPanel.colorModeButtons[1].rect);
    ClickCurrentColour(s, 1);
    ClickSwatch(s, 5);
    ClickCurrentColour(s, 0);
  }
  ClickSwatch(s, 1);

  ClickTab(s, kTabFoundation);
  s.Click(bar.window.foundationSubTabs[0].rect);
  ClickThumbnail(s, bar.panelSet.stylePanel, 2);
  SetStrength(L"粉底", 60);
  ClickTab(s, kTabFullMakeup);
}

// A liner alone, in the colour its tab gives it.
void LinerAlone(leftbardemo::BarSession& s) {
  ClickTab(s, kTabLips);
  s.Click(s.Bar().window.lipSubTabs[1].rect);
  ClickThumbnail(s, s.Bar().panelSet.lipsPanel, 2);
  ClickTab(s, kTabFullMakeup);
}

struct Variant {
  const char* name;
  void (*makeUp)(leftbardemo::BarSession&);
  size_t records;
};
const Variant kVariants[] = {
    {"PictureBrowsOneColourBlush", [](leftbardemo::BarSession& s) { MakeUp(s, false); }, 15},
    {"DrawnBrowsTwoColourBlush", [](leftbardemo::BarSession& s) { MakeUp(s, true); }, 15},
    {"LinerAlone", LinerAlone, 1},
};
void PrintTo(const Variant& v, std::ostream* out) { *out << v.name; }

struct Row {
  std::wstring name, material;
  int strength = 0;
  COLORREF colors[3] = {};
  bool operator==(const Row&) const = default;
};
void PrintTo(const Row&, std::ostream* out) { *out << "row"; }

std::vector<Row> History() {
  std::vector<Row> rows;
  for (const MakeupLayer* layer : Bars().rightBar.recordList.history.visibleRecords) {
    Row r{layer->name.str(), layer->materialName.str(), layer->strength, {}};
    for (int k = 0; k < 3; ++k) r.colors[k] = layer->colors[k];
    rows.push_back(r);
  }
  return rows;
}

std::string Describe(const std::vector<Row>& rows) {
  std::string out;
  for (const Row& r : rows) {
    char line[160];
    std::snprintf(line, sizeof line, " | %06lx %06lx %06lx @%d\n", static_cast<unsigned long>(r.colors[0]),
                  static_cast<unsigned long>(r.colors[1]), static_cast<unsigned long>(r.colors[2]), r.strength);
    out += platform::WideToUtf8(r.name) + " [" + platform::WideToUtf8(r.material) + "]" + line;
  }
  return out;
}

// The photo with the makeup, as the view shows and the photo export writes it.
std::unique_ptr<Gdiplus::Bitmap> Composed() {
  CKalyraView& view = *Bars().leftBar.mainFrame->view;
  view.ComposeMakeupLayers();
  return std::unique_ptr<Gdiplus::Bitmap>(RenderSnapshot(view.workPhoto.get(), view.makeupOverlay.get()));
}

// Pixels that differ, and where the first one is.
struct Difference {
  long count = -1;
  int x = -1, y = -1;
  std::uint32_t a = 0, b = 0;
};
Difference Compare(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  Difference d;
  if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return d;
  d.count = 0;
  for (UINT y = 0; y < a->GetHeight(); ++y)
    for (UINT x = 0; x < a->GetWidth(); ++x) {
      Gdiplus::Color ca, cb;
      a->GetPixel(x, y, &ca);
      b->GetPixel(x, y, &cb);
      if (ca.GetValue() == cb.GetValue()) continue;
      if (d.count++ == 0) {
        d.x = static_cast<int>(x);
        d.y = static_cast<int>(y);
        d.a = ca.GetValue();
        d.b = cb.GetValue();
      }
    }
  return d;
}

// Saves through the frame's save button and the save dialog, as a project into folder.
fs::path SaveProject(leftbardemo::BarSession& s, const fs::path& folder) {
  fs::create_directories(folder);
  s.Desk().Script([&] {
    auto* dialog = dynamic_cast<CPopOutTipSave*>(CWnd::FromHandle(GetActiveWindow()));
    ASSERT_NE(dialog, nullptr);
    dialog->folderEdit.SetWindowText(CString(platform::ProgramPath(folder.string()).c_str()));
    dialog->formatList.SetCurSel(1);
    CRect r;
    dialog->GetDlgItem(IDC_SAVE_OK)->GetWindowRect(&r);
    s.Desk().Click(r.CenterPoint().x, r.CenterPoint().y);
  });
  s.Frame().OnToolbarButton(2);
  return folder / "Kalyra001.olmk";
}

CString ProgramPathOf(const fs::path& p) { return CString(platform::ProgramPath(p.string()).c_str()); }

class ProjectRoundTrip : public ::testing::TestWithParam<Variant> {
 protected:
  // The session's program folder is made anew for each session: what the save left there is
  // kept aside and put back.
  fs::path keep_ = fs::temp_directory_path() / ("kalyra_round_trip_" + std::to_string(getpid()));
  void SetUp() override {
    fs::remove_all(keep_);
    fs::create_directories(keep_);
  }
  void TearDown() override { fs::remove_all(keep_); }
  static fs::path Program() { return platform::NativePath(AppFolderPath.str()); }
  void Prepare() {
    fs::create_symlink(fs::path(KALYRA_RUNTIME_DIR) / "Shangzhuang", Program() / "Shangzhuang");
    fs::create_directories(Program() / "tmpProFile");
  }
  void KeepAside() {
    fs::copy(Program() / "tmpProFile", keep_ / "tmpProFile", fs::copy_options::recursive);
    fs::copy(Program() / "out", keep_ / "out", fs::copy_options::recursive);
  }
  void PutBack() {
    fs::copy(keep_ / "tmpProFile", Program() / "tmpProFile", fs::copy_options::recursive);
    fs::copy(keep_ / "out", Program() / "out", fs::copy_options::recursive);
  }
};

TEST_P(ProjectRoundTrip, SaveCloseOpenGivesTheSameHistoryAndPhoto) {
  const Variant& variant = GetParam();
  std::vector<Row> made, opened, reference;
  std::unique_ptr<Gdiplus::Bitmap> openedPhoto, referencePhoto;
  {
    leftbardemo::BarSession s(LEFTBAR_DEMO_RUNTIME, true);
    ASSERT_TRUE(s.Ready());
    Prepare();
    variant.makeUp(s);
    made = History();
    ASSERT_EQ(made.size(), variant.records) << Describe(made);
    const fs::path project = SaveProject(s, Program() / "out");
    ASSERT_TRUE(fs::exists(project));
    ASSERT_TRUE(fs::exists(Program() / "tmpProFile" / "tmp0.jpg"));
    KeepAside();
  }
  {
    leftbardemo::BarSession s(LEFTBAR_DEMO_RUNTIME, true);
    ASSERT_TRUE(s.Ready());
    Prepare();
    PutBack();
    OpenMakeupProject(ProgramPathOf(Program() / "out" / "Kalyra001.olmk"), s.Frame(), &Bars().projectReplay);
    EXPECT_TRUE(s.Messages().empty());
    opened = History();
    openedPhoto = Composed();
    // The reopened frame, left in the build tree to be looked at.
    s.Shot((fs::current_path() / (std::string("project-reopened-") + variant.name + ".png")).wstring());
  }
  {
    // The same makeup by hand on the project's photo copy with the project's points.
    leftbardemo::BarSession s(LEFTBAR_DEMO_RUNTIME, true);
    ASSERT_TRUE(s.Ready());
    Prepare();
    PutBack();
    CString problem;
    ASSERT_TRUE(LoadMakeupProjectIntoView(ProgramPathOf(Program() / "out" / "Kalyra001.olmk"), AppFolderPath,
                                          *s.Frame().view, &s.Frame(), nullptr, problem))
        << platform::WideToUtf8(problem.str());
    variant.makeUp(s);
    reference = History();
    referencePhoto = Composed();
  }
  EXPECT_EQ(made, reference) << "made:\n" << Describe(made) << "reference:\n" << Describe(reference);
  EXPECT_EQ(opened, reference) << "opened:\n" << Describe(opened) << "reference:\n" << Describe(reference);
  const Difference d = Compare(openedPhoto.get(), referencePhoto.get());
  EXPECT_EQ(d.count, 0) << "first at " << d.x << "," << d.y << std::hex << " " << d.a << " vs " << d.b;
}

// A project stores which liquid foundation was used, and opening it lays that one, not the medium one.
TEST_F(ProjectRoundTrip, ALiquidFoundationComesBackAsTheOneSaved) {
  const auto foundation = [] {
    for (const Row& r : History())
      if (r.name.find(L"粉底") != std::wstring::npos) return r.name;
    return std::wstring();
  };
  std::wstring made, medium;
  {
    leftbardemo::BarSession s(LEFTBAR_DEMO_RUNTIME, true);
    ASSERT_TRUE(s.Ready());
    Prepare();
    ClickTab(s, kTabFoundation);
    s.Click(s.Bar().window.foundationSubTabs[0].rect);
    ClickThumbnail(s, s.Bar().panelSet.stylePanel, 2);
    medium = foundation();
    ClickThumbnail(s, s.Bar().panelSet.stylePanel, 0);
    made = foundation();
    ASSERT_FALSE(made.empty());
    ASSERT_NE(made, medium);
    SaveProject(s, Program() / "out");
    KeepAside();
  }
  leftbardemo::BarSession s(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(s.Ready());
  Prepare();
  PutBack();
  OpenMakeupProject(ProgramPathOf(Program() / "out" / "Kalyra001.olmk"), s.Frame(), &Bars().projectReplay);
  EXPECT_EQ(foundation(), made);
}

// Full-makeup preset k as a click on it lays it, its layers drawn on the view's clean photo.
void ApplyPreset(leftbardemo::BarSession& s, int k) {
  CKalyraView& view = *s.Frame().view;
  CChildDlgFullMakeup& panel = s.Bar().panelSet.fullMakeupPanel;
  s.Frame().StopPresetThumbnails();
  panel.LoadPresets();
  // The demo's photo went to the view alone: it is also the clean photo, as at start-up.
  MakeupDocument& doc = view.Document();
  if (!doc.basePhoto) doc.basePhoto.reset(CloneWholeBitmap(doc.workPhoto));
  if (!doc.presetPhoto) doc.presetPhoto.reset(CloneWholeBitmap(doc.basePhoto));
  ASSERT_NE(doc.presetPhoto, nullptr);
  std::unique_ptr<Gdiplus::Bitmap> copy(CloneWholeBitmap(doc.presetPhoto));
  std::unique_ptr<Gdiplus::Bitmap> whole(panel.RenderPreset(copy.get(), k, 1.0, 0, 0, 1));
  panel.ApplyClickedPreset(k);
  s.Desk().Pump();
}

// A lip layer as it stands: its place, its pixels, colour, strength and name.
struct LipLook {
  RECT rect{};
  std::unique_ptr<Gdiplus::Bitmap> image;
  COLORREF color = 0;
  int strength = 0;
  std::wstring name;
};
LipLook LookOf(const MakeupLayer& layer) {
  return {layer.rect, std::unique_ptr<Gdiplus::Bitmap>(CloneWholeBitmap(layer.image)), layer.colors[0], layer.strength,
          layer.name.str()};
}
// The largest difference of one channel (alpha included) between two layer images of one size.
int LargestDifference(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return 256;
  int largest = 0;
  for (UINT y = 0; y < a->GetHeight(); ++y)
    for (UINT x = 0; x < a->GetWidth(); ++x) {
      Gdiplus::Color p, q;
      a->GetPixel(x, y, &p);
      b->GetPixel(x, y, &q);
      largest = std::max({largest, std::abs(p.GetA() - q.GetA()), std::abs(p.GetR() - q.GetR()),
                          std::abs(p.GetG() - q.GetG()), std::abs(p.GetB() - q.GetB())});
    }
  return largest;
}

// Lips a full-makeup preset laid come back as the preset drew them, not as the lips tab draws the
// same template: the reopened lip layers are those of the same preset laid on the project's own
// photo copy with its points.
TEST_F(ProjectRoundTrip, PresetLipsComeBackAsThePresetDrewThem) {
  // Preset 4 has a lip colour of texture 2 and a liner, 5 a colour of texture 3, 1 one of texture 1.
  // A liner laid after the lip colour gives the lip colour layer its own colour and strength, as
  // laying a preset does: the colour's picture keeps the ones it was drawn with, which the project
  // then holds nowhere, so only its place, record and name are compared.
  const struct {
    int preset;
    bool colourKeepsItsOwn;
  } kPresets[] = {{4, false}, {5, true}, {1, true}};
  for (const auto& [preset, colourKeepsItsOwn] : kPresets) {
    SCOPED_TRACE(preset);
    fs::remove_all(keep_);
    fs::create_directories(keep_);
    LipLook opened[2], reference[2];
    std::vector<Row> openedRows, referenceRows;
    {
      leftbardemo::BarSession s(LEFTBAR_DEMO_RUNTIME, true);
      ASSERT_TRUE(s.Ready());
      Prepare();
      ApplyPreset(s, preset);
      ASSERT_NE(s.Frame().view->Document().lipLayer.image, nullptr);
      SaveProject(s, Program() / "out");
      KeepAside();
    }
    {
      leftbardemo::BarSession s(LEFTBAR_DEMO_RUNTIME, true);
      ASSERT_TRUE(s.Ready());
      Prepare();
      PutBack();
      OpenMakeupProject(ProgramPathOf(Program() / "out" / "Kalyra001.olmk"), s.Frame(), &Bars().projectReplay);
      EXPECT_TRUE(s.Messages().empty());
      const MakeupDocument& doc = s.Frame().view->Document();
      opened[0] = LookOf(doc.lipLayer);
      opened[1] = LookOf(doc.lipLinerLayer);
      openedRows = History();
    }
    {
      leftbardemo::BarSession s(LEFTBAR_DEMO_RUNTIME, true);
      ASSERT_TRUE(s.Ready());
      Prepare();
      PutBack();
      CString problem;
      ASSERT_TRUE(LoadMakeupProjectIntoView(ProgramPathOf(Program() / "out" / "Kalyra001.olmk"), AppFolderPath,
                                            *s.Frame().view, &s.Frame(), nullptr, problem));
      ApplyPreset(s, preset);
      const MakeupDocument& doc = s.Frame().view->Document();
      reference[0] = LookOf(doc.lipLayer);
      reference[1] = LookOf(doc.lipLinerLayer);
      referenceRows = History();
    }
    for (int mode = 0; mode < 2; ++mode) {
      SCOPED_TRACE(mode == 0 ? "lip colour" : "liner");
      const LipLook &o = opened[mode], &r = reference[mode];
      ASSERT_EQ(o.image == nullptr, r.image == nullptr);
      if (!r.image) continue;
      EXPECT_TRUE(EqualRect(&o.rect, &r.rect));
      if (mode == 1 || colourKeepsItsOwn) {
        EXPECT_EQ(LargestDifference(o.image.get(), r.image.get()), 0);
      }
      EXPECT_EQ(o.color, r.color);
      EXPECT_EQ(o.strength, r.strength);
      EXPECT_EQ(o.name, r.name);
    }
    // The lip rows of the history as the preset lists them.
    const auto lipRows = [](const std::vector<Row>& rows) {
      std::vector<Row> lips;
      for (const Row& row : rows)
        if (row.name.find(L"唇") != std::wstring::npos) lips.push_back(row);
      return lips;
    };
    EXPECT_EQ(lipRows(openedRows), lipRows(referenceRows)) << "opened:\n" << Describe(openedRows) << "reference:\n"
                                                          << Describe(referenceRows);
  }
}

// Preset lips the lips tab draws again are its own from then on, each of colour and liner apart,
// and the project no longer says a preset drew them.
TEST_F(ProjectRoundTrip, LipsRedrawnByTheLipsTabAreNoLongerThePresets) {
  leftbardemo::BarSession s(LEFTBAR_DEMO_RUNTIME, true);
  ASSERT_TRUE(s.Ready());
  Prepare();
  ApplyPreset(s, 4);
  LipController& lips = s.Bar().lips;
  EXPECT_TRUE(lips.PresetDrawn(0));
  EXPECT_TRUE(lips.PresetDrawn(1));
  ClickTab(s, kTabLips);
  s.Click(s.Bar().window.lipSubTabs[1].rect);
  ClickSwatch(s, 3);
  EXPECT_TRUE(lips.PresetDrawn(0));
  EXPECT_FALSE(lips.PresetDrawn(1));
  s.Click(s.Bar().window.lipSubTabs[0].rect);
  ClickSwatch(s, 4);
  EXPECT_FALSE(lips.PresetDrawn(0));
  const fs::path project = SaveProject(s, Program() / "out");
  MakeupProject read;
  CString problem;
  ASSERT_TRUE(ReadMakeupProjectFile(ProgramPathOf(project), AppFolderPath, read, problem))
      << platform::WideToUtf8(problem.str());
  int lipSections = 0;
  for (const ProjectComponent& c : read.components) {
    if (c.kind != 4 && c.kind != 5) continue;
    ++lipSections;
    EXPECT_EQ(c.look.presetDrawn, 0) << c.kind;
  }
  EXPECT_EQ(lipSections, 2);
}

INSTANTIATE_TEST_SUITE_P(Looks, ProjectRoundTrip, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
