// Text for the GDI functions: a font chosen by face and pixel height, laid out by pango and
// rasterised into an 8-bit coverage mask that the DC composites with its text colour.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::win {

struct FontSpec {
  std::wstring face;
  int height = 0;  // the platform's lfHeight: < 0 character height, > 0 cell height, 0 default
  int weight = 0;
  bool italic = false;
  bool underline = false;
};

struct TextLayoutOptions {
  int wrapWidth = -1;  // pixels; -1 lays out without wrapping
  int align = 0;       // 0 left, 1 centre, 2 right (within wrapWidth)
  bool ellipsis = false;
  bool singleLine = false;
};

struct TextMask {
  int width = 0;
  int height = 0;
  int ascent = 0;
  std::vector<std::uint8_t> coverage;  // width * height
};

TextMask RenderText(const FontSpec& font, const std::wstring& text, const TextLayoutOptions& options, bool draw);
// Ascent, descent and average character width of a font.
void FontMetrics(const FontSpec& font, int* ascent, int* descent, int* averageWidth);

}  // namespace platform::win
