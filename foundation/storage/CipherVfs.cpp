#include "foundation/storage/CipherVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "foundation/storage/PageCipher.h"

namespace {

// TempCopy: the temporary copy VACUUM makes of a keyed database, enciphered as that database is.
enum class Kind { MainDb, MainJournal, TempCopy, Other };

struct CipherFile {
  sqlite3_file base;
  sqlite3_file* real;
  Kind kind;
  // For the main database: the name pointer the pager passed; its journal's name maps back to
  // this very pointer (sqlite3_filename_database), which ties a journal to its connection.
  const char* dbName;
  std::shared_ptr<CipherSlot> slot;
  CipherFile* next;
  // The connection, once the engine names it; the first database file of a connection is its
  // main database, the later ones are attached.
  sqlite3* db;
  bool isMain;
  // The statement that attached it gave it a key of its own (or none, with an empty KEY), on
  // connection keyFor.
  bool keyGiven;
  sqlite3* keyFor;
};

constexpr int kFileHeaderSize = (sizeof(CipherFile) + 15) / 16 * 16;

sqlite3_vfs g_vfs;
sqlite3_vfs* g_real = nullptr;
std::mutex g_openLock;
CipherFile* g_openMains = nullptr;

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<CipherFile*>(f)->real; }

std::shared_ptr<PageCodec> ActiveCodec(sqlite3_file* f) {
  auto* cf = reinterpret_cast<CipherFile*>(f);
  if (!cf->slot) return nullptr;
  std::shared_ptr<PageCodec> codec = cf->slot->Get();
  if (!codec || !codec->encrypted) return nullptr;
  return codec;
}

bool IsPowerOfTwoPage(int amount) {
  return amount >= 512 && amount <= PageCodec::kMaxPageSize && (amount & (amount - 1)) == 0;
}

// The pager reads and writes whole pages at page-aligned offsets; anything else on the database
// file is a partial read inside page 1 (the header, the change counter).
bool IsWholePage(int amount, sqlite3_int64 offset) { return IsPowerOfTwoPage(amount) && offset % amount == 0; }

// Journal records are page number (4 bytes), page image, checksum (4 bytes) behind a header
// aligned to the sector size, so page images sit at offsets of 4 modulo 8.
bool IsJournalImage(int amount, sqlite3_int64 offset) { return IsPowerOfTwoPage(amount) && offset % 8 == 4; }

