/*
 * Converts text between wide strings and the UTF-8 and GBK byte encodings, behind two calls shaped
 * like the platform's. Those calls check their arguments, have ToWide or FromWide convert the
 * whole input into a string, and then report its length or copy it out. UTF-8 is coded by hand and
 * shares no state, while GBK goes through two long-lived iconv descriptors, one per direction,
 * each used under its own lock. Bad input does not stop a conversion: a substitute is put in its
 * place and the work goes on.
 */
#include "platform/core/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// UTF-8 decoding by hand: it must not depend on the process locale and must reject overlongs.
std::wstring DecodeUtf8(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned c = p[i];
    if (c < 0x80) { out += static_cast<wchar_t>(c); ++i; continue; }
    int len = 0;
    unsigned cp = 0, min = 0;
    // The lead byte gives the length and the top bits; min is the smallest code point that needs
    // that length. E2 82 AC starts with cp 0x2, grows to 0x82 and ends as 0x20AC.
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
    else { out += kReplacement; ++i; continue; }
    // A sequence cut off by the end of input costs one replacement per byte, since only the lead
    // byte is skipped here. The check also keeps the loop below inside the buffer.
    if (i + len > n) { out += kReplacement; ++i; continue; }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned cc = p[i + k];
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // cp < min catches overlongs: C0 80 decodes to 0, below 0x80. Moving on by one byte lets
    // decoding pick up again at a valid character right behind the bad lead; here 80 is then
    // rejected too, giving two replacements.
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += kReplacement;
      ++i;
      continue;
    }
    out += static_cast<wchar_t>(cp);
    i += len;
  }
  return out;
}

std::string EncodeUtf8(std::wstring_view s) {
  std::string out;
  out.reserve(s.size());
  for (wchar_t wc : s) {
    // The unsigned cast turns a negative wchar_t into a huge value, so the range check below
    // replaces it as well.
    auto cp = static_cast<std::uint32_t>(wc);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      // 0x20AC splits into 0x2, 0x02 and 0x2C, giving E2 82 AC.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// iconv descriptors are not thread-safe: one converter per direction behind a lock.
struct Converter {
  std::mutex lock;
  // iconv_open also returns -1 on failure, so users must compare cd with -1 before passing it to
  // iconv.
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  Converter(const char* to, const char* from) { cd = iconv_open(to, from); }
};

Converter& GbkDecoder() {
  static Converter c("WCHAR_T", "GBK");
  return c;
}
Converter& GbkEncoder() {
  static Converter c("GBK", "WCHAR_T");
  return c;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view s) { return DecodeUtf8(s); }
std::string WideToUtf8(std::wstring_view s) { return EncodeUtf8(s); }

std::wstring GbkToWide(std::string_view s) {
  std::wstring out;
  Converter& c = GbkDecoder();
  std::lock_guard<std::mutex> guard(c.lock);
  // Without a converter ASCII still passes; other bytes are replaced singly, so a two-byte
  // character yields two replacements.
  if (c.cd == reinterpret_cast<iconv_t>(-1)) {
    for (unsigned char ch : s) out += ch < 0x80 ? static_cast<wchar_t>(ch) : kReplacement;
    return out;
  }
  // The descriptor is reused between calls, so state left by an earlier string is cleared first.
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  std::vector<char> in(s.begin(), s.end());
  char* inPtr = in.data();
  size_t inLeft = in.size();
  // GBK gives at most one wide character per byte; should the buffer still fill up, E2BIG leads to
  // another round with the buffer emptied.
  std::vector<wchar_t> buf(s.size() + 4);
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buf.data());
    size_t outLeft = buf.size() * sizeof(wchar_t);
    const size_t r = iconv(c.cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Output made before an error is appended first, which keeps the replacement character in its
    // right place.
    out.append(buf.data(), (buf.size() * sizeof(wchar_t) - outLeft) / sizeof(wchar_t));
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      // Invalid or truncated sequence: one replacement character, skip one byte.
      out += kReplacement;
      ++inPtr;
      --inLeft;
      iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::string WideToGbk(std::wstring_view s) {
  std::string out;
  Converter& c = GbkEncoder();
  std::lock_guard<std::mutex> guard(c.lock);
  if (c.cd == reinterpret_cast<iconv_t>(-1)) {
    for (wchar_t ch : s) out += ch < 0x80 ? static_cast<char>(ch) : '?';
    return out;
  }
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  std::vector<wchar_t> in(s.begin(), s.end());
  char* inPtr = reinterpret_cast<char*>(in.data());
  size_t inLeft = in.size() * sizeof(wchar_t);
  std::vector<char> buf(s.size() * 2 + 8);
  while (inLeft > 0) {
    char* outPtr = buf.data();
    size_t outLeft = buf.size();
    const size_t r = iconv(c.cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buf.data(), buf.size() - outLeft);
    if (r == static_cast<size_t>(-1)) {
      if (errno == E2BIG) continue;
      out += '?';
      // iconv leaves inPtr at the character it could not convert, so one whole wchar_t is stepped
      // over, not one byte.
      inPtr += sizeof(wchar_t);
      inLeft -= sizeof(wchar_t);
      iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

std::wstring ToWide(UINT codePage, std::string_view s) {
  // CP_ACP and CP_GBK both take the GBK branch, and so would an unknown page; the calls below
  // filter those out with KnownCodePage first.
  return codePage == CP_UTF8 ? Utf8ToWide(s) : GbkToWide(s);
}

std::string FromWide(UINT codePage, std::wstring_view s) {
  return codePage == CP_UTF8 ? WideToUtf8(s) : WideToGbk(s);
}

}  // namespace platform

namespace {
bool KnownCodePage(UINT cp) { return cp == CP_ACP || cp == CP_GBK || cp == CP_UTF8; }
}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD, const char* src, int srcLen, wchar_t* dst, int dstSize) {
  if (!src || !KnownCodePage(codePage) || dstSize < 0 || srcLen == 0 || srcLen < -1) return 0;
  // With -1 the terminator is part of the input, so "abc" converts 4 characters and returns 4.
  // With an explicit length no zero is added to dst.
  const size_t n = srcLen == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
  std::wstring w = platform::ToWide(codePage, std::string_view(src, n));
  if (dstSize == 0) return static_cast<int>(w.size());
  // A short buffer is left untouched; nothing is copied in part.
  if (!dst || static_cast<int>(w.size()) > dstSize) return 0;
  std::copy(w.begin(), w.end(), dst);
  return static_cast<int>(w.size());
}

int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* src, int srcLen, char* dst, int dstSize,
                        const char*, BOOL* usedDefault) {
  if (!src || !KnownCodePage(codePage) || dstSize < 0 || srcLen == 0 || srcLen < -1) return 0;
  const size_t n = srcLen == -1 ? std::wcslen(src) + 1 : static_cast<size_t>(srcLen);
  std::string s = platform::FromWide(codePage, std::wstring_view(src, n));
  if (usedDefault) *usedDefault = FALSE;
  if (dstSize == 0) return static_cast<int>(s.size());
  if (!dst || static_cast<int>(s.size()) > dstSize) return 0;
  std::copy(s.begin(), s.end(), dst);
  return static_cast<int>(s.size());
}
