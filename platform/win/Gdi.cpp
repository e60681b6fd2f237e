// GDI objects and device contexts. A window DC draws at once into its top-level window's
// surface, clipped to the window (client area, or the whole window for a window DC), its
// ancestors, its region and the paint area; a memory DC draws into its selected bitmap.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include "platform/gdiplus/DeviceTarget.h"
#include "platform/gdiplus/Image.h"
#include "platform/win/DcPixels.h"
#include "platform/win/WinGdi.h"
#include "platform/win/detail/SpanRegion.h"
#include "platform/win/detail/State.h"
#include "platform/win/detail/TextRaster.h"

namespace platform::win {
namespace {

// Keeps GDI objects and device contexts in tables keyed by handle and draws in software into
// 32-bit pixels. Drawing calls look their handles up, then Resolve turns the DC into a Target:
// pixel memory, origin and clip. Shapes, copies and text write through that clip, and Touched
// reports the changed rectangle when the target is a window's surface. A DC holds selected objects
// as plain handles and looks them up at each use. Stock objects are made once and outlive both
// DeleteObject and DestroyGdiObjects.
struct GdiObject {
  virtual ~GdiObject() = default;
  UINT type = 0;
  bool stock = false;
};
// The handle type and GdiObject are two separate bases, so their addresses within one object may
// differ. Conversions must go through the concrete type, as Register and SelectObject do, and not
// through a reinterpret cast.
struct Brush : HBRUSH__, GdiObject {
  COLORREF color = 0;
  bool hollow = false;
};
struct Pen : HPEN__, GdiObject {
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};
struct Font : HFONT__, GdiObject {
  LOGFONTW lf{};
};
struct Bitmap : HBITMAP__, GdiObject {
  int width = 0;
  int height = 0;
  // Set when memory holds the bottom row first. Row hides the difference, while Data gives the
  // start of memory as it lies.
  bool bottomUp = false;
  std::unique_ptr<Gdiplus::Bitmap> image;
  // The memory DC that has this bitmap selected. While that DC lives, another DC cannot select the
  // bitmap and DeleteObject refuses it. Stock bitmaps are never marked.
  HDC selectedIn = nullptr;
  std::uint8_t* Data() { return image->PixelBytes(); }
  std::size_t Bytes() const { return static_cast<std::size_t>(width) * height * 4; }
  // Takes y counted from the top of the picture: in a bottom-up bitmap of height 10, row 0 is the
  // tenth row in memory.
  std::uint8_t* Row(int y) {
    return Data() + static_cast<std::size_t>(bottomUp ? height - 1 - y : y) * width * 4;
  }
};
struct Region : HRGN__, GdiObject {
  SpanRegion area;
};

// The part of a DC that SaveDC copies and RestoreDC puts back. The handles are not owned.
struct DcState {
  HBRUSH brush = nullptr;
  HPEN pen = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  COLORREF text = 0;
  COLORREF bk = 0xFFFFFF;
  int bkMode = OPAQUE;
  int stretchMode = BLACKONWHITE;
  POINT pos{};
  // Added to logical coordinates to get device ones. The stored clip does not move when it
  // changes.
  POINT viewport{};
  std::optional<SpanRegion> clip;  // device coordinates of the DC
};

struct Dc : HDC__ {
  bool memory = false;
  HWND hwnd = nullptr;
  bool whole = false;
  std::optional<RECT> paintClip;  // client coordinates
  bool graphicsDrawn = false;     // a Graphics drew on it: the backend hears of it when it is released
  DcState s;
  std::vector<DcState> saved;
};

// Made on first use and kept to the end: static objects of other files (a window object with its
// brush) may create GDI objects before this file's statics would be made, or after they are gone.
std::map<const HGDIOBJ__*, std::unique_ptr<GdiObject>>& Objects() {
  static auto* objects = new std::map<const HGDIOBJ__*, std::unique_ptr<GdiObject>>;
  return *objects;
}
std::map<const HDC__*, std::unique_ptr<Dc>>& Dcs() {
  static auto* dcs = new std::map<const HDC__*, std::unique_ptr<Dc>>;
  return *dcs;
}
// One table serves three key ranges: the index of GetStockObject, 1000 plus the colour index for
// system brushes (COLOR_BTNFACE, 15, is kept at 1015), and -1 for the bitmap of new memory DCs.
std::map<int, HGDIOBJ>& Stock() {
  static auto* stock = new std::map<int, HGDIOBJ>;
  return *stock;
}

template <class T, class H>
H Register(std::unique_ptr<T> obj, UINT type) {
  // The table takes ownership, and the handle is the address of the object's handle base. The raw
  // pointer is taken before the move, which empties obj.
  obj->type = type;
  T* raw = obj.get();
  const HGDIOBJ__* key = static_cast<H>(raw);
  Objects()[key] = std::move(obj);
  return static_cast<H>(raw);
}

// Compares the address only and does not read the memory behind it, so null and deleted handles
// can be passed.
GdiObject* Lookup(const HGDIOBJ__* h) {
  auto it = Objects().find(h);
  return it == Objects().end() ? nullptr : it->second.get();
}

// Besides real handles this takes the platform's shorthand of a colour index plus one cast to a
// brush: 16 means index 15, COLOR_BTNFACE.
Brush* AsBrush(HBRUSH h) {
  const auto v = reinterpret_cast<std::uintptr_t>(h);
  if (v > 0 && v <= 31) return static_cast<Brush*>(static_cast<HBRUSH>(GetSysColorBrush(static_cast<int>(v) - 1)));
  return dynamic_cast<Brush*>(Lookup(h));
}
Pen* AsPen(HPEN h) { return dynamic_cast<Pen*>(Lookup(h)); }
Font* AsFont(HFONT h) { return dynamic_cast<Font*>(Lookup(h)); }
Bitmap* AsBitmap(HBITMAP h) { return dynamic_cast<Bitmap*>(Lookup(h)); }
Region* AsRegion(HRGN h) { return dynamic_cast<Region*>(Lookup(h)); }

Dc* AsDc(HDC h) {
  auto it = Dcs().find(h);
  return it == Dcs().end() ? nullptr : it->second.get();
}

HBRUSH NewBrush(COLORREF c, bool hollow, bool stock) {
  auto b = std::make_unique<Brush>();
  b->color = c & 0xFFFFFF;
  b->hollow = hollow;
  b->stock = stock;
  return Register<Brush, HBRUSH>(std::move(b), OBJ_BRUSH);
}

HPEN NewPen(int style, int width, COLORREF c, bool stock) {
  auto p = std::make_unique<Pen>();
  p->style = style;
  // A width of 0 means a one pixel pen.
  p->width = std::max(width, 1);
  p->color = c & 0xFFFFFF;
  p->stock = stock;
  return Register<Pen, HPEN>(std::move(p), OBJ_PEN);
}

HBITMAP NewBitmap(int w, int h, bool stock) {
  auto b = std::make_unique<Bitmap>();
  b->width = std::max(w, 0);
  b->height = std::max(h, 0);
  b->image = std::make_unique<Gdiplus::Bitmap>(b->width, b->height);
  // An image that does not have the width asked for counts as failed: nothing is registered and
  // the caller gets null.
  if (static_cast<int>(b->image->GetWidth()) != b->width) return nullptr;
  b->stock = stock;
  return Register<Bitmap, HBITMAP>(std::move(b), OBJ_BITMAP);
}

// A 1 x 1 bitmap shared by new memory DCs. Being stock it is not marked as selected, so many DCs
// can hold it at once.
HBITMAP StockBitmap() {
  auto it = Stock().find(-1);
  if (it != Stock().end()) return static_cast<HBITMAP>(static_cast<HBITMAP__*>(static_cast<HGDIOBJ__*>(it->second)));
  HBITMAP b = NewBitmap(1, 1, true);
  Stock()[-1] = b;
  return b;
}

// A new DC starts with stock objects, so it can draw before anything is selected. A window DC has
// no bitmap; Resolve finds its surface at each call.
HDC NewDc(bool memory, HWND hwnd, bool whole) {
  auto dc = std::make_unique<Dc>();
  dc->memory = memory;
  dc->hwnd = hwnd;
  dc->whole = whole;
  dc->s.brush = static_cast<HBRUSH>(static_cast<HBRUSH__*>(GetStockObject(WHITE_BRUSH)));
  dc->s.pen = static_cast<HPEN>(static_cast<HPEN__*>(GetStockObject(BLACK_PEN)));
  dc->s.font = static_cast<HFONT>(static_cast<HFONT__*>(GetStockObject(SYSTEM_FONT)));
  if (memory) dc->s.bitmap = StockBitmap();
  HDC h = dc.get();
  Dcs()[h] = std::move(dc);
  return h;
}

// Where a DC draws.
struct Target {
  // Start of the top row of the picture, which in a bottom-up bitmap is the last row in memory.
  std::uint8_t* row0 = nullptr;
  // Bytes from one row to the next one down, negative for a bottom-up bitmap.
  std::ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;
  POINT origin{};  // target pixel of logical (0, 0)
  SpanRegion clip;
  // Null for a memory DC, which makes Touched do nothing.
  Wnd* top = nullptr;
  // Takes target pixels, not logical coordinates, and does not check them: callers must have
  // clipped first.
  std::uint8_t* Px(int x, int y) const { return row0 + y * stride + static_cast<std::ptrdiff_t>(x) * 4; }
};

// Works out where a DC draws at this moment; it is done anew for each call because windows move,
// hide and resize between calls. False means there is nothing to draw on. With forReading, a
// window DC gets the whole surface as its clip, so covered parts can be read too.
bool Resolve(Dc* dc, Target* t, bool forReading = false) {
  if (dc->memory) {
    Bitmap* b = AsBitmap(dc->s.bitmap);
    if (!b || b->width == 0 || b->height == 0) return false;
    t->width = b->width;
    t->height = b->height;
    t->row0 = b->Row(0);
    t->stride = b->bottomUp ? -static_cast<std::ptrdiff_t>(b->width) * 4 : static_cast<std::ptrdiff_t>(b->width) * 4;
    t->origin = dc->s.viewport;
    t->clip = SpanRegion(RECT{0, 0, b->width, b->height});
    if (dc->s.clip) t->clip = t->clip.Intersect(*dc->s.clip);
    return true;
  }
  Wnd* w = FromHandle(dc->hwnd);
  if (!w || !w->parent) return false;
  Wnd* top = TopLevelOf(w);
  if (!top || !top->surface || top->surface->width == 0 || top->surface->height == 0) return false;
  Surface& s = *top->surface;
  t->top = top;
  t->width = s.width;
  t->height = s.height;
  t->row0 = s.Data();
  t->stride = static_cast<std::ptrdiff_t>(s.width) * 4;
  const POINT topOrigin = ScreenOrigin(top);
  // Gives a window's rectangle in pixels of the top-level surface. With the top-level window at
  // screen (100, 100) and a child at (130, 150), the child's whole rectangle starts at (30, 50);
  // its client offset is added when the client area is wanted.
  auto toSurface = [&](const Wnd* x, bool whole) {
    const POINT o = ScreenOrigin(x);
    RECT r{o.x - topOrigin.x, o.y - topOrigin.y, 0, 0};
    if (whole) {
      r.right = r.left + (x->rect.right - x->rect.left);
      r.bottom = r.top + (x->rect.bottom - x->rect.top);
    } else {
      r.left += x->client.left;
      r.top += x->client.top;
      r.right = r.left + (x->client.right - x->client.left);
      r.bottom = r.top + (x->client.bottom - x->client.top);
    }
    return r;
  };
  const RECT own = toSurface(w, dc->whole);
  t->origin = POINT{own.left + dc->s.viewport.x, own.top + dc->s.viewport.y};
  SpanRegion clip(own);
  // The origin is already set here, so reading uses the same coordinates as drawing, but
  // visibility and the clips below do not apply.
  if (forReading) {
    t->clip = SpanRegion(RECT{0, 0, s.width, s.height});
    return true;
  }
  // Climbs from the window to its top-level window, narrowing the clip at each step. One hidden
  // window on the way means nothing is drawn.
  for (Wnd* a = w; a != top; a = a->parent) {
    if (!a->Visible()) return false;
    clip = clip.IntersectRect(toSurface(a->parent, false));
    // A window's region is relative to its own top left corner. A handle that finds no region
    // counts as an empty one, which clips everything away.
    if (a->region) {
      SpanRegion r = AsRegion(a->region) ? AsRegion(a->region)->area : SpanRegion();
      const RECT ar = toSurface(a, true);
      r.Offset(ar.left, ar.top);
      clip = clip.Intersect(r);
    }
    if (a->style & WS_CLIPSIBLINGS) {
      // The children list runs from front to back, so the siblings before this window cover it,
      // and the loop can stop at the window itself.
      for (Wnd* sib : a->parent->children) {
        if (sib == a) break;
        if (sib->Visible()) clip = clip.SubtractRect(toSurface(sib, true));
      }
    }
  }
  if (w->style & WS_CLIPCHILDREN)
    for (Wnd* c : w->children)
      if (c->Visible()) clip = clip.SubtractRect(toSurface(c, true));
  // The paint area is in client coordinates even for a whole-window DC, so it is moved by the
  // client origin and not by own.
  if (dc->paintClip) {
    const RECT co = toSurface(w, false);
    RECT p = *dc->paintClip;
    OffsetRect(&p, co.left, co.top);
    clip = clip.IntersectRect(p);
  }
  // The DC's own clip is relative to the DC's corner without the viewport offset; own is used
  // because t->origin already includes the viewport.
  if (dc->s.clip) {
    SpanRegion c = *dc->s.clip;
    c.Offset(own.left, own.top);
    clip = clip.Intersect(c);
  }
  // Keeps the clip within the surface. Px does no checks, so this is what keeps writes inside the
  // pixel memory.
  t->clip = clip.IntersectRect(RECT{0, 0, s.width, s.height});
  return true;
}

// Takes target pixels. The rectangle may be larger than what was really drawn; it is cut to the
// surface, and an empty one is not reported.
void Touched(const Target& t, RECT r) {
  if (!t.top) return;
  RECT b{0, 0, t.width, t.height};
  IntersectRect(&r, &r, &b);
  if (!IsRectEmpty(&r)) SurfaceTouched(t.top, r);
}

// Calls f(y, x0, x1) for the parts of the target rectangle r inside the clip.
template <class F>
void ForClipped(const Target& t, const RECT& r, F f) {
  const auto& rows = t.clip.Rows();
  // The rows are ordered by y, so the walk starts at the first row at or below r.top and ends
  // before r.bottom. Spans leave out their right end, as rectangles do.
  for (auto it = rows.lower_bound(r.top); it != rows.end() && it->first < r.bottom; ++it)
    for (auto& span : it->second) {
      const int x0 = std::max<int>(span.first, r.left), x1 = std::min<int>(span.second, r.right);
      if (x0 < x1) f(it->first, x0, x1);
    }
}

// Swaps reversed edges before shifting, so a rectangle given from right to left covers the same
// pixels as its mirror.
RECT ToTarget(const Target& t, RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  OffsetRect(&r, t.origin.x, t.origin.y);
  return r;
}

// Pixels are stored blue, green, red, alpha, while a COLORREF has red in its lowest byte. Plain
// drawing makes the pixel opaque.
void PutColor(std::uint8_t* p, COLORREF c) {
  p[0] = GetBValue(c);
  p[1] = GetGValue(c);
  p[2] = GetRValue(c);
  p[3] = 255;
}

void FillArea(const Target& t, const RECT& r, COLORREF c) {
  ForClipped(t, r, [&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) PutColor(t.Px(x, y), c);
  });
}

// The area must already be in target pixels.
void FillRegionArea(const Target& t, const SpanRegion& area, COLORREF c) {
  const SpanRegion in = area.Intersect(t.clip);
  in.ForEach([&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) PutColor(t.Px(x, y), c);
  });
}

