// program-storm [--events N] [--seed S] [--chunk C] [--jobs J] [--seeds A-B] [--replay FILE]
//
// The whole program, started as program-session starts it (a copy of the program folder, the
// in-memory desktop with its fake clock), opens a sample portrait and then takes a long run of
// random but possible user events in whatever windows are shown: clicks (mostly on controls),
// double and right clicks, drags, the wheel, keys (Escape, Enter, Tab, Alt+F4, letters), menu
// picks, and answers to every dialog (photos, saved projects, a broken file, Cancel; colours; the
// camera plays a still picture). After each event: the program handled it within 2 s of real time
// (each stretch of work between two inputs or ticks of fake time; a dialog the event opened takes
// input in between, so its life is not one stretch; time spent waiting for a processor taken by
// other programs is not counted), and, with no dialog up and no button held,
// the document is whole (the history's rows and the layer slots match, the working photo equals
// each painted set's base photo, the view shows the composition of the slots). A few times a run
// the project is saved and a second start must open it to the same layers.
//
// Each run of events is a child process (the same program, --run), so that a crash is counted and
// the storm goes on; the program quitting by the user's choice starts a new child at the next
// event. Event i of seed S is always the same draw, so --replay FILE (one event number a line,
// "seed S" first) replays a sequence: the shortest failing one a fault leaves is kept as a test.
// The last line: "storm: events N, crashes C, hangs H, broken invariants B, slowest event S ms,
// peak memory P MB, growth G MB"; the exit status is 0 only when C, H and B are 0. P is the largest
// resident size of a start; G the most the live heap (what the allocator counts as in use, not the
// resident size, which keeps freed memory) grew over the second half of a start's events (of
// starts with at least 200): the first half fills what the program keeps once made (dialogs' and
// workers' buffers, caches), a leak goes on growing.
// With --keep the logs and each start's copy of the program folder stay; else only a failing
// start's stay, and the storm says where.
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cwctype>
#include <cctype>
#include <typeinfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/CPopOutTipSave.h"
#include "kalyra/app/OverlayComposer.h"
#include "kalyra/bars/CBarBottom.h"
#include "kalyra/bars/CBarColor.h"
#include "kalyra/bars/CBarLeft.h"
#include "kalyra/bars/CBarRight.h"
#include "kalyra/bars/CBarTop.h"
#include "kalyra/bars/CChildDlgRecord.h"
#include "kalyra/effects/CPopOutJiaoSe.h"
#include "kalyra/intake/CPopOutCZOpenFileNew.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/panels/CPopOutManageMakeUp.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "platform/backend/headless/HeadlessDesktop.h"
#include "platform/backend/headless/ScriptedDialogs.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/core/Profile.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/win/Dialog.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ProgramHarness.h"

#if defined(__SANITIZE_ADDRESS__)
#define KALYRA_STORM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KALYRA_STORM_ASAN 1
#endif
#endif
#ifndef KALYRA_STORM_ASAN
#define KALYRA_STORM_ASAN 0
#endif
#if KALYRA_STORM_ASAN
// The sanitizer's runtime has it; gcc ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_print_memory_profile(size_t top_percent, size_t max_number_of_contexts);
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// An event must be handled within 2 s; the sanitizers' checks make the program several times
// slower, so a sanitized build allows as much more.
#if KALYRA_STORM_ASAN
constexpr int kSanitizerSlowdown = 5;
#else
constexpr int kSanitizerSlowdown = 1;
#endif
constexpr int kHangMs = 2000 * kSanitizerSlowdown;

// ---- The draws ---------------------------------------------------------------------------------

