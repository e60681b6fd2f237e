// Brow pictures: the brow on the image's left (head towards the nose on the picture's right, tail
// on the left) on a transparent ground, made of a soft base and many fine tapered hairs.
#pragma once
#include "assets/materials/Canvas.h"

namespace assets::art {

enum class BrowStyle { Straight, Classic, Willow, Arched, FlatLine, Crescent, Wild, HighArch, BoldStraight, Thin };

inline constexpr int kBrowWidth = 160;
inline constexpr int kBrowHeight = 56;

Canvas BrowPicture(BrowStyle style, Rgb colour, std::uint64_t seed);

}  // namespace assets::art
