// Gives a view without a photo the default model picture with the built-in landmark template.
#pragma once
#include "platform/core/CString.h"

class CKalyraView;
class CMainFrame;
class FaceLandmarkObject;

// Does nothing (true) when the view already has a photo. Otherwise loads the default model
// picture below appFolder, places the template landmarks on it through the landmark object (a
// wizard that is never shown), and hands the photo, its points, face box and contour to the view.
// When the view is the frame's, the frame's preset thumbnails follow the new photo. False with a
// message for the user when the picture cannot be used; the view is then left without a photo.
bool GiveViewDefaultModel(CKalyraView& view, CMainFrame* frame, FaceLandmarkObject& landmarkObject,
                          const CString& appFolder, CString* problem);

// The face contour of the view rebuilt from its nine face control points: the points, the region
// inside the closed curve through them and the curve widened by an 8-pixel pen.
void RebuildFaceContour(CKalyraView& view);
