/*
 * Works out what the effects dialog shows and where, without touching a window. A static table
 * ties each tab and index to a filter and a name; CataloguePages turns a cell into such an index,
 * FindCatalogueEntry finds the row and RunCatalogueEntry applies its filter. LayoutCatalogue
 * supplies the rectangles and the cell count for the paging. PenHistory keeps copies of pictures
 * for undoing strokes, and the last two functions convert between photo and preview coordinates.
 */
#include "kalyra/effects/EffectCatalogue.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/effects/PhotoEffectList.h"

namespace photofx {

namespace {

// Within a tab the indices run from 0 without gaps, which EntryAt relies on. A filter may stand in
// several tabs, as EffectVignette does at (0, 1) and (1, 0).
constexpr CatalogueEntry kEntries[] = {
    {0, 0, EffectLiftCurve, L"KYPopOutJiaoSeTip17"},
    {0, 1, EffectVignette, L"KYPopOutJiaoSeTip18"},
    {0, 2, CurveSet<1>, L"KYPopOutJiaoSeTip19"},
    {0, 3, EffectGammaLift, L"KYPopOutJiaoSeTip20"},
    {0, 4, EffectUnsharpMask, L"KYPopOutJiaoSeTip21"},
    {0, 5, EffectSmooth3x3, L"KYPopOutJiaoSeTip22"},
    {0, 6, EffectWarmCurves, L"KYPopOutJiaoSeTip23"},
    {0, 7, EffectDesaturate, L"KYPopOutJiaoSeTip24"},
    {0, 8, EffectSepia, L"KYPopOutJiaoSeTip25"},
    {0, 9, EffectNoise, L"KYPopOutJiaoSeTip26"},
    {0, 10, EffectMirror, L"KYPopOutJiaoSeTip27"},
    {0, 11, EffectScanLines, L"KYPopOutJiaoSeTip28"},
    {0, 12, EffectPencilSketch, L"KYPopOutJiaoSeTip29"},
    {0, 13, EffectInvert, L"KYPopOutJiaoSeTip30"},
    {0, 14, EffectThreshold, L"KYPopOutJiaoSeTip31"},
    {0, 15, EffectEmboss, L"KYPopOutJiaoSeTip32"},
    {0, 16, EffectSharpen, L"KYPopOutJiaoSeTip33"},
    {0, 17, EffectDiffuse, L"KYPopOutJiaoSeTip34"},
    {1, 0, EffectVignette, L"KYPopOutJiaoSeTip18"},
    {1, 1, EffectVignetteHsv, L"KYPopOutJiaoSeTip35"},
    {1, 2, nullptr, L"KYPopOutJiaoSeTip36"},
    {1, 3, nullptr, L"KYPopOutJiaoSeTip37"},
    {1, 4, nullptr, L"KYPopOutJiaoSeTip38"},
    {1, 5, nullptr, L"KYPopOutJiaoSeTip39"},
    {1, 6, nullptr, L"KYPopOutJiaoSeTip40"},
    {1, 7, nullptr, L"KYPopOutJiaoSeTip41"},
    {1, 8, nullptr, L"KYPopOutJiaoSeTip42"},
    {1, 9, nullptr, L"KYPopOutJiaoSeTip43"},
    {2, 0, CurveSet<1>, L"KYPopOutJiaoSeTip19"},
    {2, 1, CurveSet<2>, L"KYPopOutJiaoSeTip44"},
    {2, 2, CurveSet<3>, L"KYPopOutJiaoSeTip45"},
    {2, 3, CurveSet<4>, L"KYPopOutJiaoSeTip46"},
    {2, 4, CurveSet<5>, L"KYPopOutJiaoSeTip38"},
    {2, 5, CurveSet<6>, L"KYPopOutJiaoSeTip47"},
    {2, 6, CurveSet<7>, L"KYPopOutJiaoSeTip48"},
    {2, 7, CurveSet<8>, L"KYPopOutJiaoSeTip49"},
    {2, 8, EffectTextureBlendLzp, L"KYPopOutJiaoSeTip50"},
    {2, 9, nullptr, L"KYPopOutJiaoSeTip51"},
    {3, 0, nullptr, L"KYPopOutJiaoSeTip52"},
    {3, 1, nullptr, L"KYPopOutJiaoSeTip53"},
    {3, 2, EffectGradientScreen, L"KYPopOutJiaoSeTip54"},
    {3, 3, nullptr, L"KYPopOutJiaoSeTip55"},
    {3, 4, nullptr, L"KYPopOutJiaoSeTip56"},
    {3, 5, nullptr, L"KYPopOutJiaoSeTip57"},
    {3, 6, EffectTextureScreenA, L"KYPopOutJiaoSeTip58"},
    {3, 7, EffectTextureScreenB, L"KYPopOutJiaoSeTip59"},
    {4, 0, EffectTextureBlendBl, L"KYPopOutJiaoSeTip60"},
    {4, 1, EffectTextureBlendCl, L"KYPopOutJiaoSeTip61"},
    {4, 2, EffectTextureCurvesScreen, L"KYPopOutJiaoSeTip62"},
    {4, 3, EffectRainDrops, L"KYPopOutJiaoSeTip63"},
    {4, 4, nullptr, L"KYPopOutJiaoSeTip64"},
};

// Kept by hand to match kEntries: a row added there without raising its tab's count would not be
// reached through the pages.
constexpr int kTabCounts[kCatalogueTabs] = {18, 10, 10, 8, 5, 0};

}  // namespace

std::span<const CatalogueEntry> CatalogueEntries() { return kEntries; }

int CatalogueEntryCount(int tab) { return tab >= 0 && tab < kCatalogueTabs ? kTabCounts[tab] : 0; }

// The pointer leads into the static table, so it stays valid and must not be freed.
const CatalogueEntry* FindCatalogueEntry(int tab, int index) {
  for (const CatalogueEntry& e : kEntries)
    if (e.tab == tab && e.index == index) return &e;
  return nullptr;
}

// Two missing bitmaps do not count as the same size.
bool SameSize(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  return a && b && a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight();
}

std::unique_ptr<Gdiplus::Bitmap> CopyArgb(Gdiplus::Bitmap* bitmap) {
  if (!bitmap || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0) return nullptr;
  const Gdiplus::Rect whole(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight()));
  // Clone returns null when it fails, so callers must test the result even for a good bitmap.
  return std::unique_ptr<Gdiplus::Bitmap>(bitmap->Clone(whole, PixelFormat32bppARGB));
}

