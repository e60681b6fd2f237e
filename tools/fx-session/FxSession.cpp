/*
 * Plays queued mouse input into the modal catalogue dialog on a headless desktop and records what
 * the screen and the photo look like after each step. A Stage first redirects the program folder
 * to a temporary one, since the skin and model paths are built from it, then makes the frame and
 * view. RunScriptedSession hands its steps to RunCatalogue, which queues them before the modal
 * loop starts; they run inside that loop, so the locals they capture by reference are still alive.
 * Pixel copies taken before the dialog and just before OK decide the two verdicts in the result.
 */
#include "FxSession.h"

#include <unistd.h>

#include <cstring>

#include "foundation/imaging/BitmapLock.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/DefaultModel.h"
#include "kalyra/app/FaceLandmarkObject.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/core/Path.h"
#include "tools/common/ToolFace.h"

namespace fxsession {

SessionFolder::SessionFolder(const std::filesystem::path& runtime) {
  path_ = std::filesystem::temp_directory_path() / ("kalyra_fx_session_" + std::to_string(getpid()));
  // Clears what an earlier process with the same id may have left, as creating a link over an
  // existing name would throw.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  // Entries the runtime lacks are skipped. A link stores its target as given, so the runtime path
  // should be absolute. Removing the folder later deletes the links, not the runtime's files.
  for (const char* name : {"SkinBag", "Res Folder", "Default Pic", "Language", "Imagesource", "fonts.conf"})
    if (std::filesystem::exists(runtime / name)) std::filesystem::create_symlink(runtime / name, path_ / name);
  platform::SetProgramFolderForTesting(platform::ProgramPath(path_.string()) + L"\\");
  AppFolderPath = CString((platform::ProgramPath(path_.string()) + L"\\").c_str());
}

SessionFolder::~SessionFolder() {
  platform::SetProgramFolderForTesting(L"");
  std::error_code ignored;
  // The overload with an error code reports a failed removal without throwing out of the
  // destructor.
  std::filesystem::remove_all(path_, ignored);
}

Stage::Stage(const std::filesystem::path& runtime) : folder(runtime) {
  CreateSkinResources();
  LoadMainWndSkin(AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(AppFolderPath + L"\\SkinBag\\Default\\DialogSkin\\");
  frame = new CMainFrame;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CKalyraView);
  if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr, &context)) {
    // Null tells the destructor and RunScriptedSession that there is no frame to use.
    frame = nullptr;
    return;
  }
  view = frame->view;
  if (view) {
    FaceLandmarkObject landmarks;
    CString problem;
    GiveViewDefaultModel(*view, frame, landmarks, AppFolderPath, &problem);
  }
  frame->ShowWindow(SW_SHOWNORMAL);
  frame->UpdateWindow();
  desk.Pump();
}

Stage::~Stage() {
  // The frame keeps the pen's pictures for the catalogue but does not own them.
  if (frame) photofx::PenHistory(frame->bitmapHistory, frame->editBitmap).Clear();
  // Comes after the history is cleared, which works on the frame's own members. The desktop and
  // folder are members of Stage, so both outlive this teardown and the pump after it.
  if (frame && frame->m_hWnd) frame->DestroyWindow();
  desk.Pump();
}

CPoint Stage::OnScreen(CWnd& wnd, CPoint client) {
  wnd.ClientToScreen(&client);
  return client;
}

CPoint Stage::Centre(CWnd& wnd) {
  CRect r;
  wnd.GetWindowRect(&r);
  return r.CenterPoint();
}

INT_PTR Stage::RunCatalogue(CPopOutJiaoSe& catalogue, std::vector<std::function<void()>> steps) {
  // Queued ahead of DoModal, which does not return until the dialog ends.
  for (auto& step : steps) desk.Script(std::move(step));
  // However a script ends, the dialog is not left waiting for input that never comes.
  desk.Script([&catalogue] {
    // After a step has already closed the dialog the handle is null, and the earlier result
    // stands.
    if (catalogue.m_hWnd) catalogue.EndDialog(IDCANCEL);
  });
  const INT_PTR result = catalogue.DoModal();
  if (frame && frame->maskWnd.m_hWnd) frame->maskWnd.ShowWindow(SW_HIDE);
  desk.Pump();
  return result;
}

