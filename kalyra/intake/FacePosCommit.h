// Writing the hand-adjusted points back into the view, and what follows from them.
#pragma once

class CKalyraView;
class CMainFrame;
class FacePosModel;

// The view takes the model's 56 control points, its contour points (over the first ones of the
// view's contour, whose length stays) and the key points they give; the landmarks of every group
// that moved, the face box and the face region follow, the eyeliner's eye outlines and the brows
// are rebuilt when those points moved, the preset thumbnails are rendered again
// on the new points (the worker is stopped before the points change), the view zooms to the bottom
// bar's zoom and recomposes. frame may be null (no worker to stop).
void CommitFacePositionsToView(const FacePosModel& model, CKalyraView& view, CMainFrame* frame);
