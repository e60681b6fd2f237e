// A view fixture whose left bar keeps its records in a history list of 16-pixel rows, with a
// program folder of the test's own whose language file carries the texts the test names.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/tests/FaceFixture.h"
#include "platform/core/Path.h"

class RecordListFixture : public ViewFixture {
 protected:
  // Makes a fresh folder named after `prefix` in the temporary folder and the program folder at
  // `below` inside it (the fresh folder itself when empty), writes `languageLines` as its
  // language file's [Simplified] section and joins bar, colour bar and record list.
  void UseProgramFolder(const std::string& prefix, const char* languageLines, int listHeight = 600,
                        const std::filesystem::path& below = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    const char* made = mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("no temporary folder " + pattern);  // ends SetUp, fails the test
    top_ = made;
    root_ = below.empty() ? top_ : top_ / below;
    std::filesystem::create_directories(root_ / "Language");
    std::ofstream(root_ / "Language/Language.ini", std::ios::binary)
        << "\xEF\xBB\xBF[Simplified]\n" << languageLines;
    saved_ = AppFolderPath;
    AppFolderPath = platform::ProgramPath(root_.string()) + L"\\";
    own.context.programFolder = AppFolderPath;
    frame.barLeft = &bar.viewSide;
    bar.recordList = &records;
    records.leftBar = &bar;
    records.kalyraView = &view;
    colorBar.leftBar = &bar;
    records.history.clientHeight = listHeight;
    records.history.sliderHeight = 16;
  }
  void TearDown() override {
    if (!top_.empty()) {
      AppFolderPath = saved_;
      std::filesystem::remove_all(top_);
    }
    ViewFixture::TearDown();
  }

  std::filesystem::path root_;
  CChildDlgRecord records{own.context};

 private:
  std::filesystem::path top_;
  CString saved_;
};
