// The right bar apart from its window: which pane shows, its tabs' places, the panes' windows'
// places, and the idle timer that brings the consultant page back. The timer runs on the given
// clock; Poll fires the ticks that fell due, as the window's timer messages would.
#pragma once
#include <cstdint>

#include "platform/core/Geometry.h"
#include "platform/win/Backend.h"

enum class RightBarPane : int { History = 0, Consultant = 1 };
inline constexpr unsigned kRightBarStartInterval = 4000;   // until the first makeup action
inline constexpr unsigned kRightBarIdleInterval = 30000;   // after it

struct RightBarLayout {
  CRect tabs[2];
  CRect recordList, indexPane, consultantPane;
};
// Tabs side by side, centred on two widths of the active history tab; panes below them.
RightBarLayout LayOutRightBar(int cx, int cy, SIZE historyTab, SIZE consultantTab);

class RightBarModel {
 public:
  // The bar starts on the consultant page with its timer at the start interval.
  explicit RightBarModel(const platform::win::Clock& clock);

  RightBarPane Pane() const { return pane_; }
  unsigned Interval() const { return interval_; }
  // A makeup action: the timer starts again at the idle interval and the history shows.
  // Answers whether the pane changed.
  bool ShowHistoryPane();
  // A tab click or the timer; values other than the two panes do nothing. The timer is not re-armed.
  bool ShowPane(int pane);
  // One tick of the idle timer: back to the consultant page. Answers whether the pane changed.
  bool OnTimerTick() { return ShowPane(static_cast<int>(RightBarPane::Consultant)); }
  // Fires every tick due by now; answers whether the pane changed.
  bool Poll();

 private:
  const platform::win::Clock& clock_;
  RightBarPane pane_ = RightBarPane::Consultant;
  unsigned interval_ = kRightBarStartInterval;
  std::uint64_t nextTick_ = 0;
};
