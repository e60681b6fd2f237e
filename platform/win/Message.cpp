// Messages: synchronous SendMessage, the posted queue, the loop, timers and the clocks.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <atomic>
#include <future>
#include <utility>
#include <vector>
#include "platform/win/WinGdi.h"
#include "platform/win/detail/State.h"

namespace platform::win {
namespace {
// Holds the single Desktop and drives its message queue. Posts from any thread go through Enqueue;
// GetMessage and PeekMessage take the next message through Fetch, which makes quit, paint and
// timer messages on demand when the queue is empty, and DispatchMessage hands it to the window
// procedure. When nothing is ready, Wait blocks on the backend or, without one, on g_queueCv. Only
// the queue is guarded by a mutex; windows and timers belong to the user-interface thread, so
// sends and timer calls from other threads are posted to it.
RealClock g_realClock;
std::condition_variable g_queueCv;

// Answers painting without drawing. Validating matters: the root would otherwise stay
// paint-pending and Fetch would keep returning it.
LRESULT CALLBACK_DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND || msg == WM_NCPAINT) return 1;
  if (msg == WM_PAINT) {
    ValidateRect(hwnd, nullptr);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void MakeRoot(Desktop& d) {
  d.root = std::make_unique<Wnd>();
  Wnd* r = d.root.get();
  r->handle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x10010));
  r->className = L"#32769";
  r->proc = &CALLBACK_DesktopProc;
  r->style = WS_VISIBLE | WS_CLIPCHILDREN;
  const SIZE s = d.backend ? d.backend->ScreenSize() : SIZE{1280, 800};
  r->rect = RECT{0, 0, s.cx, s.cy};
  r->client = r->rect;
  // The desktop lives in the handle table through a non-owning pointer.
  d.windows[r->handle] = std::shared_ptr<Wnd>(r, [](Wnd*) {});
}

Desktop* g_desktop = nullptr;

// The thread that gets here first becomes the user-interface thread, so the first use of the
// desktop has to come from the thread that runs the loop.
Desktop& Create() {
  if (!g_desktop) {
    g_desktop = new Desktop();
    g_desktop->uiThread = std::this_thread::get_id();
    g_desktop->clock = &g_realClock;
    MakeRoot(*g_desktop);
  }
  return *g_desktop;
}

bool PopQueued(QueuedMessage* out) {
  Desktop& d = Desk();
  std::lock_guard<std::mutex> lock(d.queueMutex);
  if (d.queue.empty()) return false;
  *out = std::move(d.queue.front());
  d.queue.pop_front();
  return true;
}

void Enqueue(QueuedMessage qm) {
  Desktop& d = Desk();
  {
    std::lock_guard<std::mutex> lock(d.queueMutex);
    d.queue.push_back(std::move(qm));
  }
  // Wakes both kinds of waiter: the condition variable serves Wait without a backend, Wake serves
  // one blocked in WaitForEvents.
  g_queueCv.notify_all();
  if (d.backend) d.backend->Wake();
}

// Earliest due timer (or -1).
int EarliestTimer() {
  Desktop& d = Desk();
  int best = -1;
  for (int i = 0; i < static_cast<int>(d.timers.size()); ++i) {
    const Timer& t = d.timers[i];
    // Equal due times go by the lower seq. A timer gets a new seq when it fires, so timers due
    // together take turns: with A at seq 1 and B at seq 2, A fires first and then ranks behind B.
    if (best < 0 || t.due < d.timers[best].due || (t.due == d.timers[best].due && t.seq < d.timers[best].seq)) best = i;
  }
  return best;
}

// The earliest moment at which time alone produces a message, or UINT64_MAX when there is none.
std::uint64_t NextDeadline() {
  Desktop& d = Desk();
  std::uint64_t next = UINT64_MAX;
  if (int i = EarliestTimer(); i >= 0) next = d.timers[i].due;
  if (d.trackHwnd && (d.trackFlags & TME_HOVER)) next = std::min(next, d.hoverDue);
  return next;
}

