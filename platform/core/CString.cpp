/*
 * Implements wide printf-style formatting over typed arguments, and the editing, searching and
 * case methods of CString. FormatWide walks the format once, rebuilds each conversion it knows and
 * hands numbers to swprintf in a 64-bit form, while text and characters go through AppendText. The
 * CString methods work on the one std::wstring inside the object; positions are ints, and a failed
 * search gives -1. CompareNoCase and MakeLower both rest on ToLowerWide, so they agree on what
 * counts as the same letter.
 */
#include "platform/core/CString.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "platform/core/CodePage.h"

namespace platform {
namespace {

// Formats one numeric argument through the C library with a conversion we rebuilt ourselves.
template <class T>
void AppendWithSpec(std::wstring& out, const std::wstring& conversion, T value) {
  // swprintf answers a negative number when the result does not fit and does not tell the size
  // needed, hence the retry with larger buffers below.
  wchar_t buf[512];
  int n = std::swprintf(buf, 512, conversion.c_str(), value);
  if (n >= 0) {
    out.append(buf, std::min(n, 511));
    return;
  }
  // Very wide fields: grow until it fits.
  std::vector<wchar_t> big(4096);
  while (true) {
    n = std::swprintf(big.data(), big.size(), conversion.c_str(), value);
    if (n >= 0) { out.append(big.data(), n); return; }
    // Sizes go 4096, 16384 and so on by four. The last one tried is 2^26 characters; after that
    // nothing is appended, which also ends the loop when the failure has another cause.
    if (big.size() > (1u << 24)) return;
    big.resize(big.size() * 4);
  }
}

// Precision cuts the text first, then width pads what is left: width 5 and precision 2 turn "abc"
// into three spaces and "ab". A negative precision means no cut.
void AppendText(std::wstring& out, std::wstring_view text, bool leftAlign, int width, int precision) {
  if (precision >= 0 && static_cast<size_t>(precision) < text.size()) text = text.substr(0, precision);
  const int pad = width > static_cast<int>(text.size()) ? width - static_cast<int>(text.size()) : 0;
  if (!leftAlign) out.append(pad, L' ');
  out.append(text);
  if (leftAlign) out.append(pad, L' ');
}

}  // namespace

// Arguments are used up strictly in order, a star taking one before the value it belongs to. Too
// few arguments do no harm to the walk: a number becomes 0, a text empty, a pointer null. A null
// format gives an empty string.
std::wstring FormatWide(const wchar_t* fmt, const std::vector<FormatArg>& args) {
  std::wstring out;
  if (!fmt) return out;
  size_t next = 0;
  auto take = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };

  for (const wchar_t* p = fmt; *p;) {
    if (*p != L'%') { out += *p++; continue; }
    // Kept so that an unfinished or unknown conversion can be copied to the output as it was
    // written.
    const wchar_t* start = p++;
    if (*p == L'%') { out += L'%'; ++p; continue; }
    std::wstring flags;
    while (*p && std::wcschr(L"-+ #0", *p)) flags += *p++;
    int width = -1, precision = -1;
    if (*p == L'*') {
      const FormatArg* a = take();
      width = a ? static_cast<int>(a->i) : 0;
      // A negative star width means left alignment, as in printf: -8 becomes the flag - and the
      // width 8.
      if (width < 0) { flags += L'-'; width = -width; }
      ++p;
    } else if (std::iswdigit(*p)) {
      width = 0;
      while (std::iswdigit(*p)) width = width * 10 + (*p++ - L'0');
    }
    if (*p == L'.') {
      ++p;
      // A point without digits means precision 0. A negative star value stays negative, which
      // later counts as no precision given.
      precision = 0;
      if (*p == L'*') {
        const FormatArg* a = take();
        precision = a ? static_cast<int>(a->i) : 0;
        ++p;
      } else {
        while (std::iswdigit(*p)) precision = precision * 10 + (*p++ - L'0');
      }
    }
    // Size prefixes: h, l, ll, I64, I32, I, z, j, t, L.
    enum { None, Short, Long, LongLong } size = None;
    bool narrowPrefix = false, widePrefix = false;
    // Prefixes are read one at a time, so "ll" takes two passes: Long first, then LongLong. I64
    // and I32 are tested before the bare I, which would otherwise swallow their first letter and
    // leave the digits as the conversion.
    while (*p) {
      if (*p == L'h') { narrowPrefix = true; size = Short; ++p; }
      else if (*p == L'l') { widePrefix = true; size = (size == Long) ? LongLong : Long; ++p; }
      else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') { size = LongLong; p += 3; }
      else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') { size = None; p += 3; }
      else if (*p == L'I' || *p == L'z' || *p == L'j' || *p == L't') { size = LongLong; ++p; }
      else if (*p == L'L') { ++p; }
      else break;
    }
    const wchar_t conv = *p;
    // The format ended inside a conversion: for "50%" the lone percent sign is copied and the walk
    // stops.
    if (!conv) { out.append(start); break; }
    ++p;
    const bool left = flags.find(L'-') != std::wstring::npos;
    // The size prefix is left out on purpose here, because the number cases add the one that fits
    // the widened value.
    std::wstring conversion = L"%" + flags;
    if (width >= 0) conversion += std::to_wstring(width);
    if (precision >= 0) conversion += L"." + std::to_wstring(precision);

    const FormatArg* a = nullptr;
    switch (conv) {
      case L'd': case L'i': {
        a = take();
        std::int64_t v = a ? (a->kind == FormatArg::Double ? static_cast<std::int64_t>(a->d) : a->i) : 0;
        // Without a 64-bit prefix the platform reads an int.
        if (size == Short) v = static_cast<short>(v);
        else if (size != LongLong) v = static_cast<int>(v);
        // After being cut to its size the value is widened again, so one conversion serves them
        // all. 4294967295 prints as -1 with %d or %ld, where long counts as 32 bits, and in full
        // with %lld.
        AppendWithSpec(out, conversion + L"lld", static_cast<long long>(v));
        break;
      }
      case L'u': case L'x': case L'X': case L'o': {
        a = take();
        std::uint64_t v = a ? (a->kind == FormatArg::Double ? static_cast<std::uint64_t>(a->d) : a->u) : 0;
        // A negative int arrives sign-extended to 64 bits, so the cut matters: -1 prints as ffff
        // with %hx, ffffffff with %x and sixteen f's with %I64x.
        if (size == Short) v = static_cast<unsigned short>(v);
        else if (size != LongLong) v = static_cast<unsigned int>(v);
        AppendWithSpec(out, conversion + L"ll" + conv, static_cast<unsigned long long>(v));
        break;
      }
      case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A': {
        a = take();
        // An integer passed to a floating conversion is converted by value, so 3 with %f prints
        // 3.000000. Unsigned values are read from u, since large ones would turn negative in i.
        double v = a ? (a->kind == FormatArg::Double ? a->d
                        : a->kind == FormatArg::UInt ? static_cast<double>(a->u) : static_cast<double>(a->i))
                     : 0.0;
        AppendWithSpec(out, conversion + conv, v);
        break;
      }
      case L'c': case L'C': {
        a = take();
        wchar_t c = 0;
        if (a) {
          // %c is wide unless h is given, and %C is narrow unless l is given.
          const bool narrow = conv == L'C' ? !widePrefix : narrowPrefix;
          if (narrow) {
            char ch = static_cast<char>(a->i);
            std::wstring w = GbkToWide(std::string_view(&ch, 1));
            c = w.empty() ? L'?' : w[0];
          } else {
            c = static_cast<wchar_t>(a->u);
          }
        }
        // One character is appended whatever its value, so a zero, or a missing argument, puts a
        // null character into the result.
        AppendText(out, std::wstring_view(&c, 1), left, width, -1);
        break;
      }
      case L's': case L'S': {
        a = take();
        // The platform's wide printf: %s is wide text, %S narrow; h/l prefixes force the choice.
        // The argument's own type wins when it disagrees, so a mistaken prefix never reads garbage.
        std::wstring text;
        // A missing argument gives empty text, while a null pointer or an argument that is not
        // text gives "(null)".
        if (!a) text = L"";
        else if (a->kind == FormatArg::WideText) text = a->ws ? a->ws : L"(null)";
        else if (a->kind == FormatArg::NarrowText) text = a->ns ? GbkToWide(a->ns) : L"(null)";
        else text = L"(null)";
        // Narrow text has been converted by now, so width and precision count wide characters, not
        // GBK bytes.
        AppendText(out, text, left, width, precision);
        break;
      }
      case L'p': {
        a = take();
        AppendWithSpec(out, conversion + L"p", a ? const_cast<void*>(a->p) : nullptr);
        break;
      }
      default:
        // Copies the whole sequence, conversion letter included, and takes no argument for it.
        out.append(start, p);
        break;
    }
  }
  return out;
}

}  // namespace platform

