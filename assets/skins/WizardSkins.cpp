// Pictures of the open-photo wizard (also read by hand adjustment, the face-not-found pop-up and
// the season colour test): step headers, examples, effect tiles and labelled buttons.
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

// Same order as kStates, so one index picks both the file suffix and the state to draw.
const std::array<const char*, 3> kNhd{"_n.png", "_h.png", "_d.png"};

// The shadow lies one pixel lower and is drawn first, so the canvas needs a spare pixel under r.
// The glyph takes the middle 60 percent: 12 px in a 20 px badge.
void Badge(SkinCanvas& c, const RectF& r, Color fill, Glyph g) {
  c.FillEllipse(RectF(r.X, r.Y + 1, r.Width, r.Height), Color(50, 30, 40, 60));
  c.FillEllipse(r, fill);
  c.Ring(r, kWhite, 1.5f);
  DrawGlyph(c, g, RectF(r.X + r.Width * 0.2f, r.Y + r.Height * 0.2f, r.Width * 0.6f, r.Height * 0.6f), kWhite, 3.0f);
}

// The season palettes the questionnaire's four answers stand for: spring, summer, autumn, winter.
const std::array<std::array<Color, 6>, 4> kSeasons{{
    {Color(255, 255, 170, 120), Color(255, 250, 210, 90), Color(255, 150, 210, 110), Color(255, 255, 130, 140),
     Color(255, 250, 228, 170), Color(255, 110, 200, 186)},
    {Color(255, 176, 188, 230), Color(255, 222, 170, 200), Color(255, 160, 200, 222), Color(255, 204, 212, 232),
     Color(255, 232, 190, 212), Color(255, 146, 168, 202)},
    {Color(255, 190, 110, 50), Color(255, 160, 128, 40), Color(255, 120, 112, 60), Color(255, 206, 146, 76),
     Color(255, 160, 70, 40), Color(255, 112, 82, 52)},
    {Color(255, 26, 36, 90), Color(255, 200, 20, 64), Color(255, 236, 238, 248), Color(255, 44, 44, 48),
     Color(255, 122, 40, 142), Color(255, 0, 120, 140)},
}};
// Names, lines and palettes share one index from 0 to 3; reordering one array means reordering all
// three.
const std::array<const wchar_t*, 4> kSeasonNames{L"春季型", L"夏季型", L"秋季型", L"冬季型"};
const std::array<const wchar_t*, 4> kSeasonLines{L"明亮温暖的颜色最衬你", L"柔和清凉的颜色最衬你",
                                                 L"浓郁温暖的颜色最衬你", L"鲜明冷艳的颜色最衬你"};

