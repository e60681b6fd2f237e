/*
 * Lists the entries of a zip archive and extracts them to a path, an open file or a memory buffer.
 * The free functions check a handle and pass the call to the ZipReader it holds; minizip walks the
 * directory and supplies raw entry bytes, which a ZipEntryStream deciphers, inflates and checks.
 * Open comes first and resets the base folder to the current directory, so another base folder has
 * to be set after it. A reader has one position and one open entry, so listing an entry ends a
 * memory extraction still under way.
 */
#include "foundation/storage/ZipReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "foundation/storage/ZipCipher.h"
#include "foundation/storage/ZipInput.h"
#include "platform/core/CodePage.h"
#include "platform/core/File.h"
#include "platform/core/Path.h"

namespace {

bool IsSep(wchar_t c) { return c == L'\\' || c == L'/'; }

// A leading separator or a drive prefix is enough: "\a", "/a" and "C:a" count, "a\b" does not.
bool IsAbsolute(const std::wstring& p) { return (!p.empty() && IsSep(p[0])) || (p.size() >= 2 && p[1] == L':'); }

// UNZ_ERRNO is a failed read. Other errors, such as the list ending before the declared number of
// entries, mean the archive contradicts itself.
int MinizipCode(int err) { return err == UNZ_ERRNO ? kZipRead : kZipCorrupt; }

// Bytes of a regular file from `offset` on; 0 when unknown.
std::uint64_t FileBytesFrom(std::FILE* f, long offset) {
  // A pipe or device has no usable length. With 0, Allowance falls back to its fixed free amount.
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < offset) return 0;
  return static_cast<std::uint64_t>(st.st_size - offset);
}

