// The database page cipher: every page of a keyed database, and every page image in its rollback
// journal, is AES-128-CBC enciphered under a key and an IV of its own derived from the page
// number. The bytes on disk are fixed by this file: changing any constant here makes existing
// databases unreadable.
#pragma once
#include <cstdint>
#include <memory>

#include "foundation/storage/CipherPrimitives.h"

struct sqlite3;

class PageCodec {
 public:
  // Debian's engine allows pages of up to 64 KiB.
  static constexpr int kMaxPageSize = 65536;
  // Transform modes, as the pager names them: after a read, before a database write, before a
  // journal write.
  enum { ModeRead = 3, ModeWriteDatabase = 6, ModeWriteJournal = 7 };

  PageCodec();

  static void PadPassword(const void* password, int length, std::uint8_t out[32]);
  static void DeriveKey(const void* password, int length, std::uint8_t out[16]);
  // nkey = base key, page number (little-endian), the page-key constant; pagekey = MD5(nkey).
  static void PageKey(const std::uint8_t baseKey[16], std::uint32_t page, std::uint8_t out[16]);
  static void PageIv(std::uint32_t page, std::uint8_t out[16]);
  // The four generator outputs that PageIv hashes (exposed so tests can check the generator).
  static void PageIvSeed(std::uint32_t page, std::uint8_t initkey[16]);

  void GenerateReadKey(const void* password, int length);
  // toWrite: write key = read key; otherwise read key = write key.
  void CopyKey(bool toWrite);
  void CopyFrom(const PageCodec& other);
  void ResetCipher() { cipher_.Reset(); }

  // length must be a multiple of 16; out may be in. A prefix of a page deciphers to the prefix of
  // the plain page (CBC), which the file layer uses for partial reads of page 1.
  void CryptPage(std::uint32_t page, bool encipher, const std::uint8_t key[16], const std::uint8_t* in, int length,
                 std::uint8_t* out);
  void EncryptPage(std::uint32_t page, std::uint8_t* buffer, int length, bool useWriteKey);
  void DecryptPage(std::uint32_t page, std::uint8_t* buffer, int length);

  // Returns the buffer to use: the page itself, deciphered in place for ModeRead, or an
  // enciphered copy in the codec's own page buffer for the two write modes (the page is kept plain).
  void* Transform(void* page, std::uint32_t pageNumber, int mode, int pageSize);

  std::uint8_t* PageBuffer() { return pageBuffer_.get(); }

  bool encrypted = false;
  bool hasReadKey = false;
  std::uint8_t readKey[16] = {};
  bool hasWriteKey = false;
  std::uint8_t writeKey[16] = {};

 private:
  AesCipher cipher_;
  std::unique_ptr<std::uint8_t[]> pageBuffer_;
};

// A codec keyed with the password (read and write key alike), or null for an empty password.
std::shared_ptr<PageCodec> KeyedCodec(const void* key, int length);
// A codec with the keys of other, or null when other enciphers nothing.
std::shared_ptr<PageCodec> CodecCopy(const std::shared_ptr<PageCodec>& other);

// Keys a connection opened on the cipher file layer (CipherVfs.h): an empty key leaves the file
// plain. Returns SQLITE_OK, or SQLITE_MISUSE when the database does not live on the cipher layer
// (the key could not be applied, so the caller must not believe its pages are enciphered).
int SetDatabaseKey(sqlite3* db, const void* key, int length);
// Attaches a codec to database slot `slot` of the connection (0 = main). A negative length on an
// attached slot takes over the main database's keys.
int PageCodecAttach(sqlite3* db, int slot, const void* key, int length);
// Always reports no key bytes and length -1: "use the main database's keys".
void PageCodecGetKey(sqlite3* db, int slot, void** key, int* length);
