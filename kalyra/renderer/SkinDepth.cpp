#include "kalyra/renderer/SkinDepth.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/imaging/ParallelRows.h"
#include "foundation/imaging/RunLengthBlur.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

double Luma(double b, double g, double r) { return 0.114 * b + 0.587 * g + 0.299 * r; }

// Where a layer's alpha is not 0, grown by `grow` and clipped to [x0, x1) x [y0, y1); empty when
// all is clear.
struct Box {
  int left, top, right, bottom;
  bool empty() const { return right <= left || bottom <= top; }
  // Takes in row y's painted run [x0, x1); rows come top to bottom.
  void Take(int x0, int x1, int y) {
    left = std::min(left, x0);
    right = std::max(right, x1);
    top = std::min(top, y);
    bottom = y + 1;
  }
  // Grown by grow on every side, kept within; an empty box stays as it is.
  Box Grown(const Box& within, int grow) const {
    if (empty()) return *this;
    return {std::max(within.left, left - grow), std::max(within.top, top - grow), std::min(within.right, right + grow),
            std::min(within.bottom, bottom + grow)};
  }
};

// True when none of the 8 pixels from p has alpha.
bool ClearPixels(const BYTE* p) {
  std::uint64_t v[4];
  std::memcpy(v, p, sizeof v);
  return ((v[0] | v[1] | v[2] | v[3]) & 0xFF000000FF000000ull) == 0;
}

// The same for 16 pixels: a clear layer (a source image not painted yet) is passed over at this
// pace, in vector registers.
bool ClearPixels16(const BYTE* p) {
  using v4u = std::uint32_t __attribute__((vector_size(16), aligned(1), may_alias));
  const v4u* v = reinterpret_cast<const v4u*>(p);
  const v4u any = ((v[0] | v[1]) | (v[2] | v[3])) >> 24;
  return (any[0] | any[1] | any[2] | any[3]) == 0;
}

Box PaintedBox(const BYTE* pixels, int w, Box within, int grow) {
  Box box{within.right, within.bottom, within.left, within.top};
  // Most rows of a layer are clear: each row is searched from both ends for its first and last
  // painted pixel.
  for (int y = within.top; y < within.bottom; ++y) {
    const BYTE* alpha = pixels + static_cast<size_t>(y) * w * 4 + 3;
    int x0 = within.left;
    while (x0 + 16 <= within.right && ClearPixels16(alpha - 3 + 4 * x0)) x0 += 16;
    while (x0 + 8 <= within.right && ClearPixels(alpha - 3 + 4 * x0)) x0 += 8;
    while (x0 < within.right && alpha[4 * x0] == 0) ++x0;
    if (x0 == within.right) continue;
    int x1 = within.right;
    while (x1 - 8 > x0 && ClearPixels(alpha - 3 + 4 * (x1 - 8))) x1 -= 8;
    while (alpha[4 * (x1 - 1)] == 0) --x1;
    box.Take(x0, x1, y);
  }
  return box.Grown(within, grow);
}

// The same on a plane of one alpha byte a pixel.
Box PaintedPlaneBox(const BYTE* alpha, int w, Box within, int grow) {
  Box box{within.right, within.bottom, within.left, within.top};
  for (int y = within.top; y < within.bottom; ++y) {
    const BYTE* row = alpha + static_cast<size_t>(y) * w;
    int x0 = within.left;
    for (std::uint64_t v[4]; x0 + 32 <= within.right; x0 += 32) {
      std::memcpy(v, row + x0, 32);
      if (v[0] | v[1] | v[2] | v[3]) break;
    }
    for (std::uint64_t v = 0; x0 + 8 <= within.right; x0 += 8) {
      std::memcpy(&v, row + x0, 8);
      if (v) break;
    }
    while (x0 < within.right && row[x0] == 0) ++x0;
    if (x0 == within.right) continue;
    int x1 = within.right;
    for (std::uint64_t v = 0; x1 - 8 > x0; x1 -= 8) {
      std::memcpy(&v, row + x1 - 8, 8);
      if (v) break;
    }
    while (row[x1 - 1] == 0) --x1;
    box.Take(x0, x1, y);
  }
  return box.Grown(within, grow);
}

}  // namespace

