/*
 * Runs the blush panel's three tabs: templates with cheek shape editing, colour mode with a
 * gradient angle, and a brush for painting blush by hand. The cheek layers are built through
 * blushHost, which may be null, while the panel keeps the colour mode, angle, brush colour and
 * saved shapes. A new angle in gradient mode, or a press on a colour mode button, makes sure a
 * template is applied, rebuilds both cheeks and then composes the view. The dial's hit rectangles
 * are set while painting, so it has to be painted before it can be dragged.
 */
#include "kalyra/panels/CChildDlgSaiHong.h"

#include <cmath>

#include "foundation/imaging/BrushStroke.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/panels/BlushDial.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"

namespace {

constexpr double kPi = 3.1415926535;

FeaturePanelTraits BlushTraits() {
  FeaturePanelTraits t;
  t.featureKind = FeatureKind::Blush;
  t.dialogId = kBlushPanelTemplate;
  t.tabCount = 3;
  t.drawnTabs = 3;
  t.contentHeight = 460;
  t.keyWord = L"SaiHong";
  t.numberPrefix = nullptr;
  t.reversed = false;
  t.tipWord = L"SaiHong";
  t.tipNumbering = TipNumbering::ListPosition;
  t.symmetric = SymmetricFlag::Blush;
  t.symmetricOnEveryTab = true;
  return t;
}

COLORREF BarColor(const ColorBarLink* bar, int k) {
  return bar ? bar->CurrentColor(k) : 0;
}

void SetColorTo(unsigned char rgb[3], COLORREF c) {
  rgb[0] = GetRValue(c);
  rgb[1] = GetGValue(c);
  rgb[2] = GetBValue(c);
}

}  // namespace

// Turns an offset from the dial's centre into whole degrees. Screen y grows downwards, so the
// angle runs clockwise: right is 0, below is 90, left is 180 and above is 270. The exact centre
// has no direction, so current is returned as it is.
int BlushDialAngle(int dx, int dy, int current) {
  if (dx == 0 && dy == 0) return current;
  if (dx == 0) return dy > 0 ? 90 : 270;
  if (dy == 0) return dx > 0 ? 0 : 180;
  // The axis cases above keep dx from being 0 here. atan covers only -90 to 90 degrees, so the
  // left half adds 180 and the upper right quarter 360; fractions are dropped. For example (3, -4)
  // gives -53.13 and so 306, and (-3, 4) gives 126.
  const double a = std::atan(static_cast<double>(dy) / dx) * 180 / kPi;
  if (dx > 0) return dy > 0 ? static_cast<int>(a) : static_cast<int>(a + 360);
  return static_cast<int>(a + 180);
}

BEGIN_MESSAGE_MAP(CChildDlgSaiHong, CFeaturePanel)
  ON_NOTIFY(SliderChanging, kBlushTransparencySliderId, OnSliderTransparency)
  ON_NOTIFY(SliderChanging, kBlushBrushSizeSliderId, OnSliderBrushSize)
  ON_NOTIFY(SliderChanging, kBlushAngleSliderId, OnSliderGradientAngle)
END_MESSAGE_MAP()

CChildDlgSaiHong::CChildDlgSaiHong(const ProgramContext& context, CWnd* parent) : CFeaturePanel(context, BlushTraits(), parent) {
  AddSlider(transparencySlider, kBlushTransparencySliderId, {0, 100, 30, 5, 1});
  AddSlider(brushSizeSlider, kBlushBrushSizeSliderId, {2, 10, 6, 2, 1});
  AddSlider(angleSlider, kBlushAngleSliderId, {0, 360, 0, 2, 0});
}

CChildDlgSaiHong::~CChildDlgSaiHong() = default;

