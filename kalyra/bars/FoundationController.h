// The foundation tab's controller: a liquid foundation over the face, or the powder of one face
// area or of all areas. No template picture is loaded; the template number chooses the cover or
// the area, and the renderer paints the layers from the face and a colour.
#pragma once
#include "kalyra/bars/FeatureController.h"
#include "kalyra/bars/LeftBarModel.h"

struct ProgramContext;

class FoundationController {
 public:
  FoundationController(BarLinks links, const ProgramContext& context, ControllerHost& host)
      : links_(links), context_(context), host_(host) {}

  // Liquid mode: n is the cover (0 to 3 named, beyond keeps the name). Powder mode: n is the area
  // (0 all areas, 1 to 7 one area); a number outside 0..7 does nothing.
  void ApplyFoundationTemplate(int n);
  // 0 liquid, 1 powder; other values leave the mode.
  void SetFoundationMode(int mode);
  void BuildFoundationRegion();
  // Level 1 heavy, 2 medium, any other light.
  void BuildFoundationLayer(int level);
  // Areas 1 to 7; others do nothing.
  void BuildPowderAreaRegion(int area);
  void ColorPowderArea(int area);
  // The foundation and powder colours as a visit to the foundation tab leaves them.
  void ResetFoundationColors();
  // Seeds the view's face curve from the face control points when it has none.
  void SeedFaceCurve();

  FoundationMode foundationMode = FoundationMode::Liquid;
  // The powder area the last powder template chose.
  int powderArea = 0;
  // The records the strength goes to: 0 the liquid, 1 to 7 a powder area (-1 none yet).
  int foundationRecordArea = -1;

 private:
  BarLinks links_;
  const ProgramContext& context_;
  ControllerHost& host_;
};
