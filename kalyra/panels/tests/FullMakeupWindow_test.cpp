// The full-makeup panel as a window on the in-memory desktop over the program folder the build
// assembles: the preset worker fills the browser on the default model (fake clock for the loading
// animation), and a click on each built-in preset puts it on the face with its history records.
// Screenshots go to build-test/panels-shots.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/win/Dialog.h"

namespace {

namespace fs = std::filesystem;
using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;
constexpr UINT kHostTemplate = 9138;

// Stands in for the history list: it keeps pointers to the view's own layers, without owning them,
// and skips layers that have no image. browCalls only grows, since ClearHistory leaves it alone.
class RecordingHistory : public PresetApplyLink {
 public:
  void ClearHistory() override { records.clear(); }
  void AddHistoryRecord(MakeupLayer* layer) override {
    if (layer && layer->image) records.push_back(layer);
  }
  void ApplyEyebrowTemplate(int, const CString&, const CString&, int) override { ++browCalls; }
  std::vector<MakeupLayer*> records;
  int browCalls = 0;
};

// The photo with the overlay composed over it.
BitmapPtr MadeUp(CKalyraView& view) {
  // Works on a copy, so the photo stays as it was for the comparison with it; the overlay shares
  // the photo's coordinates and goes on at 0, 0.
  BitmapPtr out(CloneWholeBitmap(view.workPhoto));
  Gdiplus::Graphics g(out.get());
  if (view.makeupOverlay.get()) g.DrawImage(view.makeupOverlay.get(), 0, 0);
  return out;
}

class FullMakeupWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = KALYRA_RUNTIME_DIR;
    // Skips before shots is set, which is how TearDown, run after a skip as well, knows there is
    // nothing to undo.
    if (!fs::exists(runtime / "Default Pic/model-default.jpg") || !fs::exists(runtime / "Shangzhuang/quanzhuang/qznum.ini"))
      GTEST_SKIP() << "no program folder with presets and portraits";
    shots = runtime.parent_path() / "panels-shots";
    fs::create_directories(shots);
    const std::wstring folder = platform::ProgramPath(runtime.string()) + L"\\";
    platform::SetProgramFolderForTesting(folder);
    // AppFolderPath is shared by the whole program, so its value is kept here and put back in
    // TearDown.
    savedFolder = AppFolderPath;
    AppFolderPath = CString(folder.c_str());
    own.context.programFolder = AppFolderPath;
    CreateSkinPens(own.pens);
    LoadMainWndSkin(own.images, AppFolderPath + L"SkinBag\\Default\\MainWnd\\");
    LoadDialogSkin(own.images, AppFolderPath + L"SkinBag\\Default\\DialogSkin\\");

    photo.reset(Gdiplus::Bitmap::FromFile(AppFolderPath + L"Default Pic\\model-default.jpg"));
    ASSERT_TRUE(photo && photo->GetWidth() > 0);
    // The default face fits a photo 400 pixels wide, so a photo 1200 wide gets scale 3.0.
    const FaceModel face = DefaultFaceModel(photo->GetWidth() / 400.0);
    view.landmarks = face.landmarks;
    view.controlPoints = face.controlPoints;
    view.keyPoints = face.keyPoints;
    // Computed from the control points, so these have to be set first.
    ComputeFaceRect(&view.controlPoints[0], static_cast<int>(photo->GetWidth()), static_cast<int>(photo->GetHeight()),
                    view.faceRect);
    view.SetPhoto(photo.get());
    view.displayRect = CRect(0, 0, 600, 700);
    frame.view = &view;

