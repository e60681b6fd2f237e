#include "platform/core/Profile.h"
#include "platform/core/ProfileNumber.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/CodePage.h"
#include "platform/core/File.h"

namespace {

enum class Encoding { Utf16Le, Utf8Bom, Gbk };

// The file's lines, decoded, beside the bytes each line had on disk. A save writes the bytes of
// every line it did not change as they were, so text that does not survive decoding (a stray
// byte, a mixed line end) in one line is never rewritten by a change to another.
struct IniFile {
  Encoding encoding = Encoding::Utf8Bom;
  std::wstring newline = L"\r\n";
  bool endsWithNewline = true;
  std::vector<std::wstring> lines;
  std::vector<std::optional<std::string>> raw;  // a line's bytes as read, without its '\n'

  void Set(size_t i, std::wstring text) {
    lines[i] = std::move(text);
    raw[i].reset();
  }
  void Insert(size_t i, std::wstring text) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), std::move(text));
    raw.insert(raw.begin() + static_cast<std::ptrdiff_t>(i), std::nullopt);
  }
  void Erase(size_t from, size_t to) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to));
    raw.erase(raw.begin() + static_cast<std::ptrdiff_t>(from), raw.begin() + static_cast<std::ptrdiff_t>(to));
  }
};

// Every file is read, changed and written under one lock so writers on two threads never
// interleave their read-modify-write; the cache of parsed files is kept under it too.
std::mutex g_lock;

constexpr std::uint64_t kMaxIniBytes = kMaxProfileFileBytes;

std::wstring_view TrimView(std::wstring_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == L' ' || s[b] == L'\t')) ++b;
  while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t' || s[e - 1] == L'\r')) --e;
  return s.substr(b, e - b);
}
std::wstring Trim(std::wstring_view s) { return std::wstring(TrimView(s)); }

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToLowerWide(a[i]) != ToLowerWide(b[i])) return false;
  return true;
}

std::wstring DecodeUtf16Le(const std::uint8_t* p, size_t n) {
  std::wstring out;
  out.reserve(n / 2);
  for (size_t i = 0; i + 1 < n; i += 2) {
    unsigned u = p[i] | (p[i + 1] << 8);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < n) {
      const unsigned lo = p[i + 2] | (p[i + 3] << 8);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        out += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    out += static_cast<wchar_t>(u);
  }
  return out;
}

std::string EncodeUtf16Le(const std::wstring& s) {
  std::string out;
  out.reserve(s.size() * 2);
  auto put = [&](unsigned u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
  };
  for (wchar_t wc : s) {
    auto cp = static_cast<std::uint32_t>(wc);
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp & 0xFFFF);
    }
  }
  return out;
}

std::string Encode(Encoding e, const std::wstring& text) {
  switch (e) {
    case Encoding::Utf16Le: return EncodeUtf16Le(text);
    case Encoding::Utf8Bom: return platform::WideToUtf8(text);
    case Encoding::Gbk: break;
  }
  return platform::WideToGbk(text);
}

