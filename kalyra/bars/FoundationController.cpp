#include "kalyra/bars/FoundationController.h"

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/DefaultModel.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/renderer/FoundationLayer.h"
#include "kalyra/renderer/SkinDepth.h"
#include "kalyra/renderer/SkinMask.h"
#include "kalyra/ui/ProgramContext.h"

namespace {

constexpr int kPowderAreas = 8;
constexpr int kFoundationRecordCode = 1;
constexpr COLORREF kDefaultFoundationColor = 0xBC9DC9;
constexpr COLORREF kDefaultPowderColor = 0x90C4F0;

// The name of each area's first slot, index = area (0 all areas, 1 to 7 one area).
const char* const kAreaKeys[kPowderAreas] = {"KYBarLeftTip15", "KYBarLeftTip14", "KYBarLeftTip13", "KYBarLeftTip12",
                                             "KYBarLeftTip11", "KYBarLeftTip10", "KYBarLeftTip09", "KYBarLeftTip08"};
const char* const kLiquidKeys[4] = {"KYBarLeftTip18", "KYBarLeftTip19", "KYBarLeftTip20", "KYBarLeftTip21"};

// Areas 2 to 5 lie on both sides of the face: they fill both slots and have two records.
bool TwoSided(int area) { return area >= 2 && area <= 5; }

}  // namespace

void FoundationController::SetFoundationMode(int mode) {
  if (mode == 0 || mode == 1) foundationMode = static_cast<FoundationMode>(mode);
}

void FoundationController::BuildFoundationRegion() {
  if (MakeupDocument* doc = DocumentOf(links_.view))
    ::BuildFoundationRegion(doc->foundationLayer, doc->foundationOrigin, doc->controlPoints);
}

void FoundationController::BuildFoundationLayer(int level) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view) return;
  ::BuildFoundationLayer(doc->foundationLayer, doc->foundationOrigin, doc->controlPoints, doc->faceRegion.get(), level);
  // Only on skin: not on the hair, a cap or the background inside the face outline.
  ConfineLayerToSkin(doc->foundationLayer, doc->foundationOrigin.x, doc->foundationOrigin.y, doc->workPhoto.get(),
                     SampleSkinModel(doc->workPhoto.get(), doc->controlPoints), kSkinEdgeSoftening);
  // A light foundation over darker skin would lift it to a flat, greyish mask.
  KeepLayerSkinDepth(doc->foundationLayer, doc->foundationOrigin.x, doc->foundationOrigin.y, doc->workPhoto.get(),
                     kSkinEdgeSoftening, DepthHue::SkinFirmly);
}

void FoundationController::BuildPowderAreaRegion(int area) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || area < 1 || area > 7) return;
  ::BuildPowderAreaRegion(doc->powderLayer[area], doc->powderLayer2[area], doc->controlPoints, doc->landmarks,
                          area);
}

void FoundationController::ColorPowderArea(int area) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || area < 1 || area > 7) return;
  // The second layer takes the colour bar's active colour, the first layer's without a colour bar.
  const ColorBarLink* bar = links_.colors;
  const COLORREF second = bar ? bar->CurrentColor(bar->ActiveColor()) : doc->powderLayer[area].colors[0];
  ::ColorPowderArea(doc->powderLayer[area], doc->powderLayer2[area], second, area);
  const SkinModel skin = SampleSkinModel(doc->workPhoto.get(), doc->controlPoints);
  for (MakeupLayer* layer : {&doc->powderLayer[area], &doc->powderLayer2[area]}) {
    SoftenLayerEdges(*layer, kPowderEdgeSoftening);
    ConfineLayerToSkin(*layer, layer->rect.left, layer->rect.top, doc->workPhoto.get(), skin, kSkinEdgeSoftening);
    KeepLayerSkinDepth(*layer, layer->rect.left, layer->rect.top, doc->workPhoto.get(), kSkinEdgeSoftening,
                       DepthHue::Skin);
  }
}

void FoundationController::ApplyFoundationTemplate(int n) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view) return;
  const bool powder = foundationMode == FoundationMode::Powder;
  // Powder templates are the eight face areas; any other number has no slot to fill.
  if (powder && (n < 0 || n >= kPowderAreas)) return;
  if (CBarBottom* bottom = links_.bottom) bottom->DiscardRedo();
  const CString leftMark = context_.Text("KYBarLeftTip16");
  const CString rightMark = context_.Text("KYBarLeftTip17");
  bool areaNew[kPowderAreas];
  for (int a = 0; a < kPowderAreas; ++a) {
    MakeupLayer& first = doc->powderLayer[a];
    MakeupLayer& second = doc->powderLayer2[a];
    const CString area = context_.Text(kAreaKeys[a]);
    first.link = 0;
    second.link = 0;
    first.name = TwoSided(a) ? area + leftMark : area;
    second.name = area + rightMark;
    areaNew[a] = first.image == nullptr;
  }
  MakeupLayer& liquid = doc->foundationLayer;
  if (n >= 0 && n < 4) {
    liquid.name = context_.Text(kLiquidKeys[n]);
  } else if (liquid.name.IsEmpty()) {
    // Numbers beyond the named templates keep the record's name; a first record needs one, and
    // the lightest cover is that of template 0.
    liquid.name = context_.Text(kLiquidKeys[0]);
  }
  const bool liquidNew = liquid.image == nullptr;

  CChildDlgRecord* records = links_.records;
  auto addRecords = [&](int a) {
    if (!records) return;
    records->AddRecord(&doc->powderLayer[a]);
    if (TwoSided(a)) records->AddRecord(&doc->powderLayer2[a]);
    records->OnPaint();
  };
  if (!powder) {
    BuildFoundationRegion();
    BuildFoundationLayer(n);
    if (liquidNew && records) {
      records->AddRecord(&liquid);
      records->OnPaint();
    }
    host_.ShowColorBarIfHidden();
    liquid.link = 0;
    foundationRecordArea = 0;
    host_.SelectFeatureRecord(kFoundationRecordCode, 0.7);
    host_.SelectRecordByName(liquid.name);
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
        host_.SelectFeatureRecord(kFoundationRecordCode, 0.7);
      }
      host_.SelectRecordByName(doc->powderLayer[6].name);
    } else {
      BuildPowderAreaRegion(n);
      ColorPowderArea(n);
      if (areaNew[n]) addRecords(n);
      foundationRecordArea = n;
      host_.SelectFeatureRecord(kFoundationRecordCode, 0.7);
      host_.SelectRecordByName(TwoSided(n) ? doc->powderLayer2[n].name : doc->powderLayer[n].name);
    }
    host_.ShowColorBarIfHidden();
  }
  if (records) records->OnPaint();
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(FALSE);
}

void FoundationController::ResetFoundationColors() {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view) return;
  doc->foundationLayer.colors[0] = kDefaultFoundationColor;
  for (int a = 0; a < kPowderAreas; ++a) {
    doc->powderLayer[a].colors[0] = kDefaultPowderColor;
    doc->powderLayer2[a].colors[0] = kDefaultPowderColor;
  }
}

void FoundationController::SeedFaceCurve() {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !doc->workPhoto || !doc->contourPoints.empty()) return;
  RebuildFaceContour(*view);
}
