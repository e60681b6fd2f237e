/*
 * Shows makeup presets as thumbnails rendered on the user's photo and applies the one that is
 * clicked. ReadPresetInputs gathers face data and settings, and MakeRenderJob hands them to a
 * worker job with a store for that run. As results arrive, AddPresetThumbnail gives the pictures
 * to the browser and copies the layers into presetLayers. ApplyPreset later moves those layers
 * into the document while a timer drives the sweep. The browser object keeps tabs, pages and
 * pending presets; the handlers ask it what changed and then repaint.
 */
#include "kalyra/panels/CChildDlgFullMakeup.h"

#include <algorithm>
#include <filesystem>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/ui/SkinImages.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"

// Gathers what a rendering needs from the document and the left bar. A source that is absent
// leaves the defaults of its fields, so without a frame only the text lookup is set.
PresetInputs ReadPresetInputs(const CMainFrame* frame) {
  PresetInputs in;
  in.text = LanguageFileText;
  if (!frame) return in;
  if (const MakeupDocument* doc = DocumentOf(frame->view)) {
    in.face.cp = doc->controlPoints;
    in.face.lm = doc->landmarks;
    in.face.kp = doc->keyPoints;
    // The clean photo the presets are rendered on has the loaded photo's size.
    if (Gdiplus::Bitmap* photo = doc->originalPhoto ? doc->originalPhoto.get() : doc->workPhoto.get()) {
      in.settings.photoWidth = static_cast<int>(photo->GetWidth());
      in.settings.photoHeight = static_cast<int>(photo->GetHeight());
    }
  }
  if (const LeftBarLink* bar = frame->barLeft) {
    in.settings.blushFillMode = bar->BlushMode();
    int angle = 0;
    // The angle is taken over only when the bar reports one; otherwise gradientAngle keeps its
    // default.
    if (bar->BlushAngle(angle)) in.settings.gradientAngle = angle;
    if (const BrowOptions* brows = bar->BrowState()) {
      in.settings.browTab = brows->currentTab;
      in.settings.browGrowPixels = brows->growPixels;
    }
    if (const LipOptions* lips = bar->LipsState()) {
      in.settings.lipShapeMode = lips->useInnerOutline;
      in.settings.lipTextureChoice = lips->colorStyle;
    }
  }
  return in;
}

// Builds the dialog template in code, so it has to be registered before a dialog with this id is
// created. It lists no controls: the panel creates its page buttons in OnInitDialog.
void RegisterFullMakeupTemplate() {
  platform::win::DialogTemplate t;
  t.style = WS_CHILD;  // the left bar shows it with its tab
  t.cx = 150;
  t.cy = 340;
  platform::win::RegisterDialogTemplateOnce(kFullMakeupTemplate, std::move(t));
}

// Returns pointers into the view's document, not copies: writing through them changes the
// document's own layers. The result owns nothing and must not outlive those layers. Index s runs
// over the two layers of each paired kind.
PresetApplyLayers ViewPresetLayers(CKalyraView& v) {
  MakeupDocument& doc = v.Document();
  PresetApplyLayers l;
  for (int s = 0; s < 2; ++s) {
    l.eyeShadow[s] = &doc.eyeShadowLayer[s];
    l.eyeliner[s] = &doc.eyelinerLayer[s];
    l.eyelash[s] = &doc.eyelashLayer[s];
    l.lens[s] = &doc.lensLayer[s];
    l.blush[s] = &doc.blushLayer[s];
    l.brow[s] = &doc.browLayer[s];
    l.eyeShadowMask[s] = &doc.eyeShadowMaskLayer[s];
  }
  l.lipColor = &doc.lipLayer;
  l.lipRing = &doc.lipLayer2;
  l.lipLiner = &doc.lipLinerLayer;
  l.liquid = &doc.foundationLayer;
  for (int a = 0; a < kPowderAreaCount; ++a) {
    l.powder[a] = &doc.powderLayer[a];
    l.powderMirror[a] = &doc.powderLayer2[a];
  }
  l.foundationOrigin = &doc.foundationOrigin;
  return l;
}

// --- The worker's renderings. The job renders into a store of its own on the worker thread;
// preset i's records there are written before its result is posted and never again in the run,
// so the panel copies them out on the user-interface thread when the result arrives.
struct CChildDlgFullMakeup::RunStore {
  // Kept apart from the panel's presetLayers so that the two threads don't write to the same
  // records.
  PresetLayerStore store;
};

