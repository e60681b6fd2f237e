// The left bar's blush controller: template rules placed on both cheeks, each template's shape
// remembered by the blush panel, and the panel's two shape buttons (turning template 0's ellipses
// or switching the view between moving, adding and deleting blush points).
#include <memory>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/bars/BlushTemplates.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

constexpr int kBlushRecordCode = 8;

void FivePointsAtOrigin(MakeupLayer& cheek) { cheek.points.assign(kBlushPointCount, POINT{0, 0}); }

void HalveCheeks(CKalyraView& view) {
  for (MakeupLayer& cheek : view.blushLayer) {
    CKalyraView::ScaleAlpha(cheek.image, 0.5);
    CKalyraView::ScaleAlpha(cheek.sourceImage, 0.5);
  }
}

void Redraw(CKalyraView& view) {
  view.DrawEditOverlay();
  if (view.m_hWnd) view.Invalidate(FALSE);
}

}  // namespace

void CBarLeft::ApplyBlushTemplate(int n) {
  CKalyraView* view = kalyraView;
  if (!view) return;
  if (bottomBar) bottomBar->DiscardRedo();
  blushPanel.currentTemplate = n;
  // The pair is listed once per photo; a slot is listed once it holds an image.
  const bool firstBlush = view->blushLayer[0].image == nullptr;
  for (MakeupLayer& cheek : view->blushLayer) FivePointsAtOrigin(cheek);
  blushPanel.shapeButtons[0].text = L"添加控制点";
  blushPanel.shapeButtons[1].text = L"删除控制点";
  const POINT* cp = view->controlPoints.data();
  std::unique_ptr<Gdiplus::Region> face(ClosedCurveRegion(cp, 9));
  const FaceInsideTest inside = [&face](int x, int y) { return face && face->IsVisible(x, y) != FALSE; };
  if (n >= 0 && n < kBlushTemplates) {
    auto& saved = blushPanel.savedShapes[static_cast<size_t>(n)];
    if (!saved[0].empty()) {
      view->blushLayer[0].points = saved[0];
      view->blushLayer[1].points = saved[1];
    } else {
      BlushEllipse ellipse;
      ComputeBlushTemplate(n, cp, inside, view->blushLayer[0].points, view->blushLayer[1].points, &ellipse);
      if (n == 0) {
        blushCenterLeft = ellipse.centre[0];
        blushCenterRight = ellipse.centre[1];
        blushAngleLeft = ellipse.angleLeft;
        blushAngleRight = ellipse.angleRight;
      }
      saved[0] = view->blushLayer[0].points;
      saved[1] = view->blushLayer[1].points;
    }
    if (n == 0) {
      blushPanel.shapeButtons[0].text = L"腮红左旋转";
      blushPanel.shapeButtons[1].text = L"腮红右旋转";
    }
  }
  BuildBlushLayerLeft();
  BuildBlushLayerRight();
  if (blushPanel.colorMode == BlushFill::Single) HalveCheeks(*view);
  CString label;
  label.Format(L"%s%d", theApp.GetLanguageText(L"KYBarLeftTip00").GetString(), n);
  view->blushLayer[0].name = theApp.GetLanguageText(L"KYBarLeftTip04") + L"--" + label;
  view->blushLayer[1].name = theApp.GetLanguageText(L"KYBarLeftTip05") + L"--" + label;
  for (MakeupLayer& cheek : view->blushLayer) cheek.link = 0;
  if (recordList) {
    if (firstBlush && view->blushLayer[0].image) {
      recordList->AddRecord(&view->blushLayer[0]);
      recordList->AddRecord(&view->blushLayer[1]);
    }
    recordList->OnPaint();
  }
  SelectFeatureRecord(kBlushRecordCode, 0.5);
  SelectRecordByName(view->blushLayer[1].name);
  const ColorBarLink* colors = colorBar;
  if (colors && !colors->Shown() && currentFeature != kTabFullMakeup) ShowColorBar();
  view->ComposeMakeupLayers();
  Redraw(*view);
}

