// bars-demo [PREFIX] [RUNTIME]: the history list with a few records over two pages (an expanded
// pair, then the next page), the bottom bar and the right bar on both tabs, painted from their
// models into PREFIX-*.png.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FrameDemo.h"
#include "kalyra/program/ProgramApp.h"
#include "kalyra/bars/BarPainting.h"
#include "kalyra/program/ProgramSkin.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/core/CodePage.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/DemoArgs.h"

namespace {

CString Text(const char* key) { return theApp.GetLanguageText(CString(platform::Utf8ToWide(key).c_str())); }

// The program's skin tables, loaded by the frame demo's start-up.
const ProgramContext& Context() {
  // Built on the first call, which main reaches after the skins are loaded, and kept until the
  // program ends.
  static const ProgramContext context{skinImages, skinPens, CString()};
  return context;
}

// The order of the two conditions matters: png is filled by the encoder lookup and must not be
// used if that fails. False covers both a missing encoder and a file that could not be written.
bool Save(OffscreenCanvas& canvas, const std::wstring& path) {
  Gdiplus::CLSID png;
  return Gdiplus::FindEncoderByMime(L"image/png", &png) && canvas.Bitmap().Save(path.c_str(), &png) == Gdiplus::Ok;
}

// Owns the layers and stand-alone history controls for a picture. The model gets raw pointers to
// the layers, so slots is declared before it and outlives it, as members die in reverse order. The
// unique pointers keep those addresses fixed while the vector grows.
struct HistoryShot {
  int width = 230, height = 400;
  std::vector<std::unique_ptr<MakeupLayer>> slots;
  HistoryModel model;
  PanelButton clear, up, down;
  SkinImage guanbi = nullptr;

