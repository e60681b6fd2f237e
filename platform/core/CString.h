// CString: the class library's wide string, on std::wstring. Format follows the platform's
// wide printf: %s and %c take wide text, %S/%hs/%hc narrow text, %ls/%lc wide; %I64d and %lld
// 64-bit. Arguments are type-checked: a CString or std::wstring may be passed for %s.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>
#include "platform/core/WinTypes.h"

// Declared ahead because FormatArg::From names it in a type test, for which an incomplete type is
// enough. The class is complete by the time Format uses From on a CString.
class CString;

namespace platform {
// One Format argument, captured with its type.
struct FormatArg {
  // Tells which field below holds the argument. Integers fill both i and u, so signed and unsigned
  // conversions can each read their own.
  enum Kind { Int, UInt, Double, WideText, NarrowText, Pointer } kind;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
  // The text pointers are borrowed, not copied: the argument must live until FormatWide returns.
  // Temporaries in a Format call do, as they last to the end of the full expression.
  const wchar_t* ws = nullptr;
  const char* ns = nullptr;
  const void* p = nullptr;

  template <class T>
  static FormatArg From(const T& v) {
    FormatArg a{Int};
    // The order of the tests matters. Strings come first, then what converts to a text pointer,
    // arrays and literals included; the general pointer test is near the end, or text would be
    // captured as an address.
    if constexpr (std::is_same_v<T, CString> || std::is_same_v<T, std::wstring>) {
      a.kind = WideText; a.ws = v.c_str();
    } else if constexpr (std::is_same_v<T, std::string>) {
      a.kind = NarrowText; a.ns = v.c_str();
    } else if constexpr (std::is_convertible_v<T, const wchar_t*>) {
      a.kind = WideText; a.ws = v;
    } else if constexpr (std::is_convertible_v<T, const char*>) {
      a.kind = NarrowText; a.ns = v;
    } else if constexpr (std::is_floating_point_v<T>) {
      a.kind = Double; a.d = static_cast<double>(v);
    } else if constexpr (std::is_enum_v<T>) {
      a.kind = Int; a.i = static_cast<std::int64_t>(v); a.u = static_cast<std::uint64_t>(v);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
      // Goes through the signed 64-bit type, so -1 sets all 64 bits of u and FormatWide can cut it
      // to the size the format asks for.
      a.kind = Int; a.i = v; a.u = static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
      a.kind = UInt; a.u = v; a.i = static_cast<std::int64_t>(v);
    } else if constexpr (std::is_pointer_v<T>) {
      a.kind = Pointer; a.p = v;
    } else {
      // The condition depends on T, so it fires when this branch is instantiated for an
      // unsupported type and not for the template as such.
      static_assert(sizeof(T) == 0, "unsupported Format argument");
    }
    return a;
  }
};
// Formats with the platform's wide-printf meaning of the conversions.
std::wstring FormatWide(const wchar_t* fmt, const std::vector<FormatArg>& args);
}  // namespace platform

// Holds nothing but a std::wstring. Null pointers are accepted as empty text by the wide-text
// constructors, assignment, joining and comparison.
class CString {
 public:
  CString() = default;
  CString(const wchar_t* s) : s_(s ? s : L"") {}
  // Copies exactly n characters without looking for a terminator, so s must have that many; n of 0
  // or less gives an empty string.
  CString(const wchar_t* s, int n) : s_(s ? std::wstring(s, n > 0 ? n : 0) : std::wstring()) {}
  CString(std::wstring s) : s_(std::move(s)) {}
  CString(std::wstring_view s) : s_(s) {}
  CString(wchar_t c, int n = 1) : s_(n > 0 ? n : 0, c) {}
  // Narrow text is taken as the system code page (GBK), as the platform's CString does.
  explicit CString(const char* s);

  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  const wchar_t* GetString() const { return s_.c_str(); }
  const wchar_t* c_str() const { return s_.c_str(); }
  // Lets a CString be passed where a wide text pointer is expected. The pointer leads into s_ and
  // is good until the string changes or dies.
  operator const wchar_t*() const { return s_.c_str(); }
  const std::wstring& str() const { return s_; }
  std::wstring& str() { return s_; }
  // Checked access: an index equal to the length throws std::out_of_range, and so does a negative
  // one, which becomes a huge number in the cast.
  wchar_t GetAt(int i) const { return s_.at(static_cast<size_t>(i)); }
  void SetAt(int i, wchar_t c) { s_.at(static_cast<size_t>(i)) = c; }
  wchar_t operator[](int i) const { return GetAt(i); }

