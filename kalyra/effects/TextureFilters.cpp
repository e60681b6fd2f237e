/*
 * Screens a photo with one to three texture pictures, one colour byte at a time. Each effect gives
 * BlendTextures its file names and a small blend function; BlendTextures gets the pictures at the
 * photo's size through EffectTexture and runs the blend over the B, G and R bytes. Decoded and
 * fitted pictures sit in one cache, keyed by path and guarded by one lock. Screening itself is a
 * lookup in tables built once for the whole process.
 */
#include "kalyra/effects/TextureFilters.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/imaging/BitmapConversions.h"
#include "foundation/imaging/BitmapLock.h"
#include "kalyra/effects/PhotoEffectFilters.h"
#include "platform/core/File.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Codecs.h"

namespace photofx {
namespace {

// Decoded and fitted textures are kept between calls: decoding a full-size JPEG and fitting it
// costs more than the blend itself. An entry is used only while the file still holds the bytes it
// was decoded from, so a replaced texture is picked up at once.
struct CachedTexture {
  // The file's content at the time of decoding, compared in full with a fresh read on each call.
  std::vector<std::uint8_t> bytes;
  std::shared_ptr<const Texture> decoded;
  std::vector<std::shared_ptr<const Texture>> fitted;  // most recent size first
};
constexpr size_t kSizesKept = 2;

std::mutex& CacheLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::wstring, CachedTexture>& Cache() {
  static std::map<std::wstring, CachedTexture> cache;
  return cache;
}

// The file is read on every call, before the lock is taken; decoding and fitting run under the
// lock, so two callers never do the same work twice. The shared pointer keeps a returned texture
// alive after its entry is replaced or dropped.
std::shared_ptr<const Texture> FittedTexture(const wchar_t* name, int width, int height) {
  const std::wstring path = platform::ProgramFolder() + L"\\Imagesource\\" + name;
  std::optional<std::vector<std::uint8_t>> bytes = platform::ReadFileBytes(path.c_str());
  std::lock_guard<std::mutex> guard(CacheLock());
  auto& cache = Cache();
  if (!bytes) {
    cache.erase(path);
    return nullptr;
  }
  CachedTexture& entry = cache[path];
  if (!entry.decoded || entry.bytes != *bytes) {
    // Resetting the whole entry also drops the fitted sizes made from the old bytes; otherwise the
    // size lookup below would still hand out the old picture.
    entry = CachedTexture();
    Gdiplus::codec::Decoded d;
    if (!Gdiplus::codec::Decode(bytes->data(), bytes->size(), d) || d.width <= 0 || d.height <= 0) {
      cache.erase(path);
      return nullptr;
    }
    auto texture = std::make_shared<Texture>();
    texture->width = d.width;
    texture->height = d.height;
    texture->pixels = std::move(d.frames[0]);
    entry.decoded = std::move(texture);
    // Moved in only after decoding, which reads from this buffer.
    entry.bytes = std::move(*bytes);
  }
  for (const auto& f : entry.fitted)
    if (f->width == width && f->height == height) return f;
  auto fitted = std::make_shared<const Texture>(FitTexture(*entry.decoded, width, height));
  if (fitted->pixels.empty()) return nullptr;
  // A hit above does not move its entry, so the order is that of fitting: after sizes A, B and C
  // have been fitted in turn, A is the one dropped.
  entry.fitted.insert(entry.fitted.begin(), fitted);
  if (entry.fitted.size() > kSizesKept) entry.fitted.pop_back();
  return fitted;
}

// Takes over a buffer that BitmapConversions allocated with new[].
Texture Adopt(BYTE* buffer, int width, int height) {
  Texture t;
  if (!buffer) return t;
  // Owned before the copy, so the buffer is released even if assign throws.
  std::unique_ptr<BYTE[]> owned(buffer);
  t.width = width;
  t.height = height;
  t.pixels.assign(owned.get(), owned.get() + static_cast<size_t>(width) * height * 4);
  return t;
}

// The blend receives the channel (0 blue, 1 green, 2 red), the source byte and three texture
// bytes, 0 for a texture not named. At most three names may be passed, since t has three slots.
// Textures are read at the photo's own byte offsets, so they must match its size exactly. The
// inner loop stops before the fourth byte, which leaves alpha unwritten.
template <class Blend>
void BlendTextures(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source,
                   std::initializer_list<const wchar_t*> names, Blend&& blend) {
  imaging::WithPixelPair(destination, source, [&](BYTE* d, const BYTE* s, int w, int h) {
    std::vector<std::shared_ptr<const Texture>> textures;
    if (!EffectTexture(names, w, h, textures)) return;
    const BYTE* t[3] = {};
    for (size_t i = 0; i < textures.size(); ++i) t[i] = textures[i]->pixels.data();
    for (size_t i = 0; i < static_cast<size_t>(w) * h * 4; i += 4)
      for (int c = 0; c < 3; ++c)
        d[i + c] = static_cast<BYTE>(Clamped(blend(c, s[i + c], t[0] ? t[0][i + c] : 0, t[1] ? t[1][i + c] : 0,
                                                   t[2] ? t[2][i + c] : 0)));
  });
}

int Truncated(double v) { return static_cast<int>(v); }

// Screen of two bytes, truncated and rounded, made once from the formula for every pair: the
// blends take it up to three times per byte.
struct ScreenTables {
  // Indexed by a * 256 + b, so the pair (2, 3) is at 515; both values must lie in 0 to 255, as the
  // lookups do not check them.
  BYTE truncated[256 * 256], rounded[256 * 256];
  ScreenTables() {
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) {
        // The qualifier is needed: inside this struct the member functions of the same name hide
        // the free ones.
        truncated[a * 256 + b] = static_cast<BYTE>(photofx::Truncated(Screen(a, b)));
        rounded[a * 256 + b] = static_cast<BYTE>(photofx::Rounded(Screen(a, b)));
      }
  }
  int Truncated(int a, int b) const { return truncated[a * 256 + b]; }
  int Rounded(int a, int b) const { return rounded[a * 256 + b]; }
};

const ScreenTables& Screens() {
  // Built on first use, which the language makes thread-safe for a local static, and never
  // deleted, so the reference stays valid until the process ends.
  static const auto* tables = new ScreenTables;
  return *tables;
}

}  // namespace

