// The arithmetic and pixel steps of the lip renderer, usable without a view.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "kalyra/renderer/BlendModes.h"
#include "kalyra/renderer/MakeupVocabulary.h"
#include "platform/core/Geometry.h"
#include "platform/core/WinTypes.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus
struct MakeupLayer;

constexpr int kLipHighlightCount = 4;

// The lips panel's state as the lip renderer reads and writes it: the open-mouth option, the
// chosen textures, the pearl highlights and snapshots of the flat lip images. It owns its images.
struct LipOptions {
  LipOptions();
  ~LipOptions();
  LipOptions(const LipOptions&) = delete;
  LipOptions& operator=(const LipOptions&) = delete;

  int useInnerOutline = 0;    // 1: the lip colour leaves the mouth opening free
  int pearlShown = 0;         // set by every lip colour render, never cleared
  int colorStyle = -1;        // texture treatment of the lip colour layer, -1 none
  int activeColorStyle = -1;  // texture treatment of the open-mouth layer, -1 none
  int linerStyle = -1;
  // Snapshots of the flat lip colour, open-mouth and liner images.
  std::unique_ptr<Gdiplus::Bitmap> layerImageCopies[3];
  // The highlights as stacked (the top one may be faded) and as cut to the lip shape.
  std::unique_ptr<Gdiplus::Bitmap> highlightImages[kLipHighlightCount];
  std::unique_ptr<Gdiplus::Bitmap> highlightSources[kLipHighlightCount];
  int highlightCount = 2;
};

// The lip slots of the made-up photo the lip renderer builds.
struct LipSlots {
  MakeupLayer& lip;
  MakeupLayer& open;  // drawn instead of lip while the inner outline is used
  MakeupLayer& liner;
  std::unique_ptr<Gdiplus::Bitmap>& highlight;       // the pearl highlights stacked over the lip colour
  std::unique_ptr<Gdiplus::Bitmap>& highlightStack;  // the stack before the pearl transparency
};

// What a lip rendering takes besides the slots and the photo.
struct LipRenderSettings {
  LipKind kind = LipKind::Color;  // ColorAndLiner: after a point drag
  bool storedColors = false;   // the layers' own colours instead of selectedColor
  COLORREF selectedColor = 0;  // the colour bar's active colour
  int glossPosition = 50;      // the gloss-strength slider, 0 to 100
  int pearlStrength = 50;      // the pearl-transparency slider, 0 to 100
  std::wstring programFolder;  // where "Shangzhuang\Chuncai\Zhuguang" holds the highlight images
};

struct LipBox {
  int minX, minY, maxX, maxY;
};
struct LipColor {
  BYTE red, green, blue;
};

// The lip shape from the points of the outer outline (lip) and of the opening (open): the lip area
// and its 8-pixel edge band on lip, the 3-pixel liner band centred on the outline on liner and,
// for an open mouth, the lip area without the opening on open. The regions these held are deleted.
void BuildLipRegions(MakeupLayer& lip, MakeupLayer& open, MakeupLayer& liner, bool openMouth);
// The box of the first eight points.
LipBox LipBoxOf(const std::vector<POINT>& points);
// The lip colour block: half the lip width beside the lips, twice the lip height above and below,
// clipped to the photo (may come out empty).
RECT LipColorBlock(const LipBox& box, int photoWidth, int photoHeight);
// The liner and lipstick block: 2w x 4h from half a width left of and two heights above the box,
// not clipped.
RECT LipPaintBlock(const LipBox& box);
LipColor LipColorFrom(COLORREF color);
// The photo under rect re-coloured by texture treatment style (1: a copy of the flat image;
// 4 and above: the photo as it is); the open-mouth pass uses its own settings. Null when the
// rectangle leaves the photo.
// The lip texture's levels stretch (low maps to 0, high to 255): the foundation's StretchLevels
// for every pixel whose channels all lie within low..high; a pixel with a channel beyond them
// keeps its hue instead of having that channel cut off alone. Alpha stays.
void StretchLipLevels(Gdiplus::Bitmap* bitmap, int low, int high);
// Fades the alpha of a lip layer piece (placed at rect on the photo) where the photo under it
// shows teeth: only where the mouth is open, across the line between its corners and between the
// lips' inner edges, on white or grey pixels (or, where none are found, on teeth in a warm light:
// markedly less red than the skin round the mouth and the lips, brighter than the lips); no lip
// pixel loses alpha.
void KeepTeethUncoloured(Gdiplus::Bitmap* piece, Gdiplus::Bitmap* photo, const RECT& rect,
                         const Gdiplus::Region* lipArea);
