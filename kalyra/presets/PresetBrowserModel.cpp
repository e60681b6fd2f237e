/*
 * Keeps the preset list behind the browser panel and turns clicks into actions on it. presets_ has
 * one entry per preset, built-in ones first and the user's from builtIn_ on, while shown_ holds
 * the preset numbers the list displays. Three kinds of index must be kept apart: the preset
 * number, the position k in shown_, and the slot on the current page. After Load, a render run
 * calls MarkAllPending and then Deliver for each preset; until the last one arrives, tabs cannot
 * be switched.
 */
#include "kalyra/presets/PresetBrowserModel.h"

#include <algorithm>

#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {
PresetBrowserModel::BitmapPtr Copy(const Gdiplus::Bitmap* b) { return PresetBrowserModel::BitmapPtr(CloneWholeBitmap(b)); }
}  // namespace

// A missing file or key gives 0. The total is raised to 0 first because std::clamp needs an upper
// bound not below its lower one; a user count of 15 with a total of 10 becomes 10.
PresetCounts ReadPresetCounts() {
  const std::wstring file = platform::ProgramFolder() + L"Shangzhuang\\quanzhuang\\qznum.ini";
  PresetCounts c;
  c.total = std::max(0, static_cast<int>(GetPrivateProfileInt(L"QZTotalNum", L"qztotalnum", 0, file.c_str())));
  c.user = std::clamp(static_cast<int>(GetPrivateProfileInt(L"DIYTotalNum", L"diytotalnum", 0, file.c_str())), 0,
                      c.total);
  return c;
}

// A missing name gives an empty string, and a name too long for the buffer is cut.
CString ReadPresetName(int index) {
  wchar_t buffer[kPresetTextSize] = {};
  GetPrivateProfileString(L"Name", L"CZNAME", L"", buffer, kPresetTextSize, PresetFilePath(index).GetString());
  return CString(buffer);
}

// For a panel of 340 by 600, thumbnails are 300 wide and (600 - 80) / 4 - 30 = 100 high. The tabs
// are 100 wide each, the slots start at y 40, 170, 300 and so on, and the buttons span y 565 to
// 590.
PresetBrowserLayout LayoutPresetBrowser(int cx, int cy) {
  PresetBrowserLayout l;
  l.thumbnailWidth = cx - 40;
  l.thumbnailHeight = (cy - 80) / 4 - 30;
  const int t = l.thumbnailWidth / 3;
  for (int i = 0; i < kPresetTabCount; ++i) l.tabs[i] = CRect(20 + i * t, 10, 20 + i * t + t, 28);
  for (int j = 0; j < kPresetsPerPage; ++j) {
    const int top = 40 + j * (l.thumbnailHeight + 30);
    l.slots[j] = CRect(20, top, 20 + l.thumbnailWidth, top + l.thumbnailHeight);
  }
  l.upButton = CRect(cx / 2 - 75, cy - 35, cx / 2 - 10, cy - 10);
  l.downButton = CRect(cx / 2 + 10, cy - 35, cx / 2 + 75, cy - 10);
  return l;
}

// The icon's top left corner is fixed 25 left of and 20 above the slot's lower right corner, so an
// icon larger than that reaches outside the slot.
CRect PresetTipRect(const CRect& slot, int iconWidth, int iconHeight) {
  return CRect(slot.right - 25, slot.bottom - 20, slot.right - 25 + iconWidth, slot.bottom - 20 + iconHeight);
}

PresetBrowserModel::PresetBrowserModel() = default;
PresetBrowserModel::~PresetBrowserModel() = default;

// The total is capped at the capacity and the built-in count at the total. Both vectors may be
// shorter than the list: the entries beyond their end get no placeholder or no name.
void PresetBrowserModel::Load(const PresetCounts& counts, std::vector<BitmapPtr> builtInPlaceholders,
                              const Gdiplus::Bitmap* userPlaceholder, std::vector<CString> names) {
  const int total = std::min(counts.total, kPresetCapacity);
  builtIn_ = std::min(counts.BuiltIn(), total);
  // An own copy is kept because AppendPreset needs it after the caller's bitmap may be gone.
  userPlaceholder_ = Copy(userPlaceholder);
  presets_.clear();
  presets_.resize(static_cast<size_t>(total));
  for (int i = 0; i < total; ++i) {
    Entry& e = presets_[static_cast<size_t>(i)];
    if (i < builtIn_) {
      if (static_cast<size_t>(i) < builtInPlaceholders.size()) e.placeholder = std::move(builtInPlaceholders[i]);
    } else {
      e.placeholder = Copy(userPlaceholder);
    }
    if (static_cast<size_t>(i) < names.size()) e.name = names[i];
  }
  currentTab = shownTab = kPresetTabAll;
  selectedPreset = -1;
  ShowRange(0, total);
}

