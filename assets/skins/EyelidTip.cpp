// The double-eyelid panel's tip: an animation that shows the steps of drawing a crease. The panel
// holds frames 5, 11 and 12 for two seconds and the others for half a second.
#include <array>
#include <string>

#include "assets/skins/Glyphs.h"
#include "assets/skins/SkinCatalog.h"
#include "assets/skins/SkinTheme.h"

namespace assets::skins {

using namespace theme;
using Gdiplus::PointF;

namespace {

// Frame() and the delays below test frame numbers directly: 0 is the start, 1 to 5 place points, 6
// to 10 bring in the crease, 11 shows the slider and 12 the result. A new count needs those
// conditions revised too.
constexpr int kFrames = 13;
const std::array<PointF, 5> kCrease{PointF(28, 112), PointF(50, 97), PointF(74, 92), PointF(98, 97), PointF(120, 110)};

// Painted back to front: skin plate, eye white, iris, pupil and highlight, then the lid lines and
// the brow.
void Eye(SkinCanvas& c) {
  const Color skin(255, 250, 228, 214), lid(255, 96, 66, 58);
  c.FillRound(RectF(8, 40, 132, 140), 14, skin);
  PointF upper[] = {PointF(22, 128), PointF(48, 110), PointF(74, 104), PointF(100, 110), PointF(126, 126)};
  PointF lower[] = {PointF(22, 128), PointF(48, 142), PointF(74, 146), PointF(100, 142), PointF(126, 126)};
  std::vector<PointF> white;
  white.insert(white.end(), std::begin(upper), std::end(upper));
  // Both lids share their corner points, so the lower lid is walked backwards without its two
  // ends: 5 + 3 = 8 points with no duplicates.
  white.insert(white.end(), std::rbegin(lower) + 1, std::rend(lower) - 1);
  c.FillPolygon(white.data(), static_cast<int>(white.size()), kWhite);
  c.FillEllipse(RectF(60, 109, 28, 28), Color(255, 110, 74, 56));
  c.FillEllipse(RectF(68, 117, 12, 12), Color(255, 40, 28, 24));
  c.FillEllipse(RectF(76, 114, 5, 5), kWhite);
  c.Curve(upper, 5, lid, 3.0f);
  c.Curve(lower, 5, Color(150, 150, 110, 100), 1.5f);
  PointF brow[] = {PointF(24, 66), PointF(60, 52), PointF(98, 54), PointF(128, 66)};
  c.Curve(brow, 4, Color(255, 120, 90, 76), 6.0f);
}

// Paints the whole picture from the frame number alone, so no frame relies on what an earlier one
// left behind.
void Frame(SkinCanvas& c, int f) {
  c.Clear(kWhite);
  c.GradientRect(RectF(0, 0, 148, 30), kRosePale, Color(255, 250, 222, 234));
  c.Text(L"双眼皮绘制步骤", RectF(0, 0, 148, 30), 14, kRoseDeep, true);
  Eye(c);
  const int points = f == 0 ? 0 : std::min(f, 5);
  // Alpha grows by 51 a frame: 51 at frame 6, 255 at frame 10. Frame 12 would reach 357, so the
  // cap has to come before the cast to BYTE.
  if (f >= 6) {
    // The crease fades in over frames 6 to 10 and stays.
    const BYTE a = static_cast<BYTE>(std::min(255, (f - 5) * 51));
    c.Curve(kCrease.data(), 5, Color(a, 150, 100, 90), 2.5f);
  }
  if (f < 11) {
    for (int i = 0; i < points; ++i) {
      const PointF& p = kCrease[i];
      c.FillEllipse(RectF(p.X - 4, p.Y - 4, 8, 8), kRose);
      c.Ring(RectF(p.X - 4, p.Y - 4, 8, 8), kWhite, 1.5f);
    }
  }
  // At least one point exists in these frames, so points - 1 is a valid index. The brush sits up
  // and to the right of the newest point.
  if (f >= 1 && f <= 5)
    DrawGlyph(c, Glyph::Brush, RectF(kCrease[points - 1].X + 2, kCrease[points - 1].Y - 22, 18, 18), kInk);
  const wchar_t* step = f == 0 ? L"第一步" : f <= 5 ? L"第二步" : f <= 10 ? L"第三步" : f == 11 ? L"第四步" : L"完成";
  const wchar_t* text = f == 0    ? L"点击启动双眼皮绘制"
                        : f <= 5  ? L"沿眼皮依次点出五个点"
                        : f <= 10 ? L"自动生成双眼皮"
                        : f == 11 ? L"拖动滑块调整强度粗细"
                                  : L"自然的双眼皮就画好了";
  c.FillRound(RectF(8, 196, 132, 92), 10, kSkyMist);
  c.Text(step, RectF(8, 204, 132, 24), 15, kSkyDeep, true);
  c.Text(text, RectF(12, 232, 124, 48), 12, kInk, false);
  if (f == 11) {
    c.FillRound(RectF(24, 168, 100, 5), 2.5f, Color(255, 214, 219, 226));
    // The filled part ends at 24 + 64 = 88, the middle of the 12 wide knob that starts at 82.
    c.FillRound(RectF(24, 168, 64, 5), 2.5f, kRose);
    c.FillRound(RectF(82, 164, 12, 13), 4, kWhite);
    c.FrameRound(RectF(82, 164, 12, 13), 4, kRose, 1.5f);
  }
  // Step dots along the bottom.
  for (int i = 0; i < kFrames; ++i) c.FillEllipse(RectF(16.0f + i * 9, 292, 5, 5), i == f ? kRose : kLine);
}

}  // namespace

void AddAnimatedSkins(AnimationList& list) {
  SkinAnimation tip{"SkinBag/Default/SYPTip.gif", 148, 300, {}};
  for (int f = 0; f < kFrames; ++f) {
    const int delay = (f == 5 || f == 11 || f == 12) ? 200 : 50;
    // The frame number is captured by value because the painter outlives this loop iteration.
    tip.frames.push_back({[f](SkinCanvas& c) { Frame(c, f); }, delay});
  }
  list.push_back(std::move(tip));
}

}  // namespace assets::skins
