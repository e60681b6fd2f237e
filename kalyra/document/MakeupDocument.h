// The makeup document: the photos, the face model found on them and the layer slots, with no
// window. The view holds it (for now as its base, so that callers not yet converted still reach
// these fields through the view), paints it and routes input to it; panels and controllers are
// handed it. The verbs below keep its invariants and answer what they changed.
#pragma once
#include <vector>

#include "kalyra/document/ViewSlots.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/MakeupVocabulary.h"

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
  BlushPainting = 1u << 4,  // the painted blush set
};
constexpr DocumentChange operator|(DocumentChange a, DocumentChange b) {
  return static_cast<DocumentChange>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr DocumentChange& operator|=(DocumentChange& a, DocumentChange b) { return a = a | b; }
// Whether any of what `b` names is in `a`.
constexpr bool Has(DocumentChange a, DocumentChange b) {
  return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

class MakeupDocument : public ViewSlots {
 public:
  // The document owns its photos and the face region; copies would double-free.
  MakeupDocument() = default;
  ~MakeupDocument();
  MakeupDocument(const MakeupDocument&) = delete;
  MakeupDocument& operator=(const MakeupDocument&) = delete;

  // ---- Photos ---------------------------------------------------------------------------------
  Gdiplus::Bitmap* workPhoto = nullptr;      // the photo being made up; the document has a photo when set
  Gdiplus::Bitmap* workPhotoCopy = nullptr;  // the working photo before lenses, or null
  Gdiplus::Bitmap* originalPhoto = nullptr;  // the photo as given to the view's SetPhoto
  Gdiplus::Bitmap* loadedPhoto = nullptr;    // the photo as its loader left it
  Gdiplus::Bitmap* basePhoto = nullptr;      // the unmade-up photo of the current work
  Gdiplus::Bitmap* beforePhoto = nullptr;    // shown right of the split when comparing
  Gdiplus::Bitmap* presetPhoto = nullptr;    // clean photo the preset renders draw on
  // Grows with every change of the photo or its makeup (each composition counts as one): the
  // frame compares it with the value at the last successful save.
  unsigned makeupRevision = 0;

  // ---- Face model -----------------------------------------------------------------------------
  LandmarkSet landmarks{};
  ControlPointSet controlPoints{};
  KeyPointSet keyPoints{};
  int faceRect[4] = {0, 0, 0, 0};          // face box in photo pixels: x, y, width, height
  Gdiplus::Region* faceRegion = nullptr;   // the face area in photo coordinates
  std::vector<POINT> contourPoints;        // face contour, photo pixels
  Gdiplus::Region* contourBand = nullptr;  // the contour curve widened by an 8-pixel pen
};
