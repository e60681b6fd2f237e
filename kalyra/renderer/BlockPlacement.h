// A block of one bitmap and the place it meets in another, for the operations that copy or
// compare pixel (sourceX + i, sourceY + j) with pixel (targetX + i, targetY + j), i < width,
// j < height.
#pragma once

struct BlockPlacement {
  int sourceX = 0;
  int sourceY = 0;
  int targetX = 0;
  int targetY = 0;
  int width = 0;
  int height = 0;
};
