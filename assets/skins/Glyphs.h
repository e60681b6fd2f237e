// Simple vector icons, drawn on a 24 x 24 design grid and scaled into any box.
#pragma once
#include "assets/skins/SkinCanvas.h"

namespace assets::skins {

enum class Glyph {
  // Window and dialog controls.
  Close,
  Restore,
  Maximize,
  Minimize,
  ArrowLeft,
  ArrowRight,
  ArrowUp,
  ArrowDown,
  ChevronRight,
  ChevronDown,
  Check,
  Plus,
  Minus,
  Eye,
  ResetCircle,
  Info,
  Warning,
  Help,
  Dot,
  // Caption toolbar.
  OpenPhoto,
  Camera,
  Save,
  Chat,
  Palette,
  // Bottom bar and tools.
  ZoomOut,
  ZoomIn,
  FaceFrame,
  Undo,
  Redo,
  ResetPhoto,
  Compare,
  WholePhoto,
  SeasonTest,
  FacePos,
  Reshape,
  Effects,
  // Make-up features.
  FullMakeup,
  HairDye,
  Foundation,
  Pupil,
  EyeShadow,
  Eyeliner,
  Eyelashes,
  Eyebrow,
  Lips,
  Blush,
  DoubleEyelid,
  // Other pictures.
  Flower,
  Brush,
  Picture,
  Sun,
  Contrast,
  Drop,
  Flash,
  Crop,
  Rotate,
  Text,
  Star,
  Grid,
  Heart,
  Crosshair,
};

// Draws the glyph centred in the box (the design grid is fitted to the box's shorter side).
// The stroke width is in design units.
void DrawGlyph(SkinCanvas& canvas, Glyph glyph, const RectF& box, Color color, float stroke = 2.0f);

}  // namespace assets::skins
