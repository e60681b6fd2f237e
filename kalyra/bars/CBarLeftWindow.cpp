// The left bar as a window: set-up, layout, painting, mouse handling, the tab switch and the
// foundation tab's contour tools.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/Edition.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/DefaultModel.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/renderer/MaskPrimitives.h"
#include "kalyra/ui/SkinResources.h"
#include "foundation/util/TextConversions.h"
#include "platform/core/File.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// The message map and the slider's set-up in OnInitDialog share this id. If the two differed, the
// slider's notifications would no longer reach OnLensSizeSlider.
constexpr int kLensSizeSliderId = 3003;

// Swaps the button's picture without painting it, so callers follow it with OnPaint.
void ShowLook(PanelButton& b, bool on) { b.currentImage = on ? b.highlightImage : b.normalImage; }

}  // namespace

BEGIN_MESSAGE_MAP(CBarLeft, CDialogBar)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEWHEEL()
  ON_NOTIFY(SliderFinal, kLensSizeSliderId, OnLensSizeSlider)
END_MESSAGE_MAP()

CBarLeft::CBarLeft(const ProgramContext& context) : context(context) {
  // The panels reach the bar's panel host (and through it the view and the colour bar) from the start.
  CFeaturePanel* const panels[] = {&panelSet.stylePanel, &panelSet.eyelashPanel, &panelSet.eyelinerPanel, &panelSet.eyebrowPanel, &panelSet.eyeShadowPanel,
                                   &panelSet.lipsPanel,  &panelSet.eyelidPanel,  &panelSet.hairPanel,     &panelSet.blushPanel};
  for (CFeaturePanel* panel : panels) panel->host = &panelHost;
  // The outside updater takes over once the user was asked about unsaved makeup. The process ends
  // at once, without tearing down the windows and libraries that are still up.
  endProgram = [] {
    // std::_Exit runs no destructors or exit handlers and need not write out buffered C streams,
    // so they are flushed first.
    std::fflush(nullptr);
    std::_Exit(0);
  };
}

CBarLeft::~CBarLeft() = default;

LeftBarSkinSizes CBarLeft::SkinSizes() const {
  const SkinImages& s = context.images;
  LeftBarSkinSizes z;
  z.tab = {SkinWidth(s.pic_1), SkinHeight(s.pic_1)};
  z.subTab = {SkinWidth(s.btn_bg6), SkinHeight(s.btn_bg6)};
  z.arrow = {SkinWidth(s.btn[3]), SkinHeight(s.btn[3])};
  // OnInitDialog gives the lens slider the same thumb height plus 2. Change both together, or the
  // slider's place in the layout no longer fits the control.
  z.sliderHeight = SkinHeight(s.non3) + 2;
  return z;
}

LeftBarLayout CBarLeft::Layout() const {
  // The layout is made in tools coordinates, which ignore scrolling. Its height is the larger of
  // the window and the tools: a 500 high window with 700 high tools is laid out at 700.
  // clientSize, scroll, currentFeature and tabExtraHeight must be up to date before this is
  // called.
  const int H = std::max(window.clientSize.cy, window.scroll.ToolsHeight());
  return LayOutLeftBar(window.clientSize.cx, H, currentFeature, window.tabExtraHeight, SkinSizes());
}

CRect CBarLeft::ToClient(const CRect& tools) const {
  // Tools coordinates become window coordinates by taking off the scroll offset: a top of 600 at
  // offset 150 lands at 450. The mouse handlers use ToTools for their points before they test
  // buttons.
  CRect r = tools;
  r.OffsetRect(0, -window.scroll.offset);
  return r;
}

void CBarLeft::PlaceChildren() {
  const LeftBarScroll& s = window.scroll;
  // The panels and the slider are child windows, so scrolling the painted picture does not move
  // them. They are placed again with the current offset, while the bar's own buttons keep their
  // tools rectangles. The slider's handle is checked because sizing can come before the slider is
  // created.
  panelSet.Place(window.tabColumnWidth, SIZE{window.clientSize.cx, std::max(window.clientSize.cy, s.ToolsHeight())},
                 s.offset);
  if (window.lensSizeSlider.m_hWnd) {
    const CRect r = ToClient(Layout().lensSlider);
    window.lensSizeSlider.MoveWindow(r.left, r.top, r.Width(), r.Height());
    window.lensSizeSlider.RenderBitmap();
  }
}

void CBarLeft::ScrollTools(int offset) {
  // When ScrollTo reports false, the children stay put and nothing is repainted. Otherwise the
  // children move first, then the bar is painted at the new offset.
  if (!window.scroll.ScrollTo(offset)) return;
  PlaceChildren();
  OnPaint();
  for (CWnd* panel : panelSet.panelWindows)
    if (panel && panel->m_hWnd && panel->IsWindowVisible()) panel->Invalidate(FALSE);
}