// One answer card: the season's palette in the motif of the question.
void SeasonCard(SkinCanvas& c, int question, int season) {
  const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
  // Season counts from 0 here and is not checked, so callers must keep it within 0 to 3.
  const auto& pal = kSeasons[season];
  c.FillRound(c.Bounds(), 10, kWhite);
  c.FrameRound(c.Bounds(), 10, kLine);
  // On the 167 x 180 cards this leaves 147 x 160, the size behind the numbers below.
  const RectF area(10, 10, w - 20, h - 20);
  // Cases 0 to 5 are named and a remainder of 6 falls to the default, so seven questions give
  // seven motifs.
  switch (question % 7) {
    case 0:  // swatch grid
      for (int i = 0; i < 6; ++i) {
        // Two columns by three rows: i % 2 is the column and the whole-number i / 2 the row, so i
        // = 3 lands in the right column of the middle row. Each swatch gives up 3 px per side,
        // which makes the gaps.
        c.FillRound(RectF(area.X + (i % 2) * area.Width / 2 + 3, area.Y + (i / 2) * area.Height / 3 + 3,
                          area.Width / 2 - 6, area.Height / 3 - 6),
                    6, pal[i]);
      }
      break;
    case 1:  // drops
      for (int i = 0; i < 6; ++i) {
        // Three columns by two rows. The column step is (147 - 16) / 3 = 43.7 px and a drop is 4
        // px narrower.
        const float x = area.X + 8 + (i % 3) * (area.Width - 16) / 3, y = area.Y + 12 + (i / 3) * area.Height / 2;
        c.FillEllipse(RectF(x, y, (area.Width - 16) / 3 - 4, area.Height / 2 - 24), pal[i]);
      }
      break;
    case 2:  // stripes
      // Each stripe is half a pixel too tall, so it overlaps the next one and no white seam shows
      // at fractional edges.
      for (int i = 0; i < 6; ++i)
        c.FillRect(RectF(area.X, area.Y + i * area.Height / 6, area.Width, area.Height / 6 + 0.5f), pal[i]);
      break;
    case 3:  // rings
      // Must run from the outside in: each disc covers the middle of the one before and leaves an
      // 11 px ring. The last is inset by 55 px and keeps a core of 37 px.
      for (int i = 0; i < 6; ++i) {
        const float inset = i * 11.0f;
        c.FillEllipse(RectF(area.X + inset, area.Y + 10 + inset, area.Width - 2 * inset, area.Width - 2 * inset),
                      pal[i]);
      }
      break;
    case 4:  // petals
      for (int i = 0; i < 6; ++i) {
        Gdiplus::SolidBrush b(pal[i]);
        // Six wedges of 60 degrees fill the circle, clockwise from the top, since GDI+ counts
        // angles clockwise from the right.
        c.G().FillPie(&b, area.X, area.Y + 10, area.Width, area.Width, -90.0f + i * 60.0f, 60.0f);
      }
      // Drawn last to cover the point where the wedges meet.
      c.FillEllipse(RectF(area.X + area.Width / 2 - 14, area.Y + 10 + area.Width / 2 - 14, 28, 28), kWhite);
      break;
    case 5:  // fabric folds
      for (int i = 0; i < 6; ++i) {
        // Each fold reaches under its right neighbour, by 6 px at the top and 4 px at the bottom,
        // and the neighbour is painted over it. The slanted edges therefore leave no gap.
        PointF fold[] = {PointF(area.X + i * area.Width / 6, area.Y),
                         PointF(area.X + (i + 1) * area.Width / 6 + 6, area.Y),
                         PointF(area.X + (i + 1) * area.Width / 6 - 4, area.Y + area.Height),
                         PointF(area.X + i * area.Width / 6 - 8, area.Y + area.Height)};
        c.FillPolygon(fold, 4, pal[i]);
      }
      break;
    default:  // lipstick tubes
      for (int i = 0; i < 6; ++i) {
        const float x = area.X + 4 + i * (area.Width - 8) / 6;
        // One sixth of the width less a 4 px gap, about 19 px; the dark case below is one pixel
        // wider on each side.
        const float tw = (area.Width - 8) / 6 - 4;
        c.FillRound(RectF(x, area.Y + 20, tw, 40), 3, pal[i]);
        c.FillRound(RectF(x - 1, area.Y + 60, tw + 2, 80), 3, Color(255, 60, 62, 70));
      }
      break;
  }
}

void SeasonResult(SkinCanvas& c, int season) {
  const float w = static_cast<float>(c.Width());
  c.GradientRound(c.Bounds(), 14, kWhite, kSkyMist);
  c.FrameRound(c.Bounds(), 14, kLine);
  c.Text(L"你的色彩季型", RectF(0, 22, w, 30), 18, kInkSoft, true);
  c.Text(kSeasonNames[season], RectF(0, 58, w, 60), 44, kRoseDeep, true);
  c.Text(kSeasonLines[season], RectF(0, 124, w, 30), 18, kInk);
  const auto& pal = kSeasons[season];
  // Six equal cells between 40 px margins. At 480 px wide a cell is 66.7 px and its disc 54.7 px,
  // which ends near y = 235 on the 300 px card.
  const float sw = (w - 80) / 6;
  for (int i = 0; i < 6; ++i) {
    c.FillEllipse(RectF(40 + i * sw + 6, 180, sw - 12, sw - 12), pal[i]);
    c.Ring(RectF(40 + i * sw + 6, 180, sw - 12, sw - 12), kLineSoft, 1.0f);
  }
  DrawGlyph(c, Glyph::Flower, RectF(w - 56, 16, 36, 36), kRoseLight);
}

}  // namespace