void CBarLeft::EditBlushShape(int k) {
  CKalyraView* view = kalyraView;
  if (!view || !view->blushLayer[0].image || (k != 0 && k != 1)) return;
  PanelButton* buttons = blushPanel.shapeButtons;
  if (buttons[0].text.Find(L"腮红") >= 0) {
    for (MakeupLayer& cheek : view->blushLayer) FivePointsAtOrigin(cheek);
    const int turn = k == 0 ? 5 : -5;
    blushAngleLeft += turn;
    blushAngleRight -= turn;
    const POINT* cp = view->controlPoints.data();
    view->blushLayer[0].points = BlushEllipsePoints(cp, blushCenterLeft, blushAngleLeft);
    view->blushLayer[1].points = BlushEllipsePoints(cp, blushCenterRight, 180 - blushAngleLeft);
    BuildBlushLayerLeft();
    BuildBlushLayerRight();
    HalveCheeks(*view);
    RefreshRecordStrength();
    blushPanel.SetBlushShape(view->blushLayer[0].points, view->blushLayer[1].points, blushPanel.currentTemplate);
    view->editMode = EditMode::Blush;
    view->ComposeMakeupLayers();
  } else {
    const EditMode mode = k == 0 ? EditMode::AddBlushPoint : EditMode::DeleteBlushPoint;
    const bool off = view->editMode == mode;
    view->editMode = off ? EditMode::Blush : mode;
    for (int i = 0; i < 2; ++i)
      buttons[i].currentImage = !off && i == k ? buttons[i].highlightImage : buttons[i].normalImage;
  }
  view->editHandlesShown = 1;
  Redraw(*view);
  blushPanel.OnPaint();
}

void CBarLeft::SetBlushDefaultAngle(int angle) { blushPanel.SetDefaultAngle(angle); }

void CBarLeft::ForgetBlushForNewPhoto() {
  blushPanel.ClearSavedShapes();
  if (const CKalyraView* view = kalyraView) SetBlushDefaultAngle(BlushGradientAngle(view->controlPoints));
}

void CBarLeft::RebuildBlushCheek(int side) {
  if (side == 0) BuildBlushLayerLeft();
  if (side == 1) BuildBlushLayerRight();
}

void CBarLeft::SetBlushShape(const std::vector<POINT>& left, const std::vector<POINT>& right) {
  blushPanel.SetBlushShape(left, right, blushPanel.currentTemplate);
}

void CBarLeft::FillBlushEditPanels(EditPanels& panels) const {
  panels.blushPaintRegion = blushPanel.paintRegion;
  panels.blushAnchor[0] = blushCenterLeft;
  panels.blushAnchor[1] = blushCenterRight;
}

void CBarLeft::StoreBlushEditPanels(const EditPanels& panels) {
  blushCenterLeft = panels.blushAnchor[0];
  blushCenterRight = panels.blushAnchor[1];
}

void CBarLeft::FillBlushDragPanels(DragPanels& drag) const {
  drag.blushKind = blushPanel.colorMode == BlushFill::Single ? 1 : 0;
  if (currentFeature == kTabBlush) drag.eraseMode = blushPanel.eraseMode;
}

// ---- What the blush panel asks of the bar -----------------------------------------------------

void CBarLeft::SetColorBarCount(int count) {
  if (ColorBarLink* colors = colorBar) {
    colors->SetColorCount(count);
    colors->Repaint();
  }
}

// The lips and blush panels hide the colour bar on their colour-less tabs.
void CBarLeft::HideColorBar() {
  if (ColorBarLink* colors = colorBar) colors->ShowBar(false);
}

void CBarLeft::DockColorBarOverBottom() {
  if (ColorBarLink* colors = colorBar) ShowColorBarOverBottom(*colors);
}

void CBarLeft::PrepareBlushPanel() {
  blushPanel.LoadThumbnails(MaterialFolder(L"Saihong"), 0);
  if (!blushPanel.dialImage) SetBlushColorMode(0);
  // The toggle shows the view's flag, so its first press turns it on and shows so.
  if (const CKalyraView* view = kalyraView) blushPanel.ShowSymmetricLook(view->blushSymmetric);
  ShowPanel(kTabBlush);
  if (blushPanel.currentTab == 2) {
    if (ColorBarLink* colors = colorBar) colors->SetPalette(kTabBlush, paletteVariant);
    blushPanel.SelectTab(2);
    if (m_hWnd) Invalidate(FALSE);
  }
}
