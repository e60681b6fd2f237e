/*
 * Lays out text with Pango and, when asked, paints it through Cairo into a mask with one coverage
 * byte per pixel; it also measures fonts. RenderText and FontMetrics both go through Describe for
 * the font and Context for the shared Pango context. That context is created on first use and
 * kept, so both functions hold one mutex for their whole run. Each description from Describe
 * belongs to its caller, who frees it.
 */
#include "platform/win/detail/TextRaster.h"
#include <pango/pangocairo.h>
#include <algorithm>
#include <cmath>
#include <mutex>
#include "platform/core/CodePage.h"
#include "platform/gdiplus/TextLayout.h"

namespace platform::win {
namespace {
std::mutex g_pangoMutex;

// Pixel size of the em square for the platform's lfHeight (a positive height includes the
// internal leading, which we take as a sixth of the cell).
double EmPixels(int height) {
  if (height < 0) return -height;
  if (height > 0) return std::max(1.0, height * 5.0 / 6.0);
  return 12.0;
}

PangoFontDescription* Describe(const FontSpec& font) {
  PangoFontDescription* d = pango_font_description_new();
  const std::string family = font.face.empty() ? std::string("sans-serif") : platform::WideToUtf8(font.face);
  // The generic family at the end of the list catches a face that is not installed.
  pango_font_description_set_family(d, (family + ",sans-serif").c_str());
  // An absolute size is in device units, so the screen resolution does not scale it.
  pango_font_description_set_absolute_size(d, EmPixels(font.height) * PANGO_SCALE);
  // Only two weights are used: 500 draws as normal, 600 as bold.
  pango_font_description_set_weight(d, font.weight >= 600 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

PangoContext* Context() {
  // The same family aliases as the graphics layer's text, loaded before the first font is matched:
  // without them the Windows family names fall to the system's default face.
  static PangoFontMap* map = [] {
    Gdiplus::text::EnsureFontConfig();
    return pango_cairo_font_map_new();
  }();
  static PangoContext* ctx = [] {
    PangoContext* c = pango_font_map_create_context(map);
    cairo_font_options_t* o = cairo_font_options_create();
    // Grey smoothing yields one alpha value per pixel, which fits the A8 surface in RenderText.
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(c, o);
    cairo_font_options_destroy(o);
    return c;
  }();
  return ctx;
}
}  // namespace

// Without draw only width, height and ascent are filled in and coverage stays empty, so callers
// can measure cheaply.
TextMask RenderText(const FontSpec& font, const std::wstring& text, const TextLayoutOptions& options, bool draw) {
  std::lock_guard<std::mutex> lock(g_pangoMutex);
  TextMask mask;
  PangoLayout* layout = pango_layout_new(Context());
  PangoFontDescription* desc = Describe(font);
  pango_layout_set_font_description(layout, desc);
  const std::string utf8 = platform::WideToUtf8(text);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  if (font.underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    // The layout keeps its own reference, so ours is dropped here.
    pango_attr_list_unref(attrs);
  }
  if (options.singleLine) pango_layout_set_single_paragraph_mode(layout, TRUE);
  // A negative width means no limit; ellipsis and alignment are then ignored.
  if (options.wrapWidth >= 0) {
    pango_layout_set_width(layout, options.wrapWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // As no layout height is set, ellipsizing keeps each paragraph on one line instead of wrapping
    // it.
    if (options.ellipsis) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_alignment(layout, options.align == 1   ? PANGO_ALIGN_CENTER
                                       : options.align == 2 ? PANGO_ALIGN_RIGHT
                                                            : PANGO_ALIGN_LEFT);
  }
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  // The mask spans the full wrap width so that centred or right-aligned text keeps its offset
  // inside it.
  if (options.wrapWidth >= 0) w = std::max(w, options.wrapWidth);
  mask.width = w;
  mask.height = h;
  mask.ascent = pango_layout_get_baseline(layout) / PANGO_SCALE;
  if (draw && w > 0 && h > 0) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    mask.coverage.resize(static_cast<std::size_t>(w) * h);
    // Surface rows are padded, mask rows are not: a width of 10 has a stride of 12. Copying the
    // block at once would skew the text.
    for (int y = 0; y < h; ++y) std::copy(data + y * stride, data + y * stride + w, mask.coverage.begin() + y * w);
    cairo_surface_destroy(s);
  }
  pango_font_description_free(desc);
  g_object_unref(layout);
  return mask;
}

void FontMetrics(const FontSpec& font, int* ascent, int* descent, int* averageWidth) {
  std::lock_guard<std::mutex> lock(g_pangoMutex);
  PangoFontDescription* desc = Describe(font);
  PangoFontMetrics* m = pango_context_get_metrics(Context(), desc, nullptr);
  // Pango units are divided back to pixels and rounded. Each output pointer may be null.
  if (ascent) *ascent = static_cast<int>(std::lround(pango_font_metrics_get_ascent(m) / double(PANGO_SCALE)));
  if (descent) *descent = static_cast<int>(std::lround(pango_font_metrics_get_descent(m) / double(PANGO_SCALE)));
  if (averageWidth)
    *averageWidth = static_cast<int>(std::lround(pango_font_metrics_get_approximate_char_width(m) / double(PANGO_SCALE)));
  pango_font_metrics_unref(m);
  pango_font_description_free(desc);
}

}  // namespace platform::win
