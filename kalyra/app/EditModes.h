// The values of CKalyraView::editMode: what the left button does over the photo. Values step by
// tens per family; the family's base value means its handles are live, the values after it are
// its drags and one-shot tools. Left and right are sides of the image.
#pragma once

namespace EditMode {
inline constexpr int Idle = 0;
inline constexpr int Eyes = 10, DragEyePoint = 11, DragLeftEye = 12, DragRightEye = 13;
inline constexpr int Blush = 20, DragLeftBlushPoint = 21, DragRightBlushPoint = 22, DragLeftBlush = 23,
                     DragRightBlush = 24, AddBlushPoint = 25, DeleteBlushPoint = 26;
inline constexpr int Lips = 30, DragLipPoint = 31, DragLipPoint2 = 32, DragLips = 33;
inline constexpr int Brush = 40, Stroke = 41;
inline constexpr int CustomEyeShadow = 42, DragCustomLeft = 43, DragCustomRight = 44;
inline constexpr int WholePhoto = 50;
inline constexpr int Brows = 60, DragBrowPoint = 61, DragLeftBrow = 62, DragRightBrow = 63;
inline constexpr int Contour = 70, DragContourPoint = 71, DragContour = 72, AddContourPoint = 73,
                     DeleteContourPoint = 74;
inline constexpr int Compare = 80, DragSplit = 81, Sweep = 82;
inline constexpr int Eyelid = 90, DragEyelidPoint = 91, DragEyelidPoint2 = 92, DragLeftEyelid = 93,
                     DragRightEyelid = 94;
}  // namespace EditMode

// Hit radii of handles, in view pixels.
inline constexpr int kHandleRadius = 5;
inline constexpr int kAddPointRadius = 8;
inline constexpr int kDeletePointRadius = 10;
inline constexpr int kEyelidPointRadius = 10;

// The cursor resource shown while an eyelid point is placed.
inline constexpr unsigned kPlacePointCursor = 177;