// Combines whole 32-bit pixels, alpha included; StretchBlt repairs the alpha afterwards. For
// SRCERASE a source byte of F0 over 3C gives F0 & C3 = C0. An operation not listed copies the
// source.
std::uint32_t Rop3(std::uint32_t d, std::uint32_t s, std::uint32_t p, DWORD rop) {
  switch (rop) {
    case SRCCOPY: return s;
    case SRCPAINT: return s | d;
    case SRCAND: return s & d;
    case SRCINVERT: return s ^ d;
    case SRCERASE: return s & ~d;
    case NOTSRCCOPY: return ~s;
    case NOTSRCERASE: return ~(s | d);
    case MERGECOPY: return s & p;
    case MERGEPAINT: return ~s | d;
    case PATCOPY: return p;
    case PATPAINT: return p | ~s | d;
    case PATINVERT: return p ^ d;
    case DSTINVERT: return ~d;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFFFF;
    default: return s;
  }
}

// Must agree with Rop3: the operations named here do not read s, so they may be called with a null
// source DC.
bool UsesSource(DWORD rop) {
  return rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS;
}

std::uint32_t Load(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Store(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Gives the brush colour in the layout of a loaded pixel, so that Rop3 can mix it with others:
// RGB(56, 98, 160) becomes 0xFF3862A0. A brush that is not found counts as hollow.
std::uint32_t PatternOf(Dc* dc, bool* hollow) {
  Brush* b = AsBrush(dc->s.brush);
  *hollow = !b || b->hollow;
  const COLORREF c = b ? b->color : 0xFFFFFF;
  return static_cast<std::uint32_t>(GetBValue(c)) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
         (static_cast<std::uint32_t>(GetRValue(c)) << 16) | 0xFF000000u;
}

FontSpec SpecOf(Dc* dc) {
  FontSpec f;
  Font* font = AsFont(dc->s.font);
  // A font that is no longer in the table leaves the default FontSpec, so text is still measured
  // and drawn.
  if (!font) return f;
  f.face = font->lf.lfFaceName;
  f.height = font->lf.lfHeight;
  f.weight = font->lf.lfWeight;
  f.italic = font->lf.lfItalic != 0;
  f.underline = font->lf.lfUnderline != 0;
  return f;
}

// Composites a coverage mask with the DC's text colour at target point (x, y), inside limit.
void BlendMask(const Target& t, const TextMask& m, int x, int y, COLORREF c, const RECT* limit) {
  RECT r{x, y, x + m.width, y + m.height};
  if (limit) IntersectRect(&r, &r, limit);
  const int cb = GetBValue(c), cg = GetGValue(c), cr = GetRValue(c);
  ForClipped(t, r, [&](int py, int x0, int x1) {
    // The pointer is shifted back by x so that it can be indexed with target columns. For a mask
    // 10 wide placed at x = 40, cov[40] in its third row is coverage[20].
    const std::uint8_t* cov = m.coverage.data() + static_cast<std::size_t>(py - y) * m.width - x;
    for (int px = x0; px < x1; ++px) {
      const int a = cov[px];
      if (!a) continue;
      std::uint8_t* d = t.Px(px, py);
      // Adding 127 rounds the division: black at coverage 128 over a blue of 200 gives (0 + 25400
      // + 127) / 255 = 100. Full coverage gives the text colour exactly.
      d[0] = static_cast<std::uint8_t>((cb * a + d[0] * (255 - a) + 127) / 255);
      d[1] = static_cast<std::uint8_t>((cg * a + d[1] * (255 - a) + 127) / 255);
      d[2] = static_cast<std::uint8_t>((cr * a + d[2] * (255 - a) + 127) / 255);
      d[3] = 255;
    }
  });
  Touched(t, r);
}

// Width 3 covers x - 1 to x + 1; an even width leans left and up, so width 2 covers x - 1 and x.
void DrawPixelSquare(const Target& t, int x, int y, int width, COLORREF c) {
  const int h = width / 2;
  FillArea(t, RECT{x - h, y - h, x - h + width, y - h + width}, c);
}

// Bresenham's method in whole numbers, for all directions. From (0, 0) to (3, 1) it draws (0, 0),
// (1, 0) and (2, 1), and the end point only when last is set. Both tests use the error as it was
// before the step, so a step can go diagonally.
void DrawLine(const Target& t, int x0, int y0, int x1, int y1, int width, COLORREF c, bool last) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (x0 == x1 && y0 == y1) {
      if (last) DrawPixelSquare(t, x0, y0, width, c);
      break;
    }
    DrawPixelSquare(t, x0, y0, width, c);
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

// Outline and interior of a shape given as a region of its full extent.
void DrawShape(Dc* dc, const Target& t, const SpanRegion& outer, const RECT& box, bool round, int ew, int eh) {
  Pen* pen = AsPen(dc->s.pen);
  const bool hasPen = pen && pen->style != PS_NULL;
  const int pw = hasPen ? pen->width : 0;
  RECT inner = box;
  // The pen lies wholly inside the box: the interior is the box less the pen width on each side,
  // and the corner ellipse shrinks by twice that. With a pen of 2, a corner of 20 becomes 16.
  InflateRect(&inner, -pw, -pw);
  SpanRegion innerArea = round ? SpanRegion::RoundRect(inner, std::max(ew - 2 * pw, 0), std::max(eh - 2 * pw, 0))
                               : SpanRegion(inner);
  bool hollow = false;
  const std::uint32_t pat = PatternOf(dc, &hollow);
  if (!hollow) FillRegionArea(t, innerArea, RGB((pat >> 16) & 0xFF, (pat >> 8) & 0xFF, pat & 0xFF));
  // The outline is what the outer shape has beyond the interior, so the two do not overlap, and a
  // hollow brush leaves the pixels inside as they were.
  if (hasPen) FillRegionArea(t, outer.Subtract(innerArea), pen->color);
  Touched(t, box);
}

// Drops the mark of a mnemonic and keeps its letter: "&File" gives "File", "A && B" gives "A & B",
// and an & at the end vanishes.
std::wstring StripPrefix(const std::wstring& s) {
  std::wstring out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == L'&') {
      if (i + 1 < s.size()) out += s[++i];
      continue;
    }
    out += s[i];
  }
  return out;
}