  // Buffer access in the class library's manner: write up to n characters, then release.
  wchar_t* GetBuffer(int n = 0);
  wchar_t* GetBufferSetLength(int n);
  // The default of -1 measures the text up to its first zero; pass the length when the text may
  // contain zeros.
  void ReleaseBuffer(int n = -1);

  // The result is complete before s_ is replaced, so the string may be its own argument, as in
  // s.Format(L"%s!", s). AppendFormat allows the same.
  template <class... Args>
  void Format(const wchar_t* fmt, const Args&... args) {
    s_ = platform::FormatWide(fmt, {platform::FormatArg::From(args)...});
  }
  template <class... Args>
  void AppendFormat(const wchar_t* fmt, const Args&... args) {
    s_ += platform::FormatWide(fmt, {platform::FormatArg::From(args)...});
  }

  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const wchar_t* set) const;
  CString SpanExcluding(const wchar_t* set) const;
  int Find(wchar_t c, int start = 0) const;
  int Find(const wchar_t* sub, int start = 0) const;
  int ReverseFind(wchar_t c) const;
  int FindOneOf(const wchar_t* set) const;
  int Replace(wchar_t from, wchar_t to);
  int Replace(const wchar_t* from, const wchar_t* to);
  int Remove(wchar_t c);
  int Insert(int index, wchar_t c);
  int Insert(int index, const wchar_t* s);
  int Delete(int index, int count = 1);
  CString& MakeLower();
  CString& MakeUpper();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(wchar_t c);
  CString& Trim(const wchar_t* set);
  CString& TrimLeft();
  CString& TrimLeft(wchar_t c);
  CString& TrimLeft(const wchar_t* set);
  CString& TrimRight();
  CString& TrimRight(wchar_t c);
  CString& TrimRight(const wchar_t* set);
  // start is both input and output; begin with 0 and pass the same variable again.
  CString Tokenize(const wchar_t* delims, int& start) const;
  int Compare(const wchar_t* s) const;
  int CompareNoCase(const wchar_t* s) const;

  CString& operator=(const wchar_t* s) { s_ = s ? s : L""; return *this; }
  CString& operator=(wchar_t c) { s_.assign(1, c); return *this; }
  CString& operator+=(const CString& o) { s_ += o.s_; return *this; }
  CString& operator+=(const wchar_t* s) { if (s) s_ += s; return *this; }
  CString& operator+=(wchar_t c) { s_ += c; return *this; }
  friend CString operator+(const CString& a, const CString& b) { return CString(a.s_ + b.s_); }
  friend CString operator+(const CString& a, const wchar_t* b) { return CString(a.s_ + (b ? b : L"")); }
  friend CString operator+(const wchar_t* a, const CString& b) { return CString((a ? a : L"") + b.s_); }
  friend CString operator+(const CString& a, wchar_t c) { return CString(a.s_ + c); }
  friend CString operator+(wchar_t c, const CString& b) { return CString(std::wstring(1, c) + b.s_); }
  friend bool operator==(const CString& a, const CString& b) { return a.s_ == b.s_; }
  // A null pointer equals an empty string, and the forms below that take a pointer keep this rule
  // by calling this one.
  friend bool operator==(const CString& a, const wchar_t* b) { return a.s_ == (b ? b : L""); }
  friend bool operator==(const wchar_t* a, const CString& b) { return b == a; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
  friend bool operator!=(const wchar_t* a, const CString& b) { return !(b == a); }
  // Orders by character code, which is the order Compare uses, so sorted containers and Compare
  // agree.
  friend bool operator<(const CString& a, const CString& b) { return a.s_ < b.s_; }

 private:
  std::wstring s_;
};

template <>
struct std::hash<CString> {
  // Hashes the text with its case, in step with operator==. Names that CompareNoCase calls equal
  // can land on different keys, so lower them first if they must meet.
  size_t operator()(const CString& s) const noexcept { return std::hash<std::wstring>()(s.str()); }
};

// Lower-casing as the platform does for case-insensitive names (ASCII and the Latin ranges).
wchar_t ToLowerWide(wchar_t c);
std::wstring ToLowerWide(std::wstring_view s);
