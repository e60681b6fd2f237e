// The foundation tab's apply controller: a liquid foundation over the face, or the powder of one
// face area or of all areas. No template picture is loaded; the template number chooses the cover
// or the area, and the renderer paints the layers from the face and a colour.
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/ui/SkinImages.h"

namespace {

constexpr int kPowderAreas = 8;

// The name of each area's first slot, index = area (0 all areas, 1 to 7 one area).
const char* const kAreaKeys[kPowderAreas] = {"KYBarLeftTip15", "KYBarLeftTip14", "KYBarLeftTip13", "KYBarLeftTip12",
                                             "KYBarLeftTip11", "KYBarLeftTip10", "KYBarLeftTip09", "KYBarLeftTip08"};
const char* const kLiquidKeys[4] = {"KYBarLeftTip18", "KYBarLeftTip19", "KYBarLeftTip20", "KYBarLeftTip21"};

// Areas 2 to 5 lie on both sides of the face: they fill both slots and have two records.
bool TwoSided(int area) { return area >= 2 && area <= 5; }

}  // namespace

void CBarLeft::SetFoundationMode(int mode) {
  if (mode == 0 || mode == 1) foundationMode = static_cast<FoundationMode>(mode);
}

void CBarLeft::ShowColorBarIfHidden() {
  auto* colors = colorBar;
  if (!colors || colors->Shown()) return;
  ShowColorBarOverBottom(*colors);
  colors->SetPalette(currentFeature, paletteVariant);
}

void CBarLeft::ApplyFoundationTemplate(int n) {
  CKalyraView* view = kalyraView;
  if (!view) return;
  const bool powder = foundationMode == FoundationMode::Powder;
  // Powder templates are the eight face areas; any other number has no slot to fill.
  if (powder && (n < 0 || n >= kPowderAreas)) return;
  if (bottomBar) bottomBar->DiscardRedo();
  const CString leftMark = context.Text("KYBarLeftTip16");
  const CString rightMark = context.Text("KYBarLeftTip17");
  bool areaNew[kPowderAreas];
  for (int a = 0; a < kPowderAreas; ++a) {
    MakeupLayer& first = view->powderLayer[a];
    MakeupLayer& second = view->powderLayer2[a];
    const CString area = context.Text(kAreaKeys[a]);
    first.link = 0;
    second.link = 0;
    first.name = TwoSided(a) ? area + leftMark : area;
    second.name = area + rightMark;
    areaNew[a] = first.image == nullptr;
  }
  MakeupLayer& liquid = view->foundationLayer;
  if (n >= 0 && n < 4) {
    liquid.name = context.Text(kLiquidKeys[n]);
  } else if (liquid.name.IsEmpty()) {
    // Numbers beyond the named templates keep the record's name; a first record needs one, and
    // the lightest cover is that of template 0.
    liquid.name = context.Text(kLiquidKeys[0]);
  }
  const bool liquidNew = liquid.image == nullptr;

  auto addRecords = [&](int a) {
    if (!recordList) return;
    recordList->AddRecord(&view->powderLayer[a]);
    if (TwoSided(a)) recordList->AddRecord(&view->powderLayer2[a]);
    recordList->OnPaint();
  };
  if (!powder) {
    BuildFoundationRegion();
    BuildFoundationLayer(n);
    if (liquidNew && recordList) {
      recordList->AddRecord(&liquid);
      recordList->OnPaint();
    }
    ShowColorBarIfHidden();
    liquid.link = 0;
    foundationRecordArea = 0;
    SelectFeatureRecord(1, 0.7);
    SelectRecordByName(liquid.name);
  } else {
    powderArea = n;
    if (n == 0) {
      for (int a = 1; a <= 6; ++a) BuildPowderAreaRegion(a);
      for (int a = 1; a <= 6; ++a) ColorPowderArea(a);
      // Area 0 stands for the areas together and never holds an image of its own, so it gets no
      // record (a record without an image would show nothing and could not be undone).
      for (int a = 1; a <= 6; ++a)
        if (areaNew[a]) addRecords(a);
      for (int a = 1; a <= 6; ++a) {
        foundationRecordArea = a;
        SelectFeatureRecord(1, 0.7);
      }
      SelectRecordByName(view->powderLayer[6].name);
    } else {
      BuildPowderAreaRegion(n);
      ColorPowderArea(n);
      if (areaNew[n]) addRecords(n);
      foundationRecordArea = n;
      SelectFeatureRecord(1, 0.7);
      SelectRecordByName(TwoSided(n) ? view->powderLayer2[n].name : view->powderLayer[n].name);
    }
    ShowColorBarIfHidden();
  }
  if (recordList) recordList->OnPaint();
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(FALSE);
}
