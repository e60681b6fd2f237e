/*
 * Turns a text request into a Pango layout, then measures it, renders it as 8-bit coverage through
 * cairo, or reports the glyphs and faces it uses. Measuring, rendering and the glyph queries all
 * go through BuildLayout, so they share one set of rules for font, wrapping and alignment, and a
 * request without a usable font is refused there. Font lookup depends on one process-wide
 * fontconfig setup, which must be current before a thread creates its own font map; ThreadFontMap
 * keeps that order.
 */
#include "platform/gdiplus/TextLayout.h"

#include <cmath>
#include <mutex>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include "platform/core/CodePage.h"
#include "platform/core/File.h"
#include "platform/core/Path.h"

namespace Gdiplus::text {
namespace {

// The Windows families the program names, on the installed Chinese-capable fonts. The dialog
// families take their Latin letters from a face with the widths of the designed one (8 points
// measure 6 by 13 pixels, the size dialog units are drawn to) and their Chinese from the next.
// The Song families draw Chinese in the Ming face, but that face's Latin letters are a typewriter's:
// they take letters and digits from the dialog face instead, narrowed and shortened to the Ming
// face's half-square letters (9 points still measure 6 by 13), so rows and buttons sized for them
// still fit.
const char kAliases[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>宋体</family><prefer><family>Liberation Sans</family><family>AR PL UMing CN</family><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>新宋</family><prefer><family>Liberation Sans</family><family>AR PL UMing CN</family><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>新宋体</family><prefer><family>Liberation Sans</family><family>AR PL UMing CN</family><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>SimSun</family><prefer><family>Liberation Sans</family><family>AR PL UMing CN</family><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>NSimSun</family><prefer><family>Liberation Sans</family><family>AR PL UMing CN</family><family>WenQuanYi Micro Hei</family></prefer></alias>
  <match target="font">
    <test target="pattern" name="family" qual="any"><string>宋体</string></test>
    <test name="family"><string>Liberation Sans</string></test>
    <edit name="matrix" mode="assign"><matrix><double>0.857</double><double>0</double><double>0</double><double>0.92</double></matrix></edit>
  </match>
  <match target="font">
    <test target="pattern" name="family" qual="any"><string>新宋</string></test>
    <test name="family"><string>Liberation Sans</string></test>
    <edit name="matrix" mode="assign"><matrix><double>0.857</double><double>0</double><double>0</double><double>0.92</double></matrix></edit>
  </match>
  <match target="font">
    <test target="pattern" name="family" qual="any"><string>新宋体</string></test>
    <test name="family"><string>Liberation Sans</string></test>
    <edit name="matrix" mode="assign"><matrix><double>0.857</double><double>0</double><double>0</double><double>0.92</double></matrix></edit>
  </match>
  <match target="font">
    <test target="pattern" name="family" qual="any"><string>SimSun</string></test>
    <test name="family"><string>Liberation Sans</string></test>
    <edit name="matrix" mode="assign"><matrix><double>0.857</double><double>0</double><double>0</double><double>0.92</double></matrix></edit>
  </match>
  <match target="font">
    <test target="pattern" name="family" qual="any"><string>NSimSun</string></test>
    <test name="family"><string>Liberation Sans</string></test>
    <edit name="matrix" mode="assign"><matrix><double>0.857</double><double>0</double><double>0</double><double>0.92</double></matrix></edit>
  </match>
  <alias binding="same"><family>微软雅黑</family><prefer><family>WenQuanYi Micro Hei</family><family>AR PL UMing CN</family></prefer></alias>
  <alias binding="same"><family>Microsoft YaHei</family><prefer><family>WenQuanYi Micro Hei</family><family>AR PL UMing CN</family></prefer></alias>
  <alias binding="same"><family>MS Shell Dlg</family><prefer><family>Liberation Sans</family><family>WenQuanYi Micro Hei</family><family>AR PL UMing CN</family></prefer></alias>
  <alias binding="same"><family>MS Shell Dlg 2</family><prefer><family>Liberation Sans</family><family>WenQuanYi Micro Hei</family><family>AR PL UMing CN</family></prefer></alias>
  <alias binding="same"><family>Microsoft Sans Serif</family><prefer><family>Liberation Sans</family><family>WenQuanYi Micro Hei</family><family>AR PL UMing CN</family></prefer></alias>
</fontconfig>
)";

// Shared by all threads: the first one to arrive builds the configuration, and others wait in
// call_once until it is current.
std::once_flag g_configOnce;

// The map belongs to the thread and lives on between calls, so callers borrow it and must not
// unref it or hand it to another thread.
PangoFontMap* ThreadFontMap() {
  // Pango objects are not thread-safe: each thread lays out text with its own font map.
  thread_local PangoFontMap* map = nullptr;
  if (map == nullptr) {
    // Has to come before the map is created, so that the map resolves families with the program's
    // aliases in place.
    EnsureFontConfig();
    map = pango_cairo_font_map_new();
  }
  return map;
}

// Owns the context and layout of one call. BuildLayout fills it step by step, and the null
// defaults let the destructor run after a refusal that created neither object.
struct LayoutHolder {
  PangoContext* context = nullptr;
  PangoLayout* layout = nullptr;
  ~LayoutHolder() {
    if (layout) g_object_unref(layout);
    if (context) g_object_unref(context);
  }
};

// Fills h with a ready layout and works out where its origin goes. Sizes and offsets come back in
// the units of the request, not in Pango's 1/1024 steps. On false the output arguments are left
// unset, so callers must return without reading them.
bool BuildLayout(const Request& r, LayoutHolder& h, double& textW, double& textH, double& offX, double& offY,
                 int& codepoints) {
  // Written as a negated comparison so that a NaN size is refused along with zero and negative
  // ones.
  if (r.font == nullptr || !(r.font->PixelSize() > 0)) return false;
  h.context = pango_font_map_create_context(ThreadFontMap());
  cairo_font_options_t* options = cairo_font_options_create();
  // With hinting off, advances stay fractional instead of snapping to whole pixels, so a measured
  // width still holds when Render draws under a scaling matrix. Render has to set the same two
  // values again.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(h.context, options);
  cairo_font_options_destroy(options);
  h.layout = pango_layout_new(h.context);

  PangoFontDescription* desc = pango_font_description_new();
  const std::string family = platform::WideToUtf8(r.font->FamilyName());
  pango_font_description_set_family(desc, family.c_str());
  // An absolute size is in device units, so no points-to-pixels resolution is applied: a 14 pixel
  // font is passed as 14 * 1024 = 14336.
  pango_font_description_set_absolute_size(desc, r.font->PixelSize() * PANGO_SCALE);
  const INT style = r.font->GetStyle();
  pango_font_description_set_weight(desc, (style & FontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(desc, (style & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(h.layout, desc);
  pango_font_description_free(desc);
  if (style & (FontStyleUnderline | FontStyleStrikeout)) {
    PangoAttrList* attrs = pango_attr_list_new();
    if (style & FontStyleUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style & FontStyleStrikeout) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    // The layout takes its own reference to the list, which is why the local one is dropped
    // straight after.
    pango_layout_set_attributes(h.layout, attrs);
    pango_attr_list_unref(attrs);
  }

  const std::string utf8 = platform::WideToUtf8(r.text);
  pango_layout_set_text(h.layout, utf8.c_str(), static_cast<int>(utf8.size()));
  // Counts wchar_t units, not the UTF-8 bytes handed to Pango: two Chinese characters give 2 here
  // although they take 6 bytes.
  codepoints = static_cast<int>(r.text.size());

  const INT flags = r.format ? r.format->GetFormatFlags() : 0;
  const StringAlignment align = r.format ? r.format->GetAlignment() : StringAlignmentNear;
  const StringAlignment lineAlign = r.format ? r.format->GetLineAlignment() : StringAlignmentNear;
  // Only a rectangle with a positive width wraps. Text placed from a point, a width of 0
  // (unbounded) and the no-wrap flag each leave the lines as long as the text makes them.
  const bool wrap = !r.fromPoint && r.width > 0 && !(flags & StringFormatFlagsNoWrap);
  if (wrap) {
    pango_layout_set_width(h.layout, static_cast<int>(r.width * PANGO_SCALE));
    // Breaks between words where possible and inside a word when it alone is wider than the line.
    pango_layout_set_wrap(h.layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(h.layout, align == StringAlignmentCenter ? PANGO_ALIGN_CENTER
                                         : align == StringAlignmentFar  ? PANGO_ALIGN_RIGHT
                                                                        : PANGO_ALIGN_LEFT);
  }
  PangoRectangle logical;
  pango_layout_get_extents(h.layout, nullptr, &logical);
  textW = static_cast<double>(logical.width) / PANGO_SCALE;
  textH = static_cast<double>(logical.height) / PANGO_SCALE;
  // Where the layout's origin goes, relative to the request's point or rectangle.
  offX = 0;
  offY = 0;
  // From a point, alignment moves the text around that point: with textW 40, centre gives offX -20
  // and far gives -40, while near stays at 0.
  if (r.fromPoint) {
    if (align == StringAlignmentCenter) offX = -textW / 2;
    if (align == StringAlignmentFar) offX = -textW;
    if (lineAlign == StringAlignmentCenter) offY = -textH / 2;
    if (lineAlign == StringAlignmentFar) offY = -textH;
  } else {
    // Wrapped text is skipped because Pango has already aligned its lines within the width;
    // shifting it here would align it twice. Unwrapped text 40 wide in a box of 100 gets 30 for
    // centre and 60 for far. Text wider than the box gets a negative offset and sticks out on the
    // left.
    if (!wrap && r.width > 0) {
      if (align == StringAlignmentCenter) offX = (r.width - textW) / 2;
      if (align == StringAlignmentFar) offX = r.width - textW;
    }
    // Pango was given no height, so vertical placement is done here for wrapped and unwrapped text
    // alike. A height of 0 means unbounded and leaves the text at the top.
    if (r.height > 0) {
      if (lineAlign == StringAlignmentCenter) offY = (r.height - textH) / 2;
      if (lineAlign == StringAlignmentFar) offY = r.height - textH;
    }
  }
  return true;
}

}  // namespace

void EnsureFontConfig() {
  std::call_once(g_configOnce, [] {
    FcConfig* config = FcConfigCreate();
    // A null name loads the system's default configuration. It is parsed first, so the aliases and
    // then the program's own file add their rules after it.
    FcConfigParseAndLoad(config, nullptr, FcTrue);
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kAliases), FcFalse);
    const std::wstring own = platform::ProgramFolder() + L"fonts.conf";
    if (PathFileExists(own.c_str())) {
      const std::string native = platform::NativePath(own);
      FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(native.c_str()), FcFalse);
    }
    // Scans the fonts only once every file is parsed, because any of them may add font folders.
    // The configuration becomes current after that, already complete.
    FcConfigBuildFonts(config);
    FcConfigSetCurrent(config);
    FcConfigDestroy(config);  // the current configuration keeps its own reference
  });
}

// Leaves placed untouched when it returns false.
bool Measure(const Request& r, Placed* placed) {
  LayoutHolder h;
  double w, hh, ox, oy;
  int cps;
  if (!BuildLayout(r, h, w, hh, ox, oy, cps)) return false;
  PangoRectangle logical;
  pango_layout_get_extents(h.layout, nullptr, &logical);
  // The logical box need not start at the layout's origin. Wrapped, centred text 40 wide in a
  // width of 100 has ox 0 but logical.x 30, so the box starts at r.x + 30.
  placed->x = r.x + ox + static_cast<double>(logical.x) / PANGO_SCALE;
  placed->y = r.y + oy + static_cast<double>(logical.y) / PANGO_SCALE;
  placed->width = w;
  placed->height = hh;
  // Unwrapped text can run past its rectangle; the reported width is cut to the rectangle, while x
  // keeps the alignment offset computed from the full width.
  if (!r.fromPoint && r.width > 0 && placed->width > r.width) placed->width = r.width;
  placed->lines = pango_layout_get_line_count(h.layout);
  placed->codepoints = cps;
  return true;
}

// Draws the layout into a zeroed mask whose pixel (0, 0) is target pixel (x0, y0). On false,
// coverage and stride keep their former contents.
bool Render(const Request& r, const double m[6], double offset, bool antialias, int x0, int y0, int w, int hgt,
            std::vector<unsigned char>& coverage, int& stride) {
  LayoutHolder h;
  double tw, th, ox, oy;
  int cps;
  if (!BuildLayout(r, h, tw, th, ox, oy, cps) || w <= 0 || hgt <= 0) return false;
  // Cairo pads A8 rows to a multiple of 4 bytes: w = 5 gives a stride of 8. Rows must therefore be
  // stepped by stride, not by w.
  stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
  coverage.assign(static_cast<size_t>(stride) * hgt, 0);
  // The surface draws straight into the vector's memory, so coverage must not be resized until the
  // surface is destroyed.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(coverage.data(), CAIRO_FORMAT_A8, w, hgt, stride);
  cairo_t* cr = cairo_create(surface);
  // Cairo applies the latest transform to a point first: world coordinates go through m, then
  // through this shift. With an identity matrix, offset 0.5 and x0 10, world x 12 lands at 2.5 in
  // the mask.
  cairo_translate(cr, offset - x0, offset - y0);
  cairo_matrix_t cm;
  cairo_matrix_init(&cm, m[0], m[1], m[2], m[3], m[4], m[5]);
  cairo_transform(cr, &cm);
  const INT flags = r.format ? r.format->GetFormatFlags() : 0;
  // The rectangle is added after the transform, so it is in world coordinates and turns or scales
  // with the text.
  if (!r.fromPoint && r.width > 0 && r.height > 0 && !(flags & StringFormatFlagsNoClip)) {
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    cairo_clip(cr);
  }
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(h.context, options);
  cairo_font_options_destroy(options);
  // Passes the target's transform to the Pango context. The layout was built before that, so it
  // must then be told to drop lines shaped under the earlier settings.
  pango_cairo_update_context(cr, h.context);
  pango_layout_context_changed(h.layout);
  cairo_move_to(cr, r.x + ox, r.y + oy);
  // An A8 surface stores alpha alone, so opaque black simply writes full coverage; the caller
  // supplies the real colour.
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  pango_cairo_show_layout(cr, h.layout);
  cairo_destroy(cr);
  // Completes pending drawing, so that the coverage bytes are final once the function returns.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return true;
}

namespace {
// One line of text laid out from its first point, for questions about the glyphs it takes.
bool LayoutFromPoint(const std::wstring& value, const Font& font, LayoutHolder& h) {
  // With fromPoint set and no format, BuildLayout neither wraps nor aligns, and the sizes and
  // offsets it returns are not needed here.
  Request r;
  r.text = value;
  r.font = &font;
  r.fromPoint = true;
  double w, hh, ox, oy;
  int cps;
  return BuildLayout(r, h, w, hh, ox, oy, cps);
}
}  // namespace

// Returns -1 when the text could not be laid out, which callers must tell apart from 0, meaning no
// glyph is missing.
int UnknownGlyphs(const std::wstring& value, const Font& font) {
  LayoutHolder h;
  if (!LayoutFromPoint(value, font, h)) return -1;
  return pango_layout_get_unknown_glyphs_count(h.layout);
}

std::vector<std::string> FacesDrawing(const std::wstring& value, const Font& font) {
  LayoutHolder h;
  std::vector<std::string> faces;
  if (!LayoutFromPoint(value, font, h)) return faces;
  PangoLayoutIter* it = pango_layout_get_iter(h.layout);
  do {
    const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
    // Pango yields a null run at the end of each line. In a do-while loop, continue jumps to the
    // condition, so the iterator still advances.
    if (run == nullptr) continue;
    PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
    const char* family = pango_font_description_get_family(d);
    // The family string belongs to the description, so it is copied before the description is
    // freed.
    const std::string name = family ? family : "";
    // Only neighbours are merged: Latin, Chinese and Latin again from two faces gives three
    // entries.
    if (faces.empty() || faces.back() != name) faces.push_back(name);
    pango_font_description_free(d);
  } while (pango_layout_iter_next_run(it));
  pango_layout_iter_free(it);
  return faces;
}

}  // namespace Gdiplus::text
