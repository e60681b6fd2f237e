// How the history list, the bottom bar and the right bar's tab strip are drawn, from their models
// and buttons, onto any Graphics: the windows paint through these, and so do the tools that
// photograph the bars.
#pragma once
#include "kalyra/bars/BottomBarModel.h"
#include "kalyra/bars/HistoryModel.h"
#include "kalyra/bars/RightBarModel.h"
#include "kalyra/ui/PanelButton.h"
#include "kalyra/ui/ProgramContext.h"

// What the history list draws besides its model.
struct HistoryPaintInput {
  int width = 0, height = 0;
  const PanelButton* clearButton = nullptr;
  const PanelButton* upButton = nullptr;
  const PanelButton* downButton = nullptr;
  SkinImage deleteImage = nullptr;  // the remove icon's image on show
  SkinImage sliderBitmap = nullptr;  // the strength slider as rendered; null: drawn from the skin
  CString strengthTip;
};
void PaintHistoryList(Gdiplus::Graphics& g, const ProgramContext& context, const HistoryModel& h,
                      const HistoryPaintInput& in);

// What the bottom bar shows besides its buttons: the pointer (a button under it shows its hover
// plate) and the zoom slider (sliderBitmap null: drawn from the skin at position zoom).
struct BottomBarPaintInput {
  POINT mouse{};
  SkinImage sliderBitmap = nullptr;
  int zoom = 0;
};
// The bottom bar over a client of that size.
void PaintBottomBar(Gdiplus::Graphics& g, const ProgramContext& context, SIZE client, const BottomBarLayout& layout,
                    const PanelButton (&buttons)[kBottomButtonCount], const BottomBarPaintInput& in);

// The right bar's tab strip: light grey, each tab's image on show over its rectangle.
void PaintRightBarTabs(Gdiplus::Graphics& g, const PanelButton (&tabs)[2]);

// A window's paint step: the client of cx x cy validated, drawn by paint(canvas) on a canvas of
// grey `grey` and copied whole; nothing without a window or with an empty client.
template <class Paint>
void PaintThroughCanvas(CWnd& window, int cx, int cy, BYTE grey, Paint&& paint) {
  if (!window.m_hWnd) return;
  window.ValidateRect(nullptr);
  if (cx <= 0 || cy <= 0) return;
  OffscreenCanvas canvas(cx, cy, grey);
  paint(canvas);
  canvas.Copy(window, CRect(0, 0, cx, cy));
}

// The skinned slider of the bottom bar and the history list: the skin's track, filled track and
// thumb, 50 pixels wider than the track; the rest as SliderSetup has it.
SliderSetup BarSliderSetup(const SkinImages& skin, int id, int labelMode);

// A skinned horizontal slider drawn from its track, filled track and thumb at a position.
void DrawSkinSlider(Gdiplus::Graphics& g, const SkinImages& skin, const CRect& r, int minimum, int maximum,
                    int position);
