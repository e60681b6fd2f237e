/*
 * Runs three kinds of eye shadow on one panel, with currentTab deciding which set of controls is
 * drawn and hit-tested. A mouse release goes through the frame's handler first, then to the kind
 * buttons, styles or swatches of the open tab. SelectTab puts the view into the edit mode that
 * fits the tab and ends by composing the photo anew. The custom shadow goes in a fixed order:
 * colours and style, outlines, blank layers, layer images, composition. Outlines and colours live
 * in the panel, while the layers and painted strokes live in the document. Without a work photo,
 * most actions return early.
 */
#include "kalyra/panels/CChildDlgYanYing.h"

#include <algorithm>

#include "foundation/imaging/BrushStroke.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/EditModes.h"
#include "kalyra/panels/EyePanelSteps.h"
#include "kalyra/panels/MaterialPaths.h"
#include "kalyra/panels/PanelText.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"
#include "platform/win/Dialog.h"

namespace {

FeaturePanelTraits EyeShadowTraits() {
  FeaturePanelTraits t;
  t.featureKind = FeatureKind::EyeShadow;
  t.dialogId = kEyeShadowPanelTemplate;
  t.tabCount = 3;
  t.drawnTabs = 3;
  // SelectTab sets this height again for tabs 0 and 1 and lowers it to 400 for tab 2.
  t.contentHeight = 500;
  t.keyWord = L"YanYing";
  t.numberPrefix = nullptr;  // by folder
  t.reversed = true;
  t.tipWord = L"YanYingDanse";
  t.tipNumbering = TipNumbering::MaterialNumber;
  t.symmetric = SymmetricFlag::Eyes;
  t.symmetricOnEveryTab = true;
  return t;
}

// The kind folders in the order of the kind buttons.
const wchar_t* const kKindWords[3] = {L"Danse", L"Duose", L"Zhuguang"};
// Runs parallel to kKindWords: the same index must name the same kind in both arrays and in
// kindButtons.
const wchar_t* const kKindPrefixes[3] = {L"0501", L"0502", L"0503"};

// The kind word the material part of a folder holds (tested in the buttons' order), or -1.
int KindOfFolder(const CString& folder) {
  // The first match wins, so the order of kKindWords decides when a folder holds more than one of
  // the words.
  for (int i = 0; i < 3; ++i)
    if (MaterialPartHas(folder, kKindWords[i])) return i;
  return -1;
}

// The leading number says how many of the three colours count; the zero entries after them are
// filler that ChooseStyle does not copy. Style 1, for example, copies two colours and ignores the
// third.
const CustomShadowStyle kStyles[kShadowStyleCount] = {
    {1, {{153, 78, 155}, {0, 0, 0}, {0, 0, 0}}},
    {2, {{185, 98, 86}, {116, 88, 135}, {0, 0, 0}}},
    {3, {{163, 81, 72}, {196, 143, 55}, {236, 216, 153}}},
    {3, {{60, 3, 77}, {27, 57, 99}, {155, 88, 129}}},
};

void SetHand() { ::SetCursor(::LoadCursor(nullptr, IDC_HAND)); }

// Moves every edge outwards, so a frame drawn on the result surrounds the picture: a 110 by 70
// style rectangle grown by 2 becomes 114 by 74.
CRect Grown(const CRect& r, int by) { return CRect(r.left - by, r.top - by, r.right + by, r.bottom + by); }

}  // namespace

// Clamping makes any index usable: a negative one gives the first style, one past the end gives
// the last.
const CustomShadowStyle& CustomStyleOf(int style) { return kStyles[std::clamp(style, 0, kShadowStyleCount - 1)]; }

BEGIN_MESSAGE_MAP(CChildDlgYanYing, CFeaturePanel)
  ON_NOTIFY(SliderChanging, kEyeShadowLeftAngleSliderId, OnSliderLeftAngle)
  ON_NOTIFY(SliderChanging, kEyeShadowRightAngleSliderId, OnSliderRightAngle)
  ON_NOTIFY(SliderChanging, kEyeShadowShapeSliderId, OnSliderShape)
  ON_NOTIFY(SliderChanging, kEyeShadowTransparencySliderId, OnSliderTransparency)
  ON_NOTIFY(SliderChanging, kEyeShadowBrushSizeSliderId, OnSliderBrushSize)
