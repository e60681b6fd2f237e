/*
 * Runs ZipExtractor, the folder helpers and DeleteDirectoryTree on real files inside a temporary
 * folder. The unpacking tests write an archive, pass its path and a target folder to ExtractAll,
 * and read the target back from disk. Where an archive is refused part way, LastCode gives the
 * reason and the files left behind show how far the unpacking got. The last tests build folder
 * trees and check what deletion removes, keeps or reports as failed.
 */
#include "foundation/storage/PackageExtraction.h"

#include <gtest/gtest.h>

#include "foundation/storage/tests/ZipTestArchive.h"

using namespace ziptest;

namespace {

TEST(PackageExtractionTest, UnpacksIntoMissingFolderAndReplacesFiles) {
  TempDir dir;
  const std::string zip = dir / "pkg.zip";
  WriteZip(zip, {{.name = "index.html", .data = "<p>new</p>"},
                 {.name = "img/a/logo.png", .data = "png"},
                 {.name = "css/", .data = ""}});
  // None of these three folder levels exists yet, so ExtractAll has to create them. The first call
  // ends the target with a backslash and the second does not; both must reach the same folder.
  const std::string target = dir / "x/y/ZRWebTip_bak";
  ZipExtractor ex;
  ASSERT_TRUE(ex.ExtractAll(W(zip).c_str(), W(target + "\\").c_str()));
  EXPECT_EQ(Slurp(target + "/index.html"), "<p>new</p>");
  EXPECT_EQ(Slurp(target + "/img/a/logo.png"), "png");
  EXPECT_TRUE(std::filesystem::is_directory(target + "/css"));

  // The second archive holds index.html alone. That file is replaced while logo.png stays:
  // unpacking writes over the target and does not empty it first.
  WriteZip(zip, {{.name = "index.html", .data = "<p>newer</p>"}});
  ASSERT_TRUE(ex.ExtractAll(W(zip).c_str(), W(target).c_str()));
  EXPECT_EQ(Slurp(target + "/index.html"), "<p>newer</p>");
  EXPECT_EQ(Slurp(target + "/img/a/logo.png"), "png");
}

TEST(PackageExtractionTest, EmptyArchiveMissingZipAndBadArguments) {
  TempDir dir;
  const std::string zip = dir / "empty.zip";
  WriteZip(zip, {});
  ZipExtractor ex;
  ASSERT_TRUE(ex.ExtractAll(W(zip).c_str(), W(dir / "made").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "made"));

  // When the archive cannot be opened, the target folder must not appear either.
  EXPECT_FALSE(ex.ExtractAll(W(dir / "none.zip").c_str(), W(dir / "never").c_str()));
  EXPECT_FALSE(Exists(dir / "never"));
  EXPECT_FALSE(ex.ExtractAll(L"", W(dir / "never").c_str()));
  EXPECT_FALSE(ex.ExtractAll(W(zip).c_str(), L""));
}

TEST(PackageExtractionTest, FailingEntryStopsTheUnpacking) {
  TempDir dir;
  const std::string zip = dir / "pkg.zip";
  // Order matters: no password is given, so the second entry fails with kZipPassword. The first
  // file stays on disk because nothing is rolled back, and the third is not reached.
  WriteZip(zip, {{.name = "first.txt", .data = "1"},
                 {.name = "locked.txt", .data = "2", .password = "pw"},
                 {.name = "third.txt", .data = "3"}});
  const std::string target = dir / "out";
  ZipExtractor ex;
  EXPECT_FALSE(ex.ExtractAll(W(zip).c_str(), W(target).c_str()));
  EXPECT_EQ(ex.LastCode(), kZipPassword);
  EXPECT_EQ(Slurp(target + "/first.txt"), "1");
  EXPECT_FALSE(Exists(target + "/third.txt"));
}

TEST(PackageExtractionTest, HostilePackagesFailWithTheirCode) {
  TempDir dir;
  const std::string notZip = dir / "not.zip";
  platform::WriteFileBytes(W(notZip).c_str(), "<html>not found</html>", 22);
  const std::string liar = dir / "liar.zip";
  const std::string real(1 << 20, 'x');
  // page.html inflates to 1 MiB but declares 100 bytes, so it fails after a.txt has been written.
  WriteRawZip(liar, {{.name = "a.txt", .deflated = RawDeflate("a"), .declaredSize = 1, .crc = Crc("a")},
                     {.name = "page.html", .deflated = RawDeflate(real), .declaredSize = 100, .crc = Crc(real)}});
  const struct {
    std::string zip;
    int code;
  } cases[] = {{notZip, kZipNoFile}, {liar, kZipCorrupt}};
  // Both cases use the same target, so their order counts. not.zip fails before it writes and
  // leaves 1 item; liar.zip then adds a.txt, which makes 2. In reverse order a.txt would spoil the
  // count for not.zip.
  for (const auto& c : cases) {
    const std::string target = dir / "out";
    std::filesystem::create_directories(target);
    platform::WriteFileBytes(W(target + "/page.html").c_str(), "old", 3);
    ZipExtractor ex;
    EXPECT_FALSE(ex.ExtractAll(W(c.zip).c_str(), W(target).c_str())) << c.zip;
    EXPECT_EQ(ex.LastCode(), c.code) << c.zip;
    EXPECT_TRUE(Slurp(target + "/page.html") == "old") << c.zip;
    size_t items = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(target)) ++items;
    EXPECT_EQ(items, c.code == kZipNoFile ? 1u : 2u) << "only page.html and a.txt";
  }
}

