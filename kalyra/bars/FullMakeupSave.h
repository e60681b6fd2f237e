// Saving the makeup the history list shows as a new user full-makeup preset: the checks, the name
// prompt, the files, the two renderings of the new preset and their hand-over to the preset panel.
#pragma once
#include <functional>
#include <memory>

#include "kalyra/bars/FullMakeupPresetWriter.h"

class CKalyraView;
class CMainFrame;
namespace Gdiplus {
class Bitmap;
}

// What the save asks of windows the bars cannot reach; the program wires them. Without a name
// prompt nothing is saved.
struct PresetSaveHooks {
  // The modal name prompt: true, with the typed name, on OK.
  std::function<bool(CString& name)> askName;
  // The preset panel takes the new preset: its name, thumbnail and whole-photo rendering (either
  // may be null), and repaints.
  std::function<void(const CString& name, std::unique_ptr<Gdiplus::Bitmap> thumbnail,
                     std::unique_ptr<Gdiplus::Bitmap> rendering)>
      appendPreset;
};

enum class PresetSaveResult { NoPhoto, NoMakeup, WorkerRunning, Cancelled, WriteFailed, Saved };

struct PresetSaveRequest {
  CKalyraView* view = nullptr;
  CMainFrame* frame = nullptr;  // the preset worker's state and face crop; null: no worker
  const MakeupLayerList* rows = nullptr;
  int blushColorCount = 1;
  TextLookup text;
  std::function<void(const CString& message)> showMessage;
  // The preset renderer: image, preset number, scale, dx, dy, full; a new bitmap or null.
  std::function<Gdiplus::Bitmap*(Gdiplus::Bitmap*, int, double, int, int, int)> render;
  PresetSaveHooks hooks;
};

// The whole save. name receives the typed name, number the new preset's number when saved. While
// the preset worker runs the save is refused with a message, as the preset manager is: the worker
// fills the panel's lists by preset number.
PresetSaveResult SaveFullMakeupPreset(const PresetSaveRequest& request, CString& name, int* number = nullptr);