END_MESSAGE_MAP()

CChildDlgYanYing::CChildDlgYanYing(const ProgramContext& context, CWnd* parent) : CFeaturePanel(context, EyeShadowTraits(), parent) {
  AddSlider(leftAngleSlider, kEyeShadowLeftAngleSliderId, {-180, 180, 0, 5, 0});
  AddSlider(rightAngleSlider, kEyeShadowRightAngleSliderId, {-180, 180, 0, 5, 0});
  AddSlider(shapeSlider, kEyeShadowShapeSliderId, {0, 100, 50, 5, 1});
  AddSlider(transparencySlider, kEyeShadowTransparencySliderId, {0, 100, 30, 5, 1});
  AddSlider(brushSizeSlider, kEyeShadowBrushSizeSliderId, {2, 6, 3, 1, 1});
}

CChildDlgYanYing::~CChildDlgYanYing() = default;

BOOL CChildDlgYanYing::OnInitDialog() {
  CFeaturePanel::OnInitDialog();
  const wchar_t* kindKeys[3] = {L"KYDlgYanYingBtn05", L"KYDlgYanYingBtn06", L"KYDlgYanYingBtn07"};
  for (int i = 0; i < 3; ++i) {
    kindButtons[i].SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1);
    kindButtons[i].text = Text(kindKeys[i]);
  }
  // The first kind starts out highlighted; SelectEyeShadowKind moves the highlight afterwards.
  kindButtons[0].currentImage = kindButtons[0].highlightImage;
  for (int k = 0; k < 4; ++k) {
    CString key;
    key.Format(L"KYDlgYanYingTip%.2d", k + 1);
    styleNames[k] = Text(key);
  }
  // The text numbers go on where the style names stop: styles use Tip01 to Tip04, colour slots
  // Tip05 to Tip07.
  for (int i = 0; i < 3; ++i) {
    CString key;
    key.Format(L"KYDlgYanYingTip%.2d", i + 5);
    colorSlotNames[i] = Text(key);
  }
  const wchar_t* brushCaptions[3] = {L"保存", L"清空", L"擦除"};
  for (int k = 0; k < 3; ++k) {
    brushButtons[k].SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1);
    brushButtons[k].text = brushCaptions[k];
  }
  return TRUE;
}

// Shows only the two sliders of tab 0; SelectTab shows the other three when their tab opens.
// ShowWindow needs an existing window, hence the handle test.
void CChildDlgYanYing::CreateSliders() {
  for (COwnDrawSliderCtrl* s : {&leftAngleSlider, &rightAngleSlider})
    if (s->m_hWnd) s->ShowWindow(SW_SHOW);
}

// ---- Layout and painting ----------------------------------------------------------------------

