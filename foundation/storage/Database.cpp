/*
 * Runs SQL on a SQLite connection and hands rows back as typed fields, turning failures into
 * exceptions. A caller opens and keys the connection, then either executes statements or queries
 * for a record set. A queried record set arrives already stepped to its first row, owns its
 * statement, and is advanced until its end flag is set. When SQLite rejects the file format, the
 * error path asks the cipher layer whether the key is the cause.
 */
#include "foundation/storage/Database.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/storage/CipherVfs.h"
#include "foundation/storage/PageCipher.h"
#include "foundation/util/TextConversions.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"

// Codes 0 to 25 index the table directly, so its order must follow SQLite's numbering: 5 gives
// SQLITE_BUSY. SQLITE_NOTADB (26) and extended codes such as 266 give UNKNOWN_ERROR.
const char* SqliteCodeName(int code) {
  static const char* const names[] = {
      "SQLITE_OK",       "SQLITE_ERROR",    "SQLITE_INTERNAL", "SQLITE_PERM",     "SQLITE_ABORT",
      "SQLITE_BUSY",     "SQLITE_LOCKED",   "SQLITE_NOMEM",    "SQLITE_READONLY", "SQLITE_INTERRUPT",
      "SQLITE_IOERR",    "SQLITE_CORRUPT",  "SQLITE_NOTFOUND", "SQLITE_FULL",     "SQLITE_CANTOPEN",
      "SQLITE_PROTOCOL", "SQLITE_EMPTY",    "SQLITE_SCHEMA",   "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
      "SQLITE_MISMATCH", "SQLITE_MISUSE",   "SQLITE_NOLFS",    "SQLITE_AUTH",     "SQLITE_FORMAT",
      "SQLITE_RANGE"};
  if (code >= 0 && code < static_cast<int>(sizeof(names) / sizeof(names[0]))) return names[code];
  if (code == SQLITE_ROW) return "SQLITE_ROW";
  if (code == SQLITE_DONE) return "SQLITE_DONE";
  return "UNKNOWN_ERROR";
}

namespace SQLite {

namespace {
[[noreturn]] void Throw(int code, const char* message) { throw CADOException(code, const_cast<char*>(message), false); }

// The engine says "file is not a database" for a key that does not fit as well; the cipher can
// tell the two apart on a keyed connection.
bool WrongKey(sqlite3* db, int code) {
  if (code != SQLITE_NOTADB || !db) return false;
  std::shared_ptr<CipherSlot> slot = CipherSlotOf(db, 0);
  std::shared_ptr<PageCodec> codec = slot ? slot->Get() : nullptr;
  // A connection without an encrypting codec never counts as wrongly keyed, so the engine's own
  // message stands.
  return codec && codec->encrypted && !CipherKeyFits(db);
}

[[noreturn]] void ThrowEngineError(sqlite3* db, int code, const char* message) {
  Throw(code, WrongKey(db, code) ? "wrong key" : message);
}
}  // namespace

// The message is formatted into text_ before it is freed. If SQLite is out of memory text_ stays
// null, and errorMessage() then gives "".
CADOException::CADOException(int code, char* message, bool release) : code_(code) {
  text_ = sqlite3_mprintf("%s[%d]: %s", SqliteCodeName(code), code, message ? message : "");
  if (release && message) sqlite3_free(message);
}

// Each exception needs a text of its own, because each destructor frees text_.
CADOException::CADOException(const CADOException& other) : code_(other.code_) {
  if (other.text_) text_ = sqlite3_mprintf("%s", other.text_);
}

CADOException::~CADOException() { sqlite3_free(text_); }

UTF8MBSTR::UTF8MBSTR(const wchar_t* text) {
  if (!text) {
    bytes_ = new char[1]{0};
    return;
  }
  length_ = static_cast<int>(std::wcslen(text));
  // The -1 makes the count include the terminator: "é" needs 3 bytes although length_ is 1. A
  // count of 0 (failed conversion) leaves an empty text.
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0);
  bytes_ = new char[static_cast<size_t>(needed > 0 ? needed : 1)]{0};
  if (needed > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes_, needed);
}

