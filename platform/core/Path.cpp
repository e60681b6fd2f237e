/*
 * Translates between the program's backslash paths and the Linux file system. NativePath goes
 * inward, repairing letter case against what is on disk, and SetCurrentDirectory relies on it;
 * ProgramPath goes outward and only swaps separators, for the folder and file names the system
 * reports. The only shared state is the folder override, which ProgramFolder and its setter use
 * under one lock. GetModuleFileName does not look at that override and reports the real
 * executable.
 */
#include "platform/core/Path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/CodePage.h"

namespace platform {
namespace {

bool Exists(const std::string& p) {
  struct stat st;
  // lstat does not follow links, so a symbolic link counts as existing even when its target is
  // gone.
  return lstat(p.c_str(), &st) == 0;
}

// The entry of `dir` whose name equals `name` without regard to letter case; the first in
// sorted order when several do, so the answer does not depend on directory order.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  // A folder that cannot be opened gives the same empty result as one without a match.
  if (!d) return {};
  const std::wstring want = ToLowerWide(Utf8ToWide(name));
  std::vector<std::string> hits;
  while (dirent* e = readdir(d)) {
    if (ToLowerWide(Utf8ToWide(e->d_name)) == want) hits.emplace_back(e->d_name);
  }
  closedir(d);
  if (hits.empty()) return {};
  std::sort(hits.begin(), hits.end());
  return hits.front();
}

std::mutex g_folderLock;
std::wstring g_folderOverride;

}  // namespace

// With data/Sub on disk, "Data\\SUB\new.txt" becomes "data/Sub/new.txt": the first two parts take
// their names from disk, and the last, matching nothing, stays as written. An empty path stays
// empty.
std::string NativePath(std::wstring_view path) {
  std::string p = WideToUtf8(path);
  std::replace(p.begin(), p.end(), '\\', '/');
  const bool absolute = !p.empty() && p[0] == '/';
  const bool trailing = p.size() > 1 && p.back() == '/';

  std::vector<std::string> parts;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    // Skipping empty parts is what collapses doubled separators.
    if (j > i) parts.emplace_back(p.substr(i, j - i));
    i = j + 1;
  }

  // A path that exists as written (the common case) has every part as written: one look-up
  // instead of one a part.
  if (!parts.empty()) {
    std::string whole = absolute ? "/" : "";
    for (size_t k = 0; k < parts.size(); ++k) whole += (k == 0 ? "" : "/") + parts[k];
    if (Exists(whole)) {
      if (trailing && whole.back() != '/') whole += '/';
      return whole;
    }
  }

  std::string out = absolute ? "/" : "";
  bool resolving = true;
  for (size_t k = 0; k < parts.size(); ++k) {
    std::string part = parts[k];
    // "." and ".." are steps, not names to match, so they pass through unchanged.
    if (resolving && part != "." && part != "..") {
      const std::string candidate = out + part;
      if (!Exists(candidate)) {
        const std::string found = FindNoCase(out.empty() ? "." : out, part);
        if (!found.empty()) part = found;
        else resolving = false;  // Nothing below a missing folder can exist.
      }
    }
    out += part;
    if (k + 1 < parts.size()) out += '/';
  }
  if (trailing && !out.empty() && out.back() != '/') out += '/';
  return out;
}

std::wstring ProgramPath(std::string_view nativePath) {
  std::wstring w = Utf8ToWide(nativePath);
  std::replace(w.begin(), w.end(), L'/', L'\\');
  return w;
}

std::wstring ShownPath(std::wstring_view path) { return Utf8ToWide(NativePath(path)); }

std::wstring ProgramFolder() {
  {
    std::lock_guard<std::mutex> guard(g_folderLock);
    if (!g_folderOverride.empty()) return g_folderOverride;
  }
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return L".\\";
  std::string exe(buf, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return ProgramPath(exe.substr(0, slash + 1));
}

void SetProgramFolderForTesting(std::wstring_view folder) {
  std::lock_guard<std::mutex> guard(g_folderLock);
  // Stored with backslashes and a trailing one, so ProgramFolder can return it as it is.
  g_folderOverride = folder;
  std::replace(g_folderOverride.begin(), g_folderOverride.end(), L'/', L'\\');
  if (!g_folderOverride.empty() && g_folderOverride.back() != L'\\') g_folderOverride += L'\\';
}

}  // namespace platform

namespace {
// Without a buffer the result is the size needed, terminator included; otherwise it is the
// characters copied, terminator excluded. Ten characters into a size of 4 copy 3 and return 3.
DWORD CopyOut(const std::wstring& s, wchar_t* buffer, DWORD size) {
  if (!buffer || size == 0) return static_cast<DWORD>(s.size() + 1);
  const size_t n = std::min<size_t>(s.size(), size - 1);
  std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}
}  // namespace

DWORD GetModuleFileName(void*, wchar_t* buffer, DWORD size) {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return 0;
  return CopyOut(platform::ProgramPath(std::string_view(buf, static_cast<size_t>(n))), buffer, size);
}

BOOL SetCurrentDirectory(const wchar_t* path) {
  if (!path) return FALSE;
  return chdir(platform::NativePath(path).c_str()) == 0 ? TRUE : FALSE;
}

DWORD GetCurrentDirectory(DWORD size, wchar_t* buffer) {
  char buf[4096];
  if (!getcwd(buf, sizeof(buf))) return 0;
  const std::wstring w = platform::ProgramPath(buf);
  // A size equal to the length leaves no room for the terminator, so the needed size is returned
  // and the buffer left untouched; CopyOut therefore never cuts the path here.
  if (!buffer || size <= w.size()) return static_cast<DWORD>(w.size() + 1);
  return CopyOut(w, buffer, size);
}
