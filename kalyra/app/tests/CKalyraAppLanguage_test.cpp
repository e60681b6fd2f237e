/*
 * Checks that CKalyraApp reads its texts from Language/Language.ini below the folder in the global
 * AppFolderPath, taking the section that LanguageType selects at each call and giving an empty
 * text when the type or the key has none.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include "kalyra/app/CKalyraApp.h"
#include "platform/core/Path.h"

TEST(CKalyraAppLanguage, TextsComeFromTheSectionOfTheLanguageTypeBelowTheProgramFolder) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kalyra-app-XXXXXX").string();
  const std::filesystem::path root = mkdtemp(pattern.data());
  std::filesystem::create_directories(root / "Language");
  std::ofstream(root / "Language/Language.ini", std::ios::binary)
      << "\xEF\xBB\xBF[Simplified]\nKYBarTopBtn01=打开\n[English]\nKYBarTopBtn01=Open\n";
  // AppFolderPath is a global, so the old value is put back for whatever runs next in this
  // process.
  const CString saved = AppFolderPath;
  AppFolderPath = platform::ProgramPath(root.string()) + L"\\";
  CKalyraApp app;
  EXPECT_EQ(app.GetLanguageText(L"KYBarTopBtn01").str(), L"打开");
  EXPECT_EQ(app.GetLanguageText(L"KYBarTopBtn99").str(), L"");
  app.LanguageType = 2;
  EXPECT_EQ(app.GetLanguageText(L"KYBarTopBtn01").str(), L"Open");
  app.LanguageType = 5;
  EXPECT_EQ(app.GetLanguageText(L"KYBarTopBtn01").str(), L"");
  EXPECT_EQ(app.ReadLanguageString(L"English", L"KYNone", L"缺省").str(), L"缺省");
  AppFolderPath = saved;
  std::filesystem::remove_all(root);
}
