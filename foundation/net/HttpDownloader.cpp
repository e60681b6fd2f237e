// The resumable multi-part downloader.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/net/HttpGet.h"
#include "foundation/util/TextConversions.h"
#include "platform/core/CodePage.h"
#include "platform/core/File.h"
#include "platform/core/Path.h"
#include "platform/core/Time.h"

std::atomic<int> g_receivedBytes{0};

namespace {
constexpr int kBlock = 1024;
constexpr int kThrottleBlock = 51200;

struct Validators {
  CString lastModified, eTag;
};

CString SideFile(const CString& file) { return file + L"_cfg"; }

std::string Native(const CString& path) { return platform::NativePath(path.str()); }

// "Last-Modified:%s\r\nETag:%s\r\n" in the system code page.
std::string ValidatorText(const HttpReplyHeader& header) {
  return "Last-Modified:" + platform::WideToGbk(header.lastModified.str()) + "\r\nETag:" +
         platform::WideToGbk(header.eTag.str()) + "\r\n";
}

bool HasValidators(const HttpReplyHeader& header) { return !header.lastModified.IsEmpty() || !header.eTag.IsEmpty(); }

// A finished target carries the validators it was fetched with in a note of its own, not in a
// side file next to it, together with a digest of its bytes: a target changed since is not the
// noted file.
std::string ContentDigest(const CString& target) {
  FILE* f = std::fopen(Native(target).c_str(), "rb");
  if (!f) return {};
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  unsigned char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
    for (size_t i = 0; i < n; ++i) hash = (hash ^ buffer[i]) * 1099511628211ull;
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok ? std::to_string(hash) : std::string();
}

void NoteValidators(const CString& target, const HttpReplyHeader& header) {
  platform::SetFileNote(target.GetString(), "validators", ContentDigest(target) + "\n" + ValidatorText(header));
}

// The noted validators; empty when there are none or the target changed since.
std::string NotedValidators(const CString& target) {
  const auto note = platform::GetFileNote(target.GetString(), "validators");
  const size_t split = note ? note->find('\n') : std::string::npos;
  if (split == std::string::npos || split == 0 || note->substr(0, split) != ContentDigest(target)) return {};
  return note->substr(split + 1);
}

bool WriteValidators(const CString& path, const HttpReplyHeader& header) {
  FILE* f = std::fopen(Native(path).c_str(), "wb");
  if (!f) return false;
  const std::string text = ValidatorText(header);
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// False when the file cannot be opened.
bool ReadValidators(const CString& path, Validators& out) {
  FILE* f = std::fopen(Native(path).c_str(), "rb");
  if (!f) return false;
  char buffer[1024];
  const size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, f);
  std::fclose(f);
  buffer[n] = 0;
  HttpReplyHeader parsed;
  CHttpGet::ParseHeader(buffer, parsed);
  out.lastModified = parsed.lastModified;
  out.eTag = parsed.eTag;
  return true;
}

bool SameValidators(const Validators& stored, const HttpReplyHeader& now) {
  return stored.lastModified == now.lastModified && stored.eTag == now.eTag;
}

void RemoveFile(const CString& path) { std::remove(Native(path).c_str()); }

// Total size of the file from the first reply: the Content-Range total of a 206, else the
// Content-Length.
long long TotalSize(const HttpReplyHeader& header) {
  if (header.status == 206) {
    const std::string range = platform::WideToGbk(header.contentRange.str());
    const size_t slash = range.rfind('/');
    if (slash != std::string::npos && slash + 1 < range.size()) {
      long long total = 0;
      for (size_t i = slash + 1; i < range.size(); ++i) {
        if (range[i] < '0' || range[i] > '9') return -1;
        total = total * 10 + (range[i] - '0');
        if (total > INT_MAX) return -1;
      }
      return total;
    }
    return -1;
  }
  return header.contentLength;
}
}  // namespace