bool CBarLeft::PressOnStrip(CPoint client) {
  const LeftBarScroll& s = window.scroll;
  // The strip and the thumb stay fixed in the window while the tools scroll, so this takes the
  // point before ToTools is applied.
  if (!s.Strip(window.tabColumnWidth).PtInRect(client)) return false;
  const CRect thumb = s.Thumb(window.tabColumnWidth);
  if (client.y >= thumb.top && client.y < thumb.bottom) {
    // The drag starts from the pressed y and the offset at that moment. The capture keeps moves
    // and the release coming to the bar when the mouse leaves it.
    window.thumbPressY = client.y;
    window.thumbPressOffset = s.offset;
    SetCapture();
  } else {
    // A press beside the thumb pages by one visible height. With 400 visible at offset 100, a
    // press below the thumb asks ScrollTo for 500 and one above it for -300.
    ScrollTools(s.offset + (client.y < thumb.top ? -s.visible : s.visible));
  }
  return true;
}

BOOL CBarLeft::OnMouseWheel(UINT flags, short delta, CPoint p) {
  if (!window.scroll.Scrolls()) return CDialogBar::OnMouseWheel(flags, delta, p);
  // One usual wheel notch is 120, which moves the tools by 40. Turning the wheel forward gives a
  // positive delta and so a smaller offset.
  ScrollTools(window.scroll.offset - delta / 3);
  return TRUE;
}

void CBarLeft::ApplyTabButtons() {
  // Tab rectangles depend on currentFeature and tabExtraHeight, so SelectFeatureTab calls this
  // after it has set both.
  const LeftBarLayout l = Layout();
  for (int i = 0; i < kFeatureTabCount; ++i) window.tabButtons[i].rect = l.tabs[i];
}

BOOL CBarLeft::OnInitDialog() {
  const BOOL result = CDialogBar::OnInitDialog();
  const SkinImages& s = context.images;
  for (int i = 0; i < kFeatureTabCount; ++i) {
    PanelButton& b = window.tabButtons[i];
    b.highlightImage = s.pic_1_1;
    // Tabs need no current picture: PaintBar finds the chosen tab by comparing its index with
    // currentFeature.
    b.currentImage = nullptr;
    b.iconImage = s.left_tab[i];
    CString key;
    // Text keys count from 1 with two digits, so tab 0 reads KYBarLeftBtn01.
    key.Format(L"KYBarLeftBtn%.2d", i + 1);
    b.text = context.Text(key);
  }
  const wchar_t* foundationKeys[2] = {L"KYBarLeftFenDiTabBtn01", L"KYBarLeftFenDiTabBtn03"};
  const wchar_t* lipKeys[2] = {L"KYBarLeftMouthTabBtn01", L"KYBarLeftMouthTabBtn02"};
  for (int q = 0; q < 2; ++q) {
    for (PanelButton* b : {&window.foundationSubTabs[q], &window.lipSubTabs[q]}) {
      b->highlightImage = s.btn_bg6;
      b->currentImage = nullptr;
      b->iconImage = s.ico_dq;
    }
    window.foundationSubTabs[q].text = context.Text(foundationKeys[q]);
    window.lipSubTabs[q].text = context.Text(lipKeys[q]);
  }
  const wchar_t* contourTexts[4] = {L"显示脸部控制曲线", L"添加控制点", L"删除控制点", L"点我效果会更好哦"};
  for (int c = 0; c < 4; ++c) {
    window.contourButtons[c].SetImages(s.btn_dlg_bg, s.btn_dlg_bg_over1);
    window.contourButtons[c].text = contourTexts[c];
  }
  window.contourButtons[0].currentImage = window.contourButtons[0].highlightImage;
  const wchar_t* actionKeys[3] = {L"KYBarLeftSaveBtn", L"KYBarLeftDeleteBtn", L"KYBarLeftUpdateBtn"};
  for (int j = 0; j < 3; ++j) {
    window.actionButtons[j].SetImages(s.btn_bg5_n, s.btn_bg5_h);
    window.actionButtons[j].text = context.Text(actionKeys[j]);
  }
  CRect client;
  GetClientRect(&client);
  SliderSetup slider;
  slider.track = s.non2;
  slider.filled = s.non1;
  slider.thumb = s.non3;
  // The tab column and 60 more are taken off the client width: 300 wide with a 90 column leaves
  // 150. The floor of 10 keeps a width above zero when the bar is still very narrow.
  slider.width = std::max<int>(client.Width() - window.tabColumnWidth - 60, 10);
  slider.height = SkinHeight(s.non3) + 2;
  slider.id = kLensSizeSliderId;
  slider.labelMode = 2;
  slider.minimum = 10;
  slider.maximum = 190;
  slider.position = 100;
  CreatePanelSlider(window.lensSizeSlider, this, slider);
  window.lensSizeSlider.ShowWindow(SW_SHOW);  // the first tab switch hides it
  const wchar_t* sideKeys[2] = {L"KYBarLeftTongKongBtn01", L"KYBarLeftTongKongBtn02"};
  for (int k = 0; k < 2; ++k) {
    window.lensSideButtons[k].SetImages(s.btn_dlg_bg, s.btn_dlg_bg_over1);
    window.lensSideButtons[k].text = context.Text(sideKeys[k]);
  }
  window.lensSideButtons[0].currentImage = window.lensSideButtons[0].highlightImage;
  // These picture numbers count from 1, so the four buttons take skin entries 3, 5, 4 and 6. The
  // button's position, not its picture number, is what OnLButtonUp passes to NudgeLens, so the
  // order here must agree with the directions there.
  const int arrowNumbers[4] = {4, 6, 5, 7};
  for (int d = 0; d < 4; ++d)
    window.lensArrowButtons[d].SetImages(s.btn[arrowNumbers[d] - 1], s.btn_over[arrowNumbers[d] - 1]);
  window.shownPanel = kTabFullMakeup;
  panelSet.Create(this, &panelHost, &panelHost);
  // Placing comes after the slider and the panels have been created, as there is nothing to move
  // before that.
  PlaceChildren();
  return result;
}

