// Folder-level operations for installing a downloaded package: unpack a whole zip file into a
// folder, and remove a folder with everything in it.
#pragma once
#include "foundation/storage/ZipReader.h"

class ZipExtractor {
 public:
  ZipExtractor() = default;
  ~ZipExtractor() = default;
  ZipExtractor(const ZipExtractor&) = delete;
  ZipExtractor& operator=(const ZipExtractor&) = delete;

  // True when every entry was unpacked; entries unpacked before a failure stay.
  bool ExtractAll(const wchar_t* zipPath, const wchar_t* folder);
  // True when the last level of the path was created (so false for an existing folder).
  bool CreateFolderPath(const wchar_t* path);

  int LastCode() const { return lastCode_; }

 private:
  ZipHandle* archive_ = nullptr;
  int lastCode_ = 0;
  ZipEntryInfo entry_{};
};

bool FolderExists(const wchar_t* path);
// True when the folder itself was removed; deletes what it can and never stops early.
bool DeleteDirectoryTree(const wchar_t* folder);