int ReadJournalPageNumber(sqlite3_file* real, sqlite3_int64 imageOffset, std::uint32_t* page) {
  unsigned char b[4];
  const int rc = real->pMethods->xRead(real, b, 4, imageOffset - 4);
  if (rc != SQLITE_OK) return rc;
  *page = (std::uint32_t(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
  return SQLITE_OK;
}

bool IsRealPageNumber(std::uint32_t page, int amount) {
  // The super-journal name is stored behind the number of the lock-byte page, never a real page.
  return page != 0 && page != 0x40000000u / static_cast<std::uint32_t>(amount) + 1;
}

// After a short read the engine zero-fills the rest; only whole blocks that came from the file
// are deciphered, and the ciphertext tail of a partial block is cleared.
int BytesFromFile(sqlite3_file* real, sqlite3_int64 offset, int amount) {
  sqlite3_int64 size = 0;
  if (real->pMethods->xFileSize(real, &size) != SQLITE_OK) return 0;
  return static_cast<int>(std::clamp<sqlite3_int64>(size - offset, 0, amount));
}

void DecipherRead(PageCodec& codec, std::uint32_t page, unsigned char* buf, int amount, bool shortRead,
                  sqlite3_file* real, sqlite3_int64 offset) {
  int usable = amount;
  if (shortRead) {
    const int got = BytesFromFile(real, offset, amount);
    usable = got / 16 * 16;
    std::memset(buf + usable, 0, static_cast<size_t>(amount - usable));
  }
  if (usable > 0) codec.DecryptPage(page, buf, usable);
}

// The first block of page 1 must read as the engine's header under the connection's key (plainly
// without one). The engine cannot tell a wrong key from a damaged file, and it would roll a hot
// journal back with pages deciphered to noise: their checksums fail, playback stops early and the
// file is cut to its old size. An empty file, or one whose first page was never written (a first
// transaction that died), has nothing to check.
bool KeyFitsFile(sqlite3_file* real, const std::shared_ptr<PageCodec>& codec) {
  static constexpr char kHeader[16] = "SQLite format 3";
  static constexpr unsigned char kUnwritten[16] = {};
  sqlite3_int64 size = 0;
  if (real->pMethods->xFileSize(real, &size) != SQLITE_OK || size < 16) return true;
  unsigned char block[16];
  if (real->pMethods->xRead(real, block, 16, 0) != SQLITE_OK) return true;  // the engine reports it
  if (std::memcmp(block, kUnwritten, 16) == 0) return true;
  if (codec && codec->encrypted && codec->hasReadKey) {
    // A copy, so that the connection's own cipher state is never touched from here.
    PageCodec check;
    check.CopyFrom(*codec);
    check.DecryptPage(1, block, 16);
  }
  return std::memcmp(block, kHeader, 16) == 0;
}

// ---- Keys of attached databases.
//
// The engine parses an ATTACH statement's KEY clause but hands its value to no file method, so
// the layer reads the clause from the statement's text when the statement starts (a statement
// trace on every connection of the layer) and keeps it for the file the statement opens.

struct AttachKeyClause {
  enum State { None, Bytes, Invalid } state = None;  // None: no KEY clause, or KEY NULL
  std::string bytes;
};

struct Token {
  bool word;  // a bare word (keyword, name or number)
  const char* begin;
  const char* end;
};

bool IsWordByte(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// The tokens of one statement, comments and white space left out; stops at a ';'.
std::vector<Token> Tokenize(const char* sql) {
  std::vector<Token> out;
  const char* p = sql;
  while (*p && *p != ';') {
    const auto c = static_cast<unsigned char>(*p);
    if (std::isspace(c)) {
      ++p;
    } else if (p[0] == '-' && p[1] == '-') {
      while (*p && *p != '\n') ++p;
    } else if (p[0] == '/' && p[1] == '*') {
      const char* end = std::strstr(p + 2, "*/");
      p = end ? end + 2 : p + std::strlen(p);
    } else if (c == '\'' || c == '"' || c == '`' || c == '[' ||
               ((c == 'x' || c == 'X') && p[1] == '\'')) {
      const char* begin = p;
      if (c == 'x' || c == 'X') ++p;
      const char close = *p == '[' ? ']' : *p;
      ++p;
      while (*p) {
        if (*p == close && (close == ']' || p[1] != close)) break;
        p += (*p == close) ? 2 : 1;  // a doubled quote stands for itself
      }
      if (*p) ++p;
      out.push_back({false, begin, p});
    } else if (IsWordByte(c)) {
      const char* begin = p;
      while (*p && IsWordByte(static_cast<unsigned char>(*p))) ++p;
      out.push_back({true, begin, p});
    } else {
      out.push_back({false, p, p + 1});
      ++p;
    }
  }
  return out;
}

bool IsWord(const Token& t, const char* word) {
  const size_t n = std::strlen(word);
  return t.word && static_cast<size_t>(t.end - t.begin) == n && sqlite3_strnicmp(t.begin, word, static_cast<int>(n)) == 0;
}

// A name standing alone in an ATTACH expression is taken as text, as the engine does.
bool NameText(const Token& t, std::string& text) {
  if (t.word) {
    if (std::isdigit(static_cast<unsigned char>(*t.begin)) || IsWord(t, "null")) return false;
    text.assign(t.begin, t.end);
    return true;
  }
  const char open = *t.begin;
  if (open != '"' && open != '`' && open != '[') return false;
  const char close = open == '[' ? ']' : open;
  text.clear();
  for (const char* p = t.begin + 1; p < t.end - 1; ++p) {
    text.push_back(*p);
    if (*p == close && close != ']') ++p;
  }
  return true;
}

// The value of an ATTACH statement's KEY clause; None for any other statement.
AttachKeyClause ReadAttachKey(const char* sql) {
  AttachKeyClause clause;
  const std::vector<Token> t = Tokenize(sql);
  if (t.empty() || !IsWord(t[0], "attach")) return clause;
  size_t i = (t.size() > 1 && IsWord(t[1], "database")) ? 2 : 1;
  // ATTACH file AS name KEY key: the first AS and KEY outside brackets, each after an expression.
  auto find = [&](size_t from, const char* word) {
    int depth = 0;
    for (size_t k = from; k < t.size(); ++k) {
      if (!t[k].word && *t[k].begin == '(') ++depth;
      if (!t[k].word && *t[k].begin == ')') --depth;
      if (depth == 0 && IsWord(t[k], word)) return k;
    }
    return t.size();
  };
  const size_t as = find(i + 1, "as");
  if (as >= t.size()) return clause;
  const size_t key = find(as + 2, "key");
  if (key + 1 >= t.size()) return clause;
  if (key + 2 == t.size() && NameText(t[key + 1], clause.bytes)) {
    clause.state = AttachKeyClause::Bytes;
    return clause;
  }
  // Any other expression is the engine's to evaluate, on a connection of its own.
  const std::string select = "select " + std::string(t[key + 1].begin, t.back().end);
  clause.state = AttachKeyClause::Invalid;
  sqlite3* scratch = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_open_v2(":memory:", &scratch, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(scratch, select.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    switch (sqlite3_column_type(statement, 0)) {
      case SQLITE_NULL:
        clause.state = AttachKeyClause::None;
        break;
      case SQLITE_TEXT:
      case SQLITE_BLOB: {
        const void* bytes = sqlite3_column_blob(statement, 0);
        const int n = sqlite3_column_bytes(statement, 0);
        clause.state = AttachKeyClause::Bytes;
        if (bytes && n > 0) clause.bytes.assign(static_cast<const char*>(bytes), static_cast<size_t>(n));
        break;
      }
      default:  // a number is no key
        break;
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(scratch);
  return clause;
}

// The KEY clause of the ATTACH statement running on this thread, for the file it opens.
struct PendingAttach {
  bool set = false;
  sqlite3* db = nullptr;
  AttachKeyClause clause;
};
thread_local PendingAttach t_pendingAttach;

// The keys of the database a VACUUM statement running on this thread rebuilds: its temporary
// copy (and the file of VACUUM INTO) would otherwise hold the database's pages in the clear.
thread_local std::shared_ptr<PageCodec> t_vacuumCodec;
thread_local sqlite3* t_vacuumDb = nullptr;

std::shared_ptr<PageCodec> VacuumedCodec(sqlite3* db, const char* sql) {
  const std::vector<Token> t = Tokenize(sql);
  if (t.empty() || !IsWord(t[0], "vacuum")) return nullptr;
  std::string schema = "main";
  if (t.size() > 1 && !IsWord(t[1], "into") && !NameText(t[1], schema)) return nullptr;
  const char* file = sqlite3_db_filename(db, schema.c_str());
  if (!file) return nullptr;
  std::lock_guard<std::mutex> guard(g_openLock);
  for (CipherFile* p = g_openMains; p; p = p->next)
    if (p->dbName == file && p->db == db) {
      std::shared_ptr<PageCodec> codec = p->slot->Get();
      return codec && codec->encrypted ? CodecCopy(codec) : nullptr;
    }
  return nullptr;
}

bool StartsWithAttach(const char* sql) {
  const std::vector<Token> t = Tokenize(sql);
  return !t.empty() && IsWord(t[0], "attach");
}

int AttachTrace(unsigned type, void*, void* statement, void* text) {
  if (type == SQLITE_TRACE_PROFILE) {
    t_pendingAttach = PendingAttach{};  // the statement ended; whatever it opened is open
    t_vacuumCodec.reset();
    return 0;
  }
  if (type != SQLITE_TRACE_STMT) return 0;
  const char* sql = static_cast<const char*>(text);
  t_vacuumDb = sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement));
  t_vacuumCodec = sql ? VacuumedCodec(t_vacuumDb, sql) : nullptr;
  if (!sql || !StartsWithAttach(sql)) return 0;
  auto* stmt = static_cast<sqlite3_stmt*>(statement);
  // With its bound values in place, so that KEY ? reads the value bound.
  char* expanded = sqlite3_expanded_sql(stmt);
  AttachKeyClause clause = ReadAttachKey(expanded ? expanded : sql);
  sqlite3_free(expanded);
  t_pendingAttach = PendingAttach{};
  if (clause.state != AttachKeyClause::None) {
    t_pendingAttach.set = true;
    t_pendingAttach.db = sqlite3_db_handle(stmt);
    t_pendingAttach.clause = std::move(clause);
  }
  return 0;
}

// The engine names the connection of a database file it opened.
void JoinConnection(CipherFile* cf, sqlite3* db) {
  bool installTrace = false;
  {
    std::lock_guard<std::mutex> guard(g_openLock);
    cf->db = db;
    CipherFile* main = nullptr;
    for (CipherFile* p = g_openMains; p; p = p->next)
      if (p != cf && p->db == db && p->isMain) main = p;
    if (!main) {
      cf->isMain = installTrace = true;
    } else if (!cf->keyGiven) {
      // Attached without a key of its own: the main database's keys, when it has any.
      if (auto codec = CodecCopy(main->slot->Get())) cf->slot->Set(std::move(codec));
    }
  }
  if (installTrace) sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, AttachTrace, nullptr);
}

int xClose(sqlite3_file* f) {
  auto* cf = reinterpret_cast<CipherFile*>(f);
  int rc = SQLITE_OK;
  if (cf->real->pMethods) rc = cf->real->pMethods->xClose(cf->real);
  if (cf->kind == Kind::MainDb) {
    std::lock_guard<std::mutex> guard(g_openLock);
    for (CipherFile** p = &g_openMains; *p; p = &(*p)->next) {
      if (*p == cf) {
        *p = cf->next;
        break;
      }
    }
  }
  cf->slot.~shared_ptr();
  return rc;
}

int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  auto* cf = reinterpret_cast<CipherFile*>(f);
  sqlite3_file* real = cf->real;
  std::shared_ptr<PageCodec> codec = ActiveCodec(f);
  if (!codec || !codec->hasReadKey || cf->kind == Kind::Other)
    return real->pMethods->xRead(real, buffer, amount, offset);
  auto* buf = static_cast<unsigned char*>(buffer);

  if (cf->kind == Kind::MainJournal) {
    const int rc = real->pMethods->xRead(real, buffer, amount, offset);
    if ((rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) || !IsJournalImage(amount, offset)) return rc;
    std::uint32_t page = 0;
    if (ReadJournalPageNumber(real, offset, &page) != SQLITE_OK || !IsRealPageNumber(page, amount)) return rc;
    DecipherRead(*codec, page, buf, amount, rc == SQLITE_IOERR_SHORT_READ, real, offset);
    return rc;
  }

  if (IsWholePage(amount, offset)) {
    const int rc = real->pMethods->xRead(real, buffer, amount, offset);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
    DecipherRead(*codec, static_cast<std::uint32_t>(offset / amount + 1), buf, amount,
                 rc == SQLITE_IOERR_SHORT_READ, real, offset);
    return rc;
  }
  // A partial read inside page 1: decipher the page's prefix up to the block holding the end.
  const sqlite3_int64 end = offset + amount;
  if (offset < 0 || end > PageCodec::kMaxPageSize) return SQLITE_IOERR_READ;
  const int prefix = static_cast<int>((end + 15) / 16 * 16);
  std::vector<unsigned char> page(static_cast<size_t>(prefix));
  const int rc = real->pMethods->xRead(real, page.data(), prefix, 0);
  if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return rc;
  DecipherRead(*codec, 1, page.data(), prefix, rc == SQLITE_IOERR_SHORT_READ, real, 0);
  std::memcpy(buf, page.data() + offset, static_cast<size_t>(amount));
  if (rc == SQLITE_IOERR_SHORT_READ && BytesFromFile(real, 0, prefix) >= end) return SQLITE_OK;
  return rc;
}

int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  auto* cf = reinterpret_cast<CipherFile*>(f);
  sqlite3_file* real = cf->real;
  std::shared_ptr<PageCodec> codec = ActiveCodec(f);
  if (!codec || cf->kind == Kind::Other) return real->pMethods->xWrite(real, buffer, amount, offset);
  void* page = const_cast<void*>(buffer);

  if (cf->kind == Kind::MainJournal) {
    if (!IsJournalImage(amount, offset)) return real->pMethods->xWrite(real, buffer, amount, offset);
    std::uint32_t number = 0;
    const int rc = ReadJournalPageNumber(real, offset, &number);
    if (rc != SQLITE_OK) return SQLITE_IOERR_WRITE;
    if (!IsRealPageNumber(number, amount)) return real->pMethods->xWrite(real, buffer, amount, offset);
    return real->pMethods->xWrite(real, codec->Transform(page, number, PageCodec::ModeWriteJournal, amount), amount,
                                  offset);
  }
  // Never let plain bytes into an enciphered database file.
  if (!IsWholePage(amount, offset)) return SQLITE_IOERR_WRITE;
  const auto number = static_cast<std::uint32_t>(offset / amount + 1);
  return real->pMethods->xWrite(real, codec->Transform(page, number, PageCodec::ModeWriteDatabase, amount), amount,
                                offset);
}

int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int xSync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int xLock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int xUnlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) {
  auto* cf = reinterpret_cast<CipherFile*>(f);
  if (op == SQLITE_FCNTL_PDB && cf->kind == Kind::MainDb && arg) {
    auto* db = *static_cast<sqlite3**>(arg);
    // A key taken for another connection's statement is not this file's.
    if (cf->keyGiven && db != cf->keyFor) {
      cf->keyGiven = false;
      cf->slot->Set(nullptr);
    }
    if (db) JoinConnection(cf, db);
  }
  if (op == SQLITE_FCNTL_PRAGMA && cf->kind == Kind::MainDb) {
    char** args = static_cast<char**>(arg);
    // PRAGMA key = '...' keys this database (the main one unless the pragma names another) as
    // keying the connection does; an empty key leaves it as it is.
    if (args[1] && sqlite3_stricmp(args[1], "key") == 0) {
      if (args[2] && *args[2]) cf->slot->Set(KeyedCodec(args[2], static_cast<int>(std::strlen(args[2]))));
      return SQLITE_OK;
    }
  }
  // Switching a keyed database to WAL would write plain frames (and, once the header says WAL,
  // leave a file this layer cannot open): refuse the switch itself.
  if (op == SQLITE_FCNTL_PRAGMA && ActiveCodec(f)) {
    char** args = static_cast<char**>(arg);
    if (args[1] && args[2] && sqlite3_stricmp(args[1], "journal_mode") == 0 && sqlite3_stricmp(args[2], "wal") == 0) {
      args[0] = sqlite3_mprintf("WAL is not available for an enciphered database");
      return SQLITE_ERROR;
    }
  }
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) {
  // Batch-atomic writes would let the pager skip the journal; keep the journal in play.
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f)) & ~SQLITE_IOCAP_BATCH_ATOMIC;
}

