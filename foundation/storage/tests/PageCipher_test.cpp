/*
 * Pins the output of the cipher primitives and of the page codec built for database pages. The
 * primitives are compared with published test vectors, while the codec is compared with fixed
 * values and with results recomputed here from Md5Digest. The codec tests follow the path of a
 * page: a password is padded and hashed into a base key, the key and page number give a page key,
 * the page number alone gives the IV, and Transform then picks a key and a direction from the
 * mode. A changed constant, byte order or padding rule shows up as a mismatch in one of these
 * steps.
 */
#include "foundation/storage/PageCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/storage/CipherPrimitives.h"

namespace {

// Reads two digits per byte, so "0a1f" gives 0x0a, 0x1f. The bound i + 1 < size drops an unpaired
// last digit instead of reading past the end.
std::vector<std::uint8_t> Hex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Writes lower-case digits, high half first, because the expected strings are compared as text:
// 0xd4 becomes "d4".
std::string ToHex(const std::uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

TEST(CipherPrimitives, Md5MatchesRfc1321Suite) {
  const struct {
    std::string text, digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The last two texts reach the block handling. At 62 bytes there is no room left in the 64-byte
  // block for the padding and the length, so a second block is needed; 80 bytes already span two
  // blocks.
  for (const auto& c : cases) {
    std::uint8_t digest[16];
    Md5Digest(c.text.data(), c.text.size(), digest);
    EXPECT_EQ(ToHex(digest, 16), c.digest) << c.text;
  }
}

TEST(CipherPrimitives, Rc4MatchesPublishedVectors) {
  const struct {
    std::vector<std::uint8_t> key;
    std::string plain, cipher;
  } cases[] = {
      {{'K', 'e', 'y'}, "Plaintext", "bbf316e8d940af0ad3"},
      {{'W', 'i', 'k', 'i'}, "pedia", "1021bf0420"},
      {{'S', 'e', 'c', 'r', 'e', 't'}, "Attack at dawn", "45a01f645fc35b383552544b9bf5"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> buf(c.plain.begin(), c.plain.end());
    // Input and output are the same buffer, so this also requires the cipher to work in place.
    Rc4Crypt(c.key.data(), c.key.size(), buf.data(), buf.size(), buf.data());
    EXPECT_EQ(ToHex(buf.data(), buf.size()), c.cipher);
  }
  // RFC 6229, 40-bit key 0102030405, keystream offset 0.
  const std::uint8_t key[5] = {1, 2, 3, 4, 5};
  std::uint8_t zeros[16] = {};
  // RC4 XORs its keystream into the data, so enciphering zeros yields the bare keystream.
  Rc4Crypt(key, 5, zeros, 16, zeros);
  EXPECT_EQ(ToHex(zeros, 16), "b2396305f03dc027ccc3524a0a1118a8");
}

TEST(CipherPrimitives, AesMatchesFips197AndSp80038a) {
  AesCipher aes;
  const auto plain = Hex("00112233445566778899aabbccddeeff");
  const struct {
    int code;
    std::string key, cipher;
  } ecb[] = {
      {0, "000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {1, "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {2, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  // One AesCipher object serves all the rounds, so each Setup must fully replace the schedule and
  // direction left by the one before.
  for (const auto& c : ecb) {
    const auto key = Hex(c.key);
    std::uint8_t out[16];
    ASSERT_EQ(aes.Setup(AesCipher::Ecb, AesCipher::Encrypt, key.data(), c.code, nullptr), 0);
    // Key codes 0, 1 and 2 stand for 16, 24 and 32 key bytes, which gives 10, 12 and 14 rounds.
    EXPECT_EQ(aes.Rounds(), 10 + 2 * c.code);
    // Lengths go in and come back in bits: one 16-byte block is 128.
    EXPECT_EQ(aes.EncryptBits(plain.data(), 128, out), 128);
    EXPECT_EQ(ToHex(out, 16), c.cipher);
    ASSERT_EQ(aes.Setup(AesCipher::Ecb, AesCipher::Decrypt, key.data(), c.code, nullptr), 0);
    EXPECT_EQ(aes.DecryptBits(out, 128, out), 128);
    EXPECT_EQ(ToHex(out, 16), ToHex(plain.data(), 16));
  }

  // SP 800-38A F.2.1 / F.2.2: CBC-AES128, two blocks.
  const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
  const auto iv = Hex("000102030405060708090a0b0c0d0e0f");
  auto data = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  ASSERT_EQ(aes.Setup(AesCipher::Cbc, AesCipher::Encrypt, key.data(), 0, iv.data()), 0);
  EXPECT_EQ(aes.EncryptBits(data.data(), 256, data.data()), 256);
  EXPECT_EQ(ToHex(data.data(), 32), "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
  // CBC chains each block to the one before, so deciphering has to start again from the original
  // IV; this Setup supplies it.
  ASSERT_EQ(aes.Setup(AesCipher::Cbc, AesCipher::Decrypt, key.data(), 0, iv.data()), 0);
  EXPECT_EQ(aes.DecryptBits(data.data(), 256, data.data()), 256);
  EXPECT_EQ(ToHex(data.data(), 32), "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");

  // SP 800-38A F.3.1: CFB1-AES128, the first 16 bits.
  std::uint8_t bits[2] = {0x6b, 0xc1};
  ASSERT_EQ(aes.Setup(AesCipher::Cfb1, AesCipher::Encrypt, key.data(), 0, iv.data()), 0);
  // CFB1 handles one bit at a time, so 16 bits are accepted although they are far less than a
  // 128-bit block.
  EXPECT_EQ(aes.EncryptBits(bits, 16, bits), 16);
  EXPECT_EQ(ToHex(bits, 2), "68b3");
}

TEST(CipherPrimitives, AesReportsItsErrors) {
  AesCipher aes;
  const std::uint8_t key[16] = {};
  std::uint8_t block[16] = {};
  EXPECT_EQ(aes.EncryptBits(block, 128, block), AesCipher::NotSetUp);
  EXPECT_EQ(aes.Setup(3, AesCipher::Encrypt, key, 0, nullptr), AesCipher::BadMode);
  EXPECT_EQ(aes.Setup(AesCipher::Cbc, 2, key, 0, nullptr), AesCipher::BadDirection);
  EXPECT_EQ(aes.Setup(AesCipher::Cbc, AesCipher::Encrypt, key, 3, nullptr), AesCipher::BadKeyLength);
  EXPECT_EQ(aes.Setup(AesCipher::Cbc, AesCipher::Encrypt, nullptr, 0, nullptr), AesCipher::NoKey);
  // A null IV is accepted even for CBC, unlike the null key just above.
  ASSERT_EQ(aes.Setup(AesCipher::Cbc, AesCipher::Encrypt, key, 0, nullptr), 0);
  EXPECT_EQ(aes.DecryptBits(block, 128, block), AesCipher::WrongDirection);
  // No input and too little input both return 0 bits processed, which is not one of the error
  // codes.
  EXPECT_EQ(aes.EncryptBits(block, 0, block), 0);
  EXPECT_EQ(aes.EncryptBits(block, 100, block), 0);  // less than one block
}

TEST(PageCodec, PasswordPaddingAndTheFirst32Bytes) {
  std::uint8_t pad[32];
  // With no password the result is the padding string itself, all 32 bytes of it.
  PageCodec::PadPassword(nullptr, 0, pad);
  EXPECT_EQ(ToHex(pad, 32), "28bf4e5e4e758a4164004e56fffa01082e2e00b6d0683e802f0ca9fe6453697a");
  // The password comes first and the padding string follows from its start: 61 62, then 28 bf and
  // so on. Two places are taken, so the last byte is padding byte 29, which is 0x53.
  PageCodec::PadPassword("ab", 2, pad);
  EXPECT_EQ(ToHex(pad, 4), "616228bf");
  EXPECT_EQ(pad[31], 0x53);

  // The first two passwords share their first 32 characters and differ only after them, so their
  // keys match. The third changes character 32 itself, the last one that counts, and its key
  // differs.
  const std::string base(32, 'k');
  std::uint8_t a[16], b[16], c[16];
  PageCodec::DeriveKey((base + "first tail").data(), 42, a);
  PageCodec::DeriveKey((base + "another").data(), 39, b);
  PageCodec::DeriveKey((base.substr(0, 31) + "K").data(), 32, c);
  EXPECT_EQ(ToHex(a, 16), ToHex(b, 16));
  EXPECT_NE(ToHex(a, 16), ToHex(c, 16));
}

TEST(PageCodec, DerivedKeysAndPageValuesAreFixed) {
  // Databases on disk depend on these exact values.
  std::uint8_t key[16], pagekey[16], iv[16];
  PageCodec::DeriveKey("password", 8, key);
  EXPECT_EQ(ToHex(key, 16), "60cb01bf9859feb45149e6ab2d27618e");
  PageCodec::PageKey(key, 1, pagekey);
  EXPECT_EQ(ToHex(pagekey, 16), "fc73c2c66cad44606227aad92646485e");
  PageCodec::PageIv(1, iv);
  EXPECT_EQ(ToHex(iv, 16), "20d7420f9c37a35dca6fe92a1c6999a9");

  // nkey = base key, page number little-endian, the constant: MD5 of it is the page key.
  std::uint8_t nkey[24];
  std::memcpy(nkey, key, 16);
  // Page 0x1234 is stored low byte first, as 34 12 00 00, whatever the byte order of the machine.
  nkey[16] = 0x34; nkey[17] = 0x12; nkey[18] = 0; nkey[19] = 0;
  std::memcpy(nkey + 20, "KLYR", 4);
  std::uint8_t expected[16];
  Md5Digest(nkey, 24, expected);
  PageCodec::PageKey(key, 0x1234, pagekey);
  EXPECT_EQ(ToHex(pagekey, 16), ToHex(expected, 16));
}

TEST(PageCodec, PageIvFollowsTheCongruentialGenerator) {
  // The generator starts at page + 1 and multiplies by 40692. Pages 52773 and 52774 lie on either
  // side of the first reduction: 52774 * 40692 = 2147479608 is below the modulus, while 52775 *
  // 40692 = 2147520300 exceeds it and leaves 36901.
  for (std::uint32_t page : {1u, 2u, 3u, 100u, 52773u, 52774u, 1000000u, 2147483000u}) {
    std::uint8_t seed[16];
    PageCodec::PageIvSeed(page, seed);
    std::int64_t z = static_cast<std::int64_t>(page) + 1;
    for (int i = 0; i < 4; ++i) {
      // The product needs 64 bits: for the largest page here it is about 8.7e13.
      z = (40692 * z) % 2147483399;
      const std::uint32_t got = seed[4 * i] | (seed[4 * i + 1] << 8) | (seed[4 * i + 2] << 16) |
                                (std::uint32_t(seed[4 * i + 3]) << 24);
      EXPECT_EQ(got, static_cast<std::uint32_t>(z)) << "page " << page << " output " << i;
    }
    std::uint8_t iv[16], expected[16];
    PageCodec::PageIv(page, iv);
    Md5Digest(seed, 16, expected);
    EXPECT_EQ(ToHex(iv, 16), ToHex(expected, 16));
  }
  std::uint8_t seed[16];
  PageCodec::PageIvSeed(1, seed);
  // 81384 is 0x013DE8, so the three low bytes hold the whole value.
  EXPECT_EQ(seed[0] | (seed[1] << 8) | (seed[2] << 16), 81384);  // 40692 * 2
}

TEST(PageCodec, PagesEncipherByNumberAndRoundTrip) {
  PageCodec codec;
  codec.encrypted = codec.hasReadKey = codec.hasWriteKey = true;
  codec.GenerateReadKey("secret", 6);
  // The pages below are enciphered with the write key, so it has to equal the read key for
  // DecryptPage to restore them.
  codec.CopyKey(true);

  std::vector<std::uint8_t> page(1024);
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> at2 = page, at3 = page, again2 = page;
  codec.EncryptPage(2, at2.data(), 1024, true);
  codec.EncryptPage(3, at3.data(), 1024, true);
  // Page 2 is enciphered again after page 3. An equal result shows that nothing carries over from
  // one call to the next.
  codec.EncryptPage(2, again2.data(), 1024, true);
  EXPECT_NE(at2, at3);
  EXPECT_EQ(at2, again2);
  EXPECT_NE(at2, page);

  // A prefix deciphers to the plain prefix: what partial reads of page 1 rely on.
  std::vector<std::uint8_t> prefix(at2.begin(), at2.begin() + 48);
  codec.DecryptPage(2, prefix.data(), 48);
  EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), page.begin()));

  codec.DecryptPage(2, at2.data(), 1024);
  EXPECT_EQ(at2, page);
}

TEST(PageCodec, TransformByMode) {
  PageCodec codec;
  codec.encrypted = codec.hasReadKey = codec.hasWriteKey = true;
  codec.GenerateReadKey("k1", 2);
  PageCodec other;
  other.encrypted = other.hasReadKey = other.hasWriteKey = true;
  other.GenerateReadKey("k2", 2);
  std::memcpy(codec.writeKey, other.readKey, 16);  // distinct keys show which one each mode uses

  std::vector<std::uint8_t> plain(512, 0x5A);
  std::vector<std::uint8_t> page = plain;
  std::vector<std::uint8_t> withRead = plain, withWrite = plain;
  codec.EncryptPage(4, withRead.data(), 512, false);
  codec.EncryptPage(4, withWrite.data(), 512, true);

  // Writing returns a separate buffer, and its content is compared before the next Transform call.
  void* out = codec.Transform(page.data(), 4, PageCodec::ModeWriteDatabase, 512);
  EXPECT_NE(out, page.data());
  EXPECT_EQ(page, plain);  // the cache keeps its plain page
  EXPECT_EQ(std::memcmp(out, withWrite.data(), 512), 0);

  out = codec.Transform(page.data(), 4, PageCodec::ModeWriteJournal, 512);
  EXPECT_EQ(std::memcmp(out, withRead.data(), 512), 0);

  // These modes hand the page back untouched, through the same pointer.
  for (int mode : {1, 4, 5, 8}) EXPECT_EQ(codec.Transform(page.data(), 4, mode, 512), page.data());
  EXPECT_EQ(page, plain);

  std::vector<std::uint8_t> read = withRead;
  // Reading deciphers in place, so the returned pointer is the caller's own buffer.
  EXPECT_EQ(codec.Transform(read.data(), 4, PageCodec::ModeRead, 512), read.data());
  EXPECT_EQ(read, plain);

  codec.encrypted = false;
  EXPECT_EQ(codec.Transform(page.data(), 4, PageCodec::ModeWriteDatabase, 512), page.data());
  codec.encrypted = true;
  // Without a write key, a database write passes the page through in plain form even though
  // encrypted is set.
  codec.hasWriteKey = false;
  EXPECT_EQ(codec.Transform(page.data(), 4, PageCodec::ModeWriteDatabase, 512), page.data());

  PageCodec copy;
  copy.CopyFrom(codec);
  EXPECT_TRUE(copy.encrypted && copy.hasReadKey && !copy.hasWriteKey);
  EXPECT_EQ(std::memcmp(copy.readKey, codec.readKey, 16), 0);
  // The key bytes are copied even when the flag says that there is no write key.
  EXPECT_EQ(std::memcmp(copy.writeKey, codec.writeKey, 16), 0);
}

}  // namespace
