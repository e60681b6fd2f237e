/*
 * Makes the feature panels' windows and switches, places and queries them through panelWindows,
 * which maps a tab to its window. Create must run first, since the other methods see only what it
 * registered. One panel may stand in two slots, and a slot whose window could not be made stays
 * null and is skipped.
 */
#include "kalyra/bars/LeftBarPanels.h"

#include <algorithm>

#include "kalyra/bars/FeatureController.h"

void LeftBarPanels::Create(CWnd* parent, FeaturePanelHost* host, BlushPanelHost* blushHost) {
  // Made in the bar's order; each starts hidden.
  struct Made {
    CFeaturePanel* panel;
    int tabs[2];
  };
  // A -1 marks a panel with one tab; the style panel fills two slots.
  const Made made[] = {{&stylePanel, {kTabFoundation, kTabPupils}},
                       {&eyelashPanel, {kTabEyelashes, -1}},
                       {&eyelinerPanel, {kTabEyeliner, -1}},
                       {&eyebrowPanel, {kTabEyebrows, -1}},
                       {&eyeShadowPanel, {kTabEyeShadow, -1}},
                       {&lipsPanel, {kTabLips, -1}},
                       {&eyelidPanel, {kTabDoubleEyelid, -1}},
                       {&hairPanel, {kTabHairDye, -1}},
                       {&blushPanel, {kTabBlush, -1}}};
  blushPanel.blushHost = blushHost;
  RegisterFullMakeupTemplate();
  if (fullMakeupPanel.m_hWnd || fullMakeupPanel.Create(kFullMakeupTemplate, parent)) {
    panelWindows[kTabFullMakeup] = &fullMakeupPanel;
    fullMakeupPanel.ShowWindow(SW_SHOW);
  }
  for (const Made& m : made) {
    m.panel->host = host;
    // A window that exists is kept, and hidden again below; a failed one leaves its tab's slot
    // null.
    if (!m.panel->m_hWnd && !m.panel->Create(m.panel->traits.dialogId, parent)) continue;
    m.panel->ShowWindow(SW_HIDE);
    for (int t : m.tabs)
      if (t >= 0) panelWindows[t] = m.panel;
  }
}

void LeftBarPanels::Place(int tabColumnWidth, SIZE client, int offset) {
  const int left = tabColumnWidth;
  const int width = std::max<int>(client.cx - left - 1, 0);
  for (CWnd* w : panelWindows) {
    if (!w || !w->m_hWnd) continue;
    // Compared by address, as the style panel alone stops where the bar's own drawing begins.
    const int height = w == &stylePanel ? 420 : client.cy;
    w->MoveWindow(left, -offset, width, height);
  }
}

void LeftBarPanels::Show(int tab) {
  CWnd* shown = tab >= 0 && tab < kFeatureTabCount ? panelWindows[tab] : nullptr;
  for (CWnd* w : panelWindows)
    if (w && w != shown && w->m_hWnd) w->ShowWindow(SW_HIDE);
  if (shown && shown->m_hWnd) shown->ShowWindow(SW_SHOW);
}

CString LeftBarPanels::MaterialNumber(int tab, int index) const {
  // The cast gives null for an empty slot as well as for a window of another type, and both end in
  // an empty string.
  const CFeaturePanel* panel =
      tab >= 0 && tab < kFeatureTabCount ? dynamic_cast<const CFeaturePanel*>(panelWindows[tab]) : nullptr;
  return panel ? MaterialNumberAt(*panel, index) : CString();
}
