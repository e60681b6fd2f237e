// The eyebrow tab's controller: a thumbnail of the eyebrow panel or a preset's brow component laid
// on both brows. Picture brows load a brow picture for the left brow and use its mirror for the
// right; drawn brows paint the photo's own brows over and draw a brow of the chosen shape.
#pragma once
#include "kalyra/bars/FeatureController.h"
#include "kalyra/renderer/BrowLayers.h"

namespace Gdiplus {
class Bitmap;
}
struct ProgramContext;
class CChildDlgMeiMao;
class CChildDlgFullMakeup;

class BrowController {
 public:
  BrowController(BarLinks links, const ProgramContext& context, CChildDlgMeiMao* panel,
                 CChildDlgFullMakeup* const& presetPanel, ControllerHost& host)
      : browPanel(panel), links_(links), context_(context), presetPanel_(presetPanel), host_(host) {}

  // The panel's thumbnail `index` on its open tab (0 pictures, 1 drawn shapes).
  void ApplyEyebrowTemplate(int index);
  // A preset's brows: mode 1 drawn brows of shape `number`, 0 the picture `fileName` below the
  // brow folder with the record label `label`. Neither the shape, the colour bar nor the view's
  // composition changes.
  void ApplyEyebrowTemplateByName(int number, const CString& label, const CString& fileName, int mode);
  // Both brows made again on the untouched photo the way they were made (after the photo
  // changed); false when there are no brows or no untouched photo.
  bool Rebuild();

  // One brow's steps: right the brow on the image's right (slot 1), else the left (slot 0).
  void BuildRegion(bool right);
  void Cover(bool right);
  // The image stays the caller's.
  void SetLayer(bool right, Gdiplus::Bitmap* image);
  void Draw(bool right);
  // Template form: the moves of the shape computed from the face's brow, written into out.
  void ShapeTemplate(POINT out[kBrowPointCount], BrowShape shape, bool right);
  // The same steps per side, right the brow on the image's right.
  void BuildBrowRegionRight() { BuildRegion(true); }
  void BuildBrowRegionLeft() { BuildRegion(false); }
  void CoverBrowRight() { Cover(true); }
  void CoverBrowLeft() { Cover(false); }
  void SetBrowLayerRight(Gdiplus::Bitmap* image) { SetLayer(true, image); }
  void SetBrowLayerLeft(Gdiplus::Bitmap* image) { SetLayer(false, image); }
  void DrawBrowRight() { Draw(true); }
  void DrawBrowLeft() { Draw(false); }
  void ShapeBrowTemplateRight(POINT out[kBrowPointCount], BrowShape shape) { ShapeTemplate(out, shape, true); }
  void ShapeBrowTemplateLeft(POINT out[kBrowPointCount], BrowShape shape) { ShapeTemplate(out, shape, false); }
  // Polygon form: the shape's moves from the polygon's own points, in place.
  static void ApplyBrowShapeRight(POINT polygon[kBrowPointCount], BrowShape shape);
  static void ApplyBrowShapeLeft(POINT polygon[kBrowPointCount], BrowShape shape);
  // Changes the photo in place; it stays the caller's.
  void ShadeBrows(Gdiplus::Bitmap* photo);

  // The eyebrow panel the brows read: the bar's own unless replaced (null: none).
  CChildDlgMeiMao* browPanel;

 private:
  // Both brows made, their records added the first time, named and selected; false when drawn
  // brows find the brows off the photo.
  bool Lay(bool drawn, int number, const CString& label, const CString& picturePath, bool fromThumbnail);
  BarLinks links_;
  const ProgramContext& context_;
  CChildDlgFullMakeup* const& presetPanel_;
  ControllerHost& host_;
};
