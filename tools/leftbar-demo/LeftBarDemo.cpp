#include "LeftBarDemo.h"

#include <memory>
#include "FrameDemo.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraDoc.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/DefaultModel.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/testing/DefaultFace.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"

namespace leftbardemo {

namespace {

// The default model photo with the default face fitted to its width, as the start-up gives it.
void GivePhoto(CKalyraView& view) {
  std::unique_ptr<Gdiplus::Bitmap> photo(
      Gdiplus::Bitmap::FromFile(AppFolderPath + L"\\Default Pic\\model-default.jpg"));
  if (!photo || photo->GetWidth() == 0) return;
  DefaultFace(photo->GetWidth() / 400.0, view.landmarks, view.controlPoints);
  view.faceRect[0] = view.controlPoints[0].x;
  view.faceRect[1] = view.controlPoints[0].y - static_cast<int>(photo->GetHeight()) / 4;
  view.faceRect[2] = view.controlPoints[8].x - view.controlPoints[0].x;
  view.faceRect[3] = static_cast<int>(photo->GetHeight()) / 2;
  view.SetPhoto(photo.get());
  RebuildFaceContour(view);
}

// Clicks the centre of a rectangle of the bar's client area.
void ClickIn(platform::headless::HeadlessDesktop& desk, CWnd& bar, const CRect& r) {
  POINT p = r.CenterPoint();
  bar.ClientToScreen(&p);
  desk.MoveTo(p.x, p.y);
  desk.Click(p.x, p.y);
  desk.Pump();
}

}  // namespace

std::vector<TabShot> RunTabSession(const std::filesystem::path& runtime, const std::wstring& prefix) {
  std::vector<TabShot> shots;
  platform::headless::HeadlessDesktop desk(1280, 800, 40);
  framedemo::DemoFolder folder(runtime);
  CreateSkinResources();
  LoadMainWndSkin(AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(AppFolderPath + L"\\SkinBag\\Default\\DialogSkin\\");
  BarServices bars;
  theApp.frameServices = &bars;
  auto* frame = new CMainFrame;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CKalyraView);
  // The view draws only with a document, as the program's document template gives it.
  std::unique_ptr<CKalyraDoc> document(new CKalyraDoc);
  context.m_pCurrentDoc = document.get();
  if (!frame->LoadFrame(128, WS_OVERLAPPEDWINDOW, nullptr, &context)) {
    theApp.frameServices = nullptr;
    return shots;
  }
  const HWND main = frame->m_hWnd;
  if (frame->view) GivePhoto(*frame->view);
  frame->ShowWindow(SW_SHOWNORMAL);
  frame->UpdateWindow();
  desk.Pump();
  CBarLeft& bar = bars.leftBar;
  auto take = [&](int tab, const std::wstring& name) {
    desk.Pump();
    TabShot s;
    s.tab = tab;
    s.currentFeature = bar.currentFeature;
    s.editMode = frame->view ? frame->view->editMode : -1;
    if (frame->view) {
      s.display = frame->view->displayRect;
      s.photo = frame->view->workPhoto != nullptr;
    }
    const std::wstring path = prefix + L"-" + name + L".png";
    if (desk.SaveWindowShot(main, path)) s.shot = path;
    shots.push_back(s);
  };
  for (int tab = 0; tab < kFeatureTabCount; ++tab) {
    ClickIn(desk, bar, bar.tabButtons[tab].rect);
    wchar_t name[16];
    swprintf(name, 16, L"tab-%02d", tab);
    take(tab, name);
  }
  ClickIn(desk, bar, bar.tabButtons[kTabLips].rect);
  ClickIn(desk, bar, bar.lipSubTabs[1].rect);
  take(kTabLips, L"lips-liner");
  ClickIn(desk, bar, bar.tabButtons[kTabFoundation].rect);
  ClickIn(desk, bar, bar.foundationSubTabs[1].rect);
  take(kTabFoundation, L"foundation-powder");
  if (IsWindow(main)) DestroyWindow(main);
  theApp.frameServices = nullptr;
  return shots;
}

}  // namespace leftbardemo
