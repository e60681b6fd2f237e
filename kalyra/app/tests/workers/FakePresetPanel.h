// A full-makeup panel and its render job for the worker tests: the job draws a 2 x 1 picture
// that tells which photo it was drawn on (its red) and which preset; one preset can be held until
// the test lets it go. The panel records what reaches it.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kalyra/app/PresetThumbnailWorker.h"
#include "platform/gdiplus/Gdiplus.h"

namespace fake {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

// Control points whose box is (x, y) to (x + w, y + h).
inline ControlPointSet Box(int x, int y, int w, int h) {
  ControlPointSet p;
  p.fill(POINT{x + w / 2, y + h / 2});
  p[0] = POINT{x, y};
  p[kControlPointCount - 1] = POINT{x + w, y + h};
  return p;
}

inline BitmapPtr Photo(int w, int h, BYTE red) {
  BitmapPtr b(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b->SetPixel(x, y, Gdiplus::Color(255, red, static_cast<BYTE>(x), static_cast<BYTE>(y)));
  return b;
}

struct Gate {
  int index = -1;
  std::atomic<bool> entered{false}, release{false};
};

struct RenderCall {
  int index, width, height, dx, dy;
  double scale;
  bool whole;
};

class FakeJob : public PresetRenderJob {
 public:
  FakeJob(std::shared_ptr<Gate> gate, std::atomic<int>& rendered) : rendered(rendered), gate_(std::move(gate)) {}
  Gdiplus::Bitmap* Render(Gdiplus::Bitmap* image, int index, double scale, int dx, int dy, bool whole) override {
    if (gate_ && index == gate_->index && !whole) {
      gate_->entered = true;
      for (int i = 0; i < 5000 && !gate_->release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Gdiplus::Color c;
    image->GetPixel(0, 0, &c);
    auto* out = new Gdiplus::Bitmap(2, 1, PixelFormat32bppARGB);
    out->SetPixel(0, 0, Gdiplus::Color(255, c.GetR(), 0, 0));
    out->SetPixel(1, 0, Gdiplus::Color(255, static_cast<BYTE>(index), whole ? 1 : 0, 0));
    std::lock_guard<std::mutex> g(lock);
    calls.push_back({index, static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()), dx, dy,
                     scale, whole});
    ++rendered;
    return out;
  }
  std::mutex lock;
  std::vector<RenderCall> calls;
  std::atomic<int>& rendered;  // the panel's count over every job

 private:
  std::shared_ptr<Gate> gate_;
};

struct Result {
  int index;
  BYTE red;
  bool whole;
  bool operator==(const Result&) const = default;
};

inline Result Decode(const Gdiplus::Bitmap& b) {
  Gdiplus::Color photo, tag;
  b.GetPixel(0, 0, &photo);
  b.GetPixel(1, 0, &tag);
  return {tag.GetR(), photo.GetR(), tag.GetG() == 1};
}

class FakePanel : public PresetThumbnailPanel {
 public:
  explicit FakePanel(int count) : count(count), pending(count, true) {}
  int PresetCount() const override { return count; }
  std::unique_ptr<PresetRenderJob> MakeRenderJob() override {
    auto job = std::make_unique<FakeJob>(gate, rendered);
    jobs.push_back(job.get());
    return job;
  }
  void StartLoadingAnimation() override { events.push_back("timer"); }
  void MarkAllPending() override { pending.assign(count, true); }
  void DiscardThumbnailRun() override {
    events.push_back("discard");
    thumbnails.clear();
    wholePhotos.clear();
  }
  void BeginThumbnailRun() override {
    events.push_back("begin");
    thumbnails.clear();
    wholePhotos.clear();
  }
  void AddPresetThumbnail(int index, BitmapPtr thumbnail, BitmapPtr wholePhoto) override {
    events.push_back("add" + std::to_string(index));
    thumbnails.push_back(Decode(*thumbnail));
    wholePhotos.push_back(Decode(*wholePhoto));
    pending.at(index) = false;
  }
  void FinishThumbnailRun(std::unique_ptr<PresetRenderJob> job) override {
    events.push_back("finish");
    finishedJobs.push_back(std::move(job));
  }

  int count;
  std::vector<bool> pending;
  std::shared_ptr<Gate> gate;
  std::atomic<int> rendered{0};
  std::vector<FakeJob*> jobs;  // valid while the worker or the panel holds them
  std::vector<std::string> events;
  std::vector<Result> thumbnails, wholePhotos;
  std::vector<std::unique_ptr<PresetRenderJob>> finishedJobs;
};

}  // namespace fake
