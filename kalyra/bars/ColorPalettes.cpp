/*
 * Supplies the colour swatches for the makeup tabs. Each palette is a constant list built on the
 * first call of its function and kept for the rest of the run; PaletteFor picks one by tab and
 * variant and hands out a copy. An empty result means there are no colours for that choice.
 */
#include "kalyra/bars/ColorPalettes.h"

#include "kalyra/bars/LeftBarModel.h"

namespace {

using P = std::vector<PaletteColor>;

// Serves both the hair dye and the eye shadow tab, so an edit here changes both. The reference
// stays valid because the list is static.
const P& HairAndEyeShadow() {
  static const P p = {{247, 187, 195}, {220, 181, 210}, {200, 125, 150}, {188, 97, 135}, {124, 77, 130},
                      {187, 99, 152},  {184, 118, 171}, {155, 88, 129},  {248, 192, 175}, {245, 147, 121},
                      {211, 139, 81},  {198, 108, 79},  {251, 145, 84},  {249, 114, 90},  {244, 99, 84},
                      {214, 117, 116}, {236, 216, 153}, {243, 195, 94},  {230, 143, 41},  {225, 195, 148}};
  return p;
}

const P& LiquidFoundation() {
  static const P p = {{201, 157, 118}, {230, 182, 138}, {240, 196, 144}, {250, 194, 170}, {246, 197, 178},
                      {241, 195, 187}, {222, 195, 185}, {231, 196, 183}, {252, 220, 206}, {253, 237, 219},
                      {233, 205, 164}, {249, 226, 194}, {213, 197, 152}, {246, 212, 199}, {245, 221, 244},
                      {228, 205, 227}, {240, 202, 221}, {247, 188, 217}};
  return p;
}

// Five of these seven colours also stand in LiquidFoundation, but the lists are separate: a change
// in one does not reach the other.
const P& Powder() {
  static const P p = {{240, 196, 144}, {252, 220, 206}, {250, 194, 170}, {228, 179, 131},
                      {201, 157, 118}, {253, 237, 219}, {255, 255, 255}};
  return p;
}

const P& Pupils() {
  static const P p = {{127, 105, 64}, {154, 68, 55}, {102, 18, 140}, {94, 66, 16}, {21, 27, 101}, {15, 103, 61},
                      {54, 8, 57},    {8, 41, 58},   {38, 48, 39},   {89, 70, 53}, {153, 145, 70}, {59, 63, 111}};
  return p;
}

// Shared by eyeliner and eyelashes, whose cases fall together in PaletteFor.
const P& LinerAndLashes() {
  static const P p = {{0, 0, 0},     {42, 18, 18},  {46, 0, 0},   {67, 36, 0},   {84, 53, 16},
                      {0, 34, 17},   {14, 61, 79},  {0, 35, 64},  {18, 63, 102}, {7, 16, 64},
                      {19, 33, 105}, {14, 0, 99},   {39, 0, 93},  {57, 0, 93},   {75, 16, 113},
                      {86, 6, 98},   {88, 0, 83},   {111, 0, 60}, {84, 0, 45}};
  return p;
}

const P& Brows() {
  static const P p = {{0, 0, 0},    {45, 45, 45},  {44, 3, 3},    {60, 15, 15},  {53, 29, 6},    {101, 63, 26},
                      {90, 75, 60}, {49, 40, 2},   {0, 26, 43},   {29, 41, 48},  {18, 0, 50},    {48, 36, 69},
                      {56, 56, 56}, {83, 51, 51},  {103, 84, 50}, {97, 61, 100}, {143, 109, 73}, {61, 87, 100}};
  return p;
}

const P& Lips() {
  static const P p = {{196, 24, 24},   {242, 83, 83},   {219, 53, 135},  {245, 104, 174}, {255, 154, 204},
                      {255, 187, 221}, {236, 119, 237}, {247, 96, 249},  {247, 210, 247}, {247, 225, 210},
                      {254, 207, 175}, {220, 125, 121}, {239, 115, 116}, {235, 145, 172}, {238, 188, 210},
                      {241, 192, 173}, {243, 192, 192}, {245, 221, 221}};
  return p;
}

// Repeated entries are the palette's own; each swatch applies its entry.
const P& Blush() {
  // The colour {234, 77, 78} stands at positions 2, 14 and 19, counted from 0. Dropping a repeat
  // would shift the position of every later entry. Positions 17 and 22 only look alike: their
  // first values are 222 and 220.
  static const P p = {{244, 111, 110}, {214, 146, 161}, {234, 77, 78},   {230, 115, 149}, {240, 124, 168},
                      {211, 89, 84},   {230, 163, 155}, {232, 160, 148}, {228, 180, 168}, {216, 150, 136},
                      {235, 199, 211}, {232, 231, 188}, {234, 195, 196}, {235, 178, 161}, {234, 77, 78},
                      {201, 74, 49},   {217, 120, 75},  {222, 169, 197}, {250, 99, 137},  {234, 77, 78},
                      {201, 74, 49},   {217, 120, 75},  {220, 169, 197}, {250, 99, 137}};
  return p;
}

}  // namespace

// Hair dye, lips and blush ignore the variant. Foundation has two lists: variant 0 gives the
// liquid colours, 1 the powder, and 2 nothing. The other listed tabs have colours for variant 0
// only, and an unlisted tab gets an empty list, so a caller must cope with zero swatches.
std::vector<PaletteColor> PaletteFor(int feature, int variant) {
  switch (feature) {
    case kTabHairDye:
      return HairAndEyeShadow();
    case kTabEyeShadow:
      return variant == 0 ? HairAndEyeShadow() : P{};
    case kTabFoundation:
      return variant == 0 ? LiquidFoundation() : variant == 1 ? Powder() : P{};
    case kTabPupils:
      return variant == 0 ? Pupils() : P{};
    case kTabEyeliner:
    case kTabEyelashes:
      return variant == 0 ? LinerAndLashes() : P{};
    case kTabEyebrows:
      return variant == 0 ? Brows() : P{};
    case kTabLips:
      return Lips();
    case kTabBlush:
      return Blush();
    default:
      return {};
  }
}