void FireHover() {
  Desktop& d = Desk();
  POINT p = d.cursor;
  ScreenToClient(d.trackHwnd, &p);
  // Posted, not sent, so Fetch finds it in the queue on its next round. It has to come before the
  // lines below, which may clear trackHwnd.
  PostMessage(d.trackHwnd, WM_MOUSEHOVER, KeyStateFlags(), MAKELPARAM(p.x, p.y));
  // Hover is reported once per request; leave tracking, if asked for, stays on.
  d.trackFlags &= ~TME_HOVER;
  if (!d.trackFlags) d.trackHwnd = nullptr;
}

// Tells a quit from PostQuitMessage apart from the one GetMessage makes up when nothing can
// arrive. Nested loops repost only the first kind.
bool g_lastQuitReal = false;

// The next message in the platform's order: posted messages (posted calls run here), quit,
// paints, timers. False when nothing is ready.
bool Fetch(MSG* out, bool remove) {
  Desktop& d = Desk();
  bool polled = false;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(d.queueMutex);
      if (!d.queue.empty()) {
        // A plain message can be peeked and left in place, but a posted call runs even when the
        // caller asked not to remove.
        if (!remove && !d.queue.front().call) {
          const MSG m = d.queue.front().msg;
          lock.unlock();
          // The window was destroyed after the post; the message is dropped and the search goes
          // on.
          if (m.hwnd && !IsWindow(m.hwnd)) {
            QueuedMessage drop;
            PopQueued(&drop);
            continue;
          }
          *out = m;
          return true;
        }
        QueuedMessage qm = std::move(d.queue.front());
        d.queue.pop_front();
        // The lock must be released before the call runs: a call that posts would lock the same
        // mutex again in Enqueue and hang.
        lock.unlock();
        if (qm.call) {
          // The call runs here; loops then see a null message and look at their end condition.
          qm.call();
          *out = MSG{nullptr, WM_NULL, 0, 0, static_cast<DWORD>(NowMs()), d.cursor};
          return true;
        }
        if (qm.msg.hwnd && !IsWindow(qm.msg.hwnd)) continue;
        *out = qm.msg;
        return true;
      }
    }
    // The backend delivered input, so the queue is read again; input thus comes before quit,
    // paints and timers.
    if (d.backend && d.backend->FeedInput()) continue;
    const std::uint64_t now = NowMs();
    // Reached only with an empty queue, so messages posted before the quit are still delivered. A
    // peek without removal leaves the quit pending.
    if (d.quitPending) {
      *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(d.quitCode), 0, static_cast<DWORD>(now), d.cursor};
      if (remove) d.quitPending = false;
      g_lastQuitReal = true;
      return true;
    }
    // Paints are never queued: the same window is found again until its area is validated,
    // whatever remove says.
    if (Wnd* p = FindPaintPending(d.root.get())) {
      *out = MSG{p->handle, WM_PAINT, 0, 0, static_cast<DWORD>(now), d.cursor};
      return true;
    }
    if (d.trackHwnd && (d.trackFlags & TME_HOVER) && d.hoverDue <= now) {
      FireHover();
      continue;
    }
    if (int i = EarliestTimer(); i >= 0 && d.timers[i].due <= now) {
      // Timers come last: what the backend already has (input, its own redraw) goes first, or a
      // timer that outlasts its period would hold off the screen and the user for good.
      if (d.backend && !polled) {
        polled = true;
        d.backend->PollEvents();
        continue;
      }
      Timer& t = d.timers[i];
      *out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now), d.cursor};
      if (remove) {
        // Counted from now, not from the old due time, so missed periods aren't made up: a 10 ms
        // timer due at 100 but fetched at 135 fires once and is next due at 145.
        t.due = now + t.period;
        t.seq = ++d.timerSeq;
      }
      return true;
    }
    return false;
  }
}