TEST(PackageExtractionTest, TraversalEntryRefusesThePackage) {
  TempDir dir;
  const std::string zip = dir / "pkg.zip";
  // From deep/out this name climbs one net level, to deep/escape.txt; the folder above that is
  // checked too.
  WriteZip(zip, {{.name = "sub/../../escape.txt", .data = "x"}});
  ZipExtractor ex;
  EXPECT_FALSE(ex.ExtractAll(W(zip).c_str(), W(dir / "deep/out").c_str()));
  EXPECT_FALSE(Exists(dir / "escape.txt"));
  EXPECT_FALSE(Exists(dir / "deep/escape.txt"));
}

TEST(PackageExtractionTest, CreateFolderPathAndFolderExists) {
  TempDir dir;
  ZipExtractor ex;
  EXPECT_TRUE(ex.CreateFolderPath(W(dir / "p\\q\\r").c_str()));
  EXPECT_TRUE(FolderExists(W(dir / "p/q/r").c_str()));
  EXPECT_TRUE(FolderExists(W(dir / "p/q/r\\").c_str()));
  EXPECT_FALSE(ex.CreateFolderPath(W(dir / "p\\q\\r").c_str()));  // already there
  platform::WriteFileBytes(W(dir / "file").c_str(), "f", 1);
  EXPECT_FALSE(FolderExists(W(dir / "file").c_str()));
  EXPECT_FALSE(FolderExists(W(dir / "nothing").c_str()));
}

TEST(PackageExtractionTest, DeleteDirectoryTree) {
  TempDir dir;
  const std::string tree = dir / "t";
  std::filesystem::create_directories(tree + "/a/b/c");
  for (const char* f : {"/top.txt", "/a/one.txt", "/a/b/two.txt", "/a/b/c/three.txt"})
    platform::WriteFileBytes(W(tree + f).c_str(), "x", 1);
  EXPECT_TRUE(DeleteDirectoryTree(W(tree + "\\").c_str()));
  EXPECT_FALSE(Exists(tree));
  // The tree is gone by now, and deleting a missing folder reports false.
  EXPECT_FALSE(DeleteDirectoryTree(W(tree).c_str()));

  // A read-only file stays, and so do the folders above it; its neighbours go.
  std::filesystem::create_directories(tree + "/a/b");
  platform::WriteFileBytes(W(tree + "/a/b/ro.txt").c_str(), "r", 1);
  platform::WriteFileBytes(W(tree + "/a/rw.txt").c_str(), "w", 1);
  std::filesystem::create_directories(tree + "/other");
  SetFileAttributes(W(tree + "/a/b/ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(DeleteDirectoryTree(W(tree).c_str()));
  EXPECT_TRUE(Exists(tree + "/a/b/ro.txt"));
  EXPECT_FALSE(Exists(tree + "/a/rw.txt"));
  EXPECT_FALSE(Exists(tree + "/other"));
}

TEST(PackageExtractionTest, DeleteDirectoryTreeDoesNotFollowLinks) {
  TempDir dir;
  std::filesystem::create_directories(dir / "outside");
  platform::WriteFileBytes(W(dir / "outside/keep.txt").c_str(), "k", 1);
  std::filesystem::create_directories(dir / "t");
  // The link sits inside the tree but points to a folder beside it. Deletion has to remove the
  // link itself: going through it would delete keep.txt, and leaving it would keep t in place.
  std::filesystem::create_directory_symlink(dir / "outside", dir / "t/link");
  EXPECT_TRUE(DeleteDirectoryTree(W(dir / "t").c_str()));
  EXPECT_EQ(Slurp(dir / "outside/keep.txt"), "k");
}

}  // namespace
