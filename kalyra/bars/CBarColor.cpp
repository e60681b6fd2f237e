/*
 * Runs the floating colour bar: up to three current colours, a row of palette swatches and a
 * button for the system colour dialog. SetPalette fills the swatches and current colours. A picked
 * swatch or dialog colour goes through ApplyPaletteColor, which stores it in the active slot and
 * passes it to Recolor. Recolor follows the left bar's open feature and tab: it either changes the
 * feature's layers in the document and has the view compose them again, or hands the colour to a
 * panel or brush. Layers without an image or with an undone record are left alone.
 */
#include "kalyra/bars/CBarColor.h"

#include <algorithm>

#include "foundation/imaging/BrushStroke.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/bars/BarPainting.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/PaletteRecolor.h"
#include "kalyra/ui/PanelButton.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/win/Dialog.h"

void RegisterColorBarTemplate() {
  platform::win::DialogTemplate t;
  t.style = WS_POPUP;  // placed in screen coordinates over the frame, shown when needed
  t.cx = 400;
  t.cy = 40;
  platform::win::RegisterDialogTemplateOnce(kColorBarTemplate, std::move(t));
}

BEGIN_MESSAGE_MAP(CBarColor, CDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

namespace {

// The right and bottom edges are outside, as with PtInRect: a rectangle at x 10 with width 20
// holds 10 to 29.
bool Inside(const Gdiplus::Rect& r, POINT p) {
  return p.x >= r.X && p.x < r.X + r.Width && p.y >= r.Y && p.y < r.Y + r.Height;
}

Gdiplus::Rect ToRect(const CRect& r) { return Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()); }

// Composing works on the document's layers and is done even without a view window; only the
// repaint needs one.
void Recompose(CKalyraView& view) {
  view.ComposeMakeupLayers();
  if (view.m_hWnd) view.Invalidate(FALSE);
}

}  // namespace

CBarColor::CBarColor(const ProgramContext& context) : context(context) {
  // These positions do not depend on the bar's width, so they can be set before the window exists.
  for (int i = 0; i < 3; ++i) currentColorRects[i] = ToRect(CurrentColorRect(i));
  moreColorsRect = MoreColorsRect();
}

CBarColor::~CBarColor() = default;

// The bar set on this object wins over the one looked up. Either way the result can be null, so
// callers test it.
CBarLeft* CBarColor::Left() const { return leftBar ? leftBar : LeftBarViewSide::BarOf(GetLeftBar()); }

BOOL CBarColor::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  captions[0] = context.Text(L"KYBarColorTip01");
  captions[1] = context.Text(L"KYBarColorTip02");
  return result;
}

// The flag is recorded even when there is no window yet to show or hide.
void CBarColor::ShowBar(bool show) {
  visible = show;
  if (m_hWnd) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Rebuilds the three channel lists and the swatch rectangles together. Index i must mean the same
// swatch in all four, because painting and picking use one index for them without comparing their
// sizes.
void CBarColor::SetPalette(int feature, int variant) {
  const std::vector<PaletteColor> palette = PaletteFor(feature, variant);
  paletteRed.clear();
  paletteGreen.clear();
  paletteBlue.clear();
  swatchRects.clear();
  for (const PaletteColor& c : palette) {
    paletteRed.push_back(c.red);
    paletteGreen.push_back(c.green);
    paletteBlue.push_back(c.blue);
  }
  // Every palette has at least seven swatches.
  if (palette.size() >= 3) {
    // The palette's first three colours become the current ones; a shorter palette would leave the
    // old ones in place.
    for (int k = 0; k < 3; ++k) {
      currentRed[k] = palette[k].red;
      currentGreen[k] = palette[k].green;
      currentBlue[k] = palette[k].blue;
    }
  }
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) swatchRects.push_back(ToRect(SwatchRect(i)));
  activeColor = 0;
  OnPaint();
}