void CChildDlgYanYing::OnSize(UINT type, int cx, int cy) {
  // The frame lays out its own controls first; the grid and the page buttons are then placed again
  // below, so this call must stay ahead of them.
  CFeaturePanel::OnSize(type, cx, cy);
  // With cx = 166 this gives 10, and the 48-pixel kind buttons start at 10, 58 and 106.
  const int left = (cx - 6 - 140) / 2;
  // The kind buttons sit above the grid, so the slots start lower than the frame's.
  for (int i = 0; i < 3; ++i) kindButtons[i].rect = CRect(left + 48 * i, 40, left + 48 * i + 48, 58);
  grid.LayOutSlots(8, left, 65);
  // Has to be read after LayOutSlots, because the angle sliders and page buttons hang from the new
  // grid bottom.
  const int b = grid.GridBottom();
  // The places kept in sliderPlaces_ are what the painting code later hands to PaintSlider, so
  // each index must mean the same slider in both.
  PlaceSlider(leftAngleSlider, 55, b + 20, 41, sliderPlaces_[0]);
  PlaceSlider(rightAngleSlider, 55, b + 50, 41, sliderPlaces_[1]);
  upButton.rect = CRect(cx / 2 - 75, b + 80, cx / 2 - 75 + 55, b + 105);
  downButton.rect = CRect(cx / 2 + 20, b + 80, cx / 2 + 20 + 55, b + 105);
  // The rows start at y = 80, 160, 240 and 320, each 70 high, so the last one ends at 390.
  for (int k = 0; k < 4; ++k) {
    const int x = (cx - 110) / 2, y = 80 + 80 * k;
    styleRects[k] = CRect(x, y, x + 110, y + 70);
  }
  // 390 + 53 puts the swatches at y = 443. The gap holds the separator and the shape caption that
  // DrawCustomTab draws at offsets 15 and 25 from the same bottom edge.
  const int swatchTop = styleRects[3].bottom + 53;
  for (int l = 0; l < 3; ++l) colorSlotRects[l] = CRect(5 + 36 * l, swatchTop, 5 + 36 * l + 26, swatchTop + 26);
  PlaceSlider(shapeSlider, 40, colorSlotRects[0].bottom + 45, 26, sliderPlaces_[2]);
  PlaceSlider(transparencySlider, 60, 130, 40, sliderPlaces_[3]);
  PlaceSlider(brushSizeSlider, 60, 160, 40, sliderPlaces_[4]);
  for (int k = 0; k < 3; ++k) {
    const int x = (cx - 135) / 2 + 45 * k;
    brushButtons[k].rect = CRect(x, 240, x + 45, 265);
  }
}

void CChildDlgYanYing::PaintTabContent(Gdiplus::Graphics& g, int tab) {
  if (tab == 0) {
    for (const PanelButton& k : kindButtons) {
      DrawSkin(g, k.currentImage, k.rect);
      DrawCaption(g, k.text, context.pens.font11, context.pens.brushBlack, k.rect.left + 11, k.rect.top + 1);
    }
    // The captions use the same grid bottom as the sliders in OnSize, one pixel lower (b + 21
    // beside b + 20), so the two sets of offsets have to change together.
    const int b = grid.GridBottom();
    PaintSlider(g, leftAngleSlider, sliderPlaces_[0]);
    PaintSlider(g, rightAngleSlider, sliderPlaces_[1]);
    DrawCaption(g, Text(L"KYDlgYanYingTip08"), context.pens.font11, context.pens.brushBlack, 3, b + 21);
    DrawCaption(g, Text(L"KYDlgYanYingTip09"), context.pens.font11, context.pens.brushBlack, 3, b + 51);
  } else if (tab == 1) {
    DrawCustomTab(g);
  } else if (tab == 2) {
    PaintSlider(g, transparencySlider, sliderPlaces_[3]);
    PaintSlider(g, brushSizeSlider, sliderPlaces_[4]);
    DrawCaption(g, L"透明度", context.pens.font12, context.pens.brushBlack, 10, 131);
    DrawCaption(g, L"画笔大小", context.pens.font12, context.pens.brushBlack, 10, 161);
  }
}