namespace {

// The skin's colour under the painted part of a layer at (left, top), averaged over `reach`
// pixels. The averaging is done on cells of a few pixels (a third of the reach wide), one plane
// a channel (B, G, R), and read back between cells: a face-sized layer costs little.
struct SkinUnder {
  Box part{0, 0, 0, 0};
  int cell = 1, columns = 0, rows = 0;
  std::vector<BYTE> planes[3];
  // Per pixel column of the part: its two cells and the weight of the second.
  std::vector<int> x0, x1;
  std::vector<float> tx;
  std::vector<float> lightestNear;  // per cell
  // The lightest colour the pixel (x, y) of the layer may keep for certain.
  const float& LightestNear(int x, int y) const {
    const int k = std::min((x - part.left) / cell, columns - 1), j = std::min((y - part.top) / cell, rows - 1);
    return lightestNear[static_cast<size_t>(j) * columns + k];
  }
  // The averaged skin along row y of the layer (inside `part`), B, G, R a pixel from part.left.
  void Row(int y, std::vector<float>& out, std::vector<float>& between) const {
    const float fy = std::clamp((y - part.top + 0.5f) / cell - 0.5f, 0.0f, rows - 1.0f);
    const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, rows - 1);
    const float ty = fy - y0;
    between.resize(static_cast<size_t>(columns) * 3);
    for (int c = 0; c < 3; ++c) {
      const BYTE* a = planes[c].data() + static_cast<size_t>(y0) * columns;
      const BYTE* b = planes[c].data() + static_cast<size_t>(y1) * columns;
      for (int k = 0; k < columns; ++k) between[static_cast<size_t>(k) * 3 + c] = a[k] + ty * (b[k] - a[k]);
    }
    const int width = part.right - part.left;
    out.resize(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
      const float* a = &between[static_cast<size_t>(x0[x]) * 3];
      const float* b = &between[static_cast<size_t>(x1[x]) * 3];
      for (int c = 0; c < 3; ++c) out[static_cast<size_t>(x) * 3 + c] = a[c] + tx[x] * (b[c] - a[c]);
    }
  }
};

