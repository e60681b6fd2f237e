// The face model of a photo as the open-photo wizard finds it, for the tools.
#pragma once
#include <string>

#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/testing/DefaultFace.h"
#include "platform/gdiplus/Gdiplus.h"

class CPopOutCZOpenFileNew;

// Starts the face libraries with the "lankor.dat" of `folder` (they read it from the working
// folder); false when they did not start.
bool StartFaceLibraries(const std::string& folder);
// Landmarks from the face bridge on the photo's 400-pixel-wide grey copy, the face box of the grey
// copy in `rect`; false when no face was located.
bool LocateLandmarks(Gdiplus::Bitmap* photo, LandmarkSet& landmarks, int rect[4]);
// The wizard's landmarks (and with them the main window view's face model) for the photo: the
// located ones, or the default landmark template when no face was located (`tool` says so on
// stderr), scaled to the photo's width. The template fits "Default Pic/model-default.jpg" only.
void SetUpFaceModel(CPopOutCZOpenFileNew& wizard, Gdiplus::Bitmap* photo, const std::string& programFolder,
                    const char* tool, const std::string& photoPath);