void CChildDlgYanYing::DrawCustomTab(Gdiplus::Graphics& g) {
  for (int k = 0; k < 4; ++k) {
    const CRect r = Grown(styleRects[k], 2);
    // Hovering turns the frame orange. OnMouseMove repaints when the pointer crosses a style's
    // border, which keeps this colour up to date.
    Gdiplus::Pen* pen = styleRects[k].PtInRect(mousePoint) ? context.pens.penOrange2 : context.pens.penGrey1;
    if (pen) g.DrawRectangle(pen, r.left, r.top, r.Width(), r.Height());
    DrawSkinAt(g, context.images.zuhe[static_cast<size_t>(k)], styleRects[k].left, styleRects[k].top);
    DrawCaption(g, styleNames[k], context.pens.font12, context.pens.brushBlack, styleRects[k].left + 5, styleRects[k].top + 3);
  }
  const SkinImage separator = context.images.left_vertical_list;
  DrawSkin(g, separator,
           CRect(5, styleRects[3].bottom + 15, clientSize.cx - 5, styleRects[3].bottom + 15 + SkinHeight(separator)));
  const CRect& swatch0 = colorSlotRects[0];
  // The pink frame is drawn after the loop, so it covers the grey or orange one of the chosen
  // style.
  if (selectedStyle >= 0 && selectedStyle <= 3) {
    const CRect r = Grown(styleRects[selectedStyle], 2);
    if (context.pens.penPink2) g.DrawRectangle(context.pens.penPink2, r.left, r.top, r.Width(), r.Height());
    DrawCaption(g, FirstCharacters(Text(L"KYDlgYanYingTip12"), 9), context.pens.font12, context.pens.brushBlack, 5, styleRects[3].bottom + 25);
    PaintSlider(g, shapeSlider, sliderPlaces_[2]);
    DrawCaption(g, FirstCharacters(Text(L"KYDlgYanYingTip10"), 2), context.pens.font12, context.pens.brushBlack, 10, swatch0.bottom + 46);
  }
  const int n = CustomStyleOf(selectedStyle).colorCount;
  // Painting also corrects the selection, since a change of style can leave the slot beyond the
  // new colour count. With slot 2 chosen in a three-colour style, a change to style 1 gives n = 2,
  // and 2 >= 2 resets the slot to 0. The indexing further down relies on this.
  if (selectedStyle == 0 || selectedColorSlot >= n || selectedColorSlot < 0) selectedColorSlot = 0;
  for (int i = 0; i < n; ++i) {
    const CRect& r = colorSlotRects[i];
    const ShadowColor& c = colorSlotColors[i];
    Gdiplus::SolidBrush fill(Gdiplus::Color(255, c.red, c.green, c.blue));
    g.FillEllipse(&fill, r.left, r.top, r.Width(), r.Height());
    CString number;
    number.Format(L"%d", i + 1);
    DrawCaption(g, number, context.pens.font15, context.pens.brushWhite, r.left + 6, r.top + 4);
  }
  const CRect& chosen = colorSlotRects[selectedColorSlot];
  if (context.pens.penPink2) g.DrawEllipse(context.pens.penPink2, chosen.left, chosen.top, chosen.Width(), chosen.Height());
  DrawCaption(g, colorSlotNames[selectedColorSlot], context.pens.font12, context.pens.brushBlack, 5, swatch0.bottom + 12);
}

// ---- Mouse --------------------------------------------------------------------------------------

bool CChildDlgYanYing::OwnHandCursor(POINT p) const { return FirstButtonAt(kindButtons, 3, p) >= 0; }

void CChildDlgYanYing::OnMouseMove(UINT flags, CPoint p) {
  // Copied before the frame's handler receives the new point, so the border tests compare the
  // previous position with the current one.
  const POINT before = lastMousePoint;
  bool repaint = false;
  if (currentTab == 0)
    for (const PanelButton& k : kindButtons) repaint |= CrossedBorder(k.rect, before, p);
  if (currentTab == 1)
    for (const CRect& r : styleRects) repaint |= CrossedBorder(r, before, p);
  CFeaturePanel::OnMouseMove(flags, p);
  // OwnHandCursor knows only the kind buttons, so the symmetric toggle gets its hand cursor here
  // on tabs 1 and 2.
  if (currentTab != 0 && symmetricButton.Contains(p)) SetHand();
  if (repaint) OnPaint();
}

void CChildDlgYanYing::OnLButtonDown(UINT flags, CPoint p) {
  if (currentTab == 0) {
    CFeaturePanel::OnLButtonDown(flags, p);
    return;
  }
  // The grid is hidden on the other tabs: a press over a style or swatch must not reach the
  // thumbnails (or their info icons) lying under it.
  Host().HideTip();
  LeaveWholePhotoView();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto) return;
  // Calls CDialog directly and so passes over CFeaturePanel, whose handler would test the hidden
  // grid.
  CDialog::OnLButtonDown(flags, p);
}

void CChildDlgYanYing::TabButtonUp(POINT p) {
  if (const int tab = TabButtonAt(p); tab >= 0) SelectTab(tab);
}

