// Pictures of the main window's folder: frame, caption toolbar, bars, panels and the pop-ups
// that read their pictures from it.
#include <array>
#include <string>

#include "assets/skins/Glyphs.h"
#include "assets/skins/SkinCatalog.h"
#include "assets/skins/SkinPortrait.h"
#include "assets/skins/SkinTheme.h"
#include "assets/skins/SkinWidgets.h"

namespace assets::skins {

using namespace theme;
using Gdiplus::PointF;

namespace {

// Read with the same index as kStates, so the order normal, hover, down has to match that array.
const std::array<const char*, 3> kStateSuffix{"normal", "hover", "down"};

// Frame colours (the themes shift these pictures as a whole).
const Color kBandTop(255, 170, 210, 216);
// The band colours are used by both top_02.jpg and main_center_03.png, so the two pictures stay in
// step when either colour changes.
const Color kBandBottom(255, 206, 230, 224);

// The normal state paints no plate, so only the glyph shows over the caption. Ordinary buttons get
// translucent plates that let the caption through, while danger buttons get opaque red ones. The
// glyph's square is 62% of the height: a 28 x 22 button gets one of about 13.6 pixels, centred.
void CaptionButton(SkinCanvas& c, Glyph glyph, State state, bool danger) {
  const RectF r = c.Bounds();
  if (state == State::Hover) c.FillRound(r, 4, danger ? Color(255, 232, 72, 86) : Color(70, 255, 255, 255));
  if (state == State::Down) c.FillRound(r, 4, danger ? Color(255, 196, 44, 60) : Color(60, 0, 40, 90));
  const float s = r.Height * 0.62f;
  DrawGlyph(c, glyph, RectF((r.Width - s) / 2, (r.Height - s) / 2, s, s), kWhite, 2.0f);
}

// Eye-shadow style pictures: an eye with one, two or three colour zones, or a free shape.
void ShadowStyle(SkinCanvas& c, int zones) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  c.GradientRect(c.Bounds(), Color(255, 252, 246, 242), Color(255, 246, 234, 228));
  // Only zone counts 1 to 3 index this array one by one. The value 4 means the free shape, which
  // takes the second colour, so the loop further down must not run for it.
  const Color colours[3] = {Color(200, 214, 120, 160), Color(200, 160, 110, 200), Color(200, 120, 80, 130)};
  const float eyeY = h * 0.62f;
  // Builds a closed band between two arches. The factor 4t(1 - t) is 0 at both corners and 1 in
  // the middle, so lift is the peak height as a share of the picture: 0.55 of 70 pixels rises
  // 38.5. The upper arch is walked left to right and the lower one back, giving 34 points in
  // outline order.
  auto lid = [&](float lift, float x0, float x1, Color col) {
    std::vector<PointF> pts{PointF(x0, eyeY), PointF((x0 + x1) / 2, eyeY - h * lift), PointF(x1, eyeY)};
    std::vector<PointF> poly;
    for (int i = 0; i <= 16; ++i) {
      const float t = i / 16.0f;
      const float x = x0 + (x1 - x0) * t;
      poly.emplace_back(x, eyeY - h * lift * 4 * t * (1 - t));
    }
    for (int i = 16; i >= 0; --i) {
      const float t = i / 16.0f;
      const float x = x0 + (x1 - x0) * t;
      poly.emplace_back(x, eyeY - h * 0.18f * 4 * t * (1 - t));
    }
    c.FillPolygon(poly.data(), static_cast<int>(poly.size()), col);
  };
  const float l = w * 0.18f, r = w * 0.82f;
  if (zones == 4) {
    PointF blob[] = {PointF(l, eyeY), PointF(w * 0.3f, h * 0.18f), PointF(w * 0.55f, h * 0.12f),
                     PointF(w * 0.8f, h * 0.3f), PointF(r, eyeY)};
    c.FillPolygon(blob, 5, colours[1]);
    DrawGlyph(c, Glyph::Brush, RectF(w - 24, 4, 18, 18), kRoseDeep, 2.0f);
  } else {
    const float third = (r - l) / zones;
    // Zones overlap and later ones are painted over earlier ones. At width 110 with three zones,
    // the bands run from about 20 to 76, 34 to 83 and 48 to 90, each a little lower than the one
    // before.
    for (int z = 0; z < zones; ++z)
      lid(0.55f - z * 0.05f, l + z * third * 0.6f, r - (zones - 1 - z) * third * 0.3f, colours[z]);
  }
  // The upper lid uses the same 0.18 arch as the lower edge of the colour bands, so a full-width
  // band rests on the lid line. The loop makes 17 samples, and the counts passed to Polyline must
  // agree with that.
  std::vector<PointF> upper, lower;
  for (int i = 0; i <= 16; ++i) {
    const float t = i / 16.0f;
    upper.emplace_back(l + (r - l) * t, eyeY - h * 0.18f * 4 * t * (1 - t));
    lower.emplace_back(l + (r - l) * t, eyeY + h * 0.1f * 4 * t * (1 - t));
  }
  c.Polyline(upper.data(), 17, Color(255, 70, 50, 50), 2.0f);
  c.Polyline(lower.data(), 17, Color(160, 110, 90, 90), 1.0f);
  c.FillEllipse(RectF(w / 2 - h * 0.1f, eyeY - h * 0.14f, h * 0.2f, h * 0.2f), Color(255, 90, 64, 56));
}

}  // namespace

