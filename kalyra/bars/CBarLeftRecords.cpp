// The left bar's record and refresh operations: strengths given to history records, a record
// chosen by name, the lens and brow rebuilds and the colour bar docking.
#include "foundation/imaging/MirrorMarker.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/BrowPictures.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/EyeTemplates.h"
#include "kalyra/bars/RecordSelection.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// Puts the row's stored strength on the history list's slider and lets its handler apply it.
void ResendStrength(CChildDlgRecord& list, int row) {
  HistoryModel& h = list.history;
  if (row < 0 || row >= static_cast<int>(h.visibleRecords.size())) return;
  h.selectedRecord = row;
  list.strengthSlider.SetPos(h.visibleRecords[row]->strength);
  NMHDR header{list.m_hWnd, static_cast<UINT_PTR>(kStrengthSliderId), static_cast<UINT>(SliderFinal)};
  LRESULT result = 0;
  list.OnSliderStrength(&header, &result);
}

}  // namespace

void CBarLeft::ResendPairStrengths(const char* key, bool pairBefore) {
  // The redraw and the blend leave both lens pictures opaque: their records' strengths go back
  // on last, from the untouched sources, with the history list's selection kept.
  if (!recordList) return;
  HistoryModel& h = recordList->history;
  const int kept = h.selectedRecord;
  const int row = FirstRowWith(h, context.Text(key));
  if (row >= 0) {
    ResendStrength(*recordList, row);
    const int other = pairBefore ? row - 1 : row + 1;
    if (other >= 0) ResendStrength(*recordList, other);
  }
  h.selectedRecord = kept;
}

void CBarLeft::SelectFeatureRecord(int code, double factor) {
  if (!recordList || code == 0) return;
  HistoryModel& h = recordList->history;
  const int kept = h.selectedRecord;
  FeatureRecordQuery q;
  q.code = code;
  q.foundationRecordArea = foundation.foundationRecordArea;
  q.lipMode = lipMode;
  q.currentFeature = currentFeature;
  const int strength = StrengthFromFactor(factor);
  for (int row : FeatureRecordRows(h, q, context.TextLookup())) {
    h.visibleRecords[row]->strength = strength;
    ResendStrength(*recordList, row);
  }
  h.selectedRecord = kept;
}

void CBarLeft::SelectRecordByName(CString name) {
  if (!recordList) return;
  HistoryModel& h = recordList->history;
  const int found = ::SelectRecordByName(h, name, currentFeature);
  if (found < 0) return;
  COwnDrawSliderCtrl& slider = recordList->strengthSlider;
  if (slider.m_hWnd) {
    slider.ShowWindow(SW_HIDE);
    const CRect& r = h.rows[found].sliderRect;
    slider.MoveWindow(r.left, r.top, r.Width(), r.Height(), FALSE);
  }
  slider.SetPos(h.visibleRecords[found]->strength);
  if (slider.m_hWnd) slider.RenderBitmap();
  recordList->OnPaint();
  if (slider.m_hWnd) slider.ShowWindow(SW_SHOW);
}

void CBarLeft::RefreshRecordStrength() {
  if (!recordList) return;
  HistoryModel& h = recordList->history;
  const int kept = h.selectedRecord;
  for (int row : RefreshStrengthRows(h, currentFeature, context.TextLookup())) ResendStrength(*recordList, row);
  h.selectedRecord = kept;
}

void CBarLeft::RefreshBlushStrength() {
  // The full-makeup tab refreshes the blush records as the blush tab would.
  const int kept = currentFeature;
  if (currentFeature == kTabFullMakeup) currentFeature = kTabBlush;
  RefreshRecordStrength();
  currentFeature = kept;
}

FeatureLayers CBarLeft::CurrentLayers() const {
  FeatureLayers layers;
  const CKalyraView* view = kalyraView;
  const MakeupDocument* doc = DocumentOf(view);
  if (!view) return layers;
  layers.photo = doc->workPhoto != nullptr;
  layers.foundation = doc->foundationLayer.image != nullptr;
  layers.eyeShadow = doc->eyeShadowLayer[0].image != nullptr;
  layers.eyeliner = doc->eyelinerLayer[0].image != nullptr;
  layers.eyelash = doc->eyelashLayer[0].image != nullptr;
  layers.brow = doc->browLayer[0].image != nullptr;
  // A liner alone is recoloured through the colour bar too.
  layers.lips = doc->lipLayer.image != nullptr || doc->lipLinerLayer.image != nullptr;
  layers.blush = doc->blushLayer[0].image != nullptr;
  return layers;
}

void CBarLeft::ShowColorBar() {
  ColorBarLink* colors = colorBar;
  if (!colors) return;
  const int t = currentFeature;
  if (t != kTabFullMakeup && t != kTabPupils && t != kTabDoubleEyelid && !FeatureHasLayer(t, CurrentLayers())) {
    colors->ShowBar(false);
    return;
  }
  ShowColorBarOverBottom(*colors);
  colors->SetPalette(currentFeature, paletteVariant);
}

void CBarLeft::ShowColorBarForTemplate() { ::ShowColorBarForTemplate(*this, paletteVariant); }

void CBarLeft::ShowColorBarOverBottom(ColorBarLink& colors) {
  if (bottomBar && bottomBar->m_hWnd) {
    CRect b;
    bottomBar->GetWindowRect(&b);
    PlaceColorBarAbove(colors, b);
  }
  colors.ShowBar(true);
}

void CBarLeft::PlaceColorBarAbove(ColorBarLink& colors, const CRect& b) {
  const int h = SkinHeight(context.images.tcck_bg);
  const CRect placed(b.left, b.top - h, b.right, b.top);
  if (CMainFrame* frame = mainFrame) frame->colorBarRect = placed;
  colors.Place(placed);
}
