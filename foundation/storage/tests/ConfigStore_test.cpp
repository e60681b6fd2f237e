/*
 * Exercises the configuration store against a real enciphered database file. The tests go in
 * through InitConfigTable, ReadConfigValue and WriteConfigValue, then look at the outcome by a
 * second route: fixture helpers that open the same file with the application key and run plain SQL
 * on it. Store and helpers share nothing but that file, so a helper opens its own connection and
 * gives it up on return. The table has to exist first: without InitConfigTable, reads and writes
 * report failure.
 */
#include "foundation/storage/ConfigStore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/storage/Database.h"
#include "foundation/storage/tests/StoreTestFolder.h"

namespace {

struct Row {
  int id, parent;
  std::wstring name, value;
  int shop;  // -1 for NULL
  bool operator==(const Row& o) const {
    return id == o.id && parent == o.parent && name == o.name && value == o.value && shop == o.shop;
  }
};

// gtest prints a mismatching row through this operator, so the seeded Type row shows as
// 4,3,Type,0,-1 instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << r.id << "," << r.parent << "," << platform::WideToUtf8(r.name) << "," << platform::WideToUtf8(r.value)
            << "," << r.shop;
}

class ConfigStore : public ::testing::Test {
 protected:
  // Reads the table in ID order, so while IDs have no gaps, index n holds ID n + 1. It also
  // expects Deleted to be 0 and Description to be NULL in each row, so it does not suit a test
  // that has marked a row deleted.
  std::vector<Row> Rows() {
    SQLite::CADODatabase db;
    EXPECT_EQ(db.Open(ConfigDatabasePath(), ApplicationDatabaseKey()), 0);
    std::vector<Row> rows;
    SQLite::CADORecordSet set;
    // The fields below are fetched by position, 0 to 6, so the column list and those calls must
    // change together.
    set = db.Query(L"select ID, PerentID, KeyName, KeyValue, ShopID, Deleted, Description from Config order by ID");
    while (!set.IsEof()) {
      Row r{};
      CString name, value, description;
      int deleted = -1;
      set.GetIntField(0, r.id, -1);
      set.GetIntField(1, r.parent, -1);
      // A NULL comes back as "(null)", which keeps it apart from the empty text that section rows
      // hold.
      set.GetStringField(2, name, L"(null)");
      set.GetStringField(3, value, L"(null)");
      set.GetIntField(4, r.shop, -1);
      set.GetIntField(5, deleted, -1);
      set.GetStringField(6, description, L"(null)");
      EXPECT_EQ(deleted, 0);
      EXPECT_EQ(description, CString(L"(null)"));
      r.name = name.str();
      r.value = value.str();
      rows.push_back(r);
      set.NextRow();
    }
    return rows;
  }
  // Changes rows behind the store's back. A failed ASSERT_EQ leaves only this helper; the calling
  // test carries on.
  void Exec(const wchar_t* sql) {
    SQLite::CADODatabase db;
    ASSERT_EQ(db.Open(ConfigDatabasePath(), ApplicationDatabaseKey()), 0);
    db.Execute(sql);
  }
  CString AddDate(int id) {
    SQLite::CADODatabase db;
    db.Open(ConfigDatabasePath(), ApplicationDatabaseKey());
    CString sql;
    sql.Format(L"select AddDate from Config where ID = %d", id);
    SQLite::CADORecordSet set;
    set = db.Query(sql);
    CString date;
    set.GetStringField(0, date, L"");
    return date;
  }

  // gtest builds a new fixture for each test, and the tests count on starting without a Config
  // table.
  StoreTestFolder folder;
};

TEST_F(ConfigStore, InitWritesTheSeededRowsEnciphered) {
  InitConfigTable();
  // The second number links a key to its section: bInit and sSoftLocalVer point to ID 1, Type to
  // ID 3. Sections themselves have parent 0 and an empty value.
  const std::vector<Row> expected = {{1, 0, L"ShopInfo", L"", 1},
                                     {2, 1, L"bInit", L"1", -1},
                                     {3, 0, L"Language", L"", -1},
                                     {4, 3, L"Type", L"0", -1},
                                     {5, 1, L"sSoftLocalVer", L"1.0", -1}};
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(AddDate(2).GetLength(), 19);  // "YYYY-MM-DD HH:MM:SS"
  const auto bytes = folder.Bytes("Orlenza.db");
  ASSERT_FALSE(bytes.empty());
  // Sixteen bytes are the fifteen characters plus the terminating zero, the header that starts a
  // plain SQLite file.
  EXPECT_NE(std::memcmp(bytes.data(), "SQLite format 3", 16), 0);

  CString value;
  EXPECT_TRUE(ReadConfigValue(L"ShopInfo", L"bInit", value, L""));
  EXPECT_EQ(value, CString(L"1"));
  InitConfigTable();  // a second run adds nothing
  EXPECT_EQ(Rows().size(), 5u);
}

TEST_F(ConfigStore, WritesAddSectionAndKeyRowsOrUpdateOnlyTheValue) {
  InitConfigTable();
  // The section is unknown, so this one write adds two rows: the section as ID 6, then the key as
  // ID 7 with parent 6. The Height write below finds the section and adds only ID 8.
  EXPECT_TRUE(WriteConfigValue(L"Window", L"Width", L"800"));
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[5], (Row{6, 0, L"Window", L"", -1}));
  EXPECT_EQ(rows[6], (Row{7, 6, L"Width", L"800", -1}));
  EXPECT_TRUE(WriteConfigValue(L"Window", L"Height", L"600"));
  EXPECT_EQ(Rows().back(), (Row{8, 6, L"Height", L"600", -1}));

  const CString firstDate = AddDate(7);
  // Dates have a resolution of one second, so two writes in the same second would look alike. An
  // old date planted here shows whether the update touches AddDate.
  Exec(L"update Config set AddDate = '2001-01-01 00:00:00' where ID = 7");
  EXPECT_TRUE(WriteConfigValue(L"Window", L"Width", L"1024"));
  rows = Rows();
  EXPECT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[6], (Row{7, 6, L"Width", L"1024", -1}));
  EXPECT_EQ(AddDate(7), CString(L"2001-01-01 00:00:00"));
  EXPECT_FALSE(firstDate.IsEmpty());
}

