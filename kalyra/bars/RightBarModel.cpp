/*
 * Computes the right bar's rectangles and tracks which pane shows. ShowHistoryPane restarts the
 * countdown at the idle interval. Once that runs out, Poll brings the consultant page back through
 * ShowPane.
 */
#include "kalyra/bars/RightBarModel.h"

RightBarLayout LayOutRightBar(int cx, int cy, SIZE historyTab, SIZE consultantTab) {
  RightBarLayout l;
  const int left = static_cast<int>(static_cast<unsigned>(cx - 2 * historyTab.cx) >> 1);
  l.tabs[0] = CRect(left, 5, left + historyTab.cx, 5 + historyTab.cy);
  l.tabs[1] = CRect(l.tabs[0].right, 5, l.tabs[0].right + consultantTab.cx, 5 + consultantTab.cy);
  // With cy 600 the list spans 36 to 436 and the index pane 440 to 595.
  l.recordList = CRect(0, 36, cx, 36 + (cy - 200));
  l.indexPane = CRect(1, cy - 160, cx, cy - 5);
  l.consultantPane = CRect(1, 36, cx, cy);
  return l;
}

RightBarModel::RightBarModel(const platform::win::Clock& clock)
    : clock_(clock), nextTick_(clock.NowMs() + kRightBarStartInterval) {}

bool RightBarModel::ShowHistoryPane() {
  interval_ = kRightBarIdleInterval;
  nextTick_ = clock_.NowMs() + interval_;
  return ShowPane(static_cast<int>(RightBarPane::History));
}

bool RightBarModel::ShowPane(int pane) {
  if (pane != 0 && pane != 1) return false;
  const auto next = static_cast<RightBarPane>(pane);
  const bool changed = next != pane_;
  pane_ = next;
  return changed;
}

bool RightBarModel::Poll() {
  bool changed = false;
  const std::uint64_t now = clock_.NowMs();
  while (nextTick_ <= now) {
    changed = OnTimerTick() || changed;
    // Steps from the due time, not from now: built at 0 and first polled at 9000, it fires for
    // 4000 and 8000, leaving 12000 next.
    nextTick_ += interval_;
  }
  return changed;
}
