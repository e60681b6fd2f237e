// The web-tip page: installs a pending web-tip package (WebTipInstall), then shows a local tip
// page of the "ZRWebTip" folder in a web pane. Opened by the tip windows' view-details link.
#pragma once
#include "kalyra/app/CDlgAdvertise.h"
#include "kalyra/effects/WebTipInstall.h"
#include "kalyra/ui/COwnDrawDialog.h"

enum : UINT { IDD_POPOUT_WEB_TIP = 178 };

class CPopoutDlgZRWebTip : public COwnDrawDialog {
  DECLARE_DYNAMIC(CPopoutDlgZRWebTip)

 public:
  explicit CPopoutDlgZRWebTip(const ProgramContext& context, CWnd* parent = nullptr);
  ~CPopoutDlgZRWebTip() override;

  COLORREF bkColor = 0xFFFFFF;
  Gdiplus::SolidBrush bkBrush{Gdiplus::Color(255, 255, 255, 255)};
  CDlgAdvertise pageView;
  CString pagePath;
  // What the opening's install did, for callers and tests.
  WebTipInstallReport installReport;

  void SetPage(const CString& title, const CString& pageName);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnPaint();
  DECLARE_MESSAGE_MAP()
};