// The skin under `part` of a layer at (left, top): a box inside the photo. `sparse` makes cells
// twice as wide and takes the mean of each cell's middle row, for a face-sized layer whose colour
// is worked out a cell at a time (the cells are blurred over a few cells after).
SkinUnder SkinUnderBox(Box part, int left, int top, const Gdiplus::Bitmap* photo, double reach, bool sparse = false) {
  SkinUnder under;
  under.part = part;
  if (under.part.empty()) return under;
  const int pw = static_cast<int>(photo->GetWidth());
  const int cw = under.part.right - under.part.left, ch = under.part.bottom - under.part.top;
  const int cell = std::max(2, static_cast<int>(reach / 3)) * (sparse ? 2 : 1);
  under.cell = cell;
  under.columns = (cw + cell - 1) / cell;
  under.rows = (ch + cell - 1) / cell;
  const size_t cells = static_cast<size_t>(under.columns) * under.rows;
  std::vector<int> sums[3];
  for (std::vector<int>& sum : sums) sum.assign(sparse ? 0 : cells, 0);
  std::vector<int> counts(sparse ? 0 : cells, 0);
  const BYTE* pixels = photo->PixelBytes();
  for (int c = 0; c < 3; ++c) under.planes[c].resize(cells);
  if (sparse)
    for (int j = 0; j < under.rows; ++j) {
      const int y = std::min(ch - 1, j * cell + cell / 2);
      const BYTE* from = pixels + (static_cast<size_t>(y + under.part.top + top) * pw + under.part.left + left) * 4;
      for (int k = 0; k < under.columns; ++k) {
        const int x0 = k * cell, x1 = std::min(cw, x0 + cell);
        int sum[3] = {0, 0, 0};
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < 3; ++c) sum[c] += from[4 * x + c];
        const size_t i = static_cast<size_t>(j) * under.columns + k;
        const float share = 1.0f / static_cast<float>(x1 - x0);
        for (int c = 0; c < 3; ++c) under.planes[c][i] = static_cast<BYTE>(static_cast<float>(sum[c]) * share + 0.5f);
      }
    }
  // The rows of a row of cells are added up byte by byte first (a loop the compiler runs in vector
  // registers), then each cell's columns of that sum.
  std::vector<std::uint32_t> rowSums(sparse ? 0 : static_cast<size_t>(cw) * 4);
  for (int j = 0; j < (sparse ? 0 : under.rows); ++j) {
    const int y0 = j * cell, y1 = std::min(ch, y0 + cell);
    std::uint32_t* const acc = rowSums.data();
    for (int y = y0; y < y1; ++y) {
      const BYTE* from = pixels + (static_cast<size_t>(y + under.part.top + top) * pw + under.part.left + left) * 4;
      if (y == y0)
        for (int i = 0; i < 4 * cw; ++i) acc[i] = from[i];
      else
        for (int i = 0; i < 4 * cw; ++i) acc[i] += from[i];
    }
    const size_t row = static_cast<size_t>(j) * under.columns;
    for (int k = 0; k < under.columns; ++k) {
      const int end = std::min(cw, (k + 1) * cell);
      int b = 0, g = 0, r = 0;
      for (int x = k * cell; x < end; ++x) {
        b += static_cast<int>(acc[4 * x]);
        g += static_cast<int>(acc[4 * x + 1]);
        r += static_cast<int>(acc[4 * x + 2]);
      }
      sums[0][row + k] = b;
      sums[1][row + k] = g;
      sums[2][row + k] = r;
      counts[row + k] = (end - k * cell) * (y1 - y0);
    }
  }
  for (int c = 0; c < 3; ++c) {
    // The rounded mean in doubles, which give the integer quotient exactly at these sizes (a
    // quotient under 256, a count far under 2^20) and need no integer division a cell.
    for (size_t i = 0; i < counts.size(); ++i)
      under.planes[c][i] =
          static_cast<BYTE>(static_cast<int>(static_cast<double>(sums[c][i] + counts[i] / 2) / counts[i]));
    if (reach > 0)
      runlength::BlurAlphaPlane(under.planes[c].data(), under.columns, under.rows, reach / cell, reach / cell);
  }
  // Per cell, the lightest colour any pixel near it may keep untouched: the skin there is no
  // darker than the darkest of the cell and the cells round it.
  const int cols = under.columns;
  std::vector<float> luma(cells), across(cells);
  for (size_t i = 0; i < luma.size(); ++i)
    luma[i] = static_cast<float>(Luma(under.planes[0][i], under.planes[1][i], under.planes[2][i]));
  for (int j = 0; j < under.rows; ++j)
    for (int k = 0; k < cols; ++k) {
      const float* l = &luma[static_cast<size_t>(j) * cols];
      across[static_cast<size_t>(j) * cols + k] = std::min({l[std::max(k - 1, 0)], l[k], l[std::min(k + 1, cols - 1)]});
    }
  under.lightestNear.resize(cells);
  for (int j = 0; j < under.rows; ++j)
    for (int k = 0; k < cols; ++k) {
      const float darkest = std::min({across[static_cast<size_t>(std::max(j - 1, 0)) * cols + k],
                                      across[static_cast<size_t>(j) * cols + k],
                                      across[static_cast<size_t>(std::min(j + 1, under.rows - 1)) * cols + k]});
      under.lightestNear[static_cast<size_t>(j) * cols + k] = static_cast<float>(LightestOverSkin(darkest));
    }
  under.x0.resize(static_cast<size_t>(cw));
  under.x1.resize(static_cast<size_t>(cw));
  under.tx.resize(static_cast<size_t>(cw));
  for (int x = 0; x < cw; ++x) {
    const float fx = std::clamp((x + 0.5f) / cell - 0.5f, 0.0f, under.columns - 1.0f);
    under.x0[x] = static_cast<int>(fx);
    under.x1[x] = std::min(under.x0[x] + 1, under.columns - 1);
    under.tx[x] = fx - under.x0[x];
  }
  return under;
}

// The part of a layer of w x h at (left, top) that lies on the photo.
Box OnPhoto(int w, int h, int left, int top, const Gdiplus::Bitmap* photo) {
  const int pw = static_cast<int>(photo->GetWidth()), ph = static_cast<int>(photo->GetHeight());
  return Box{std::max(0, -left), std::max(0, -top), std::min(w, pw - left), std::min(h, ph - top)};
}

int Grow(double reach) { return reach > 0 ? runlength::MakeCurve(reach).L : 0; }

