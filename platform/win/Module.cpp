/*
 * Serves run-time function lookup for one library: LoadLibrary hands out a fixed marker handle for
 * it, and GetProcAddress turns that handle and an exact, case-sensitive name into the address of a
 * function linked into the program.
 */
#include "platform/win/Module.h"
#include <cstring>
#include "platform/core/CString.h"
#include "platform/win/WinUser.h"

namespace {
// A marker that is compared here, not dereferenced.
HMODULE const kUser32 = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x7E000000));
}

HMODULE LoadLibrary(LPCWSTR name) {
  if (!name) return nullptr;
  const std::wstring n = ToLowerWide(std::wstring_view(name));
  return n == L"user32.dll" || n == L"user32" ? kUser32 : nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (module != kUser32 || !name) return nullptr;
  if (std::strcmp(name, "SetLayeredWindowAttributes") == 0)
    return reinterpret_cast<FARPROC>(&SetLayeredWindowAttributes);
  if (std::strcmp(name, "UpdateLayeredWindow") == 0) return reinterpret_cast<FARPROC>(&UpdateLayeredWindow);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) { return module == kUser32 ? TRUE : FALSE; }
