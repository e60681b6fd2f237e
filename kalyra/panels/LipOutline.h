// The lips panel's geometry and template rules apart from its window: the default outline of the
// mouth opening, the strength and blend mode that follow a chosen template, and the lip regions
// the brush is held to.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "platform/core/Geometry.h"

namespace Gdiplus {
class Region;
}

inline constexpr int kLipOutlinePoints = 8;

// The mouth opening from the mouth corners: from the left corner along the upper edge of the
// opening to the right corner and back along its lower edge. Offsets are 263ths of the corner
// distance w, truncated toward zero (so a negative w mirrors them exactly).
std::array<POINT, kLipOutlinePoints> DefaultInnerLipOutline(POINT left, POINT right);

// The lip layers' strength a template press sets: 255, 100, 150, 255 for the first four
// templates; -1 (left as it is) for the others.
int LipTemplateStrength(int k);

// The blend mode of the lip texture for the template pressed last: -1 for a non-zero flag,
// else 3 (soft light), 0 (normal) or 2 (colour replace) for the first three templates, -1 after.
int LipBlendModeFor(int lastTemplate, int flag);

// Which lip slot a lip mode's record belongs to: 0 the whole lips, 1 the lips with the mouth
// opening left free, 2 the liner. Mode 0 colour, 1 liner, 2 lipstick.
int LipRecordSlot(int lipMode, int useInnerOutline);

// The regions of the lips built from the outer and inner outlines (8 points each).
struct LipRegions {
  // Out of line: the region type is complete only there.
  LipRegions();
  ~LipRegions();
  LipRegions(LipRegions&&) noexcept;
  LipRegions& operator=(LipRegions&&) noexcept;

  std::unique_ptr<Gdiplus::Region> outer;         // the closed curve through the outer outline
  std::unique_ptr<Gdiplus::Region> hit;           // the same, hit-tested by the view
  std::unique_ptr<Gdiplus::Region> upper;         // between the outer and inner upper edges
  std::unique_ptr<Gdiplus::Region> lower;         // between the inner and outer lower edges
  std::unique_ptr<Gdiplus::Region> upperOutline;  // the upper lip's outline widened by the pen
  std::unique_ptr<Gdiplus::Region> lowerOutline;

  // Rebuilt; nothing changes unless both outlines have 8 points.
  bool Build(const std::vector<POINT>& outerPoints, const std::vector<POINT>& innerPoints, int penWidth);
  bool Built() const { return outer != nullptr; }
  void Free();
  // Where a lip brush stroke may go: with the inner outline on a lip and off its outline band,
  // else anywhere inside the outer lips. False before the regions are built.
  bool PaintAllowed(POINT p, bool useInnerOutline) const;
};
