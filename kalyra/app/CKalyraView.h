// The view that holds the makeup document (photos, face model, layer slots), paints it and routes
// the pointer to it. Its operations gather that state and the bars' settings and call the
// renderer and the plain composition, zoom and painting functions (OverlayComposer, ViewZoom,
// ViewPainting).
#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "kalyra/app/EditDrag.h"
#include "kalyra/app/EditOverlay.h"
#include "kalyra/app/EditPress.h"
#include "kalyra/app/OverlayComposer.h"
#include "kalyra/app/ViewPainting.h"
#include "kalyra/app/ViewEditFields.h"
#include "kalyra/app/ViewZoom.h"
#include "kalyra/document/MakeupDocument.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/LayerTinting.h"
#include "kalyra/renderer/MakeupLayer.h"
#include "kalyra/renderer/PaintedLayerSet.h"
#include "kalyra/ui/SkinButton.h"
#include "platform/mfc/Frame.h"

namespace Gdiplus {
class Bitmap;
class Region;
}  // namespace Gdiplus

class ViewPanelLink;
class ColorBarLink;
class CMainFrame;
class LeftBarLink;

class CKalyraView : public CView, public ViewEditFields {
  DECLARE_DYNCREATE(CKalyraView)

 public:
  double eyeAngle[2] = {0.0, 0.0};           // left eye, right eye, radians
  POINT eyePivot[2] = {{48, 28}, {23, 28}};  // rotation centres of the eye templates, eye units
  double eyeUnit[4] = {0, 0, 0, 0};          // left x, left y, right x, right y (set by composing)
  POINT eyeBoxOrigin[2]{};                   // eye template boxes (set by composing)
  int browShape = 0;

  // The view owns its overlays and masks; copies would double-free.
  CKalyraView();
  ~CKalyraView() override;
  CKalyraView(const CKalyraView&) = delete;
  CKalyraView& operator=(const CKalyraView&) = delete;
  // The document the view shows; panels and controllers are handed it.
  MakeupDocument& Document() { return document_; }
  const MakeupDocument& Document() const { return document_; }

 private:
  MakeupDocument document_;

