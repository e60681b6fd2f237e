// The main frame with the default model photo and the web pane where the right bar goes, in a
// program folder of its own (the runtime's data linked in), so that its theme choices never reach
// the runtime's "Kalyra.ini".
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "kalyra/app/CDlgAdvertise.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/FrameServices.h"

namespace framedemo {

// The right bar's place holds a plain bar with the web pane filling it.
class DemoBar : public CDialogBar {
 public:
  CDlgAdvertise pane;

 protected:
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

class DemoServices : public FrameServices {
 public:
  const ProgramContext& Context() override;
  bool CreateBars(CMainFrame& frame) override;
  bool HistoryHasRecords() override { return history; }
  bool history = false;
  DemoBar rightBar;
};

class DemoFolder {
 public:
  // A temporary program folder linking the runtime's skins, pages and pictures.
  explicit DemoFolder(const std::filesystem::path& runtime);
  ~DemoFolder();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Makes the program folder current, loads the skins and resources and creates the frame, shown.
CMainFrame* MakeDemoFrame(DemoServices& services);

// The themes in the order the demo shows them: the default skin, then the five colours.
std::vector<UINT> DemoThemeOrder();

struct SessionResult {
  std::vector<std::wstring> shots;
  std::wstring navigated;  // where the web pane went
  bool promptShown = false;
  bool stayedOpen = false;
};
// On the in-memory desktop: one window shot per theme, and one of the screen with the save prompt
// up (answered with stay), named PREFIX-theme-N.png and PREFIX-prompt.png.
SessionResult RunScriptedSession(const std::filesystem::path& runtime, const std::wstring& prefix);

}  // namespace framedemo
