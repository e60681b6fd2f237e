// Walks the material library the build wrote into the program folder and opens every file the
// program will open, building each path the way the panels, controllers and preset reader do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "assets/language/LanguageTable.h"
#include "assets/materials/MaterialLibrary.h"
#include "platform/core/CodePage.h"
#include "platform/core/Profile.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = KALYRA_RUNTIME_DIR;

// A program path with backslashes (as the program builds it) to a file system path.
fs::path Local(std::string path) {
  // The relative path "Shangzhuang\Yanxian" becomes Shangzhuang/Yanxian below kRoot.
  std::replace(path.begin(), path.end(), '\\', '/');
  return kRoot / path;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text. Replacing "Yanying\" by "Yanying\png\" would
  // otherwise find its own result again and never end. The searched text must not be empty.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
  return s;
}

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// A decoded picture as tightly packed rows of blue, green, red, alpha. When ok is false the size
// is 0 and the pixels are empty, so test ok before calling alpha or grey, which check no bounds.
struct Picture {
  bool ok = false;
  int w = 0, h = 0;
  std::vector<std::uint8_t> bgra;
  int alpha(int x, int y) const { return bgra[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
  // Reads the blue byte, which is the grey level only where all three channels are equal.
  int grey(int x, int y) const { return bgra[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Decodes through GDI+ and asks for 32-bit ARGB whatever the file holds, so the tests can treat
// jpg, png and bmp alike. Every failure returns early with ok still false.
Picture Load(const fs::path& path) {
  Picture p;
  Gdiplus::Bitmap bitmap(path.wstring().c_str());
  if (bitmap.GetLastStatus() != Gdiplus::Ok || bitmap.GetWidth() == 0) return p;
  Gdiplus::Rect all(0, 0, static_cast<int>(bitmap.GetWidth()), static_cast<int>(bitmap.GetHeight()));
  Gdiplus::BitmapData data{};
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return p;
  p.w = all.Width, p.h = all.Height;
  p.bgra.resize(static_cast<size_t>(p.w) * p.h * 4);
  // Copied row by row because the stride may be longer than the pixels of a row, or negative for a
  // bottom-up bitmap.
  for (int y = 0; y < p.h; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride, p.w * 4,
                &p.bgra[static_cast<size_t>(y) * p.w * 4]);
  bitmap.UnlockBits(&data);
  p.ok = true;
  return p;
}

// Alpha-weighted centre and the share of pixels that are neither clear nor opaque.
struct AlphaStats {
  // cx and cy hold weighted sums while Stats runs and become the centre at its end; soft and clear
  // are pixel counts.
  double cx = 0, cy = 0, sum = 0;
  int soft = 0, clear = 0, maximum = 0;
};
AlphaStats Stats(const Picture& p) {
  AlphaStats s;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const int a = p.alpha(x, y);
      s.sum += a, s.cx += a * x, s.cy += a * y;
      s.soft += a > 0 && a < 255;
      s.clear += a == 0;
      s.maximum = std::max(s.maximum, a);
    }
  // Alpha 100 at x 10 and 200 at x 40 give (1000 + 8000) / 300 = 30. A wholly clear picture has
  // sum 0 and keeps its centre at 0,0.
  if (s.sum > 0) s.cx /= s.sum, s.cy /= s.sum;
  return s;
}

// The material panels' listing: entries in name order, taken when the name holds a picture
// extension in the letters the panels test. Sub-folders are listed too and must fail the test.
std::vector<std::string> Taken(const std::string& folder) {
  std::vector<std::string> names;
  // With the error code a missing folder gives an empty list rather than an exception, so the
  // callers' count checks report it.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(Local(folder), ec)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order; PanelNumber relies on the sorted place.
  std::sort(names.begin(), names.end());
  std::vector<std::string> out;
  for (const std::string& n : names)
    if (Has(n, ".png") || Has(n, ".jpg") || Has(n, ".gif") || Has(n, ".jpeg") || Has(n, ".JPG")) out.push_back(n);
  return out;
}

class MaterialTree : public ::testing::Test {
 protected:
  // Without a written library every test of this fixture is skipped rather than failed.
  void SetUp() override {
    if (!fs::exists(kRoot / "Shangzhuang")) GTEST_SKIP() << "the build has not written the material library yet";
  }
};

// Folders whose panels show a fixed set (foundation, powder, computed brows, blush) hold exactly
// that many pictures; the others hold at least a second page (nine) and one item per tip key of
// the language file.
TEST_F(MaterialTree, EveryThumbnailFolderHoldsItsCountOfSlotSizedPictures) {
  struct Folder {
    const char* folder;
    const char* tipStem;  // series whose tip keys the language file carries, or null
    // An exact count of 0 means that the number is free and only atLeast applies.
    int exact, atLeast;
  };
  const Folder folders[] = {
      {"Shangzhuang\\Yanying\\Danse", "YanYingDanse", 0, 9},   {"Shangzhuang\\Yanying\\Duose", "YanYingDuose", 0, 9},
      {"Shangzhuang\\Yanying\\Zhuguang", "YanYingZhuguang", 0, 9}, {"Shangzhuang\\Yanxian", "YanXian", 0, 9},
      {"Shangzhuang\\Jiemaogao", "JieMao", 0, 9},             {"Shangzhuang\\Tongkong", "MeiTong", 0, 25},
      {"Shangzhuang\\Fendiye", "FenDiFenDiYe", 4, 4},          {"Shangzhuang\\Fenbing", "FenDiFenBing", 8, 8},
      {"Shangzhuang\\Meibi", "MeiMaoYi", 0, 9},                {"Shangzhuang\\Meibi\\compute_draw", "MeiMaoEr", 4, 4},
      {"Shangzhuang\\Saihong", "SaiHong", 11, 11},             {"Shangzhuang\\Chuncai", "ChunCai", 0, 4},
      {"Shangzhuang\\Chunxian", "ChunXian", 0, 2},             {"Shangzhuang\\Chungao", nullptr, 0, 2},
  };
  for (const Folder& f : folders) {
    SCOPED_TRACE(f.folder);
    const std::vector<std::string> taken = Taken(f.folder);
    if (f.exact) {
      EXPECT_EQ(static_cast<int>(taken.size()), f.exact);
    }
    EXPECT_GE(static_cast<int>(taken.size()), f.atLeast);
    if (f.tipStem) {
      // Ties the files on disk to the series table: a picture added or lost on one side only shows
      // up here.
      EXPECT_EQ(taken.size(), assets::SeriesByStem(f.tipStem).items.size()) << "one tip key per item";
    }
    for (const std::string& name : taken) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(fs::is_regular_file(Local(std::string(f.folder) + "\\" + name)));
      EXPECT_FALSE(Has(name, ".jpeg")) << "a four-letter extension breaks the stem cut";
      const Picture p = Load(Local(std::string(f.folder) + "\\" + name));
      ASSERT_TRUE(p.ok);
      EXPECT_LE(p.w, 70);
      EXPECT_LE(p.h, 85);
      EXPECT_GE(p.w, 60);
    }
  }
  // Path tests cut at these words, so the program folder itself must not hold them.
  for (const char* word : {"dan-", "-d-", "-t-", "Meibi", "jpg", "Yanying", "Yanxian", "Jiemaogao"})
    EXPECT_FALSE(Has(kRoot.string(), word)) << word;
}

TEST_F(MaterialTree, EyeShadowThumbnailsFindTheirSoftPartsOnTheLid) {
  // Indexed by part count, 1 to 3; entry 0 stays unused.
  int partsSeen[4] = {0, 0, 0, 0};
  for (const char* kind : {"Danse", "Duose", "Zhuguang"}) {
    for (const std::string& name : Taken(std::string("Shangzhuang\\Yanying\\") + kind)) {
      SCOPED_TRACE(name);
      // The panel passes the Yanying folder and the bare name; the part count follows the markers.
      const std::string path = "Shangzhuang\\Yanying\\" + name;
      // The markers are tested in turn without else, so the last one found in the path decides.
      int parts = 0;
      if (Has(path, "dan-")) parts = 1;
      if (Has(path, "-d-")) parts = 2;
      if (Has(path, "-t-")) parts = 3;
      ASSERT_GT(parts, 0) << "without a marker the previous template's count would be kept";
      ++partsSeen[parts];
      // Cuts the four characters of the extension and moves into the png folder:
      // "Shangzhuang\Yanying\a-d-b.jpg" leads to "Shangzhuang\Yanying\png\a-d-b", whose parts end
      // in "-1.png" and "-2.png".
      const std::string stem = ReplaceAll(path.substr(0, path.size() - 4), "Yanying\\", "Yanying\\png\\");
      for (int i = 1; i <= parts; ++i) {
        const Picture p = Load(Local(stem + "-" + std::to_string(i) + ".png"));
        ASSERT_TRUE(p.ok) << stem << "-" << i;
        EXPECT_EQ(p.w, 71);
        EXPECT_EQ(p.h, 47);
        const AlphaStats s = Stats(p);
        // The peak must be clearly visible and more than 300 of the 3337 pixels half transparent,
        // which a hard-edged shape of this size would hardly reach.
        EXPECT_GT(s.maximum, 120);
        EXPECT_GT(s.soft, 300) << "soft fall-off";
        EXPECT_EQ(p.alpha(70, 46), 0);
        EXPECT_EQ(p.alpha(0, 0), 0);
        // Above the upper lid (y 19 at its middle), between the brow bone and the lash line.
        EXPECT_LT(s.cy, 24.0);
        EXPECT_GT(s.cy, 6.0);
        EXPECT_GT(s.cx, 18.0);
        EXPECT_LT(s.cx, 60.0);
      }
      // Nothing but the parts lies beside them: a fourth part would never be drawn.
      EXPECT_FALSE(fs::exists(Local(stem + "-" + std::to_string(parts + 1) + ".png")));
    }
  }
  // Each part count has to occur at least once, or its branch above would have gone untested.
  EXPECT_GT(partsSeen[1], 0);
  EXPECT_GT(partsSeen[2], 0);
  EXPECT_GT(partsSeen[3], 0);
}

// Turns every thumbnail name into the stem of its stacked layer pictures, adds the one stem that
// is asked for by name, and checks pictures 1 to 4 of each stem for size, strength and position.
TEST_F(MaterialTree, EyelinerAndLashThumbnailsFindFourStackPicturesAlongTheLid) {
  struct Feature {
    const char* folder;
    const char* layerFolder;
    const char* refinementStem;  // read by name by the eye refinement dialog
    double minCy, maxCy;         // where the strokes lie
  };
  const Feature features[] = {
      {"Shangzhuang\\Yanxian\\", "Yanxian\\LayerYanXian\\", "yanxian1-", 15.0, 28.0},
      {"Shangzhuang\\Jiemaogao\\", "Jiemaogao\\LayerJieMao\\", "jiemao1-", 6.0, 23.0},
  };
  for (const Feature& f : features) {
    std::vector<std::string> stems;
    // Taken wants the folder without its closing backslash, while the table keeps it for building
    // paths.
    for (const std::string& name : Taken(std::string(f.folder).substr(0, std::string(f.folder).size() - 1))) {
      SCOPED_TRACE(name);
      ASSERT_EQ(name.substr(name.size() - 6), "-l.jpg");
      const std::string word = std::string(f.folder).substr(std::string("Shangzhuang\\").size());
      // Two steps: "Shangzhuang\Yanxian\a-l.jpg" first gets the layer folder, then loses its
      // ending, leaving "Shangzhuang\Yanxian\LayerYanXian\a-". The number and "-l.png" are added
      // below.
      stems.push_back(ReplaceAll(ReplaceAll(f.folder + name, word, f.layerFolder), "-l.jpg", "-"));
    }
    stems.push_back(std::string("Shangzhuang\\") + f.layerFolder + f.refinementStem);
    for (const std::string& stem : stems) {
      SCOPED_TRACE(stem);
      std::vector<int> cover(71 * 47, 0);
      int previous = 0;
      for (int n = 1; n <= 4; ++n) {
        const Picture p = Load(Local(stem + std::to_string(n) + "-l.png"));
        ASSERT_TRUE(p.ok) << n;
        ASSERT_EQ(p.w, 71);
        ASSERT_EQ(p.h, 47);
        const AlphaStats s = Stats(p);
        EXPECT_GT(s.maximum, 100);
        // More than half of the 71 by 47 picture must be wholly clear, so a filled background
        // fails.
        EXPECT_GT(s.clear, 71 * 47 / 2);
        EXPECT_GT(s.cy, f.minCy);
        EXPECT_LT(s.cy, f.maxCy);
        // Each stack picture adds to the ones below it.
        int covered = 0;
        for (int i = 0; i < 71 * 47; ++i) covered += (cover[i] = std::max<int>(cover[i], p.bgra[i * 4 + 3])) > 64;
        EXPECT_GE(covered, previous);
        previous = covered;
      }
    }
  }
}

TEST_F(MaterialTree, LensesAreIrisDiscsWithATransparentPupilAndNothingOutside) {
  for (const std::string& name : Taken("Shangzhuang\\Tongkong")) {
    SCOPED_TRACE(name);
    const Picture p = Load(Local("Shangzhuang\\Tongkong\\" + name));
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.w, p.h) << "scaled to a 2r square";
    // For a picture 100 pixels wide the centre is 50 and the radius 49, one pixel inside the
    // border.
    const double c = p.w / 2.0, r = p.w / 2.0 - 1;
    int outside = 0;
    std::vector<double> ring;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        // Half a pixel is added to measure from pixel centres; the centre c is a position between
        // pixels when the width is even.
        const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
        // Pixels up to one beyond the radius are let through, as a smoothed edge may spill there.
        if (d > r + 1.0) outside += p.alpha(x, y) != 0;
        // Samples a ring one pixel wide at 65 percent of the radius, between pupil and rim.
        if (std::fabs(d - 0.65 * r) < 0.5) {
          EXPECT_GT(p.alpha(x, y), 150);
          const std::uint8_t* q = &p.bgra[(static_cast<size_t>(y) * p.w + x) * 4];
          // Brightness with the usual weights; the bytes come as blue, green, red, hence 0.11
          // first.
          ring.push_back(0.11 * q[0] + 0.59 * q[1] + 0.3 * q[2]);
        }
      }
    EXPECT_EQ(outside, 0) << "stray alpha outside the iris turns into opaque photo copies";
    EXPECT_EQ(p.alpha(p.w / 2, p.h / 2), 0) << "the pupil is a hole";
    double mean = 0, var = 0;
    for (double v : ring) mean += v / ring.size();
    // The standard deviation around the ring must exceed 3 levels. An evenly coloured disc gives 0
    // however strong its colour is.
    for (double v : ring) var += (v - mean) * (v - mean) / ring.size();
    EXPECT_GT(std::sqrt(var), 3.0) << "radial detail, not a flat disc";
  }
}

TEST_F(MaterialTree, BrowThumbnailsFindTheirPicturesWithTheHeadOnTheRight) {
  for (const std::string& name : Taken("Shangzhuang\\Meibi")) {
    SCOPED_TRACE(name);
    // Both words are replaced wherever they occur: "Shangzhuang\Meibi\a.jpg" becomes
    // "Shangzhuang\Meibi\png\a.png". A file name holding "Meibi" or a second "jpg" would lead to a
    // wrong path.
    const std::string path = ReplaceAll(ReplaceAll("Shangzhuang\\Meibi\\" + name, "Meibi", "Meibi\\png"), "jpg", "png");
    const Picture p = Load(Local(path));
    ASSERT_TRUE(p.ok) << path;
    EXPECT_GT(p.w, 2 * p.h);
    EXPECT_EQ(p.alpha(0, 0), 0);
    EXPECT_EQ(p.alpha(p.w - 1, p.h - 1), 0);
    // Thickness in the last fifth towards the nose against the tail's fifth.
    auto thickness = [&](int x0, int x1) {
      // Adds up opacity over the columns x0 to x1 and divides by their number: the mean height of
      // the brow in pixels. A column of 6 opaque and 2 half-clear pixels counts as about 7.
      double sum = 0;
      for (int y = 0; y < p.h; ++y)
        for (int x = x0; x < x1; ++x) sum += p.alpha(x, y) / 255.0;
      return sum / (x1 - x0);
    };
    // The stretch from 60 to 80 percent of the width must be half as thick again as the one from
    // 10 to 20 percent. A mirrored picture, with its head on the left, fails here.
    EXPECT_GT(thickness(p.w * 3 / 5, p.w * 4 / 5), 1.5 * thickness(p.w / 10, p.w / 5));
    // The head rounds off: no square cut at its end.
    EXPECT_LT(thickness(p.w * 89 / 100, p.w * 93 / 100), 0.6 * thickness(p.w * 3 / 5, p.w * 4 / 5));
    // Hair: along the middle of the brow alpha keeps rising and falling.
    int turns = 0;
    const int y = p.h / 2;
    // A turn is a change of sign between neighbouring steps: alphas 90, 140, 100 give 50 and -40,
    // product negative, one turn. Level stretches give 0 and do not count.
    for (int x = p.w / 4; x + 2 < p.w * 3 / 4; ++x)
      turns += (p.alpha(x + 1, y) - p.alpha(x, y)) * (p.alpha(x + 2, y) - p.alpha(x + 1, y)) < 0;
    EXPECT_GT(turns, 4);
  }
}

TEST_F(MaterialTree, PearlHighlightsStayInTheLipBandAndSparkleMoreWithTheirNumber) {
  EXPECT_EQ(Taken("Shangzhuang\\Chuncai\\Zhuguang").size(), 4u);
  int previous = 0;
  for (int n = 1; n <= 4; ++n) {
    const Picture p = Load(Local("Shangzhuang\\Chuncai\\Zhuguang\\Zhuguang" + std::to_string(n) + ".png"));
    ASSERT_TRUE(p.ok) << n;
    int lit = 0, stray = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        // The middle half of the width, with 2 pixels to spare, and the middle 30 percent of the
        // height: in a picture of 200 by 100, x 48 to 152 and y 35 to 65.
        const bool band = x >= p.w / 4 - 2 && x <= p.w * 3 / 4 + 2 && y >= p.h * 0.35 && y <= p.h * 0.65;
        (band ? lit : stray) += p.alpha(x, y) > 0;
      }
    EXPECT_EQ(stray, 0) << n;
    // Strictly more lit pixels than the picture before; since previous starts at 0, the first one
    // must show something too.
    EXPECT_GT(lit, previous) << n;
    previous = lit;
  }
}

