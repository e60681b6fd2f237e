// The generator draws the same library on every run: the build output never changes by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "assets/materials/MaterialLibrary.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so check that it exists before comparing.
std::string Bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(MaterialGenerator, RedrawsTheLibraryTheBuildWroteByteForByte) {
  const fs::path built = KALYRA_RUNTIME_DIR;
  if (!fs::exists(built / "Shangzhuang/Yanying")) GTEST_SKIP() << "the build has not written the material library yet";
  // The process id keeps test runs at the same time out of each other's folders.
  const fs::path again = fs::temp_directory_path() / ("materials-again-" + std::to_string(::getpid()));
  std::string error;
  ASSERT_TRUE(assets::WriteMaterialTree(again, error)) << error;
  int compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(again)) {
    if (!e.is_regular_file()) continue;
    const std::string ext = e.path().extension().string();
    // Pictures only: the program itself adds user presets to the counter and preset files.
    if (ext != ".png" && ext != ".jpg" && ext != ".JPG" && ext != ".bmp" && ext != ".gif") continue;
    const fs::path rel = fs::relative(e.path(), again);
    ASSERT_TRUE(fs::exists(built / rel)) << rel;
    // Compared inside EXPECT_TRUE so that a mismatch prints the file name and not two binary
    // files.
    EXPECT_TRUE(Bytes(e.path()) == Bytes(built / rel)) << rel;
    ++compared;
  }
  fs::remove_all(again);
  // Guards against a pass by default: a tree without pictures would give the loop nothing to
  // compare.
  EXPECT_GT(compared, 300);
}

TEST(MaterialGenerator, ReportsAFolderItCannotWrite) {
  // A plain file takes the place of the root folder, so nothing can be created below it and
  // WriteMaterialTree has to return its message.
  const fs::path blocked = fs::temp_directory_path() / ("materials-blocked-" + std::to_string(::getpid()));
  std::ofstream(blocked) << "a file where the program folder should be";
  std::string error;
  EXPECT_FALSE(assets::WriteMaterialTree(blocked, error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  fs::remove(blocked);
}

}  // namespace