void CBarLeft::OnSize(UINT type, int cx, int cy) {
  CDialogBar::OnSize(type, cx, cy);
  window.clientSize.cx = cx;
  window.clientSize.cy = cy;
  // The client size and the scroll state are set before Layout, which reads both for its height.
  // Taking the layout earlier would give the buttons rectangles for the previous size.
  window.scroll.Resize(cy, LeftBarToolsHeight(currentFeature));
  const LeftBarLayout l = Layout();
  for (int i = 0; i < kFeatureTabCount; ++i) window.tabButtons[i].rect = l.tabs[i];
  for (int j = 0; j < 3; ++j) window.actionButtons[j].rect = l.actions[j];
  PlaceChildren();
  for (int k = 0; k < 2; ++k) window.lensSideButtons[k].rect = l.lensSides[k];
  for (int d = 0; d < 4; ++d) window.lensArrowButtons[d].rect = l.lensArrows[d];
  for (int q = 0; q < 2; ++q) {
    window.foundationSubTabs[q].rect = l.foundationSubTabs[q];
    window.lipSubTabs[q].rect = l.lipSubTabs[q];
  }
  for (int c = 0; c < 4; ++c) window.contourButtons[c].rect = l.contour[c];
}

// ---- Tab switching -------------------------------------------------------------------------