// Suffix 0 is the open arrow and 1 the closed one. The 160 passed to HeaderArrow has to equal the
// width of the step header pictures, and the height of 29 their height, or the slice no longer
// lines up with the header under it.
void AddStepPanelPictures(const SkinFolder& add, const std::string& prefix) {
  add(prefix + "_arrow_0.png", 12, 29, [](SkinCanvas& c) { HeaderArrow(c, true, 160, 8); });
  add(prefix + "_arrow_1.png", 12, 29, [](SkinCanvas& c) { HeaderArrow(c, false, 160, 8); });
  add(prefix + "_xlbk.png", 160, 40, [](SkinCanvas& c) { OpenStepBackground(c); });
  // A grey line directly above a white one looks engraved; 8 px stay free at both ends.
  add(prefix + "_xlbkline.png", 160, 2, [](SkinCanvas& c) {
    c.FillRect(RectF(8, 0, 144, 1), kLine);
    c.FillRect(RectF(8, 1, 144, 1), kWhite);
  });
}

void AddWizardSkins(SkinList& list) {
  const SkinFolder add{list, kWizard};

  const std::array<const wchar_t*, 5> steps{L"选择照片", L"裁剪旋转", L"五官定位", L"照片特效", L"美肤磨皮"};
  for (int i = 0; i < 5; ++i) {
    // File names count from 0 and badges from 1, so dkdlg_big_0.png shows step 1. The painter
    // captures its values by copy and holds no reference to the loop or the local array.
    add("dkdlg_big_" + std::to_string(i) + ".png", 160, 29,
        [i, l = steps[i]](SkinCanvas& c) { StepHeader(c, i + 1, l, false); });
  }
  AddStepPanelPictures(add, "dkdlg");
  add("fenggetu.png", 146, 150, [](SkinCanvas& c) {
    DrawPortrait(c, c.Bounds(), PortraitLook{});
    // The crop covers x 24 to 122 and y 14 to 136. The top and bottom tints span the full width
    // and the side tints just the crop height, so the translucent blue is not laid twice in the
    // corners.
    const RectF crop(24, 14, 98, 122);
    c.FillRect(RectF(0, 0, 146, crop.Y), Color(64, 0, 0, 255));
    c.FillRect(RectF(0, crop.Y + crop.Height, 146, 150 - crop.Y - crop.Height), Color(64, 0, 0, 255));
    c.FillRect(RectF(0, crop.Y, crop.X, crop.Height), Color(64, 0, 0, 255));
    c.FillRect(RectF(crop.X + crop.Width, crop.Y, 146 - crop.X - crop.Width, crop.Height), Color(64, 0, 0, 255));
    c.FrameRound(crop, 0, Color(255, 109, 205, 238));
    // Guide lines at one and two thirds, here x = 56.7 and 89.3.
    for (int k = 1; k < 3; ++k) {
      c.Line(crop.X + crop.Width * k / 3, crop.Y, crop.X + crop.Width * k / 3, crop.Y + crop.Height, kWhite, 1, false);
      c.Line(crop.X, crop.Y + crop.Height * k / 3, crop.X + crop.Width, crop.Y + crop.Height * k / 3, kWhite, 1, false);
    }
    // The handles come after the frame and lines so that they cover the corners.
    for (const PointF& p : {PointF(crop.X, crop.Y), PointF(crop.X + crop.Width, crop.Y),
                            PointF(crop.X, crop.Y + crop.Height), PointF(crop.X + crop.Width, crop.Y + crop.Height)}) {
      c.FillEllipse(RectF(p.X - 5, p.Y - 5, 10, 10), Color(255, 10, 120, 150));
      c.FillEllipse(RectF(p.X - 2.5f, p.Y - 2.5f, 5, 5), Color(255, 255, 0, 0));
    }
  });
  add("gouselect.png", 22, 22, [](SkinCanvas& c) { Badge(c, RectF(1, 0.5f, 20, 20), kGreen, Glyph::Check); });
  add("shibietu.png", 146, 150, [](SkinCanvas& c) {
    PortraitLook look;
    look.outline = true;
    DrawPortrait(c, c.Bounds(), look);
  });
  add("zhengque_pic_big.png", 200, 250, [](SkinCanvas& c) {
    DrawPortrait(c, c.Bounds(), PortraitLook{});
    c.FrameRound(c.Bounds(), 0, kLine);
  });
  const std::array<Color, 4> goodGrounds{Color(255, 226, 236, 246), Color(255, 246, 232, 236),
                                         Color(255, 232, 244, 232), Color(255, 240, 236, 226)};
  for (int i = 0; i < 4; ++i) {
    add("zhengque_tupian_" + std::to_string(i) + ".png", 82, 101, [ground = goodGrounds[i], i](SkinCanvas& c) {
      PortraitLook look;
      look.background = ground;
      // The four good faces grow from 0.95 to 1.10 in steps of 0.05.
      look.scale = 0.95f + i * 0.05f;
      DrawPortrait(c, c.Bounds(), look);
      Badge(c, RectF(60, 79, 18, 18), kGreen, Glyph::Check);
    });
  }
  // Bad examples: a side face, a dark photo, a covered face, a tiny face.
  for (int i = 0; i < 4; ++i) {
    add("cuowu_tupian_" + std::to_string(i) + ".png", 97, 124, [i](SkinCanvas& c) {
      PortraitLook look;
      // Each index changes a single field and leaves the rest at their defaults, so each picture
      // shows exactly one mistake.
      if (i == 0) look.turn = 0.9f;
      if (i == 1) look.light = 0.35f;
      if (i == 2) look.covered = true;
      if (i == 3) look.scale = 0.35f;
      DrawPortrait(c, c.Bounds(), look);
      Badge(c, RectF(73, 100, 20, 20), kRed, Glyph::Close);
    });
  }
  add("dakaiyizhangtu.png", 265, 68,
      [](SkinCanvas& c) { LabelButton(c, Tone::Sky, State::Normal, L"打开一张照片", 22, true, Glyph::OpenPhoto); });
  add("shexiangtoupaizhao.png", 210, 33,
      [](SkinCanvas& c) { LabelButton(c, Tone::Soft, State::Normal, L"摄像头拍照", 15, true, Glyph::Camera); });
  for (int i = 0; i < 6; ++i) {
    add("dkdlg_big4_" + std::to_string(i) + ".png", 66, 72, [i](SkinCanvas& c) { EffectTile(c, i); });
  }

  // Labelled buttons of the button bar.
  struct Labelled {
    // File name without the state suffix; kNhd supplies the ending.
    const char* stem;
    const wchar_t* label;
    int w, h;
    Tone tone;
    float px;
  };
  const std::array<Labelled, 5> buttons{{{"xz_btn", L"旋转", 97, 25, Tone::Soft, 13},
                                         {"syb_btn", L"上一步", 85, 25, Tone::Soft, 13},
                                         {"xyb_btn", L"下一步", 97, 25, Tone::Sky, 13},
                                         {"wc_btn", L"完成", 97, 25, Tone::Sky, 13},
                                         {"cz_btn", L"重置", 57, 21, Tone::Soft, 12}}};
  for (const Labelled& b : buttons) {
    for (int s = 0; s < 3; ++s) {
      // Copies b, because it refers to an element of a local array.
      add(std::string(b.stem) + kNhd[s], b.w, b.h, [b, s](SkinCanvas& c) {
        // The rotate button alone gets an icon; for the others LabelButton ignores the glyph
        // passed.
        const bool icon = std::string(b.stem) == "xz_btn";
        LabelButton(c, b.tone, kStates[s], b.label, b.px, icon, Glyph::Rotate);
      });
    }
  }
  // This button has two pictures, and its second suffix is _o, not _h, so it stays out of the loop
  // above.
  add("cx_btn_n.png", 57, 21, [](SkinCanvas& c) { LabelButton(c, Tone::Soft, State::Normal, L"撤销", 12); });
  add("cx_btn_o.png", 57, 21, [](SkinCanvas& c) { LabelButton(c, Tone::Soft, State::Hover, L"撤销", 12); });

  // Season colour test: 7 questions x 4 answers, and the four results.
  for (int q = 1; q <= 7; ++q) {
    for (int a = 1; a <= 4; ++a) {
      // Names count from 1 and SeasonCard from 0: 7-4.png is SeasonCard(6, 3), the lipstick motif
      // in the winter palette.
      add("seasonclr/" + std::to_string(q) + "-" + std::to_string(a) + ".png", 167, 180,
          [q, a](SkinCanvas& c) { SeasonCard(c, q - 1, a - 1); });
    }
  }
  for (int r = 1; r <= 4; ++r) {
    add("seasonclr/result0" + std::to_string(r) + ".png", 480, 300, [r](SkinCanvas& c) { SeasonResult(c, r - 1); });
  }
}

}  // namespace assets::skins