void CChildDlgYanYing::OnLButtonUp(UINT flags, CPoint p) {
  // This can change currentTab by way of TabButtonUp, so the tests below work with the tab that is
  // open afterwards.
  CFeaturePanel::OnLButtonUp(flags, p);  // tabs, the toggle, the grid and the page buttons
  if (currentTab == 0) {
    const int kind = FirstButtonAt(kindButtons, 3, p);
    if (kind >= 0) {
      SelectEyeShadowKind(kind);
      OnPaint();
    }
  } else if (currentTab == 1) {
    for (int k = 0; k < 4; ++k)
      if (styleRects[k].PtInRect(p)) {
        ChooseStyle(k);
        return;
      }
    // Matches the colour counts in kStyles: styles 0 to 3 give 1, 2, 3 and 3, the last being
    // capped from 4. A new style or a changed count needs this line adapted, or swatches that are
    // drawn and swatches that react will differ.
    const int swatches = std::min(selectedStyle + 1, 3);
    for (int i = 0; i < swatches; ++i)
      if (colorSlotRects[i].PtInRect(p)) {
        ChooseColorSlot(i);
        return;
      }
  }
}

// Joins the kind word to the panel's word, so kind 1 asks for tips under "YanYingDuose". The clamp
// keeps the array index valid when no proper kind is loaded.
CString CChildDlgYanYing::TipKeyFor(int k) const {
  const int kind = std::clamp(materialKind, 0, 2);
  return grid.TipKey((CString(L"YanYing") + kKindWords[kind]).GetString(), TipNumbering::MaterialNumber, k);
}

// ---- Material kinds -----------------------------------------------------------------------------

const wchar_t* CChildDlgYanYing::NumberPrefixFor(const CString& folder) const {
  // The traits leave numberPrefix null because it depends on the kind: a folder ending in
  // "Yanying\Duose" yields "0502". A folder without a kind word yields null.
  const int kind = KindOfFolder(folder);
  return kind >= 0 ? kKindPrefixes[kind] : nullptr;
}

void CChildDlgYanYing::SelectEyeShadowKind(int kind) {
  for (int i = 0; i < 3; ++i)
    kindButtons[i].currentImage = i == kind ? kindButtons[i].highlightImage : kindButtons[i].normalImage;
  // An index outside 0 to 2 matches no button, so all three have just lost their highlight, and
  // the empty folder name goes with it.
  if (kind < 0 || kind > 2) {
    LoadThumbnails(CString(), kind);
    return;
  }
  LoadThumbnails(AppFolderPath + L"\\Shangzhuang\\Yanying\\" + kKindWords[kind], kind);
}

void CChildDlgYanYing::LoadThumbnails(const CString& folder, int kind) {
  CFeaturePanel::LoadThumbnails(folder, kind);
  // The templates are named after their thumbnails but lie in "Yanying\png\", so each path is
  // the "Yanying" folder and the file name; the controller finds the pictures from there.
  const int word = KindOfFolder(folder);
  // Stays empty when the folder names no kind.
  CString base;
  if (word >= 0) {
    // The search starts at the material part, the same part KindOfFolder tested, so a kind word in
    // the path before it cannot be taken for the kind folder.
    const int start = MaterialPartStart(folder);
    const int at = folder.Mid(start).Find(kKindWords[word]);
    // The 1 taken off also drops the backslash before the kind word: "...\Yanying\Danse" becomes
    // "...\Yanying". The max keeps the length from going negative.
    base = folder.Left(std::max(start + at - 1, 0));
  }
  // Only the kind folder drops out: "...\Yanying\Danse\a.png" turns into "...\Yanying\a.png". This
  // must follow the frame's LoadThumbnails, which fills the list.
  for (CString& path : grid.thumbnailPaths) {
    const int slash = path.ReverseFind(L'\\');
    path = base + L"\\" + path.Mid(slash + 1);
  }
}

void CChildDlgYanYing::ShowNextPage() {
  if (grid.NextPage()) OnPaint();
}

void CChildDlgYanYing::ShowPreviousPage() {
  if (grid.PreviousPage()) OnPaint();
}

// ---- Tabs ---------------------------------------------------------------------------------------