TEST_F(MaterialTree, CreaseTemplateKeepsItsGreysBetween48And150) {
  const Picture p = Load(kRoot / "SkinBag/Default/x.bmp");
  ASSERT_TRUE(p.ok);
  // Narrow enough that an eye's crease layer (about 100 pixels) enlarges it at most twice: the
  // band keeps half its height or more on the photo.
  EXPECT_GE(p.w, 100);
  EXPECT_LE(p.w, 160);
  int lo = 255, hi = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const std::uint8_t* q = &p.bgra[(static_cast<size_t>(y) * p.w + x) * 4];
      // Equal channels are checked first because grey and the limits below read the blue byte
      // alone.
      ASSERT_TRUE(q[0] == q[1] && q[1] == q[2]) << x << "," << y;
      lo = std::min<int>(lo, q[0]), hi = std::max<int>(hi, q[0]);
    }
  // Both limits are tested for equality, so the template must reach 48 and 150 as well as stay
  // between them.
  EXPECT_EQ(lo, 48) << "the darkest crease pixel gives full strength";
  EXPECT_EQ(hi, 150) << "greys above 150 wrap round to nearly full strength";
  EXPECT_EQ(p.grey(p.w / 2, 0), 48) << "the crease runs along the top rows";
  EXPECT_EQ(p.grey(p.w / 2, p.h - 1), 150);
  // The first and last columns must be free of any crease over the full height.
  for (int y = 0; y < p.h; ++y) {
    EXPECT_EQ(p.grey(0, y), 150);
    EXPECT_EQ(p.grey(p.w - 1, y), 150);
  }
  // A soft shadow under the fold, not a pen line: below the fold's hairline of top rows the
  // shade is at most two thirds as deep and still shows halfway down the band; towards the ends
  // it fades well before the corners.
  auto depth = [&](int x, int y) { return (150 - p.grey(x, y)) / 102.0; };
  // CreaseTemplate, 128 by 40, gives about 0.57 in row 3, 0.21 in row 20 and 0.34 in column 16 of
  // the top row, all inside these limits.
  EXPECT_LE(depth(p.w / 2, 3), 0.67);
  EXPECT_GE(depth(p.w / 2, p.h / 2), 0.15);
  EXPECT_LE(depth(p.w / 8, 0), 0.5);
  EXPECT_LE(depth(p.w - 1 - p.w / 8, 0), 0.5);
}

