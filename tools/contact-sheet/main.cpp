// contact-sheet FOLDER OUT.png [SCALE]: every picture of a folder (sorted by name, sub-folders
// left out) scaled by SCALE (default 2; below 1 for large pictures) on a checkerboard that shows where they are transparent.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: contact-sheet FOLDER OUT.png [SCALE]\n");
    return 2;
  }
  const double scale = argc > 3 ? std::max(0.05, std::atof(argv[3])) : 2.0;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(argv[1]))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> pictures;
  int cellW = 0, cellH = 0;
  for (const fs::path& f : files) {
    auto b = std::make_unique<Gdiplus::Bitmap>(f.wstring().c_str());
    if (b->GetLastStatus() != Gdiplus::Ok || b->GetWidth() == 0) continue;
    cellW = std::max(cellW, static_cast<int>(b->GetWidth() * scale));
    cellH = std::max(cellH, static_cast<int>(b->GetHeight() * scale));
    pictures.push_back(std::move(b));
  }
  if (pictures.empty()) {
    std::fprintf(stderr, "contact-sheet: no pictures in %s\n", argv[1]);
    return 1;
  }
  const int gap = 6, columns = std::max(1, std::min(static_cast<int>(pictures.size()), 1200 / (cellW + gap)));
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  Gdiplus::Bitmap sheet(columns * (cellW + gap) + gap, rows * (cellH + gap) + gap, PixelFormat32bppARGB);
  Gdiplus::Graphics g(&sheet);
  g.Clear(Gdiplus::Color(255, 120, 120, 120));
  Gdiplus::SolidBrush light(Gdiplus::Color(255, 224, 224, 224)), dark(Gdiplus::Color(255, 190, 190, 190));
  g.SetInterpolationMode(scale >= 1 ? Gdiplus::InterpolationModeNearestNeighbor : Gdiplus::InterpolationModeHighQualityBilinear);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const int x = gap + static_cast<int>(i % columns) * (cellW + gap), y = gap + static_cast<int>(i / columns) * (cellH + gap);
    for (int cy = 0; cy < cellH; cy += 8)
      for (int cx = 0; cx < cellW; cx += 8)
        g.FillRectangle(((cx + cy) / 8) % 2 ? &dark : &light, x + cx, y + cy, std::min(8, cellW - cx), std::min(8, cellH - cy));
    Gdiplus::Bitmap* b = pictures[i].get();
    g.DrawImage(b, x, y, static_cast<int>(b->GetWidth() * scale), static_cast<int>(b->GetHeight() * scale));
  }
  Gdiplus::CLSID png;
  if (!Gdiplus::FindEncoderByMime(L"image/png", &png)) return 1;
  return sheet.Save(fs::path(argv[2]).wstring().c_str(), &png) == Gdiplus::Ok ? 0 : 1;
}
