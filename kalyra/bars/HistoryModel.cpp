/*
 * Keeps the makeup history newest first and works out its undo, paging and row geometry. The
 * visible lists are the tail of the full lists: the undone entries stand in front, so visible
 * index k is full index UndoneCount() + k. Records and rows run in parallel, and every insert or
 * erase must touch both. After a change in length, Repage has to run before LayoutRows, which
 * divides by its rowsPerPage. Layers are only pointed to, so removing a record resets its layer
 * rather than freeing it.
 */
#include "kalyra/bars/HistoryModel.h"

#include <algorithm>

#include "platform/gdiplus/Gdiplus.h"

// An empty text counts as absent; otherwise a key with no text would match every name.
bool NameHas(const CString& name, const CString& text) {
  return !text.IsEmpty() && name.Find(static_cast<const wchar_t*>(text)) >= 0;
}

// Gives 1 for left, 2 for right, 0 for a name without a side and -1 for null. Left is tested
// first, so a name with both marks is left.
int GetRecordSide(const MakeupLayer* layer) {
  if (!layer) return -1;
  if (layer->name.Find(L"左") >= 0) return 1;
  if (layer->name.Find(L"右") >= 0) return 2;
  return 0;
}

// The first matching text wins, so the order of the tests matters. Fields that no branch sets keep
// their defaults, as does the whole result for an unknown name.
FeatureSwitch FeatureSwitchFor(const CString& name, const TextLookup& text) {
  FeatureSwitch s;
  auto has = [&](const char* key) { return NameHas(name, text(key)); };
  if (has("KYDlgRecordTip06")) {
    s.tab = 7;
  } else if (has("KYDlgRecordTip07")) {
    s.tab = 2;
    if (has("KYDlgRecordTip08")) {
      s.foundationMode = 0;
    } else {
      s.foundationMode = 1;
      static const struct {
        const char* key;
        int area;
      } areas[] = {{"KYDlgRecordTip09", 7}, {"KYDlgRecordTip10", 6}, {"KYDlgRecordTip12", 4}, {"KYDlgRecordTip11", 5},
                   {"KYDlgRecordTip13", 3}, {"KYDlgRecordTip14", 2}, {"KYDlgRecordTip15", 1}};
      for (const auto& a : areas) {
        if (has(a.key)) {
          s.powderArea = a.area;
          break;
        }
      }
    }
  } else if (has("KYDlgRecordTip03")) {
    s.tab = 3;
  } else if (has("KYDlgRecordTip16")) {
    s.tab = 4;
  } else if (has("KYDlgRecordTip17")) {
    s.tab = 5;
  } else if (has("KYDlgRecordTip18")) {
    s.tab = 6;
  } else if (has("KYDlgRecordTip19")) {
    s.lipMode = 0;
    s.tab = 8;
  } else if (has("KYDlgRecordTip20")) {
    s.lipMode = 1;
    s.tab = 8;
  } else if (has("KYDlgRecordTip21")) {
    s.tab = 9;
  }
  return s;
}

bool IsSingleStep(const CString& name, const TextLookup& text) {
  static const char* const keys[] = {"KYBarBottomTip01", "KYBarBottomTip02", "KYBarBottomTip03", "KYBarBottomTip04",
                                     "KYBarBottomTip05", "KYBarBottomTip06", "KYBarBottomTip07"};
  return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return NameHas(name, text(k)); });
}

// Rounds the page count up: 9 rows at 4 per page give (9 + 3) / 4 = 3 pages. An empty list still
// has one page, and the current page is pulled back into range.
void HistoryModel::Repage(int reserved) {
  // A short window still shows one row per page.
  rowsPerPage = std::max(1, (clientHeight - reserved) / kRowHeight);
  const int n = static_cast<int>(rows.size());
  pageCount = std::max(1, (n + rowsPerPage - 1) / rowsPerPage);
  currentPage = std::clamp(currentPage, 1, pageCount);
}

void HistoryModel::Collapse() {
  if (selectedRecord >= 0 && selectedRecord < static_cast<int>(rows.size())) rows[selectedRecord].expanded = 0;
  selectedRecord = -1;
}

// A null layer or one without an image is not listed, though paging and layout are still
// refreshed.
bool HistoryModel::AddRecord(MakeupLayer* layer) {
  const bool listed = layer && layer->image;
  if (listed) {
    Collapse();
    visibleRecords.insert(visibleRecords.begin(), layer);
    rows.insert(rows.begin(), RecordRow{});
    // Copying the visible lists over the full ones drops undone entries, so nothing can be redone
    // past a new record.
    allRecords = visibleRecords;
    allRows = rows;
  }
  Repage(kReservedHeight);
  if (listed) currentPage = 1;  // the new record stands at the top
  LayoutRows();
  return listed;
}

