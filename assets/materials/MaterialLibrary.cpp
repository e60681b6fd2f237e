/*
 * Generates the makeup program's material files under one root folder: thumbnails, layer pictures,
 * textures, preset files and the web pages about them. WriteMaterialTree runs the writers in turn;
 * each looks up its series by stem, draws an item in its colour and saves it under the name from
 * ThumbnailName. The built-in presets take material names from that same function, so a preset and
 * the picture it refers to agree. Failed saves become exceptions through Check, and the public
 * entry points that return bool turn them into false. Random detail is seeded from stem and item,
 * which makes reruns repeatable.
 */
#include "assets/materials/MaterialLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "assets/materials/BrowArt.h"
#include "assets/materials/EyeArt.h"
#include "assets/materials/FaceArt.h"
#include "assets/materials/LensArt.h"
#include "assets/materials/TextureArt.h"
#include "platform/core/CodePage.h"
#include "platform/core/Profile.h"

namespace assets {

namespace fs = std::filesystem;
using namespace art;

namespace {

constexpr int kThumbW = 66, kThumbH = 80;  // fits the panels' 70 x 85 slots unscaled

// Pads to at least two digits, so 7 gives "07"; a number of 100 or more keeps all its digits.
std::string Two(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Plain byte search. With UTF-8 text a whole character sequence can only match at a character
// boundary, so the Chinese markers looked up here are found reliably.
bool Contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

// Series whose panels number items by their position in the reversed list (not by enumeration).
bool NumberedByReversedPosition(const MaterialSeries& s) {
  // ThumbnailName relies on this list to count downwards. Adding or removing a stem renames every
  // thumbnail of that series.
  for (const char* stem : {"MeiMaoEr", "FenDiFenDiYe", "FenDiFenBing", "ChunCai", "ChunXian"})
    if (std::strcmp(s.tipStem, stem) == 0) return true;
  return false;
}

// A failed write stops the run with the file's name.
struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every save in this code goes through here, which is why the writers have no return value.
// WriteMaterialTree turns the exception into its error text, and WritePresetFile turns it into
// false.
void Check(bool ok, const fs::path& path) {
  if (!ok) throw WriteError("cannot write " + path.string());
}

void Png(const Canvas& c, const fs::path& path) { Check(SavePng(c, path), path); }
void Jpeg(const Canvas& c, const fs::path& path) { Check(SaveJpeg(c, path), path); }

// Mixes the stem's bytes one by one into a 64-bit hash, then folds in the item. The same stem and
// item give the same seed on each run, so a regenerated picture keeps its random detail.
std::uint64_t Seed(const char* stem, int item) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char* p = stem; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
  // The multiplier is odd, so different items of one stem cannot share a seed. Item 0 adds nothing
  // and returns the bare stem hash.
  return h ^ (static_cast<std::uint64_t>(item) * 0x9E3779B97F4A7C15ull);
}

// The item is a zero-based position in the series and is not range-checked, so callers must stay
// below items.size().
Rgb Colour(const MaterialSeries& s, int item) { return FromHex(s.items[static_cast<size_t>(item)].rgb); }

// Eye shadow: 1 to 3 parts of the 71 x 47 box, and a thumbnail of the painted eye over its pans.
void WriteEyeShadows(const fs::path& root, const char* stem, const char* folder, bool pearl) {
  // An unknown stem throws out_of_range here, before anything of the series is written.
  const MaterialSeries& s = SeriesByStem(stem);
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    const int parts = EyeShadowParts(s, i);
    const Rgb main = Colour(s, i);
    // One catalogue colour is spread over the parts: the wash is lightened and the outer corner
    // darkened, while a three-part shadow keeps the pure colour on the lid. The order matters
    // twice, as it numbers the part files and sets which part is painted on top.
    std::vector<std::pair<ShadowZone, Rgb>> zones;
    if (parts == 1) zones = {{ShadowZone::LidWash, main}};
    if (parts == 2) zones = {{ShadowZone::LidWash, Lighter(main, 0.45f)}, {ShadowZone::OuterV, Darker(main, 0.2f)}};
    if (parts == 3)
      zones = {{ShadowZone::LidWash, Lighter(main, 0.55f)}, {ShadowZone::Lid, main}, {ShadowZone::OuterV, Darker(main, 0.35f)}};
    const std::string name = ThumbnailName(s, i);
    // Cuts the four characters of ".jpg", so "dan-03.jpg" leads to the part file "dan-03-1.png".
    // This needs ThumbnailName to keep a three-letter extension for the eye shadow series.
    const std::string partStem = name.substr(0, name.size() - 4);
    Canvas layer(kEyeBoxWidth, kEyeBoxHeight);
    for (int p = 0; p < parts; ++p) {
      // Multiplying by 4 leaves room for the at most three parts of an item, so no two parts in a
      // series draw the same random detail.
      const Canvas part = EyeShadowPart(zones[p].first, zones[p].second, pearl, Seed(stem, i * 4 + p));
      Png(part, root / "Shangzhuang/Yanying/png" / (partStem + "-" + std::to_string(p + 1) + ".png"));
      // The parts are also stacked at full box size, so the preview eye below wears the whole
      // shadow and not a single part.
      layer.Draw(part, 0, 0, kEyeBoxWidth, kEyeBoxHeight);
    }
    Canvas thumb(kThumbW, kThumbH);
    thumb.Fill({252, 248, 246});
    thumb.Draw(EyePreview(kThumbW, 50, &layer, nullptr, 1.25f), 0, 0, kThumbW, 50);
    for (int p = 0; p < parts; ++p) {
      // Centres the row of pans for any part count at a 20 pixel pitch: one pan sits at x = 33,
      // two at 23 and 43, three at 13, 33 and 53.
      const float cx = kThumbW / 2.f + (p - (parts - 1) / 2.f) * 20.f, cy = 65.f;
      thumb.Paint(EllipseMask(kThumbW, kThumbH, cx, cy, 9.5f, 9.5f), {196, 196, 200});
      const Rgb pan = zones[p].second;
      // Shades the pan along its diagonal. The offset sum x + y runs from -8 to 8 across the
      // blend, giving the lighter tone at the upper left and the darker one at the lower right.
      thumb.Paint(EllipseMask(kThumbW, kThumbH, cx, cy, 8.f, 8.f), [&](int x, int y) {
        return Mix(Lighter(pan, 0.12f), Darker(pan, 0.1f), std::clamp((x - cx + y - cy) / 16.f + 0.5f, 0.f, 1.f));
      });
      if (pearl) {
        // Sparkles stay within 5 pixels of the centre on each axis, at most about 7.1 away, so
        // they keep inside the pan of radius 8. The outermost column is 53 + 5 = 58, still within
        // the 66 pixel mask that is indexed directly.
        Rng rng(Seed(stem, i * 8 + p));
        Mask glitter(kThumbW, kThumbH);
        for (int k = 0; k < 14; ++k)
          glitter.at(static_cast<int>(cx + rng.Uniform(-5, 5)), static_cast<int>(cy + rng.Uniform(-5, 5))) = rng.Uniform(0.5f, 1.f);
        thumb.Paint(glitter, {255, 255, 255});
      }
    }
    Jpeg(thumb, root / "Shangzhuang/Yanying" / folder / name);
  }
}

// Maps a position in the eyeliner series to a drawing style. Reordering the series without this
// table would put the wrong shape under a product's name; from the thirteenth item on, the styles
// repeat.
LinerStyle LinerOf(int item) {
  static const LinerStyle k[] = {LinerStyle::Natural, LinerStyle::Slim,    LinerStyle::CatEye, LinerStyle::Puppy,
                                 LinerStyle::Bold,    LinerStyle::Soft,    LinerStyle::FullFrame, LinerStyle::Flick,
                                 LinerStyle::Smudged, LinerStyle::Retro,   LinerStyle::Flick,  LinerStyle::Soft};
  return k[item % 12];
}

// Works as LinerOf does, for the lash series: the position picks the style, wrapping after twelve.
LashStyle LashOf(int item) {
  static const LashStyle k[] = {LashStyle::Natural, LashStyle::Curl,  LashStyle::Defined,   LashStyle::Doll,
                                LashStyle::Winged,  LashStyle::Cross, LashStyle::Sunflower, LashStyle::Fairy,
                                LashStyle::Devil,   LashStyle::Lower, LashStyle::Natural,   LashStyle::Stage};
  return k[item % 12];
}

// A thumbnail of an eye wearing the stack, with a stroke of the product's colour below it.
void WriteStackThumb(const Canvas& stack, Rgb colour, const fs::path& path) {
  Canvas thumb(kThumbW, kThumbH);
  thumb.Fill({252, 248, 246});
  // The eye takes the upper 62 rows, which leaves the strip beneath it free for the colour stroke.
  thumb.Draw(EyePreview(kThumbW, 62, nullptr, &stack, 1.35f), 0, 0, kThumbW, 62);
  Gdiplus::GraphicsPath swatch;
  // The half sine makes the stroke taper: its width value is 0.4 at both ends and 2.0 in the
  // middle.
  AddTaperedStroke(swatch, SampleCurve({{9, 72}, {30, 69}, {57, 71}}, 10),
                   [](float t) { return 0.4f + 1.6f * std::sin(t * 3.14159f); });
  thumb.Paint(FillMask(kThumbW, kThumbH, swatch), colour);
  Jpeg(thumb, path);
}

// Shared by eyeliner and lashes, which differ only in folders and in how a layer is drawn. stackOf
// receives the zero-based item, the layer number 1 to 4 and the item's colour, and returns a
// picture that is laid over the full eye box.
template <typename StackFn>
void WriteStacked(const fs::path& root, const char* stem, const char* folder, const char* layerFolder, const char* base,
                  StackFn stackOf) {
  const MaterialSeries& s = SeriesByStem(stem);
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    const std::string name = ThumbnailName(s, i);  // <base>NN-l.jpg
    // Dropping "l.jpg" keeps the trailing dash, so "yanxian03-l.jpg" gives layers
    // "yanxian03-1-l.png" to "yanxian03-4-l.png".
    const std::string stackStem = name.substr(0, name.size() - 5);  // <base>NN-
    Canvas all(kEyeBoxWidth, kEyeBoxHeight);
    for (int k = 1; k <= 4; ++k) {
      const Canvas stack = stackOf(i, k, Colour(s, i));
      Png(stack, root / "Shangzhuang" / folder / layerFolder / (stackStem + std::to_string(k) + "-l.png"));
      // Later layers land on top of earlier ones, and the thumbnail shows the four together.
      all.Draw(stack, 0, 0, kEyeBoxWidth, kEyeBoxHeight);
    }
    WriteStackThumb(all, Colour(s, i), root / "Shangzhuang" / folder / name);
  }
  // The eye-makeup refinement dialog reads the stack of template 1 by name.
  for (int k = 1; k <= 4; ++k)
    Png(stackOf(0, k, Colour(s, 0)), root / "Shangzhuang" / folder / layerFolder / (std::string(base) + "1-" + std::to_string(k) + "-l.png"));
}

