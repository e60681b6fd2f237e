/*
 * Exercises the ZIP reader from its name, attribute and time conversions up to extraction into
 * paths, open files and memory. A typical test builds an archive, opens it as a ZipHandle, sets a
 * base folder, asks ZipGetEntry for an entry's details and passes the index and name to
 * ZipExtractEntry. The handle keeps state between calls: an entry cache, the position within a
 * streamed entry and the running total of unpacked bytes, and several tests depend on that. The
 * rest damage archives or declare false sizes, then check both the returned code and what is left
 * on disk.
 */
#include "foundation/storage/ZipReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <ctime>

#include "foundation/storage/tests/ZipTestArchive.h"

using namespace ziptest;

namespace {

// Turns a FILETIME into one 64-bit number that the checks can compare and print.
std::uint64_t Ft(const FILETIME& t) { return FileTimeValue(t); }

// FILETIME counts 100 ns steps from 1601, so a second is 10000000 steps and the Unix epoch lies at
// 116444736000000000. Second 1 therefore gives 116444736010000000.
std::uint64_t UnixToFt(std::int64_t s) { return static_cast<std::uint64_t>(s * 10000000 + 116444736000000000LL); }

// Gives each test its own folder and a fixed time zone. Tests that only convert names or values do
// without it.
class ZipReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // DOS times are local: pin the zone so the expected UTC values are plain.
    setenv("TZ", "UTC", 1);
    // Changing TZ alone is not enough: tzset makes the C library take up the new zone.
    tzset();
  }
  // The default name is the same each time, so a second archive in one test needs its own name or
  // it replaces the first.
  std::string Make(const std::vector<EntrySpec>& entries, const std::string& name = "a.zip") {
    const std::string p = dir_ / name;
    WriteZip(p, entries);
    return p;
  }
  // Opens an archive and sets the folder that extracted names are relative to. The checks here do
  // not stop the test, so the result can be null; the caller must close the handle.
  ZipHandle* OpenAt(const std::string& zip, const std::string& base) {
    ZipHandle* h = ZipOpenFile(W(zip).c_str(), nullptr);
    EXPECT_NE(h, nullptr);
    if (h) {
      EXPECT_EQ(ZipSetBaseFolder(h, W(base).c_str()), kZipOk);
    }
    return h;
  }
  TempDir dir_;
};

