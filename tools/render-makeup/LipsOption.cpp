// --lips KIND: lips from the mouth's eight control points. KIND is gloss, flat, replace or normal
// (lip colour with that texture treatment and the pearl highlights), liner or lipstick.
// --open-mouth makes the lips leave a mouth opening free (the lips panel's default inner lip
// outline from the mouth corners); --lip-color R,G,B sets the colour; --lip-highlights FOLDER names the program
// folder whose "Shangzhuang/Chuncai/Zhuguang" holds the four highlight images (default: the
// runtime tree).
#include <cstdio>
#include <cstring>

#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgMouth.h"
#include "kalyra/panels/LipOutline.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "tools/render-makeup/ColorArgument.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

// Made at first use: the tool's context is not ready while globals are made.
CChildDlgFullMakeup& PresetPanel() {
  static CChildDlgFullMakeup panel(ToolContext());
  return panel;
}
bool g_openMouth = false;
BYTE g_colour[3] = {190, 45, 75};
std::string g_highlights = RENDER_MAKEUP_PROGRAM_FOLDER;

bool OpenMouth(MakeupSession&, const std::string&) {
  g_openMouth = true;
  return true;
}

bool Colour(MakeupSession&, const std::string& value) { return ParseRgb(value, g_colour); }
bool CheckColour(const std::string& value) {
  BYTE rgb[3];
  return ParseRgb(value, rgb);
}

constexpr const char* kKinds[] = {"gloss", "flat", "replace", "normal", "liner", "lipstick"};

int KindOf(const std::string& value) {
  for (int i = 0; i < 6; ++i)
    if (value == kKinds[i]) return i;
  return -1;
}

bool CheckKind(const std::string& value) {
  if (KindOf(value) >= 0) return true;
  std::fprintf(stderr, "render-makeup: --lips takes gloss, flat, replace, normal, liner or lipstick, not '%s'\n",
               value.c_str());
  return false;
}

bool Highlights(MakeupSession&, const std::string& value) {
  g_highlights = value;
  return true;
}

bool Lips(MakeupSession& s, const std::string& value) {
  const int which = KindOf(value);
  if (which < 0) return CheckKind(value);
  platform::SetProgramFolderForTesting(platform::Utf8ToWide(g_highlights + "/"));
  CChildDlgMouth& g_panel = s.bar.panelSet.lipsPanel;
  s.bar.presetPanel = &PresetPanel();
  PresetPanel().mainFrame = &s.frame;
  s.colorBar.activeColor = 0;
  s.colorBar.currentRed[0] = g_colour[0];
  s.colorBar.currentGreen[0] = g_colour[1];
  s.colorBar.currentBlue[0] = g_colour[2];

  MakeupLayer& lip = s.view.lipLayer;
  MakeupLayer& open = s.view.lipLayer2;
  lip.points.assign(&s.view.controlPoints[control::kMouth], &s.view.controlPoints[control::kMouth] + 8);
  const auto inner = DefaultInnerLipOutline(lip.points[0], lip.points[4]);
  open.points.assign(inner.begin(), inner.end());
  g_panel.useInnerOutline = g_openMouth ? 1 : 0;
  const LipKind kind = which <= 3 ? LipKind::Color : which == 4 ? LipKind::Liner : LipKind::Lipstick;
  if (which <= 3) {
    g_panel.colorStyle = which;
    g_panel.activeColorStyle = which;
  } else if (which == 5) {
    g_panel.colorStyle = g_panel.activeColorStyle = 0;
  }
  s.bar.lips.RenderLips(kind);
  platform::SetProgramFolderForTesting(L"");

  const MakeupLayer& shown = g_openMouth ? open : lip;
  if (kind == LipKind::Liner) {
    s.AddOverlay(s.view.lipLinerLayer);
  } else {
    s.AddOverlay(shown);
    if (kind == LipKind::Color && s.view.lipHighlight.get()) s.AddOverlay(s.view.lipHighlight.get(), shown.rect);
  }
  return true;
}

const RegisterMakeupOption kLips{
    {"--lips", "KIND", "lips: gloss, flat, replace, normal, liner or lipstick", Lips, false, CheckKind}};
const RegisterMakeupOption kOpen{
    {"--open-mouth", nullptr, "the lips leave the mouth opening free (the default inner lip outline)", OpenMouth,
     true, nullptr}};
const RegisterMakeupOption kColour{{"--lip-color", "R,G,B", "colour of the lips", Colour, true, CheckColour}};
const RegisterMakeupOption kHighlights{
    {"--lip-highlights", "FOLDER", "program folder holding Shangzhuang/Chuncai/Zhuguang/Zhuguang1-4.png",
     Highlights, true, nullptr}};

}  // namespace
