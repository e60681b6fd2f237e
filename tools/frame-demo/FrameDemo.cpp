/*
 * Builds a main frame over a temporary program folder and plays a scripted session on it. A
 * DemoFolder has to exist before MakeDemoFrame runs, because the skins and the photo are loaded
 * through AppFolderPath, which its constructor sets. RunScriptedSession shoots each theme, then
 * sets the history flag and sends WM_CLOSE to bring up the save prompt.
 */
#include "FrameDemo.h"

#include <unistd.h>
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CDlgTipSaveas.h"
#include "kalyra/app/FrameResources.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"

namespace framedemo {

constexpr UINT kRightBarTemplate = 131;

BEGIN_MESSAGE_MAP(DemoBar, CDialogBar)
  ON_WM_SIZE()
END_MESSAGE_MAP()

void DemoBar::OnSize(UINT type, int cx, int cy) {
  CDialogBar::OnSize(type, cx, cy);
  // The bar can be sized while it is still being created, before the pane has a window.
  if (pane.m_hWnd) pane.MoveWindow(0, 0, cx, cy);
}

const ProgramContext& DemoServices::Context() {
  // Initialised once and shared by all callers; the folder is assigned on every call because
  // AppFolderPath can change later.
  static ProgramContext context{skinImages, skinPens, CString(), 0};
  context.programFolder = AppFolderPath;
  return context;
}

bool DemoServices::CreateBars(CMainFrame& frame) {
  platform::win::DialogTemplate t;
  t.style = WS_CHILD;
  t.cx = 141;
  t.cy = 183;
  // The template has to be registered before Create asks for it by number.
  platform::win::RegisterDialogTemplate(kRightBarTemplate, t);
  if (!rightBar.Create(&frame, kRightBarTemplate, CBRS_RIGHT | CBRS_FLYBY, 101)) return false;
  if (!rightBar.pane.Create(IDD_ADVERTISE, &rightBar)) return false;
  CRect r;
  rightBar.GetClientRect(&r);
  // Sizing that happened before the pane existed passed it by in OnSize, so it is fitted once
  // here.
  rightBar.pane.MoveWindow(0, 0, r.Width(), r.Height());
  rightBar.pane.ShowWindow(SW_SHOW);
  return true;
}

DemoFolder::DemoFolder(const std::filesystem::path& runtime) {
  // The process id keeps demos running at the same time apart; a leftover folder under the same id
  // is cleared first.
  path_ = std::filesystem::temp_directory_path() / ("kalyra_frame_demo_" + std::to_string(getpid()));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  for (const char* name : {"SkinBag", "Res Folder", "advertise", "Default Pic", "Language", "fonts.conf"})
    if (std::filesystem::exists(runtime / name)) std::filesystem::create_symlink(runtime / name, path_ / name);
  // The platform's program folder and the application's own path are switched together, so lookups
  // through either one agree.
  platform::SetProgramFolderForTesting(platform::ProgramPath(path_.string()) + L"\\");
  AppFolderPath = CString((platform::ProgramPath(path_.string()) + L"\\").c_str());
}

DemoFolder::~DemoFolder() {
  platform::SetProgramFolderForTesting(L"");
  std::error_code ignored;
  // This overload reports errors instead of throwing, which a destructor must not do. It removes
  // the links themselves and leaves the runtime data they point to.
  std::filesystem::remove_all(path_, ignored);
}

CMainFrame* MakeDemoFrame(DemoServices& services) {
  CreateSkinResources();
  LoadMainWndSkin(AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(AppFolderPath + L"\\SkinBag\\Default\\DialogSkin\\");
  auto* frame = new CMainFrame(services);
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CKalyraView);
  if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr, &context)) return nullptr;
  if (frame->view) {
    std::unique_ptr<Gdiplus::Bitmap> photo(
        Gdiplus::Bitmap::FromFile(AppFolderPath + L"\\Default Pic\\model-default.jpg"));
    // A missing or unreadable photo is not an error: the frame is still shown, without it.
    if (photo && photo->GetWidth() > 0) frame->view->SetPhoto(photo.get());
    frame->view->Invalidate(TRUE);
  }
  frame->ShowWindow(SW_SHOWNORMAL);
  frame->UpdateWindow();
  return frame;
}

std::vector<UINT> DemoThemeOrder() {
  return {ID_SKIN_DEFAULT, ID_SKIN_SEA_BLUE, ID_SKIN_MAPLE_RED, ID_SKIN_JADE_GREEN, ID_SKIN_CRYSTAL_PURPLE,
          ID_SKIN_LEMON_YELLOW};
}

SessionResult RunScriptedSession(const std::filesystem::path& runtime, const std::wstring& prefix) {
  SessionResult result;
  // Declared first, so the frame's windows are created on this desktop and it outlasts the
  // services and the folder.
  platform::headless::HeadlessDesktop desk(1280, 800, 40);
  platform::headless::ScriptedDialogs dialogs;
  DemoFolder folder(runtime);
  DemoServices services;
  CMainFrame* frame = MakeDemoFrame(services);
  if (!frame) return result;
  const HWND main = frame->m_hWnd;
  desk.Pump();
  if (!dialogs.navigated.empty()) result.navigated = dialogs.navigated.back().second;
  int n = 0;
  for (UINT command : DemoThemeOrder()) {
    frame->SendMessage(WM_COMMAND, command);
    desk.Pump();
    // The number advances even when a shot fails, so file names keep matching the theme order.
    const std::wstring shot = prefix + L"-theme-" + std::to_wstring(n++) + L".png";
    if (desk.SaveWindowShot(main, shot)) result.shots.push_back(shot);
  }
  frame->SendMessage(WM_COMMAND, ID_SKIN_DEFAULT);
  // Unsaved makeup: the prompt comes up; the shot shows it over the frame, then the user stays.
  services.history = true;
  // Queued before WM_CLOSE is sent, since that call does not return until the prompt has been
  // answered.
  desk.Script([&] {
    const HWND prompt = GetActiveWindow();
    // An active window that is still the main frame means no prompt came up.
    result.promptShown = prompt && prompt != main;
    desk.Pump();
    const std::wstring shot = prefix + L"-prompt.png";
    if (desk.SaveScreenshot(shot)) result.shots.push_back(shot);
    CRect r;
    GetWindowRect(GetDlgItem(prompt, IDC_TIP_STAY), &r);
    desk.MoveTo(r.CenterPoint().x, r.CenterPoint().y);
    desk.Click(r.CenterPoint().x, r.CenterPoint().y);
  });
  frame->SendMessage(WM_CLOSE);
  result.stayedOpen = IsWindow(main) != FALSE;
  // Destroying the window directly skips WM_CLOSE, and with it a second prompt.
  if (IsWindow(main)) DestroyWindow(main);
  return result;
}

}  // namespace framedemo
