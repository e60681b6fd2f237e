/*
 * Computes MD5 digests and RC4 keystreams with its own code and runs AES through OpenSSL's EVP
 * interface. Md5Digest and Rc4Crypt keep nothing between calls. AesCipher does: Setup must succeed
 * before any crypting, and the calls that follow must use the direction it was given. The EVP
 * context carries the chaining value from one call to the next, so in CBC and CFB the order of
 * calls matters until Setup starts afresh.
 */
#include "foundation/storage/CipherPrimitives.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
// MD5 as RFC 1321 describes it; our own so that a page costs no allocation.
struct Md5 {
  std::uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;
  // Counts every byte passed to Update, the padding included.
  std::uint64_t bytes = 0;
  std::uint8_t block[64];
  // Stays below 64 between calls, because a full block is transformed at once.
  size_t used = 0;

  // n must lie between 1 and 31, since a shift by 32 is undefined; the table r holds 4 to 23.
  static std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

  void Transform(const std::uint8_t* p) {
    static const std::uint32_t k[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int r[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                              5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                              4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                              6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    std::uint32_t m[16];
    // Words are read low byte first on any machine. The top byte is widened to unsigned before its
    // shift, as a value of 0x80 or more shifted by 24 would not fit a signed int.
    for (int i = 0; i < 16; ++i)
      m[i] = p[i * 4] | (p[i * 4 + 1] << 8) | (p[i * 4 + 2] << 16) | (std::uint32_t(p[i * 4 + 3]) << 24);
    std::uint32_t A = a, B = b, C = c, D = d;
    for (int i = 0; i < 64; ++i) {
      std::uint32_t f;
      // Index of the message word for this step; each group of 16 steps visits all 16 words in its
      // own order. Step 20, for example, uses word (5 * 20 + 1) % 16 = 5.
      int g;
      if (i < 16) { f = (B & C) | (~B & D); g = i; }
      else if (i < 32) { f = (D & B) | (~D & C); g = (5 * i + 1) % 16; }
      else if (i < 48) { f = B ^ C ^ D; g = (3 * i + 5) % 16; }
      else { f = C ^ (B | ~D); g = (7 * i) % 16; }
      // D is saved first because it becomes the next A. B must change last, after C has taken its
      // old value.
      const std::uint32_t t = D;
      D = C;
      C = B;
      B = B + Rotl(A + f + k[i] + m[g], r[i]);
      A = t;
    }
    a += A; b += B; c += C; d += D;
  }

  void Update(const std::uint8_t* p, size_t n) {
    bytes += n;
    while (n > 0) {
      // Fills the block only up to its end: with 60 bytes held and 10 more given, it takes 4,
      // transforms, and keeps the other 6.
      const size_t take = std::min(n, 64 - used);
      std::memcpy(block + used, p, take);
      used += take; p += take; n -= take;
      if (used == 64) { Transform(block); used = 0; }
    }
  }

  // Pads to 56 bytes modulo 64, so that the 8 length bytes complete a block. A 3-byte message
  // needs 0x80 and 52 zeros; one of 60 bytes spills over and needs 3 + 56 zeros. The state is used
  // up afterwards.
  void Final(std::uint8_t out[16]) {
    // Taken before the padding, which goes through Update and would raise the count.
    const std::uint64_t bits = bytes * 8;
    const std::uint8_t pad = 0x80;
    Update(&pad, 1);
    const std::uint8_t zero = 0;
    while (used != 56) Update(&zero, 1);
    std::uint8_t len[8];
    for (int i = 0; i < 8; ++i) len[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    Update(len, 8);
    const std::uint32_t words[4] = {a, b, c, d};
    for (int i = 0; i < 16; ++i) out[i] = static_cast<std::uint8_t>(words[i / 4] >> (8 * (i % 4)));
  }
};

// Rows follow the Mode values and columns the key length codes. Nothing is range-checked here, so
// Setup must do that first.
const EVP_CIPHER* CipherFor(int mode, int keyLengthCode) {
  static const EVP_CIPHER* (*const table[3][3])() = {
      {EVP_aes_128_ecb, EVP_aes_192_ecb, EVP_aes_256_ecb},
      {EVP_aes_128_cbc, EVP_aes_192_cbc, EVP_aes_256_cbc},
      {EVP_aes_128_cfb1, EVP_aes_192_cfb1, EVP_aes_256_cfb1}};
  return table[mode][keyLengthCode]();
}
}  // namespace

void Md5Digest(const void* data, size_t length, std::uint8_t digest[16]) {
  Md5 md5;
  md5.Update(static_cast<const std::uint8_t*>(data), length);
  md5.Final(digest);
}

// Encrypts and decrypts alike. The keystream starts over on each call, so a buffer split over two
// calls gives a different result from one call.
void Rc4Crypt(const std::uint8_t* key, size_t keyLength, const std::uint8_t* in, size_t length, std::uint8_t* out) {
  // An empty key would mean a division by zero in the key schedule, so the data is copied
  // unchanged; memmove allows the buffers to overlap.
  if (keyLength == 0) {
    if (out != in) std::memmove(out, in, length);
    return;
  }
  std::uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = static_cast<std::uint8_t>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    // A short key repeats: with 5 bytes, step 7 uses key[2].
    j = (j + s[i] + key[i % keyLength]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  int i = 0, j = 0;
  for (size_t n = 0; n < length; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    out[n] = in[n] ^ s[(s[i] + s[j]) & 0xFF];
  }
}

AesCipher::AesCipher() : ctx_(EVP_CIPHER_CTX_new()) {}

AesCipher::~AesCipher() { EVP_CIPHER_CTX_free(static_cast<EVP_CIPHER_CTX*>(ctx_)); }

int AesCipher::Setup(int mode, int direction, const std::uint8_t* key, int keyLengthCode, const std::uint8_t* iv) {
  // Cleared first, so that a failed Setup leaves the cipher unusable instead of still running
  // under the earlier key.
  valid_ = false;
  if (mode < Ecb || mode > Cfb1) return BadMode;
  if (direction != Encrypt && direction != Decrypt) return BadDirection;
  if (keyLengthCode < 0 || keyLengthCode > 2) return BadKeyLength;
  if (!key) return NoKey;
  auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
  // A context that could not be allocated is reported as NoKey too, as is a failure inside EVP.
  if (!ctx) return NoKey;
  static const std::uint8_t zeroIv[16] = {};
  if (EVP_CipherInit_ex(ctx, CipherFor(mode, keyLengthCode), nullptr, key, iv ? iv : zeroIv,
                        direction == Encrypt ? 1 : 0) != 1)
    return NoKey;
  // Without this EVP would hold back the last block when decrypting, and no final call is made
  // here to fetch it.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  if (mode == Cfb1) EVP_CIPHER_CTX_set_flags(ctx, EVP_CIPH_FLAG_LENGTH_BITS);
  mode_ = mode;
  direction_ = direction;
  rounds_ = 10 + 2 * keyLengthCode;
  valid_ = true;
  return 0;
}

int AesCipher::Crypt(int direction, const std::uint8_t* in, int bits, std::uint8_t* out) {
  if (!valid_) return NotSetUp;
  if (direction != direction_) return WrongDirection;
  // Zero also stands for an EVP failure below, so a caller should compare the result with the
  // length it asked for.
  if (!in || !out || bits <= 0) return 0;
  auto* ctx = static_cast<EVP_CIPHER_CTX*>(ctx_);
  int produced = 0;
  if (mode_ == Cfb1) {
    // With the length-in-bits flag EVP counts the input in bits.
    if (EVP_CipherUpdate(ctx, out, &produced, in, bits) != 1) return 0;
    return bits;
  }
  // Bits beyond the last whole block are left out: 300 bits give 2 blocks, and the result is 256.
  const int blocks = bits / 128;
  if (blocks == 0) return 0;
  if (EVP_CipherUpdate(ctx, out, &produced, in, blocks * 16) != 1) return 0;
  return blocks * 128;
}

int AesCipher::EncryptBits(const std::uint8_t* in, int bits, std::uint8_t* out) { return Crypt(Encrypt, in, bits, out); }

int AesCipher::DecryptBits(const std::uint8_t* in, int bits, std::uint8_t* out) { return Crypt(Decrypt, in, bits, out); }
