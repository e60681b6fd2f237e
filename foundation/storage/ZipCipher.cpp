/*
 * XORs zip entry bytes with a key stream drawn from three running keys, which the password sets up
 * and each plain byte then advances. One object serves one stream, whose bytes must be passed in
 * order.
 */
#include "foundation/storage/ZipCipher.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}
constexpr auto kCrc = MakeCrcTable();

std::uint32_t Crc(std::uint32_t crc, std::uint8_t b) { return kCrc[(crc ^ b) & 0xFF] ^ (crc >> 8); }

}  // namespace

ZipCipher::ZipCipher(const char* password) {
  if (!password) return;
  for (const char* p = password; *p; ++p) Update(static_cast<std::uint8_t>(*p));
}

std::uint8_t ZipCipher::KeyStream() const {
  // Cut to 16 bits, the product below still fits 32 bits: at most 65535 * 65534.
  const std::uint32_t t = (key2_ | 2) & 0xFFFF;
  return static_cast<std::uint8_t>(((t * (t ^ 1)) >> 8) & 0xFF);
}

void ZipCipher::Update(std::uint8_t plain) {
  key0_ = Crc(key0_, plain);
  key1_ = (key1_ + (key0_ & 0xFF)) * 134775813u + 1;
  key2_ = Crc(key2_, static_cast<std::uint8_t>(key1_ >> 24));
}

void ZipCipher::Decrypt(std::uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    data[i] ^= KeyStream();
    Update(data[i]);
  }
}

void ZipCipher::Encrypt(std::uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    // Saved first, because the keys advance on the plain byte, not the enciphered one.
    const std::uint8_t plain = data[i];
    data[i] ^= KeyStream();
    Update(plain);
  }
}
