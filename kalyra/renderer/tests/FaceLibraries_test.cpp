/*
 * Checks how two face libraries are loaded from a folder into a table of function pointers. The
 * first test builds temporary folders in which a library is absent or broken and expects a
 * refusal, a message and a table still empty. The second loads the real runtime folder and calls
 * some of the entries it got.
 */
#include "kalyra/renderer/FaceLibraries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string Slashed(const fs::path& p) { return p.string() + "/"; }

// What a program folder without good library files gives: a refusal that names the file.
TEST(FaceLibraries, AMissingOrBrokenFileIsNamedAndNothingIsTaken) {
  const fs::path runtime = KALYRA_RUNTIME_DIR;
  struct Case {
    const char* name;
    bool detector, landmarks, brokenDetector;
    // Expected start of the problem text. With both files absent it is the detector's name, so
    // that file is reported first.
    const wchar_t* named;
  } cases[] = {
      {"empty folder", false, false, false, L"libvisorel.so"},
      {"detector only", true, false, false, L"liblankor.so"},
      {"landmarks only", false, true, false, L"libvisorel.so"},
      {"detector file is not a library", false, true, true, L"libvisorel.so"},
  };
  for (const Case& c : cases) {
    TempFolder folder("face-libraries");
    // Links, not copies: a second copy of a loaded library would duplicate its globals.
    if (c.detector) fs::create_symlink(runtime / "libvisorel.so", folder.path() / "libvisorel.so");
    if (c.landmarks) fs::create_symlink(runtime / "liblankor.so", folder.path() / "liblankor.so");
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the load.
    if (c.brokenDetector) std::ofstream(folder.path() / "libvisorel.so") << "not a library";
    FaceLibraries f;
    std::wstring problem;
    EXPECT_FALSE(LoadFaceLibrariesFrom(Slashed(folder.path()), f, &problem)) << c.name;
    // Searching back from position 0 can match only at the start, so the message must begin with
    // the file name.
    EXPECT_EQ(problem.rfind(c.named, 0), 0u) << c.name;
    EXPECT_EQ(f.initialize, nullptr) << c.name;
    EXPECT_EQ(f.locateLandmarks, nullptr) << c.name;
  }
}

TEST(FaceLibraries, TheProgramFolderFilesGiveEveryEntry) {
  FaceLibraries f;
  std::wstring problem;
  ASSERT_TRUE(LoadFaceLibrariesFrom(Slashed(KALYRA_RUNTIME_DIR), f, &problem));
  EXPECT_TRUE(problem.empty());
  char id[64] = {};
  int length = 0;
  EXPECT_TRUE(f.detectorAlgId(id, length));
  EXPECT_TRUE(f.validateDetector(id, f.detectorVersion()));
  char landmarkId[64] = {};
  EXPECT_TRUE(f.landmarkAlgId(landmarkId, length));
  // A process linked with the libraries uses those.
  ASSERT_NE(FaceLibrariesInUse(), nullptr);
  EXPECT_EQ(FaceLibrariesInUse()->initialize, &FDInitialize);
}

}  // namespace
