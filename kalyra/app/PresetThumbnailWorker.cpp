/*
 * Renders presets on a background thread and sends each result back as a posted call. Start ends
 * the old run, gathers copies and a job on the calling thread, and launches Run, which posts the
 * crop, then a pair of pictures per preset, then the end. Two guards stop a run: the worker polls
 * the atomic cancel_ between renderings, and a posted call compares its generation when it is
 * executed. The plain running_ is left alone by the worker itself and changes only in Start, Stop
 * and the posted end call.
 */
#include "kalyra/app/PresetThumbnailWorker.h"

#include <algorithm>
#include <climits>

#include "foundation/imaging/BitmapConversions.h"
#include "platform/cv1/Cv1.h"
#include "platform/gdiplus/Gdiplus.h"

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

namespace {
BitmapPtr CopyOf(const Gdiplus::Bitmap& b) {
  return BitmapPtr(b.Clone(0, 0, static_cast<INT>(b.GetWidth()), static_cast<INT>(b.GetHeight()),
                           PixelFormat32bppARGB));
}

// A result handed over through a copyable call: the first delivery takes it.
template <class T>
std::shared_ptr<T> Hold(T value) {
  // std::function needs a copyable target; a lambda holding a unique_ptr is not one, but a lambda
  // holding a shared_ptr to it is.
  return std::make_shared<T>(std::move(value));
}
}  // namespace

PresetCropBox ComputePresetCrop(const ControlPointSet& points, int photoWidth, int photoHeight) {
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  for (const POINT& p : points) {
    minX = std::min<int>(minX, p.x);
    minY = std::min<int>(minY, p.y);
    maxX = std::max<int>(maxX, p.x);
    maxY = std::max<int>(maxY, p.y);
  }
  PresetCropBox box;
  const int cw = static_cast<int>((static_cast<double>(maxX) - minX) * 1.25);
  const int ch = static_cast<int>((static_cast<double>(maxY) - minY) * 1.25);
  if (cw <= 0 || ch <= 0 || photoWidth <= 0 || photoHeight <= 0) return box;
  // Points spanning x 100 to 300 give cw 250, left 75 and width 250. Spanning 10 to 210, left
  // stops at 0 and the width is 235, so the part beyond the edge is lost, not shifted.
  const int left = std::max(0, minX - cw / 10), top = std::max(0, minY - ch / 10);
  const int width = std::min(photoWidth - left, maxX - left + cw / 10);
  const int height = std::min(photoHeight - top, maxY - top + ch / 10);
  if (width <= 0 || height <= 0) return box;
  box.left = left;
  box.top = top;
  box.width = width;
  box.height = height;
  if (height > kPresetThumbnailHeight) {
    box.scaledHeight = kPresetThumbnailHeight;
    // A 250 x 300 crop becomes 100 x 120 with scale 0.4. A very narrow one can truncate to width
    // 0, which Empty() then reports.
    box.scaledWidth = static_cast<int>(width * static_cast<double>(kPresetThumbnailHeight) / height);
  } else {
    box.scaledHeight = height;
    box.scaledWidth = width;
  }
  box.scale = static_cast<double>(box.scaledHeight) / height;
  return box;
}

std::unique_ptr<Gdiplus::Bitmap> CutPresetCrop(Gdiplus::Bitmap& photo, const PresetCropBox& box) {
  // Refuses a box computed for a larger photo, whose right or bottom edge would lie outside this
  // one.
  if (box.Empty() || box.left + box.width > static_cast<int>(photo.GetWidth()) ||
      box.top + box.height > static_cast<int>(photo.GetHeight()))
    return nullptr;
  BitmapPtr cut(photo.Clone(box.left, box.top, box.width, box.height, PixelFormat32bppARGB));
  if (!cut || (box.scaledWidth == box.width && box.scaledHeight == box.height)) return cut;
  IplImage* colour = BitmapToIplImage(cut.get());
  if (!colour) return nullptr;
  // cvResize requires the same depth and channel count in source and target.
  IplImage* small = cvCreateImage(cvSize(box.scaledWidth, box.scaledHeight), 8, 3);
  cvResize(colour, small, CV_INTER_LINEAR);
  BitmapPtr scaled(IplImageToBitmap(small));
  cvReleaseImage(&small);
  cvReleaseImage(&colour);
  return scaled;
}

// The user-interface thread's side of the hand-over: a posted call is delivered only while its
// run is the current one. Read and written on the user-interface thread alone.
struct PresetThumbnailWorker::Delivery {
  unsigned generation = 0;
};

