// What every bar and panel shares: the painted button record, the off-screen canvas they paint
// into, the hit and hover tests on their buttons, the wiring of their sliders' notifications and
// the tip call. Buttons are no windows: their owner draws them and tests its own mouse messages.
#pragma once
#include <memory>
#include "kalyra/ui/SkinImages.h"
#include "kalyra/ui/SliderModel.h"
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"
#include "platform/mfc/Afx.h"

class COwnDrawWnd;
class COwnDrawSliderCtrl;

// One painted button; it owns none of its images. For toggles and tabs `currentImage` is the look
// on show, `normalImage` the "off" and `highlightImage` the "on" look.
struct PanelButton {
  SkinImage normalImage = nullptr;
  SkinImage highlightImage = nullptr;
  SkinImage extraImage = nullptr;
  SkinImage currentImage = nullptr;
  CRect rect;
  SkinImage iconImage = nullptr;
  CString text;

  bool Contains(POINT p) const { return rect.PtInRect(p) != FALSE; }
  bool Highlighted() const { return currentImage && currentImage == highlightImage; }
  void SetImages(SkinImage normal, SkinImage highlight) {
    normalImage = normal;
    highlightImage = highlight;
    currentImage = normal;
  }
};

// The first button of the row holding p, or -1.
int FirstButtonAt(const PanelButton* buttons, int count, POINT p);
// Whether the pointer crossed the rectangle's border between two positions (the only moves that
// repaint).
inline bool CrossedBorder(const CRect& r, POINT before, POINT now) {
  return (r.PtInRect(before) != FALSE) != (r.PtInRect(now) != FALSE);
}
// The hover rule of plain buttons: on a border crossing the look follows the pointer (highlight
// inside, normal outside). True when the button must be redrawn.
bool TrackHover(PanelButton& button, POINT before, POINT now);

// A client-size bitmap filled with one grey, drawn with an anti-aliased Graphics and copied to the
// window in parts. Nothing is drawn on the window before Copy.
class OffscreenCanvas {
 public:
  OffscreenCanvas(int width, int height, BYTE grey);
  ~OffscreenCanvas();
  OffscreenCanvas(const OffscreenCanvas&) = delete;
  OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;
  Gdiplus::Bitmap& Bitmap() { return *bitmap_; }
  Gdiplus::Graphics& Graphics() { return *graphics_; }
  // Copies the part of the canvas to the same place of the window's client area, or `up` pixels
  // higher.
  void Copy(CWnd& window, const CRect& part, int up = 0);

 private:
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
  std::unique_ptr<Gdiplus::Graphics> graphics_;
};

// A skin image stretched to the rectangle; a missing image draws nothing.
void DrawSkin(Gdiplus::Graphics& g, SkinImage image, const CRect& r);
// A skin image in its own size at (x, y).
void DrawSkinAt(Gdiplus::Graphics& g, SkinImage image, int x, int y);
// A caption from (x, y); a missing font draws nothing.
void DrawCaption(Gdiplus::Graphics& g, const CString& text, const Gdiplus::Font* font, const Gdiplus::Brush* brush,
                 int x, int y);

// The notification a WM_NOTIFY carries from a skinned slider, when it is one of the two codes.
struct SliderNotice {
  int controlId = 0;
  SliderNotifyCode code = SliderFinal;
};
bool ReadSliderNotice(const NMHDR* header, SliderNotice* notice);
// The wiring every owner repeats: the slider's images, created as a horizontal child of the owner
// with a "%d%%"-style label mode, its background colour, range and position.
struct SliderSetup {
  SkinImage track = nullptr, filled = nullptr, thumb = nullptr;
  int width = 0, height = 0, id = 0, labelMode = 0;
  COLORREF background = 0xFFFFFF;
  int minimum = 0, maximum = 100, position = 0;
};
bool CreatePanelSlider(COwnDrawSliderCtrl& slider, CWnd* owner, const SliderSetup& setup);

// The main frame's tip: hidden by a press in a bar or panel, shown with its tail at a client point
// of the owner. A null tip does nothing.
void HidePanelTip(COwnDrawWnd* tip);
void ShowPanelTip(COwnDrawWnd* tip, CWnd& owner, const CString& text, POINT clientPoint);
