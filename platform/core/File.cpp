/*
 * Offers platform-style file calls and whole-file helpers on top of POSIX, with N turning program
 * paths into native ones. Content is written by CopyFile and WriteFileBytes along the same path:
 * OpenSibling makes a temporary file, a loop fills it, and Commit renames it over the target or
 * removes it. For callers that keep what they read, StampOf turns stat results into stamps, and
 * SettledBefore judges whether such a stamp is old enough to rely on. Failures come back as FALSE,
 * false, nullopt or an empty list, not as exceptions for a missing file.
 */
#include "platform/core/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/core/CodePage.h"
#include "platform/core/Path.h"

namespace {
// A null path becomes an empty string, which POSIX calls reject as not found.
std::string N(LPCWSTR p) { return p ? platform::NativePath(p) : std::string(); }

platform::FileStamp StampOf(const struct stat& st) {
  platform::FileStamp s;
  s.device = static_cast<std::uint64_t>(st.st_dev);
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.size = static_cast<std::int64_t>(st.st_size);
  // Seconds are widened to 64 bits before the multiplication, so the product is not formed in a
  // narrower type.
  s.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return s;
}

// The process's file-creation mask, read without changing it (setting it to read it would race
// with other threads creating files).
mode_t CreationMask() {
  static const mode_t mask = [] {
    // 022 stands if the status file cannot be read or has no Umask line. The result is read once
    // and cached, so a later umask change in the process is not seen.
    unsigned value = 022;
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
      char line[256];
      while (std::fgets(line, sizeof(line), f))
        if (std::sscanf(line, "Umask: %o", &value) == 1) break;
      std::fclose(f);
    }
    return static_cast<mode_t>(value & 0777);
  }();
  return mask;
}

// A temporary file beside `target`, under a name no other writer (thread or process) holds.
// -1 on failure; `tmp` gets its name.
int OpenSibling(const std::string& target, std::string& tmp) {
  // mkostemp overwrites the six X's in place, so tmp ends up with the real name. Staying in the
  // target's folder keeps both on one file system, which rename needs.
  tmp = target + ".XXXXXX";
  const int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // mkostemp makes it private to the owner; a saved file is as readable as one written in place.
  fchmod(fd, 0644 & ~CreationMask());
  return fd;
}

// Flushes the sibling and renames it over the target, the one moment the target changes;
// on any failure the sibling goes and the target stays as it was.
bool Commit(int fd, const std::string& tmp, const std::string& target, bool ok) {
  ok = ok && fsync(fd) == 0;
  // close stands on the left of && so that the descriptor is released even after a failed write or
  // fsync. A close error also counts as failure, before the rename can publish the file.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(tmp.c_str(), target.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  return true;
}
}  // namespace

BOOL PathFileExists(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  struct stat st;
  return stat(N(path).c_str(), &st) == 0 ? TRUE : FALSE;
}

