/*
 * Renders five feature panels off screen, each filled from its material folder, and reports what
 * was loaded along with the picture's path. RunPanelShots points the global application folder at
 * the given runtime, loads the skins and opens one Session, whose desktop, host and view serve all
 * the panels. For each panel it first sets the host's feature, then hands the panel to Shoot,
 * which creates it in a temporary window, loads, paints, saves and tears it down.
 */
#include "PanelDemo.h"

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/panels/CChildDlgJieMao.h"
#include "kalyra/panels/CChildDlgStyle.h"
#include "kalyra/panels/CChildDlgYanXian.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/core/Path.h"
#include "platform/win/Dialog.h"

namespace paneldemo {

namespace {

constexpr UINT kShotWindowTemplate = 9901;

// The current tab as the demo chooses it; nothing is applied.
class DemoHost : public FeaturePanelHost {
 public:
  FeatureKind feature = FeatureKind::Eyeliner;
  int foundationMode = 0;
  std::optional<FeatureKind> CurrentFeature() const override { return feature; }
  int FoundationModeNow() const override { return foundationMode; }
  void ShowTip(CWnd&, const CString&, POINT) override {}
  void HideTip() override {}
};

// A white top-level window of the panel's size that holds one panel.
class ShotWindow {
 public:
  // The template's 100 by 100 size is only a start; the window is then moved to the requested
  // size. If creation fails, m_hWnd stays null, which Shoot checks.
  explicit ShotWindow(int width, int height) {
    platform::win::RegisterPopupTemplate(kShotWindowTemplate, 100, 100);
    if (window.Create(kShotWindowTemplate, nullptr)) window.MoveWindow(40, 20, width, height);
  }
  ~ShotWindow() {
    if (window.m_hWnd) window.DestroyWindow();
  }
  CDialog window;
};

// Members are destroyed in reverse order, so the desktop, declared first, outlives the view and
// the host.
struct Session {
  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  DemoHost host;
  CKalyraView view;
  std::unique_ptr<Gdiplus::Bitmap> photo;
};

// Loads the folder into the panel shown in its window, frames slot 0 as selected and hovers slot
// 1, and writes the window.
PanelShot Shoot(Session& s, CFeaturePanel& panel, UINT templateId, int width, int height, const CString& folder,
                const std::wstring& name, const std::wstring& prefix) {
  PanelShot shot;
  shot.name = name;
  ShotWindow holder(width, height);
  // Both pointers are borrowed from the session and are set before Create, so the panel has them
  // while its window is being made.
  panel.host = &s.host;
  panel.view = &s.view;
  // On failure the result carries the name but no picture path, and the caller still lists it.
  if (!holder.window.m_hWnd || !panel.Create(templateId, &holder.window)) return shot;
  panel.MoveWindow(0, 0, width, height);
  panel.ShowWindow(SW_SHOW);
  // The counter is cumulative, so the difference gives this load alone: 3 before and 11 after
  // means 8 decoded.
  const int before = panel.thumbnails.decodeCount;
  panel.LoadThumbnails(folder, 0);
  shot.decoded = panel.thumbnails.decodeCount - before;
  shot.items = panel.grid.Count();
  // Counts the slots that really hold a picture, which can be fewer than the items.
  for (Gdiplus::Bitmap* b : panel.grid.thumbnailImages) shot.pictures += b != nullptr;
  // Written straight into the grid instead of clicked, so no selection handling runs.
  panel.grid.selectedSlot = 0;
  POINT hover = panel.grid.thumbnailRects[1].CenterPoint();
  panel.ClientToScreen(&hover);
  s.desk.MoveTo(hover.x, hover.y);
  panel.OnPaint();
  s.desk.Pump();
  const std::wstring path = prefix + L"-" + name + L".png";
  if (s.desk.SaveWindowShot(holder.window.m_hWnd, path)) shot.shot = path;
  // The panel's window goes before its parent, which the holder destroys on return.
  panel.DestroyWindow();
  return shot;
}

}  // namespace

std::vector<PanelShot> RunPanelShots(const std::filesystem::path& runtime, const std::wstring& prefix) {
  std::vector<PanelShot> shots;
  const CString savedFolder = AppFolderPath;
  const CString program = CString(platform::ProgramPath(runtime.string()).c_str());
  AppFolderPath = program + L"\\";
  OwnProgramContext own(AppFolderPath);
  CreateSkinPens(own.pens);
  LoadMainWndSkin(own.images, AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(own.images, AppFolderPath + L"\\SkinBag\\Default\\DialogSkin\\");
  // Refers into own, which therefore has to outlive every panel built from it.
  const ProgramContext& context = own.context;
  {
    // The inner block ends the session before the application folder is put back.
    Session s;
    s.photo.reset(Gdiplus::Bitmap::FromFile(AppFolderPath + L"\\Default Pic\\model-default.jpg"));
    // Without a readable photo the view simply gets none and the panels are still shot.
    if (s.photo && s.photo->GetWidth() > 0) s.view.SetPhoto(s.photo.get());
    const CString library = AppFolderPath + L"\\Shangzhuang\\";
    // The left bar's panel place: 190 pixels wide, the material grid panel 420 high.
    {
      s.host.feature = FeatureKind::Eyeliner;
      CChildDlgYanXian liner{context};
      shots.push_back(Shoot(s, liner, kEyelinerPanelTemplate, 190, 700, library + L"Yanxian", L"eyeliner", prefix));
    }
    {
      s.host.feature = FeatureKind::Eyelashes;
      CChildDlgJieMao lashes{context};
      shots.push_back(Shoot(s, lashes, kEyelashPanelTemplate, 190, 700, library + L"Jiemaogao", L"eyelash", prefix));
    }
    // The mode tells the two foundation rows apart; numbers switches on the material numbers, here
    // for the lenses only.
    const struct {
      FeatureKind feature;
      int mode, numbers;
      const wchar_t* folder;
      const wchar_t* name;
    } grids[] = {
        {FeatureKind::Foundation, 0, 0, L"Fendiye", L"foundation-liquid"},
        {FeatureKind::Foundation, 1, 0, L"Fenbing", L"foundation-powder"},
        {FeatureKind::Pupils, 0, 1, L"Tongkong", L"lenses"},
    };
    for (const auto& g : grids) {
      s.host.feature = g.feature;
      s.host.foundationMode = g.mode;
      CChildDlgStyle style{context};
      style.showMaterialNumbers = g.numbers;
      shots.push_back(Shoot(s, style, kStylePanelTemplate, 190, 420, library + g.folder, g.name, prefix));
    }
  }
  AppFolderPath = savedFolder;
  return shots;
}

}  // namespace paneldemo
