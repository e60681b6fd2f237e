// contact-sheet FOLDER OUT.png [SCALE] [--crop X,Y,W,H]: every picture of a folder (sorted by name,
// sub-folders left out) scaled by SCALE (default 2; below 1 for large pictures) on a checkerboard
// that shows where they are transparent. --crop takes the same rectangle of every picture first
// (clipped to it), to compare one part of many renderings of a photo.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/ToolFace.h"

namespace fs = std::filesystem;

namespace {

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: contact-sheet FOLDER OUT.png [SCALE] [--crop X,Y,W,H]\n"
               "  every picture of FOLDER, sorted by name, scaled by SCALE (default 2, 0.05 to 16),\n"
               "  optionally cut to the rectangle X,Y,W,H first; OUT.jpg writes JPEG, else PNG\n");
}

// Returns the exit code, so main can report and leave in one statement.
int BadArgument(const char* what, const char* value) {
  std::fprintf(stderr, "contact-sheet: %s '%s'\n", what, value);
  Usage(stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    Usage(stdout);
    return 0;
  }
  std::vector<std::string> positional;
  double scale = 2.0;
  int crop[4] = {0, 0, 0, 0};
  bool cropping = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--crop") == 0) {
      char extra = 0;
      if (i + 1 >= argc) return BadArgument("--crop needs", "X,Y,W,H");
      // The trailing %c catches leftovers: "1,2,3,4x" converts five items and "1,2,3" three, so
      // only exactly four numbers pass.
      if (std::sscanf(argv[i + 1], "%d,%d,%d,%d%c", &crop[0], &crop[1], &crop[2], &crop[3], &extra) != 4 ||
          crop[0] < 0 || crop[1] < 0 || crop[2] < 1 || crop[3] < 1)
        return BadArgument("--crop takes X,Y,W,H with a positive size, not", argv[i + 1]);
      cropping = true;
      ++i;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      // Only a double dash marks an option. A single one stays positional, so a scale of "-1"
      // reaches the range check below.
      return BadArgument("unknown option", argv[i]);
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.size() < 2 || positional.size() > 3) {
    Usage(stderr);
    return 2;
  }
  if (positional.size() == 3) {
    char* end = nullptr;
    scale = std::strtod(positional[2].c_str(), &end);
    // Text after the number, as in "2x", leaves end short of the terminator. The negated range
    // test also rejects NaN, for which each comparison is false.
    if (*end != 0 || !(scale >= 0.05 && scale <= 16)) return BadArgument("SCALE is a number from 0.05 to 16, not",
                                                                       positional[2].c_str());
  }
  std::error_code error;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(positional[0], error))
    if (e.is_regular_file()) files.push_back(e.path());
  if (error) {
    std::fprintf(stderr, "contact-sheet: cannot read the folder %s\n", positional[0].c_str());
    return 1;
  }
  // Directory iteration has no fixed order; sorting makes the sheet repeatable.
  std::sort(files.begin(), files.end());
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> pictures;
  int cellW = 0, cellH = 0;
  for (const fs::path& f : files) {
    auto b = std::make_unique<Gdiplus::Bitmap>(f.wstring().c_str());
    // Files that do not load as pictures are passed over, so a mixed folder still gives a sheet.
    if (b->GetLastStatus() != Gdiplus::Ok || b->GetWidth() == 0) continue;
    if (cropping) {
      const int w = static_cast<int>(b->GetWidth()), h = static_cast<int>(b->GetHeight());
      // The corner is held inside the picture and the size cut to what remains: X 150 and W 50 on
      // a picture 100 pixels wide give x 99 and width 1.
      const int x = std::min(crop[0], w - 1), y = std::min(crop[1], h - 1);
      b.reset(b->Clone(x, y, std::min(crop[2], w - x), std::min(crop[3], h - y), PixelFormat32bppARGB));
      if (!b) continue;
    }
    // All cells share one size, that of the largest scaled width and height, which may come from
    // different pictures.
    cellW = std::max(cellW, static_cast<int>(b->GetWidth() * scale));
    cellH = std::max(cellH, static_cast<int>(b->GetHeight() * scale));
    pictures.push_back(std::move(b));
  }
  if (pictures.empty()) {
    std::fprintf(stderr, "contact-sheet: no pictures in %s\n", positional[0].c_str());
    return 1;
  }
  // As many columns as fit in about 1200 pixels, but at least one and no more than there are
  // pictures: cells 200 wide give 1200 / 206 = 5.
  const int gap = 6, columns = std::max(1, std::min(static_cast<int>(pictures.size()), 1200 / (cellW + gap)));
  // Rounds up, so 11 pictures in 5 columns take 3 rows.
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  Gdiplus::Bitmap sheet(columns * (cellW + gap) + gap, rows * (cellH + gap) + gap, PixelFormat32bppARGB);
  Gdiplus::Graphics g(&sheet);
  g.Clear(Gdiplus::Color(255, 120, 120, 120));
  Gdiplus::SolidBrush light(Gdiplus::Color(255, 224, 224, 224)), dark(Gdiplus::Color(255, 190, 190, 190));
  // Nearest neighbour keeps enlarged pixels as sharp blocks; when shrinking, the bilinear mode
  // blends pixels instead of dropping them.
  g.SetInterpolationMode(scale >= 1 ? Gdiplus::InterpolationModeNearestNeighbor : Gdiplus::InterpolationModeHighQualityBilinear);
  for (size_t i = 0; i < pictures.size(); ++i) {
    // Fills row by row: with 5 columns, picture 7 lands in column 2 of row 1, both counted from 0.
    const int x = gap + static_cast<int>(i % columns) * (cellW + gap), y = gap + static_cast<int>(i / columns) * (cellH + gap);
    // The board has to be drawn before the picture to show through it. Squares are 8 pixels,
    // trimmed at the cell's right and lower edges.
    for (int cy = 0; cy < cellH; cy += 8)
      for (int cx = 0; cx < cellW; cx += 8)
        g.FillRectangle(((cx + cy) / 8) % 2 ? &dark : &light, x + cx, y + cy, std::min(8, cellW - cx), std::min(8, cellH - cy));
    Gdiplus::Bitmap* b = pictures[i].get();
    // A picture smaller than the cell sits at its upper left, with the board visible around it.
    g.DrawImage(b, x, y, static_cast<int>(b->GetWidth() * scale), static_cast<int>(b->GetHeight() * scale));
  }
  if (!SaveToolImage(&sheet, positional[1])) {
    std::fprintf(stderr, "contact-sheet: cannot write %s\n", positional[1].c_str());
    return 1;
  }
  return 0;
}