// last is not included, so equal bounds give an empty list on page 0.
void PresetBrowserModel::ShowRange(int first, int last) {
  shown_.clear();
  for (int i = first; i < last; ++i) shown_.push_back(i);
  currentPage_ = 0;
  Repage();
}

void PresetBrowserModel::Repage() {
  // pageCount_ is the index of the last page, not the number of pages. At four to a page, 8 shown
  // presets give 1 and 9 give 2; an empty list gives 0.
  pageCount_ = std::max(0, (ShownCount() - 1) / kPresetsPerPage);
  currentPage_ = std::clamp(currentPage_, 0, pageCount_);
}

// currentTab follows the request even when it is refused; shownTab changes only together with the
// list. A total that differs from the loaded one is refused, as the ranges would not match the
// entries.
bool PresetBrowserModel::SelectTab(int tab, const PresetCounts& counts) {
  currentTab = tab;
  if (tab < 0 || tab >= kPresetTabCount || AnyPending() || std::min(counts.total, kPresetCapacity) != PresetTotal())
    return false;
  shownTab = tab;
  const int builtIn = std::min(counts.BuiltIn(), PresetTotal());
  if (tab == kPresetTabAll) ShowRange(0, PresetTotal());
  if (tab == kPresetTabBuiltIn) ShowRange(0, builtIn);
  if (tab == kPresetTabUser) ShowRange(builtIn, PresetTotal());
  return true;
}

// Without its thumbnail an entry falls back to the placeholder in Thumbnail().
void PresetBrowserModel::RestorePlaceholders() {
  for (Entry& e : presets_) {
    e.thumbnail.reset();
    e.wholePhoto.reset();
  }
}

void PresetBrowserModel::MarkAllPending() {
  RestorePlaceholders();
  for (Entry& e : presets_) e.pending = true;
  // The run renders every preset in file order, so the list shows them all again.
  currentTab = shownTab = kPresetTabAll;
  ShowRange(0, PresetTotal());
}

// Takes over both bitmaps. A null thumbnail also ends the wait, and the placeholder stays on show.
bool PresetBrowserModel::Deliver(int index, BitmapPtr thumbnail, BitmapPtr wholePhoto) {
  if (index < 0 || index >= PresetTotal()) return false;
  Entry& e = presets_[static_cast<size_t>(index)];
  e.thumbnail = std::move(thumbnail);
  e.wholePhoto = std::move(wholePhoto);
  e.pending = false;
  return true;
}

bool PresetBrowserModel::Pending(int index) const {
  return index >= 0 && index < PresetTotal() && presets_[static_cast<size_t>(index)].pending;
}

bool PresetBrowserModel::AnyPending() const {
  return std::any_of(presets_.begin(), presets_.end(), [](const Entry& e) { return e.pending; });
}

// The new preset goes to the end, hence among the user's, and the list turns to its last page to
// show it. Returns false at full capacity.
bool PresetBrowserModel::AppendPreset(const CString& name, BitmapPtr thumbnail, BitmapPtr wholePhoto) {
  if (PresetTotal() >= kPresetCapacity) return false;
  Entry e;
  e.placeholder = Copy(userPlaceholder_.get());
  e.thumbnail = std::move(thumbnail);
  e.wholePhoto = std::move(wholePhoto);
  e.name = name;
  presets_.push_back(std::move(e));
  shown_.push_back(PresetTotal() - 1);
  Repage();
  currentPage_ = pageCount_;
  return true;
}

