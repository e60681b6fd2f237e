// The history list apart from its window: the records (layer slots of the view, never owned), the
// undone part kept for redo, the rows and their rectangles, paging, pairs of two-sided features,
// undo and redo, and the strength arithmetic. Plain values, so every rule runs without a window.
#pragma once
#include <cstdint>
#include <cstddef>
#include <functional>
#include <vector>

#include "kalyra/renderer/BitmapAlpha.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

// One row of the list, in client coordinates.
struct RecordRow {
  CRect iconRect;   // 17 x 17, the visibility eye
  CRect nameRect;   // 150 x 40; a click selects the row
  int expanded = 0;
  CRect panelRect;  // 181 x 85
  CRect sliderRect;
  CRect deleteRect;  // 23 x 23
};

// A language text by key; an empty text is a missing one.
using TextLookup = std::function<CString(const char* key)>;

// Whether name holds text; a missing (empty) text matches nothing.
bool NameHas(const CString& name, const CString& text);

// -1 null, 1 left ("左"), 2 right ("右"), 0 one-sided.
int GetRecordSide(const MakeupLayer* layer);

// What selecting a record does to the left bar; -1 fields are left alone.
struct FeatureSwitch {
  int tab = -1;
  int foundationMode = -1;
  int powderArea = -1;
  int lipMode = -1;
};
FeatureSwitch FeatureSwitchFor(const CString& name, const TextLookup& text);

// Whether a record is undone and redone alone (the single-step texts), else with its partner.
bool IsSingleStep(const CString& name, const TextLookup& text);


class HistoryModel {
 public:
  static constexpr int kRowHeight = 40;
  static constexpr int kReservedHeight = 160;        // buttons and page line around the rows
  static constexpr int kReservedAfterDelete = 200;   // the remove icon pages with a smaller list

  MakeupLayerList visibleRecords;  // newest first
  MakeupLayerList allRecords;      // the undone records first, then the visible ones
  std::vector<RecordRow> rows, allRows;
  int selectedRecord = -1;
  int highlightedRecord = -1;
  int selectedViaLeft = 0;
  int currentPage = 1, pageCount = 1, rowsPerPage = 1;
  int clientHeight = 0;
  int sliderHeight = 0;  // the strength slider's thumb height + 2

  int UndoneCount() const { return static_cast<int>(allRecords.size() - visibleRecords.size()); }

  // Lists a slot after an apply (null: only pages and lays out again). A slot without an image is
  // not listed; answers whether it was.
  bool AddRecord(MakeupLayer* layer);
  void LayoutRows();
  // Expands or collapses row a (a left record stands for its right partner above it). Answers the
  // left bar's switch when the row opened.
  FeatureSwitch SelectRecord(int a, const TextLookup& text);
  // Flips the record's visibility; answers whether anything changed.
  bool ToggleRecordVisible(int i);
  // The delete icon of row k: the record, and the partner of a two-sided one, are reset and
  // leave the lists; the list shows its last page.
  void DeleteRecord(int k);
  // Empties the list and resets every listed slot, the undone ones as well.
  void ClearAllRecords();

  // Undo and redo of the newest step; each answers whether anything moved.
  bool Undo(const TextLookup& text);
  bool Redo(const TextLookup& text);
  // Resets the undone slots and drops them from the full list.
  void DiscardRedo();
  bool IsUndoneRecord(const CString& text);

  // The layers a strength change of the selected record touches: it and its partner, those with
  // an image only.
  std::vector<MakeupLayer*> StrengthTargets() const;

  // The rows of the current page, [first, last); a pair split at the page end starts the page.
  std::pair<int, int> PageRange() const;
  // The rows a click may hit.
  std::pair<int, int> HitRange() const;

 private:
  void Repage(int reserved);
  void Collapse();
  int PartnerOf(int i) const;
  void RemoveAt(int k);
};
