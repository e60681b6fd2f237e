/*
 * Builds the save dialog from a template made in code, fills it with default values, and turns a
 * press of the save button into a file. OnSave takes the typed fields into the members, has them
 * checked, and sends the target path either to the JPEG export or to the project writer; both
 * answer null for success, which is what closes the dialog. The photo and its makeup come from the
 * view, which the dialog reads but does not own. The client size stored by OnSize drives the
 * painting, the place of the close button and the strip that drags the window.
 */
#include "kalyra/app/CPopOutTipSave.h"

#include <algorithm>

#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/PhotoSaving.h"
#include "kalyra/ui/COwnDrawWnd.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/win/Dialog.h"

BEGIN_MESSAGE_MAP(CPopOutTipSave, CDialog)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_SAVE_OK, OnSave)
  ON_BN_CLICKED(IDC_SAVE_CANCEL, OnCancelButton)
  ON_BN_CLICKED(IDC_SAVE_CLOSE, OnCloseButton)
  ON_BN_CLICKED(IDC_SAVE_CHOOSE, OnChoosePath)
END_MESSAGE_MAP()

void RegisterSaveDialogTemplate() {
  using platform::win::DialogItem;
  platform::win::DialogTemplate t;
  t.style = WS_POPUP | WS_SYSMENU | DS_CENTER;
  t.cx = 200;
  t.cy = 134;
  t.fontFace = L"微软雅黑";
  t.pointSize = 9;
  const DWORD label = WS_CHILD | WS_VISIBLE | SS_LEFT;
  const DWORD drawn = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
  // Single-line fields: a folder or file name never holds a line break.
  const DWORD field = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
  t.items = {
      {L"Static", L"Kalyra 保存选项", IDC_SAVE_TITLE, label, 0, 24, 4, 86, 9},
      {L"Static", L"图片保存路径：", 1006, label, 0, 21, 26, 86, 9},
      {L"Edit", L"", IDC_SAVE_FOLDER, field, 0, 21, 39, 131, 12},
      {L"Button", L"", IDC_SAVE_CHOOSE, drawn, 0, 159, 39, 30, 12},
      {L"Static", L"名称及格式：", 1007, label, 0, 21, 56, 86, 9},
      {L"Static", L"名 称：", 1008, label, 0, 30, 71, 24, 8},
      {L"Edit", L"", IDC_SAVE_NAME, field, 0, 62, 69, 69, 12},
      {L"Static", L"格 式：", 1009, label, 0, 30, 89, 24, 8},
      {L"Static", L"", IDC_SAVE_FORMAT, WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_NOTIFY, 0, 62, 88, 69, 12},
      {L"Button", L"", IDC_SAVE_OK, drawn, 0, 40, 114, 47, 12},
      {L"Button", L"", IDC_SAVE_CANCEL, drawn, 0, 107, 114, 47, 12},
      {L"Button", L"", IDC_SAVE_CLOSE, drawn, 0, 174, 4, 13, 10},
  };
  platform::win::RegisterDialogTemplateOnce(IDD_TIP_SAVE, std::move(t));
}

CPopOutTipSave::CPopOutTipSave(const ProgramContext& context, CWnd* parent)
    : CDialog(IDD_TIP_SAVE, parent), context(context) {
  RegisterSaveDialogTemplate();
  // The brush takes its colour once, here. Changing bkColor later would recolour the painted
  // background but not the brush that OnCtlColor hands out.
  bkBrush.CreateSolidBrush(bkColor);
}

CPopOutTipSave::~CPopOutTipSave() = default;

void CPopOutTipSave::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SAVE_OK, saveButton);
  DDX_Control(dx, IDC_SAVE_CANCEL, cancelButton);
  DDX_Control(dx, IDC_SAVE_CLOSE, closeButton);
  DDX_Control(dx, IDC_SAVE_CHOOSE, chooseButton);
  // The folder is shown and typed as the system writes paths, and kept in the program's form.
  CString shownFolder = CString(platform::Utf8ToWide(platform::NativePath(folderText.str())).c_str());
  DDX_Text(dx, IDC_SAVE_FOLDER, shownFolder);
  // When the fields are being filled, the local text only feeds the edit. The member is written
  // back only on the saving pass, so showing the folder never alters the stored form.
  if (dx->m_bSaveAndValidate) folderText = CString(platform::ProgramPath(platform::WideToUtf8(shownFolder.str())).c_str());
  DDX_Text(dx, IDC_SAVE_NAME, nameText);
  DDX_Control(dx, IDC_SAVE_NAME, nameEdit);
  DDX_Control(dx, IDC_SAVE_FOLDER, folderEdit);
  DDX_Control(dx, IDC_SAVE_FORMAT, formatList);
}

