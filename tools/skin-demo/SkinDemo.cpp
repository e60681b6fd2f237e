/*
 * Builds a skinned dialog over a tiled main window and drives it by script on a headless desktop,
 * saving pictures on the way. The images and pens live in two process-wide objects, which have to
 * be loaded before a dialog or tip is made from them. The registered template supplies the edit
 * and the buttons; OnInitDialog then skins and places them, adds the tab strip and the slider, and
 * fits the mask. RunScriptedSession queues its steps first and DoModal runs them, while the
 * dialog's handlers record what reached them for the result.
 */
#include "SkinDemo.h"

#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/backend/headless/HeadlessDesktop.h"

namespace skindemo {

// A band is 12 steps of x + y wide: (5, 6) sums to 11, band 0, and is blue, while (6, 6) sums to
// 12, band 1, and is pink. The tests call this too, to know what a see-through control should
// show.
COLORREF BackgroundAt(int x, int y) { return ((x + y) / 12) % 2 ? RGB(250, 214, 226) : RGB(206, 232, 246); }

// Made at the first call and never deleted, so no destructor runs at exit and references to it
// stay valid until the process ends.
SkinImages& DemoSkin() {
  static SkinImages& images = *new SkinImages;
  return images;
}

SkinPens& DemoPens() {
  static SkinPens& pens = *new SkinPens;
  return pens;
}

void LoadDemoSkins(const std::wstring& folder) {
  CreateSkinPens(DemoPens());
  // A set pop_top_m marks the images as loaded, so a repeated call gets no further than the pens.
  if (DemoSkin().pop_top_m) return;
  LoadMainWndSkin(DemoSkin(), CString(folder + L"\\SkinBag\\Default\\MainWnd\\"));
  LoadDialogSkin(DemoSkin(), CString(folder + L"\\SkinBag\\Default\\DialogSkin\\"));
  LoadCrosshairImage(DemoSkin(), CString(folder + L"\\Res Folder\\"));
}

void RegisterSkinDemoTemplate() {
  // The positions below are provisional: OnInitDialog moves every one of these controls to exact
  // client pixels. The tab strip and the slider are not in the template, as OnInitDialog creates
  // them.
  platform::win::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.cx = 280;
  t.cy = 150;
  t.caption = L"";
  t.pointSize = 9;
  // BS_OWNERDRAW makes the system ask for the drawing of the button instead of painting its own
  // face.
  const DWORD drawn = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
  t.items = {
      {L"Edit", L"小美的妆容：清新粉色", kNote,
       WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL, 0, 8, 80, 160, 30},
      {L"Button", L"", kOriginal, drawn, 0, 8, 126, 60, 16},
      {L"Button", L"", kDone, drawn, 0, 76, 126, 60, 16},
      {L"Button", L"", kCancelLook, drawn, 0, 144, 126, 60, 16},
      {L"Button", L"save", kSave, drawn, 0, 212, 126, 52, 14},
  };
  platform::win::RegisterDialogTemplate(static_cast<int>(kTemplate), t);
}

BEGIN_MESSAGE_MAP(CDemoMainWnd, CWnd)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CDemoMainWnd::CreateMain(const RECT& r) {
  // A popup without caption or border is all client area, so r is also the area OnEraseBkgnd
  // tiles.
  return CreateEx(0, AfxRegisterWndClass(0), L"Kalyra", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                  r.bottom - r.top, nullptr, nullptr);
}

COLORREF CDemoMainWnd::TileAt(int x, int y) {
  static const COLORREF tiles[] = {RGB(236, 170, 160), RGB(170, 210, 150), RGB(150, 180, 230), RGB(240, 220, 140)};
  // Point (160, 80) gives 2 + 1 = 3, the yellow tile. Both coordinates must be zero or more, as a
  // negative sum would index before the table.
  return tiles[((x / 80) + (y / 80)) % 4];
}

BOOL CDemoMainWnd::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  // The steps land on tile corners, so one TileAt call is right for the whole square. Squares that
  // run past the right or bottom edge are clipped.
  for (int y = 0; y < r.Height(); y += 80)
    for (int x = 0; x < r.Width(); x += 80) dc->FillSolidRect(x, y, 80, 80, TileAt(x, y));
  // TRUE tells the system the background is done, so it does not erase over it.
  return TRUE;
}

BEGIN_MESSAGE_MAP(CSkinDemoDialog, COwnDrawDialog)
  ON_WM_ERASEBKGND()
  ON_BN_CLICKED(kOriginal, OnOriginal)
  ON_BN_CLICKED(kDone, OnDone)
  ON_BN_CLICKED(kCancelLook, OnCancelLook)
  ON_BN_CLICKED(kSave, OnSave)
  ON_EN_CHANGE(kNote, OnNoteChange)
  ON_NOTIFY(0, kTabs, OnTabChange)
  ON_NOTIFY(1001, kSlider, OnSliderChanging)
  ON_NOTIFY(1000, kSlider, OnSliderFinal)
END_MESSAGE_MAP()