// Holds its inputs by value and shares the store, so it never reaches back into the panel. The
// panel can drop runStore_ in the middle of a run, because the job's own reference keeps the store
// alive.
class CChildDlgFullMakeup::RenderJob : public PresetRenderJob {
 public:
  RenderJob(PresetInputs inputs, std::shared_ptr<RunStore> store) : inputs_(std::move(inputs)), run_(std::move(store)) {}
  Gdiplus::Bitmap* Render(Gdiplus::Bitmap* image, int index, double scale, int dx, int dy, bool wholePhoto) override {
    // Layers are recorded only for a whole-photo rendering; for the others the store is null and
    // just the picture comes back.
    return RenderPresetOnImage(inputs_, image, index, {scale, dx, dy}, wholePhoto ? &run_->store : nullptr, liquidType);
  }
  // Starts as the panel's value; what it holds at the end of the run is taken back by
  // FinishThumbnailRun.
  int liquidType = 0;

 private:
  PresetInputs inputs_;
  std::shared_ptr<RunStore> run_;
};

BEGIN_MESSAGE_MAP(CChildDlgFullMakeup, CDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_BN_CLICKED(kFullMakeupUpButton, ShowPreviousPage)
  ON_BN_CLICKED(kFullMakeupDownButton, ShowNextPage)
END_MESSAGE_MAP()

CChildDlgFullMakeup::CChildDlgFullMakeup(const ProgramContext& context) : context(context) {
  static const wchar_t* const labels[kPresetTabCount] = {L"全部", L"推荐", L"本地"};
  for (int i = 0; i < kPresetTabCount; ++i) tabButtons[i].text = labels[i];
}

CChildDlgFullMakeup::~CChildDlgFullMakeup() = default;

// Null without a frame, so callers test the result before using it.
CKalyraView* CChildDlgFullMakeup::View() const { return mainFrame ? mainFrame->view : nullptr; }

// Reads the inputs anew at each call, so the picture follows the current photo and settings,
// unlike a job, which keeps those from its start.
Gdiplus::Bitmap* CChildDlgFullMakeup::RenderPreset(Gdiplus::Bitmap* image, int index, double scale, int dx, int dy,
                                                   int full) {
  const PresetInputs inputs = ReadPresetInputs(mainFrame);
  return RenderPresetWith(inputs, image, index, {scale, dx, dy}, full);
}

Gdiplus::Bitmap* CChildDlgFullMakeup::RenderPresetWith(const PresetInputs& inputs, Gdiplus::Bitmap* image, int index,
                                                       const PresetFrame& frame, int full) {
  // A nonzero full records the layers straight into the panel's presetLayers, where ApplyPreset
  // looks for them.
  return RenderPresetOnImage(inputs, image, index, frame, full ? &presetLayers : nullptr, liquidType);
}

// This method and the wrappers after it forward to free functions of the same name. The leading ::
// is needed: without it the name would find the member and the call would recurse.
void CChildDlgFullMakeup::RenderPresetFoundation(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers,
                                                 MakeupLayer& liquidLayer, int type, int mode) {
  ::RenderPresetFoundation(run, areaLayers, mirrorAreaLayers, liquidLayer, type, mode);
}

void CChildDlgFullMakeup::BuildPresetPowderRegion(PresetRun& run, MakeupLayer* areaLayers,
                                                  MakeupLayer* mirrorAreaLayers, int area) {
  ::BuildPresetPowderRegion(run, areaLayers, mirrorAreaLayers, area);
}

void CChildDlgFullMakeup::RenderPresetPowderArea(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers,
                                                 int area) {
  ::RenderPresetPowderArea(run, areaLayers, mirrorAreaLayers, area);
}

void CChildDlgFullMakeup::BuildPresetLiquidRegion(PresetRun& run, MakeupLayer& liquidLayer) {
  ::BuildPresetLiquidRegion(run, liquidLayer);
}

void CChildDlgFullMakeup::RenderPresetLiquidLayer(PresetRun& run, MakeupLayer& liquidLayer, int type) {
  ::RenderPresetLiquidLayer(run, liquidLayer, type);
}

void CChildDlgFullMakeup::RenderPresetLips(PresetRun& run, MakeupLayer& colorLayer, MakeupLayer& ringLayer,
                                           MakeupLayer& linerLayer, int mode, int texture) {
  ::RenderPresetLips(run, colorLayer, ringLayer, linerLayer, mode, texture);
}

// --- Loading.

std::vector<PresetBrowserModel::BitmapPtr> CChildDlgFullMakeup::LoadPresetThumbnails(const CString& folder) {
  // The directory's own order differs between file systems; the names give the presets' order.
  std::vector<std::filesystem::path> files;
  // With the error code, a folder that can't be opened yields an empty list instead of an
  // exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(platform::NativePath(folder.GetString()), error)) {
    const std::string name = entry.path().filename().string();
    // The ending is looked for anywhere in the name and with exact case, so \".JPG\" has its own
    // entry. The break keeps a name such as a.png.jpg, which matches twice, from being added
    // twice.
    for (const char* ending : {".png", ".jpg", ".gif", ".jpeg", ".JPG"})
      if (name.find(ending) != std::string::npos) {
        files.push_back(entry.path());
        break;
      }
  }
  // Sorted as text, so numbers in the names need equal width: 10 would come before 2, but after
  // 02.
  std::sort(files.begin(), files.end());
  std::vector<PresetBrowserModel::BitmapPtr> pictures;
  for (const auto& f : files)
    pictures.emplace_back(Gdiplus::Bitmap::FromFile(platform::ProgramPath(f.string()).c_str()));
  return pictures;
}

std::vector<CString> CChildDlgFullMakeup::LoadPresetNames(int first, int last) {
  std::vector<CString> names;
  // Both ends are included. If last is below first the list is empty, as when a total of 0 makes
  // LoadPresets pass 0 and -1.
  for (int i = first; i <= last; ++i) names.push_back(ReadPresetName(i));
  return names;
}

void CChildDlgFullMakeup::LoadPresets() {
  const std::wstring root = platform::ProgramFolder() + L"Shangzhuang\\quanzhuang\\";
  const PresetCounts counts = ReadPresetCounts();
  std::unique_ptr<Gdiplus::Bitmap> user(Gdiplus::Bitmap::FromFile((root + L"qz_diy.png").c_str()));
  // The user picture is only lent for this call, as it is freed when the method ends. The number
  // of names is capped at the table's capacity.
  browser.Load(counts, LoadPresetThumbnails(CString((root + L"LiuXingQuanZhuang").c_str())), user.get(),
               LoadPresetNames(0, std::min(counts.total, kPresetCapacity) - 1));
  MarkTabs();
  LoadLoadingAnimation(CString((root + L"cach.gif").c_str()));
}

void CChildDlgFullMakeup::LoadLoadingAnimation(const CString& path) {
  loadingFrames.clear();
  loadingFrameIndex = 0;
  std::unique_ptr<Gdiplus::Bitmap> gif(Gdiplus::Bitmap::FromFile(path.GetString()));
  // An unreadable or empty picture leaves the frame list empty, a case OnTimer checks for.
  if (!gif || gif->GetWidth() == 0) return;
  // Frames beyond the table's room are not shown; a still picture is one frame.
  const UINT count = std::min<UINT>(std::max<UINT>(gif->GetFrameCount(&Gdiplus::FrameDimensionTime), 1),
                                    kLoadingFrameLimit);
  for (UINT i = 0; i < count; ++i) {
    // Selecting a frame changes what the one bitmap shows, so each frame is cloned before the next
    // is selected.
    gif->SelectActiveFrame(&Gdiplus::FrameDimensionTime, i);
    loadingFrames.emplace_back(CloneWholeBitmap(gif.get()));
  }
}

BOOL CChildDlgFullMakeup::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  const DWORD drawn = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;
  // The size given here is provisional; OnSize moves both buttons to their places in the layout.
  upButton.Create(L"", drawn, CRect(0, 0, 65, 25), this, kFullMakeupUpButton);
  downButton.Create(L"", drawn, CRect(0, 0, 65, 25), this, kFullMakeupDownButton);
  for (COwnDrawButton* b : {&upButton, &downButton}) {
    b->SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1, context.images.btn_dlg_bg_over1);
    b->bkColor = 0xFFFFFF;
  }
  upButton.caption = context.Text(L"KYDlgFullMakeupBtnUp");
  downButton.caption = context.Text(L"KYDlgFullMakeupBtnDown");
  for (PanelButton& tab : tabButtons) tab.SetImages(context.images.btn_dlg_bg, context.images.btn_dlg_bg_over1);
  // Comes after the tab pictures are set, because LoadPresets ends up in MarkTabs, which chooses
  // between them.
  LoadPresets();
  return result;
}

void CChildDlgFullMakeup::MarkTabs() {
  for (int i = 0; i < kPresetTabCount; ++i)
    tabButtons[i].currentImage = i == browser.shownTab ? tabButtons[i].highlightImage : tabButtons[i].normalImage;
}

void CChildDlgFullMakeup::Repaint() {
  if (m_hWnd) Invalidate(FALSE);
}

void CChildDlgFullMakeup::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  clientSize.cx = cx;
  clientSize.cy = cy;
  // The stored layout also serves the mouse handlers and the partial repaints, so their rectangles
  // agree with the buttons placed here.
  layout = LayoutPresetBrowser(cx, cy);
  for (int i = 0; i < kPresetTabCount; ++i) tabButtons[i].rect = layout.tabs[i];
  // A size message can arrive before OnInitDialog has created the buttons, hence the window
  // checks.
  if (upButton.m_hWnd) upButton.MoveWindow(&layout.upButton);
  if (downButton.m_hWnd) downButton.MoveWindow(&layout.downButton);
}

// --- Tabs, pages, new presets.

void CChildDlgFullMakeup::SelectPresetTab(int tab) {
  // The counts are read again at each switch. The highlight moves only if the browser reports a
  // change, but the panel repaints either way.
  if (browser.SelectTab(tab, ReadPresetCounts())) MarkTabs();
  Repaint();
}

// Takes ownership of the raw thumbnail, so the caller must not delete it. The preset gets no
// whole-photo picture.
void CChildDlgFullMakeup::AppendPreset(const CString& name, Gdiplus::Bitmap* thumbnail) {
  AppendPreset(name, std::unique_ptr<Gdiplus::Bitmap>(thumbnail), nullptr);
}

void CChildDlgFullMakeup::AppendPreset(const CString& name, std::unique_ptr<Gdiplus::Bitmap> thumbnail,
                                       std::unique_ptr<Gdiplus::Bitmap> wholePhoto) {
  browser.AppendPreset(name, std::move(thumbnail), std::move(wholePhoto));
  Repaint();
}

bool CChildDlgFullMakeup::RemovePreset(int index) {
  if (!browser.RemovePreset(index)) return false;
  // The browser and presetLayers are numbered alike, so a preset has to leave both, or the numbers
  // would no longer match. If the browser refuses the index, neither changes.
  presetLayers.RemovePreset(index);
  Repaint();
  return true;
}

void CChildDlgFullMakeup::LeaveWholePhotoView() {
  if (CKalyraView* view = View()) view->LeaveWholePhoto();
}

void CChildDlgFullMakeup::ShowPreviousPage() {
  LeaveWholePhotoView();
  Bars().ShowHistoryPane();
  if (browser.PreviousPage()) Repaint();
}

void CChildDlgFullMakeup::ShowNextPage() {
  LeaveWholePhotoView();
  Bars().ShowHistoryPane();
  if (browser.NextPage()) Repaint();
}

// --- The worker's run.

std::unique_ptr<PresetRenderJob> CChildDlgFullMakeup::MakeRenderJob() {
  // Each run gets a fresh store, so a job that still holds the previous one can't mix its layers
  // into the new results.
  runStore_ = std::make_shared<RunStore>();
  auto job = std::make_unique<RenderJob>(ReadPresetInputs(mainFrame), runStore_);
  job->liquidType = liquidType;
  return job;
}

void CChildDlgFullMakeup::StartLoadingAnimation() {
  if (m_hWnd) SetTimer(kLoadingTimer, 100);
}

void CChildDlgFullMakeup::MarkAllPending() {
  browser.MarkAllPending();
  // The old photo's layers fit no other face.
  presetLayers.Clear();
  // With the store dropped, AddPresetThumbnail has no layers to copy until MakeRenderJob sets up
  // another run.
  runStore_.reset();
  MarkTabs();
  Repaint();
}

// Gives up the run but, unlike MarkAllPending, leaves the layers already copied into presetLayers.
void CChildDlgFullMakeup::DiscardThumbnailRun() {
  browser.RestorePlaceholders();
  runStore_.reset();
  Repaint();
}

void CChildDlgFullMakeup::BeginThumbnailRun() { Repaint(); }

void CChildDlgFullMakeup::AddPresetThumbnail(int index, std::unique_ptr<Gdiplus::Bitmap> thumbnail,
                                             std::unique_ptr<Gdiplus::Bitmap> wholePhoto) {
  // When the browser turns a result down, its layers are not copied either, so picture and layers
  // stay in step.
  if (!browser.Deliver(index, std::move(thumbnail), std::move(wholePhoto))) return;
  if (runStore_) presetLayers.CopyPreset(index, runStore_->store);
  // Redraws just the slots that show this preset; one on another page causes no repaint.
  for (int j = 0; j < kPresetsPerPage; ++j)
    if (browser.ShownPreset(browser.SlotIndex(j)) == index && m_hWnd) InvalidateRect(&layout.slots[j], FALSE);
}

void CChildDlgFullMakeup::FinishThumbnailRun(std::unique_ptr<PresetRenderJob> job) {
  // A job of another type, or none, gives null here and leaves the panel's liquidType alone.
  if (auto* ours = dynamic_cast<RenderJob*>(job.get())) liquidType = ours->liquidType;
  runStore_.reset();
  if (m_hWnd) KillTimer(kLoadingTimer);
  Repaint();
}

// --- Timers and the mouse.

void CChildDlgFullMakeup::OnTimer(UINT_PTR id) {
  if (id == kLoadingTimer) {
    // A run that rendered nothing (no face to crop) delivers nothing: the animation stops with it.
    const CMainFrame* frame = mainFrame;
    if (!browser.AnyPending() || (frame && frame->presetPanel == this && !frame->presetWorker.Running())) {
      KillTimer(kLoadingTimer);
      Repaint();
      return;
    }
    // The index wraps round: with 8 frames, 7 is followed by 0. The empty check also prevents a
    // remainder by zero.
    if (!loadingFrames.empty()) loadingFrameIndex = (loadingFrameIndex + 1) % static_cast<int>(loadingFrames.size());
    // Slots whose preset is finished are not redrawn at each tick.
    for (int j = 0; j < kPresetsPerPage; ++j)
      if (browser.Pending(browser.ShownPreset(browser.SlotIndex(j)))) InvalidateRect(&layout.slots[j], FALSE);
    return;
  }
  if (id == kSweepTimer) {
    CKalyraView* view = View();
    if (!view) {
      KillTimer(kSweepTimer);
      return;
    }
    // StepSweep returns true when the sweep is over, which ends the timer. A missing view ends it
    // as well, or it would keep firing with nothing to move.
    if (view->StepSweep()) KillTimer(kSweepTimer);
    return;
  }
  CDialog::OnTimer(id);
}

void CChildDlgFullMakeup::OnMouseMove(UINT flags, CPoint p) {
  // The old point is saved before it is overwritten, since the border tests compare the two. Being
  // over a tab or slot sets the hand cursor; crossing an edge causes the repaint.
  const POINT before = browser.hoverPoint;
  browser.hoverPoint = p;
  bool over = false, crossed = false;
  for (const CRect& r : layout.tabs) over |= r.PtInRect(p) != FALSE, crossed |= CrossedBorder(r, before, p);
  for (const CRect& r : layout.slots) over |= r.PtInRect(p) != FALSE, crossed |= CrossedBorder(r, before, p);
  if (over) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  if (crossed) Repaint();
  CDialog::OnMouseMove(flags, p);
}

void CChildDlgFullMakeup::OnLButtonDown(UINT flags, CPoint p) {
  // Tips are opened on button release, so a press first puts away the one still showing.
  if (CMainFrame* frame = mainFrame; frame && frame->tipWnd.m_hWnd && ::IsWindowVisible(frame->tipWnd.m_hWnd))
    frame->tipWnd.ShowWindow(SW_HIDE);
  LeaveWholePhotoView();
  for (const CRect& r : layout.slots)
    if (r.PtInRect(p)) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  CDialog::OnLButtonDown(flags, p);
}

void CChildDlgFullMakeup::ShowPresetTip(const PresetClick& click) {
  CMainFrame* frame = mainFrame;
  if (!frame || !frame->tipWnd.m_hWnd) return;
  // The hover point is in client coordinates, while the tip is placed on the screen, so it is
  // converted first.
  POINT at = browser.hoverPoint;
  ClientToScreen(&at);
  // The user's own preset has a fixed text and an empty detail page; the others look both up by
  // number.
  if (click.userTip) {
    frame->tipWnd.SetDetailPage(CString(), CString());
    frame->tipWnd.ShowTip(CString(L"用户自定义全妆！"), at.x, at.y);
    return;
  }
  wchar_t page[32], key[48];
  // Presets count from 0 but pages and keys from 1, with at least two digits: preset 0 gives
  // quanzhuang01, preset 11 gives quanzhuang12.
  std::swprintf(page, 32, L"quanzhuang%.2d", click.preset + 1);
  std::swprintf(key, 48, L"KYPopOutTipWndFullMakeup%.2d", click.preset + 1);
  frame->tipWnd.SetDetailPage(browser.Name(click.preset), CString(page));
  frame->tipWnd.ShowTip(context.Text(CString(key)), at.x, at.y);
}

void CChildDlgFullMakeup::OnLButtonUp(UINT flags, CPoint p) {
  // Without a tip icon both sizes stay 0 when passed to the hit test.
  int tipWidth = 0, tipHeight = 0;
  if (context.images.tip_icon) {
    tipWidth = static_cast<int>(context.images.tip_icon->GetWidth());
    tipHeight = static_cast<int>(context.images.tip_icon->GetHeight());
  }
  // The browser decides what was hit, and the switch carries out that one result. Just a click
  // that hit nothing goes on to the base class.
  const PresetClick click = browser.Click(layout, p, tipWidth, tipHeight);
  switch (click.kind) {
    case PresetClick::Tab:
      Bars().ShowHistoryPane();
      SelectPresetTab(click.tab);
      return;
    case PresetClick::Tip:
      ShowPresetTip(click);
      return;
    case PresetClick::Apply:
      ApplyClickedPreset(click.preset);
      Repaint();
      return;
    // A preset that is still loading is not applied; the click only repaints.
    case PresetClick::Loading:
      Repaint();
      return;
    case PresetClick::None:
      break;
  }
  CDialog::OnLButtonUp(flags, p);
}

// --- Applying.

void CChildDlgFullMakeup::ApplyClickedPreset(int n) {
  Bars().ShowHistoryPane();
  CKalyraView* view = View();
  MakeupDocument* doc = DocumentOf(view);
  // The document came from the view, so this test has to stand before the first use of doc.
  if (!view) return;
  doc->ShowEyelids(false);
  // The sweep is started before ApplyPreset sets the timer that steps it.
  view->StartSweep();
  // Whatever earlier makeup changed in the photo itself (lenses, effects) goes.
  doc->StartWorkFrom(doc->basePhoto.get());
  ApplyPreset(n);
}

void CChildDlgFullMakeup::ApplyPreset(int n) {
  CKalyraView* view = View();
  MakeupDocument* doc = DocumentOf(view);
  if (!view || !doc->workPhoto || n < 0 || n >= kPresetCapacity) return;
  // A preset without components returns here, before the edit mode, the history or the layers are
  // touched.
  const int total = PresetComponentCount(PresetFilePath(n));
  if (total <= 0) return;
  view->SetEditMode(EditMode::Sweep);
  // The sweep moves as fast as timers go.
  if (m_hWnd) SetTimer(kSweepTimer, 10);
  PresetApplyLink& bars = Bars();
  bars.ClearHistory();
  PresetApplyLayers layers = ViewPresetLayers(*view);
  // The document's layers are emptied first, so that a part the new preset lacks doesn't remain
  // from the last look.
  ResetPresetLayers(layers);
  view->ClearOverlays();
  if (view->m_hWnd) view->Invalidate(TRUE);
  // Set just while the components are applied and cleared right after. A return added in between
  // would have to clear it too.
  useStoredColors = 1;
  // The layers go from presetLayers into the document. The two callbacks supply the texts and let
  // the view compose and redraw its picture.
  ApplyPresetComponents(n, total, presetLayers, layers, doc->controlPoints,
                        {bars, [this](const wchar_t* key) { return context.Text(CString(key)); },
                         [view] {
                           view->ComposeMakeupLayers();
                           if (view->m_hWnd) view->Invalidate(TRUE);
                         }});
  useStoredColors = 0;
  // Composes once more after the last component, so the final picture includes every layer applied
  // above.
  view->ComposeMakeupLayers();
  if (view->m_hWnd) view->Invalidate(TRUE);
  bars.HideColorBar();
}
