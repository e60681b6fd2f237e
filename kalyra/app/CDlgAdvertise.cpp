/*
 * Hosts a web browser control in a dialog, loads a local page once the dialog is set up and refits
 * the control whenever the dialog changes size.
 */
#include "kalyra/app/CDlgAdvertise.h"

#include "foundation/util/TextConversions.h"
#include "kalyra/app/FrameResources.h"

IMPLEMENT_DYNAMIC(CDlgAdvertise, CDialog)

BEGIN_MESSAGE_MAP(CDlgAdvertise, CDialog)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDlgAdvertise::CDlgAdvertise(CWnd* parent) : CDialog(IDD_ADVERTISE, parent) { RegisterFrameResources(); }

CDlgAdvertise::~CDlgAdvertise() {
  if (browser.m_hWnd) browser.DestroyWindow();
}

void CDlgAdvertise::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_BROWSER, browser);
  CDialog::DoDataExchange(dx);
}

BOOL CDlgAdvertise::OnInitDialog() {
  CDialog::OnInitDialog();
  // GetAppDirectory returns no final backslash, so the suffix brings its own.
  Navigate(GetAppDirectory() + L"\\advertise\\makeup_consultant.html");
  return TRUE;
}

void CDlgAdvertise::Navigate(CString url) { browser.Navigate(url); }

// A pane of 200 x 100 gives (-3, -3, 203, 103), a browser of 206 x 106.
CRect AdvertiseBrowserRect(int cx, int cy) { return CRect(-3, -3, cx + 3, cy + 3); }

void CDlgAdvertise::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  // A size message can come before DDX_Control has attached the browser.
  if (browser.m_hWnd) {
    const CRect r = AdvertiseBrowserRect(cx, cy);
    browser.SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), 0);
  }
}