// Waits for something to arrive. False when nothing can.
bool Wait() {
  Desktop& d = Desk();
  const std::uint64_t deadline = NextDeadline();
  // A fake clock moves only when told to, so its deadlines give no real time to wait for.
  const bool fake = dynamic_cast<FakeClock*>(d.clock) != nullptr;
  int timeout = -1;
  if (!fake && deadline != UINT64_MAX) {
    const std::uint64_t now = NowMs();
    // A deadline already past gives 0. The cap keeps a distant one within an int.
    timeout = deadline <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(deadline - now, 1u << 30));
  }
  if (d.backend) return d.backend->WaitForEvents(timeout);
  // No backend: only posts from other threads and real-clock timers can arrive. Give up after a
  // while so that a loop nobody feeds ends instead of hanging.
  std::unique_lock<std::mutex> lock(d.queueMutex);
  // With a timer 5000 ms away this waits 3000 and returns true, so the loop goes round and waits
  // again. With no timer it returns false after 3000, and GetMessage ends the loop.
  const int limit = timeout < 0 ? 3000 : std::min(timeout, 3000);
  const bool arrived = g_queueCv.wait_for(lock, std::chrono::milliseconds(limit), [&] { return !d.queue.empty(); });
  return arrived || timeout >= 0;
}
}  // namespace

Desktop& Desk() { return Create(); }

std::uint64_t NowMs() { return Desk().clock->NowMs(); }

std::uint64_t RealClock::NowMs() const {
  using namespace std::chrono;
  // The steady clock doesn't jump when the system time is changed, so timers keep their spacing.
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Delivers at most one due hover or timer, straight away and ahead of the queue.
// FakeClock::Advance calls it once for each deadline.
bool DispatchDue() {
  Desktop& d = Desk();
  const std::uint64_t now = NowMs();
  if (d.trackHwnd && (d.trackFlags & TME_HOVER) && d.hoverDue <= now) {
    FireHover();
    return true;
  }
  const int i = EarliestTimer();
  if (i < 0 || d.timers[i].due > now) return false;
  Timer& t = d.timers[i];
  const MSG m{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), static_cast<DWORD>(now), d.cursor};
  // The timer is moved on before the dispatch, because its handler may set or kill timers and so
  // invalidate the reference t.
  t.due = now + t.period;
  t.seq = ++d.timerSeq;
  DispatchMessage(&m);
  return true;
}

// Walks from deadline to deadline instead of jumping, so handlers see the time they were due. From
// 0, with a 10 ms timer set at 0, Advance(25) stops at 10 and 20 and ends at 25.
void FakeClock::Advance(std::uint64_t ms) {
  const std::uint64_t target = now_ + ms;
  Desktop& d = Desk();
  // This clock doesn't drive the desktop, so only its own reading changes.
  if (d.clock != this) {
    now_ = target;
    return;
  }
  for (;;) {
    const std::uint64_t next = NextDeadline();
    if (next == UINT64_MAX || next > target) break;
    // A deadline that is already overdue must not turn the time back.
    now_ = std::max(now_, next);
    DispatchDue();
    PumpPending();
  }
  now_ = target;
  PumpPending();
}

namespace {
// Kept apart from the desktop state: a backend made later (or a reset desktop) still gets it.
LANGID g_uiLanguage = 0;
}  // namespace

// The desktop only keeps the pointer and never deletes the backend. The root window takes the new
// screen size, and a language chosen earlier is passed on.
void SetBackend(Backend* backend) {
  Desktop& d = Desk();
  d.backend = backend;
  const SIZE s = backend ? backend->ScreenSize() : SIZE{1280, 800};
  d.root->rect = RECT{0, 0, s.cx, s.cy};
  d.root->client = d.root->rect;
  if (backend && g_uiLanguage) backend->UiLanguageChanged(g_uiLanguage);
}

Backend* GetBackend() { return Desk().backend; }
void SetClock(Clock* clock) { Desk().clock = clock ? clock : &g_realClock; }
Clock& GetClock() { return *Desk().clock; }

