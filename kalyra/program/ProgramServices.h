// The program's wiring: the bars, the open-photo wizard that the frame's open button, start-up and
// the camera's shots run, and the top bar's tool dialogs. The program and its scripted sessions
// share it, so that both run the same windows.
#pragma once
#include <memory>

#include "kalyra/bars/BarServices.h"
#include "kalyra/effects/CPopOutJiaoSe.h"
#include "kalyra/effects/CPopOutReshape.h"
#include "kalyra/effects/CPopOutSeasonColorTest.h"
#include "kalyra/intake/CPopOutFacePos.h"

namespace Gdiplus {
class Bitmap;
}

class ProgramServices : public BarServices {
 public:
  // Hands the tool dialogs to the top bar and the name prompt to the preset save.
  explicit ProgramServices(const ProgramContext& context);
  ProgramServices(const ProgramServices&) = delete;
  ProgramServices& operator=(const ProgramServices&) = delete;

  void RunOpenPhotoWizard() override { RunWizard(nullptr); }
  void RunSuggestion() override;
  // Installs a downloaded web-tip package, then shows the page.
  void RunWebTipPage(const CString& title, const CString& page) override;
  // A chosen camera shot goes through the wizard like a file photo (detection, points, hand-over).
  void RunTakePhoto() override;
  // The first start of a calendar day updates the web tips once the preset thumbnails are done.
  std::optional<WebTipSettings> DailyWebTipUpdate() override;

  // The top bar's tool dialogs, alive while the program runs.
  CPopOutSeasonColorTest seasonColorTest;
  CPopOutReshape reshape;
  CPopOutJiaoSe photoEffects;
  CPopOutFacePos facePositions;

 private:
  void RunWizard(std::unique_ptr<Gdiplus::Bitmap> startPhoto);
};
