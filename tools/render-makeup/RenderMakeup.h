// What the option handlers of render-makeup share: the view with the photo and its face model,
// the bars and panels the builders read, and the layers to draw over the photo at the end.
//
// An option is a handler in its own file that registers itself:
//   namespace {
//   bool Run(MakeupSession& s, const std::string& value) { ...; return true; }
//   const RegisterMakeupOption kLips{{"--lips", "STYLE", "lip colour in STYLE", Run, false, Check}};
//   }
// Modifiers run first, then the other handlers in command-line order, after the face model is set
// up; a false result stops the tool (the handler says why on stderr). Values are checked before.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/panels/CChildDlgSaiHong.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/ToolFace.h"

struct MakeupSession {
  // The bars and the view are handed each other, as the main window does when it makes them.
  MakeupSession() {
    view.colorBar = &colorBar;
    bar.kalyraView = &view;
    bar.colorBar = &colorBar;
    colorBar.kalyraView = &view;
    bar.mainFrame = colorBar.mainFrame = &frame;
  }
  MakeupSession(const MakeupSession&) = delete;
  MakeupSession& operator=(const MakeupSession&) = delete;

  CMainFrame frame{ToolFrameServices()};
  CKalyraView view;  // workPhoto, originalPhoto, faceRegion and the face model are set
  CBarLeft bar{ToolContext()};
  CBarColor colorBar{ToolContext()};
  CChildDlgSaiHong& blushPanel = bar.panelSet.blushPanel;
  std::string photoPath;

  // Drawn over the working photo in the order added, each scaled into its rectangle.
  struct Overlay {
    std::unique_ptr<Gdiplus::Bitmap> image;
    RECT rect;
  };
  std::vector<Overlay> overlays;
  // Draws a copy of the image into the rectangle at the end; null or empty images are skipped.
  void AddOverlay(Gdiplus::Bitmap* image, const RECT& rect);
  // A layer's image at its own rectangle.
  void AddOverlay(const MakeupLayer& layer) { AddOverlay(layer.image.get(), layer.rect); }
};

struct MakeupOption {
  const char* name;      // "--lens"
  const char* argument;  // "FILE", or null for an option without a value
  const char* help;
  bool (*run)(MakeupSession& session, const std::string& value);
  // A modifier (a colour, a strength, a mode) runs before every makeup option, wherever it stands.
  bool modifier;
  // Checks the value before any work (null: any value); false (and a message) makes exit code 2.
  bool (*check)(const std::string& value);
};

struct RegisterMakeupOption {
  explicit RegisterMakeupOption(const MakeupOption& option);
};

// All registered options, by name.
const std::vector<MakeupOption>& MakeupOptions();
// The registered option of that name; null (and a message) when there is none.
const MakeupOption* FindMakeupOption(const std::string& name);
// The running tool's name for its messages; each tool that runs the handlers defines it.
const char* MakeupToolName();

// Helpers for handlers.
Gdiplus::Bitmap* LoadBitmapFile(const std::string& path);  // null (and a message) when unreadable
bool ParseInt(const std::string& text, int low, int high, int& out);  // false (and a message) when not
