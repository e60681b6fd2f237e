// The program's main window: a frame that paints its whole non-client area from the skin (caption
// strip with the product mark, the version, six toolbar buttons and three system buttons; side
// borders; bottom strip), applies the colour themes, turns non-client presses into its actions
// and asks before closing with unsaved makeup. Other parts reach shared state through it.
#pragma once
#include <array>
#include <functional>
#include <list>
#include <memory>

#include "kalyra/app/CaptionLayout.h"
#include "kalyra/app/CloseFlow.h"
#include "kalyra/app/FrameThemes.h"
#include "kalyra/app/PresetThumbnailWorker.h"
#include "kalyra/app/WebTipWorker.h"
#include "kalyra/renderer/BrowLayers.h"
#include "kalyra/renderer/DoubleEyelid.h"
#include "kalyra/renderer/LipRendering.h"
#include "kalyra/renderer/MakeupVocabulary.h"
#include "kalyra/ui/COwnDrawWnd.h"
#include "kalyra/ui/SkinButton.h"
#include "platform/mfc/Frame.h"

class CKalyraView;
class FrameServices;

// What the view, the panels and the left bar's features read and set of the colour bar; the
// colour bar implements it.
class ColorBarLink {
 public:
  virtual ~ColorBarLink() = default;
  // Current colour k (0 to 2) as a COLORREF (0x00BBGGRR); an entry out of range reads as entry 0.
  virtual COLORREF CurrentColor(int k) const = 0;
  virtual int ActiveColor() const = 0;  // 0 to 2
  // Docked and shown above the bottom bar.
  virtual bool Shown() const = 0;
  // Shows or hides the strip.
  virtual void ShowBar(bool show) = 0;
  // The swatches of a FeatureKind and palette variant (the first three become the current colours).
  virtual void SetPalette(int feature, int variant) = 0;
  // The current colours shown and selectable (0 to 3), and the one being edited (0 to 2).
  virtual void SetColorCount(int count) = 0;
  virtual void SetActiveColor(int k) = 0;
  // Current colour k (0 to 2) set; nothing repaints.
  virtual void SetCurrentColor(int k, BYTE red, BYTE green, BYTE blue) = 0;
  // The strip painted again as it now stands.
  virtual void Repaint() = 0;
  // Whether a palette colour was applied since the material grid last cleared the flag.
  virtual bool ColorApplied() const = 0;
  virtual void ClearColorApplied() = 0;
  // The swatch with the check mark (-1 none).
  virtual void MarkSwatch(int swatch) = 0;
  // The strip moved to a screen rectangle (nothing before its window exists).
  virtual void Place(const CRect& screen) = 0;
};

// What the view and the panels read of the left bar and the panels it drives; the left bar
// implements it. Null panels read as absent.
class LeftBarLink {
 public:
  virtual ~LeftBarLink() = default;
  // The current tab (1 hair dye, 4 eye shadow, 8 lips, 9 blush pick the view's painted set).
  virtual FeatureKind CurrentFeatureKind() const = 0;
  // 1 single colour, 2 two-colour gradient.
  virtual BlushFill BlushMode() const = 0;
  // The blush panel's gradient angle; false without a blush panel.
  virtual bool BlushAngle(int& angle) const = 0;
  virtual const LipOptions* LipsState() const = 0;
  virtual const BrowOptions* BrowState() const = 0;
  virtual const EyelidSettings* EyelidState() const = 0;
};


