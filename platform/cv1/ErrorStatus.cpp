/*
 * Keeps one error record per thread, which each new report overwrites.
 */
#include "platform/cv1/ErrorStatus.h"

namespace cv1 {
namespace {
thread_local ErrorRecord g_last;
}

void Error(int status, const char* function, const char* message, const char* file, int line) {
  g_last.status = status;
  g_last.function = function ? function : "";
  g_last.message = message ? message : "";
  g_last.file = file ? file : "";
  g_last.line = line;
}

int GetErrStatus() { return g_last.status; }

// Replaces the status alone; the function, message, file and line of the last failure stay.
void SetErrStatus(int status) { g_last.status = status; }

const ErrorRecord& LastError() { return g_last; }

}  // namespace cv1
