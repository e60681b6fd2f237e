// The preset-thumbnail worker: renders every stored full-makeup preset onto a crop of the current
// face (for the panel's thumbnails) and onto the whole photo (for applying), on a thread of its
// own. It works on copies made when it starts, paints nothing and touches no list: each result is
// posted to the user-interface thread and handed to the panel there. A new photo cancels a running
// worker, joins it and drops whatever it posted that was not yet delivered.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "kalyra/renderer/LandmarkModel.h"

namespace Gdiplus {
class Bitmap;
}

inline constexpr int kPresetThumbnailHeight = 120;

// The face crop the thumbnails are rendered on: the control points' box widened by a quarter and
// centred (one tenth of the widened size on each side), cut at the photo's edges, and its size
// once scaled to the thumbnail height (a crop that is not taller keeps its size).
struct PresetCropBox {
  int left = 0, top = 0, width = 0, height = 0;  // photo pixels
  int scaledWidth = 0, scaledHeight = 0;
  double scale = 1.0;  // scaledHeight / height
  bool Empty() const { return width <= 0 || height <= 0 || scaledWidth <= 0 || scaledHeight <= 0; }
};
// An empty box when the points span no area or the box lies outside the photo.
PresetCropBox ComputePresetCrop(const ControlPointSet& points, int photoWidth, int photoHeight);
// The box's part of photo as an opaque 32-bit ARGB bitmap of the scaled size (transparent pixels
// turn white where it is scaled); null for an empty box.
std::unique_ptr<Gdiplus::Bitmap> CutPresetCrop(Gdiplus::Bitmap& photo, const PresetCropBox& box);

// One run's renderer, made by the panel on the user-interface thread with a copy of everything it
// reads (face, settings); the worker then uses it alone. Whole-photo renderings keep their layers
// in the job, and the job goes back to the panel when the run completes; a stopped run's job is
// destroyed on the worker thread, so it holds nothing of the windows.
class PresetRenderJob {
 public:
  virtual ~PresetRenderJob() = default;
  // Preset index drawn on image (photo points p land at scale × (p − (dx, dy))): a new bitmap, or
  // null. image stays the caller's.
  virtual Gdiplus::Bitmap* Render(Gdiplus::Bitmap* image, int index, double scale, int dx, int dy,
                                  bool wholePhoto) = 0;
};

// What the worker asks of the full-makeup preset panel; the panel implements it. Every call comes
// on the user-interface thread.
class PresetThumbnailPanel {
 public:
  virtual ~PresetThumbnailPanel() = default;
  // The number of presets (entries of the thumbnail list).
  virtual int PresetCount() const = 0;
  virtual std::unique_ptr<PresetRenderJob> MakeRenderJob() = 0;
  // The loading animation over the pending thumbnails (timer 2, 100 ms).
  virtual void StartLoadingAnimation() = 0;
  // A new photo: every preset pending (one flag per preset), page 0, the layers kept for the old
  // photo freed.
  virtual void MarkAllPending() = 0;
  // A run was stopped: its partial results go (whole-photo renderings deleted, both thumbnail
  // lists refilled from the base pictures and shared with their twins).
  virtual void DiscardThumbnailRun() = 0;
  // The run's first result is on its way: both thumbnail lists and the whole-photo list emptied.
  virtual void BeginThumbnailRun() = 0;
  // Preset index is done: thumbnail to both thumbnail lists, the whole-photo rendering to its
  // list, its pending flag cleared, its slot repainted when it is on the visible page.
  virtual void AddPresetThumbnail(int index, std::unique_ptr<Gdiplus::Bitmap> thumbnail,
                                  std::unique_ptr<Gdiplus::Bitmap> wholePhoto) = 0;
  // Every preset is done: the twins take the new thumbnails; the job's kept layers become the
  // panel's.
  virtual void FinishThumbnailRun(std::unique_ptr<PresetRenderJob> job) = 0;
};

class PresetThumbnailWorker {
 public:
  // How a call reaches the user-interface thread (platform::win::PostToUiThread by default).
  using Poster = std::function<void(std::function<void()>)>;
  explicit PresetThumbnailWorker(Poster post = {});
  ~PresetThumbnailWorker();
  PresetThumbnailWorker(const PresetThumbnailWorker&) = delete;
  PresetThumbnailWorker& operator=(const PresetThumbnailWorker&) = delete;

  // User-interface thread. Starts a run on copies of photo and points (a running one is stopped
  // first). panel may be null: the crop is still made, no preset is rendered.
  void Start(PresetThumbnailPanel* panel, Gdiplus::Bitmap& photo, const ControlPointSet& points);
  // User-interface thread. Cancels a running worker at its next preset and joins it; nothing it
  // posted is delivered afterwards. True when a run was cut short (its end not yet delivered).
  bool Stop();
  // A run started and its end not yet delivered.
  bool Running() const { return running_; }

  // Delivered on the user-interface thread: the new photo's crop and box (crop null when the box
  // is empty), before the first thumbnail.
  std::function<void(std::unique_ptr<Gdiplus::Bitmap> crop, const PresetCropBox& box)> onCrop;
  // Delivered on the user-interface thread after the panel's FinishThumbnailRun.
  std::function<void()> onFinished;

 private:
  struct Delivery;
  // What a run works on, all of it its own: copies of the photo and points, and the panel's job
  // for count presets (no panel: the crop alone).
  struct RunInput {
    std::unique_ptr<Gdiplus::Bitmap> photo;
    ControlPointSet points;
    PresetThumbnailPanel* panel = nullptr;
    int count = 0;
    std::unique_ptr<PresetRenderJob> job;
  };
  void Run(std::shared_ptr<Delivery> delivery, unsigned generation, RunInput in);
  void Post(const std::shared_ptr<Delivery>& delivery, unsigned generation, std::function<void()> call);

  Poster post_;
  std::shared_ptr<Delivery> delivery_;
  std::thread thread_;
  std::atomic<bool> cancel_{false};
  bool running_ = false;
};