bool RunCatalogueEntry(const CatalogueEntry& entry, Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  if (!SameSize(destination, source) || source->GetWidth() == 0 || source->GetHeight() == 0) return false;
  if (entry.filter) entry.filter(destination, source);
  return true;
}

// cellHeight must be positive, because the gap can shrink to 0 and their sum is a divisor. For 800
// by 600 with cells of 100, the catalogue is 344 wide and the gap (344 - 200) / 3 = 48.
CatalogueLayout LayoutCatalogue(int cx, int cy, int cellWidth, int cellHeight) {
  CatalogueLayout l;
  l.previewRect = CRect(34, 0, 450, cy - 70);
  l.catalogueRect = CRect(453, 0, cx - 3, cy - 68);
  l.bottomRect = CRect(3, cy - 70, 450, cy - 2);
  l.toolColumnRect = CRect(3, 0, 34, cy - 70);
  // Tool rows in the column's own coordinates.
  const int rowHeight = std::max(0, (l.toolColumnRect.Height() - 30) / kToolRows);
  for (int i = 0; i < kToolRows; ++i) l.toolRects[i] = CRect(0, 30 + i * rowHeight, 31, 30 + (i + 1) * rowHeight);
  for (int i = 0; i < kCatalogueTabs; ++i) l.tabRects[i] = CRect(454 + 40 * i, 5, 494 + 40 * i, 29);
  const int gap = std::max(0, (l.catalogueRect.Width() - 2 * cellWidth) / 3);
  // Two columns times the rows that fit: at a height of 600 with a gap of 48, 517 / 148 gives 3
  // rows and 6 cells. A taller window stops at 8, the size of cellRects; a very low one gets 0.
  l.cellsPerPage = std::clamp(2 * ((cy - 35 - gap) / (cellHeight + gap)), 0, kMaxCellsPerPage);
  for (int i = 0; i < l.cellsPerPage; ++i) {
    const int left = 450 + gap + (i % 2) * (cellWidth + gap), top = 30 + gap + (i / 2) * (cellHeight + gap);
    l.cellRects[i] = CRect(left, top, left + cellWidth, top + cellHeight);
  }
  // Without a cell the page controls sit where the first row of cells would begin.
  const int bottom = l.cellsPerPage > 0 ? l.cellRects[l.cellsPerPage - 1].bottom : 30 + gap;
  const int c = 450 + l.catalogueRect.Width() / 2;
  l.previousPageRect = CRect(c - 95, bottom + 18, c - 20, bottom + 43);
  l.nextPageRect = CRect(c + 20, bottom + 18, c + 95, bottom + 43);
  l.pageLabelRect = CRect(c - 10, bottom + 20, c + 16, bottom + 35);
  return l;
}

// Keeps the page number where it can: with 18 entries, page index 4 at four cells becomes 2 at
// eight cells, the new last page.
void CataloguePages::SetCellsPerPage(int cells) {
  cellsPerPage_ = std::clamp(cells, 0, kMaxCellsPerPage);
  Recount();
  currentPage_ = std::min(currentPage_, lastPage_);
}

void CataloguePages::Recount() {
  // No cell on a page (a window too low) still counts as one page, never a division by zero.
  lastPage_ = cellsPerPage_ > 0 && entryCount_ > 0 ? (entryCount_ - 1) / cellsPerPage_ : 0;
}