// Position in the picture-brow series to style, wrapping after twelve. The nearest table in
// BuiltInPresetFiles holds positions in this list, so the two must change together.
BrowStyle BrowOf(int item) {
  static const BrowStyle k[] = {BrowStyle::Straight, BrowStyle::Classic,  BrowStyle::Willow,   BrowStyle::Arched,
                                BrowStyle::FlatLine, BrowStyle::Crescent, BrowStyle::Wild,     BrowStyle::HighArch,
                                BrowStyle::BoldStraight, BrowStyle::Thin, BrowStyle::Classic,  BrowStyle::Straight};
  return k[item % 12];
}

Canvas BrowThumb(const Canvas& brow) {
  Canvas thumb = EyePreview(kThumbW, kThumbH, nullptr, nullptr, 0.9f);
  // The brow is drawn 58 pixels wide, and its height follows from the brow picture's own
  // proportions, so it is not stretched.
  thumb.Draw(brow, 6, 14, kThumbW - 8, (kThumbW - 8) * static_cast<float>(kBrowHeight) / kBrowWidth);
  return thumb;
}

// Picture brows get a full-size PNG as well as a thumbnail; drawn brows get a thumbnail only.
void WriteBrows(const fs::path& root) {
  const MaterialSeries& s = SeriesByStem("MeiMaoYi");
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
    const std::string name = ThumbnailName(s, i);
    const Canvas brow = BrowPicture(BrowOf(i), Colour(s, i), Seed("MeiMaoYi", i));
    // Only the letters "jpg" are cut and the dot is kept, so "mb01.jpg" becomes "mb01.png".
    Png(brow, root / "Shangzhuang/Meibi/png" / (name.substr(0, name.size() - 3) + "png"));
    Jpeg(BrowThumb(brow), root / "Shangzhuang/Meibi" / name);
  }
  // Drawn brows: the thumbnail's list position is the brow shape (straight, curved, lifted, soft).
  const MaterialSeries& d = SeriesByStem("MeiMaoEr");
  static const BrowStyle shapes[] = {BrowStyle::Straight, BrowStyle::Crescent, BrowStyle::Arched, BrowStyle::Willow};
  for (int k = 0; k < static_cast<int>(d.items.size()); ++k) {
    // The index k is the list position, not the number in the file name. MeiMaoEr counts
    // downwards, so in a series of four the straight brow at k = 0 would be saved as "js04.jpg".
    const Canvas brow = BrowPicture(shapes[k % 4], Colour(d, k), Seed("MeiMaoEr", k));
    Jpeg(BrowThumb(brow), root / "Shangzhuang/Meibi/compute_draw" / ThumbnailName(d, k));
  }
}