void CBarLeft::SelectFeatureTab(int t) {
  // An index outside the tabs is dropped before any state changes, since t also becomes
  // currentFeature and an index for the panels.
  if (t < 0 || t >= kFeatureTabCount) return;
  CKalyraView* view = kalyraView;
  MakeupDocument* doc = DocumentOf(view);
  ColorBarLink* colors = colorBar;
  // Set first because PlaceChildren, PreparePanel's callees and the painting below go by the
  // current tab.
  currentFeature = t;
  // A short bar scrolls as far as this tab's tools reach (the panels move only when that changes).
  const LeftBarScroll was = window.scroll;
  window.scroll.Resize(window.clientSize.cy, LeftBarToolsHeight(t));
  if (window.scroll.Range() != was.Range() || window.scroll.offset != was.offset) PlaceChildren();
  if (window.lensSizeSlider.m_hWnd) window.lensSizeSlider.ShowWindow(SW_HIDE);
  if (colors) colors->MarkSwatch(0);
  // The edit modes from CustomEyeShadow to DragCustomRight belong to the eye-shadow tab, so going
  // to another tab ends them. Moving to the eye-shadow tab itself leaves them running.
  if (view && view->CurrentEditMode() >= EditMode::CustomEyeShadow &&
      view->CurrentEditMode() <= EditMode::DragCustomRight && t != kTabEyeShadow) {
    view->StopEditing();
    view->Invalidate(FALSE);
  }
  // doc is read only after view is known to exist; the later steps use photo or repeat the view
  // check for the same reason.
  const bool photo = view && doc->workPhoto;
  if (photo) view->SetDisplayRect(view->GetFeatureRect(static_cast<FeatureKind>(t)));
  // The contour buttons other than the first answer to clicks only while this is set. It is
  // cleared for every tab, and the foundation block below takes it back from the contour state.
  window.faceCurveShown = 0;
  // The palette keeps the previous tab's variant until the tab's own steps set it.
  LeftBarSelections selections;
  selections.foundationMode = foundation.foundationMode;
  selections.lipMode = lipMode;
  selections.blushColorMode = panelSet.blushPanel.colorMode;
  selections.blushTab = panelSet.blushPanel.currentTab;
  if (view && doc->eyeShadowLayer[0].image) selections.eyeShadowParts = doc->eyeShadowLayer[0].partCount;
  if (colors) colors->SetPalette(t, window.paletteVariant);
  const TabSettings settings = SettingsForTab(t, selections, SkinSizes());
  window.tabExtraHeight = settings.extraHeight;
  window.paletteVariant = settings.paletteVariant;
  if (colors) colors->SetColorCount(settings.colorCount);
  window.shownPanel = t;
  // The panel step comes after paletteVariant is set, because the blush case passes that value on
  // to its panel.
  PreparePanel(t);
  if (view && settings.view == TabViewReset::EditModeZero) view->StopEditing();
  if (t == kTabPupils && window.lensSizeSlider.m_hWnd) window.lensSizeSlider.ShowWindow(SW_SHOW);
  if (t == kTabFoundation) {
    // The curve is seeded here only when the document has no contour points, so this step does not
    // replace points that are already there. It precedes EnterTab and the view's edit mode, which
    // then find the points in place.
    if (view && photo && doc->contourPoints.empty()) foundation.SeedFaceCurve();
    contour.EnterTab(photo);
    ShowLook(window.contourButtons[0], contour.showCurveOn);
    ShowLook(window.contourButtons[1], contour.addOn);
    ShowLook(window.contourButtons[2], contour.deleteOn);
    window.faceCurveShown = contour.faceCurveShown;
    if (view) {
      view->SetEditMode(contour.editMode);
      view->ShowEditHandles(contour.showEditOverlay);
      // The foundation and powder colours go back to their defaults on every visit.
      foundation.ResetFoundationColors();
    }
  }
  // tabExtraHeight changed above, and it shifts the tabs in the layout. Without this step clicks
  // would be tested against the previous tab's rectangles.
  ApplyTabButtons();
  // Whether the bar is shown is read before the step is chosen, so Hide, Refresh and Show are
  // decided from the state the switch started with.
  const bool colorBarShown = colors && colors->Shown();
  window.lastColorBarStep = ColorBarStepFor(t, colorBarShown, controllerHost.CurrentLayers());
  if (colors) {
    if (window.lastColorBarStep == ColorBarStep::Hide) colors->ShowBar(false);
    if (window.lastColorBarStep == ColorBarStep::Refresh) colors->SetPalette(t, window.paletteVariant);
    if (window.lastColorBarStep == ColorBarStep::Show) controllerHost.ShowColorBar();
  }
  if (view && view->m_hWnd) view->Invalidate(FALSE);
  OnPaint();
}

void CBarLeft::SelectFoundationMode(int q) {
  // Choosing the mode already set does nothing, which spares reloading the thumbnails. Mode values
  // double as sub-tab indexes and palette variants, so 0 and 1 must keep their meaning in all
  // three.
  if (q == static_cast<int>(foundation.foundationMode) || q < 0 || q > 1) return;
  foundation.foundationMode = static_cast<FoundationMode>(q);
  window.paletteVariant = q;
  // PreparePanel picks the material folder from foundationMode, so the mode is stored before this
  // call. On another tab the new mode waits until the foundation tab is opened.
  if (currentFeature == kTabFoundation) PreparePanel(kTabFoundation);
  if (ColorBarLink* colors = colorBar) {
    colors->MarkSwatch(0);
    if (colors->Shown()) colors->SetPalette(currentFeature, window.paletteVariant);
  }
  OnPaint();
}

void CBarLeft::SelectLipMode(int m) {
  // Mode 2 is accepted although the bar has two lip sub-tabs. DrawSubTabs then highlights neither
  // of them, and a click on either still changes the mode.
  if (m == static_cast<int>(lipMode) || m < 0 || m > 2) return;
  lipMode = static_cast<LipMode>(m);
  window.paletteVariant = m;
  lips.LoadThumbnails();
  if (ColorBarLink* colors = colorBar; colors && colors->Shown())
    colors->SetPalette(currentFeature, window.paletteVariant);
  OnPaint();
  // The lips panel is a window of its own, so the bar's OnPaint does not redraw it and it is
  // painted separately.
  panelSet.lipsPanel.OnPaint();
}

