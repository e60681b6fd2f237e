/*
 * Builds the frame's dialog templates and menus in code and registers each under its resource id,
 * which is how the dialog classes then refer to them. Every block fills a fresh DialogTemplate, so
 * no style or font carries over from one dialog to the next. The skin menu is generated from
 * SkinThemes(), so a theme added to that list appears in the menu without a change here.
 */
#include "kalyra/app/FrameResources.h"

#include "kalyra/app/FrameThemes.h"
#include "platform/mfc/Afx.h"

void RegisterFrameResources() {
  using platform::win::DialogTemplate;
  using platform::win::RegisterDialogTemplate;
  // Owner-drawn buttons show nothing by themselves: the dialog that uses them has to paint them,
  // which is why their texts are empty.
  const DWORD drawn = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
  {
    DialogTemplate t;
    // Without WS_CAPTION there is no title bar, so the template brings its own close button in the
    // top right corner.
    t.style = WS_POPUP | WS_SYSMENU | DS_CENTER;
    // Sizes and positions are dialog units, which follow the font: 4 units across are one average
    // character width, 8 units down one character height.
    t.cx = 254;
    t.cy = 137;
    t.fontFace = L"微软雅黑";
    t.pointSize = 9;
    t.items = {
        {L"Button", L"", IDC_TIP_CLOSE, drawn, 0, 231, 4, 16, 14},
        {L"Button", L"", IDC_TIP_SAVE, drawn, 0, 40, 63, 50, 14},
        {L"Button", L"", IDC_TIP_EXIT, drawn, 0, 40, 86, 50, 14},
        {L"Button", L"", IDC_TIP_STAY, drawn, 0, 40, 108, 50, 14},
    };
    RegisterDialogTemplate(IDD_TIP_SAVEAS, t);
  }
  {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.cx = 146;
    t.cy = 39;
    t.caption = L"Orlenza彩妆";
    t.fontFace = L"Microsoft Sans Serif";
    t.pointSize = 10;
    // The id 0xFFFF marks a static text that no code addresses. Control ids need to be unique only
    // within one dialog, so IDC_BESAVE_YES may share 1041 with IDC_TIP_CLOSE.
    t.items = {
        {L"Static", L"继续会去掉当前妆容，先保存吗？", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 12, 8, 122, 10},
        {L"Button", L"是", IDC_BESAVE_YES, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 11, 23, 36, 10},
        {L"Button", L"否", IDC_BESAVE_NO, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 56, 23, 36, 10},
        {L"Button", L"取消", IDC_BESAVE_CANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 101, 23, 36, 10},
    };
    RegisterDialogTemplate(IDD_BE_SAVE, t);
  }
  {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.cx = 187;
    t.cy = 65;
    // The message starts empty but has a real id, because CDlgSoftUpdateTip sets its text on
    // opening.
    t.items = {
        {L"Static", L"", IDC_UPDATE_TEXT, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 21, 13, 138, 24},
        {L"Button", L"确定", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 25, 38, 50, 14},
        {L"Button", L"取消", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 105, 38, 50, 14},
    };
    RegisterDialogTemplate(IDD_SOFT_UPDATE_TIP, t);
  }
  {
    // The browser host: a plain child the pane's data exchange attaches its browser to.
    DialogTemplate t;
    t.style = WS_CHILD;
    t.cx = 184;
    t.cy = 143;
    t.items = {{L"Static", L"", IDC_BROWSER, WS_CHILD | WS_VISIBLE, 0, 7, 3, 161, 131}};
    RegisterDialogTemplate(IDD_ADVERTISE, t);
  }
  {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.cx = 235;
    t.cy = 55;
    t.caption = L"关于 Kalyra";
    t.fontFace = L"宋体";
    t.pointSize = 9;
    t.items = {
        {L"Static", L"Kalyra 1.0 版", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 40, 10, 119, 8},
        {L"Static", L"版权所有 (C) 2026", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 40, 25, 119, 8},
        {L"Button", L"确定", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 178, 7, 50, 16},
    };
    RegisterDialogTemplate(IDD_ABOUTBOX, t);
  }
  std::vector<MenuItemDef> skins;
  for (const SkinTheme& theme : SkinThemes()) {
    // An entry with neither text nor command goes in front of the default skin to set it apart
    // from the themes listed before it.
    if (theme.command == ID_SKIN_DEFAULT) skins.push_back({L"", 0, {}});
    skins.push_back({theme.menuText, theme.command, {}});
  }
  // The top level holds one titled entry with the choices beneath it, so the pop-up itself is
  // submenu 0.
  AfxRegisterMenu(IDR_SKIN_MENU, {{L"皮肤", 0, skins}});
  AfxRegisterMenu(IDR_HELP_MENU,
                  {{L"帮助", 0, {{L"Orlenza图片网站", ID_HELP_WEBSITE, {}}, {L"Orlenza发型设计软件网站", ID_HELP_HAIRSTYLE_SITE, {}}}}});
}