// `other`, when given, is a layer of the same size whose painted part counts too.
SkinUnder SkinUnderLayer(const Gdiplus::Bitmap* layer, int left, int top, const Gdiplus::Bitmap* photo, double reach,
                         const Gdiplus::Bitmap* other = nullptr) {
  const int w = static_cast<int>(layer->GetWidth()), h = static_cast<int>(layer->GetHeight());
  const Box over = OnPhoto(w, h, left, top, photo);
  if (over.empty()) return SkinUnder{};
  const int grow = Grow(reach);
  Box part = PaintedBox(layer->PixelBytes(), w, over, grow);
  if (other) {
    const Box more = PaintedBox(other->PixelBytes(), w, over, grow);
    if (part.empty()) part = more;
    else if (!more.empty())
      part = {std::min(part.left, more.left), std::min(part.top, more.top), std::max(part.right, more.right),
              std::max(part.bottom, more.bottom)};
  }
  return SkinUnderBox(part, left, top, photo, reach);
}

}  // namespace

namespace {

// One pixel of DarkenMarked, the hue rule fixed.
template <DepthHue kHue>
[[gnu::always_inline]] inline void DarkenPixel(BYTE* q, const float* s, BYTE marked) {
  const float l = static_cast<float>(Luma(q[0], q[1], q[2]));
  const float skinLuma = std::max(static_cast<float>(Luma(s[0], s[1], s[2])), 1.0f);
  const float most = static_cast<float>(LightestOverSkin(skinLuma));
  const bool change = (marked != 0) & (l > most);
  const float lit = change ? l : 1.0f;  // an unchanged pixel's numbers are not used
  const float scale = most / lit;
  const float keep = kHue == DepthHue::Own ? 1.0f : kHue == DepthHue::Skin ? scale : std::max(0.0f, 3 * scale - 2);
  for (int c = 0; c < 3; ++c) {
    // Each channel as a share of the luma, taken towards the skin's by as much as the colour is
    // darkened when the hue follows the skin.
    float share = q[c] / lit;
    if (kHue != DepthHue::Own) share = s[c] / skinLuma + keep * (share - s[c] / skinLuma);
    const BYTE darker = static_cast<BYTE>(std::min(std::max(share * most + 0.5f, 0.0f), 255.0f));
    q[c] = change ? darker : q[c];
  }
}

// Darkens each pixel of a row that is marked and lighter than the skin under it (B, G, R a pixel)
// allows: element by element, without branches, so that the vector unit runs it with the numbers
// of one pixel at a time.
IMAGING_CLONES
void DarkenMarked(BYTE* __restrict pixels, const BYTE* __restrict marked, const float* __restrict skin, int count,
                  DepthHue hue) {
  switch (hue) {
    case DepthHue::Own:
      for (int i = 0; i < count; ++i) DarkenPixel<DepthHue::Own>(pixels + 4 * i, skin + 3 * i, marked[i]);
      break;
    case DepthHue::Skin:
      for (int i = 0; i < count; ++i) DarkenPixel<DepthHue::Skin>(pixels + 4 * i, skin + 3 * i, marked[i]);
      break;
    case DepthHue::SkinFirmly:
      for (int i = 0; i < count; ++i) DarkenPixel<DepthHue::SkinFirmly>(pixels + 4 * i, skin + 3 * i, marked[i]);
      break;
  }
}

// Marks the pixels of a row that are painted and lighter than the darkest skin near them allows
// (`lightest`, a value a pixel): only they may need darkening. Element by element, for the vector
// unit; true when any is marked.
IMAGING_CLONES
bool MarkTooLight(const BYTE* __restrict pixels, const float* __restrict lightest, BYTE* __restrict marked,
                  int count) {
  BYTE any = 0;
  for (int i = 0; i < count; ++i) {
    const BYTE* q = pixels + 4 * i;
    const float l = static_cast<float>(Luma(q[0], q[1], q[2]));
    const BYTE mark = static_cast<BYTE>((q[3] != 0) & !(l <= lightest[i]));
    marked[i] = mark;
    any |= mark;
  }
  return any != 0;
}

// What darkening a row needs besides the layer: the lightest colour kept for certain a pixel, the
// marks, the skin along the row.
struct RowScratch {
  std::vector<float> lightest, row, between;
  std::vector<BYTE> marked;
};

// Row y of a layer (`pixels`, 4 bytes a pixel from the layer's left edge), darkened where it is
// lighter than the skin under it allows.
void DarkenRow(BYTE* pixels, int y, const SkinUnder& skin, DepthHue hue, RowScratch& scratch) {
  const int width = skin.part.right - skin.part.left;
  scratch.lightest.resize(static_cast<size_t>(width));
  scratch.marked.resize(static_cast<size_t>(width));
  // Each cell's value over its pixels; the last column's cell takes the rest.
  const float* cell = &skin.LightestNear(skin.part.left, y);
  for (int k = 0; k < skin.columns; ++k) {
    const int x0 = k * skin.cell, x1 = k == skin.columns - 1 ? width : std::min(width, x0 + skin.cell);
    std::fill(scratch.lightest.begin() + x0, scratch.lightest.begin() + x1, cell[k]);
  }
  BYTE* const from = pixels + static_cast<size_t>(skin.part.left) * 4;
  if (!MarkTooLight(from, scratch.lightest.data(), scratch.marked.data(), width)) return;
  skin.Row(y, scratch.row, scratch.between);
  DarkenMarked(from, scratch.marked.data(), scratch.row.data(), width, hue);
}

void DarkenOver(Gdiplus::Bitmap* layer, const SkinUnder& skin, DepthHue hue) {
  const int w = static_cast<int>(layer->GetWidth());
  BYTE* const out = layer->PixelBytes();
  RowScratch scratch;
  for (int y = skin.part.top; y < skin.part.bottom; ++y)
    DarkenRow(out + static_cast<size_t>(y) * w * 4, y, skin, hue, scratch);
}

bool SameSize(const Gdiplus::Bitmap* a, const Gdiplus::Bitmap* b) {
  return a && b && a != b && a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight();
}

}  // namespace

