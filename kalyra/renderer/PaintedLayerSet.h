// The record of one hand-painted feature (hair dye, painted eye shadow, blush, lips): the masks
// found from brush strokes, the tinted layer they cut, and the photo copies a stroke is measured
// against. The set owns every bitmap.
#pragma once
#include <initializer_list>
#include <memory>
#include <vector>

#include "kalyra/renderer/BlockPlacement.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

struct PaintedLayerSet {
  using Owned = std::unique_ptr<Gdiplus::Bitmap>;
  Owned blurredMask;  // the mask that last cut the tinted layer, soft-edged
  Owned paintedMask;  // alpha not 0 wherever something is painted
  Owned tintedLayer;  // sourceImage tinted, alpha from blurredMask
  std::vector<Owned> committedLayers;  // layers of earlier preparations, drawn first
  std::vector<Owned> committedCopies;  // their untouched copies, for the strength slider
  Owned layer;         // painted since the last preparation
  Owned layerCopy;     // untouched copy of layer, for the strength slider
  Owned sourceImage;   // the photo copy that is tinted
  Owned basePhoto;     // the photo without brush marks
  Owned strokeCanvas;  // the photo as it was before the stroke
  int present = 0;     // 1 when the compositor draws the set

  // Out of line: the image type is complete only there.
  PaintedLayerSet();
  ~PaintedLayerSet();
  PaintedLayerSet(const PaintedLayerSet&) = delete;
  PaintedLayerSet& operator=(const PaintedLayerSet&) = delete;
};

// Stores bitmap in the slot, freeing what it held (unless it is the same bitmap).
void ReplaceBitmap(std::unique_ptr<Gdiplus::Bitmap>& slot, Gdiplus::Bitmap* bitmap);

// A painting panel opening its brush tool: a present set's layer (and a copy of it) moves to the
// committed lists, the masks and layer become transparent and the photo copies fresh copies of
// the work photo. Nothing without a work photo.
void PreparePaintedLayerSet(PaintedLayerSet& set, Gdiplus::Bitmap* workPhoto);
// The masks and both layers transparent, the photo copies fresh copies of the work photo; the
// committed lists and present are kept.
void ResetPaintedLayerSet(PaintedLayerSet& set, Gdiplus::Bitmap* workPhoto);

// A copy of b whose alpha marks (polarity 1: 255) where its block differs from a's block in
// blue, green or red; *changed is set to 1 when any pixel differs. Null without b.
Gdiplus::Bitmap* BuildDiffAlphaMask(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b, const BlockPlacement& block, int* changed,
                                    int polarity);

// The steps every painted feature shares.
namespace painting {

// The box of a mask's painted pixels; empty when maxX stayed 0.
struct MaskBox {
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool Empty() const { return maxX == 0; }
};

// The pixels where the work photo differs from the stroke canvas (alpha 255 there, 0 elsewhere),
// on a new copy of the canvas; changed tells whether any pixel differs.
Gdiplus::Bitmap* StrokeMask(Gdiplus::Bitmap* workPhoto, Gdiplus::Bitmap* strokeCanvas, int& changed);
// Every pixel with alpha gets alpha 255; returns the box of those pixels (false for no mask).
bool BinariseAndBound(Gdiplus::Bitmap* mask, MaskBox& box);
// A new mask: the box grown by radius, clipped to the mask, blurred in the alpha channel with
// that radius and written back over a copy of the mask.
Gdiplus::Bitmap* BlurredBlock(Gdiplus::Bitmap* mask, const MaskBox& box, int radius);
// A new layer: source tinted to red, green, blue, with the blurred mask's alpha.
Gdiplus::Bitmap* Dye(Gdiplus::Bitmap* source, Gdiplus::Bitmap* blurredMask, const int rgb[3]);

// New bitmaps made from a stroke; all null when a step failed.
struct StrokeLayers {
  std::unique_ptr<Gdiplus::Bitmap> paintedMask, blurredMask, tintedLayer, layer;
  bool Complete() const { return paintedMask && blurredMask && tintedLayer && layer; }

