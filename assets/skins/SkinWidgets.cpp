/*
 * Draws the skin's recurring controls onto a SkinCanvas, mostly sizing them from the canvas, so
 * the picture size decides the proportions. Colors turns a tone and a state into two gradient
 * colours and a border; ButtonPlate and RoundButton paint with them, and LabelButton and
 * IconButton build on ButtonPlate. StepHeader and HeaderArrow share HeaderBackground, which lets
 * an arrow picture pass for a piece of a header. Nothing is remembered between calls, but the
 * order inside a function matters: shadow, plate, border and then text or glyph, because later
 * shapes cover earlier ones.
 */
#include "assets/skins/SkinWidgets.h"

#include <algorithm>

#include "assets/skins/SkinTheme.h"

namespace assets::skins {

using namespace theme;

namespace {

struct PlateColors {
  Color top, bottom, border;
};

// Down gradients run from darker to lighter, the reverse of Normal and Hover, so a pressed plate
// looks sunken in every tone.
PlateColors Colors(Tone tone, State state) {
  switch (tone) {
    case Tone::Soft:
      if (state == State::Hover) return {Color(255, 246, 251, 253), kSkyPale, kSkyLight};
      if (state == State::Down) return {Color(255, 206, 230, 244), Color(255, 222, 238, 248), kSky};
      return {kPlateTop, kPlateBottom, kLine};
    case Tone::Sky:
      if (state == State::Hover) return {Color(255, 138, 200, 236), Color(255, 76, 160, 214), Color(255, 50, 134, 192)};
      if (state == State::Down) return {Color(255, 40, 114, 174), Color(255, 58, 138, 196), Color(255, 30, 96, 156)};
      return {Color(255, 112, 186, 228), Color(255, 54, 140, 198), Color(255, 40, 118, 178)};
    case Tone::Rose:
      if (state == State::Hover) return {Color(255, 250, 158, 190), Color(255, 240, 96, 148), Color(255, 214, 64, 118)};
      if (state == State::Down) return {Color(255, 200, 46, 100), Color(255, 222, 66, 120), Color(255, 178, 36, 88)};
      return {Color(255, 248, 136, 174), Color(255, 230, 70, 126), Color(255, 204, 52, 106)};
  }
  // Reached for a value outside the three tones; it falls back to the normal Soft plate so that
  // each path returns colours.
  return {kPlateTop, kPlateBottom, kLine};
}

}  // namespace

void ButtonPlate(SkinCanvas& c, const RectF& r, float radius, Tone tone, State state) {
  const PlateColors p = Colors(tone, state);
  c.GradientRound(r, radius, p.top, p.bottom);
  c.FrameRound(r, radius, p.border);
  if (state != State::Down) {
    // A thin inner highlight along the top edge gives the plate its soft bevel.
    const BYTE a = tone == Tone::Soft ? 255 : 90;
    // The line starts and stops one radius in, which keeps it off the rounded corners, and sits
    // just below the border. Soft plates take it at full white, coloured ones at alpha 90 so that
    // it stays a sheen.
    c.Line(r.X + radius, r.Y + 1.5f, r.X + r.Width - radius, r.Y + 1.5f, Color(a, 255, 255, 255), 1.0f, false);
  }
}

void SelectedPlate(SkinCanvas& c, const RectF& r, float radius) {
  c.GradientRound(r, radius, kRosePale, Color(255, 250, 214, 228));
  c.FrameRound(r, radius, kRoseLight);
}

Color LabelColor(Tone tone, State state) {
  // White reads on Sky and Rose in all three states; the ink changes with the state on Soft plates
  // alone, to match their blue tint.
  if (tone != Tone::Soft) return kWhite;
  return state == State::Normal ? kInk : kSkyDeep;
}

void LabelButton(SkinCanvas& c, Tone tone, State state, const std::wstring& label, float px, bool withIcon,
                 Glyph icon) {
  const RectF all = c.Bounds();
  // A quarter of the height, at most 6: a 21 px button gets 5.25, a 25 px button gets 6.
  const float radius = std::min(6.0f, all.Height / 4);
  ButtonPlate(c, all, radius, tone, state);
  // A pressed label and its icon move down one pixel while the plate stays where it is.
  const float dy = state == State::Down ? 1.0f : 0.0f;
  const Color ink = LabelColor(tone, state);
  if (!withIcon) {
    c.Text(label, RectF(0, dy, all.Width, all.Height), px, ink, true);
    return;
  }
  const float iconSize = std::min(all.Height * 0.55f, 22.0f);
  const float textW = c.TextWidth(label, px, true);
  // Icon, 4 px gap and text are centred as one group. On a 97 x 25 button the icon is 13.75 px;
  // with 26 px of text the total is 43.75 and the group starts at 26.6. A group wider than the
  // canvas gives a negative start and runs over both edges.
  const float total = iconSize + 4 + textW;
  const float x0 = (all.Width - total) / 2;
  DrawGlyph(c, icon, RectF(x0, (all.Height - iconSize) / 2 + dy, iconSize, iconSize), ink, 2.2f);
  // The box has 4 px of slack over the measured width; Near alignment keeps the text at the gap
  // instead of centring it in that slack.
  c.Text(label, RectF(x0 + iconSize + 4, dy, textW + 4, all.Height), px, ink, true, TextAlign::Near);
}

namespace {

// The width is a parameter, not the canvas width, because HeaderArrow paints a whole header on a
// much narrower canvas.
void HeaderBackground(SkinCanvas& c, float width, float height, bool current) {
  const RectF r(0, 0, width, height);
  if (current) {
    c.GradientRound(r, 5, Color(255, 108, 184, 226), Color(255, 56, 142, 200));
    c.FrameRound(r, 5, Color(255, 42, 122, 182));
  } else {
    c.GradientRound(r, 5, Color(255, 252, 253, 255), Color(255, 232, 238, 245));
    c.FrameRound(r, 5, Color(255, 200, 210, 222));
  }
}

}  // namespace

void StepHeader(SkinCanvas& c, int number, const std::wstring& label, bool current) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  HeaderBackground(c, w, h, current);
  // The badge keeps 5 px above and below. A 29 px high header gives a 19 px badge, and the label
  // starts at 7 + 19 + 8 = 34.
  const float d = h - 10;
  const RectF badge(7, 5, d, d);
  c.FillEllipse(badge, current ? kWhite : kSky);
  c.Text(std::to_wstring(number), RectF(badge.X, badge.Y + 0.5f, d, d), 12, current ? kSkyDeep : kWhite, true);
  c.Text(label, RectF(badge.X + d + 8, 0, w - d - 20, h), 13, current ? kWhite : kInk, true, TextAlign::Near);
}