TEST_F(MaterialTree, EffectTexturesCarryTheirExactNamesAndArePortrait) {
  std::vector<std::string> present;
  // The names are read from the folder and compared as text, since fs::exists would accept the
  // wrong letter case on a file system that ignores case.
  for (const auto& e : fs::directory_iterator(kRoot / "Imagesource")) present.push_back(e.path().filename().string());
  for (const char* name : {"ruvo_fzl_8c.jpg", "rupa_RainDrop.jpg", "rupa_cl_a.JPG", "rupa_cl_b.JPG", "rupa_cl_c.JPG",
                           "rupa_bl_a.jpg", "rupa_bl_b.jpg", "rupa_lzp_a.jpg", "rupa_lzp_b.jpg", "ruvo_071_a.jpg",
                           "ruvo_071_b.jpg"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::find(present.begin(), present.end(), name), present.end()) << "letter case as the filters ask";
    const Picture p = Load(kRoot / "Imagesource" / name);
    ASSERT_TRUE(p.ok);
    EXPECT_GT(p.h, p.w);
    // Screened over photos: mostly dark, so a photo keeps its look where the texture is empty.
    double mean = 0;
    // Averages the three colour channels and skips alpha. The lower limit catches a texture that
    // came out black.
    for (size_t i = 0; i < p.bgra.size(); i += 4) mean += (p.bgra[i] + p.bgra[i + 1] + p.bgra[i + 2]) / 3.0;
    mean /= p.bgra.size() / 4;
    EXPECT_LT(mean, 110.0);
    EXPECT_GT(mean, 1.0);
  }
}