// A new, empty file in the folder of `native` (mode 0644 less the umask), for an entry's bytes
// until they are complete.
int CreateSibling(const std::string& native, std::string* sibling) {
  // The process id keeps names apart between processes, the serial between threads. For "/a/b.txt"
  // the first call in process 42 tries "/a/.unzip-42-0.tmp".
  static std::atomic<unsigned> serial{0};
  const size_t slash = native.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : native.substr(0, slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    *sibling = folder + ".unzip-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".tmp";
    // O_EXCL refuses a name that already exists, so no other file is overwritten. Only that
    // refusal is worth another name; a different error ends the loop.
    const int fd = ::open(sibling->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A zero time means "leave this time as it is", as the platform's file-time call reads it.
timespec ToTimespec(const FILETIME& t) {
  if (FileTimeValue(t) == 0) return timespec{0, UTIME_OMIT};
  constexpr std::int64_t kEpoch = 116444736000000000LL;
  // Negative for times before 1970, because FILETIME counts from 1601 and timespec from 1970.
  const std::int64_t v = static_cast<std::int64_t>(FileTimeValue(t)) - kEpoch;
  std::int64_t sec = v / 10000000;
  std::int64_t rem = v % 10000000;
  // Division truncates toward zero, but tv_nsec must lie between 0 and 999999999. For v = -1, sec
  // 0 and rem -1 become sec -1 and rem 9999999, which gives 999999900 ns.
  if (rem < 0) {
    rem += 10000000;
    --sec;
  }
  return timespec{static_cast<time_t>(sec), static_cast<long>(rem * 100)};
}

}  // namespace

// The data of the entry minizip stands on, read raw (minizip here cannot decipher), deciphered
// with ZipCipher and inflated with zlib; the CRC and size are checked at the end.
class ZipEntryStream {
 public:
  // Runs after a half-finished Open too, so the flags record which steps were reached. It still
  // calls minizip on zf_, so a stream has to be destroyed before its archive is closed.
  ~ZipEntryStream() {
    if (inflating_) inflateEnd(&z_);
    if (open_) unzCloseCurrentFile(zf_);
  }

  int Open(unzFile zf, const unz_file_info& info, const char* password) {
    zf_ = zf;
    method_ = static_cast<int>(info.compression_method);
    expectedCrc_ = static_cast<std::uint32_t>(info.crc);
    expectedSize_ = info.uncompressed_size;
    if ((info.flag & 1) && !password) return kZipPassword;
    int method = 0, level = 0;
    // The final 1 asks for the bytes as stored: minizip neither inflates them nor checks the CRC,
    // and Read does both instead.
    const int err = unzOpenCurrentFile2(zf, &method, &level, 1);
    if (err != UNZ_OK) return err == UNZ_BADZIPFILE ? kZipCorrupt : kZipRead;
    open_ = true;
    if (method_ != 0 && method_ != Z_DEFLATED) return kZipFlate;
    if (info.flag & 1) {
      cipher_.emplace(password);
      std::uint8_t header[ZipCipher::kHeaderSize];
      size_t got = 0;
      // A read may return fewer bytes than asked for. Zero means the entry ends inside its cipher
      // header.
      while (got < sizeof(header)) {
        const int n = unzReadCurrentFile(zf, header + got, static_cast<unsigned>(sizeof(header) - got));
        if (n < 0) return kZipRead;
        if (n == 0) return kZipCorrupt;
        got += static_cast<size_t>(n);
      }
      cipher_->Decrypt(header, sizeof(header));
      // Writers that stream the data check against the time, others against the CRC.
      const std::uint8_t check = (info.flag & 8) ? static_cast<std::uint8_t>((info.dosDate >> 8) & 0xFF)
                                                 : static_cast<std::uint8_t>(info.crc >> 24);
      // A single byte is compared, so a wrong password can match by chance; it then surfaces in
      // Read as kZipFlate or kZipCorrupt.
      if (header[ZipCipher::kHeaderSize - 1] != check) return kZipPassword;
    }
    if (method_ == Z_DEFLATED) {
      std::memset(&z_, 0, sizeof(z_));
      // Negative window bits select raw deflate, since zip entries carry no zlib header or
      // trailer.
      if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) return kZipFlate;
      inflating_ = true;
    }
    return kZipOk;
  }

  // Reads the next bytes of the entry: at least one, or sets *end; a nonzero result is a code.
  int Read(std::uint8_t* out, std::uint32_t size, std::uint32_t* count, bool* end) {
    *count = 0;
    *end = false;
    // One round may use up input without giving output, for example when inflate has seen only the
    // start of a block, so the loop goes on until there are bytes or the end.
    while (*count == 0 && !*end) {
      // Input is fetched only when the previous portion is used up, so in_ is not overwritten
      // while next_ still points at unread bytes.
      if (avail_ == 0 && !inputEnd_) {
        const int n = unzReadCurrentFile(zf_, in_, sizeof(in_));
        if (n < 0) return kZipRead;
        if (n == 0) {
          inputEnd_ = true;
        } else {
          if (cipher_) cipher_->Decrypt(in_, static_cast<size_t>(n));
          next_ = in_;
          avail_ = static_cast<std::uint32_t>(n);
        }
      }
      if (method_ == 0) {
        if (avail_ == 0 && inputEnd_) {
          *end = true;
          break;
        }
        const std::uint32_t n = std::min(avail_, size);
        std::memcpy(out, next_, n);
        next_ += n;
        avail_ -= n;
        *count = n;
      } else {
        if (size == 0) return kZipFlate;
        // Called even when no input is left, because inflate may hold output that did not fit into
        // the caller's buffer last time.
        z_.next_in = next_;
        z_.avail_in = avail_;
        z_.next_out = out;
        z_.avail_out = size;
        const int r = inflate(&z_, Z_NO_FLUSH);
        next_ = z_.next_in;
        avail_ = z_.avail_in;
        *count = size - z_.avail_out;
        if (r == Z_STREAM_END) {
          *end = true;
        } else if (r == Z_BUF_ERROR) {
          // Z_BUF_ERROR only says that this call made no progress. While input can still be
          // fetched the loop simply goes round again.
          if (inputEnd_ && avail_ == 0 && *count == 0) return kZipFlate;  // the data ends early
        } else if (r != Z_OK) {
          return kZipFlate;
        }
      }
      // Checked before the caller takes the bytes, so a small declared entry cannot fill a disk.
      if (*count > expectedSize_ - produced_) return kZipCorrupt;
      crc_ = static_cast<std::uint32_t>(crc32(crc_, out, *count));
      // The check above keeps produced_ at or below expectedSize_, so its unsigned subtraction
      // cannot wrap.
      produced_ += *count;
    }
    // A damaged entry whose data still inflates must not pass as good.
    if (*end && (crc_ != expectedCrc_ || produced_ != expectedSize_)) return kZipCorrupt;
    return kZipOk;
  }

 private:
  unzFile zf_ = nullptr;
  bool open_ = false;
  int method_ = 0;
  // Empty for an entry that is not enciphered; Read tests this to decide whether to decipher.
  std::optional<ZipCipher> cipher_;
  z_stream z_{};
  bool inflating_ = false;
  std::uint8_t in_[ZipReader::kBufferSize];
  // Points into in_, so a copied stream would read from the old object's buffer. The reader holds
  // the stream through a unique_ptr and never copies it.
  std::uint8_t* next_ = nullptr;
  std::uint32_t avail_ = 0;
  bool inputEnd_ = false;
  std::uint32_t crc_ = 0;
  std::uint32_t expectedCrc_ = 0;
  unsigned long produced_ = 0;
  unsigned long expectedSize_ = 0;
};

ZipReader::ZipReader(const char* password) {
  if (password) {
    const size_t n = std::strlen(password);
    // A private copy, because entries are opened long after the constructor returns. Without a
    // password the pointer stays null, and enciphered entries fail with kZipPassword.
    password_.reset(new char[n + 1]);
    std::memcpy(password_.get(), password, n + 1);
  }
}

ZipReader::~ZipReader() { Close(); }

// Wraps the source in a ZipInput, answers for an archive without entries itself and leaves any
// other to minizip. Until unzOpen2 takes the ZipInput it belongs to this method, so each early
// return has to release it. A second Open needs a Close in between.
int ZipReader::Open(const void* source, std::uint32_t length, int kind) {
  if (open_ || openEntry_ != -1) return kZipAlreadyOpen;
  wchar_t cwd[4096] = {};
  GetCurrentDirectory(4096, cwd);
  baseFolder_ = cwd;
  if (baseFolder_.empty() || !IsSep(baseFolder_.back())) baseFolder_ += L'\\';

  produced_ = 0;
  archiveBytes_ = 0;
  auto* in = new ZipInput;
  switch (kind) {
    case kZipSourceHandle: {
      auto* f = static_cast<std::FILE*>(const_cast<void*>(source));
      if (!f) {
        delete in;
        return kZipArgs;
      }
      const long pos = std::ftell(f);
      // ftell fails on a pipe, and without a start position the archive's offsets could not be
      // made relative to it.
      if (pos < 0) {
        delete in;
        return kZipNoSeek;
      }
      in->fromFile = true;
      in->file = f;
      in->canSeek = true;
      in->initialOffset = pos;
      archiveBytes_ = FileBytesFrom(f, pos);
      break;
    }
    case kZipSourcePath: {
      const auto* path = static_cast<const wchar_t*>(source);
      std::FILE* f = path ? std::fopen(platform::NativePath(path).c_str(), "rbe") : nullptr;
      if (!f) {
        delete in;
        return path ? kZipNoFile : kZipArgs;
      }
      in->fromFile = true;
      in->file = f;
      in->mustClose = true;
      const long pos = std::ftell(f);
      in->canSeek = pos >= 0;
      in->initialOffset = pos < 0 ? 0 : pos;
      archiveBytes_ = FileBytesFrom(f, in->initialOffset);
      break;
    }
    case kZipSourceMemory:
      if (!source && length) {
        delete in;
        return kZipArgs;
      }
      in->block = static_cast<const std::uint8_t*>(source);
      in->length = length;
      archiveBytes_ = length;
      break;
    default:
      delete in;
      return kZipArgs;
  }
  // minizip refuses an archive without entries (its end record then sits at offset 0), which
  // is a valid, empty package.
  if (!in->fromFile || in->canSeek) {
    std::uint8_t head[22];
    if (in->Read(head, sizeof(head)) == sizeof(head) && std::memcmp(head, "PK\5\6", 4) == 0 && head[8] == 0 &&
        head[9] == 0 && head[10] == 0 && head[11] == 0) {
      // Close also closes a file opened here. archive_ stays null, and an entryCount_ of 0 turns
      // away each index before PositionOn could hand that null to minizip.
      in->Close();
      open_ = true;
      entryCount_ = 0;
      cachedIndex_ = -1;
      return kZipOk;
    }
    in->Seek(0, 0);
  }
  zlib_filefunc_def def;
  ZipFillInputFunctions(&def);
  // minizip owns the input from here: it closes it on failure and in unzClose.
  unzFile zf = unzOpen2(reinterpret_cast<const char*>(in), &def);
  if (!zf) return kZipNoFile;
  unz_global_info global{};
  if (unzGetGlobalInfo(zf, &global) != UNZ_OK) {
    unzClose(zf);
    return kZipNoFile;
  }
  archive_ = zf;
  open_ = true;
  entryCount_ = static_cast<int>(std::min<unsigned long>(global.number_entry, INT_MAX));
  // No known position, which makes PositionOn begin at the first entry.
  current_ = -1;
  cachedIndex_ = -1;
  return kZipOk;
}

int ZipReader::SetBaseFolder(const wchar_t* folder) {
  baseFolder_ = folder ? folder : L"";
  // Paths are appended by plain concatenation, so the folder has to end in a separator.
  if (baseFolder_.empty() || !IsSep(baseFolder_.back())) baseFolder_ += L'\\';
  return kZipOk;
}

int ZipReader::SetExtractionBudget(std::uint64_t bytes) {
  budget_ = bytes;
  return kZipOk;
}

// Bytes that may still be produced. Up to 167772 archive bytes the free 16 MiB apply, above that
// the ratio: 1 MiB of archive allows 100 MiB, while 20 MiB would allow 2000 MiB but meets the
// default budget of 1 GiB first.
std::uint64_t ZipReader::Allowance() const {
  const std::uint64_t byRatio =
      archiveBytes_ > kZipRatioFreeBytes / kZipMaxRatio ? archiveBytes_ * kZipMaxRatio : kZipRatioFreeBytes;
  const std::uint64_t limit = std::min(budget_, byRatio);
  // The budget can be lowered below what was already produced, where a bare unsigned subtraction
  // would wrap to a huge allowance.
  return produced_ < limit ? limit - produced_ : 0;
}

// The walk only goes forward, so an earlier index costs a restart: from 5 to 7 takes two steps,
// from 5 to 3 a rewind and three steps. Callers check the index against entryCount_ first.
int ZipReader::PositionOn(int index) {
  if (current_ == index) return kZipOk;
  if (current_ < 0 || index < current_) {
    const int err = unzGoToFirstFile(static_cast<unzFile>(archive_));
    if (err != UNZ_OK) {
      current_ = -1;
      return MinizipCode(err);
    }
    current_ = 0;
  }
  while (current_ < index) {
    const int err = unzGoToNextFile(static_cast<unzFile>(archive_));
    if (err != UNZ_OK) {
      // After a failed step the count no longer matches minizip's position, so the next call
      // starts over.
      current_ = -1;
      return MinizipCode(err);
    }
    ++current_;
  }
  return kZipOk;
}

int ZipReader::ReadCurrentEntry(ZipEntryInfo* out) {
  auto zf = static_cast<unzFile>(archive_);
  unz_file_info fi{};
  char nameBytes[kZipMaxName + 1] = {};
  int err = unzGetCurrentFileInfo(zf, &fi, nameBytes, kZipMaxName, nullptr, 0, nullptr, 0);
  if (err != UNZ_OK) return MinizipCode(err);
  // minizip does not terminate a name that fills the buffer. This cuts it to at most 259 bytes.
  nameBytes[kZipMaxName - 1] = '\0';

  int method = 0, level = 0;
  // The local extra field can be read only while the entry is open. Raw mode avoids setting up an
  // inflater for data that is not read.
  err = unzOpenCurrentFile2(zf, &method, &level, 1);
  if (err != UNZ_OK) return err == UNZ_BADZIPFILE ? kZipCorrupt : kZipRead;
  // With a null buffer the call returns the size of the field, which the second call then has to
  // deliver in full.
  const int extraSize = unzGetLocalExtrafield(zf, nullptr, 0);
  std::vector<unsigned char> extra(extraSize > 0 ? static_cast<size_t>(extraSize) : 0);
  const int got = extraSize > 0 ? unzGetLocalExtrafield(zf, extra.data(), static_cast<unsigned>(extraSize)) : 0;
  unzCloseCurrentFile(zf);
  if (extraSize < 0 || got != extraSize) return kZipRead;

  ZipEntryInfo info{};
  info.index = current_;
  std::wstring name = platform::Utf8ToWide(std::string_view(nameBytes, std::strlen(nameBytes)));
  if (name.size() > kZipMaxName - 1) name.resize(kZipMaxName - 1);
  name = ZipCleanEntryName(name);
  std::copy(name.begin(), name.end(), info.name);
  info.name[name.size()] = L'\0';
  info.attributes = ZipAttributesFromHost(fi.version, fi.external_fa);
  info.compressedSize = static_cast<std::int32_t>(fi.compressed_size);
  info.uncompressedSize = static_cast<std::int32_t>(fi.uncompressed_size);
  FILETIME local{}, utc{};
  // The date is in the upper 16 bits and the time in the lower. If either conversion fails the
  // times stay zero, which ToTimespec later turns into "leave unchanged".
  if (DosDateTimeToFileTime(static_cast<WORD>(fi.dosDate >> 16), static_cast<WORD>(fi.dosDate & 0xFFFF), &local) &&
      LocalFileTimeToFileTime(&local, &utc)) {
    info.accessTime = info.creationTime = info.modificationTime = utc;
  }
  // Comes after the DOS time so that the times in the extra field take precedence.
  ZipApplyExtendedTimestamp(extra.data(), extra.size(), &info);
  *out = info;
  return kZipOk;
}

// Ends any open entry, even when the answer comes from the cache or is only the entry count for
// index -1. A failure leaves *out untouched.
int ZipReader::GetEntry(int index, ZipEntryInfo* out) {
  if (!open_ || !out || index < -1 || index >= entryCount_) return kZipArgs;
  CloseEntry();
  if (index == -1) {
    *out = ZipEntryInfo{};
    out->index = entryCount_;
    return kZipOk;
  }
  // Listing an entry and then extracting it asks for it twice, and this saves the second read.
  // minizip may stand on another entry by now, so OpenEntry positions for itself.
  if (index == cachedIndex_) {
    *out = cached_;
    return kZipOk;
  }
  int code = PositionOn(index);
  if (code != kZipOk) return code;
  ZipEntryInfo info{};
  code = ReadCurrentEntry(&info);
  if (code != kZipOk) return code;
  // Stored only after a complete read, so a failure leaves the earlier cached entry valid.
  cached_ = info;
  cachedIndex_ = index;
  *out = info;
  return kZipOk;
}

int ZipReader::OpenEntry(int index) {
  CloseEntry();
  int code = PositionOn(index);
  if (code != kZipOk) return code;
  auto zf = static_cast<unzFile>(archive_);
  unz_file_info fi{};
  const int err = unzGetCurrentFileInfo(zf, &fi, nullptr, 0, nullptr, 0, nullptr, 0);
  if (err != UNZ_OK) return MinizipCode(err);
  // Testing the declared size is enough, because Read stops an entry that yields more than it
  // declares.
  if (fi.uncompressed_size > Allowance()) return kZipFlate;
  // Held locally until it has opened: on failure its destructor closes minizip's entry, and
  // openEntry_ stays -1.
  auto stream = std::make_unique<ZipEntryStream>();
  code = stream->Open(zf, fi, password_.get());
  if (code != kZipOk) return code;
  stream_ = std::move(stream);
  openEntry_ = index;
  return kZipOk;
}

void ZipReader::CloseEntry() {
  stream_.reset();
  openEntry_ = -1;
}

// Returns kZipOk only at the end of the entry, after Read has compared CRC and size. On failure
// the bytes written so far remain in the file, and the caller has to deal with them.
int ZipReader::StreamToFile(std::FILE* out) {
  if (!buffer_) buffer_.reset(new std::uint8_t[kBufferSize]);
  while (true) {
    std::uint32_t count = 0;
    bool end = false;
    const int code = stream_->Read(buffer_.get(), kBufferSize, &count, &end);
    if (code != kZipOk) return code;
    // Counted before the write, so output whose write fails still uses up the allowance.
    produced_ += count;
    if (count > 0 && std::fwrite(buffer_.get(), 1, count, out) != count) return kZipWrite;
    if (end) return kZipOk;
  }
}

// Fills the buffer or reaches the end, whichever comes first. A stored entry of 80 bytes with
// length 40 gives kZipMore twice, and a third call finds the end and returns kZipOk without new
// bytes. No count is returned, so callers work it out from the entry's size. CRC and size are
// compared only at the end, so portions returned with kZipMore are still unchecked.
int ZipReader::StreamToMemory(std::uint8_t* target, std::uint32_t length) {
  std::uint32_t filled = 0;
  while (filled < length) {
    std::uint32_t count = 0;
    bool end = false;
    const int code = stream_->Read(target + filled, length - filled, &count, &end);
    if (code != kZipOk) return code;
    produced_ += count;
    filled += count;
    if (end) return kZipOk;
  }
  return kZipMore;
}

// Repeated memory calls with the same index continue where the last one stopped, until the result
// is no longer kZipMore; any other call closes the open entry first. Handle targets are written
// directly, path targets through a temporary file.
int ZipReader::ExtractEntry(int index, void* target, std::uint32_t length, int kind) {
  if (!open_) return kZipArgs;
  if (kind == kZipTargetMemory && stream_ && openEntry_ == index && index >= 0) {
    // The entry stays open, so the next call with a buffer continues at the same place.
    if (!target) return kZipArgs;
    const int code = StreamToMemory(static_cast<std::uint8_t*>(target), length);
    if (code != kZipMore) CloseEntry();
    return code;
  }
  CloseEntry();
  if (index < 0 || index >= entryCount_) return kZipArgs;
  if (kind < kZipTargetHandle || kind > kZipTargetMemory || !target) return kZipArgs;
  ZipEntryInfo info{};
  int code = GetEntry(index, &info);
  if (code != kZipOk) return code;

  const std::wstring name = info.name;
  // Without the attribute, a trailing separator together with size 0 marks a folder; "a/" with 5
  // bytes is still extracted as a file.
  const bool isDirectory = (info.attributes & kZipAttrDirectory) ||
                           (!name.empty() && IsSep(name.back()) && info.uncompressedSize == 0);
  if (kind == kZipTargetMemory) {
    if (isDirectory) return kZipOk;
    code = OpenEntry(index);
    if (code != kZipOk) return code;
    code = StreamToMemory(static_cast<std::uint8_t*>(target), length);
    if (code != kZipMore) CloseEntry();
    return code;
  }
  if (kind == kZipTargetHandle) {
    if (isDirectory) return kZipOk;
    auto* f = static_cast<std::FILE*>(target);
    code = OpenEntry(index);
    if (code == kZipOk) code = StreamToFile(f);
    CloseEntry();
    if (code == kZipOk) {
      // Buffered bytes must reach the file first, or writing them later would change the
      // modification time set here.
      std::fflush(f);
      const timespec times[2] = {ToTimespec(info.accessTime), ToTimespec(info.modificationTime)};
      futimens(fileno(f), times);
    }
    return code;
  }

  const std::wstring path = static_cast<const wchar_t*>(target);
  if (isDirectory) {
    if (IsAbsolute(path)) {
      ZipCreateFolders(nullptr, path.c_str());
    } else {
      // Nothing may land outside the base folder.
      if (!ZipIsContainedName(path)) return kZipNoFile;
      ZipCreateFolders(baseFolder_.c_str(), path.c_str());
    }
    return kZipOk;
  }
  // "a\b.txt" splits into folder "a\" and file "b.txt"; without a separator the folder is empty.
  // The folder keeps its separator so that the parts can be joined again.
  const size_t split = path.find_last_of(L"\\/");
  const std::wstring folder = split == std::wstring::npos ? std::wstring() : path.substr(0, split + 1);
  const std::wstring file = split == std::wstring::npos ? path : path.substr(split + 1);
  std::wstring outPath;
  if (IsAbsolute(folder)) {
    outPath = folder + file;
  } else {
    if (!ZipIsContainedName(path)) return kZipNoFile;
    outPath = baseFolder_ + folder + file;
  }
  // The entry has data, but a path ending in a separator names no file to hold it.
  if (file.empty()) return kZipNoFile;

  // Opened before any folder is created, so a missing password or an entry above the allowance
  // leaves the disk as it was.
  code = OpenEntry(index);
  if (code != kZipOk) {
    CloseEntry();
    return code;
  }
  if (IsAbsolute(folder)) ZipCreateFolders(nullptr, folder.c_str());
  else ZipCreateFolders(baseFolder_.c_str(), folder.c_str());

  const std::string native = platform::NativePath(outPath);
  // rename needs write permission on the folder, not on the file it replaces, so the target's own
  // write bit has to be tested here.
  struct stat st;
  // The platform refuses to replace a read-only file.
  if (::stat(native.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))) {
    CloseEntry();
    return kZipNoFile;
  }
  // The bytes go to a file beside the target that replaces it only when the entry is complete:
  // a failed entry leaves neither a partial file nor a damaged older one.
  std::string partial;
  const int fd = CreateSibling(native, &partial);
  std::FILE* f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!f) {
    // When fdopen fails the descriptor is still ours, and the empty file already exists.
    if (fd >= 0) {
      ::close(fd);
      ::unlink(partial.c_str());
    }
    CloseEntry();
    return kZipNoFile;
  }
  code = StreamToFile(f);
  CloseEntry();
  if (code == kZipOk) {
    if (std::fflush(f) != 0) code = kZipWrite;
    // Set once the data is flushed, for the same reason as with a handle target. Times and mode
    // belong to the file, so the rename carries them to the final name.
    const timespec times[2] = {ToTimespec(info.accessTime), ToTimespec(info.modificationTime)};
    futimens(fileno(f), times);
    if (info.attributes & kZipAttrReadOnly) fchmod(fileno(f), 0444);
  }
  // Closing can report a late write error. The call runs in either case, but an earlier error code
  // is kept.
  if (std::fclose(f) != 0 && code == kZipOk) code = kZipWrite;
  // Both names are in one folder, so the rename replaces the target in one step without copying.
  if (code == kZipOk && std::rename(partial.c_str(), native.c_str()) != 0) code = kZipNoFile;
  if (code != kZipOk) ::unlink(partial.c_str());
  return code;
}