void CChildDlgYanYing::SelectTab(int t) {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  // Without a view or a work photo the panel stays on its present tab.
  if (!v || !doc->workPhoto) return;
  ShowSymmetricLook(v->Mirrored(CKalyraView::MirrorPair::Eyes));
  currentTab = t;
  // All five sliders are hidden first, so each branch only has to show its own.
  for (COwnDrawSliderCtrl* s :
       {&leftAngleSlider, &rightAngleSlider, &shapeSlider, &transparencySlider, &brushSizeSlider})
    ShowSlider(*s, false);
  // Idle mode without handles is the starting point; tabs 1 and 2 then set their own mode, and tab
  // 0 keeps this one.
  v->SetEditMode(EditMode::Idle);
  v->ShowEditHandles(0);
  if (t == 0) {
    contentHeight = 500;
    LayoutTabButtons();
    ShowSlider(leftAngleSlider, true);
    ShowSlider(rightAngleSlider, true);
    // The colour bar is left as it is once the left eye has a template layer.
    if (!doc->eyeShadowLayer[0].image && colorHost) colorHost->ShowColorBar(false);
  } else if (t == 1) {
    contentHeight = 500;
    LayoutTabButtons();
    ShowSlider(shapeSlider, true);
    v->SetEditMode(EditMode::CustomEyeShadow);
    v->DrawEditOverlay();
    if (v->m_hWnd) v->Invalidate(FALSE);
    if (colorHost) colorHost->ShowColorBar(true);
  } else if (t == 2) {
    contentHeight = 400;
    LayoutTabButtons();
    ShowSlider(transparencySlider, true);
    ShowSlider(brushSizeSlider, true);
    v->SetEditMode(EditMode::Brush);
    // Comes before FirstColor below, so the brush takes its colour from the bar as set up for the
    // brush tab.
    if (colorHost) colorHost->OpenBrushColorBar();
    // The regions come from the control points, so they are made anew at each opening to follow
    // points moved in the meantime.
    MakePaintRegions();
    const ShadowColor first = colorHost ? colorHost->FirstColor() : ShadowColor{};
    brushColor[0] = first.red;
    brushColor[1] = first.green;
    brushColor[2] = first.blue;
    // Slider position 3 gives a size of 1.0 and position 6 gives 2.0; transparency position 30
    // gives 0.3.
    PaintSetBrush(brushSizeSlider.GetPos() / 3.0, transparencySlider.GetPos() / 100.0, brushColor);
    PaintedLayerSet& set = doc->eyeShadowPaint;
    if (set.present) {
      // What the last opening painted stays, listed; new strokes go into a fresh image.
      PreparePaintedLayerSet(set, doc->workPhoto.get());
      v->ComposeMakeupLayers();
      brushButtons[2].currentImage = brushButtons[2].normalImage;
      eraseMode = 0;
      v->DrawEditOverlay();
      OnPaint();
      if (v->m_hWnd) v->Invalidate(FALSE);
    } else {
      ResetPaintedLayerSet(set, doc->workPhoto.get());
    }
  }
  OnPaint();
  // currentTab was changed further up, so this composition already shows the shadow of the new
  // tab.
  Recompose();
}

void CChildDlgYanYing::MakePaintRegions() {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v) return;
  const ControlPointSet& cp = doc->controlPoints;
  // Each right-eye index is the left one plus 8: 9 and 17, 31 and 39, 15 and 23. The unique_ptr
  // takes ownership of the returned region and deletes the former one.
  leftPaintRegion.reset(EyePaintRegion(&cp[9], cp[31], cp[15]));
  rightPaintRegion.reset(EyePaintRegion(&cp[17], cp[39], cp[23]));
}

void CChildDlgYanYing::Recompose() {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto) return;
  v->ComposeMakeupLayers();
  if (v->m_hWnd) v->Invalidate(FALSE);
}

// ---- The custom shadow --------------------------------------------------------------------------

int CChildDlgYanYing::OutlineCount(int area) {
  // Gives 0 for an area outside 0 to 2, in step with Outline, which returns null there.
  return area == 0 ? kShadowArea1Points : area == 1 ? kShadowArea2Points : area == 2 ? kShadowArea3Points : 0;
}