 public:
  // The document's fields under the names the view's own code and callers not yet handed the
  // document use; each is the document's, nothing is held twice.
  decltype(MakeupDocument::workPhoto)& workPhoto = document_.workPhoto;
  decltype(MakeupDocument::workPhotoCopy)& workPhotoCopy = document_.workPhotoCopy;
  decltype(MakeupDocument::originalPhoto)& originalPhoto = document_.originalPhoto;
  decltype(MakeupDocument::loadedPhoto)& loadedPhoto = document_.loadedPhoto;
  decltype(MakeupDocument::basePhoto)& basePhoto = document_.basePhoto;
  decltype(MakeupDocument::beforePhoto)& beforePhoto = document_.beforePhoto;
  decltype(MakeupDocument::presetPhoto)& presetPhoto = document_.presetPhoto;
  decltype(MakeupDocument::makeupRevision)& makeupRevision = document_.makeupRevision;
  decltype(MakeupDocument::landmarks)& landmarks = document_.landmarks;
  decltype(MakeupDocument::controlPoints)& controlPoints = document_.controlPoints;
  decltype(MakeupDocument::keyPoints)& keyPoints = document_.keyPoints;
  decltype(MakeupDocument::faceRect)& faceRect = document_.faceRect;
  decltype(MakeupDocument::faceRegion)& faceRegion = document_.faceRegion;
  decltype(MakeupDocument::contourPoints)& contourPoints = document_.contourPoints;
  decltype(MakeupDocument::contourBand)& contourBand = document_.contourBand;
  decltype(MakeupDocument::lensLayer)& lensLayer = document_.lensLayer;
  decltype(MakeupDocument::blushLayer)& blushLayer = document_.blushLayer;
  decltype(MakeupDocument::lipLayer)& lipLayer = document_.lipLayer;
  decltype(MakeupDocument::lipLayer2)& lipLayer2 = document_.lipLayer2;
  decltype(MakeupDocument::lipHighlight)& lipHighlight = document_.lipHighlight;
  decltype(MakeupDocument::lipHighlight2)& lipHighlight2 = document_.lipHighlight2;
  decltype(MakeupDocument::lipLinerLayer)& lipLinerLayer = document_.lipLinerLayer;
  decltype(MakeupDocument::browLayer)& browLayer = document_.browLayer;
  decltype(MakeupDocument::powderLayer)& powderLayer = document_.powderLayer;
  decltype(MakeupDocument::powderLayer2)& powderLayer2 = document_.powderLayer2;
  decltype(MakeupDocument::foundationLayer)& foundationLayer = document_.foundationLayer;
  decltype(MakeupDocument::foundationOrigin)& foundationOrigin = document_.foundationOrigin;
  decltype(MakeupDocument::hairPaint)& hairPaint = document_.hairPaint;
  decltype(MakeupDocument::eyeShadowPaint)& eyeShadowPaint = document_.eyeShadowPaint;
  decltype(MakeupDocument::blushPaint)& blushPaint = document_.blushPaint;
  decltype(MakeupDocument::lipsPaint)& lipsPaint = document_.lipsPaint;
  decltype(MakeupDocument::eyelidLayer)& eyelidLayer = document_.eyelidLayer;
  decltype(MakeupDocument::eyelidSource)& eyelidSource = document_.eyelidSource;
  decltype(MakeupDocument::eyelidLayerRect)& eyelidLayerRect = document_.eyelidLayerRect;
  decltype(MakeupDocument::eyelidRects)& eyelidRects = document_.eyelidRects;
  decltype(MakeupDocument::eyelidLayerVisible)& eyelidLayerVisible = document_.eyelidLayerVisible;
  decltype(MakeupDocument::eyeShadowLayer)& eyeShadowLayer = document_.eyeShadowLayer;
  decltype(MakeupDocument::eyelinerLayer)& eyelinerLayer = document_.eyelinerLayer;
  decltype(MakeupDocument::eyelashLayer)& eyelashLayer = document_.eyelashLayer;
  decltype(MakeupDocument::lipShapeLayer)& lipShapeLayer = document_.lipShapeLayer;
  decltype(MakeupDocument::eyeShadowMaskLayer)& eyeShadowMaskLayer = document_.eyeShadowMaskLayer;

  std::unique_ptr<Gdiplus::Bitmap> makeupOverlay;      // every visible layer composed at the overall opacity
  std::unique_ptr<Gdiplus::Bitmap> makeupOverlayFull;  // the same at full opacity
  std::unique_ptr<Gdiplus::Bitmap> editOverlay;        // handles and outlines of the edit mode
  int overlayHasContent = 0;
  int useFaceMask = 0;                  // 1: the face clip multiplies by faceMask
  std::unique_ptr<Gdiplus::Bitmap> faceMask;  // alpha mask of the face clip with useFaceMask
  CRect displayRect;                    // where the whole photo is drawn, view pixels
  CRect savedDisplayRect;               // to return to when the whole-photo view ends
  struct {
    int cx = 0, cy = 0;
  } clientSize;
  int zoomPercent = 100;
  // The photo point frame layouts keep at the centre, the rectangle they left it at, and the
  // feature whose zoom the next size change takes again (-1: none).
  struct {
    PhotoAnchor point;
    CRect shown;
    bool held = false;
  } layoutAnchor;
  std::optional<FeatureKind> layoutZoomFeature;
  int panning = 0;
  int hairColor[3] = {0, 0, 0};            // red, green, blue
  EditMode editMode = EditMode::Idle;
  EditMode savedEditMode = EditMode::Idle;
  int editHandlesShown = 0;
  int splitX = 0;                      // x of the compare split as last drawn
  POINT splitPoint{};                  // split position while its handle is dragged
  POINT mousePoint{};                  // pointer of the current mouse message, view pixels
  int sweepX = 0;                      // x of the preset sweep line
  SkinButton paletteButton;            // its three images are the view's: paletteImages
  ViewPanelLink* panelLink = nullptr;  // the panels' side; null: defaults
  const ColorBarLink* colorBar = nullptr;  // the brush and hair colours' source; null: black
  // The frame the view shows in (its services, tip window and skin), set by the frame; null: none.
  CMainFrame* mainFrame = nullptr;