void CChildDlgSaiHong::CreateSliders() {
  const SkinImages& s = context.images;
  shapeButtons[0].text = Text(L"KYDlgSaiHongBtn04");
  shapeButtons[1].text = Text(L"KYDlgSaiHongBtn05");
  for (PanelButton& b : shapeButtons) b.SetImages(s.btn_dlg_bg, s.btn_dlg_bg_over1);
  for (int k = 0; k < 2; ++k) {
    PanelButton& b = colorModeButtons[k];
    b.text = Text(k == 0 ? L"KYDlgSaiHongBtn06" : L"KYDlgSaiHongBtn07");
    b.normalImage = s.ds_btn_n;
    b.extraImage = s.ss_btn_o;
    // The selected look follows the colour mode already set (the left bar may have set it).
    b.currentImage = (colorMode == BlushFill::Gradient) == (k == 1) ? b.extraImage : b.normalImage;
  }
  resetAngleButton.text = Text(L"KYDlgSaiHongBtn08");
  resetAngleButton.SetImages(s.btn_dlg_bg, s.btn_dlg_bg_over1);
}

void CChildDlgSaiHong::LayOutContent(int, int) {
  // The shape buttons hang below the grid's down button, so that has to be placed first. They are
  // 80 wide at a step of 85: 0 to 80 and 85 to 165.
  const int b = downButton.rect.bottom + 20;
  for (int k = 0; k < 2; ++k) shapeButtons[k].rect = CRect(85 * k, b, 85 * k + 80, b + 28);
  // The sliders start after their four-character captions (drawn from x = 10), so the two never
  // overlap; their right ends stay where the skin's track width puts them.
  PlaceSlider(angleSlider, 62, 80, 48, sliderPlaces_[0]);
  PlaceSlider(transparencySlider, 62, 130, 48, sliderPlaces_[1]);
  PlaceSlider(brushSizeSlider, 62, 160, 48, sliderPlaces_[2]);
  const int w = SkinWidth(context.images.ss_btn_o), h = SkinHeight(context.images.ss_btn_o);
  for (int k = 0; k < 2; ++k) {
    const int top = 120 + k * (h + 5);
    colorModeButtons[k].rect = CRect(10, top, 10 + w, top + h);
  }
}

bool CChildDlgSaiHong::OwnHandCursor(POINT p) const { return shapeButtons[0].Contains(p) || shapeButtons[1].Contains(p); }

// ---- Tabs ------------------------------------------------------------------------------------

void CChildDlgSaiHong::TabButtonUp(POINT p) {
  if (const int tab = TabButtonAt(p); tab >= 0) SelectTab(tab);
}

// Makes the area for the brush: the face outline from the first kOutlineCount control points,
// minus the features. The old region is dropped first, so without a view or an outline paintRegion
// stays null. Later changes to the control points need another call.
void CChildDlgSaiHong::BuildPaintRegion() {
  paintRegion.reset();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v) return;
  const POINT* cp = doc->controlPoints.data();
  paintRegion.reset(ClosedCurveRegion(cp, control::kOutlineCount));
  if (!paintRegion) return;
  // Eyes, brows and mouth are cut out in that order.
  for (int first : {control::kLeftEye, control::kRightEye, control::kLeftBrow, control::kRightBrow, control::kMouth}) {
    std::unique_ptr<Gdiplus::Region> hole(ClosedCurveRegion(cp + first, 8));
    if (hole) paintRegion->Exclude(hole.get());
  }
}

void CChildDlgSaiHong::SelectTab(int tab) {
  if (tab < 0 || tab > 2) return;
  currentTab = tab;
  for (COwnDrawSliderCtrl* s : {&angleSlider, &brushSizeSlider, &transparencySlider}) ShowSlider(*s, false);
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (v) v->SetEditMode(EditMode::Idle);
  if (tab == 0) {
    contentHeight = 460;
    LayoutTabButtons();
    colorMode = BlushFill::Single;  // the buttons keep their looks
    if (blushHost) blushHost->SetColorBarCount(1);
  } else if (tab == 1) {
    contentHeight = 160;
    LayoutTabButtons();
    // The numeric value of BlushFill is passed as the number of colours on the bar, so renumbering
    // the enum would change the bar.
    if (blushHost) blushHost->SetColorBarCount(static_cast<int>(colorMode));
    ShowSlider(angleSlider, true);
    if (blushHost && !(v && v->Document().HasBlush())) blushHost->HideColorBar();
  } else {
    contentHeight = 400;
    LayoutTabButtons();
    ShowSlider(brushSizeSlider, true);
    ShowSlider(transparencySlider, true);
    if (v) v->SetEditMode(EditMode::Brush);
    BuildPaintRegion();
    if (blushHost) blushHost->SetColorBarCount(1);
    // The brush starts with colour 0, as the bar has just been set to a single colour. The slider
    // defaults 6 and 30 give a size of 2.0 and a transparency of 0.3.
    SetColorTo(brushColor, BarColor(Host().ColorBar(), 0));
    PaintSetBrush(brushSizeSlider.GetPos() / 3.0, transparencySlider.GetPos() / 100.0, brushColor);
    if (v && doc->workPhoto) {
      // Earlier painting is kept as a finished layer; new strokes start on fresh canvases.
      v->Document().PreparePainting(FeatureKind::Blush);
      v->MarkBrushPrepared();
      eraseMode = 0;
    }
    if (blushHost) blushHost->DockColorBarOverBottom();
  }
  OnPaint();
  if (v && doc->workPhoto && doc->originalPhoto) {
    // Restoring comes first because it overwrites what was drawn into the work photo; the pupil
    // layers are then refreshed on the restored photo and the view is composed last.
    doc->RestoreWorkPhoto(doc->originalPhoto.get());
    if (blushHost) blushHost->RefreshPupilLayers();
    ComposeView();
  }
}

