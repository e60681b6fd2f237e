// Builds zip fixtures in code with minizip's writer, for the zip reader and package tests.
#pragma once
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <minizip/zip.h>

#include "foundation/storage/ZipCipher.h"
#include "platform/core/CodePage.h"
#include "platform/core/File.h"

namespace ziptest {

// Host numbers for the high byte of the zip "version made by" field, which tells a reader how to
// interpret the external attributes.
constexpr unsigned long kHostDos = 0;
constexpr unsigned long kHostUnix = 3;

struct EntrySpec {
  std::string name;
  std::string data;
  unsigned long host = kHostDos;
  // The DOS archive bit. For a kHostUnix entry the file mode belongs in the upper 16 bits instead.
  unsigned long externalAttributes = 0x20;
  unsigned long dosDate = 0x5A8C6000;  // 2025-04-12 12:00:00
  std::vector<unsigned char> localExtra{};
  int method = Z_DEFLATED;
  const char* password = nullptr;  // enciphered with the traditional cipher when set
};

// Negative window bits leave out the zlib header and trailer, since a zip entry holds a bare
// deflate stream. The output is sized by deflateBound so that one Z_FINISH call can take all the
// input.
inline std::vector<unsigned char> RawDeflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> out(deflateBound(&z, data.size()) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Writes the entries into a zip file at `path`.
inline void WriteZip(const std::string& path, const std::vector<EntrySpec>& entries) {
  zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  for (const EntrySpec& e : entries) {
    zip_fileinfo zi{};
    zi.dosDate = e.dosDate;
    zi.external_fa = e.externalAttributes;
    // Taken over the plain data before anything is written, because the encryption header below
    // ends in a byte of it.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
    const bool raw = e.password != nullptr;
    // In raw mode minizip stores the bytes as given, so deflating and enciphering are done here;
    // the flag value 1 marks the entry as encrypted. The version field joins host and version 2.0:
    // kHostUnix gives 3 << 8 | 20 = 0x0314. The extra field goes to the local header only.
    zipOpenNewFileInZip4(zf, e.name.c_str(), &zi, e.localExtra.empty() ? nullptr : e.localExtra.data(),
                         static_cast<uInt>(e.localExtra.size()), nullptr, 0, nullptr, e.method,
                         e.method ? Z_DEFAULT_COMPRESSION : 0, raw ? 1 : 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                         nullptr, 0, e.host << 8 | 20, raw ? 1 : 0);
    if (raw) {
      // The cipher's 12-byte header: fixed filler keeps fixtures reproducible, and the last byte
      // is the top of the CRC, which a reader compares to detect a wrong password. A CRC of
      // 0x12345678 puts 0x12 there.
      std::vector<unsigned char> body(12);
      for (int i = 0; i < 11; ++i) body[i] = static_cast<unsigned char>(i * 37 + 5);
      body[11] = static_cast<unsigned char>(crc >> 24);
      std::vector<unsigned char> payload =
          e.method ? RawDeflate(e.data) : std::vector<unsigned char>(e.data.begin(), e.data.end());
      body.insert(body.end(), payload.begin(), payload.end());
      ZipCipher cipher(e.password);
      // Header and payload are enciphered in one run, after compression, because the cipher's keys
      // advance with each byte.
      cipher.Encrypt(body.data(), body.size());
      zipWriteInFileInZip(zf, body.data(), static_cast<unsigned>(body.size()));
      // A raw close has to be told the size and CRC of the plain data, as minizip saw only
      // finished bytes.
      zipCloseFileInZipRaw(zf, e.data.size(), crc);
    } else {
      zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size()));
      zipCloseFileInZip(zf);
    }
  }
  zipClose(zf, nullptr);
}

// An entry whose deflated bytes and declared size and CRC are written as given, true or not.
struct RawEntry {
  std::string name;
  std::vector<unsigned char> deflated;
  unsigned long declaredSize;
  unsigned long crc = 0;
};

