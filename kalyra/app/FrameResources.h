// The frame's resources as the program's resource file would hold them: the dialog templates of
// its prompts and of the web pane, and its two pop-up menus.
#pragma once
#include "platform/core/WinTypes.h"

constexpr UINT IDD_TIP_SAVEAS = 174, IDD_BE_SAVE = 170, IDD_SOFT_UPDATE_TIP = 176, IDD_ADVERTISE = 171,
               IDD_ABOUTBOX = 100;
constexpr UINT IDR_SKIN_MENU = 159, IDR_HELP_MENU = 157;
constexpr UINT ID_HELP_HAIRSTYLE_SITE = 32771, ID_HELP_WEBSITE = 32772;
constexpr int IDC_TIP_CLOSE = 1041, IDC_TIP_SAVE = 1046, IDC_TIP_EXIT = 1047, IDC_TIP_STAY = 1048;
constexpr int IDC_BESAVE_YES = 1041, IDC_BESAVE_NO = 1039, IDC_BESAVE_CANCEL = 1042;
constexpr int IDC_UPDATE_TEXT = 1044, IDC_BROWSER = 1043;

// Registers the templates and menus; calling it again changes nothing.
void RegisterFrameResources();
