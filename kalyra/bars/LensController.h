// The pupil tab's controller: coloured lenses. One lens picture serves both eyes: it is scaled to
// the lens size, placed at each eye's lens centre (the iris found in the photo) and cut to that
// eye's opening in the 71 x 47 eye template, so the right lens is no mirror of the left one. The
// lens layers are blended against the working photo and the view draws them over it; the photo
// itself keeps no lens.
#pragma once
#include <memory>

#include "kalyra/bars/FeatureController.h"
#include "kalyra/renderer/BlendModes.h"
#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
}
struct ProgramContext;
class CChildDlgStyle;
class COwnDrawSliderCtrl;

class LensController {
 public:
  LensController(BarLinks links, const ProgramContext& context, CChildDlgStyle& panel,
                 const COwnDrawSliderCtrl& sizeSlider, ControllerHost& host);
  ~LensController();

  // The lens picture at `path` drawn on both eyes, listed and blended; a picture that does not
  // load changes nothing (false). Without `rename` the slots keep their names.
  bool ApplyTemplate(const CString& path, const CString& materialNumber, bool rename);
  // The same with the pupil panel's material number `index` (-1: the slots keep their names).
  void ApplyPupilTemplate(const CString& path, int index);
  // A project's lens: named by its number when it has one, its material name kept.
  void ApplyPupilTemplateByName(const CString& path, const CString& materialNumber);
  // Both lens slots drawn from the picture (the caller's) at the lens size and offsets, cut to the
  // eye openings and coloured.
  void Draw(Gdiplus::Bitmap* lens, const CString& materialNumber, bool rename);
  void DrawPupilLenses(Gdiplus::Bitmap* lens, int index);
  void DrawPupilLensesByName(Gdiplus::Bitmap* lens, const CString& materialNumber) {
    Draw(lens, materialNumber, !materialNumber.IsEmpty());
  }
  // Both lens layers' images blended again against the working photo.
  void BlendPupilLayers(BlendMode mode);
  // The working photo rebuilt, then lenses blended into it: which 0 none, 1 left, 2 right, 3 both.
  void ApplyPupilLayersToPhoto(BlendMode mode, int which);
  // The selected lens moved one unit: 0 left, 1 up, 2 right, 3 down (others only redraw).
  void NudgeLens(int direction);
  // The lenses drawn again from the kept picture and blended in the mode (nothing without lenses);
  // `key` names the records whose strengths go back on.
  void Redraw(BlendMode mode, const char* key, bool pairBefore);
  // The lens size slider moved: redrawn in the panel's mode and shown.
  void FollowSizeSlider();
  // The kept picture replaced by the one at `path`; one that does not load leaves it.
  void LoadTemplate(const CString& path);
  // A new photo: both lenses back at their starting offsets.
  void ResetOffsets();

  // The picture the lenses were last drawn from, kept for redraws.
  std::unique_ptr<Gdiplus::Bitmap> lensTemplate;
  int lensSide = 1;  // 1 the left lens, 2 the right lens moves
  POINT leftLensOffset{0, 0}, rightLensOffset{1, 1};

 private:
  BarLinks links_;
  const ProgramContext& context_;
  CChildDlgStyle& panel_;
  const COwnDrawSliderCtrl& sizeSlider_;
  ControllerHost& host_;
};