// Event i of a seed: one 64-bit draw, the same whatever ran before it.
std::uint64_t Draw(std::uint64_t seed, std::uint64_t i) {
  std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + (i + 1) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The choices within one event.
struct Dice {
  explicit Dice(std::uint64_t draw) : rng(draw) {}
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(rng() % static_cast<std::uint64_t>(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  std::mt19937_64 rng;
};

// A project is saved and opened again after the events whose draw says so: about one in 250.
bool SaveCheckAfter(std::uint64_t draw) { return (draw >> 40) % 250 == 7; }

// How long this thread has waited for a processor while ready to run: time other load took, not
// the program. 0 where the kernel does not tell.
long RunQueueWaitMs() {
  unsigned long long running = 0, waiting = 0;
  if (FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
    if (std::fscanf(f, "%llu %llu", &running, &waiting) != 2) waiting = 0;
    std::fclose(f);
  }
  return static_cast<long>(waiting / 1000000);
}

long RssKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the program holds on the heap now: unlike the resident size, not raised by freed memory
// the allocator keeps (or the sanitizer holds back) for later.
long HeapKb() {
#if KALYRA_STORM_ASAN
  return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  return static_cast<long>(mallinfo2().uordblks / 1024);
#endif
}

long PeakKb() {
  long peak = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::atol(line + 6);
    std::fclose(f);
  }
  return peak;
}

long MsSince(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// Lines to the parent go to stdout, one event a line.
void Report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Report(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vprintf(fmt, args);
  va_end(args);
  std::fflush(stdout);
}

// ---- The desktop and the dialogs ----------------------------------------------------------------

// The in-memory desktop whose waiting loops (a dialog's, a menu's) take the storm's next event
// when no scripted step is left: the user acts in whatever loop runs.
class StormDesk : public platform::headless::HeadlessDesktop {
 public:
  StormDesk() : HeadlessDesktop(1280, 800, 40) {}
  std::function<bool()> whenIdle;
  bool WaitForEvents(int timeoutMs) override {
    if (PendingSteps() == 0 && whenIdle && whenIdle()) return true;
    return HeadlessDesktop::WaitForEvents(timeoutMs);
  }
};

// Files and colours the user picks in the choosers: a forced answer first (the start-up), else one
// the event's dice choose.
class StormDialogs : public platform::headless::ScriptedDialogs {
 public:
  Dice* dice = nullptr;
  std::vector<std::wstring> photos, brokenFiles;
  fs::path projects;  // where saved projects lie
  std::vector<std::optional<std::wstring>> forced;

  bool ChooseFile(HWND owner, const FileDialogRequest& request, std::wstring* path) override {
    fileRequests.push_back(request);
    chooserOwners.push_back(owner);
    std::optional<std::wstring> answer;
    if (!forced.empty()) {
      answer = forced.front();
      forced.erase(forced.begin());
    } else if (dice) {
      answer = Pick(request);
    }
    if (!answer) return false;
    *path = *answer;
    return true;
  }
  bool ChooseColor(HWND owner, const ColorDialogRequest& request, COLORREF* color) override {
    colorRequests.push_back(request);
    chooserOwners.push_back(owner);
    if (!dice || dice->Chance(25)) return false;
    *color = RGB(dice->Below(256), dice->Below(256), dice->Below(256));
    return true;
  }

 private:
  std::optional<std::wstring> Pick(const FileDialogRequest& request) {
    const int roll = dice->Below(100);
    if (roll < 20) return std::nullopt;  // Cancel
    if (request.folder) return platform::ProgramPath(projects.string());
    if (!request.open) return platform::ProgramPath((projects / ("storm-" + std::to_string(roll) + ".jpg")).string());
    if (roll < 30 && !brokenFiles.empty()) return brokenFiles[static_cast<size_t>(dice->Below(static_cast<int>(brokenFiles.size())))];
    if (roll < 50) {
      std::vector<std::wstring> saved;
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(projects, ec))
        if (e.path().extension() == ".olmk") saved.push_back(platform::ProgramPath(e.path().string()));
      std::sort(saved.begin(), saved.end());
      if (!saved.empty()) return saved[static_cast<size_t>(dice->Below(static_cast<int>(saved.size())))];
    }
    return photos[static_cast<size_t>(dice->Below(static_cast<int>(photos.size())))];
  }
};

// ---- The program ----------------------------------------------------------------------------

// One start of the program: its folder, the desktop, the dialogs and the wiring.
struct Program {
  Program(const fs::path& runtime, const fs::path& reuse, const fs::path& lockFolder)
      : folder(runtime, reuse, "kalyra_program_storm_"), wiring(folder.path, lockFolder.empty() ? folder.path : lockFolder) {
    desk.SetStarvationHandler([](const std::string&) {});
  }
  CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }
  tools::ProgramFolder folder;
  StormDesk desk;
  StormDialogs dialogs;
  tools::ProgramWiring wiring;
  ProgramServices& services = wiring.services;
};

void Settle(StormDesk& desk, int ms) {
  for (int t = 0; t < ms; t += 50) {
    desk.Advance(50);
    desk.Pump();
  }
}

// Walks the open-photo wizard (the next modal loop) to its end with the file the chooser is given:
// the photo page's open picture, Next on each page, Finish; a question over it is answered Yes.
void ScriptWizard(Program& p, const fs::path& file) {
  p.dialogs.forced.push_back(platform::ProgramPath(file.string()));
  p.desk.Script([&p] {
    bool seen = false;
    bool clicked[5] = {};
    for (int i = 0; i < 3000; ++i) {
      p.desk.Pump();
      p.desk.Advance(20);
      HWND active = GetActiveWindow();
      auto* w = dynamic_cast<CPopOutCZOpenFileNew*>(CWnd::FromHandle(active));
      seen = seen || w;
      if (!w) {
        CWnd* box = active ? CWnd::FromHandle(active) : nullptr;
        if (active && IsWindowVisible(active) && !dynamic_cast<CMainFrame*>(box)) {
          PostMessage(active, WM_COMMAND, IDYES, 0);
          continue;
        }
        if (seen) break;
        continue;
      }
      if (w->page < 0 || w->page >= 5 || clicked[w->page] || !IsWindowVisible(w->m_hWnd)) continue;
      clicked[w->page] = true;
      const POINT at = w->page == 0 ? w->openPictureRect.CenterPoint()
                       : w->page == 4 ? w->finishButton.rect.CenterPoint()
                                      : w->nextButton.rect.CenterPoint();
      PostMessage(w->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
      PostMessage(w->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
      PostMessage(w->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    p.desk.Pump();
  });
}

// The layers the history lists, newest first: what a reopened project must show again. A project
// keeps which components were applied and from which material, not their strengths or whether
// they were hidden, so a reopened layer is compared by its name.
std::vector<std::string> Layers(ProgramServices& s) {
  std::vector<std::string> out;
  for (const MakeupLayer* l : s.rightBar.recordList.history.visibleRecords)
    out.push_back(platform::WideToUtf8(std::wstring(l->name)));
  return out;
}

// ---- The checks -------------------------------------------------------------------------------

bool SameBitmap(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  if (!a || !b) return a == b;
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return false;
  Gdiplus::Rect r(0, 0, static_cast<INT>(a->GetWidth()), static_cast<INT>(a->GetHeight()));
  Gdiplus::BitmapData da{}, db{};
  if (a->LockBits(&r, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &da) != Gdiplus::Ok) return false;
  if (b->LockBits(&r, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &db) != Gdiplus::Ok) {
    a->UnlockBits(&da);
    return false;
  }
  bool same = true;
  for (UINT y = 0; y < da.Height && same; ++y)
    same = std::memcmp(static_cast<BYTE*>(da.Scan0) + y * da.Stride, static_cast<BYTE*>(db.Scan0) + y * db.Stride,
                       da.Width * 4) == 0;
  a->UnlockBits(&da);
  b->UnlockBits(&db);
  return same;
}

// Where two bitmaps of one size differ: the count of pixels and their box, for the report.
std::string Difference(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b) {
  if (!a || !b) return a ? " (the view has no overlay)" : " (the composition is empty)";
  if (a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight()) return " (sizes differ)";
  Gdiplus::Rect r(0, 0, static_cast<INT>(a->GetWidth()), static_cast<INT>(a->GetHeight()));
  Gdiplus::BitmapData da{}, db{};
  if (a->LockBits(&r, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &da) != Gdiplus::Ok) return {};
  if (b->LockBits(&r, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &db) != Gdiplus::Ok) {
    a->UnlockBits(&da);
    return {};
  }
  long count = 0;
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1, most = 0;
  for (UINT y = 0; y < da.Height; ++y) {
    const BYTE* pa = static_cast<BYTE*>(da.Scan0) + y * da.Stride;
    const BYTE* pb = static_cast<BYTE*>(db.Scan0) + y * db.Stride;
    for (UINT x = 0; x < da.Width; ++x)
      if (std::memcmp(pa + x * 4, pb + x * 4, 4) != 0) {
        ++count;
        for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(pa[x * 4 + c] - pb[x * 4 + c]));
        x0 = std::min(x0, static_cast<int>(x)), y0 = std::min(y0, static_cast<int>(y));
        x1 = std::max(x1, static_cast<int>(x)), y1 = std::max(y1, static_cast<int>(y));
      }
  }
  a->UnlockBits(&da);
  b->UnlockBits(&db);
  return " (" + std::to_string(count) + " pixels differ, by up to " + std::to_string(most) + ", in " +
         std::to_string(x0) + "," + std::to_string(y0) + " to " + std::to_string(x1) + "," + std::to_string(y1) + ")";
}

// Every layer slot of the document, by name.
std::vector<std::pair<const MakeupLayer*, std::string>> Slots(const MakeupDocument& d) {
  std::vector<std::pair<const MakeupLayer*, std::string>> s;
  auto add = [&](const MakeupLayer* l, int n, const char* name) {
    for (int i = 0; i < n; ++i) s.emplace_back(l + i, std::string(name) + "[" + std::to_string(i) + "]");
  };
  add(d.lensLayer, 2, "lens");
  add(d.blushLayer, 2, "blush");
  add(&d.lipLayer, 1, "lip");
  add(&d.lipLayer2, 1, "lip2");
  add(&d.lipLinerLayer, 1, "lipLiner");
  add(d.browLayer, 2, "brow");
  add(d.powderLayer, 8, "powder");
  add(d.powderLayer2, 8, "powder2");
  add(&d.foundationLayer, 1, "foundation");
  add(d.eyeShadowLayer, 2, "eyeShadow");
  add(d.eyelinerLayer, 2, "eyeliner");
  add(d.eyelashLayer, 2, "eyelash");
  add(&d.lipShapeLayer, 1, "lipShape");
  add(d.eyeShadowMaskLayer, 2, "eyeShadowMask");
  return s;
}

// What is wrong with the document now, or empty.
std::vector<std::string> BrokenInvariants(CKalyraView& view, ProgramServices& services) {
  std::vector<std::string> broken;
  const MakeupDocument& doc = view.Document();
  const HistoryModel& history = services.rightBar.recordList.history;
  const auto slots = Slots(doc);
  auto slotName = [&](const MakeupLayer* l) -> std::string {
    for (const auto& [slot, name] : slots)
      if (slot == l) return name;
    return {};
  };
  // Every history row has its layer.
  for (const MakeupLayer* l : history.visibleRecords) {
    const std::string name = slotName(l);
    if (name.empty()) broken.push_back("a history row whose layer is no slot of the document");
    else if (!l->image) broken.push_back("the history row of " + name + " has no layer image");
  }
  if (history.rows.size() != history.visibleRecords.size()) broken.push_back("history rows and records differ in number");
  // The working photo equals each painted set's base photo.
  const std::pair<const PaintedLayerSet*, const char*> sets[] = {
      {&doc.hairPaint, "hair"}, {&doc.eyeShadowPaint, "eye shadow"}, {&doc.blushPaint, "blush"}, {&doc.lipsPaint, "lips"}};
  for (const auto& [set, name] : sets)
    if (set->basePhoto && doc.workPhoto && !SameBitmap(set->basePhoto.get(), doc.workPhoto.get()))
      broken.push_back(std::string("the working photo differs from the ") + name + " set's base photo");
  // The view shows the composition of what the document holds.
  if (doc.workPhoto) {
    ComposePanels panels = view.GatherComposePanels();
    panels.photo = doc.workPhoto.get();
    const SIZE size{static_cast<int>(doc.workPhoto->GetWidth()), static_cast<int>(doc.workPhoto->GetHeight())};
    const FaceClip clip{doc.faceRegion.get(), view.faceMask.get(), view.useFaceMask == 1};
    std::string difference;
    // The check's own overlays, written over from one check to the next as the view does its own:
    // new photo-sized bitmaps each time cost more than the composition.
    static std::unique_ptr<Gdiplus::Bitmap> overlay, full;
    auto composedWith = [&](const ComposePanels& with, const FaceClip& by = FaceClip{}) {
      const ComposedOverlay made = ComposeOverlay(doc, size, view.CurrentEyes(), with, by.region ? by : clip,
                                                  ComposedOverlay{overlay.get(), full.get(), false, {}});
      if (made.overlay != overlay.get()) overlay.reset(made.overlay);
      if (made.overlayFull != full.get()) full.reset(made.overlayFull);
      const bool same = SameBitmap(overlay.get(), view.makeupOverlay.get());
      if (!same && difference.empty()) {
        difference = Difference(view.makeupOverlay.get(), overlay.get());
        if (const char* dump = std::getenv("PROGRAM_STORM_DUMP"); dump && overlay && view.makeupOverlay) {
          // Both overlays as pictures, for reading a replay.
          Gdiplus::CLSID png{};
          Gdiplus::FindEncoderByMime(L"image/png", &png);
          view.makeupOverlay->Save(platform::ProgramPath(std::string(dump) + "-view.png").c_str(), &png);
          overlay->Save(platform::ProgramPath(std::string(dump) + "-composed.png").c_str(), &png);
          view.makeupOverlayFull->Save(platform::ProgramPath(std::string(dump) + "-viewfull.png").c_str(), &png);
          full->Save(platform::ProgramPath(std::string(dump) + "-composedfull.png").c_str(), &png);
        }
      }
      return same;
    };
    static ComposePanels lastGood;
    static unsigned lastRevision = 0;
    // Refining the face's edge composes once through the soft face mask and leaves the view's
    // overlay so until the next composition.
    const bool shown = composedWith(panels) ||
                       (!clip.useMask && view.faceMask && clip.region &&
                        composedWith(panels, FaceClip{clip.region, view.faceMask.get(), true}));
    if (!shown) {
      // Which panel setting the view's overlay still follows, when one does.
      std::string stale;
      const std::pair<const char*, int ComposePanels::*> fields[] = {
          {"eyeShadowTab", &ComposePanels::eyeShadowTab}, {"eyelinerWidth", &ComposePanels::eyelinerWidth},
          {"browTab", &ComposePanels::browTab}, {"browLift", &ComposePanels::browLift},
          {"lipsSecondOutline", &ComposePanels::lipsSecondOutline}, {"lipsHighlight", &ComposePanels::lipsHighlight},
          {"lipsTab", &ComposePanels::lipsTab}, {"blushTab", &ComposePanels::blushTab},
          {"hairTab", &ComposePanels::hairTab}, {"opacity", &ComposePanels::opacity}};
      for (const auto& [name, field] : fields) {
        if (panels.*field == lastGood.*field) continue;
        ComposePanels with = panels;
        with.*field = lastGood.*field;
        if (composedWith(with))
          stale += std::string(" (it follows ") + name + " " + std::to_string(lastGood.*field) + ", now " +
                   std::to_string(panels.*field) + ")";
      }
      // The slots over the difference.
      std::string over;
      for (const auto& [slot, name] : slots)
        if (slot->image && slot->visible) over += " " + name + "@" + std::to_string(slot->rect.left) + "," +
                                                  std::to_string(slot->rect.top) + "," + std::to_string(slot->rect.right) + "," +
                                                  std::to_string(slot->rect.bottom);
      if (std::getenv("PROGRAM_STORM_TRACE")) {
        stale += "; revision " + std::to_string(lastRevision) + " -> " + std::to_string(doc.makeupRevision);
        // Whether the view composing now gives the composition: then the document changed after
        // the view last composed.
        difference.clear();
        view.ComposeMakeupLayers();
        stale += composedWith(panels) ? "; the view composing again shows it" : "; the view composing again differs" + difference;
      }
      lastRevision = doc.makeupRevision;
      broken.push_back("the view's overlay is not the composition of the document's layers" + difference + stale +
                       (std::getenv("PROGRAM_STORM_TRACE") ? "; slots" + over : ""));
    } else {
      lastGood = panels;
    }
    lastRevision = doc.makeupRevision;
  }
  return broken;
}

// ---- The events -------------------------------------------------------------------------------

struct Target {
  HWND window;
  CRect screen;
  int weight;
};

CRect ScreenOf(HWND h) {
  CRect r;
  ::GetWindowRect(h, &r);
  return r;
}

CRect ClientToScreenRect(HWND h, const CRect& client) {
  POINT a{client.left, client.top}, b{client.right, client.bottom};
  ::ClientToScreen(h, &a);
  ::ClientToScreen(h, &b);
  return CRect(a.x, a.y, b.x, b.y);
}

bool IsMenu(HWND h) {
  wchar_t name[32] = {};
  ::GetClassName(h, name, 32);
  return std::wstring(name) == L"#32768";
}

// The painted controls of the program's own windows, in screen coordinates.
void PaintedControls(HWND h, int weight, std::vector<Target>& out) {
  CWnd* w = CWnd::FromHandle(h);
  auto add = [&](const CRect& client) {
    if (!client.IsRectEmpty()) out.push_back({h, ClientToScreenRect(h, client), weight});
  };
  if (auto* f = dynamic_cast<CMainFrame*>(w)) {
    const CRect window = ScreenOf(h);
    auto addWindow = [&](const CRect& r) {
      if (!r.IsRectEmpty()) out.push_back({h, CRect(r.left + window.left, r.top + window.top, r.right + window.left, r.bottom + window.top), weight});
    };
    for (auto& b : f->toolbarButtons) addWindow(b.rect);
    for (SkinButton* b : {&f->sysCloseButton, &f->sysRestoreButton, &f->sysMinimizeButton, &f->sysMaximizeButton})
      addWindow(b->rect);
  } else if (auto* l = dynamic_cast<CBarLeft*>(w)) {
    for (auto& b : l->window.tabButtons) add(b.rect);
    for (auto& b : l->window.actionButtons) add(b.rect);
    for (auto& b : l->window.contourButtons) add(b.rect);
    for (auto& b : l->window.lensSideButtons) add(b.rect);
    for (auto& b : l->window.lensArrowButtons) add(b.rect);
    for (auto& b : l->window.foundationSubTabs) add(b.rect);
    for (auto& b : l->window.lipSubTabs) add(b.rect);
  } else if (auto* fm = dynamic_cast<CChildDlgFullMakeup*>(w)) {
    for (auto& r : fm->layout.slots) add(r);
    for (auto& b : fm->tabButtons) add(b.rect);
  } else if (auto* p = dynamic_cast<CFeaturePanel*>(w)) {
    for (auto& r : p->grid.thumbnailRects) add(r);
    for (auto& b : p->tabButtons) add(b.rect);
    add(p->symmetricButton.rect);
  } else if (auto* b = dynamic_cast<CBarBottom*>(w)) {
    for (auto& x : b->buttons) add(x.rect);
  } else if (auto* t = dynamic_cast<CBarTop*>(w)) {
    for (auto& x : t->buttons) add(x.rect);
  } else if (auto* r = dynamic_cast<CBarRight*>(w)) {
    for (auto& x : r->tabs) add(x.rect);
  } else if (auto* rec = dynamic_cast<CChildDlgRecord*>(w)) {
    const auto [first, last] = rec->history.HitRange();
    for (int i = first; i < last && i < static_cast<int>(rec->history.rows.size()); ++i) {
      const RecordRow& row = rec->history.rows[static_cast<size_t>(i)];
      add(row.nameRect);
      add(row.iconRect);
      if (row.expanded) add(row.deleteRect);
    }
  } else if (auto* c = dynamic_cast<CBarColor*>(w)) {
    for (auto& s : c->swatchRects) add(CRect(s.X, s.Y, s.X + s.Width, s.Y + s.Height));
    add(c->closeRect);
    add(c->moreColorsRect);
  } else if (auto* wiz = dynamic_cast<CPopOutCZOpenFileNew*>(w)) {
    for (SkinButton* x : {&wiz->rotateButton, &wiz->previousButton, &wiz->nextButton, &wiz->finishButton,
                          &wiz->resetButton, &wiz->undoButton})
      add(x->rect);
    add(wiz->openPictureRect);
    add(wiz->cameraPictureRect);
    for (auto& r : wiz->effectTileRects) add(r);
    for (auto& r : wiz->smoothTileRects) add(r);
  } else if (auto* fx = dynamic_cast<CPopOutJiaoSe*>(w)) {
    for (auto& r : fx->layout.tabRects) add(r);
    for (auto& r : fx->layout.cellRects) add(r);
    for (auto& r : fx->layout.toolRects) add(r);
  } else if (auto* m = dynamic_cast<CPopOutManageMakeUp*>(w)) {
    for (auto& r : m->layout.slots) add(r);
  }
}

void CollectChildren(HWND parent, int weight, std::vector<Target>& out) {
  for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(c)) continue;
    const CRect r = ScreenOf(c);
    if (!r.IsRectEmpty()) out.push_back({c, r, ::IsWindowEnabled(c) ? weight : weight / 4 + 1});
    PaintedControls(c, weight * 2, out);
    CollectChildren(c, weight, out);
  }
}

struct Event {
  std::string what;
};

class Storm {
 public:
  Storm(Program& p, std::uint64_t seed) : p_(p), seed_(seed) {}

  // The events [first, first + count), or those listed; false when the program quit on the way
  // (*quitAt is the event that ended it).
  bool Run(const std::vector<std::uint64_t>& events, std::uint64_t* quitAt) {
    events_ = events;
    next_ = 0;
    p_.desk.whenIdle = [this] { return Step(); };
    while (next_ < events_.size() && Alive()) Step();
    p_.desk.whenIdle = nullptr;
    // Dialogs still up end now: their loops find no step.
    p_.desk.SetWorkerGrace(50);
    if (!Alive()) {
      *quitAt = lastEvent_;
      return false;
    }
    return true;
  }
  bool Alive() { return frameHandle_ && ::IsWindow(frameHandle_); }
  void Start(HWND frame) { frameHandle_ = frame; }

  int slowestMs = 0;
  int hangs = 0, broken = 0;
  // Where the time went: the events themselves (outermost only), the checks between them, the
  // saves with their second start.
  long actMs = 0, checkMs = 0, saveMs = 0;
  long heapAtHalf = 0;

 private:
  // One event, from wherever the program waits; false when none is left.
  bool Step() {
    if (next_ >= events_.size() || !Alive()) {
      // Dialogs still up end now: their loops find no step and no post.
      p_.desk.SetWorkerGrace(50);
      return false;
    }
    const std::uint64_t index = events_[next_++];
    lastEvent_ = index;
    Report("start %llu\n", static_cast<unsigned long long>(index));
    const std::uint64_t draw = Draw(seed_, index);
    Dice dice(draw);
    // The loop that asked for this event had the time since it last got control back.
    if (!running_.empty()) Split();
    running_.emplace_back();
    Resume();
    ++depth_;
    Dice* outer = p_.dialogs.dice;
    p_.dialogs.dice = &dice;
    const auto acting = Clock::now();
    const std::string what = Act(dice);
    if (depth_ == 1) actMs += MsSince(acting);
    p_.dialogs.dice = outer;
    --depth_;
    Split();
    const long own = running_.back().longest;
    running_.pop_back();
    // Control goes back to the loop that asked: its next stretch starts now.
    if (!running_.empty()) Resume();
    slowestMs = std::max<int>(slowestMs, static_cast<int>(own));
    const long rss = RssKb();
    Report("event %llu %ld ms rss %ld kB heap %ld kB depth %d: %s\n", static_cast<unsigned long long>(index), own, rss,
           HeapKb(), depth_, what.c_str());
    if (std::getenv("PROGRAM_STORM_TRACE") && Alive()) {
      // The records and slots after the event, for reading a replay.
      std::string rows;
      for (const MakeupLayer* l : p_.services.rightBar.recordList.history.visibleRecords)
        rows += " " + platform::WideToUtf8(std::wstring(l->name)) + (l->image ? "" : "(empty)");
      if (CMainFrame* frame = p_.Frame(); frame && frame->view) {
        const MakeupDocument& d = frame->view->Document();
        rows += "; committed layers: hair " + std::to_string(d.hairPaint.committedLayers.size()) + ", eye shadow " +
                std::to_string(d.eyeShadowPaint.committedLayers.size()) + ", blush " +
                std::to_string(d.blushPaint.committedLayers.size()) + ", lips " +
                std::to_string(d.lipsPaint.committedLayers.size());
      }
      Report("  records:%s\n", rows.c_str());
      // Which slots' pictures and strengths changed in this event, and whether the view composed.
      if (CMainFrame* frame = p_.Frame(); frame && frame->view) {
        const MakeupDocument& d = frame->view->Document();
        std::map<std::string, std::uint64_t> now;
        auto hash = [](const Gdiplus::Bitmap* b) {
          std::uint64_t h = 1469598103934665603ull;
          if (!b) return h;
          const BYTE* px = b->PixelBytes();
          for (size_t i = 0, n = static_cast<size_t>(b->GetWidth()) * b->GetHeight() * 4; i < n; ++i) h = (h ^ px[i]) * 1099511628211ull;
          return h;
        };
        for (const auto& [slot, name] : Slots(d))
          now[name] = hash(slot->image.get()) ^ (static_cast<std::uint64_t>(slot->visible) << 60) ^
                      (static_cast<std::uint64_t>(slot->rect.left) << 40) ^ (static_cast<std::uint64_t>(slot->rect.top) << 20);
        now["workPhoto"] = hash(d.workPhoto.get());
        now["foundationOrigin"] = static_cast<std::uint64_t>(d.foundationOrigin.x) * 100000 + d.foundationOrigin.y;
        std::string changed;
        for (const auto& [name, h] : now)
          if (traceHashes_.count(name) && traceHashes_[name] != h) changed += " " + name;
        traceHashes_ = now;
        Report("  changed:%s; revision %u\n", changed.c_str(), d.makeupRevision);
      }
    }
    if (own > kHangMs) {
      ++hangs;
      Report("HANG event %llu took %ld ms: %s\n", static_cast<unsigned long long>(index), own, what.c_str());
    }
    if (next_ == events_.size() / 2) heapAtHalf = HeapKb();
    // The document between events, when no dialog is up and no button is held.
    if (depth_ == 0 && Alive() && !buttonDown_) {
      if (CMainFrame* frame = p_.Frame(); frame && frame->view) {
        const auto checking = Clock::now();
        for (const std::string& b : BrokenInvariants(*frame->view, p_.services)) {
          ++broken;
          Report("BROKEN event %llu: %s\n", static_cast<unsigned long long>(index), b.c_str());
        }
        checkMs += MsSince(checking);
        if (SaveCheckAfter(draw)) {
          const auto saving = Clock::now();
          SaveAndReopen(index);
          saveMs += MsSince(saving);
        }
      }
    }
    return true;
  }

  // The windows the user may act on, the active one first among equals.
  std::vector<Target> Targets() {
    std::vector<Target> out;
    HWND active = ::GetActiveWindow();
    for (HWND h = ::GetTopWindow(nullptr); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      if (!::IsWindowVisible(h)) continue;
      int weight = ::IsWindowEnabled(h) ? 4 : 1;
      if (h == active) weight *= 4;
      if (IsMenu(h)) {
        for (int i = 0; i < 32; ++i) {
          const RECT r = platform::win::PopupMenuItemRect(i);
          if (r.right <= r.left) break;
          out.push_back({h, CRect(r), 40});
        }
        continue;
      }
      out.push_back({h, ScreenOf(h), weight});
      PaintedControls(h, weight * 3, out);
      CollectChildren(h, weight * 2, out);
    }
    return out;
  }

  // The window under a screen point, by its class, for the event's line.
  static std::string Under(POINT at) {
    HWND h = ::WindowFromPoint(at);
    CWnd* w = h ? CWnd::FromHandle(h) : nullptr;
    if (!w) return "nothing";
    std::string name = typeid(*w).name();
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) name.erase(0, 1);
    if (auto* l = dynamic_cast<CBarLeft*>(w)) {
      // Which of the left bar's painted buttons.
      POINT c = at;
      ::ScreenToClient(h, &c);
      auto find = [&](const char* row, const auto& buttons) {
        int i = 0;
        for (const auto& b : buttons) {
          if (CRect(b.rect).PtInRect(c)) name += std::string(" ") + row + " " + std::to_string(i);
          ++i;
        }
      };
      find("tab", l->window.tabButtons);
      find("action", l->window.actionButtons);
      find("contour", l->window.contourButtons);
      find("lens side", l->window.lensSideButtons);
      find("lens arrow", l->window.lensArrowButtons);
      find("foundation tab", l->window.foundationSubTabs);
      find("lip tab", l->window.lipSubTabs);
    }
    return name;
  }

  POINT PointIn(Dice& d, const CRect& r, bool centre) {
    if (centre || r.Width() <= 2 || r.Height() <= 2) return r.CenterPoint();
    return POINT{r.left + 1 + d.Below(r.Width() - 2), r.top + 1 + d.Below(r.Height() - 2)};
  }

  const Target* Choose(Dice& d, const std::vector<Target>& targets) {
    long sum = 0;
    for (const Target& t : targets) sum += t.weight;
    if (sum <= 0) return nullptr;
    long roll = static_cast<long>(d.rng() % static_cast<std::uint64_t>(sum));
    for (const Target& t : targets)
      if ((roll -= t.weight) < 0) return &t;
    return &targets.back();
  }

  // The photo on screen, for strokes and drags over it.
  std::optional<CRect> PhotoOnScreen() {
    CMainFrame* frame = p_.Frame();
    if (!frame || !frame->view || !::IsWindowVisible(frame->view->m_hWnd)) return std::nullopt;
    CRect r = frame->view->displayRect;
    CRect client;
    frame->view->GetClientRect(&client);
    r.IntersectRect(r, client);
    if (r.IsRectEmpty()) return std::nullopt;
    return ClientToScreenRect(frame->view->m_hWnd, r);
  }

  // Fake time passes in ticks of 50 ms; each tick's timers must be handled within the limit too.
  void Pass(int ms) {
    for (int t = 0; t < ms && Alive(); t += 50) {
      Split();
      p_.desk.Advance(50);
      p_.desk.Pump();
    }
  }
  // Ends the running event's current stretch of work (the program had control since `since`)
  // and starts the next.
  // The time waited for a processor (other programs' load) does not count.
  void Split() {
    Running& r = running_.back();
    const auto now = Clock::now();
    const long waited = RunQueueWaitMs();
    const long took = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - r.since).count());
    r.longest = std::max(r.longest, took - (waited - r.waitedBefore));
    r.since = now;
    r.waitedBefore = waited;
  }
  // The running event's next stretch begins now.
  void Resume() {
    running_.back().since = Clock::now();
    running_.back().waitedBefore = RunQueueWaitMs();
  }
  void Time(Dice& d) { Pass(d.Chance(10) ? d.Between(1000, 4000) : d.Between(1, 12) * 30); }

  std::string Act(Dice& d) {
    StormDesk& k = p_.desk;
    const std::vector<Target> targets = Targets();
    const int kind = d.Below(100);
    char text[160];
    if (kind < 48 || buttonDown_) {
      // A click (single, double or right) on a control or anywhere in a window.
      const Target* t = Choose(d, targets);
      if (!t) return "nothing shown";
      const POINT at = PointIn(d, t->screen, d.Chance(40));
      const int style = d.Below(20);
      const std::string under = Under(at);
      k.MoveTo(at.x, at.y);
      k.Advance(15);
      if (buttonDown_) {
        k.Release(at.x, at.y);
        buttonDown_ = false;
      } else if (style == 0) {
        k.Press(at.x, at.y, platform::win::input::Button::Right);
        k.Release(at.x, at.y, platform::win::input::Button::Right);
      } else {
        k.Click(at.x, at.y);
        if (style <= 2) {
          k.Advance(80);
          k.Click(at.x, at.y);
        }
      }
      std::snprintf(text, sizeof text, "%s at %d,%d on %s", style == 0 ? "right click" : style <= 2 ? "double click" : "click",
                    static_cast<int>(at.x), static_cast<int>(at.y), under.c_str());
      Time(d);
      return text;
    }
    if (kind < 66) {
      // A drag: over the photo (a stroke, a handle, a pan), from a slider's knob, or anywhere.
      const auto photo = PhotoOnScreen();
      POINT from{}, to{};
      const int where = d.Below(10);
      bool found = false;
      if (where < 5 && photo) {
        from = PointIn(d, *photo, false);
        to = PointIn(d, *photo, false);
        found = true;
      } else if (where < 8) {
        std::vector<COwnDrawSliderCtrl*> sliders;
        for (const Target& t : targets)
          if (auto* s = dynamic_cast<COwnDrawSliderCtrl*>(CWnd::FromHandle(t.window)); s && ::IsWindowVisible(t.window))
            sliders.push_back(s);
        if (!sliders.empty()) {
          COwnDrawSliderCtrl* s = sliders[static_cast<size_t>(d.Below(static_cast<int>(sliders.size())))];
          from = ClientToScreenRect(s->m_hWnd, s->model.thumbRect).CenterPoint();
          const CRect track = ScreenOf(s->m_hWnd);
          to = PointIn(d, track, false);
          to.x += d.Between(-30, 30);
          found = true;
        }
      }
      if (!found) {
        const Target* t = Choose(d, targets);
        if (!t) return "nothing shown";
        from = PointIn(d, t->screen, false);
        to = POINT{from.x + d.Between(-200, 200), from.y + d.Between(-200, 200)};
      }
      const std::string under = Under(from);
      const int steps = d.Between(2, 12);
      const bool keepDown = d.Chance(3);
      k.MoveTo(from.x, from.y);
      k.Press(from.x, from.y);
      for (int i = 1; i <= steps; ++i) {
        Split();  // each move of the drag is an input of its own
        k.MoveTo(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        k.Advance(15);
      }
      if (keepDown) buttonDown_ = true;
      else k.Release(to.x, to.y);
      std::snprintf(text, sizeof text, "drag %d,%d to %d,%d on %s%s", static_cast<int>(from.x), static_cast<int>(from.y),
                    static_cast<int>(to.x), static_cast<int>(to.y), under.c_str(),
                    keepDown ? ", button kept down" : "");
      Time(d);
      return text;
    }
    if (kind < 72) {
      const Target* t = Choose(d, targets);
      if (!t) return "nothing shown";
      const POINT at = PointIn(d, t->screen, false);
      const int notches = d.Between(-3, 3);
      k.MoveTo(at.x, at.y);
      k.Wheel(notches * 120);
      std::snprintf(text, sizeof text, "wheel %d at %d,%d", notches, static_cast<int>(at.x), static_cast<int>(at.y));
      Time(d);
      return text;
    }
    if (kind < 90) {
      const int key = d.Below(100);
      std::string name;
      if (key < 30) k.Key(VK_ESCAPE, 27), name = "Escape";
      else if (key < 50) k.Key(VK_RETURN, 13), name = "Enter";
      else if (key < 65) k.Key(VK_TAB, 9), name = "Tab";
      else if (key < 68) {
        platform::win::input::Key(VK_MENU, true);
        platform::win::input::Key(VK_F4, true);
        platform::win::input::Key(VK_F4, false);
        platform::win::input::Key(VK_MENU, false);
        k.Pump();
        name = "Alt+F4";
      } else if (key < 80) {
        const wchar_t c = static_cast<wchar_t>(L'a' + d.Below(26));
        k.Key(std::towupper(c), c);
        name = "letter";
      } else if (key < 85) k.Type(L"晚妆 7"), name = "typed text";
      else if (key < 90) k.Key(VK_SPACE, L' '), name = "Space";
      else if (key < 95) k.Key(VK_DELETE), name = "Delete";
      else {
        const int arrows[4] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
        k.Key(arrows[d.Below(4)]);
        name = "arrow";
      }
      Time(d);
      return "key " + name;
    }
    // Time passes: timers, animations and workers run.
    const int ms = d.Between(200, 3000);
    Pass(ms);
    return "wait " + std::to_string(ms) + " ms";
  }

  // Saves the project through the save dialog and opens it in a second start of the program.
  void SaveAndReopen(std::uint64_t index) {
    CMainFrame* frame = p_.Frame();
    CKalyraView* view = frame ? frame->view : nullptr;
    if (!view || !view->workPhoto) return;
    const fs::path folder = p_.folder.path / "Storm Saved" / std::to_string(index);
    fs::create_directories(folder);
    bool saved = false;
    // The save dialog comes as the next modal loop; anything else that comes is left as it is.
    p_.desk.Script([&] {
      auto* dialog = dynamic_cast<CPopOutTipSave*>(CWnd::FromHandle(GetActiveWindow()));
      if (!dialog) return;
      dialog->folderEdit.SetWindowText(CString(platform::ProgramPath(folder.string()).c_str()));
      dialog->formatList.SetCurSel(1);
      HWND ok = GetDlgItem(dialog->m_hWnd, IDC_SAVE_OK);
      CRect r;
      ::GetClientRect(ok, &r);
      ::SendMessage(ok, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
      ::SendMessage(ok, WM_LBUTTONUP, 0, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
      saved = true;
      if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->PostMessage(WM_NULL, 0, 0);
    });
    const std::vector<std::string> layers = Layers(p_.services);
    const CRect window = ScreenOf(frame->m_hWnd);
    const POINT at = frame->toolbarButtons[2].rect.CenterPoint();
    p_.desk.MoveTo(window.left + at.x, window.top + at.y);
    p_.desk.Click(window.left + at.x, window.top + at.y);
    Settle(p_.desk, 600);
    // A step the save never waited for is no one's.
    if (p_.desk.PendingSteps()) {
      p_.desk.SetWorkerGrace(0);
      p_.desk.WaitForEvents(0);
      p_.desk.SetWorkerGrace(2000);
    }
    fs::path project;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
      if (e.path().extension() == ".olmk") project = e.path();
    if (!saved || project.empty()) {
      Report("save %llu: no project written (%s)\n", static_cast<unsigned long long>(index),
             saved ? "the dialog was answered" : "no save dialog came");
      if (saved) {
        ++broken;
        Report("BROKEN event %llu: the save dialog was answered but no project was written\n",
               static_cast<unsigned long long>(index));
      }
      return;
    }
    const fs::path expected = folder / "layers.txt";
    {
      std::ofstream out(expected);
      for (const std::string& l : layers) out << l << "\n";
    }
    // This very program, even when its file was rebuilt meanwhile (the shell runs it while we wait).
    const fs::path self = "/proc/" + std::to_string(getpid()) + "/exe";
    const std::string command = "'" + self.string() + "' --reopen '" + project.string() + "' '" + p_.folder.path.string() +
                                "' '" + expected.string() + "' > '" + (folder / "reopen.log").string() + "' 2>&1";
    const auto started = Clock::now();
    const int status = std::system(command.c_str());
    const long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count());
    Report("save %llu: %zu layers saved, reopened in %ld ms: %s\n", static_cast<unsigned long long>(index), layers.size(),
           ms, status == 0 ? "same layers" : "DIFFERENT");
    if (status != 0) {
      ++broken;
      std::ifstream log(folder / "reopen.log");
      std::string line;
      while (std::getline(log, line))
        if (line.rfind("reopen:", 0) == 0) Report("  %s\n", line.c_str());
      Report("BROKEN event %llu: the project saved after it reopens to other layers\n",
             static_cast<unsigned long long>(index));
    }
  }

  Program& p_;
  std::uint64_t seed_;
  std::vector<std::uint64_t> events_;
  size_t next_ = 0;
  std::uint64_t lastEvent_ = 0;
  // Per running event (nested ones while a dialog's loop asks for input): the longest stretch the
  // program kept control without taking input, and when the current stretch began. A dialog the
  // event opened is not one stretch: its loop takes input between its own events.
  struct Running {
    long longest = 0;
    Clock::time_point since;
    long waitedBefore = 0;  // RunQueueWaitMs() when the stretch began
  };
  std::vector<Running> running_;
  std::map<std::string, std::uint64_t> traceHashes_;
  int depth_ = 0;
  bool buttonDown_ = false;
  HWND frameHandle_ = nullptr;
};

// ---- The child: one start of the program over a run of events ------------------------------------

fs::path Runtime() { return PROGRAM_STORM_RUNTIME; }

int RunChild(std::uint64_t seed, const std::vector<std::uint64_t>& events) {
  Program p(Runtime(), {}, {});
  const fs::path pictures = p.folder.path / "Default Pic";
  for (const auto& e : fs::directory_iterator(pictures))
    if (e.path().extension() == ".jpg") p.dialogs.photos.push_back(platform::ProgramPath(e.path().string()));
  std::sort(p.dialogs.photos.begin(), p.dialogs.photos.end());
  const fs::path portrait = pictures / "model-1.jpg";
  const fs::path saves = p.folder.path / "Storm Saved";
  fs::create_directories(saves);
  p.dialogs.projects = saves;
  // A broken photo and a broken project.
  for (const char* name : {"broken.jpg", "broken.olmk"}) {
    std::ofstream(saves / name) << "\xFF\xD8\xFF\xE0 not what it says it is [ImagePath]\nimagepath=nowhere\n";
    p.dialogs.brokenFiles.push_back(platform::ProgramPath((saves / name).string()));
  }
  const fs::path camera = fs::exists(pictures / "model-2.jpg") ? pictures / "model-2.jpg" : portrait;
  setenv("KALYRA_CAMERA", ("still:" + camera.string()).c_str(), 1);
  ScriptWizard(p, portrait);
  if (!theApp.InitInstance() || !p.Frame()) {
    Report("START failed\n");
    return 3;
  }
  Settle(p.desk, 2000);
  Storm storm(p, seed);
  storm.Start(p.Frame()->m_hWnd);
  const long heapStart = HeapKb();
  std::uint64_t quitAt = 0;
  const bool ran = storm.Run(events, &quitAt);
#if KALYRA_STORM_ASAN
  // What holds the heap at the end, by where it was allocated (to the errors file).
  if (std::getenv("PROGRAM_STORM_HEAP_PROFILE")) __sanitizer_print_memory_profile(95, 40);
#endif
  Report("TIME events %ld ms, checks %ld ms, saves %ld ms\n", storm.actMs, storm.checkMs, storm.saveMs);
  Report("END events %zu slowest %d ms hangs %d broken %d heap start %ld half %ld end %ld peak %ld%s\n", events.size(),
         storm.slowestMs, storm.hangs, storm.broken, heapStart, storm.heapAtHalf, HeapKb(), PeakKb(),
         ran ? "" : (" quit " + std::to_string(quitAt)).c_str());
  // A program the user closed ends as the program does, its leaks told; one still running is left.
  if (ran) _exit(0);
  return 0;
}

// ---- The second start: the saved project through the wizard ---------------------------------------

int Reopen(const fs::path& project, const fs::path& folder, const fs::path& expectedFile) {
  const fs::path lock = fs::temp_directory_path() / ("kalyra_program_storm_lock_" + std::to_string(getpid()));
  fs::create_directories(lock);
  int result = 1;
  {
    Program p(Runtime(), folder, lock);
    ScriptWizard(p, project);
    if (!theApp.InitInstance() || !p.Frame()) {
      std::printf("reopen: the program did not start\n");
    } else {
      Settle(p.desk, 2000);
      if (p.services.rightBar.recordList.history.visibleRecords.empty()) {
        ScriptWizard(p, project);
        p.services.RunOpenPhotoWizard();
        Settle(p.desk, 2000);
      }
      std::vector<std::string> expected;
      std::ifstream in(expectedFile);
      for (std::string line; std::getline(in, line);) expected.push_back(line);
      const std::vector<std::string> now = Layers(p.services);
      result = now == expected ? 0 : 1;
      for (const std::string& l : expected) std::printf("reopen: saved   %s\n", l.c_str());
      for (const std::string& l : now) std::printf("reopen: reopened %s\n", l.c_str());
    }
  }
  std::error_code ec;
  fs::remove_all(lock, ec);
  std::fflush(stdout);
  _exit(result);
}

// ---- The parent: children over runs of events, the figures -----------------------------------------

struct Figures {
  std::uint64_t events = 0;
  int crashes = 0, hangs = 0, broken = 0, slowest = 0;
  long peakKb = 0, growthKb = 0;
  std::vector<std::string> faults;
};

// The program folders of the children (copies of the program with the projects saved in them):
// kept after a run only when it failed, or always with --keep.
bool keepFolders = false;
bool keepFailedFolders = true;  // a shrink's many failing tries keep none

// Runs events [from, to) of the seed (or the listed ones) in children until all have run.
void RunSeed(std::uint64_t seed, std::vector<std::uint64_t> events, int chunk, Figures& f, const fs::path& logs) {
  // This very program, even when its file was rebuilt meanwhile.
  const fs::path self = "/proc/self/exe";
  size_t at = 0;
  while (at < events.size()) {
    const size_t end = std::min(events.size(), at + static_cast<size_t>(chunk));
    const fs::path list = logs / ("events-" + std::to_string(seed) + "-" + std::to_string(events[at]) + ".txt");
    {
      std::ofstream out(list);
      out << "seed " << seed << "\n";
      for (size_t i = at; i < end; ++i) out << events[i] << "\n";
    }
    const fs::path errors = logs / ("stderr-" + std::to_string(seed) + "-" + std::to_string(events[at]) + ".txt");
    const size_t faultsBefore = f.faults.size();
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
      dup2(pipeFds[1], 1);
      const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, 2);
      close(pipeFds[0]);
      execl(self.c_str(), self.c_str(), "--run", list.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[1]);
    FILE* in = fdopen(pipeFds[0], "r");
    std::ofstream record(logs / ("out-" + std::to_string(seed) + "-" + std::to_string(events[at]) + ".txt"));
    std::string line, lastEvent = "(start)";
    std::uint64_t ran = 0, lastIndex = events[at];
    bool ended = false, hung = false;
    std::uint64_t quitAt = 0;
    bool quit = false;
    // No line for this long: the program hangs (a loop that never waits).
    const int silenceMs = 120000;
    char buffer[4096];
    for (;;) {
      pollfd pfd{pipeFds[0], POLLIN, 0};
      const int ready = poll(&pfd, 1, silenceMs);
      if (ready == 0) {
        hung = true;
        kill(child, SIGKILL);
        break;
      }
      if (!std::fgets(buffer, sizeof buffer, in)) break;
      line = buffer;
      record << line;
      if (!line.empty() && line.back() == '\n') line.pop_back();
      unsigned long long idx = 0;
      if (std::sscanf(line.c_str(), "start %llu", &idx) == 1) {
        ++ran;
        lastIndex = idx;
        lastEvent = "event " + std::to_string(idx);
      } else if (line.rfind("HANG", 0) == 0) {
        ++f.hangs;
        f.faults.push_back("seed " + std::to_string(seed) + ": " + line);
        std::printf("program-storm: seed %llu: %s\n", static_cast<unsigned long long>(seed), line.c_str());
      } else if (line.rfind("BROKEN", 0) == 0) {
        ++f.broken;
        f.faults.push_back("seed " + std::to_string(seed) + ": " + line);
        std::printf("program-storm: seed %llu: %s\n", static_cast<unsigned long long>(seed), line.c_str());
      } else if (line.rfind("  ", 0) == 0 || line.rfind("save", 0) == 0) {
        std::printf("program-storm: seed %llu: %s\n", static_cast<unsigned long long>(seed), line.c_str());
      } else if (line.rfind("END", 0) == 0) {
        ended = true;
        int slowest = 0, h = 0, b = 0;
        long start = 0, half = 0, endHeap = 0, peak = 0;
        unsigned long long q = 0;
        std::sscanf(line.c_str(), "END events %*u slowest %d ms hangs %d broken %d heap start %ld half %ld end %ld peak %ld quit %llu",
                    &slowest, &h, &b, &start, &half, &endHeap, &peak, &q);
        if (line.find(" quit ") != std::string::npos) quit = true, quitAt = q;
        f.slowest = std::max(f.slowest, slowest);
        f.peakKb = std::max(f.peakKb, peak);
        if (ran >= 200 && half > 0) f.growthKb = std::max(f.growthKb, endHeap - half);
      }
    }
    fclose(in);
    int status = 0;
    waitpid(child, &status, 0);
    f.events += ran;
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (hung) {
      ++f.hangs;
      const std::string what = "seed " + std::to_string(seed) + ": the program stopped answering in " + lastEvent;
      f.faults.push_back(what);
      std::printf("program-storm: %s (events in %s)\n", what.c_str(), list.c_str());
    } else if (ended && !clean && WIFEXITED(status) && WEXITSTATUS(status) == 23) {
      // The leak checker's status: memory the program still held when it ended.
      ++f.broken;
      const std::string what = "seed " + std::to_string(seed) + ": memory leaked when the program ended (" +
                               errors.string() + ")";
      f.faults.push_back(what);
      std::printf("program-storm: %s\n", what.c_str());
    } else if (!ended || !clean) {
      ++f.crashes;
      std::string cause = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                              : "exit status " + std::to_string(WEXITSTATUS(status));
      std::ifstream err(errors);
      std::string l, first;
      while (std::getline(err, l))
        if (first.empty() && (l.find("ERROR: ") != std::string::npos || l.find("runtime error") != std::string::npos ||
                              l.find("terminate") != std::string::npos))
          first = l;
      const std::string what = "seed " + std::to_string(seed) + ": crash (" + cause + ") " +
                               (ended ? "at the program's end" : "in " + lastEvent) + (first.empty() ? "" : ": " + first);
      f.faults.push_back(what);
      std::printf("program-storm: %s (events in %s, its errors in %s)\n", what.c_str(), list.c_str(), errors.c_str());
    }
    // The child's copy of the program folder (ProgramFolder names it by the child's process).
    const fs::path folder = fs::temp_directory_path() / ("kalyra_program_storm_" + std::to_string(child));
    if (keepFolders || (keepFailedFolders && f.faults.size() > faultsBefore)) {
      if (fs::exists(folder)) std::printf("program-storm: the program folder of that run is kept in %s\n", folder.c_str());
    } else {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
    std::printf("program-storm: seed %llu: events %llu to %llu ran (%llu)%s\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(events[at]), static_cast<unsigned long long>(lastIndex),
                static_cast<unsigned long long>(ran), quit ? ", the user quit the program" : "");
    // Next: after the event that ended the run (a quit, a crash, a hang), else the next chunk.
    size_t next = end;
    if (quit || !ended || hung) {
      const std::uint64_t stop = quit ? quitAt : lastIndex;
      next = at;
      while (next < end && events[next] != stop) ++next;
      next = std::min(end, next + 1);
      if (next <= at) next = end;
    }
    at = next;
  }
}

std::vector<std::uint64_t> ReadEvents(const fs::path& file, std::uint64_t* seed) {
  std::ifstream in(file);
  std::vector<std::uint64_t> events;
  std::string word;
  while (in >> word) {
    if (word == "seed") {
      in >> *seed;
      continue;
    }
    if (!word.empty() && word[0] == '#') {
      std::getline(in, word);
      continue;
    }
    events.push_back(std::stoull(word));
  }
  return events;
}

// The fewest events of FILE that still show a fault whose report holds SIGNATURE: the events
// after the first report are dropped, then pieces of the rest as long as the fault stays (each try
// a new start of the program). The result is written to FILE.min.
int Shrink(const fs::path& file, const std::string& signature, const fs::path& logs) {
  std::uint64_t seed = 1;
  std::vector<std::uint64_t> events = ReadEvents(file, &seed);
  int tries = 0;
  auto fails = [&](const std::vector<std::uint64_t>& list) {
    Figures f;
    RunSeed(seed, list, static_cast<int>(list.size()), f, logs);
    ++tries;
    for (const std::string& fault : f.faults)
      if (fault.find(signature) != std::string::npos) return true;
    return false;
  };
  if (!fails(events)) {
    std::printf("program-storm: %s does not show \"%s\"\n", file.c_str(), signature.c_str());
    return 1;
  }
  size_t n = 2;
  while (events.size() >= 2) {
    const size_t piece = (events.size() + n - 1) / n;
    bool reduced = false;
    for (size_t start = 0; start < events.size(); start += piece) {
      std::vector<std::uint64_t> rest(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(start));
      rest.insert(rest.end(), events.begin() + static_cast<std::ptrdiff_t>(std::min(events.size(), start + piece)),
                  events.end());
      if (!rest.empty() && fails(rest)) {
        events = rest;
        n = std::max<size_t>(n - 1, 2);
        reduced = true;
        std::printf("program-storm: shrunk to %zu events after %d tries\n", events.size(), tries);
        break;
      }
    }
    if (!reduced) {
      if (n >= events.size()) break;
      n = std::min(events.size(), n * 2);
    }
  }
  const fs::path out = file.string() + ".min";
  std::ofstream o(out);
  o << "seed " << seed << "\n";
  for (std::uint64_t e : events) o << e << "\n";
  std::printf("program-storm: %zu events still show it (%d tries): %s\n", events.size(), tries, out.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  constexpr const char* kUsage =
      "usage: program-storm [--events N] [--seed S] [--seeds A-B] [--jobs J] [--chunk C] [--replay FILE] [--keep]\n"
      "       program-storm --shrink FILE SIGNATURE [--keep]\n"
      "--keep: the logs and every run's copy of the program folder stay in the temporary folder (without\n"
      "it, only a failing run's stay)\n";
  if (WantsHelp(argc, argv)) {
    std::printf("%s", kUsage);
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "--run") {
    std::uint64_t seed = 1;
    const std::vector<std::uint64_t> events = ReadEvents(argv[2], &seed);
    return RunChild(seed, events);
  }
  if (argc == 5 && std::string(argv[1]) == "--reopen") return Reopen(argv[2], argv[3], argv[4]);
  std::uint64_t events = 1000, firstSeed = 1, lastSeed = 1;
  int jobs = 1, chunk = 500;
  std::string replay, shrink, signature;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--events" && v) events = std::stoull(v), ++i;
    else if (a == "--seed" && v) firstSeed = lastSeed = std::stoull(v), ++i;
    else if (a == "--seeds" && v) {
      const std::string s = v;
      const size_t dash = s.find('-');
      firstSeed = std::stoull(s.substr(0, dash));
      lastSeed = dash == std::string::npos ? firstSeed : std::stoull(s.substr(dash + 1));
      ++i;
    } else if (a == "--jobs" && v) jobs = std::max(1, std::atoi(v)), ++i;
    else if (a == "--chunk" && v) chunk = std::max(1, std::atoi(v)), ++i;
    else if (a == "--replay" && v) replay = v, ++i;
    else if (a == "--shrink" && v && i + 2 < argc) shrink = v, signature = argv[i + 2], i += 2;
    else if (a == "--keep") keepFolders = true;
    else {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
  }
  // Freed memory is held back less long, so that the resident size follows what is in use.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", ((asan && *asan ? std::string(asan) + ":" : std::string()) + "quarantine_size_mb=16").c_str(), 1);
  const fs::path logs = fs::temp_directory_path() / ("kalyra_program_storm_logs_" + std::to_string(getpid()));
  fs::create_directories(logs);
  if (!shrink.empty()) {
    keepFailedFolders = false;
    const int status = Shrink(shrink, signature, logs);
    std::error_code ec;
    if (!keepFolders) fs::remove_all(logs, ec);
    return status;
  }
  Figures total;
  if (!replay.empty()) {
    std::uint64_t seed = 1;
    const std::vector<std::uint64_t> list = ReadEvents(replay, &seed);
    // A replay runs in one start of the program, as its sequence did.
    RunSeed(seed, list, static_cast<int>(list.size()), total, logs);
  } else {
    // Seeds side by side, each in a process of its own; its figures come back in a file.
    std::vector<std::uint64_t> seeds;
    for (std::uint64_t s = firstSeed; s <= lastSeed; ++s) seeds.push_back(s);
    std::map<pid_t, std::uint64_t> running;
    auto collect = [&](pid_t pid) {
      const std::uint64_t s = running[pid];
      running.erase(pid);
      std::ifstream in(logs / ("figures-" + std::to_string(s) + ".txt"));
      Figures f;
      in >> f.events >> f.crashes >> f.hangs >> f.broken >> f.slowest >> f.peakKb >> f.growthKb;
      if (!in) f.crashes += 1;
      total.events += f.events;
      total.crashes += f.crashes;
      total.hangs += f.hangs;
      total.broken += f.broken;
      total.slowest = std::max(total.slowest, f.slowest);
      total.peakKb = std::max(total.peakKb, f.peakKb);
      total.growthKb = std::max(total.growthKb, f.growthKb);
      std::printf("program-storm: seed %llu: events %llu, crashes %d, hangs %d, broken invariants %d, slowest event %d ms, "
                  "peak memory %ld MB, growth %ld MB\n",
                  static_cast<unsigned long long>(s), static_cast<unsigned long long>(f.events), f.crashes, f.hangs,
                  f.broken, f.slowest, f.peakKb / 1024, f.growthKb / 1024);
    };
    for (std::uint64_t s : seeds) {
      while (static_cast<int>(running.size()) >= jobs) {
        int status = 0;
        const pid_t done = wait(&status);
        if (done > 0 && running.count(done)) collect(done);
      }
      const pid_t pid = fork();
      if (pid == 0) {
        Figures f;
        std::vector<std::uint64_t> list(events);
        for (std::uint64_t i = 0; i < events; ++i) list[i] = i;
        RunSeed(s, list, chunk, f, logs);
        std::ofstream(logs / ("figures-" + std::to_string(s) + ".txt"))
            << f.events << " " << f.crashes << " " << f.hangs << " " << f.broken << " " << f.slowest << " " << f.peakKb
            << " " << f.growthKb << "\n";
        std::fflush(stdout);
        _exit(0);
      }
      running[pid] = s;
    }
    while (!running.empty()) {
      int status = 0;
      const pid_t done = wait(&status);
      if (done > 0 && running.count(done)) collect(done);
    }
  }
  const bool clean = total.crashes == 0 && total.hangs == 0 && total.broken == 0;
  if (clean && !keepFolders) {
    std::error_code ec;
    fs::remove_all(logs, ec);
  } else {
    std::printf("program-storm: logs in %s\n", logs.c_str());
  }
  std::printf("storm: events %llu, crashes %d, hangs %d, broken invariants %d, slowest event %d ms, peak memory %ld MB, "
              "growth %ld MB\n",
              static_cast<unsigned long long>(total.events), total.crashes, total.hangs, total.broken, total.slowest,
              total.peakKb / 1024, std::max(0L, total.growthKb) / 1024);
  return clean ? 0 : 1;
}