    // Both templates have to be registered before the Create calls that name them.
    platform::win::RegisterPopupTemplate(kHostTemplate, 200, 400);
    RegisterFullMakeupTemplate();
    ASSERT_TRUE(host.Create(kHostTemplate, nullptr));
    host.MoveWindow(40, 40, 300, 680);
    ASSERT_TRUE(panel.Create(kFullMakeupTemplate, &host));
    panel.MoveWindow(0, 0, 300, 680);
    panel.ShowWindow(SW_SHOW);
    panel.barLink = &history;
    panel.mainFrame = &frame;
    frame.presetPanel = &panel;
    desk.Pump();
  }
  void TearDown() override {
    if (runtime.empty() || shots.empty()) return;
    // The worker's results go to the panel, so it is stopped before the panel is unlinked and its
    // window destroyed.
    frame.StopPresetThumbnails();
    frame.presetPanel = nullptr;
    if (panel.m_hWnd) panel.DestroyWindow();
    if (host.m_hWnd) host.DestroyWindow();
    own.images.FreeAll();
    platform::SetProgramFolderForTesting(L"");
    AppFolderPath = savedFolder;
  }

  bool Shot(const std::string& name) {
    desk.Pump();
    return desk.SaveWindowShot(panel.m_hWnd, platform::Utf8ToWide((shots / name).string()));
  }
  int Delivered() const {
    int n = 0;
    for (int i = 0; i < panel.browser.PresetTotal(); ++i) n += !panel.browser.Pending(i);
    return n;
  }
  // A new photo's hand-over and the worker's whole run, 100 ms of fake clock a turn; shots of the
  // browser as thumbnails arrive.
  bool RunWorker(std::vector<std::string>* taken, std::set<int>* frames = nullptr) {
    view.presetPhoto.reset(CloneWholeBitmap(photo.get()));
    frame.HandOverNewPhoto({});
    int last = -1;
    // The limit is in real time because the worker thread does real rendering, while the loading
    // animation runs on the fake clock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (frame.thumbnailThreadState != 2) {
      if (std::chrono::steady_clock::now() > end) return false;
      desk.Advance(100);
      desk.Pump();
      if (frames) frames->insert(panel.loadingFrameIndex);
      const int now = Delivered();
      // last starts at -1, so a first turn with nothing delivered is shot too, as
      // browser-filling-0.png. Turns without a new thumbnail are passed over, and so is the full
      // browser.
      if (taken && now != last && now < panel.browser.PresetTotal()) {
        const std::string name = "browser-filling-" + std::to_string(now) + ".png";
        if (Shot(name)) taken->push_back(name);
      }
      last = now;
      // Leaves the processor to the worker for a moment; each turn moves the fake clock by 100 ms
      // but costs only a little real time.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  void ClickClient(POINT p) {
    panel.ClientToScreen(&p);
    desk.MoveTo(p.x, p.y);
    desk.Click(p.x, p.y);
    desk.Pump();
  }

  CString savedFolder;
  fs::path runtime, shots;
  // Declared ahead of host and panel, so it exists before their windows and outlives them.
  platform::headless::HeadlessDesktop desk{1280, 900, 40};
  CMainFrame frame;
  CKalyraView view;
  CDialog host;
  OwnProgramContext own;
  CChildDlgFullMakeup panel{own.context};
  RecordingHistory history;
  BitmapPtr photo;
};

TEST_F(FullMakeupWindow, TheWorkerFillsTheBrowserWhileTheLoadingFramesTurn) {
  EXPECT_EQ(panel.browser.PresetTotal(), 8);
  EXPECT_EQ(panel.browser.ShownName(0), ReadPresetName(0));
  // A single frame could not turn, so at least two are needed before the set of seen indices can
  // hold more than one value.
  EXPECT_GT(panel.loadingFrames.size(), 1u);
  EXPECT_TRUE(Shot("browser-placeholders.png"));
  std::vector<std::string> taken;
  std::set<int> frames;
  ASSERT_TRUE(RunWorker(&taken, &frames));
  EXPECT_GT(frames.size(), 1u);
  EXPECT_FALSE(panel.browser.AnyPending());
  for (int i = 0; i < 8; ++i) {
    ASSERT_NE(panel.browser.WholePhoto(i), nullptr) << i;
    EXPECT_EQ(panel.browser.Thumbnail(i)->GetHeight(), static_cast<UINT>(kPresetThumbnailHeight)) << i;
  }
  EXPECT_TRUE(Shot("browser-filled.png"));
  EXPECT_FALSE(taken.empty());
  // The user tab holds nothing; "all" lists the eight again.
  ClickClient(panel.layout.tabs[2].CenterPoint());
  EXPECT_EQ(panel.browser.ShownCount(), 0);
  ClickClient(panel.layout.tabs[0].CenterPoint());
  EXPECT_EQ(panel.browser.ShownCount(), 8);
}

