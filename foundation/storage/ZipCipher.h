// The traditional PKWARE stream cipher of zip entries. The system's minizip is built without
// it, so the reader reads enciphered entries raw and deciphers them here.
#pragma once
#include <cstddef>
#include <cstdint>

class ZipCipher {
 public:
  static constexpr size_t kHeaderSize = 12;

  explicit ZipCipher(const char* password);
  void Decrypt(std::uint8_t* data, size_t size);
  // Used to build enciphered fixtures.
  void Encrypt(std::uint8_t* data, size_t size);

 private:
  std::uint8_t KeyStream() const;
  void Update(std::uint8_t plain);

  std::uint32_t key0_ = 0x12345678u;
  std::uint32_t key1_ = 0x23456789u;
  std::uint32_t key2_ = 0x34567890u;
};