void KeepSkinDepth(Gdiplus::Bitmap* layer, int left, int top, const Gdiplus::Bitmap* photo, double reach,
                   DepthHue hue) {
  if (!layer || !photo || layer == photo) return;
  const SkinUnder skin = SkinUnderLayer(layer, left, top, photo, reach);
  if (!skin.part.empty()) DarkenOver(layer, skin, hue);
}

void KeepLayerSkinDepth(MakeupLayer& layer, int left, int top, const Gdiplus::Bitmap* photo, double reach,
                        DepthHue hue) {
  if (!SameSize(layer.image.get(), layer.sourceImage.get()) || !photo) {
    KeepSkinDepth(layer.image.get(), left, top, photo, reach, hue);
    KeepSkinDepth(layer.sourceImage.get(), left, top, photo, reach, hue);
    return;
  }
  const SkinUnder skin = SkinUnderLayer(layer.image.get(), left, top, photo, reach, layer.sourceImage.get());
  if (skin.part.empty()) return;
  DarkenOver(layer.image.get(), skin, hue);
  DarkenOver(layer.sourceImage.get(), skin, hue);
}

void SoftenLayerEdges(Gdiplus::Bitmap* layer, double reach) {
  if (!layer || reach <= 0) return;
  const int w = static_cast<int>(layer->GetWidth()), h = static_cast<int>(layer->GetHeight());
  if (w <= 0 || h <= 0) return;
  BYTE* const pixels = layer->PixelBytes();
  // Outside the painted box every alpha is 0 and stays so: only the box is worked on.
  const Box box = PaintedBox(pixels, w, Box{0, 0, w, h}, 0);
  if (box.empty()) return;
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  int strongest = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    const BYTE* row = pixels + (static_cast<size_t>(y) * w + box.left) * 4;
    for (int x = 0; x < bw; ++x) strongest = std::max<int>(strongest, row[4 * x + 3]);
  }
  // A thin area (a band under the eye) would lose its middle: the fall-off reaches at most a
  // third of its thickness, twice the area painted at half the strongest alpha or more over the
  // length of its edge (a band's thickness, a disc's radius). Strong pixels lie in the box; the
  // marks have a clear border, as outside the layer nothing is strong.
  const size_t markWidth = static_cast<size_t>(bw) + 2;
  std::vector<BYTE> strong(markWidth * (bh + 2), 0);
  for (int y = 0; y < bh; ++y) {
    const BYTE* row = pixels + (static_cast<size_t>(y + box.top) * w + box.left) * 4;
    BYTE* mark = strong.data() + (y + 1) * markWidth + 1;
    for (int x = 0; x < bw; ++x) mark[x] = 2 * row[4 * x + 3] >= strongest;
  }
  size_t painted = 0, edge = 0;
  for (int y = 1; y <= bh; ++y) {
    const BYTE* up = strong.data() + (y - 1) * markWidth + 1;
    const BYTE* mark = up + markWidth;
    const BYTE* down = mark + markWidth;
    int rowPainted = 0, rowEdge = 0;
    for (int x = 0; x < bw; ++x) {
      rowPainted += mark[x];
      rowEdge += mark[x] & (1 ^ (mark[x - 1] & mark[x + 1] & up[x] & down[x]));
    }
    painted += static_cast<size_t>(rowPainted);
    edge += static_cast<size_t>(rowEdge);
  }
  if (edge == 0) return;
  reach = std::min(reach, 2.0 * static_cast<double>(painted) / static_cast<double>(edge) / 3.0);
  if (reach <= 0) return;
  // The box's alphas blurred need only one clear pixel around it: the blur takes a line's end
  // value beyond its end, and every line outside the box is clear.
  const Box part{std::max(0, box.left - 1), std::max(0, box.top - 1), std::min(w, box.right + 1),
                 std::min(h, box.bottom + 1)};
  const int pw = part.right - part.left, ph = part.bottom - part.top;
  std::vector<BYTE> alpha(static_cast<size_t>(pw) * ph);
  for (int y = 0; y < ph; ++y) {
    const BYTE* row = pixels + (static_cast<size_t>(y + part.top) * w + part.left) * 4;
    BYTE* to = alpha.data() + static_cast<size_t>(y) * pw;
    for (int x = 0; x < pw; ++x) to[x] = row[4 * x + 3];
  }
  runlength::BlurAlphaPlane(alpha.data(), pw, ph, reach, reach);
  for (int y = box.top; y < box.bottom; ++y) {
    BYTE* row = pixels + static_cast<size_t>(y) * w * 4;
    const BYTE* blurred = alpha.data() + static_cast<size_t>(y - part.top) * pw;
    for (int x = box.left; x < box.right; ++x) {
      const int b = blurred[x - part.left];
      row[4 * x + 3] = static_cast<BYTE>(std::min<int>((b * b + strongest / 2) / strongest, row[4 * x + 3]));
    }
  }
}