void CBarLeft::SelectLensSide(int side) {
  if (side != 0 && side != 1) return;
  ShowLook(window.lensSideButtons[0], side == 0);
  ShowLook(window.lensSideButtons[1], side == 1);
  // Sides count from 0 on the buttons but from 1 in the lens controller: the first button stores
  // 1, the second 2.
  lenses.lensSide = side + 1;
  OnPaint();
}

void CBarLeft::LaunchUpdater() {
  if (edition && edition->alreadyUpToDate) {
    AfxMessageBox(L"软件已是最新版本！", MB_OK);
    return;
  }
  CString path;
  path.Format(L"%s\\DaroZodoroRureri.exe", GetAppDirectory().GetString());
  // Without the updater the program stays: ending it would only lose the work.
  if (!PathFileExists(path.GetString())) {
    AfxMessageBox(L"找不到升级程序，无法在线升级！", MB_OK);
    return;
  }
  // The program ends for the updater: unsaved makeup is asked about as at a close.
  if (CMainFrame* frame = mainFrame; frame && !frame->MayClose()) return;
  const CString key = edition ? edition->appKey : CString();
  const auto started =
      reinterpret_cast<INT_PTR>(::ShellExecute(nullptr, nullptr, path.GetString(), key.GetString(), nullptr, SW_SHOW));
  // ShellExecute reports success with a value above 32; 2, for example, means the file was not
  // found. On failure the program goes on running.
  if (started <= 32) {
    AfxMessageBox(L"升级程序无法启动！", MB_OK);
    return;
  }
  // The default endProgram does not return, so nothing placed after this call would run with it.
  if (endProgram) endProgram();
}

// ---- Contour tools -------------------------------------------------------------------------

namespace {
// Copies the contour state to the view: edit mode and handles first, then the repaint that shows
// them. Without a view it does nothing.
void TellView(const ContourTools& c, CKalyraView* view) {
  if (!view) return;
  view->SetEditMode(c.editMode);
  view->ShowEditHandles(c.showEditOverlay);
  if (view->m_hWnd) view->Invalidate(FALSE);
}

// After a contour tool changed: the add and delete buttons show it, the view takes its edit mode
// and the bar repaints.
void ShowPointEditing(CBarLeft& bar, CKalyraView* view) {
  // Both buttons are set from the contour state whichever tool was pressed, so a tool that the
  // other one switched off also loses its highlight.
  ShowLook(bar.window.contourButtons[1], bar.contour.addOn);
  ShowLook(bar.window.contourButtons[2], bar.contour.deleteOn);
  TellView(bar.contour, view);
  bar.OnPaint();
}
}  // namespace

void CBarLeft::ToggleFaceCurve() {
  CKalyraView* view = kalyraView;
  MakeupDocument* doc = DocumentOf(view);
  const bool photo = view && doc->workPhoto;
  // Seeding comes before the toggle so that the curve has its points by the time the view is told
  // to show the handles.
  if (photo) foundation.SeedFaceCurve();
  // When the toggle is refused, the buttons, faceCurveShown and the view stay as they were.
  if (!contour.ToggleCurve(photo)) return;
  ShowLook(window.contourButtons[0], contour.showCurveOn);
  window.faceCurveShown = contour.faceCurveShown;
  ShowPointEditing(*this, view);
}

void CBarLeft::ToggleAddPoint() {
  CKalyraView* view = kalyraView;
  MakeupDocument* doc = DocumentOf(view);
  if (!contour.ToggleAdd(view && doc->workPhoto)) return;
  ShowPointEditing(*this, view);
}

void CBarLeft::ToggleDeletePoint() {
  CKalyraView* view = kalyraView;
  MakeupDocument* doc = DocumentOf(view);
  if (!contour.ToggleDelete(view && doc->workPhoto)) return;
  ShowPointEditing(*this, view);
}

void CBarLeft::RefineFaceEdge() {
  CKalyraView* view = kalyraView;
  MakeupDocument* doc = DocumentOf(view);
  // The view test stands first because doc is dereferenced in the next one. Both the photo and the
  // face region are needed to build the mask.
  if (!view || !contour.CanRefine(doc->workPhoto != nullptr) || !doc->faceRegion) return;
  // The unique_ptr owns the new mask and hands it to the view. If no mask comes back, the picture
  // is left alone.
  std::unique_ptr<Gdiplus::Bitmap> mask(SoftFaceMask(doc->workPhoto.get(), doc->faceRegion.get()));
  if (mask) view->ComposeThroughFaceMask(std::move(mask));
}

// ---- Painting ------------------------------------------------------------------------------