void WriteLenses(const fs::path& root) {
  const MaterialSeries& s = SeriesByStem("MeiTong");
  const int n = static_cast<int>(s.items.size());
  for (int i = 0; i < n; ++i) {
    const char* name = s.items[static_cast<size_t>(i)].name.simplified;
    LensPattern pattern = LensPattern::Natural;
    // The pattern comes from words in the simplified Chinese name, and the first match wins. A
    // name with none of them gets a ring from the eleventh item on and the natural pattern before
    // that, so renaming or moving a lens can change its picture.
    if (Contains(name, "染色")) pattern = LensPattern::Tint;
    else if (Contains(name, "混血")) pattern = LensPattern::Blended;
    else if (Contains(name, "星空")) pattern = LensPattern::Starry;
    else if (i >= 10) pattern = LensPattern::Ring;
    Png(LensPicture(pattern, Colour(s, i), Seed("MeiTong", i)), root / "Shangzhuang/Tongkong" / ThumbnailName(s, i));
  }
}

void WriteFace(const fs::path& root) {
  // The list position doubles as the blush template number, so the series order must match the
  // order of shapes that BlushThumbnail draws.
  const MaterialSeries& blush = SeriesByStem("SaiHong");
  for (int k = 0; k < static_cast<int>(blush.items.size()); ++k)
    Jpeg(BlushThumbnail(kThumbW, kThumbH, k, Colour(blush, k)), root / "Shangzhuang/Saihong" / ThumbnailName(blush, k));
  // Liquid templates: 1 the heaviest cover, 2 medium, the others light (3 with a dewy finish).
  const MaterialSeries& liquid = SeriesByStem("FenDiFenDiYe");
  // Indexed by list position, like the dewy test k == 3 below. The file numbers of this series run
  // the other way.
  static const float cover[] = {0.35f, 1.f, 0.7f, 0.5f};
  for (int k = 0; k < static_cast<int>(liquid.items.size()); ++k)
    Jpeg(FoundationThumbnail(kThumbW, kThumbH, Colour(liquid, k), cover[k % 4], k == 3),
         root / "Shangzhuang/Fendiye" / ThumbnailName(liquid, k));
  // Here too the position is passed straight on, as the powder area, so the series must list its
  // areas in the order PowderThumbnail expects.
  const MaterialSeries& powder = SeriesByStem("FenDiFenBing");
  for (int k = 0; k < static_cast<int>(powder.items.size()); ++k)
    Jpeg(PowderThumbnail(kThumbW, kThumbH, k, Colour(powder, k)), root / "Shangzhuang/Fenbing" / ThumbnailName(powder, k));
  // Lip colour templates by list position: sheer soft light, flat, colour replace, full strength.
  const MaterialSeries& lips = SeriesByStem("ChunCai");
  static const LipFinish finish[] = {LipFinish::Moist, LipFinish::Matte, LipFinish::Vivid, LipFinish::Intense};
  for (int k = 0; k < static_cast<int>(lips.items.size()); ++k)
    Jpeg(LipThumbnail(kThumbW, kThumbH, Colour(lips, k), finish[k % 4]), root / "Shangzhuang/Chuncai" / ThumbnailName(lips, k));
  const MaterialSeries& liner = SeriesByStem("ChunXian");
  // One width for each list position, wrapping after five; the fourth entry, k == 3, is also the
  // blurred one.
  static const float width[] = {0.8f, 1.1f, 1.6f, 1.3f, 1.1f};
  for (int k = 0; k < static_cast<int>(liner.items.size()); ++k)
    Jpeg(LipLinerThumbnail(kThumbW, kThumbH, Colour(liner, k), width[k % 5], k == 3),
         root / "Shangzhuang/Chunxian" / ThumbnailName(liner, k));
  // Lipsticks have no series behind them: the four colours and the names "cg01.jpg" to "cg04.jpg"
  // are fixed here.
  static const std::uint32_t lipsticks[] = {0xC8283C, 0xD0607A, 0xE8705A, 0x8E2848};
  for (int k = 0; k < 4; ++k)
    Jpeg(LipstickThumbnail(kThumbW, kThumbH, FromHex(lipsticks[k])), root / "Shangzhuang/Chungao" / ("cg" + Two(k + 1) + ".jpg"));
  for (int n = 1; n <= 4; ++n)
    Png(PearlHighlight(n, 256), root / "Shangzhuang/Chuncai/Zhuguang" / ("Zhuguang" + std::to_string(n) + ".png"));
}