void CataloguePages::SelectTab(int tab) {
  tab_ = std::clamp(tab, 0, kCatalogueTabs - 1);
  entryCount_ = CatalogueEntryCount(tab_);
  // Needs the new entryCount_, so it follows the assignment.
  Recount();
  currentPage_ = 0;
}

bool CataloguePages::NextPage() {
  if (currentPage_ >= lastPage_) return false;
  ++currentPage_;
  return true;
}

bool CataloguePages::PreviousPage() {
  if (currentPage_ < 1) return false;
  --currentPage_;
  return true;
}

// With 10 entries and 6 cells, cell 3 of the second page is entry 9, while cell 4 would be 10 and
// gives -1.
int CataloguePages::EntryAt(int cell) const {
  if (cell < 0 || cell >= cellsPerPage_) return -1;
  const int index = currentPage_ * cellsPerPage_ + cell;
  return index < entryCount_ ? index : -1;
}

std::wstring CataloguePages::Label() const {
  wchar_t text[32];
  std::swprintf(text, 32, L"%d/%d", currentPage_ + 1, lastPage_ + 1);
  return text;
}

// Replaces a picture that was not yet taken; when no copy can be made the slot ends up empty.
void PenHistory::HandOver(Gdiplus::Bitmap* picture) { handOver_ = CopyArgb(picture); }

// strokeStart matters just for an empty stack. A first press without movement leaves one entry,
// which Undo refuses; a first stroke that moved leaves two and can be undone.
void PenHistory::StrokeEnded(Gdiplus::Bitmap* strokeStart, Gdiplus::Bitmap* result, bool moved) {
  if (stack_.empty()) {
    if (auto start = CopyArgb(strokeStart)) stack_.push_back(std::move(start));
  }
  if (moved) {
    if (auto painted = CopyArgb(result)) stack_.push_back(std::move(painted));
  }
}

bool PenHistory::Undo() {
  if (stack_.size() < 2) return false;
  // From start, A, B the first Undo drops B and hands over A, the second drops A and hands over
  // the start, and a third returns false.
  stack_.pop_back();
  HandOver(stack_.back().get());
  return true;
}

bool PenHistory::Reset() {
  if (stack_.empty()) return false;
  // The copy has to be made before clear() destroys the bottom entry.
  HandOver(stack_.front().get());
  stack_.clear();
  return true;
}

void PenHistory::Clear() {
  stack_.clear();
  handOver_.reset();
}

// Moving out empties the slot, so a second call returns null until something is handed over again.
std::unique_ptr<Gdiplus::Bitmap> PenHistory::TakeHandOver() { return std::move(handOver_); }

// For a 400 by 300 photo, the region (100, 50) of 200 by 100 and a 400 by 400 target at the
// origin, the zoom is min(2, 4) = 2. The photo is shown 800 by 600 from (-200, 0), which puts the
// region at x 0 to 400 and y 100 to 300, centred in the target.
CRect ZoomPhotoToRegion(const PhotoRegion& region, SIZE photo, const CRect& target) {
  const int x = region.x, y = region.y, w = region.width, h = region.height;
  const int width = photo.cx, height = photo.cy;
  if (width <= 0 || height <= 0 || target.Width() <= 0 || target.Height() <= 0) return CRect(0, 0, 0, 0);
  if (w <= 0 || h <= 0) return FitImageRect(target, width, height);
  // The zoom at which the region fills the target, whatever the photo's own size.
  const double zoom = std::min(static_cast<double>(target.Width()) / w, static_cast<double>(target.Height()) / h);
  const int shownWidth = static_cast<int>(width * zoom), shownHeight = static_cast<int>(height * zoom);
  const CPoint centre = target.CenterPoint();
  const int left = centre.x - static_cast<int>((x + w / 2.0) * zoom);
  const int top = centre.y - static_cast<int>((y + h / 2.0) * zoom);
  return CRect(left, top, left + shownWidth, top + shownHeight);
}

// Doubling both sides keeps the half pixel of the centre in whole numbers. With a photo 100 wide
// shown 200 wide from x 10, x 13 gives 7 * 100 / 400, pixel 1; x 9 gives -100 / 400, floored to -1
// where plain division would say 0. Callers must check the result against the photo's bounds.
CPoint PreviewToPhotoPoint(CPoint p, const CRect& display, int width, int height) {
  const std::int64_t dw = display.Width(), dh = display.Height();
  if (dw <= 0 || dh <= 0) return CPoint(0, 0);
  // Floor division, so points left of or above the display stay outside the photo.
  auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && (a < 0)); };
  const std::int64_t x = floorDiv((2 * (p.x - display.left) + 1) * width, 2 * dw);
  const std::int64_t y = floorDiv((2 * (p.y - display.top) + 1) * height, 2 * dh);
  return CPoint(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace photofx
