/*
 * Keeps a list of thumbnails and shows it one page at a time. Fill loads the list and LayOutSlots
 * places the slots; both work out lastPage again, so either may run first. ItemInSlot turns a slot
 * of the current page into a list index, and PressAt relies on it to ignore slots without an item.
 */
#include "kalyra/panels/MaterialGrid.h"

#include <algorithm>

void MaterialGrid::Fill(const CString& folder, const std::vector<Thumbnail>& thumbnails, const wchar_t* numberPrefix,
                        bool reversed) {
  thumbnailImages.clear();
  thumbnailImageRects.clear();
  thumbnailPaths.clear();
  materialNumbers.clear();
  int taken = 0;
  for (const Thumbnail& t : thumbnails) {
    ++taken;
    thumbnailImages.push_back(t.image.get());
    thumbnailImageRects.push_back(t.fit);
    thumbnailPaths.push_back(folder + L"\\" + t.name);
    if (numberPrefix) {
      CString number;
      number.Format(L"%s%.2d", numberPrefix, taken);
      materialNumbers.push_back(number);
    }
  }
  // The four lists are turned together so that index k still means one item in each. Numbers were
  // given before this: three thumbnails with prefix "A" end as A03, A02, A01.
  if (reversed) {
    std::reverse(thumbnailImages.begin(), thumbnailImages.end());
    std::reverse(thumbnailImageRects.begin(), thumbnailImageRects.end());
    std::reverse(thumbnailPaths.begin(), thumbnailPaths.end());
    std::reverse(materialNumbers.begin(), materialNumbers.end());
  }
  const int n = Count();
  // 24 items at 12 a page give lastPage 1, and 25 give 2. An empty list or zero slots give 0,
  // which also avoids a division by zero.
  lastPage = thumbnailsPerPage > 0 && n > 0 ? (n - 1) / thumbnailsPerPage : 0;
  currentPage = 0;
}

void MaterialGrid::LayOutSlots(int perPage, int left, int top) {
  thumbnailsPerPage = std::clamp(perPage, 0, kMaxThumbnailSlots);
  // All twelve rectangles are set, even those beyond the page. From (10, 20), slot 3 starts at
  // (86, 111).
  for (int i = 0; i < kMaxThumbnailSlots; ++i) {
    const int x = left + (i % 2) * 76, y = top + (i / 2) * 91;
    thumbnailRects[i] = CRect(x, y, x + kSlotWidth, y + kSlotHeight);
  }
  // The page count follows the slots per page.
  const int n = Count();
  lastPage = thumbnailsPerPage > 0 && n > 0 ? (n - 1) / thumbnailsPerPage : 0;
  // More slots can mean fewer pages, so the current page is pulled back into range.
  currentPage = std::min(currentPage, lastPage);
}

int MaterialGrid::GridBottom() const {
  return thumbnailsPerPage > 0 ? thumbnailRects[thumbnailsPerPage - 1].bottom : thumbnailRects[0].top;
}

int MaterialGrid::ItemInSlot(int slot) const {
  if (slot < 0 || slot >= thumbnailsPerPage) return -1;
  // On page 2 with 12 slots, slot 3 is item 27, or -1 when the list has only 25.
  const int k = currentPage * thumbnailsPerPage + slot;
  return k < Count() ? k : -1;
}

int MaterialGrid::SlotAt(POINT p) const {
  for (int j = 0; j < thumbnailsPerPage; ++j)
    if (thumbnailRects[j].PtInRect(p)) return j;
  return -1;
}

CRect MaterialGrid::InfoIconRect(int slot, SIZE icon) const {
  if (slot < 0 || slot >= kMaxThumbnailSlots) return CRect();
  const CRect& r = thumbnailRects[slot];
  return CRect(r.right - 25, r.bottom - 20, r.right - 25 + icon.cx, r.bottom - 20 + icon.cy);
}

bool MaterialGrid::NextPage() {
  if (currentPage >= lastPage) return false;
  ++currentPage;
  return true;
}

bool MaterialGrid::PreviousPage() {
  if (currentPage <= 0) return false;
  --currentPage;
  return true;
}

// The selection is a slot number, not an item, so it keeps its place when the page turns.
bool MaterialGrid::SelectionShown() const {
  return selectedSlot >= 0 && selectedSlot < thumbnailsPerPage &&
         currentPage * thumbnailsPerPage + selectedSlot < Count();
}

MaterialGrid::Hit MaterialGrid::PressAt(POINT p, SIZE icon, bool lastSlotWins) const {
  Hit hit;
  for (int j = 0; j < thumbnailsPerPage; ++j) {
    const int k = ItemInSlot(j);
    // Items fill a page from slot 0 without gaps, so the first empty slot ends the search.
    if (k < 0) break;
    // An icon hit returns at once, even with lastSlotWins and an earlier thumbnail already noted.
    if (InfoIconRect(j, icon).PtInRect(p)) return Hit{Hit::Info, j, k};
    if (thumbnailRects[j].PtInRect(p)) {
      hit = Hit{Hit::Item, j, k};
      if (!lastSlotWins) break;
    }
  }
  return hit;
}

CString MaterialGrid::TipKey(const wchar_t* word, TipNumbering numbering, int k) const {
  if (k < 0 || k >= Count()) return CString();
  CString digits;
  if (numbering == TipNumbering::ListPosition) {
    digits.Format(L"%.2d", k + 1);
  } else {
    // A list filled without a prefix has no numbers, so the key is empty.
    if (k >= static_cast<int>(materialNumbers.size())) return CString();
    const CString& number = materialNumbers[static_cast<size_t>(k)];
    digits = number.Right(2);
  }
  return CString(L"KYPopOutTipWnd") + (word ? word : L"") + digits;
}