void CBarColor::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  clientSize.cx = cx;
  clientSize.cy = cy;
  const int w = SkinWidth(context.images.closebtn), h = SkinHeight(context.images.closebtn);
  // The close button hangs 5 pixels from the right edge: with a bar 600 wide and an image 20 wide
  // it spans x 575 to 595.
  closeRect = CRect(cx - 5 - w, 8, cx - 5, 8 + h);
  for (int i = 0; i < 3; ++i) currentColorRects[i] = ToRect(CurrentColorRect(i));
  moreColorsRect = MoreColorsRect();
}

// Draws from back to front: background, captions, current colours, swatches, then the dialog
// button. Hover frames depend on mousePoint, so that has to be up to date before a repaint is
// asked for.
void CBarColor::Paint(OffscreenCanvas& canvas) {
  Gdiplus::Graphics& g = canvas.Graphics();
  const SkinImages& s = context.images;
  DrawSkin(g, s.tcck_bg, CRect(0, 0, clientSize.cx, clientSize.cy));
  DrawSkin(g, s.closebtn, closeRect);
  DrawCaption(g, captions[0], context.pens.font12, context.pens.brushWhite, 15, 9);
  DrawCaption(g, captions[1], context.pens.font12, context.pens.brushWhite, 285, 9);
  int feature = 0;
  ComposePanels panels;
  if (CBarLeft* left = Left()) {
    feature = left->currentFeature;
    panels = ComposeFromPanels(left->viewSide);
  }
  // Only the eye shadow's tab 1 numbers its colour slots, from 1 up.
  const bool slotNumbers = feature == kTabEyeShadow && panels.eyeShadowTab == 1;
  Gdiplus::SolidBrush numberBrush(Gdiplus::Color(255, 236, 236, 236));
  // colorCount is capped at 3 because the current-colour arrays and their rectangles hold three
  // entries.
  for (int i = 0; i < std::min(colorCount, 3); ++i) {
    const Gdiplus::Rect& r = currentColorRects[i];
    if (context.pens.penBlack2) g.DrawRectangle(context.pens.penBlack2, r);
    Gdiplus::SolidBrush fill(Gdiplus::Color(255, currentRed[i], currentGreen[i], currentBlue[i]));
    g.FillRectangle(&fill, r);
    if (slotNumbers) {
      CString number;
      number.Format(L"%d", i + 1);
      DrawCaption(g, number, context.pens.font15, &numberBrush, r.X + 6, r.Y + 2);
    }
  }
  // Drawn after all the fills so that no slot covers the frame. An active index beyond the shown
  // slots gets no frame.
  if (activeColor >= 0 && activeColor < 3 && activeColor < colorCount && context.pens.penPink2)
    g.DrawRectangle(context.pens.penPink2, currentColorRects[activeColor]);
  for (int i = 0; i < static_cast<int>(swatchRects.size()); ++i) {
    const Gdiplus::Rect& r = swatchRects[i];
    if (context.pens.penBlack2) g.DrawRectangle(context.pens.penBlack2, r);
    Gdiplus::SolidBrush fill(Gdiplus::Color(255, paletteRed[i], paletteGreen[i], paletteBlue[i]));
    g.FillRectangle(&fill, r);
    if (Inside(r, mousePoint) && context.pens.penOrange2) g.DrawRectangle(context.pens.penOrange2, r);
    // A colour from the dialog sets markedSwatch to -1, so no swatch carries the tick then.
    if (i == markedSwatch) DrawSkinAt(g, s.icon_confirm3, r.X + 6, r.Y + 10);
  }
  DrawSkin(g, s.icon_nav, moreColorsRect);
  if (moreColorsRect.PtInRect(mousePoint) && context.pens.penOrange2)
    g.DrawRectangle(context.pens.penOrange2, moreColorsRect.left - 2, moreColorsRect.top - 2, moreColorsRect.Width() + 3,
                    moreColorsRect.Height() + 3);
}

void CBarColor::OnPaint() {
  PaintThroughCanvas(*this, clientSize.cx, clientSize.cy, 244, [this](OffscreenCanvas& canvas) { Paint(canvas); });
}

