// What a controller test builds around one controller: a view on the default face with a plain
// work photo, a colour bar and a program context of its own, the bar's links (no history list, no
// bottom bar) and, for tests that read material files, a folder of the test's own.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/FeatureController.h"
#include "kalyra/renderer/tests/PixelFixtures.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/core/Path.h"

class ControllerAloneTest : public ::testing::Test {
 protected:
  explicit ControllerAloneTest(Px photo = Px{120, 140, 170, 255}, bool linkColorBar = true)
      : colorLink(linkColorBar ? &colorBar : nullptr) {
    DefaultFace(1.0, view.landmarks, view.controlPoints);
    view.workPhoto = MakeBitmap(400, 520, photo);
  }
  ~ControllerAloneTest() override {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  // Makes this test's folder (named after the stem, the process and the test) with `below` in it.
  void MakeFolder(const std::string& stem, const std::filesystem::path& below = {}) {
    folder = std::filesystem::temp_directory_path() /
             ("kalyra-" + stem + "-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder / below);
  }
  // A file below the folder, as the program names it.
  CString ProgramFile(const std::filesystem::path& relative) const {
    return CString(platform::ProgramPath((folder / relative).string()).c_str());
  }
  BarLinks Links() { return BarLinks{viewLink, colorLink, records, bottom}; }

  std::filesystem::path folder;
  CKalyraView view;
  OwnProgramContext own;
  CBarColor colorBar{own.context};
  CKalyraView* viewLink = &view;
  ColorBarLink* colorLink;
  CChildDlgRecord* records = nullptr;
  CBarBottom* bottom = nullptr;
};