DWORD SysColor(int index) {
  switch (index) {
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    default: return RGB(200, 200, 200);
  }
}
}  // namespace

// The paint clip is copied, so the caller's rectangle need not outlive the call.
HDC MakeWindowDc(HWND hwnd, bool wholeWindow, const RECT* paintClip) {
  if (!IsWindow(hwnd)) return nullptr;
  HDC h = NewDc(false, hwnd, wholeWindow);
  if (paintClip) AsDc(h)->paintClip = *paintClip;
  return h;
}

// Frees the window DCs of one window, so that none is left with its handle. Memory DCs have no
// window and stay.
void ReleaseDcsOf(HWND hwnd) {
  for (auto it = Dcs().begin(); it != Dcs().end();) {
    if (!it->second->memory && it->second->hwnd == hwnd) it = Dcs().erase(it);
    else ++it;
  }
}

// DCs go first, since they refer to the objects. Stock objects stay because the stock table goes
// on handing out their handles.
void DestroyGdiObjects() {
  Dcs().clear();
  for (auto it = Objects().begin(); it != Objects().end();) {
    if (it->second->stock) ++it;
    else it = Objects().erase(it);
  }
}

void SurfaceTouched(Wnd* top, const RECT& r) {
  if (Desk().backend && top) Desk().backend->SurfaceChanged(top->handle, r);
}

