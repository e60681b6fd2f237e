// The modal save-options dialog: a folder, a file name and a format; it saves the made-up photo
// as JPEG or writes a makeup project file. Each failure shows its message and leaves the dialog
// open; only a save that wrote its file closes it with OK.
#pragma once
#include <memory>

#include "kalyra/app/FormatDropList.h"
#include "kalyra/app/MakeupProjectWriter.h"
#include "kalyra/renderer/MakeupVocabulary.h"
#include "kalyra/ui/COwnDrawButton.h"
#include "kalyra/ui/ProgramContext.h"
#include "kalyra/ui/TransEdit.h"
#include "platform/mfc/Afx.h"

class CKalyraView;

constexpr UINT IDD_TIP_SAVE = 175;
constexpr int IDC_SAVE_OK = 1001, IDC_SAVE_CANCEL = 1002, IDC_SAVE_CLOSE = 1003, IDC_SAVE_CHOOSE = 1004,
              IDC_SAVE_TITLE = 1005, IDC_SAVE_FOLDER = 1010, IDC_SAVE_NAME = 1011, IDC_SAVE_FORMAT = 1016;

class CPopOutTipSave : public CDialog {
 public:
  explicit CPopOutTipSave(const ProgramContext& context, CWnd* parent = nullptr);
  ~CPopOutTipSave() override;

  const ProgramContext& context;
  COLORREF bkColor = RGB(236, 236, 236);
  CBrush bkBrush;
  std::unique_ptr<Gdiplus::Bitmap> snapshot;  // the last made-up photo rendered
  COwnDrawButton saveButton, cancelButton, closeButton, chooseButton;
  CString folderText, nameText;
  TransEdit nameEdit, folderEdit;
  FormatDropList formatList;
  int clientWidth = 0, clientHeight = 0;

  // What the project file takes beyond the view: the history records in the order applied, the
  // left bar's full-makeup name and the blush fill mode. The caller sets them before DoModal.
  CKalyraView* view = nullptr;  // what is saved (null: nothing)
  MakeupLayerList records;
  CString presetName;
  BlushFill blushFillMode = BlushFill::Single;
  bool presetLips[2] = {false, false};  // the lip colour and liner a full-makeup preset drew

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}  // Enter never closes it

  void OnSave();
  void OnChoosePath();
  void RenderSnapshot();
  // Both answer the language key of the failure's message, or null when the file was written.
  const char* WriteMakeupProject(const CString& target);
  const char* ExportPhoto(const CString& target);
  static int GetEncoderClsid(const WCHAR* mime, Gdiplus::CLSID* clsid);

 protected:
  void OnCancelButton() { OnCancel(); }
  void OnCloseButton() { OnCancel(); }
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint p);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowMessage(const char* key);
  void PlaceCloseButton();
};

// The dialog's template; calling it again changes nothing.
void RegisterSaveDialogTemplate();
