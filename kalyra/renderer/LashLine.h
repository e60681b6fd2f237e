// The upper lash line a photo shows against an eye's located upper lid. The lid's points come
// from a fitted face model and often sit a little off the lid's margin; what is drawn along them
// (eyeliner, lashes) or kept below them (a lens) reads the margin from the photo instead.
#pragma once
#include <vector>

#include "platform/core/Geometry.h"

namespace Gdiplus {
class Bitmap;
}

// The eye's upper lid from one corner to the other (the opening's points 0, 7, 6, 5, 4 in
// control-point order), as a height per column; not valid when the points do not run left to
// right or the eye is narrower than 12 pixels.
struct UpperLid {
  POINT p[5];
  bool valid = false;
  double Width() const { return p[4].x - p[0].x; }
  double At(double x) const;
};
UpperLid UpperLidOf(const POINT* opening, int count);

// Where the photo's upper lash line lies against the lid: the shift (pixels, down positive)
// that puts the lid curve on the edge from the dark lashes above to the brighter eye below, the
// strongest such edge across the middle of the eye (the middle of the shifts where it is), searched from 0.12 of the eye's width above
// the lid to 0.08 below; not found when no edge there is clear (a closed eye, dark glasses) or
// the strongest lies at the top of that reach (a lid fold above points located high).
struct LashLine {
  bool found = false;
  double shift = 0.0;
  // Not found as the strongest edge lay at the top of the search: the photo's edges grow above its
  // reach (a fold over points located high, or the eye itself over points located low).
  bool atTop = false;
  // As strong at the bottom of the search as anywhere: the edge may grow on below its reach (see
  // OffIrisRim).
  bool atBottom = false;
};
LashLine FindLashLine(const Gdiplus::Bitmap* photo, const UpperLid& lid);
// The same searched between the given shifts (pixels, down positive) only.
LashLine FindLashLine(const Gdiplus::Bitmap* photo, const UpperLid& lid, double highest, double lowest);
// The same read beside an iris (centre and radius across, photo pixels) only: over the iris the
// lashes give way to its own dark, with no step to a brighter eye below them, and those columns
// only weaken the edge of a soft photo's lash line beside it until none counts as found.
LashLine FindLashLineBesideIris(const Gdiplus::Bitmap* photo, const UpperLid& lid, double irisX, double irisRadius);

// The located lid often lies high over an eye the photo shows lower down (a lid fold, the brow's
// shade), and no lash line is found within reach of it or one is found on the fold: the iris the
// photo shows (centre and radius, photo pixels) tells where the eye is, and its lash line lies on
// the top of the opening, just above the iris's top (the lid covers a little of it). Where `lash`
// (or, not found, the lid) lies well above the iris's top, the lash line searched again round
// that top, or without a clear step there (a soft or squinting eye) the iris's top itself; not
// found where the lid is not located high or that line lies no lower than the lid.
LashLine LashLineAtIrisTop(const Gdiplus::Bitmap* photo, const UpperLid& lid, const LashLine& lash, double irisX,
                           double irisY, double irisRadius);

// `lash` unless it is the iris's own lower rim: the dark iris over the lower lid, where the lid runs
// through the iris of a squinting eye, gives the strongest edge at the bottom of the search, below
// the iris's centre (photo pixels). Not found then: a lens kept below it would show as a sliver.
// The lines drawn along the lid keep such a line: without one they go on the located lid, which on
// those eyes lies above the lash line, and float over it.
LashLine OffIrisRim(const UpperLid& lid, const LashLine& lash, double irisX, double irisY);

// The lash line column by column, from the lid's first point to its last (index x - p[0].x): the
// lid curve put on the lash line found, each column moved to its own strongest such edge within a
// few pixels of it, so that a lid shaped unlike its points (a corner placed low, a flatter arch)
// is followed, and put where the photo, going down, leaves the lashes' dark (a soft photo's edge
// is a few pixels tall, a strong one as strong a row or two above its step). Columns without a clear edge keep the curve. Empty without a lash
// line found.
std::vector<double> LashLineColumns(const Gdiplus::Bitmap* photo, const UpperLid& lid, const LashLine& lash);