void WriteTextures(const fs::path& root) {
  struct Texture {
    const char* name;
    TextureKind kind;
  };
  // The file names are written exactly as spelled, including the upper-case extensions of some of
  // them.
  static const Texture textures[] = {
      {"ruvo_fzl_8c.jpg", TextureKind::WarmLeak},  {"rupa_RainDrop.jpg", TextureKind::RainDrops},
      {"rupa_cl_a.JPG", TextureKind::LeakOrange},  {"rupa_cl_b.JPG", TextureKind::LeakMagenta},
      {"rupa_cl_c.JPG", TextureKind::Bokeh},       {"rupa_bl_a.jpg", TextureKind::BokehWarm},
      {"rupa_bl_b.jpg", TextureKind::Sparkle},     {"rupa_lzp_a.jpg", TextureKind::Dust},
      {"rupa_lzp_b.jpg", TextureKind::FadedSepia}, {"ruvo_071_a.jpg", TextureKind::Paper},
      {"ruvo_071_b.jpg", TextureKind::Canvas},
  };
  std::uint64_t seed = 2026;
  // The seed is raised before each use, so the first texture gets 2027. Inserting a texture in the
  // middle shifts the seeds of all that follow and changes their look; append new ones at the end.
  for (const Texture& t : textures) Jpeg(EffectTexture(t.kind, 400, 600, ++seed), root / "Imagesource" / t.name);
  const fs::path crease = root / "SkinBag/Default/x.bmp";
  Check(SaveBmp24(CreaseTemplate(), crease), crease);
}

// Only converts the channel type; values stay on the 0 to 255 scale and are not clamped.
Rgb Rgb8(const PresetColour& c) {
  return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}

