// What the lip benchmarks share: the main frame, view, colour bar and left bar over a 720 x 900
// skin pattern with a lip colour on the colour bar, and the four pearl highlight pictures written
// to a program folder of the benchmark's own, removed again at the end.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/BarServices.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Codecs.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace lipbench {

// "Shangzhuang\Chuncai\Zhuguang\Zhuguang1.png" .. 4: 256 x 128 and white, the alpha of highlight n
// at (x, y) being (x n + y rowStep) mod 256.
inline void WriteHighlights(const std::filesystem::path& folder, int rowStep) {
  const std::filesystem::path dir = folder / "Shangzhuang" / "Chuncai" / "Zhuguang";
  std::filesystem::create_directories(dir);
  for (int n = 1; n <= 4; ++n) {
    std::vector<BYTE> px(256 * 128 * 4);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) {
        BYTE* q = &px[(y * 256 + x) * 4];
        q[0] = q[1] = q[2] = 255;
        q[3] = static_cast<BYTE>((x * n + y * rowStep) % 256);
      }
    std::vector<std::uint8_t> png;
    Gdiplus::codec::EncodePng(px.data(), 256, 128, false, png);
    std::ofstream(dir / ("Zhuguang" + std::to_string(n) + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
}

// The face is the benchmark's to set: some want its key points, some not.
struct LipPortrait {
  CMainFrame frame{ToolFrameServices()};
  CKalyraView view;
  CBarColor colorBar{ToolContext()};
  CBarLeft bar{ToolContext()};
  CChildDlgMouth& lips = bar.panelSet.lipsPanel;
  std::filesystem::path folder;

  LipPortrait(const std::string& folderName, int highlightRowStep)
      : folder(std::filesystem::temp_directory_path() / folderName) {
    frame.view = &view;
    view.mainFrame = &frame;
    frame.barColor = &colorBar;
    SetMainFrame(&frame);
    LinkBars(frame, bar, colorBar);
    colorBar.currentRed[0] = 190;
    colorBar.currentGreen[0] = 45;
    colorBar.currentBlue[0] = 75;
    view.workPhoto.reset(SkinPattern(720, 900));
    view.originalPhoto.reset(SkinPattern(720, 900));
    std::filesystem::remove_all(folder);
    WriteHighlights(folder, highlightRowStep);
    platform::SetProgramFolderForTesting(platform::Utf8ToWide(folder.string() + "/"));
  }
  ~LipPortrait() {
    platform::SetProgramFolderForTesting(L"");
    std::filesystem::remove_all(folder);
    SetMainFrame(nullptr);
  }
  LipPortrait(const LipPortrait&) = delete;
  LipPortrait& operator=(const LipPortrait&) = delete;
};

}  // namespace lipbench
