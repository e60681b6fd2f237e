// The eight built-in presets of the program folder the build assembles, each applied to the
// default model through the panel and the bars: the face changes and the right bar's history list
// holds one record per filled layer. Before-and-after pictures go to build-test/panels-shots.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/bars/CBarRight.h"
#include "kalyra/bars/FullMakeupLink.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/testing/ImageFiles.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

namespace fs = std::filesystem;
using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

// Wires a view, a frame, the side bars, the colour bar and the preset panel together by hand, then
// follows the path from preset files to pixels. SetUp points the program folder at the assembled
// one and fits the default face model to the photo. The test renders each preset and hands the
// results to the panel, then applies them one after another to the same view with no reset
// between. The checks read the right bar's record list as well as the view's layers and overlay.
class BuiltInPresets : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime = KALYRA_RUNTIME_DIR;
    if (!fs::exists(runtime / "Default Pic/model-default.jpg") || !fs::exists(runtime / "Shangzhuang/quanzhuang/qznum.ini"))
      GTEST_SKIP() << "no program folder with presets and portraits";
    // The trailing backslash matters: the photo's path is made below by plain concatenation, with
    // no separator added.
    const std::wstring folder = platform::ProgramPath(runtime.string()) + L"\\";
    platform::SetProgramFolderForTesting(folder);
    savedFolder = AppFolderPath;
    AppFolderPath = CString(folder.c_str());
    own.context.programFolder = AppFolderPath;
    photo.reset(Gdiplus::Bitmap::FromFile(AppFolderPath + L"Default Pic\\model-default.jpg"));
    ASSERT_TRUE(photo && photo->GetWidth() > 0);
    // The scale follows the photo's width against 400 pixels, so a photo 800 wide gives a model
    // scaled by 2.0.
    const FaceModel face = DefaultFaceModel(photo->GetWidth() / 400.0);
    view.landmarks = face.landmarks;
    view.controlPoints = face.controlPoints;
    view.keyPoints = face.keyPoints;
    ComputeFaceRect(&view.controlPoints[0], static_cast<int>(photo->GetWidth()), static_cast<int>(photo->GetHeight()),
                    view.faceRect);
    view.SetPhoto(photo.get());
    frame.view = &view;
    view.mainFrame = &frame;
    frame.barColor = &colorBar;
    view.colorBar = &colorBar;
    left.colorBar = &colorBar;
    left.kalyraView = &view;
    left.mainFrame = &frame;
    left.presetPanel = &panel;
    panel.barLink = &link;
    panel.mainFrame = &frame;
  }
  void TearDown() override {
    // The left bar keeps the last lens template; its destructor does not free it.
    left.lenses.lensTemplate.reset();
    platform::SetProgramFolderForTesting(L"");
    AppFolderPath = savedFolder;
  }

  CString savedFolder;
  fs::path runtime;
  CMainFrame frame;
  CKalyraView view;
  // Declared ahead of the bars and the panel because members are built in declaration order and
  // their initialisers use own.context; link likewise follows the three bars it is given.
  OwnProgramContext own;
  CBarColor colorBar{own.context};
  CBarLeft left{own.context};
  CBarRight right{own.context};
  FullMakeupLink link{left, right, colorBar};
  CChildDlgFullMakeup panel{own.context};
  BitmapPtr photo;
};

TEST_F(BuiltInPresets, EachPutsItsMakeupOnTheFaceWithItsHistoryRecords) {
  panel.LoadPresets();
  ASSERT_EQ(panel.browser.PresetTotal(), 8);
  panel.MarkAllPending();
  std::unique_ptr<PresetRenderJob> job = panel.MakeRenderJob();
  for (int k = 0; k < 8; ++k) {
    BitmapPtr copy(CloneWholeBitmap(photo.get()));
    BitmapPtr whole(job->Render(copy.get(), k, 1.0, 0, 0, true));
    panel.AddPresetThumbnail(k, BitmapPtr(CloneWholeBitmap(whole.get())), std::move(whole));
  }
  panel.FinishThumbnailRun(std::move(job));
  const fs::path shots = runtime.parent_path() / "panels-shots";
  fs::create_directories(shots);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    panel.ApplyPreset(k);
    const MakeupLayerList& records = right.recordList.history.visibleRecords;
    ASSERT_FALSE(records.empty());
    // A set drops repeats, so equal sizes mean no layer is listed twice: six records with one
    // repeated would leave five. The set also serves the lookups below.
    const std::set<MakeupLayer*> distinct(records.begin(), records.end());
    EXPECT_EQ(distinct.size(), records.size());
    for (MakeupLayer* r : records) {
      EXPECT_NE(r->image, nullptr);
      EXPECT_FALSE(r->name.IsEmpty());
    }
    // Every preset layer that holds makeup is listed.
    PresetApplyLayers l = ViewPresetLayers(view);
    // Checks one direction only: a layer without an image may be missing from the list, one with
    // an image must be in it. The index s in a failure tells which layer of the pair it was.
    for (MakeupLayer** pair : {l.eyeShadow, l.eyeliner, l.eyelash, l.lens, l.blush, l.brow})
      for (int s = 0; s < 2; ++s)
        EXPECT_TRUE(!pair[s]->image || distinct.count(pair[s])) << s;
    for (MakeupLayer* one : {l.lipColor, l.lipLiner, l.liquid})
      EXPECT_TRUE(!one->image || distinct.count(one));
    // The face with the overlay differs from the clean photo.
    ASSERT_NE(view.makeupOverlay.get(), nullptr);
    // The overlay is drawn on a copy, so the view's own photo is not painted over before the next
    // preset is applied.
    BitmapPtr after(CloneWholeBitmap(view.workPhoto));
    {
      Gdiplus::Graphics g(after.get());
      g.DrawImage(view.makeupOverlay.get(), 0, 0);
    }
    const int w = static_cast<int>(after->GetWidth()), h = static_cast<int>(after->GetHeight());
    int changed = 0;
    // Samples every fourth pixel in each direction, one in sixteen: a 400 by 500 photo would give
    // 100 x 125 = 12500 samples, of which more than 100 must differ.
    for (int y = 0; y < h; y += 4)
      for (int x = 0; x < w; x += 4) {
        Gdiplus::Color a, b;
        after->GetPixel(x, y, &a);
        photo->GetPixel(x, y, &b);
        changed += a.GetValue() != b.GetValue();
      }
    EXPECT_GT(changed, 100);
    BitmapPtr pair(new Gdiplus::Bitmap(2 * w, h, PixelFormat32bppARGB));
    {
      Gdiplus::Graphics g(pair.get());
      g.DrawImage(photo.get(), 0, 0, w, h);
      g.DrawImage(after.get(), w, 0, w, h);
    }
    EXPECT_TRUE(SaveImageFile(pair.get(), (shots / ("builtin-preset-" + std::to_string(k) + "-before-after.png")).string()));
  }
}

}  // namespace