// Turning depends on the target's shape alone, not on the texture's. For an 800 x 600 photo a 600
// x 900 texture becomes 900 x 600 and is then scaled by 800/900 across and 1 down.
Texture FitTexture(const Texture& texture, int width, int height) {
  Texture fitted;
  if (texture.width <= 0 || texture.height <= 0 || width <= 0 || height <= 0) return fitted;
  const Texture* current = &texture;
  // Declared outside the branch because current may point to it until the end of the function.
  Texture turned;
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
  // The resize is given ratios and reports the size it produced; a result even one pixel off is
  // refused, because the blend would read it at the wrong offsets.
  if (fitted.width != width || fitted.height != height) return Texture{};
  return fitted;
}

bool EffectTexture(std::initializer_list<const wchar_t*> names, int width, int height,
                   std::vector<std::shared_ptr<const Texture>>& out) {
  out.clear();
  for (const wchar_t* name : names) {
    out.push_back(FittedTexture(name, width, height));
    // One failure empties the list, so a caller never blends with only some of its textures.
    if (!out.back()) {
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
  const ScreenTables& screen = Screens();
  BlendTextures(destination, source, {L"ruvo_fzl_8c.jpg"},
                [&](int c, int s, int t, int, int) { return screen.Truncated(t, tables[c][s]); });
}

void EffectRainDrops(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  const ScreenTables& screen = Screens();
  // Lightens the photo by mixing in one fifth white before the screen: 0 becomes 51, 100 becomes
  // 131 and 255 stays 255.
  BlendTextures(destination, source, {L"rupa_RainDrop.jpg"},
                [&](int, int s, int t, int, int) { return screen.Truncated(t, (4 * s + 255) / 5); });
}

void EffectTextureBlendCl(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  const ScreenTables& screen = Screens();
  BlendTextures(destination, source, {L"rupa_cl_a.JPG", L"rupa_cl_b.JPG", L"rupa_cl_c.JPG"},
                [&](int, int s, int a, int b, int c) {
                  // Each step rounds to a byte, so regrouping the three textures could shift
                  // results slightly.
                  const int m1 = screen.Rounded(a, b);
                  const int m2 = screen.Rounded(m1, c);
                  return screen.Rounded(m2, s);
                });
}

void EffectTextureBlendBl(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  const ScreenTables& screen = Screens();
  BlendTextures(destination, source, {L"rupa_bl_a.jpg", L"rupa_bl_b.jpg"}, [&](int, int s, int a, int b, int) {
    // The weights add up to 255, so the mix stays within a byte: a = 200 and b = 100 give 38300 /
    // 255, rounded to 150.
    const int mix = Rounded((a * 128 + b * 127) / 255.0);
    return screen.Truncated(s, mix);
  });
}

void EffectTextureBlendLzp(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  int tables[3][256];  // blue, green, red
  BuildTable(tables[2], {50, 40, 140, 205, 255, 250});
  BuildTable(tables[1], {50, 35, 150, 180, 255, 230});
  BuildTable(tables[0], {90, 100, 255, 155});
  const ScreenTables& screen = Screens();
  BlendTextures(destination, source, {L"rupa_lzp_a.jpg", L"rupa_lzp_b.jpg"}, [&](int c, int s, int a, int b, int) {
    // The two textures are joined first, then screened with the photo byte after its channel's
    // curve.
    return screen.Truncated(screen.Truncated(a, b), tables[c][s]);
  });
}

void EffectTextureScreenA(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  const ScreenTables& screen = Screens();
  BlendTextures(destination, source, {L"ruvo_071_a.jpg"},
                [&](int, int s, int t, int, int) { return screen.Truncated(s, t); });
}

void EffectTextureScreenB(Gdiplus::Bitmap* destination, Gdiplus::Bitmap* source) {
  const ScreenTables& screen = Screens();
  BlendTextures(destination, source, {L"ruvo_071_b.jpg"},
                [&](int, int s, int t, int, int) { return screen.Truncated(s, t); });
}