std::wstring W(const std::string& s) { return platform::Utf8ToWide(s); }

// Returns an empty string for a missing file, section or key. Values longer than the buffer are
// cut.
std::string Text(const fs::path& file, const std::string& section, const char* key) {
  wchar_t buffer[522] = {};
  GetPrivateProfileString(W(section).c_str(), W(key).c_str(), L"", buffer, 522, file.wstring().c_str());
  return platform::WideToUtf8(buffer);
}

// The default of -999 lies outside every range tested here, so a missing key fails its check
// instead of passing as 0. The call returns an unsigned number; the cast brings negative values
// back.
int Int(const fs::path& file, const std::string& section, const char* key, int fallback = -999) {
  return static_cast<int>(GetPrivateProfileInt(W(section).c_str(), W(key).c_str(), fallback, file.wstring().c_str()));
}

// The panel numbers a material by its place in the folder's listing: the preset's material
// number must be the one the panel shows for the file it names.
std::string PanelNumber(const std::string& folder, const std::string& name) {
  const std::vector<std::string> taken = Taken(folder);
  const auto it = std::find(taken.begin(), taken.end(), name);
  // The word can never equal a number in a preset, so a material that is not in the folder fails
  // the caller's comparison.
  if (it == taken.end()) return "missing";
  char b[8];
  // Counted from 1 with two digits: the third file in the listing gives "03".
  std::snprintf(b, sizeof b, "%02d", static_cast<int>(it - taken.begin()) + 1);
  return b;
}