void SoftenLayerEdges(MakeupLayer& layer, double reach) {
  SoftenLayerEdges(layer.image.get(), reach);
  SoftenLayerEdges(layer.sourceImage.get(), reach);
}

struct SkinDepthRows::State {
  SkinUnder skin;
  DepthHue hue;
  // Per cell row the layer's colour darkened by each cell's skin and drawn out between the cells'
  // middles along the part (a plane of floats a channel), for the two cell rows last used.
  int known[2] = {-1, -1};
  bool changed[2] = {false, false};  // whether any cell of the row darkens the colour
  bool isDrawn[2] = {false, false};
  std::vector<float> cells[2], drawn[2][3];
  // The slot of cell row j, made from the layer's colours in `row` when it is not at hand.
  int CellRow(int j, const BYTE* row);
  // The slot's colours drawn out between the cells' middles.
  void Draw(int n);
};

// Cell row j's colours along the part, made from the layer's colours in the middle of each cell.
int SkinDepthRows::State::CellRow(int j, const BYTE* row) {
  for (int n = 0; n < 2; ++n)
    if (known[n] == j) return n;
  const int n = known[0] == j - 1 ? 1 : 0;  // keep the row above, which the next rows still need
  known[n] = j;
  changed[n] = false;
  isDrawn[n] = false;
  std::vector<float>& values = cells[n];
  values.resize(static_cast<size_t>(skin.columns) * 3);
  for (int k = 0; k < skin.columns; ++k) {
    const size_t i = static_cast<size_t>(j) * skin.columns + k;
    const int x = std::min(skin.part.right - 1, skin.part.left + k * skin.cell + skin.cell / 2);
    BYTE q[4];
    std::memcpy(q, row + static_cast<size_t>(x) * 4, 4);
    if (static_cast<float>(Luma(q[0], q[1], q[2])) > skin.lightestNear[i]) {
      const float under[3] = {static_cast<float>(skin.planes[0][i]), static_cast<float>(skin.planes[1][i]),
                              static_cast<float>(skin.planes[2][i])};
      BYTE kept[4];
      std::memcpy(kept, q, 4);
      switch (hue) {
        case DepthHue::Own:
          DarkenPixel<DepthHue::Own>(q, under, 1);
          break;
        case DepthHue::Skin:
          DarkenPixel<DepthHue::Skin>(q, under, 1);
          break;
        case DepthHue::SkinFirmly:
          DarkenPixel<DepthHue::SkinFirmly>(q, under, 1);
          break;
      }
      changed[n] = changed[n] || std::memcmp(kept, q, 3) != 0;
    }
    for (int c = 0; c < 3; ++c) values[static_cast<size_t>(k) * 3 + c] = q[c];
  }
  return n;
}

