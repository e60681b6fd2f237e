// The program's text boundaries: UTF-16 program strings against the system code page (GBK) of
// sockets, XML and files, and UTF-8 of the database and download requests; the program folder.
#pragma once
#include <string>

#include "platform/core/CString.h"

// The folder of the running program, without a trailing backslash.
CString GetAppDirectory();

// Zero-terminated system-code-page copies owned by the caller (release with ReleaseAnsi).
char* WideToAnsiAlloc(const wchar_t* text);
char* CStringToAnsiAlloc(CString text);
inline void ReleaseAnsi(char* bytes) { delete[] bytes; }

void Utf8ToCString(const char* utf8, CString& result);
std::string CStringToUtf8(CString text);

// Doubles single quotes; with likePattern set it then brackets [, % and _ for LIKE patterns.
int EscapeSqlLiteral(CString& text, bool likePattern);