// Placeholder cards of the built-in presets (shown until their thumbnails are rendered on the
// photo) and of user presets.
void WritePresetCards(const fs::path& root, const std::vector<Preset>& presets) {
  constexpr int W = 150, H = 110;
  for (size_t p = 0; p < presets.size(); ++p) {
    FaceLook look;
    for (const PresetComponent& c : presets[p].components) {
      // The lines below take the first or last colour, which an empty list does not have.
      if (c.colours.empty()) continue;
      // The last colour is used because the built-in sets run from light to deep, and the deepest
      // shade reads best on a small face. Styles without a line here do not show on the card, and
      // a later component of the same style replaces an earlier one.
      if (c.style == 0) look.eyeShadow = Rgb8(c.colours.back());
      if (c.style == 1) look.liner = Rgb8(c.colours[0]);
      if (c.style == 3) look.brows = Rgb8(c.colours[0]);
      if (c.style == 4) look.lips = Rgb8(c.colours[0]);
      if (c.style == 7) look.blush = Rgb8(c.colours[0]);
    }
    // Cards count from 1, so preset 0 is "qz01.jpg".
    Jpeg(FaceSketch(W, H, look), root / "Shangzhuang/quanzhuang/LiuXingQuanZhuang" / ("qz" + Two(static_cast<int>(p) + 1) + ".jpg"));
  }
  Canvas diy = FaceSketch(W, H, FaceLook{});
  // An even white veil fades the bare face, so the pink button with its plus sign stands out on
  // the card for user presets.
  Mask veil(W, H);
  veil.Apply([](int, int, float) { return 0.55f; });
  diy.Paint(veil, {255, 255, 255});
  diy.Paint(EllipseMask(W, H, W / 2.f, H / 2.f, 17, 17), {240, 40, 115}, 0.9f);
  Gdiplus::GraphicsPath plus;
  plus.AddRectangle(Gdiplus::RectF(W / 2.f - 2.5f, H / 2.f - 10, 5, 20));
  plus.AddRectangle(Gdiplus::RectF(W / 2.f - 10, H / 2.f - 2.5f, 20, 5));
  // The two bars overlap in a 5 x 5 square at the centre. GDI+ fills paths in alternate mode by
  // default, which would leave that square as a hole; winding mode fills it.
  plus.SetFillMode(Gdiplus::FillModeWinding);
  diy.Paint(FillMask(W, H, plus), {255, 255, 255});
  Png(diy, root / "Shangzhuang/quanzhuang/qz_diy.png");
  const fs::path gif = root / "Shangzhuang/quanzhuang/cach.gif";
  Check(SaveBytes(skins::EncodeGif(48, 48, WaitingFrames(48, 12)), gif), gif);
}

// Sets one key and leaves the rest of the file alone, creating the file if needed but not its
// folder. Text comes in as UTF-8 and is widened for the Windows call.
void WriteProfile(const fs::path& file, const char* section, const char* key, const std::string& value) {
  Check(WritePrivateProfileString(platform::Utf8ToWide(section).c_str(), platform::Utf8ToWide(key).c_str(),
                                  platform::Utf8ToWide(value).c_str(), file.wstring().c_str()) != FALSE,
        file);
}

}  // namespace

// Exact, case-sensitive search that returns the first match. It throws instead of returning a null
// result, so callers use the reference without a test.
const MaterialSeries& SeriesByStem(const char* tipStem) {
  for (const MaterialSeries& s : MaterialSeriesTable())
    if (std::strcmp(s.tipStem, tipStem) == 0) return s;
  throw std::out_of_range(std::string("no material series ") + tipStem);
}

// The words for three-colour and two-colour in the item's name decide first, whatever the series.
// Without either, YanYingDuose items count as two parts and all others as one, so the result is
// from 1 to 3.
int EyeShadowParts(const MaterialSeries& series, int item) {
  const char* name = series.items[static_cast<size_t>(item)].name.simplified;
  if (Contains(name, "三色")) return 3;
  if (Contains(name, "双色")) return 2;
  return std::strcmp(series.tipStem, "YanYingDuose") == 0 ? 2 : 1;
}

// The single source of thumbnail names, used both for writing files and for naming materials in
// presets. WriteEyeShadows, WriteStacked and WriteBrows cut fixed lengths off the end, so a
// changed suffix must be matched there.
std::string ThumbnailName(const MaterialSeries& s, int item) {
  const int n = static_cast<int>(s.items.size());
  // In a reversed series of four, item 0 is numbered 04 and item 3 is 01; in other series item 0
  // is 01 and item 3 is 04.
  const std::string nn = Two(NumberedByReversedPosition(s) ? n - item : item + 1);
  const std::string stem = s.tipStem;
  if (stem == "YanYingDanse") return "dan-" + nn + ".jpg";
  if (stem == "YanYingDuose") return (EyeShadowParts(s, item) == 3 ? "ys-t-" : "ys-d-") + nn + ".jpg";
  if (stem == "YanYingZhuguang") {
    const int parts = EyeShadowParts(s, item);
    // The prefix carries the part count, so changing the colour word in an item's name also
    // changes its file name.
    return (parts == 3 ? "zgtri-t-" : parts == 2 ? "zgduo-d-" : "zgdan-") + nn + ".jpg";
  }
  if (stem == "YanXian") return "yanxian" + nn + "-l.jpg";
  if (stem == "JieMao") return "jiemao" + nn + "-l.jpg";
  if (stem == "MeiMaoYi") return "mb" + nn + ".jpg";
  if (stem == "MeiMaoEr") return "js" + nn + ".jpg";
  if (stem == "MeiTong") return "lens" + nn + ".png";
  if (stem == "FenDiFenDiYe") return "fdy" + nn + ".jpg";
  if (stem == "FenDiFenBing") return "fb" + nn + ".jpg";
  if (stem == "SaiHong") return "sh" + nn + ".jpg";
  if (stem == "ChunCai") return "cc" + nn + ".jpg";
  if (stem == "ChunXian") return "cx" + nn + ".jpg";
  return stem + nn + ".jpg";
}

