// The photo-effects catalogue: a modal dialog with a large preview of the photo, tabs of paged
// effect thumbnails and a colour pen. A click on a thumbnail runs its effect on the photo as it
// was at opening; the pen paints into the same result. OK makes the result the view's photo.
// What is shown where and which effect a cell stands for live in EffectCatalogue.h.
#pragma once
#include <list>
#include <memory>
#include <vector>

#include "kalyra/effects/CPopoutJiaosePen.h"
#include "kalyra/effects/EffectCatalogue.h"
#include "kalyra/ui/COwnDrawButton.h"
#include "kalyra/ui/COwnDrawDialog.h"

class CMainFrame;

class CKalyraView;

inline constexpr UINT kCatalogueTemplate = 147;
inline constexpr int kCatalogueOriginal = 1010, kCatalogueOk = 1011, kCatalogueCancel = 1012,
                     kCataloguePreviousPage = 1013, kCatalogueNextPage = 1014, kCataloguePageLabel = 1015;

class CPopOutJiaoSe : public COwnDrawDialog {
 public:
  explicit CPopOutJiaoSe(const ProgramContext& context, CWnd* parent = nullptr);
  ~CPopOutJiaoSe() override;

  // The main frame whose view, picture stack and hand-over the catalogue works on, handed in by its
  // opener (null: its own stack and hand-over, and the view it is given).
  CMainFrame* mainFrame = nullptr;
  CPopOutJiaoSe(const CPopOutJiaoSe&) = delete;
  CPopOutJiaoSe& operator=(const CPopOutJiaoSe&) = delete;

  COLORREF bkColor = 0xFFFFFF;
  CSize clientSize;
  CPoint mousePoint, lastMousePoint;
  int painting = 0;
  int strokeMoved = 0;
  photofx::CatalogueLayout layout;  // preview, catalogue, bottom and tool areas, tabs, cells
  CPopoutJiaosePen penPanel{context};
  std::unique_ptr<Gdiplus::Bitmap> toolColumnImage, toolArrowImage, toolSelectedImage, toolHoverImage;
  CString toolNames[photofx::kToolRows];
  int selectedTool = 0;
  CString tabNames[photofx::kCatalogueTabs];
  int cellWidth = 100, cellHeight = 100;
  std::unique_ptr<Gdiplus::Bitmap> thumbnailBase;  // the photo at thumbnail size
  photofx::CataloguePages pages;
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> thumbnails;  // one per entry of the current tab
  std::vector<CString> entryNames;
  CRect thumbnailRect;                         // where a thumbnail lies in its cell
  std::unique_ptr<Gdiplus::Bitmap> resultBitmap;       // what the preview shows and OK commits
  std::unique_ptr<Gdiplus::Bitmap> originalBitmap;     // the photo at opening, what effects read
  std::unique_ptr<Gdiplus::Bitmap> strokeStartBitmap;  // the bottom of the pen's stack
  CRect displayRect;                           // where resultBitmap is drawn, preview coordinates
  COwnDrawButton originalButton, okButton, cancelButton, previousPageButton, nextPageButton;

  // The pen's picture stack and hand-over slot, and the view OK commits to. Null at opening: the
  // main frame's and its view's.
  photofx::PictureStack* stack = nullptr;
  std::unique_ptr<Gdiplus::Bitmap>* handOver = nullptr;
  CKalyraView* view = nullptr;

  // Runs entry (tab, index) from source into destination and names it in entryNames; an entry
  // that does not exist does nothing, and bitmaps of different sizes are refused.
  void ApplyPhotoEffect(int tab, int index, Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
  // Shows page 1 of a tab with fresh thumbnails.
  void SelectEffectTab(int tab);
  void ShowOriginal();
  void CommitEffect();
  void CancelCatalogue() { OnCancel(); }
  void ShowPreviousPage();
  void ShowNextPage();
  // With flag 0 shows the pen panel when hidden and ends any stroke; other flags do nothing.
  void ShowPenPanel(int flag);
  // True when a client point lies on the picture for the pen.
  bool OnPicture(CPoint p) const;

  // The three areas as drawn (tests and the session look at them).
  std::unique_ptr<Gdiplus::Bitmap> RenderPreview() const;
  std::unique_ptr<Gdiplus::Bitmap> RenderCatalogue() const;
  std::unique_ptr<Gdiplus::Bitmap> RenderToolColumn() const;
  void DrawPreview();
  void DrawCatalogue();
  void DrawToolColumn();

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;

 protected:
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  void OnPaint();
  void OnLButtonDown(UINT flags, CPoint p);
  // A quick second press is a press like any other: a second dab, a second click on a cell.
  void OnLButtonDblClk(UINT flags, CPoint p) { OnLButtonDown(flags, p); }
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnDestroy();
  // The page label lies on the white dialog, not on a grey box.
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void FreeThumbnails();
  void FreePictures();
  void ShowPageLabel();
  void EndStroke();
  void Blit(const CRect& area, Gdiplus::Bitmap* picture);
  int CellAt(CPoint p) const;
  int ToolRowAt(CPoint p) const;
  CBrush whiteBrush_{RGB(255, 255, 255)};
  photofx::PictureStack ownStack_;
  std::unique_ptr<Gdiplus::Bitmap> ownHandOver_;
};
