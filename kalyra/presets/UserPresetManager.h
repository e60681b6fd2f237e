// The user preset manager apart from its window: the user presets it lists (thumbnails lent by the
// browser, names from the files), pages of nine, the selection, where everything lies, and the
// deletion of a preset file with the renumbering of the later files and both counters.
#pragma once
#include <vector>

#include "kalyra/presets/PresetBrowserModel.h"

constexpr int kManagerPresetsPerPage = 9;

// Client coordinates for a client of w x h pixels.
struct PresetManagerLayout {
  CRect slots[kManagerPresetsPerPage];
  CRect upButton, downButton, deleteButton, closeButton;
  CRect leftPane, rightPane;
};
PresetManagerLayout LayoutPresetManager(int w, int h);

class UserPresetList {
 public:
  // Counts from the counter file; user preset n is preset total - user + n of the browser (its
  // thumbnail, null when the browser has none) and of the files (its name).
  void Load(const PresetBrowserModel& browser);

  int Count() const { return static_cast<int>(names.size()); }
  // The user preset the slot of the current page shows, -1 for none.
  int SlotPreset(int slot) const;
  // A slot showing a preset with a thumbnail selects it; other slots change nothing.
  bool ClickSlot(int slot);
  bool PreviousPage();
  bool NextPage();
  // The file number of the selection, -1 for none.
  int SelectedFile() const { return selection < 0 ? -1 : counts.total - counts.user + selection; }

  PresetCounts counts;
  std::vector<Gdiplus::Bitmap*> thumbnails;  // the browser's, not owned
  std::vector<CString> names;
  int page = 0, lastPage = 0;
  int selection = -1;  // across all pages
};

// What a deletion did; on failure the files and the counter file are as they were (or, when even
// putting them back failed, the message names the files to look at).
struct PresetDeletion {
  bool ok = false;
  CString message;
};
// Deletes user preset file `index`, moves each later file down one number and lowers both
// counters. Every step is checked; a failed step puts back the steps before it.
PresetDeletion DeleteUserPresetFile(int index, const PresetCounts& counts);
