#include "platform/core/Path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "TempDir.h"
#include "platform/core/File.h"

namespace {

TEST(PathTest, BackslashesDoubledSeparatorsAndLetterCase) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "Shangzhuang" / "Yanying");
  std::ofstream(dir.path() / "Shangzhuang" / "Yanying" / "a01.png") << "x";
  std::filesystem::create_directories(dir.path() / "Default Pic");
  std::ofstream(dir.path() / "Default Pic" / "眼影.jpg") << "x";
  const std::string root = dir.path().string();
  const std::wstring p = dir.program();
  struct Case { std::wstring in; std::string want; } cases[] = {
      {p + L"Shangzhuang\\Yanying\\a01.png", root + "/Shangzhuang/Yanying/a01.png"},
      {p + L"shangzhuang\\YANYING\\A01.PNG", root + "/Shangzhuang/Yanying/a01.png"},
      {p + L"Shangzhuang\\\\Yanying\\\\a01.png", root + "/Shangzhuang/Yanying/a01.png"},
      {p + L"SHANGZHUANG/yanying\\a01.png", root + "/Shangzhuang/Yanying/a01.png"},
      {p + L"default pic\\眼影.JPG", root + "/Default Pic/眼影.jpg"},
      // Missing parts are kept as written, so new files can be made.
      {p + L"shangzhuang\\New\\b.png", root + "/Shangzhuang/New/b.png"},
      {p + L"SHANGZHUANG\\", root + "/Shangzhuang/"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::NativePath(c.in), c.want);
  EXPECT_TRUE(PathFileExists((p + L"SHANGZHUANG\\yanying\\A01.png").c_str()));
  EXPECT_FALSE(PathFileExists((p + L"SHANGZHUANG\\yanying\\A02.png").c_str()));
}

TEST(PathTest, ProgramFolderHasTrailingBackslashAndCanBeOverridden) {
  const std::wstring f = platform::ProgramFolder();
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.back(), L'\\');
  wchar_t exe[1024];
  const DWORD n = GetModuleFileName(nullptr, exe, 1024);
  ASSERT_GT(n, f.size());
  EXPECT_EQ(std::wstring(exe, f.size()), f);
  platform::SetProgramFolderForTesting(L"/opt/kalyra");
  EXPECT_EQ(platform::ProgramFolder(), L"\\opt\\kalyra\\");
  platform::SetProgramFolderForTesting(L"");
  EXPECT_EQ(platform::ProgramFolder(), f);
}

TEST(FileTest, ReadWriteCopyMoveDelete) {
  TempDir dir;
  const std::wstring p = dir.program();
  const std::wstring a = p + L"a.bin", b = p + L"B.bin", c = p + L"sub\\deep\\c.bin";
  ASSERT_TRUE(platform::WriteFileBytes(a.c_str(), "hello", 5));
  EXPECT_EQ(platform::FileSize(a.c_str()), 5);
  EXPECT_TRUE(CopyFile(a.c_str(), b.c_str(), TRUE));
  EXPECT_FALSE(CopyFile(a.c_str(), b.c_str(), TRUE));  // exists
  ASSERT_TRUE(platform::CreateDirectories((p + L"sub\\deep").c_str()));
  EXPECT_TRUE(MoveFile(b.c_str(), c.c_str()));
  EXPECT_FALSE(PathFileExists(b.c_str()));
  auto bytes = platform::ReadFileBytes(c.c_str());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "hello");
  EXPECT_EQ(GetFileAttributes((p + L"sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(DeleteFile((p + L"sub").c_str()));  // a folder is no file
  EXPECT_TRUE(DeleteFile(c.c_str()));
  EXPECT_FALSE(platform::ReadFileBytes(c.c_str()));
  auto entries = platform::ListDirectory(p.c_str());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, L"a.bin");
  EXPECT_TRUE(entries[1].isDirectory);
}

TEST(FileTest, ReadingStopsAtTheCapAndRefusesWhatIsNoRegularFile) {
  TempDir dir;
  const std::wstring a = dir.program() + L"a.bin";
  ASSERT_TRUE(platform::WriteFileBytes(a.c_str(), "hello", 5));
  EXPECT_TRUE(platform::ReadFileBytes(a.c_str(), 5));
  EXPECT_FALSE(platform::ReadFileBytes(a.c_str(), 4));
  // A device never ends and a pipe waits for a writer: neither is read, neither blocks.
  ASSERT_EQ(mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  for (const std::wstring& path : {std::wstring(L"/dev/zero"), dir.program() + L"pipe", dir.program()})
    EXPECT_FALSE(platform::ReadFileBytes(path.c_str())) << platform::WideToUtf8(path);
  EXPECT_FALSE(CopyFile(L"/dev/zero", (dir.program() + L"z.bin").c_str(), FALSE));
  EXPECT_FALSE(PathFileExists((dir.program() + L"z.bin").c_str()));
}

}  // namespace
