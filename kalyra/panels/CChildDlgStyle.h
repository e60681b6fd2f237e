// The material grid panel of the foundation tab (liquid foundation or powder templates) and of the
// coloured-pupil tab (lens templates): a grid of thumbnails with pages and info icons and nothing
// else. Its page buttons and page label are child controls of its template; the tools under the
// grid belong to the left bar, which gives this panel the upper 420 pixels of its area.
#pragma once
#include "kalyra/panels/CFeaturePanel.h"
#include "kalyra/ui/COwnDrawButton.h"

inline constexpr UINT kStylePanelTemplate = 136;
inline constexpr int kStylePageLabelId = 1000;
inline constexpr int kStylePreviousPageId = 1001;
inline constexpr int kStyleNextPageId = 1002;

// The lens at list index k blends in Color mode from index `colorFrom` on, in Normal mode below it.
BlendMode LensBlendModeFor(int k, int colorFrom);

class CChildDlgStyle : public CFeaturePanel {
 public:
  explicit CChildDlgStyle(const ProgramContext& context, CWnd* parent = nullptr);
  ~CChildDlgStyle() override;

  int showMaterialNumbers = 0;  // the left bar sets it: numbers on the lens thumbnails only
  int colorBlendFrom = 24;
  BlendMode lensBlendMode = BlendMode::Normal;  // of the last lens clicked; the lens controllers read it
  // The page buttons are child controls here (they stand in for the frame's painted ones).
  COwnDrawButton upButton, downButton;
  CStatic pageLabel;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void LoadThumbnails(const CString& folder, int kind) override;
  void ShowPreviousPage() override;
  void ShowNextPage() override;
  // The blend-mode selection (the combo box of the template stays out: it is never shown).
  void OnSelchangeBlendMode(int selection);
  void OnClickedLabel() {}

  void OnSize(UINT type, int cx, int cy) override;
  void OnPaint() override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT type);
  void OnMouseMove(UINT flags, CPoint p) override;
  void OnLButtonDown(UINT flags, CPoint p) override;
  void OnLButtonUp(UINT flags, CPoint p) override;
  // The grid as painted: the client's width, down to the last slot's bottom.
  void PaintGridPanel(Gdiplus::Graphics& g);
  // The tip key of item k on the current tab (empty on other tabs).
  CString TipKeyFor(int k) const override;
  CString PageLabelText() const;

 private:
  void PlacePageLabel(int width);
  DECLARE_MESSAGE_MAP()
};

void RegisterStylePanelTemplate();
