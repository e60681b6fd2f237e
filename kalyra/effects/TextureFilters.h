// Photo effects that screen the photo with texture pictures from "Imagesource\" below the program
// folder. Same contract as the per-pixel effects: (destination, source) of the source's size;
// only B, G and R are written. When any texture of a filter is missing or cannot be decoded the
// destination is left exactly as it was handed in.
#pragma once
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/core/WinTypes.h"

namespace Gdiplus { class Bitmap; }

void EffectTextureCurvesScreen(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectRainDrops(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectTextureBlendCl(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectTextureBlendBl(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectTextureBlendLzp(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectTextureScreenA(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);
void EffectTextureScreenB(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source);

namespace photofx {

// A texture as 4 bytes a pixel (B, G, R, A), rows packed.
struct Texture {
  int width = 0;
  int height = 0;
  std::vector<BYTE> pixels;
};

// The texture at exactly width x height: transposed first when the photo is wider than high,
// then resized bilinearly when its size still differs. Empty pixels when that fails.
Texture FitTexture(const Texture& texture, int width, int height);

// Finds, decodes and fits every named texture of "Imagesource\"; false (and nothing in out) when
// any one is missing or cannot be decoded. Each file is decoded once and fitted once per size while
// its bytes stay the same; the textures handed out are shared and must not be changed.
bool EffectTexture(std::initializer_list<const wchar_t*> names, int width, int height,
                   std::vector<std::shared_ptr<const Texture>>& out);

}  // namespace photofx