CString::CString(const char* s) : s_(s ? platform::GbkToWide(s) : std::wstring()) {}

// Grows the string to n but does not shrink it. The added characters are zeros, so ReleaseBuffer()
// can find where the written text ends. The pointer lasts until the string is next changed.
wchar_t* CString::GetBuffer(int n) {
  if (n > GetLength()) s_.resize(static_cast<size_t>(n));
  return s_.data();
}

// Sets the length to exactly n, cutting longer text; a negative n counts as 0.
wchar_t* CString::GetBufferSetLength(int n) {
  s_.resize(static_cast<size_t>(std::max(0, n)));
  return s_.data();
}

// Needed after GetBuffer(100) and a short write, as the length would otherwise stay 100. A
// negative n measures up to the first zero; other values cut to n but never lengthen the string.
void CString::ReleaseBuffer(int n) {
  if (n < 0) {
    size_t len = std::wcslen(s_.c_str());
    s_.resize(len);
  } else {
    s_.resize(std::min(static_cast<size_t>(n), s_.size()));
  }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// A negative first becomes 0 without shortening count. Comparing count with len - first avoids the
// overflow that first + count could cause: Mid(4, 10) of "abcdef" gives "ef".
CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  const int len = GetLength();
  if (first >= len) return CString();
  if (count > len - first) count = len - first;
  return CString(s_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  if (count < 0) count = 0;
  const int len = GetLength();
  if (count >= len) return *this;
  return CString(s_.substr(static_cast<size_t>(len - count)));
}

// The leading run made of characters from the set. A null or empty set gives an empty result here,
// but the whole string in SpanExcluding.
CString CString::SpanIncluding(const wchar_t* set) const {
  const size_t n = s_.find_first_not_of(set ? set : L"");
  return CString(n == std::wstring::npos ? s_ : s_.substr(0, n));
}

CString CString::SpanExcluding(const wchar_t* set) const {
  const size_t n = s_.find_first_of(set ? set : L"");
  return CString(n == std::wstring::npos ? s_ : s_.substr(0, n));
}

int CString::Find(wchar_t c, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  const size_t n = s_.find(c, static_cast<size_t>(start));
  return n == std::wstring::npos ? -1 : static_cast<int>(n);
}

// Unlike the search for a character, a start equal to the length is accepted, so an empty text is
// found at the very end.
int CString::Find(const wchar_t* sub, int start) const {
  if (!sub || start < 0 || start > GetLength()) return -1;
  const size_t n = s_.find(sub, static_cast<size_t>(start));
  return n == std::wstring::npos ? -1 : static_cast<int>(n);
}

int CString::ReverseFind(wchar_t c) const {
  const size_t n = s_.rfind(c);
  return n == std::wstring::npos ? -1 : static_cast<int>(n);
}

int CString::FindOneOf(const wchar_t* set) const {
  const size_t n = s_.find_first_of(set ? set : L"");
  return n == std::wstring::npos ? -1 : static_cast<int>(n);
}

int CString::Replace(wchar_t from, wchar_t to) {
  int count = 0;
  for (auto& c : s_) {
    if (c == from) { c = to; ++count; }
  }
  return count;
}

int CString::Replace(const wchar_t* from, const wchar_t* to) {
  // An empty text would match at every position without moving pos forward, and the loop would not
  // end.
  if (!from || !*from) return 0;
  const std::wstring f(from), t(to ? to : L"");
  int count = 0;
  std::wstring out;
  size_t pos = 0;
  while (true) {
    const size_t n = s_.find(f, pos);
    if (n == std::wstring::npos) break;
    out.append(s_, pos, n - pos);
    out += t;
    // The search goes on behind the match in the old string, so inserted text is not searched
    // again: replacing "a" with "aa" in "aba" gives "aabaa" and the count 2.
    pos = n + f.size();
    ++count;
  }
  if (count) {
    out.append(s_, pos, std::wstring::npos);
    s_ = std::move(out);
  }
  return count;
}

int CString::Remove(wchar_t c) {
  const size_t before = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), c), s_.end());
  return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, wchar_t c) {
  index = std::clamp(index, 0, GetLength());
  s_.insert(s_.begin() + index, c);
  return GetLength();
}

