// Handle-based reader of zip archives: lists entries and extracts them below a base folder.
// Result codes are numbers (0 success) and nothing throws.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/storage/ZipEntryInfo.h"

constexpr int kZipOk = 0;
constexpr int kZipNoFile = 0x200;        // cannot open or create a file; not a zip archive
constexpr int kZipWrite = 0x400;         // writing an output file failed
constexpr int kZipMore = 0x600;          // more data of the entry remains (memory target)
constexpr int kZipCorrupt = 0x700;       // inconsistent local header or a CRC mismatch
constexpr int kZipRead = 0x800;          // reading the archive failed
constexpr int kZipPassword = 0x1000;     // enciphered entry, password missing or wrong
constexpr int kZipFlate = 0x5000000;     // inflating failed
constexpr int kZipArgs = 0x10000;        // null handle, index out of range, unknown kind
constexpr int kZipNotReader = 0x80000;   // the handle is not a reader
constexpr int kZipAlreadyOpen = 0x1000000;
constexpr int kZipNoSeek = 0x2000000;    // the given file cannot seek

// Source kinds: an open file read from its current position (std::FILE*, the caller closes
// it), a file path (const wchar_t*), a memory block of the given length.
constexpr int kZipSourceHandle = 1;
constexpr int kZipSourcePath = 2;
constexpr int kZipSourceMemory = 3;
// Target kinds: an open file (std::FILE*), a path (const wchar_t*), a memory buffer.
constexpr int kZipTargetHandle = 1;
constexpr int kZipTargetPath = 2;
constexpr int kZipTargetMemory = 3;

class ZipEntryStream;

// What the extractions of one open archive may produce together: at most the budget (set per
// handle), and past kZipRatioFreeBytes at most kZipMaxRatio bytes per byte of archive, so that
// entries sharing one compressed stream cannot multiply it. An entry declaring more than what
// remains fails with kZipFlate before any byte is written; one inflating past its declared size
// fails with kZipCorrupt.
constexpr std::uint64_t kZipDefaultBudget = std::uint64_t{1} << 30;
constexpr std::uint64_t kZipMaxRatio = 100;
constexpr std::uint64_t kZipRatioFreeBytes = std::uint64_t{16} << 20;

class ZipReader {
 public:
  static constexpr size_t kBufferSize = 16384;

  explicit ZipReader(const char* password);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  int Open(const void* source, std::uint32_t length, int kind);
  int SetBaseFolder(const wchar_t* folder);
  int SetExtractionBudget(std::uint64_t bytes);
  int GetEntry(int index, ZipEntryInfo* out);
  int ExtractEntry(int index, void* target, std::uint32_t length, int kind);
  int Close();

 private:
  int PositionOn(int index);
  int ReadCurrentEntry(ZipEntryInfo* out);
  int OpenEntry(int index);
  void CloseEntry();
  int StreamToFile(std::FILE* out);
  int StreamToMemory(std::uint8_t* target, std::uint32_t length);
  std::uint64_t Allowance() const;

  bool open_ = false;
  void* archive_ = nullptr;  // minizip's unzFile; null for an archive without entries
  int entryCount_ = 0;
  int current_ = -1;         // entry minizip stands on
  int openEntry_ = -1;
  ZipEntryInfo cached_{};
  int cachedIndex_ = -1;
  std::unique_ptr<char[]> password_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::wstring baseFolder_;
  std::unique_ptr<ZipEntryStream> stream_;
  std::uint64_t archiveBytes_ = 0;
  std::uint64_t budget_ = kZipDefaultBudget;
  std::uint64_t produced_ = 0;  // by every extraction since Open
};

struct ZipHandle {
  int kind;  // 1 reader, 2 writer (never made)
  void* object;
};

ZipHandle* ZipOpen(const void* source, std::uint32_t length, int kind, const char* password);
ZipHandle* ZipOpenFile(const wchar_t* path, const char* password);
int ZipSetBaseFolder(ZipHandle* handle, const wchar_t* folder);
int ZipSetExtractionBudget(ZipHandle* handle, std::uint64_t bytes);
int ZipGetEntry(ZipHandle* handle, int index, ZipEntryInfo* out);
int ZipExtractEntryTo(ZipHandle* handle, int index, void* target, std::uint32_t length, int kind);
int ZipExtractEntry(ZipHandle* handle, int index, const wchar_t* fileName);
bool IsZipReaderHandle(const ZipHandle* handle);
int ZipCloseReader(ZipHandle* handle);
int ZipClose(ZipHandle* handle);

// Creates every level of `path` below `base` (or of `path` alone when base is null).
void ZipCreateFolders(const wchar_t* base, const wchar_t* path);