namespace {
// The demo's dialogs paint with the skin tables LoadDemoSkins fills.
const ProgramContext& DemoContext() {
  static const ProgramContext context{DemoSkin(), DemoPens(), CString()};
  return context;
}
}  // namespace

// The context is built when the first dialog is constructed, so LoadDemoSkins has to run before
// that.
CSkinDemoDialog::CSkinDemoDialog(CWnd* parent) : COwnDrawDialog(DemoContext(), kTemplate, parent) {}

void CSkinDemoDialog::DoDataExchange(CDataExchange* dx) {
  COwnDrawDialog::DoDataExchange(dx);
  DDX_Control(dx, kOriginal, original);
  DDX_Control(dx, kDone, done);
  DDX_Control(dx, kCancelLook, cancelLook);
  DDX_Control(dx, kSave, save);
  DDX_Control(dx, kNote, note);
}

BOOL CSkinDemoDialog::OnInitDialog() {
  // The base call runs the data exchange that attaches the edit and button members to their
  // windows; the code below needs them attached.
  COwnDrawDialog::OnInitDialog();
  caption = L"妆容预览";
  const SkinImages& s = DemoSkin();
  original.SetImages(s.pz_btnyt_normal, s.pz_btnyt_hover, s.pz_btnyt_down);
  done.SetImages(s.wc_btn_normal1, s.wc_btn_over1, s.wc_btn_down1);
  cancelLook.SetImages(s.qx_btn_normal1, s.qx_btn_over1, s.qx_btn_down1);
  // The hover image serves as the down image too, so pressing this button shows no third face.
  save.SetImages(s.btn_dlg_bg, s.btn_dlg_bg_over1, s.btn_dlg_bg_over1);
  save.caption = L"保存";
  // The frame keeps the system's insets; the client gets the demo's exact size.
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  // Window size minus client size is what the frame takes. A window 300 wide with a client of 294
  // gives 420 + 300 - 294 = 426.
  SetWindowPos(nullptr, 0, 0, kClientW + window.Width() - client.Width(), kClientH + window.Height() - client.Height(),
               SWP_NOMOVE | SWP_NOZORDER);
  // Centred only after the resize, which keeps the top left corner and would leave the dialog off
  // centre.
  CenterWindow();
  tabs.captionFont = context.pens.font12;
  tabs.CreateTabs(this, CRect(12, 12, 408, 110), kTabs, TabStripLayout::Top, 72, 26);
  tabs.SetTabs({L"眼影", L"眼线", L"睫毛", L"唇彩"});
  note.MoveWindow(12, 122, 250, 56);
  original.MoveWindow(12, 190, 96, 24);
  done.MoveWindow(116, 190, 96, 24);
  cancelLook.MoveWindow(220, 190, 96, 24);
  save.MoveWindow(326, 192, 80, 20);
  // The images go in before creation, because CreateSlider fails without a thumb image. The dialog
  // then simply opens without a slider.
  slider.SetImages(s.non2, s.non1, s.non3, nullptr, nullptr);
  if (slider.CreateSlider(this, SIZE{140, 20}, kSlider, 1, 2, 0)) {
    slider.MoveWindow(270, 140, 140, 20);
    slider.SetBkColor(RGB(255, 255, 255), FALSE);
    // The range is set before the position, since SetPos clamps to the range in force.
    slider.SetRange(0, 100, FALSE);
    slider.SetPos(60);
    slider.SetStep(5);
    slider.ShowWindow(SW_SHOW);
  }
  // As the program's pop-ups do: the mask covers the main window but for the dialog's place.
  if (mask && mainWnd) {
    CRect d, f;
    GetWindowRect(&d);
    mainWnd->GetWindowRect(&f);
    // Turns screen coordinates into the main window's, which are also the mask's once it is moved
    // over that window. A dialog at (390, 200) over a main window at (100, 50) gives a hole at
    // (290, 150).
    d.OffsetRect(-f.left, -f.top);
    mask->SetHoleRect(d);
    mask->MoveWindow(&f);
    mask->ShowWindow(SW_SHOWNORMAL);
  }
  return TRUE;
}

BOOL CSkinDemoDialog::OnEraseBkgnd(CDC* dc) {
  CRect r;
  GetClientRect(&r);
  // The picture is built at the first erase, when there is a device context to be compatible with;
  // later erases only copy it.
  if (!backgroundDc_.m_hDC) {
    std::vector<BYTE> pixels(static_cast<size_t>(kClientW) * kClientH * 4);
    for (int y = 0; y < kClientH; ++y)
      for (int x = 0; x < kClientW; ++x) {
        const COLORREF c = BackgroundAt(x, y);
        // Rows run top down with four bytes a pixel in the order blue, green, red, alpha. Pixel
        // (3, 2) starts at (2 * 420 + 3) * 4 = 3372.
        BYTE* p = &pixels[(static_cast<size_t>(y) * kClientW + x) * 4];
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
        p[3] = 255;
      }
    backgroundDc_.CreateCompatibleDC(dc);
    // Made compatible with the window's dc, because a new memory dc holds a one-pixel monochrome
    // bitmap and would yield a monochrome one.
    background_.CreateCompatibleBitmap(dc, kClientW, kClientH);
    background_.SetBitmapBits(static_cast<DWORD>(pixels.size()), pixels.data());
    backgroundDc_.SelectObject(&background_);
  }
  dc->BitBlt(0, 0, r.Width(), r.Height(), &backgroundDc_, 0, 0, SRCCOPY);
  return TRUE;
}

