#include "platform/core/KeptByStamp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "TempDir.h"

namespace {

void Write(const TempDir& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir.path() / name, std::ios::binary) << text;
}
// Past the margin a read needs before it may keep what it read of a just-written file.
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

// Reads a file's text and counts the reads.
struct Reader {
  const TempDir& dir;
  int reads = 0;
  std::optional<std::string> operator()(const std::string& name) {
    ++reads;
    std::ifstream in(dir.path() / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

}  // namespace

TEST(KeptByStamp, ASettledFileIsReadOnceUntilItChanges) {
  TempDir dir;
  Write(dir, "a.ini", "one");
  Settle();
  platform::KeptByStamp<std::string> kept(4);
  Reader reader{dir};
  auto get = [&] { return kept.Get(dir.Program("a.ini"), 0, [&] { return reader("a.ini"); }); };
  EXPECT_EQ(get(), "one");
  EXPECT_EQ(get(), "one");
  EXPECT_EQ(reader.reads, 1);

  Write(dir, "a.ini", "two, longer");
  EXPECT_EQ(get(), "two, longer");
  EXPECT_EQ(reader.reads, 2);
  // Just written: it may still be changing within its stamp's tick, so it is read each time.
  EXPECT_EQ(get(), "two, longer");
  EXPECT_EQ(reader.reads, 3);
  Settle();
  EXPECT_EQ(get(), "two, longer");
  EXPECT_EQ(get(), "two, longer");
  EXPECT_EQ(reader.reads, 4);
  EXPECT_EQ(kept.Size(), 1u);
}

TEST(KeptByStamp, PartsOfAFileAreKeptApartAndAllGoWhenTheFileChanges) {
  TempDir dir;
  Write(dir, "lang.ini", "v1");
  Settle();
  platform::KeptByStamp<std::string, std::wstring> kept(8);
  int reads = 0;
  auto get = [&](const std::wstring& part) {
    return kept.Get(dir.Program("lang.ini"), part, [&] {
      ++reads;
      return std::optional<std::string>(std::string(part.begin(), part.end()));
    });
  };
  EXPECT_EQ(get(L"open"), "open");
  EXPECT_EQ(get(L"save"), "save");
  EXPECT_EQ(get(L"open"), "open");
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(kept.Size(), 2u);

  Write(dir, "lang.ini", "v2 changed");
  Settle();
  EXPECT_EQ(get(L"open"), "open");
  EXPECT_EQ(reads, 3);
  // What was read of the older file is dropped, not left to fill the store.
  EXPECT_EQ(kept.Size(), 1u);
}

TEST(KeptByStamp, NothingIsKeptOfAMissingFileOrAReadThatFails) {
  TempDir dir;
  platform::KeptByStamp<std::string> kept(4);
  Reader reader{dir};
  for (int k = 0; k < 2; ++k)
    EXPECT_EQ(kept.Get(dir.Program("gone.ini"), 0, [&] { return reader("gone.ini"); }), std::nullopt);
  // A file that exists but gives no value (a broken picture) is tried again next time.
  Write(dir, "broken.png", "x");
  Settle();
  int failures = 0;
  for (int k = 0; k < 2; ++k)
    EXPECT_EQ(kept.Get(dir.Program("broken.png"), 0, [&] { ++failures; return std::optional<std::string>(); }),
              std::nullopt);
  EXPECT_EQ(reader.reads, 2);
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(kept.Size(), 0u);
}

TEST(KeptByStamp, TheOldestGoesAtCapacityAndCopiesAreWhatCallersGet) {
  TempDir dir;
  for (const char* name : {"a", "b", "c"}) Write(dir, name, name);
  Settle();
  platform::KeptByStamp<std::string> kept(2);
  Reader reader{dir};
  int copies = 0;
  auto get = [&](const std::string& name) {
    return kept.Get(dir.Program(name), 0, [&] { return reader(name); }, [&](const std::string& v) {
      ++copies;
      return v;
    });
  };
  get("a");
  get("b");
  get("c");  // "a" goes
  EXPECT_EQ(kept.Size(), 2u);
  EXPECT_EQ(reader.reads, 3);
  get("c");
  get("b");
  EXPECT_EQ(reader.reads, 3);
  get("a");
  EXPECT_EQ(reader.reads, 4);
  // One copy kept per fresh read, one handed out per kept read.
  EXPECT_EQ(copies, 4 + 2);
}