void HistoryModel::LayoutRows() {
  const int n = static_cast<int>(rows.size());
  const int s = selectedRecord;
  const bool sOk = s >= 0 && s < n;
  for (int i = 0; i < n; ++i) {
    int slot = i % rowsPerPage;
    int extra = 0;
    if (sOk) {
      // When a pair picked by its left row has its right row last on a page, the pair moves
      // together to the next page. With 4 rows per page and s = 3, row 3 takes slot 0 and row 4
      // slot 1. PageRange makes the matching shift.
      if (i >= s && selectedViaLeft == 1 && (s + 1) % rowsPerPage == 0) slot = (slot + 1) % rowsPerPage;
      // Rows below the open panel move down to make room. A sided record's partner already fills
      // one 45 pixel slot, so 10 more suffice: either way the next record starts 100 below the
      // selected one.
      if (i > s && rows[s].expanded) extra = GetRecordSide(visibleRecords[s]) > 0 ? 10 : 55;
    }
    const int y = extra + 45 * slot + 40;
    RecordRow& r = rows[i];
    r.iconRect = CRect(10, y, 27, y + 17);
    r.nameRect = CRect(35, y, 185, y + 40);
    r.panelRect = CRect(31, y - 5, 212, y + 80);
    r.sliderRect = CRect(r.panelRect.left + 40, r.panelRect.top + 55, r.panelRect.left + 175,
                         r.panelRect.top + 55 + sliderHeight);
    r.deleteRect = CRect(r.panelRect.right - 30, r.panelRect.top + 5, r.panelRect.right - 7, r.panelRect.top + 28);
  }
}

// Looks only at the direct neighbours and their sides, so a pair must stay adjacent, right above
// left.
int HistoryModel::PartnerOf(int i) const {
  const int n = static_cast<int>(visibleRecords.size());
  if (i < 0 || i >= n) return -1;
  const int side = GetRecordSide(visibleRecords[i]);
  // The right record stands directly above its left partner; a broken pair has none.
  if (side == 2 && i + 1 < n && GetRecordSide(visibleRecords[i + 1]) == 1) return i + 1;
  if (side == 1 && i > 0 && GetRecordSide(visibleRecords[i - 1]) == 2) return i - 1;
  return -1;
}

// A click on the left row of a pair selects the right row above it, so selectedRecord is the upper
// one. Selecting the open record again closes it and returns a default switch; otherwise one
// record at most stays open.
FeatureSwitch HistoryModel::SelectRecord(int a, const TextLookup& text) {
  const int n = static_cast<int>(rows.size());
  if (a < 0 || a >= n) return {};
  selectedViaLeft = 0;
  if (a > 0 && PartnerOf(a) == a - 1) {
    a = a - 1;
    selectedViaLeft = 1;
  }
  rows[a].expanded = rows[a].expanded ? 0 : 1;
  if (!rows[a].expanded) {
    selectedRecord = -1;
    LayoutRows();
    return {};
  }
  highlightedRecord = a;
  for (int i = 0; i < n; ++i)
    if (i != a) rows[i].expanded = 0;
  selectedRecord = a;
  LayoutRows();
  const int partner = PartnerOf(a);
  if (partner == a + 1) {
    // Puts the partner's icon 20 pixels under the selected one, inside the same panel. This must
    // follow LayoutRows, which would overwrite it.
    rows[partner].iconRect = rows[a].iconRect;
    rows[partner].iconRect.OffsetRect(0, 20);
  }
  return FeatureSwitchFor(visibleRecords[a]->name, text);
}

bool HistoryModel::ToggleRecordVisible(int i) {
  if (i < 0 || i >= static_cast<int>(visibleRecords.size())) return false;
  MakeupLayer* layer = visibleRecords[i];
  if (!layer->image) return false;
  // Any value other than 1 turns to 1. Only this record changes, not its partner.
  layer->visible = layer->visible == 1 ? 0 : 1;
  return true;
}

// Needs a valid k. The undone count is taken before any erase, because it maps k into the full
// lists: with 2 undone, k = 1 is entry 3 there.
void HistoryModel::RemoveAt(int k) {
  const int undone = UndoneCount();
  MakeupLayer* layer = visibleRecords[k];
  if (layer->image) ResetMakeupLayer(*layer);
  visibleRecords.erase(visibleRecords.begin() + k);
  rows.erase(rows.begin() + k);
  allRecords.erase(allRecords.begin() + undone + k);
  allRows.erase(allRows.begin() + undone + k);
}

// Deletes both halves of a pair, closes every row and shows the last page.
void HistoryModel::DeleteRecord(int k) {
  if (k < 0 || k >= static_cast<int>(visibleRecords.size())) return;
  const int partner = PartnerOf(k);
  // Remove the lower index last so the other stays where it was.
  if (partner > k) RemoveAt(partner);
  RemoveAt(k);
  if (partner >= 0 && partner < k) RemoveAt(partner);
  selectedRecord = -1;
  for (RecordRow& r : rows) r.expanded = 0;
  Repage(kReservedAfterDelete);
  currentPage = pageCount;
  LayoutRows();
}

