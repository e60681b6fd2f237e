/*
 * Runs a desktop in memory so that window code can be driven and photographed without a display.
 * Injected input goes to the platform input queue and is pumped at once, so its effects are in
 * place when the call returns. A modal loop instead asks the backend for events, and each such
 * wait runs one scripted step, or else waits briefly for a wake from another thread. Pictures are
 * built on request from the surfaces the windows last painted, so pending paints need a pump
 * first.
 */
#include "platform/backend/headless/HeadlessDesktop.h"
#include <chrono>
#include <cstring>
#include "platform/gdiplus/Gdiplus.h"

namespace platform::headless {
using platform::win::input::Button;

COLORREF Image::At(int x, int y) const {
  // The value outside the picture cannot equal a real pixel, because RGB leaves the top byte zero.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
  const std::uint8_t* p = bgra.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  return RGB(p[2], p[1], p[0]);
}

BYTE Image::AlphaAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return bgra[(static_cast<std::size_t>(y) * width + x) * 4 + 3];
}

bool Image::SavePng(const std::wstring& path) const {
  if (width <= 0 || height <= 0) return false;
  Gdiplus::Bitmap bmp(width, height, width * 4, PixelFormat32bppARGB, const_cast<BYTE*>(bgra.data()));
  Gdiplus::CLSID png;
  return Gdiplus::FindEncoderByMime(L"image/png", &png) && bmp.Save(path.c_str(), &png) == Gdiplus::Ok;
}

HeadlessDesktop::HeadlessDesktop(int width, int height, int taskbarHeight)
    : width_(width), height_(height), taskbar_(taskbarHeight) {
  platform::win::SetClock(&clock_);
  platform::win::SetBackend(this);
  platform::win::ResetDesktop();
  onStarved_ = [](const std::string& what) { throw StarvedLoop(what); };
}

HeadlessDesktop::~HeadlessDesktop() {
  // The reset still runs on the fake clock, which is a member of this object, so the clock is
  // detached last.
  platform::win::SetBackend(nullptr);
  platform::win::ResetDesktop();
  platform::win::SetClock(nullptr);
}

void HeadlessDesktop::MoveTo(int x, int y) {
  platform::win::input::MouseMove(POINT{x, y});
  Pump();
}

void HeadlessDesktop::Press(int x, int y, Button b) {
  platform::win::input::MouseButton(b, true, POINT{x, y});
  Pump();
}

void HeadlessDesktop::Release(int x, int y, Button b) {
  platform::win::input::MouseButton(b, false, POINT{x, y});
  Pump();
}

void HeadlessDesktop::Click(int x, int y, Button b) {
  // Press pumps before the release is injected, so the handlers of the press see the button still
  // down.
  Press(x, y, b);
  Release(x, y, b);
}

void HeadlessDesktop::Wheel(int delta) {
  POINT p{};
  GetCursorPos(&p);
  platform::win::input::MouseWheel(delta, p);
  Pump();
}

void HeadlessDesktop::Key(int vk, wchar_t ch) {
  platform::win::input::Key(vk, true, ch);
  platform::win::input::Key(vk, false);
  Pump();
}

void HeadlessDesktop::Type(std::wstring_view text) {
  platform::win::input::Text(text);
  Pump();
}

void HeadlessDesktop::Script(std::function<void()> step) {
  // Outside any running step a new step goes to the back. Inside one it goes to the front, behind
  // those the same step already added: with C queued, a step that scripts X and then Y leaves X,
  // Y, C.
  if (inserted_.empty()) {
    steps_.push_back(std::move(step));
    return;
  }
  // The clamp keeps the index inside the queue when a nested wait has already taken some of the
  // added steps.
  const std::size_t at = std::min(inserted_.back()++, steps_.size());
  steps_.insert(steps_.begin() + static_cast<std::ptrdiff_t>(at), std::move(step));
}