// The entry goes first because its stream still calls into this archive; unzClose then closes the
// ZipInput as well. Password and budget survive for another Open, and closing twice does nothing
// more.
int ZipReader::Close() {
  CloseEntry();
  if (archive_) unzClose(static_cast<unzFile>(archive_));
  archive_ = nullptr;
  open_ = false;
  entryCount_ = 0;
  current_ = -1;
  cachedIndex_ = -1;
  return kZipOk;
}

// Creates parents first by recursion: for "a\b\" it makes "a", then "a\b", and then finds the full
// path present. The base must end in a separator, since the path is simply appended. Failures are
// not reported here and show up when the file is created.
void ZipCreateFolders(const wchar_t* base, const wchar_t* path) {
  if (base && !PathFileExists(base)) platform::CreateDirectories(base);
  if (!path || !*path) return;
  const std::wstring p = path;
  const size_t last = p.find_last_of(L"\\/");
  // A separator at position 0 has no parent level, which ends the recursion for "\a".
  if (last != std::wstring::npos && last > 0) ZipCreateFolders(base, p.substr(0, last).c_str());
  const std::wstring full = base ? std::wstring(base) + p : p;
  if (!PathFileExists(full.c_str())) CreateDirectory(full.c_str());
}

// Failure is reported only as null, without the code. On success the handle owns the reader, and
// ZipCloseReader frees both.
ZipHandle* ZipOpen(const void* source, std::uint32_t length, int kind, const char* password) {
  auto* reader = new ZipReader(password);
  if (reader->Open(source, length, kind) != kZipOk) {
    delete reader;
    return nullptr;
  }
  return new ZipHandle{1, reader};
}

