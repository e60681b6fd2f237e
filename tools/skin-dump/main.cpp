// skin-dump PROGRAM_FOLDER [SHEET.png]: fills a skin table from the program folder with the
// start-up loaders, prints one line per slot (slot, file, size or "missing") and writes a contact
// sheet of every loaded image with its slot name. Exit 1 when a slot is missing.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kalyra/ui/SkinImages.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// The main function runs three slot lists through LoadSkinSlots into one shared SkinImages table,
// then reads each slot back into a Row that pairs its name and file with the picture. The rows
// give the slot total and feed WriteSheet, which lays them out in list order. The pictures must
// stay loaded until the sheet is drawn, so table.FreeAll comes after WriteSheet on both ways out.
struct Row {
  std::string slot;
  std::string file;
  SkinImage image;
};

constexpr int kCellW = 132, kCellH = 96, kLabelH = 14, kGap = 4, kColumns = 12;

bool WriteSheet(const std::vector<Row>& rows, const std::wstring& path) {
  const int count = static_cast<int>(rows.size());
  // Rounds up so that a partly filled last row still gets its height: 12 slots give 1 row, 13 give
  // (13 + 11) / 12 = 2.
  const int rowsOnSheet = (count + kColumns - 1) / kColumns;
  // A cell with its gap is 136 wide and 114 high; one more gap closes the right and bottom edges,
  // so the sheet is 12 * 136 + 4 = 1636 wide.
  Gdiplus::Bitmap sheet(kColumns * (kCellW + kGap) + kGap, rowsOnSheet * (kCellH + kLabelH + kGap) + kGap);
  Gdiplus::Graphics g(&sheet);
  g.Clear(Gdiplus::Color(255, 255, 255, 255));
  Gdiplus::SolidBrush light(Gdiplus::Color(255, 204, 204, 204)), red(Gdiplus::Color(255, 220, 0, 0)),
      ink(Gdiplus::Color(255, 0, 0, 0));
  Gdiplus::Font font(L"Microsoft Sans Serif", 10, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  for (int i = 0; i < count; ++i) {
    const int x = kGap + (i % kColumns) * (kCellW + kGap), y = kGap + (i / kColumns) * (kCellH + kLabelH + kGap);
    // A checkerboard shows where a picture is transparent.
    for (int cy = 0; cy < kCellH; cy += 8)
      for (int cx = 0; cx < kCellW; cx += 8)
        if (((cx + cy) / 8) % 2) g.FillRectangle(&light, x + cx, y + cy, std::min(8, kCellW - cx), std::min(8, kCellH - cy));
    SkinImage image = rows[i].image;
    if (image && image->GetWidth() > 0) {
      const double w = image->GetWidth(), h = image->GetHeight();
      // The 1.0 keeps small pictures at their own size. A 264x96 picture gets scale 0.5 and is
      // drawn 132x48, centred 24 pixels down.
      const double scale = std::min({1.0, kCellW / w, kCellH / h});
      // A very thin picture would round to nothing: 1x960 scales by 0.1 to width 0, which is
      // raised to 1.
      const int dw = std::max(1, static_cast<int>(w * scale)), dh = std::max(1, static_cast<int>(h * scale));
      g.DrawImage(image, x + (kCellW - dw) / 2, y + (kCellH - dh) / 2, dw, dh);
    } else {
      g.FillRectangle(&red, x, y, kCellW, kCellH);
    }
    const std::wstring label = platform::Utf8ToWide(rows[i].slot);
    g.DrawString(label.c_str(), -1, &font, Gdiplus::PointF(static_cast<float>(x), static_cast<float>(y + kCellH)),
                 &ink);
  }
  Gdiplus::CLSID png;
  // The encoder lookup has to come first, because it fills the identifier that Save uses.
  return Gdiplus::FindEncoderByMime(L"image/png", &png) && sheet.Save(path.c_str(), &png) == Gdiplus::Ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: skin-dump PROGRAM_FOLDER [SHEET.png]\n");
    return 2;
  }
  std::wstring folder = platform::ProgramPath(argv[1]);
  if (folder.empty() || folder.back() != L'\\') folder += L'\\';
  SkinImages table;
  struct Loader {
    std::vector<SkinSlot> steps;
    std::wstring subfolder;
  } loaders[] = {{MainWndSkinSlots(table), L"\\SkinBag\\Default\\MainWnd\\"},
                 {DialogSkinSlots(table), L"\\SkinBag\\Default\\DialogSkin\\"},
                 {CrosshairSkinSlots(table), L"\\Res Folder\\"}};
  std::vector<Row> rows;
  int missing = 0;
  for (const Loader& loader : loaders) {
    LoadSkinSlots(loader.steps, CString(folder + loader.subfolder));
    for (const SkinSlot& step : loader.steps) {
      // Empty steps get no row, so they count neither as slots nor as missing.
      if (step.kind == SkinSlot::Empty) continue;
      const SkinImage image = *step.slot;
      // Drops the leading backslash so the printed file is relative to the program folder.
      const std::string file = platform::WideToUtf8(loader.subfolder.substr(1) + step.file);
      // The same test as in WriteSheet, so the red cells match the missing count.
      if (image && image->GetWidth() > 0) {
        std::printf("%-24s %-52s %ux%u\n", step.name.c_str(), file.c_str(), image->GetWidth(), image->GetHeight());
      } else {
        std::printf("%-24s %-52s missing\n", step.name.c_str(), file.c_str());
        ++missing;
      }
      rows.push_back({step.name, file, image});
    }
  }
  std::printf("%zu slots, %d missing\n", rows.size(), missing);
  // A sheet that can't be written returns 2, even when slots are missing too.
  if (argc > 2 && !WriteSheet(rows, platform::Utf8ToWide(argv[2]))) {
    std::fprintf(stderr, "skin-dump: cannot write %s\n", argv[2]);
    table.FreeAll();
    return 2;
  }
  table.FreeAll();
  return missing ? 1 : 0;
}
