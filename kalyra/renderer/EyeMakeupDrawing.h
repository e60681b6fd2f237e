// One eye's makeup laid on a picture: the shadow, eyeliner and lash pictures drawn together on a
// small image of their own at the picture's scale, cleared inside the eye opening (the white and
// the iris keep their colours), the shadow faded over the photo's dark lashes, the lines put on
// the lash line the photo shows, then drawn on.
// The view's overlay and the preset renderer both draw eyes this way.
#pragma once
#include <array>
#include <vector>

#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
class Graphics;
}  // namespace Gdiplus

// One picture of an eye's makeup and where its top-left, top-right and bottom-left corners land.
struct EyePiece {
  Gdiplus::Bitmap* image;
  std::array<POINT, 3> corners;
};

// How far the face is turned in the picture's plane, as a slope: the line through both eyes'
// middles (the eye's eight points, then the other eye's). The pictures of an eye's lines are
// placed upright, drawn for a level face, and on a turned one an end of them floats above the lid
// and the other dips into the eye: DrawEyeMakeup turns the lines with the face about the middle
// of the eye's corners. A turn under a slope of 0.15 is taken as level (the pictures allow for it),
// one over 0.25 is followed whole.
double FaceRoll(const POINT* opening, const POINT* otherOpening);

// A point turned by that slope (negative: back) about the middle of the eye's corners.
POINT TurnedAboutEye(POINT p, const POINT* opening, double roll);

// The corners of a picture stretched into the rectangle.
std::array<POINT, 3> RectCorners(const RECT& r);

// The picture an eye is drawn on: its size and, when given, the photo of that size whose pixels
// lie under it.
struct EyeCanvas {
  const Gdiplus::Bitmap* photo = nullptr;
  int width = 0;
  int height = 0;
  const POINT* otherOpening = nullptr;  // the other eye's eight points, when known
};

// Draws the pieces of one eye onto g, whose picture is the canvas: shadows first, then lines
// (eyeliner, lashes), all kept out of the closed curve through the opening's points; with the
// other eye's points the lines are turned with the face (FaceRoll). With the canvas's photo the
// shadow's alpha fades where the photo is much darker than the lid, so that the lashes stay dark.
// Where the photo surely shows the upper lash line (an open eye whose iris shows with confidence,
// a clear step within reach of the lid), lines lying below it are lifted onto it, a part lying
// below it where the lid curves unlike its points moved up onto it rather than cut off, and they
// fade over what the photo shows as the white of the eye; elsewhere they keep their place. With
// the other eye's points too, nothing is drawn where both eyes lie behind dark glasses. A null
// photo leaves the pieces as drawn. Pieces that collapse to a line are skipped. True when a piece
// was drawn.
bool DrawEyeMakeup(Gdiplus::Graphics& g, const std::vector<EyePiece>& shadows, const std::vector<EyePiece>& lines,
                   const POINT* opening, int openingCount, const EyeCanvas& canvas);