// Builds the presets from series positions, so numbers and file names follow the catalogue.
// Reordering a series silently gives these presets other products, while the explicit colours
// stay. A missing stem throws out of this function.
std::vector<Preset> BuiltInPresetFiles() {
  const auto names = BuiltInPresets();
  // Takes a zero-based item and stores the number from 1: item 2 of YanYingDanse gets the series
  // prefix with 03 and the material "dan-03.jpg".
  auto shadow = [](const char* stem, int item, std::vector<PresetColour> colours, int strength) {
    const MaterialSeries& s = SeriesByStem(stem);
    return PresetComponent{0, std::string(s.numberPrefix) + Two(item + 1), ThumbnailName(s, item), 1, colours, strength};
  };
  auto stacked = [](int style, const char* stem, int item, PresetColour c, int strength) {
    const MaterialSeries& s = SeriesByStem(stem);
    return PresetComponent{style, std::string(s.numberPrefix) + Two(item + 1), ThumbnailName(s, item), 1, {c}, strength};
  };
  // Lenses are stored with colour change 0 and a black entry, unlike the other material-based
  // steps, which use 1 and a real colour.
  auto lens = [](int item, int strength) {
    const MaterialSeries& s = SeriesByStem("MeiTong");
    return PresetComponent{6, std::string(s.numberPrefix) + Two(item + 1), ThumbnailName(s, item), 0, {{0, 0, 0}}, strength};
  };
  // Drawn brows: the number is the brow shape; the picture brow named beside it is its nearest look.
  auto brow = [](int shape, PresetColour c, int strength) {
    // Positions in the picture-brow list, zero-based: shape 1, crescent, points to position 5 and
    // so names "mb06.jpg".
    static const int nearest[] = {0, 5, 3, 2};  // straight, crescent, arched, willow pictures
    return PresetComponent{3, std::to_string(shape), ThumbnailName(SeriesByStem("MeiMaoYi"), nearest[shape % 4]), 1, {c},
                           strength};
  };
  // For steps that carry no material name. The empty name and the -1 are not saved, since
  // WritePresetFile leaves both keys out for styles 4, 5, 7 and 8. In style 8 the sign selects the
  // product: StepName reads a negative number as liquid foundation and others as powder.
  auto plain = [](int style, int number, std::vector<PresetColour> colours, int strength) {
    return PresetComponent{style, std::to_string(number), "", -1, colours, strength};
  };
  // The position here fixes a preset's file number, card, web page and display name, so moving an
  // entry means moving its name too.
  std::vector<Preset> p(8);
  // Everyday fresh: sheer base, rosy lid, soft pink lip.
  p[0].components = {plain(8, -1, {{238, 206, 186}}, 60), shadow("YanYingDanse", 2, {{217, 118, 139}}, 45),
                     plain(4, 0, {{226, 112, 132}}, 70), plain(7, 1, {{242, 138, 138}}, 50)};
  // Office: natural base, earth duo, fine liner, straight brows, muted rose matte lip.
  p[1].components = {plain(8, -3, {{232, 196, 168}}, 65), shadow("YanYingDuose", 0, {{196, 160, 130}, {122, 78, 51}}, 60),
                     stacked(1, "YanXian", 0, {32, 32, 32}, 70), brow(0, {74, 58, 48}, 60),
                     plain(4, 1, {{176, 88, 98}}, 75), plain(7, 0, {{224, 140, 130}}, 40)};
  // Sweet date: pink duo, doll lashes, apple cheeks, moist pink lip.
  p[2].components = {plain(8, -1, {{240, 210, 190}}, 55), shadow("YanYingDuose", 1, {{236, 186, 196}, {183, 112, 122}}, 65),
                     stacked(2, "JieMao", 3, {16, 16, 16}, 80), plain(7, 1, {{246, 150, 170}}, 60),
                     plain(4, 0, {{236, 120, 150}}, 75)};
  // Dewy girl: dewy base, pink pearl lid, coloured lens, glossy coral lip, soft blush.
  p[3].components = {plain(8, -4, {{242, 214, 196}}, 60), shadow("YanYingZhuguang", 2, {{240, 168, 192}}, 60),
                     lens(4, 60), plain(4, 0, {{240, 124, 106}}, 80), plain(7, 2, {{246, 160, 160}}, 45)};
  // Retro red: fuller cover, winged liner, lifted brows, true red lip and its liner.
  p[4].components = {plain(8, -2, {{236, 200, 176}}, 70), stacked(1, "YanXian", 9, {16, 16, 24}, 85),
                     stacked(2, "JieMao", 0, {20, 20, 20}, 70), brow(2, {54, 42, 34}, 65),
                     plain(4, 2, {{200, 30, 46}}, 90), plain(5, 1, {{150, 24, 36}}, 70)};
  // Smoky evening: smoky trio, smudged liner, stage lashes, deep wine lip.
  p[5].components = {plain(8, -3, {{230, 194, 170}}, 65),
                     shadow("YanYingDuose", 9, {{160, 156, 164}, {78, 74, 82}, {40, 36, 44}}, 75),
                     stacked(1, "YanXian", 8, {40, 40, 44}, 80), stacked(2, "JieMao", 11, {10, 10, 10}, 85),
                     plain(4, 3, {{128, 30, 52}}, 85)};
  // Natural forest: forest trio, soft brows, brown lens, orange blush, nude lip.
  p[6].components = {plain(8, -1, {{236, 204, 178}}, 55),
                     shadow("YanYingDuose", 10, {{196, 206, 170}, {94, 122, 80}, {70, 56, 40}}, 60),
                     brow(3, {96, 70, 50}, 55), lens(1, 50), plain(7, 3, {{244, 144, 96}}, 50),
                     plain(4, 1, {{206, 120, 100}}, 70)};
  // Bridal: polished base and set areas, champagne pearl trio, curled lashes, rose lip, pink blush.
  p[7].components = {plain(8, -2, {{240, 208, 186}}, 65), plain(8, 6, {{242, 216, 200}}, 50),
                     shadow("YanYingZhuguang", 10, {{236, 214, 180}, {216, 184, 136}, {150, 112, 80}}, 65),
                     stacked(1, "YanXian", 0, {30, 24, 24}, 65), stacked(2, "JieMao", 1, {14, 14, 14}, 80),
                     plain(4, 2, {{200, 80, 100}}, 80), plain(7, 1, {{242, 150, 160}}, 50)};
  // Names are paired by position. If the name list is shorter, the remaining presets keep an empty
  // name; surplus names are ignored.
  for (size_t i = 0; i < p.size() && i < names.size(); ++i) p[i].name = names[i].name.simplified;
  return p;
}