std::wstring Decode(Encoding e, std::string_view bytes) {
  switch (e) {
    case Encoding::Utf16Le: return DecodeUtf16Le(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    case Encoding::Utf8Bom: return platform::Utf8ToWide(bytes);
    case Encoding::Gbk: break;
  }
  return platform::GbkToWide(bytes);
}

// keepBytes: also keep each line's bytes, for a save.
IniFile Parse(std::string_view b, bool keepBytes) {
  IniFile f;
  size_t unit = 1;  // bytes per code unit: lines end at a '\n' unit
  if (b.size() >= 2 && b.substr(0, 2) == "\xFF\xFE") {
    f.encoding = Encoding::Utf16Le;
    b.remove_prefix(2);
    b.remove_suffix(b.size() % 2);  // half a character at the end is no text
    unit = 2;
  } else if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
    f.encoding = Encoding::Utf8Bom;
    b.remove_prefix(3);
  } else {
    // Neither UTF-8 nor GBK has a '\n' byte inside a character: lines split before decoding.
    f.encoding = Encoding::Gbk;
  }
  // The next line end at or after `at`, on a unit boundary; b.size() when there is none.
  auto nextNewline = [&](size_t at) {
    if (unit == 1) {
      const void* hit = std::memchr(b.data() + at, '\n', b.size() - at);
      return hit ? static_cast<size_t>(static_cast<const char*>(hit) - b.data()) : b.size();
    }
    for (; at + 1 < b.size(); at += 2)
      if (b[at] == '\n' && b[at + 1] == '\0') return at;
    return b.size();
  };
  bool sawCrLf = false, sawLf = false;
  auto addLine = [&](std::wstring line, bool endsInNewline) {
    const bool cr = !line.empty() && line.back() == L'\r';
    if (cr) line.pop_back();
    if (endsInNewline) (cr ? sawCrLf : sawLf) = true;
    f.lines.push_back(std::move(line));
  };
  if (keepBytes) {
    for (size_t i = 0; i < b.size();) {
      const size_t j = nextNewline(i);
      addLine(Decode(f.encoding, b.substr(i, j - i)), j < b.size());
      f.raw.emplace_back(b.substr(i, j - i));
      i = j + unit;
    }
  } else {
    // Decoded whole, which is quicker; a '\n' unit never decodes into or out of another
    // character in any of the three encodings, so the lines are the same.
    const std::wstring text = Decode(f.encoding, b);
    for (size_t i = 0; i < text.size();) {
      size_t j = text.find(L'\n', i);
      if (j == std::wstring::npos) j = text.size();
      addLine(text.substr(i, j - i), j < text.size());
      i = j + 1;
    }
  }
  if (!sawCrLf && sawLf) f.newline = L"\n";
  f.endsWithNewline = b.empty() || nextNewline(b.size() - unit) == b.size() - unit;
  return f;
}

std::optional<IniFile> Load(LPCWSTR fileName, bool keepBytes, platform::FileStamp* stamp = nullptr) {
  auto bytes = platform::ReadFileBytes(fileName, kMaxIniBytes, stamp);
  if (!bytes) return std::nullopt;
  return Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), keepBytes);
}

std::string Serialize(const IniFile& f) {
  std::string bytes;
  switch (f.encoding) {
    case Encoding::Utf16Le: bytes = "\xFF\xFE"; break;
    case Encoding::Utf8Bom: bytes = "\xEF\xBB\xBF"; break;
    case Encoding::Gbk: break;
  }
  const std::string lf = Encode(f.encoding, L"\n"), newline = Encode(f.encoding, f.newline);
  for (size_t i = 0; i < f.lines.size(); ++i) {
    const bool last = i + 1 == f.lines.size();
    // A line kept as read ends as it did (its '\r' is part of its bytes); a new one with the
    // file's line end.
    if (f.raw[i]) {
      bytes += *f.raw[i];
      if (!last || f.endsWithNewline) bytes += lf;
    } else {
      bytes += Encode(f.encoding, f.lines[i]);
      if (!last || f.endsWithNewline) bytes += newline;
    }
  }
  return bytes;
}

// A section header gives its name; other lines give nothing.
std::optional<std::wstring_view> SectionNameView(std::wstring_view line) {
  const std::wstring_view t = TrimView(line);
  if (t.size() < 2 || t[0] != L'[') return std::nullopt;
  const size_t close = t.find(L']');
  if (close == std::wstring_view::npos) return std::nullopt;
  return TrimView(t.substr(1, close - 1));
}
std::optional<std::wstring> SectionName(const std::wstring& line) {
  if (auto v = SectionNameView(line)) return std::wstring(*v);
  return std::nullopt;
}

// A key line gives its key and the raw value after the '='; other lines give nothing.
std::optional<std::pair<std::wstring_view, std::wstring_view>> KeyView(std::wstring_view line) {
  const std::wstring_view t = TrimView(line);
  if (t.empty() || t[0] == L';' || t[0] == L'[') return std::nullopt;
  const size_t eq = t.find(L'=');
  if (eq == std::wstring_view::npos) return std::nullopt;
  return std::pair{TrimView(t.substr(0, eq)), TrimView(t.substr(eq + 1))};
}

struct KeyLine { std::wstring key; std::wstring value; };

