/*
 * Turns choices on the blush panel into two cheek layers of the view's document. A template's
 * points come from the shape kept in the panel or, failing that, from the template rules; the
 * layers are then built, named, listed and selected, and at the end the picture is composed and
 * redrawn. Template 0's centres and angles are kept here beside the panel's shape, so that a later
 * turn can compute the ellipses afresh. Points must be set before the cheeks are built, and both
 * cheeks built before the layers are composed.
 */
#include "kalyra/bars/BlushController.h"

#include <memory>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/bars/BlushTemplates.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/bars/LeftBarModel.h"
#include "kalyra/bars/LeftBarPanels.h"
#include "kalyra/panels/BlushDial.h"
#include "kalyra/panels/CChildDlgSaiHong.h"
#include "kalyra/renderer/BlushLayers.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/SkinMask.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

constexpr int kBlushRecordCode = 8;

void Redraw(CKalyraView& view) {
  view.DrawEditOverlay();
  if (view.m_hWnd) view.Invalidate(FALSE);
}

}  // namespace

// The layer takes the colour mode and angle the panel has at this moment, so a later change of
// either reaches it when the cheek is built again.
void BlushController::BuildCheek(int side) {
  if (CKalyraView* view = links_.view)
    view->Document().BuildBlushCheek(side, panel_.colorMode, panel_.angleSlider.GetPos());
}

void BlushController::ApplyBlushTemplate(int n) {
  CKalyraView* view = links_.view;
  if (!view) return;
  MakeupDocument& doc = view->Document();
  if (CBarBottom* bottom = links_.bottom) bottom->DiscardRedo();
  panel_.currentTemplate = n;
  // The pair is listed once per photo; a slot is listed once it holds an image.
  const bool firstBlush = !doc.HasBlush();
  doc.ClearBlushPoints();
  panel_.shapeButtons[0].text = L"添加控制点";
  panel_.shapeButtons[1].text = L"删除控制点";
  const POINT* cp = doc.controlPoints.data();
  // The first nine control points outline the face. Without a region the test answers false
  // everywhere, and the edge searches give their starting x back.
  std::unique_ptr<Gdiplus::Region> face(ClosedCurveRegion(cp, 9));
  const FaceInsideTest inside = [&face](int x, int y) { return face && face->IsVisible(x, y) != FALSE; };
  if (n >= 0 && n < kBlushTemplates) {
    auto& saved = panel_.savedShapes[static_cast<size_t>(n)];
    if (!saved[0].empty()) {
      doc.SetBlushPoints(saved[0], saved[1]);
    } else {
      BlushEllipse ellipse;
      std::vector<POINT> left = doc.blushLayer[0].points, right = doc.blushLayer[1].points;
      ComputeBlushTemplate(n, cp, inside, left, right, &ellipse);
      doc.SetBlushPoints(left, right);
      // Taken when the ellipses are computed; a kept shape leaves the centres and angles alone, so
      // turning goes on from the angle last reached.
      if (n == 0) {
        blushCenterLeft = ellipse.centre[0];
        blushCenterRight = ellipse.centre[1];
        blushAngleLeft = ellipse.angleLeft;
        blushAngleRight = ellipse.angleRight;
      }
      saved[0] = left;
      saved[1] = right;
    }
    if (n == 0) {
      // EditBlushShape looks for 腮红 in button 0's text to choose turning over point editing, so a
      // reworded label must keep that word.
      panel_.shapeButtons[0].text = L"腮红左旋转";
      panel_.shapeButtons[1].text = L"腮红右旋转";
    }
  }
  BuildCheek(0);
  BuildCheek(1);
  if (panel_.colorMode == BlushFill::Single) doc.HalveBlush();
  CString label;
  label.Format(L"%s%d", panel_.context.Text("KYBarLeftTip00").GetString(), n);
  doc.NameBlush(panel_.context.Text("KYBarLeftTip04") + L"--" + label,
                panel_.context.Text("KYBarLeftTip05") + L"--" + label);
  if (CChildDlgRecord* records = links_.records) {
    if (firstBlush && doc.HasBlush()) {
      records->AddRecord(&doc.blushLayer[0]);
      records->AddRecord(&doc.blushLayer[1]);
    }
    records->OnPaint();
  }
  host_.SelectFeatureRecord(kBlushRecordCode, 0.5);
  host_.SelectRecordByName(doc.blushLayer[1].name);
  const ColorBarLink* colors = links_.colors;
  if (colors && !colors->Shown() && host_.CurrentFeatureKind() != FeatureKind::FullMakeup) host_.ShowColorBar();
  view->ComposeMakeupLayers();
  Redraw(*view);
}

