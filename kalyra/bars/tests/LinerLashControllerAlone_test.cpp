// One eyeliner-and-lashes controller over a view with the default face, both panels and a host
// that logs what the controller asks of the bar: no frame, no left bar, no history list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/LinerLashController.h"
#include "kalyra/bars/tests/ControllerAlone.h"
#include "kalyra/bars/tests/LoggingControllerHost.h"
#include "kalyra/panels/CChildDlgJieMao.h"
#include "kalyra/panels/CChildDlgYanXian.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/testing/ImageFiles.h"
#include "platform/core/Path.h"

namespace {

class LinerLashControllerAlone : public ControllerAloneTest {
 protected:
  void SetUp() override {
    MakeFolder("liner-lash");
    colorBar.SetCurrentColor(0, 20, 40, 60);
  }
  // The template's stack pictures 1 to `count` below the tab's layer folder.
  void WriteStack(const std::string& stem, int count) {
    std::filesystem::create_directories((folder / stem).parent_path());
    for (int n = 1; n <= count; ++n)
      ASSERT_TRUE(SaveImageFile(MakeBitmap(71, 47, Px{10, 10, 10, 200}).get(),
                                (folder / (stem + std::to_string(n) + "-l.png")).string()));
  }
  CString Thumbnail(const std::string& relative) const { return ProgramFile(relative); }
  CChildDlgYanXian liner{own.context};
  CChildDlgJieMao lashes{own.context};
  LoggingControllerHost host{FeatureKind::Eyeliner};
  LinerLashController controller{Links(), own.context, liner, lashes, host};
};

TEST_F(LinerLashControllerAlone, ATemplateFillsItsTabsEyesAndOnlyAFirstPictureMakesOne) {
  struct Case {
    bool liner;
    const char* stem;       // the layer pictures' stem below the folder
    const char* thumbnail;  // the panel's thumbnail
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {true, "Shangzhuang/Yanxian/LayerYanXian/yx03-", "Shangzhuang/Yanxian/yx03-l.jpg",
       {"feature 5 0.800000", "name", "template colour bar"}},
      // Lashes offer their palette before they are listed, the liner after.
      {false, "Shangzhuang/Jiemaogao/LayerJieMao/jm03-", "Shangzhuang/Jiemaogao/jm03-l.jpg",
       {"template colour bar", "feature 6 0.800000", "name"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    MakeupLayer* pair = c.liner ? view.eyelinerLayer : view.eyelashLayer;
    MakeupLayer* other = c.liner ? view.eyelashLayer : view.eyelinerLayer;
    auto apply = [&](const CString& number) {
      host.log.clear();
      if (c.liner)
        controller.ApplyEyelinerTemplateByName(Thumbnail(c.thumbnail), number);
      else
        controller.ApplyEyelashTemplateByName(Thumbnail(c.thumbnail), number);
    };
    apply(L"0601");  // no picture written yet
    EXPECT_EQ(pair[0].image, nullptr);
    EXPECT_TRUE(host.log.empty());

    WriteStack(c.stem, 2);  // pictures 3 and 4 missing: they draw nothing
    apply(L"0603");
    EXPECT_EQ(host.log, c.log);
    for (int i = 0; i < 2; ++i) {
      ASSERT_NE(pair[i].image, nullptr);
      EXPECT_EQ(pair[i].name.Right(4), CString(L"0603"));
      EXPECT_EQ(pair[i].colors[0], colorBar.CurrentColor(0));
      EXPECT_NE(pair[i].region, nullptr);
    }
    EXPECT_EQ(pair[0].materialName, CString(c.liner ? L"yx03-l.jpg" : L"jm03-l.jpg"));
    const StackedPictures& stack = c.liner ? static_cast<StackedPictures&>(liner) : lashes;
    EXPECT_NE(stack.layerSources[1], nullptr);
    EXPECT_EQ(stack.layerSources[2], nullptr);
    EXPECT_EQ(other[0].image, nullptr) << "the other tab's eyes stay as they were";
    ResetMakeupLayer(pair[0]);
    ResetMakeupLayer(pair[1]);
  }
  // Without a view nothing is asked.
  viewLink = nullptr;
  host.log.clear();
  controller.ApplyEyelinerTemplateByName(Thumbnail("Shangzhuang/Yanxian/yx03-l.jpg"), L"0603");
  EXPECT_TRUE(host.log.empty());
}

}  // namespace
