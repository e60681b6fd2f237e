/*
 * Small helpers for the feature controllers: material folder, redo discarding and material number
 * lookup.
 */
#include "kalyra/bars/FeatureController.h"

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/panels/CFeaturePanel.h"

CString MaterialFolderOf(const wchar_t* name) { return AppFolderPath + L"\\Shangzhuang\\" + name; }

void DiscardRedoSteps(const BarLinks& links) {
  if (CBarBottom* bottom = links.bottom)
    bottom->DiscardRedo();
  else if (CChildDlgRecord* records = links.records)
    records->history.DiscardRedo();
}

CString MaterialNumberAt(const CFeaturePanel& panel, int index) {
  // The lower bound is tested while the index is still signed; as a size_t, -1 would be a huge
  // position.
  if (index < 0 || index >= static_cast<int>(panel.grid.materialNumbers.size())) return CString();
  return panel.grid.materialNumbers[static_cast<size_t>(index)];
}
