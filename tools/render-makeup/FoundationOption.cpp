// --foundation LEVEL (1 heavy, 2 medium, other light) and --powder AREA (0 for areas 1 to 6, or
// 1 to 7): the foundation tab's templates. --foundation-color RRGGBB sets the colour for the
// foundation and powder that follow (a light beige by default). Both end at the history list's
// strength of 70, as the program applies a template.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/imaging/BitmapLock.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

// Shared by the options below: Color writes it, and Foundation and Powder read it when they run.
// The default must match the ECCDB4 quoted in the --foundation-color help text: 236, 205, 180 are
// EC, CD, B4 in hex.
COLORREF g_color = RGB(236, 205, 180);
constexpr int kTemplateStrength = 70;

// strtoul stops at the first character that is not a hex digit, so "12G456" fails on *end. It
// would accept a sign, so "-12345" needs its own test. On failure out is left untouched, and the
// previous colour stays in force.
bool ParseHexColour(const std::string& value, COLORREF& out) {
  char* end = nullptr;
  const unsigned long rgb = std::strtoul(value.c_str(), &end, 16);
  if (value.size() != 6 || *end != 0 || value[0] == '-' || value[0] == '+') {
    std::fprintf(stderr, "render-makeup: '%s' is not a colour RRGGBB\n", value.c_str());
    return false;
  }
  // A COLORREF keeps red in its lowest byte, the reverse of RRGGBB, so the number is split rather
  // than assigned as it is.
  out = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  return true;
}

// Parses into a local, so checking an argument leaves g_color alone.
bool CheckColor(const std::string& value) {
  COLORREF c;
  return ParseHexColour(value, c);
}

bool Color(MakeupSession&, const std::string& value) { return ParseHexColour(value, g_color); }

bool CheckLevel(const std::string& value) {
  int v;
  return ParseInt(value, 0, 9, v);
}

bool CheckArea(const std::string& value) {
  int v;
  return ParseInt(value, 0, 7, v);
}

bool Foundation(MakeupSession& s, const std::string& value) {
  int level = 0;
  if (!ParseInt(value, 0, 9, level)) return false;
  MakeupLayer& layer = s.view.foundationLayer;
  layer.colors[0] = g_color;
  s.bar.foundation.BuildFoundationRegion();
  s.bar.foundation.BuildFoundationLayer(level);
  if (!layer.image) {
    std::fprintf(stderr, "render-makeup: the face outline encloses nothing; no foundation\n");
    return false;
  }
  {
    // Byte 3 of a pixel is its alpha. It is computed from sourceImage, not from image itself, so
    // the strength is applied once to the full value: 255 becomes 255 * 70 / 100 = 178. The loop
    // takes its size from image, so sourceImage must be at least as large; each bitmap uses its
    // own stride.
    imaging::BitmapLock image(layer.image.get()), source(layer.sourceImage.get());
    const int w = static_cast<int>(layer.image->GetWidth()), h = static_cast<int>(layer.image->GetHeight());
    // If either lock fails, the loop does not run and the image keeps the alpha it was built with.
    for (int y = 0; y < h && image.ok() && source.ok(); ++y)
      for (int x = 0; x < w; ++x)
        image.bits()[y * image.stride() + x * 4 + 3] =
            static_cast<BYTE>(source.bits()[y * source.stride() + x * 4 + 3] * kTemplateStrength / 100);
  }
  const int x = s.view.foundationOrigin.x, y = s.view.foundationOrigin.y;
  s.AddOverlay(layer.image.get(), RECT{x, y, x + static_cast<int>(layer.image->GetWidth()),
                                 y + static_cast<int>(layer.image->GetHeight())});
  return true;
}

bool Powder(MakeupSession& s, const std::string& value) {
  int area = 0;
  if (!ParseInt(value, 0, 7, area)) return false;
  std::vector<int> areas;
  if (area == 0)
    areas = {1, 2, 3, 4, 5, 6};
  else
    areas = {area};
  // The colour bar's active colour colours the powder's second layers.
  s.colorBar.activeColor = 0;
  // Slot 0 because activeColor was just set to 0; the two must change together.
  s.colorBar.currentRed[0] = GetRValue(g_color);
  s.colorBar.currentGreen[0] = GetGValue(g_color);
  s.colorBar.currentBlue[0] = GetBValue(g_color);
  s.bar.foundation.powderArea = area;
  for (int n : areas) {
    s.view.powderLayer[n].colors[0] = g_color;
    s.bar.foundation.BuildPowderAreaRegion(n);
  }
  // Starts only after the loop above has built the region of every requested area.
  for (int n : areas) s.bar.foundation.ColorPowderArea(n);
  // The history list's strength, for the current area.
  if (area != 0) {
    // The strengths change after the first colouring, so the area is coloured again to take them
    // up. With area 0 this step is skipped.
    s.view.powderLayer[area].strength = kTemplateStrength;
    s.view.powderLayer2[area].strength = kTemplateStrength;
    s.bar.foundation.ColorPowderArea(area);
  }
  for (int n : areas)
    for (const MakeupLayer* layer : {&s.view.powderLayer[n], &s.view.powderLayer2[n]}) s.AddOverlay(*layer);
  return true;
}

const RegisterMakeupOption kColor{{"--foundation-color", "RRGGBB", "colour of the foundation and powder (default ECCDB4)",
                                   Color, true, CheckColor}};
const RegisterMakeupOption kFoundation{{"--foundation", "LEVEL",
                                        "liquid foundation: 1 heavy, 2 medium, 0 or 3 to 9 light", Foundation, false,
                                        CheckLevel}};
const RegisterMakeupOption kPowder{
    {"--powder", "AREA", "powder area 1 to 7, or 0 for areas 1 to 6", Powder, false, CheckArea}};

}  // namespace
