#include "foundation/storage/PackageExtraction.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/core/File.h"
#include "platform/core/Path.h"

bool ZipExtractor::ExtractAll(const wchar_t* zipPath, const wchar_t* folder) {
  // Every failure leaves its code, so a caller can tell a missing or foreign file from the rest.
  lastCode_ = kZipArgs;
  if (!folder || !*folder || !zipPath || !*zipPath) return false;
  lastCode_ = kZipNoFile;
  if (!PathFileExists(zipPath)) return false;
  if (!FolderExists(folder) && !CreateFolderPath(folder)) return false;
  archive_ = ZipOpenFile(zipPath, nullptr);
  if (!archive_) return false;
  auto fail = [this] {
    ZipClose(archive_);
    archive_ = nullptr;
    return false;
  };
  lastCode_ = ZipSetBaseFolder(archive_, folder);
  if (lastCode_ != kZipOk) return fail();
  lastCode_ = ZipGetEntry(archive_, -1, &entry_);
  if (lastCode_ != kZipOk) return fail();
  const int count = entry_.index;
  for (int i = 0; i < count; ++i) {
    lastCode_ = ZipGetEntry(archive_, i, &entry_);
    if (lastCode_ != kZipOk) return fail();
    // A name that would climb out of the folder is refused with the whole package.
    if (!ZipIsContainedName(entry_.name)) {
      lastCode_ = kZipNoFile;
      return fail();
    }
    lastCode_ = ZipExtractEntry(archive_, i, entry_.name);
    if (lastCode_ != kZipOk) return fail();
  }
  ZipClose(archive_);
  archive_ = nullptr;
  return true;
}

bool ZipExtractor::CreateFolderPath(const wchar_t* path) {
  if (!path) return false;
  std::wstring p = path;
  if (p.empty() || (p.back() != L'\\' && p.back() != L'/')) p += L'\\';
  bool last = false;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != L'\\' && p[i] != L'/') continue;
    const std::wstring level = p.substr(0, i);
    last = !level.empty() && CreateDirectory(level.c_str());
  }
  return last;
}

bool FolderExists(const wchar_t* path) {
  if (!path || !*path) return false;
  const DWORD a = GetFileAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Works on native paths and never follows a symbolic link out of the tree: a link is removed
// as the link it is.
bool DeleteNativeTree(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.empty() || name == "." || name == "..") continue;
      names.push_back(name);
    }
    closedir(d);
    for (const std::string& name : names) {
      const std::string item = dir + "/" + name;
      struct stat st;
      if (lstat(item.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) {
        DeleteNativeTree(item);
        rmdir(item.c_str());
      } else if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR)) {
        unlink(item.c_str());
      }
      // A read-only file stays, as the platform's file deletion refuses it.
    }
  }
  return rmdir(dir.c_str()) == 0;
}

}  // namespace

bool DeleteDirectoryTree(const wchar_t* folder) {
  if (!folder || !*folder) return false;
  std::string native = platform::NativePath(folder);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat st;
  if (lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return DeleteNativeTree(native);
}
