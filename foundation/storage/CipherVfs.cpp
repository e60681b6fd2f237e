#include "foundation/storage/CipherVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/storage/PageCipher.h"

namespace {

enum class Kind { MainDb, MainJournal, Other };

struct CipherFile {
  sqlite3_file base;
  sqlite3_file* real;
  Kind kind;
  // For the main database: the name pointer the pager passed; its journal's name maps back to
  // this very pointer (sqlite3_filename_database), which ties a journal to its connection.
  const char* dbName;
  std::shared_ptr<CipherSlot> slot;
  CipherFile* next;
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

  const int rc = g_real->xOpen(g_real, name, cf->real, flags, outFlags);
  if (rc != SQLITE_OK) {
    cf->slot.~shared_ptr();
    if (cf->real->pMethods) cf->real->pMethods->xClose(cf->real);
    f->pMethods = nullptr;
    return rc;
  }
  f->pMethods = &kMethods;
  if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
    cf->kind = Kind::MainDb;
    cf->dbName = name;
    cf->slot = std::make_shared<CipherSlot>();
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
