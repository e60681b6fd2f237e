/*
 * Runs path translation, the program folder and the file calls against the real file system. Tests
 * that create files do so in a TempDir of their own, whose program() gives the prefix for paths in
 * backslash form. Translated paths are compared with native ones, and saved files are read back
 * through the same library. The last test adds threads, to show that a reader meets only whole
 * files while others save.
 */
#include "platform/core/Path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/core/File.h"

namespace {

TEST(PathTest, BackslashesDoubledSeparatorsAndLetterCase) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "Shangzhuang" / "Yanying");
  std::ofstream(dir.path() / "Shangzhuang" / "Yanying" / "a01.png") << "x";
  // A blank and Chinese characters in the names show that the search by letter case copes with
  // both.
  std::filesystem::create_directories(dir.path() / "Default Pic");
  std::ofstream(dir.path() / "Default Pic" / "眼影.jpg") << "x";
  const std::string root = dir.path().string();
  const std::wstring p = dir.program();
  // Pairs a path as the program writes it with the native path expected, spelled as the entries
  // are on disk.
  struct Case { std::wstring in; std::string want; } cases[] = {
      {p + L"Shangzhuang\\Yanying\\a01.png", root + "/Shangzhuang/Yanying/a01.png"},
      {p + L"shangzhuang\\YANYING\\A01.PNG", root + "/Shangzhuang/Yanying/a01.png"},
      {p + L"Shangzhuang\\\\Yanying\\\\a01.png", root + "/Shangzhuang/Yanying/a01.png"},
      {p + L"SHANGZHUANG/yanying\\a01.png", root + "/Shangzhuang/Yanying/a01.png"},
      {p + L"default pic\\眼影.JPG", root + "/Default Pic/眼影.jpg"},
      // Missing parts are kept as written, so new files can be made.
      {p + L"shangzhuang\\New\\b.png", root + "/Shangzhuang/New/b.png"},
      {p + L"SHANGZHUANG\\", root + "/Shangzhuang/"},
      {p + L"Shangzhuang\\", root + "/Shangzhuang/"},
      // Dot parts are kept as written, whether the rest is found as written or by letter case.
      {p + L"Shangzhuang\\..\\Shangzhuang\\.\\Yanying\\a01.png", root + "/Shangzhuang/../Shangzhuang/./Yanying/a01.png"},
      {p + L"Shangzhuang\\..\\shangzhuang\\Yanying\\a01.png", root + "/Shangzhuang/../Shangzhuang/Yanying/a01.png"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::NativePath(c.in), c.want);
  // PathFileExists finds files regardless of letter case too; A02 differs by more than case and
  // stays missing.
  EXPECT_TRUE(PathFileExists((p + L"SHANGZHUANG\\yanying\\A01.png").c_str()));
  EXPECT_FALSE(PathFileExists((p + L"SHANGZHUANG\\yanying\\A02.png").c_str()));
}

TEST(PathTest, ProgramFolderHasTrailingBackslashAndCanBeOverridden) {
  const std::wstring f = platform::ProgramFolder();
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.back(), L'\\');
  wchar_t exe[1024];
  const DWORD n = GetModuleFileName(nullptr, exe, 1024);
  // Makes sure the buffer holds more than the folder, so the next line compares only characters
  // that were written.
  ASSERT_GT(n, f.size());
  EXPECT_EQ(std::wstring(exe, f.size()), f);
  // Given with slashes and no final separator, the folder comes back with backslashes and one at
  // the end.
  platform::SetProgramFolderForTesting(L"/opt/kalyra");
  EXPECT_EQ(platform::ProgramFolder(), L"\\opt\\kalyra\\");
  // An empty folder ends the override, so the real one is back for whatever runs later in this
  // process.
  platform::SetProgramFolderForTesting(L"");
  EXPECT_EQ(platform::ProgramFolder(), f);
}