  HistoryShot() {
    model.clientHeight = height;
    model.sliderHeight = SkinHeight(skinImages.non3) + 2;
    const CString mainWnd = AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\";
    clear.SetImages(Gdiplus::Bitmap::FromFile(mainWnd + L"btn_bg5.png"), skinImages.btn_bg4);
    clear.rect = CRect(60, 0, 160, 24);
    clear.text = Text("KYDlgRecordDeleteBtn");
    up.SetImages(skinImages.btn_dlg_bg, skinImages.btn_dlg_bg_over1);
    down.SetImages(skinImages.btn_dlg_bg, skinImages.btn_dlg_bg_over1);
    // Two 60 by 24 buttons mirrored about the centre, 15 pixels from it: at 230 by 400 they take x
    // 40..100 and 130..190, y 365..389.
    up.rect = CRect(width / 2 - 75, height - 35, width / 2 - 15, height - 11);
    down.rect = CRect(width / 2 + 15, height - 35, width / 2 + 75, height - 11);
    up.text = Text("KYDlgRecordPageUp");
    down.text = Text("KYDlgRecordPageDown");
    guanbi = Gdiplus::Bitmap::FromFile(mainWnd + L"guanbi.png");
  }
  // Frees just the two bitmaps that the constructor loaded from files; the other button images
  // come from skinImages and are shared with the rest of the program.
  ~HistoryShot() {
    delete clear.normalImage;
    delete guanbi;
  }
  void Add(const CString& name, int strength = 100) {
    slots.push_back(std::make_unique<MakeupLayer>());
    MakeupLayer* l = slots.back().get();
    l->name = name;
    l->strength = strength;
    l->image.reset(new Gdiplus::Bitmap(1, 1, PixelFormat32bppARGB));
    model.AddRecord(l);
  }
  bool Shoot(const std::wstring& path) {
    OffscreenCanvas canvas(width, height, 244);
    HistoryPaintInput in;
    in.width = width;
    in.height = height;
    in.clearButton = &clear;
    in.upButton = &up;
    in.downButton = &down;
    in.deleteImage = guanbi;
    in.strengthTip = Text("KYDlgRecordTip01");
    PaintHistoryList(canvas.Graphics(), Context(), model, in);
    return Save(canvas, path);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // A result of 0 or more is the exit code and ends the program here; a negative one lets the demo
  // go on.
  if (const int code = AnswerDemoOptions(argc, argv,
                                         "usage: bars-demo [PREFIX] [RUNTIME]\n  writes PREFIX-history.png, "
                                         "-history-page2.png, -bottom.png, -right-history.png and "
                                         "-right-consultant.png\n");
      code >= 0)
    return code;
  const std::filesystem::path runtime = argc > 2 ? argv[2] : BARS_DEMO_RUNTIME;
  const std::wstring prefix = platform::Utf8ToWide(argc > 1 ? argv[1] : "bars-demo");
  framedemo::DemoFolder folder(runtime);
  CreateSkinResources();
  LoadMainWndSkin(AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\");
  LoadDialogSkin(AppFolderPath + L"\\SkinBag\\Default\\DialogSkin\\");
  int written = 0, wanted = 0;
  // Counts attempts and successes apart, so a failed picture does not stop the later ones but
  // still shows in the exit code. ok adds as 0 or 1.
  auto report = [&](bool ok, const std::wstring& path) {
    ++wanted;
    written += ok;
    std::printf("%s %s\n", ok ? "wrote" : "could not write", platform::WideToUtf8(path).c_str());
  };

  {
    HistoryShot shot;  // 400 high: 6 rows per page
    const CString shadow = Text("KYDlgRecordTip16"), brow = Text("KYDlgRecordTip06"), blush = Text("KYDlgRecordTip21");
    // Nine records follow, more than the six rows of a page, so page two has something to show.
    // The 左 and 右 prefixes mark the left and right halves of a pair.
    shot.Add(L"左" + blush);
    shot.Add(L"右" + blush);
    shot.Add(Text("KYDlgRecordTip08"));
    shot.Add(L"左" + brow);
    shot.Add(L"右" + brow);
    shot.Add(Text("KYDlgRecordTip19"));
    shot.Add(L"左" + shadow + L"01", 60);
    shot.Add(L"右" + shadow + L"01", 60);
    shot.Add(Text("KYDlgRecordTip09") + Text("KYDlgRecordTip07"));
    shot.model.SelectRecord(1, Text);  // the eye-shadow pair, expanded by its left record
    const std::wstring first = prefix + L"-history.png";
    report(shot.Shoot(first), first);
    shot.model.SelectRecord(1, Text);
    shot.model.currentPage = 2;
    // currentPage is a plain field, so the rows must be laid out again before the next shot, or
    // they would still be those of page one.
    shot.model.LayoutRows();
    const std::wstring second = prefix + L"-history-page2.png";
    report(shot.Shoot(second), second);
  }

  {
    const int cx = 900, cy = 32;
    BottomBarSkinSizes sizes;
    // The layout takes its measures from the loaded images, so a skin with other sizes moves the
    // bar's parts.
    sizes.track = {SkinWidth(skinImages.non2), SkinHeight(skinImages.non2)};
    sizes.thumbHeight = SkinHeight(skinImages.non3);
    sizes.button = {SkinWidth(skinImages.btn_white), SkinHeight(skinImages.btn_white)};
    const BottomBarLayout layout = LayOutBottomBar(cx, sizes);
    PanelButton buttons[kBottomButtonCount];
    for (int i = 0; i < kBottomButtonCount; ++i) {
      buttons[i].highlightImage = skinImages.btn_white;
      buttons[i].iconImage = skinImages.menu_b[i];
      buttons[i].rect = layout.buttons[i];
      // The first three buttons get no caption. Key numbers start at 01: i = 3 gives 3 - 2 = 1,
      // thus KYBarBottomBtn01.
      if (i >= 3) {
        char key[32];
        std::snprintf(key, sizeof key, "KYBarBottomBtn%02d", i - 2);
        buttons[i].text = Text(key);
      }
    }
    OffscreenCanvas canvas(cx, cy, 255);
    // The state passed in holds the centre of button 3, the first with a caption, and takes its
    // zoom from ZoomAfter, so the bar shows what one ZoomIn step from 100 gives.
    PaintBottomBar(canvas.Graphics(), Context(), SIZE{cx, cy}, layout, buttons,
                   {layout.buttons[3].CenterPoint(), nullptr, ZoomAfter(100, BottomBarAction::ZoomIn)});
    const std::wstring path = prefix + L"-bottom.png";
    report(Save(canvas, path), path);
  }

  for (int pane = 0; pane < 2; ++pane) {
    const int cx = 230, cy = 600;
    const RightBarLayout layout = LayOutRightBar(cx, cy, SIZE{SkinWidth(skinImages.ysy1), SkinHeight(skinImages.ysy1)},
                                                 SIZE{SkinWidth(skinImages.mrgw1), SkinHeight(skinImages.mrgw1)});
    PanelButton tabs[2];
    tabs[0].normalImage = skinImages.ysy2;
    tabs[0].extraImage = skinImages.ysy1;
    tabs[1].normalImage = skinImages.mrgw2;
    tabs[1].extraImage = skinImages.mrgw1;
    for (int t = 0; t < 2; ++t) {
      tabs[t].rect = layout.tabs[t];
      // The tab whose index equals pane is the open one and shows its extraImage; the other shows
      // its normalImage.
      tabs[t].currentImage = t == pane ? tabs[t].extraImage : tabs[t].normalImage;
    }
    OffscreenCanvas canvas(cx, cy, 244);
    PaintRightBarTabs(canvas.Graphics(), tabs);
    if (pane == 0) {
      // The history list in its pane, with the index page's place below it left white.
      HistoryShot shot;
      shot.Add(Text("KYDlgRecordTip08"));
      shot.Add(L"左" + Text("KYDlgRecordTip17"));
      shot.Add(L"右" + Text("KYDlgRecordTip17"));
      const CRect& r = layout.recordList;
      shot.width = r.Width();
      shot.height = r.Height();
      // The list paints in its own coordinates from (0, 0), so it gets a canvas of its own, which
      // is then copied to the pane's corner.
      OffscreenCanvas list(shot.width, shot.height, 244);
      HistoryPaintInput in;
      in.width = shot.width;
      in.height = shot.height;
      in.clearButton = &shot.clear;
      PaintHistoryList(list.Graphics(), Context(), shot.model, in);
      canvas.Graphics().DrawImage(&list.Bitmap(), r.left, r.top, r.Width(), r.Height());
      // Without the brush the area simply keeps the canvas background, and the picture is still
      // written.
      if (Gdiplus::SolidBrush* white = Context().pens.brushWhite)
        canvas.Graphics().FillRectangle(white, layout.indexPane.left, layout.indexPane.top, layout.indexPane.Width(),
                                        layout.indexPane.Height());
    } else if (Gdiplus::SolidBrush* white = Context().pens.brushWhite) {
      const CRect& r = layout.consultantPane;
      canvas.Graphics().FillRectangle(white, r.left, r.top, r.Width(), r.Height());
    }
    const std::wstring path = prefix + (pane == 0 ? L"-right-history.png" : L"-right-consultant.png");
    report(Save(canvas, path), path);
  }
  return written == wanted ? 0 : 1;
}