// Reads every preset listed by the counter file, follows each component to the pictures its kind
// uses, and compares the stored material number with the place PanelNumber finds in the folder.
TEST_F(MaterialTree, BuiltInPresetsNameOnlyMaterialsThatExist) {
  const fs::path counter = kRoot / "Shangzhuang/quanzhuang/qznum.ini";
  const int total = Int(counter, "QZTotalNum", "qztotalnum"), user = Int(counter, "DIYTotalNum", "diytotalnum");
  // The counter also covers presets added by the user, so only the difference is fixed.
  EXPECT_EQ(total - user, 8) << "the full-makeup panel counts on eight built-in presets";
  EXPECT_EQ(Taken("Shangzhuang\\quanzhuang\\LiuXingQuanZhuang").size(), 8u) << "one placeholder per built-in preset";
  EXPECT_TRUE(Load(kRoot / "Shangzhuang/quanzhuang/qz_diy.png").ok);
  {
    Gdiplus::Image gif((kRoot / "Shangzhuang/quanzhuang/cach.gif").wstring().c_str());
    ASSERT_EQ(gif.GetLastStatus(), Gdiplus::Ok);
    const UINT frames = gif.GetFrameCount(&Gdiplus::FrameDimensionTime);
    EXPECT_GE(frames, 2u);
    EXPECT_LE(frames, 20u);
  }
  // Counts components per kind over all presets, for the check after the loop.
  std::map<int, int> kinds;
  for (int i = 0; i < total; ++i) {
    char file[32];
    // Files are numbered from 0 with three digits: zr000.zr, zr001.zr and so on. The loop runs to
    // total and so includes user presets.
    std::snprintf(file, sizeof file, "zr%.3d.zr", i);
    SCOPED_TRACE(file);
    const fs::path preset = kRoot / "Shangzhuang/quanzhuang/QuanZhuangFile" / file;
    ASSERT_TRUE(fs::exists(preset));
    EXPECT_FALSE(Text(preset, "Name", "CZNAME").empty());
    const int sections = Int(preset, "TotalNum", "totalnum");
    EXPECT_GT(sections, 2);
    for (int k = 0; k < sections; ++k) {
      const std::string cz = "CZ_" + std::to_string(k);
      SCOPED_TRACE(cz);
      const int style = Int(preset, cz, "CZSTYLE");
      const std::string number = Text(preset, cz, "CZNUM"), name = Text(preset, cz, "CZNAME");
      ++kinds[style];
      // The lower limit also catches a missing key, which reads as -999.
      EXPECT_GE(Int(preset, cz, "colorA"), 1);
      EXPECT_LE(Int(preset, cz, "colorA"), 100);
      EXPECT_NE(Int(preset, cz, "color0_0"), -999) << "every component carries colour 0";
      switch (style) {
        case 0: {
          std::string path = "Shangzhuang\\Yanying\\" + name;
          int parts = 0;
          if (Has(path, "dan-")) parts = 1;
          if (Has(path, "-d-")) parts = 2;
          if (Has(path, "-t-")) parts = 3;
          ASSERT_GT(parts, 0);
          EXPECT_EQ(Int(preset, cz, "color_num"), parts) << "part i takes colour i - 1";
          const std::string stem = ReplaceAll(path, "Yanying\\", "Yanying\\png\\");
          for (int i = 1; i <= parts; ++i)
            EXPECT_TRUE(Load(Local(stem.substr(0, stem.size() - 4) + "-" + std::to_string(i) + ".png")).ok) << i;
          // "zg" is tested first because a pearl name carries a colour marker as well and would
          // otherwise be looked up under Danse or Duose.
          const char* folder = Has(name, "zg") ? "Zhuguang" : Has(name, "dan-") ? "Danse" : "Duose";
          // The number is a four-digit group followed by the place in the folder: the third item
          // of Duose is "050203".
          EXPECT_EQ(number.substr(4), PanelNumber(std::string("Shangzhuang\\Yanying\\") + folder, name));
          EXPECT_EQ(number.substr(0, 4), Has(name, "zg") ? "0503" : Has(name, "dan-") ? "0501" : "0502");
          break;
        }
        case 1:
        case 2: {
          const std::string folder = style == 1 ? "Yanxian" : "Jiemaogao", layer = style == 1 ? "LayerYanXian" : "LayerJieMao";
          ASSERT_EQ(name.substr(name.size() - 6), "-l.jpg");
          const std::string base = ReplaceAll(ReplaceAll("Shangzhuang\\" + folder + "\\" + name, folder + "\\",
                                                          folder + "\\" + layer + "\\"), "-l.jpg", "-");
          // Eyeliner needs all four pictures of its stack, lashes only the first two.
          for (int n = 1; n <= (style == 1 ? 4 : 2); ++n) EXPECT_TRUE(Load(Local(base + std::to_string(n) + "-l.png")).ok) << n;
          EXPECT_EQ(number, (style == 1 ? "0601" : "0701") + PanelNumber("Shangzhuang\\" + folder, name));
          break;
        }
        case 3: {
          EXPECT_LT(number.size(), 3u) << "a drawn brow";
          // std::stoi throws on text without a number; the test framework reports that as a
          // failure of this test.
          EXPECT_GE(std::stoi(number), 0);
          EXPECT_LE(std::stoi(number), 3);
          EXPECT_TRUE(Load(Local("Shangzhuang\\Meibi\\" + name)).ok);
          break;
        }
        // Compared as text, so a padded "00" is refused.
        case 4: EXPECT_TRUE(number == "0" || number == "1" || number == "2" || number == "3") << number; break;
        case 5: EXPECT_GE(std::stoi(number), 0); break;
        case 6: {
          EXPECT_TRUE(Load(Local("Shangzhuang\\Tongkong\\" + name)).ok);
          EXPECT_EQ(number, "0401" + PanelNumber("Shangzhuang\\Tongkong", name));
          break;
        }
        case 7: {
          const int n = Int(preset, cz, "color_num");
          EXPECT_TRUE(n == 1 || n == 2);
          EXPECT_GE(std::stoi(number), 0);
          EXPECT_LE(std::stoi(number), 3);
          break;
        }
        case 8: {
          const int code = std::stoi(number);
          // Accepts -4 to -1 and 1 to 7; 0 belongs to neither range and fails.
          EXPECT_TRUE((code >= -4 && code <= -1) || (code >= 1 && code <= 7)) << code;
          break;
        }
        default: ADD_FAILURE() << "kind " << style;
      }
    }
  }
  // Looking up a kind that never occurred creates an entry of 0, which then fails the check.
  for (int kind = 0; kind <= 8; ++kind) EXPECT_GT(kinds[kind], 0) << "the presets show every kind, " << kind;
}

}  // namespace

