// The graphics layer in one include: namespace Gdiplus with bitmaps, codecs and drawing.
#pragma once
#include "platform/gdiplus/GdiplusTypes.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/Matrix.h"
#include "platform/gdiplus/Brush.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/Flat.h"
