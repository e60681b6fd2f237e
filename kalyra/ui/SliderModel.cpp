/*
 * Converts a slider's value to pixels and a pointer position back to a value. Set the control and
 * image sizes first, then call LayoutTrack, then PlaceThumb, which reads trackRect; PosFromPoint,
 * FilledRect and LabelOrigin rely on those results. PlaceThumb must run again whenever pos, the
 * range or the track changes.
 */
#include "kalyra/ui/SliderModel.h"

#include <algorithm>

void SliderModel::LayoutTrack() {
  if (orientation == 2) {
    const int g = std::min(trackImageW, width);
    const int reserve = labelMode == 0 ? 4 : 21;
    trackRect = CRect((width - g) / 2, thumbH / 2 + 2, (width - g) / 2 + g, thumbH / 2 + 2 + height - thumbH - reserve);
  } else {
    const int g = std::min(trackImageH, height);
    // With a label, the larger reserve shortens the groove to make room for the text behind it.
    // Without one, width 150 and thumbW 10 give a groove from 7 to 143, so the knob keeps two
    // pixels free at both ends.
    const int reserve = labelMode == 0 ? 4 : labelMode == 1 ? 31 : 40;
    trackRect = CRect(thumbW / 2 + 2, (height - g) / 2, thumbW / 2 + 2 + width - thumbW - reserve, (height - g) / 2 + g);
  }
}

void SliderModel::PlaceThumb() {
  // An empty range has no proportion: the knob rests at the low end.
  const double f = rangeMax != rangeMin ? static_cast<double>(pos - rangeMin) / (rangeMax - rangeMin) : 0.0;
  if (orientation == 2) {
    // Measured up from the bottom, because y grows downwards while the value grows upwards.
    const int c = static_cast<int>(trackRect.bottom - trackRect.Height() * f);
    thumbRect = CRect((width - thumbW) / 2, c - thumbH / 2, (width - thumbW) / 2 + thumbW, c - thumbH / 2 + thumbH);
  } else {
    const int c = static_cast<int>(trackRect.Width() * f + trackRect.left);
    thumbRect = CRect(c - thumbW / 2, (height - thumbH) / 2, c - thumbW / 2 + thumbW, (height - thumbH) / 2 + thumbH);
  }
}

// std::clamp needs its upper bound not below the lower one; the inner max ensures that, so a
// reversed range turns every value into rangeMin.
int SliderModel::Clamp(int value) const { return std::clamp(value, rangeMin, std::max(rangeMin, rangeMax)); }

int SliderModel::PosFromPoint(CPoint p) const {
  // 64 bits keep both the span and its product with the pixel distance from overflowing. For range
  // 1 to 100 and a groove from 7 to 143, x = 75 gives 99 * 68 / 136 = 49, plus 1 = 50. A groove
  // without length leaves rangeMin instead of dividing by zero.
  const long long span = static_cast<long long>(rangeMax) - rangeMin;
  long long value = rangeMin;
  if (orientation == 2) {
    if (trackRect.Height() > 0) value = span * (trackRect.bottom - p.y) / trackRect.Height() + rangeMin;
  } else {
    if (trackRect.Width() > 0) value = span * (p.x - trackRect.left) / trackRect.Width() + rangeMin;
  }
  return Clamp(static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX)));
}

bool SliderModel::InKnobBand(CPoint p) const {
  return p.y >= thumbRect.top && p.y <= thumbRect.bottom;
}

CRect SliderModel::FilledRect() const {
  if (orientation == 2) {
    const int centre = thumbRect.top + thumbRect.Height() / 2;
    return CRect(trackRect.left, centre, trackRect.right, trackRect.bottom);
  }
  return CRect(trackRect.left, trackRect.top, thumbRect.left + thumbRect.Width() / 2, trackRect.bottom);
}

CString SliderModel::Label() const {
  CString text;
  switch (labelMode) {
    case 1: text.Format(L"%d", pos); break;
    case 2: text.Format(L"%d%%", pos); break;
    case 3: text.Format(L"%d°", pos); break;
    default: break;
  }
  return text;
}

CPoint SliderModel::LabelOrigin() const {
  if (orientation == 2) {
    const int chars = Label().GetLength();
    // Centres the text under the groove by an estimated labelMode + 8 pixels per character: "50%"
    // in mode 2 counts as 30.
    return CPoint(trackRect.left + (trackRect.Width() - (labelMode + 8) * chars) / 2 + 1,
                  trackRect.bottom + thumbH / 2 + 2);
  }
  return CPoint(trackRect.right + thumbW / 2 + 2, trackRect.top + (trackRect.Height() - 12) / 2);
}