void SkinDepthRows::State::Draw(int n) {
  if (isDrawn[n]) return;
  isDrawn[n] = true;
  const std::vector<float>& values = cells[n];
  const int cw = skin.part.right - skin.part.left;
  for (int c = 0; c < 3; ++c) {
    std::vector<float>& out = drawn[n][c];
    out.resize(static_cast<size_t>(cw));
    for (int x = 0; x < cw; ++x) {
      const float a = values[static_cast<size_t>(skin.x0[x]) * 3 + c], b = values[static_cast<size_t>(skin.x1[x]) * 3 + c];
      out[static_cast<size_t>(x)] = a + skin.tx[x] * (b - a);
    }
  }
}

namespace {

// A row's colour bytes between two drawn cell rows, the alphas kept: element by element for the
// vector unit.
IMAGING_CLONES
void WriteBetween(BYTE* __restrict row, const float* __restrict b0, const float* __restrict g0,
                  const float* __restrict r0, const float* __restrict b1, const float* __restrict g1,
                  const float* __restrict r1, float t, int count) {
  for (int x = 0; x < count; ++x) {
    std::uint32_t px;
    std::memcpy(&px, row + 4 * x, 4);
    const std::uint32_t b = static_cast<std::uint32_t>(b0[x] + t * (b1[x] - b0[x]) + 0.5f);
    const std::uint32_t g = static_cast<std::uint32_t>(g0[x] + t * (g1[x] - g0[x]) + 0.5f);
    const std::uint32_t r = static_cast<std::uint32_t>(r0[x] + t * (r1[x] - r0[x]) + 0.5f);
    px = (px & 0xFF000000u) | b | g << 8 | r << 16;
    std::memcpy(row + 4 * x, &px, 4);
  }
}

}  // namespace

SkinDepthRows::SkinDepthRows(const unsigned char* alpha, int w, int h, int left, int top,
                             const Gdiplus::Bitmap* photo, double reach, DepthHue hue) {
  if (!alpha || !photo || w <= 0 || h <= 0) return;
  const Box over = OnPhoto(w, h, left, top, photo);
  if (over.empty()) return;
  const Box part = PaintedPlaneBox(alpha, w, over, Grow(reach));
  if (part.empty()) return;
  state_ = std::make_unique<State>();
  state_->skin = SkinUnderBox(part, left, top, photo, reach, true);
  state_->hue = hue;
}

SkinDepthRows::~SkinDepthRows() = default;

void SkinDepthRows::Darken(unsigned char* row, int y) {
  if (!state_ || y < state_->skin.part.top || y >= state_->skin.part.bottom) return;
  State& st = *state_;
  const SkinUnder& skin = st.skin;
  // Between the middles of the cell rows above and below, as the skin itself is read.
  const float fy = std::clamp((y - skin.part.top + 0.5f) / skin.cell - 0.5f, 0.0f, skin.rows - 1.0f);
  const int j0 = static_cast<int>(fy), j1 = std::min(j0 + 1, skin.rows - 1);
  const int n0 = st.CellRow(j0, row), n1 = st.CellRow(j1, row);
  // Where neither cell row darkens anything the row keeps its colours.
  if (!st.changed[n0] && !st.changed[n1]) return;
  st.Draw(n0);
  st.Draw(n1);
  const std::vector<float>* a = st.drawn[n0];
  const std::vector<float>* b = st.drawn[n1];
  WriteBetween(row + static_cast<size_t>(skin.part.left) * 4, a[0].data(), a[1].data(), a[2].data(), b[0].data(),
               b[1].data(), b[2].data(), fy - j0, skin.part.right - skin.part.left);
}
