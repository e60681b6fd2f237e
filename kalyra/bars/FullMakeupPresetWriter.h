// The full-makeup preset writer apart from its windows: the history rows grouped into preset
// components by one classification (so the component count always equals the sections written),
// the sections and keys of a preset file in their order, and the save of a preset file together
// with the two counters, which keeps both or neither.
#pragma once
#include <vector>

#include "kalyra/bars/HistoryModel.h"

struct ViewSlots;

// The component kind of a preset section (CZSTYLE); rows of no known kind are -1.
inline constexpr int kPresetUnknownKind = -1;
inline constexpr int kPresetFoundationKind = 8;

// One component of the history list: the row that decided its kind and, for two-row components,
// the row after it (null when the list ended first; the first row then stands in for it).
struct PresetComponentRows {
  int kind = kPresetUnknownKind;
  int areaCode = 0;  // foundation: -4 .. -1 liquid, 1 .. 7 powder area
  CString number;    // CZNUM as written
  const MakeupLayer* first = nullptr;
  const MakeupLayer* second = nullptr;
};

// The rows from the top of the history list down, grouped into components. A powder row of all
// areas is left out; two-sided features, blush and powder areas 2 to 5 take the next row as their
// second; an unknown row stands alone, so it never swallows a row after it.
std::vector<PresetComponentRows> ClassifyPresetRows(const MakeupLayerList& rows, const TextLookup& text);

// Where the colours of the components come from.
struct PresetColorSources {
  const ViewSlots* slots = nullptr;
  int blushColorCount = 1;  // the blush panel's colour mode: 1 single colour, 2 gradient
};

struct PresetEntry {
  CString section, key, value;
};
// Every key of the preset file in the order it is written: "Name", "TotalNum", then CZ_0 ..
// CZ_(n-1), one per component.
std::vector<PresetEntry> PresetFileEntries(const CString& name, const std::vector<PresetComponentRows>& components,
                                           const PresetColorSources& sources);

// The counter file of the program folder.
CString PresetCounterFilePath();

// Saves a new preset under the number the counter file gives (its "qztotalnum", 0 when absent):
// the preset file is replaced in one save, then both counters are raised in another. On any
// failure the preset file and the counter file are as they were and false comes back. number
// receives the new preset's number on success.
bool SavePresetWithCounters(const std::vector<PresetEntry>& entries, int* number);
