// The photo-effects catalogue without its window: which effect each tab and cell stands for, how
// the tabs page, where the areas of the dialog lie, and the colour pen's picture stack.
#pragma once
#include <list>
#include <memory>
#include <span>
#include <string>

#include "kalyra/app/ViewZoom.h"
#include "platform/core/Geometry.h"
#include "platform/gdiplus/Gdiplus.h"

namespace photofx {

using Filter = void (*)(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);

struct CatalogueEntry {
  int tab;
  int index;
  Filter filter;  // null: the entry only carries a name
  const wchar_t* nameKey;
};

inline constexpr int kCatalogueTabs = 6;  // the last one has no entries
inline constexpr int kMaxCellsPerPage = 8;
inline constexpr int kToolRows = 9;

std::span<const CatalogueEntry> CatalogueEntries();
// The entry (tab, index), or null when there is none (tab 5 has none).
const CatalogueEntry* FindCatalogueEntry(int tab, int index);
// Entries of a tab, 0 for tab 5 and for tabs out of range.
int CatalogueEntryCount(int tab);

// Runs the entry's filter from source into destination. Refused (false, nothing written) when a
// bitmap is missing or the two differ in size: the filters read and write the source's size.
// True for an entry without filter on two fitting bitmaps (it writes nothing).
bool RunCatalogueEntry(const CatalogueEntry& entry, Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);

// Where everything of the dialog lies for a client size (client coordinates).
struct CatalogueLayout {
  CRect previewRect, catalogueRect, bottomRect, toolColumnRect;
  CRect toolRects[kToolRows];
  CRect tabRects[kCatalogueTabs];
  CRect cellRects[kMaxCellsPerPage];
  int cellsPerPage = 0;
  CRect previousPageRect, nextPageRect, pageLabelRect;
};
CatalogueLayout LayoutCatalogue(int cx, int cy, int cellWidth = 100, int cellHeight = 100);

// Which tab and page is shown and which entry a cell of the page stands for.
class CataloguePages {
 public:
  void SetCellsPerPage(int cells);
  // Shows page 1 of the tab; the tab without entries shows one empty page.
  void SelectTab(int tab);
  // False (nothing changes) on the last or the first page.
  bool NextPage();
  bool PreviousPage();
  // The entry index of cell j of the page, or -1 for a cell without entry.
  int EntryAt(int cell) const;
  // "page/pages", as the label between the page buttons shows it.
  std::wstring Label() const;

  int tab() const { return tab_; }
  int entryCount() const { return entryCount_; }
  int lastPage() const { return lastPage_; }
  int currentPage() const { return currentPage_; }
  int cellsPerPage() const { return cellsPerPage_; }

 private:
  void Recount();
  int tab_ = 0, entryCount_ = 0, lastPage_ = 0, currentPage_ = 0, cellsPerPage_ = 0;
};

// The colour pen's picture stack and hand-over slot (both the main frame's). The bottom entry is
// the picture at opening, each further one the picture after a stroke that moved. Entries and
// the hand-over picture are copies owned by the stack.
using PictureStack = std::list<std::unique_ptr<Gdiplus::Bitmap>>;

class PenHistory {
 public:
  PenHistory(PictureStack& stack, std::unique_ptr<Gdiplus::Bitmap>& handOver) : stack_(stack), handOver_(handOver) {}
  // A stroke ended: the picture at opening goes in first when the stack is empty, then the
  // painted result when the stroke moved.
  void StrokeEnded(Gdiplus::Bitmap* strokeStart, Gdiplus::Bitmap* result, bool moved);
  // One stroke back (the bottom entry stays): the hand-over becomes a copy of the new top.
  // False with fewer than two entries.
  bool Undo();
  // Back to the bottom entry and an empty stack. False when the stack is empty.
  bool Reset();
  // Releases every entry and the hand-over picture.
  void Clear();
  // Takes the hand-over picture, or null.
  std::unique_ptr<Gdiplus::Bitmap> TakeHandOver();
  size_t size() const { return stack_.size(); }

 private:
  void HandOver(Gdiplus::Bitmap* picture);
  PictureStack& stack_;
  std::unique_ptr<Gdiplus::Bitmap>& handOver_;
};

// A 32-bit ARGB copy, or null without a bitmap.
std::unique_ptr<Gdiplus::Bitmap> CopyArgb(Gdiplus::Bitmap* bitmap);
bool SameSize(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b);

// The rectangle in which a photo of the given size is drawn so that the region fills the target,
// fitted and then zoomed about the region's centre. An empty region fits the photo. The
// rectangle may reach far beyond the target; only its part inside the target is seen.
CRect ZoomPhotoToRegion(const PhotoRegion& region, SIZE photo, const CRect& target);

// The photo pixel drawn under the centre of preview pixel p when a width x height photo is
// stretched into display (both in preview coordinates), so a dab lands where it is painted at any
// scale, enlarged or shrunk. (0, 0) for an empty display.
CPoint PreviewToPhotoPoint(CPoint p, const CRect& display, int width, int height);

}  // namespace photofx
