// The open-photo wizard: owns the landmark arrays of the photo being taken in and the state of
// manual positioning (its FaceLandmarkObject).
#pragma once
#include "kalyra/app/FaceLandmarkObject.h"

class CPopOutCZOpenFileNew : public FaceLandmarkObject {};
