// The version number: the parse of FileVersion texts, the arithmetic, DllGetVersion and the
// lookup of the version record in the folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include "lankor/include/lankor.h"
#include "lankor/src/engine/FileVersionReader.h"
#include "lankor/testing/Fixtures.h"

namespace lankor {
namespace {

struct ParseCase {
  const char* text;
  int result;  // combined number, 0 when neither parse finds three numbers
};

int Parse(const char* text) {
  char buffer[256];
  std::snprintf(buffer, sizeof(buffer), "%s", text);
  int major = -1, minor = -1, build = -1;
  // The comma parse runs only when the dots parse fails, and on the same buffer, so it sees
  // whatever that first parse left there rather than a fresh copy of the text.
  if (ParseVersionDots(buffer, major, minor, build) || ParseVersionCommas(buffer, major, minor, build))
    return CombineVersion(major, minor, build);
  return 0;
}

TEST(VersionTest, ParsesDotsThenCommasOnWhatTheDotsLeft) {
  // Results are major * 100000000 + minor * 10000 + build, so "2, 7, 1, 40" gives 200000000 +
  // 70000 + 1 = 200070001 and the fourth number is dropped. 20,9999,9999 still fits a 32-bit int;
  // 22.0.0 would need 2200000000, above 2147483647, and must give 0.
  const ParseCase cases[] = {
      {"2, 7, 1, 40", 200070001}, {"3.1.20", 300010020},   {"2.7,1", 0},
      {"1..2...3", 100020003},    {" 4 . 5 . 6x", 400050006}, {"1.2", 0},
      {"", 0},                    {"22.0.0", 0},            {"20,9999,9999", 2099999999},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(Parse(c.text), c.result) << c.text;
}

TEST(VersionTest, DllGetVersionAnswersWithoutFileLookup) {
  FileVersionReader reader;
  int major = 0, minor = 0, build = 0;
  ASSERT_EQ(reader.QueryVersion(LANKOR_VERSION_MODULE, major, minor, build), 1);
  // 1.2.3 is what the module's DllGetVersion reports; its record would give 200070001, so the
  // number tells which source answered.
  EXPECT_EQ(CombineVersion(major, minor, build), 100020003);
  EXPECT_TRUE(reader.lastFileVersion.empty());
}

// The current folder belongs to the whole process, so each test gets a temporary one, and the old
// one is restored before the temporary folder is deleted.
class VersionFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fixtures::TempPath("cwd");
    std::filesystem::create_directories(folder_);
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    saved_ = cwd;
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(saved_.c_str()), 0);
    std::filesystem::remove_all(folder_);
  }
  std::string folder_, saved_;
};

TEST_F(VersionFolderTest, FindsTheRecordInTheCurrentFolder) {
  // Found by name only in the current folder, the module's DllGetVersion is never reached.
  std::filesystem::copy_file(LANKOR_VERSION_MODULE, folder_ + "/libversioned.so");
  FileVersionReader reader;
  int major = 0, minor = 0, build = 0;
  ASSERT_EQ(reader.QueryVersion("libversioned.so", major, minor, build), 1);
  EXPECT_EQ(CombineVersion(major, minor, build), 200070001);
  EXPECT_EQ(reader.lastFileVersion, "2, 7, 1, 40");
}

TEST_F(VersionFolderTest, NoModuleAnywhereIsZero) {
  FileVersionReader reader;
  int major = 0, minor = 0, build = 0;
  EXPECT_EQ(reader.QueryVersion("liblankor-absent.so", major, minor, build), 0);
  // A file that is not a module has no record either.
  std::FILE* f = std::fopen("libplain.so", "wb");
  std::fputs("not a module", f);
  std::fclose(f);
  EXPECT_EQ(reader.QueryVersion("libplain.so", major, minor, build), 0);
}

TEST_F(VersionFolderTest, LibraryReportsItsOwnRecordFromTheProgramFolder) {
  // Asked before the copy, the library must find no record; the 1.0.0 below then comes from the
  // copied file and shows that the first 0 was not remembered.
  EXPECT_EQ(LankorGetVersion(), 0);
  std::filesystem::copy_file(LANKOR_LIBRARY_FILE, folder_ + "/liblankor.so");
  EXPECT_EQ(LankorGetVersion(), 100000000);
}

TEST(VersionTest, FolderKinds) {
  std::string name = "liblankor.so";
  ASSERT_TRUE(BuildModulePath(name, 0));
  EXPECT_EQ(name, "/usr/lib/liblankor.so");
  // BuildModulePath rewrites name in place, so each call has to start from the bare file name
  // again.
  name = "liblankor.so";
  ASSERT_TRUE(BuildModulePath(name, 3));
  EXPECT_EQ(name, "/liblankor.so");
  name = "liblankor.so";
  EXPECT_FALSE(BuildModulePath(name, 4));
}

}  // namespace
}  // namespace lankor