// Paints only the bands around the client area, so the window's own content is untouched. In a 200
// x 100 window with the client at (3, 26, 197, 97), the top band is 26 high, the side bands are 3
// wide and the bottom one is 3 high.
void DrawDefaultFrame(HWND hwnd) {
  Wnd* w = FromHandle(hwnd);
  if (!w) return;
  const int W = w->rect.right - w->rect.left, H = w->rect.bottom - w->rect.top;
  const RECT c = w->client;
  // Without a frame there is nothing to paint, and no DC is made.
  if (c.left == 0 && c.top == 0 && c.right == W && c.bottom == H) return;
  HDC dc = GetWindowDC(hwnd);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  const RECT bands[4] = {{0, 0, W, c.top}, {0, c.top, c.left, c.bottom}, {c.right, c.top, W, c.bottom}, {0, c.bottom, W, H}};
  for (const RECT& b : bands) FillRect(dc, &b, face);
  // WS_CAPTION is made of two bits, and a window with only one of them has a border but no
  // caption, so both are compared.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    // The insets without the caption bits give the thickness of the frame; the caption bar starts
    // that far in from the window's edge.
    const RECT ins = StandardInsets(w->style & ~WS_CAPTION, w->exStyle);
    const int f = ins.left;
    const bool active = TopLevelOf(w) && TopLevelOf(w)->handle == Desk().active;
    RECT cap{f, f, W - f, c.top - (c.top - f - GetSystemMetrics(SM_CYCAPTION))};
    cap.bottom = f + GetSystemMetrics(SM_CYCAPTION);
    HBRUSH capBrush = CreateSolidBrush(active ? RGB(56, 98, 160) : RGB(150, 160, 175));
    FillRect(dc, &cap, capBrush);
    DeleteObject(capBrush);
    // A new DC has an opaque background, which would paint a box in the background colour behind
    // the caption text.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT text = cap;
    text.left += 6;
    DrawText(dc, w->text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (w->style & WS_SYSMENU) {
      RECT box{cap.right - 22, cap.top, cap.right, cap.bottom};
      DrawText(dc, L"\u00D7", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, old);
  }
  ReleaseDC(hwnd, dc);
}

namespace {
// A Graphics over a DC draws into the same bitmap. Its clip is one rectangle: the bounding box
// of the DC's clip. The window shows whatever it draws there.
bool ResolveForGraphics(HDC hdc, Gdiplus::DeviceTarget* out) {
  Dc* dc = AsDc(hdc);
  Target t;
  if (!dc || !out || !Resolve(dc, &t)) return false;
  if (dc->memory) {
    Bitmap* b = AsBitmap(dc->s.bitmap);
    out->bitmap = b->image.get();
  } else {
    out->bitmap = t.top->surface->image.get();
  }
  const RECT box = t.clip.Box();
  out->origin = Gdiplus::Point(t.origin.x, t.origin.y);
  out->clip = Gdiplus::Rect(box.left, box.top, box.right - box.left, box.bottom - box.top);
  // Reports the whole clip box at once, as nothing here can tell which pixels the Graphics will
  // change.
  Touched(t, box);
  // The Graphics draws after this; what it drew is reported again when the DC goes.
  dc->graphicsDrawn = !dc->memory;
  return true;
}

// Initialising this constant is what installs the resolver; the comma expression gives it a value.
const bool g_resolverInstalled = (Gdiplus::SetDeviceTargetResolver(&ResolveForGraphics), true);
}  // namespace

bool IsLiveDc(HDC dc) { return AsDc(dc) != nullptr; }
bool IsLiveGdiObject(HGDIOBJ obj) { return Lookup(obj) != nullptr; }

// Lends out the pixel memory for direct drawing. The caller has to stay within the clip
// rectangles, add the origin to logical coordinates, step rows by the signed stride, and then
// report the change through UnlockDcPixels.
bool LockDcPixels(HDC hdc, DcPixels* out) {
  Dc* dc = AsDc(hdc);
  Target t;
  if (!dc || !out || !Resolve(dc, &t)) return false;
  out->row0 = t.row0;
  out->stride = t.stride;
  out->width = t.width;
  out->height = t.height;
  out->origin = t.origin;
  out->clip = t.clip.Rects();
  return true;
}

// The rectangle is in target pixels. Resolving for reading is enough, since only the surface and
// its size are needed for the report.
void UnlockDcPixels(HDC hdc, const RECT& touched) {
  Dc* dc = AsDc(hdc);
  Target t;
  if (dc && Resolve(dc, &t, true)) Touched(t, touched);
}

}  // namespace platform::win

using namespace platform::win;

// Without a window the DC has no surface, but it can still hold a font and measure text, which
// does not need Resolve.
HDC GetDC(HWND hwnd) {
  if (!hwnd) return NewDc(false, nullptr, false);
  return MakeWindowDc(hwnd, false, nullptr);
}

HDC GetWindowDC(HWND hwnd) { return hwnd ? MakeWindowDc(hwnd, true, nullptr) : NewDc(false, nullptr, true); }

// Refuses memory DCs, which belong to DeleteDC. The report must come before the DC is erased, as
// it needs the DC to find the surface.
int ReleaseDC(HWND, HDC dc) {
  Dc* d = AsDc(dc);
  if (!d || d->memory) return 0;
  if (Target t; d->graphicsDrawn && Resolve(d, &t)) Touched(t, t.clip.Box());
  Dcs().erase(dc);
  return 1;
}

HDC CreateCompatibleDC(HDC) { return NewDc(true, nullptr, false); }

BOOL DeleteDC(HDC dc) {
  Dc* d = AsDc(dc);
  if (!d) return FALSE;
  // Lets go of the bitmap, so that it can be deleted or selected into another DC.
  if (Bitmap* b = AsBitmap(d->s.bitmap); b && b->selectedIn == dc) b->selectedIn = nullptr;
  Dcs().erase(dc);
  return TRUE;
}

HWND WindowFromDC(HDC dc) {
  Dc* d = AsDc(dc);
  return d && !d->memory ? d->hwnd : nullptr;
}

// The device has a fixed 96 pixels per inch, the value the dialog font heights are worked out
// with. An index not listed gives 0.
int GetDeviceCaps(HDC, int index) {
  switch (index) {
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return 32;
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    default: return 0;
  }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
  Dc* dc = AsDc(hdc);
  if (!dc || !obj) return nullptr;
  if (auto* rgn = dynamic_cast<Region*>(Lookup(obj))) {
    dc->s.clip = rgn->area;
    // A region is copied into the clip and not selected as an object, so the return value is a
    // region code, not a handle to select back later.
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(SIMPLEREGION));
  }
  GdiObject* o = Lookup(obj);
  if (!o) return nullptr;
  switch (o->type) {
    // The cast goes down to the concrete type and up to the handle type, because the handle is a
    // different base from GdiObject.
    case OBJ_BRUSH: { HGDIOBJ old = dc->s.brush; dc->s.brush = static_cast<HBRUSH>(static_cast<Brush*>(o)); return old; }
    case OBJ_PEN: { HGDIOBJ old = dc->s.pen; dc->s.pen = static_cast<HPEN>(static_cast<Pen*>(o)); return old; }
    case OBJ_FONT: { HGDIOBJ old = dc->s.font; dc->s.font = static_cast<HFONT>(static_cast<Font*>(o)); return old; }
    case OBJ_BITMAP: {
      if (!dc->memory) return nullptr;
      auto* b = static_cast<Bitmap*>(o);
      // A bitmap belongs to one DC at a time. The mark counts only while the DC it names still
      // exists.
      if (b->selectedIn && b->selectedIn != hdc && !b->stock && AsDc(b->selectedIn)) return nullptr;
      HGDIOBJ old = dc->s.bitmap;
      // The old bitmap is let go before the new one is marked, so selecting the same bitmap again
      // leaves it marked.
      if (Bitmap* ob = AsBitmap(dc->s.bitmap); ob && ob->selectedIn == hdc) ob->selectedIn = nullptr;
      dc->s.bitmap = static_cast<HBITMAP>(b);
      if (!b->stock) b->selectedIn = hdc;
      return old;
    }
    default: return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  Dc* dc = AsDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_BRUSH: return dc->s.brush;
    case OBJ_PEN: return dc->s.pen;
    case OBJ_FONT: return dc->s.font;
    case OBJ_BITMAP: return dc->s.bitmap;
    default: return nullptr;
  }
}

