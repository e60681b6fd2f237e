// Images for the tools: files (from the kalyra testing library), the program's photo size, a skin pattern.
#pragma once
#include <memory>
#include <string>

#include "kalyra/testing/ImageFiles.h"
#include "platform/gdiplus/Gdiplus.h"

// A photo taller than 900 pixels brought to 900, as the program does on opening it; false when
// resampling failed.
bool FitPhotoHeight(std::unique_ptr<Gdiplus::Bitmap>& photo);
// A skin-coloured pattern with some texture, for benchmarks that need a photo.
Gdiplus::Bitmap* SkinPattern(int w, int h);
