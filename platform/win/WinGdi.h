// Device contexts and GDI objects: window and memory DCs, bitmaps, brushes, pens, fonts,
// regions, block transfers and text. Pixels are straight-alpha BGRA like every bitmap of the
// program; GDI writes store alpha 255.
#pragma once
#include "platform/win/WinDefs.h"

// Declares the GDI side of the platform: plain structs that describe bitmaps, and free functions
// that work on handles. Drawing goes through a device context: a caller gets an HDC, selects a
// bitmap, brush, pen or font into it, sets colours, origin and clip, then calls the fill,
// transfer, shape or text functions. All of that is state of the DC, so what a drawing call
// produces depends on the calls made before it. DCs made by CreateCompatibleDC end with DeleteDC,
// objects and regions with DeleteObject.
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// The sign of biHeight carries the row order, so code that needs the number of rows must take the
// absolute value: -20 means 20 rows with the top one first.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows top to bottom
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
// bmiColors has room for one entry only; a longer colour table needs a larger allocation behind
// the header.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// Device contexts.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Hands back the object selected before. Keep it and select it again before deleting your own
// object, so that nothing is deleted while a DC still uses it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
HWND WindowFromDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);
constexpr int HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, LOGPIXELSX = 88, LOGPIXELSY = 90;
constexpr UINT OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_FONT = 6, OBJ_BITMAP = 7;

// Objects.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// Passes the address of the pixels back through bits, so a caller can write them directly as well
// as draw on them. The memory belongs to the bitmap and goes with it.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
LONG SetBitmapBits(HBITMAP bmp, DWORD bytes, const void* bits);
LONG GetBitmapBits(HBITMAP bmp, LONG bytes, void* bits);
int GetObject(HGDIOBJ obj, int size, void* out);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH GetSysColorBrush(int index);
DWORD GetSysColor(int index);
HPEN CreatePen(int style, int width, COLORREF color);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
HFONT CreateFontIndirect(const LOGFONTW* lf);
HGDIOBJ GetStockObject(int index);
BOOL DeleteObject(HGDIOBJ obj);

// Regions.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
// dst must already be a region; its old shape is replaced by the result.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
BOOL PtInRegion(HRGN rgn, int x, int y);
int GetRgnBox(HRGN rgn, RECT* r);
int OffsetRgn(HRGN rgn, int dx, int dy);
int SelectClipRgn(HDC dc, HRGN rgn);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* r);
BOOL FillRgn(HDC dc, HRGN rgn, HBRUSH brush);

// State.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* out);

// Drawing.
int FillRect(HDC dc, const RECT* r, HBRUSH brush);
int FrameRect(HDC dc, const RECT* r, HBRUSH brush);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
int SetStretchBltMode(HDC dc, int mode);
constexpr int BLACKONWHITE = 1, COLORONCOLOR = 3, HALFTONE = 4;
BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                BLENDFUNCTION blend);
BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                    UINT transparentColor);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
// A COLORREF keeps its colour in the low 24 bits, so a value with the top byte set cannot be
// mistaken for a pixel.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
// Sets the current position, from which the next LineTo starts.
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ew, int eh);
BOOL DrawFocusRect(HDC dc, const RECT* r);
BOOL InvertRect(HDC dc, const RECT* r);

// Text.
int DrawText(HDC dc, LPCWSTR text, int count, RECT* r, UINT format);
BOOL TextOut(HDC dc, int x, int y, LPCWSTR text, int count);
BOOL GetTextExtentPoint32(HDC dc, LPCWSTR text, int count, SIZE* out);
BOOL GetTextMetrics(HDC dc, TEXTMETRICW* out);
