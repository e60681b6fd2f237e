#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kFontsConf = KALYRA_RUNTIME_DIR "/fonts.conf";

// Loads the program's alias file into its own configuration, as the graphics layer does.
struct FontConfig {
  FcConfig* config = FcConfigCreate();
  bool loaded = false;
  FontConfig() {
    loaded = FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(kFontsConf), FcTrue) &&
             FcConfigBuildFonts(config);
  }
  ~FontConfig() { FcConfigDestroy(config); }

  // The face that draws `character` (any when 0) in the family, and how it is drawn narrower or
  // shorter than designed (1 when not).
  struct Face {
    std::string name;
    double xScale = 1, yScale = 1;
  };
  Face Match(const char* family, FcChar32 character = 0) const {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    if (character) {
      FcCharSet* wanted = FcCharSetCreate();
      FcCharSetAddChar(wanted, character);
      FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
      FcCharSetDestroy(wanted);
    }
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    Face face;
    FcChar8* value = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch) {
      face.name = reinterpret_cast<const char*>(value);
    }
    FcMatrix* matrix = nullptr;
    if (match && FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch) {
      face.xScale = matrix->xx;
      face.yScale = matrix->yy;
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return face;
  }
};

TEST(FontsConf, WindowsFamiliesResolveToInstalledFonts) {
  FontConfig fc;
  ASSERT_TRUE(fc.loaded) << kFontsConf;
  struct Case {
    const char* asked;
    const char* expected;
  };
  const Case cases[] = {
      {"微软雅黑", "WenQuanYi Micro Hei"},
      {"MS Shell Dlg", "Liberation Sans"},
      {"Microsoft Sans Serif", "Liberation Sans"},
  };
  for (const Case& c : cases) {
    const FontConfig::Face face = fc.Match(c.asked);
    EXPECT_EQ(face.name, c.expected) << c.asked;
    EXPECT_EQ(face.xScale, 1.0) << c.asked;
    EXPECT_EQ(face.yScale, 1.0) << c.asked;
  }
}

TEST(FontsConf, SongFamiliesTakeChineseFromTheMingFaceAndLettersFromTheDialogFaceAtTheMingWidths) {
  FontConfig fc;
  ASSERT_TRUE(fc.loaded) << kFontsConf;
  for (const char* song : {"宋体", "新宋", "新宋体"}) {
    EXPECT_EQ(fc.Match(song, U'彩').name, "AR PL UMing CN") << song;
    const FontConfig::Face letters = fc.Match(song, U'V');
    EXPECT_EQ(letters.name, "Liberation Sans") << song;
    // The dialog face's letters average 0.58 of a square; the Ming face's are half a square.
    EXPECT_NEAR(letters.xScale, 0.5 / 0.5835, 0.005) << song;
    EXPECT_LT(letters.yScale, 1.0) << song;
  }
}

TEST(FontsConf, OrdinaryFamiliesKeepTheSystemRules) {
  // The system configuration is included, so a family we do not alias still finds a font.
  FontConfig fc;
  ASSERT_TRUE(fc.loaded);
  EXPECT_FALSE(fc.Match("sans-serif").name.empty());
}

}  // namespace