inline void WriteRawZip(const std::string& path, const std::vector<RawEntry>& entries) {
  zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  for (const RawEntry& e : entries) {
    zip_fileinfo zi{};
    zi.dosDate = 0x5A8C6000;
    zi.external_fa = 0x20;
    // The final 1 selects raw mode, so the deflated bytes are not compressed again and the close
    // takes the declared values unchecked.
    zipOpenNewFileInZip2(zf, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                         Z_DEFAULT_COMPRESSION, 1);
    zipWriteInFileInZip(zf, e.deflated.data(), static_cast<unsigned>(e.deflated.size()));
    zipCloseFileInZipRaw(zf, e.declaredSize, e.crc);
  }
  zipClose(zf, nullptr);
}

inline unsigned long Crc(const std::string& data) {
  return crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
}

// Adds `copies` central-directory records that point at the first entry's data, so that the
// archive lists copies + 1 entries sharing one compressed stream. The first entry's name ends in
// a digit before its last four characters ("a0.bin"); the copies count it up.
inline void ShareFirstStream(std::vector<std::uint8_t>& zip, int copies) {
  // Little-endian access by offset. The lambdas hold the vector by reference, so they stay valid
  // after the insertion below reallocates it.
  auto u16 = [&](size_t at) { return static_cast<unsigned>(zip[at] | zip[at + 1] << 8); };
  auto u32 = [&](size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
  auto put16 = [&](size_t at, unsigned v) {
    zip[at] = static_cast<std::uint8_t>(v);
    zip[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  const size_t end = zip.size() - 22;  // no archive comment
  const std::uint32_t cdSize = u32(end + 12), cdOffset = u32(end + 16);
  // A central record is 46 fixed bytes plus the name, extra field and comment, whose lengths stand
  // at 28, 30 and 32. The copied record keeps its local header offset, which is what makes the
  // copies share one stream.
  const size_t recordSize = 46 + u16(cdOffset + 28) + u16(cdOffset + 30) + u16(cdOffset + 32);
  const std::vector<std::uint8_t> record(zip.begin() + cdOffset, zip.begin() + cdOffset + recordSize);
  std::vector<std::uint8_t> added;
  for (int i = 1; i <= copies; ++i) {
    std::vector<std::uint8_t> copy = record;
    // The name starts at byte 46, so these are the digit and the letter before ".bin": copy 1
    // becomes "a1.bin" and copy 12 "b2.bin".
    copy[46 + u16(cdOffset + 28) - 5] = static_cast<std::uint8_t>('0' + i % 10);
    copy[46 + u16(cdOffset + 28) - 6] = static_cast<std::uint8_t>('a' + i / 10);
    added.insert(added.end(), copy.begin(), copy.end());
  }
  // The copies go between the existing directory and the end record, so the directory's start
  // offset needs no change; only counts and size do.
  zip.insert(zip.begin() + end, added.begin(), added.end());
  const size_t newEnd = end + added.size();
  // The entry count is kept twice, for this disk and in total, each in 16 bits.
  put16(newEnd + 8, u16(newEnd + 8) + copies);
  put16(newEnd + 10, u16(newEnd + 10) + copies);
  const std::uint32_t newSize = cdSize + static_cast<std::uint32_t>(added.size());
  put16(newEnd + 12, newSize & 0xFFFF);
  put16(newEnd + 14, newSize >> 16);
}

// A file that cannot be read gives an empty vector, the same as an empty file.
inline std::vector<std::uint8_t> ReadAll(const std::string& path) {
  auto bytes = platform::ReadFileBytes(platform::Utf8ToWide(path).c_str());
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

inline std::string Slurp(const std::string& path) {
  auto b = ReadAll(path);
  return std::string(b.begin(), b.end());
}

inline std::wstring W(const std::string& s) { return platform::Utf8ToWide(s); }

// A fresh folder per test, removed afterwards (write bits restored so nothing is left).
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/kalyra_zip_XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    // Each entry gets its mode back before the iterator steps into it, so a folder that a test
    // locked can be opened and emptied.
    for (auto& p : std::filesystem::recursive_directory_iterator(path_, ec))
      ::chmod(p.path().c_str(), 0755);
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Uses lstat, so a symbolic link counts even when its target is missing.
inline bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// Follows links and looks at the owner's write bit alone; a missing path gives false.
inline bool IsReadOnly(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

}  // namespace ziptest