UTF8MBSTR::~UTF8MBSTR() { delete[] bytes_; }

// ---- record set ----

CADORecordSet::CADORecordSet(sqlite3* db, sqlite3_stmt* statement, bool end, bool owns)
    : db_(db), statement_(statement), end_(end), columns_(statement ? sqlite3_column_count(statement) : 0),
      owns_(owns) {}

// The source loses its statement and its ownership, so its destructor finalizes nothing and a
// later field access on it throws through CheckStatement.
void CADORecordSet::Take(CADORecordSet& other) noexcept {
  db_ = other.db_;
  statement_ = other.statement_;
  end_ = other.end_;
  columns_ = other.columns_;
  owns_ = other.owns_;
  other.statement_ = nullptr;
  other.owns_ = false;
  other.end_ = true;
  other.columns_ = 0;
}

CADORecordSet& CADORecordSet::operator=(CADORecordSet&& other) noexcept {
  if (this == &other) return *this;
  try {
    Finalize();
  } catch (const CADOException&) {
  }
  Take(other);
  return *this;
}

CADORecordSet::~CADORecordSet() {
  try {
    Finalize();
  } catch (const CADOException&) {
  }
}

void CADORecordSet::CheckStatement() const {
  if (!statement_) Throw(1, "Null Virtual Machine pointer");
}

void CADORecordSet::CheckIndex(int index) const {
  if (index < 0 || index >= columns_) Throw(1, "Invalid field index requested");
}

void CADORecordSet::Finalize() {
  if (!statement_ || !owns_) return;
  const int rc = sqlite3_finalize(statement_);
  // Cleared before the throw below, so that the destructor cannot finalize the same statement
  // again.
  statement_ = nullptr;
  if (rc != SQLITE_OK) ThrowEngineError(db_, rc, sqlite3_errmsg(db_));
}

// sqlite3_finalize returns the error of the failed step, so its code is the one reported;
// SQLITE_ERROR is used if it returns SQLITE_OK.
void CADORecordSet::FailStep() {
  const int rc = sqlite3_finalize(statement_);
  statement_ = nullptr;
  end_ = true;
  ThrowEngineError(db_, rc != SQLITE_OK ? rc : SQLITE_ERROR, sqlite3_errmsg(db_));
}

// Stepping again after SQLITE_DONE makes SQLite restart the statement, so stop once IsEof() is
// true.
void CADORecordSet::NextRow() {
  CheckStatement();
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_DONE) {
    end_ = true;
  } else if (rc == SQLITE_ROW) {
    end_ = false;
  } else {
    FailStep();
  }
}

bool CADORecordSet::IsEof() {
  CheckStatement();
  return end_;
}

int CADORecordSet::FieldDataType(int index) {
  CheckStatement();
  CheckIndex(index);
  return sqlite3_column_type(statement_, index);
}

// The comparison is exact and case-sensitive, and the first of two equal column names wins. A null
// name throws just as an unknown one does.
int CADORecordSet::FieldIndex(const wchar_t* name) {
  CheckStatement();
  if (name) {
    const UTF8MBSTR utf8(name);
    for (int i = 0; i < columns_; ++i) {
      const char* column = sqlite3_column_name(statement_, i);
      if (column && std::strcmp(column, utf8) == 0) return i;
    }
  }
  Throw(1, "Invalid field name requested");
}

bool CADORecordSet::GetIntField(int index, int& value, int defaultValue) {
  // The type is read before the value, because a conversion can change what sqlite3_column_type
  // reports. A bad index throws there, so the result is true whenever the method returns.
  value = FieldDataType(index) == SQLITE_NULL ? defaultValue : sqlite3_column_int(statement_, index);
  return true;
}

