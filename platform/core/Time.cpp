/*
 * Fills the platform's time structure and tick count from the POSIX and C++ clocks. Local time
 * follows the system clock, while ticks come from the steady clock, which setting the time does
 * not move.
 */
#include "platform/core/Time.h"

#include <sys/time.h>

#include <chrono>
#include <ctime>
#include <thread>

void GetLocalTime(SYSTEMTIME* t) {
  if (!t) return;
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  const time_t secs = tv.tv_sec;
  localtime_r(&secs, &tm);
  // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  t->wYear = static_cast<WORD>(tm.tm_year + 1900);
  t->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  t->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  t->wDay = static_cast<WORD>(tm.tm_mday);
  t->wHour = static_cast<WORD>(tm.tm_hour);
  t->wMinute = static_cast<WORD>(tm.tm_min);
  t->wSecond = static_cast<WORD>(tm.tm_sec);
  t->wMilliseconds = static_cast<WORD>(tv.tv_usec / 1000);
}

DWORD GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