  // ---- The view's own state as the bars, panels and intake read and set it --------------------
  EditMode CurrentEditMode() const { return editMode; }
  void SetEditMode(EditMode mode) { editMode = mode; }
  // The edit overlay's handles and outlines drawn (nonzero) or not.
  void ShowEditHandles(int shown) { editHandlesShown = shown; }
  // No edit mode and no handles.
  void StopEditing() {
    editMode = EditMode::Idle;
    editHandlesShown = 0;
  }
  bool ShowsWholePhoto() const { return editMode == EditMode::WholePhoto; }
  // The whole photo fitted into the client, made opaque; the edit mode and display rectangle are
  // saved for RestoreSavedView. Nothing when it is shown already or without a photo.
  void ShowWholePhoto();
  // Ends the whole-photo view when it is on.
  void LeaveWholePhoto() {
    if (ShowsWholePhoto()) RestoreSavedView();
  }
  const CRect& DisplayRect() const { return displayRect; }
  void SetDisplayRect(const CRect& rect) { displayRect = rect; }
  int ZoomPercent() const { return zoomPercent; }
  // The zoom taken and the display rectangle laid out for it about the face box.
  void ZoomTo(int percent) {
    zoomPercent = percent;
    ZoomAtPoint(percent);
  }
  // The preset sweep line back at the display's left edge; each step moves it a thirtieth of the
  // display (at least a pixel) and repaints, true once it passed the right edge.
  void StartSweep() { sweepX = displayRect.left; }
  bool StepSweep();
  // Both overlays made empty at the work photo's size (nothing without a photo).
  void ClearOverlays();
  // The shown overlay from the full one at the overall opacity (0-100), leaving the whole-photo
  // view first; false (nothing done) before the makeup was composed once.
  bool ShowMakeupAtOpacity(int percent);
  bool HasOverlayContent() const { return overlayHasContent != 0; }
  // Composes once with the face clip softened by mask, and keeps the mask for later.
  void ComposeThroughFaceMask(std::unique_ptr<Gdiplus::Bitmap> mask);
  // A panel prepared its painted set for the brush; no stroke committed since.
  void MarkBrushPrepared() { brushState = 1; }
  bool BrushPrepared() const { return brushState != 0; }
  int PaintMargin() const { return paintMargin; }
  void SetPaintMargin(int radius) { paintMargin = radius; }
  // The eye templates' rotation (eye 0 left, 1 right) and the geometry they are placed with.
  void SetEyeAngle(int eye, double radians) { eyeAngle[eye] = radians; }
  EyeGeometry CurrentEyes() const { return ComputeEyeGeometry(controlPoints.data(), eyePivot, eyeAngle); }
  int BrowShape() const { return browShape; }
  void SetBrowShape(int shape) { browShape = shape; }
  // The double-eyelid panel's draw switch, and its points all unplaced.
  void SetEyelidDrawing(int on) { eyelidDrawing = on; }
  void ClearEyelidPoints() {
    for (POINT& p : eyelidPoints) p = {-1, -1};
  }
  // The copy of the face contour a whole-contour drag took at its press.
  void ForgetContourPress() { contourPointsAtPress.clear(); }
  // The mirror switches: a held point mirrors into the other side only when the value is 1.
  enum class MirrorPair { Eyes, Brows, Blush };
  int Mirrored(MirrorPair pair) const {
    return pair == MirrorPair::Eyes ? eyesSymmetric : pair == MirrorPair::Brows ? browsSymmetric : blushSymmetric;
  }
  void SetMirrored(MirrorPair pair, int on) { MirrorFlag(pair) = on; }
  ViewPanelLink* PanelLink() const { return panelLink; }
  void SetPanelLink(ViewPanelLink* link) { panelLink = link; }
  void SetColorSource(const ColorBarLink* colors) { colorBar = colors; }