BOOL CPopOutTipSave::OnInitDialog() {
  CDialog::OnInitDialog();
  const SkinImages& s = context.images;
  const struct {
    COwnDrawButton* button;
    const wchar_t* key;
  } captioned[] = {{&saveButton, L"KYPopOutTipSaveConfirm"},
                   {&cancelButton, L"KYPopOutTipSaveCancel"},
                   {&chooseButton, L"KYPopOutTipSaveChoosePath"}};
  for (const auto& c : captioned) {
    c.button->caption = context.Text(c.key);
    c.button->SetImages(s.btn_dlg_bg, s.btn_dlg_bg_over1, s.btn_dlg_bg_over1);
    c.button->bkColor = bkColor;
  }
  // The title starts where the drawn logo ends, so the two never overlap.
  if (CWnd* title = GetDlgItem(IDC_SAVE_TITLE); title && title->m_hWnd) {
    CRect r;
    title->GetWindowRect(&r);
    ScreenToClient(&r);
    // Must match OnPaint, which draws the logo at x 5 and at four fifths of its size; 4 more
    // pixels are the gap. A logo 100 wide gives 5 + 80 + 4 = 89. A title that already starts
    // further right stays where it is.
    const int logoRight = 5 + SkinWidth(s.logo) * 4 / 5 + 4;
    if (r.left < logoRight) title->SetWindowPos(nullptr, logoRight, r.top, r.Width(), r.Height(), SWP_NOZORDER);
  }
  closeButton.SetImages(s.button_close_normal, s.button_close_hover, s.button_close_hover);
  closeButton.bkColor = bkColor;
  // A size message that arrives before the controls are attached finds the button without a window
  // and skips it, so it is placed again here.
  PlaceCloseButton();
  nameText = L"Kalyra001";
  folderText = AppFolderPath + L"Result Saved";
  // Shows the two defaults set above. They replace whatever a caller put into nameText and
  // folderText before DoModal.
  UpdateData(FALSE);
  formatList.AddString(L".jpg");
  formatList.AddString(L".olmk");
  formatList.SetCurSel(0);
  return TRUE;
}

void CPopOutTipSave::PlaceCloseButton() {
  if (!closeButton.m_hWnd) return;
  const SkinImage close = context.images.button_close_normal;
  // Without a usable image the button keeps its place from the template.
  if (SkinWidth(close) <= 0) return;
  // The right edge ends 8 pixels inside the client area: with a client width of 400 and an image
  // 20 wide, the left edge is 372.
  closeButton.SetWindowPos(nullptr, clientWidth - SkinWidth(close) - 8, 5, SkinWidth(close), SkinHeight(close),
                           SWP_NOZORDER);
}

void CPopOutTipSave::ShowMessage(const char* key) {
  CString text = context.Text(key);
  if (text.IsEmpty()) text = CString(platform::Utf8ToWide(key).c_str());  // never an empty box
  AfxMessageBox(text, MB_OK);
}

void CPopOutTipSave::OnSave() {
  // Comes before the field check, so with no photo the user gets this message whatever the fields
  // hold.
  if (!view || !view->workPhoto) {
    ShowMessage("KYPopOutTipSaveTip01");
    return;
  }
  // Brings the typed folder and name into the members; without it the check would judge the values
  // of the last exchange.
  UpdateData(TRUE);
  const CString format = formatList.SelectedText();
  const SaveCheck check = CheckSaveFields(folderText, nameText, format);
  if (check.messageKey) {
    ShowMessage(check.messageKey);
    if (check.clearFolder) {
      // Member and edit are emptied together. If only the member were, the next UpdateData(TRUE)
      // would read the refused text back from the edit.
      folderText.Empty();
      folderEdit.SetWindowText(L"");
    }
    if (check.focus == SaveField::Folder) folderEdit.SetFocus();
    else if (check.focus == SaveField::Name) nameEdit.SetFocus();
    else if (check.focus == SaveField::Format) formatList.SetFocus();
    return;
  }
  const CString target = SaveTargetPath(folderText, nameText, format);
  // Only an exact .olmk writes a project; any other format that passed the check is exported as
  // JPEG.
  const char* failure = format.str() == L".olmk" ? WriteMakeupProject(target) : ExportPhoto(target);
  if (failure) {
    ShowMessage(failure);
    return;
  }
  // Called directly because OnOK is overridden to do nothing.
  EndDialog(IDOK);
}