std::optional<KeyLine> ParseKey(const std::wstring& line) {
  const auto kv = KeyView(line);
  if (!kv) return std::nullopt;
  KeyLine k{std::wstring(kv->first), std::wstring(kv->second)};
  // A value in matching quotes loses them, as on the platform.
  if (k.value.size() >= 2 && (k.value.front() == L'"' || k.value.front() == L'\'') &&
      k.value.back() == k.value.front()) {
    k.value = k.value.substr(1, k.value.size() - 2);
  }
  return k;
}

// [first, end) lines of the first section with this name; header index in `header`.
bool FindSection(const IniFile& f, std::wstring_view section, size_t& header, size_t& end) {
  for (size_t i = 0; i < f.lines.size(); ++i) {
    auto name = SectionName(f.lines[i]);
    if (name && SameName(*name, section)) {
      header = i;
      end = i + 1;
      while (end < f.lines.size() && !SectionName(f.lines[end])) ++end;
      return true;
    }
  }
  return false;
}

// Copies a zero-separated list ending in two zeros; truncated lists return size-2 as the platform does.
DWORD CopyList(const std::vector<std::wstring>& items, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) { buffer[0] = 0; return 0; }
  std::wstring all;
  for (const auto& it : items) {
    all += it;
    all += L'\0';
  }
  if (all.size() + 1 <= size) {
    std::copy(all.begin(), all.end(), buffer);
    buffer[all.size()] = 0;
    if (all.empty()) { buffer[0] = 0; buffer[1] = 0; }
    return static_cast<DWORD>(all.empty() ? 0 : all.size());
  }
  std::copy(all.begin(), all.begin() + (size - 2), buffer);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

