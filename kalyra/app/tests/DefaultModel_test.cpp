/*
 * Puts a default model picture, or a broken one, into a temporary program folder and lets
 * GiveViewDefaultModel load it into a view. A good picture must fill the view's photo copies,
 * landmarks, control points, face box and contour regions, all in the coordinates of the resampled
 * picture. A view that already has a photo is left alone, and an unusable picture must leave no
 * trace but a message. The expected points come from a second landmark object scaled in the test.
 */
#include "kalyra/app/DefaultModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/storage/tests/StoreTestFolder.h"
#include "kalyra/app/CKalyraView.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/app/StartupRules.h"
#include "kalyra/app/FaceLandmarkObject.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/gdiplus/Region.h"

namespace {

// A program folder with (or without) a default model picture, and a view in a frame.
class DefaultModel : public ::testing::Test {
 protected:
  void SetUp() override {
    frame.view = &view;
    std::filesystem::create_directories(folder.path() / "Default Pic");
  }

 public:
  // These helpers are public because the case table's lambdas reach them through a DefaultModel
  // reference, which protected access would refuse.
  CString AppFolder() const { return CString(folder.Program("").c_str()); }
  std::filesystem::path Picture() const { return folder.path() / "Default Pic" / "model-default.jpg"; }
  // Saves a JPEG whose green value follows x. It needs the folder made in SetUp. A failed ASSERT
  // only leaves this helper; the calling test goes on.
  void WritePicture(int width, int height) {
    Gdiplus::Bitmap b(width, height, PixelFormat32bppARGB);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) b.SetPixel(x, y, Gdiplus::Color(255, 200, static_cast<BYTE>(x % 256), 120));
    Gdiplus::CLSID jpeg;
    ASSERT_TRUE(Gdiplus::FindEncoderByMime(L"image/jpeg", &jpeg));
    ASSERT_EQ(b.Save(platform::Utf8ToWide(Picture().string()).c_str(), &jpeg, nullptr), Gdiplus::Ok);
  }
  // A null bitmap gives (-1, -1), so a missing photo fails the comparison without being
  // dereferenced.
  static std::pair<int, int> SizeOf(Gdiplus::Bitmap* b) {
    return b ? std::pair<int, int>(static_cast<int>(b->GetWidth()), static_cast<int>(b->GetHeight()))
             : std::pair<int, int>(-1, -1);
  }

 protected:

  StoreTestFolder folder;
  CKalyraView view;
  CMainFrame frame;
  FaceLandmarkObject landmarkObject;  // as a wizard that is never shown holds it
};

