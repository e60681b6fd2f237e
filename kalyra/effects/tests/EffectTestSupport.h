// Running photo effects on small pictures made in code, and the checksum behind the golden tests.
#pragma once
#include <cstdint>
#include <memory>

#include "foundation/imaging/tests/ImagingFixtures.h"

namespace fx_test {

using imaging_test::Pixels;
using Effect = void (*)(Gdiplus::Bitmap*, Gdiplus::Bitmap*);

// Runs the effect with a destination that starts as `destination` and returns what it holds.
inline Pixels Run(Effect effect, const Pixels& source, const Pixels& destination, int width, int height) {
  auto s = imaging_test::ToBitmap(source, width, height);
  auto d = imaging_test::ToBitmap(destination, width, height);
  effect(d.get(), s.get());
  return imaging_test::PixelsOf(d.get());
}

inline Pixels Run(Effect effect, const Pixels& source, int width, int height) {
  return Run(effect, source, source, width, height);
}

// FNV-1a over every byte.
inline std::uint64_t Checksum(const Pixels& p) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::uint8_t b : p) h = (h ^ b) * 1099511628211ull;
  return h;
}

// The fixture photo of the golden tests, and a different picture the destination starts as, so
// that a byte written where it must be kept shows.
constexpr int kFixtureWidth = 23, kFixtureHeight = 17;
inline Pixels FixturePhoto() {
  return imaging_test::MakePicture(kFixtureWidth, kFixtureHeight, 29, imaging_test::AlphaKind::Patchy);
}
inline Pixels FixtureDestination() {
  return imaging_test::MakePicture(kFixtureWidth, kFixtureHeight, 101, imaging_test::AlphaKind::Random);
}

}  // namespace fx_test