namespace {

// Each input character is handled once, so the ampersand of an inserted entity is not escaped
// again. The bytes of multi-byte UTF-8 characters never equal these ASCII marks and pass through
// unchanged.
std::string HtmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// Returns null for a style it does not know, and WebTipPage then leaves that step out of the list.
const char* StepName(const PresetComponent& c) {
  switch (c.style) {
    case 0: return "眼影";
    case 1: return "眼线";
    case 2: return "睫毛";
    case 3: return "眉毛";
    case 4: return "唇彩";
    case 5: return "唇线";
    case 6: return "美瞳";
    case 7: return "腮红";
    // Foundation and powder share style 8 and differ only in the number's sign: "-3" is liquid
    // foundation, "6" is powder. A lone minus sign counts as powder.
    case 8: return c.number.size() > 1 && c.number[0] == '-' ? "粉底液" : "蜜粉";
    default: return nullptr;
  }
}

// The page a preset tip's view-details link opens: the preset's steps with their colours, all in
// the file itself, so that it shows offline.
std::string WebTipPage(const Preset& preset) {
  const std::string name = HtmlText(preset.name);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + name +
      "</title>\n<style>\nbody { font-family: sans-serif; margin: 18px; color: #333; background: #fff; }\n"
      "h1 { font-size: 20px; color: #c2185b; }\nli { margin: 6px 0; }\n"
      ".swatch { display: inline-block; width: 14px; height: 14px; margin-right: 6px; border: 1px solid #999; "
      "vertical-align: middle; }\n</style>\n</head>\n<body>\n<h1>" + name + "</h1>\n<p>这款全妆的化妆步骤：</p>\n<ol>\n";
  for (const PresetComponent& c : preset.components) {
    const char* step = StepName(c);
    if (!step) continue;
    html += "<li>";
    for (const PresetColour& colour : c.colours) {
      char swatch[80];
      // Masking keeps each channel to two hex digits, so the tag is always 57 characters and fits
      // the buffer. The colour {217, 118, 139} becomes #d9768b.
      std::snprintf(swatch, sizeof swatch, "<span class=\"swatch\" style=\"background: #%02x%02x%02x;\"></span>",
                    colour.r & 0xFF, colour.g & 0xFF, colour.b & 0xFF);
      html += swatch;
    }
    html += std::string(step) + "，浓度 " + std::to_string(c.strength) + "%</li>\n";
  }
  html += "</ol>\n<p>在左侧全妆面板点选这款全妆，即可一键上妆；各步骤还可在对应面板中再调。</p>\n</body>\n</html>\n";
  return html;
}

}  // namespace

