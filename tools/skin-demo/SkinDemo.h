// A skinned dialog with one of each skinned control, and a scripted headless session that shows
// it in the normal, hover and pressed states and photographs each.
#pragma once
#include <string>
#include <vector>
#include "kalyra/ui/COwnDrawButton.h"
#include "kalyra/ui/COwnDrawDialog.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/COwnDrawTabCtrl.h"
#include "kalyra/ui/COwnDrawWnd.h"
#include "kalyra/ui/SkinResources.h"
#include "kalyra/ui/TransEdit.h"

namespace skindemo {

constexpr UINT kTemplate = 7100;
constexpr int kOriginal = 7101, kDone = 7102, kCancelLook = 7103, kSave = 7104, kNote = 7110, kTabs = 7120, kSlider = 7130;
constexpr int kClientW = 420, kClientH = 226;

// The client background: diagonal bands of two colours, so that see-through controls show it.
COLORREF BackgroundAt(int x, int y);

// Creates the skin resources and loads the skins of a program folder (ending in a backslash).
void LoadDemoSkins(const std::wstring& programFolder);
// The demo's skin tables, loaded by LoadDemoSkins as the program loads its own; never destroyed.
SkinImages& DemoSkin();
SkinPens& DemoPens();
void RegisterSkinDemoTemplate();

// The main window the dialog pops up over: a pattern of coloured tiles, so that the mask's dimming
// and its hole show.
class CDemoMainWnd : public CWnd {
 public:
  BOOL CreateMain(const RECT& r);
  static COLORREF TileAt(int x, int y);

 protected:
  BOOL OnEraseBkgnd(CDC* dc);
  DECLARE_MESSAGE_MAP()
};

class CSkinDemoDialog : public COwnDrawDialog {
 public:
  explicit CSkinDemoDialog(CWnd* parent = nullptr);
  // Set by the opener: the mask is moved over the main window with a hole where the dialog sits.
  CWnd* mainWnd = nullptr;
  COwnDrawWndMask* mask = nullptr;
  COwnDrawSliderCtrl slider;
  std::vector<int> sliderCodes;
  COwnDrawButton original, done, cancelLook, save;
  TransEdit note;
  COwnDrawTabCtrl tabs;
  std::vector<int> clicked;        // button ids in click order
  std::vector<int> tabNotices;     // selections the tab strip reported
  int editChangesSeen = 0;         // EN_CHANGE that reached the dialog (a transparent edit keeps them)

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 protected:
  BOOL OnEraseBkgnd(CDC* dc);
  // The background picture, made once: painting it pixel by pixel at every erase would be slow.
  CBitmap background_;
  CDC backgroundDc_;
  void OnOriginal() { clicked.push_back(kOriginal); }
  void OnDone() { clicked.push_back(kDone); }
  void OnCancelLook() { clicked.push_back(kCancelLook); }
  void OnSave() { clicked.push_back(kSave); }
  void OnNoteChange() { ++editChangesSeen; }
  void OnTabChange(NMHDR*, LRESULT*) { tabNotices.push_back(tabs.GetSelected()); }
  void OnSliderChanging(NMHDR*, LRESULT*) { sliderCodes.push_back(1001); }
  void OnSliderFinal(NMHDR*, LRESULT*) { sliderCodes.push_back(1000); }
  DECLARE_MESSAGE_MAP()
};

struct SessionResult {
  INT_PTR dialogResult = 0;
  std::vector<std::wstring> shots;  // written screenshots
  std::vector<int> clicked;
  std::vector<int> tabNotices;
  std::wstring note;
  std::vector<int> sliderCodes;
  int sliderPos = 0;
};
// Runs the dialog on a headless desktop and writes prefix + "-normal.png", "-hover.png" and
// "-pressed.png" (window shots of the dialog), then prefix + "-masked.png" (the desktop: the main
// window under the mask, the dialog in its hole, a dragged slider and its tip).
SessionResult RunScriptedSession(const std::wstring& programFolder, const std::wstring& prefix);

}  // namespace skindemo
