// The material list of a feature panel and its pages, apart from any window: the four parallel
// lists, the slots of one page, paging, the selected slot, what a press hits (info icon before
// thumbnail) and the tip keys. Item i of the list shows on page i / thumbnailsPerPage in slot
// i mod thumbnailsPerPage.
#pragma once
#include <vector>

#include "kalyra/panels/ThumbnailCache.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
}

inline constexpr int kMaxThumbnailSlots = 12;
inline constexpr int kSlotWidth = 70, kSlotHeight = 85;

// How a tip key's two digits are made: the last two characters of the material number, or the
// item's list position + 1 written "%.2d".
enum class TipNumbering { MaterialNumber, ListPosition };

class MaterialGrid {
 public:
  int thumbnailsPerPage = 0;
  int lastPage = 0;
  int currentPage = 0;
  CRect thumbnailRects[kMaxThumbnailSlots];
  int selectedSlot = -1;
  // The list; the images belong to the panel's thumbnail cache.
  std::vector<Gdiplus::Bitmap*> thumbnailImages;
  std::vector<CRect> thumbnailImageRects;
  std::vector<CString> thumbnailPaths;
  std::vector<CString> materialNumbers;

  int Count() const { return static_cast<int>(thumbnailPaths.size()); }
  // Fills the list from a folder's thumbnails: numbers prefix + "%.2d" of the running count (none
  // without a prefix), then the whole list reversed when asked. Page 0; the selection stays.
  void Fill(const CString& folder, const std::vector<Thumbnail>& thumbnails, const wchar_t* numberPrefix, bool reversed);
  // perPage slots (at most 12) in two columns 76 apart and rows 91 apart from (left, top).
  void LayOutSlots(int perPage, int left, int top);
  // The bottom of the last slot (the page buttons hang below it).
  int GridBottom() const;
  // The item in slot j of the current page, or -1.
  int ItemInSlot(int slot) const;
  // The first slot of the page holding p (filled or not), or -1.
  int SlotAt(POINT p) const;
  // The info icon of slot j: left slot right - 25, top slot bottom - 20, the icon's size.
  CRect InfoIconRect(int slot, SIZE icon) const;
  // Paging without wrap-around; true when the page changed.
  bool NextPage();
  bool PreviousPage();
  // Whether the selection frame shows on this page (the slot holds an item).
  bool SelectionShown() const;

  // What a press at p hits, slot by slot: the info icon of a filled slot first (a tip, nothing
  // else), else the filled slot holding p. lastSlotWins: a later slot holding p replaces an
  // earlier one (the material grid panel) instead of ending the search.
  struct Hit {
    enum Kind { None, Info, Item } kind = None;
    int slot = -1;
    int item = -1;
  };
  Hit PressAt(POINT p, SIZE icon, bool lastSlotWins = false) const;

  // "KYPopOutTipWnd" + word + two digits for item k (empty for a missing item).
  CString TipKey(const wchar_t* word, TipNumbering numbering, int k) const;
};
