// The main frame as the view and the panels reach it: the view of the main window and, through
// interfaces the bars implement, what they read of the bars.
#pragma once
#include "kalyra/renderer/BrowLayers.h"
#include "kalyra/renderer/DoubleEyelid.h"
#include "kalyra/renderer/LipRendering.h"
#include "platform/core/WinTypes.h"

class CKalyraView;

// What the view reads of the colour bar; the colour bar implements it.
class ColorBarLink {
 public:
  virtual ~ColorBarLink() = default;
  // Current colour k (0 to 2) as a COLORREF (0x00BBGGRR); an entry out of range reads as entry 0.
  virtual COLORREF CurrentColor(int k) const = 0;
  virtual int ActiveColor() const = 0;  // 0 to 2
};

// What the view and the panels read of the left bar and the panels it drives; the left bar
// implements it. Null panels read as absent.
class LeftBarLink {
 public:
  virtual ~LeftBarLink() = default;
  // The current tab (1 hair dye, 4 eye shadow, 8 lips, 9 blush pick the view's painted set).
  virtual int CurrentFeatureKind() const = 0;
  // 1 single colour, 2 two-colour gradient.
  virtual int BlushMode() const = 0;
  // The blush panel's gradient angle; false without a blush panel.
  virtual bool BlushAngle(int& angle) const = 0;
  virtual const LipOptions* LipsState() const = 0;
  virtual const BrowOptions* BrowState() const = 0;
  virtual const EyelidSettings* EyelidState() const = 0;
};

class CMainFrame {
 public:
  CKalyraView* view = nullptr;
  ColorBarLink* barColor = nullptr;
  LeftBarLink* barLeft = nullptr;
};

// The application's main window (null before it exists).
CMainFrame* GetMainFrame();
void SetMainFrame(CMainFrame* frame);
// The view of the main window, or null.
CKalyraView* GetKalyraView();
// The colour bar of the main window, or null.
ColorBarLink* GetColorBar();
// The left bar of the main window, or null.
LeftBarLink* GetLeftBar();
