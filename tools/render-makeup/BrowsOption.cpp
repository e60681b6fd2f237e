// --brows computed|FILE: eyebrows from the brow points. "computed" paints computed brows in the
// brow colour (--brow-color R,G,B, default dark brown); a FILE is a brow template image for the
// image's left brow, mirrored for the right one. --remove (before or after --brows) paints the
// photo's own brows over with forehead skin for template brows, as the eyebrow panel's Auto mode.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "foundation/imaging/MirrorMarker.h"
#include "kalyra/panels/CChildDlgFullMakeup.h"
#include "kalyra/panels/CChildDlgMeiMao.h"
#include "tools/render-makeup/ColorArgument.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

// Made at first use: the tool's context is not ready while globals are made.
CChildDlgMeiMao& BrowPanel() {
  static CChildDlgMeiMao panel(ToolContext());
  return panel;
}
CChildDlgFullMakeup& PresetPanel() {
  static CChildDlgFullMakeup panel(ToolContext());
  return panel;
}
BYTE g_colour[3] = {70, 50, 40};
std::string g_template;  // the template of the last --brows, to draw again after --remove
// The overlays this option added last, replaced when the brows are drawn again.
std::vector<const Gdiplus::Bitmap*> g_added;

bool Colour(MakeupSession&, const std::string& value) { return ParseRgb(value, g_colour); }
bool CheckColour(const std::string& value) {
  BYTE rgb[3];
  return ParseRgb(value, rgb);
}

void ShowBrows(MakeupSession& s) {
  std::erase_if(s.overlays, [](const MakeupSession::Overlay& o) {
    return std::find(g_added.begin(), g_added.end(), o.image.get()) != g_added.end();
  });
  g_added.clear();
  for (MakeupLayer* layer : {&s.view.browLayer[0], &s.view.browLayer[1]}) {
    layer->sourceImage.reset(CloneWholeBitmap(layer->image));
    s.AddOverlay(*layer);
    if (!s.overlays.empty()) g_added.push_back(s.overlays.back().image.get());
  }
}

bool DrawTemplate(MakeupSession& s) {
  Gdiplus::Bitmap* brow = LoadBitmapFile(g_template);
  if (!brow) return false;
  Gdiplus::Bitmap mirrored(static_cast<INT>(brow->GetWidth()), static_cast<INT>(brow->GetHeight()),
                           PixelFormat32bppARGB);
  MirrorHorizontal(&mirrored, brow);
  s.bar.brows.DrawBrowLeft();
  s.bar.brows.DrawBrowRight();
  s.bar.brows.SetBrowLayerLeft(brow);
  s.bar.brows.SetBrowLayerRight(&mirrored);
  delete brow;
  ShowBrows(s);
  return true;
}

bool Brows(MakeupSession& s, const std::string& value) {
  s.bar.brows.browPanel = &BrowPanel();
  s.bar.presetPanel = &PresetPanel();
  PresetPanel().mainFrame = &s.frame;
  if (value == "computed") {
    BrowPanel().currentTab = 1;
    g_template.clear();
    s.colorBar.activeColor = 0;
    s.colorBar.currentRed[0] = g_colour[0];
    s.colorBar.currentGreen[0] = g_colour[1];
    s.colorBar.currentBlue[0] = g_colour[2];
    s.view.browLayer[0].strength = s.view.browLayer[1].strength = 160;
    s.bar.brows.BuildBrowRegionLeft();
    s.bar.brows.BuildBrowRegionRight();
    s.bar.brows.CoverBrowLeft();
    s.bar.brows.CoverBrowRight();
    ShowBrows(s);
    return true;
  }
  BrowPanel().currentTab = 0;
  g_template = value;
  return DrawTemplate(s);
}

bool Remove(MakeupSession& s, const std::string&) {
  BrowPanel().browMode = 1;
  return g_template.empty() || DrawTemplate(s);
}

const RegisterMakeupOption kBrows{
    {"--brows", "computed|FILE", "eyebrows: computed, or a brow template image", Brows, false, nullptr}};
const RegisterMakeupOption kRemove{
    {"--remove", nullptr, "paint the photo's own brows over under template brows", Remove, true, nullptr}};
const RegisterMakeupOption kColour{
    {"--brow-color", "R,G,B", "colour of the computed brows", Colour, true, CheckColour}};

}  // namespace
