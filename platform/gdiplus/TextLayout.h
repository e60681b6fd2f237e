// Text layout through pango (internal): one layout per call, measured or rendered into coverage.
#pragma once
#include <string>
#include <vector>
#include "platform/gdiplus/Text.h"

namespace Gdiplus::text {

struct Placed {
  // The text's logical box in world coordinates, lines and code points laid out.
  double x = 0, y = 0, width = 0, height = 0;
  int lines = 0;
  int codepoints = 0;
};

struct Request {
  std::wstring text;
  const Font* font = nullptr;
  const StringFormat* format = nullptr;
  bool fromPoint = false;
  double x = 0, y = 0, width = 0, height = 0;  // origin, or layout rectangle (0 = unbounded)
};

// Lays the text out; false when the font size is not positive.
bool Measure(const Request& request, Placed* placed);

// Coverage of the text (A8 rows of width bytes) for target pixels [x0, x0 + w) x [y0, y0 + h).
// device maps world to target pixels; offset is the pixel-centre shift; clipToRect honours the
// layout rectangle.
bool Render(const Request& request, const double device[6], double offset, bool antialias, int x0, int y0, int w,
            int h, std::vector<unsigned char>& coverage, int& stride);

// Glyphs the chosen fonts lack (drawn as boxes) for the text in the font: 0 when every character
// has a glyph.
int UnknownGlyphs(const std::wstring& textValue, const Font& font);

// The families of the faces that draw the text in the font, in order, one entry per change of face.
std::vector<std::string> FacesDrawing(const std::wstring& textValue, const Font& font);

// The fontconfig configuration in use (built once): system fonts, the program's aliases for the
// Windows family names, and the program folder's fonts.conf when there is one.
void EnsureFontConfig();

}  // namespace Gdiplus::text
