// Small bitmaps built from and read back as B, G, R, A pixels.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PackedPixels.h"
#include "platform/gdiplus/Gdiplus.h"

using Px = std::array<int, 4>;  // B, G, R, A

inline std::unique_ptr<Gdiplus::Bitmap> MakeBitmap(int w, int h, const Px& fill) {
  PackedPixels p;
  p.width = w;
  p.height = h;
  p.bytes.resize(p.Count() * 4);
  for (size_t i = 0; i < p.Count(); ++i)
    for (int c = 0; c < 4; ++c) p.bytes[i * 4 + c] = static_cast<BYTE>(fill[c]);
  return std::unique_ptr<Gdiplus::Bitmap>(NewBitmapFromPixels(p));
}

inline Px PixelAt(Gdiplus::Bitmap* b, int x, int y) {
  PackedPixels p;
  if (!ReadPixels(b, p)) return {-1, -1, -1, -1};
  const BYTE* q = p.At(x, y);
  return {q[0], q[1], q[2], q[3]};
}

inline void SetPixelAt(Gdiplus::Bitmap* b, int x, int y, const Px& v) {
  PackedPixels p;
  ReadPixels(b, p);
  for (int c = 0; c < 4; ++c) p.At(x, y)[c] = static_cast<BYTE>(v[c]);
  WritePixels(b, p);
}

// Every pixel of the bitmap, row by row.
inline std::vector<Px> AllPixels(Gdiplus::Bitmap* b) {
  PackedPixels p;
  std::vector<Px> out;
  if (!ReadPixels(b, p)) return out;
  for (size_t i = 0; i < p.Count(); ++i)
    out.push_back({p.bytes[i * 4], p.bytes[i * 4 + 1], p.bytes[i * 4 + 2], p.bytes[i * 4 + 3]});
  return out;
}

// Alpha of every pixel, row by row.
inline std::vector<int> Alphas(Gdiplus::Bitmap* b) {
  std::vector<int> out;
  for (const Px& p : AllPixels(b)) out.push_back(p[3]);
  return out;
}

inline int CountAlpha(Gdiplus::Bitmap* b) {
  int n = 0;
  for (const Px& p : AllPixels(b)) n += p[3] != 0;
  return n;
}

// The copies the view's mouse-up handler hands over, in the order of the operation's arguments.
inline Gdiplus::Bitmap* Copy(Gdiplus::Bitmap* b) { return CloneWholeBitmap(b); }

// The same readings of a bitmap a record owns.
using OwnedBitmap = std::unique_ptr<Gdiplus::Bitmap>;
inline Px PixelAt(const OwnedBitmap& b, int x, int y) { return PixelAt(b.get(), x, y); }
inline std::vector<Px> AllPixels(const OwnedBitmap& b) { return AllPixels(b.get()); }
inline std::vector<int> Alphas(const OwnedBitmap& b) { return Alphas(b.get()); }
inline int CountAlpha(const OwnedBitmap& b) { return CountAlpha(b.get()); }
inline Gdiplus::Bitmap* Copy(const OwnedBitmap& b) { return CloneWholeBitmap(b.get()); }
