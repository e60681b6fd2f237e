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

  std::string Match(const char* family) const {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string name;
    FcChar8* value = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch) {
      name = reinterpret_cast<const char*>(value);
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return name;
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
      {"宋体", "AR PL UMing CN"},
      {"新宋", "AR PL UMing CN"},
      {"新宋体", "AR PL UMing CN"},
      {"微软雅黑", "WenQuanYi Micro Hei"},
      {"MS Shell Dlg", "Liberation Sans"},
      {"Microsoft Sans Serif", "Liberation Sans"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fc.Match(c.asked), c.expected) << c.asked;
  }
}

TEST(FontsConf, OrdinaryFamiliesKeepTheSystemRules) {
  // The system configuration is included, so a family we do not alias still finds a font.
  FontConfig fc;
  ASSERT_TRUE(fc.loaded);
  EXPECT_FALSE(fc.Match("sans-serif").empty());
}

}  // namespace
