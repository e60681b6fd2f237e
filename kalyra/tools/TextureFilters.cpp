/*
 * Blends texture pictures from the program's Imagesource folder with a photo. Each Effect function
 * names its files and supplies a formula for one colour channel; BlendTextures gets the textures
 * from EffectTexture, fitted to the photo's size, and runs the formula over blue, green and red of
 * every pixel. It is all or nothing: if one texture cannot be loaded or fitted, no pixel is
 * blended.
 */
#include "kalyra/tools/TextureFilters.h"

#include <cstring>
#include <memory>
#include <string>

#include "foundation/imaging/BitmapConversions.h"
#include "foundation/imaging/BitmapLock.h"
#include "kalyra/tools/PhotoEffectFilters.h"
#include "platform/core/File.h"
#include "platform/core/Path.h"

namespace photofx {
namespace {

bool LoadTexture(const wchar_t* name, Texture& out) {
  const std::wstring path = platform::ProgramFolder() + L"\\Imagesource\\" + name;
  if (!PathFileExists(path.c_str())) return false;
  // FALSE tells GDI+ to ignore colour profiles embedded in the file.
  std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(path.c_str(), FALSE));
  if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) return false;
  const int w = static_cast<int>(bitmap->GetWidth()), h = static_cast<int>(bitmap->GetHeight());
  imaging::BitmapLock lock(bitmap.get(), w, h);
  if (!lock.ok()) return false;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * h * 4);
  // Rows are copied one by one because the lock's stride need not equal w * 4, while the users of
  // a Texture index it without padding.
  for (int y = 0; y < h; ++y)
    std::memcpy(&out.pixels[static_cast<size_t>(y) * w * 4], lock.bits() + static_cast<size_t>(y) * lock.stride(),
                static_cast<size_t>(w) * 4);
  return true;
}

// Takes over a buffer that BitmapConversions allocated with new[].
Texture Adopt(BYTE* buffer, int width, int height) {
  Texture t;
  // An empty texture is how failure is passed on; FitTexture and EffectTexture test for empty
  // pixels.
  if (!buffer) return t;
  std::unique_ptr<BYTE[]> owned(buffer);
  t.width = width;
  t.height = height;
  t.pixels.assign(owned.get(), owned.get() + static_cast<size_t>(width) * height * 4);
  return t;
}

// `blend` receives the channel (0 blue, 1 green, 2 red), the photo's value and three texture
// values in the order of `names`, with 0 for those not named. The list may hold at most three
// names, one for each slot of `t`.
template <class Blend>
void BlendTextures(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source,
                   std::initializer_list<const wchar_t*> names, Blend&& blend) {
  imaging::WithPixelPair(destination, source, [&](BYTE* d, const BYTE* s, int w, int h) {
    std::vector<Texture> textures;
    if (!EffectTexture(names, w, h, textures)) return;
    const BYTE* t[3] = {};
    for (size_t i = 0; i < textures.size(); ++i) t[i] = textures[i].pixels.data();
    // The fitted textures have the photo's size and layout, so one byte index serves them all.
    // Alpha is not written.
    for (size_t i = 0; i < static_cast<size_t>(w) * h * 4; i += 4)
      for (int c = 0; c < 3; ++c)
        d[i + c] = static_cast<BYTE>(Clamped(blend(c, s[i + c], t[0] ? t[0][i + c] : 0, t[1] ? t[1][i + c] : 0,
                                                   t[2] ? t[2][i + c] : 0)));
  });
}

int Truncated(double v) { return static_cast<int>(v); }

}  // namespace