// Writes one page per preset, numbered from 01 in list order like the cards. A failed save throws
// to the caller, and the pages already written stay.
void WriteWebTipPages(const fs::path& root, const std::vector<Preset>& presets) {
  const fs::path folder = root / "ZRWebTip";
  std::error_code ec;
  // The error code form does not throw; a folder that could not be made shows up when the first
  // page is saved.
  fs::create_directories(folder, ec);
  for (size_t p = 0; p < presets.size(); ++p) {
    const fs::path page = folder / ("quanzhuang" + Two(static_cast<int>(p) + 1) + ".html");
    const std::string html = WebTipPage(presets[p]);
    // The page text is already UTF-8, matching its charset tag, so the bytes are saved as they
    // are.
    Check(SaveBytes(std::vector<std::uint8_t>(html.begin(), html.end()), page), page);
  }
}

// Stores a preset as an INI file: its name, the step count, and one section per step, from CZ_0
// upwards. Returns false when a key cannot be written; exceptions of other kinds pass through.
bool WritePresetFile(const Preset& preset, const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // The profile writer never empties a file: start from nothing.
  fs::remove(file, ec);
  try {
    WriteProfile(file, "Name", "CZNAME", preset.name);
    WriteProfile(file, "TotalNum", "totalnum", std::to_string(preset.components.size()));
    for (size_t k = 0; k < preset.components.size(); ++k) {
      const PresetComponent& c = preset.components[k];
      const std::string section = "CZ_" + std::to_string(k);
      const char* sec = section.c_str();
      WriteProfile(file, sec, "CZSTYLE", std::to_string(c.style));
      WriteProfile(file, sec, "CZNUM", c.number);
      // Only the steps built on a material picture carry its name and the colour-change value.
      if (c.style == 0 || c.style == 1 || c.style == 2 || c.style == 3 || c.style == 6) {
        WriteProfile(file, sec, "CZNAME", c.materialName);
        WriteProfile(file, sec, "Bcolor_change", std::to_string(c.colorChange));
      }
      if (c.style == 0 || c.style == 7) WriteProfile(file, sec, "color_num", std::to_string(c.colours.size()));
      // Eye shadow and blush store their whole colour list along with its count. Other styles
      // store the first colour at most, and with an empty list no colour keys are written.
      const size_t colours = (c.style == 0 || c.style == 7) ? c.colours.size() : std::min<size_t>(1, c.colours.size());
      for (size_t j = 0; j < colours; ++j) {
        const int v[3] = {c.colours[j].r, c.colours[j].g, c.colours[j].b};
        // Keys are named channel first, then colour: the red, green and blue of the second colour
        // are "color0_1", "color1_1" and "color2_1".
        for (int ch = 0; ch < 3; ++ch)
          WriteProfile(file, sec, ("color" + std::to_string(ch) + "_" + std::to_string(j)).c_str(), std::to_string(v[ch]));
      }
      // The step's strength is kept under the name of a fourth channel, once per step and not per
      // colour.
      WriteProfile(file, sec, "colorA", std::to_string(c.strength));
    }
  } catch (const WriteError&) {
    return false;
  }
  return true;
}

// Stops at the first failure, puts the exception's text in error and returns false; files written
// before that point remain. On success error is left untouched.
bool WriteMaterialTree(const fs::path& root, std::string& error) {
  try {
    WriteEyeShadows(root, "YanYingDanse", "Danse", false);
    WriteEyeShadows(root, "YanYingDuose", "Duose", false);
    WriteEyeShadows(root, "YanYingZhuguang", "Zhuguang", true);
    WriteStacked(root, "YanXian", "Yanxian", "LayerYanXian", "yanxian",
                 [](int item, int k, Rgb c) { return EyelinerStack(LinerOf(item), k, c); });
    // The lash seed depends on the item alone, so all four layers of one lash style start from the
    // same random sequence.
    WriteStacked(root, "JieMao", "Jiemaogao", "LayerJieMao", "jiemao",
                 [](int item, int k, Rgb c) { return LashStack(LashOf(item), k, c, Seed("JieMao", item)); });
    WriteBrows(root);
    WriteLenses(root);
    WriteFace(root);
    WriteTextures(root);
    const std::vector<Preset> presets = BuiltInPresetFiles();
    const fs::path quanzhuang = root / "Shangzhuang/quanzhuang";
    for (size_t i = 0; i < presets.size(); ++i) {
      char name[32];
      // Preset files count from 0 with three digits, "zr000.zr", while the card and page of that
      // same preset are numbered 01.
      std::snprintf(name, sizeof name, "zr%.3d.zr", static_cast<int>(i));
      // WritePresetFile reports failure by its result, so Check turns it back into an exception
      // that names the file.
      Check(WritePresetFile(presets[i], quanzhuang / "QuanZhuangFile" / name), quanzhuang / "QuanZhuangFile" / name);
    }
    const fs::path counter = quanzhuang / "qznum.ini";
    std::error_code ec;
    // Starts the counter file afresh, so the user preset count goes back to 0 and no old keys
    // survive. Its folder exists by now, because the loop above created QuanZhuangFile inside it.
    fs::remove(counter, ec);
    WriteProfile(counter, "QZTotalNum", "qztotalnum", std::to_string(presets.size()));
    WriteProfile(counter, "DIYTotalNum", "diytotalnum", "0");
    WritePresetCards(root, presets);
    WriteWebTipPages(root, presets);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace assets