bool SavePicture(Gdiplus::Bitmap* picture, const std::wstring& path) {
  Gdiplus::CLSID png;
  return picture && Gdiplus::FindEncoderByMime(L"image/png", &png) && picture->Save(path.c_str(), &png) == Gdiplus::Ok;
}

namespace {

// Null pictures, differing sizes and a failed lock all count as different. Rows are compared one
// by one, four bytes per pixel, so differing strides and row padding do not matter.
bool SamePixels(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
  imaging::BitmapLock la(a), lb(b);
  if (!la.ok() || !lb.ok()) return false;
  const size_t row = static_cast<size_t>(a->GetWidth()) * 4;
  for (UINT y = 0; y < a->GetHeight(); ++y)
    if (std::memcmp(la.bits() + static_cast<ptrdiff_t>(y) * la.stride(), lb.bits() + static_cast<ptrdiff_t>(y) * lb.stride(),
                    row) != 0)
      return false;
  return true;
}

}  // namespace

SessionResult RunScriptedSession(const std::filesystem::path& runtime, const std::wstring& prefix) {
  SessionResult result;
  Stage stage(runtime);
  if (!stage.frame || !stage.view || !stage.view->workPhoto) return result;
  std::unique_ptr<Gdiplus::Bitmap> before(photofx::CopyArgb(stage.view->workPhoto.get()));
  auto& desk = stage.desk;
  CPopOutJiaoSe catalogue(ToolContext(), stage.frame);
  catalogue.mainFrame = stage.frame;
  std::unique_ptr<Gdiplus::Bitmap> shown;
  int n = 0;
  // The number rises on each call even if a save fails, so it stays in line with the step: prefix
  // "s" gives s-1-open.png and s-1-open-photo.png, and the commit is number 6. Only files really
  // written are listed in shots.
  auto record = [&](const wchar_t* name, Gdiplus::Bitmap* photo) {
    desk.Pump();
    const std::wstring base = prefix + L"-" + std::to_wstring(++n) + L"-" + name;
    if (desk.SaveScreenshot(base + L".png")) result.shots.push_back(base + L".png");
    if (SavePicture(photo, base + L"-photo.png")) result.shots.push_back(base + L"-photo.png");
    result.steps.push_back({name, stage.frame->bitmapHistory.size(), catalogue.pages.Label()});
  };
  auto click = [&](CPoint screen) {
    desk.MoveTo(screen.x, screen.y);
    desk.Click(screen.x, screen.y);
  };
  // A reference, so the steps read the rectangles as they stand when they run, with the dialog
  // open.
  const photofx::CatalogueLayout& l = catalogue.layout;
  result.dialogResult = stage.RunCatalogue(
      catalogue,
      {
          [&] { record(L"open", catalogue.resultBitmap.get()); },
          [&] {
            click(Stage::OnScreen(catalogue, l.tabRects[2].CenterPoint()));
            record(L"tab", catalogue.resultBitmap.get());
          },
          [&] {
            click(Stage::OnScreen(catalogue, l.cellRects[3].CenterPoint()));
            record(L"effect", catalogue.resultBitmap.get());
          },
          [&] {
            // A stroke across the cheek and back, in small moves.
            const CPoint from = Stage::OnScreen(catalogue, l.previewRect.CenterPoint() + CPoint(-90, 40));
            desk.MoveTo(from.x, from.y);
            desk.Press(from.x, from.y);
            // Six pixels right per move, dipping to 30 down at i = 15 and back: i = 14 gives (84,
            // 28), i = 30 gives (180, 0), the point where the button is released.
            for (int i = 1; i <= 30; ++i) desk.MoveTo(from.x + i * 6, from.y + (i < 15 ? i * 2 : (30 - i) * 2));
            desk.Release(from.x + 180, from.y);
            record(L"stroke", catalogue.resultBitmap.get());
          },
          [&] {
            click(Stage::Centre(catalogue.penPanel.undoButton));
            record(L"undo", catalogue.resultBitmap.get());
          },
          [&] {
            // Copied before the click, because OK ends the dialog; if this step never ran, shown
            // stays null and committedShown is false.
            shown = photofx::CopyArgb(catalogue.resultBitmap.get());
            click(Stage::Centre(catalogue.okButton));
          },
      });
  record(L"commit", stage.view->workPhoto.get());
  result.photoChanged = !SamePixels(before.get(), stage.view->workPhoto.get());
  result.committedShown = SamePixels(shown.get(), stage.view->workPhoto.get());
  return result;
}

}  // namespace fxsession
