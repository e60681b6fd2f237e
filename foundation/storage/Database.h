// The object layer over the database engine through which the program uses its two enciphered
// databases. Texts are UTF-16 at this interface and UTF-8 for the engine; engine errors are
// thrown as SQLite::CADOException ("%s[%d]: %s" with the code's name, the code and the message).
#pragma once
#include "platform/core/CString.h"

struct sqlite3;
struct sqlite3_stmt;

const char* SqliteCodeName(int code);

namespace SQLite {

class CADOException {
 public:
  // release: the message was made by the engine and is freed here once the text is made.
  CADOException(int code, char* message, bool release);
  CADOException(const CADOException& other);
  CADOException& operator=(const CADOException&) = delete;
  virtual ~CADOException();

  int errorCode() const { return code_; }
  const char* errorMessage() const { return text_ ? text_ : ""; }

 private:
  int code_;
  char* text_ = nullptr;
};

// An owned UTF-8 copy of a UTF-16 text; a null source gives an empty text.
class UTF8MBSTR {
 public:
  explicit UTF8MBSTR(const wchar_t* text);
  UTF8MBSTR(const UTF8MBSTR&) = delete;
  UTF8MBSTR& operator=(const UTF8MBSTR&) = delete;
  virtual ~UTF8MBSTR();
  operator const char*() const { return bytes_; }
  const char* c_str() const { return bytes_; }
  int SourceLength() const { return length_; }

 private:
  char* bytes_ = nullptr;
  int length_ = 0;
};

class CADORecordSet {
 public:
  CADORecordSet() = default;
  CADORecordSet(sqlite3* db, sqlite3_stmt* statement, bool end, bool owns);
  CADORecordSet(const CADORecordSet&) = delete;
  CADORecordSet(CADORecordSet&& other) noexcept { Take(other); }
  // Finalizes the statement held (errors swallowed) and takes over the other's.
  CADORecordSet& operator=(CADORecordSet&& other) noexcept;
  CADORecordSet& operator=(CADORecordSet& other) noexcept { return *this = static_cast<CADORecordSet&&>(other); }
  virtual ~CADORecordSet();

  void Finalize();
  void NextRow();
  bool IsEof();
  int FieldCount() const { return columns_; }
  int FieldDataType(int index);
  int FieldIndex(const wchar_t* name);
  bool GetIntField(int index, int& value, int defaultValue);
  bool GetStringField(int index, CString& value, const CString& defaultValue);
  bool GetStringFieldByName(const wchar_t* name, CString& value, const CString& defaultValue);

 private:
  void CheckStatement() const;
  void CheckIndex(int index) const;
  void Take(CADORecordSet& other) noexcept;
  [[noreturn]] void FailStep();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  bool end_ = true;
  int columns_ = 0;
  bool owns_ = false;
};

class CADODatabase {
 public:
  CADODatabase() = default;
  CADODatabase(const CADODatabase&) = delete;
  CADODatabase& operator=(const CADODatabase&) = delete;
  virtual ~CADODatabase();

  // Opens (closing an open connection first) on the cipher file layer; an empty key leaves the
  // database plain. Returns 0, or the engine's code (nothing is thrown).
  int Open(const wchar_t* path, const wchar_t* key);
  // 1 when closed; otherwise the cipher's result.
  int SetKey(const wchar_t* key);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  void CheckOpen() const;
  int Execute(const wchar_t* statement);
  bool TableExists(const wchar_t* table);
  sqlite3_stmt* Compile(const wchar_t* statement);
  CADORecordSet Query(const wchar_t* statement);
  sqlite3* Handle() const { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Holder of a sqlite3_get_table result.
class CADOTable {
 public:
  CADOTable(char** results, int rows, int columns) : results_(results), rows_(rows), columns_(columns) {}
  CADOTable(const CADOTable&) = delete;
  CADOTable& operator=(const CADOTable&) = delete;
  virtual ~CADOTable();
  int RowCount() const { return rows_; }
  int ColumnCount() const { return columns_; }

 private:
  char** results_;
  int rows_;
  int columns_;
};

}  // namespace SQLite