// Posted calls share ownership of the delivery record, so one still queued after the worker's
// destruction can compare its number and skip the captured this.
PresetThumbnailWorker::PresetThumbnailWorker(Poster post)
    : post_(std::move(post)), delivery_(std::make_shared<Delivery>()) {}

PresetThumbnailWorker::~PresetThumbnailWorker() { Stop(); }

void PresetThumbnailWorker::Start(PresetThumbnailPanel* panel, Gdiplus::Bitmap& photo, const ControlPointSet& points) {
  // Must come first: assigning to a joinable std::thread terminates the program, and clearing
  // cancel_ early could let the old run continue.
  Stop();
  cancel_ = false;
  running_ = true;
  const unsigned generation = ++delivery_->generation;
  std::unique_ptr<PresetRenderJob> job = panel ? panel->MakeRenderJob() : nullptr;
  const int count = job ? std::max(0, panel->PresetCount()) : 0;
  if (panel) panel->StartLoadingAnimation();
  PresetThumbnailPanel* const worked = job ? panel : nullptr;
  // The photo is copied here, before the thread exists, and worked and count were settled before
  // job is moved away.
  thread_ = std::thread(&PresetThumbnailWorker::Run, this, delivery_, generation,
                        RunInput{CopyOf(photo), points, worked, count, std::move(job)});
}

bool PresetThumbnailWorker::Stop() {
  // Still true when the thread has finished but its end call waits in the queue.
  const bool cutShort = running_;
  cancel_ = true;
  // Blocks until the rendering in progress returns, since cancel_ is not looked at inside it.
  if (thread_.joinable()) thread_.join();
  ++delivery_->generation;
  running_ = false;
  return cutShort;
}

void PresetThumbnailWorker::Post(const std::shared_ptr<Delivery>& delivery, unsigned generation,
                                 std::function<void()> call) {
  if (!post_) return;
  post_([delivery, generation, call = std::move(call)] {
    if (delivery->generation == generation) call();
  });
}

void PresetThumbnailWorker::Run(std::shared_ptr<Delivery> delivery, unsigned generation, RunInput in) {
  const BitmapPtr photo = std::move(in.photo);
  const ControlPointSet& points = in.points;
  PresetThumbnailPanel* panel = in.panel;
  const int count = in.count;
  std::unique_ptr<PresetRenderJob> job = std::move(in.job);
  const PresetCropBox box = ComputePresetCrop(points, photo ? static_cast<int>(photo->GetWidth()) : 0,
                                              photo ? static_cast<int>(photo->GetHeight()) : 0);
  BitmapPtr crop = photo ? CutPresetCrop(*photo, box) : nullptr;
  // Without a crop nothing is rendered and the panel keeps the base pictures the hand-over gave it.
  if (!crop) panel = nullptr;
  // The receiver gets its own copy because the loop below goes on reading crop.
  auto frameCrop = Hold(crop ? CopyOf(*crop) : nullptr);
  Post(delivery, generation, [this, panel, box, frameCrop] {
    if (onCrop) onCrop(std::move(*frameCrop), box);
    if (panel) panel->BeginThumbnailRun();
  });
  for (int i = 0; panel && i < count; ++i) {
    if (cancel_) return;
    // A fresh copy for each preset keeps anything drawn on it out of the next one.
    BitmapPtr cropCopy = CopyOf(*crop);
    // With left 75 and scale 0.4, a point at photo x 175 lands at x 40.
    BitmapPtr thumbnail(job->Render(cropCopy.get(), i, box.scale, box.left, box.top, false));
    if (cancel_) return;
    BitmapPtr photoCopy = CopyOf(*photo);
    BitmapPtr whole(job->Render(photoCopy.get(), i, 1.0, 0, 0, true));
    auto results = Hold(std::make_pair(std::move(thumbnail), std::move(whole)));
    Post(delivery, generation, [panel, i, results] {
      panel->AddPresetThumbnail(i, std::move(results->first), std::move(results->second));
    });
  }
  // A cancelled run posts no end; Stop clears running_ instead.
  if (cancel_) return;
  auto finishedJob = Hold(panel ? std::move(job) : nullptr);
  Post(delivery, generation, [this, panel, finishedJob] {
    // Cleared first, so onFinished already sees Running() as false.
    running_ = false;
    if (panel) panel->FinishThumbnailRun(std::move(*finishedJob));
    if (onFinished) onFinished();
  });
}