void CBarLeft::PaintBar(OffscreenCanvas& canvas) {
  Gdiplus::Graphics& g = canvas.Graphics();
  // Everything here is drawn in tools coordinates on a canvas as high as the whole tool area;
  // OnPaint applies the scroll offset when it copies.
  const int W = window.clientSize.cx, H = std::max(window.clientSize.cy, window.scroll.ToolsHeight()),
            T = window.tabColumnWidth;
  const SkinImages& s = context.images;
  // The panel's place: white with the grey border line, as the window shows it without a panel.
  if (context.pens.brushWhite) g.FillRectangle(context.pens.brushWhite, T - 1, 0, W - T + 1, H);
  if (context.pens.penSilver1) g.DrawLine(context.pens.penSilver1, W - 1, 0, W - 1, H);
  if (context.pens.penSilver1) g.DrawLine(context.pens.penSilver1, T - 2, 0, T - 2, H);
  if (context.pens.penWhite1) g.DrawLine(context.pens.penWhite1, T - 3, 0, T - 3, H);
  for (int i = 0; i < kFeatureTabCount; ++i) {
    const PanelButton& b = window.tabButtons[i];
    if (i == currentFeature) {
      // A tab with sub-tabs gets its highlight stretched down behind them: a bottom of 100 with 50
      // extra height reaches 155. Without extra height the plain tab picture fills the tab's own
      // rectangle.
      if (window.tabExtraHeight)
        DrawSkin(g, b.highlightImage,
                 CRect(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom + window.tabExtraHeight + 5));
      else
        DrawSkin(g, s.pic_1, b.rect);
    }
    DrawSkinAt(g, b.iconImage, b.rect.left + 8, b.rect.top + 7);
    DrawCaption(g, b.text, context.pens.font13, context.pens.brushBlack, b.rect.left + 33, b.rect.top + 7);
  }
  const LeftBarLayout l = Layout();
  // The floor of 1 keeps the separator's rectangle from being empty when the skin picture has no
  // height.
  const int separatorHeight = std::max(SkinHeight(s.left_vertical_list), 1);
  for (int y : {SeparatorAboveTab3(l, currentFeature), SeparatorBelowTab6(l, currentFeature)})
    DrawSkin(g, s.left_vertical_list, CRect(-1, y, T, y + separatorHeight));
  for (int j = 0; j < 3; ++j) {
    const PanelButton& b = window.actionButtons[j];
    const bool upToDate = edition && edition->alreadyUpToDate;
    // When the edition is already up to date, the update button stays highlighted whether or not
    // the mouse is over it.
    SkinImage look = j == static_cast<int>(LeftBarAction::Update) && upToDate ? b.highlightImage : b.currentImage;
    DrawSkin(g, look, b.rect);
    DrawCaption(g, b.text, context.pens.font12, context.pens.brushBlack, b.rect.left + 10, b.rect.top + 7);
  }
  DrawSubTabs(g);
  if (currentFeature == kTabFoundation || currentFeature == kTabPupils) DrawFeatureExtras(g);
}

void CBarLeft::DrawSubTabs(Gdiplus::Graphics& g) {
  const PanelButton* tabs = nullptr;
  int chosen = 0;
  if (currentFeature == kTabFoundation) {
    tabs = window.foundationSubTabs;
    chosen = static_cast<int>(foundation.foundationMode);
  } else if (currentFeature == kTabLips) {
    tabs = window.lipSubTabs;
    chosen = static_cast<int>(lipMode);
  } else {
    return;
  }
  // Both captions are drawn, but the background and the icon go to the chosen sub-tab alone.
  for (int q = 0; q < 2; ++q) {
    const PanelButton& b = tabs[q];
    if (q == chosen) {
      DrawSkin(g, b.highlightImage, b.rect);
      DrawSkinAt(g, b.iconImage, b.rect.left + 8, b.rect.top + 7);
    }
    DrawCaption(g, b.text, context.pens.font12, context.pens.brushBlack, b.rect.left + 28, b.rect.top + 5);
  }
}

