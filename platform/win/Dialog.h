// Dialogs from templates written in C++ (positions and sizes in dialog units of the template
// font), the dialog window class and keyboard handling, and the standard controls: push button
// (with owner draw), static text and edit.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "platform/win/WinUser.h"

namespace platform::win {

struct DialogItem {
  std::wstring className;  // L"Button", L"Edit", L"Static" or a registered class
  std::wstring text;
  int id = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DWORD exStyle = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units; the size is the client area
  std::wstring caption;
  std::wstring fontFace = L"MS Shell Dlg";
  int pointSize = 8;
  std::vector<DialogItem> items;
};

// Templates by resource id, as the program's resources would hold them.
void RegisterDialogTemplate(int id, DialogTemplate t);
const DialogTemplate* FindDialogTemplate(int id);
// Registers `t` under `id` unless a template is there already: dialog classes call it each time
// they are made, and a template registered first (a test's, say) stays.
void RegisterDialogTemplateOnce(int id, DialogTemplate t);
// A captioned modal dialog of cx x cy dialog units, centred on its owner, in the 9 point template
// font: the start of the skinned pop-ups, which draw their controls themselves.
DialogTemplate CentredModalTemplate(short cx, short cy);
// Registers under `id`, unless a template is there already, a plain visible popup of cx x cy
// dialog units: the holder window tests and demos place child panels in.
void RegisterPopupTemplate(int id, short cx, short cy);

// The template font's average character width and height in pixels.
SIZE DialogBaseUnits(const DialogTemplate& t);
// Dialog units to pixels with the given base units.
RECT DialogUnitsToPixels(const RECT& dlu, SIZE base);

// Creates the dialog window and its controls, sends WM_SETFONT and WM_INITDIALOG (lParam
// `param`); focuses the first tab stop when WM_INITDIALOG returns TRUE.
HWND CreateDialogFromTemplate(const DialogTemplate& t, HWND parent, LPARAM param);

// The standard control and dialog class names.
extern const wchar_t* const kDialogClass;  // L"#32770"
void RegisterStandardClasses();

// Popup menu item geometry, for tests that click into a tracked menu.
RECT PopupMenuItemRect(int index);

}  // namespace platform::win

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL IsDialogMessage(HWND dialog, MSG* msg);
BOOL MapDialogRect(HWND dialog, RECT* r);
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int size);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);

// Menus.
HMENU CreatePopupMenu();
HMENU CreateMenu();
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text);
BOOL DestroyMenu(HMENU menu);
HMENU GetSubMenu(HMENU menu, int pos);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);
// Runs the menu modally; with TPM_RETURNCMD returns the chosen command (0 for none), otherwise
// posts WM_COMMAND to the owner and returns nonzero when something was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* ignored);
