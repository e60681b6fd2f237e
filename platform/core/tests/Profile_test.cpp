#include "platform/core/Profile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/core/CodePage.h"

namespace {

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
void WriteAll(const std::filesystem::path& p, const std::string& s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}
std::wstring Get(const std::wstring& file, const wchar_t* sec, const wchar_t* key, const wchar_t* def = L"DEF",
                 DWORD size = 256) {
  std::vector<wchar_t> buf(size + 1, L'#');
  const DWORD n = GetPrivateProfileString(sec, key, def, buf.data(), size, file.c_str());
  EXPECT_EQ(buf[n], L'\0');
  return std::wstring(buf.data(), n);
}
// A zero-separated list as a vector.
std::vector<std::wstring> List(const std::wstring& file, const wchar_t* sec) {
  std::vector<wchar_t> buf(1024, L'#');
  const DWORD n = GetPrivateProfileString(sec, nullptr, nullptr, buf.data(), 1024, file.c_str());
  std::vector<std::wstring> out;
  for (DWORD i = 0; i < n;) {
    std::wstring s(buf.data() + i);
    out.push_back(s);
    i += static_cast<DWORD>(s.size()) + 1;
  }
  return out;
}

const char kSample[] =
    "; comment\r\n"
    "[Main]\r\n"
    "Name = Kalyra \r\n"
    "Count=12abc\r\n"
    "Neg=-7\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Empty=\r\n"
    "Text=abc\r\n"
    "name=second\r\n"
    "\r\n"
    "[Other]\r\n"
    "Key=1\r\n"
    "[main]\r\n"
    "Late=yes\r\n";

class ProfileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::wstring file = dir.program() + L"test.ini";
  void SetUp() override { WriteAll(dir.path() / "test.ini", kSample); }
};

TEST_F(ProfileTest, LookupsFollowThePlatformRules) {
  struct Case { const wchar_t* sec; const wchar_t* key; std::wstring want; } cases[] = {
      {L"Main", L"Name", L"Kalyra"},         // blanks around the value trimmed
      {L"MAIN", L"NAME", L"Kalyra"},         // names without regard to case; the first key wins
      {L"Main", L"Quoted", L"  spaced  "},   // matching quotes removed, inner blanks kept
      {L"Main", L"Empty", L""},              // present but empty: not the default
      {L"Main", L"Missing", L"DEF"},         // missing key
      {L"Nowhere", L"Name", L"DEF"},         // missing section
      {L"main", L"Late", L"DEF"},            // only the first section of a name is read
      {L"Other", L"Key", L"1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Get(file, c.sec, c.key), c.want) << c.sec << "/" << c.key;
  EXPECT_EQ(Get(dir.program() + L"absent.ini", L"Main", L"Name", L"fallback  "), L"fallback");
}

TEST_F(ProfileTest, ValuesAreCutToTheBuffer) {
  EXPECT_EQ(Get(file, L"Main", L"Name", L"", 4), L"Kal");
  EXPECT_EQ(Get(file, L"Main", L"Name", L"", 1), L"");
  EXPECT_EQ(Get(file, L"Main", L"Missing", L"defaultvalue", 5), L"defa");
  // A list that does not fit is cut to size-2 and still ends in two zeros.
  wchar_t buf[8];
  EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, nullptr, buf, 8, file.c_str()), 6u);
  EXPECT_EQ(buf[6], 0);
  EXPECT_EQ(buf[7], 0);
}

TEST_F(ProfileTest, Numbers) {
  EXPECT_EQ(GetPrivateProfileInt(L"Main", L"Count", 5, file.c_str()), 12u);       // trailing text ignored
  EXPECT_EQ(static_cast<int>(GetPrivateProfileInt(L"Main", L"Neg", 5, file.c_str())), -7);
  EXPECT_EQ(GetPrivateProfileInt(L"Main", L"Text", 5, file.c_str()), 0u);         // no digits
  EXPECT_EQ(GetPrivateProfileInt(L"Main", L"Missing", 5, file.c_str()), 5u);      // default
  EXPECT_EQ(GetPrivateProfileInt(L"Main", L"Empty", 5, file.c_str()), 0u);
}

