// The full-makeup preset panel as the renderer reads it.
#pragma once

class CChildDlgFullMakeup {
 public:
  // 1 while a preset or a project's lip components are applied: renderers take the colours
  // stored in the layers instead of the colour bar's.
  int useStoredColors = 0;
};
