/*
 * Installs a waiting tip package and then shows one local HTML page in a child web pane. The
 * opener has to call SetPage before DoModal, because OnInitDialog navigates to the stored path
 * just once. The install comes before the navigation, so a page brought by the package can already
 * be shown.
 */
#include "kalyra/effects/CPopoutDlgZRWebTip.h"

#include "foundation/storage/Database.h"
#include "foundation/util/TextConversions.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/FrameResources.h"

namespace {

void RegisterWebTipTemplate() {
  platform::win::RegisterDialogTemplateOnce(IDD_POPOUT_WEB_TIP, platform::win::CentredModalTemplate(530, 330));
}

}  // namespace

IMPLEMENT_DYNAMIC(CPopoutDlgZRWebTip, COwnDrawDialog)

BEGIN_MESSAGE_MAP(CPopoutDlgZRWebTip, COwnDrawDialog)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CPopoutDlgZRWebTip::CPopoutDlgZRWebTip(const ProgramContext& context, CWnd* parent)
    : COwnDrawDialog(context, IDD_POPOUT_WEB_TIP, parent) {
  RegisterWebTipTemplate();
}

CPopoutDlgZRWebTip::~CPopoutDlgZRWebTip() = default;

void CPopoutDlgZRWebTip::DoDataExchange(CDataExchange* dx) { COwnDrawDialog::DoDataExchange(dx); }

void CPopoutDlgZRWebTip::SetPage(const CString& title, const CString& pageName) {
  caption = CString(L"   ") + title;
  // pageName comes without an extension, since OnInitDialog appends it: "a" leads to
  // ZRWebTip\a.html in the program folder.
  pagePath = GetAppDirectory() + L"\\ZRWebTip\\" + pageName;
}

BOOL CPopoutDlgZRWebTip::OnInitDialog() {
  COwnDrawDialog::OnInitDialog();
  SetWindowPos(nullptr, 0, 0, 800, 500, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow(AfxGetMainWnd());

  // The installer takes a reference, so an unopened local database stands in when globalDatabase
  // is null.
  SQLite::CADODatabase closed;
  SQLite::CADODatabase& db = globalDatabase ? *globalDatabase : closed;
  // Only a failed database record is reported to the user here. Other outcomes are left in
  // installReport, and the page is shown in either case.
  installReport = InstallPendingWebTip(GetAppDirectory(), db);
  // The files are in place; only the record failed, so the package will be fetched again.
  if (installReport.result == WebTipInstallResult::DatabaseFailed)
    AfxMessageBox(installReport.message, MB_OK | MB_ICONWARNING);

  pageView.Create(IDD_ADVERTISE, this);
  pageView.Navigate(pagePath + L".html");
  pageView.MoveWindow(5, 0, 786, 465);
  pageView.ShowWindow(SW_SHOW);
  return TRUE;
}

void CPopoutDlgZRWebTip::OnSize(UINT type, int cx, int cy) { COwnDrawDialog::OnSize(type, cx, cy); }

BOOL CPopoutDlgZRWebTip::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(3, 0, client.Width() - 3, client.Height() - 2, bkColor);
  return TRUE;
}

// Constructing the CPaintDC validates the window; without it WM_PAINT would keep arriving.
void CPopoutDlgZRWebTip::OnPaint() { CPaintDC dc(this); }
