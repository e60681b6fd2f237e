#include "platform/core/Profile.h"

#include <algorithm>
#include <cwchar>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/CString.h"
#include "platform/core/CodePage.h"
#include "platform/core/File.h"

namespace {

enum class Encoding { Utf16Le, Utf8Bom, Gbk };

struct IniFile {
  Encoding encoding = Encoding::Utf8Bom;
  std::wstring newline = L"\r\n";
  bool endsWithNewline = true;
  std::vector<std::wstring> lines;
};

// Every file is read, changed and written under one lock so writers on two threads never
// interleave their read-modify-write.
std::mutex g_lock;

std::wstring Trim(std::wstring_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == L' ' || s[b] == L'\t')) ++b;
  while (e > b && (s[e - 1] == L' ' || s[e - 1] == L'\t' || s[e - 1] == L'\r')) --e;
  return std::wstring(s.substr(b, e - b));
}

bool SameName(std::wstring_view a, std::wstring_view b) { return ToLowerWide(a) == ToLowerWide(b); }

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

std::optional<IniFile> Load(LPCWSTR fileName) {
  auto bytes = platform::ReadFileBytes(fileName);
  if (!bytes) return std::nullopt;
  IniFile f;
  const auto& b = *bytes;
  std::wstring text;
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    f.encoding = Encoding::Utf16Le;
    text = DecodeUtf16Le(b.data() + 2, b.size() - 2);
  } else if (b.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    f.encoding = Encoding::Utf8Bom;
    text = platform::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(b.data()) + 3, b.size() - 3));
  } else {
    f.encoding = Encoding::Gbk;
    text = platform::GbkToWide(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  }
  if (text.find(L"\r\n") == std::wstring::npos && text.find(L'\n') != std::wstring::npos) f.newline = L"\n";
  f.endsWithNewline = text.empty() || text.back() == L'\n';
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(L'\n', i);
    if (j == std::wstring::npos) j = text.size();
    std::wstring line = text.substr(i, j - i);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    f.lines.push_back(std::move(line));
    i = j + 1;
  }
  return f;
}

bool Save(const IniFile& f, LPCWSTR fileName) {
  std::wstring text;
  for (size_t i = 0; i < f.lines.size(); ++i) {
    text += f.lines[i];
    if (i + 1 < f.lines.size() || f.endsWithNewline) text += f.newline;
  }
  std::string bytes;
  switch (f.encoding) {
    case Encoding::Utf16Le: bytes = "\xFF\xFE" + EncodeUtf16Le(text); break;
    case Encoding::Utf8Bom: bytes = "\xEF\xBB\xBF" + platform::WideToUtf8(text); break;
    case Encoding::Gbk: bytes = platform::WideToGbk(text); break;
  }
  return platform::WriteFileBytes(fileName, bytes.data(), bytes.size());
}

// A section header gives its name; other lines give nothing.
std::optional<std::wstring> SectionName(const std::wstring& line) {
  const std::wstring t = Trim(line);
  if (t.size() < 2 || t[0] != L'[') return std::nullopt;
  const size_t close = t.find(L']');
  if (close == std::wstring::npos) return std::nullopt;
  return Trim(std::wstring_view(t).substr(1, close - 1));
}

struct KeyLine { std::wstring key; std::wstring value; };

std::optional<KeyLine> ParseKey(const std::wstring& line) {
  const std::wstring t = Trim(line);
  if (t.empty() || t[0] == L';' || t[0] == L'[') return std::nullopt;
  const size_t eq = t.find(L'=');
  if (eq == std::wstring::npos) return std::nullopt;
  KeyLine k{Trim(std::wstring_view(t).substr(0, eq)), Trim(std::wstring_view(t).substr(eq + 1))};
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

}  // namespace

DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                              LPCWSTR fileName) {
  std::lock_guard<std::mutex> guard(g_lock);
  std::optional<IniFile> f = fileName ? Load(fileName) : std::nullopt;
  if (!section) {
    std::vector<std::wstring> names;
    if (f) for (const auto& l : f->lines) if (auto n = SectionName(l)) names.push_back(*n);
    return CopyList(names, buffer, size);
  }
  size_t header = 0, end = 0;
  const bool has = f && FindSection(*f, section, header, end);
  if (!key) {
    std::vector<std::wstring> keys;
    if (has) for (size_t i = header + 1; i < end; ++i) if (auto k = ParseKey(f->lines[i])) keys.push_back(k->key);
    return CopyList(keys, buffer, size);
  }
  if (has) {
    for (size_t i = header + 1; i < end; ++i) {
      auto k = ParseKey(f->lines[i]);
      if (k && SameName(k->key, key)) return CopyValue(k->value, buffer, size);
    }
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
  const wchar_t* p = buf.c_str();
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
  if (!section || !fileName) return FALSE;
  std::lock_guard<std::mutex> guard(g_lock);
  std::optional<IniFile> loaded = Load(fileName);
  const bool existed = loaded.has_value();
  IniFile f = existed ? std::move(*loaded) : IniFile{};
  if (f.lines.size() == 1 && f.lines[0].empty()) f.lines.clear();

  size_t header = 0, end = 0;
  const bool has = FindSection(f, section, header, end);
  if (!key) {
    if (!has) return TRUE;
    f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(header),
                  f.lines.begin() + static_cast<std::ptrdiff_t>(end));
    return Save(f, fileName) ? TRUE : FALSE;
  }
  if (!value) {
    if (!has) return TRUE;
    for (size_t i = header + 1; i < end; ++i) {
      auto k = ParseKey(f.lines[i]);
      if (k && SameName(k->key, key)) {
        f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(i));
        return Save(f, fileName) ? TRUE : FALSE;
      }
    }
    return TRUE;
  }
  const std::wstring line = std::wstring(key) + L"=" + value;
  if (has) {
    size_t lastKey = header;
    for (size_t i = header + 1; i < end; ++i) {
      auto k = ParseKey(f.lines[i]);
      if (!k) continue;
      if (SameName(k->key, key)) {
        f.lines[i] = line;
        return Save(f, fileName) ? TRUE : FALSE;
      }
      lastKey = i;
    }
    // New keys go after the section's last key, ahead of any blank lines that separate sections.
    f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(lastKey + 1), line);
  } else {
    f.lines.push_back(L"[" + std::wstring(section) + L"]");
    f.lines.push_back(line);
    f.endsWithNewline = true;
  }
  return Save(f, fileName) ? TRUE : FALSE;
}

DWORD GetPrivateProfileSectionNames(LPWSTR buffer, DWORD size, LPCWSTR fileName) {
  return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, fileName);
}

DWORD GetPrivateProfileSection(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName) {
  std::lock_guard<std::mutex> guard(g_lock);
  std::vector<std::wstring> items;
  if (section && fileName) {
    if (auto f = Load(fileName)) {
      size_t header = 0, end = 0;
      if (FindSection(*f, section, header, end)) {
        for (size_t i = header + 1; i < end; ++i) {
          const std::wstring t = Trim(f->lines[i]);
          if (!t.empty() && t[0] != L';') items.push_back(t);
        }
      }
    }
  }
  return CopyList(items, buffer, size);
}
