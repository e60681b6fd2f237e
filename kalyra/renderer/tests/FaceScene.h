// A photo's face model, face region and layer slots, as the makeup operations take them.
#pragma once
#include <gtest/gtest.h>

#include "kalyra/renderer/LandmarkModel.h"
#include "kalyra/renderer/MakeupSlots.h"
#include "kalyra/testing/DefaultFace.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

struct Scene : MakeupSlots {
  Scene() = default;
  ~Scene() {
    delete workPhoto;
    delete originalPhoto;
    delete faceRegion;
  }
  LandmarkSet landmarks{};
  ControlPointSet controlPoints{};
  int browShape = 0;
  Gdiplus::Bitmap* workPhoto = nullptr;
  Gdiplus::Bitmap* originalPhoto = nullptr;  // the photo as loaded
  Gdiplus::Region* faceRegion = nullptr;     // the face area in photo coordinates, or null
};

class FaceScene : public ::testing::Test {
 protected:
  // The default template's face at `scale` times its 400-pixel-wide size.
  void UseDefaultFace(double scale) { DefaultFace(scale, scene.landmarks, scene.controlPoints); }

  Scene scene;
};