POINT* CChildDlgYanYing::Outline(int eye, int area) {
  // Casting const away is allowed because this overload is called on a non-const panel; the lookup
  // itself exists once, in the const overload.
  return const_cast<POINT*>(static_cast<const CChildDlgYanYing*>(this)->Outline(eye, area));
}

const POINT* CChildDlgYanYing::Outline(int eye, int area) const {
  const POINT* left[3] = {leftShadowArea1, leftShadowArea2, leftShadowArea3};
  const POINT* right[3] = {rightShadowArea1, rightShadowArea2, rightShadowArea3};
  if (area < 0 || area > 2) return nullptr;
  return eye == 0 ? left[area] : right[area];
}

// Returns a copy, so later changes to the panel's points do not reach it. BuildEyeShadowLayers
// therefore asks again on each build and picks up points dragged since the last one.
ShadowOutlines CChildDlgYanYing::Outlines(int eye) const {
  ShadowOutlines o;
  const POINT* a1 = eye == 0 ? leftShadowArea1 : rightShadowArea1;
  const POINT* a2 = eye == 0 ? leftShadowArea2 : rightShadowArea2;
  const POINT* a3 = eye == 0 ? leftShadowArea3 : rightShadowArea3;
  std::copy(a1, a1 + kShadowArea1Points, o.area1);
  std::copy(a2, a2 + kShadowArea2Points, o.area2);
  std::copy(a3, a3 + kShadowArea3Points, o.area3);
  return o;
}

void CChildDlgYanYing::StoreOutlines(int eye, const ShadowOutlines& o) {
  std::copy(o.area1, o.area1 + kShadowArea1Points, Outline(eye, 0));
  std::copy(o.area2, o.area2 + kShadowArea2Points, Outline(eye, 1));
  std::copy(o.area3, o.area3 + kShadowArea3Points, Outline(eye, 2));
}

// Derives both eyes' outlines from the control points and the selected style, and overwrites
// whatever the panel held, dragged points included. The layers it leaves are blank and only sized;
// BuildEyeShadowLayers fills them.
void CChildDlgYanYing::ComputeEyeShadowShape() {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto) return;
  const ControlPointSet cp = doc->controlPoints;
  const int w = static_cast<int>(doc->workPhoto->GetWidth()), h = static_cast<int>(doc->workPhoto->GetHeight());
  for (int eye = 0; eye < 2; ++eye) {
    ShadowOutlines o;
    const bool sized = eye == 0 ? ComputeLeftShadowOutlines(cp, selectedStyle, o)
                                : ComputeRightShadowOutlines(cp, selectedStyle, o);
    StoreOutlines(eye, o);
    MakeupLayer& layer = doc->eyeShadowMaskLayer[eye];
    // The old layer is cleared before the size tests, so an eye that is skipped does not keep the
    // shadow of an earlier style.
    layer.image.reset();
    layer.rect = RECT{0, 0, 0, 0};
    RECT window;
    // An eye whose lid lies at or above the brow, or whose window has no pixels, gets no layer.
    if (!sized || !ShadowLayerWindow(o, w, h, window)) continue;
    // The bitmap covers only the window: one from (100, 50) to (160, 90) makes a 60 by 40 image.
    // layer.rect records where it lies on the photo.
    layer.image.reset(new Gdiplus::Bitmap(window.right - window.left, window.bottom - window.top, PixelFormat32bppARGB));
    layer.rect = window;
  }
}

void CChildDlgYanYing::BuildEyeShadowLayers() {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto) return;
  for (int eye = 0; eye < 2; ++eye) {
    MakeupLayer& layer = doc->eyeShadowMaskLayer[eye];
    if (!layer.image) continue;  // no window for this eye
    const ShadowOutlines o = Outlines(eye);
    // Draws from the work photo, outlines and colours and takes no earlier layer image, so
    // repeated builds do not add up. The points start at 9 for the left eye and 17 for the right,
    // as in MakePaintRegions.
    Gdiplus::Bitmap* image = BuildShadowLayerImage(
        doc->workPhoto.get(), layer.rect, o, &doc->controlPoints[eye == 0 ? 9 : 17], selectedStyle, colorSlotColors);
    // On failure the layer keeps the image it had; on success only the image changes and the
    // rectangle stays.
    if (!image) continue;
    layer.image.reset(image);
  }
}