int CString::Insert(int index, const wchar_t* s) {
  index = std::clamp(index, 0, GetLength());
  if (s) s_.insert(static_cast<size_t>(index), s);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  // erase throws when the index lies past the end, hence the test; it shortens a count that is too
  // large by itself.
  if (count > 0 && index < GetLength()) s_.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

CString& CString::MakeLower() {
  for (auto& c : s_) c = ToLowerWide(c);
  return *this;
}

// In these ranges a small letter lies 32 above its capital: ASCII, Latin-1, Cyrillic and the
// full-width letters. 0xF7 is the division sign in the midst of the Latin-1 letters and stays.
CString& CString::MakeUpper() {
  for (auto& c : s_) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c = static_cast<wchar_t>(c - 32);
    else if (c >= 0x430 && c <= 0x44F) c = static_cast<wchar_t>(c - 32);
    else if (c >= 0xFF41 && c <= 0xFF5A) c = static_cast<wchar_t>(c - 32);
  }
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

namespace {
// Just these six characters count as space; the no-break space and the ideographic space are not
// trimmed.
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f'; }
}  // namespace

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < s_.size() && IsSpace(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}
CString& CString::TrimRight() {
  size_t n = s_.size();
  while (n > 0 && IsSpace(s_[n - 1])) --n;
  s_.resize(n);
  return *this;
}
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::TrimLeft(wchar_t c) {
  const wchar_t set[2] = {c, 0};
  return TrimLeft(set);
}
CString& CString::TrimRight(wchar_t c) {
  const wchar_t set[2] = {c, 0};
  return TrimRight(set);
}
CString& CString::Trim(wchar_t c) { return TrimRight(c).TrimLeft(c); }
// When every character is in the set, the search finds nothing and the whole string goes. An empty
// or null set removes nothing.
CString& CString::TrimLeft(const wchar_t* set) {
  const size_t n = s_.find_first_not_of(set ? set : L"");
  s_.erase(0, n == std::wstring::npos ? s_.size() : n);
  return *this;
}
CString& CString::TrimRight(const wchar_t* set) {
  const size_t n = s_.find_last_not_of(set ? set : L"");
  s_.resize(n == std::wstring::npos ? 0 : n + 1);
  return *this;
}
CString& CString::Trim(const wchar_t* set) { return TrimRight(set).TrimLeft(set); }

// start is the cursor between calls. Delimiters in front of a token are skipped, so no empty token
// is returned: "a,,b" gives "a" with start 2, then "b" with start 4, then an empty string with
// start -1. The end of the loop is therefore start == -1 after the call, not the last token.
CString CString::Tokenize(const wchar_t* delims, int& start) const {
  if (start < 0 || start >= GetLength()) { start = -1; return CString(); }
  const std::wstring d(delims ? delims : L"");
  size_t b = s_.find_first_not_of(d, static_cast<size_t>(start));
  if (b == std::wstring::npos) { start = -1; return CString(); }
  size_t e = s_.find_first_of(d, b);
  if (e == std::wstring::npos) e = s_.size();
  start = static_cast<int>(e < s_.size() ? e + 1 : e);
  return CString(s_.substr(b, e - b));
}

int CString::Compare(const wchar_t* s) const {
  const int r = s_.compare(s ? s : L"");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Both sides are lowered in copies and compared by character code, not by the rules of a language;
// null counts as empty.
int CString::CompareNoCase(const wchar_t* s) const {
  const std::wstring a = ToLowerWide(s_), b = ToLowerWide(s ? s : L"");
  const int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

wchar_t ToLowerWide(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return static_cast<wchar_t>(c + 32);
  if (c < 0x80) return c;
  // Latin-1 and Latin Extended-A: enough for the names the program handles.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<wchar_t>(c + 32);
  if (c >= 0x100 && c <= 0x17F && (c % 2 == 0) && c != 0x130 && c != 0x138) return static_cast<wchar_t>(c + 1);
  // Capital Greek letters lie 32 below the small ones; 0x3A2 is an unassigned code among them.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<wchar_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<wchar_t>(c + 32);
  if (c >= 0xFF21 && c <= 0xFF3A) return static_cast<wchar_t>(c + 32);
  return c;
}

// Maps one character to one, so the length stays the same and a position found in the result also
// holds in the source.
std::wstring ToLowerWide(std::wstring_view s) {
  std::wstring out(s);
  for (auto& c : out) c = ToLowerWide(c);
  return out;
}