void HeaderArrow(SkinCanvas& c, bool open, int headerWidth, int rightGap) {
  Gdiplus::Graphics& g = c.G();
  const Gdiplus::GraphicsState s = g.Save();
  // Shifts the full header left so that the canvas shows the part where the arrow will lie. With a
  // 160 px header, a gap of 8 and a 12 px canvas the shift is 140, so columns 140 to 151 are
  // visible.
  g.TranslateTransform(static_cast<float>(-(headerWidth - rightGap - c.Width())), 0);
  HeaderBackground(c, static_cast<float>(headerWidth), static_cast<float>(c.Height()), false);
  // The shift must be undone before the chevron, which is placed in canvas coordinates.
  g.Restore(s);
  const float side = static_cast<float>(c.Width());
  const RectF box(0, (c.Height() - side) / 2.0f, side, side);
  DrawGlyph(c, open ? Glyph::ChevronDown : Glyph::ChevronRight, box, open ? kRose : kInkSoft, 2.6f);
}

void OpenStepBackground(SkinCanvas& c) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  c.GradientRect(RectF(0, 0, w, h), kSkyMist, Color(255, 250, 252, 254));
  // Edges are drawn at the left and right alone, so stretching the picture in height does not
  // thicken any line.
  c.FillRect(RectF(0, 0, 1, h), kLineSoft);
  c.FillRect(RectF(w - 1, 0, 1, h), kLineSoft);
}

void TabPlate(SkinCanvas& c, bool selected, const std::wstring& label, float px) {
  const RectF r = c.Bounds();
  if (selected) {
    // The plate is 6 px taller than the canvas, which cuts off its lower round corners and bottom
    // border and leaves the tab open towards the page below.
    c.GradientRound(RectF(r.X, r.Y, r.Width, r.Height + 6), 6, Color(255, 255, 255, 255), kRosePale);
    c.FrameRound(RectF(r.X, r.Y, r.Width, r.Height + 6), 6, kRoseLight);
    c.FillRect(RectF(r.X + 6, r.Y, r.Width - 12, 3), kRose);
  } else {
    c.GradientRound(RectF(r.X, r.Y, r.Width, r.Height + 6), 6, Color(255, 248, 249, 251), Color(255, 230, 234, 239));
    c.FrameRound(RectF(r.X, r.Y, r.Width, r.Height + 6), 6, kLine);
  }
  if (!label.empty()) c.Text(label, RectF(0, 1, r.Width, r.Height), px, selected ? kRoseDeep : kInkSoft, true);
}

