// The left bar's feature panels as one record: the panel windows it owns (made as its children,
// one shown per tab) and which tab shows which.
#pragma once
#include "kalyra/bars/LeftBarModel.h"
#include "kalyra/panels/CChildDlgFaXing.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgJieMao.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "kalyra/panels/CChildDlgSaiHong.h"
#include "kalyra/panels/CChildDlgShuangYanPi.h"
#include "kalyra/panels/CChildDlgStyle.h"
#include "kalyra/panels/CChildDlgYanXian.h"
#include "kalyra/panels/CChildDlgYanYing.h"

struct LeftBarPanels {
  explicit LeftBarPanels(const ProgramContext& context)
      : fullMakeupPanel(context),
        stylePanel(context),
        eyelinerPanel(context),
        eyelashPanel(context),
        eyebrowPanel(context),
        eyeShadowPanel(context),
        eyelidPanel(context),
        hairPanel(context),
        blushPanel(context),
        lipsPanel(context) {}

  // Makes the panel windows (hidden, the full-makeup panel shown) as children of `parent`, each
  // asking `host` (the blush panel also `blushHost`), and registers them; made ones are kept.
  void Create(CWnd* parent, FeaturePanelHost* host, BlushPanelHost* blushHost);
  // Hides every panel but the tab's, shows that one.
  void Show(int tab);
  // Places the panels beside the tab column: the material grid of the foundation and pupil
  // panel is 420 high (the bar draws below it), the others take the client's height. Where the
  // bar scrolls, `client` is the tools' size and the panels lie `offset` higher.
  void Place(int tabColumnWidth, SIZE client, int offset = 0);
  // Material number `index` of the panel made for the tab; empty when there is none or no such
  // entry.
  CString MaterialNumber(int tab, int index) const;

  CChildDlgFullMakeup fullMakeupPanel;  // the preset browser, shown before the first tab switch
  CChildDlgStyle stylePanel;            // foundation and lenses
  CChildDlgYanXian eyelinerPanel;
  CChildDlgJieMao eyelashPanel;
  CChildDlgMeiMao eyebrowPanel;
  CChildDlgYanYing eyeShadowPanel;
  CChildDlgShuangYanPi eyelidPanel;
  CChildDlgFaXing hairPanel;
  CChildDlgSaiHong blushPanel;
  CChildDlgMouth lipsPanel;
  // Each tab's panel window in the order they are made (null: the tab's place stays blank).
  CWnd* panelWindows[kFeatureTabCount] = {};
};