namespace {

// The view-details link of a preset's tip opens "ZRWebTip\quanzhuangNN.html": every built-in
// preset has its page in the runtime tree, named and readable offline.
TEST_F(MaterialTree, EveryPresetTipLinksToAPageOfItsOwn) {
  // Takes the names from the library code and the pages from the tree on disk, so a page written
  // from an older preset list fails on its title.
  const std::vector<assets::Preset> presets = assets::BuiltInPresetFiles();
  ASSERT_EQ(presets.size(), 8u);
  for (size_t i = 0; i < presets.size(); ++i) {
    char name[32];
    // Page numbers start at 1: presets[0] belongs to quanzhuang01.html.
    std::snprintf(name, sizeof name, "quanzhuang%.2d.html", static_cast<int>(i + 1));
    SCOPED_TRACE(name);
    const fs::path page = kRoot / "ZRWebTip" / name;
    ASSERT_TRUE(fs::exists(page));
    std::ifstream in(page, std::ios::binary);
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<title>" + presets[i].name + "</title>"), std::string::npos);
    EXPECT_NE(html.find("<li>"), std::string::npos);
    // Searching a lower-case copy finds the banned words in any spelling; the original is kept for
    // the exact checks above.
    std::string lower = html;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The bare "//" also catches addresses written without a scheme. Closing tags such as "</li>"
    // hold a single slash and pass.
    for (const char* banned : {"<script", "http:", "https:", "//", "src=", "<iframe", "url("})
      EXPECT_EQ(lower.find(banned), std::string::npos) << banned;
  }
}

}  // namespace