TEST_F(FullMakeupWindow, AClickOnEachBuiltInPresetPutsItOnTheFaceWithItsRecords) {
  ASSERT_TRUE(RunWorker(nullptr));
  // A page holds four slots: preset 5 is on page 1 in slot 1.
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    while (panel.browser.CurrentPage() < k / 4) panel.ShowNextPage();
    while (panel.browser.CurrentPage() > k / 4) panel.ShowPreviousPage();
    const int browsBefore = history.browCalls;
    ClickClient(panel.layout.slots[k % 4].CenterPoint());
    EXPECT_EQ(panel.browser.selectedPreset, k);
    EXPECT_EQ(view.editMode, EditMode::Sweep);
    ASSERT_FALSE(history.records.empty());
    // Every layer the preset filled is listed once, and nothing else.
    PresetApplyLayers l = ViewPresetLayers(view);
    // Gathered from the view's layers rather than from what the history was told, so the two can
    // be checked against each other; the paired kinds have one layer for each side.
    std::set<MakeupLayer*> filled;
    for (MakeupLayer** pair : {l.eyeShadow, l.eyeliner, l.eyelash, l.lens, l.blush})
      for (int s = 0; s < 2; ++s)
        if (pair[s]->image) filled.insert(pair[s]);
    for (MakeupLayer* one : {l.lipColor, l.lipLiner, l.liquid})
      if (one->image) filled.insert(one);
    for (int a = 0; a < kPowderAreaCount; ++a) {
      if (l.powder[a]->image) filled.insert(l.powder[a]);
      // Only powder areas 2 to 5 are looked at for a mirrored layer.
      if (a >= 2 && a <= 5 && l.powderMirror[a]->image) filled.insert(l.powderMirror[a]);
    }
    EXPECT_EQ(std::set<MakeupLayer*>(history.records.begin(), history.records.end()), filled);
    // The set comparison would hide a layer listed twice; equal sizes rule that out.
    EXPECT_EQ(history.records.size(), filled.size());
    // The face changed where the makeup lies.
    ASSERT_NE(view.makeupOverlay.get(), nullptr);
    BitmapPtr after = MadeUp(view);
    int changed = 0;
    for (int y = 0; y < static_cast<int>(after->GetHeight()); y += 4)
      for (int x = 0; x < static_cast<int>(after->GetWidth()); x += 4) {
        Gdiplus::Color a, b;
        after->GetPixel(x, y, &a);
        photo->GetPixel(x, y, &b);
        // Looks at one pixel in sixteen, every fourth one each way, so the 100 changed samples
        // asked for stand for roughly 1600 pixels.
        changed += a.GetValue() != b.GetValue();
      }
    EXPECT_GT(changed, 100);
    // Brows go to the left bar's eyebrow controller, once per brow component.
    int browComponents = 0;
    const CString file = PresetFilePath(k);
    for (int c = 0; c < PresetComponentCount(file); ++c)
      browComponents += ReadPresetComponent(file, c).kind == static_cast<int>(PresetComponentKind::Eyebrows);
    EXPECT_EQ(history.browCalls - browsBefore, browComponents);
  }
  // The sweep runs on the fake clock till it passes the display's right edge.
  for (int i = 0; i < 40; ++i) desk.Advance(10), desk.Pump();
  // A tick moves the sweep by a thirtieth of the display's width, 20 of 600 pixels, so it takes 31
  // ticks from the left edge to get past the right one; the 40 turns leave room for that.
  EXPECT_GT(view.sweepX, view.displayRect.right);
  EXPECT_TRUE(Shot("browser-after-clicks.png"));
}

// Shown again over what another panel left in its place (a button of the blush panel where the page
// buttons are), the panel leaves nothing of it: the strip around its page buttons is its own white.
TEST_F(FullMakeupWindow, ShownAgainItLeavesNothingOfThePanelThatWasThereBefore) {
  panel.ShowWindow(SW_HIDE);
  {
    CDC* dc = host.GetDC();
    ASSERT_NE(dc, nullptr);
    // Stands for what another panel drew: while this panel is hidden, its place on the host is
    // filled with a dark colour that cannot be mistaken for white.
    dc->FillSolidRect(0, 0, 300, 680, RGB(20, 30, 40));
    host.ReleaseDC(dc);
  }
  panel.ShowWindow(SW_SHOW);
  desk.Pump();
  const platform::headless::Image shown = desk.Window(panel.m_hWnd);
  CRect up = panel.layout.upButton, down = panel.layout.downButton;
  // The layout is in panel coordinates, but the points are read from the host window's corner. The
  // rectangles are therefore mapped to the host's client area and later shifted by dx and dy, the
  // offset of that area from the corner, which is 0, 0 for a host without a frame.
  panel.MapWindowPoints(&host, &up);
  panel.MapWindowPoints(&host, &down);
  CRect origin;
  host.GetWindowRect(&origin);
  CRect client;
  host.GetClientRect(&client);
  host.ClientToScreen(&client);
  const int dx = client.left - origin.left, dy = client.top - origin.top;
  // Between the buttons, 3 pixels left of the first, 3 right of the second and 4 below the first:
  // places that the buttons themselves do not cover.
  const POINT beside[] = {{(up.right + down.left) / 2, up.CenterPoint().y},
                          {up.left - 3, up.CenterPoint().y},
                          {down.right + 3, down.CenterPoint().y},
                          {up.CenterPoint().x, up.bottom + 4}};
  for (const POINT& p : beside)
    EXPECT_EQ(shown.At(p.x + dx, p.y + dy), RGB(255, 255, 255)) << p.x << "," << p.y;
}

}  // namespace
