// Writes every skin picture into the program folder:
//   make_skins <program folder> [<contact sheet.png>]
// The contact sheet shows the whole set on one page, folder by folder, for review.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/skins/SkinCatalog.h"
#include "assets/skins/SkinTheme.h"

namespace {

namespace fs = std::filesystem;
using namespace assets::skins;

// A mid-grey checker under each picture shows where it is transparent; white art stays visible.
void Checker(Gdiplus::Bitmap& bitmap, int x0, int y0, int w, int h) {
  Gdiplus::Rect rect(x0, y0, w, h);
  Gdiplus::BitmapData data{};
  // Without the lock the checker is skipped, and the picture later lies on the plain white sheet.
  if (bitmap.LockBits(&rect, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return;
  for (int y = 0; y < h; ++y) {
    // Stride is the distance between rows in bytes and can be negative, hence the signed offset.
    auto* row = static_cast<std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
    for (int x = 0; x < w; ++x) {
      // Squares of 6 px: x = 7, y = 0 gives 1 and the darker grey, x = 7, y = 7 gives 2 and the
      // lighter one.
      const std::uint8_t v = ((x / 6 + y / 6) % 2) ? 172 : 188;
      // The bytes of a pixel lie in the order blue, green, red, alpha, so the extra 8 gives the
      // grey a slight blue cast.
      row[x * 4] = static_cast<std::uint8_t>(v + 8), row[x * 4 + 1] = v, row[x * 4 + 2] = v, row[x * 4 + 3] = 255;
    }
  }
  bitmap.UnlockBits(&data);
}

// Returns the first match, or null when the path is absent. The pointer leads into files and holds
// as long as that list is not changed.
const SkinFile* Find(const SkinList& files, const std::string& path) {
  for (const SkinFile& f : files) {
    if (f.path == path) return &f;
  }
  return nullptr;
}

// The picture with the colour theme's offsets added, as the frame does it.
std::unique_ptr<Gdiplus::Bitmap> Themed(const SkinFile& f, const int offset[3]) {
  // Works on a freshly painted bitmap, so the entry can be painted again with other offsets.
  std::unique_ptr<Gdiplus::Bitmap> b = PaintSkin(f);
  Gdiplus::Rect all(0, 0, f.width, f.height);
  Gdiplus::BitmapData data{};
  // Read and write, because the offsets are added to the existing pixels. If the lock fails the
  // picture comes back untinted.
  if (b->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) ==
      Gdiplus::Ok) {
    for (int y = 0; y < f.height; ++y) {
      auto* row = static_cast<std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
      for (int x = 0; x < f.width; ++x) {
        // Offsets are listed red, green, blue but the bytes run blue, green, red, hence 2 - k. The
        // sum is clamped, so blue 200 + 64 = 264 becomes 255 and does not wrap round to 8. Alpha
        // is left alone.
        for (int k = 0; k < 3; ++k)
          row[x * 4 + k] = static_cast<std::uint8_t>(std::clamp(row[x * 4 + k] + offset[2 - k], 0, 255));
      }
    }
    b->UnlockBits(&data);
  }
  return b;
}

// The caption strip and bottom strip as the main frame composes them, once per colour theme.
void DrawFramePreviews(SkinCanvas& sheet, const SkinList& files, float top) {
  // One row of red, green and blue offsets per theme; the first row leaves the pictures as
  // painted.
  const int offsets[6][3] = {{0, 0, 0}, {0, 0, 64}, {210, -130, -58}, {0, 0, -140}, {132, -153, -80}, {166, 7, -206}};
  const wchar_t* titles[6] = {L"打开照片", L"拍照", L"保存", L"意见反馈", L"换肤", L"帮助"};
  const std::string m = kMainWnd;
  // Find's result is used at once, so each name drawn in this function must be present in files.
  auto plain = [&](const char* name) { return PaintSkin(*Find(files, m + name)); };
  constexpr float kW = 1000;
  for (int t = 0; t < 6; ++t) {
    // Each theme takes 132 px: the caption fills 0 to 90, the bottom strip 96 to 122, and the rest
    // is the gap.
    const float x0 = 8, y0 = top + t * 132;
    Gdiplus::Graphics& g = sheet.G();
    // The backdrop goes first and is stretched to the full width. The temporary bitmap lives until
    // the statement ends, long enough for the draw.
    g.DrawImage(Themed(*Find(files, m + "top_02.jpg"), offsets[t]).get(), RectF(x0, y0, kW, 90));
    auto logo = plain("makeup.png");
    g.DrawImage(logo.get(), x0 + 10, y0 + 18);
    sheet.Text(L"V3.1", RectF(x0 + 140, y0 + 18, 40, 14), 11, theme::kWhite, false, TextAlign::Near, true);
    // Starts at the right edge of the last menu button: that button's x plus its 76 px.
    g.DrawImage(Themed(*Find(files, m + "top_bar1.png"), offsets[t]).get(), x0 + kW - 79 - 150 + 76, y0 + 1);
    for (int i = 0; i < 6; ++i) {
      // Buttons are 79 px apart and counted from the right, so the first is at x0 + 376 and the
      // last at x0 + 771.
      const float bx = x0 + kW - (6 - i) * 79 - 150, by = y0 + 9;
      if (i == 1) g.DrawImage(plain("btn_blue.png").get(), RectF(bx, by, 76, 29));
      auto icon = plain(("top_menu_icon" + std::to_string(i + 1) + ".png").c_str());
      g.DrawImage(icon.get(), bx + 4, by + 1);
      sheet.Text(titles[i], RectF(bx + 26, by + 2, 60, 14), 11, theme::kWhite, false, TextAlign::Near, true);
    }
    const char* sys[3] = {"minimize_normal.png", "maximize_normal.png", "close_hover.png"};
    for (int i = 0; i < 3; ++i) g.DrawImage(plain(sys[i]).get(), x0 + kW - 10 - (3 - i) * 31 + 3, y0 + 3);
    g.DrawImage(Themed(*Find(files, m + "main_center_03.png"), offsets[t]).get(), RectF(x0, y0 + 51, kW, 39));
    // Go by position and not by name: the main_right picture is drawn at the left end, the
    // main_left picture at the right.
    g.DrawImage(plain("main_right_13.png").get(), x0, y0 + 51);
    g.DrawImage(plain("main_left_12.png").get(), x0 + kW - 12, y0 + 51);
    g.DrawImage(Themed(*Find(files, m + "bottom_17.jpg"), offsets[t]).get(), RectF(x0, y0 + 96, kW, 26));
    // Distances from the right end of the strip, one for each ornament.
    const float ornaments[4] = {140, 80, 60, 40};
    for (int i = 0; i < 4; ++i) {
      g.DrawImage(plain(("pbbj_" + std::to_string(i + 1) + ".png").c_str()).get(), x0 + kW - ornaments[i], y0 + 101);
    }
  }
}

// Keeps the closing slash. Without any slash find_last_of gives npos, which wraps to 0 when 1 is
// added, so the result is empty.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('/') + 1); }

// Lays the pictures out in rows, each folder under its own heading; wide pictures are scaled down.
bool WriteContactSheet(const SkinList& files, const fs::path& out) {
  constexpr int kWidth = 1400, kGap = 8, kMaxW = 330, kMaxH = 260;
  // The layout is worked out completely before drawing, because the sheet needs its final height
  // when it is created. The pointer leads into files.
  struct Placed {
    const SkinFile* file;
    float x, y, w, h;
  };
  std::vector<Placed> placed;
  std::vector<std::pair<std::string, float>> headings;
  float x = kGap, y = 0, rowH = 0;
  std::string folder;
  for (const SkinFile& f : files) {
    const std::string here = FolderOf(f.path);
    // A heading starts whenever the folder differs from the previous entry's, so a folder whose
    // entries are not adjacent gets several.
    if (here != folder) {
      folder = here;
      y += rowH + (placed.empty() ? kGap : 3 * kGap);
      headings.emplace_back(folder, y);
      y += 26;
      x = kGap;
      rowH = 0;
    }
    // Shrinks but does not enlarge: 480 x 300 gives the factors 0.69 and 0.87, and the smaller one
    // makes it 330 x 206.
    const float scale = std::min({1.0f, static_cast<float>(kMaxW) / f.width, static_cast<float>(kMaxH) / f.height});
    const float w = f.width * scale, h = f.height * scale;
    // Starts a new row, placed below the tallest picture of the row just finished.
    if (x + w > kWidth - kGap) {
      x = kGap;
      y += rowH + kGap;
      rowH = 0;
    }
    placed.push_back({&f, x, y, w, h});
    x += w + kGap;
    rowH = std::max(rowH, h);
  }
  const float previews = y + rowH + 3 * kGap;
  const int height = static_cast<int>(previews + 30 + 6 * 132 + kGap);
  SkinCanvas sheet(kWidth, height);
  sheet.Clear(Gdiplus::Color(255, 255, 255, 255));
  for (const auto& [name, top] : headings) {
    sheet.FillRect(RectF(0, top, kWidth, 24), Gdiplus::Color(255, 236, 240, 245));
    // Widens one char at a time, which suits plain ASCII folder names.
    std::wstring wide(name.begin(), name.end());
    sheet.Text(wide, RectF(kGap, top, kWidth, 24), 14, theme::kInk, true, TextAlign::Near);
  }
  sheet.FillRect(RectF(0, previews, kWidth, 24), Gdiplus::Color(255, 236, 240, 245));
  sheet.Text(L"main frame in the six colour themes", RectF(kGap, previews, kWidth, 24), 14, theme::kInk, true,
             TextAlign::Near);
  DrawFramePreviews(sheet, files, previews + 30);
  for (const Placed& p : placed) {
    // The checker has to come before its picture to show through the transparent parts.
    Checker(sheet.Bitmap(), static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.w + 0.5f),
            static_cast<int>(p.h + 0.5f));
    std::unique_ptr<Gdiplus::Bitmap> picture = PaintSkin(*p.file);
    sheet.G().DrawImage(picture.get(), RectF(p.x, p.y, p.w, p.h));
  }
  return SaveBitmap(sheet.Bitmap(), out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_skins <program folder> [<contact sheet.png>]\n");
    return 2;
  }
  const fs::path root = argv[1];
  const SkinList files = SkinFiles();
  int failed = 0;
  for (const SkinFile& f : files) {
    // A failure is reported and counted but does not stop the run, so one run lists all the
    // pictures that could not be written.
    if (!WriteSkin(f, root)) {
      std::fprintf(stderr, "make_skins: cannot write %s\n", (root / f.path).string().c_str());
      ++failed;
    }
  }
  for (const SkinAnimation& a : SkinAnimations()) {
    if (!WriteAnimation(a, root)) {
      std::fprintf(stderr, "make_skins: cannot write %s\n", (root / a.path).string().c_str());
      ++failed;
    }
  }
  // The sheet shows each frame of an animation as one more picture.
  SkinList sheet = files;
  for (const SkinAnimation& a : SkinAnimations()) {
    for (size_t i = 0; i < a.frames.size(); ++i) {
      // Frames are added to the copy alone, after the writing loop, so they do not become files of
      // their own. The name keeps the animation's path, so FolderOf still finds its folder.
      sheet.push_back({a.path + " frame " + std::to_string(i), a.width, a.height, a.frames[i].first});
    }
  }
  if (argc > 2 && !WriteContactSheet(sheet, argv[2])) {
    std::fprintf(stderr, "make_skins: cannot write the contact sheet %s\n", argv[2]);
    ++failed;
  }
  // 0 means everything was written, 1 that something failed; 2 is kept for a missing argument.
  return failed == 0 ? 0 : 1;
}