// ---- Shapes and angles ---------------------------------------------------------------------

void CChildDlgSaiHong::SetBlushShape(std::vector<POINT> first, std::vector<POINT> second, int templateIndex) {
  // An index outside the template range is ignored. The lists are moved in rather than copied, and
  // replace the pair saved for that template before.
  if (templateIndex < 0 || templateIndex >= kBlushTemplateCount) return;
  savedShapes[static_cast<size_t>(templateIndex)][0] = std::move(first);
  savedShapes[static_cast<size_t>(templateIndex)][1] = std::move(second);
}

void CChildDlgSaiHong::ClearSavedShapes() {
  for (auto& pair : savedShapes)
    for (auto& list : pair) list.clear();
}

// Remembers the angle for ResetAngle and moves the slider to it at once. The slider's bitmap is
// rendered only when its window exists.
void CChildDlgSaiHong::SetDefaultAngle(int angle) {
  defaultAngle = angle;
  angleSlider.SetPos(angle);
  if (angleSlider.m_hWnd) angleSlider.RenderBitmap();
}

// Hands the new bitmap to the owning dialImage, so the caller must not delete it. While dialImage
// is empty, PaintTabContent draws no dial.
void CChildDlgSaiHong::ReplaceDialImage(Gdiplus::Bitmap* image) {
  ReplaceOwned(dialImage, image);
}

void CChildDlgSaiHong::ComposeView() {
  CKalyraView* v = View();
  if (!v) return;
  v->ComposeMakeupLayers();
  if (v->m_hWnd) v->Invalidate(FALSE);
}

// Both cheeks are built afresh before any halving, so HalveBlush works on new layers and not on
// ones it has halved before. Without a host or a view nothing is touched.
void CChildDlgSaiHong::RebuildCheeks(bool halve) {
  CKalyraView* v = View();
  if (!blushHost || !v) return;
  blushHost->BuildBlushLayerLeft();
  blushHost->BuildBlushLayerRight();
  if (halve) v->Document().HalveBlush();
}

void CChildDlgSaiHong::TrackAngleDial() {
  // PaintTabContent sets dialRect in gradient mode. With a dial from (90, 120) to (150, 180) the
  // centre is (120, 150), and a pointer at (120, 170) gives 90 degrees.
  const int cx = dialRect.left + dialRect.Width() / 2, cy = dialRect.top + dialRect.Height() / 2;
  const int angle = BlushDialAngle(mousePoint.x - cx, mousePoint.y - cy, angleSlider.GetPos());
  angleSlider.SetPos(angle);
  if (angleSlider.m_hWnd) angleSlider.RenderBitmap();
  if (colorMode == BlushFill::Gradient) {
    ReplaceDialImage(DrawBlushDial(1, BarColor(Host().ColorBar(), 0), BarColor(Host().ColorBar(), 1), angle));
    if (blushHost) blushHost->SetColorBarCount(2);
  }
  OnPaint();
}