  // Makes a copy of photo (kept by the caller) the working photo and drops the per-photo state.
  // A null or empty photo is refused: the view keeps what it had. faceRect must be set first.
  void SetPhoto(Gdiplus::Bitmap* photo);
  // Every template slot emptied and the working photo back to the photo before any makeup, so
  // nothing baked into it (covered brows, lenses) stays; the overlays start empty again.
  void RemoveAllMakeup();
  // Ends the whole-photo view: the saved edit mode and display rectangle come back.
  void RestoreSavedView();
  // Confines the pointer to the photo's rectangle on the screen.
  void ClipCursorToPhoto();
  static CRect DragRect(const CRect& rect, POINT from, POINT to) {
    CRect r = rect;
    r.OffsetRect(to.x - from.x, to.y - from.y);
    return r;
  }
  static void ScaleAlpha(Gdiplus::Bitmap* bitmap, double factor);
  static void SetOpaqueAlpha(Gdiplus::Bitmap* bitmap);
  template <class T>
  static void ReverseVector(std::vector<T>& items) {
    std::reverse(items.begin(), items.end());
  }
  template <class Row>
  static void ReverseRecordVector(std::vector<Row>& rows) {
    std::reverse(rows.begin(), rows.end());
  }

  void OnInitialUpdate() override;
  void OnDraw(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  // The brush outline of radius r (photo pixels) at (x, y) (view pixels).
  void DrawBrushCircle(CDC* dc, int x, int y, int radius);
  // Paints the compare view with the split at x straight into the window.
  void DrawCompareSplit(int x);
  // displayRect at zoom z about the face box's centre; callers set zoomPercent first.
  void ZoomAtPoint(int z);
  // The display rectangle that shows the region enlarged; sets zoomPercent. An empty region,
  // photo or client is refused: the current display rectangle comes back, the zoom unchanged.
  CRect ZoomToRegion(const PhotoRegion& region, SIZE photo, const CRect& client);
  // The display rectangle for a feature tab (sets zoomPercent); the current one without a photo.
  CRect GetFeatureRect(FeatureKind featureKind);
  // The frame laid itself out and re-zoomed to the feature (displayRect was `before`): the zoom is
  // the feature's, but the photo point at the centre stays there. The frame does this before the
  // view has its new size, so the feature's zoom is taken again at the next size change; a
  // maximise and a restore thus come back to the same framing.
  void KeepFramingThroughLayout(const CRect& before, FeatureKind featureKind);
  void ZoomAboutLayoutAnchor(FeatureKind featureKind);

  // What OnDraw paints, and the compare view at x, as client-size bitmaps.
  std::unique_ptr<Gdiplus::Bitmap> PaintViewBuffer();
  std::unique_ptr<Gdiplus::Bitmap> PaintCompareBuffer(int x);
  ViewPicture GatherViewPicture();
  // The panels' states the composition reads (defaults without a panel link).
  ComposePanels GatherComposePanels() const;

  // The stroke operations keep the work photo equal to a painted set's basePhoto.
  int brushState = 0;    // 1 after a panel prepared a set, 0 once a stroke was committed
  int paintMargin = 20;  // blur radius of the painted masks and the margin around a stroke, pixels

  // Hair dye: the stroke just painted onto the work photo is added to (1 when it added hair
  // outside the face) or erased from (1 when the photo changed) the hair mask.
  int AddHairStroke();
  int EraseHairStroke();
  // Re-dyes the whole hair mask in the current colour and smoothing.
  void RecolorHair();
  // The same for the set of the current FeatureKind (eye shadow, lips, blush), on copies of the
  // set's bitmaps (null for missing ones) that the operations keep or free.
  int AddPaintedStroke(painting::StrokeBuffers copies);
  int ErasePaintedStroke(painting::StrokeBuffers copies);
  void RetintPaintedLayer(painting::StrokeBuffers copies);
  // A copy of b whose alpha marks (polarity 1: 255) where its block differs from a's block in
  // blue, green or red; *changed is set to 1 when any pixel differs. Null without b.
  static Gdiplus::Bitmap* BuildDiffAlphaMask(Gdiplus::Bitmap* a, Gdiplus::Bitmap* b, const BlockPlacement& block,
                                             int* changed, int polarity);
  // Rebuilds the creases chosen by the double-eyelid panel's selector.
  void RenderDoubleEyelid();
  // Rebuilds makeupOverlay and makeupOverlayFull from the layer slots; nothing without a photo.
  void ComposeMakeupLayers();

  // The colorize of every pixel with that hue (degrees), lightness and saturation (percent),
  // alpha copied: a new bitmap owned by the caller.
  static Gdiplus::Bitmap* ColorizeBitmap(Gdiplus::Bitmap* bitmap, int hue, int lightness, int saturation);
  // The whole image tinted towards (red, green, blue); the region neither cuts nor fades it.
  Gdiplus::Bitmap* TintImageInRegion(Gdiplus::Bitmap* image, int red, int green, int blue, Gdiplus::Region* region);

  // Pointer editing over the photo (the edit modes of EditMode).
  void OnLButtonDown(UINT flags, CPoint point);
  // Drags, strokes, pan, split and hover while the pointer moves; the release ends them.
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  // The view holds the pointer from a press to its release, so a release over another window
  // still ends the drag or stroke here; another window taking the pointer mid-drag ends it as a
  // release would (or a stroke would stay painted on the photo outside any layer).
  void OnCaptureChanged(CWnd* wnd);
  // One notch zooms by 10 within the zoom slider's range.
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  // Mirror the held eye, brow or blush point into the other side (only the value 1 mirrors).
  int eyesSymmetric = 0, browsSymmetric = 0, blushSymmetric = 0;
  DragPanels GatherDragPanels();
  // Rebuilds editOverlay for the current mode, tab and points; nothing without a photo. Callers
  // invalidate the view.
  void DrawEditOverlay();
  // The bars' and panels' state a press reads and changes, and the view's share of it.
  EditPanels GatherEditPanels() const;
  EditView EditViewState();
  // The compare split's handle picture, from the frame's skin (null without a frame).
  Gdiplus::Bitmap* SplitHandle() const;
  // The frame's left bar (null without a frame or bar).
  const LeftBarLink* LeftBar() const;
  EditOverlayInput GatherEditOverlay(const EditPanels& panels) const;

 private:
  // displayRect and zoomPercent for the face box of the current photo (the whole photo when the
  // box is empty); unchanged while the client has no size.
  void ZoomToFace();
  // The bottom bar's slider shows the zoom the view came to by itself, so that its next step
  // goes on from what is shown.
  void ShowZoomOnSlider();
  // Every template layer slot back to its empty state (the lip shape layer is not one).
  void ResetTemplateSlots();
  // What a new photo drops of the hand painting: hair and blush strokes (over the work photo)
  // and the double-eyelid creases.
  void ResetPaintedMakeup();

  int& MirrorFlag(MirrorPair pair) {
    return pair == MirrorPair::Eyes ? eyesSymmetric : pair == MirrorPair::Brows ? browsSymmetric : blushSymmetric;
  }
  bool ownsBrushEngine_ = false;  // the brush engine was made by this view's first update
  // The release's work on the drag or stroke the press began; the panels as it left them.
  EditPanels EndPointerDrag(POINT point);
  bool holdingPointer_ = false;  // the view took the pointer at a press and has not let it go
  std::unique_ptr<Gdiplus::Bitmap> paletteImages[3];  // the palette button's normal, hover and down images

  DECLARE_MESSAGE_MAP()
};

// The document a view shows, or null without a view.
inline MakeupDocument* DocumentOf(CKalyraView* view) { return view ? &view->Document() : nullptr; }
inline const MakeupDocument* DocumentOf(const CKalyraView* view) { return view ? &view->Document() : nullptr; }
