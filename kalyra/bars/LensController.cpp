/*
 * Puts contact lenses on both eyes from one template picture and keeps them there as they are
 * nudged, resized or blended anew. Applying a template loads the picture, draws it on each eye,
 * adds history records for new lenses, blends them and sets their strength. Later changes redraw
 * from the kept picture rather than from the drawn lenses. Drawing and blending leave the lenses
 * opaque, so the strengths must go back on after them, and the view is composed last.
 */
#include "kalyra/bars/LensController.h"

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/EyeTemplates.h"
#include "kalyra/panels/CChildDlgStyle.h"
#include "kalyra/panels/MaterialPaths.h"
#include "kalyra/renderer/LensLayers.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

constexpr int kLensRecordCode = 3;

// The layers are composed even without a window; only the repaint needs one.
void Recompose(CKalyraView& view) {
  view.ComposeMakeupLayers();
  if (view.m_hWnd) view.Invalidate(FALSE);
}

}  // namespace

LensController::LensController(BarLinks links, const ProgramContext& context, CChildDlgStyle& panel,
                               const COwnDrawSliderCtrl& sizeSlider, ControllerHost& host)
    : links_(links), context_(context), panel_(panel), sizeSlider_(sizeSlider), host_(host) {}

LensController::~LensController() = default;

void LensController::BlendPupilLayers(BlendMode mode) {
  if (MakeupDocument* doc = DocumentOf(links_.view))
    BlendLensLayers(doc->lensLayer, doc->controlPoints, doc->workPhoto.get(), mode);
}

void LensController::ApplyPupilLayersToPhoto(BlendMode mode, int which) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view) return;
  // The lenses go onto the copy of the work photo when there is one, otherwise onto the original
  // photo.
  ApplyLensLayersToPhoto(doc->lensLayer, doc->controlPoints, doc->workPhoto,
                         doc->workPhotoCopy ? doc->workPhotoCopy.get() : doc->originalPhoto.get(), mode, which);
  doc->FollowWorkPhoto();
}

void LensController::ApplyPupilTemplateByName(const CString& path, const CString& materialNumber) {
  // A project's lens has no panel click to name its material; without the name a project saved
  // again would lose the lens.
  if (!ApplyTemplate(path, materialNumber, !materialNumber.IsEmpty())) return;
  if (MakeupDocument* doc = DocumentOf(links_.view))
    doc->lensLayer[0].materialName = doc->lensLayer[1].materialName = MaterialNameAfter(path, L"Tongkong\\");
}

bool LensController::ApplyTemplate(const CString& path, const CString& materialNumber, bool rename) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view) return false;
  // A lens picture that does not load leaves the lenses, and the picture they are drawn from, as
  // they were.
  std::unique_ptr<Gdiplus::Bitmap> lens(LoadTemplatePicture(path));
  // Leaving before the redo steps are discarded means a file that fails to load costs the user
  // nothing.
  if (!lens) return false;
  DiscardRedoSteps(links_);
  lensTemplate = std::move(lens);
  host_.ShowColorBarForLenses();
  MakeupLayer* pair = doc->lensLayer;
  // This has to be read before Draw fills the images: a lens that replaces another must not get a
  // second record.
  const bool leftNew = !pair[0].image, rightNew = !pair[1].image;
  if (leftNew) {
    const ColorBarLink* colors = links_.colors;
    // Only a new left lens takes the colour bar's first colour; a replacement keeps the colour
    // already in the slot. Without a colour bar it is 0.
    pair[0].colors[0] = colors ? colors->CurrentColor(0) : 0;
  }
  Draw(lensTemplate.get(), materialNumber, rename);
  CChildDlgRecord* records = links_.records;
  AddNewRecords(records, pair, leftNew, rightNew);
  BlendPupilLayers(panel_.lensBlendMode);
  for (int i = 0; i < 2; ++i) {
    pair[i].region.reset(EyeOutlineRegion(doc->controlPoints, i));
  }
  // The strength comes after the blend, which would otherwise leave the lenses opaque. This call
  // puts the old selection back, so the right lens's record is selected after it.
  host_.SelectFeatureRecord(kLensRecordCode, 0.8);
  host_.SelectRecordByName(pair[1].name);
  if (records) records->OnPaint();
  Recompose(*view);
  return true;
}