ZipHandle* ZipOpenFile(const wchar_t* path, const char* password) {
  return ZipOpen(path, 0, kZipSourcePath, password);
}

namespace {
// The kind is tested before the cast because object is an untyped pointer.
int ReaderOf(ZipHandle* handle, ZipReader** out) {
  if (!handle) return kZipArgs;
  if (handle->kind != 1) return kZipNotReader;
  *out = static_cast<ZipReader*>(handle->object);
  return kZipOk;
}
}  // namespace

int ZipSetBaseFolder(ZipHandle* handle, const wchar_t* folder) {
  ZipReader* r = nullptr;
  const int code = ReaderOf(handle, &r);
  return code != kZipOk ? code : r->SetBaseFolder(folder);
}

int ZipSetExtractionBudget(ZipHandle* handle, std::uint64_t bytes) {
  ZipReader* r = nullptr;
  const int code = ReaderOf(handle, &r);
  return code != kZipOk ? code : r->SetExtractionBudget(bytes);
}

int ZipGetEntry(ZipHandle* handle, int index, ZipEntryInfo* out) {
  ZipReader* r = nullptr;
  const int code = ReaderOf(handle, &r);
  if (code != kZipOk) return code;
  if (!out) return kZipArgs;
  // The reader fills *out only on success, so these fields hold defined values after an error too.
  out->index = 0;
  out->name[0] = L'\0';
  out->uncompressedSize = 0;
  return r->GetEntry(index, out);
}

int ZipExtractEntryTo(ZipHandle* handle, int index, void* target, std::uint32_t length, int kind) {
  ZipReader* r = nullptr;
  const int code = ReaderOf(handle, &r);
  return code != kZipOk ? code : r->ExtractEntry(index, target, length, kind);
}

// The length is unused for a path, and the path is only read despite the cast.
int ZipExtractEntry(ZipHandle* handle, int index, const wchar_t* fileName) {
  return ZipExtractEntryTo(handle, index, const_cast<wchar_t*>(fileName), 0, kZipTargetPath);
}

bool IsZipReaderHandle(const ZipHandle* handle) { return handle && handle->kind == 1; }

// Frees the reader and the handle, so the handle must not be used again. One that ReaderOf refuses
// is left alone.
int ZipCloseReader(ZipHandle* handle) {
  ZipReader* r = nullptr;
  const int code = ReaderOf(handle, &r);
  if (code != kZipOk) return code;
  const int closed = r->Close();
  delete r;
  delete handle;
  return closed;
}

int ZipClose(ZipHandle* handle) { return ZipCloseReader(handle); }