// Returns the depth after saving, counted from 1, which RestoreDC takes as a level.
int SaveDC(HDC hdc) {
  Dc* dc = AsDc(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->s);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
  Dc* dc = AsDc(hdc);
  if (!dc || dc->saved.empty()) return FALSE;
  const int n = static_cast<int>(dc->saved.size());
  // A negative number counts back from the latest state, a positive one names a level. With 3
  // saved states, -1 takes index 2, and 1 takes index 0.
  const int index = saved < 0 ? n + saved : saved - 1;
  if (index < 0 || index >= n) return FALSE;
  dc->s = dc->saved[index];
  // Drops the restored state and those saved after it.
  dc->saved.resize(index);
  return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  // The limit is 2^28 pixels, which is 1 GiB at 4 bytes each, and the product is taken in 64 bits.
  // A size of 0 passes and gives a bitmap that Resolve will not draw on.
  if (width < 0 || height < 0 || static_cast<long long>(width) * height > (1ll << 28)) return nullptr;
  return NewBitmap(width, height, false);
}

HBITMAP CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits) {
  HBITMAP h = CreateCompatibleBitmap(nullptr, width, height);
  Bitmap* b = AsBitmap(h);
  if (!b || !bits) return h;
  const auto* src = static_cast<const std::uint8_t*>(bits);
  if (bitsPerPixel == 32) {
    // Reads the bitmap's full size from the caller's memory, which must be at least width * height
    // * 4 bytes.
    std::memcpy(b->Data(), src, b->Bytes());
  } else if (bitsPerPixel == 24) {
    // Source rows are padded to 4 bytes: a width of 5 takes 15 bytes and is stored in 16.
    const int stride = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        std::uint8_t* d = b->Row(y) + x * 4;
        std::memcpy(d, src + y * stride + x * 3, 3);
        d[3] = 255;
      }
  }
  return h;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
  if (!info || info->bmiHeader.biBitCount != 32) return nullptr;
  const int w = info->bmiHeader.biWidth, h = std::abs(info->bmiHeader.biHeight);
  HBITMAP hb = CreateCompatibleBitmap(nullptr, w, h);
  Bitmap* b = AsBitmap(hb);
  if (!b) return nullptr;
  // A positive height means bottom-up by the platform's convention. The flag is set after
  // creation, since the memory is the same and only the reading of rows differs.
  b->bottomUp = info->bmiHeader.biHeight > 0;
  // The memory belongs to the bitmap: it is shared with drawing and ends with the handle.
  if (bits) *bits = b->Data();
  return hb;
}

// The bits come top row first, even for a bottom-up bitmap. A short buffer fills what it can: for
// a bitmap 10 wide, 100 bytes fill two rows and half of the third. Returns the bytes taken.
LONG SetBitmapBits(HBITMAP bmp, DWORD bytes, const void* bits) {
  Bitmap* b = AsBitmap(bmp);
  if (!b || !bits) return 0;
  const std::size_t n = std::min<std::size_t>(bytes, b->Bytes());
  for (int y = 0; y < b->height; ++y) {
    const std::size_t off = static_cast<std::size_t>(y) * b->width * 4;
    if (off >= n) break;
    std::memcpy(b->Row(y), static_cast<const std::uint8_t*>(bits) + off, std::min<std::size_t>(n - off, b->width * 4u));
  }
  return static_cast<LONG>(n);
}

// The reverse of SetBitmapBits, with the same row order and the same cut at the shorter length.
LONG GetBitmapBits(HBITMAP bmp, LONG bytes, void* bits) {
  Bitmap* b = AsBitmap(bmp);
  if (!b || !bits || bytes <= 0) return 0;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(bytes), b->Bytes());
  for (int y = 0; y < b->height; ++y) {
    const std::size_t off = static_cast<std::size_t>(y) * b->width * 4;
    if (off >= n) break;
    std::memcpy(static_cast<std::uint8_t*>(bits) + off, b->Row(y), std::min<std::size_t>(n - off, b->width * 4u));
  }
  return static_cast<LONG>(n);
}

// With a null buffer it returns the size needed, and 0 when the buffer is too small. It answers
// for bitmaps and fonts only. The bits pointer of a bitmap is the start of its memory, so for a
// bottom-up one it points to the bottom row.
int GetObject(HGDIOBJ obj, int size, void* out) {
  GdiObject* o = Lookup(obj);
  if (!o) return 0;
  if (auto* b = dynamic_cast<Bitmap*>(o)) {
    if (!out) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    *static_cast<BITMAP*>(out) = BITMAP{0, b->width, b->height, b->width * 4, 1, 32, b->Data()};
    return sizeof(BITMAP);
  }
  if (auto* f = dynamic_cast<Font*>(o)) {
    if (!out) return sizeof(LOGFONTW);
    if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
    *static_cast<LOGFONTW*>(out) = f->lf;
    return sizeof(LOGFONTW);
  }
  return 0;
}

HBRUSH CreateSolidBrush(COLORREF color) { return NewBrush(color, false, false); }

// Made once for each index and marked stock, so callers may pass it to DeleteObject without losing
// the shared brush.
HBRUSH GetSysColorBrush(int index) {
  auto it = Stock().find(1000 + index);
  if (it != Stock().end()) return static_cast<HBRUSH>(static_cast<HBRUSH__*>(static_cast<HGDIOBJ__*>(it->second)));
  HBRUSH b = NewBrush(SysColor(index), false, true);
  Stock()[1000 + index] = b;
  return b;
}

DWORD GetSysColor(int index) { return SysColor(index); }

HPEN CreatePen(int style, int width, COLORREF color) { return NewPen(style, width, color, false); }

HFONT CreateFontIndirect(const LOGFONTW* lf) {
  if (!lf) return nullptr;
  auto f = std::make_unique<Font>();
  f->lf = *lf;
  // Ends the name by force, because SpecOf later reads it as a zero-terminated string.
  f->lf.lfFaceName[31] = 0;
  return Register<Font, HFONT>(std::move(f), OBJ_FONT);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) {
    std::size_t n = 0;
    // Copies at most 31 characters, leaving room for the closing zero in the 32-character field.
    for (; face[n] && n < 31; ++n) lf.lfFaceName[n] = face[n];
    lf.lfFaceName[n] = 0;
  }
  return CreateFontIndirect(&lf);
}

// Each object is made on first request and then shared. An unknown index gives null and is not
// stored.
HGDIOBJ GetStockObject(int index) {
  auto it = Stock().find(index);
  if (it != Stock().end()) return it->second;
  HGDIOBJ h = nullptr;
  switch (index) {
    case WHITE_BRUSH: h = NewBrush(RGB(255, 255, 255), false, true); break;
    case LTGRAY_BRUSH: h = NewBrush(RGB(192, 192, 192), false, true); break;
    case GRAY_BRUSH: h = NewBrush(RGB(128, 128, 128), false, true); break;
    case DKGRAY_BRUSH: h = NewBrush(RGB(64, 64, 64), false, true); break;
    case BLACK_BRUSH: h = NewBrush(RGB(0, 0, 0), false, true); break;
    case NULL_BRUSH: h = NewBrush(0, true, true); break;
    case WHITE_PEN: h = NewPen(PS_SOLID, 1, RGB(255, 255, 255), true); break;
    case BLACK_PEN: h = NewPen(PS_SOLID, 1, RGB(0, 0, 0), true); break;
    case NULL_PEN: h = NewPen(PS_NULL, 1, 0, true); break;
    case SYSTEM_FONT: case DEFAULT_GUI_FONT: {
      LOGFONTW lf{};
      // By the platform's convention a positive height is the cell height and a negative one the
      // character height.
      lf.lfHeight = index == SYSTEM_FONT ? 16 : -12;
      const wchar_t* face = L"MS Shell Dlg";
      for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
      HFONT f = CreateFontIndirect(&lf);
      // CreateFontIndirect makes ordinary fonts. Without the mark DeleteObject would free this one
      // while the stock table still held its handle.
      AsFont(f)->stock = true;
      h = f;
      break;
    }
    default: return nullptr;
  }
  Stock()[index] = h;
  return h;
}

// Stock objects report success and stay. A bitmap selected in a live DC is refused; a selected
// brush, pen or font is deleted, and the DC's later lookups of it find nothing.
BOOL DeleteObject(HGDIOBJ obj) {
  GdiObject* o = Lookup(obj);
  if (!o) return FALSE;
  if (o->stock) return TRUE;
  if (auto* b = dynamic_cast<Bitmap*>(o); b && b->selectedIn && AsDc(b->selectedIn)) return FALSE;
  Objects().erase(obj);
  return TRUE;
}