DWORD CopyValue(const std::wstring& value, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  const size_t n = std::min<size_t>(value.size(), size - 1);
  std::copy(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// Names compare without regard to case: hash them the same way.
std::uint64_t NameHash(std::wstring_view name) {
  std::uint64_t h = 1469598103934665603ull;
  for (wchar_t c : name) h = (h ^ static_cast<std::uint32_t>(ToLowerWide(c))) * 1099511628211ull;
  return h;
}

// A parsed file ready for lookups: the hash of every section and key name with its line, sorted,
// so that finding the first section of a name and the first key in it (the platform's
// first-match rule) costs no pass over the file.
class IniIndex {
 public:
  explicit IniIndex(IniFile f) : file(std::move(f)) {
    for (size_t i = 0; i < file.lines.size(); ++i) {
      if (auto name = SectionNameView(file.lines[i])) {
        headers_.push_back(i);
        sections_.push_back({NameHash(*name), i});
      } else if (auto kv = KeyView(file.lines[i])) {
        keys_.push_back({NameHash(kv->first), i});
      }
    }
    std::sort(sections_.begin(), sections_.end());
    std::sort(keys_.begin(), keys_.end());
  }

  // [header, end) of the first section of this name.
  bool FindSection(std::wstring_view name, size_t& header, size_t& end) const {
    const std::uint64_t h = NameHash(name);
    for (auto it = std::lower_bound(sections_.begin(), sections_.end(), Entry{h, 0}); it != sections_.end() && it->hash == h;
         ++it) {
      if (!SameName(*SectionNameView(file.lines[it->line]), name)) continue;
      header = it->line;
      const auto next = std::upper_bound(headers_.begin(), headers_.end(), header);
      end = next == headers_.end() ? file.lines.size() : *next;
      return true;
    }
    return false;
  }

  // The line of the first key of this name in [from, end), or end.
  size_t FindKey(std::wstring_view key, size_t from, size_t end) const {
    const std::uint64_t h = NameHash(key);
    for (auto it = std::lower_bound(keys_.begin(), keys_.end(), Entry{h, from});
         it != keys_.end() && it->hash == h && it->line < end; ++it)
      if (SameName(KeyView(file.lines[it->line])->first, key)) return it->line;
    return end;
  }

  const std::vector<size_t>& headers() const { return headers_; }

  IniFile file;

 private:
  struct Entry {
    std::uint64_t hash;
    size_t line;
    bool operator<(const Entry& o) const { return hash != o.hash ? hash < o.hash : line < o.line; }
  };
  std::vector<size_t> headers_;  // every section header, in file order
  std::vector<Entry> sections_;
  std::vector<Entry> keys_;
};

// Parsed files kept between calls while their stamp on disk stays the same.
struct CacheEntry {
  std::wstring name;
  platform::FileStamp stamp;
  std::unique_ptr<const IniIndex> index;
};
std::vector<CacheEntry> g_cache;  // least recently used first
constexpr size_t kCacheFiles = 16;
constexpr std::int64_t kCacheBytes = 32ll << 20;

void Forget(std::wstring_view name) {
  std::erase_if(g_cache, [&](const CacheEntry& e) { return e.name == name; });
}

// The parsed file for a read, null when it cannot be read. A file that may still be changing is
// parsed into `scratch` and not kept.
const IniIndex* ForReading(LPCWSTR fileName, std::unique_ptr<const IniIndex>& scratch) {
  const std::optional<platform::FileStamp> now = platform::StatFile(fileName);
  auto it = std::find_if(g_cache.begin(), g_cache.end(), [&](const CacheEntry& e) { return e.name == fileName; });
  if (it != g_cache.end()) {
    if (now && *now == it->stamp) {
      std::rotate(it, it + 1, g_cache.end());  // most recently used last
      return g_cache.back().index.get();
    }
    g_cache.erase(it);
  }
  if (!now) return nullptr;
  const std::int64_t readStart = platform::RealTimeNs();
  platform::FileStamp stamp;
  std::optional<IniFile> f = Load(fileName, false, &stamp);
  if (!f) return nullptr;
  auto index = std::make_unique<const IniIndex>(std::move(*f));
  if (!platform::SettledBefore(stamp, readStart) || stamp.size > kCacheBytes) {
    scratch = std::move(index);
    return scratch.get();
  }
  std::int64_t total = stamp.size;
  for (const auto& e : g_cache) total += e.stamp.size;
  while (!g_cache.empty() && (g_cache.size() >= kCacheFiles || total > kCacheBytes)) {
    total -= g_cache.front().stamp.size;
    g_cache.erase(g_cache.begin());
  }
  g_cache.push_back({fileName, stamp, std::move(index)});
  return g_cache.back().index.get();
}

// A line break would end the line early: what follows would be read back as keys or sections of
// their own.
bool HasLineBreak(std::wstring_view s) { return s.find_first_of(L"\r\n") != std::wstring_view::npos; }

// Names that cannot stay on their one line (or a key that would split at its own '=') are
// refused; a value keeps its first line, which is all the platform would read back of it.
bool Refused(const ProfileWrite& w) {
  return !w.section || HasLineBreak(w.section) || (w.key && (HasLineBreak(w.key) || std::wcschr(w.key, L'=')));
}

// One change to the parsed file; false when it leaves the file as it was (nothing to delete).
bool Apply(IniFile& f, const ProfileWrite& w) {
  // Names are written and found as the file's lines give them back: without surrounding blanks.
  const std::wstring sectionName = Trim(w.section), keyName = w.key ? Trim(w.key) : std::wstring();
  if (f.lines.size() == 1 && f.lines[0].empty()) f.Erase(0, 1);

  size_t header = 0, end = 0;
  const bool has = FindSection(f, sectionName, header, end);
  if (!w.key) {
    if (!has) return false;
    f.Erase(header, end);
    return true;
  }
  if (!w.value) {
    if (!has) return false;
    for (size_t i = header + 1; i < end; ++i) {
      auto k = ParseKey(f.lines[i]);
      if (k && SameName(k->key, keyName)) {
        f.Erase(i, i + 1);
        return true;
      }
    }
    return false;
  }
  const std::wstring_view value(w.value);
  const std::wstring line = keyName + L"=" + std::wstring(value.substr(0, value.find_first_of(L"\r\n")));
  if (has) {
    size_t lastKey = header;
    for (size_t i = header + 1; i < end; ++i) {
      auto k = ParseKey(f.lines[i]);
      if (!k) continue;
      if (SameName(k->key, keyName)) {
        f.Set(i, line);
        return true;
      }
      lastKey = i;
    }
    // New keys go after the section's last key, ahead of any blank lines that separate sections.
    f.Insert(lastKey + 1, line);
  } else {
    f.Insert(f.lines.size(), L"[" + sectionName + L"]");
    f.Insert(f.lines.size(), line);
    f.endsWithNewline = true;
  }
  return true;
}

}  // namespace

DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                              LPCWSTR fileName) {
  std::lock_guard<std::mutex> guard(g_lock);
  std::unique_ptr<const IniIndex> scratch;
  const IniIndex* f = fileName ? ForReading(fileName, scratch) : nullptr;
  if (!section) {
    std::vector<std::wstring> names;
    if (f) for (size_t i : f->headers()) names.push_back(*SectionName(f->file.lines[i]));
    return CopyList(names, buffer, size);
  }
  size_t header = 0, end = 0;
  // Names are taken as the file's lines give them: without surrounding blanks.
  const bool has = f && f->FindSection(TrimView(section), header, end);
  if (!key) {
    std::vector<std::wstring> keys;
    if (has)
      for (size_t i = header + 1; i < end; ++i)
        if (auto k = ParseKey(f->file.lines[i])) keys.push_back(k->key);
    return CopyList(keys, buffer, size);
  }
  if (has) {
    const size_t line = f->FindKey(TrimView(key), header + 1, end);
    if (line < end) return CopyValue(ParseKey(f->file.lines[line])->value, buffer, size);
  }
  // The platform trims trailing blanks from the default.
  std::wstring def = defaultValue ? defaultValue : L"";
  while (!def.empty() && def.back() == L' ') def.pop_back();
  return CopyValue(def, buffer, size);
}