void SliderTrack(SkinCanvas& c, bool filled) {
  const RectF r = c.Bounds();
  const float radius = r.Height / 2;
  if (filled) {
    c.GradientRound(r, radius, kRoseLight, kRose);
  } else {
    c.GradientRound(r, radius, Color(255, 214, 219, 226), Color(255, 232, 236, 241));
  }
}

void SliderKnob(SkinCanvas& c) {
  const RectF r = c.Bounds();
  // The shadow goes first and reaches the canvas bottom, while the body ends one pixel higher, so
  // a thin shadow shows beneath it.
  c.FillRound(RectF(r.X + 0.5f, r.Y + 1, r.Width - 1, r.Height - 1), 4, Color(50, 60, 40, 60));
  const RectF body(r.X + 0.5f, r.Y + 0.5f, r.Width - 1, r.Height - 1.5f);
  c.GradientRound(body, 4, kWhite, Color(255, 244, 244, 247));
  c.FrameRound(body, 4, kRose, 1.5f);
  c.FillRect(RectF(r.Width / 2 - 0.5f, r.Y + 4, 1, r.Height - 8), kRoseLight);
}

void RoundButton(SkinCanvas& c, State state, Glyph icon, const std::wstring& label) {
  const RectF r = c.Bounds();
  c.FillEllipse(RectF(r.X + 1, r.Y + 2, r.Width - 2, r.Height - 2), Color(40, 30, 50, 80));
  const RectF body(r.X + 1, r.Y + 1, r.Width - 3, r.Height - 3);
  c.GradientEllipse(body, kWhite, Color(255, 232, 236, 241));
  c.Ring(body, kLine, 1.0f);
  // The state colours the inner disc alone; the white ring stays the same. On a 100 px canvas the
  // ring body is 97 px, the inset 12 and the disc 73.
  const float inset = r.Width * 0.12f;
  const RectF disc(body.X + inset, body.Y + inset, body.Width - 2 * inset, body.Height - 2 * inset);
  const PlateColors p = Colors(Tone::Rose, state);
  c.GradientEllipse(disc, p.top, p.bottom);
  const float ic = disc.Width * 0.42f;
  // Without a label the icon is centred in the disc; with one it moves up to 20 percent of the
  // height to make room for the text box at 58 percent.
  const float top = label.empty() ? disc.Y + (disc.Height - ic) / 2 : disc.Y + disc.Height * 0.2f;
  DrawGlyph(c, icon, RectF(disc.X + (disc.Width - ic) / 2, top, ic, ic), kWhite, 2.2f);
  if (!label.empty()) {
    c.Text(label, RectF(disc.X, disc.Y + disc.Height * 0.58f, disc.Width, disc.Height * 0.28f), 12, kWhite, true);
  }
}

void IconButton(SkinCanvas& c, State state, Glyph icon, Color ink, float stroke) {
  const RectF r = c.Bounds();
  if (state != State::Normal) {
    ButtonPlate(c, r, 4, Tone::Soft, state);
  } else {
    // The normal state paints an opaque plate too, fainter than the Soft one used for hover and
    // down.
    c.FillRound(r, 4, Color(255, 250, 251, 252));
    c.FrameRound(r, 4, kLineSoft);
  }
  // The margin comes from the width for both directions, so the glyph box is square when the
  // canvas is.
  const float m = r.Width * 0.2f;
  DrawGlyph(c, icon, RectF(m, m, r.Width - 2 * m, r.Height - 2 * m), state == State::Normal ? ink : kSkyDeep, stroke);
}

void Placeholder(SkinCanvas& c, Glyph icon) {
  const RectF r = c.Bounds();
  c.GradientRound(r, std::min(4.0f, r.Height / 3), kWhite, kPlateBottom);
  c.FrameRound(r, std::min(4.0f, r.Height / 3), kLine);
  const float s = std::min(r.Width, r.Height) * 0.6f;
  // Glyphs under 8 px are left out: a smaller side of 13 gives 7.8 and a bare plate, 14 gives 8.4
  // and a glyph.
  if (s >= 8) DrawGlyph(c, icon, RectF((r.Width - s) / 2, (r.Height - s) / 2, s, s), kInkSoft, 2.0f);
}

}  // namespace assets::skins
