// The full-makeup preset browser apart from its window: which presets each tab lists, the pages
// of four slots, the loading flags, the thumbnails and whole-photo renderings it owns, and what a
// click at a point means (a tab, a tip, a preset number). Painting reads it; nothing here draws.
#pragma once
#include <memory>
#include <vector>

#include "kalyra/presets/PresetFile.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
}

// The counter file: N presets in all, the last D of them the user's own.
struct PresetCounts {
  int total = 0;
  int user = 0;
  // The built-in presets are the first N - D files.
  int BuiltIn() const { return total - user > 0 ? total - user : 0; }
};
// "qztotalnum" and "diytotalnum" of "Shangzhuang\quanzhuang\qznum.ini" below the program folder;
// missing keys and negative values read as 0, and a user count above the total as the total.
PresetCounts ReadPresetCounts();
// "CZNAME" of section "Name" of preset `index` (empty when absent).
CString ReadPresetName(int index);

enum PresetTab : int { kPresetTabAll = 0, kPresetTabBuiltIn = 1, kPresetTabUser = 2 };
constexpr int kPresetTabCount = 3;
constexpr int kPresetsPerPage = 4;

// Where everything lies for a client of cx x cy pixels.
struct PresetBrowserLayout {
  int thumbnailWidth = 0, thumbnailHeight = 0;  // the slot size
  CRect tabs[kPresetTabCount];
  CRect slots[kPresetsPerPage];
  CRect upButton, downButton;  // 65 x 25, side by side above the bottom edge
};
PresetBrowserLayout LayoutPresetBrowser(int cx, int cy);
// The tip icon's rectangle in a slot (its right-bottom corner, the icon's size).
CRect PresetTipRect(const CRect& slot, int iconWidth, int iconHeight);

// What a release of the left button at a point asks for.
struct PresetClick {
  enum Kind { None, Tab, Tip, Apply, Loading } kind = None;
  int tab = -1;     // Tab
  int slot = -1;    // Tip, Apply, Loading: shown index (page x 4 + slot)
  int preset = -1;  // Tip, Apply, Loading: the preset number
  bool userTip = false;  // Tip: the preset is one of the user's own
};

class PresetBrowserModel {
 public:
  using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

  PresetBrowserModel();
  ~PresetBrowserModel();
  PresetBrowserModel(const PresetBrowserModel&) = delete;
  PresetBrowserModel& operator=(const PresetBrowserModel&) = delete;

  // Every preset gets its placeholder (one per built-in preset in file order, then the user
  // placeholder for each user preset; missing ones stay null) and its name; tab "all", page 0,
  // no preset pending. More presets than the store holds are not listed.
  void Load(const PresetCounts& counts, std::vector<BitmapPtr> builtInPlaceholders, const Gdiplus::Bitmap* userPlaceholder,
            std::vector<CString> names);

  // --- The tabs. Lists the tab's presets, page 0. Refused (false, nothing but `currentTab`
  // changes) while a thumbnail is still pending or the counter file disagrees with the list.
  bool SelectTab(int tab, const PresetCounts& counts);

  // --- The preset-thumbnail worker's run, all on the user-interface thread.
  // A new photo: every preset pending, the placeholders back, tab "all", page 0, renderings gone.
  void MarkAllPending();
  // A run was stopped: the placeholders back, the renderings gone (the flags stay as they are).
  void RestorePlaceholders();
  // Preset index is rendered: its thumbnail and whole-photo rendering are kept, its flag cleared.
  // False for an index outside the list.
  bool Deliver(int index, BitmapPtr thumbnail, BitmapPtr wholePhoto);
  bool Pending(int index) const;
  bool AnyPending() const;

  // --- A preset saved by the user: listed last and shown on the last page whatever tab is on.
  // False (the bitmap freed) when the store has no room for another preset.
  bool AppendPreset(const CString& name, BitmapPtr thumbnail, BitmapPtr wholePhoto = nullptr);

  // --- A deleted preset: its entry goes and the later presets move down one number, as their
  // files did. The page stays unless it no longer exists. False for an index outside the list.
  bool RemovePreset(int index);

  // --- Pages.
  bool NextPage();
  bool PreviousPage();
  int PageCount() const { return pageCount_; }  // index of the last page
  int CurrentPage() const { return currentPage_; }

  // --- What is shown: shown index k (0 .. ShownCount() - 1) is preset ShownPreset(k).
  int ShownCount() const { return static_cast<int>(shown_.size()); }
  int ShownPreset(int k) const;
  Gdiplus::Bitmap* ShownThumbnail(int k) const;
  CString ShownName(int k) const;
  std::vector<CString> ShownNames() const;
  // The shown indices of the current page's slots (-1 for an empty slot).
  int SlotIndex(int slot) const;
  bool OnShownPage(int k) const { return k >= currentPage_ * kPresetsPerPage && k < (currentPage_ + 1) * kPresetsPerPage; }

  // --- Everything listed, by preset number.
  int PresetTotal() const { return static_cast<int>(presets_.size()); }
  int BuiltInCount() const { return builtIn_; }
  Gdiplus::Bitmap* Thumbnail(int preset) const;
  Gdiplus::Bitmap* WholePhoto(int preset) const;
  CString Name(int preset) const;

  // --- A release of the left button at p (client coordinates), with the tip icon's size.
  PresetClick Click(const PresetBrowserLayout& layout, POINT p, int tipWidth, int tipHeight);

  int currentTab = kPresetTabAll;  // the tab last asked for
  int shownTab = kPresetTabAll;    // the tab whose presets are listed and marked
  int selectedPreset = -1;               // shown index of the slot last clicked
  POINT hoverPoint{-1, -1};

 private:
  struct Entry {
    BitmapPtr placeholder, thumbnail, wholePhoto;
    CString name;
    bool pending = false;
  };
  void ShowRange(int first, int last);
  void Repage();

  std::vector<Entry> presets_;
  BitmapPtr userPlaceholder_;  // what a saved preset shows while a new photo's run renders it
  std::vector<int> shown_;
  int builtIn_ = 0;
  int pageCount_ = 0, currentPage_ = 0;
};
