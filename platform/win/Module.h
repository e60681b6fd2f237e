// Run-time lookup of system functions by library and name, as the program does for the layered
// window functions, and the common-controls start-up call.
#pragma once
#include "platform/win/WinDefs.h"

using FARPROC = void (*)();

// Only the system library of the window functions ("User32.DLL", any letter case) is known.
HMODULE LoadLibrary(LPCWSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
inline BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }
