// The full-makeup preset panel: the browser of the left bar's full-makeup tab (tabs, pages of four
// thumbnails, tips), its share of the preset-thumbnail worker's runs, the preset renderer's runs
// on the view's face with the bars' settings, and applying a preset to the face.
#pragma once
#include <memory>
#include <vector>

#include "kalyra/app/PresetThumbnailWorker.h"
#include "kalyra/presets/PresetApply.h"
#include "kalyra/presets/PresetBrowserModel.h"
#include "kalyra/presets/PresetRenderer.h"
#include "kalyra/ui/COwnDrawButton.h"
#include "kalyra/ui/PanelButton.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/mfc/Afx.h"

inline constexpr UINT kFullMakeupTemplate = 138;
inline constexpr UINT kFullMakeupUpButton = 1001;
inline constexpr UINT kFullMakeupDownButton = 1002;
inline constexpr UINT_PTR kSweepTimer = 1;
inline constexpr UINT_PTR kLoadingTimer = 2;
inline constexpr int kLoadingFrameLimit = 20;

class CKalyraView;
class CMainFrame;

class CChildDlgFullMakeup : public CDialog, public PresetThumbnailPanel {
 public:
  explicit CChildDlgFullMakeup(const ProgramContext& context);
  ~CChildDlgFullMakeup() override;

  // The skin, the texts and the program folder the panel paints and speaks with.
  const ProgramContext& context;

  // 1 while a preset or a project's lip components are applied: renderers take the colours
  // stored in the layers instead of the colour bar's.
  int useStoredColors = 0;

  // --- Preset rendering. Runs on the user-interface thread; the worker renders with a job of
  // its own (MakeRenderJob) and its layers reach presetLayers here as each preset arrives.
  // The full renderings' layers, per preset number.
  PresetLayerStore presetLayers;
  // The liquid-foundation type (0 to 3) of the last liquid foundation rendered.
  int liquidType = 0;
  // Draws stored preset `index` onto image (photo points p land at scale × (p − (dx, dy))) and
  // returns a new copy of it; full not 0 also stores the layers. A preset that cannot be read
  // gives a plain copy. The image stays the caller's.
  Gdiplus::Bitmap* RenderPreset(Gdiplus::Bitmap* image, int index, double scale, int dx, int dy, int full);
  // The same with the face and settings given.
  Gdiplus::Bitmap* RenderPresetWith(const PresetInputs& inputs, Gdiplus::Bitmap* image, int index,
                                    const PresetFrame& frame, int full);

  // Foundation and lip components. Mode 0 liquid (type 0 to 3), 1 powder (type = area 0 to 7).
  static void RenderPresetFoundation(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers,
                                     MakeupLayer& liquidLayer, int type, int mode);
  static void BuildPresetPowderRegion(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers, int area);
  static void RenderPresetPowderArea(PresetRun& run, MakeupLayer* areaLayers, MakeupLayer* mirrorAreaLayers, int area);
  static void BuildPresetLiquidRegion(PresetRun& run, MakeupLayer& liquidLayer);
  static void RenderPresetLiquidLayer(PresetRun& run, MakeupLayer& liquidLayer, int type);
  // Mode 0 or 3 lip colour, 1 liner, 2 lipstick; texture 0 to 3.
  static void RenderPresetLips(PresetRun& run, MakeupLayer& colorLayer, MakeupLayer& ringLayer,
                               MakeupLayer& linerLayer, int mode, int texture);

  // --- The browser.
  PresetBrowserModel browser;
  PresetBrowserLayout layout;
  struct {
    int cx = 0, cy = 0;
  } clientSize;
  PanelButton tabButtons[kPresetTabCount];  // normal and selected images, labels
  COwnDrawButton upButton, downButton;
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> loadingFrames;  // at most kLoadingFrameLimit
  int loadingFrameIndex = 0;
  // What the bars do for the panel (history list, left bar, colour bar); set by the bars, null
  // while there are none.
  PresetApplyLink* barLink = nullptr;
  // The frame the panel works in (its view, tip window and preset worker); set by the bars, null
  // while there is none.
  CMainFrame* mainFrame = nullptr;