bool CADORecordSet::GetStringField(int index, CString& value, const CString& defaultValue) {
  if (FieldDataType(index) == SQLITE_NULL) {
    value = defaultValue;
  } else {
    Utf8ToCString(reinterpret_cast<const char*>(sqlite3_column_text(statement_, index)), value);
  }
  return true;
}

bool CADORecordSet::GetStringFieldByName(const wchar_t* name, CString& value, const CString& defaultValue) {
  return GetStringField(FieldIndex(name), value, defaultValue);
}

// ---- connection ----

CADODatabase::~CADODatabase() { Close(); }

int CADODatabase::Open(const wchar_t* path, const wchar_t* key) {
  Close();
  const std::string native = platform::NativePath(path ? path : L"");
  // SQLite can hand back a handle even when opening fails; it stays in db_ until the next Open,
  // Close or the destructor releases it.
  const int rc = sqlite3_open_v2(native.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, CipherVfsName());
  if (rc != SQLITE_OK) return rc;
  if (!key || !*key) return 0;
  return SetKey(key);
}

int CADODatabase::SetKey(const wchar_t* key) {
  if (!db_) return 1;
  const UTF8MBSTR utf8(key);
  // The byte length, so that a key beyond ASCII is not cut.
  return SetDatabaseKey(db_, utf8.c_str(), static_cast<int>(std::strlen(utf8)));
}

void CADODatabase::Close() {
  if (!db_) return;
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void CADODatabase::CheckOpen() const {
  if (!db_) Throw(1, "数据库未初始化");
}

// sqlite3_exec runs the statements of the text in turn and stops at the first error, when the
// earlier ones have already run. Success returns 1, which is not a row count.
int CADODatabase::Execute(const wchar_t* statement) {
  CheckOpen();
  const UTF8MBSTR utf8(statement);
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, utf8, nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    if (WrongKey(db_, rc)) {
      sqlite3_free(error);
      Throw(rc, "wrong key");
    }
    throw CADOException(rc, error, true);
  }
  return 1;
}

// Tests by selecting every row, so the cost grows with the table. Any engine error gives false, a
// locked database as much as a missing table.
bool CADODatabase::TableExists(const wchar_t* table) {
  CheckOpen();
  CString statement;
  statement.Format(L"select * from %s;", table ? table : L"");
  const UTF8MBSTR utf8(statement);
  char** results = nullptr;
  int rows = 0, columns = 0;
  char* error = nullptr;
  const int rc = sqlite3_get_table(db_, utf8, &results, &rows, &columns, &error);
  sqlite3_free_table(results);
  sqlite3_free(error);
  return rc == SQLITE_OK;
}

// Compiles only the first statement of the text, and the caller must finalize the result. Blank
// text compiles to null without an error, which Query checks for.
sqlite3_stmt* CADODatabase::Compile(const wchar_t* statement) {
  CheckOpen();
  const UTF8MBSTR utf8(statement);
  sqlite3_stmt* compiled = nullptr;
  const int rc = sqlite3_prepare_v2(db_, utf8, -1, &compiled, nullptr);
  if (rc != SQLITE_OK) ThrowEngineError(db_, rc, nullptr);
  return compiled;
}

CADORecordSet CADODatabase::Query(const wchar_t* statement) {
  CheckOpen();
  sqlite3_stmt* compiled = Compile(statement);
  if (!compiled) Throw(SQLITE_MISUSE, "empty statement");
  const int rc = sqlite3_step(compiled);
  if (rc == SQLITE_DONE) return CADORecordSet(db_, compiled, true, true);
  if (rc == SQLITE_ROW) return CADORecordSet(db_, compiled, false, true);
  // No record set owns the statement yet, so it has to be finalized here before the throw.
  const int finalized = sqlite3_finalize(compiled);
  ThrowEngineError(db_, finalized != SQLITE_OK ? finalized : rc, sqlite3_errmsg(db_));
}

CADOTable::~CADOTable() { sqlite3_free_table(results_); }

}  // namespace SQLite
