// The lens pair's records get their strengths again after a redraw.
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/RecordSelection.h"

void CBarLeft::ResendLensStrengths(const char* key, bool pairBefore) {
  // The redraw and the blend leave both lens pictures opaque: their records' strengths go back
  // on last, from the untouched sources, with the history list's selection kept.
  if (!recordList) return;
  HistoryModel& h = recordList->history;
  const int kept = h.selectedRecord;
  const int row = FirstRowWith(h, context.Text(key));
  if (row >= 0) {
    ResendStrength(row);
    const int other = pairBefore ? row - 1 : row + 1;
    if (other >= 0) ResendStrength(other);
  }
  h.selectedRecord = kept;
}