void CBarLeft::DrawFeatureExtras(Gdiplus::Graphics& g) {
  const int W = window.clientSize.cx, H = std::max(window.clientSize.cy, window.scroll.ToolsHeight()),
            T = window.tabColumnWidth;
  const SkinImages& s = context.images;
  if (context.pens.brushWhite) g.FillRectangle(context.pens.brushWhite, T - 1, kLowerAreaTop, W - T + 1, H - kLowerAreaTop);
  if (context.pens.penSilver1) g.DrawLine(context.pens.penSilver1, W - 1, kLowerAreaTop, W - 1, H);
  DrawSkin(g, s.left_vertical_list,
           CRect(T - 1, 425, W, 425 + std::max(SkinHeight(s.left_vertical_list), 1)));
  if (currentFeature == kTabFoundation) {
    for (int c = 0; c < 4; ++c) {
      const PanelButton& b = window.contourButtons[c];
      DrawSkin(g, b.currentImage, b.rect);
      // The add and delete buttons start their captions 1 from the left edge, the other two 16.
      const int dx = c == 1 || c == 2 ? 1 : 16;
      DrawCaption(g, b.text, context.pens.font12, context.pens.brushBlack, b.rect.left + dx, b.rect.top + 4);
    }
  } else {
    const CRect slider = Layout().lensSlider;
    // The slider's picture is drawn at its unscrolled place. The copy shifts it by the same offset
    // that PlaceChildren applies to the real control, so the two coincide.
    if (window.lensSizeSlider.bitmap)
      DrawSkinAt(g, window.lensSizeSlider.bitmap.get(), slider.left, slider.top);
    DrawCaption(g, L"尺 寸", context.pens.font11, context.pens.brushBlack, slider.left - 30, slider.top + 2);
    for (const PanelButton& b : window.lensSideButtons) {
      DrawSkin(g, b.currentImage, b.rect);
      DrawCaption(g, b.text, context.pens.font12, context.pens.brushBlack, b.rect.left + 8, b.rect.top + 5);
    }
    for (const PanelButton& b : window.lensArrowButtons) DrawSkin(g, b.currentImage, b.rect);
  }
}

void CBarLeft::OnPaint() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // This method is also called directly, not just for WM_PAINT, so it does not use BeginPaint.
  // Without validating the window, Windows would keep sending paint messages.
  ValidateRect(nullptr);  // the picture comes from the canvas below
  window.clientSize.cx = client.Width();
  window.clientSize.cy = client.Height();
  window.scroll.Resize(window.clientSize.cy, LeftBarToolsHeight(currentFeature));
  if (client.IsRectEmpty()) return;
  // Painted where the tools are laid out; the client shows them from the scroll offset down.
  const int up = window.scroll.offset, tools = std::max(window.clientSize.cy, window.scroll.ToolsHeight());
  OffscreenCanvas canvas(window.clientSize.cx, tools, 244);
  PaintBar(canvas);
  CRect strip = window.scroll.Strip(window.tabColumnWidth);
  // Strip and thumb are given in window coordinates, so they are moved down by the offset before
  // drawing. At offset 150 the strip's top goes from 0 to 150 on the canvas, and the copy brings
  // it back to 0.
  strip.OffsetRect(0, up);
  if (!strip.IsRectEmpty()) {
    Gdiplus::SolidBrush track(Gdiplus::Color(255, 232, 232, 232)), thumb(Gdiplus::Color(255, 168, 168, 168));
    canvas.Graphics().FillRectangle(&track, strip.left, strip.top, strip.Width(), strip.Height());
    CRect t = window.scroll.Thumb(window.tabColumnWidth);
    t.OffsetRect(0, up);
    canvas.Graphics().FillRectangle(&thumb, t.left, t.top, t.Width(), t.Height());
  }
  // The shown panel covers its place: only the tab column is copied, with the lower right part on
  // the foundation and pupil tabs (the grid panel there is 420 high); without a panel, everything.
  CWnd* panel = currentFeature >= 0 && currentFeature < kFeatureTabCount ? panelSet.panelWindows[currentFeature] : nullptr;
  const CRect seen(0, up, client.right, up + client.bottom);
  if (!panel || !panel->m_hWnd) {
    canvas.Copy(*this, seen, up);
    return;
  }
  canvas.Copy(*this, CRect(0, seen.top, std::min<int>(window.tabColumnWidth, client.right), seen.bottom), up);
  // With offset 100 and a 600 high client, seen runs from 100 to 700 and the copy starts at 420,
  // which is 320 in the window. Past offset 420 it starts at the top of seen.
  if (panel == &panelSet.stylePanel && seen.bottom > 420)
    canvas.Copy(*this, CRect(window.tabColumnWidth, std::max<int>(420, seen.top), client.right, seen.bottom), up);
}

// ---- Mouse ---------------------------------------------------------------------------------

void CBarLeft::OnLButtonDown(UINT flags, CPoint p) {
  // The strip is tried first with the untranslated point; a press it takes goes no further, so it
  // cannot also count as a press on a tool underneath.
  if (PressOnStrip(p)) return;
  p = ToTools(p);
  window.mousePoint = p;
  if (CMainFrame* frame = mainFrame) HidePanelTip(&frame->tipWnd);
  CKalyraView* view = kalyraView;
  if (view) view->LeaveWholePhoto();
  bool repaint = false;
  for (const PanelButton& b : window.tabButtons) repaint |= CrossedBorder(b.rect, window.lastMousePoint, p);
  if (repaint) OnPaint();
  if (FirstButtonAt(window.actionButtons, 3, p) >= 0) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  window.lastMousePoint = p;
  CDialogBar::OnLButtonDown(flags, p);
}

