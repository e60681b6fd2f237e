// A skinned-looking dialog (painted caption strip, pale client, owner-drawn button) with an
// edit and a modal message box, and a scripted headless session that drives it.
#pragma once
#include <string>
#include "platform/mfc/Afx.h"

namespace demo {

constexpr UINT kTemplate = 7000;
constexpr int kNameEdit = 7001, kGreetButton = 7002, kStatus = 7003;

class CGreetButton : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
};

class CDemoDialog : public CDialog {
 public:
  CDemoDialog();
  CGreetButton greet;
  int greetings = 0;
  CString lastGreeting;

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 protected:
  void OnGreet();
  void OnNcPaint();
  BOOL OnNcActivate(BOOL active);
  BOOL OnEraseBkgnd(CDC* dc);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT type);
  DECLARE_MESSAGE_MAP()

 private:
  CBrush pale_;
};

void RegisterDemoTemplate();

struct SessionResult {
  INT_PTR dialogResult = 0;
  int greetings = 0;
  std::wstring typed;
  std::wstring status;
  bool screenshotSaved = false;
};
// Runs the dialog on a headless desktop: types a name, presses the button, photographs the
// desktop while the message box shows, confirms it and closes the dialog with Escape.
SessionResult RunScriptedSession(const std::wstring& screenshotPath);

}  // namespace demo
