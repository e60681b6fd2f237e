/*
 * Builds a small dialog from a template made in code, paints its frame, client area and greet
 * button itself, and can drive it with scripted input on a headless desktop. The template has to
 * be registered before the dialog runs, because the dialog refers to it by number only. Pressing
 * the button greets through a modal message box whose nested loop carries on the script. The
 * session's results are read from the live controls before the dialog closes and from its members
 * afterwards.
 */
#include "DemoDialog.h"
#include "platform/backend/headless/HeadlessDesktop.h"

namespace demo {
namespace {
constexpr COLORREF kCaption = RGB(10, 120, 150), kPale = RGB(236, 236, 236);
}

void RegisterDemoTemplate() {
  platform::win::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = 220;
  t.cy = 80;
  t.caption = L"彩妆问候";
  t.pointSize = 9;
  // Positions and sizes are dialog units, not pixels. The close button carries IDCANCEL, so the
  // base class ends the dialog without a map entry, just as it does for Escape.
  t.items = {
      {L"Static", L"你的名字：", 0xFFFF, WS_VISIBLE | SS_LEFT, 0, 10, 12, 50, 10},
      {L"Edit", L"", kNameEdit, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 60, 10, 150, 14},
      {L"Button", L"问候", kGreetButton, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 60, 34, 60, 16},
      {L"Button", L"关闭", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 130, 34, 60, 16},
      {L"Static", L"", kStatus, WS_VISIBLE | SS_LEFT, 0, 10, 60, 200, 10},
  };
  platform::win::RegisterDialogTemplate(static_cast<int>(kTemplate), t);
}

void CGreetButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  const bool down = (dis->itemState & ODS_SELECTED) != 0;
  dc->FillSolidRect(&dis->rcItem, down ? RGB(0, 90, 120) : kCaption);
  CRect text(dis->rcItem);
  if (down) text.OffsetRect(1, 1);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(255, 255, 255));
  CString caption;
  GetWindowText(caption);
  dc->DrawText(caption, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

BEGIN_MESSAGE_MAP(CDemoDialog, CDialog)
  ON_BN_CLICKED(kGreetButton, OnGreet)
  ON_WM_NCPAINT()
  ON_WM_NCACTIVATE()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDemoDialog::CDemoDialog() : CDialog(kTemplate) { pale_.CreateSolidBrush(kPale); }

void CDemoDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  // Attaches the control to the member; without it the owner-draw request would not reach
  // CGreetButton::DrawItem.
  DDX_Control(dx, kGreetButton, greet);
}

BOOL CDemoDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(kStatus, L"还没有问候。");
  return TRUE;
}

void CDemoDialog::OnGreet() {
  CString name;
  GetDlgItem(kNameEdit)->GetWindowText(name);
  lastGreeting = L"你好，" + (name.IsEmpty() ? CString(L"朋友") : name) + L"！";
  // Blocks until the box is closed, so while it shows, the count and the status line still have
  // their old values.
  MessageBox(lastGreeting, L"问候", MB_OK | MB_ICONINFORMATION);
  ++greetings;
  CString status;
  status.Format(L"已问候 %d 次。", greetings);
  SetDlgItemText(kStatus, status);
}

// The frame: a caption strip in the skin colour with the title in white, pale borders.
void CDemoDialog::OnNcPaint() {
  CWindowDC dc(this);
  CRect w, c;
  GetWindowRect(&w);
  GetClientRect(&c);
  ClientToScreen(&c);
  // A window DC has its origin at the window's corner, so the client rectangle goes from screen to
  // window coordinates: window at (100, 80), client at (103, 105) gives c.left = 3 and c.top = 25,
  // the widths of the left border and the caption.
  c.OffsetRect(-w.left, -w.top);
  const int W = w.Width(), H = w.Height();
  dc.FillSolidRect(0, 0, W, c.top, kCaption);
  dc.FillSolidRect(0, c.top, c.left, H - c.top, kPale);
  dc.FillSolidRect(c.right, c.top, W - c.right, H - c.top, kPale);
  dc.FillSolidRect(0, c.bottom, W, H - c.bottom, kPale);
  CString title;
  GetWindowText(title);
  CRect text(8, 0, W - 8, c.top);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 255, 255));
  dc.DrawText(title, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

BOOL CDemoDialog::OnNcActivate(BOOL) {
  // Replaces the default handling, which would draw the standard caption over this one; TRUE lets
  // the activation change go ahead.
  OnNcPaint();
  return TRUE;
}

BOOL CDemoDialog::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  dc->FillRect(&r, &pale_);
  return TRUE;
}

HBRUSH CDemoDialog::OnCtlColor(CDC* dc, CWnd*, UINT type) {
  if (type == CTLCOLOR_STATIC) {
    dc->SetBkMode(TRANSPARENT);
    // The brush stays owned by the dialog, so it must live as long as the controls paint with it.
    return pale_;
  }
  return reinterpret_cast<HBRUSH>(Default());
}

SessionResult RunScriptedSession(const std::wstring& screenshotPath) {
  platform::headless::HeadlessDesktop desk(800, 600);
  RegisterDemoTemplate();
  SessionResult result;
  CDemoDialog dlg;
  auto centre = [](CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    return r.CenterPoint();
  };
  auto click = [&](CWnd* w) {
    const CPoint p = centre(w);
    desk.MoveTo(p.x, p.y);
    desk.Click(p.x, p.y);
  };
  // The steps are queued first because DoModal does not return until the last one has closed the
  // dialog.
  desk.Script([&] {
    click(dlg.GetDlgItem(kNameEdit));
    desk.Type(L"小美");
    click(&dlg.greet);  // opens the message box, whose loop runs the next steps
  });
  desk.Script([&] {
    result.screenshotSaved = desk.SaveScreenshot(screenshotPath);
    desk.Key(VK_RETURN, L'\r');
  });
  desk.Script([&] {
    CString typed, status;
    dlg.GetDlgItem(kNameEdit)->GetWindowText(typed);
    dlg.GetDlgItem(kStatus)->GetWindowText(status);
    // Read here because the control windows are gone once DoModal returns; after one greeting the
    // status is "已问候 1 次。".
    result.typed = typed.str();
    result.status = status.str();
    desk.Key(VK_ESCAPE, 27);
  });
  result.dialogResult = dlg.DoModal();
  result.greetings = dlg.greetings;
  return result;
}

}  // namespace demo
