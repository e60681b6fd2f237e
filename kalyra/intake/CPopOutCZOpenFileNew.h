// The open-photo wizard: owns the landmark arrays of the photo being taken in and the state of
// manual positioning (its FaceLandmarkObject).
#pragma once
#include "kalyra/app/FaceLandmarkObject.h"
#include "platform/core/CString.h"

class CPopOutCZOpenFileNew : public FaceLandmarkObject {
 public:
  // Reads the makeup project file at path back into the main frame's view; a project that cannot
  // be used is refused with a message and changes nothing.
  void LoadMakeupProject(CString path);
};
