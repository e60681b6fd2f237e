// Pictures of the dialog folder: the pop-up frame, dialog buttons, tabs, sliders of the
// take-photo dialog, panel icons, and the pictures loaded but never drawn.
#include <array>
#include <string>

#include "assets/skins/Glyphs.h"
#include "assets/skins/SkinCatalog.h"
#include "assets/skins/SkinPortrait.h"
#include "assets/skins/SkinTheme.h"
#include "assets/skins/SkinWidgets.h"

namespace assets::skins {

using namespace theme;

namespace {

// Caption strip height of the pop-up frame: the platform caption (22) plus 3.
constexpr int kCaption = 25;
// The bottom corner pictures are kBorder square and place their inner pixel by a literal 5, which
// is kBorder - 1. Change the two together.
constexpr int kBorder = 6;
const Color kBorderOuter(255, 52, 140, 196);
const Color kBorderInner(255, 150, 204, 232);

// Shared by the left, middle and right caption pieces. Nothing in it depends on the horizontal
// position, so the pieces join without a seam whatever their widths.
void CaptionStrip(SkinCanvas& c) {
  c.GradientRect(c.Bounds(), kCaptionTop, kCaptionBottom);
  c.FillRect(RectF(0, 0, static_cast<float>(c.Width()), 1), Color(255, 146, 204, 222));
}

// Side and bottom borders: the caption colour fading to a pale inner edge.
void SideBorder(SkinCanvas& c, bool left) {
  const RectF r = c.Bounds();
  // The two sides mirror each other: the dark colour is at the window's outer edge, on the left
  // for the left border and on the right for the right one.
  c.HorizontalGradient(r, left ? kBorderOuter : kBorderInner, left ? kBorderInner : kBorderOuter);
}

// Adds count square placeholders named stem1.png, stem2.png and so on, each with the next glyph of
// the enumeration after first.
void SeriesIcons(const SkinFolder& add, const std::string& stem, int count, int size, Glyph first) {
  for (int n = 1; n <= count; ++n) {
    // The modulus treats Crosshair as the highest glyph value, and a series running past it goes
    // on from value 0. If Crosshair were 40 and first 39, the icons would get 39, 40, 0, 1. A
    // glyph added after Crosshair would not be reached here.
    const Glyph g = static_cast<Glyph>((static_cast<int>(first) + n - 1) % (static_cast<int>(Glyph::Crosshair) + 1));
    add(stem + std::to_string(n) + ".png", size, size, [g](SkinCanvas& c) { Placeholder(c, g); });
  }
}

}  // namespace

// Registers the pictures of this folder: every add call gives a file name, a pixel size and a
// function that paints a canvas of that size. The functions capture what they need by value, never
// a reference to a loop variable or local array; keep it so, and they stay valid however late they
// are run.
void AddDialogSkins(SkinList& list) {
  const SkinFolder add{list, kDialogSkin};

  // Frame pictures.
  add("pop_top_l.png", kBorder, kCaption, [](SkinCanvas& c) { CaptionStrip(c); });
  add("pop_top_m.png", 16, kCaption, [](SkinCanvas& c) { CaptionStrip(c); });
  add("pop_top_r.png", kBorder, kCaption, [](SkinCanvas& c) { CaptionStrip(c); });
  // The side pictures vary only across their width, so the 16 rows are all alike and the piece can
  // be repeated or stretched down the window edge.
  add("pop_right.png", kBorder, 16, [](SkinCanvas& c) { SideBorder(c, false); });
  add("pop_left.png", kBorder, 16, [](SkinCanvas& c) { SideBorder(c, true); });
  add("pop_bottom_r.png", kBorder, kBorder, [](SkinCanvas& c) {
    c.FillRect(c.Bounds(), kBorderOuter);
    // The corner is solid outer colour except for the one pixel where the pale inner edges of the
    // right and bottom borders meet, its top left.
    c.FillRect(RectF(0, 0, 1, 1), kBorderInner);
  });
  // Pale at the top and dark at the bottom, so the inner edge lines up with the pale edge of the
  // side borders.
  add("pop_bottom_m.png", 16, kBorder, [](SkinCanvas& c) { c.GradientRect(c.Bounds(), kBorderInner, kBorderOuter); });
  add("pop_bottom_l.png", kBorder, kBorder, [](SkinCanvas& c) {
    c.FillRect(c.Bounds(), kBorderOuter);
    // Mirror of the right corner: x = 5 is the last of the 6 columns, the one next to the window's
    // content.
    c.FillRect(RectF(5, 0, 1, 1), kBorderInner);
  });

  // Unused side-bar pictures.
  add("bg_left_bar.png", 40, 200, [](SkinCanvas& c) { c.GradientRect(c.Bounds(), kPanel, kWhite); });
  // Only the first of the two columns is painted.
  add("left_vertical.png", 2, 40, [](SkinCanvas& c) { c.FillRect(RectF(0, 0, 1, 40), kLine); });
  add("left_btn_out.png", 80, 26, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 4, Tone::Soft, State::Normal); });
  add("left_btn_on.png", 80, 26, [](SkinCanvas& c) { SelectedPlate(c, c.Bounds(), 4); });
  add("left_btn_over.png", 80, 26, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 4, Tone::Soft, State::Hover); });
  add("left_close.png", 13, 13, [](SkinCanvas& c) { DrawGlyph(c, Glyph::Close, c.Bounds(), kInkSoft, 2.6f); });
  add("go_right.png", 13, 13, [](SkinCanvas& c) { DrawGlyph(c, Glyph::ChevronRight, c.Bounds(), kInkSoft, 2.6f); });
  add("button_open.png", 13, 10, [](SkinCanvas& c) { DrawGlyph(c, Glyph::ChevronDown, c.Bounds(), kInkSoft, 2.6f); });

  // Prompt close button and generic dialog buttons.
  add("button_close_normal.png", 13, 10, [](SkinCanvas& c) { DrawGlyph(c, Glyph::Close, c.Bounds(), kInkSoft, 2.8f); });
  add("button_close_hover.png", 13, 10, [](SkinCanvas& c) {
    c.FillRound(c.Bounds(), 2, kRed);
    DrawGlyph(c, Glyph::Close, c.Bounds(), kWhite, 2.8f);
  });
  const std::array<const char*, 3> closeStates{"normal", "hover", "down"};
  // The index picks both the name and the look: 0 is a bare grey cross, 1 a white cross on red, 2
  // a white cross on deep rose. So s = 1 makes button_close_hover_02.png.
  for (int s = 0; s < 3; ++s) {
    add(std::string("button_close_") + closeStates[s] + "_02.png", 13, 10, [s](SkinCanvas& c) {
      if (s > 0) c.FillRound(c.Bounds(), 2, s == 1 ? kRed : kRoseDeep);
      DrawGlyph(c, Glyph::Close, c.Bounds(), s > 0 ? kWhite : kInkSoft, 2.8f);
    });
  }
  // From here the plates come in pairs, a normal one and a highlighted one. Both halves of a pair
  // share size and corner radius, so swapping them does not shift the outline.
  add("btn_dlg_bg.png", 80, 20, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 4, Tone::Soft, State::Normal); });
  add("btn_dlg_bg_over1.png", 80, 20, [](SkinCanvas& c) { SelectedPlate(c, c.Bounds(), 4); });
  add("btn_Selected_normal.png", 80, 24,
      [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 5, Tone::Soft, State::Normal); });
  add("btn_Selected_on.png", 80, 24, [](SkinCanvas& c) { SelectedPlate(c, c.Bounds(), 5); });
  add("btnbg_bj1.png", 80, 24, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 5, Tone::Soft, State::Normal); });
  add("btnbg_bj2.png", 80, 24, [](SkinCanvas& c) { SelectedPlate(c, c.Bounds(), 5); });
  add("btn_bg_kt_normal.png", 150, 30, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 6, Tone::Soft, State::Normal); });
  add("btn_bg_kt_on.png", 150, 30, [](SkinCanvas& c) { SelectedPlate(c, c.Bounds(), 6); });
  add("btn_bg5_n.png", 90, 26, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 5, Tone::Soft, State::Normal); });
  add("btn_bg5_h.png", 90, 26, [](SkinCanvas& c) { SelectedPlate(c, c.Bounds(), 5); });

  // Vertical tabs and their icons (unused).
  add("tab_vertical_out.png", 30, 80, [](SkinCanvas& c) { c.FillRound(c.Bounds(), 4, kPanel); });
  add("tab_vertical_over.png", 30, 80, [](SkinCanvas& c) { c.FillRound(c.Bounds(), 4, kSkyPale); });
  add("tab_vertical_on.png", 30, 80, [](SkinCanvas& c) { c.FillRound(c.Bounds(), 4, kRosePale); });
  SeriesIcons(add, "icon_ks", 9, 24, Glyph::FullMakeup);

  add("bg_ks2.png", 200, 120, [](SkinCanvas& c) {
    c.GradientRound(c.Bounds(), 6, kWhite, kPanel);
    c.FrameRound(c.Bounds(), 6, kLineSoft);
  });
  // Take-photo sliders.
  add("bar_default.png", 160, 5, [](SkinCanvas& c) { SliderTrack(c, false); });
  add("bar_load.png", 160, 5, [](SkinCanvas& c) { SliderTrack(c, true); });
  add("bar_dot.png", 12, 12, [](SkinCanvas& c) {
    // The shadow is painted first and sits one pixel lower than the knob, which then covers all
    // but its lower rim. Its bottom edge, 1.5 + 10.5 = 12, just reaches the end of the picture.
    c.FillEllipse(RectF(0.5f, 1.5f, 11, 10.5f), Color(50, 40, 50, 70));
    c.GradientEllipse(RectF(0.5f, 0.5f, 11, 10.5f), kWhite, Color(255, 244, 244, 247));
    c.Ring(RectF(0.5f, 0.5f, 11, 10.5f), kRose, 1.5f);
  });
  const std::array<Color, 3> swatches{Color(255, 236, 110, 150), Color(255, 200, 120, 90), Color(255, 150, 100, 180)};
  for (int i = 0; i < 3; ++i) {
    // File numbers start at 1 while the array starts at 0, so swatches[0] becomes color_01.png.
    // The value is copied into the capture because swatches is a local array.
    add("color_0" + std::to_string(i + 1) + ".png", 17, 17,
        [col = swatches[i]](SkinCanvas& c) { c.FillRound(c.Bounds(), 3, col); });
  }
  add("select_01.png", 17, 17, [](SkinCanvas& c) {
    c.FillRound(c.Bounds(), 3, kWhite);
    c.FrameRound(c.Bounds(), 3, kLine);
  });
  add("select_02.png", 17, 17, [](SkinCanvas& c) {
    c.FillRound(c.Bounds(), 3, kSkyPale);
    c.FrameRound(c.Bounds(), 3, kSky);
  });
  add("right_tab_bg_over.png", 70, 26, [](SkinCanvas& c) { TabPlate(c, true); });
  add("right_tab_bg.png", 70, 26, [](SkinCanvas& c) { TabPlate(c, false); });
  add("btn_bg_Pop1.png", 80, 24, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 5, Tone::Sky, State::Normal); });
  add("Example.png", 82, 101, [](SkinCanvas& c) { DrawPortrait(c, c.Bounds(), PortraitLook{}); });

  // Panel icons of the expression and pen panels (icon 5's height is a drag strip).
  const std::array<Glyph, 15> cosmetology{Glyph::Reshape, Glyph::FacePos, Glyph::Eye,      Glyph::Eyebrow,
                                          Glyph::Brush,   Glyph::Lips,    Glyph::Blush,    Glyph::Pupil,
                                          Glyph::Drop,    Glyph::Sun,     Glyph::Contrast, Glyph::Effects,
                                          Glyph::Palette, Glyph::Star,    Glyph::Heart};
  // Icon numbers are one above the array index: icon_Cosmetology3 is cosmetology[2], the eye.
  // Reordering the array therefore changes which picture each panel gets, and the loop bound must
  // match its length of 15.
  for (int i = 0; i < 15; ++i) {
    add("icon_Cosmetology" + std::to_string(i + 1) + ".png", 32, 32, [g = cosmetology[i]](SkinCanvas& c) {
      c.GradientRound(RectF(1, 1, 30, 30), 8, kRosePale, Color(255, 250, 220, 232));
      // A 20 pixel glyph with a margin of 6 on each side is centred in the 32 pixel tile.
      DrawGlyph(c, g, RectF(6, 6, 20, 20), kRoseDeep, 1.8f);
    });
  }
  // Step markers: the first marks the current manual-positioning step.
  add("icon_Cards1.png", 20, 20, [](SkinCanvas& c) {
    c.FillEllipse(RectF(1, 1, 18, 18), kRose);
    DrawGlyph(c, Glyph::ArrowRight, RectF(4, 4, 12, 12), kWhite);
  });
  // Starts at 2 because number 1 is the arrow above. The digit shown is the same as the number in
  // the file name.
  for (int n = 2; n <= 5; ++n) {
    add("icon_Cards" + std::to_string(n) + ".png", 20, 20, [n](SkinCanvas& c) {
      c.FillEllipse(RectF(1, 1, 18, 18), kSkyPale);
      c.Ring(RectF(1, 1, 18, 18), kSkyLight, 1.0f);
      c.Text(std::to_wstring(n), RectF(1, 1, 18, 18), 11, kSkyDeep, true);
    });
  }
  // The Frame, Scene and fla_pic series all start at Glyph::Picture, so equal numbers in them show
  // the same glyph; the two Font series share Glyph::Text in the same way.
  SeriesIcons(add, "icon_Frame", 6, 24, Glyph::Picture);
  add("icon_Triangle_blue.png", 10, 10, [](SkinCanvas& c) { DrawGlyph(c, Glyph::ArrowRight, c.Bounds(), kSky); });
  SeriesIcons(add, "icon_Scene", 5, 24, Glyph::Picture);
  SeriesIcons(add, "icon_Accessories", 11, 24, Glyph::Flower);
  SeriesIcons(add, "icon_Font", 3, 24, Glyph::Text);
  SeriesIcons(add, "icon_FontStyle", 9, 24, Glyph::Text);

  // Tab strip of the pop-ups: strip background and the current tab.
  add("lsbg_05.png", 60, 26, [](SkinCanvas& c) {
    c.GradientRect(c.Bounds(), Color(255, 248, 249, 251), Color(255, 234, 238, 243));
    // Row 25 is the last of the 26, so the line closes the strip at the bottom. The current tab
    // replaces it with a rose bar over rows 23 to 25, ending on the same edge.
    c.FillRect(RectF(0, 25, 60, 1), kLine);
  });
  add("lsbg_03.png", 60, 26, [](SkinCanvas& c) {
    c.GradientRect(c.Bounds(), kWhite, kRosePale);
    c.FillRect(RectF(0, 23, 60, 3), kRose);
  });
  SeriesIcons(add, "icon_change", 2, 24, Glyph::Rotate);
  SeriesIcons(add, "icon_fla_pic", 5, 24, Glyph::Picture);
  add("btn_Matting.png", 80, 24, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 5, Tone::Soft, State::Normal); });
  add("btn_Matting_over.png", 80, 24, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 5, Tone::Soft, State::Hover); });
  // One drawing under several names, so these pictures look the same in every state.
  for (const char* name : {"icon_cancel.png", "icon_cancel1.png", "icon_cancel2.png"}) {
    add(name, 16, 16, [](SkinCanvas& c) { DrawGlyph(c, Glyph::Close, c.Bounds(), kInkSoft, 2.4f); });
  }
  for (const char* name : {"icon_confirm.png", "icon_confirm1.png"}) {
    add(name, 16, 16, [](SkinCanvas& c) { DrawGlyph(c, Glyph::Check, c.Bounds(), kGreen, 2.6f); });
  }
  // The check of the marked swatch sits on any colour: white with a dark rim.
  add("icon_confirm3.png", 14, 12, [](SkinCanvas& c) {
    // The order matters: the wide dark stroke goes down first and the narrower white one over it.
    // What stays visible is (4.6 - 2.6) / 2 = 1 of dark on each side of the white.
    DrawGlyph(c, Glyph::Check, c.Bounds(), Color(160, 0, 0, 0), 4.6f);
    DrawGlyph(c, Glyph::Check, c.Bounds(), kWhite, 2.6f);
  });
  add("icon_help1.png", 16, 16, [](SkinCanvas& c) { DrawGlyph(c, Glyph::Help, c.Bounds(), kSkyDeep, 2.2f); });
  add("ralt_bg1.png", 120, 60, [](SkinCanvas& c) {
    c.GradientRound(c.Bounds(), 6, kWhite, kPanel);
    c.FrameRound(c.Bounds(), 6, kLine);
  });
  SeriesIcons(add, "ralt_ico", 6, 20, Glyph::Star);
  add("left_arrow.png", 16, 16, [](SkinCanvas& c) { DrawGlyph(c, Glyph::ArrowLeft, c.Bounds(), kInkSoft); });
  add("right_arrow.png", 16, 16, [](SkinCanvas& c) { DrawGlyph(c, Glyph::ArrowRight, c.Bounds(), kInkSoft); });
  add("tab_s1.png", 60, 26, [](SkinCanvas& c) { TabPlate(c, false); });
  add("tab_s2.png", 60, 26, [](SkinCanvas& c) { TabPlate(c, true); });
  // In this pair the plain name carries the selected plate and the _over name the normal one, so
  // choose by the drawing and not by the suffix.
  add("bg_ks1.png", 150, 30, [](SkinCanvas& c) { SelectedPlate(c, c.Bounds(), 6); });
  add("bg_ks1_over.png", 150, 30, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 6, Tone::Soft, State::Normal); });
  add("facerecog_03.png", 60, 60, [](SkinCanvas& c) { Placeholder(c, Glyph::FacePos); });
  add("model-mini.jpg", 60, 75, [](SkinCanvas& c) { DrawPortrait(c, c.Bounds(), PortraitLook{}); });
  add("facerecog_07.png", 60, 60, [](SkinCanvas& c) { Placeholder(c, Glyph::FaceFrame); });
  add("toolbar.png", 700, 40, [](SkinCanvas& c) {
    c.GradientRect(c.Bounds(), Color(255, 252, 253, 254), Color(255, 236, 240, 245));
    // The dividing line takes the last of the 40 rows.
    c.FillRect(RectF(0, 39, 700, 1), kLine);
  });

  // Four tool buttons and their icons.
  const std::array<Glyph, 4> tools{Glyph::Brush, Glyph::Drop, Glyph::Undo, Glyph::ResetCircle};
  // Indexed by s in the loop below, in the order normal, over, down; n = 3 with s = 1 gives
  // btn_3_over.png.
  const std::array<const char*, 3> toolStates{"_normal.png", "_over.png", "_down.png"};
  for (int n = 1; n <= 4; ++n) {
    for (int s = 0; s < 3; ++s) {
      // The plates carry no glyph, so the three states are alike for all four tools and differ in
      // name only. At rest the plate is a flat white tile with a soft frame; over uses the hover
      // plate and down the selected one.
      add("btn_" + std::to_string(n) + toolStates[s], 30, 34, [s](SkinCanvas& c) {
        if (s == 0) {
          c.FillRound(c.Bounds(), 5, kWhite);
          c.FrameRound(c.Bounds(), 5, kLineSoft);
        } else {
          if (s == 1) {
            ButtonPlate(c, c.Bounds(), 5, Tone::Soft, State::Hover);
          } else {
            SelectedPlate(c, c.Bounds(), 5);
          }
        }
      });
    }
    // Added once per tool, outside the state loop, because the icon is a separate picture and does
    // not change with the button state. tools[n - 1] ties the number to the glyph: icon_1 is the
    // brush, icon_4 the reset circle.
    add("icon_" + std::to_string(n) + ".png", 20, 20,
        [g = tools[n - 1]](SkinCanvas& c) { DrawGlyph(c, g, RectF(1, 1, 18, 18), kInk, 1.8f); });
  }
}

}  // namespace assets::skins