bool HeadlessDesktop::WaitForEvents(int) {
  if (!steps_.empty()) {
    // The step leaves the queue before it runs, since it may script more steps or open a nested
    // loop that comes back here.
    auto step = std::move(steps_.front());
    steps_.pop_front();
    inserted_.push_back(0);
    // A destructor drops the counter, so it also goes when the step throws, for instance
    // StarvedLoop from a nested loop.
    struct Pop {
      std::vector<std::size_t>& v;
      ~Pop() { v.pop_back(); }
    } pop{inserted_};
    step();
    return true;
  }
  // A worker may still post; give it a moment before calling the loop starved.
  {
    std::unique_lock<std::mutex> lock(wakeMutex_);
    // The flag keeps a wake that came before the wait began. Several wakes before one wait count
    // as one.
    if (wakeCv_.wait_for(lock, std::chrono::milliseconds(graceMs_), [&] { return woken_; })) {
      woken_ = false;
      return true;
    }
  }
  if (onStarved_) onStarved_("a message loop waits for input that no script step gives");
  return false;
}

void HeadlessDesktop::Wake() {
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    woken_ = true;
  }
  wakeCv_.notify_all();
}

namespace {
using platform::win::TopLevelView;

// How much of a top-level window covers the screen at window pixel (x, y) (0..255).
int Coverage(const TopLevelView& v, int x, int y, const std::uint8_t* px) {
  // Region and colour key decide first and give 0 whatever the alpha. Otherwise the two alphas
  // multiply: constant 200 with pixel alpha 128 gives 200 * 128 / 255 = 100.
  if (v.region && !PtInRegion(v.region, x, y)) return 0;
  if (!v.layered) return 255;
  if ((v.layeredFlags & LWA_COLORKEY) && RGB(px[2], px[1], px[0]) == v.colorKey) return 0;
  int a = (v.layeredFlags & LWA_ALPHA) ? v.alpha : 255;
  if (v.perPixelAlpha) a = a * px[3] / 255;
  return a;
}

void Over(std::uint8_t* d, const std::uint8_t* s, int a) {
  // Adding 127 rounds to the nearest value: black at coverage 200 over 200 gives (0 + 200 * 55 +
  // 127) / 255 = 43.
  for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((s[c] * a + d[c] * (255 - a) + 127) / 255);
  d[3] = static_cast<std::uint8_t>(a + d[3] * (255 - a) / 255);
}
}  // namespace

Image HeadlessDesktop::Screen() const {
  Image img;
  img.width = width_;
  img.height = height_;
  img.bgra.resize(static_cast<std::size_t>(width_) * height_ * 4);
  for (std::size_t i = 0; i < img.bgra.size(); i += 4) {
    img.bgra[i] = GetBValue(background);
    img.bgra[i + 1] = GetGValue(background);
    img.bgra[i + 2] = GetRValue(background);
    img.bgra[i + 3] = 255;
  }
  // Bottom of the z-order first.
  std::vector<HWND> order;
  // The walk runs from the topmost window down, so painting follows the list in reverse and higher
  // windows cover lower ones.
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) order.push_back(h);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    TopLevelView v;
    if (!platform::win::DescribeTopLevel(*it, &v) || !v.visible) continue;
    for (int y = 0; y < v.height; ++y) {
      const int sy = v.position.y + y;
      if (sy < 0 || sy >= height_) continue;
      for (int x = 0; x < v.width; ++x) {
        const int sx = v.position.x + x;
        if (sx < 0 || sx >= width_) continue;
        const std::uint8_t* px = v.bgra + (static_cast<std::size_t>(y) * v.width + x) * 4;
        const int a = Coverage(v, x, y, px);
        if (a) Over(img.bgra.data() + (static_cast<std::size_t>(sy) * width_ + sx) * 4, px, a);
      }
    }
  }
  return img;
}

Image HeadlessDesktop::Window(HWND hwnd) const {
  Image img;
  TopLevelView v;
  // A child window yields the picture of its top-level window. If that cannot be described the
  // image stays empty, and SavePng refuses it.
  if (!platform::win::DescribeTopLevel(GetAncestor(hwnd, GA_ROOT), &v)) return img;
  img.width = v.width;
  img.height = v.height;
  img.bgra.assign(static_cast<std::size_t>(v.width) * v.height * 4, 0);
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) {
      const std::uint8_t* px = v.bgra + (static_cast<std::size_t>(y) * v.width + x) * 4;
      std::uint8_t* d = img.bgra.data() + (static_cast<std::size_t>(y) * v.width + x) * 4;
      // Colours are copied unblended and the coverage becomes the alpha, so a keyed pixel keeps
      // its colour but has alpha 0.
      std::memcpy(d, px, 3);
      d[3] = static_cast<std::uint8_t>(Coverage(v, x, y, px));
    }
  return img;
}

}  // namespace platform::headless
