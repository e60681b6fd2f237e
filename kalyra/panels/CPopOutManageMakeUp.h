// The user preset manager: the user's own full-makeup presets nine to a page, with their
// thumbnails (the browser panel's) and names; a selected preset is deleted with its file, the later
// files move down one number and the browser panel follows.
#pragma once
#include "kalyra/presets/UserPresetManager.h"
#include "kalyra/ui/COwnDrawDialog.h"

class CChildDlgFullMakeup;

enum : UINT { IDD_POPOUT_MANAGE_MAKEUP = 161 };

class CPopOutManageMakeUp : public COwnDrawDialog {
  DECLARE_DYNAMIC(CPopOutManageMakeUp)

 public:
  explicit CPopOutManageMakeUp(const ProgramContext& context, CWnd* parent = nullptr);
  ~CPopOutManageMakeUp() override;

  // The browser whose lists are shown and edited; the opener sets it before DoModal.
  CChildDlgFullMakeup* presetPanel = nullptr;

  enum ButtonIndex { Up = 0, Down = 1, Delete = 2, Close = 3 };
  struct ButtonRecord {
    SkinImage normal = nullptr, hover = nullptr;
    CRect rect;
    CString caption;
  };
  ButtonRecord buttons[4];
  UserPresetList presets;
  PresetManagerLayout layout;
  bool slotShown[kManagerPresetsPerPage] = {};
  CString heading, countText, noSelectionText;
  CPoint mousePoint{-1, -1}, previousPoint{-1, -1};
  int clientWidth = 0, clientHeight = 0;

  BOOL OnInitDialog() override;
  // Every way of closing comes here: the browser shows all presets again.
  void OnCancel() override;
  void OnOK() override {}

  // Each pane drawn into a picture of its size and copied to its place in the window.
  void DrawPresetPage(CDC& dc, const CRect& pane);
  void DrawDialog(CDC& dc, const CRect& pane);
  void ShowPreviousPage();
  void ShowNextPage();
  // Deletes the selected preset (a message without one, or when a file step failed).
  void DeleteDiyPreset();
  void OnCloseButton() { OnCancel(); }
  // What a release of the left button at p does.
  void ClickAt(CPoint p);

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  DECLARE_MESSAGE_MAP()

 private:
  void Reload();
  void RedrawPane(const CRect& pane);
};