int DownloadPart(CHttpGet& get, const HttpPart& part) {
  const int len = part.end - part.start;
  if (len <= 0) {
    // An empty part (a file smaller than the part count) is complete as it is.
    get.finishedParts_.fetch_add(1);
    return 0;
  }
  const CString side = SideFile(part.partFile);
  long long have = theMyFile.GetSize(part.partFile);
  // A part's bytes are reused only when its side file shows the same file on the server.
  if (have > 0) {
    Validators stored;
    if (!theMyFile.Exists(side) || !ReadValidators(side, stored) || !SameValidators(stored, get.header_)) {
      RemoveFile(part.partFile);
      RemoveFile(side);
      have = 0;
    }
  }
  if (have >= len) {
    get.finishedParts_.fetch_add(1);
    return 0;
  }

  if (get.Cancelled()) return 1;
  const DWORD started = GetTickCount();
  FILE* file = theMyFile.OpenReadWrite(part.partFile);
  if (!file) return 1;
  const SOCKET s = part.viaProxy ? get.ConnectProxy(part.proxyHost, part.proxyPort, part.host)
                                 : get.ConnectServer(part.host, part.port);
  if (s == INVALID_SOCKET) {
    std::fclose(file);
    return 1;
  }
  HttpReplyHeader header;
  if (!get.SendRequest(s, part.host, part.path, part.fileName, part.start + static_cast<int>(have), header)) {
    std::fclose(file);
    closesocket(s);
    return 1;
  }
  // The part's validators must be those of the file whose first bytes are already here.
  bool error = !(header.lastModified == get.header_.lastModified && header.eTag == get.header_.eTag);

  std::fseek(file, static_cast<long>(have), SEEK_SET);
  const long long wanted = len - have;
  long long received = 0;
  unsigned block = 0;
  DWORD t0 = GetTickCount();
  DWORD lastData = t0, progressSince = t0;
  long long progress = 0;  // bytes since progressSince
  char buffer[kBlock];
  while (!error && received < wanted) {
    const DWORD now = GetTickCount();
    const long long left = std::min({static_cast<long long>(get.partDeadlineMs) - (now - started),
                                     static_cast<long long>(get.receiveTimeoutMs) - (now - lastData),
                                     static_cast<long long>(get.stallMs) - (now - progressSince)});
    if (get.Cancelled() || left <= 0) {
      error = true;
      break;
    }
    const int ready = platform::net::WaitReadable(s, static_cast<int>(std::min<long long>(left, CHttpGet::kCancelPollMs)));
    if (ready == 0) continue;
    if (ready != 1) {
      error = true;
      break;
    }
    const ssize_t n = recv(s, buffer, sizeof(buffer), 0);
    if (n < 0) {
      error = true;
      break;
    }
    if (n == 0) break;  // the server closed: the part stays short
    lastData = GetTickCount();
    progress += n;
    if (progress >= CHttpGet::kProgressBytes) {
      progress = 0;
      progressSince = lastData;
    }
    g_receivedBytes.fetch_add(static_cast<int>(n));
    // The range runs to the end of the file; bytes past this part's end are not ours.
    const size_t keep = static_cast<size_t>(std::min<long long>(n, wanted - received));
    if (std::fwrite(buffer, 1, keep, file) != keep) {
      error = true;
      break;
    }
    received += static_cast<long long>(keep);
    block += static_cast<unsigned>(n);
    if (block >= kThrottleBlock && get.rate > 0) {
      const DWORD wait = block / static_cast<unsigned>(get.rate);
      // In steps, so that a cancel is seen while waiting.
      for (const DWORD end = t0 + wait; !get.Cancelled();) {
        const int rest = static_cast<int>(end - GetTickCount());
        if (rest <= 0) break;
        Sleep(static_cast<DWORD>(std::min(rest, CHttpGet::kCancelPollMs)));
      }
      block = 0;
      t0 = GetTickCount();
    }
  }
  if (std::fclose(file) != 0) error = true;
  closesocket(s);

  // The side file goes with every part that keeps bytes, complete or not, so that its bytes are
  // only ever reused for the same file.
  const bool complete = !error && received == wanted;
  if (have + received > 0 && !WriteValidators(side, get.header_)) return 1;
  if (!complete) return 1;
  get.finishedParts_.fetch_add(1);
  return 0;
}

bool CHttpGet::MergePart(const HttpPart& part, FILE* target) {
  FILE* in = std::fopen(Native(part.partFile).c_str(), "rb");
  const int len = part.end - part.start;
  if (!in) return len == 0;
  bool ok = std::fseek(target, part.start, SEEK_SET) == 0;
  int left = len;
  char buffer[8192];
  while (ok && left > 0) {
    const size_t n = std::fread(buffer, 1, std::min<size_t>(sizeof(buffer), static_cast<size_t>(left)), in);
    if (n == 0) break;
    ok = std::fwrite(buffer, 1, n, target) == n;
    left -= static_cast<int>(n);
  }
  std::fclose(in);
  return ok && left == 0;
}