// Replaces the pictures on both eyes without blending them, adding records or repainting; callers
// do that. With rename false the names stay, so the history list can still be searched by them.
void LensController::Draw(Gdiplus::Bitmap* lens, const CString& materialNumber, bool rename) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !lens || lens->GetWidth() == 0 || lens->GetHeight() == 0) return;
  MakeupLayer* pair = doc->lensLayer;
  const int position = sizeSlider_.GetPos();
  const POINT offsets[2] = {leftLensOffset, rightLensOffset};
  // The iris is sought in the photo without makeup when there is one.
  Gdiplus::Bitmap* photo = doc->originalPhoto ? doc->originalPhoto.get() : doc->workPhoto.get();
  const ColorBarLink* colors = links_.colors;
  const bool coloured = colors && colors->ColorApplied();
  // Both lenses take the left slot's colour.
  const COLORREF colour = pair[0].colors[0];
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<Gdiplus::Bitmap> slot(DrawLensOnEye(lens, photo, doc->controlPoints, i, offsets[i], position));
    // An eye that cannot be drawn or coloured keeps its earlier lens, and the other eye is still
    // handled.
    if (!slot) continue;
    if (coloured) slot.reset(ColourLensSlot(slot.get(), colour));
    if (!slot) continue;
    pair[i].image = std::move(slot);
    pair[i].link = 0;
    if (rename) pair[i].name = context_.Text(i == 0 ? "KYBarLeftTip28" : "KYBarLeftTip29") + materialNumber;
    // The copy is taken after colouring, so a strength change starts from the coloured lens at
    // full opacity.
    pair[i].sourceImage.reset(CloneWholeBitmap(pair[i].image));
    pair[i].visible = 1;
  }
}

void LensController::NudgeLens(int direction) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !doc->lensLayer[0].image) return;
  // Side 2 moves the right lens; every other value moves the left.
  POINT& offset = lensSide == 2 ? rightLensOffset : leftLensOffset;
  switch (direction) {
    // Directions 0 to 3 are left, up, right and down, one pixel a step. Another value moves
    // nothing, but the lenses are still redrawn.
    case 0: --offset.x; break;
    case 1: --offset.y; break;
    case 2: ++offset.x; break;
    case 3: ++offset.y; break;
    default: break;
  }
  Redraw(panel_.lensBlendMode, "KYBarLeftTip28", true);
  Recompose(*view);
}

void LensController::Redraw(BlendMode mode, const char* key, bool pairBefore) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !doc->lensLayer[0].image) return;
  // Nothing is renamed here, since the records are looked up by name just below.
  Draw(lensTemplate.get(), CString(), false);
  BlendPupilLayers(mode);
  // The redraw and the blend leave both lens pictures opaque: their records' strengths go back
  // on last, from the untouched sources.
  host_.ResendPairStrengths(key, pairBefore);
}

void LensController::FollowSizeSlider() {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !doc->lensLayer[0].image) return;
  // Draw reads the slider itself, so the new size needs no passing on. Redraw does not repaint the
  // view, hence the Recompose after it.
  Redraw(panel_.lensBlendMode, "KYBarLeftTip28", true);
  Recompose(*view);
}

// Only the kept picture changes; the lenses on the photo stay until the next redraw.
void LensController::LoadTemplate(const CString& path) {
  // A preset whose lens file is missing or broken keeps the picture the lenses are redrawn from.
  if (std::unique_ptr<Gdiplus::Bitmap> lens{LoadTemplatePicture(path)}) lensTemplate = std::move(lens);
}

void LensController::ResetOffsets() {
  leftLensOffset = {0, 0};
  rightLensOffset = {1, 1};
}

void LensController::ApplyPupilTemplate(const CString& path, int index) {
  // An index of -1 means no thumbnail was clicked, and the lenses then keep their names.
  ApplyTemplate(path, MaterialNumberAt(panel_, index), index != -1);
}

void LensController::DrawPupilLenses(Gdiplus::Bitmap* lens, int index) {
  Draw(lens, MaterialNumberAt(panel_, index), index != -1);
}