  StrokeLayers();
  StrokeLayers(StrokeLayers&&) noexcept;
  StrokeLayers& operator=(StrokeLayers&&) noexcept;
  ~StrokeLayers();
};
// A stroke added: the stroke mask binarised in place, joined to the painted mask, blurred, dyed
// from source and composed over layer. The inputs stay the caller's.
StrokeLayers AddStroke(Gdiplus::Bitmap* strokeMask, Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* source,
                       Gdiplus::Bitmap* layer, int radius, const int rgb[3]);
// The whole painted mask re-dyed in one colour (paintedMask of the result is null: the caller
// keeps its own). False, with nothing made, when the mask is empty.
bool Redye(Gdiplus::Bitmap* paintedMask, Gdiplus::Bitmap* source, int radius, const int rgb[3], StrokeLayers& out);
// Every bitmap present and of the photo's size.
bool AllOfSize(Gdiplus::Bitmap* photo, std::initializer_list<Gdiplus::Bitmap*> bitmaps);

// The stroke operations. Each takes the set it works on, the work photo (set back to the set's
// base photo), the blur radius of the painted masks and the paint colour, and answers whether the
// painted layers changed (1), so that the caller composes the overlay again.

// Hair dye: the stroke just painted onto the work photo added to the hair mask, outside the face
// region (1 when it added hair), or erased from it (1 when the photo changed).
int AddHairStroke(PaintedLayerSet& set, Gdiplus::Bitmap* workPhoto, Gdiplus::Region* faceRegion, int radius,
                  const int rgb[3]);
int EraseHairStroke(PaintedLayerSet& set, Gdiplus::Bitmap* workPhoto, int radius, const int rgb[3]);
// The whole hair mask re-dyed; true when the layers were rebuilt (an empty mask resets the set).
bool RecolorHair(PaintedLayerSet& set, Gdiplus::Bitmap* workPhoto, int radius, const int rgb[3]);
// Copies of a painted set's bitmaps that a stroke operation works on: it moves into the set what
// it stores there, and the rest is freed with the record. A missing bitmap is null.
struct StrokeBuffers {
  std::unique_ptr<Gdiplus::Bitmap> blurredMask, strokeMask, strokeCanvas, basePhoto, paintedMask, tintedLayer,
      sourceImage, layer, layerCopy;

  StrokeBuffers();
  StrokeBuffers(StrokeBuffers&&) noexcept;
  StrokeBuffers& operator=(StrokeBuffers&&) noexcept;
  ~StrokeBuffers();
};
// Copies of every bitmap of the set (strokeMask stays null).
StrokeBuffers CopyStrokeBuffers(const PaintedLayerSet& set);
// Stores a stroke's result into the set (present = 1) and moves the copies' stroke canvas,
// source image and base photo there; a null one (or a null painted mask in the result) leaves
// the set's own.
void Store(PaintedLayerSet& set, StrokeLayers made, StrokeBuffers& copies);

// Painted eye shadow, blush and lips, on copies of the set's bitmaps; set is null when no painted
// feature is current.
int AddPaintedStroke(PaintedLayerSet* set, std::unique_ptr<Gdiplus::Bitmap>& workPhoto, int radius, const int rgb[3],
                     StrokeBuffers copies);
int ErasePaintedStroke(PaintedLayerSet* set, std::unique_ptr<Gdiplus::Bitmap>& workPhoto, int radius, const int rgb[3],
                       StrokeBuffers copies);
// The layers rebuilt from the copies' painted mask (their stroke mask is dropped). True when the
// layers were rebuilt.
bool RetintPaintedLayer(PaintedLayerSet* set, std::unique_ptr<Gdiplus::Bitmap>& workPhoto, int radius, const int rgb[3],
                        StrokeBuffers copies);

}  // namespace painting