void CChildDlgYanYing::RebuildCustomEyeShadow() {
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto) return;
  // While the left eye has a layer image the outlines are not recomputed, which keeps the points
  // the view has dragged.
  if (!doc->eyeShadowMaskLayer[0].image) ComputeEyeShadowShape();
  BuildEyeShadowLayers();
  Recompose();
}

void CChildDlgYanYing::ChooseStyle(int k) {
  Host().ShowHistoryPane();
  selectedStyle = std::clamp(k, 0, kShadowStyleCount - 1);
  const CustomShadowStyle& style = CustomStyleOf(selectedStyle);
  // Copies only the colours the style uses; the slots beyond them keep their former values and are
  // not drawn.
  for (int i = 0; i < style.colorCount; ++i) colorSlotColors[i] = style.colors[i];
  if (colorHost) colorHost->SetStyleColors(style.colorCount, style.colors);
  OnPaint();
  // Called outright because RebuildCustomEyeShadow skips the outlines when a layer exists, and
  // those would still belong to the previous style. selectedStyle must be set by now, since the
  // outlines depend on it.
  ComputeEyeShadowShape();
  BuildEyeShadowLayers();
  if (CKalyraView* v = View()) {
    v->ShowEditHandles(0);
    v->DrawEditOverlay();
  }
  // Brings the new style onto the photo, as the calls above do not compose the view.
  RebuildCustomEyeShadow();
}

// Changes only which slot is selected; colours and layers stay as they are, so the view redraws
// its overlay without a new composition.
void CChildDlgYanYing::ChooseColorSlot(int i) {
  Host().ShowHistoryPane();
  selectedColorSlot = i;
  if (colorHost) colorHost->SelectColorSlot(i);
  OnPaint();
  if (CKalyraView* v = View()) {
    v->ShowEditHandles(1);
    v->DrawEditOverlay();
    if (v->m_hWnd) v->Invalidate(FALSE);
  }
}

// ---- Sliders ------------------------------------------------------------------------------------

void CChildDlgYanYing::OnSliderLeftAngle(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  // The pointer to member tells the shared step which pair of document layers to turn, and the 0
  // picks the left eye; the right slider passes 1.
  EyeAngleStep(*this, &MakeupDocument::eyeShadowLayer, 0, leftAngleSlider.GetPos(), true);
}

void CChildDlgYanYing::OnSliderRightAngle(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  EyeAngleStep(*this, &MakeupDocument::eyeShadowLayer, 1, rightAngleSlider.GetPos(), true);
}

void CChildDlgYanYing::OnSliderShape(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  LeaveWholePhotoView();
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (!v || !doc->workPhoto) return;
  Host().ShowHistoryPane();
  // The position enters no computation: each step rebuilds the shadow as it is.
  RebuildCustomEyeShadow();
}

void CChildDlgYanYing::OnSliderTransparency(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  FadePaintedTab(&MakeupDocument::eyeShadowPaint, transparencySlider.GetPos(), eraseMode);
}

void CChildDlgYanYing::OnSliderBrushSize(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  LeaveWholePhotoView();
  Host().ShowHistoryPane();
  // Reads the colour again, so one picked in the bar since the tab opened reaches the brush with
  // the next size step.
  const ShadowColor first = colorHost ? colorHost->FirstColor() : ShadowColor{};
  brushColor[0] = first.red;
  brushColor[1] = first.green;
  brushColor[2] = first.blue;
  PaintSetBrush(brushSizeSlider.GetPos() / 3.0, 1.0, brushColor);
  CKalyraView* v = View();
  MakeupDocument* doc = Document();
  if (v && doc->workPhoto) {
    brushButtons[2].currentImage = brushButtons[2].normalImage;
    v->SetEditMode(EditMode::Brush);
    v->DrawEditOverlay();
  }
  OnPaint();
  if (v && v->m_hWnd) v->Invalidate(FALSE);
}
