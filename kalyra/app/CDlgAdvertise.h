// The web pane: a child dialog whose browser shows the local consultant page when it opens;
// owners navigate it elsewhere. The browser overhangs the pane by 3 pixels on every side so that
// its own border stays outside.
#pragma once
#include "platform/mfc/Afx.h"

class CDlgAdvertise : public CDialog {
  DECLARE_DYNAMIC(CDlgAdvertise)

 public:
  explicit CDlgAdvertise(CWnd* parent = nullptr);
  ~CDlgAdvertise() override;

  CWebBrowser2 browser;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void Navigate(CString url);
  // Modeless children stay open; the pane goes with its owner.
  void OnOK() override {}
  void OnCancel() override {}

 protected:
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

// Where the browser goes in a pane of cx x cy.
CRect AdvertiseBrowserRect(int cx, int cy);
