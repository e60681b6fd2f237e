#pragma once
// The 1.x error status that code reads back after a call. OpenCV 4.6's cvError throws and its
// cvGetErrStatus is always 0, so the code that reports through the status uses this one.
#include <string>

namespace cv1 {

enum Status {
  StsOk = 0,
  StsBackTrace = -1,
  StsError = -2,
  StsNoMem = -4,
  StsBadArg = -5,
  StsNullPtr = -27,
  StsBadAlign = -49,
  StsBadSize = -201,
  StsUnmatchedSizes = -209,
  StsUnsupportedFormat = -210,
  StsOutOfRange = -211,
};

struct ErrorRecord {
  int status = StsOk;
  std::string function;
  std::string message;
  std::string file;
  int line = 0;
};

// Records the failure as the calling thread's status; never throws, never prints.
void Error(int status, const char* function, const char* message, const char* file, int line);
int GetErrStatus();
void SetErrStatus(int status);
// The last failure recorded on this thread (function, message, file and line as given).
const ErrorRecord& LastError();

}  // namespace cv1

#define CV1_ERROR(status, function, message) ::cv1::Error((status), (function), (message), __FILE__, __LINE__)
