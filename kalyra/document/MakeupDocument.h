// The makeup document: the photos, the face model found on them and the layer slots, with no
// window. The view holds it as a member, paints it and routes input to it; panels, controllers,
// effects and intake are handed it (or take it from the view they are handed). The verbs below
// keep its invariants and answer what they changed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "kalyra/document/ViewSlots.h"
#include "kalyra/renderer/DoubleEyelid.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/MakeupVocabulary.h"
#include "kalyra/renderer/PaintedLayerSet.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

// What a verb changed, so that the view composes and repaints and the bars refresh only then.
enum class DocumentChange : unsigned {
  None = 0,
  WorkPhoto = 1u << 0,      // the working photo's pixels
  BlushShape = 1u << 1,     // the cheeks' points
  BlushLayers = 1u << 2,    // the cheeks' images, regions or rectangles
  BlushLook = 1u << 3,      // the cheeks' colours or names
  HairPainting = 1u << 4,   // the painted set of a feature: its masks, layers and photo copies
  EyeShadowPainting = 1u << 5,
  LipsPainting = 1u << 6,
  BlushPainting = 1u << 7,
  FoundationLook = 1u << 8,  // the foundation's or a powder area's colour
  LensLook = 1u << 9,        // the lenses' colour
  EyeShadowLook = 1u << 10,  // the eye-shadow template's colours and images
  EyelinerLook = 1u << 11,   // the liner's colour and images
  LashLook = 1u << 12,       // the lashes' colour and images
  BrowLook = 1u << 13,       // the brows' colour and images
  LipsLook = 1u << 14,       // the lips' (and liner's) colour, strength, style or which layers show
  LipsShape = 1u << 15,      // the lips' outlines
  Eyelids = 1u << 16,        // the double-eyelid creases or whether they show
  LayerStrength = 1u << 17,  // a layer slot's strength (its image's alpha)
  KeptPhotos = 1u << 18,     // the base, loaded and before photos
};
constexpr DocumentChange operator|(DocumentChange a, DocumentChange b) {
  return static_cast<DocumentChange>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr DocumentChange& operator|=(DocumentChange& a, DocumentChange b) { return a = a | b; }
// Whether any of what `b` names is in `a`.
constexpr bool Has(DocumentChange a, DocumentChange b) {
  return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

// What the hand-painting verbs paint with: the blur radius of the painted masks (the margin
// around a stroke) and the colour, red, green, blue.
struct BrushPaint {
  int radius = 20;
  int rgb[3] = {0, 0, 0};
};

class MakeupDocument : public ViewSlots {
 public:
  MakeupDocument() = default;
  ~MakeupDocument();
  MakeupDocument(const MakeupDocument&) = delete;
  MakeupDocument& operator=(const MakeupDocument&) = delete;

  // ---- Photos ---------------------------------------------------------------------------------
  std::unique_ptr<Gdiplus::Bitmap> workPhoto;      // the photo being made up; the document has a photo when set
  std::unique_ptr<Gdiplus::Bitmap> workPhotoCopy;  // the working photo before lenses, or null
  std::unique_ptr<Gdiplus::Bitmap> originalPhoto;  // the photo as given to the view's SetPhoto
  std::unique_ptr<Gdiplus::Bitmap> loadedPhoto;    // the photo as its loader left it
  std::unique_ptr<Gdiplus::Bitmap> basePhoto;      // the unmade-up photo of the current work
  std::unique_ptr<Gdiplus::Bitmap> beforePhoto;    // shown right of the split when comparing
  std::unique_ptr<Gdiplus::Bitmap> presetPhoto;    // clean photo the preset renders draw on
  // The work photo and the original photo become copies of `photo`, both made before either is
  // replaced: without a photo, or when a copy cannot be made, the document stays as it was.
  DocumentChange StartWorkFrom(const Gdiplus::Bitmap* photo);
  // The work photo set back to a copy of `photo` (the original or the base photo, say); kept as it
  // was when there is no copy to take.
  DocumentChange RestoreWorkPhoto(const Gdiplus::Bitmap* photo);
  // A new photo to make up, opened or taken: the base, loaded and before photos all become copies
  // of it, every copy made before any is replaced (without a photo, or when a copy cannot be made,
  // they stay as they were). The view's SetPhoto starts the work photo from it.
  DocumentChange KeepNewPhoto(const Gdiplus::Bitmap* photo);
  // Grows with every change of the photo or its makeup (each composition counts as one): the
  // frame compares it with the value at the last successful save.
  unsigned makeupRevision = 0;

  // ---- Face model -----------------------------------------------------------------------------
  LandmarkSet landmarks{};
  ControlPointSet controlPoints{};
  KeyPointSet keyPoints{};
  int faceRect[4] = {0, 0, 0, 0};          // face box in photo pixels: x, y, width, height
  std::unique_ptr<Gdiplus::Region> faceRegion;   // the face area in photo coordinates
  std::vector<POINT> contourPoints;        // face contour, photo pixels
  std::unique_ptr<Gdiplus::Region> contourBand;  // the contour curve widened by an 8-pixel pen

  // ---- Hand-painted features (hair dye, eye shadow, lips, blush) --------------------------------
  // The brush paints a stroke onto the work photo; the verbs take it off again into the feature's
  // painted set, so that after each the work photo equals the set's base photo.
  // The painted set of a feature, else null.
  PaintedLayerSet* PaintedSetOf(FeatureKind featureKind);
  // What a verb on the feature's painted set reports (None for a feature without one).
  static DocumentChange PaintingChangeOf(FeatureKind featureKind);
  // A panel opening its brush: the set's present layer is committed, its masks and layer cleared,
  // its photo copies fresh copies of the work photo. Nothing without a photo or such a set.
  DocumentChange PreparePainting(FeatureKind featureKind);
  // The stroke on the work photo added to, or erased from, the painted mask of eye shadow, lips or
  // blush and the layers dyed again; `copies` are copies of the set's bitmaps (made here when not
  // given), which the verb keeps or frees. The set and the work photo changed, or nothing when
  // nothing was painted (the work photo may still be set back to the base photo).
  DocumentChange PaintStroke(FeatureKind featureKind, const BrushPaint& paint);
  DocumentChange PaintStroke(FeatureKind featureKind, const BrushPaint& paint, painting::StrokeBuffers copies);
  DocumentChange EraseStroke(FeatureKind featureKind, const BrushPaint& paint);
  DocumentChange EraseStroke(FeatureKind featureKind, const BrushPaint& paint, painting::StrokeBuffers copies);
  // The whole painted mask dyed again (an empty one clears the set's layers).
  DocumentChange RedyePainting(FeatureKind featureKind, const BrushPaint& paint, painting::StrokeBuffers copies);
  // Hair dye: the stroke added outside the face region (a change when it added hair) or erased;
  // the whole hair mask dyed again.
  DocumentChange PaintHair(const BrushPaint& paint);
  DocumentChange EraseHair(const BrushPaint& paint);
  DocumentChange RedyeHair(const BrushPaint& paint);
  // The hair tab opened: dye painted since the last visit becomes a kept layer (a layer without dye
  // is not kept) and a fresh layer begins; the set is drawn while it holds kept layers. Nothing
  // without a photo.
  DocumentChange OpenHairDye();
  // The dye painted since the tab opened (or since the last keep) becomes a kept layer; nothing
  // when none was painted.
  DocumentChange KeepHairDye();
  // Every kept and new dye gone: the set is empty again over the work photo and not drawn.
  DocumentChange ClearHairDye();
  // The work photo was replaced other than by a stroke (a brow warp, a restore, rebuilt brows):
  // every set's photo without brush marks and the canvas the next stroke is measured against
  // become copies of it, else that stroke would undo the change and paint it as its own.
  void FollowWorkPhoto();

  // ---- Blush: two cheeks, [0] on the image's left ---------------------------------------------
  bool HasBlush() const { return blushLayer[0].image != nullptr; }
  // Both cheeks' outlines. Cleared, each is five points at the origin: a shape not placed yet.
  DocumentChange SetBlushPoints(const std::vector<POINT>& left, const std::vector<POINT>& right);
  DocumentChange ClearBlushPoints();
  // A cheek's image, region and rectangle made again from its points over the work photo, cut to
  // the face region and kept to the face's skin. Fewer than three points, or an outline without
  // width or height, leave the cheek as it was: no change.
  DocumentChange BuildBlushCheek(int side, BlushFill fill, int angle);
  // A cheek's (or both cheeks') image and source at half their alpha (the one-colour blush's
  // strength).
  DocumentChange HalveBlushCheek(int side);
  DocumentChange HalveBlush();
  // Both cheeks' first and second colours.
  DocumentChange SetBlushColors(COLORREF first, COLORREF second);
  // The cheeks' names in the history; a renamed cheek is linked to no record.
  DocumentChange NameBlush(const CString& left, const CString& right);

  // ---- Strength of a layer slot (the history list's slider, for any feature) ----------------
  // The slot keeps the strength and its image gets its source's alpha at that share (clamped to
  // 0-100; an image without a matching source keeps its pixels). An empty slot only keeps the
  // number: no change. Only the slot is read, so the history list's rows need no document.
  static DocumentChange SetLayerStrength(MakeupLayer& slot, int percent);

  // ---- Double eyelid: [0] the first crease, [1] the second ----------------------------------
  // Both creases shown or hidden together.
  DocumentChange ShowEyelids(bool shown);
  // The creases the settings choose (editedEyelid 0 both, 1 or 2 that one) drawn again over the
  // work photo from the crease template in the program folder; the crease size becomes
  // paintMargin. A change only when a crease was made; nothing without a photo.
  DocumentChange BuildEyelids(const EyelidSettings& settings, const std::wstring& programFolder, int& paintMargin);

  // ---- Colours of the template features --------------------------------------------------------
  // A colour goes only to a layer that is there: on an empty slot these change nothing and say so.
  // The foundation, or powder area 0-7, takes the colour as its first colour (rebuilt by its owner).
  DocumentChange SetFoundationColor(COLORREF color);
  DocumentChange SetPowderColor(int area, COLORREF color);
  // Both lenses take the colour, marked colour-changed so that they are drawn again in it.
  DocumentChange SetLensColor(COLORREF color);
  // Part `part` of both eyes' template takes the colour (images drawn anew); none when the template
  // has no such part.
  DocumentChange RecolorEyeShadow(int part, COLORREF color);
  // Both eyes' liner, lashes, or both brows take the colour, alpha kept.
  DocumentChange RecolorEyeliner(COLORREF color);
  DocumentChange RecolorLashes(COLORREF color);
  DocumentChange RecolorBrows(COLORREF color);

  // ---- Lips ------------------------------------------------------------------------------------
  // The lip colour (one for every lip mode); the liner takes it too in the liner mode. Nothing
  // without a lip or a liner image.
  DocumentChange SetLipColor(COLORREF color, LipKind mode);
  // The outer outline (lipLayer) and the inner one (lipLayer2); an outline of another count than
  // `pointCount` is refused and both stay as they were.
  DocumentChange SetLipOutlines(const std::vector<POINT>& outer, const std::vector<POINT>& inner, int pointCount);
  // The template tab shows the coloured lips, the brush tab the shape layer instead.
  DocumentChange ShowLipShape(bool shape);
  // A template chosen: its style goes to the liner in the liner mode, else to both lip layers;
  // its strength to both lip layers (a negative one keeps theirs).
  DocumentChange ChooseLipTemplate(int style, int strength, LipKind mode);
};