// Returns to an empty desktop but keeps the backend and clock. Message filters, the pre-translate
// hook and the language are left as they are, and the calling thread becomes the user-interface
// thread.
void ResetDesktop() {
  Desktop& d = Desk();
  Backend* backend = d.backend;
  Clock* clock = d.clock;
  d.backend = nullptr;  // the backend hears nothing of the teardown
  std::vector<HWND> tops;
  // The handles are copied first, since destroying a window changes the list being walked.
  for (Wnd* t : d.root->children) tops.push_back(t->handle);
  for (HWND h : tops) DestroyWindow(h);
  DestroyGdiObjects();
  d.windows.clear();
  d.root.reset();
  {
    std::lock_guard<std::mutex> lock(d.queueMutex);
    d.queue.clear();
  }
  d.classes.clear();
  d.classNames.clear();
  d.timers.clear();
  d.quitPending = false;
  d.capture = d.focus = d.active = d.trackHwnd = d.lastPressHwnd = d.ncBoxHwnd = nullptr;
  d.trackFlags = 0;
  d.clip.reset();
  d.moveSize.reset();
  d.currentCursor = nullptr;
  std::fill(std::begin(d.buttons), std::end(d.buttons), false);
  std::fill(std::begin(d.keys), std::end(d.keys), false);
  d.cursor = POINT{};
  d.uiThread = std::this_thread::get_id();
  // Must be back before MakeRoot, which asks the backend for the screen size.
  d.backend = backend;
  d.clock = clock;
  MakeRoot(d);
}

// Asked only by PumpPending, after the filters; a true result means the message is handled and
// isn't dispatched.
std::function<bool(MSG*)> g_preTranslate;

void SetPreTranslateHook(std::function<bool(MSG*)> hook) { g_preTranslate = std::move(hook); }

// A stack: the newest filter is asked first and is the one PopMessageFilter removes, so pushes and
// pops must nest.
std::vector<std::function<bool(MSG*)>> g_filters;
void PushMessageFilter(std::function<bool(MSG*)> filter) { g_filters.push_back(std::move(filter)); }
void PopMessageFilter() {
  if (!g_filters.empty()) g_filters.pop_back();
}
bool RunMessageFilters(MSG* msg) {
  for (auto it = g_filters.rbegin(); it != g_filters.rend(); ++it)
    if ((*it)(msg)) return true;
  return false;
}

// Delivers what is ready without waiting and returns how many messages it took, not counting a
// quit.
int PumpPending() {
  int n = 0;
  MSG m;
  // A timer whose work outlasts its period is due again as soon as it has run: each timer fires
  // once per pump, or the pump would never end.
  std::vector<std::pair<HWND, WPARAM>> fired;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // Taking the quit cleared the flag; it is set again so that the loop outside still ends.
      Desk().quitPending = true;
      Desk().quitCode = static_cast<int>(m.wParam);
      break;
    }
    ++n;
    bool again = false;
    if (m.message == WM_TIMER) {
      const std::pair<HWND, WPARAM> key{m.hwnd, m.wParam};
      again = std::find(fired.begin(), fired.end(), key) != fired.end();
      if (!again) fired.push_back(key);
    }
    if (!RunMessageFilters(&m) && !(g_preTranslate && g_preTranslate(&m))) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    // The repeated timer has been delivered by now, as Fetch had already moved its due time on;
    // only then does the pump stop.
    if (again) break;
  }
  return n;
}

// Returns true once done() holds and false if a quit came first. The condition is tested after
// each message, null ones included, so a posted call can end the loop.
bool RunNestedLoop(const std::function<bool()>& done) {
  while (!done()) {
    MSG m;
    if (!GetMessage(&m, nullptr, 0, 0)) {
      if (g_lastQuitReal) PostQuitMessage(static_cast<int>(m.wParam));
      return false;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return true;
}

bool LastQuitWasPosted() { return g_lastQuitReal; }

void PostToUiThread(std::function<void()> call) {
  // An entry with an empty call would be taken for an ordinary message.
  if (!call) return;
  Enqueue(QueuedMessage{MSG{}, std::move(call)});
}

bool IsUiThread() { return std::this_thread::get_id() == Desk().uiThread; }

DWORD KeyStateFlags() {
  Desktop& d = Desk();
  DWORD f = 0;
  if (d.buttons[0]) f |= MK_LBUTTON;
  if (d.buttons[1]) f |= MK_RBUTTON;
  if (d.buttons[2]) f |= MK_MBUTTON;
  if (d.keys[VK_SHIFT]) f |= MK_SHIFT;
  if (d.keys[VK_CONTROL]) f |= MK_CONTROL;
  return f;
}

}  // namespace platform::win

using namespace platform::win;

UINT_PTR SetTimerOnUi(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LANGID SetThreadUILanguage(LANGID language) {
  platform::win::g_uiLanguage = language;
  if (platform::win::Backend* b = platform::win::GetBackend()) b->UiLanguageChanged(language);
  return language;
}

LANGID GetThreadUILanguage() { return platform::win::g_uiLanguage; }

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsUiThread()) {
    // Another thread's send runs on the user-interface thread while the sender waits.
    auto done = std::make_shared<std::promise<LRESULT>>();
    // The promise is shared because std::function needs a copyable callable and a promise can't be
    // copied. The sender stays blocked until the user-interface thread takes the call from the
    // queue.
    auto result = done->get_future();
    PostToUiThread([=] { done->set_value(SendMessage(hwnd, msg, wParam, lParam)); });
    return result.get();
  }
  auto keep = Keep(hwnd);
  Wnd* w = FromHandle(hwnd);
  if (!w) return 0;
  Desktop& d = Desk();
  ++d.sendDepth;
  const LRESULT r = w->proc(hwnd, msg, wParam, lParam);
  --d.sendDepth;
  return r;
}

BOOL InSendMessage() { return FALSE; }

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Desktop& d = Desk();
  const bool ui = IsUiThread();
  // Windows and the cursor are looked at only on their own thread. A post from elsewhere is
  // accepted unchecked, and Fetch drops it if the window is gone.
  if (ui && hwnd && !IsWindow(hwnd)) return FALSE;
  const POINT pt = ui ? d.cursor : POINT{};
  Enqueue(QueuedMessage{MSG{hwnd, msg, wParam, lParam, 0, pt}, nullptr});
  return TRUE;
}

