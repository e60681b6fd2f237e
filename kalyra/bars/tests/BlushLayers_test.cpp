// The left bar's blush: the blush panel's slider gives the gradient angle, mirrored on the right cheek.
#include <gtest/gtest.h>

#include <vector>

#include "kalyra/bars/tests/FaceFixture.h"
#include "kalyra/renderer/tests/PixelFixtures.h"

namespace {

class BlushTest : public ViewFixture {
 protected:
  // A rounded cheek of five points spanning (100, 200) to (160, 250).
  void Cheeks() {
    const std::vector<POINT> cheek = {{100, 220}, {130, 200}, {160, 220}, {150, 250}, {110, 250}};
    for (MakeupLayer* l : {&view.blushLayer[0], &view.blushLayer[1]}) {
      l->points = cheek;
      l->colors[0] = RGB(255, 0, 0);
      l->colors[1] = RGB(0, 0, 255);
    }
  }
  MakeupLayer& Left() { return view.blushLayer[0]; }
  MakeupLayer& Right() { return view.blushLayer[1]; }
};

TEST_F(BlushTest, GradientAngleRule) {
  struct Case {
    int slider;
    bool mirrored;  // the cheeks' gradients run in opposite directions across
  };
  const Case cases[] = {{0, true}, {30, true}, {90, false}};
  Cheeks();
  bar.SetBlushColorMode(1);
  for (const Case& c : cases) {
    blushPanel.angleSlider.SetPos(c.slider);
    bar.BuildBlushLayerLeft();
    bar.BuildBlushLayerRight();
    const Px leftWest = PixelAt(Left().image, 25, 45), leftEast = PixelAt(Right().image, 75, 45);
    const Px rightWest = PixelAt(Right().image, 25, 45);
    if (c.mirrored) {
      EXPECT_GT(leftWest[2], leftWest[0]) << c.slider;    // red first on the left cheek
      EXPECT_GT(rightWest[0], rightWest[2]) << c.slider;  // blue first on the right one
    } else {
      // The cheeks blur differently (all channels, alpha only): equal up to the truncations.
      EXPECT_NEAR(leftWest[0], rightWest[0], 2) << c.slider;
      EXPECT_NEAR(leftWest[2], rightWest[2], 2) << c.slider;
    }
    (void)leftEast;
  }
}

}  // namespace
