// The colour palette strip above the bottom bar: up to three current colours, the current
// feature's preset swatches, the more-colours icon and a close button. A click recolours the
// current feature's makeup; the bar is also where the chosen colours are kept for every renderer.
#pragma once
#include <vector>

#include "kalyra/app/CMainFrame.h"
#include "kalyra/bars/ColorPalettes.h"
#include "kalyra/ui/ProgramContext.h"
#include "platform/core/WinTypes.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/mfc/Afx.h"

class CBarLeft;
class CBarBottom;
class CKalyraView;
class OffscreenCanvas;

inline constexpr UINT kColorBarTemplate = 137;

class CBarColor : public CDialog, public ColorBarLink {
 public:
  explicit CBarColor(const ProgramContext& context);
  ~CBarColor() override;

  // The skin, the texts and the program folder the bar paints and speaks with.
  const ProgramContext& context;

  struct {
    int cx = 0, cy = 0;
  } clientSize;
  CPoint mousePoint, lastMousePoint;
  int colorApplied = 0;  // 1 after every palette colour; the material grid clears it
  CString captions[2];
  CRect closeRect;
  int markedSwatch = -1;  // the swatch with the check mark, -1 none
  std::vector<BYTE> paletteRed, paletteGreen, paletteBlue;
  std::vector<Gdiplus::Rect> swatchRects;
  Gdiplus::Rect currentColorRects[3];
  // Current colour k is (currentRed[k], currentGreen[k], currentBlue[k]).
  BYTE currentRed[3] = {};
  BYTE currentGreen[3] = {};
  BYTE currentBlue[3] = {};
  int colorCount = 0;   // current colours shown and selectable, 0 to 3
  int activeColor = 0;  // the current colour being edited, 0 to 2
  CRect moreColorsRect;
  COLORREF pickedColor = 0;  // the colour dialog's answer
  bool visible = false;      // docked and shown above the bottom bar

  // Set when the bars are made; without them the recolouring and the undone test are skipped.
  CBarLeft* leftBar = nullptr;
  CBarBottom* bottomBar = nullptr;
  // The main window's view (null: none; what works on it is skipped). Set when the bars are made.
  CKalyraView* kalyraView = nullptr;
  // The main window (null: none; its tip, mask and prompts are skipped). Set when the bars are made.
  CMainFrame* mainFrame = nullptr;

  // Current colour k as a COLORREF (0x00BBGGRR); an entry out of range reads as entry 0.
  COLORREF CurrentColor(int k) const override {
    if (k < 0 || k > 2) k = 0;
    return static_cast<COLORREF>(currentRed[k]) | static_cast<COLORREF>(currentGreen[k]) << 8 |
           static_cast<COLORREF>(currentBlue[k]) << 16;
  }
  int ActiveColor() const override { return activeColor; }
  bool Shown() const override { return visible; }
  void SetColorCount(int count) override { colorCount = count; }
  void SetActiveColor(int k) override { activeColor = k; }
  void SetCurrentColor(int k, BYTE red, BYTE green, BYTE blue) override {
    currentRed[k] = red;
    currentGreen[k] = green;
    currentBlue[k] = blue;
  }
  void Repaint() override { OnPaint(); }
  bool ColorApplied() const override { return colorApplied != 0; }
  void ClearColorApplied() override { colorApplied = 0; }
  void MarkSwatch(int swatch) override { markedSwatch = swatch; }
  void Place(const CRect& screen) override {
    if (m_hWnd) MoveWindow(screen.left, screen.top, screen.Width(), screen.Height(), FALSE);
  }

  // The swatches of a FeatureKind and palette variant; the first three become the current
  // colours; the first current colour becomes the active one.
  void SetPalette(int feature, int variant) override;
  // source 0: palette swatch index; 1: pickedColor (index -1). The active current colour takes
  // it and the current feature's makeup is recoloured.
  void ApplyPaletteColor(int index, int source);
  // Shows or hides the strip (the window when there is one).
  void ShowBar(bool show) override;
  // The strip as painted, client size.
  void Paint(OffscreenCanvas& canvas);

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnPaint();
  void OnSize(UINT type, int cx, int cy);
  void OnMouseMove(UINT flags, CPoint p);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);

 private:
  CBarLeft* Left() const;
  // False when the layer is missing or its record was undone (then nothing is repainted).
  bool Usable(const MakeupLayer& layer) const;
  // Recolours the current feature; answers whether the bar is repainted.
  bool Recolor(CKalyraView& view, COLORREF color);
  DECLARE_MESSAGE_MAP()
};

// The colour bar's dialog template (a pop-up without controls), registered once.
void RegisterColorBarTemplate();
