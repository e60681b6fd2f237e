// The path layer: the program's backslash names on the Linux file system.
#pragma once
#include <string>
#include <string_view>
#include "platform/core/WinTypes.h"

namespace platform {
// Turns a program path (backslashes, doubled separators, any letter case) into a native UTF-8
// path. Each component that does not exist with its exact name is looked up without regard to
// letter case; components that match nothing are kept as written (so new files can be created).
// Relative paths stay relative to the working folder.
std::string NativePath(std::wstring_view path);
// The reverse for display and for building program paths: '/' becomes '\'.
std::wstring ProgramPath(std::string_view nativePath);
// A program path as the user reads it in a message or a label: the native path.
std::wstring ShownPath(std::wstring_view path);
// The folder of the running executable, with a trailing backslash ("AppFolderPath").
std::wstring ProgramFolder();
// Lets tests and tools pretend the program lives elsewhere (empty restores the real one).
void SetProgramFolderForTesting(std::wstring_view folder);
}  // namespace platform

// The executable's full path (module null) in program form; returns its length.
DWORD GetModuleFileName(void* module, wchar_t* buffer, DWORD size);
BOOL SetCurrentDirectory(const wchar_t* path);
DWORD GetCurrentDirectory(DWORD size, wchar_t* buffer);
