// The arithmetic of the skinned slider, apart from the window: where the groove and the knob
// lie, which value a pointer position means, and the value label.
#pragma once
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

// The codes a slider sends its parent with WM_NOTIFY.
enum SliderNotifyCode { SliderFinal = 1000, SliderChanging = 1001 };

struct SliderModel {
  int width = 150, height = 18;
  int orientation = 1;  // 1 horizontal (grows to the right), 2 vertical (grows upwards)
  int labelMode = 0;    // 0 none, 1 "%d", 2 "%d%%", 3 "%d°"
  int rangeMin = 1, rangeMax = 100;
  int pos = 1;
  int step = 1;
  CRect trackRect, thumbRect;
  // Sizes of the groove and knob images.
  int trackImageW = 0, trackImageH = 0, thumbW = 0, thumbH = 0;

  void LayoutTrack();
  void PlaceThumb();
  // The value under a pointer position (integer arithmetic, truncated, then clamped).
  int PosFromPoint(CPoint p) const;
  int Clamp(int value) const;
  // A press counts only at the knob's height (both edges inside); x is not tested.
  bool InKnobBand(CPoint p) const;
  // The low side of the groove, up to the knob's centre.
  CRect FilledRect() const;
  CString Label() const;
  // Where the label's text starts (point origin).
  CPoint LabelOrigin() const;
};
