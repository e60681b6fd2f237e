// Pictures of the take-photo dialog and its shot picker, and of the program's own "Res Folder".
#include <array>
#include <cmath>
#include <string>

#include "assets/skins/Glyphs.h"
#include "assets/skins/SkinCatalog.h"
#include "assets/skins/SkinPortrait.h"
#include "assets/skins/SkinTheme.h"
#include "assets/skins/SkinWidgets.h"

namespace assets::skins {

using namespace theme;
using Gdiplus::PointF;

void AddCaptureSkins(SkinList& list) {
  const SkinFolder add{list, kCapture};

  const std::array<const wchar_t*, 4> steps{L"调整摄像头", L"拍照", L"选择照片", L"添加特效"};
  for (int i = 0; i < 4; ++i) {
    add("pzbz" + std::to_string(i + 1) + ".png", 160, 29,
        [i, l = steps[i]](SkinCanvas& c) { StepHeader(c, i + 1, l, false); });
  }
  AddStepPanelPictures(add, "pzdlg");
  // Label tab: the dialog writes white text on it.
  add("pz_mp_tab.png", 60, 22, [](SkinCanvas& c) { c.GradientRound(c.Bounds(), 11, kSkyLight, kSky); });
  // The dialog orders its effects screen, multiply, brighten, levels, saturation, blur.
  const std::array<int, 6> looks{0, 4, 3, 1, 2, 5};
  for (int i = 0; i < 6; ++i) {
    add("pzdlg_big3_" + std::to_string(i) + ".png", 66, 72, [e = looks[i]](SkinCanvas& c) { EffectTile(c, e); });
  }
  const std::array<const char*, 3> ndh{"normal", "hover", "down"};
  for (int s = 0; s < 3; ++s) {
    add(std::string("pz_btnpz_") + ndh[s] + ".png", 82, 82,
        [s](SkinCanvas& c) { RoundButton(c, kStates[s], Glyph::Camera, L"拍照"); });
    const std::array<const char*, 3> ndo{"normal1", "over1", "down1"};
    add(std::string("qsz_btn_") + ndo[s] + ".png", 130, 48,
        [s](SkinCanvas& c) { LabelButton(c, Tone::Sky, kStates[s], L"确定", 18, true, Glyph::Check); });
    const std::array<const char*, 3> ndh1{"normal1", "hover1", "down1"};
    add(std::string("cp_btnpz_") + ndh1[s] + ".png", 82, 82,
        [s](SkinCanvas& c) { RoundButton(c, kStates[s], Glyph::Rotate, L"重拍"); });
  }
  // Outline toggle: only the second picture is ever drawn, so both name the toggle, not a state.
  add("zdsb_dk.png", 130, 48,
      [](SkinCanvas& c) { LabelButton(c, Tone::Soft, State::Hover, L"识别框 开/关", 15, true, Glyph::FaceFrame); });
  add("zdsb_gb.png", 130, 48,
      [](SkinCanvas& c) { LabelButton(c, Tone::Soft, State::Normal, L"识别框 开/关", 15, true, Glyph::FaceFrame); });

  // Countdown: the strip, the three numbers, the highlight under the current number, the lamp.
  add("pzr_0.png", 147, 35, [](SkinCanvas& c) {
    c.FillRound(c.Bounds(), 17, kRosePale);
    c.FrameRound(c.Bounds(), 17, kRoseLight);
    DrawGlyph(c, Glyph::Camera, RectF(12, 7, 21, 21), kRoseDeep, 2.0f);
    c.Text(L"准备拍照", RectF(38, 0, 100, 35), 16, kRoseDeep, true, TextAlign::Near);
  });
  for (int k = 1; k <= 3; ++k) {
    add("pzr_" + std::to_string(k) + ".png", 81, 81, [k](SkinCanvas& c) {
      c.Ring(RectF(6, 6, 69, 69), kLine, 2.0f);
      c.Text(std::to_wstring(4 - k), RectF(0, 0, 81, 81), 44, kInk, true);
    });
  }
  add("pzr_4.png", 81, 81, [](SkinCanvas& c) {
    c.FillEllipse(RectF(2, 2, 77, 77), Color(90, 246, 150, 182));
    c.FillEllipse(RectF(6, 6, 69, 69), kRosePale);
    c.Ring(RectF(6, 6, 69, 69), kRose, 4.0f);
  });
  add("pzr_shan_1.png", 58, 58, [](SkinCanvas& c) {
    c.GradientEllipse(RectF(4, 4, 50, 50), kWhite, kPlateBottom);
    c.Ring(RectF(4, 4, 50, 50), kLine, 1.5f);
    DrawGlyph(c, Glyph::Flash, RectF(16, 16, 26, 26), kInkSoft);
  });
  add("pzr_shan_2.png", 58, 58, [](SkinCanvas& c) {
    c.FillEllipse(RectF(0, 0, 58, 58), Color(90, 255, 214, 90));
    c.GradientEllipse(RectF(4, 4, 50, 50), Color(255, 255, 244, 170), Color(255, 255, 200, 60));
    c.Ring(RectF(4, 4, 50, 50), Color(255, 240, 170, 40), 1.5f);
    DrawGlyph(c, Glyph::Flash, RectF(16, 16, 26, 26), kWhite);
  });

  // Shot picker: a transparent backdrop with corner marks over the 640 x 480 preview.
  add("UpShipinBk.png", 640, 480, [](SkinCanvas& c) {
    const Color mark(220, 255, 255, 255);
    const float m = 14, len = 36;
    for (const auto& [x, y, dx, dy] : std::array<std::array<float, 4>, 4>{
             {{m, m, 1, 1}, {640 - m, m, -1, 1}, {m, 480 - m, 1, -1}, {640 - m, 480 - m, -1, -1}}}) {
      c.Line(x, y, x + dx * len, y, mark, 3.0f);
      c.Line(x, y, x, y + dy * len, mark, 3.0f);
    }
    c.FrameRound(RectF(0, 0, 640, 480), 0, Color(90, 255, 255, 255));
  });
  add("gou.png", 80, 80, [](SkinCanvas& c) {
    c.FillEllipse(RectF(4, 6, 72, 72), Color(60, 20, 30, 50));
    c.FillEllipse(RectF(4, 4, 72, 72), Color(230, 236, 76, 132));
    c.Ring(RectF(4, 4, 72, 72), kWhite, 3.0f);
    DrawGlyph(c, Glyph::Check, RectF(18, 18, 44, 44), kWhite, 3.2f);
  });
}

void AddResFolderSkins(SkinList& list) {
  const SkinFolder add{list, kResFolder};
  add("Crosshair.png", 24, 24, [](SkinCanvas& c) { DrawGlyph(c, Glyph::Crosshair, c.Bounds(), kOrange, 1.6f); });
  // The manual-positioning guide: a line drawing whose outer eye corners, nose tip and mouth
  // corners lie on the guide points (51, 63), (179, 63), (115, 121), (86, 155), (151, 155).
  add("Pos.jpg", 230, 220, [](SkinCanvas& c) {
    const Color line(255, 120, 96, 90), soft(255, 190, 170, 164);
    c.FillEllipse(RectF(14, -40, 202, 252), Color(255, 253, 246, 240));
    c.Ring(RectF(14, -40, 202, 252), line, 2.0f);
    for (int side : {-1, 1}) {
      const float outer = side < 0 ? 51.0f : 179.0f, inner = side < 0 ? 95.0f : 135.0f;
      PointF upper[] = {PointF(outer, 63), PointF((outer + inner) / 2, 52), PointF(inner, 63)};
      PointF lower[] = {PointF(outer, 63), PointF((outer + inner) / 2, 70), PointF(inner, 63)};
      c.Curve(upper, 3, line, 2.0f);
      c.Curve(lower, 3, soft, 1.5f);
      c.Ring(RectF((outer + inner) / 2 - 6, 55, 12, 12), line, 1.5f);
      PointF brow[] = {PointF(outer - side * 2.0f, 44), PointF((outer + inner) / 2, 34),
                       PointF(inner + side * 4.0f, 40)};
      c.Curve(brow, 3, line, 3.0f);
    }
    PointF bridge[] = {PointF(109, 70), PointF(108, 96), PointF(106, 112)};
    c.Curve(bridge, 3, soft, 1.5f);
    // Rounded tip through the key point, with a nostril wing either side.
    c.Arc(RectF(108, 108, 14, 14), 15, 150, line, 2.0f);
    c.Arc(RectF(96, 111, 11, 10), 100, 150, line, 1.8f);
    c.Arc(RectF(123, 111, 11, 10), -70, 150, line, 1.8f);
    PointF upperLip[] = {PointF(86, 155), PointF(104, 147), PointF(115, 150), PointF(126, 147), PointF(151, 155)};
    PointF lowerLip[] = {PointF(86, 155), PointF(118, 168), PointF(151, 155)};
    c.Curve(upperLip, 5, line, 2.0f);
    c.Curve(lowerLip, 3, line, 2.0f);
    c.Line(86, 155, 151, 155, soft, 1.2f);
    // The five key points, faint, so the guide window's marker lands on a visible spot.
    for (const PointF& p : {PointF(51, 63), PointF(179, 63), PointF(115, 121), PointF(86, 155), PointF(151, 155)}) {
      c.FillEllipse(RectF(p.X - 3.5f, p.Y - 3.5f, 7, 7), Color(255, 236, 76, 132));
    }
  });
}

}  // namespace assets::skins
