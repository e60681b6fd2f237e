// Image files for tests and tools: writing by type and loading as 32-bit ARGB.
#pragma once
#include <string>

#include "platform/gdiplus/Gdiplus.h"

// Writes the bitmap to a UTF-8 path in that type; false when it could not be written.
bool SaveImageFile(Gdiplus::Bitmap* bitmap, const std::string& path, const wchar_t* mime = L"image/png");
// A 32-bit ARGB copy of an image file; null when the file cannot be read or holds no pixels.
Gdiplus::Bitmap* LoadArgbBitmap(const std::string& path);
