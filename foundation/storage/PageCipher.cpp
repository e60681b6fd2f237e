/*
 * Turns a password into a 16-byte base key and runs database pages through AES-CBC under a key and
 * IV worked out from the page number. Keying a connection finds its cipher slot, builds a codec
 * and stores it there. Transform then picks key and direction for a whole page and leaves the work
 * to CryptPage. Reads change the page in place, while writes share the codec's one page buffer, so
 * a returned write buffer holds only until the next write call.
 */
#include "foundation/storage/PageCipher.h"

#include <algorithm>
#include <cstring>

#include "foundation/storage/CipherVfs.h"

namespace {
// The 32-byte password padding of the PDF standard security handler.
constexpr std::uint8_t kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                       0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                       0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
// Fixed for all databases of the program.
constexpr char kPageKeyConstant[4] = {'K', 'L', 'Y', 'R'};

void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

PageCodec::PageCodec() : pageBuffer_(new std::uint8_t[kMaxPageSize]) {}

// A 5-byte password is followed by the first 27 padding bytes, a 40-byte one keeps its first 32
// bytes, and an empty one gives the padding alone.
void PageCodec::PadPassword(const void* password, int length, std::uint8_t out[32]) {
  const int n = std::clamp(length, 0, 32);
  if (n > 0) std::memcpy(out, password, static_cast<size_t>(n));
  std::memcpy(out + n, kPadding, static_cast<size_t>(32 - n));
}

// Follows the PDF scheme with an empty owner password. The padding is hashed 51 times into an RC4
// key, which enciphers the padded password in 20 rounds; both 32-byte blocks together, hashed 51
// times, give the base key. The hash and RC4 calls write over their own input, so their
// implementations must allow that.
void PageCodec::DeriveKey(const void* password, int length, std::uint8_t out[16]) {
  std::uint8_t userPad[32], ownerPad[32], ownerKey[32], mkey[16], digest[16];
  PadPassword(password, length, userPad);
  PadPassword(nullptr, 0, ownerPad);

  Md5Digest(ownerPad, 32, digest);
  for (int i = 0; i < 50; ++i) Md5Digest(digest, 16, digest);

  std::memcpy(ownerKey, userPad, 32);
  for (int j = 0; j < 20; ++j) {
    for (int k = 0; k < 16; ++k) mkey[k] = static_cast<std::uint8_t>(digest[k] ^ j);
    Rc4Crypt(mkey, 16, ownerKey, 32, ownerKey);
  }

  std::uint8_t both[64];
  std::memcpy(both, userPad, 32);
  std::memcpy(both + 32, ownerKey, 32);
  Md5Digest(both, 64, digest);
  for (int i = 0; i < 50; ++i) Md5Digest(digest, 16, digest);
  std::memcpy(out, digest, 16);
}

void PageCodec::PageKey(const std::uint8_t baseKey[16], std::uint32_t page, std::uint8_t out[16]) {
  std::uint8_t nkey[24];
  std::memcpy(nkey, baseKey, 16);
  PutLe32(nkey + 16, page);
  std::memcpy(nkey + 20, kPageKeyConstant, 4);
  Md5Digest(nkey, 24, out);
}

void PageCodec::PageIvSeed(std::uint32_t page, std::uint8_t initkey[16]) {
  // z <- 40692 z mod 2147483399 in Schrage's form; the seed is the page number + 1 as a signed
  // 32-bit value. 64-bit arithmetic gives the same values without signed overflow.
  std::int64_t z = static_cast<std::int32_t>(page + 1);
  // Page 1 starts from z = 2 and gives 81384, then 1164194329; each output is stored as four
  // little-endian bytes.
  for (int i = 0; i < 4; ++i) {
    const std::int64_t q = z / 52774;
    z = 40692 * (z - 52774 * q) - 3791 * q;
    if (z < 0) z += 2147483399;
    PutLe32(initkey + 4 * i, static_cast<std::uint32_t>(z));
  }
}

void PageCodec::PageIv(std::uint32_t page, std::uint8_t out[16]) {
  std::uint8_t initkey[16];
  PageIvSeed(page, initkey);
  Md5Digest(initkey, 16, out);
}

void PageCodec::GenerateReadKey(const void* password, int length) { DeriveKey(password, length, readKey); }

void PageCodec::CopyKey(bool toWrite) {
  if (toWrite) std::memcpy(writeKey, readKey, 16);
  else std::memcpy(readKey, writeKey, 16);
}

void PageCodec::CopyFrom(const PageCodec& other) {
  encrypted = other.encrypted;
  hasReadKey = other.hasReadKey;
  hasWriteKey = other.hasWriteKey;
  std::memcpy(readKey, other.readKey, 16);
  std::memcpy(writeKey, other.writeKey, 16);
  cipher_.Reset();
}

// Key and IV come from the base key and the page number, so nothing extra is stored with a page.
// The cipher is set up anew on each call, which lets pages come in any order.
void PageCodec::CryptPage(std::uint32_t page, bool encipher, const std::uint8_t key[16], const std::uint8_t* in,
                          int length, std::uint8_t* out) {
  std::uint8_t pagekey[16], initial[16];
  PageKey(key, page, pagekey);
  PageIv(page, initial);
  cipher_.Setup(AesCipher::Cbc, encipher ? AesCipher::Encrypt : AesCipher::Decrypt, pagekey, 0, initial);
  // Counts whole 16-byte blocks: 4096 bytes are 256 blocks, or 32768 bits.
  const int bits = (length / 16) * 128;
  if (encipher) cipher_.EncryptBits(in, bits, out);
  else cipher_.DecryptBits(in, bits, out);
}

void PageCodec::EncryptPage(std::uint32_t page, std::uint8_t* buffer, int length, bool useWriteKey) {
  CryptPage(page, true, useWriteKey ? writeKey : readKey, buffer, length, buffer);
}

void PageCodec::DecryptPage(std::uint32_t page, std::uint8_t* buffer, int length) {
  CryptPage(page, false, readKey, buffer, length, buffer);
}

void* PageCodec::Transform(void* page, std::uint32_t pageNumber, int mode, int pageSize) {
  // The size limit also keeps the copies below within pageBuffer_.
  if (!encrypted || pageSize <= 0 || pageSize > kMaxPageSize) return page;
  auto* data = static_cast<std::uint8_t*>(page);
  switch (mode) {
    case 0:
    case 2:
    case ModeRead:
      if (hasReadKey) DecryptPage(pageNumber, data, pageSize);
      return page;
    case ModeWriteDatabase:
      if (!hasWriteKey) return page;
      std::memcpy(pageBuffer_.get(), data, static_cast<size_t>(pageSize));
      EncryptPage(pageNumber, pageBuffer_.get(), pageSize, true);
      return pageBuffer_.get();
    case ModeWriteJournal:
      // Journal images take the read key, the one DecryptPage uses, so they can be deciphered even
      // while the write key differs.
      if (!hasReadKey) return page;
      std::memcpy(pageBuffer_.get(), data, static_cast<size_t>(pageSize));
      EncryptPage(pageNumber, pageBuffer_.get(), pageSize, false);
      return pageBuffer_.get();
    default:
      return page;
  }
}

int SetDatabaseKey(sqlite3* db, const void* key, int length) { return PageCodecAttach(db, 0, key, length); }

std::shared_ptr<PageCodec> KeyedCodec(const void* key, int length) {
  if (!key || length <= 0) return nullptr;
  auto codec = std::make_shared<PageCodec>();
  codec->encrypted = codec->hasReadKey = codec->hasWriteKey = true;
  codec->GenerateReadKey(key, length);
  // Must follow GenerateReadKey, since it copies the read key just derived.
  codec->CopyKey(true);
  return codec;
}

// The new codec has its own page buffer and cipher, so two slots using the same keys do not
// overwrite each other's pages.
std::shared_ptr<PageCodec> CodecCopy(const std::shared_ptr<PageCodec>& other) {
  if (!other || !other->encrypted) return nullptr;
  auto codec = std::make_shared<PageCodec>();
  codec->CopyFrom(*other);
  return codec;
}

// An empty key returns 0 and leaves the slot's present codec in place. So does a negative length
// on an attached slot when the main database is plain.
int PageCodecAttach(sqlite3* db, int slot, const void* key, int length) {
  std::shared_ptr<CipherSlot> target = CipherSlotOf(db, slot);
  if (!target) return 21;  // SQLITE_MISUSE: not a database on the cipher layer
  if (key && length > 0) {
    target->Set(KeyedCodec(key, length));
  } else if (slot != 0 && length < 0) {
    std::shared_ptr<CipherSlot> main = CipherSlotOf(db, 0);
    if (auto codec = CodecCopy(main ? main->Get() : nullptr)) target->Set(std::move(codec));
  }
  return 0;
}

// A length of -1 is what makes PageCodecAttach copy the main keys to a slot other than 0.
void PageCodecGetKey(sqlite3*, int, void** key, int* length) {
  if (key) *key = nullptr;
  if (length) *length = -1;
}
