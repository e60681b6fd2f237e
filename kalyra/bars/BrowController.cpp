#include "kalyra/bars/BrowController.h"

#include <memory>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/BrowPictures.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

constexpr int kBrowRecordCode = 2;

// Drawn brows need the brows on the photo: the left brow's point 4 not left of it, its point 2
// not above it, the right brow's first point not beyond its right edge.
bool BrowsLieOnPhoto(const MakeupDocument& doc) {
  if (!doc.workPhoto) return false;
  const LandmarkSet& lm = doc.landmarks;
  const int width = static_cast<int>(doc.workPhoto->GetWidth());
  return !(lm[landmark::kLeftBrow + 4].x < 0 || lm[landmark::kLeftBrow + 2].y < 0 || lm[landmark::kRightBrow].x > width);
}

// The computed brows' colour: the layer's stored one while a preset applies, else the colour bar's
// active one (black without a colour bar).
COLORREF BrowColor(const MakeupDocument& doc, const CChildDlgFullMakeup* presetPanel, const ColorBarLink* bar) {
  if (presetPanel && presetPanel->useStoredColors == 1) return doc.browLayer[0].colors[0];
  return bar ? bar->CurrentColor(bar->ActiveColor()) : 0;
}

// The view's face and photos, for the template brows.
BrowFace BrowFaceOf(CKalyraView& view) {
  MakeupDocument& doc = view.Document();
  return {doc.landmarks, doc.controlPoints, view.BrowShape(), doc.workPhoto.get(), doc.originalPhoto.get()};
}

}  // namespace

void BrowController::BuildRegion(bool right) {
  if (CKalyraView* view = links_.view)
    BuildBrowRegion(view->Document().browLayer[right ? 1 : 0], view->Document().landmarks, view->BrowShape(), right);
}

void BrowController::Cover(bool right) {
  if (MakeupDocument* doc = DocumentOf(links_.view))
    CoverBrow(doc->browLayer[right ? 1 : 0], doc->landmarks, doc->workPhoto.get(), right,
              BrowColor(*doc, presetPanel_, links_.colors));
}

void BrowController::SetLayer(bool right, Gdiplus::Bitmap* image) {
  if (MakeupDocument* doc = DocumentOf(links_.view)) SetBrowImage(doc->browLayer[right ? 1 : 0], image);
}

void BrowController::Draw(bool right) {
  if (CKalyraView* view = links_.view)
    DrawTemplateBrow(view->Document().browLayer[right ? 1 : 0], BrowFaceOf(*view), browPanel, right);
}

void BrowController::ShapeTemplate(POINT out[kBrowPointCount], BrowShape shape, bool right) {
  if (const MakeupDocument* doc = DocumentOf(links_.view))
    MoveBrowPoints(&doc->landmarks[right ? landmark::kRightBrow : landmark::kLeftBrow], out, shape, right);
}

void BrowController::ShadeBrows(Gdiplus::Bitmap* photo) {
  if (MakeupDocument* doc = DocumentOf(links_.view))
    ::ShadeBrows(doc->browLayer, doc->controlPoints, browPanel && browPanel->browMode == 1, photo);
}

bool BrowController::Lay(bool drawn, int number, const CString& label, const CString& picturePath,
                         bool fromThumbnail) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view) return false;
  if (CBarBottom* bottom = links_.bottom) bottom->DiscardRedo();
  if (fromThumbnail) view->SetBrowShape(number);
  // The history list lists a slot only once it holds an image, so the pair is added after the
  // brows are made.
  const bool firstBrows = doc->browLayer[1].image == nullptr;
  MakeupLayer* brows = doc->browLayer;
  if (drawn) {
    if (!BrowsLieOnPhoto(*doc)) return false;
    // The stored colour while a preset or project applies, else the colour bar's; the layers keep
    // it, as a saved project stores it.
    const COLORREF colour = BrowColor(*doc, presetPanel_, links_.colors);
    BuildRegion(false);
    BuildRegion(true);
    Cover(false);
    Cover(true);
    brows[0].colors[0] = brows[1].colors[0] = colour;
    view->ShowEditHandles(0);
  } else {
    Draw(false);
    Draw(true);
    // The removal mode takes the photo's own brows off the work photo: the painted sets follow.
    doc->FollowWorkPhoto();
    const CString name = BrowMaterialName(picturePath);
    brows[0].materialName = name;
    brows[1].materialName = name;
    std::unique_ptr<Gdiplus::Bitmap> picture, mirrored;
    LoadBrowPictures(BrowPicturePath(picturePath), picture, mirrored);
    SetLayer(false, picture.get());
    SetLayer(true, mirrored.get());
  }
  for (int i = 0; i < 2; ++i) {
    brows[i].sourceImage.reset(CloneWholeBitmap(brows[i].image));
  }
  CChildDlgRecord* records = links_.records;
  if (firstBrows && records) {
    records->AddRecord(&brows[0]);
    records->AddRecord(&brows[1]);
    records->OnPaint();
  }
  CString suffix = label;
  if (drawn) suffix.Format(L"%s%d", context_.Text("KYBarLeftTip00").GetString(), number);
  brows[0].link = 0;
  brows[1].link = 0;
  brows[0].name = context_.Text("KYBarLeftTip30") + L"--" + suffix;
  brows[1].name = context_.Text("KYBarLeftTip31") + L"--" + suffix;
  host_.SelectFeatureRecord(kBrowRecordCode, 0.8);
  host_.SelectRecordByName(brows[1].name);
  if (records) records->OnPaint();
  return true;
}

