/*
 * Drives a dialog in which a photo is previewed, given catalogue effects and drawn on with a pen.
 * OnInitDialog copies the work photo; effects read originalBitmap and write resultBitmap, and pen
 * strokes go into resultBitmap as well. OnSize fills layout, and the mouse handlers turn client
 * points into cells, tool rows or photo pixels through its rectangles, so it must be filled before
 * hit tests and drawing mean anything. The Render methods build whole off-screen pictures, which
 * OnPaint and the Draw methods put on the window. CommitEffect hands the result to the view.
 */
#include "kalyra/effects/CPopOutJiaoSe.h"

#include <algorithm>

#include "foundation/imaging/BrushStroke.h"
#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/effects/EffectCatalogueResources.h"
#include "kalyra/ui/SkinButton.h"
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SkinResources.h"

namespace {

// GDI+ takes a width and height where CRect keeps its right and bottom edges.
Gdiplus::Rect GdiRect(const CRect& r) { return Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()); }

Gdiplus::RectF GdiRectF(int x, int y, int w, int h) {
  return Gdiplus::RectF(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
}

// A white picture of an area's size to draw that area on, or null for an empty area.
std::unique_ptr<Gdiplus::Bitmap> AreaPicture(const CRect& area) {
  if (area.Width() <= 0 || area.Height() <= 0) return nullptr;
  auto picture = std::make_unique<Gdiplus::Bitmap>(area.Width(), area.Height(), PixelFormat32bppARGB);
  // The Graphics is a temporary that ends with this statement, so it no longer holds the bitmap
  // when a caller opens its own Graphics on it.
  Gdiplus::Graphics(picture.get()).Clear(Gdiplus::Color(255, 255, 255, 255));
  return picture;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPopOutJiaoSe, COwnDrawDialog)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(kCatalogueOriginal, ShowOriginal)
  ON_BN_CLICKED(kCatalogueOk, CommitEffect)
  ON_BN_CLICKED(kCatalogueCancel, CancelCatalogue)
  ON_BN_CLICKED(kCataloguePreviousPage, ShowPreviousPage)
  ON_BN_CLICKED(kCatalogueNextPage, ShowNextPage)
END_MESSAGE_MAP()

CPopOutJiaoSe::CPopOutJiaoSe(const ProgramContext& context, CWnd* parent)
    : COwnDrawDialog(context, kCatalogueTemplate, parent) {
  RegisterEffectCatalogueTemplates();
  // Its close box lies over the main window's button that opens it again.
  closeOnRelease = true;
}

CPopOutJiaoSe::~CPopOutJiaoSe() = default;

// Both lists share one index, the entry's place in the tab, so they are emptied together.
void CPopOutJiaoSe::FreeThumbnails() {
  thumbnails.clear();
  entryNames.clear();
}

// Releases the photo-sized copies and the source of the thumbnails. The thumbnails are bitmaps of
// their own and stay until FreeThumbnails.
void CPopOutJiaoSe::FreePictures() {
  for (std::unique_ptr<Gdiplus::Bitmap>* b : {&resultBitmap, &originalBitmap, &strokeStartBitmap, &thumbnailBase})
    b->reset();
}

void CPopOutJiaoSe::DoDataExchange(CDataExchange* dx) {
  COwnDrawDialog::DoDataExchange(dx);
  DDX_Control(dx, kCatalogueOriginal, originalButton);
  DDX_Control(dx, kCatalogueOk, okButton);
  DDX_Control(dx, kCatalogueCancel, cancelButton);
  DDX_Control(dx, kCataloguePreviousPage, previousPageButton);
  DDX_Control(dx, kCatalogueNextPage, nextPageButton);
}

// The order matters: pictures and button faces first, then the resize that fills layout, then
// displayRect, and the first tab last because it needs both thumbnailBase and layout.
BOOL CPopOutJiaoSe::OnInitDialog() {
  COwnDrawDialog::OnInitDialog();
  caption = L"   " + context.Text(L"KYPopOutJiaoSeTitleText");
  CMainFrame* frame = mainFrame;
  // If either pointer is missing both are replaced, so the stack and the slot come from the same
  // owner.
  if (!stack || !handOver) {
    stack = frame ? &frame->bitmapHistory : &ownStack_;
    handOver = frame ? &frame->editBitmap : &ownHandOver_;
  }
  // A view handed in by the opener wins over the frame's own.
  if (!view && frame) view = frame->view;
  MakeupDocument* doc = DocumentOf(view);
  // Pictures left by an earlier opening may be of another photo or size: each opening starts
  // with an empty stack, so Undo never brings back a picture from before it.
  photofx::PenHistory(*stack, *handOver).Clear();
  painting = strokeMoved = 0;
  FreePictures();
  if (view && doc->workPhoto) {
    resultBitmap = photofx::CopyArgb(doc->workPhoto.get());
    originalBitmap = photofx::CopyArgb(resultBitmap.get());
    strokeStartBitmap = photofx::CopyArgb(originalBitmap.get());
  }
  if (resultBitmap) {
    const int w = static_cast<int>(resultBitmap->GetWidth()), h = static_cast<int>(resultBitmap->GetHeight());
    // With the default 100 by 100 cell the photo is fitted into a box of 102 by 77, which leaves
    // the lower strip of the cell to the name.
    thumbnailRect = FitImageRect(CRect(0, 0, cellWidth + 2, cellHeight - 23), w, h);
    // An empty fit leaves thumbnailBase null, since a bitmap needs both sides above zero.
    if (thumbnailRect.Width() > 0 && thumbnailRect.Height() > 0) {
      thumbnailBase =
          std::make_unique<Gdiplus::Bitmap>(thumbnailRect.Width(), thumbnailRect.Height(), PixelFormat32bppARGB);
      Gdiplus::Graphics(thumbnailBase.get())
          .DrawImage(doc->workPhoto.get(), 0, 0, thumbnailRect.Width(), thumbnailRect.Height());
    }
  }
  // The faces are set before the resize further down because OnSize takes the button sizes and
  // spacing from normalImage.
  const SkinImages& s = context.images;
  originalButton.SetImages(s.pz_btnyt_normal, s.pz_btnyt_hover, s.pz_btnyt_down);
  okButton.SetImages(s.wc_btn_normal1, s.wc_btn_over1, s.wc_btn_down1);
  cancelButton.SetImages(s.qx_btn_normal1, s.qx_btn_over1, s.qx_btn_down1);
  previousPageButton.SetImages(s.btn_dlg_bg, s.btn_dlg_bg_over1, s.btn_dlg_bg_over1);
  nextPageButton.SetImages(s.btn_dlg_bg, s.btn_dlg_bg_over1, s.btn_dlg_bg_over1);
  previousPageButton.caption = context.Text(L"KYPopOutJiaoSeBtnUp");
  nextPageButton.caption = context.Text(L"KYPopOutJiaoSeBtnDown");
  for (COwnDrawButton* b : {&originalButton, &okButton, &cancelButton, &previousPageButton, &nextPageButton})
    b->bkColor = bkColor;
  CString key;
  for (int i = 0; i < photofx::kCatalogueTabs; ++i) {
    // The two-digit format counts from 1, so tab 0 reads KYPopOutJiaoSeTip01.
    key.Format(L"KYPopOutJiaoSeTip%.2d", i + 1);
    tabNames[i] = context.Text(key);
  }
  for (int i = 0; i < photofx::kToolRows; ++i) {
    // Tool names continue in the same key series: row 0 reads KYPopOutJiaoSeTip07 and row 1
    // KYPopOutJiaoSeTip08.
    key.Format(L"KYPopOutJiaoSeTip%.2d", i + 7);
    toolNames[i] = context.Text(key);
  }
  const CString folder = AppFolderPath + L"\\SkinBag\\Default\\MainWnd\\";
  struct {
    std::unique_ptr<Gdiplus::Bitmap>& slot;
    const wchar_t* file;
  } images[] = {{toolColumnImage, L"mrjs_leftbg.png"},
                {toolArrowImage, L"mrjs_left_arraw.png"},
                {toolSelectedImage, L"mrjs_tab_f.png"},
                {toolHoverImage, L"mrjs_tab_h.png"}};
  // Each slot is a reference, so this assigns straight to the dialog's members. RenderToolColumn
  // tests each of them for null before drawing it.
  for (auto& image : images) image.slot = LoadOptionalImage(folder + image.file);

  // A change of size reaches OnSize before this call returns, so layout is ready for the lines
  // below that read previewRect.
  SetWindowPos(nullptr, 0, 0, 712, 606, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  allowDrag = 0;
  // Read after centring, because the mask and the pen panel are placed from these edges.
  CRect window;
  GetWindowRect(&window);
  if (frame) frame->ShowMaskAround(window);
  // The panel gets its links before Create, so they are in place while its window is being
  // initialised.
  penPanel.stack = stack;
  penPanel.handOver = handOver;
  penPanel.catalogue = this;
  if (penPanel.Create(kPenPanelTemplate, this)) {
    penPanel.MoveWindow(window.left + 80, window.bottom - 230, 250, 150);
    penPanel.ShowWindow(SW_SHOW);
  }
  if (resultBitmap) {
    // The preview shows the photo enlarged on the face.
    const int* face = doc->faceRect;
    const SIZE photo{static_cast<int>(resultBitmap->GetWidth()), static_cast<int>(resultBitmap->GetHeight())};
    // The target starts at 0, 0 rather than at the preview's place in the window. displayRect is
    // therefore relative to the preview, and OnPicture and ImagePoint subtract the preview's
    // origin before using it.
    displayRect = photofx::ZoomPhotoToRegion({face[0], face[1], face[2], face[3]}, photo,
                                             CRect(0, 0, layout.previewRect.Width(), layout.previewRect.Height()));
  }
  SelectEffectTab(0);
  return TRUE;
}

// Can run before DoDataExchange has attached the buttons, hence the m_hWnd test before each move.
void CPopOutJiaoSe::OnSize(UINT type, int cx, int cy) {
  COwnDrawDialog::OnSize(type, cx, cy);
  clientSize = CSize(cx, cy);
  layout = photofx::LayoutCatalogue(cx, cy, cellWidth, cellHeight);
  // The page size follows the layout and is set before ShowPageLabel, whose text comes from pages.
  pages.SetCellsPerPage(layout.cellsPerPage);
  const int top = layout.bottomRect.top;
  struct {
    COwnDrawButton& button;
    int x, y;
  } placed[] = {{originalButton, 56, top + 2}, {okButton, 150, top + 8}, {cancelButton, 300, top + 8}};
  // A button never starts closer than 8 pixels to the right of the one before it, whatever the
  // widths of the skin's faces.
  int nextFree = 0;
  // If the first face is 90 wide, nextFree becomes 56 + 90 + 8 = 154 and the second button moves
  // from 150 to 154. With a face of 80 it becomes 144, and the second button keeps its 150.
  for (auto& p : placed) {
    const int x = std::max(p.x, nextFree);
    if (p.button.m_hWnd)
      p.button.MoveWindow(x, p.y, SkinWidth(p.button.normalImage), SkinHeight(p.button.normalImage));
    nextFree = x + SkinWidth(p.button.normalImage) + 8;
  }
  if (previousPageButton.m_hWnd) previousPageButton.MoveWindow(&layout.previousPageRect);
  if (nextPageButton.m_hWnd) nextPageButton.MoveWindow(&layout.nextPageRect);
  ShowPageLabel();
}

void CPopOutJiaoSe::ShowPageLabel() {
  // The label has no member of its own and is looked up by id, which gives null while the control
  // does not exist.
  if (CWnd* label = GetDlgItem(kCataloguePageLabel)) {
    label->SetWindowText(pages.Label().c_str());
    label->MoveWindow(&layout.pageLabelRect);
  }
}

// Serves both sizes: SelectEffectTab passes thumbnail bitmaps, OnLButtonDown the full photo. The
// same tab and index therefore give the same effect in the cell and in the preview.
void CPopOutJiaoSe::ApplyPhotoEffect(int tab, int index, Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  const photofx::CatalogueEntry* entry = photofx::FindCatalogueEntry(tab, index);
  if (!entry) return;
  photofx::RunCatalogueEntry(*entry, destination, source);
  // entryNames has slots for the current tab only, so the index is checked against it before the
  // name is stored.
  if (index >= 0 && static_cast<size_t>(index) < entryNames.size())
    entryNames[static_cast<size_t>(index)] = context.Text(entry->nameKey);
}

// Runs every entry of the tab on the small photo at once, not just those on the visible page, so
// turning a page needs no new effect runs.
void CPopOutJiaoSe::SelectEffectTab(int tab) {
  FreeThumbnails();
  // Must come before the loop, because entryCount and tab() describe the tab that is selected.
  pages.SelectTab(tab);
  for (int k = 0; k < pages.entryCount(); ++k) {
    thumbnails.push_back(photofx::CopyArgb(thumbnailBase.get()));
    // The name slot is added before ApplyPhotoEffect runs, which writes a name only into a slot
    // that exists.
    entryNames.emplace_back();
    ApplyPhotoEffect(pages.tab(), k, thumbnails.back().get(), thumbnailBase.get());
  }
  ShowPageLabel();
  DrawCatalogue();
}

void CPopOutJiaoSe::ShowNextPage() {
  // False means the page did not change, so the label and the drawn cells still hold.
  if (!pages.NextPage()) return;
  ShowPageLabel();
  DrawCatalogue();
}

void CPopOutJiaoSe::ShowPreviousPage() {
  if (!pages.PreviousPage()) return;
  ShowPageLabel();
  DrawCatalogue();
}

void CPopOutJiaoSe::ShowOriginal() {
  // A copy is shown, so later strokes and effects cannot alter originalBitmap. If the copy fails,
  // the current result stays.
  if (auto original = photofx::CopyArgb(originalBitmap.get())) resultBitmap = std::move(original);
  DrawPreview();
}

// Leaves the dialog open with nothing replaced when MakeupMayGo refuses or a copy fails. Without a
// view or a picture it simply closes.
void CPopOutJiaoSe::CommitEffect() {
  if (view && resultBitmap) {
    MakeupDocument* doc = &view->Document();
    // The effect takes the makeup into the photo and starts a new history: a cancel stays here.
    if (CMainFrame* frame = mainFrame; frame && frame->view == view && !frame->MakeupMayGo()) return;
    // Both copies are made before anything is replaced, so a failed copy leaves the photos as they were.
    auto base = photofx::CopyArgb(resultBitmap.get()), before = photofx::CopyArgb(resultBitmap.get());
    if (!base || !before) return;
    view->SetPhoto(resultBitmap.get());
    // Each document slot owns its bitmap through a unique_ptr, so one copy could not serve both.
    doc->basePhoto = std::move(base);
    doc->beforePhoto = std::move(before);
    if (view->m_hWnd) view->Invalidate(FALSE);
    // The photo changed: the pen's pictures of the old one have nothing left to undo.
    if (stack && handOver) photofx::PenHistory(*stack, *handOver).Clear();
  }
  OnOK();
}

void CPopOutJiaoSe::ShowPenPanel(int flag) {
  if (flag != 0) return;
  if (penPanel.m_hWnd && !penPanel.IsWindowVisible()) penPanel.ShowWindow(SW_SHOW);
  // A stroke still running is ended as a release would, so its picture is not lost to Undo.
  if (painting) EndStroke();
}

bool CPopOutJiaoSe::OnPicture(CPoint p) const {
  if (!resultBitmap) return false;
  // The picture is displayRect clipped to the preview area: a zoomed one reaches far beyond it.
  const CRect& preview = layout.previewRect;
  // With the preview's corner at (70, 10), client point (100, 50) becomes (30, 40), the
  // coordinates displayRect is kept in.
  return preview.PtInRect(p) && displayRect.PtInRect(CPoint(p.x - preview.left, p.y - preview.top));
}

// Gives the cell's place on the page, not an entry. pages.EntryAt turns it into an entry index,
// which is negative for a cell without one.
int CPopOutJiaoSe::CellAt(CPoint p) const {
  for (int j = 0; j < layout.cellsPerPage; ++j)
    if (layout.cellRects[j].PtInRect(p)) return j;
  return -1;
}

int CPopOutJiaoSe::ToolRowAt(CPoint p) const {
  // toolRects are relative to the column, unlike tabRects and cellRects, which are in client
  // coordinates, so the point is shifted before it is compared.
  const CPoint q(p.x - layout.toolColumnRect.left, p.y - layout.toolColumnRect.top);
  if (!layout.toolColumnRect.PtInRect(p)) return -1;
  for (int i = 0; i < photofx::kToolRows; ++i)
    if (layout.toolRects[i].PtInRect(q)) return i;
  return -1;
}

// Reports the stroke to the history before clearing the flags, because strokeMoved tells it
// whether the pointer moved after the press. Callers check painting first, so a stroke is ended
// once.
void CPopOutJiaoSe::EndStroke() {
  if (stack && handOver)
    photofx::PenHistory(*stack, *handOver).StrokeEnded(strokeStartBitmap.get(), resultBitmap.get(), strokeMoved != 0);
  strokeMoved = 0;
  painting = 0;
}

namespace {

// Takes a client point to preview coordinates and from there to a pixel of the photo, undoing the
// zoom held in display. Fields other than x and y are zero.
PointerCoords ImagePoint(CPoint p, const CRect& preview, const CRect& display, Gdiplus::Bitmap* picture) {
  const CPoint q = photofx::PreviewToPhotoPoint(CPoint(p.x - preview.left, p.y - preview.top), display,
                                                static_cast<int>(picture->GetWidth()),
                                                static_cast<int>(picture->GetHeight()));
  PointerCoords c{};
  c.x = q.x;
  c.y = q.y;
  return c;
}

}  // namespace

void CPopOutJiaoSe::OnLButtonDown(UINT flags, CPoint p) {
  for (int i = 0; i < photofx::kCatalogueTabs; ++i)
    if (layout.tabRects[i].PtInRect(p)) SelectEffectTab(i);
  const int cell = CellAt(p);
  if (cell >= 0) {
    const int index = pages.EntryAt(cell);
    if (index >= 0) {
      // The source is the photo as opened, not the current result, so a second effect does not
      // build on the first.
      ApplyPhotoEffect(pages.tab(), index, resultBitmap.get(), originalBitmap.get());
      DrawPreview();
    }
  }
  // OnPicture is false without a resultBitmap, so the code inside may use it unchecked.
  if (painting == 0 && OnPicture(p)) {
    // While this is set OnPaint leaves the hand-over slot alone, so the bitmap under the pen is
    // not swapped during a stroke.
    painting = 1;
    // The paint core is created at the first press that finds none and is then used again.
    if (!PaintCoreStroke()) PaintCoreCreate();
    const COLORREF c = penPanel.penColor;
    const std::uint8_t rgb[3] = {GetRValue(c), GetGValue(c), GetBValue(c)};
    // The panel is read at each press, so a changed colour, size or opacity counts from the next
    // stroke. An opacity of 40 percent is passed as 0.4.
    PaintSetBrush(penPanel.BrushScale(), penPanel.OpacityPercent() / 100.0, rgb);
    const PointerCoords coords = ImagePoint(p, layout.previewRect, displayRect, resultBitmap.get());
    PaintStrokeBegin(&coords, resultBitmap.get());
    // One motion straight after the start paints at the pressed point, so a click without movement
    // leaves a mark too.
    PaintStrokeMotion(PaintCoreStroke(), resultBitmap.get(), PaintCoreOptions(), 0);
    DrawPreview();
  }
  COwnDrawDialog::OnLButtonDown(flags, p);
}

void CPopOutJiaoSe::OnMouseMove(UINT flags, CPoint p) {
  // Set before any drawing below, as the Render methods take the hover and the brush circle from
  // it.
  mousePoint = p;
  const int cell = CellAt(p);
  if (cell >= 0) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
  // Redraws only when the pointer enters another cell or leaves one. lastMousePoint must keep the
  // previous point until the end of this method for this comparison to work.
  if (cell != CellAt(lastMousePoint)) DrawCatalogue();
  if (ToolRowAt(p) != ToolRowAt(lastMousePoint)) DrawToolColumn();
  // Inside the preview but off the picture the stroke ends. Outside the preview neither branch
  // runs, and a running stroke waits for the pointer's return or the button's release.
  if (painting == 1 && layout.previewRect.PtInRect(p)) {
    if (OnPicture(p)) {
      strokeMoved = 1;
      const PointerCoords coords = ImagePoint(p, layout.previewRect, displayRect, resultBitmap.get());
      // The motion call takes no point, so the new pointer position has to be set first.
      PaintSetPointer(&coords);
      PaintStrokeMotion(PaintCoreStroke(), resultBitmap.get(), PaintCoreOptions(), 0);
      DrawPreview();
    } else {
      EndStroke();
    }
  }
  lastMousePoint = p;
  COwnDrawDialog::OnMouseMove(flags, p);
}

void CPopOutJiaoSe::OnLButtonUp(UINT flags, CPoint p) {
  const int row = ToolRowAt(p);
  // Row 0 is the pen; rows above 0 only show a message and leave selectedTool as it is.
  if (row == 0) {
    selectedTool = 0;
    ShowPenPanel(0);
    DrawToolColumn();
  } else if (row > 0) {
    AfxMessageBox(context.Text(L"KYPopOutJiaoSeTip16"), MB_OK);
  }
  // ShowPenPanel may already have ended the stroke; painting is 0 then and nothing is recorded
  // twice.
  if (painting == 1) EndStroke();
  COwnDrawDialog::OnLButtonUp(flags, p);
}

void CPopOutJiaoSe::OnDestroy() {
  // An unfinished stroke is dropped here without going to the history.
  painting = strokeMoved = 0;
  COwnDrawDialog::OnDestroy();
}

HBRUSH CPopOutJiaoSe::OnCtlColor(CDC* dc, CWnd*, UINT) {
  dc->SetBkMode(TRANSPARENT);
  // The brush is used after this call returns, so it has to be a member and not a local.
  return whiteBrush_;
}

void CPopOutJiaoSe::OnPaint() {
  CPaintDC dc(this);
  {
    Gdiplus::Graphics g(dc.GetSafeHdc());
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    // OnEraseBkgnd paints nothing, so this fill is the background. It leaves three pixels free at
    // the left and right and two at the bottom.
    g.FillRectangle(&white, 3, 0, clientSize.cx - 6, clientSize.cy - 2);
  }
  // Runs before the areas are rendered, so a picture handed over shows in this same paint. A
  // picture of another size has left the slot and is discarded at the end of the block.
  if (painting == 0 && handOver && *handOver) {
    // Only a picture of the photo's size may become the result.
    std::unique_ptr<Gdiplus::Bitmap> picture = photofx::PenHistory(*stack, *handOver).TakeHandOver();
    if (photofx::SameSize(picture.get(), originalBitmap.get())) resultBitmap = std::move(picture);
  }
  // All three pictures are finished before the first is drawn to the screen, which keeps the time
  // between the white fill and the content short.
  const struct {
    const CRect& area;
    std::unique_ptr<Gdiplus::Bitmap> picture;
  } areas[] = {{layout.previewRect, RenderPreview()},
               {layout.catalogueRect, RenderCatalogue()},
               {layout.toolColumnRect, RenderToolColumn()}};
  Gdiplus::Graphics g(dc.GetSafeHdc());
  for (const auto& a : areas)
    if (a.picture) g.DrawImage(a.picture.get(), a.area.left, a.area.top);
}

// Draws straight to the window without invalidating it, so a hover or a pen movement does not go
// through OnPaint and its white fill.
void CPopOutJiaoSe::Blit(const CRect& area, Gdiplus::Bitmap* picture) {
  if (!m_hWnd || !picture) return;
  CClientDC dc(this);
  Gdiplus::Graphics(dc.GetSafeHdc()).DrawImage(picture, area.left, area.top);
}

// The rendered picture is a temporary that lives until the whole statement ends, so Blit can work
// with a bare pointer.
void CPopOutJiaoSe::DrawPreview() { Blit(layout.previewRect, RenderPreview().get()); }
void CPopOutJiaoSe::DrawCatalogue() { Blit(layout.catalogueRect, RenderCatalogue().get()); }
void CPopOutJiaoSe::DrawToolColumn() { Blit(layout.toolColumnRect, RenderToolColumn().get()); }

std::unique_ptr<Gdiplus::Bitmap> CPopOutJiaoSe::RenderPreview() const {
  const CRect& area = layout.previewRect;
  auto picture = AreaPicture(area);
  if (!picture) return nullptr;
  Gdiplus::Graphics g(picture.get());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  if (resultBitmap) {
    // Pixel centres at their middle, so each photo pixel shows where the pen maps it, however
    // far the photo is enlarged.
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    g.DrawImage(resultBitmap.get(), GdiRect(displayRect));
    // Set back so that the half-pixel shift applies to the photo alone and not to the line and
    // circle below.
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeDefault);
  }
  Gdiplus::Pen grey(Gdiplus::Color(255, 195, 195, 195), 1);
  g.DrawLine(&grey, 0, area.Height() - 1, area.right, area.Height() - 1);
  if (selectedTool == 0) {
    // The brush circle in screen pixels, wherever the pointer was when the preview was drawn.
    const int d = 4 * penPanel.BrushScale();
    Gdiplus::Pen orange(Gdiplus::Color(255, 255, 128, 0), 2);
    const CPoint c(mousePoint.x - area.left, mousePoint.y - area.top);
    g.DrawEllipse(&orange, c.x - d / 2, c.y - d / 2, d, d);
  }
  return picture;
}

std::unique_ptr<Gdiplus::Bitmap> CPopOutJiaoSe::RenderCatalogue() const {
  const CRect& area = layout.catalogueRect;
  auto picture = AreaPicture(area);
  if (!picture) return nullptr;
  Gdiplus::Graphics g(picture.get());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  const int ox = area.left, oy = area.top;
  // Layout rectangles are in client coordinates while this picture starts at 0, 0, so each is
  // shifted by the area's corner before drawing.
  auto local = [&](const CRect& r) { return CRect(r.left - ox, r.top - oy, r.right - ox, r.bottom - oy); };
  Gdiplus::Pen grey(Gdiplus::Color(255, 195, 195, 195), 1);
  Gdiplus::Pen orange(Gdiplus::Color(255, 255, 128, 0), 2);
  g.DrawLine(&grey, 0, 0, 0, area.Height() - 1);
  const CRect firstTab = local(layout.tabRects[0]);
  g.DrawLine(&grey, 0, firstTab.bottom - 1, area.Width(), firstTab.bottom - 1);
  const SkinImages& s = context.images;
  // One image is stretched over the whole row of tabs, which relies on the tabs lying side by side
  // with equal widths. The current tab's image then goes on top of it.
  if (s.lsbg_05)
    g.DrawImage(s.lsbg_05, Gdiplus::Rect(firstTab.left, firstTab.top, firstTab.Width() * photofx::kCatalogueTabs,
                                         firstTab.Height()));
  const CRect current = local(layout.tabRects[pages.tab()]);
  if (s.lsbg_03) g.DrawImage(s.lsbg_03, GdiRect(current));
  for (int i = 0; i < photofx::kCatalogueTabs; ++i) {
    const CRect t = local(layout.tabRects[i]);
    if (context.pens.font11 && context.pens.brushBlack && context.pens.formatCenter)
      g.DrawString(tabNames[i], -1, context.pens.font11, GdiRectF(t.left, t.top + 4, t.Width(), t.Height()),
                   context.pens.formatCenter, context.pens.brushBlack);
  }
  for (int o = 0; o < layout.cellsPerPage; ++o) {
    const int index = pages.EntryAt(o);
    // A cell past the tab's last entry stays white, without frame or name.
    if (index < 0) continue;
    const CRect cell = local(layout.cellRects[o]);
    g.DrawLine(&grey, cell.left, cell.bottom - 25, cell.right, cell.bottom - 25);
    Gdiplus::Bitmap* thumbnail =
        static_cast<size_t>(index) < thumbnails.size() ? thumbnails[static_cast<size_t>(index)].get() : nullptr;
    if (thumbnail)
      g.DrawImage(thumbnail, cell.left + thumbnailRect.left, cell.top + thumbnailRect.top, thumbnailRect.Width(),
                  thumbnailRect.Height());
    // Uses the unshifted rectangle, because mousePoint is in client coordinates too.
    const bool hovered = layout.cellRects[o].PtInRect(mousePoint) != FALSE;
    g.DrawRectangle(hovered ? &orange : &grey, cell.left, cell.top, cell.Width(), cell.Height());
    if (static_cast<size_t>(index) < entryNames.size() && context.pens.font12 && context.pens.brushTeal &&
        context.pens.formatCenter)
      g.DrawString(entryNames[static_cast<size_t>(index)], -1, context.pens.font12,
                   GdiRectF(cell.left, cell.bottom - 20, cell.Width(), 25), context.pens.formatCenter,
                   context.pens.brushTeal);
  }
  return picture;
}

std::unique_ptr<Gdiplus::Bitmap> CPopOutJiaoSe::RenderToolColumn() const {
  const CRect& area = layout.toolColumnRect;
  auto picture = AreaPicture(area);
  if (!picture) return nullptr;
  Gdiplus::Graphics g(picture.get());
  g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  if (toolColumnImage) {
    g.DrawImage(toolColumnImage.get(), 0, 0, SkinWidth(toolColumnImage.get()), area.Height());
  } else {
    // Without its background the column still stands apart from the preview.
    Gdiplus::SolidBrush shade(Gdiplus::Color(255, 238, 238, 238));
    g.FillRectangle(&shade, 0, 0, area.Width(), area.Height());
  }
  if (Gdiplus::Bitmap* arrow = toolArrowImage.get()) g.DrawImage(arrow, 8, 8, SkinWidth(arrow), SkinHeight(arrow));
  auto rowImage = [&](Gdiplus::Bitmap* image, int row) {
    // ToolRowAt gives -1 when the pointer is off the rows, and this test turns that into drawing
    // nothing.
    if (!image || row < 0 || row >= photofx::kToolRows) return;
    const CRect& r = layout.toolRects[row];
    g.DrawImage(image, r.left + 1, r.top, SkinWidth(image), SkinHeight(image));
  };
  rowImage(toolSelectedImage.get(), selectedTool);
  // Drawn after the selected image, so it lies on top when the pointer is over the selected row.
  rowImage(toolHoverImage.get(), ToolRowAt(mousePoint));
  for (int i = 0; i < photofx::kToolRows; ++i) {
    const CRect& r = layout.toolRects[i];
    // The column is two characters wide: a longer name wraps, centred, within its own row.
    if (context.pens.font12 && context.pens.brushBlack && context.pens.formatCenter)
      g.DrawString(toolNames[i], -1, context.pens.font12,
                   GdiRectF(r.left + 2, r.top + 4, r.Width() - 4, r.Height() - 4), context.pens.formatCenter,
                   context.pens.brushBlack);
  }
  return picture;
}
