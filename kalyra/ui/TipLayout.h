// Where a tip's bubble, text, link and tail go for a text, apart from the window.
#pragma once
#include "platform/core/CString.h"
#include "platform/core/Geometry.h"

struct TipLayout {
  CString text;  // with its indent of eight blanks
  int lines = 1;
  int width = 0, height = 0;
  CRect bubbleRect, textRect, linkRect;
  CPoint windowPos;  // top-left corner: the tail's tip lands on the point shown at
};

// Text t at the screen point (x, y), for a font of line height lineHeight and size fontSize
// (whole pixels). Fifteen characters make a line; the width does not depend on the text.
TipLayout LayoutTip(const CString& t, int x, int y, int lineHeight, int fontSize);

// The rounded rectangle the tip and the mask draw: the outline's rectangles and corner pies,
// then the interior's, as (x, y, w, h) and pies as (x, y, d, start angle).
struct RoundedRectPieces {
  CRect outline[3];
  CRect fill[3];
  struct Pie {
    int x, y, d;
    float start;
  } outlinePies[4], fillPies[4];
};
RoundedRectPieces RoundedRect(int x0, int y0, int w, int h);