void BlushController::EditBlushShape(int k) {
  CKalyraView* view = links_.view;
  if (!view || !view->Document().HasBlush() || (k != 0 && k != 1)) return;
  MakeupDocument& doc = view->Document();
  PanelButton* buttons = panel_.shapeButtons;
  if (buttons[0].text.Find(L"腮红") >= 0) {
    const int turn = k == 0 ? 5 : -5;
    // Both ellipses turn as mirror images: from 75 and 105 degrees, button 0 gives 80 and 100,
    // whose sum stays 180. The points are computed from the centres and the new angle, not by
    // turning the old points, so rounding does not build up.
    blushAngleLeft += turn;
    blushAngleRight -= turn;
    const POINT* cp = doc.controlPoints.data();
    doc.SetBlushPoints(BlushEllipsePoints(cp, blushCenterLeft, blushAngleLeft),
                       BlushEllipsePoints(cp, blushCenterRight, 180 - blushAngleLeft));
    BuildCheek(0);
    BuildCheek(1);
    doc.HalveBlush();
    host_.RefreshRecordStrength();
    panel_.SetBlushShape(doc.blushLayer[0].points, doc.blushLayer[1].points, panel_.currentTemplate);
    view->SetEditMode(EditMode::Blush);
    view->ComposeMakeupLayers();
  } else {
    const EditMode mode = k == 0 ? EditMode::AddBlushPoint : EditMode::DeleteBlushPoint;
    // Read before the mode is set: pressing the button of the mode in force returns to moving
    // points and gives both buttons their normal image, while the other button switches straight
    // to its own mode.
    const bool off = view->CurrentEditMode() == mode;
    view->SetEditMode(off ? EditMode::Blush : mode);
    for (int i = 0; i < 2; ++i)
      buttons[i].currentImage = !off && i == k ? buttons[i].highlightImage : buttons[i].normalImage;
  }
  view->ShowEditHandles(1);
  Redraw(*view);
  panel_.OnPaint();
}

void BlushController::SetBlushColorMode(BlushFill mode) {
  ColorBarLink* colors = links_.colors;
  if (mode == BlushFill::Single || mode == BlushFill::Gradient) {
    const int button = mode == BlushFill::Gradient ? 1 : 0;
    panel_.colorMode = mode;
    for (int k = 0; k < 2; ++k) {
      PanelButton& b = panel_.colorModeButtons[k];
      b.currentImage = k == button ? b.extraImage : b.normalImage;
    }
    const COLORREF first = colors ? colors->CurrentColor(0) : 0, second = colors ? colors->CurrentColor(1) : 0;
    panel_.ReplaceDialImage(DrawBlushDial(button, first, second, panel_.angleSlider.GetPos()));
    if (colors) {
      colors->SetColorCount(static_cast<int>(mode));  // the fill is also the number of colours
      if (mode == BlushFill::Single) colors->SetActiveColor(0);
      colors->Repaint();
    }
  }
  panel_.OnPaint();
}

void BlushController::KeepShape(const std::vector<POINT>& left, const std::vector<POINT>& right) {
  panel_.SetBlushShape(left, right, panel_.currentTemplate);
}

void BlushController::SetDefaultAngle(int angle) { panel_.SetDefaultAngle(angle); }

void BlushController::ForgetForNewPhoto() {
  panel_.ClearSavedShapes();
  // The angle comes from the new photo's control points, so they must be in the document by now;
  // without a view the shapes are still cleared.
  if (const CKalyraView* view = links_.view) SetDefaultAngle(BlushGradientAngle(view->Document().controlPoints));
}

void BlushController::StoreEditPanels(const EditPanels& panels) {
  // The angles stay as they are, so the next turn swings the ellipses about the centres stored
  // here.
  blushCenterLeft = panels.blushAnchor[0];
  blushCenterRight = panels.blushAnchor[1];
}

void BlushController::PreparePanel(LeftBarPanels& panels, int paletteVariant, CWnd& bar) {
  panel_.LoadThumbnails(MaterialFolderOf(L"Saihong"), 0);
  // A missing image marks the first opening; later ones keep the colour mode the user chose.
  if (!panel_.dialImage) SetBlushColorMode(BlushFill::Single);
  // The toggle shows the view's flag, so its first press turns it on and shows so.
  if (const CKalyraView* view = links_.view) panel_.ShowSymmetricLook(view->Mirrored(CKalyraView::MirrorPair::Blush));
  panels.Show(kTabBlush);
  if (panel_.currentTab == 2) {
    if (ColorBarLink* colors = links_.colors) colors->SetPalette(kTabBlush, paletteVariant);
    panel_.SelectTab(2);
    if (bar.m_hWnd) bar.Invalidate(FALSE);
  }
}
