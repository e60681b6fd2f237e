// The photo the preset benchmarks render on: the default face on a 900 x 1200 photo, set up as the
// photo loader does, over the program folder the build assembles (BENCH_PROGRAM_FOLDER).
#pragma once
#include <memory>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace presetbench {

inline constexpr int kBuiltInPresets = 8;

struct Face {
  Face() {
    platform::SetProgramFolderForTesting(platform::ProgramPath(BENCH_PROGRAM_FOLDER "/"));
    frame.view = &view;
    view.mainFrame = &frame;
    SetMainFrame(&frame);
    CPopOutCZOpenFileNew wizard{ToolContext()};
    wizard.OpenOver(&frame);
    wizard.landmarks = kDefaultLandmarkTemplate;
    wizard.ScaleLandmarks(900 / 400.0);
    wizard.DeriveLandmarksFromDetected();
    photo.reset(SkinPattern(900, 1200));
    view.originalPhoto.reset(CloneWholeBitmap(photo.get()));
    inputs = ReadPresetInputs(&frame);
    SetMainFrame(nullptr);
  }
  bool HasPresets() const { return PresetComponentCount(PresetFilePath(0)) > 0; }

  CKalyraView view;
  CMainFrame frame{ToolFrameServices()};
  std::unique_ptr<Gdiplus::Bitmap> photo;
  PresetInputs inputs;
};

}  // namespace presetbench
