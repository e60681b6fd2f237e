/*
 * Finds and selects rows of the history list by the localized text in their names. One search maps
 * a feature code to its text and returns the row, with its partner where the feature works in
 * pairs; another selects a row by its exact name, and a third picks the rows for a strength
 * refresh. Row numbers index visibleRecords, and an empty list or -1 means that nothing fits.
 */
#include "kalyra/bars/RecordSelection.h"

#include <algorithm>
#include <cstdio>

namespace {

bool RowHas(const HistoryModel& h, int i, const CString& text) { return NameHas(h.visibleRecords[i]->name, text); }

CString FendiText(const TextLookup& text, int area) {
  char key[32];
  std::snprintf(key, sizeof key, "KYBarLeftFendiRecTip%02d", area);
  return text(key);
}

}  // namespace

int FirstRowWith(const HistoryModel& h, const CString& text) {
  for (int i = 0; i < static_cast<int>(h.visibleRecords.size()); ++i)
    if (RowHas(h, i, text)) return i;
  return -1;
}

// Callers hand back a stored strength as strength / 100.0; the nudge keeps 29 / 100.0 x 100 from
// truncating to 28, so a strength does not drift down with each recolouring.
int StrengthFromFactor(double factor) { return static_cast<int>(factor * 100.0 + 1e-9); }

std::vector<int> FeatureRecordRows(const HistoryModel& h, const FeatureRecordQuery& q, const TextLookup& text) {
  const int n = static_cast<int>(h.visibleRecords.size());
  if (q.code < 1 || q.code > 8 || n == 0) return {};
  // Indexed by feature code; the null entries at 1 and 7 are not reached, as those codes choose
  // their text in the branches above the lookup.
  static const char* const keys[] = {nullptr,           nullptr,           "KYBarLeftRecTip02", "KYBarLeftRecTip03",
                                     "KYBarLeftRecTip04", "KYBarLeftRecTip05", "KYBarLeftRecTip06", nullptr,
                                     "KYBarLeftRecTip08"};
  bool hasText = true;
  CString wanted;
  if (q.code == 1) {
    if (q.foundationRecordArea == 0)
      wanted = text("KYBarLeftRecTip01");
    else if (q.foundationRecordArea >= 1 && q.foundationRecordArea <= 7)
      wanted = FendiText(text, q.foundationRecordArea);
    else
      hasText = false;
  } else if (q.code == 7) {
    if (q.lipMode == LipMode::Color)
      wanted = text("KYBarLeftRecTip07");
    else if (q.lipMode == LipMode::Liner)
      wanted = text("KYBarLeftRecTip077");
    else
      hasText = false;
  } else {
    wanted = text(keys[q.code]);
  }
  int found = -1;
  // With no text to search for, such as in lipstick mode or a foundation area outside 0 to 7, the
  // first row is taken; the early return for an empty list makes row 0 valid.
  if (!hasText) {
    found = 0;
  } else {
    const bool liquid = q.code == 1 && q.foundationRecordArea == 0;
    const CString area5 = FendiText(text, 5);
    // Brow rows can contain the area 5 text as well, so they are passed over when that text is
    // wanted.
    const bool areaFive = q.code == 1 && !area5.IsEmpty() && wanted == area5;
    const CString browText = text("KYBarLeftTip30");
    for (int i = 0; i < n && found < 0; ++i) {
      if (!RowHas(h, i, wanted)) continue;
      if (liquid) {
        // A powder record may hold the liquid text too.
        bool powder = false;
        for (int a = 1; a <= 8 && !powder; ++a) powder = RowHas(h, i, FendiText(text, a));
        if (powder) continue;
      }
      if (areaFive && RowHas(h, i, browText)) continue;
      found = i;
    }
  }
  if (found < 0) return {};
  std::vector<int> rows{found};
  const int f = q.currentFeature;
  // Pairing follows the current feature, not the code searched for. The partner is the next row,
  // if there is one: a match at row 3 gives 3 and 4 in a list of five, but only 3 in a list of
  // four.
  const bool pair = f == 3 || f == 4 || f == 5 || f == 6 || f == 7 || f == 9 ||
                    (f == 2 && q.foundationRecordArea != 0 && q.foundationRecordArea != 1 &&
                     q.foundationRecordArea != 6 && q.foundationRecordArea != 7);
  if (pair && found + 1 < n) rows.push_back(found + 1);
  return rows;
}

int SelectRecordByName(HistoryModel& h, const CString& name, int currentFeature) {
  const int n = static_cast<int>(h.visibleRecords.size());
  if (name.IsEmpty() || currentFeature == 0) return -1;
  int found = -1, expanded = -1;
  for (int i = 0; i < n; ++i) {
    // The loop does not stop at a match, so among equal names the last row wins.
    if (h.visibleRecords[i]->name == name) found = i;
    if (i < static_cast<int>(h.rows.size()) && h.rows[i].expanded) expanded = i;
  }
  if (found < 0 || found >= static_cast<int>(h.rows.size())) return -1;
  if (found != expanded) {
    if (expanded >= 0) h.rows[expanded].expanded = 0;
    h.rows[found].expanded = 1;
  }
  // Pages count from 1: row 7 with 5 rows a page gives 7 / 5 + 1 = 2. The lower bound of 1
  // prevents a division by zero.
  h.currentPage = found / std::max(1, h.rowsPerPage) + 1;
  h.highlightedRecord = found;
  h.selectedRecord = found;
  h.selectedViaLeft = 0;
  // Layout must follow the changes to expansion and page, and precede the icon shift below, which
  // starts from the rectangles it has set.
  h.LayoutRows();
  // The pair's left record is drawn under its right one, inside the expanded panel.
  if (GetRecordSide(h.visibleRecords[found]) == 2 && found + 1 < static_cast<int>(h.rows.size())) {
    h.rows[found + 1].iconRect = h.rows[found].iconRect;
    h.rows[found + 1].iconRect.OffsetRect(0, 20);
  }
  return found;
}

std::vector<int> RefreshStrengthRows(const HistoryModel& h, int currentFeature, const TextLookup& text) {
  if (currentFeature == 0) return {};
  if (currentFeature == kTabLips) {
    const int row = FirstRowWith(h, text("KYBarLeftTip03"));
    return row < 0 ? std::vector<int>{} : std::vector<int>{row};
  }
  if (currentFeature == kTabBlush) {
    const int row = FirstRowWith(h, text("KYBarLeftTip04"));
    if (row < 0) return {};
    // Blush also refreshes the row just above its first match; a match at row 0 has none.
    if (row > 0) return {row, row - 1};
    return {row};
  }
  const int s = h.selectedRecord;
  if (s < 0 || s >= static_cast<int>(h.visibleRecords.size())) return {};
  return {s};
}