TEST_F(ConfigStore, ReadResultsAndDefaults) {
  InitConfigTable();
  WriteConfigValue(L"S", L"empty", L"");
  // The return value tells whether the row exists; the fallback is a separate matter. It fills the
  // result only when that would otherwise be empty: a missing key turns "" into "9" but leaves
  // "kept", and the stored empty value returns true with "d".
  const struct {
    const wchar_t *section, *key, *before, *fallback;
    bool found;
    const wchar_t* after;
  } cases[] = {
      {L"Language", L"Type", L"", L"9", true, L"0"},
      {L"Language", L"Missing", L"", L"9", false, L"9"},
      {L"Language", L"Missing", L"kept", L"9", false, L"kept"},
      {L"NoSection", L"Type", L"", L"d", false, L"d"},
      {L"S", L"empty", L"", L"d", true, L"d"},
      {L"language", L"type", L"", L"", false, L""},  // names compare case-sensitively
  };
  for (const auto& c : cases) {
    CString value(c.before);
    EXPECT_EQ(ReadConfigValue(c.section, c.key, value, c.fallback), c.found) << platform::WideToUtf8(c.key);
    EXPECT_EQ(value, CString(c.after)) << platform::WideToUtf8(c.key);
  }
}

TEST_F(ConfigStore, DeletedRowsAreInvisible) {
  InitConfigTable();
  Exec(L"update Config set Deleted = 1 where KeyName = 'Type'");
  CString value;
  EXPECT_FALSE(ReadConfigValue(L"Language", L"Type", value, L""));
  // The hidden row is not revived. The write adds a second Type row, which is why the count below
  // is 2.
  EXPECT_TRUE(WriteConfigValue(L"Language", L"Type", L"2"));
  EXPECT_TRUE(ReadConfigValue(L"Language", L"Type", value, L""));
  EXPECT_EQ(value, CString(L"2"));
  // Counted with a direct query because Rows() would fail on the row marked deleted.
  SQLite::CADODatabase db;
  db.Open(ConfigDatabasePath(), ApplicationDatabaseKey());
  SQLite::CADORecordSet set;
  set = db.Query(L"select count(*) from Config where KeyName = 'Type'");
  int n = 0;
  set.GetIntField(0, n, 0);
  EXPECT_EQ(n, 2);
}

TEST_F(ConfigStore, QuotesInNamesAndValuesStayInTheirRow) {
  InitConfigTable();
  const wchar_t* tricky[] = {L"it's", L"'", L"''", L"a'); drop table Config; --", L"x' or '1'='1", L"中'文"};
  for (const wchar_t* text : tricky) {
    EXPECT_TRUE(WriteConfigValue(text, text, text)) << platform::WideToUtf8(text);
  }
  // Reading starts after the last write, so a text that had landed in another text's row would
  // show up here.
  for (const wchar_t* text : tricky) {
    CString value;
    EXPECT_TRUE(ReadConfigValue(text, text, value, L"")) << platform::WideToUtf8(text);
    EXPECT_EQ(value, CString(text));
  }
  // If the quote ended the value early, the condition after it would match other rows; the
  // neighbouring key read next must still be 1.0.
  EXPECT_TRUE(WriteConfigValue(L"ShopInfo", L"bInit", L"x' where 1=1 or '"));
  CString other;
  ReadConfigValue(L"ShopInfo", L"sSoftLocalVer", other, L"");
  EXPECT_EQ(other, CString(L"1.0"));
  // Five seeded rows, plus a section row and a key row for each of the six texts, make 17.
  EXPECT_EQ(Rows().size(), 5u + 2 * 6);
}

TEST_F(ConfigStore, MissingTableOrOtherKeyFail) {
  CString value(L"");
  EXPECT_FALSE(ReadConfigValue(L"Language", L"Type", value, L"def"));
  EXPECT_EQ(value, CString(L""));  // no default without the table
  EXPECT_FALSE(WriteConfigValue(L"Language", L"Type", L"1"));

  // A settings file written under another key reads as no database at all.
  {
    SQLite::CADODatabase db;
    ASSERT_EQ(db.Open(ConfigDatabasePath(), L"some other key"), 0);
    db.Execute(L"create table Config (ID int)");
  }
  value = L"";
  EXPECT_FALSE(ReadConfigValue(L"Language", L"Type", value, L"def"));
  EXPECT_EQ(value, CString(L""));
  EXPECT_FALSE(WriteConfigValue(L"Language", L"Type", L"1"));
  // Seeding would make Language/Type readable as "0". The read below still fails, so the file
  // under the other key was not replaced by a fresh table.
  InitConfigTable();
  EXPECT_FALSE(ReadConfigValue(L"Language", L"Type", value, L"def"));
}

TEST(ConfigStoreKey, IsSeventyPrintableCharacters) {
  const std::wstring key = ApplicationDatabaseKey();
  EXPECT_EQ(key.size(), 70u);
  for (wchar_t c : key) EXPECT_TRUE(c > 32 && c < 127);
}

}  // namespace