TEST(ZipEntryNameTest, CleaningTable) {
  // Cleaning strips drive prefixes and leading separators, repeatedly if needed: "D:/C:/a" loses
  // both drives. Each ".." then cancels the name before it, with either separator, so
  // "x/..\y/../z" becomes "y/../z" and then "z". A ".." with nothing before it stays, and the
  // separators that remain are not changed.
  const struct {
    const wchar_t* raw;
    const wchar_t* clean;
  } cases[] = {
      {L"C:\\x\\a.txt", L"x\\a.txt"},
      {L"/a.txt", L"a.txt"},
      {L"sub/../a.txt", L"a.txt"},
      {L"\\\\server\\share\\a", L"server\\share\\a"},
      {L"a/b/c.txt", L"a/b/c.txt"},
      {L"x/..\\y/../z", L"z"},
      {L"D:/C:/a", L"a"},
      {L"sub/../../a.txt", L"../a.txt"},  // left over: refused at extraction
      {L"..", L".."},
      {L"a..b/c", L"a..b/c"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZipCleanEntryName(c.raw), c.clean) << c.raw;
}

TEST(ZipEntryNameTest, ContainedNames) {
  // Only a whole component of two dots is refused, so "a..b" and "..a/b" pass.
  for (const wchar_t* ok : {L"a.txt", L"a/b\\c", L"a..b", L"..a/b", L"dir/", L""})
    EXPECT_TRUE(ZipIsContainedName(ok)) << ok;
  // "a/../b" would end inside the folder, yet it is refused: the check looks at the components and
  // does not work out where the path leads.
  for (const wchar_t* bad : {L"..", L"../a", L"a/../b", L"a\\..\\b", L"a/..", L"/a", L"\\a", L"C:a"})
    EXPECT_FALSE(ZipIsContainedName(bad)) << bad;
}

TEST(ZipEntryInfoTest, AttributesByHost) {
  const struct {
    unsigned long host, external;
    DWORD attributes;
  } cases[] = {
      {0, 0x21, kZipAttrReadOnly | kZipAttrArchive},
      {0, 0x16, kZipAttrHidden | kZipAttrSystem | kZipAttrDirectory},
      {11, 0x10, kZipAttrDirectory},
      {14, 0x07, kZipAttrReadOnly | kZipAttrHidden | kZipAttrSystem},
      {3, 0100444UL << 16, kZipAttrReadOnly | kZipAttrArchive},
      {3, 0100644UL << 16, kZipAttrArchive},
      {3, 040755UL << 16, kZipAttrDirectory | kZipAttrArchive},
      {3, 0x27, kZipAttrReadOnly | kZipAttrArchive},  // DOS bits mean nothing on Unix
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZipAttributesFromHost(c.host << 8 | 20, c.external), c.attributes) << c.host << " " << c.external;
}

TEST(ZipEntryInfoTest, TimeConversions) {
  FILETIME t{};
  UnixTimeToFileTime(0, &t);
  EXPECT_EQ(Ft(t), 116444736000000000ULL);
  // Times before 1970 are negative and must count backwards, not wrap as unsigned numbers would.
  UnixTimeToFileTime(-1, &t);
  EXPECT_EQ(Ft(t), 116444736000000000ULL - 10000000ULL);
  // 2025-04-12 12:00:00 as a DOS date and time.
  ASSERT_TRUE(DosDateTimeToFileTime(0x5A8C, 0x6000, &t));
  EXPECT_EQ(Ft(t), UnixToFt(1744459200));
  ASSERT_TRUE(DosDateTimeToFileTime((20 << 9) | (2 << 5) | 29, 0, &t));  // 2000-02-29
  // In order: day 0, month 13, 29 February in 2001, hour 24, and a seconds field of 30, which
  // means 60 because DOS stores seconds in steps of two.
  for (auto [date, time] : {std::pair{0x5A80, 0x6000},  // month 4, day 0
                            std::pair{(1 << 9) | (13 << 5) | 1, 0}, std::pair{(21 << 9) | (2 << 5) | 29, 0},
                            std::pair{0x5A8C, 24 << 11}, std::pair{0x5A8C, 30}}) {
    // The value is set to something other than zero first, so the check proves that a failed
    // conversion clears it.
    t = FILETIME{1, 1};
    EXPECT_FALSE(DosDateTimeToFileTime(static_cast<WORD>(date), static_cast<WORD>(time), &t));
    EXPECT_EQ(Ft(t), 0u);
  }
}

TEST_F(ZipReaderTest, ListsEntriesWithCountCacheAndRangeChecks) {
  const std::string zip = Make({{.name = "one.txt", .data = "1"}, {.name = "two.txt", .data = "22"}});
  std::vector<std::uint8_t> bytes = ReadAll(zip);
  ZipHandle* h = ZipOpen(bytes.data(), static_cast<std::uint32_t>(bytes.size()), kZipSourceMemory, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(IsZipReaderHandle(h));
  ZipEntryInfo e{};
  e.attributes = 0x77;
  // Index -1 asks for the archive as a whole: index returns the entry count, here 2. The 0x77 put
  // in beforehand must be cleared, so no stale attributes reach the caller.
  ASSERT_EQ(ZipGetEntry(h, -1, &e), kZipOk);
  EXPECT_EQ(e.index, 2);
  EXPECT_EQ(e.attributes, 0u);
  // With two entries the valid indices are 0 and 1. Of the negative numbers, -1 has its special
  // meaning and -2 is refused.
  EXPECT_EQ(ZipGetEntry(h, 2, &e), kZipArgs);
  EXPECT_EQ(ZipGetEntry(h, -2, &e), kZipArgs);
  ASSERT_EQ(ZipGetEntry(h, 1, &e), kZipOk);
  EXPECT_EQ(e.index, 1);
  EXPECT_STREQ(e.name, L"two.txt");
  EXPECT_EQ(e.uncompressedSize, 2);
  EXPECT_EQ(e.attributes, kZipAttrArchive);
  // The second request is answered from the cache: the archive bytes are not read again.
  std::fill(bytes.begin(), bytes.end(), 0);
  ZipEntryInfo again{};
  ASSERT_EQ(ZipGetEntry(h, 1, &again), kZipOk);
  EXPECT_STREQ(again.name, L"two.txt");
  // Entry 0 was not asked for before, so it has to be read from the bytes just zeroed and fails.
  // It also shows that the reader works on the caller's buffer, which must therefore outlive the
  // handle.
  EXPECT_NE(ZipGetEntry(h, 0, &again), kZipOk);
  EXPECT_EQ(ZipClose(h), kZipOk);
}

TEST_F(ZipReaderTest, HandleAndOpenErrors) {
  ZipEntryInfo e{};
  EXPECT_EQ(ZipGetEntry(nullptr, 0, &e), kZipArgs);
  EXPECT_EQ(ZipClose(nullptr), kZipArgs);
  EXPECT_EQ(ZipSetBaseFolder(nullptr, L"x"), kZipArgs);
  EXPECT_FALSE(IsZipReaderHandle(nullptr));
  // A handle of another kind lives on the stack here, so ZipClose must refuse it before it frees
  // anything.
  ZipHandle writer{2, nullptr};
  EXPECT_EQ(ZipGetEntry(&writer, 0, &e), kZipNotReader);
  EXPECT_EQ(ZipClose(&writer), kZipNotReader);
  EXPECT_EQ(ZipExtractEntry(&writer, 0, L"x"), kZipNotReader);

  const std::string notZip = dir_ / "not.zip";
  platform::WriteFileBytes(W(notZip).c_str(), "this is not an archive", 22);
  EXPECT_EQ(ZipOpenFile(W(notZip).c_str(), nullptr), nullptr);
  EXPECT_EQ(ZipOpenFile(W(dir_ / "missing.zip").c_str(), nullptr), nullptr);
  // ZipOpenFile reports each failure as a null handle; opening a ZipReader directly shows the code
  // behind it.
  ZipReader probe(nullptr);
  EXPECT_EQ(probe.Open(W(notZip).c_str(), 0, kZipSourcePath), kZipNoFile);
  EXPECT_EQ(probe.Open(nullptr, 0, 7), kZipArgs);

  const std::string zip = Make({{.name = "a.txt", .data = "a"}});
  ZipReader reader(nullptr);
  ASSERT_EQ(reader.Open(W(zip).c_str(), 0, kZipSourcePath), kZipOk);
  // A reader serves one archive, so a second Open is refused even for the same path.
  EXPECT_EQ(reader.Open(W(zip).c_str(), 0, kZipSourcePath), kZipAlreadyOpen);
  EXPECT_EQ(reader.ExtractEntry(0, nullptr, 0, kZipTargetPath), kZipArgs);
  char buf[4];
  EXPECT_EQ(reader.ExtractEntry(0, buf, 4, 9), kZipArgs);
  // The archive has one entry, so index 1 is already out of range.
  EXPECT_EQ(reader.ExtractEntry(1, buf, 4, kZipTargetMemory), kZipArgs);
}

TEST_F(ZipReaderTest, ReadsFromAnOpenFileAtItsPosition) {
  const std::string zip = Make({{.name = "a.txt", .data = "payload"}});
  // The archive starts behind 100 unrelated bytes. Its stored offsets count from the archive's own
  // start, so the reader has to add the file position it was given.
  std::vector<std::uint8_t> bytes(100, 'x');
  const auto archive = ReadAll(zip);
  bytes.insert(bytes.end(), archive.begin(), archive.end());
  const std::string joined = dir_ / "joined.bin";
  platform::WriteFileBytes(W(joined).c_str(), bytes.data(), bytes.size());
  std::FILE* f = std::fopen(joined.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 100, SEEK_SET);
  ZipHandle* h = ZipOpen(f, 0, kZipSourceHandle, nullptr);
  ASSERT_NE(h, nullptr);
  char out[16] = {};
  EXPECT_EQ(ZipExtractEntryTo(h, 0, out, sizeof(out), kZipTargetMemory), kZipOk);
  EXPECT_STREQ(out, "payload");
  ZipClose(h);
  std::fclose(f);  // the caller's file stays the caller's
}

TEST_F(ZipReaderTest, MemoryTargetStreamsInParts) {
  std::string data;
  // The pattern repeats every 23 characters, which does not divide 1024, so a part delivered twice
  // or skipped would not match.
  for (int i = 0; i < 5000; ++i) data += static_cast<char>('a' + i % 23);
  const std::string zip = Make({{.name = "big.txt", .data = data}});
  ZipHandle* h = ZipOpenFile(W(zip).c_str(), nullptr);
  ASSERT_NE(h, nullptr);
  std::string got;
  char part[1024];
  int code;
  // Repeating the call for the same entry continues where the last one stopped. The 5000 bytes
  // arrive as four full parts with kZipMore and a last one of 5000 - 4096 = 904 bytes with kZipOk.
  do {
    // Cleared each time, so bytes left from the previous part cannot pass for new data.
    std::memset(part, 0, sizeof(part));
    code = ZipExtractEntryTo(h, 0, part, sizeof(part), kZipTargetMemory);
    const size_t n = code == kZipMore ? sizeof(part) : data.size() - got.size();
    got.append(part, n);
  } while (code == kZipMore);
  EXPECT_EQ(code, kZipOk);
  EXPECT_EQ(got, data);
  ZipClose(h);
}

TEST_F(ZipReaderTest, ExtractsCleanedNamesFoldersAndNestedFiles) {
  const std::string zip = Make({
      {.name = "C:\\x\\a.txt", .data = "drive"},
      {.name = "/b.txt", .data = "root"},
      {.name = "sub/../c.txt", .data = "parent"},
      {.name = "dir/", .data = "", .externalAttributes = 0x10},
      {.name = "a/b/c.txt", .data = "deep"},
      {.name = "empty/", .data = "", .externalAttributes = 0},
  });
  const std::string out = dir_ / "out";
  ZipHandle* h = OpenAt(zip, out);
  ZipEntryInfo e{};
  ASSERT_EQ(ZipGetEntry(h, -1, &e), kZipOk);
  const int n = e.index;
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(ZipGetEntry(h, i, &e), kZipOk);
    // Extraction takes the cleaned name from ZipGetEntry, not the raw one in the archive, and
    // creates the folders that are missing.
    ASSERT_EQ(ZipExtractEntry(h, i, e.name), kZipOk) << i;
  }
  ZipClose(h);
  EXPECT_EQ(Slurp(out + "/x/a.txt"), "drive");
  EXPECT_EQ(Slurp(out + "/b.txt"), "root");
  EXPECT_EQ(Slurp(out + "/c.txt"), "parent");
  EXPECT_TRUE(std::filesystem::is_directory(out + "/dir"));
  EXPECT_TRUE(std::filesystem::is_directory(out + "/empty"));
  EXPECT_EQ(Slurp(out + "/a/b/c.txt"), "deep");
}

TEST_F(ZipReaderTest, AttributesAndTimesReachTheFile) {
  // "UT" block holding only the modification time 2001-09-09 01:46:40.
  std::vector<unsigned char> ut = {'U', 'T', 5, 0, 1, 0x00, 0xCA, 0x9A, 0x3B};
  const std::string zip = Make({
      {.name = "ro.txt", .data = "r", .host = kHostUnix, .externalAttributes = 0100444UL << 16},
      {.name = "dos.txt", .data = "d", .externalAttributes = 0x23},
      {.name = "ut.txt", .data = "u", .localExtra = ut},
      {.name = "rw.txt", .data = "w", .host = kHostUnix, .externalAttributes = 0100644UL << 16},
  });
  const std::string out = dir_ / "out";
  ZipHandle* h = OpenAt(zip, out);
  ZipEntryInfo e{};
  ASSERT_EQ(ZipGetEntry(h, 0, &e), kZipOk);
  EXPECT_EQ(e.attributes, kZipAttrReadOnly | kZipAttrArchive);
  ASSERT_EQ(ZipExtractEntry(h, 0, e.name), kZipOk);
  EXPECT_TRUE(IsReadOnly(out + "/ro.txt"));
  EXPECT_EQ(Slurp(out + "/ro.txt"), "r");
  // The platform does not replace a read-only file.
  EXPECT_EQ(ZipExtractEntry(h, 0, e.name), kZipNoFile);

  ASSERT_EQ(ZipGetEntry(h, 1, &e), kZipOk);
  // 0x23 is 0x01 read-only, 0x02 hidden and 0x20 archive.
  EXPECT_EQ(e.attributes, kZipAttrReadOnly | kZipAttrHidden | kZipAttrArchive);

  ASSERT_EQ(ZipGetEntry(h, 2, &e), kZipOk);
  const std::uint64_t dos = UnixToFt(1744459200);
  EXPECT_EQ(Ft(e.modificationTime), UnixToFt(1000000000));
  // The block gives no access or creation time, so both fall back to the DOS time of the entry.
  EXPECT_EQ(Ft(e.accessTime), dos);
  EXPECT_EQ(Ft(e.creationTime), dos);
  ASSERT_EQ(ZipExtractEntry(h, 2, e.name), kZipOk);
  struct stat st;
  ASSERT_EQ(::stat((out + "/ut.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);
  EXPECT_EQ(st.st_atime, 1744459200);

  ASSERT_EQ(ZipGetEntry(h, 3, &e), kZipOk);
  ASSERT_EQ(ZipExtractEntry(h, 3, e.name), kZipOk);
  EXPECT_FALSE(IsReadOnly(out + "/rw.txt"));
  ZipClose(h);
}

TEST_F(ZipReaderTest, InvalidDosTimeLeavesTheFileTimesAlone) {
  // A DOS date of 0 means month 0 and day 0, which is no valid date. The entry's time becomes 0,
  // and extraction must then not apply it.
  const std::string zip = Make({{.name = "zero.txt", .data = "z", .dosDate = 0}});
  const std::string out = dir_ / "out";
  ZipHandle* h = OpenAt(zip, out);
  ZipEntryInfo e{};
  ASSERT_EQ(ZipGetEntry(h, 0, &e), kZipOk);
  EXPECT_EQ(Ft(e.modificationTime), 0u);
  ASSERT_EQ(ZipExtractEntry(h, 0, e.name), kZipOk);
  ZipClose(h);
  struct stat st;
  ASSERT_EQ(::stat((out + "/zero.txt").c_str(), &st), 0);
  EXPECT_GT(st.st_mtime, 1700000000);  // written now, not dated 1601
}

TEST_F(ZipReaderTest, TruncatedTimestampBlockKeepsDosTimes) {
  // Flags announce all three times but the block holds only one.
  std::vector<unsigned char> ut = {'U', 'T', 5, 0, 7, 0x00, 0xCA, 0x9A, 0x3B};
  const std::string zip = Make({{.name = "t.txt", .data = "t", .localExtra = ut}});
  ZipHandle* h = ZipOpenFile(W(zip).c_str(), nullptr);
  ZipEntryInfo e{};
  ASSERT_EQ(ZipGetEntry(h, 0, &e), kZipOk);
  EXPECT_EQ(Ft(e.modificationTime), UnixToFt(1000000000));
  EXPECT_EQ(Ft(e.accessTime), UnixToFt(1744459200));
  ZipClose(h);
}

TEST_F(ZipReaderTest, EncipheredEntryNeedsTheRightPassword) {
  const std::string zip = Make({
      {.name = "secret.txt", .data = "hidden words, hidden words", .password = "kalyra"},
      {.name = "stored.txt", .data = "plain stored", .method = 0, .password = "kalyra"},
  });
  const struct {
    const char* password;
    int code;
  } cases[] = {{"kalyra", kZipOk}, {"wrong", kZipPassword}, {nullptr, kZipPassword}, {"", kZipPassword}};
  for (const auto& c : cases) {
    // Opening succeeds with any of these passwords; the password is tested only when an entry is
    // extracted.
    ZipHandle* h = ZipOpenFile(W(zip).c_str(), c.password);
    ASSERT_NE(h, nullptr);
    char out[64] = {};
    EXPECT_EQ(ZipExtractEntryTo(h, 0, out, sizeof(out), kZipTargetMemory), c.code) << (c.password ? c.password : "-");
    if (c.code == kZipOk) {
      EXPECT_STREQ(out, "hidden words, hidden words");
      char stored[64] = {};
      // A stored entry skips inflating, so this checks the deciphering by itself, with the same
      // handle and password.
      EXPECT_EQ(ZipExtractEntryTo(h, 1, stored, sizeof(stored), kZipTargetMemory), kZipOk);
      EXPECT_STREQ(stored, "plain stored");
    }
    ZipClose(h);
  }
}

TEST_F(ZipReaderTest, TraversalNamesAreRefused) {
  const std::string zip =
      Make({{.name = "sub/../../evil.txt", .data = "x"}, {.name = "..", .data = "y"}, {.name = "ok.txt", .data = "z"}});
  const std::string out = dir_ / "inner/out";
  ZipHandle* h = OpenAt(zip, out);
  ZipEntryInfo e{};
  ASSERT_EQ(ZipGetEntry(h, 0, &e), kZipOk);
  EXPECT_STREQ(e.name, L"../evil.txt");
  EXPECT_EQ(ZipExtractEntry(h, 0, e.name), kZipNoFile);
  // The name given by the caller is checked as well, not just the one from the archive. This one
  // would climb two levels above the base folder.
  EXPECT_EQ(ZipExtractEntry(h, 0, L"a/../../../evil.txt"), kZipNoFile);
  ASSERT_EQ(ZipGetEntry(h, 1, &e), kZipOk);
  EXPECT_EQ(ZipExtractEntry(h, 1, e.name), kZipNoFile);
  ASSERT_EQ(ZipGetEntry(h, 2, &e), kZipOk);
  // A refused entry does not spoil the handle: the next proper one is still extracted.
  EXPECT_EQ(ZipExtractEntry(h, 2, e.name), kZipOk);
  ZipClose(h);
  // The first name would land beside the base folder, in inner, and the caller's name one level
  // higher, so both places are checked.
  EXPECT_FALSE(Exists(dir_ / "inner/evil.txt"));
  EXPECT_FALSE(Exists(dir_ / "evil.txt"));
  EXPECT_EQ(Slurp(out + "/ok.txt"), "z");
}

TEST_F(ZipReaderTest, DamagedDataIsAFailure) {
  const std::string text = "The quick brown fox jumps over the lazy dog, again and again and again.";
  const std::string zip = Make({{.name = "stored.txt", .data = text, .method = 0},
                                {.name = "deflated.txt", .data = text}});
  std::vector<std::uint8_t> bytes = ReadAll(zip);
  // Flip one byte inside each entry's data (the stored text is found verbatim).
  const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  ASSERT_NE(at, bytes.end());
  // Turns the b of "brown" into B. The length stays right, so only the checksum can reveal the
  // change.
  at[10] ^= 0x20;
  // The deflated data follows the second local header's name.
  const std::string second = "deflated.txt";
  // The search starts at the stored text, so its first match is the name in the second local
  // header, which comes before the central directory.
  auto name = std::search(at, bytes.end(), second.begin(), second.end());
  ASSERT_NE(name, bytes.end());
  name[second.size()] ^= 0xFF;
  name[second.size() + 1] ^= 0x55;
  ZipHandle* h = ZipOpen(bytes.data(), static_cast<std::uint32_t>(bytes.size()), kZipSourceMemory, nullptr);
  ASSERT_NE(h, nullptr);
  ZipSetBaseFolder(h, W(dir_ / "out").c_str());
  EXPECT_EQ(ZipExtractEntry(h, 0, L"stored.txt"), kZipCorrupt);  // CRC mismatch
  const int code = ZipExtractEntry(h, 1, L"deflated.txt");
  // Damaged deflate data may be undecodable or may decode to wrong bytes, so either code is
  // accepted.
  EXPECT_TRUE(code == kZipFlate || code == kZipCorrupt) << code;
  ZipClose(h);
}

TEST_F(ZipReaderTest, InconsistentLocalHeaderIsCorrupt) {
  const std::string zip = Make({{.name = "a.txt", .data = "abc"}});
  std::vector<std::uint8_t> bytes = ReadAll(zip);
  ASSERT_EQ(bytes[0], 'P');
  bytes[0] = 'X';  // local header signature
  ZipHandle* h = ZipOpen(bytes.data(), static_cast<std::uint32_t>(bytes.size()), kZipSourceMemory, nullptr);
  // Opening succeeds because the central directory is intact; the damaged local header is noticed
  // only when the entry is read.
  ASSERT_NE(h, nullptr);
  ZipEntryInfo e{};
  EXPECT_EQ(ZipGetEntry(h, 0, &e), kZipCorrupt);
  ZipClose(h);
}

// Sorted because directory_iterator gives no fixed order. It throws for a missing folder, so the
// folder must exist by the time of the call.
std::vector<std::string> FolderListing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(ZipReaderTest, AnEntryThatInflatesPastItsDeclaredSizeStopsThere) {
  const std::string zip = dir_ / "liar.zip";
  const std::string real(4 << 20, '\0');
  // The checksum is right for the full 4 MiB, so only the declared size of 100 is false.
  WriteRawZip(zip, {{.name = "liar.bin", .deflated = RawDeflate(real), .declaredSize = 100, .crc = Crc(real)}});
  const std::string out = dir_ / "out";
  std::filesystem::create_directories(out);

  ZipHandle* h = OpenAt(zip, out);
  ASSERT_NE(h, nullptr);
  // To a path: no file, and nothing beside it.
  EXPECT_EQ(ZipExtractEntry(h, 0, L"liar.bin"), kZipCorrupt);
  EXPECT_TRUE(FolderListing(out).empty());
  // To an open file: no more than the declared bytes reach it.
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ZipExtractEntryTo(h, 0, f, 0, kZipTargetHandle), kZipCorrupt);
  EXPECT_LE(std::ftell(f), 100);
  std::fclose(f);
  // To memory.
  std::vector<char> buffer(1 << 16);
  // The buffer has room for 65536 bytes, far more than declared, and the surplus must still be
  // reported instead of being delivered.
  EXPECT_EQ(ZipExtractEntryTo(h, 0, buffer.data(), static_cast<std::uint32_t>(buffer.size()), kZipTargetMemory),
            kZipCorrupt);
  ZipClose(h);
}

TEST_F(ZipReaderTest, AFailedEntryLeavesTheFileItWouldReplace) {
  const std::string zip = dir_ / "liar.zip";
  const std::string real(1 << 20, 'x');
  WriteRawZip(zip, {{.name = "keep.txt", .deflated = RawDeflate(real), .declaredSize = 10, .crc = Crc(real)}});
  const std::string out = dir_ / "out";
  std::filesystem::create_directories(out);
  platform::WriteFileBytes(W(out + "/keep.txt").c_str(), "old", 3);
  ZipHandle* h = OpenAt(zip, out);
  ASSERT_NE(h, nullptr);
  // The entry fails only while its data is being unpacked, so the old file must not be truncated
  // or removed before the new content has passed. The listing below also rules out a leftover
  // temporary file.
  EXPECT_EQ(ZipExtractEntry(h, 0, L"keep.txt"), kZipCorrupt);
  ZipClose(h);
  EXPECT_TRUE(Slurp(out + "/keep.txt") == "old");
  EXPECT_EQ(FolderListing(out), std::vector<std::string>{"keep.txt"});
}

// Reads an entry to memory in 1 MiB steps; the last code.
int DrainToMemory(ZipHandle* h, int index) {
  // Kept static so that 1 MiB does not go on the stack. The content is discarded, and each step
  // overwrites the last.
  static std::vector<char> buffer(1 << 20);
  int code;
  do code = ZipExtractEntryTo(h, index, buffer.data(), static_cast<std::uint32_t>(buffer.size()), kZipTargetMemory);
  while (code == kZipMore);
  return code;
}

TEST_F(ZipReaderTest, APackageMayNotInflateToManyTimesItsSize) {
  // One 17 MiB entry of zeros: a few kilobytes of archive.
  const std::string big = Make({{.name = "zeros.bin", .data = std::string(17 << 20, '\0')}}, "big.zip");
  ZipHandle* h = ZipOpenFile(W(big).c_str(), nullptr);
  ASSERT_NE(h, nullptr);
  // The declared size is honest here; the entry is refused because 17 MiB exceeds what so small an
  // archive may unpack to.
  EXPECT_EQ(DrainToMemory(h, 0), kZipFlate);
  ZipClose(h);

  // Twenty entries that share one 1 MiB stream of zeros: the first sixteen fit the allowance.
  std::vector<std::uint8_t> shared = ReadAll(Make({{.name = "a0.bin", .data = std::string(1 << 20, '\0')}}, "s.zip"));
  ShareFirstStream(shared, 19);
  h = ZipOpen(shared.data(), static_cast<std::uint32_t>(shared.size()), kZipSourceMemory, nullptr);
  ASSERT_NE(h, nullptr);
  ZipEntryInfo e{};
  ASSERT_EQ(ZipGetEntry(h, -1, &e), kZipOk);
  ASSERT_EQ(e.index, 20);
  // The total is kept per handle and not per entry: 16 times 1 MiB uses up the 16 MiB allowance,
  // and entries 16 to 19 fail although each is small.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(DrainToMemory(h, i), i < 16 ? kZipOk : kZipFlate) << i;
  ZipClose(h);
}

TEST_F(ZipReaderTest, EntriesSharingAStreamStopAtThePackageBudget) {
  std::string text;
  // Changing numbers instead of one repeated character, so the comparison of a1.bin below would
  // notice shifted or missing data.
  for (int i = 0; text.size() < (1 << 20); ++i) text += std::to_string(i * 7919 % 100003) + ",";
  text.resize(1 << 20);
  std::vector<std::uint8_t> bytes = ReadAll(Make({{.name = "a0.bin", .data = text}}, "s.zip"));
  ShareFirstStream(bytes, 3);
  const std::string zip = dir_ / "shared.zip";
  platform::WriteFileBytes(W(zip).c_str(), bytes.data(), bytes.size());
  const std::string out = dir_ / "out";
  ZipHandle* h = OpenAt(zip, out);
  ASSERT_NE(h, nullptr);
  // The budget is 5 * 524288 = 2621440 bytes, or 2.5 MiB. Two entries of 1 MiB fit; the third
  // would bring the total to 3 MiB.
  EXPECT_EQ(ZipSetExtractionBudget(h, 5 * (1 << 19)), kZipOk);
  const wchar_t* names[] = {L"a0.bin", L"a1.bin", L"a2.bin", L"a3.bin"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ZipExtractEntry(h, i, names[i]), i < 2 ? kZipOk : kZipFlate) << i;
  ZipClose(h);
  EXPECT_TRUE(Slurp(out + "/a1.bin") == text);
  // The entries over budget leave no partial files.
  EXPECT_EQ(FolderListing(out), (std::vector<std::string>{"a0.bin", "a1.bin"}));
  EXPECT_EQ(ZipSetExtractionBudget(nullptr, 1), kZipArgs);
}

}  // namespace
