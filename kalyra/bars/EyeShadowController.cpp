/*
 * Turns an eye-shadow template, a colour picked on the colour bar or the view's edited outlines
 * into changes of the eye-shadow panel and the document's pair of eye-shadow layers. A template's
 * part pictures are drawn into one picture that fills the left layer; its mirror image fills the
 * right one, and history rows and record selection follow. A recolour goes through the panel
 * instead, which rebuilds its own layers or brush. Layer changes reach the screen only after the
 * view composes its layers again and is invalidated.
 */
#include "kalyra/bars/EyeShadowController.h"

#include <algorithm>
#include <memory>

#include "foundation/imaging/BrushStroke.h"
#include "foundation/imaging/MirrorMarker.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/EyeTemplates.h"
#include "kalyra/panels/CChildDlgYanYing.h"
#include "kalyra/panels/MaterialPaths.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

void Recompose(CKalyraView& view) {
  view.ComposeMakeupLayers();
  if (view.m_hWnd) view.Invalidate(FALSE);
}

}  // namespace

void EyeShadowController::ApplyEyeShadowTemplateByName(const CString& path, const CString& materialNumber) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view) return;
  MakeupLayer* pair = doc->eyeShadowLayer;
  // The parts are loaded before anything changes: a template none of whose parts load leaves the
  // eye shadow as it was (a part that is missing among others stays transparent).
  const int parts = std::min(EyeShadowPartCount(path, pair[0].partCount), 3);
  // The last four characters are taken as the extension, and the max keeps the length from going
  // negative on a shorter path. A path ending in Yanying\x-d-1.jpg becomes Yanying\png\x-d-1, and
  // its parts are then x-d-1-1.png and x-d-1-2.png.
  CString stem = path.Left(std::max(path.GetLength() - 4, 0));
  stem = ReplaceInMaterialPart(stem, L"Yanying\\", L"Yanying\\png\\");
  BitmapPtr loaded[3];
  bool any = false;
  for (int i = 0; i < parts; ++i) {
    CString file;
    file.Format(L"%s-%d.png", stem.GetString(), i + 1);
    loaded[i].reset(LoadTemplatePicture(file));
    any = any || loaded[i];
  }
  if (!any) return;

  if (CBarBottom* bottom = links_.bottom)
    bottom->DiscardRedo();
  else if (CChildDlgRecord* records = links_.records)
    records->history.DiscardRedo();
  // Read before FillEyePair gives both slots a picture; read later, neither would count as new and
  // no history row would be added.
  const bool leftNew = !pair[0].image, rightNew = !pair[1].image;
  pair[0].partCount = parts;
  if (ColorBarLink* colors = links_.colors) colors->SetColorCount(parts);
  host_.ShowColorBarForTemplate();

  BitmapPtr picture(new Gdiplus::Bitmap(kEyeTemplateWidth, kEyeTemplateHeight, PixelFormat32bppARGB));
  const CString material = MaterialNameAfter(path, L"Yanying\\");
  pair[0].materialName = pair[1].materialName = material;
  {
    Gdiplus::Graphics g(picture.get());
    // Clears the whole part array, not just the first `parts` entries, so a one-part template
    // leaves no second or third part of an earlier template behind.
    for (int i = 0; i < kMakeupPartCount; ++i) {
      pair[0].partImages[i].reset();
      pair[0].partSourceImages[i].reset();
    }
    for (int i = 0; i < parts; ++i) {
      if (!loaded[i]) continue;
      // The clone must come before release() empties loaded[i]. The layer then owns two separate
      // pictures of the part.
      pair[0].partImages[i].reset(CloneWholeBitmap(loaded[i].get()));
      pair[0].partSourceImages[i].reset(loaded[i].release());
      // Later parts are drawn over earlier ones, each stretched to the template size. The block
      // around g ends the drawing before FillEyePair reads the picture.
      g.DrawImage(pair[0].partImages[i].get(), 0, 0, kEyeTemplateWidth, kEyeTemplateHeight);
    }
  }
  const CString left = panel_.context.Text("KYBarLeftTip26") + materialNumber;
  const CString right = panel_.context.Text("KYBarLeftTip27") + materialNumber;
  FillEyePair(pair, picture.get(), CurrentEyes(*view), left, right);
  GiveEyeRegions(pair, doc->controlPoints);
  CChildDlgRecord* records = links_.records;
  // The slots are filled and named by now, which the list needs to take them and
  // SelectRecordByName needs to find the right eye's row.
  AddNewRecords(records, pair, leftNew, rightNew);
  host_.SelectFeatureRecord(4, 0.8);
  host_.SelectRecordByName(right);
  if (records) records->OnPaint();
  Recompose(*view);
}

