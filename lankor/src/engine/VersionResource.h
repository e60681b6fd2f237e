// The version record a module carries: entries of (16-bit key length, key, 16-bit value length,
// value), little-endian, keyed by the query paths "\VarFileInfo\Translation" (language word and
// code-page word) and "\StringFileInfo\<lang><cp>\FileVersion". Built at compile time so that a
// module can place it in its ".kalyra_version" section.
#pragma once
#include <cstddef>

namespace lankor {

constexpr const char kVersionSectionName[] = ".kalyra_version";
constexpr const char kTranslationKey[] = "\\VarFileInfo\\Translation";

template <size_t KeyChars, size_t VersionChars>
struct VersionResource {
  unsigned char bytes[2 + sizeof(kTranslationKey) - 1 + 2 + 4 + 2 + (KeyChars - 1) + 2 + (VersionChars - 1)];
};

// fileVersionKey must be "\StringFileInfo\<lang><cp>\FileVersion" for the same language and code page.
template <size_t K, size_t V>
constexpr VersionResource<K, V> MakeVersionResource(unsigned language, unsigned codePage, const char (&fileVersionKey)[K],
                                                    const char (&fileVersion)[V]) {
  VersionResource<K, V> r{};
  size_t at = 0;
  auto put16 = [&](size_t v) {
    r.bytes[at++] = static_cast<unsigned char>(v & 0xFF);
    r.bytes[at++] = static_cast<unsigned char>((v >> 8) & 0xFF);
  };
  auto text = [&](const char* s, size_t n) {
    put16(n);
    for (size_t i = 0; i < n; ++i) r.bytes[at++] = static_cast<unsigned char>(s[i]);
  };
  text(kTranslationKey, sizeof(kTranslationKey) - 1);
  put16(4);
  put16(language);
  put16(codePage);
  text(fileVersionKey, K - 1);
  text(fileVersion, V - 1);
  return r;
}

}  // namespace lankor