DWORD GetFileAttributes(LPCWSTR path) {
  if (!path) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  const std::string p = N(path);
  if (stat(p.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  // Read-only means that the owner's write bit is missing. A 0444 file gives 0x1, a 0555 folder
  // 0x11, and a 0644 file has no flag and so returns NORMAL.
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributes(LPCWSTR path, DWORD attributes) {
  if (!path) return FALSE;
  const std::string p = N(path);
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return FALSE;
  mode_t m = st.st_mode & 07777;
  // Setting read-only clears all three write bits, but lifting it restores only the owner's: 0664
  // becomes 0444 and then 0644.
  if (attributes & FILE_ATTRIBUTE_READONLY) m &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  else m |= S_IWUSR;
  return chmod(p.c_str(), m) == 0 ? TRUE : FALSE;
}

BOOL CreateDirectory(LPCWSTR path, void*) {
  if (!path) return FALSE;
  // Makes the last folder only; a missing parent or an existing path fails. CreateDirectories
  // handles both.
  return mkdir(N(path).c_str(), 0755) == 0 ? TRUE : FALSE;
}

BOOL RemoveDirectory(LPCWSTR path) {
  if (!path) return FALSE;
  return rmdir(N(path).c_str()) == 0 ? TRUE : FALSE;
}

BOOL DeleteFile(LPCWSTR path) {
  if (!path) return FALSE;
  const std::string p = N(path);
  struct stat st;
  // Folders are refused here and are left to RemoveDirectory.
  if (stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return FALSE;
  return unlink(p.c_str()) == 0 ? TRUE : FALSE;
}

BOOL CopyFile(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  if (!from || !to) return FALSE;
  if (failIfExists && PathFileExists(to)) return FALSE;
  // Copied in pieces, so a file of any size copies without being held in memory.
  const int in = open(N(from).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return FALSE;
  struct stat st;
  // The check is made on the open descriptor, so it concerns the very file that will be read. A
  // folder can be opened read-only too, and is turned away here.
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return FALSE;
  }
  const std::string target = N(to);
  std::string tmp;
  const int out = OpenSibling(target, tmp);
  if (out < 0) {
    close(in);
    return FALSE;
  }
  bool ok = true;
  std::uint8_t buf[65536];
  while (ok) {
    const ssize_t n = read(in, buf, sizeof(buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Zero is the end of the file and keeps ok true; a negative count is a read error, which
      // makes Commit discard the copy.
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      // write may take fewer bytes than asked, so the rest is offered again from done. A result of
      // zero counts as failure, which keeps the loop from spinning.
      const ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += w;
    }
  }
  close(in);
  return Commit(out, tmp, target, ok) ? TRUE : FALSE;
}

BOOL MoveFile(LPCWSTR from, LPCWSTR to) {
  if (!from || !to) return FALSE;
  // The platform refuses to replace an existing file here.
  if (PathFileExists(to)) return FALSE;
  const std::string a = N(from), b = N(to);
  if (rename(a.c_str(), b.c_str()) == 0) return TRUE;
  // rename cannot cross file systems and reports EXDEV; only then is the file copied. The source
  // goes after the copy is committed, and if that removal fails, FALSE is returned with both files
  // present.
  if (errno != EXDEV) return FALSE;
  if (!CopyFile(from, to, TRUE)) return FALSE;
  return unlink(a.c_str()) == 0 ? TRUE : FALSE;
}

namespace platform {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(LPCWSTR path, std::uint64_t maxBytes, FileStamp* stamp) {
  if (!path) return std::nullopt;
  const std::string p = N(path);
  // Non-blocking, so that opening a pipe does not wait for a writer; refused below anyway.
  const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    close(fd);
    return std::nullopt;
  }
  // Taken before the first read, so a change made during reading can show up as a difference from
  // a later StatFile.
  if (stamp) *stamp = StampOf(st);
  std::vector<std::uint8_t> out;
  try {
    // The reservation is inside the try because a large file may exceed the available memory; the
    // descriptor is then closed and nullopt returned.
    out.reserve(static_cast<size_t>(st.st_size));
    std::uint8_t buf[65536];
    while (true) {
      const ssize_t n = read(fd, buf, sizeof(buf));
      if (n < 0) {
        if (errno == EINTR) continue;
        close(fd);
        return std::nullopt;
      }
      if (n == 0) break;
      // A file that grows while it is read is held to the cap too.
      if (out.size() + static_cast<size_t>(n) > maxBytes) {
        close(fd);
        return std::nullopt;
      }
      out.insert(out.end(), buf, buf + n);
    }
  } catch (const std::bad_alloc&) {
    close(fd);
    return std::nullopt;
  }
  close(fd);
  return out;
}

std::optional<FileStamp> StatFile(LPCWSTR path) {
  if (!path) return std::nullopt;
  struct stat st;
  if (stat(N(path).c_str(), &st) != 0) return std::nullopt;
  return StampOf(st);
}

std::int64_t RealTimeNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

bool SettledBefore(const FileStamp& stamp, std::int64_t readStartNs) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  const bool coarse = stamp.modifiedNs % kSecond == 0 && stamp.changedNs % kSecond == 0;
  // Both times must lie before this bound. A fine stamp of 10.5 s fails for a read begun at 10.55
  // s (bound 10.45) and passes at 10.7 s (bound 10.6). A coarse stamp of 10 s still fails at
  // exactly 12 s, because the comparison is strict.
  const std::int64_t settled = readStartNs - (coarse ? 2 * kSecond : kSecond / 10);
  return stamp.changedNs < settled && stamp.modifiedNs < settled;
}

bool WriteFileBytes(LPCWSTR path, const void* data, size_t size) {
  if (!path) return false;
  const std::string p = N(path);
  // Write a sibling and rename it over, so a failed write never leaves a half file behind.
  std::string tmp;
  const int fd = OpenSibling(p, tmp);
  if (fd < 0) return false;
  const auto* b = static_cast<const std::uint8_t*>(data);
  size_t done = 0;
  bool ok = true;
  // With size 0 the loop is skipped, data is not touched, and an empty file is committed.
  while (ok && done < size) {
    const ssize_t n = write(fd, b + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  return Commit(fd, tmp, p, ok);
}

bool SetFileNote(LPCWSTR path, const char* name, const std::string& text) {
  if (!path || !name) return false;
  const std::string key = std::string("user.kalyra.") + name;
  // Flag 0 creates the note or replaces an existing one.
  return setxattr(N(path).c_str(), key.c_str(), text.data(), text.size(), 0) == 0;
}

std::optional<std::string> GetFileNote(LPCWSTR path, const char* name) {
  if (!path || !name) return std::nullopt;
  const std::string key = std::string("user.kalyra.") + name;
  char buffer[1024];
  // A note longer than the buffer makes getxattr fail, so it reads as nullopt, not as cut-off
  // text.
  const ssize_t n = getxattr(N(path).c_str(), key.c_str(), buffer, sizeof(buffer));
  if (n < 0) return std::nullopt;
  return std::string(buffer, static_cast<size_t>(n));
}

std::optional<std::int64_t> FileSize(LPCWSTR path) {
  if (!path) return std::nullopt;
  struct stat st;
  if (stat(N(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

bool CreateDirectories(LPCWSTR path) {
  if (!path) return false;
  std::string p = N(path);
  if (p.empty()) return false;
  // Each prefix that ends before a slash or at the end of the path is checked in turn: "/a/b"
  // gives "/a", then "/a/b". Starting at 1 avoids an empty prefix for a leading slash.
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      const std::string part = p.substr(0, i);
      struct stat st;
      if (stat(part.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return false;
        continue;
      }
      // EEXIST is accepted because another thread or process may create the folder between stat
      // and mkdir.
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

std::vector<DirEntry> ListDirectory(LPCWSTR path) {
  std::vector<DirEntry> out;
  if (!path) return out;
  const std::string p = N(path);
  DIR* d = opendir(p.empty() ? "." : p.c_str());
  // A folder that cannot be opened gives the same empty list as one without entries.
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    const bool dir = stat((p + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    out.push_back({Utf8ToWide(name), dir});
  }
  closedir(d);
  // readdir promises no order; names are compared by character value, not by the rules of a
  // language.
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return out;
}

}  // namespace platform