namespace {
HRGN NewRegion(SpanRegion area) {
  auto r = std::make_unique<Region>();
  r->area = std::move(area);
  // Regions are registered with type 0; SelectObject recognises them by their class before it
  // looks at the type.
  return Register<Region, HRGN>(std::move(r), 0);
}
}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRegion(SpanRegion(RECT{l, t, r, b})); }
HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int ew, int eh) {
  return NewRegion(SpanRegion::RoundRect(RECT{l, t, r, b}, ew, eh));
}
HRGN CreateEllipticRgn(int l, int t, int r, int b) { return NewRegion(SpanRegion::Ellipse(RECT{l, t, r, b})); }

// The target must be an existing region and may also be one of the sources. The second source may
// be null for RGN_COPY alone. Any result that is not empty is reported as COMPLEXREGION, even a
// single rectangle.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  Region* d = AsRegion(dst);
  Region* ra = AsRegion(a);
  Region* rb = AsRegion(b);
  if (!d || !ra || (mode != RGN_COPY && !rb)) return RGN_ERROR;
  switch (mode) {
    case RGN_AND: d->area = ra->area.Intersect(rb->area); break;
    case RGN_OR: d->area = ra->area.Union(rb->area); break;
    case RGN_XOR: d->area = ra->area.Xor(rb->area); break;
    case RGN_DIFF: d->area = ra->area.Subtract(rb->area); break;
    case RGN_COPY: d->area = ra->area; break;
    default: return RGN_ERROR;
  }
  return d->area.Empty() ? NULLREGION : COMPLEXREGION;
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  Region* r = AsRegion(rgn);
  return r && r->area.Contains(x, y) ? TRUE : FALSE;
}

int GetRgnBox(HRGN rgn, RECT* out) {
  Region* r = AsRegion(rgn);
  if (!r || !out) return RGN_ERROR;
  *out = r->area.Box();
  return r->area.Empty() ? NULLREGION : COMPLEXREGION;
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  Region* r = AsRegion(rgn);
  if (!r) return RGN_ERROR;
  r->area.Offset(dx, dy);
  return r->area.Empty() ? NULLREGION : COMPLEXREGION;
}

// The region is copied, so the caller may delete or change it afterwards. It is taken in device
// coordinates, and the viewport is not added. A null region removes the clip.
int SelectClipRgn(HDC hdc, HRGN rgn) {
  Dc* dc = AsDc(hdc);
  if (!dc) return RGN_ERROR;
  if (!rgn) {
    dc->s.clip.reset();
    return SIMPLEREGION;
  }
  Region* r = AsRegion(rgn);
  if (!r) return RGN_ERROR;
  dc->s.clip = r->area;
  return r->area.Empty() ? NULLREGION : COMPLEXREGION;
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
  Dc* dc = AsDc(hdc);
  if (!dc) return RGN_ERROR;
  // The clip is kept in device coordinates, so the viewport is added: with a viewport of (10, 20),
  // the rectangle (0, 0, 50, 50) is stored as (10, 20, 60, 70).
  RECT rc{l + dc->s.viewport.x, t + dc->s.viewport.y, r + dc->s.viewport.x, b + dc->s.viewport.y};
  dc->s.clip = dc->s.clip ? dc->s.clip->IntersectRect(rc) : SpanRegion(rc);
  return dc->s.clip->Empty() ? NULLREGION : COMPLEXREGION;
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
  Dc* dc = AsDc(hdc);
  Target tg;
  if (!dc || !Resolve(dc, &tg)) return RGN_ERROR;
  // No clip means no limit, and there would be nothing to subtract from; a rectangle far larger
  // than a surface stands in for it.
  if (!dc->s.clip) dc->s.clip = SpanRegion(RECT{-100000, -100000, 100000, 100000});
  RECT rc{l + dc->s.viewport.x, t + dc->s.viewport.y, r + dc->s.viewport.x, b + dc->s.viewport.y};
  dc->s.clip = dc->s.clip->SubtractRect(rc);
  return COMPLEXREGION;
}

int GetClipBox(HDC hdc, RECT* r) {
  Dc* dc = AsDc(hdc);
  Target t;
  if (!dc || !r || !Resolve(dc, &t)) return RGN_ERROR;
  *r = t.clip.Box();
  // The clip is in target pixels, so the origin is taken off again to give logical coordinates.
  OffsetRect(r, -t.origin.x, -t.origin.y);
  return t.clip.Empty() ? NULLREGION : COMPLEXREGION;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  Dc* dc = AsDc(hdc);
  Region* r = AsRegion(rgn);
  Brush* b = AsBrush(brush);
  Target t;
  if (!dc || !r || !b || !Resolve(dc, &t)) return FALSE;
  if (b->hollow) return TRUE;
  // The shift is done on a copy, as the caller's region has to keep its place.
  SpanRegion area = r->area;
  area.Offset(t.origin.x, t.origin.y);
  FillRegionArea(t, area, b->color);
  Touched(t, area.Box());
  return TRUE;
}