void CBarLeft::OnMouseMove(UINT flags, CPoint p) {
  // A thumbPressY of 0 or more means a thumb drag is going on. The offset is worked out from where
  // the drag began and the whole distance since, so rounding does not add up over many small
  // moves.
  if (window.thumbPressY >= 0) {
    ScrollTools(window.scroll.DraggedOffset(window.thumbPressOffset, p.y - window.thumbPressY));
    return;
  }
  p = ToTools(p);
  window.mousePoint = p;
  bool repaint = false, hand = false;
  for (PanelButton& b : window.actionButtons) {
    // The |= form calls TrackHover for each button. A short-circuiting || would skip the later
    // buttons after the first change, and one the mouse has just left could stay highlighted.
    repaint |= TrackHover(b, window.lastMousePoint, p);
    hand |= b.Contains(p);
  }
  if (currentFeature == kTabFoundation) {
    repaint |= TrackHover(window.contourButtons[3], window.lastMousePoint, p);
    hand |= window.contourButtons[3].Contains(p);
  }
  if (currentFeature == kTabPupils) {
    for (const PanelButton& b : window.lensSideButtons) {
      // The side buttons hand over just their rectangle, so the pictures that SelectLensSide set
      // to mark the chosen side are not touched by hovering.
      repaint |= CrossedBorder(b.rect, window.lastMousePoint, p);
      hand |= b.Contains(p);
    }
    for (PanelButton& b : window.lensArrowButtons) {
      repaint |= TrackHover(b, window.lastMousePoint, p);
      hand |= b.Contains(p);
    }
  }
  if (hand) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  if (repaint) OnPaint();
  // Stored after the tests, which compare the previous point with the new one; set earlier, no
  // border would ever seem crossed.
  window.lastMousePoint = p;
  CDialogBar::OnMouseMove(flags, p);
}

void CBarLeft::OnLButtonUp(UINT flags, CPoint p) {
  if (window.thumbPressY >= 0) {
    // -1 marks the drag as over. Returning here keeps the release from being taken as a click on
    // whatever lies under the mouse.
    window.thumbPressY = -1;
    ReleaseCapture();
    return;
  }
  p = ToTools(p);
  // mousePoint is the last point recorded by a press or a move, in tools coordinates; p is the
  // release point itself.
  const int tab = FirstButtonAt(window.tabButtons, kFeatureTabCount, window.mousePoint);
  // This changes currentFeature, so the blocks below already work for the new tab within the same
  // click.
  if (tab >= 0) SelectFeatureTab(tab);
  if (currentFeature == kTabFoundation) {
    // The sub-tabs are handled ahead of the photo test, so the foundation mode can be changed with
    // no photo loaded.
    const int q = FirstButtonAt(window.foundationSubTabs, 2, window.mousePoint);
    if (q >= 0) SelectFoundationMode(q);
    CKalyraView* view = kalyraView;
    MakeupDocument* doc = DocumentOf(view);
    // Without a photo the foundation tab's buttons below do nothing, the actions included.
    if (!view || !doc->workPhoto) return;
    if (window.contourButtons[0].Contains(p)) ToggleFaceCurve();
    // faceCurveShown is read after ToggleFaceCurve may have changed it, so these three follow the
    // curve's new state.
    if (window.faceCurveShown && window.contourButtons[1].Contains(p)) ToggleAddPoint();
    if (window.faceCurveShown && window.contourButtons[2].Contains(p)) ToggleDeletePoint();
    if (window.faceCurveShown && window.contourButtons[3].Contains(p)) RefineFaceEdge();
  }
  if (currentFeature == kTabLips) {
    const int m = FirstButtonAt(window.lipSubTabs, 2, window.mousePoint);
    if (m >= 0) SelectLipMode(m);
  }
  for (int j = 0; j < 3; ++j) {
    if (!window.actionButtons[j].Contains(window.mousePoint)) continue;
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    if (j == static_cast<int>(LeftBarAction::Manage)) {
      ShowPresetManager();
    } else if (j == static_cast<int>(LeftBarAction::Update)) {
      LaunchUpdater();
    } else if (j == static_cast<int>(LeftBarAction::Save)) {
      SaveFullMakeup();
    }
  }
  if (currentFeature == kTabPupils) {
    for (int k = 0; k < 2; ++k)
      if (window.lensSideButtons[k].Contains(p)) SelectLensSide(k);
    for (int d = 0; d < 4; ++d)
      if (window.lensArrowButtons[d].Contains(p)) lenses.NudgeLens(d);
  }
  CDialogBar::OnLButtonUp(flags, p);
}