SessionResult RunScriptedSession(const std::wstring& programFolder, const std::wstring& prefix) {
  platform::headless::HeadlessDesktop desk(1000, 640);
  LoadDemoSkins(programFolder);
  RegisterSkinDemoTemplate();
  SessionResult result;
  CDemoMainWnd mainWnd;
  mainWnd.CreateMain(CRect(0, 0, 1000, 600));
  COwnDrawWnd tip{DemoSkin()};
  COwnDrawWndMask mask;
  tip.CreatePopup(&mainWnd, 10, 10, 102030);
  mask.CreatePopup(&mainWnd, 10, 10, 102031);
  CSkinDemoDialog dlg(&mainWnd);
  dlg.mainWnd = &mainWnd;
  dlg.mask = &mask;
  auto centre = [](CWnd& w) {
    CRect r;
    w.GetWindowRect(&r);
    return r.CenterPoint();
  };
  auto shot = [&](const wchar_t* state) {
    const std::wstring path = prefix + L"-" + state + L".png";
    // Only a shot that was saved is listed, so the length of the list shows whether one failed.
    if (desk.SaveWindowShot(dlg.m_hWnd, path)) result.shots.push_back(path);
  };
  // The steps are only queued here. They use windows that do not exist until DoModal has created
  // the dialog.
  desk.Script([&] {
    // Type more Chinese text into the transparent edit, then rest the pointer off the dialog.
    CRect r;
    dlg.note.GetWindowRect(&r);
    desk.Click(r.right - 4, r.bottom - 6);
    desk.Key(VK_END);
    desk.Type(L"，好看");
    desk.MoveTo(2, 2);
    desk.Advance(5);
    shot(L"normal");
  });
  desk.Script([&] {
    const CPoint p = centre(dlg.done);
    desk.MoveTo(p.x, p.y);
    desk.Advance(5);
    shot(L"hover");
  });
  desk.Script([&] {
    const CPoint p = centre(dlg.done);
    desk.Press(p.x, p.y);
    desk.Advance(5);
    shot(L"pressed");
    desk.Release(p.x, p.y);
    CRect t;
    dlg.tabs.GetWindowRect(&t);
    // Tabs are 72 wide and 26 high, so 72 + 36 and 13 hit the middle of the second one.
    desk.Click(t.left + 72 + 36, t.top + 13);  // the second tab
  });
  desk.Script([&] {
    // Drag the slider's knob, rest, and show a tip beside the slider.
    CRect sr;
    dlg.slider.GetWindowRect(&sr);
    // The thumb's rectangle is in the slider's own coordinates, hence the slider's screen corner
    // added below.
    const CRect thumb = dlg.slider.model.thumbRect;
    const CPoint knob(sr.left + thumb.CenterPoint().x, sr.top + thumb.CenterPoint().y);
    desk.MoveTo(knob.x, knob.y);
    desk.Advance(2);
    desk.Press(knob.x, knob.y);
    desk.MoveTo(knob.x - 10, knob.y);
    desk.MoveTo(knob.x - 20, knob.y);
    // The two moves have sent 1001 twice; 800 of rest while still pressed brings 1000, and the
    // release then adds 1000 and 1001.
    desk.Advance(800);
    desk.Release(knob.x - 20, knob.y);
    tip.ShowTip(L"拖动滑块可以调整眼影的浓淡，松开后立即生效。", sr.right + 4, sr.top + sr.Height() / 2);
    // Lets the tip and the moved knob paint before the whole desktop is photographed.
    desk.Pump();
    const std::wstring path = prefix + L"-masked.png";
    if (desk.SaveScreenshot(path)) result.shots.push_back(path);
    tip.ShowWindow(SW_HIDE);
  });
  desk.Script([&] {
    CString text;
    // Read while the dialog is open, since the edit's window is gone once DoModal returns.
    dlg.note.GetWindowText(text);
    result.note = text.str();
    // The skinned close button ends the dialog like its cancel action.
    const CRect close = dlg.closeButton.rect;
    CRect w;
    dlg.GetWindowRect(&w);
    desk.MoveTo(w.left + close.CenterPoint().x, w.top + close.CenterPoint().y);
    desk.Click(w.left + close.CenterPoint().x, w.top + close.CenterPoint().y);
  });
  result.dialogResult = dlg.DoModal();
  // These records are members of the dialog object, so they outlive its windows.
  result.clicked = dlg.clicked;
  result.tabNotices = dlg.tabNotices;
  result.sliderCodes = dlg.sliderCodes;
  result.sliderPos = dlg.slider.GetPos();
  mask.ShowWindow(SW_HIDE);
  // The two popups go before the main window they were created with.
  tip.DestroyWindow();
  mask.DestroyWindow();
  mainWnd.DestroyWindow();
  return result;
}

}  // namespace skindemo