TEST_F(DefaultModel, TheViewGetsThePictureOnePixelSmallerWithTheTemplatePointsScaledToIt) {
  WritePicture(801, 1001);
  CString problem;
  ASSERT_TRUE(GiveViewDefaultModel(view, &frame, landmarkObject, AppFolder(), &problem));
  EXPECT_TRUE(problem.IsEmpty());
  for (Gdiplus::Bitmap* b :
       {view.workPhoto.get(), view.originalPhoto.get(), view.basePhoto.get(), view.loadedPhoto.get(),
        view.beforePhoto.get(), view.presetPhoto.get(), view.makeupOverlay.get()})
    EXPECT_EQ(SizeOf(b), std::make_pair(800, 1000));
  EXPECT_NE(view.workPhoto, view.basePhoto);  // the view works on its own copy

  // The template is for a 400-pixel-wide photo: the factor comes from the resampled width.
  FaceLandmarkObject expected;
  expected.BuildDefaultLandmarkTemplate(expected.landmarks, 1.0);
  // 800 / 400 gives 2.0, while the file's own width of 801 would give 2.0025 and move the points.
  // Both calls also bring the control points along, which are compared further down.
  expected.ScaleLandmarks(2.0);
  for (int i = 0; i < kLandmarkCount; ++i) {
    EXPECT_EQ(view.landmarks[i].x, expected.landmarks[i].x) << i;
    EXPECT_EQ(view.landmarks[i].y, expected.landmarks[i].y) << i;
  }
  for (int i = 0; i < kControlPointCount; ++i) {
    EXPECT_EQ(view.controlPoints[i].x, expected.controlPoints[i].x) << i;
    EXPECT_EQ(view.controlPoints[i].y, expected.controlPoints[i].y) << i;
  }
  // The key points start at control point 9, the first point of the first eye.
  EXPECT_EQ(view.keyPoints[0].x, expected.controlPoints[9].x);

  int rect[4];
  // The result is left, top, width and height, as the centre computed below relies on.
  ComputeFaceRect(&expected.controlPoints[0], 800, 1000, rect);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(view.faceRect[i], rect[i]);
  EXPECT_GT(view.faceRect[2], 0);
  EXPECT_GT(view.faceRect[3], 0);

  // The contour is made of the first nine control points.
  ASSERT_EQ(view.contourPoints.size(), 9u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(view.contourPoints[i].x, view.controlPoints[i].x);
  ASSERT_NE(view.faceRegion, nullptr);
  ASSERT_NE(view.contourBand, nullptr);
  // The middle of the face is inside the contour, not on its band; a photo corner is neither.
  const int cx = rect[0] + rect[2] / 2, cy = rect[1] + rect[3] / 2;
  EXPECT_TRUE(view.faceRegion->IsVisible(cx, cy));
  EXPECT_FALSE(view.contourBand->IsVisible(cx, cy));
  EXPECT_FALSE(view.faceRegion->IsVisible(1, 1));
  EXPECT_TRUE(view.contourBand->IsVisible(view.contourPoints[0].x, view.contourPoints[0].y));
  EXPECT_EQ(view.editMode, EditMode::Idle);
  EXPECT_EQ(view.editHandlesShown, 0);
}

// True means that the view has a photo, not that the default was loaded: basePhoto and faceRegion
// stay null because the picture is not even taken over.
TEST_F(DefaultModel, AViewThatHasAPhotoKeepsIt) {
  WritePicture(401, 501);
  Gdiplus::Bitmap own(60, 80, PixelFormat32bppARGB);
  view.SetPhoto(&own);
  Gdiplus::Bitmap* before = view.workPhoto.get();
  CString problem;
  EXPECT_TRUE(GiveViewDefaultModel(view, &frame, landmarkObject, AppFolder(), &problem));
  EXPECT_EQ(view.workPhoto.get(), before);
  EXPECT_EQ(view.basePhoto.get(), nullptr);
  EXPECT_EQ(view.faceRegion, nullptr);
}

TEST_F(DefaultModel, AnUnusablePictureLeavesTheViewEmptyWithOneMessage) {
  struct Case {
    const char* what;
    std::function<void(DefaultModel&)> make;
  } cases[] = {
      {"missing", [](DefaultModel&) {}},
      {"not an image", [](DefaultModel& t) { std::ofstream(t.Picture()) << "GIF89a but not really"; }},
      {"cut short", [](DefaultModel& t) {
         t.WritePicture(300, 400);
         // The first 200 bytes still begin like a JPEG, so the failure has to be noticed while
         // decoding and not by the file's start.
         std::filesystem::resize_file(t.Picture(), 200);
       }},
      {"a single pixel (would shrink to nothing)", [](DefaultModel& t) { t.WritePicture(1, 1); }},
      {"too small to be a portrait", [](DefaultModel& t) { t.WritePicture(10, 400); }},
  };
  // One view serves all the cases, which works only while each failure leaves it empty. A photo
  // left behind would make the next call return true.
  for (const Case& c : cases) {
    // Removes the previous case's file; nothing being there is no error.
    std::filesystem::remove(Picture());
    c.make(*this);
    CString problem;
    EXPECT_FALSE(GiveViewDefaultModel(view, &frame, landmarkObject, AppFolder(), &problem)) << c.what;
    // The message has to name the file so that a user can tell what is missing.
    EXPECT_NE(problem.str().find(L"model-default.jpg"), std::wstring::npos) << c.what;
    EXPECT_EQ(view.workPhoto, nullptr) << c.what;
    EXPECT_EQ(view.basePhoto, nullptr) << c.what;
    EXPECT_EQ(view.faceRegion, nullptr) << c.what;
  }
}

}  // namespace