void CChildDlgSaiHong::OnSliderGradientAngle(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  LeaveWholePhotoView();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto) return;
  Host().ShowHistoryPane();
  if (colorMode != BlushFill::Gradient || !blushHost) return;
  // The cheeks need a template to be built from, so the first one is applied when no blush exists
  // yet.
  if (!v->Document().HasBlush()) blushHost->ApplyBlushTemplate(0);
  blushHost->SetBlushColorMode(BlushFill::Gradient);
  RebuildCheeks(false);
  ComposeView();
}

void CChildDlgSaiHong::ResetAngle() {
  LeaveWholePhotoView();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto) return;
  Host().ShowHistoryPane();
  // Passing the stored value back leaves the default unchanged and just returns the slider to it.
  // The cheeks follow in gradient mode alone, while the panel is painted in both modes.
  SetDefaultAngle(defaultAngle);
  if (colorMode == BlushFill::Gradient && blushHost) {
    if (!v->Document().HasBlush()) blushHost->ApplyBlushTemplate(0);
    blushHost->SetBlushColorMode(BlushFill::Gradient);
    RebuildCheeks(false);
    ComposeView();
  }
  OnPaint();
}

void CChildDlgSaiHong::SetBrushColor(unsigned char red, unsigned char green, unsigned char blue) {
  brushColor[0] = red;
  brushColor[1] = green;
  brushColor[2] = blue;
  PaintSetBrush(brushSizeSlider.GetPos() / 3.0, transparencySlider.GetPos() / 100.0, brushColor);
}

void CChildDlgSaiHong::OnSliderBrushSize(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  LeaveWholePhotoView();
  Host().ShowHistoryPane();
  const ColorBarLink* bar = Host().ColorBar();
  // Takes the bar's active colour, not colour 0 as SelectTab does, so the brush follows the colour
  // now chosen on the bar. Without a bar it turns black.
  SetColorTo(brushColor, bar ? bar->CurrentColor(bar->ActiveColor()) : 0);
  PaintSetBrush(brushSizeSlider.GetPos() / 3.0, transparencySlider.GetPos() / 100.0, brushColor);
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (v && doc->workPhoto) {
    v->SetEditMode(EditMode::Brush);
    v->DrawEditOverlay();
  }
  OnPaint();
  if (v && v->m_hWnd) v->Invalidate(FALSE);
}

void CChildDlgSaiHong::OnSliderTransparency(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  FadePaintedTab(&MakeupDocument::blushPaint, transparencySlider.GetPos(), eraseMode);
}

// ---- Painting --------------------------------------------------------------------------------

void CChildDlgSaiHong::PaintTabContent(Gdiplus::Graphics& g, int tab) {
  if (tab == 0) {
    DrawSkin(g, context.images.left_vertical_list,
             CRect(10, downButton.rect.bottom + 10, clientSize.cx - 10,
                   downButton.rect.bottom + 10 + SkinHeight(context.images.left_vertical_list)));
    for (const PanelButton& b : shapeButtons) {
      DrawSkin(g, b.currentImage, b.rect);
      DrawCaption(g, b.text, context.pens.font12, context.pens.brushBlack, b.rect.left + 8, b.rect.top + 7);
    }
    return;
  }
  if (tab == 1) {
    PaintSlider(g, angleSlider, sliderPlaces_[0]);
    DrawCaption(g, Text(L"KYDlgSaiHongTip01"), context.pens.font12, context.pens.brushBlack, 10, 81);
    for (const PanelButton& b : colorModeButtons) {
      DrawSkin(g, b.currentImage, b.rect);
      DrawCaption(g, b.text, context.pens.font12, context.pens.brushBlack, b.rect.left + 25, b.rect.top + 4);
    }
    if (!dialImage) return;
    const int x = 90, y = colorModeButtons[0].rect.top;
    const int w = static_cast<int>(dialImage->GetWidth()), h = static_cast<int>(dialImage->GetHeight());
    g.DrawImage(dialImage.get(), x, y, w, h);
    if (colorMode != BlushFill::Gradient) return;
    // Set only in gradient mode. TrackAngleDial later takes the dial's centre from it, and
    // OwnButtonDown tests presses against handleRect in the same way.
    dialRect = CRect(x, y, x + w, y + h);
    const int cx = x + w / 2, cy = y + h / 2;
    Gdiplus::SolidBrush orange(Gdiplus::Color(255, 255, 102, 0));
    g.FillRectangle(&orange, cx - 2, cy - 2, 4, 4);
    const double r = w / 2.0, a = angleSlider.GetPos() * kPi / 180;
    // Centres the 6-pixel handle on the dial's rim. For a dial 60 wide and high at (90, 120) and
    // an angle of 90, the rim point is (120, 180) and the handle starts at (117, 177). The radius
    // comes from the width alone, so the image is taken to be square.
    const int hx = static_cast<int>(cx + r * std::cos(a) - 3), hy = static_cast<int>(cy + r * std::sin(a) - 3);
    handleRect = CRect(hx, hy, hx + 6, hy + 6);
    g.FillRectangle(&orange, hx, hy, 6, 6);
    Gdiplus::Pen black(Gdiplus::Color(255, 0, 0, 0), 2);
    g.DrawLine(&black, hx + 3, hy + 3, cx, cy);
    return;
  }
  PaintSlider(g, transparencySlider, sliderPlaces_[1]);
  PaintSlider(g, brushSizeSlider, sliderPlaces_[2]);
  DrawCaption(g, Text(L"KYDlgSaiHongTip02"), context.pens.font12, context.pens.brushBlack, 10, 131);
  DrawCaption(g, Text(L"KYDlgSaiHongTip03"), context.pens.font12, context.pens.brushBlack, 10, 161);
}

