// --lips KIND: lips from the mouth's eight control points. KIND is gloss, flat, replace or normal
// (lip colour with that texture treatment and the pearl highlights), liner or lipstick.
// --open-mouth makes the following lips leave a mouth opening free (inner points placed inside
// the outer ones); --lip-color R,G,B sets their colour; --lip-highlights FOLDER names the program
// folder whose "Shangzhuang/Chuncai/Zhuguang" holds the four highlight images (default: the
// runtime tree).
#include <cstdio>
#include <cstring>

#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "tools/render-makeup/ColorArgument.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

CChildDlgMouth g_panel;
CChildDlgFullMakeup g_preset;
bool g_openMouth = false;
BYTE g_colour[3] = {190, 45, 75};
std::string g_highlights = RENDER_MAKEUP_PROGRAM_FOLDER;

bool OpenMouth(MakeupSession&, const std::string&) {
  g_openMouth = true;
  return true;
}

bool Colour(MakeupSession&, const std::string& value) { return ParseRgb(value, g_colour); }

bool Highlights(MakeupSession&, const std::string& value) {
  g_highlights = value;
  return true;
}

// Inner lip points inside the outer ones: corners a sixth of the width inward, the edges pulled
// toward the line between the corners.
std::vector<POINT> InnerPoints(const std::vector<POINT>& outer) {
  const POINT l = outer[0], r = outer[4];
  const int inset = (r.x - l.x) / 6;
  std::vector<POINT> inner(8);
  inner[0] = POINT{l.x + inset, l.y + (r.y - l.y) / 6};
  inner[4] = POINT{r.x - inset, r.y - (r.y - l.y) / 6};
  for (int i : {1, 2, 3, 5, 6, 7}) {
    const POINT p = outer[i];
    const int lineY = l.y + (r.y - l.y) * (p.x - l.x) / (r.x - l.x == 0 ? 1 : r.x - l.x);
    inner[i] = POINT{p.x, lineY + (p.y - lineY) * 2 / 5};
  }
  return inner;
}

bool Lips(MakeupSession& s, const std::string& value) {
  static const char* const kKinds[] = {"gloss", "flat", "replace", "normal", "liner", "lipstick"};
  int which = -1;
  for (int i = 0; i < 6; ++i)
    if (value == kKinds[i]) which = i;
  if (which < 0) {
    std::fprintf(stderr, "render-makeup: --lips takes gloss, flat, replace, normal, liner or lipstick\n");
    return false;
  }
  platform::SetProgramFolderForTesting(platform::Utf8ToWide(g_highlights + "/"));
  s.bar.lipsPanel = &g_panel;
  s.bar.presetPanel = &g_preset;
  s.colorBar.activeColor = 0;
  s.colorBar.currentRed[0] = g_colour[0];
  s.colorBar.currentGreen[0] = g_colour[1];
  s.colorBar.currentBlue[0] = g_colour[2];

  MakeupLayer& lip = s.view.lipLayer;
  MakeupLayer& open = s.view.lipLayer2;
  lip.points.assign(&s.view.controlPoints[control::kMouth], &s.view.controlPoints[control::kMouth] + 8);
  open.points = InnerPoints(lip.points);
  g_panel.useInnerOutline = g_openMouth ? 1 : 0;
  const int kind = which <= 3 ? 0 : which == 4 ? 1 : 2;
  if (which <= 3) {
    g_panel.colorStyle = which;
    g_panel.activeColorStyle = which;
  } else if (which == 5) {
    g_panel.colorStyle = g_panel.activeColorStyle = 0;
  }
  s.bar.RenderLips(kind);
  platform::SetProgramFolderForTesting(L"");

  const MakeupLayer& shown = g_openMouth ? open : lip;
  if (kind == 1) {
    s.AddOverlay(s.view.lipLinerLayer);
  } else {
    s.AddOverlay(shown);
    if (kind == 0 && s.view.lipHighlight) s.AddOverlay(s.view.lipHighlight, shown.rect);
  }
  return true;
}

const RegisterMakeupOption kLips{{"--lips", "KIND", "lips: gloss, flat, replace, normal, liner or lipstick", Lips}};
const RegisterMakeupOption kOpen{{"--open-mouth", nullptr, "the following lips leave the mouth opening free",
                                  OpenMouth}};
const RegisterMakeupOption kColour{{"--lip-color", "R,G,B", "colour of the following lips", Colour}};
const RegisterMakeupOption kHighlights{
    {"--lip-highlights", "FOLDER", "program folder holding Shangzhuang/Chuncai/Zhuguang/Zhuguang1-4.png",
     Highlights}};

}  // namespace