void CBarColor::OnMouseMove(UINT flags, CPoint p) {
  mousePoint = p;
  bool hand = closeRect.PtInRect(p) || MoreColorsHotZone().PtInRect(p);
  for (int i = 0; i < std::min(colorCount, 3); ++i) hand |= Inside(currentColorRects[i], p);
  bool repaint = CrossedBorder(moreColorsRect, lastMousePoint, p);
  for (const Gdiplus::Rect& r : swatchRects) {
    hand |= Inside(r, p);
    // Compares inside with inside for the old and new points, so a move within one swatch costs no
    // repaint while a move from one swatch to its neighbour does. lastMousePoint is therefore
    // updated only after this loop.
    repaint |= Inside(r, p) != Inside(r, lastMousePoint);
  }
  if (hand) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  if (repaint) OnPaint();
  lastMousePoint = p;
  CDialog::OnMouseMove(flags, p);
}

// Choosing a slot and opening the dialog happen on the press; picking a swatch and closing the bar
// wait for the release.
void CBarColor::OnLButtonDown(UINT flags, CPoint p) {
  if (CMainFrame* frame = mainFrame; frame && frame->tipWnd.GetSafeHwnd() && frame->tipWnd.IsWindowVisible())
    frame->tipWnd.ShowWindow(SW_HIDE);
  for (int i = 0; i < std::min(colorCount, 3); ++i) {
    if (!Inside(currentColorRects[i], p)) continue;
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    activeColor = i;
    // The eye-shadow controller is told of the slot whichever feature is open.
    if (CBarLeft* left = Left()) left->eyeShadow.SelectColorSlot(i);
    OnPaint();
    break;
  }
  if (MoreColorsHotZone().PtInRect(p)) {
    CColorDialog dialog(0, 0, this);
    // DoModal returns only when the dialog closes. pickedColor has to be set before the call
    // below, which reads it for any source other than 0; cancelling leaves it and the makeup
    // unchanged.
    if (dialog.DoModal() == IDOK) {
      pickedColor = dialog.GetColor();
      ApplyPaletteColor(-1, 1);
    }
    OnPaint();
  }
  CDialog::OnLButtonDown(flags, p);
}

void CBarColor::OnLButtonUp(UINT flags, CPoint p) {
  if (closeRect.PtInRect(mousePoint)) {
    // Closing only hides the bar; the palette and current colours stay for the next time it is
    // shown.
    ShowBar(false);
    if (CKalyraView* view = kalyraView; view && view->m_hWnd) view->Invalidate(FALSE);
  }
  for (int i = 0; i < static_cast<int>(swatchRects.size()); ++i) {
    if (!Inside(swatchRects[i], p)) continue;
    ApplyPaletteColor(i, 0);
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    break;
  }
  CDialog::OnLButtonUp(flags, p);
}

// Source 0 takes the swatch at index and ignores an index outside the palette; any other source
// takes pickedColor and drops the index.
void CBarColor::ApplyPaletteColor(int index, int source) {
  BYTE r = 0, g = 0, b = 0;
  if (source == 0) {
    if (index < 0 || index >= static_cast<int>(paletteRed.size())) return;
    r = paletteRed[index];
    g = paletteGreen[index];
    b = paletteBlue[index];
  } else {
    index = -1;
    r = GetRValue(pickedColor);
    g = GetGValue(pickedColor);
    b = GetBValue(pickedColor);
  }
  markedSwatch = index;
  colorApplied = 1;
  // Keeps the write inside the three-entry arrays: -1 becomes 0 and 5 becomes 2.
  const int a = std::clamp(activeColor, 0, 2);
  currentRed[a] = r;
  currentGreen[a] = g;
  currentBlue[a] = b;
  CKalyraView* view = kalyraView;
  MakeupDocument* doc = DocumentOf(view);
  // By now the colour, the mark and colorApplied are stored, so a choice made without a photo
  // still counts as the current colour.
  if (!view || !doc->workPhoto) return;
  if (Recolor(*view, RGB(r, g, b))) OnPaint();
}

