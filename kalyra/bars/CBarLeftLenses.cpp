// The left bar's coloured-lens controllers. One lens picture serves both eyes: it is scaled to the
// lens size, placed at each eye's lens centre (the iris found in the photo) and cut to that eye's
// opening in the 71 x 47 eye template, so the right lens is no mirror of the left one. The lens layers are blended against
// the working photo and the view draws them over it; the photo itself keeps no lens.
#include <memory>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/EyeTemplates.h"
#include "kalyra/bars/RecordSelection.h"
#include "kalyra/panels/MaterialPaths.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

void Recompose(CKalyraView& view) {
  view.ComposeMakeupLayers();
  if (view.m_hWnd) view.Invalidate(FALSE);
}

}  // namespace

void CBarLeft::ApplyPupilTemplate(CString path, int index) {
  ApplyPupil(path, PanelMaterialNumber(kTabPupils, index), index != -1);
}

void CBarLeft::ApplyPupilTemplateByName(CString path, CString materialNumber) {
  // A project's lens has no panel click to name its material; without the name a project saved
  // again would lose the lens.
  if (!ApplyPupil(path, materialNumber, !materialNumber.IsEmpty())) return;
  if (CKalyraView* view = kalyraView)
    view->lensLayer[0].materialName = view->lensLayer[1].materialName = MaterialNameAfter(path, L"Tongkong\\");
}

bool CBarLeft::ApplyPupil(const CString& path, const CString& materialNumber, bool rename) {
  CKalyraView* view = kalyraView;
  if (!view) return false;
  // A lens picture that does not load leaves the lenses, and the picture they are drawn from, as
  // they were.
  std::unique_ptr<Gdiplus::Bitmap> lens(LoadTemplatePicture(path));
  if (!lens) return false;
  DiscardRedoSteps();
  delete lensTemplate;
  lensTemplate = lens.release();
  ::ShowColorBarForTemplate(*this, 0);
  MakeupLayer* pair = view->lensLayer;
  const bool leftNew = !pair[0].image, rightNew = !pair[1].image;
  if (leftNew) {
    const ColorBarLink* colors = colorBar;
    pair[0].colors[0] = colors ? colors->CurrentColor(0) : 0;
  }
  DrawLenses(lensTemplate, materialNumber, rename);
  AddNewRecords(recordList, pair, leftNew, rightNew);
  BlendPupilLayers(LensBlendMode());
  for (int i = 0; i < 2; ++i) {
    pair[i].region.reset(EyeOutlineRegion(view->controlPoints, i));
  }
  SelectFeatureRecord(3, 0.8);
  SelectRecordByName(pair[1].name);
  if (recordList) recordList->OnPaint();
  Recompose(*view);
  return true;
}

void CBarLeft::DrawPupilLenses(Gdiplus::Bitmap* lens, int index) {
  DrawLenses(lens, PanelMaterialNumber(kTabPupils, index), index != -1);
}

void CBarLeft::DrawPupilLensesByName(Gdiplus::Bitmap* lens, CString materialNumber) {
  DrawLenses(lens, materialNumber, !materialNumber.IsEmpty());
}

void CBarLeft::DrawLenses(Gdiplus::Bitmap* lens, const CString& materialNumber, bool rename) {
  CKalyraView* view = kalyraView;
  if (!view || !lens || lens->GetWidth() == 0 || lens->GetHeight() == 0) return;
  MakeupLayer* pair = view->lensLayer;
  const int position = lensSizeSlider.GetPos();
  const POINT offsets[2] = {leftLensOffset, rightLensOffset};
  // The iris is sought in the photo without makeup when there is one.
  Gdiplus::Bitmap* photo = view->originalPhoto ? view->originalPhoto : view->workPhoto;
  const ColorBarLink* colors = colorBar;
  const bool coloured = colors && colors->ColorApplied();
  // Both lenses take the left slot's colour.
  const COLORREF colour = pair[0].colors[0];
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<Gdiplus::Bitmap> slot(DrawLensOnEye(lens, photo, view->controlPoints, i, offsets[i], position));
    if (!slot) continue;
    if (coloured) slot.reset(ColourLensSlot(slot.get(), colour));
    if (!slot) continue;
    pair[i].image = std::move(slot);
    pair[i].link = 0;
    if (rename) pair[i].name = context.Text(i == 0 ? "KYBarLeftTip28" : "KYBarLeftTip29") + materialNumber;
    pair[i].sourceImage.reset(CloneWholeBitmap(pair[i].image));
    pair[i].visible = 1;
  }
}

void CBarLeft::NudgeLens(int direction) {
  CKalyraView* view = kalyraView;
  if (!view || !view->lensLayer[0].image) return;
  POINT& offset = lensSide == 2 ? rightLensOffset : leftLensOffset;
  switch (direction) {
    case 0: --offset.x; break;
    case 1: --offset.y; break;
    case 2: ++offset.x; break;
    case 3: ++offset.y; break;
    default: break;
  }
  DrawPupilLenses(lensTemplate, -1);
  BlendPupilLayers(LensBlendMode());
  ResendLensStrengths("KYBarLeftTip28", true);
  Recompose(*view);
}

void CBarLeft::RedrawLenses(BlendMode mode) {
  CKalyraView* view = kalyraView;
  if (!view || !view->lensLayer[0].image) return;
  DrawPupilLenses(lensTemplate, -1);
  BlendPupilLayers(mode);
  ResendLensStrengths("KYBarLeftTip28", true);
}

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