TEST(FileTest, ReadWriteCopyMoveDelete) {
  TempDir dir;
  const std::wstring p = dir.program();
  // The folders sub and deep do not exist yet; they are made below, before the move into them.
  const std::wstring a = p + L"a.bin", b = p + L"B.bin", c = p + L"sub\\deep\\c.bin";
  ASSERT_TRUE(platform::WriteFileBytes(a.c_str(), "hello", 5));
  EXPECT_EQ(platform::FileSize(a.c_str()), 5);
  // TRUE refuses an existing target, so the first copy succeeds and the same call again fails.
  EXPECT_TRUE(CopyFile(a.c_str(), b.c_str(), TRUE));
  EXPECT_FALSE(CopyFile(a.c_str(), b.c_str(), TRUE));  // exists
  ASSERT_TRUE(platform::CreateDirectories((p + L"sub\\deep").c_str()));
  EXPECT_TRUE(MoveFile(b.c_str(), c.c_str()));
  EXPECT_FALSE(PathFileExists(b.c_str()));
  auto bytes = platform::ReadFileBytes(c.c_str());
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "hello");
  // Masked because the attributes may carry other bits besides the directory one.
  EXPECT_EQ(GetFileAttributes((p + L"sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_FALSE(DeleteFile((p + L"sub").c_str()));  // a folder is no file
  EXPECT_TRUE(DeleteFile(c.c_str()));
  EXPECT_FALSE(platform::ReadFileBytes(c.c_str()));
  auto entries = platform::ListDirectory(p.c_str());
  // Left are a.bin and sub, as b was moved away and c deleted. The folder deep inside sub is not
  // counted, since the listing does not descend.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, L"a.bin");
  EXPECT_TRUE(entries[1].isDirectory);
}

TEST(FileTest, ReadingStopsAtTheCapAndRefusesWhatIsNoRegularFile) {
  TempDir dir;
  const std::wstring a = dir.program() + L"a.bin";
  ASSERT_TRUE(platform::WriteFileBytes(a.c_str(), "hello", 5));
  EXPECT_TRUE(platform::ReadFileBytes(a.c_str(), 5));
  // The cap is inclusive: five bytes pass a cap of 5, while a cap of 4 gives no result at all
  // instead of the first four bytes.
  EXPECT_FALSE(platform::ReadFileBytes(a.c_str(), 4));
  // A device never ends and a pipe waits for a writer: neither is read, neither blocks.
  ASSERT_EQ(mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  for (const std::wstring& path : {std::wstring(L"/dev/zero"), dir.program() + L"pipe", dir.program()})
    EXPECT_FALSE(platform::ReadFileBytes(path.c_str())) << platform::WideToUtf8(path);
  // A refused source must not leave an empty or partial target behind, which the next line checks.
  EXPECT_FALSE(CopyFile(L"/dev/zero", (dir.program() + L"z.bin").c_str(), FALSE));
  EXPECT_FALSE(PathFileExists((dir.program() + L"z.bin").c_str()));
}

// Writers on several threads save one file while a reader reads it: every read finds one
// writer's whole content, whether the save writes bytes or copies a file.
TEST(FileTest, ConcurrentSavesNeverShowATornFile) {
  TempDir dir;
  const std::wstring target = dir.program() + L"saved.ini";
  constexpr int kWriters = 4, kSaves = 30;
  // Writer 0 saves 40000 times a, writer 3 saves 160000 times d. Letter and length both differ
  // between writers, so a mixture or a cut file matches none of them.
  auto contentOf = [](int w) { return std::string(static_cast<size_t>(w + 1) * 40000, static_cast<char>('a' + w)); };
  for (const bool copy : {false, true}) {
    SCOPED_TRACE(copy ? "CopyFile" : "WriteFileBytes");
    // Gives the reader a file to find from the start, and replaces what the previous pass left.
    ASSERT_TRUE(platform::WriteFileBytes(target.c_str(), "x", 1));
    std::vector<std::wstring> sources;
    for (int w = 0; w < kWriters; ++w) {
      sources.push_back(dir.program() + L"source" + std::to_wstring(w) + L".bin");
      const std::string c = contentOf(w);
      // Written in both passes although only CopyFile reads them, so the folder holds four sources
      // and the target, 5 files, at the end of either.
      ASSERT_TRUE(platform::WriteFileBytes(sources.back().c_str(), c.data(), c.size()));
    }
    std::atomic<int> running{kWriters}, failedSaves{0}, reads{0};
    // Needs no lock: only the reader thread adds to it, and it is looked at after that thread is
    // joined.
    std::vector<std::string> bad;
    std::thread reader([&] {
      while (running.load() > 0) {
        const auto bytes = platform::ReadFileBytes(target.c_str());
        if (!bytes) {
          bad.push_back("missing");
          continue;
        }
        ++reads;
        const std::string got(bytes->begin(), bytes->end());
        // The starting content is valid until the first save lands.
        if (got == "x") continue;
        // The first letter names the writer whose content is expected; an empty file gives -1 and
        // counts as torn.
        const int w = got.empty() ? -1 : got[0] - 'a';
        if (w < 0 || w >= kWriters || got != contentOf(w)) bad.push_back("torn, " + std::to_string(got.size()) + " bytes");
      }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
      // w is captured by value because the loop goes on changing it; the rest is shared by
      // reference and outlives the joins below.
      writers.emplace_back([&, w] {
        const std::string c = contentOf(w);
        for (int i = 0; i < kSaves; ++i) {
          const bool ok = copy ? CopyFile(sources[static_cast<size_t>(w)].c_str(), target.c_str(), FALSE) != FALSE
                               : platform::WriteFileBytes(target.c_str(), c.data(), c.size());
          if (!ok) ++failedSaves;
        }
        // Counted down after the writer's last save, so the reader goes on until all four are
        // done.
        --running;
      });
    }
    for (std::thread& t : writers) t.join();
    reader.join();
    EXPECT_EQ(failedSaves.load(), 0);
    // Without one successful read, the check for torn files would have looked at nothing.
    EXPECT_GT(reads.load(), 0);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(bad.empty()) << bad.size() << " bad reads, first: " << bad.front();
    // No temporary file is left beside the target.
    EXPECT_EQ(platform::ListDirectory(dir.program().c_str()).size(), static_cast<size_t>(kWriters) + 1);
    for (const std::wstring& s : sources) DeleteFile(s.c_str());
  }
}

}  // namespace
