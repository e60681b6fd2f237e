// --eye-shadow NAME, --eyeliner NAME, --lashes NAME: the eye components as a full-makeup preset
// draws them, from the material library's part pictures placed into each eye's box. NAME is a
// material of "Shangzhuang/Yanying" ("dan-01.jpg", "ys-d-02.jpg", "ys-t-07.jpg"), "Yanxian"
// ("yanxian01-l.jpg") or "Jiemaogao" ("jiemao01-l.jpg"). --eye-color R,G,B recolours them (the
// eye shadow's parts all in that colour; default: the pictures' own colours) and --eye-strength
// sets their strength in percent (default 70).
#include <cstdio>
#include <filesystem>
#include <memory>

#include "kalyra/presets/PresetMaterials.h"
#include "kalyra/presets/PresetRenderer.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "tools/render-makeup/ColorArgument.h"
#include "tools/render-makeup/RenderMakeup.h"

namespace {

bool g_recolour = false;
BYTE g_colour[3] = {0, 0, 0};
int g_strength = 70;

bool Colour(MakeupSession&, const std::string& value) { return g_recolour = ParseRgb(value, g_colour); }
bool CheckColour(const std::string& value) {
  BYTE rgb[3];
  return ParseRgb(value, rgb);
}
bool Strength(MakeupSession&, const std::string& value) { return ParseInt(value, 0, 100, g_strength); }
bool CheckStrength(const std::string& value) {
  int v;
  return ParseInt(value, 0, 100, v);
}

// The first part picture must exist: without it the component draws nothing.
bool PartsExist(const std::vector<CString>& parts, const std::string& name) {
  std::error_code error;
  if (!parts.empty() && std::filesystem::exists(platform::NativePath(parts[0].GetString()), error)) return true;
  std::fprintf(stderr, "render-makeup: no part pictures for the material %s (looked for %s)\n", name.c_str(),
               parts.empty() ? "?" : platform::NativePath(parts[0].GetString()).c_str());
  return false;
}

bool Draw(MakeupSession& s, const std::string& name, PresetComponentKind kind) {
  platform::SetProgramFolderForTesting(platform::ProgramPath(RENDER_MAKEUP_PROGRAM_FOLDER "/"));
  const CString material(platform::Utf8ToWide(name).c_str());
  const std::vector<CString> parts = kind == PresetComponentKind::EyeShadow ? EyeShadowPartPaths(material)
                                     : kind == PresetComponentKind::Eyeliner ? EyelinerPartPaths(material)
                                                                             : EyelashPartPaths(material);
  if (!PartsExist(parts, name)) {
    platform::SetProgramFolderForTesting(L"");
    return false;
  }
  PresetInputs in;
  in.face.cp = s.view.controlPoints;
  in.face.lm = s.view.landmarks;
  in.face.kp = s.view.keyPoints;
  const int w = static_cast<int>(s.view.workPhoto->GetWidth()), h = static_cast<int>(s.view.workPhoto->GetHeight());
  in.settings.photoWidth = w;
  in.settings.photoHeight = h;
  PresetComponent c;
  c.kind = static_cast<int>(kind);
  c.materialName = material;
  c.strength = g_strength;
  c.recolor = g_recolour ? 1 : 0;
  c.colorCount = 3;
  for (COLORREF& colour : c.colors) colour = RGB(g_colour[0], g_colour[1], g_colour[2]);
  // Drawn on a transparent sheet of the photo's size, laid over the photo at the end.
  std::unique_ptr<Gdiplus::Bitmap> sheet(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  PresetRun run(in, sheet.get(), 1.0, 0, 0);
  run.under = s.view.workPhoto.get();
  if (kind == PresetComponentKind::EyeShadow)
    RenderPresetEyeShadow(run, c);
  else
    RenderPresetEyeLayers(run, c);
  DrawPresetLayers(run);
  platform::SetProgramFolderForTesting(L"");
  s.AddOverlay(sheet.get(), RECT{0, 0, w, h});
  return true;
}

bool Shadow(MakeupSession& s, const std::string& name) { return Draw(s, name, PresetComponentKind::EyeShadow); }
bool Liner(MakeupSession& s, const std::string& name) { return Draw(s, name, PresetComponentKind::Eyeliner); }
bool Lashes(MakeupSession& s, const std::string& name) { return Draw(s, name, PresetComponentKind::Eyelashes); }

const RegisterMakeupOption kShadow{
    {"--eye-shadow", "NAME", "eye shadow of a material of Shangzhuang/Yanying (dan-01.jpg, ys-d-02.jpg, ys-t-07.jpg)",
     Shadow, false, nullptr}};
const RegisterMakeupOption kLiner{
    {"--eyeliner", "NAME", "eyeliner of a material of Shangzhuang/Yanxian (yanxian01-l.jpg)", Liner, false, nullptr}};
const RegisterMakeupOption kLashes{
    {"--lashes", "NAME", "eyelashes of a material of Shangzhuang/Jiemaogao (jiemao01-l.jpg)", Lashes, false, nullptr}};
const RegisterMakeupOption kColour{
    {"--eye-color", "R,G,B", "colour of the eye shadow, eyeliner and lashes (default: the pictures' own)", Colour, true,
     CheckColour}};
const RegisterMakeupOption kStrength{
    {"--eye-strength", "PERCENT", "strength of the eye shadow, eyeliner and lashes (default 70)", Strength, true,
     CheckStrength}};

}  // namespace