void EyeShadowController::SelectColorSlot(int slot) {
  if (host_.CurrentFeatureKind() != FeatureKind::EyeShadow || panel_.currentTab != 1) return;
  panel_.selectedColorSlot = slot;
  panel_.OnPaint();
  if (CKalyraView* view = links_.view) {
    view->ShowEditHandles(1);
    view->DrawEditOverlay();
    if (view->m_hWnd) view->Invalidate(FALSE);
  }
}

void EyeShadowController::Recolor(BYTE red, BYTE green, BYTE blue) {
  CKalyraView* view = links_.view;
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !doc->workPhoto) return;
  CChildDlgYanYing& panel = panel_;
  if (panel.currentTab == 1) {
    // The slot is limited to 0..2 because it indexes the three slot colours.
    const int slot = std::clamp(panel.selectedColorSlot, 0, 2);
    panel.colorSlotColors[slot] = ShadowColor{red, green, blue};
    panel.OnPaint();
    // The layers are built from the custom shape, so a missing mask is computed first; an existing
    // one is kept, as a new colour does not change the shape.
    if (!doc->eyeShadowMaskLayer[0].image) panel.ComputeEyeShadowShape();
    panel.BuildEyeShadowLayers();
  } else if (panel.currentTab == 2) {
    panel.brushColor[0] = red;
    panel.brushColor[1] = green;
    panel.brushColor[2] = blue;
    // The slider positions are scaled here: size position 30 gives 10.0 and transparency position
    // 50 gives 0.5.
    PaintSetBrush(panel.brushSizeSlider.GetPos() / 3.0, panel.transparencySlider.GetPos() / 100.0, panel.brushColor);
  }
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(FALSE);
}

void EyeShadowController::StoreEditPanels(const EditPanels& panels) {
  CChildDlgYanYing& p = panel_;
  for (int area = 0; area < kCustomStyleCount; ++area)
    for (int eye = 0; eye < 2; ++eye) {
      const std::vector<POINT>& moved = panels.customPoints[area][eye];
      // A list of another length is not the panel's outline: nothing of it is taken.
      if (static_cast<int>(moved.size()) != CChildDlgYanYing::OutlineCount(area)) continue;
      std::copy(moved.begin(), moved.end(), p.Outline(eye, area));
    }
  p.leftDragIndex = panels.customPointIndex[0];
  p.rightDragIndex = panels.customPointIndex[1];
}


void EyeShadowController::PreparePanel(EyeShadowColorHost& colors) {
  // Set before SelectTab, because the tabs show, hide or dock the colour bar through this host.
  // The panel keeps the address, so the host must outlive its use there.
  panel_.colorHost = &colors;
  panel_.SelectEyeShadowKind(0);
  panel_.SelectTab(panel_.currentTab);
  if (CKalyraView* view = links_.view) panel_.ShowSymmetricLook(view->Mirrored(CKalyraView::MirrorPair::Eyes));
  panel_.OnPaint();
  panel_.ComputeEyeShadowShape();
  // The custom layers are blank now; a custom shadow the view still shows is gone from the document.
  if (CKalyraView* view = links_.view; view && panel_.currentTab == 1) Recompose(*view);
}
