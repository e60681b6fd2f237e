// Clock and sleeping.
#pragma once
#include "platform/core/WinTypes.h"

struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* t);
// Milliseconds since an arbitrary start, wrapping at 2^32 like the platform's.
DWORD GetTickCount();
void Sleep(DWORD ms);
