/*
 * Pins down what callers of the SQLite wrapper may rely on: the text and code of its exceptions,
 * the defaults a record set gives for NULL, and the moment statements and connections are
 * released. Failing calls go through Thrown, which turns an exception into a string and a code
 * that can be compared. Part of the tests use objects with no connection behind them; the others
 * share a fixture with a small table. Open does not follow the exception pattern: it reports
 * failure by its return value.
 */
#include "foundation/storage/Database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

#include "foundation/storage/tests/StoreTestFolder.h"

namespace {

// Leaves *code as it was when nothing is thrown, so a caller that reuses the variable must check
// the text too. Exceptions of other types pass through.
std::string Thrown(const std::function<void()>& f, int* code = nullptr) {
  try {
    f();
  } catch (const SQLite::CADOException& e) {
    if (code) *code = e.errorCode();
    return e.errorMessage();
  }
  return "(nothing thrown)";
}

TEST(SqliteCodeName, NamesAndTheUnknownRest) {
  // The cases sit on the edges of the known ranges: 25 has a name, 26 has none, and names resume
  // at 100 and 101. Messages for code 26 therefore start with UNKNOWN_ERROR.
  const struct {
    int code;
    const char* name;
  } cases[] = {{0, "SQLITE_OK"},      {1, "SQLITE_ERROR"},  {14, "SQLITE_CANTOPEN"}, {19, "SQLITE_CONSTRAINT"},
               {25, "SQLITE_RANGE"},  {26, "UNKNOWN_ERROR"}, {99, "UNKNOWN_ERROR"},  {100, "SQLITE_ROW"},
               {101, "SQLITE_DONE"}, {-1, "UNKNOWN_ERROR"}, {102, "UNKNOWN_ERROR"}};
  for (const auto& c : cases) EXPECT_STREQ(SqliteCodeName(c.code), c.name) << c.code;
}

TEST(DatabaseWrapper, ExceptionTextAndCopies) {
  // The last argument is false because a literal must not reach sqlite3_free; the sqlite3_mprintf
  // text further down is passed with true.
  const SQLite::CADOException e(5, const_cast<char*>("locked"), false);
  EXPECT_STREQ(e.errorMessage(), "SQLITE_BUSY[5]: locked");
  const SQLite::CADOException copy(e);
  EXPECT_STREQ(copy.errorMessage(), "SQLITE_BUSY[5]: locked");
  // Compares the pointers, not the text: a copy has a buffer of its own and does not depend on the
  // original's lifetime.
  EXPECT_NE(copy.errorMessage(), e.errorMessage());
  const SQLite::CADOException noMessage(30, nullptr, false);
  EXPECT_STREQ(noMessage.errorMessage(), "UNKNOWN_ERROR[30]: ");
  SQLite::CADOException released(1, sqlite3_mprintf("made by %s", "the engine"), true);
  EXPECT_STREQ(released.errorMessage(), "SQLITE_ERROR[1]: made by the engine");
}

TEST(DatabaseWrapper, ClosedConnection) {
  SQLite::CADODatabase db;
  EXPECT_FALSE(db.IsOpen());
  // On a closed connection SetKey returns an error code, while Execute, Query and TableExists
  // throw.
  EXPECT_EQ(db.SetKey(L"key"), 1);
  int code = 0;
  EXPECT_EQ(Thrown([&] { db.Execute(L"select 1"); }, &code), "SQLITE_ERROR[1]: 数据库未初始化");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Thrown([&] { db.Query(L"select 1"); }), "SQLITE_ERROR[1]: 数据库未初始化");
  EXPECT_EQ(Thrown([&] { db.TableExists(L"t"); }), "SQLITE_ERROR[1]: 数据库未初始化");
  SQLite::CADORecordSet empty;
  EXPECT_EQ(Thrown([&] { empty.IsEof(); }), "SQLITE_ERROR[1]: Null Virtual Machine pointer");
  EXPECT_EQ(Thrown([&] { empty.NextRow(); }), "SQLITE_ERROR[1]: Null Virtual Machine pointer");
}

class DatabaseWrapperOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db.Open(folder.Program("w.db").c_str(), L""), 0);
    db.Execute(L"create table person (id int, name text, note text)");
    // Empty text, NULL text and a NULL number each occur once where the field test looks for them.
    db.Execute(L"insert into person values (1, '张三', ''), (2, NULL, 'n'), (NULL, 'x', NULL)");
  }
  // Members are destroyed in reverse order, so the connection goes before the folder that holds
  // its file.
  StoreTestFolder folder;
  SQLite::CADODatabase db;
};

TEST_F(DatabaseWrapperOpen, RowsFieldsAndDefaults) {
  SQLite::CADORecordSet rows;
  // Ordered by rowid because one id is NULL, and SQLite would sort that row first.
  rows = db.Query(L"select id, name, note from person order by rowid");
  ASSERT_FALSE(rows.IsEof());
  EXPECT_EQ(rows.FieldCount(), 3);
  // Starts at a value that is neither stored nor the default, so a call that wrote nothing would
  // be noticed.
  int id = -5;
  CString name, note;
  rows.GetIntField(0, id, -1);
  rows.GetStringField(1, name, L"default");
  rows.GetStringFieldByName(L"note", note, L"default");
  EXPECT_EQ(id, 1);
  EXPECT_EQ(name, CString(L"张三"));
  EXPECT_EQ(note, CString(L""));  // an empty text is not NULL
  rows.NextRow();
  rows.GetStringField(1, name, L"default");
  EXPECT_EQ(name, CString(L"default"));
  EXPECT_EQ(rows.FieldDataType(1), SQLITE_NULL);
  rows.NextRow();
  rows.GetIntField(0, id, -1);
  EXPECT_EQ(id, -1);
  rows.NextRow();
  EXPECT_TRUE(rows.IsEof());

  // Three columns allow the indexes 0 to 2. Column lookups work from the statement, so they still
  // answer past the last row.
  EXPECT_EQ(Thrown([&] { rows.FieldDataType(3); }), "SQLITE_ERROR[1]: Invalid field index requested");
  EXPECT_EQ(Thrown([&] { rows.FieldDataType(-1); }), "SQLITE_ERROR[1]: Invalid field index requested");
  EXPECT_EQ(Thrown([&] { rows.FieldIndex(L"NAME"); }), "SQLITE_ERROR[1]: Invalid field name requested");
  // A null name is reported like an unknown one.
  EXPECT_EQ(Thrown([&] { rows.FieldIndex(nullptr); }), "SQLITE_ERROR[1]: Invalid field name requested");
  EXPECT_EQ(rows.FieldIndex(L"name"), 1);
}

TEST_F(DatabaseWrapperOpen, EmptyResultsErrorsAndTables) {
  SQLite::CADORecordSet rows;
  rows = db.Query(L"select * from person where id = 99");
  EXPECT_TRUE(rows.IsEof());
  EXPECT_TRUE(db.TableExists(L"person"));
  EXPECT_FALSE(db.TableExists(L"nobody"));
  int code = 0;
  const std::string text = Thrown([&] { db.Execute(L"insert into nobody values (1)"); }, &code);
  EXPECT_EQ(code, SQLITE_ERROR);
  EXPECT_EQ(text, "SQLITE_ERROR[1]: no such table: nobody");
  Thrown([&] { db.Query(L"select * from nobody"); }, &code);
  EXPECT_EQ(code, SQLITE_ERROR);
  // A failing step finalizes and reports the engine's code.
  db.Execute(L"create table u (a int unique)");
  db.Execute(L"insert into u values (1)");
  // rfind with position 0 matches only at the start, which leaves the engine's own wording open. A
  // constraint fails when a statement runs, not when it is prepared, so Query must already have
  // taken the first step.
  EXPECT_EQ(Thrown([&] { db.Query(L"insert into u values (1)"); }, &code).rfind("SQLITE_CONSTRAINT[19]: ", 0), 0u);
  EXPECT_EQ(code, SQLITE_CONSTRAINT);
}

TEST_F(DatabaseWrapperOpen, AssigningARecordSetFinalizesTheOldStatement) {
  SQLite::CADORecordSet rows;
  rows = db.Query(L"select * from person");
  EXPECT_FALSE(rows.IsEof());
  // A pending read statement would keep the table locked against dropping it.
  rows = db.Query(L"select 1");
  // The pending "select 1" reads no table and so does not block the drop.
  db.Execute(L"drop table person");
  EXPECT_FALSE(db.TableExists(L"person"));
}

TEST_F(DatabaseWrapperOpen, ReopeningClosesFirstAndOpenFailsWithTheCode) {
  db.Execute(L"insert into person values (4, 'y', 'z')");
  ASSERT_EQ(db.Open(folder.Program("w.db").c_str(), L""), 0);
  SQLite::CADORecordSet rows;
  rows = db.Query(L"select count(*) from person");
  int n = 0;
  rows.GetIntField(0, n, 0);
  // Three rows from SetUp and the one inserted before reopening.
  EXPECT_EQ(n, 4);
  rows.Finalize();
  SQLite::CADODatabase other;
  // SQLite creates a missing file but not a missing folder.
  EXPECT_EQ(other.Open(folder.Program("missing-folder\\x.db").c_str(), L""), SQLITE_CANTOPEN);
}

TEST(Utf8Holder, ConvertsAndCounts) {
  const SQLite::UTF8MBSTR text(L"彩妆a");
  // The literal is split because a hex escape takes in all hex digits that follow, and "a" is one.
  // Two characters of three bytes and one of a single byte give 7 bytes, while SourceLength counts
  // the 3 wide characters.
  EXPECT_STREQ(text, "\xE5\xBD\xA9\xE5\xA6\x86" "a");
  EXPECT_EQ(text.SourceLength(), 3);
  const SQLite::UTF8MBSTR none(nullptr);
  EXPECT_STREQ(none, "");
  EXPECT_EQ(none.SourceLength(), 0);
}

}  // namespace
