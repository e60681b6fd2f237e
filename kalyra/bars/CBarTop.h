// The bar above the photo: the overall makeup strength (a label and the opacity slider that
// scales all makeup at once) and four tool buttons that open the season colour test, the
// control-point adjustment, the expression reshape and the photo-effects catalogue modally.
#pragma once
#include <array>
#include <functional>

#include "kalyra/bars/TopBarModel.h"
#include "kalyra/ui/COwnDrawSliderCtrl.h"
#include "kalyra/ui/PanelButton.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/mfc/Afx.h"

inline constexpr UINT kTopBarTemplate = 132;
inline constexpr UINT kTopBarId = 103;

class CKalyraView;
class CMainFrame;

class CBarTop : public CDialogBar {
 public:
  explicit CBarTop(const ProgramContext& context);
  ~CBarTop() override;

  // The skin, the texts and the program folder the bar paints and speaks with.
  const ProgramContext& context;
  // The main window's view (null: none; what works on it is skipped). Set when the bars are made.
  CKalyraView* kalyraView = nullptr;
  // The main window (null: none; its tip, mask and prompts are skipped). Set when the bars are made.
  CMainFrame* mainFrame = nullptr;

  // The tool dialogs live in layers above the bars: the program hands in, per TopBarTool, what
  // runs the tool's dialog modally (its result is not used). An empty entry does nothing.
  std::array<std::function<void()>, kTopBarToolCount> toolDialogs;

  CPoint mousePoint, lastMousePoint;
  COLORREF backgroundColor = 0xEDEAE8;
  COwnDrawSliderCtrl opacitySlider;
  CRect sliderRect;
  PanelButton buttons[kTopBarToolCount];
  struct {
    int cx = 0, cy = 0;
  } clientSize;

  TopBarSkinSizes SkinSizes() const;
  // The slider's position, which every composition applies; 100 before the bar has its window.
  int OverallOpacity() const;
  // The tool's dialog when the view has a photo, then the frame's mask hidden.
  void RunTool(TopBarTool tool);
  // The view's shown overlay from its full one at the slider's position, repainted.
  void ApplyOverallOpacity();
  // The whole bar as it is painted, client size (also what the window shows).
  void PaintBar(OffscreenCanvas& canvas);

  BOOL OnInitDialog() override;
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  void OnMouseMove(UINT flags, CPoint p);
  // The pointer left the bar: no tool button keeps its hover plate.
  void OnMouseLeave();
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnOpacitySlider(NMHDR* header, LRESULT* result);

 private:
  DECLARE_MESSAGE_MAP()
};

void RegisterTopBarTemplate();
