// The file layer that enciphers a keyed database: a SQLite VFS wrapped around the default one.
// Database pages and the page images of the rollback journal are enciphered with the database's
// PageCodec; everything else (journal headers, page numbers, checksums) passes through. The layer
// offers version-1 file methods only, so the engine uses neither shared-memory WAL nor
// memory-mapped reads; a keyed database also refuses WAL files, which would hold plain pages.
//
// Keys reach a database of the layer by SetDatabaseKey, by PRAGMA key = '...' (which the engine
// hands to the file) and, for an attached database, from its ATTACH statement: KEY with a text or
// blob keys it, an empty one leaves it plain, a number refuses the file, and no KEY (or KEY NULL)
// takes over the main database's keys. The engine does not pass the KEY value on, so the layer
// reads it from the statement through a statement trace that it sets on each connection whose
// main database it opens: a program that sets its own trace loses the KEY clause, and its attached
// databases then take the main database's keys.
#pragma once
#include <memory>
#include <mutex>

struct sqlite3;
class PageCodec;

// Registers the layer once (not as the default VFS) and returns its name for sqlite3_open_v2.
const char* CipherVfsName();

// The codec holder of one open database file; its journal shares it.
class CipherSlot {
 public:
  std::shared_ptr<PageCodec> Get() const {
    std::lock_guard<std::mutex> guard(lock_);
    return codec_;
  }
  void Set(std::shared_ptr<PageCodec> codec) {
    std::lock_guard<std::mutex> guard(lock_);
    codec_ = std::move(codec);
  }

 private:
  mutable std::mutex lock_;
  std::shared_ptr<PageCodec> codec_;
};

// False when the main database's first page does not read as a database under the connection's
// key (or plainly, unkeyed): the key is wrong. An empty or unreadable file counts as fitting.
bool CipherKeyFits(sqlite3* db);

// The slot of database `index` (0 = main) of a connection, or null when that database is not a
// file of this layer.
std::shared_ptr<CipherSlot> CipherSlotOf(sqlite3* db, int index);