// Resets the layers of the undone entries and cuts them off the front of the full lists. The
// visible lists do not change.
void HistoryModel::DiscardRedo() {
  const int undone = UndoneCount();
  for (int i = 0; i < undone; ++i)
    if (allRecords[i]->image) ResetMakeupLayer(*allRecords[i]);
  allRecords.erase(allRecords.begin(), allRecords.begin() + undone);
  allRows.erase(allRows.begin(), allRows.begin() + undone);
}

void HistoryModel::ClearAllRecords() {
  // The undone slots go too, so no layer stays on the photo without a row to remove it by.
  DiscardRedo();
  for (MakeupLayer* layer : visibleRecords)
    if (layer->image) ResetMakeupLayer(*layer);
  visibleRecords.clear();
  allRecords.clear();
  rows.clear();
  allRows.clear();
  selectedRecord = -1;
  LayoutRows();
  // Set directly, since Repage is not called here.
  currentPage = pageCount = 1;
}

// Only hides the layers and shortens the visible lists. The full lists keep the entries, which is
// what lets Redo bring them back.
bool HistoryModel::Undo(const TextLookup& text) {
  const int n = static_cast<int>(visibleRecords.size());
  if (n == 0) return false;
  // A pair without its partner left moves alone.
  const int count = IsSingleStep(visibleRecords[0]->name, text) ? 1 : std::min(2, n);
  Collapse();
  for (RecordRow& r : rows) r.expanded = 0;
  for (int i = 0; i < count; ++i) {
    if (visibleRecords[0]->image) visibleRecords[0]->visible = 0;
    visibleRecords.erase(visibleRecords.begin());
    rows.erase(rows.begin());
  }
  Repage(kReservedHeight);
  LayoutRows();
  return true;
}

bool HistoryModel::Redo(const TextLookup& text) {
  const int undone = UndoneCount();
  if (undone <= 0) return false;
  const int count = IsSingleStep(allRecords[undone - 1]->name, text) ? 1 : std::min(2, undone);
  Collapse();
  for (int i = 0; i < count; ++i) {
    // Undone entries return nearest first. With 2 undone, entry 1 is inserted and then entry 0
    // above it, which restores the old order. The count is read before the loop because each
    // insert lowers it.
    const int at = undone - 1 - i;
    MakeupLayer* layer = allRecords[at];
    if (layer->image) layer->visible = 1;
    RecordRow row = allRows[at];
    row.expanded = 0;
    visibleRecords.insert(visibleRecords.begin(), layer);
    rows.insert(rows.begin(), row);
  }
  Repage(kReservedHeight);
  LayoutRows();
  return true;
}

// Has a side effect: a match also clears the selection, without closing the expanded row.
bool HistoryModel::IsUndoneRecord(const CString& text) {
  const int undone = UndoneCount();
  for (int i = 0; i < undone; ++i) {
    if (NameHas(allRecords[i]->name, text)) {
      selectedRecord = -1;
      return true;
    }
  }
  return false;
}

// Lists the selected layer and then its partner, so both sides of a pair get the same strength;
// layers without an image are left out.
std::vector<MakeupLayer*> HistoryModel::StrengthTargets() const {
  std::vector<MakeupLayer*> out;
  if (selectedRecord < 0 || selectedRecord >= static_cast<int>(visibleRecords.size())) return out;
  if (visibleRecords[selectedRecord]->image) out.push_back(visibleRecords[selectedRecord]);
  const int partner = PartnerOf(selectedRecord);
  if (partner >= 0 && visibleRecords[partner]->image) out.push_back(visibleRecords[partner]);
  return out;
}

// Gives a zero-based range whose end is not included. With 4 rows per page on page 2, it starts at
// 4, or at 3 when record 3 was selected through its left row.
std::pair<int, int> HistoryModel::PageRange() const {
  const int n = static_cast<int>(rows.size());
  int first = (currentPage - 1) * rowsPerPage;
  const int last = std::min(first + rowsPerPage, n);
  if (selectedRecord >= 0 && first == selectedRecord + 1 && first % rowsPerPage == 0 && selectedViaLeft == 1) --first;
  return {std::min(first, n), last};
}

// Wider than PageRange: it adds one row after the page if there is one, and the selected row just
// before it however it was selected. With 10 rows, 4 per page, page 2 and no selection it gives 4
// to 9.
std::pair<int, int> HistoryModel::HitRange() const {
  const int n = static_cast<int>(rows.size());
  int first = (currentPage - 1) * rowsPerPage;
  int last = std::min(first + rowsPerPage, n);
  if (last < n) ++last;
  if (first != 0 && selectedRecord >= 0 && first == selectedRecord + 1) --first;
  return {std::min(first, n), last};
}