TEST_F(ProfileTest, Enumeration) {
  EXPECT_EQ(List(file, nullptr), (std::vector<std::wstring>{L"Main", L"Other", L"main"}));
  EXPECT_EQ(List(file, L"main"),
            (std::vector<std::wstring>{L"Name", L"Count", L"Neg", L"Quoted", L"Empty", L"Text", L"name"}));
  EXPECT_TRUE(List(file, L"None").empty());
  wchar_t sec[256];
  const DWORD n = GetPrivateProfileSection(L"Other", sec, 256, file.c_str());
  EXPECT_EQ(std::wstring(sec, n), std::wstring(L"Key=1", 5) + L'\0');
}

TEST_F(ProfileTest, WritingKeepsOrderAndAppendsNewSectionsAtTheEnd) {
  ASSERT_TRUE(WritePrivateProfileString(L"main", L"NAME", L"changed", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString(L"Main", L"Added", L"1", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString(L"New", L"K", L"v", file.c_str()));
  const std::string text = ReadAll(dir.path() / "test.ini");
  EXPECT_EQ(text,
            "; comment\r\n[Main]\r\nNAME=changed\r\nCount=12abc\r\nNeg=-7\r\nQuoted=\"  spaced  \"\r\nEmpty=\r\n"
            "Text=abc\r\nname=second\r\nAdded=1\r\n\r\n[Other]\r\nKey=1\r\n[main]\r\nLate=yes\r\n[New]\r\nK=v\r\n");
}

TEST_F(ProfileTest, DeletingKeysAndSections) {
  ASSERT_TRUE(WritePrivateProfileString(L"Main", L"Count", nullptr, file.c_str()));
  EXPECT_EQ(Get(file, L"Main", L"Count"), L"DEF");
  ASSERT_TRUE(WritePrivateProfileString(L"OTHER", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(List(file, nullptr), (std::vector<std::wstring>{L"Main", L"main"}));
  EXPECT_EQ(Get(file, L"Main", L"Text"), L"abc");
  // Deleting what is not there succeeds and changes nothing.
  const std::string before = ReadAll(dir.path() / "test.ini");
  EXPECT_TRUE(WritePrivateProfileString(L"Gone", nullptr, nullptr, file.c_str()));
  EXPECT_TRUE(WritePrivateProfileString(L"Main", L"Gone", nullptr, file.c_str()));
  EXPECT_EQ(ReadAll(dir.path() / "test.ini"), before);
}

TEST_F(ProfileTest, LineBreaksNeverMakeNewSectionsOrKeys) {
  const std::string before = ReadAll(dir.path() / "test.ini");
  // A value keeps its first line, which is what would be read back of it.
  struct Case { const wchar_t* value; const wchar_t* want; } values[] = {
      {L"first\r\n[Injected]\r\nKey=1", L"first"},
      {L"a\nInjected=1", L"a"},
      {L"b\rInjected=1", L"b"},
      {L"\r\n[Injected]", L""},
  };
  for (const auto& c : values) {
    ASSERT_TRUE(WritePrivateProfileString(L"Main", L"Evil", c.value, file.c_str()));
    EXPECT_EQ(Get(file, L"Main", L"Evil"), c.want);
    EXPECT_EQ(Get(file, L"Main", L"Injected"), L"DEF");
  }
  EXPECT_EQ(List(file, nullptr), (std::vector<std::wstring>{L"Main", L"Other", L"main"}));
  EXPECT_EQ(Get(file, L"Injected", L"Key"), L"DEF");
  // Names that cannot stay on their line are refused and change nothing.
  ASSERT_TRUE(WritePrivateProfileString(L"Main", L"Evil", nullptr, file.c_str()));
  const std::string kept = ReadAll(dir.path() / "test.ini");
  struct Name { const wchar_t* section; const wchar_t* key; } names[] = {
      {L"Main]\r\n[Injected", L"K"}, {L"Main", L"K\nInjected"}, {L"Main", L"Injected=1\rK"}, {L"Main", L"Injected=1"},
  };
  for (const auto& n : names) {
    EXPECT_FALSE(WritePrivateProfileString(n.section, n.key, L"v", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(n.section, n.key, nullptr, file.c_str()));
  }
  EXPECT_FALSE(WritePrivateProfileString(L"Main\n[Injected]", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(ReadAll(dir.path() / "test.ini"), kept);
  EXPECT_EQ(kept, before);
}

// A name with blanks around it is the name the file's lines give back: a write under it can be
// read under it, and it finds the section or key of the trimmed name.
TEST_F(ProfileTest, NamesWithBlanksAroundThemAreTheirTrimmedNames) {
  ASSERT_TRUE(WritePrivateProfileString(L"Fresh ", L" Key\t", L"v1", file.c_str()));
  EXPECT_EQ(Get(file, L"Fresh ", L" Key\t"), L"v1");
  EXPECT_EQ(Get(file, L"Fresh", L"Key"), L"v1");
  ASSERT_TRUE(WritePrivateProfileString(L"  main", L"Name ", L"Other", file.c_str()));
  EXPECT_EQ(Get(file, L"Main", L"Name"), L"Other");
  EXPECT_EQ(List(file, nullptr), (std::vector<std::wstring>{L"Main", L"Other", L"main", L"Fresh"}));
  wchar_t section[64];
  EXPECT_GT(GetPrivateProfileSection(L" Fresh", section, 64, file.c_str()), 0u);
  EXPECT_EQ(std::wstring(section), L"Key=v1");
}

// Reads are served from a parse kept while the file is unchanged: every kind of change shows.
TEST_F(ProfileTest, ReadsSeeEveryChangeOfTheFile) {
  const auto path = dir.path() / "test.ini";
  // Files changed a moment ago are read afresh each time; let this one settle so it is kept.
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
  auto sameSizeRewrite = [&](const char* from, const char* to) {
    std::string text = ReadAll(path);
    text.replace(text.find(from), std::strlen(from), to);
    return text;
  };
  settle();
  ASSERT_EQ(Get(file, L"Other", L"Key"), L"1");
  // Our own writer.
  ASSERT_TRUE(WritePrivateProfileString(L"Other", L"Key", L"2", file.c_str()));
  EXPECT_EQ(Get(file, L"Other", L"Key"), L"2");
  settle();
  ASSERT_EQ(Get(file, L"Other", L"Key"), L"2");
  // Another writer, in place, same size.
  WriteAll(path, sameSizeRewrite("Key=2", "Key=3"));
  EXPECT_EQ(Get(file, L"Other", L"Key"), L"3");
  settle();
  ASSERT_EQ(Get(file, L"Other", L"Key"), L"3");
  // Another writer that puts the old modification time back: the change time still moves.
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  WriteAll(path, sameSizeRewrite("Key=3", "Key=4"));
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  EXPECT_EQ(Get(file, L"Other", L"Key"), L"4");
  settle();
  ASSERT_EQ(Get(file, L"Other", L"Key"), L"4");
  // Replaced by another file of the same size.
  WriteAll(dir.path() / "other.ini", sameSizeRewrite("Key=4", "Key=5"));
  std::filesystem::rename(dir.path() / "other.ini", path);
  EXPECT_EQ(Get(file, L"Other", L"Key"), L"5");
  settle();
  ASSERT_EQ(Get(file, L"Other", L"Key"), L"5");
  std::filesystem::remove(path);
  EXPECT_EQ(Get(file, L"Other", L"Key"), L"DEF");
  EXPECT_TRUE(List(file, nullptr).empty());
}

TEST_F(ProfileTest, ReadersAndAWriterOnSeveralThreads) {
  std::atomic<bool> wrong{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        const std::wstring v = Get(file, L"Other", L"Key");
        if (v.empty() || v.find_first_not_of(L"0123456789") != std::wstring::npos) wrong = true;
        if (Get(file, L"Main", L"Text") != L"abc") wrong = true;
      }
    });
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(WritePrivateProfileString(L"Other", L"Key", std::to_wstring(i).c_str(), file.c_str()));
  for (auto& r : readers) r.join();
  EXPECT_FALSE(wrong);
  EXPECT_EQ(Get(file, L"Other", L"Key"), L"49");
}

// Text that does not survive decoding, and line ends of another kind, stay as they were in every
// line a write does not change.
// A file larger than any the program writes reads as missing and is never replaced by a write;
// one just under the limit is read and written as usual.
TEST_F(ProfileTest, FilesBeyondTheSizeLimitAreNeitherReadNorReplaced) {
  const std::string head = "[Main]\r\nName=Kalyra\r\nCount=12\r\n";
  const size_t limit = static_cast<size_t>(kMaxProfileFileBytes);
  const struct {
    size_t size;
    bool read;
  } cases[] = {{limit, true}, {limit + 1, false}, {limit + (8u << 20), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string text = head + ";" + std::string(c.size - head.size() - 3, 'x') + "\r\n";
    ASSERT_EQ(text.size(), c.size);
    WriteAll(dir.path() / "test.ini", text);
    EXPECT_EQ(Get(file, L"Main", L"Name"), c.read ? L"Kalyra" : L"DEF");
    EXPECT_EQ(GetPrivateProfileInt(L"Main", L"Count", 5, file.c_str()), c.read ? 12u : 5u);
    EXPECT_EQ(List(file, nullptr), c.read ? std::vector<std::wstring>{L"Main"} : std::vector<std::wstring>{});
    EXPECT_EQ(WritePrivateProfileString(L"Main", L"Late", L"yes", file.c_str()), c.read ? TRUE : FALSE);
    if (!c.read) {
      EXPECT_EQ(ReadAll(dir.path() / "test.ini"), text);
    }
  }
}

TEST(ProfileBytesTest, LinesAWriteDoesNotTouchKeepTheirBytes) {
  TempDir dir;
  struct Case { const char* name; std::string before; std::string after; } cases[] = {
      {"gbk.ini", "[A]\r\nK=\xFF\xFF\x81\r\n[\xFE\xFF" "B]\nL=1\r\n", "[A]\r\nK=\xFF\xFF\x81\r\nN=v\r\n[\xFE\xFF" "B]\nL=1\r\n"},
      {"utf8.ini", "\xEF\xBB\xBF[A]\nK=\xC3\x28\xED\xA0\x80\n", "\xEF\xBB\xBF[A]\nK=\xC3\x28\xED\xA0\x80\nN=v\n"},
      {"utf16.ini", std::string("\xFF\xFE[\0A\0]\0\r\0\n\0K\0=\0\n\0", 18),
       std::string("\xFF\xFE[\0A\0]\0\r\0\n\0K\0=\0\n\0N\0=\0v\0\r\0\n\0", 28)},
  };
  for (const auto& c : cases) {
    WriteAll(dir.path() / c.name, c.before);
    const std::wstring file = dir.program() + platform::Utf8ToWide(c.name);
    const std::vector<std::wstring> sections = List(file, nullptr);
    ASSERT_TRUE(WritePrivateProfileString(L"A", L"N", L"v", file.c_str())) << c.name;
    EXPECT_EQ(ReadAll(dir.path() / c.name), c.after) << c.name;
    EXPECT_EQ(List(file, nullptr), sections) << c.name;
  }
}

TEST(ProfileEncodingTest, EachEncodingIsReadAndKeptOnWrite) {
  TempDir dir;
  const std::wstring chinese = L"彩妆软件";
  struct Case { const char* name; std::string prefix; std::string body; } cases[] = {
      {"utf16.ini", "\xFF\xFE", ""},
      {"utf8.ini", "\xEF\xBB\xBF", platform::WideToUtf8(L"[语言]\r\n名称=" + chinese + L"\r\n")},
      {"gbk.ini", "", platform::WideToGbk(L"[语言]\r\n名称=" + chinese + L"\r\n")},
  };
  // UTF-16LE body by hand.
  for (wchar_t c : std::wstring(L"[语言]\r\n名称=" + chinese + L"\r\n")) {
    cases[0].body += static_cast<char>(c & 0xFF);
    cases[0].body += static_cast<char>((c >> 8) & 0xFF);
  }
  for (const auto& c : cases) {
    WriteAll(dir.path() / c.name, c.prefix + c.body);
    const std::wstring file = dir.program() + platform::Utf8ToWide(c.name);
    EXPECT_EQ(Get(file, L"语言", L"名称"), chinese) << c.name;
    ASSERT_TRUE(WritePrivateProfileString(L"语言", L"新", L"值", file.c_str()));
    const std::string text = ReadAll(dir.path() / c.name);
    EXPECT_EQ(text.substr(0, c.prefix.size()), c.prefix) << c.name;
    EXPECT_EQ(Get(file, L"语言", L"新"), L"值") << c.name;
    EXPECT_EQ(Get(file, L"语言", L"名称"), chinese) << c.name;
  }
  // A new file is UTF-8 with a byte-order mark.
  const std::wstring fresh = dir.program() + L"fresh.ini";
  ASSERT_TRUE(WritePrivateProfileString(L"S", L"K", L"中", fresh.c_str()));
  EXPECT_EQ(ReadAll(dir.path() / "fresh.ini"), "\xEF\xBB\xBF[S]\r\nK=" + platform::WideToUtf8(L"中") + "\r\n");
  // No folder, no file.
  EXPECT_FALSE(WritePrivateProfileString(L"S", L"K", L"v", (dir.program() + L"no\\such\\x.ini").c_str()));
}

}  // namespace

namespace {

// Writes in one save leave the file byte for byte as the same writes one at a time do, whatever
// line ends, encoding and damage the file starts with.
TEST(ProfileBatchTest, OneSaveWritesWhatASavePerWriteWould) {
  TempDir dir;
  const std::string utf16Body("[\0A\0]\0\r\0\n\0K\0=\0\n\0", 16);
  struct Case { const char* label; std::optional<std::string> before; } cases[] = {
      {"sample", std::string(kSample)},
      {"missing file", std::nullopt},
      {"empty file", std::string()},
      {"one blank line", std::string("\r\n")},
      {"line feeds, no final line end", std::string("[A]\nK=1\n[B]\nL=2")},
      {"no line end at all", std::string("[A]")},
      {"a lone carriage return at the end", std::string("[A]\r")},
      {"stray bytes (GBK)", std::string("[A]\r\nK=\xFF\xFF\x81\r\n[\xFE\xFF" "B]\nL=1\r\n")},
      {"UTF-16", std::string("\xFF\xFE", 2) + utf16Body},
  };
  const ProfileWrite writes[] = {
      {L"A", L"K", L"changed"},  {L"A", L"New", L"1"},      {L"Main", L"Count", nullptr},
      {L"Other", nullptr, nullptr}, {L" B ", L"M", L"x\r\ny"}, {L"A", L"Gone", nullptr},
      {L"Fresh", L"F", L"中"},   {L"A", nullptr, nullptr},  {L"A", L"Back", L"2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(dir.path() / "one.ini");
    std::filesystem::remove(dir.path() / "each.ini");
    if (c.before) {
      WriteAll(dir.path() / "one.ini", *c.before);
      WriteAll(dir.path() / "each.ini", *c.before);
    }
    const std::wstring one = dir.program() + L"one.ini", each = dir.program() + L"each.ini";
    for (const ProfileWrite& w : writes) ASSERT_TRUE(WritePrivateProfileString(w.section, w.key, w.value, each.c_str()));
    ASSERT_TRUE(WritePrivateProfileStrings(writes, one.c_str()));
    EXPECT_EQ(ReadAll(dir.path() / "one.ini"), ReadAll(dir.path() / "each.ini"));
  }
  // Only deletions of what is not there: no file is made.
  const ProfileWrite nothing[] = {{L"A", nullptr, nullptr}, {L"A", L"K", nullptr}};
  EXPECT_TRUE(WritePrivateProfileStrings(nothing, (dir.program() + L"none.ini").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.ini"));
}

TEST(ProfileBatchTest, ARefusedWriteWritesNothing) {
  TempDir dir;
  WriteAll(dir.path() / "t.ini", kSample);
  const std::wstring file = dir.program() + L"t.ini";
  const ProfileWrite writes[] = {{L"Main", L"Name", L"new"}, {L"Main", L"A=B", L"v"}};
  EXPECT_FALSE(WritePrivateProfileStrings(writes, file.c_str()));
  EXPECT_EQ(ReadAll(dir.path() / "t.ini"), kSample);
}

}  // namespace
