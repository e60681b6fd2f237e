// The three published primitives of the page cipher: MD5 (RFC 1321), RC4 and AES (FIPS-197).
#pragma once
#include <cstddef>
#include <cstdint>

void Md5Digest(const void* data, size_t length, std::uint8_t digest[16]);

// RC4 keystream XORed over the buffer; output may be the input.
void Rc4Crypt(const std::uint8_t* key, size_t keyLength, const std::uint8_t* in, size_t length, std::uint8_t* out);

// An AES state set up for one mode, direction and key. Lengths are counted in bits; ECB and CBC
// process whole 128-bit blocks, CFB with 1-bit feedback any number of bits.
class AesCipher {
 public:
  enum Mode { Ecb = 0, Cbc = 1, Cfb1 = 2 };
  enum Direction { Encrypt = 0, Decrypt = 1 };
  // Result codes of Setup and the crypt calls.
  enum {
    BadMode = -1, BadDirection = -2, BadKeyLength = -3, NoKey = -4, NotSetUp = -5, WrongDirection = -6
  };

  AesCipher();
  ~AesCipher();
  AesCipher(const AesCipher&) = delete;
  AesCipher& operator=(const AesCipher&) = delete;

  // keyLengthCode 0, 1, 2 = 16, 24, 32 key bytes (10, 12, 14 rounds). iv may be null (zeros).
  int Setup(int mode, int direction, const std::uint8_t* key, int keyLengthCode, const std::uint8_t* iv);
  // Results: bits processed, 0 for no input, NotSetUp or WrongDirection.
  int EncryptBits(const std::uint8_t* in, int bits, std::uint8_t* out);
  int DecryptBits(const std::uint8_t* in, int bits, std::uint8_t* out);
  void Reset() { valid_ = false; }
  bool IsSetUp() const { return valid_; }
  int Rounds() const { return rounds_; }

 private:
  int Crypt(int direction, const std::uint8_t* in, int bits, std::uint8_t* out);

  bool valid_ = false;
  int mode_ = Cbc;
  int direction_ = Encrypt;
  int rounds_ = 0;
  void* ctx_ = nullptr;  // EVP_CIPHER_CTX, made once and reused for every set-up
};