// Registers the folder's pictures, each with its file name, pixel size and painter. Painters take
// loop values by copy, so they do not depend on the loop variables or on the local tables in this
// function. Coordinates inside a painter are mostly written for the size given beside its name, so
// the two have to be changed together.
void AddMainWndSkins(SkinList& list) {
  const SkinFolder add{list, kMainWnd};

  // Frame pictures.
  add("logo.png", 120, 28, [](SkinCanvas& c) {
    DrawGlyph(c, Glyph::Flower, RectF(2, 3, 22, 22), kRose);
    c.Text(L"Kalyra", RectF(28, 0, 90, 28), 18, kInk, true, TextAlign::Near);
  });
  add("top_02.jpg", 64, 90, [](SkinCanvas& c) {
    // The caption takes the first 51 rows and the band the remaining 39, the height of
    // main_center_03.png, which uses the same band colours.
    c.GradientRect(RectF(0, 0, 64, 51), kCaptionTop, kCaptionBottom);
    c.FillRect(RectF(0, 0, 64, 1), Color(255, 146, 204, 222));
    c.GradientRect(RectF(0, 51, 64, 39), kBandTop, kBandBottom);
  });
  add("main_left_08.jpg", 4, 64, [](SkinCanvas& c) {
    c.FillRect(c.Bounds(), kCaptionBottom);
    // The light line lies on the inner side of each frame edge: the last column here, the first
    // column in the right-hand picture, and the top row in the bottom one.
    c.FillRect(RectF(3, 0, 1, 64), Color(255, 120, 184, 214));
  });
  add("main_right_11.jpg", 4, 64, [](SkinCanvas& c) {
    c.FillRect(c.Bounds(), kCaptionBottom);
    c.FillRect(RectF(0, 0, 1, 64), Color(255, 120, 184, 214));
  });
  add("bottom_17.jpg", 64, 26, [](SkinCanvas& c) {
    c.GradientRect(c.Bounds(), Color(255, 80, 162, 210), Color(255, 48, 132, 190));
    c.FillRect(RectF(0, 0, 64, 1), Color(255, 120, 184, 214));
  });
  add("tip_icon.png", 16, 16, [](SkinCanvas& c) {
    c.GradientEllipse(RectF(0.5f, 0.5f, 15, 15), kRoseLight, kRose);
    // Strokes are in grid units, so small icons ask for larger numbers: 3.0 in a 12 pixel box is
    // 1.5 pixels, the same as 1.8 in a 20 pixel box.
    DrawGlyph(c, Glyph::Info, RectF(2, 2, 12, 12), kWhite, 3.0f);
  });
  const std::array<Glyph, 4> ornaments{Glyph::Flower, Glyph::Heart, Glyph::Star, Glyph::Dot};
  // File numbers start at 1 while the table starts at 0, as in the other numbered series below.
  // Reordering a table therefore changes which file gets which icon.
  for (int i = 0; i < 4; ++i) {
    add("pbbj_" + std::to_string(i + 1) + ".png", 16, 16,
        [g = ornaments[i]](SkinCanvas& c) { DrawGlyph(c, g, RectF(2, 2, 12, 12), Color(200, 255, 255, 255)); });
  }
  add("makeup.png", 130, 30, [](SkinCanvas& c) {
    DrawGlyph(c, Glyph::Flower, RectF(0, 4, 22, 22), Color(230, 255, 255, 255));
    c.Text(L"Kalyra 彩妆", RectF(26, 0, 104, 30), 17, kWhite, true, TextAlign::Near);
  });
  add("btn_blue.png", 76, 34, [](SkinCanvas& c) {
    c.FillRound(c.Bounds(), 6, Color(60, 255, 255, 255));
    c.FrameRound(c.Bounds(), 6, Color(120, 255, 255, 255));
  });
  add("btn_blue2.png", 76, 34, [](SkinCanvas& c) { c.FillRound(c.Bounds(), 6, Color(90, 255, 255, 255)); });
  add("btn_white.png", 80, 24, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 5, Tone::Soft, State::Hover); });
  add("btn_white2.png", 96, 26, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 5, Tone::Soft, State::Hover); });
  add("top_bar1.png", 40, 40, [](SkinCanvas& c) {
    for (int i = 0; i < 3; ++i) {
      // Three flowers shrink from 30 to 22 to 14 pixels while alpha rises from 90 to 140 to 190.
      // Each is shifted right and up, so the smallest and strongest one lies on top.
      const float s = 30.0f - i * 8;
      DrawGlyph(c, Glyph::Flower, RectF(20 - s / 2 + i * 3, 20 - s / 2 - i * 2, s, s),
                Color(90 + i * 50, 176, 222, 214));
    }
  });

  // System buttons of the caption and the dialogs' close button.
  const std::array<std::pair<const char*, Glyph>, 4> system{{{"close_", Glyph::Close},
                                                             {"restore_", Glyph::Restore},
                                                             {"maximize_", Glyph::Maximize},
                                                             {"minimize_", Glyph::Minimize}}};
  for (const auto& [stem, glyph] : system) {
    for (int s = 0; s < 3; ++s) {
      // Names come out as close_hover.png and so on. The capture is written glyph = glyph because
      // a structured binding could not be captured by its plain name before C++20. Only the close
      // button gets the red plates.
      add(std::string(stem) + kStateSuffix[s] + ".png", 28, 22,
          [glyph = glyph, s, danger = glyph == Glyph::Close](SkinCanvas& c) {
            CaptionButton(c, glyph, kStates[s], danger);
          });
    }
  }
  for (int s = 0; s < 3; ++s) {
    // The dialogs' close button is a little smaller than the caption's, and uses the red plates
    // too.
    add(std::string("pop_close_") + kStateSuffix[s] + ".png", 24, 20,
        [s](SkinCanvas& c) { CaptionButton(c, Glyph::Close, kStates[s], true); });
  }

  // The number in the file name is also the zone count, with zuhe4.jpg being the free shape.
  for (int i = 1; i <= 4; ++i) {
    add("zuhe" + std::to_string(i) + ".jpg", 110, 70, [i](SkinCanvas& c) { ShadowStyle(c, i); });
  }
  add("before-after-handle.png", 36, 36, [](SkinCanvas& c) {
    // The shadow is the same disc as the handle, placed two pixels lower and painted first, so
    // only its lower rim shows.
    c.FillEllipse(RectF(2, 3, 32, 32), Color(60, 20, 40, 70));
    c.GradientEllipse(RectF(2, 1, 32, 32), kWhite, Color(255, 236, 240, 245));
    c.Ring(RectF(2, 1, 32, 32), kRose, 2.0f);
    DrawGlyph(c, Glyph::ArrowLeft, RectF(5, 10, 13, 13), kRose);
    DrawGlyph(c, Glyph::ArrowRight, RectF(18, 10, 13, 13), kRose);
  });

  // Action buttons of the photo-effects dialog, captions baked in.
  const std::array<std::tuple<const char*, std::array<const char*, 3>, const wchar_t*, Tone>, 3> actions{{
      {"pz_btnyt_", {"normal", "hover", "down"}, L"原图", Tone::Soft},
      {"wc_btn_", {"normal1", "over1", "down1"}, L"完成", Tone::Sky},
      {"qx_btn_", {"normal1", "over1", "down1"}, L"取消", Tone::Soft},
  }};
  // These files do not share one suffix scheme: the first set uses "hover" and the others "over1".
  // Each row therefore brings its own suffixes, whose positions still have to follow kStates.
  for (const auto& [stem, suffixes, label, tone] : actions) {
    for (int s = 0; s < 3; ++s) {
      add(std::string(stem) + suffixes[s] + ".png", 96, 24,
          [label = label, tone = tone, s](SkinCanvas& c) { LabelButton(c, tone, kStates[s], label, 13); });
    }
  }
  add("btn_bg4.png", 100, 24, [](SkinCanvas& c) { SelectedPlate(c, c.Bounds(), 5); });
  add("btn_bg5.png", 100, 24, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 5, Tone::Soft, State::Normal); });
  add("btn_green.png", 80, 24, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 5, Tone::Sky, State::Normal); });

  // Icons: top-bar tools (8 is shared with the bottom bar's whole-photo button), left-bar
  // feature tabs, bottom-bar tools.
  const std::array<Glyph, 3> tools{Glyph::FacePos, Glyph::Reshape, Glyph::Effects};
  // Yields menu_b9.png to menu_b11.png. The loop over the bottom-bar icons produces 1 to 8 under
  // the same stem, so adding an entry there would collide with these names.
  for (int i = 0; i < 3; ++i) {
    add("menu_b" + std::to_string(9 + i) + ".png", 22, 22,
        [g = tools[i]](SkinCanvas& c) { DrawGlyph(c, g, c.Bounds(), kSkyDeep, 1.8f); });
  }
  const std::array<Glyph, 11> features{Glyph::FullMakeup, Glyph::HairDye,  Glyph::Foundation,  Glyph::Pupil,
                                       Glyph::EyeShadow,  Glyph::Eyeliner, Glyph::Eyelashes,   Glyph::Eyebrow,
                                       Glyph::Lips,       Glyph::Blush,    Glyph::DoubleEyelid};
  for (int i = 0; i < 11; ++i) {
    add("left_tab" + std::to_string(i + 1) + ".png", 24, 24,
        [g = features[i]](SkinCanvas& c) { DrawGlyph(c, g, RectF(1, 1, 22, 22), kRoseDeep, 1.7f); });
  }
  const std::array<Glyph, 8> bottom{Glyph::ZoomOut, Glyph::ZoomIn,     Glyph::FaceFrame, Glyph::Undo,
                                    Glyph::Redo,    Glyph::ResetPhoto, Glyph::Compare,   Glyph::WholePhoto};
  for (int i = 0; i < 8; ++i) {
    add("menu_b" + std::to_string(i + 1) + ".png", 20, 20,
        [g = bottom[i]](SkinCanvas& c) { DrawGlyph(c, g, RectF(1, 1, 18, 18), kInk, 1.8f); });
  }

  // Left bar and panels.
  add("pic_1.png", 104, 36, [](SkinCanvas& c) {
    c.GradientRound(c.Bounds(), 6, kRosePale, Color(255, 250, 214, 228));
    c.FrameRound(c.Bounds(), 6, kRoseLight);
    c.FillRound(RectF(0, 6, 3, 24), 1.5f, kRose);
  });
  // Repeats the frame, width and rose stripe of pic_1.png at a greater height. The separator at y
  // 36 falls where the 36 pixel high pic_1.png would end.
  add("pic_1_1.png", 104, 120, [](SkinCanvas& c) {
    c.GradientRound(c.Bounds(), 6, kRosePale, Color(255, 255, 250, 252));
    c.FrameRound(c.Bounds(), 6, kRoseLight);
    c.FillRound(RectF(0, 6, 3, 24), 1.5f, kRose);
    c.FillRect(RectF(8, 36, 88, 1), kRoseLight);
  });
  add("btn_bg6.png", 80, 22, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 4, Tone::Soft, State::Hover); });
  add("ico_dq.png", 8, 8, [](SkinCanvas& c) { c.FillEllipse(RectF(1, 1, 6, 6), kRose); });
  // The sheen fades out to the right here and to the left in main_left_12.png, so the two are
  // mirror images.
  add("main_right_13.png", 12, 39, [](SkinCanvas& c) {
    c.HorizontalGradient(RectF(0, 0, 12, 39), Color(70, 255, 255, 255), Color(0, 255, 255, 255));
  });
  add("main_left_12.png", 12, 39, [](SkinCanvas& c) {
    c.HorizontalGradient(RectF(0, 0, 12, 39), Color(0, 255, 255, 255), Color(70, 255, 255, 255));
  });
  add("main_center_03.png", 64, 39, [](SkinCanvas& c) {
    c.GradientRect(c.Bounds(), kBandTop, kBandBottom);
    c.FillRect(RectF(0, 0, 64, 1), Color(255, 136, 190, 212));
    c.FillRect(RectF(0, 38, 64, 1), Color(255, 196, 224, 220));
  });
  add("icon_nav.png", 18, 18, [](SkinCanvas& c) {
    const std::array<Color, 6> hues{Color(255, 244, 84, 84),  Color(255, 250, 180, 60), Color(255, 240, 226, 70),
                                    Color(255, 90, 196, 110), Color(255, 80, 150, 230), Color(255, 170, 100, 210)};
    // Six wedges of 60 degrees start at the top and close the full circle. The white disc painted
    // afterwards turns the pie into a ring.
    for (int i = 0; i < 6; ++i) {
      Gdiplus::SolidBrush b(hues[i]);
      c.G().FillPie(&b, 1.0f, 1.0f, 16.0f, 16.0f, -90.0f + i * 60.0f, 60.0f);
    }
    c.FillEllipse(RectF(6, 6, 6, 6), kWhite);
  });
  add("non2.png", 146, 6, [](SkinCanvas& c) { SliderTrack(c, false); });
  add("non1.png", 146, 6, [](SkinCanvas& c) { SliderTrack(c, true); });
  add("non3.png", 12, 14, [](SkinCanvas& c) { SliderKnob(c); });
  add("hdt_bk1.png", 200, 20, [](SkinCanvas& c) {
    c.FillRound(c.Bounds(), 10, Color(255, 250, 251, 253));
    c.FrameRound(c.Bounds(), 10, kLineSoft);
  });
  for (const char* name : {"bg_tab1_out.png", "bg_tab1_on.png"}) {
    // The name is turned into a std::string because comparing two char pointers with == would
    // compare addresses, not text. The result is captured as a bool, so the painter does not need
    // the name.
    add(name, 80, 26, [on = std::string(name) == "bg_tab1_on.png"](SkinCanvas& c) { TabPlate(c, on); });
  }
  // The right bar shows "...1" on the tab whose pane is on show and "...2" on the other.
  add("ysy1.png", 70, 26, [](SkinCanvas& c) { TabPlate(c, true, L"使用记录"); });
  add("ysy2.png", 70, 26, [](SkinCanvas& c) { TabPlate(c, false, L"使用记录"); });
  add("mrgw1.png", 70, 26, [](SkinCanvas& c) { TabPlate(c, true, L"美容顾问"); });
  add("mrgw2.png", 70, 26, [](SkinCanvas& c) { TabPlate(c, false, L"美容顾问"); });
  add("tcck_bg.png", 64, 76, [](SkinCanvas& c) {
    c.GradientRect(c.Bounds(), Color(255, 74, 80, 94), Color(255, 50, 56, 68));
    c.FillRect(RectF(0, 0, 64, 1), Color(255, 110, 118, 134));
  });
  add("closebtn.png", 14, 14, [](SkinCanvas& c) { DrawGlyph(c, Glyph::Close, c.Bounds(), kWhite, 2.4f); });
  add("gzq_bg4.png", 64, 34, [](SkinCanvas& c) {
    c.GradientRect(c.Bounds(), Color(255, 250, 251, 253), Color(255, 234, 238, 243));
    c.FillRect(RectF(0, 0, 64, 1), kWhite);
    c.FillRect(RectF(0, 33, 64, 1), kLine);
  });
  add("yanjing.png", 14, 14, [](SkinCanvas& c) { DrawGlyph(c, Glyph::Eye, c.Bounds(), kSkyDeep, 1.9f); });
  // The plate is 16 high but the picture only 8, so its lower half falls outside and just the top
  // corners are seen. r_down.png moves the same plate up by 8 to keep the bottom corners.
  add("r_top.png", 181, 8, [](SkinCanvas& c) {
    c.FillRound(RectF(0, 0, 181, 16), 6, kPanel);
    c.FrameRound(RectF(0, 0, 181, 16), 6, kLine);
  });
  // The straight middle piece between r_top.png and r_down.png. All three are 181 wide, and the
  // side lines sit in columns 0 and 180 to meet the frames of the other two.
  add("r_center.png", 181, 16, [](SkinCanvas& c) {
    c.FillRect(c.Bounds(), kPanel);
    c.FillRect(RectF(0, 0, 1, 16), kLine);
    c.FillRect(RectF(180, 0, 1, 16), kLine);
  });
  add("r_down.png", 181, 8, [](SkinCanvas& c) {
    c.FillRound(RectF(0, -8, 181, 16), 6, kPanel);
    c.FrameRound(RectF(0, -8, 181, 16), 6, kLine);
  });
  add("combox_2.png", 90, 20, [](SkinCanvas& c) {
    ButtonPlate(c, c.Bounds(), 3, Tone::Soft, State::Normal);
    // The arrow's box ends at 84, which leaves 6 pixels to the right edge of the 90 wide plate.
    DrawGlyph(c, Glyph::ArrowDown, RectF(72, 4, 12, 12), kInkSoft);
  });
  add("czcz_d_s.png", 15, 15, [](SkinCanvas& c) { DrawGlyph(c, Glyph::ResetCircle, c.Bounds(), kInkSoft, 2.4f); });
  add("czcz_d1.png", 15, 15, [](SkinCanvas& c) {
    c.FillEllipse(c.Bounds(), kRosePale);
    DrawGlyph(c, Glyph::ResetCircle, c.Bounds(), kRose, 2.4f);
  });
  add("ss_btn_o.png", 80, 24, [](SkinCanvas& c) { SelectedPlate(c, c.Bounds(), 5); });
  add("ds_btn_n.png", 80, 24, [](SkinCanvas& c) { ButtonPlate(c, c.Bounds(), 5, Tone::Soft, State::Normal); });
  for (const char* name : {"bg_btn_xz.png", "bg_btn_xz_over.png", "menu_bg_over.png", "btn_bg_ralt1.png"}) {
    // The state is read from the file name: the two names containing "over" get the hover plate
    // and the other two the normal one. A name added to this list is sorted by the same test.
    add(name, 80, 24, [over = std::string(name).find("over") != std::string::npos](SkinCanvas& c) {
      ButtonPlate(c, c.Bounds(), 5, Tone::Soft, over ? State::Hover : State::Normal);
    });
  }
  add("list.png", 120, 24, [](SkinCanvas& c) {
    c.FillRect(c.Bounds(), kWhite);
    c.FillRect(RectF(0, 23, 120, 1), kLineSoft);
  });
  // A dark row above a white one makes the separator look engraved.
  add("left_vertical_list.png", 40, 2, [](SkinCanvas& c) {
    c.FillRect(RectF(0, 0, 40, 1), kLine);
    c.FillRect(RectF(0, 1, 40, 1), kWhite);
  });
  const std::array<Glyph, 11> navs{Glyph::FullMakeup, Glyph::Picture, Glyph::Palette, Glyph::Brush,
                                   Glyph::Grid,       Glyph::Star,    Glyph::Heart,   Glyph::Text,
                                   Glyph::Sun,        Glyph::Drop,    Glyph::Flower};
  for (int i = 0; i < 11; ++i) {
    // These numbered icons are separate from icon_nav.png, the colour wheel registered above.
    add("icon_nav" + std::to_string(i + 1) + ".png", 18, 18,
        [g = navs[i]](SkinCanvas& c) { DrawGlyph(c, g, c.Bounds(), kInkSoft, 1.8f); });
  }
  const std::array<Glyph, 8> toolbar{Glyph::OpenPhoto, Glyph::Camera, Glyph::Save, Glyph::Chat,
                                     Glyph::Palette,   Glyph::Help,   Glyph::Star, Glyph::Grid};
  for (int i = 0; i < 8; ++i) {
    add("top_menu_icon" + std::to_string(i + 1) + ".png", 20, 20,
        [g = toolbar[i]](SkinCanvas& c) { DrawGlyph(c, g, RectF(1, 1, 18, 18), kWhite, 1.8f); });
  }
  add("bg_bar.png", 64, 30, [](SkinCanvas& c) { c.GradientRect(c.Bounds(), kWhite, kPlateBottom); });

  // Small square buttons; 4..7 are the lens arrows, 10 is the pen panel's tool button.
  const std::array<Glyph, 11> squares{Glyph::Plus,        Glyph::Minus,   Glyph::Check,     Glyph::ArrowLeft,
                                      Glyph::ArrowRight,  Glyph::ArrowUp, Glyph::ArrowDown, Glyph::Close,
                                      Glyph::ResetCircle, Glyph::Brush,   Glyph::Eye};
  for (int i = 0; i < 11; ++i) {
    const std::string stem = "btn_" + std::to_string(i + 1);
    // The normal state has no suffix, so the fourth button gives btn_4.png, btn_4_over.png and
    // btn_4_down.png. The array order must follow kStates, since s picks both the name and the
    // look.
    const std::array<std::string, 3> names{stem + ".png", stem + "_over.png", stem + "_down.png"};
    for (int s = 0; s < 3; ++s) {
      add(names[s], 24, 24, [g = squares[i], s](SkinCanvas& c) { IconButton(c, kStates[s], g, kInk); });
    }
  }
  add("Attention.png", 48, 48, [](SkinCanvas& c) {
    PointF tri[] = {PointF(24, 4), PointF(45, 42), PointF(3, 42)};
    // The fill goes first, then the outline over its edge, and the exclamation mark last.
    c.FillPolygon(tri, 3, Color(255, 255, 170, 60));
    c.Polyline(tri, 3, kOrange, 3.0f, true);
    c.Line(24, 17, 24, 30, kWhite, 4.0f);
    c.FillEllipse(RectF(21.5f, 33, 5, 5), kWhite);
  });

  // Loaded by single windows.
  for (int s = 0; s < 3; ++s) {
    // The letters n, o and d stand in the order of kStates, because the painter uses the same s
    // for its plate and label colour.
    const char* names[] = {"scp_btn_n.png", "scp_btn_o.png", "scp_btn_d.png"};
    add(names[s], 72, 30, [s](SkinCanvas& c) {
      ButtonPlate(c, c.Bounds(), 15, Tone::Soft, kStates[s]);
      // The pressed state moves the wheel, its hole and the caption down by one pixel together.
      // Content added to this button needs the same offset or it will appear to stay behind.
      const float dy = s == 2 ? 1.0f : 0.0f;
      const std::array<Color, 4> hues{Color(255, 244, 96, 120), Color(255, 250, 190, 70), Color(255, 90, 196, 130),
                                      Color(255, 80, 150, 230)};
      for (int i = 0; i < 4; ++i) {
        Gdiplus::SolidBrush b(hues[i]);
        c.G().FillPie(&b, 9.0f, 6.0f + dy, 18.0f, 18.0f, -90.0f + i * 90.0f, 90.0f);
      }
      // The hole shares the wheel's centre: 14.5 + 3.5 = 9 + 9 = 18 across, and 11.5 + 3.5 = 6 + 9
      // = 15 down.
      c.FillEllipse(RectF(14.5f, 11.5f + dy, 7, 7), kWhite);
      c.Text(L"调色", RectF(30, dy, 38, 30), 13, LabelColor(Tone::Soft, kStates[s]), true, TextAlign::Near);
    });
  }
  const std::array<const wchar_t*, 5> steps{L"脸型轮廓", L"脸部轮廓线", L"眼睛眉毛", L"鼻子嘴巴", L"整体检查"};
  for (int i = 0; i < 5; ++i) {
    // Each step gets two pictures with the same number and label; they differ only in the last
    // argument of StepHeader.
    add("fpbz" + std::to_string(i + 1) + ".png", 160, 29,
        [i, l = steps[i]](SkinCanvas& c) { StepHeader(c, i + 1, l, false); });
    add("fpbz_k" + std::to_string(i + 1) + ".png", 160, 29,
        [i, l = steps[i]](SkinCanvas& c) { StepHeader(c, i + 1, l, true); });
  }
  add("shibietu.png", 146, 150, [](SkinCanvas& c) {
    PortraitLook look;
    // The outline is the one setting changed here; the rest of the portrait keeps the defaults of
    // PortraitLook.
    look.outline = true;
    DrawPortrait(c, c.Bounds(), look);
  });
  add("lxdwn_line.png", 160, 230, [](SkinCanvas& c) { OpenStepBackground(c); });

  // Face-not-found pop-up.
  add("cxtc_bg.png", 324, 284, [](SkinCanvas& c) {
    c.GradientRect(c.Bounds(), kSkyMist, kWhite);
    c.FrameRound(c.Bounds(), 0, kSkyLight);
    c.FillRect(RectF(10, 148, 304, 1), kLineSoft);
  });
  add("font_sb.png", 200, 30, [](SkinCanvas& c) {
    DrawGlyph(c, Glyph::Warning, RectF(4, 4, 22, 22), kOrange, 2.2f);
    c.Text(L"未能识别到人脸", RectF(30, 0, 170, 30), 17, kInk, true, TextAlign::Near);
  });
  add("sxpz_n.png", 180, 34,
      [](SkinCanvas& c) { LabelButton(c, Tone::Soft, State::Normal, L"重新选择照片", 14, true, Glyph::OpenPhoto); });
  add("sdqd_n.png", 180, 34,
      [](SkinCanvas& c) { LabelButton(c, Tone::Sky, State::Normal, L"手动定位五官", 14, true, Glyph::FacePos); });
  add("mrjs_close_n.png", 13, 13, [](SkinCanvas& c) { DrawGlyph(c, Glyph::Close, c.Bounds(), kInkSoft, 2.6f); });
  add("mrjs_close_o.png", 13, 13, [](SkinCanvas& c) {
    c.FillEllipse(c.Bounds(), kRed);
    // The cross gets a 10 pixel box inside the 13 pixel disc so that a red margin remains. Its
    // stroke number is raised to 2.8 to make up for the smaller scale.
    DrawGlyph(c, Glyph::Close, RectF(1.5f, 1.5f, 10, 10), kWhite, 2.8f);
  });

  // Photo-effects catalogue: tool column and the colour-pen panel.
  add("mrjs_leftbg.png", 31, 505, [](SkinCanvas& c) {
    c.HorizontalGradient(c.Bounds(), Color(255, 240, 244, 248), Color(255, 250, 251, 253));
    // The line fills the last of the 31 columns and closes the tool column off on its right.
    c.FillRect(RectF(30, 0, 1, 505), kLine);
  });
  add("mrjs_left_arraw.png", 14, 14,
      [](SkinCanvas& c) { DrawGlyph(c, Glyph::ChevronRight, c.Bounds(), kSkyDeep, 3.0f); });
  add("mrjs_tab_f.png", 30, 52, [](SkinCanvas& c) {
    c.GradientRound(c.Bounds(), 4, kRosePale, Color(255, 250, 214, 228));
    c.FillRect(RectF(0, 4, 3, 44), kRose);
  });
  add("mrjs_tab_h.png", 30, 52, [](SkinCanvas& c) { c.FillRound(c.Bounds(), 4, kSkyPale); });
  add("mrjs_r19_c9.png", 250, 150, [](SkinCanvas& c) {
    // The panel's window keys out this grey, so the corners outside the rounded plate vanish.
    c.Clear(Color(255, 177, 178, 179));
    // Smoothing is off while the plate is filled, so each edge pixel is either the exact key grey
    // or plate white. A blended pixel would not match the key and would stay behind as a grey
    // fringe.
    c.G().SetSmoothingMode(Gdiplus::SmoothingModeNone);
    c.FillRound(RectF(0, 0, 250, 150), 8, kWhite);
    c.FillRect(RectF(8, 20, 234, 1), kLineSoft);
    // Smoothing can return for the brush because it lies wholly on the white plate, where blended
    // pixels do not touch the key colour.
    c.G().SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    DrawGlyph(c, Glyph::Brush, RectF(8, 3, 15, 15), kRose);
  });

  // Pictures the bars and panels load themselves.
  add("guanbi.png", 14, 14, [](SkinCanvas& c) {
    c.FillEllipse(c.Bounds(), Color(255, 226, 230, 236));
    DrawGlyph(c, Glyph::Close, RectF(2, 2, 10, 10), kInkSoft, 2.6f);
  });
  // These two exist in the normal state only. They show the same glyphs as btn_2.png and btn_1.png
  // but ask for a stroke of 2.4.
  add("Minus.png", 24, 24, [](SkinCanvas& c) { IconButton(c, State::Normal, Glyph::Minus, kInk, 2.4f); });
  add("Add.png", 24, 24, [](SkinCanvas& c) { IconButton(c, State::Normal, Glyph::Plus, kInk, 2.4f); });
  // The photo-effects dialog asks this folder for its top strip too.
  add("toolbar.png", 700, 40, [](SkinCanvas& c) {
    c.GradientRect(c.Bounds(), Color(255, 252, 253, 254), Color(255, 236, 240, 245));
    // The line occupies the last row, 39, of the 40 pixel high strip.
    c.FillRect(RectF(0, 39, 700, 1), kLine);
  });
}

}  // namespace assets::skins