// An undone record's layer can still hold its image, so the image alone does not decide. Refusing
// it keeps recolouring away from makeup that is not showing.
bool CBarColor::Usable(const MakeupLayer& layer) const {
  if (!layer.image) return false;
  return !(bottomBar && bottomBar->IsUndoneRecord(layer.name));
}

// Returns whether the bar should repaint, not whether makeup changed: true also when the feature
// has nothing to recolour, false when the layer it needs is not usable. The usual order is to test
// the layer, change the colour, rebuild what is drawn from it, select the record and compose.
bool CBarColor::Recolor(CKalyraView& view, COLORREF c) {
  MakeupDocument& doc = view.Document();
  CBarLeft* left = Left();
  if (!left) return true;
  const ComposePanels panels = ComposeFromPanels(left->viewSide);
  // Turns a percentage into a factor, 65 into 0.65; the floating divisor keeps the fraction.
  auto factor = [](const MakeupLayer& layer) { return layer.strength / 100.0; };
  switch (left->currentFeature) {
    case kTabFoundation:
      if (left->foundation.foundationMode == FoundationMode::Powder) {
        const int area = left->foundation.powderArea;
        // The range test has to come first, as the area indexes powderLayer.
        if (area < 0 || area > 7 || !Usable(doc.powderLayer[area])) return false;
        doc.SetPowderColor(area, c);
        left->foundation.ColorPowderArea(area);
        // Record code 1 serves both powder and foundation. foundationRecordArea tells them apart,
        // 1 to 7 for a powder area and 0 for the foundation layer. Powder area 0 is recoloured
        // without touching that field or the selected record.
        if (area != 0) {
          left->foundation.foundationRecordArea = area;
          left->controllerHost.SelectFeatureRecord(1, factor(doc.powderLayer[area]));
        }
      } else {
        if (!Usable(doc.foundationLayer)) return false;
        doc.SetFoundationColor(c);
        left->foundation.BuildFoundationLayer(0);
        left->foundation.foundationRecordArea = 0;
        left->controllerHost.SelectFeatureRecord(1, factor(doc.foundationLayer));
      }
      Recompose(view);
      return true;
    case kTabPupils:
      // The first lens layer answers for the pair; the second is not tested.
      if (!Usable(doc.lensLayer[0])) return false;
      doc.SetLensColor(c);
      // The lenses are drawn in the new colour before they are blended with the panel's mode.
      left->lenses.DrawPupilLenses(left->lenses.lensTemplate.get(), -1);
      left->lenses.BlendPupilLayers(left->panelSet.stylePanel.lensBlendMode);
      left->controllerHost.SelectFeatureRecord(3, factor(doc.lensLayer[0]));
      Recompose(view);
      return true;
    case kTabEyeShadow:
      // The custom and brush tabs recolour through the eye-shadow panel.
      if (panels.eyeShadowTab != 0) {
        left->eyeShadow.Recolor(GetRValue(c), GetGValue(c), GetBValue(c));
        return true;
      }
      if (!Usable(doc.eyeShadowLayer[0])) return false;
      // When the document reports no change, selecting and composing are skipped, but true still
      // lets the bar show the new current colour.
      if (doc.RecolorEyeShadow(activeColor, c) == DocumentChange::None) return true;
      left->controllerHost.SelectFeatureRecord(4, factor(doc.eyeShadowLayer[0]));
      Recompose(view);
      return true;
    case kTabEyeliner:
    case kTabEyelashes: {
      const bool liner = left->currentFeature == kTabEyeliner;
      // Points into the document rather than copying, so the strength read below is the layer's
      // own after the recolouring. As with the lenses, the first layer answers for both eyes.
      const MakeupLayer* pair = liner ? doc.eyelinerLayer : doc.eyelashLayer;
      if (!Usable(pair[0])) return false;
      if (liner)
        doc.RecolorEyeliner(c);
      else
        doc.RecolorLashes(c);
      left->controllerHost.SelectFeatureRecord(left->currentFeature == kTabEyeliner ? 5 : 6, factor(pair[0]));
      Recompose(view);
      return true;
    }
    case kTabEyebrows:
      if (panels.browTab != 0) return true;  // drawn brows take the colour when drawn
      if (!Usable(doc.browLayer[0])) return false;
      doc.RecolorBrows(c);
      left->controllerHost.SelectFeatureRecord(2, factor(doc.browLayer[0]));
      Recompose(view);
      return true;
    case kTabLips:
      if (panels.lipsTab != 0) {
        // Hand-painted lips: the brush paints in the colour from the next stroke on.
        if (panels.lipsTab == 1) left->panelSet.lipsPanel.SetBrushColor(GetRValue(c), GetGValue(c), GetBValue(c));
        return true;
      }
      // One image is enough, lips or liner, because either can exist without the other. The undone
      // test goes by the lip layer's name.
      if ((!doc.lipLayer.image && !doc.lipLinerLayer.image) ||
          (bottomBar && bottomBar->IsUndoneRecord(doc.lipLayer.name)))
        return false;
      doc.SetLipColor(c, left->lipMode);  // one colour for every lip mode, the liner's in the liner mode
      left->lips.RenderLips(left->lipMode);
      // The strength comes from the layer this mode works on: the liner, or the second lip layer
      // while the second outline is chosen, else the first. Any other lip mode selects no record.
      if (left->lipMode == LipMode::Color)
        left->controllerHost.SelectFeatureRecord(7, factor(panels.lipsSecondOutline ? doc.lipLayer2 : doc.lipLayer));
      else if (left->lipMode == LipMode::Liner)
        left->controllerHost.SelectFeatureRecord(7, factor(doc.lipLinerLayer));
      Recompose(view);
      return true;
    case kTabBlush:
      // Tabs 0 and 1 hold computed blush. Tab 2 only hands the colour to its brush, and further
      // tabs ignore it.
      if (panels.blushTab != 0 && panels.blushTab != 1) {
        if (panels.blushTab == 2) left->panelSet.blushPanel.SetBrushColor(GetRValue(c), GetGValue(c), GetBValue(c));
        return true;
      }
      // The panel's colour mode is passed on before the layer test, so it takes effect even when
      // there is no blush to recolour.
      left->blush.SetBlushColorMode(left->panelSet.blushPanel.colorMode);
      if (!Usable(doc.blushLayer[0])) return false;
      // The blush always takes current colours 0 and 1, whichever is active.
      doc.SetBlushColors(CurrentColor(0), CurrentColor(1));
      left->blush.BuildBlushLayerLeft();
      left->blush.BuildBlushLayerRight();
      // Has to follow both builds, so that it works on the new left and right layers.
      doc.HalveBlush();
      left->controllerHost.RefreshRecordStrength();
      Recompose(view);
      return true;
    case kTabHairDye: {
      CChildDlgFaXing& panel = left->panelSet.hairPanel;
      if (panel.currentTab != 0) return true;
      panel.brushColor[0] = GetRValue(c);
      panel.brushColor[1] = GetGValue(c);
      panel.brushColor[2] = GetBValue(c);
      // The brush is prepared even if no dye has been painted, so the next stroke uses this
      // colour. A slider position of 30 gives a size of 10.
      PaintSetBrush(panel.brushSizeSlider.GetPos() / 3.0, 1.0, panel.brushColor);
      // Only dye painted since the tab opened is re-dyed; it always takes current colour 0.
      if (view.BrushPrepared() || doc.hairPaint.present != 1) return true;
      // Composes only when the dye was really recoloured.
      if (RecolorHairDye(doc.hairPaint, doc.workPhoto, view.PaintMargin(), CurrentColor(0))) Recompose(view);
      return true;
    }
    default:
      // Other tabs have nothing to recolour.
      return true;
  }
}
