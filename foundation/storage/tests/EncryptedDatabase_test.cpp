// The page cipher on real database files: what lands on disk, reopening, wrong keys, journals.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/storage/CipherVfs.h"
#include "foundation/storage/Database.h"
#include "foundation/storage/PageCipher.h"
#include "foundation/storage/tests/StoreTestFolder.h"

namespace {

// The first 32 characters end at "v"; what follows must not affect the key.
const wchar_t* kKey = L"0123456789abcdefghijklmnopqrstuvWXYZ-the-tail-beyond-32-is-ignored";
// Put into the rows so that a plain byte search of a file tells whether their text lies there
// unenciphered. SQLite stores text as UTF-8 by default, which leaves these characters as they are.
const char kMarker[] = "PLAINTEXT-MARKER";

bool Contains(const std::vector<unsigned char>& bytes, const char* text) {
  const size_t n = std::strlen(text);
  return std::search(bytes.begin(), bytes.end(), text, text + n) != bytes.end();
}

// Starts from -1, so a count that was never delivered differs from an empty table.
int CountRows(SQLite::CADODatabase& db, const wchar_t* table) {
  CString sql;
  sql.Format(L"select count(*) from %s", table);
  SQLite::CADORecordSet rows;
  rows = db.Query(sql);
  int n = -1;
  rows.GetIntField(0, n, -1);
  return n;
}

// Each body carries its loop number and 400 hex digits from 200 random bytes, so even 50 rows take
// over 20,000 bytes and spread over several 4096-byte pages. In a new table ids start at 1 while
// the loop starts at 0: the row with id 7 carries number 6. One transaction spares a commit per
// row.
void Fill(SQLite::CADODatabase& db, int rows, const wchar_t* table = L"t") {
  CString sql;
  sql.Format(L"create table if not exists %s (id integer primary key, body text)", table);
  db.Execute(sql);
  db.Execute(L"begin");
  for (int i = 0; i < rows; ++i) {
    sql.Format(L"insert into %s (body) values ('%s-%d-' || hex(randomblob(200)))", table, kMarker, i);
    db.Execute(sql);
  }
  db.Execute(L"commit");
}

class EncryptedDatabase : public ::testing::Test {
 protected:
  StoreTestFolder folder;
  // Initialised from folder, so it has to stay declared after it.
  std::wstring path = folder.Program("test.db");
};

TEST_F(EncryptedDatabase, FileOnDiskIsEncipheredPageByPage) {
  {
    // The inner scope closes the connection before the file's bytes are read.
    SQLite::CADODatabase db;
    ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
    Fill(db, 50);
  }
  const auto bytes = folder.Bytes("test.db");
  ASSERT_GE(bytes.size(), 4096u);
  EXPECT_NE(std::memcmp(bytes.data(), "SQLite format 3", 16), 0);
  EXPECT_FALSE(Contains(bytes, kMarker));

  // Deciphering with the page cipher's own definition gives a valid database file.
  PageCodec codec;
  // A codec set up by hand, with no connection behind it, so the check does not depend on the
  // layer that wrote the file. The key goes in as UTF-8 bytes.
  codec.encrypted = codec.hasReadKey = true;
  const std::string key = platform::WideToUtf8(kKey);
  codec.GenerateReadKey(key.data(), static_cast<int>(key.size()));
  std::vector<unsigned char> plain = bytes;
  const int pageSize = 4096;
  // Pages are numbered from 1 and deciphered in place, one whole page per call: offset 0 is page
  // 1, offset 8192 is page 3.
  for (size_t page = 0; page * pageSize < plain.size(); ++page)
    codec.DecryptPage(static_cast<std::uint32_t>(page + 1), plain.data() + page * pageSize, pageSize);
  EXPECT_EQ(std::memcmp(plain.data(), "SQLite format 3", 16), 0);
  // Bytes 16 and 17 of the SQLite header hold the page size, high byte first: 0x10 and 0x00 give
  // 4096.
  EXPECT_EQ((plain[16] << 8) | plain[17], pageSize);
  EXPECT_TRUE(Contains(plain, kMarker));
}

TEST_F(EncryptedDatabase, ReopenWithKeyAndRefuseOtherwise) {
  {
    SQLite::CADODatabase db;
    ASSERT_EQ(db.Open(path.c_str(), L""), 0);
    // Keying after an open without a key gives the same file as passing the key to Open, provided
    // it happens before the first page is written.
    ASSERT_EQ(db.SetKey(kKey), 0);
    Fill(db, 30);
  }
  {
    // The same first 32 characters open it.
    SQLite::CADODatabase db;
    ASSERT_EQ(db.Open(path.c_str(), L"0123456789abcdefghijklmnopqrstuvWXYZ"), 0);
    EXPECT_EQ(CountRows(db, L"t"), 30);
    SQLite::CADORecordSet rows;
    rows = db.Query(L"select body from t where id = 7");
    CString body;
    rows.GetStringField(0, body, L"");
    // The seventh insert had loop number 6. Find returns 0 because the body starts with the
    // marker.
    EXPECT_EQ(body.Find(L"PLAINTEXT-MARKER-6-"), 0);
  }
  for (const wchar_t* key : {L"", L"wrong key"}) {
    SQLite::CADODatabase db;
    // Open succeeds even with a key that does not fit. The mismatch comes out when a statement
    // needs a page, so TableExists answers false and Query throws.
    ASSERT_EQ(db.Open(path.c_str(), key), 0);
    EXPECT_FALSE(db.TableExists(L"t"));
    try {
      db.Query(L"select count(*) from t");
      ADD_FAILURE() << "read without the key";
    } catch (const SQLite::CADOException& e) {
      EXPECT_EQ(e.errorCode(), SQLITE_NOTADB);
      EXPECT_EQ(std::string(e.errorMessage()).rfind("UNKNOWN_ERROR[26]: ", 0), 0u) << e.errorMessage();
      // The short text "wrong key" is expected only when some key was given. Without one, just the
      // code and the prefix are fixed.
      if (*key) {
          EXPECT_STREQ(e.errorMessage(), "UNKNOWN_ERROR[26]: wrong key");
        }
    }
  }
}

TEST_F(EncryptedDatabase, EmptyKeyLeavesThePlainFormat) {
  {
    SQLite::CADODatabase db;
    ASSERT_EQ(db.Open(path.c_str(), L""), 0);
    ASSERT_EQ(db.SetKey(L""), 0);
    Fill(db, 3);
  }
  const auto bytes = folder.Bytes("test.db");
  EXPECT_EQ(std::memcmp(bytes.data(), "SQLite format 3", 16), 0);
  sqlite3* raw = nullptr;
  // sqlite3_open goes past the wrapper, so this read succeeds only if the file is in SQLite's
  // ordinary format.
  ASSERT_EQ(sqlite3_open(platform::NativePath(path).c_str(), &raw), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(raw, "select * from t", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(raw);
}

TEST_F(EncryptedDatabase, EveryPageSizeWorks) {
  // 512 and 65536 are the smallest and largest page sizes SQLite accepts.
  for (int pageSize : {512, 1024, 8192, 65536}) {
    const std::wstring file = folder.Program("size" + std::to_string(pageSize) + ".db");
    {
      SQLite::CADODatabase db;
      ASSERT_EQ(db.Open(file.c_str(), kKey), 0);
      CString pragma;
      pragma.Format(L"pragma page_size=%d", pageSize);
      // Must run before Fill: SQLite takes a new page size only while the database is still empty,
      // short of a vacuum.
      db.Execute(pragma);
      Fill(db, 40);
    }
    SQLite::CADODatabase db;
    // Nobody states the page size on reopening; it has to be worked out from the enciphered file
    // itself.
    ASSERT_EQ(db.Open(file.c_str(), kKey), 0);
    EXPECT_EQ(CountRows(db, L"t"), 40) << pageSize;
    SQLite::CADORecordSet rows;
    rows = db.Query(L"pragma page_size");
    int size = 0;
    rows.GetIntField(0, size, 0);
    EXPECT_EQ(size, pageSize);
  }
}

TEST_F(EncryptedDatabase, RollbackRestoresEnciphersPagesFromTheJournal) {
  SQLite::CADODatabase db;
  ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
  Fill(db, 40);
  // A tiny cache makes the pager spill changed pages into the file before the rollback.
  db.Execute(L"pragma cache_size=2");
  db.Execute(L"begin");
  // The three statements touch different things: row contents, freed pages and the schema. The
  // rollback has to bring back all of them.
  db.Execute(L"update t set body = 'changed'");
  db.Execute(L"delete from t where id > 20");
  db.Execute(L"create table u (a)");
  db.Execute(L"rollback");
  EXPECT_EQ(CountRows(db, L"t"), 40);
  SQLite::CADORecordSet rows;
  // Counts by content, since 40 rows with the body 'changed' would satisfy a bare count.
  rows = db.Query(L"select count(*) from t where body like 'PLAINTEXT-MARKER-%'");
  int unchanged = 0;
  rows.GetIntField(0, unchanged, 0);
  EXPECT_EQ(unchanged, 40);
  EXPECT_FALSE(db.TableExists(L"u"));
  rows.Finalize();
  db.Execute(L"pragma integrity_check");
}

TEST_F(EncryptedDatabase, HotJournalOfAKilledWriterIsRolledBack) {
  {
    SQLite::CADODatabase db;
    ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
    Fill(db, 60);
  }
  // Kept to prove later that the writer did reach the main file, without which there would be
  // nothing to roll back.
  const auto before = folder.Bytes("test.db");
  // The parent's connection is closed by now; SQLite forbids carrying an open one across a fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The writer spills changed pages into the file and dies inside its transaction.
    SQLite::CADODatabase db;
    if (db.Open(path.c_str(), kKey) != 0) _exit(2);
    // An exception must not leave this block, or the child would go on running the test program.
    // The exit codes 2 and 3 tell a failed open from a failed statement.
    try {
      db.Execute(L"pragma cache_size=2");
      db.Execute(L"begin");
      db.Execute(L"update t set body = 'overwritten by a writer that died'");
    } catch (...) {
      _exit(3);
    }
    // _exit skips destructors, so the connection is never closed and the transaction never rolled
    // back. That leaves the journal on disk, as a crash would.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const auto journal = folder.Bytes("test.db-journal");
  // The journal header is far smaller than a page, so a size above 4096 means that at least one
  // saved page follows it.
  ASSERT_GT(journal.size(), 4096u) << "the writer left no hot journal";
  EXPECT_FALSE(Contains(journal, kMarker)) << "journal page images must be enciphered";
  EXPECT_NE(folder.Bytes("test.db"), before) << "the writer spilled no page";

  SQLite::CADODatabase db;
  ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
  SQLite::CADORecordSet rows;
  // SQLite looks for a hot journal when it first locks the file for reading. No living process
  // holds the writer's lock, so the saved pages are copied back before this query sees any row.
  rows = db.Query(L"select count(*) from t where body like 'PLAINTEXT-MARKER-%'");
  int unchanged = 0;
  rows.GetIntField(0, unchanged, 0);
  EXPECT_EQ(unchanged, 60);
  rows.Finalize();
  rows = db.Query(L"pragma integrity_check");
  CString ok;
  rows.GetStringField(0, ok, L"");
  EXPECT_EQ(ok, CString(L"ok"));
}

TEST_F(EncryptedDatabase, WrongOrMissingKeyLeavesAHotJournalAndTheFileUntouched) {
  {
    SQLite::CADODatabase db;
    ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
    // Enough rows for the dying writer to change many pages with a cache of two.
    Fill(db, 2000);
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SQLite::CADODatabase db;
    if (db.Open(path.c_str(), kKey) != 0) _exit(2);
    try {
      db.Execute(L"pragma cache_size=2");
      db.Execute(L"begin");
      db.Execute(L"update t set body = 'overwritten by a writer that died'");
      db.Execute(L"delete from t where id > 1000");
    } catch (...) {
      _exit(3);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // Both files are captured in the state the dead writer left them; the attempts below must keep
  // them byte for byte.
  const auto file = folder.Bytes("test.db");
  const auto journal = folder.Bytes("test.db-journal");
  ASSERT_GT(journal.size(), 4096u) << "the writer left no hot journal";

  // Neither a read nor a write may roll the journal back under a key that does not fit.
  for (const wchar_t* key : {L"wrong key", L""}) {
    SCOPED_TRACE(platform::WideToUtf8(key));
    SQLite::CADODatabase db;
    ASSERT_EQ(db.Open(path.c_str(), key), 0);
    // A read and a write are both tried because either one would make SQLite roll back a hot
    // journal before doing its own work.
    for (const wchar_t* statement : {L"select count(*) from t", L"insert into t (body) values ('x')"}) {
      try {
        db.Query(statement);
        ADD_FAILURE() << "ran without the key";
      } catch (const SQLite::CADOException& e) {
        EXPECT_EQ(e.errorCode(), SQLITE_NOTADB) << e.errorMessage();
        if (*key) {
          EXPECT_STREQ(e.errorMessage(), "UNKNOWN_ERROR[26]: wrong key");
        }
      }
    }
    try {
      db.Execute(L"delete from t");
      ADD_FAILURE() << "ran without the key";
    } catch (const SQLite::CADOException& e) {
      EXPECT_EQ(e.errorCode(), SQLITE_NOTADB) << e.errorMessage();
      if (*key) {
          EXPECT_STREQ(e.errorMessage(), "UNKNOWN_ERROR[26]: wrong key");
        }
    }
    // Closed before comparing, so that whatever closing does to the files is covered too.
    db.Close();
    EXPECT_TRUE(folder.Bytes("test.db") == file) << "the database file changed";
    EXPECT_TRUE(folder.Bytes("test.db-journal") == journal) << "the journal changed";
  }

  // The right key still rolls the dead writer back: every row as it was.
  SQLite::CADODatabase db;
  ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
  SQLite::CADORecordSet rows;
  rows = db.Query(L"select count(*) from t where body like 'PLAINTEXT-MARKER-%'");
  int unchanged = 0;
  rows.GetIntField(0, unchanged, 0);
  // Includes the rows above id 1000, which the dead writer had deleted.
  EXPECT_EQ(unchanged, 2000);
  rows.Finalize();
  rows = db.Query(L"pragma integrity_check");
  CString ok;
  rows.GetStringField(0, ok, L"");
  EXPECT_EQ(ok, CString(L"ok"));
}

TEST_F(EncryptedDatabase, VacuumKeepsTheFileEnciphered) {
  SQLite::CADODatabase db;
  ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
  Fill(db, 80);
  // Ids run from 1 to 80, so 40 rows stay and vacuum has free space to squeeze out while it
  // rewrites the file.
  db.Execute(L"delete from t where id % 2 = 0");
  db.Execute(L"vacuum");
  EXPECT_EQ(CountRows(db, L"t"), 40);
  db.Close();
  const auto bytes = folder.Bytes("test.db");
  EXPECT_FALSE(Contains(bytes, kMarker));
  ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
  EXPECT_EQ(CountRows(db, L"t"), 40);
}

// The engine's temporary files are unlinked as soon as they are made; while a statement runs they
// are still open, and readable through the process's descriptors.
struct TempFileWatch {
  // Guards the test itself: if vacuum never used a file, the absence of plaintext would prove
  // nothing.
  bool sawTempFile = false;
  bool sawPlaintext = false;
  // Matches SQLite's progress handler: self is the pointer given at registration, and returning 0
  // lets the statement go on, while any other value would interrupt it.
  static int Look(void* self) {
    auto* watch = static_cast<TempFileWatch*>(self);
    // On Linux this directory holds one link per open descriptor. The link of an unlinked file
    // still shows its old name, and SQLite's temporary names contain "etilqs_".
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      // With an error code, an unreadable link is skipped; the throwing form would send an
      // exception through the engine's C frames.
      std::error_code error;
      const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
      if (error || target.find("etilqs_") == std::string::npos) continue;
      watch->sawTempFile = true;
      // Opening the entry under /proc gives a separate read position, so the engine's own
      // descriptor is not moved.
      FILE* f = std::fopen(fd.path().c_str(), "rb");
      if (!f) continue;
      std::vector<unsigned char> bytes;
      unsigned char buffer[65536];
      for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
      std::fclose(f);
      if (Contains(bytes, kMarker)) watch->sawPlaintext = true;
    }
    return 0;
  }
};

TEST_F(EncryptedDatabase, VacuumKeepsItsTemporaryCopyAndACopyIntoAFileEnciphered) {
  SQLite::CADODatabase db;
  ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
  Fill(db, 600);
  db.Execute(L"delete from t where id % 3 = 0");
  // A small cache makes the temporary copy spill to its file.
  db.Execute(L"pragma temp_store=file");
  db.Execute(L"pragma cache_size=4");
  TempFileWatch watch;
  // Calls Look about every 200 virtual machine instructions, often enough to catch the temporary
  // file while vacuum has it open.
  sqlite3_progress_handler(db.Handle(), 200, &TempFileWatch::Look, &watch);
  db.Execute(L"vacuum");
  EXPECT_TRUE(watch.sawTempFile);
  EXPECT_FALSE(watch.sawPlaintext);
  // Every third of the 600 rows is gone, which leaves 400.
  EXPECT_EQ(CountRows(db, L"t"), 400);

  const std::wstring copy = folder.Program("copy.db");
  db.Execute(CString(L"vacuum main into '") + platform::Utf8ToWide((folder.path() / "copy.db").string()).c_str() + L"'");
  // The handler holds a pointer to watch, a local of this test, so it is taken off once the last
  // statement to be observed has run.
  sqlite3_progress_handler(db.Handle(), 0, nullptr, nullptr);
  db.Close();
  EXPECT_FALSE(Contains(folder.Bytes("test.db"), kMarker));
  EXPECT_FALSE(Contains(folder.Bytes("copy.db"), kMarker));
  // No key was named for the copy; it opens with the main database's key.
  ASSERT_EQ(db.Open(copy.c_str(), kKey), 0);
  EXPECT_EQ(CountRows(db, L"t"), 400);
  db.Close();

  // An unkeyed database vacuums as before.
  const std::wstring plainPath = folder.Program("plain.db");
  ASSERT_EQ(db.Open(plainPath.c_str(), L""), 0);
  Fill(db, 20);
  db.Execute(L"vacuum");
  EXPECT_EQ(CountRows(db, L"t"), 20);
  db.Close();
  // Also shows that the marker search does find text in a plain file, which gives weight to the
  // negative results above.
  EXPECT_TRUE(Contains(folder.Bytes("plain.db"), kMarker));
}

TEST_F(EncryptedDatabase, WalIsRefusedForAKeyedDatabase) {
  SQLite::CADODatabase db;
  ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
  Fill(db, 5);
  // In exclusive locking mode SQLite can use WAL without shared memory. The refusal below
  // therefore cannot rest on shared memory being unavailable.
  db.Execute(L"pragma locking_mode=exclusive");
  try {
    db.Execute(L"pragma journal_mode=wal");
    ADD_FAILURE() << "switched to WAL";
  } catch (const SQLite::CADOException& e) {
    EXPECT_EQ(e.errorCode(), SQLITE_ERROR);
  }
  // The connection stays usable after the refusal: five rows and this one make 6.
  db.Execute(L"insert into t (body) values ('after')");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "test.db-wal"));
  db.Close();
  ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
  EXPECT_EQ(CountRows(db, L"t"), 6);
}

TEST_F(EncryptedDatabase, AttachedDatabaseTakesOverTheMainKeys) {
  SQLite::CADODatabase db;
  ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
  Fill(db, 2);
  const std::string other = platform::NativePath(folder.Program("other.db"));
  CString attach;
  attach.Format(L"attach database '%s' as other", platform::Utf8ToWide(other));
  db.Execute(attach);
  // A pointer that is neither null nor usable, so the null checked below must have been written by
  // the call.
  void* key = reinterpret_cast<void*>(1);
  int length = 0;
  // SQLite numbers main 0 and temp 1, so the first attached database is 2.
  PageCodecGetKey(db.Handle(), 2, &key, &length);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(length, -1);
  // The null key and length -1 go back in exactly as received, and the file then opens with kKey:
  // in PageCodecAttach that pair stands for the main database's key.
  ASSERT_EQ(PageCodecAttach(db.Handle(), 2, key, length), SQLITE_OK);
  Fill(db, 4, L"other.t");
  db.Execute(L"detach database other");
  EXPECT_FALSE(Contains(folder.Bytes("other.db"), kMarker));
  db.Close();
  ASSERT_EQ(db.Open(folder.Program("other.db").c_str(), kKey), 0);
  EXPECT_EQ(CountRows(db, L"t"), 4);
}

// How an attached database lands on disk, by the statement that attached it: enciphered under the
// main database's key, under a key of its own, plain, or not attached at all.
TEST_F(EncryptedDatabase, AttachStatementKeysTheAttachedDatabase) {
  struct Case {
    const char* name;
    const wchar_t* statement;  // %s: the attached file
    const wchar_t* openKey;    // the key it opens with afterwards; "" plain; null: the attach fails
  };
  // A missing clause and NULL both fall back to the main key, whereas an empty text means plain.
  // The case with comments puts the word "key" in a comment and in the schema name, and a ';'
  // inside the key, so a simple text search would pick the wrong spot.
  const Case cases[] = {
      {"no KEY clause", L"attach database '%s' as other", kKey},
      {"KEY NULL", L"attach '%s' as other key null", kKey},
      {"a text key", L"attach '%s' as other key 'other secret'", L"other secret"},
      {"a blob key", L"ATTACH '%s' AS other KEY x'6f74686572'", L"other"},
      {"a key from an expression", L"attach '%s' as other key 'oth' || 'er'", L"other"},
      {"a name as the key", L"attach '%s' as other key other", L"other"},
      {"comments, a quoted name and a ';' in the key", L"attach /* key 'no' */ '%s' as \"key\" key 'a;b' -- c",
       L"a;b"},
      {"an empty key", L"attach '%s' as other key ''", L""},
      {"a number", L"attach '%s' as other key 5", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A file per case, so no case meets pages written under another's key.
    const std::string file = "attached" + std::to_string(n++) + ".db";
    const std::wstring attachedPath = folder.Program(file);
    SQLite::CADODatabase db;
    ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
    CString statement;
    statement.Format(c.statement, platform::Utf8ToWide(platform::NativePath(attachedPath)));
    try {
      db.Execute(statement);
      // Reached only if the statement went through, so a case that expects refusal stops here.
      ASSERT_NE(c.openKey, nullptr) << "attached";
    } catch (const SQLite::CADOException& e) {
      ASSERT_EQ(c.openKey, nullptr) << e.errorMessage();
      // A refused key must not leave an empty database file behind.
      EXPECT_FALSE(std::filesystem::exists(folder.path() / file));
      continue;
    }
    // One case attaches under the quoted name "key", and Fill needs the schema name to reach the
    // right file.
    const std::wstring schema = std::wstring(c.statement).find(L"\"key\"") != std::wstring::npos ? L"key" : L"other";
    Fill(db, 3, (schema + L".t").c_str());
    db.Close();

    const auto bytes = folder.Bytes(file);
    // *c.openKey is zero only for the empty key. The marker and the plain header are then expected
    // to be there, and in the other cases to be absent.
    EXPECT_EQ(Contains(bytes, kMarker), !*c.openKey);
    EXPECT_EQ(std::memcmp(bytes.data(), "SQLite format 3", 16) == 0, !*c.openKey);
    // Opened as a main database this time, which proves the key belongs to the file and not to the
    // way it was attached.
    ASSERT_EQ(db.Open(attachedPath.c_str(), c.openKey), 0);
    EXPECT_EQ(CountRows(db, L"t"), 3);
  }
}

TEST_F(EncryptedDatabase, KeyPragmaKeysTheDatabase) {
  {
    SQLite::CADODatabase db;
    ASSERT_EQ(db.Open(path.c_str(), L""), 0);
    CString pragma;
    pragma.Format(L"pragma key = '%s'", kKey);
    // Runs before Fill, so the first page written is already enciphered. The second block opens
    // the file through Open with the same text, so both ways must lead to the same key.
    db.Execute(pragma);
    Fill(db, 5);
  }
  EXPECT_FALSE(Contains(folder.Bytes("test.db"), kMarker));
  {
    SQLite::CADODatabase db;
    ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
    EXPECT_EQ(CountRows(db, L"t"), 5);
  }
  // An empty key leaves a new database plain.
  const std::wstring plain = folder.Program("plain.db");
  SQLite::CADODatabase db;
  ASSERT_EQ(db.Open(plain.c_str(), L""), 0);
  db.Execute(L"pragma key = ''");
  Fill(db, 2);
  db.Close();
  EXPECT_TRUE(Contains(folder.Bytes("plain.db"), kMarker));
}

// The key bound to the statement's parameter, as a program passes a key it does not write into SQL.
TEST_F(EncryptedDatabase, AttachKeyMayBeABoundValue) {
  SQLite::CADODatabase db;
  ASSERT_EQ(db.Open(path.c_str(), kKey), 0);
  const std::string other = platform::NativePath(folder.Program("bound.db"));
  sqlite3_stmt* statement = nullptr;
  // Prepared on the engine's own handle to get a statement that values can be bound to. The key is
  // not in the SQL text and becomes known only when the statement is stepped.
  ASSERT_EQ(sqlite3_prepare_v2(db.Handle(), "attach ?1 as other key ?2", -1, &statement, nullptr), SQLITE_OK);
  // SQLITE_TRANSIENT makes SQLite copy the path; the literal key lives long enough for
  // SQLITE_STATIC. Being bound, its quote needs no doubling.
  sqlite3_bind_text(statement, 1, other.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 2, "it's bound", -1, SQLITE_STATIC);
  EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
  // An unfinalized statement would keep SQLite from closing the connection fully.
  sqlite3_finalize(statement);
  Fill(db, 2, L"other.t");
  db.Close();
  EXPECT_FALSE(Contains(folder.Bytes("bound.db"), kMarker));
  ASSERT_EQ(db.Open(folder.Program("bound.db").c_str(), L"it's bound"), 0);
  EXPECT_EQ(CountRows(db, L"t"), 2);
}

TEST(CipherLayer, KeyingAConnectionOutsideTheLayerIsReported) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  // The handle came from sqlite3_open directly, so no cipher stands between it and its pages. The
  // call reports misuse instead of accepting a key that would have no effect.
  EXPECT_EQ(SetDatabaseKey(raw, "k", 1), SQLITE_MISUSE);
  sqlite3_close(raw);
}

}  // namespace
