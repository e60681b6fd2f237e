// The main frame with the left bar beside the view holding the default model photo, on the
// in-memory desktop: every tab is clicked in turn and the window photographed.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "FrameDemo.h"
#include "kalyra/app/CKalyraDoc.h"
#include "kalyra/bars/BarServices.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "platform/core/Geometry.h"
#include "tools/common/ToolFace.h"

class CKalyraView;

namespace leftbardemo {

// The default model photo with the default face model fitted to its width, in the view.
void GivePhoto(CKalyraView& view);
// Loads the skins and makes the frame with the bars (and the photo), shown; null when it fails.
CMainFrame* MakeBarFrame(BarServices& bars, std::unique_ptr<CKalyraDoc>& document, bool withPhoto);

// The frame with its bars in a program folder of its own, shown on an in-memory desktop.
class BarSession {
 public:
  // On a screen of 1280 x 800 with a 40-pixel task bar unless told otherwise.
  BarSession(const std::filesystem::path& runtime, bool withPhoto, SIZE screen = {1280, 800}, int taskbar = 40);
  ~BarSession();
  BarSession(const BarSession&) = delete;
  BarSession& operator=(const BarSession&) = delete;

  bool Ready() const { return frame_ != nullptr; }
  CMainFrame& Frame() { return *frame_; }
  CBarLeft& Bar() { return bars_.leftBar; }
  platform::headless::HeadlessDesktop& Desk() { return desk_; }
  // What the shell was asked to open (verb, target); nothing is started.
  const std::vector<std::pair<std::wstring, std::wstring>>& Opened() const { return dialogs_.opened; }
  // The message boxes shown; the next one answers at once with the button.
  const std::vector<std::wstring>& Messages() const { return dialogs_.messageBoxTexts; }
  void AnswerMessageBox(int id) { dialogs_.AnswerMessageBox(id); }
  // Moves the pointer to the centre of a rectangle of the bar's client area and clicks there.
  void Click(const CRect& barRect);
  bool Shot(const std::wstring& path);

 private:
  platform::headless::HeadlessDesktop desk_;
  platform::headless::ScriptedDialogs dialogs_;
  framedemo::DemoFolder folder_;
  BarServices bars_{ToolContext()};
  std::unique_ptr<CKalyraDoc> document_;
  CMainFrame* frame_ = nullptr;
};

struct TabShot {
  int tab = -1;
  int currentFeature = -1;  // what the bar holds after the click
  int editMode = -1;        // the view's edit mode after the click
  RECT display{};           // where the view draws the photo
  bool photo = false;
  std::wstring shot;        // empty when the shot could not be written
};

// Shots PREFIX-tab-00.png .. -10.png, then PREFIX-lips-liner.png and PREFIX-foundation-powder.png
// with the second sub-tab chosen. Empty when the frame could not be made.
std::vector<TabShot> RunTabSession(const std::filesystem::path& runtime, const std::wstring& prefix);

}  // namespace leftbardemo
