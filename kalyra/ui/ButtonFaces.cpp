/*
 * Moves currentImage between a button's faces as pointer events arrive. `mouseOut`, 1 while the
 * pointer is away, lets Hover and Leave act once per crossing and ignore repeats.
 */
#include "kalyra/ui/ButtonFaces.h"

bool ButtonFaces::SetImages(SkinImage normal, SkinImage hover, SkinImage down) {
  if (!normal || !hover || !down) return false;
  normalImage = normal;
  hoverImage = hover;
  downImage = down;
  currentImage = normal;
  return true;
}

bool ButtonFaces::Hover() {
  if (mouseOut != 1) return false;
  mouseOut = 0;
  if (hoverImage) currentImage = hoverImage;
  return true;
}

bool ButtonFaces::Leave() {
  if (mouseOut != 0) return false;
  mouseOut = 1;
  // Even when the face is kept, the crossing is recorded and true returned.
  if (hoverImage && keepPressed == 0) currentImage = normalImage;
  return true;
}

bool ButtonFaces::Press() {
  if (!downImage) return false;
  currentImage = downImage;
  return true;
}

bool ButtonFaces::Release() {
  if (!normalImage) return false;
  // Without a hover face the released button shows its normal face rather than none.
  currentImage = hoverImage ? hoverImage : normalImage;
  return true;
}

CRect ButtonCaptionRect(const CRect& item, bool pressed) {
  CRect text(item.left + 3, item.top + 3, item.right - 3, item.bottom - 3);
  // The shift keeps the size: 3..97 across becomes 4..98.
  if (pressed) text.OffsetRect(1, 1);
  return text;
}