void BrowController::ApplyEyebrowTemplate(int index) {
  CKalyraView* view = links_.view;
  if (!view || !browPanel) return;
  const bool drawn = browPanel->currentTab == 1;
  const MaterialGrid& grid = browPanel->grid;
  CString path, label;
  if (!drawn) {
    if (index < 0 || index >= grid.Count()) return;
    path = grid.thumbnailPaths[static_cast<size_t>(index)];
    if (static_cast<size_t>(index) < grid.materialNumbers.size()) label = grid.materialNumbers[static_cast<size_t>(index)];
  }
  if (!Lay(drawn, index, label, path, true)) return;
  if (host_.CurrentFeatureKind() != FeatureKind::FullMakeup) host_.ShowColorBarIfHidden();
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(FALSE);
}

void BrowController::ApplyEyebrowTemplateByName(int number, const CString& label, const CString& fileName, int mode) {
  // A preset names its picture below the brow folder; a name reaching out of it loads nothing.
  const CString path = mode == 1 || !IsPlainBrowFileName(fileName)
                           ? CString()
                           : AppFolderPath + L"\\Shangzhuang\\Meibi\\" + fileName;
  Lay(mode == 1, number, label, path, false);
}

bool BrowController::Rebuild() {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !doc->browLayer[0].image) return false;
  Gdiplus::Bitmap* untouched = doc->beforePhoto ? doc->beforePhoto.get()
                                : doc->basePhoto ? doc->basePhoto.get()
                                                  : doc->originalPhoto.get();
  if (!untouched) return false;
  // A brow is rebuilt the way it was made: picture brows carry their picture's name, drawn brows
  // none. The eyebrow panel's tab may have changed since, and its thumbnail index may point at
  // another picture (a preset's brows leave it alone), so neither decides.
  const bool picture = !doc->browLayer[0].materialName.IsEmpty();
  std::unique_ptr<Gdiplus::Bitmap> photo(CloneWholeBitmap(untouched));
  if (!photo) return false;
  if (picture) ShadeBrows(photo.get());
  doc->StartWorkFrom(photo.get());
  photo.reset();
  if (picture) {
    std::unique_ptr<Gdiplus::Bitmap> first, mirror;
    // A stored material name reaching out of the brow folder loads nothing.
    const CString& name = doc->browLayer[0].materialName;
    if (IsPlainBrowFileName(name))
      LoadBrowPictures(BrowPicturePath(AppFolderPath + L"\\Shangzhuang\\Meibi\\" + name), first, mirror);
    SetLayer(false, first.get());
    SetLayer(true, mirror.get());
  } else {
    BuildRegion(false);
    BuildRegion(true);
    Cover(false);
    Cover(true);
  }
  for (MakeupLayer& brow : doc->browLayer) {
    brow.sourceImage.reset(CloneWholeBitmap(brow.image));
  }
  return true;
}

void BrowController::ApplyBrowShapeRight(POINT polygon[kBrowPointCount], BrowShape shape) {
  MoveBrowPoints(polygon, polygon, shape, true);
}

void BrowController::ApplyBrowShapeLeft(POINT polygon[kBrowPointCount], BrowShape shape) {
  MoveBrowPoints(polygon, polygon, shape, false);
}