// Later presets move down by one, so the shown numbers must follow: with 2, 3, 4, 5 shown,
// removing 3 leaves 2, 3, 4. The selection is dropped because positions shift, and Repage steps
// back if the last page became empty.
bool PresetBrowserModel::RemovePreset(int index) {
  if (index < 0 || index >= PresetTotal()) return false;
  presets_.erase(presets_.begin() + index);
  if (index < builtIn_) --builtIn_;
  std::erase(shown_, index);
  for (int& p : shown_)
    if (p > index) --p;
  selectedPreset = -1;
  Repage();
  return true;
}

// False means the page did not change.
bool PresetBrowserModel::NextPage() {
  if (currentPage_ >= pageCount_) return false;
  ++currentPage_;
  return true;
}

bool PresetBrowserModel::PreviousPage() {
  if (currentPage_ <= 0) return false;
  --currentPage_;
  return true;
}

int PresetBrowserModel::ShownPreset(int k) const {
  return k >= 0 && k < ShownCount() ? shown_[static_cast<size_t>(k)] : -1;
}

// The entry keeps ownership, so the pointer is good only until its picture is replaced or the
// preset removed.
Gdiplus::Bitmap* PresetBrowserModel::Thumbnail(int preset) const {
  if (preset < 0 || preset >= PresetTotal()) return nullptr;
  const Entry& e = presets_[static_cast<size_t>(preset)];
  return e.thumbnail ? e.thumbnail.get() : e.placeholder.get();
}

Gdiplus::Bitmap* PresetBrowserModel::WholePhoto(int preset) const {
  return preset >= 0 && preset < PresetTotal() ? presets_[static_cast<size_t>(preset)].wholePhoto.get() : nullptr;
}

CString PresetBrowserModel::Name(int preset) const {
  return preset >= 0 && preset < PresetTotal() ? presets_[static_cast<size_t>(preset)].name : CString();
}

// A position outside the list becomes preset -1, which yields null here and an empty name below.
Gdiplus::Bitmap* PresetBrowserModel::ShownThumbnail(int k) const { return Thumbnail(ShownPreset(k)); }
CString PresetBrowserModel::ShownName(int k) const { return Name(ShownPreset(k)); }

std::vector<CString> PresetBrowserModel::ShownNames() const {
  std::vector<CString> names;
  for (int p : shown_) names.push_back(Name(p));
  return names;
}

// At four to a page, slot 1 of page 2 is position 9, or -1 if the list is shorter.
int PresetBrowserModel::SlotIndex(int slot) const {
  const int k = currentPage_ * kPresetsPerPage + slot;
  return slot >= 0 && slot < kPresetsPerPage && k < ShownCount() ? k : -1;
}

// Tabs are tested first, then in each slot the tip icon before the thumbnail it lies on; otherwise
// the thumbnail would take its clicks. A tip click leaves the selection alone. A point that hits
// nothing returns the default result.
PresetClick PresetBrowserModel::Click(const PresetBrowserLayout& layout, POINT p, int tipWidth, int tipHeight) {
  PresetClick c;
  for (int t = 0; t < kPresetTabCount; ++t) {
    if (layout.tabs[t].PtInRect(p)) {
      c.kind = PresetClick::Tab;
      c.tab = t;
      return c;
    }
  }
  for (int j = 0; j < kPresetsPerPage; ++j) {
    const int k = currentPage_ * kPresetsPerPage + j;
    const int preset = ShownPreset(k);
    // An empty slot of the last page shows no icon and holds nothing to apply.
    if (preset < 0) continue;
    // The tip icon answers the last pointer position, as it is painted under it.
    if (PresetTipRect(layout.slots[j], tipWidth, tipHeight).PtInRect(hoverPoint)) {
      c.kind = PresetClick::Tip;
      c.slot = k;
      c.preset = preset;
      // The counter file decides which presets are the user's, not a fixed count.
      c.userTip = preset >= builtIn_;
      return c;
    }
    if (layout.slots[j].PtInRect(p)) {
      // Despite its name this holds the position in the shown list, not the preset number. It is
      // set even while the preset is still pending.
      selectedPreset = k;
      c.slot = k;
      c.preset = preset;
      c.kind = Pending(preset) ? PresetClick::Loading : PresetClick::Apply;
      return c;
    }
  }
  return c;
}
