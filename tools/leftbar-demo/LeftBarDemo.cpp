/*
 * Builds a main frame with its bars on an in-memory desktop, clicks through the left bar's tabs
 * and records what each click leaves behind. MakeBarFrame loads skins, publishes the bars through
 * theApp, then creates the window; BarSession owns the desktop, bars and document around it.
 * RunTabSession drives one session, turning every click into pointer input and each resulting
 * state into a TabShot.
 */
#include "LeftBarDemo.h"

#include "kalyra/program/ProgramApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/DefaultModel.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"

namespace leftbardemo {

// The default model photo with the default face model fitted to its width.
void GivePhoto(CKalyraView& view) {
  std::unique_ptr<Gdiplus::Bitmap> photo(
      Gdiplus::Bitmap::FromFile(AppFolderPath + L"\\Default Pic\\model-default.jpg"));
  // Without a usable photo the view is left as it was, and the zero width never reaches the scale.
  if (!photo || photo->GetWidth() == 0) return;
  // The whole face model, the mouth's control points placed from its corners as the photo loader does.
  const FaceModel face = DefaultFaceModel(photo->GetWidth() / 400.0);
  // The landmarks scale with the photo: a width of 800 gives 800 / 400.0 = 2.0.
  view.landmarks = face.landmarks;
  view.controlPoints = face.controlPoints;
  view.keyPoints = face.keyPoints;
  // The face box as the photo loader computes it.
  ComputeFaceRect(&view.controlPoints[0], static_cast<int>(photo->GetWidth()), static_cast<int>(photo->GetHeight()),
                  view.faceRect);
  view.SetPhoto(photo.get());
  RebuildFaceContour(view);
}

CMainFrame* MakeBarFrame(BarServices& bars, std::unique_ptr<CKalyraDoc>& document, bool withPhoto) {
  CreateSkinResources();
  LoadMainWndSkin(AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(AppFolderPath + L"\\SkinBag\\Default\\DialogSkin\\");
  // The demos and their tests reach the bars through the application object.
  theApp.frameServices = &bars;
  auto* frame = new CMainFrame(bars);
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CKalyraView);
  // The view draws only with a document, as the program's document template gives it.
  document.reset(new CKalyraDoc);
  context.m_pCurrentDoc = document.get();
  // On failure the null goes back to the caller, while document and theApp.frameServices stay set.
  if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr, &context)) return nullptr;
  if (withPhoto && frame->view) GivePhoto(*frame->view);
  frame->ShowWindow(SW_SHOWNORMAL);
  frame->UpdateWindow();
  return frame;
}

BarSession::BarSession(const std::filesystem::path& runtime, bool withPhoto, SIZE screen, int taskbar)
    : desk_(screen.cx, screen.cy, taskbar), folder_(runtime) {
  frame_ = MakeBarFrame(bars_, document_, withPhoto);
  desk_.Pump();
}

// This body runs before the members are destroyed, so the window closes while its document, bars
// and desktop still exist. IsWindow skips a frame that is already gone.
BarSession::~BarSession() {
  if (frame_ && IsWindow(frame_->m_hWnd)) DestroyWindow(frame_->m_hWnd);
  theApp.frameServices = nullptr;
}

void BarSession::Click(const CRect& barRect) {
  POINT p = barRect.CenterPoint();
  // The rectangle is in the bar's client coordinates, but the desktop takes screen coordinates.
  bars_.leftBar.ClientToScreen(&p);
  desk_.MoveTo(p.x, p.y);
  desk_.Click(p.x, p.y);
  desk_.Pump();
}

bool BarSession::Shot(const std::wstring& path) {
  // Pending messages are handled first, so the shot shows their effect.
  desk_.Pump();
  return frame_ && desk_.SaveWindowShot(frame_->m_hWnd, path);
}

std::vector<TabShot> RunTabSession(const std::filesystem::path& runtime, const std::wstring& prefix) {
  std::vector<TabShot> shots;
  BarSession session(runtime, true);
  if (!session.Ready()) return shots;
  CBarLeft& bar = session.Bar();
  CKalyraView* view = session.Frame().view;
  auto take = [&](int tab, const std::wstring& name) {
    TabShot s;
    s.tab = tab;
    s.currentFeature = bar.currentFeature;
    s.editMode = view ? static_cast<int>(view->editMode) : -1;
    if (view) {
      s.display = view->displayRect;
      s.photo = view->workPhoto != nullptr;
    }
    const std::wstring path = prefix + L"-" + name + L".png";
    if (session.Shot(path)) s.shot = path;
    // A failed shot still adds an entry, with an empty path, so the result has kFeatureTabCount +
    // 2 entries.
    shots.push_back(s);
  };
  for (int tab = 0; tab < kFeatureTabCount; ++tab) {
    session.Click(bar.window.tabButtons[tab].rect);
    wchar_t name[16];
    // Tab 3 becomes "tab-03", giving PREFIX-tab-03.png.
    swprintf(name, 16, L"tab-%02d", tab);
    take(tab, name);
  }
  // The loop ended on another tab, so Lips is chosen again before its sub-tab is clicked.
  session.Click(bar.window.tabButtons[kTabLips].rect);
  session.Click(bar.window.lipSubTabs[1].rect);
  take(kTabLips, L"lips-liner");
  session.Click(bar.window.tabButtons[kTabFoundation].rect);
  session.Click(bar.window.foundationSubTabs[1].rect);
  take(kTabFoundation, L"foundation-powder");
  return shots;
}

}  // namespace leftbardemo
