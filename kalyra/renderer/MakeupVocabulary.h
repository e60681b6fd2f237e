// The program's words for what the user is doing, typed. Their values are the numbers the
// windows, the stored projects and the presets have always used, so a value converts to and from
// its number with a static_cast at a file's edge and nowhere else.
#pragma once

// The left bar's feature tabs, in the bar's order.
enum class FeatureKind : int {
  FullMakeup = 0,
  HairDye = 1,
  Foundation = 2,
  Pupils = 3,
  EyeShadow = 4,
  Eyeliner = 5,
  Eyelashes = 6,
  Eyebrows = 7,
  Lips = 8,
  Blush = 9,
  DoubleEyelid = 10,
};
inline constexpr int kFeatureKindCount = 11;

// What the left button does over the photo. Values step by tens per family; the family's base
// value means its handles are live, the values after it are its drags and one-shot tools. Left
// and right are sides of the image.
enum class EditMode : int {
  Idle = 0,
  Eyes = 10, DragEyePoint = 11, DragLeftEye = 12, DragRightEye = 13,
  Blush = 20, DragLeftBlushPoint = 21, DragRightBlushPoint = 22, DragLeftBlush = 23, DragRightBlush = 24,
  AddBlushPoint = 25, DeleteBlushPoint = 26,
  Lips = 30, DragLipPoint = 31, DragLipPoint2 = 32, DragLips = 33,
  Brush = 40, Stroke = 41,
  CustomEyeShadow = 42, DragCustomLeft = 43, DragCustomRight = 44,
  WholePhoto = 50,
  Brows = 60, DragBrowPoint = 61, DragLeftBrow = 62, DragRightBrow = 63,
  Contour = 70, DragContourPoint = 71, DragContour = 72, AddContourPoint = 73, DeleteContourPoint = 74,
  Compare = 80, DragSplit = 81, Sweep = 82,
  Eyelid = 90, DragEyelidPoint = 91, DragEyelidPoint2 = 92, DragLeftEyelid = 93, DragRightEyelid = 94,
};

// How a blush shape is filled: one colour over the skin, or a two-colour gradient. The value is
// the number of colours, as projects and presets count them.
enum class BlushFill : int { Single = 1, Gradient = 2 };

// Which lip layers a lip rendering builds.
enum class LipKind : int { Color = 0, Liner = 1, Lipstick = 2, ColorAndLiner = 3 };

// The family of an edit mode: the tens it belongs to (a custom eye-shadow mode is in the brush's).
constexpr EditMode FamilyOf(EditMode mode) { return static_cast<EditMode>(static_cast<int>(mode) / 10 * 10); }
// How far mode lies after first within its family: the side or point a drag mode names.
constexpr int StepFrom(EditMode mode, EditMode first) { return static_cast<int>(mode) - static_cast<int>(first); }
// The mode step places after first: the drag of a given side or point.
constexpr EditMode Shifted(EditMode first, int step) { return static_cast<EditMode>(static_cast<int>(first) + step); }
