// Code-page conversions. The "system code page" (CP_ACP) is GBK (CP936), converted through iconv.
#pragma once
#include <string>
#include <string_view>
#include "platform/core/WinTypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_GBK = 936;
constexpr UINT CP_UTF8 = 65001;

// The platform's calls: with srcLen -1 the terminating zero is converted and counted; with
// dstSize 0 the needed size is returned. 0 means failure (unknown code page or buffer too small).
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, wchar_t* dst, int dstSize);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* src, int srcLen, char* dst, int dstSize,
                        const char* defaultChar = nullptr, BOOL* usedDefault = nullptr);

namespace platform {
// Whole-string forms. Invalid input bytes become U+FFFD; characters that GBK lacks become '?'.
std::wstring Utf8ToWide(std::string_view s);
std::string WideToUtf8(std::wstring_view s);
std::wstring GbkToWide(std::string_view s);
std::string WideToGbk(std::wstring_view s);
std::wstring ToWide(UINT codePage, std::string_view s);
std::string FromWide(UINT codePage, std::wstring_view s);
}  // namespace platform