const sqlite3_io_methods kMethods = {1,
                                     xClose,
                                     xRead,
                                     xWrite,
                                     xTruncate,
                                     xSync,
                                     xFileSize,
                                     xLock,
                                     xUnlock,
                                     xCheckReservedLock,
                                     xFileControl,
                                     xSectorSize,
                                     xDeviceCharacteristics,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};

CipherFile* MainOf(const char* dbName) {
  std::lock_guard<std::mutex> guard(g_openLock);
  for (CipherFile* p = g_openMains; p; p = p->next)
    if (p->dbName == dbName) return p;
  return nullptr;
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* cf = reinterpret_cast<CipherFile*>(f);
  std::memset(static_cast<void*>(cf), 0, sizeof(CipherFile));
  cf->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kFileHeaderSize);
  new (&cf->slot) std::shared_ptr<CipherSlot>();
  cf->kind = Kind::Other;

  std::shared_ptr<CipherSlot> mainSlot;
  if ((flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) && name) {
    // The pager holds its database file open while it opens the journal or WAL.
    CipherFile* main = MainOf(sqlite3_filename_database(name));
    if (main) mainSlot = main->slot;
    // The journal is opened before any rollback: under a key that does not fit, refuse it, and
    // with it the rollback, so that nothing on disk changes.
    if (main && (flags & SQLITE_OPEN_MAIN_JOURNAL) && !KeyFitsFile(main->real, mainSlot->Get())) {
      cf->slot.~shared_ptr();
      return SQLITE_NOTADB;
    }
    if (flags & SQLITE_OPEN_WAL) {
      std::shared_ptr<PageCodec> codec = mainSlot ? mainSlot->Get() : nullptr;
      if (codec && codec->encrypted) {
        cf->slot.~shared_ptr();
        return SQLITE_CANTOPEN;
      }
      mainSlot.reset();
    }
  }

  // A database file opened while an ATTACH statement with a KEY clause runs is the one it attaches.
  PendingAttach attach;
  if ((flags & SQLITE_OPEN_MAIN_DB) && name && t_pendingAttach.set) {
    attach = std::move(t_pendingAttach);
    t_pendingAttach = PendingAttach{};
    if (attach.clause.state == AttachKeyClause::Invalid) {
      cf->slot.~shared_ptr();
      return SQLITE_CANTOPEN;
    }
  }

  const int rc = g_real->xOpen(g_real, name, cf->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    cf->slot.~shared_ptr();
    if (cf->real->pMethods) cf->real->pMethods->xClose(cf->real);
    f->pMethods = nullptr;
    return rc;
  }
  f->pMethods = &kMethods;
  if ((flags & SQLITE_OPEN_TEMP_DB) && t_vacuumCodec) {
    cf->kind = Kind::TempCopy;
    cf->slot = std::make_shared<CipherSlot>();
    cf->slot->Set(CodecCopy(t_vacuumCodec));
  } else if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
    cf->kind = Kind::MainDb;
    cf->dbName = name;
    cf->slot = std::make_shared<CipherSlot>();
    if (t_vacuumCodec && !attach.set) {
      // VACUUM INTO: the new file takes the keys of the database it copies.
      cf->keyGiven = true;
      cf->keyFor = t_vacuumDb;
      cf->slot->Set(CodecCopy(t_vacuumCodec));
    }
    if (attach.set) {
      cf->keyGiven = true;
      cf->keyFor = attach.db;
      const std::string& key = attach.clause.bytes;
      cf->slot->Set(KeyedCodec(key.data(), static_cast<int>(key.size())));
    }
    std::lock_guard<std::mutex> guard(g_openLock);
    cf->next = g_openMains;
    g_openMains = cf;
  } else if (mainSlot) {
    cf->kind = Kind::MainJournal;
    cf->slot = std::move(mainSlot);
  }
  return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void xDlError(sqlite3_vfs*, int n, char* msg) { g_real->xDlError(g_real, n, msg); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int xSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int xCurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int xGetLastError(sqlite3_vfs*, int n, char* msg) {
  return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, msg) : 0;
}
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) {
  if (g_real->iVersion >= 2 && g_real->xCurrentTimeInt64) return g_real->xCurrentTimeInt64(g_real, t);
  double d = 0;
  const int rc = g_real->xCurrentTime(g_real, &d);
  *t = static_cast<sqlite3_int64>(d * 86400000.0);
  return rc;
}

}  // namespace

const char* CipherVfsName() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = kFileHeaderSize + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "kalyra-cipher";
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = xDlOpen;
    g_vfs.xDlError = xDlError;
    g_vfs.xDlSym = xDlSym;
    g_vfs.xDlClose = xDlClose;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 0);
  });
  return g_vfs.zName;
}

bool CipherKeyFits(sqlite3* db) {
  if (!db) return true;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file) return true;
  if (file->pMethods != &kMethods) return true;
  auto* cf = reinterpret_cast<CipherFile*>(file);
  if (cf->kind != Kind::MainDb || !cf->real->pMethods) return true;
  return KeyFitsFile(cf->real, cf->slot ? cf->slot->Get() : nullptr);
}

std::shared_ptr<CipherSlot> CipherSlotOf(sqlite3* db, int index) {
  if (!db) return nullptr;
  const char* schema = sqlite3_db_name(db, index);
  if (!schema) return nullptr;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file) return nullptr;
  if (file->pMethods != &kMethods) return nullptr;
  auto* cf = reinterpret_cast<CipherFile*>(file);
  return cf->kind == Kind::MainDb ? cf->slot : nullptr;
}