COLORREF SetTextColor(HDC hdc, COLORREF c) {
  Dc* dc = AsDc(hdc);
  if (!dc) return CLR_INVALID;
  // Swapping stores the new colour and leaves the old one in c, which is what the caller gets
  // back. The other setters of this kind work the same way.
  std::swap(dc->s.text, c);
  return c;
}
COLORREF GetTextColor(HDC hdc) { Dc* dc = AsDc(hdc); return dc ? dc->s.text : CLR_INVALID; }
COLORREF SetBkColor(HDC hdc, COLORREF c) {
  Dc* dc = AsDc(hdc);
  if (!dc) return CLR_INVALID;
  std::swap(dc->s.bk, c);
  return c;
}
COLORREF GetBkColor(HDC hdc) { Dc* dc = AsDc(hdc); return dc ? dc->s.bk : CLR_INVALID; }
int SetBkMode(HDC hdc, int mode) {
  Dc* dc = AsDc(hdc);
  if (!dc) return 0;
  std::swap(dc->s.bkMode, mode);
  return mode;
}
int GetBkMode(HDC hdc) { Dc* dc = AsDc(hdc); return dc ? dc->s.bkMode : 0; }
int SetStretchBltMode(HDC hdc, int mode) {
  Dc* dc = AsDc(hdc);
  if (!dc) return 0;
  std::swap(dc->s.stretchMode, mode);
  return mode;
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
  Dc* dc = AsDc(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->s.viewport;
  dc->s.viewport = POINT{x, y};
  return TRUE;
}
BOOL GetViewportOrgEx(HDC hdc, POINT* out) {
  Dc* dc = AsDc(hdc);
  if (!dc || !out) return FALSE;
  *out = dc->s.viewport;
  return TRUE;
}

int FillRect(HDC hdc, const RECT* r, HBRUSH brush) {
  Dc* dc = AsDc(hdc);
  Brush* b = AsBrush(brush);
  Target t;
  if (!dc || !r || !b || !Resolve(dc, &t)) return 0;
  // A hollow brush is valid and paints nothing, so the call succeeds.
  if (b->hollow) return 1;
  const RECT d = ToTarget(t, *r);
  FillArea(t, d, b->color);
  Touched(t, d);
  return 1;
}

int FrameRect(HDC hdc, const RECT* r, HBRUSH brush) {
  if (!r) return 0;
  const RECT sides[4] = {{r->left, r->top, r->right, r->top + 1},
                         {r->left, r->bottom - 1, r->right, r->bottom},
                         {r->left, r->top, r->left + 1, r->bottom},
                         {r->right - 1, r->top, r->right, r->bottom}};
  for (const RECT& s : sides) FillRect(hdc, &s, brush);
  return 1;
}

// Passes no source, so it works for the operations that UsesSource rules out and fails for the
// others.
BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  return BitBlt(hdc, x, y, w, h, nullptr, 0, 0, rop);
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  Dc* dd = AsDc(dst);
  Target dt;
  if (!dd || !Resolve(dd, &dt)) return FALSE;
  if (w == 0 || h == 0) return TRUE;
  const bool needSrc = UsesSource(rop);
  Target st;
  Dc* sd = needSrc ? AsDc(src) : nullptr;
  // The source is resolved for reading, so parts of a window covered by others can still be
  // copied.
  if (needSrc && (!sd || !Resolve(sd, &st, true))) return FALSE;
  if (needSrc && (sw == 0 || sh == 0)) return TRUE;
  bool hollow = false;
  const std::uint32_t pat = PatternOf(dd, &hollow);
  // A hollow brush has no pattern to give; for these operations the call succeeds and leaves the
  // pixels alone.
  if (hollow && (rop == PATCOPY || rop == PATINVERT || rop == PATPAINT || rop == MERGECOPY)) return TRUE;
  // Snapshot the source block so that overlapping copies within one surface read old pixels.
  const int aw = std::abs(sw), ah = std::abs(sh);
  std::vector<std::uint32_t> block;
  std::vector<bool> valid;
  if (needSrc) {
    block.resize(static_cast<std::size_t>(aw) * ah);
    valid.resize(block.size());
    // A negative source extent runs back from the start point: sx = 20 and sw = -10 cover columns
    // 11 to 20.
    const int bx = (sw < 0 ? sx + sw + 1 : sx) + st.origin.x, by = (sh < 0 ? sy + sh + 1 : sy) + st.origin.y;
    for (int j = 0; j < ah; ++j)
      for (int i = 0; i < aw; ++i) {
        const int px = bx + i, py = by + j;
        const bool ok = px >= 0 && py >= 0 && px < st.width && py < st.height;
        valid[static_cast<std::size_t>(j) * aw + i] = ok;
        if (ok) block[static_cast<std::size_t>(j) * aw + i] = Load(st.Px(px, py));
      }
  }
  // A negative extent runs leftwards (upwards) from x (y), covering x + w + 1 .. x.
  RECT dl{w < 0 ? x + w + 1 : x, h < 0 ? y + h + 1 : y, 0, 0};
  dl.right = dl.left + std::abs(w);
  dl.bottom = dl.top + std::abs(h);
  const RECT d = ToTarget(dt, dl);
  // Mirrored only when one of the two extents is negative; two negative ones cancel out.
  const bool flipX = (w < 0) != (sw < 0), flipY = (h < 0) != (sh < 0);
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  ForClipped(dt, d, [&](int py, int x0, int x1) {
    // Takes the nearest source row by truncation: 10 rows stretched to 20 give row 3 for offset 7.
    // d is the unclipped rectangle, so clipping does not change which source pixel goes where.
    int j = static_cast<int>(static_cast<long long>(py - d.top) * ah / dh);
    if (flipY) j = ah - 1 - j;
    for (int px = x0; px < x1; ++px) {
      std::uint8_t* p = dt.Px(px, py);
      std::uint32_t s = 0;
      if (needSrc) {
        int i = static_cast<int>(static_cast<long long>(px - d.left) * aw / dw);
        if (flipX) i = aw - 1 - i;
        const std::size_t k = static_cast<std::size_t>(j) * aw + i;
        // Where the source lies outside its surface there is no pixel to copy, and the destination
        // keeps its own.
        if (!valid[k]) continue;
        s = block[k];
      }
      std::uint32_t v = Rop3(Load(p), s, pat, rop);
      // The operations also act on the alpha byte, and SRCINVERT of two opaque pixels would give
      // alpha 0. Only a plain copy keeps the source's alpha.
      if (rop != SRCCOPY) v |= 0xFF000000u;
      Store(p, v);
    }
  });
  Touched(dt, d);
  return TRUE;
}

BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION blend) {
  Dc* dd = AsDc(dst);
  Dc* sd = AsDc(src);
  Target dt, st;
  if (!dd || !sd || !Resolve(dd, &dt) || !Resolve(sd, &st, true) || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
    return FALSE;
  const RECT d = ToTarget(dt, RECT{x, y, x + w, y + h});
  const bool perPixel = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
  ForClipped(dt, d, [&](int py, int x0, int x1) {
    // Truncates to the nearest earlier source row; a row outside the source is left out, and the
    // return ends only this span.
    const int spy = sy + st.origin.y + static_cast<int>(static_cast<long long>(py - d.top) * sh / h);
    if (spy < 0 || spy >= st.height) return;
    for (int px = x0; px < x1; ++px) {
      const int spx = sx + st.origin.x + static_cast<int>(static_cast<long long>(px - d.left) * sw / w);
      if (spx < 0 || spx >= st.width) continue;
      const std::uint8_t* s = st.Px(spx, spy);
      std::uint8_t* p = dt.Px(px, py);
      // The pixel's alpha is scaled by the constant one: 128 with a constant of 128 gives 16384 /
      // 255 = 64. Without AC_SRC_ALPHA the constant alone counts.
      const int a = (perPixel ? s[3] : 255) * blend.SourceConstantAlpha / 255;
      // The source colour is multiplied by a here, so it is taken as a plain colour, not as one
      // already multiplied by its alpha.
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((s[c] * a + p[c] * (255 - a) + 127) / 255);
      // An opaque destination stays opaque: with a = 64 the result is 64 + 191 = 255.
      p[3] = static_cast<std::uint8_t>(a + p[3] * (255 - a) / 255);
    }
  });
  Touched(dt, d);
  return TRUE;
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT key) {
  Dc* dd = AsDc(dst);
  Dc* sd = AsDc(src);
  Target dt, st;
  if (!dd || !sd || !Resolve(dd, &dt) || !Resolve(sd, &st, true) || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
    return FALSE;
  const RECT d = ToTarget(dt, RECT{x, y, x + w, y + h});
  ForClipped(dt, d, [&](int py, int x0, int x1) {
    const int spy = sy + st.origin.y + static_cast<int>(static_cast<long long>(py - d.top) * sh / h);
    if (spy < 0 || spy >= st.height) return;
    for (int px = x0; px < x1; ++px) {
      const int spx = sx + st.origin.x + static_cast<int>(static_cast<long long>(px - d.left) * sw / w);
      if (spx < 0 || spx >= st.width) continue;
      const std::uint8_t* s = st.Px(spx, spy);
      // Compares the colour without alpha, and ignores the top byte of the key. Pixels equal to
      // the key leave the destination as it was.
      if (RGB(s[2], s[1], s[0]) == (key & 0xFFFFFF)) continue;
      std::uint8_t* p = dt.Px(px, py);
      std::memcpy(p, s, 3);
      p[3] = 255;
    }
  });
  Touched(dt, d);
  return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c) {
  Dc* dc = AsDc(hdc);
  Target t;
  if (!dc || !Resolve(dc, &t)) return CLR_INVALID;
  const int px = x + t.origin.x, py = y + t.origin.y;
  // A point that is clipped away is not drawn and gives CLR_INVALID, like a failure.
  if (!t.clip.Contains(px, py)) return CLR_INVALID;
  PutColor(t.Px(px, py), c);
  Touched(t, RECT{px, py, px + 1, py + 1});
  return c & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Dc* dc = AsDc(hdc);
  Target t;
  if (!dc || !Resolve(dc, &t, true)) return CLR_INVALID;
  const int px = x + t.origin.x, py = y + t.origin.y;
  // Reading is limited by the surface and not by the clip, and Px itself does not check.
  if (px < 0 || py < 0 || px >= t.width || py >= t.height) return CLR_INVALID;
  const std::uint8_t* p = t.Px(px, py);
  return RGB(p[2], p[1], p[0]);
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
  Dc* dc = AsDc(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->s.pos;
  dc->s.pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  Dc* dc = AsDc(hdc);
  Target t;
  if (!dc) return FALSE;
  const POINT from = dc->s.pos;
  // The position moves even when nothing can be drawn, so a chain of lines goes on from the right
  // point.
  dc->s.pos = POINT{x, y};
  Pen* pen = AsPen(dc->s.pen);
  if (!pen || pen->style == PS_NULL || !Resolve(dc, &t)) return TRUE;
  // The end point is left out, so that in a chain of lines it is drawn once, as the start of the
  // next one.
  DrawLine(t, from.x + t.origin.x, from.y + t.origin.y, x + t.origin.x, y + t.origin.y, pen->width, pen->color, false);
  // The reported rectangle is widened by the pen width, since the squares of a thick pen reach
  // beyond the line's own points.
  RECT r{std::min<int>(from.x, x), std::min<int>(from.y, y), std::max<int>(from.x, x) + 1, std::max<int>(from.y, y) + 1};
  InflateRect(&r, pen->width, pen->width);
  Touched(t, ToTarget(t, r));
  return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int tp, int r, int b) {
  Dc* dc = AsDc(hdc);
  Target t;
  if (!dc || !Resolve(dc, &t)) return FALSE;
  const RECT box = ToTarget(t, RECT{l, tp, r, b});
  DrawShape(dc, t, SpanRegion(box), box, false, 0, 0);
  return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int tp, int r, int b) {
  Dc* dc = AsDc(hdc);
  Target t;
  if (!dc || !Resolve(dc, &t)) return FALSE;
  const RECT box = ToTarget(t, RECT{l, tp, r, b});
  // The corner size is that of the whole box, so DrawShape's rounded interior becomes an ellipse
  // as well.
  DrawShape(dc, t, SpanRegion::Ellipse(box), box, true, box.right - box.left, box.bottom - box.top);
  return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int tp, int r, int b, int ew, int eh) {
  Dc* dc = AsDc(hdc);
  Target t;
  if (!dc || !Resolve(dc, &t)) return FALSE;
  const RECT box = ToTarget(t, RECT{l, tp, r, b});
  DrawShape(dc, t, SpanRegion::RoundRect(box, ew, eh), box, true, ew, eh);
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* r) {
  Dc* dc = AsDc(hdc);
  Target t;
  if (!dc || !r || !Resolve(dc, &t)) return FALSE;
  const RECT d = ToTarget(t, *r);
  // A dotted frame drawn by inverting every other pixel, so that drawing it twice removes it.
  auto dot = [&](int x, int y) {
    // The pattern depends on the pixel's place in the target and not in the rectangle, so a second
    // call inverts the same dots.
    if (!t.clip.Contains(x, y) || ((x + y) & 1)) return;
    std::uint8_t* p = t.Px(x, y);
    p[0] = ~p[0];
    p[1] = ~p[1];
    p[2] = ~p[2];
  };
  // A frame one pixel high or wide has only one edge to draw; inverting it twice would undo it.
  // The columns below skip the corners for the same reason.
  for (int x = d.left; x < d.right; ++x) { dot(x, d.top); if (d.bottom - 1 > d.top) dot(x, d.bottom - 1); }
  for (int y = d.top + 1; y < d.bottom - 1; ++y) { dot(d.left, y); if (d.right - 1 > d.left) dot(d.right - 1, y); }
  Touched(t, d);
  return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* r) {
  Dc* dc = AsDc(hdc);
  Target t;
  if (!dc || !r || !Resolve(dc, &t)) return FALSE;
  const RECT d = ToTarget(t, *r);
  ForClipped(t, d, [&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) {
      std::uint8_t* p = t.Px(x, y);
      p[0] = ~p[0];
      p[1] = ~p[1];
      p[2] = ~p[2];
    }
  });
  Touched(t, d);
  return TRUE;
}

// Lays the text out as a coverage mask and then places that mask in the rectangle. Returns the
// height of the text, even when the DC has no surface to draw on.
int DrawText(HDC hdc, LPCWSTR text, int count, RECT* r, UINT format) {
  Dc* dc = AsDc(hdc);
  if (!dc || !text || !r) return 0;
  std::wstring s = count < 0 ? std::wstring(text) : std::wstring(text, static_cast<std::size_t>(count));
  if (!(format & DT_NOPREFIX)) s = StripPrefix(s);
  const bool single = (format & DT_SINGLELINE) != 0;
  // Line breaks are removed, not turned into spaces.
  if (single) {
    std::wstring flat;
    for (wchar_t c : s)
      if (c != L'\r' && c != L'\n') flat += c;
    s = flat;
  }
  TextLayoutOptions o;
  o.singleLine = single;
  const int boxW = r->right - r->left;
  o.align = (format & DT_CENTER) ? 1 : (format & DT_RIGHT) ? 2 : 0;
  // A wrapWidth below zero means that no width is set; the tests further down rely on this.
  if ((format & DT_WORDBREAK) && !single) o.wrapWidth = std::max(boxW, 0);
  if ((format & DT_END_ELLIPSIS) && single) {
    o.wrapWidth = std::max(boxW, 0);
    o.ellipsis = true;
  }
  const bool calc = (format & DT_CALCRECT) != 0;
  // For DT_CALCRECT the text is only measured, and the mask's pixels are not needed.
  const TextMask m = RenderText(SpecOf(dc), s, o, !calc);
  if (calc) {
    // The width is changed only when the text was not fitted to the rectangle; the height always
    // follows the text.
    if (o.wrapWidth < 0) r->right = r->left + m.width;
    r->bottom = r->top + m.height;
    return m.height;
  }
  Target t;
  if (!Resolve(dc, &t)) return m.height;
  int x = r->left, y = r->top;
  // Without a width to align in, the mask is placed here: 40 pixels centred in a box of 100 start
  // 30 from its left. With a wrap width, alignment is left to RenderText.
  if (o.wrapWidth < 0) {
    if (format & DT_CENTER) x = r->left + (boxW - m.width) / 2;
    else if (format & DT_RIGHT) x = r->right - m.width;
  }
  if (single) {
    if (format & DT_VCENTER) y = r->top + (r->bottom - r->top - m.height) / 2;
    else if (format & DT_BOTTOM) y = r->bottom - m.height;
  }
  const RECT box = ToTarget(t, *r);
  const RECT* limit = (format & DT_NOCLIP) ? nullptr : &box;
  const int tx = x + t.origin.x, ty = y + t.origin.y;
  // The background is filled behind the text's extent, not the whole rectangle. FillArea does not
  // report the change; BlendMask does it for the same area.
  if (dc->s.bkMode == OPAQUE) {
    RECT bg{tx, ty, tx + m.width, ty + m.height};
    if (limit) IntersectRect(&bg, &bg, limit);
    FillArea(t, bg, dc->s.bk);
  }
  BlendMask(t, m, tx, ty, dc->s.text, limit);
  return m.height;
}

// The point is the top left corner of the text. No prefixes are removed and no rectangle limits
// the output; only the DC's clip does.
BOOL TextOut(HDC hdc, int x, int y, LPCWSTR text, int count) {
  Dc* dc = AsDc(hdc);
  if (!dc || !text) return FALSE;
  const std::wstring s = count < 0 ? std::wstring(text) : std::wstring(text, static_cast<std::size_t>(count));
  const TextMask m = RenderText(SpecOf(dc), s, TextLayoutOptions{-1, 0, false, true}, true);
  Target t;
  if (!Resolve(dc, &t)) return FALSE;
  const int tx = x + t.origin.x, ty = y + t.origin.y;
  if (dc->s.bkMode == OPAQUE) FillArea(t, RECT{tx, ty, tx + m.width, ty + m.height}, dc->s.bk);
  BlendMask(t, m, tx, ty, dc->s.text, nullptr);
  return TRUE;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCWSTR text, int count, SIZE* out) {
  Dc* dc = AsDc(hdc);
  if (!dc || !text || !out) return FALSE;
  const std::wstring s = count < 0 ? std::wstring(text) : std::wstring(text, static_cast<std::size_t>(count));
  // Uses the same layout options as TextOut, so the size matches what it draws. No surface is
  // needed, so this works on a fresh memory DC.
  const TextMask m = RenderText(SpecOf(dc), s, TextLayoutOptions{-1, 0, false, true}, false);
  *out = SIZE{m.width, m.height};
  return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRICW* out) {
  Dc* dc = AsDc(hdc);
  if (!dc || !out) return FALSE;
  int a = 0, d = 0, avg = 0;
  FontMetrics(SpecOf(dc), &a, &d, &avg);
  *out = TEXTMETRICW{a + d, a, d, 0, 0, avg, avg * 2, FW_NORMAL};
  return TRUE;
}