class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  // A frame alone: an empty skin, no texts, no bars.
  CMainFrame();
  // A frame that paints with the services' context and asks them for what lies above it.
  explicit CMainFrame(FrameServices& services);
  ~CMainFrame() override;

  std::list<std::unique_ptr<Gdiplus::Bitmap>> bitmapHistory;  // the colour pen's undo stack
  std::unique_ptr<Gdiplus::Bitmap> editBitmap;
  FillToggle fill;  // savedPlacement and maxPlacement of the fill toggle
  CRect workArea;
  FrameThemeState theme;  // skinFolder and the colour offsets
  CKalyraView* view = nullptr;
  CPoint ncPoint, prevNcPoint;
  // The bars belong to the layers above; they set these when they create them.
  LeftBarLink* barLeft = nullptr;
  ColorBarLink* barColor = nullptr;
  CRect colorBarRect;
  COwnDrawWnd tipWnd;
  COwnDrawWndMask maskWnd;
  CString versionText;
  SkinButton sysCloseButton, sysRestoreButton, sysMinimizeButton, sysMaximizeButton;
  std::array<SkinButton, 6> toolbarButtons;
  CaptionLayout layout;
  int thumbnailThreadState = 0;
  double presetCropScale = 1.0;
  std::unique_ptr<Gdiplus::Bitmap> presetCrop;
  int presetCropLeft = 0, presetCropTop = 0;
  // The full-makeup panel sets it when it creates itself (null: no preset is rendered).
  PresetThumbnailPanel* presetPanel = nullptr;
  // Posts to the user-interface thread; the worker's results arrive through it.
  static void PostToUi(std::function<void()> call);
  PresetThumbnailWorker presetWorker{&CMainFrame::PostToUi};
  WebTipWorker webTipWorker;
  // What the frame asks of the layers above (never null; a frame alone has a do-nothing set).
  FrameServices* services;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void DrawCaptionBar();
  void DrawBottomBar();
  void SetSkinColour();
  void RecolorSkinImages(int dR, int dG, int dB);
  // The mask over the whole frame with a hole where the pop-up lies (screen rectangle), shown.
  void ShowMaskAround(const CRect& popup);
  void RestoreSkinImages(const CString& folder);
  void OnToolbarButton(int index);
  // The display name and material code of item `index` of the left bar's current tab.
  void GetMakeupItemName(CString& name, CString& code, unsigned index);
  // Runs a theme command (32780 .. 32787).
  void OnSkinTheme(UINT command);
  // The fill toggle with the show command and flags of the placement that fills.
  void ToggleFill(UINT showCmd, UINT flags);
  // True when the frame fills the work area (the caption shows the restore image).
  bool FillsWorkArea() const;
  // Runs the save prompt when makeup is unsaved; true when the window may close.
  bool MayClose() { return closeFlow_.MayClose(); }
  // The save dialog; a save that succeeded marks the makeup saved until it changes.
  bool RunSaveDialog();
  // Before an action drops the view's makeup (another photo, a photo effect): with makeup on the
  // photo, "save it?" first; its yes runs the save dialog. False when the user cancelled.
  bool MakeupMayGo();
  int UnsavedChangesFlag() const { return closeFlow_.UnsavedChangesFlag; }
  // The preset-thumbnail worker on the view's presetPhoto and control points; without a panel,
  // view or photo nothing runs and the state reads finished (2).
  void StartPresetThumbnails();
  // Step one of a new photo's hand-over: a running worker is stopped and joined, and its partial
  // results leave the panel; the state becomes 1.
  void StopPresetThumbnails();
  // A new photo's hand-over around setUp (which writes the view's points and presetPhoto): the
  // worker stopped, setUp, every preset pending, the worker started on the new photo.
  void HandOverNewPhoto(const std::function<void()>& setUp);

 protected:
  int OnCreate(LPCREATESTRUCT cs);
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  BOOL OnNcActivate(BOOL active);
  void OnNcPaint();
  void OnNcMouseMove(UINT hit, CPoint p);
  LRESULT OnNcMouseLeave(WPARAM, LPARAM);
  LRESULT OnNcHitTest(CPoint p);
  void OnNcLButtonDown(UINT hit, CPoint p);
  void OnNcLButtonUp(UINT hit, CPoint p);
  void OnNcLButtonDblClk(UINT hit, CPoint p);
  void OnGetMinMaxInfo(MINMAXINFO* mmi);
  void OnMoving(UINT side, LPRECT r);
  void OnClose();
  void OnDestroy();
  void OnThemeCommand(UINT command) { OnSkinTheme(command); }
  void OnHelpWebsite();
  void OnHelpHairstyleSite();
  DECLARE_MESSAGE_MAP()

 private:
  class FrameCloseFlow : public CloseFlow {
   public:
    explicit FrameCloseFlow(CMainFrame& frame) : frame_(frame) {}

   protected:
    bool HistoryHasRecords() override;
    unsigned MakeupRevision() override;
    SavePromptAnswer RunSavePrompt() override;
    bool Save() override;

   private:
    CMainFrame& frame_;
  };
  void RunCaptionButton(CaptionButton button);
  CPoint WindowPoint(CPoint screen) const;
  void TrackMenu(UINT menuId, int anchorButton);
  CString SkinFolderPath() const;
  // Stops the workers before the frame goes (the web-tip attempt is waited for).
  void EndWorkers();
  FrameCloseFlow closeFlow_{*this};
  CaptionButton pressedButton_ = CaptionButton::None;
};

// Makes the frame the application's main window (null: none), whose left bar GetLeftBar gives.
void SetMainFrame(CMainFrame* frame);
// The left bar of the main window, or null.
LeftBarLink* GetLeftBar();

// The home pages the help menu opens.
inline constexpr const wchar_t* kMakerWebsite = L"https://www.orlenza.example/";
inline constexpr const wchar_t* kHairstyleWebsite = L"https://hairstyle.orlenza.example/index.html";