BOOL PostThreadMessage(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The thread id is ignored: there is one queue, and the message goes into it without a window.
  return PostMessage(nullptr, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  Desktop& d = Desk();
  // A flag, not a queue entry: messages already posted come first, and a second call just replaces
  // the exit code.
  d.quitPending = true;
  d.quitCode = exitCode;
  if (d.backend) d.backend->Wake();
}

// The window and range arguments are ignored. FALSE means a posted quit or that nothing can arrive
// any more; LastQuitWasPosted tells which.
BOOL GetMessage(MSG* msg, HWND, UINT, UINT) {
  g_lastQuitReal = false;
  if (Fetch(msg, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
  if (!Wait()) {
    *msg = MSG{nullptr, WM_QUIT, 0, 0, 0, Desk().cursor};
    g_lastQuitReal = false;
    return FALSE;
  }
  if (Fetch(msg, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
  // Whatever woke the wait was handled already (a test step, a timer's time not yet come): a
  // null message lets the loop look at its end condition.
  *msg = MSG{nullptr, WM_NULL, 0, 0, static_cast<DWORD>(NowMs()), Desk().cursor};
  return TRUE;
}

BOOL PeekMessage(MSG* msg, HWND, UINT, UINT, UINT removeFlags) {
  return Fetch(msg, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WaitMessage() { return Wait() ? TRUE : FALSE; }

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  // The character travels above the low 32 bits of lParam: 0x4100000001 yields 0x41, 'A'. A key
  // that types nothing has 0 there and produces no WM_CHAR.
  const wchar_t ch = static_cast<wchar_t>((static_cast<std::uint64_t>(msg->lParam) >> 32) & 0x1FFFFF);
  if (!ch) return FALSE;
  // The character comes next, ahead of anything posted meanwhile.
  Desktop& d = Desk();
  {
    std::lock_guard<std::mutex> lock(d.queueMutex);
    d.queue.push_front(QueuedMessage{MSG{msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                                         static_cast<WPARAM>(ch), msg->lParam & 0xFFFFFFFF, msg->time, msg->pt},
                                     nullptr});
  }
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  Desktop& d = Desk();
  // Dispatches nest when a handler runs its own loop; restoring the outer message keeps
  // GetMessageTime and GetMessagePos right afterwards.
  const MSG saved = d.current;
  d.current = *msg;
  LRESULT r = 0;
  // A timer with a callback goes straight to it and the window procedure isn't called, so it works
  // without a window too.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(NowMs()));
  } else if (msg->hwnd && msg->message == WM_PAINT) {
    const std::uint64_t before = d.invalidations;
    r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // A window that leaves its paint unanswered (no BeginPaint, nothing new invalidated) would
    // get WM_PAINT forever; its area counts as painted instead.
    if (Wnd* w = FromHandle(msg->hwnd); w && d.invalidations == before && (w->updatePending || w->ncPaintPending))
      ValidateRect(msg->hwnd, nullptr);
  } else if (msg->hwnd) {
    r = SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  }
  d.current = saved;
  return r;
}

DWORD GetMessageTime() { return Desk().current.time; }
DWORD GetMessagePos() {
  const POINT p = Desk().current.pt;
  // Each coordinate is cut to 16 bits: -5 becomes 0xFFFB and has to be read back as a signed
  // value.
  return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

namespace {
// Ids for windowless timers set by workers. A worker needs its id before the timer exists, so it
// is drawn here atomically, the first being 0x7F000001.
std::atomic<UINT_PTR> g_threadTimerIds{0x7F000000};
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (!IsUiThread()) {
    // A worker's timer is set on the user-interface thread, which owns all timers.
    if (!hwnd) id = ++g_threadTimerIds;
    PostToUiThread([=] { SetTimerOnUi(hwnd, id, elapseMs, proc); });
    // Returned before the timer is actually set, so a worker doesn't learn of a window that no
    // longer exists.
    return hwnd ? (id ? id : 1) : id;
  }
  return SetTimerOnUi(hwnd, id, elapseMs, proc);
}

UINT_PTR SetTimerOnUi(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  Desktop& d = Desk();
  if (hwnd && !IsWindow(hwnd)) return 0;
  // Ids in the workers' range are kept, so the id already returned to a worker stays the timer's
  // real one; lower ids are replaced by a fresh one.
  if (!hwnd && id < 0x7F000000) id = ++d.nextTimerId;
  const UINT period = std::max<UINT>(elapseMs, 10);  // the platform's shortest period
  for (Timer& t : d.timers)
    if (t.hwnd == hwnd && t.id == id) {
      // Setting a timer that already exists restarts it with the new period and callback instead
      // of adding a second.
      t.period = period;
      t.due = NowMs() + period;
      t.proc = proc;
      t.seq = ++d.timerSeq;
      return hwnd ? 1 : id;
    }
  d.timers.push_back(Timer{hwnd, id, period, NowMs() + period, proc, ++d.timerSeq});
  // A window timer with id 0 reports 1, since 0 would mean failure.
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (!IsUiThread()) {
    // The outcome isn't known yet here, so another thread gets TRUE even if no such timer exists.
    PostToUiThread([=] { KillTimer(hwnd, id); });
    return TRUE;
  }
  auto& t = Desk().timers;
  const auto n = t.size();
  // Nothing needs clearing from the queue, because Fetch makes timer messages only when they are
  // taken.
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; }), t.end());
  return t.size() != n ? TRUE : FALSE;
}

DWORD GetCurrentThreadId() {
  // A hash cut to 32 bits, the same on every call from one thread.
  return static_cast<DWORD>(std::hash<std::thread::id>()(std::this_thread::get_id()));
}
