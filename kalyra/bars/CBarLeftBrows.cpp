// The eyebrow tab's apply controllers: a thumbnail of the eyebrow panel, or a preset's brow
// component. Picture brows load a brow picture for the left brow and use its mirror for the right;
// drawn brows paint the photo's own brows over and draw a brow of the chosen shape.
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/BrowPictures.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// Drawn brows need the brows on the photo: the left brow's point 4 not left of it, its point 2
// not above it, the right brow's first point not beyond its right edge.
bool BrowsLieOnPhoto(const CKalyraView& view) {
  if (!view.workPhoto) return false;
  const LandmarkSet& lm = view.landmarks;
  const int width = static_cast<int>(view.workPhoto->GetWidth());
  return !(lm[landmark::kLeftBrow + 4].x < 0 || lm[landmark::kLeftBrow + 2].y < 0 || lm[landmark::kRightBrow].x > width);
}

}  // namespace

bool CBarLeft::LayEyebrows(bool drawn, int number, const CString& label, const CString& picturePath,
                           bool fromThumbnail) {
  CKalyraView* view = kalyraView;
  if (!view) return false;
  if (bottomBar) bottomBar->DiscardRedo();
  if (fromThumbnail) view->browShape = number;
  // The history list lists a slot only once it holds an image, so the pair is added after the
  // brows are made.
  const bool firstBrows = view->browLayer[1].image == nullptr;
  MakeupLayer* brows = view->browLayer;
  if (drawn) {
    if (!BrowsLieOnPhoto(*view)) return false;
    // The stored colour while a preset or project applies, else the colour bar's; the layers keep
    // it, as a saved project stores it.
    const ColorBarLink* bar = colorBar;
    const COLORREF colour = presetPanel && presetPanel->useStoredColors == 1 ? brows[0].colors[0]
                            : bar                                           ? bar->CurrentColor(bar->ActiveColor())
                                                                            : 0;
    BuildBrowRegionLeft();
    BuildBrowRegionRight();
    CoverBrowLeft();
    CoverBrowRight();
    brows[0].colors[0] = brows[1].colors[0] = colour;
    view->editHandlesShown = 0;
  } else {
    DrawBrowLeft();
    DrawBrowRight();
    const CString name = BrowMaterialName(picturePath);
    brows[0].materialName = name;
    brows[1].materialName = name;
    std::unique_ptr<Gdiplus::Bitmap> picture, mirrored;
    LoadBrowPictures(BrowPicturePath(picturePath), picture, mirrored);
    SetBrowLayerLeft(picture.get());
    SetBrowLayerRight(mirrored.get());
  }
  for (int i = 0; i < 2; ++i) {
    brows[i].sourceImage.reset(CloneWholeBitmap(brows[i].image));
  }
  if (firstBrows && recordList) {
    recordList->AddRecord(&brows[0]);
    recordList->AddRecord(&brows[1]);
    recordList->OnPaint();
  }
  CString suffix = label;
  if (drawn) suffix.Format(L"%s%d", context.Text("KYBarLeftTip00").GetString(), number);
  brows[0].link = 0;
  brows[1].link = 0;
  brows[0].name = context.Text("KYBarLeftTip30") + L"--" + suffix;
  brows[1].name = context.Text("KYBarLeftTip31") + L"--" + suffix;
  SelectFeatureRecord(2, 0.8);
  SelectRecordByName(brows[1].name);
  if (recordList) recordList->OnPaint();
  return true;
}

void CBarLeft::ApplyEyebrowTemplate(int index) {
  CKalyraView* view = kalyraView;
  if (!view || !browPanel) return;
  const bool drawn = browPanel->currentTab == 1;
  const MaterialGrid& grid = browPanel->grid;
  CString path, label;
  if (!drawn) {
    if (index < 0 || index >= grid.Count()) return;
    path = grid.thumbnailPaths[static_cast<size_t>(index)];
    if (static_cast<size_t>(index) < grid.materialNumbers.size()) label = grid.materialNumbers[static_cast<size_t>(index)];
  }
  if (!LayEyebrows(drawn, index, label, path, true)) return;
  if (currentFeature != kTabFullMakeup) ShowColorBarIfHidden();
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(FALSE);
}

void CBarLeft::ApplyEyebrowTemplateByName(int number, const CString& label, const CString& fileName, int mode) {
  // A preset names its picture below the brow folder; a name reaching out of it loads nothing.
  const CString path = mode == 1 || !IsPlainBrowFileName(fileName)
                           ? CString()
                           : AppFolderPath + L"\\Shangzhuang\\Meibi\\" + fileName;
  LayEyebrows(mode == 1, number, label, path, false);
}
