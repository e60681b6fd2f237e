// Image files for the tools: encoders by type, loading as 32-bit ARGB, the program's photo size.
#pragma once
#include <memory>
#include <string>

#include "platform/gdiplus/Gdiplus.h"

// Writes the bitmap to a UTF-8 path in that type; false when it could not be written.
bool SaveImageFile(Gdiplus::Bitmap* bitmap, const std::string& path, const wchar_t* mime = L"image/png");
// A 32-bit ARGB copy of an image file; null when the file cannot be read or holds no pixels.
Gdiplus::Bitmap* LoadArgbBitmap(const std::string& path);
// A photo taller than 900 pixels brought to 900, as the program does on opening it; false when
// resampling failed.
bool FitPhotoHeight(std::unique_ptr<Gdiplus::Bitmap>& photo);
// A skin-coloured pattern with some texture, for benchmarks that need a photo.
Gdiplus::Bitmap* SkinPattern(int w, int h);