// ---- Mouse -----------------------------------------------------------------------------------

void CChildDlgSaiHong::OnMouseMove(UINT flags, CPoint p) {
  if (currentTab == 1) {
    // Stored before TrackAngleDial runs, as that reads mousePoint. This tab does its own hover and
    // drag work and does not reach the frame's OnMouseMove.
    mousePoint = p;
    if (colorModeButtons[0].Contains(p) || colorModeButtons[1].Contains(p) || symmetricButton.Contains(p))
      ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    if (dialDragging == 1) TrackAngleDial();
    lastMousePoint = p;
    CDialog::OnMouseMove(flags, p);
    return;
  }
  CFeaturePanel::OnMouseMove(flags, p);
}

void CChildDlgSaiHong::OnLButtonDown(UINT flags, CPoint p) {
  if (currentTab == 0) {
    CFeaturePanel::OnLButtonDown(flags, p);
    return;
  }
  if (StartPress()) OwnButtonDown(mousePoint);
  CDialog::OnLButtonDown(flags, p);
}

void CChildDlgSaiHong::OwnButtonDown(POINT p) {
  // handleRect keeps its last painted place after a change to single fill, when no handle is
  // drawn, so the mode has to be checked too.
  if (currentTab == 1 && colorMode == BlushFill::Gradient && handleRect.PtInRect(p)) dialDragging = 1;
}

void CChildDlgSaiHong::OnLButtonUp(UINT flags, CPoint p) {
  // Tabs, slots, pages and the symmetric toggle are the frame's.
  CFeaturePanel::OnLButtonUp(flags, p);
  CKalyraView* v = View();
  if (currentTab == 0) {
    for (int k = 0; k < 2; ++k) {
      if (!shapeButtons[k].Contains(p)) continue;
      if (blushHost) blushHost->EditBlushShape(k);
      Host().ShowHistoryPane();
    }
  } else if (currentTab == 1) {
    for (int k = 0; k < 2; ++k) {
      if (!colorModeButtons[k].Contains(p) || !blushHost) continue;
      Host().ShowHistoryPane();
      blushHost->SetBlushColorMode(k == 1 ? BlushFill::Gradient : BlushFill::Single);
      if (v && !v->Document().HasBlush()) blushHost->ApplyBlushTemplate(0);
      // Halving goes with the single fill. The panel's colorMode is read after the host has been
      // given the new mode; it is not worked out from k.
      RebuildCheeks(colorMode == BlushFill::Single);
      blushHost->RefreshRecordStrength();
      ComposeView();
    }
    // A release that arrives on this tab ends the drag, wherever on the panel it falls.
    dialDragging = 0;
  } else if (v) {
    v->ShowEditHandles(0);
  }
}