// Fades the alpha of a lip layer piece (placed at rect on the photo) where the photo is not lip
// coloured: less red than each lip's own pixels inside lipArea (without grow; with it both lips'),
// by how far towards the skin's redness around it it lies; with grow, by the most lip-like pixel
// within grow pixels. Where the
// located lip line strays onto the skin or a moustache, or the teeth show, the colour stays on the
// lips. Where neither lip nor both together are told from the skin, the piece stays as it is; so
// does a lip red only in its reddest part (a pale or lit lip) unless it holds what is paler than
// the skin (teeth) or its middle is darker than the skin (a moustache or a shade). White or grey
// teeth found in an open mouth (as KeepTeethUncoloured finds them) are left out of that
// judgement; a lip pale without them keeps the colour except within a few pixels of them.
void KeepColourOnLipPixels(Gdiplus::Bitmap* piece, Gdiplus::Bitmap* photo, const RECT& rect,
                           const Gdiplus::Region* lipArea, int grow);
Gdiplus::Bitmap* LipTexturePiece(Gdiplus::Bitmap* photo, const RECT& rect, Gdiplus::Bitmap* flatImage, int style,
                                 const LipColor& color, bool openMouth);
// LipTexturePiece with its alpha cut to region (placed on the photo; may be null) softened by
// feather. The texture is made only where the softened region leaves any alpha; elsewhere the
// piece holds the photo, transparent.
Gdiplus::Bitmap* SoftLipTexturePiece(Gdiplus::Bitmap* photo, const RECT& rect, Gdiplus::Bitmap* flatImage, int style,
                                     const LipColor& color, bool openMouth, const Gdiplus::Region* region,
                                     double feather);

// Cuts the highlights (block-sized, null entries skipped) to the lip area: halved inside it
// (0.3 with an open mouth), cleared on the liner band (closed mouth only) and outside.
void CutLipHighlights(std::unique_ptr<Gdiplus::Bitmap>* highlights, const Gdiplus::Region* area, const Gdiplus::Region* linerBand,
                      const RECT& block, bool openMouth);
// Alpha after the cut for a highlight pixel inside the lip area and off the liner band.
BYTE CutHighlightAlpha(BYTE alpha, bool openMouth);
// Highlights stacked for a gloss-strength position v (0..100): 1 to 4.
int LipHighlightCountFor(int v);
// Percent of its cut alpha that the top highlight keeps at v.
int LipTopHighlightPercent(int v);
// The four pearl highlight files of the program folder scaled to width x height into images;
// a missing or unreadable file leaves its slot empty.
void LoadLipHighlights(std::unique_ptr<Gdiplus::Bitmap>* images, const std::wstring& programFolder, int width,
                       int height);
// Gloss strength at position v: the highlights restacked from their sources into both pearl
// slots. False (nothing done) without a photo or highlights.
bool RestackLipHighlights(LipOptions& lips, int v, Gdiplus::Bitmap* photo, std::unique_ptr<Gdiplus::Bitmap>& highlight,
                          std::unique_ptr<Gdiplus::Bitmap>& highlightStack);
// Pearl transparency: the stacked pearl layer faded to percent of the stack. False (nothing done)
// without a photo, highlights or pearl layers.
bool FadePearlLayer(const LipOptions& lips, int percent, Gdiplus::Bitmap* photo, Gdiplus::Bitmap* highlight,
                    Gdiplus::Bitmap* highlightStack);
// The pearl layer rebuilt from the highlights and the two slider positions replayed. The
// highlight sources are refreshed only when refreshSources is set: only a lip colour render makes
// new highlights. True when a replayed step changed the pearl layers.
bool RebuildPearlLayer(const LipSlots& slots, LipOptions& lips, Gdiplus::Bitmap* photo, int glossPosition,
                       int pearlStrength, bool refreshSources);
// The lip layers of the settings' kind from the lip points (lip.points, and open.points for an
// open mouth), textured from the photo; lips (may be null) supplies and keeps the panel's state.
// True when the pearl layers changed and the overlay needs composing again.
bool RenderLipLayers(const LipSlots& slots, Gdiplus::Bitmap* photo, LipOptions* lips,
                     const LipRenderSettings& settings);