const char* CPopOutTipSave::ExportPhoto(const CString& target) {
  // Rendered anew for every export, so the file shows the makeup as it is now and not an earlier
  // snapshot.
  RenderSnapshot();
  return ExportPhotoJpeg(target, snapshot.get());
}

void CPopOutTipSave::RenderSnapshot() {
  // The leading :: picks the free function; without it the name would find this member, which
  // takes no arguments. The snapshot owns the returned bitmap, and without a view it becomes null.
  snapshot.reset(view ? ::RenderSnapshot(view->workPhoto.get(), view->makeupOverlay.get()) : nullptr);
}

const char* CPopOutTipSave::WriteMakeupProject(const CString& target) {
  if (!view || !view->workPhoto) return "KYPopOutTipSaveTip05";
  MakeupProjectInput input;
  input.presetName = presetName;
  input.records = records;
  // Points into the view's own document, so the view must stay alive until the writer returns.
  input.slots = &view->Document();
  input.landmarks = view->landmarks;
  input.controlPoints = view->controlPoints;
  input.blushFillMode = blushFillMode;
  input.presetLips[0] = presetLips[0];
  input.presetLips[1] = presetLips[1];
  return WriteMakeupProjectFiles(target, view->workPhoto.get(), std::move(input), context.TextLookup(), AppFolderPath);
}

int CPopOutTipSave::GetEncoderClsid(const WCHAR* mime, Gdiplus::CLSID* clsid) { return ::GetEncoderClsid(mime, clsid); }

void CPopOutTipSave::OnChoosePath() {
  CommonDialogProvider* provider = AfxGetCommonDialogProvider();
  if (!provider) return;
  FileDialogRequest request;
  request.folder = true;
  request.title = context.Text("KYPopOutTipSaveTip04").str();
  std::wstring chosen;
  // A cancelled or empty choice leaves folder and name untouched.
  if (!provider->ChooseFile(m_hWnd, request, &chosen) || chosen.empty()) return;
  UpdateData(TRUE);  // the name keeps what was typed
  folderText = CString(platform::ProgramPath(platform::WideToUtf8(chosen)).c_str());
  UpdateData(FALSE);
}

void CPopOutTipSave::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  RoundWindowCorners(*this, 8);
  // Stored before PlaceCloseButton, which computes the button's position from clientWidth.
  clientWidth = cx;
  clientHeight = cy;
  PlaceCloseButton();
}

void CPopOutTipSave::OnPaint() {
  CPaintDC dc(this);
  // The return comes after CPaintDC is built: its BeginPaint validates the window, and without
  // that Windows would keep sending paint messages.
  if (clientWidth <= 0 || clientHeight <= 0) return;
  const SkinImage logo = context.images.logo;
  const int Lw = SkinWidth(logo), Lh = SkinHeight(logo);
  // Everything is drawn into this bitmap and copied in one step, so the window never shows a
  // half-drawn state. The inner block ends the drawing object before the bitmap is used as a
  // source.
  Gdiplus::Bitmap picture(clientWidth, clientHeight, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&picture);
    g.Clear(Gdiplus::Color(255, GetRValue(bkColor), GetGValue(bkColor), GetBValue(bkColor)));
    if (Lw > 0) g.DrawImage(logo, 5, 3, Lw * 4 / 5, Lh * 4 / 5);
    Gdiplus::Pen white(Gdiplus::Color(255, 255, 255, 255), 1.0f);
    // The line lies at the logo's full height, the same limit OnLButtonDown uses for the drag
    // strip.
    g.DrawLine(&white, 0, Lh, clientWidth, Lh);
  }
  Gdiplus::Graphics screen(dc.m_hDC);
  screen.DrawImage(&picture, 0, 0, clientWidth, clientHeight);
}

void CPopOutTipSave::OnLButtonDown(UINT flags, CPoint p) {
  // The strip above the logo's lower edge moves the caption-less dialog.
  if (p.x < clientWidth && p.y < SkinHeight(context.images.logo))
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(p.x, p.y));
  CDialog::OnLButtonDown(flags, p);
}

HBRUSH CPopOutTipSave::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkMode(TRANSPARENT);
  // The dialog keeps ownership of the brush; Windows only paints with it and must not be left with
  // a deleted one.
  return bkBrush;
}
