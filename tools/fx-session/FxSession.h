// The photo-effects catalogue over the main frame on the in-memory desktop: a program folder of
// its own, the frame with the default model photo, and a scripted session that opens the
// catalogue, picks an effect, paints a stroke, undoes it and commits, photographing each step.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kalyra/app/CMainFrame.h"
#include "kalyra/effects/CPopOutJiaoSe.h"
#include "platform/backend/headless/HeadlessDesktop.h"

namespace fxsession {

// A temporary program folder linking the runtime's skins, pictures and language file; current
// while it lives.
class SessionFolder {
 public:
  explicit SessionFolder(const std::filesystem::path& runtime);
  ~SessionFolder();
  SessionFolder(const SessionFolder&) = delete;
  SessionFolder& operator=(const SessionFolder&) = delete;

 private:
  std::filesystem::path path_;
};

// The frame on a headless desktop with the default model photo and its face box; null members
// when something could not be made.
struct Stage {
  explicit Stage(const std::filesystem::path& runtime);
  ~Stage();
  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  SessionFolder folder;
  CMainFrame* frame = nullptr;
  CKalyraView* view = nullptr;
  // Screen point of a client point of a window.
  static CPoint OnScreen(CWnd& wnd, CPoint client);
  static CPoint Centre(CWnd& wnd);
  // Runs the catalogue modally; the steps run one after another inside its loop.
  INT_PTR RunCatalogue(CPopOutJiaoSe& catalogue, std::vector<std::function<void()>> steps);
};

// Writes a bitmap as a PNG; false when it cannot.
bool SavePicture(Gdiplus::Bitmap* picture, const std::wstring& path);

struct StepRecord {
  std::wstring name;
  size_t stackSize = 0;
  std::wstring pageLabel;
};

struct SessionResult {
  std::vector<std::wstring> shots;  // written PNGs
  std::vector<StepRecord> steps;
  INT_PTR dialogResult = 0;
  bool photoChanged = false;    // the committed photo differs from the photo before
  bool committedShown = false;  // the view's photo is what the preview showed at OK
};

// Steps "open", "tab", "effect", "stroke", "undo", "commit": after each, PREFIX-N-STEP.png (the
// screen) and PREFIX-N-STEP-photo.png (the catalogue's picture; after the commit the view's photo).
SessionResult RunScriptedSession(const std::filesystem::path& runtime, const std::wstring& prefix);

}  // namespace fxsession