bool CHttpGet::SplitAndDownload(const CString& proxyHost, int proxyPort, const std::string& host, int port,
                                const std::string& path, const std::string& fileName, const CString& target,
                                int partCount, int viaProxy) {
  finishedParts_ = 0;
  delete[] parts_;
  parts_ = new HttpPart[static_cast<size_t>(partCount)];
  const unsigned partSize = static_cast<unsigned>(totalSize_) / static_cast<unsigned>(partCount);
  for (int i = 0; i < partCount; ++i) {
    HttpPart& p = parts_[i];
    p.proxyHost = proxyHost;
    p.proxyPort = proxyPort;
    p.host = host;
    p.port = port;
    p.path = path;
    p.fileName = fileName;
    p.partFile.Format(L"%s_%d", target, i);
    p.start = static_cast<int>(static_cast<unsigned>(i) * partSize);
    p.end = i == partCount - 1 ? totalSize_ : static_cast<int>(static_cast<unsigned>(i + 1) * partSize);
    p.viaProxy = viaProxy;
  }
  {
    std::vector<std::thread> workers;
    for (int i = 0; i < partCount; ++i) workers.emplace_back([this, i] { DownloadPart(*this, parts_[i]); });
    for (std::thread& w : workers) w.join();
  }
  auto release = [this] {
    delete[] parts_;
    parts_ = nullptr;
  };
  if (finishedParts_.load() != partCount) {
    release();
    return false;
  }
  // A record an earlier build kept beside the target describes the old target: it goes first.
  RemoveFile(SideFile(target));
  FILE* out = std::fopen(Native(target).c_str(), "wb");
  if (!out) {
    release();
    return false;
  }
  bool ok = true;
  for (int i = 0; i < partCount && ok; ++i) ok = MergePart(parts_[i], out);
  if (std::fclose(out) != 0) ok = false;
  if (!ok) {
    // A target that lacks a part is no download; the parts stay for the next attempt.
    RemoveFile(target);
    release();
    return false;
  }
  for (int i = 0; i < partCount; ++i) {
    RemoveFile(parts_[i].partFile);
    RemoveFile(SideFile(parts_[i].partFile));
  }
  if (HasValidators(header_)) NoteValidators(target, header_);
  release();
  return true;
}

bool CHttpGet::Download(const CString& proxyHost, int proxyPort, const std::string& host, const std::string& path,
                        const std::string& fileName, const CString& target, int partCount, int& size, int viaProxy) {
  const SOCKET s = viaProxy ? ConnectProxy(proxyHost, proxyPort, host) : ConnectServer(host, 80);
  if (s == INVALID_SOCKET) return false;
  const bool sent = SendRequest(s, host, path, fileName, 0, header_);
  closesocket(s);
  if (!sent) return false;
  const long long total = TotalSize(header_);
  // A reply that names no bytes would leave an empty file reported as downloaded.
  if (total <= 0) return false;
  totalSize_ = static_cast<int>(total);
  size = totalSize_;

  // A target of the file's size is the file, unless the server names its version and the target
  // was noted as another one (or as none).
  if (theMyFile.Exists(target) && theMyFile.GetSize(target) == totalSize_ &&
      (!HasValidators(header_) || NotedValidators(target) == ValidatorText(header_)))
    return true;
  if (Cancelled()) return false;
  return SplitAndDownload(viaProxy ? proxyHost : CString(), viaProxy ? proxyPort : 80, host, 80, path, fileName,
                          target, partCount, viaProxy);
}

bool CHttpGet::DownloadDirect(const std::string& host, const std::string& path, const std::string& fileName,
                              const CString& target, int partCount, int& size) {
  return Download(CString(), 0, host, path, fileName, target, partCount, size, 0);
}

bool CHttpGet::DownloadViaProxy(const CString& proxyHost, int proxyPort, const std::string& host,
                                const std::string& path, const std::string& fileName, const CString& target,
                                int partCount, int& size) {
  return Download(proxyHost, proxyPort, host, path, fileName, target, partCount, size, 1);
}

bool HttpDownload(const CString& url, CString target, std::atomic<int>*& counter, int& size, const CString& proxyHost,
                  int proxyPort, int partCount, int rate, const std::atomic<bool>* cancel) {
  CHttpGet get;
  get.cancel = cancel;
  counter = &g_receivedBytes;
  if (partCount < 1 || partCount > CHttpGet::kMaxParts) return false;
  CString host, path, fileName;
  SplitUrl(url, host, path, fileName);
  if (!target.IsEmpty() && target.GetAt(target.GetLength() - 1) == L'\\') {
    // The name comes from the server's side: it may only name a file in that folder.
    if (fileName.IsEmpty() || fileName == L"." || fileName == L".." || fileName.FindOneOf(L"\\/") >= 0) return false;
    target += fileName;
  }
  get.rate = rate;
  const std::string host8 = CStringToUtf8(host), path8 = CStringToUtf8(path), file8 = CStringToUtf8(fileName);
  if (!proxyHost.IsEmpty()) return get.DownloadViaProxy(proxyHost, proxyPort, host8, path8, file8, target, partCount, size);
  return get.DownloadDirect(host8, path8, file8, target, partCount, size);
}

int DownloadToFile(const CString& url, const CString& localPath, int partCount, int rate,
                   const std::atomic<bool>* cancel) {
  const int slash = localPath.ReverseFind(L'\\');
  if (slash > 0) {
    const CString folder = localPath.Left(slash);
    if (!PathFileExists(folder)) CreateDirectory(folder);
  }
  std::atomic<int>* counter = nullptr;
  int size = 0;
  return HttpDownload(url, localPath, counter, size, CString(), 0, partCount, rate, cancel) ? 1 : 0;
}
