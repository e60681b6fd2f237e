// Tone and colour filters: curve tables, level stretching, self-blends, a 3 x 3 blur, a
// saturation boost, kernel sums for photo effects, the colour shift that re-colours a template
// while keeping its shading, and a colour offset.
// Pixel buffers are 32-bit blue, green, red, alpha with a stride of width * 4; two-buffer
// operations take (destination, source).
#pragma once
#include "platform/core/WinTypes.h"

namespace Gdiplus { class Bitmap; }

// The same operations on bitmaps, locked whole as 32-bit ARGB; two-bitmap forms take
// (destination, source) and the source's size.
void StretchLevels(Gdiplus::Bitmap* bitmap, int low, int high);
void AutoLevels(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void MultiplyBlendSelf(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void ScreenBlendSelf(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void BrightenBitmap(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void IncreaseSaturation(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void Blur3x3(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void ShiftColorToTarget(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* templ, int red, int green,
                        int blue);
void AddColorOffset(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source, int redOffset,
                    int greenOffset, int blueOffset);

// The broken line through (0, 0), (x1, y1), (x2, y2), (255, 255), rounded; returns 256.
int BuildCurveTable(int* table, float x1, float y1, float x2, float y2);
int BuildCurveTable3(int* table, float x1, float y1, float x2, float y2, float x3, float y3);

// Colour bytes through the table 0 below low, 255 above high, linear between; alpha kept.
void StretchLevels(BYTE* pixels, int pixelCount, int low, int high);
// Levels where count pixels are clipped at each end of a histogram; returns high - low.
int HistogramClipPoints(const int* histogram, int& low, int& high, int count);
// Per colour channel: 1.5 % clipped at each end and stretched when at least 100 levels remain.
void AutoLevels(BYTE* destination, const BYTE* source, int width, int height);

void MultiplyBlendSelf(BYTE* destination, const BYTE* source, int pixelCount);
void ScreenBlendSelf(BYTE* destination, const BYTE* source, int pixelCount);
void BrightenBitmap(BYTE* destination, const BYTE* source, int pixelCount);
void IncreaseSaturation(BYTE* destination, const BYTE* source, int pixelCount);
// Kernel 1 2 1 / 2 4 2 / 1 2 1 over the colour bytes of the inner pixels; border pixels and
// every alpha byte of the destination are left as they were.
void Blur3x3(BYTE* destination, const BYTE* source, int width, int height);

// Re-colours a template towards (red, green, blue): each pixel keeps its offset from the mean
// colour of the template's middle column. Pixels of alpha 5 or less are left alone.
void ShiftColorToTarget(BYTE* destination, const BYTE* templ, int width, int height, int red,
                        int green, int blue);
void AddColorOffset(BYTE* destination, const BYTE* source, int pixelCount, int redOffset,
                    int greenOffset, int blueOffset);