// Returns an empty texture when a size is not positive or a conversion fails. The proportions are
// not kept: width and height are scaled separately.
Texture FitTexture(const Texture& texture, int width, int height) {
  Texture fitted;
  if (texture.width <= 0 || texture.height <= 0 || width <= 0 || height <= 0) return fitted;
  const Texture* current = &texture;
  Texture turned;
  // A landscape photo gets the texture transposed before scaling: for a photo of 1200 x 900, a
  // texture of 600 x 800 becomes 800 x 600 and is then enlarged 1.5 times both ways. A square
  // photo does not turn it.
  if (width > height) {
    BYTE* out = nullptr;
    int ow = 0, oh = 0;
    TransposeBuffer(texture.pixels.data(), out, texture.width, texture.height, ow, oh);
    turned = Adopt(out, ow, oh);
    if (turned.pixels.empty()) return fitted;
    current = &turned;
  }
  if (current->width == width && current->height == height) return *current;
  BYTE* out = nullptr;
  int ow = 0, oh = 0;
  ResizeBufferBilinear(current->pixels.data(), out, current->width, current->height, ow, oh,
                       static_cast<double>(width) / current->width, static_cast<double>(height) / current->height);
  fitted = Adopt(out, ow, oh);
  // The resizer reports its own size, worked out from the factors. Any other size than the one
  // asked for is refused, since BlendTextures indexes the pixels by the photo's dimensions.
  if (fitted.width != width || fitted.height != height) return Texture{};
  return fitted;
}

// All files are loaded before the first is fitted, so a missing one costs no resizing. On success
// `out` follows the order of `names`; on failure it is empty.
bool EffectTexture(std::initializer_list<const wchar_t*> names, int width, int height, std::vector<Texture>& out) {
  out.clear();
  std::vector<Texture> loaded(names.size());
  size_t i = 0;
  for (const wchar_t* name : names)
    if (!LoadTexture(name, loaded[i++])) return false;
  for (const Texture& t : loaded) {
    out.push_back(FitTexture(t, width, height));
    if (out.back().pixels.empty()) {
      out.clear();
      return false;
    }
  }
  return true;
}

}  // namespace photofx

using namespace photofx;

void EffectTextureCurvesScreen(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  int tables[3][256];  // blue, green, red
  BuildTable(tables[2], {75, 160, 160, 230});
  BuildTable(tables[1], {40, 90, 160, 215});
  BuildTable(tables[0], {50, 90, 140, 220});
  // The photo's value goes through its channel's curve first; the texture is screened with the
  // result.
  BlendTextures(destination, source, {L"ruvo_fzl_8c.jpg"},
                [&](int c, int s, int t, int, int) { return Truncated(Screen(t, tables[c][s])); });
}

void EffectRainDrops(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  // The photo is first moved a fifth of the way to white: 0 becomes 51, 100 becomes 131 and 255
  // stays.
  BlendTextures(destination, source, {L"rupa_RainDrop.jpg"},
                [](int, int s, int t, int, int) { return Truncated(Screen(t, (4 * s + 255) / 5)); });
}

void EffectTextureBlendCl(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  BlendTextures(destination, source, {L"rupa_cl_a.JPG", L"rupa_cl_b.JPG", L"rupa_cl_c.JPG"},
                [](int, int s, int a, int b, int c) {
                  // The textures are combined with each other before the photo joins, with
                  // rounding at each step.
                  const int m1 = Rounded(Screen(a, b));
                  const int m2 = Rounded(Screen(m1, c));
                  return Rounded(Screen(m2, s));
                });
}

void EffectTextureBlendBl(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  BlendTextures(destination, source, {L"rupa_bl_a.jpg", L"rupa_bl_b.jpg"}, [](int, int s, int a, int b, int) {
    // The weights add up to 255, making this nearly an even mix: 200 and 100 give 150.
    const int mix = Rounded((a * 128 + b * 127) / 255.0);
    return Truncated(Screen(s, mix));
  });
}

void EffectTextureBlendLzp(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  int tables[3][256];  // blue, green, red
  BuildTable(tables[2], {50, 40, 140, 205, 255, 250});
  BuildTable(tables[1], {50, 35, 150, 180, 255, 230});
  BuildTable(tables[0], {90, 100, 255, 155});
  BlendTextures(destination, source, {L"rupa_lzp_a.jpg", L"rupa_lzp_b.jpg"}, [&](int c, int s, int a, int b, int) {
    // The curves act on the photo only; the two textures are screened together unchanged.
    return Truncated(Screen(Truncated(Screen(a, b)), tables[c][s]));
  });
}

void EffectTextureScreenA(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  BlendTextures(destination, source, {L"ruvo_071_a.jpg"},
                [](int, int s, int t, int, int) { return Truncated(Screen(s, t)); });
}

void EffectTextureScreenB(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  BlendTextures(destination, source, {L"ruvo_071_b.jpg"},
                [](int, int s, int t, int, int) { return Truncated(Screen(s, t)); });
}