  // Tab 0 all, 1 built-in, 2 user: lists the tab's presets, page 0; nothing while the worker has
  // thumbnails to deliver.
  void SelectPresetTab(int tab);
  // A preset the user saved: listed last and shown on its page; the panel keeps the thumbnail.
  void AppendPreset(const CString& name, Gdiplus::Bitmap* thumbnail);
  // The same with the new preset's whole-photo rendering (either bitmap may be null).
  void AppendPreset(const CString& name, std::unique_ptr<Gdiplus::Bitmap> thumbnail,
                    std::unique_ptr<Gdiplus::Bitmap> wholePhoto);
  // A user preset the manager deleted: its entry, renderings and stored layers go, and the later
  // presets move down one number as their files did.
  bool RemovePreset(int index);
  // Placeholders from the folder's pictures (sorted by name), counts and names from the files, and
  // the loading animation; the browser shows tab "all".
  void LoadPresets();
  // The folder's pictures (".png", ".jpg", ".gif", ".jpeg", ".JPG"), in the order of their names.
  static std::vector<PresetBrowserModel::BitmapPtr> LoadPresetThumbnails(const CString& folder);
  // The names of presets first to last.
  static std::vector<CString> LoadPresetNames(int first, int last);
  void LoadLoadingAnimation(const CString& path);
  // The names of the shown presets, in display order (the main frame's item names).
  std::vector<CString> ShownPresetNames() const { return browser.ShownNames(); }

  // --- Applying preset n to the face: nothing without a photo in the view or with a preset file
  // of no components; else the sweep starts, the history list and every preset layer are emptied
  // and the preset's stored layers become the view's, with their records.
  void ApplyPreset(int n);
  // A click on a ready slot: the history pane, double eyelids off, the photo back to the clean
  // one, the sweep from the left edge, ApplyPreset.
  void ApplyClickedPreset(int n);

  // The loading animation's current frame on white, over a grey patch of its size, in the slot.
  void DrawLoadingFrame(Gdiplus::Graphics& g, const CRect& slot);
  // The whole panel as painted (client size), the bottom strip of the page buttons included.
  void Paint(OffscreenCanvas& canvas);

  // What the preset-thumbnail worker asks of the panel (user-interface thread).
  int PresetCount() const override { return browser.PresetTotal(); }
  std::unique_ptr<PresetRenderJob> MakeRenderJob() override;
  void StartLoadingAnimation() override;
  void MarkAllPending() override;
  void DiscardThumbnailRun() override;
  void BeginThumbnailRun() override;
  void AddPresetThumbnail(int index, std::unique_ptr<Gdiplus::Bitmap> thumbnail,
                          std::unique_ptr<Gdiplus::Bitmap> wholePhoto) override;
  void FinishThumbnailRun(std::unique_ptr<PresetRenderJob> job) override;

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  // The whole client white: the page buttons' strip, which painting leaves alone, included.
  BOOL OnEraseBkgnd(CDC* dc);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  void OnTimer(UINT_PTR id);
  void ShowPreviousPage();
  void ShowNextPage();

 private:
  class NoBars : public PresetApplyLink {};
  PresetApplyLink& Bars() { return barLink ? *barLink : noBars_; }
  void Repaint();
  void MarkTabs();
  void LeaveWholePhotoView();
  CKalyraView* View() const;
  void ShowPresetTip(const PresetClick& click);
  // The store the running job renders into; each preset's records are copied out as it arrives.
  struct RunStore;
  class RenderJob;
  std::shared_ptr<RunStore> runStore_;
  NoBars noBars_;
  DECLARE_MESSAGE_MAP()
};

// The face, settings and texts of the frame's view, left bar and panels now (no frame: the
// defaults).
PresetInputs ReadPresetInputs(const CMainFrame* frame);
// The panel's dialog template (a child, not visible), registered once.
void RegisterFullMakeupTemplate();
// The preset layers of the view's slots.
PresetApplyLayers ViewPresetLayers(CKalyraView& view);