UINT GetPrivateProfileInt(LPCWSTR section, LPCWSTR key, int defaultValue, LPCWSTR fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  constexpr wchar_t kMissing[] = L"\x1\x2missing";
  std::wstring buf(64, L'\0');
  GetPrivateProfileString(section, key, kMissing, buf.data(), static_cast<DWORD>(buf.size()), fileName);
  if (std::wcscmp(buf.c_str(), kMissing) == 0) return static_cast<UINT>(defaultValue);
  return ProfileNumber(buf.c_str());
}

UINT ProfileNumber(const wchar_t* text) {
  const wchar_t* p = text;
  while (*p == L' ' || *p == L'\t') ++p;
  bool negative = false;
  if (*p == L'-' || *p == L'+') negative = *p++ == L'-';
  long long v = 0;
  while (*p >= L'0' && *p <= L'9') {
    v = v * 10 + (*p++ - L'0');
    if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
  }
  return static_cast<UINT>(negative ? -v : v);
}

BOOL WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  const ProfileWrite write{section, key, value};
  return WritePrivateProfileStrings({&write, 1}, fileName);
}

BOOL WritePrivateProfileStrings(std::span<const ProfileWrite> writes, LPCWSTR fileName) {
  if (!fileName || std::any_of(writes.begin(), writes.end(), Refused)) return FALSE;
  std::lock_guard<std::mutex> guard(g_lock);
  std::optional<IniFile> loaded = Load(fileName, true);
  // A file that is there but cannot be read (too large, not a file) is not replaced by the changes.
  if (!loaded && platform::StatFile(fileName)) return FALSE;
  IniFile f = loaded ? std::move(*loaded) : IniFile{};
  // Each change after the first sees the file as saving and reading it again would give it (line
  // ends, the bytes of each line), so the one save writes what a save per change would have.
  std::optional<std::string> saved;
  bool stale = false;
  for (const ProfileWrite& w : writes) {
    if (stale) f = Parse(*saved, true);
    stale = Apply(f, w);
    if (stale) saved = Serialize(f);
  }
  if (!saved) return TRUE;
  Forget(fileName);
  return platform::WriteFileBytes(fileName, saved->data(), saved->size()) ? TRUE : FALSE;
}

DWORD GetPrivateProfileSectionNames(LPWSTR buffer, DWORD size, LPCWSTR fileName) {
  return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, fileName);
}

DWORD GetPrivateProfileSection(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
  std::lock_guard<std::mutex> guard(g_lock);
  std::vector<std::wstring> items;
  if (section && fileName) {
    std::unique_ptr<const IniIndex> scratch;
    const IniIndex* f = ForReading(fileName, scratch);
    size_t header = 0, end = 0;
    if (f && f->FindSection(TrimView(section), header, end)) {
      for (size_t i = header + 1; i < end; ++i) {
        const std::wstring t = Trim(f->file.lines[i]);
        if (!t.empty() && t[0] != L';') items.push_back(t);
      }
    }
  }
  return CopyList(items, buffer, size);
}
