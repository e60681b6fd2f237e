// Pearl gloss over the lip colour: four highlight images of the material library, cut to the lip
// shape, stacked by the gloss-strength slider and faded by the pearl-transparency slider.
#include <algorithm>
#include <memory>
#include <string>

#include "foundation/imaging/PixelOps.h"
#include "foundation/imaging/Resample.h"
#include "kalyra/renderer/LipRendering.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PackedPixels.h"
#include "kalyra/renderer/RegionMask.h"
#include "kalyra/renderer/ReplaceOwned.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

// Highlights 0 .. count - 1 drawn in order, each scaled over a transparent bitmap of the first
// one's size.
Gdiplus::Bitmap* StackHighlights(const std::unique_ptr<Gdiplus::Bitmap>* images, int count) {
  // Slot 0 gives the size and is read without a test, so both callers return early when it is
  // empty. The later slots may be empty.
  const int w = static_cast<int>(images[0]->GetWidth()), h = static_cast<int>(images[0]->GetHeight());
  auto* stack = new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB);
  Gdiplus::Graphics g(stack);
  for (int i = 0; i < count && i < kLipHighlightCount; ++i)
    if (images[i]) g.DrawImage(images[i].get(), 0, 0, w, h);
  return stack;
}

}  // namespace

// Each 25 slider steps add one highlight: 0 to 24 gives one, 25 to 49 two, and anything from 75 up
// gives four.
int LipHighlightCountFor(int v) {
  if (v <= 24) return 1;
  if (v <= 49) return 2;
  if (v <= 74) return 3;
  return 4;
}

// The newest highlight's strength within its band of 25, at 4 percent a step. For v = 60 the count
// is 3 and (6000 - 5000) / 25 = 40 percent; v = 75 starts the fourth at 0, and v = 100 brings it
// to 100.
int LipTopHighlightPercent(int v) { return (100 * v - 2500 * (LipHighlightCountFor(v) - 1)) / 25; }

BYTE CutHighlightAlpha(BYTE alpha, bool openMouth) {
  if (alpha == 0) return 0;
  // The fraction is dropped: 255 becomes 127 with a closed mouth and 76 with an open one.
  return static_cast<BYTE>(std::min(alpha * (openMouth ? 0.3 : 0.5), 255.0));
}

// Changes the images in place, so a second run would weaken them again: with a closed mouth an
// alpha of 200 becomes 100, then 50.
void CutLipHighlights(std::unique_ptr<Gdiplus::Bitmap>* highlights, const Gdiplus::Region* area, const Gdiplus::Region* linerBand,
                      const RECT& block, bool openMouth) {
  const int w = block.right - block.left, h = block.bottom - block.top;
  const auto inArea = RegionInsideMask(area, -block.left, -block.top, w, h);
  // With an open mouth no band is cut out, so its flags are all 0.
  const auto onBand = openMouth ? std::vector<uint8_t>(inArea.size(), 0)
                                : RegionInsideMask(linerBand, -block.left, -block.top, w, h);
  for (int n = 0; n < kLipHighlightCount; ++n) {
    PackedPixels p;
    // The flags are indexed by the image's own pixel number, so an image of another size would be
    // cut by the wrong flags or read past their end.
    if (!ReadPixels(highlights[n].get(), p) || p.width != w || p.height != h) continue;
    for (size_t i = 0; i < p.Count(); ++i) {
      BYTE& a = p.bytes[i * 4 + 3];
      a = inArea[i] && !onBand[i] ? CutHighlightAlpha(a, openMouth) : 0;
    }
    WritePixels(highlights[n].get(), p);
  }
}

void LoadLipHighlights(std::unique_ptr<Gdiplus::Bitmap>* images, const std::wstring& programFolder, int width,
                       int height) {
  for (int n = 1; n <= kLipHighlightCount; ++n) {
    const std::wstring path =
        programFolder + L"Shangzhuang\\Chuncai\\Zhuguang\\Zhuguang" + std::to_wstring(n) + L".png";
    std::unique_ptr<Gdiplus::Bitmap> loaded(Gdiplus::Bitmap::FromFile(path.c_str()));
    // A missing or unreadable file leaves its slot empty; the stack skips it.
    Gdiplus::Bitmap* scaled = nullptr;
    // GDI+ can hand back an object for a file it failed to decode; the size test sorts that out.
    if (loaded && loaded->GetWidth() > 0 && loaded->GetHeight() > 0) scaled = ResampleBitmap(width, height, loaded.get());
    ReplaceOwned(images[n - 1], scaled);
  }
}

// Starts again from the sources on each call, so earlier fades do not add up. Highlights below the
// top one stay at full strength: v = 60 stacks two whole ones and a third at 40 percent.
bool RestackLipHighlights(LipOptions& lips, int v, Gdiplus::Bitmap* photo, std::unique_ptr<Gdiplus::Bitmap>& highlight,
                          std::unique_ptr<Gdiplus::Bitmap>& highlightStack) {
  if (!photo || !lips.highlightImages[0]) return false;
  for (int i = 0; i < kLipHighlightCount; ++i)
    ReplaceOwned(lips.highlightImages[i], CloneWholeBitmap(lips.highlightSources[i]));
  // Tested again because the clone of an empty source may just have emptied the slot that
  // StackHighlights depends on.
  if (!lips.highlightImages[0]) return false;
  lips.highlightCount = LipHighlightCountFor(v);
  const int top = lips.highlightCount - 1;
  if (lips.highlightImages[top] && lips.highlightSources[top])
    CopyAlphaScaled(lips.highlightImages[top].get(), lips.highlightSources[top].get(), LipTopHighlightPercent(v));
  ReplaceOwned(highlight, StackHighlights(lips.highlightImages, lips.highlightCount));
  ReplaceOwned(highlightStack, CloneWholeBitmap(highlight));
  return true;
}

bool FadePearlLayer(const LipOptions& lips, int percent, Gdiplus::Bitmap* photo, Gdiplus::Bitmap* highlight,
                    Gdiplus::Bitmap* highlightStack) {
  if (!photo || !lips.highlightImages[0] || !highlight || !highlightStack) return false;
  // Scales from the unfaded stack and not from the highlight itself, so the slider can go back up
  // without loss.
  CopyAlphaScaled(highlight, highlightStack, percent);
  return true;
}

bool RebuildPearlLayer(const LipSlots& slots, LipOptions& lips, Gdiplus::Bitmap* photo, int glossPosition,
                       int pearlStrength, bool refreshSources) {
  if (!lips.highlightImages[0]) return false;
  // Must come before the restack, which overwrites the images with clones of the sources.
  if (refreshSources)
    for (int i = 0; i < kLipHighlightCount; ++i)
      ReplaceOwned(lips.highlightSources[i], CloneWholeBitmap(lips.highlightImages[i]));
  // This stack is what remains when RestackLipHighlights returns early, for instance without a
  // photo.
  ReplaceOwned(slots.highlight, StackHighlights(lips.highlightImages, lips.highlightCount));
  bool changed = RestackLipHighlights(lips, glossPosition, photo, slots.highlight, slots.highlightStack);
  ReplaceOwned(slots.highlightStack, CloneWholeBitmap(slots.highlight));
  // The fade stands left of the || so that it runs even when changed is already true.
  changed = FadePearlLayer(lips, pearlStrength, photo, slots.highlight.get(), slots.highlightStack.get()) || changed;
  return changed;
}
