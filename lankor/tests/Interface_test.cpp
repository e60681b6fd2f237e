// The exported interface of liblankor.so, called as a program calls it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include "lankor/include/lankor.h"
#include "lankor/src/engine/LandmarkLibrary.h"
#include "lankor/testing/Fixtures.h"

namespace {

// Gives every test its own synthetic model file on disk. The exported calls take no handle, so
// what they set stays in the library between tests. The fixture neither initializes nor closes it,
// and a test that needs a model must call LankorInitialize itself.
class InterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_ = lankor::fixtures::TempPath("lankor.dat");
    // A fatal failure here makes gtest skip the test body, so no test runs without its model file.
    ASSERT_TRUE(lankor::fixtures::WriteSyntheticModel(model_));
  }
  void TearDown() override { std::remove(model_.c_str()); }
  std::string model_;
};

TEST_F(InterfaceTest, ExportsTheFunctionsByPlainNames) {
  // RTLD_NOLOAD yields a handle only if the library is already in the process, so the names are
  // looked up in the loaded copy and never in a freshly loaded one.
  void* h = dlopen(LANKOR_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(h, nullptr);
  for (const char* name : {"LankorGetAlgID", "LankorGetVersion", "LankorValidateFD", "LankorInitialize",
                           "LankorSetAccuracy", "LankorSetSpeed", "LankorLocateLandmarks", "LankorGetLandmarks",
                           "LankorGetLastError", "LankorClose", "LankorSetAlertHook"})
    EXPECT_NE(dlsym(h, name), nullptr) << name;
  // The engine's own functions stay inside.
  EXPECT_EQ(dlsym(h, "_ZN6lankor13ReadModelFileEPKc"), nullptr);
  // Even with RTLD_NOLOAD, dlopen adds a reference; this gives it back.
  dlclose(h);
}

TEST_F(InterfaceTest, AlgIdIsExactly46BytesWithoutNul) {
  char buffer[64];
  // The filler shows where writing stops: byte 46 must still be '#', so callers have to use the
  // length and cannot treat the buffer as a C string.
  std::memset(buffer, '#', sizeof(buffer));
  int length = 0;
  ASSERT_EQ(LankorGetAlgID(buffer, length), 1);
  EXPECT_EQ(length, 46);
  EXPECT_EQ(std::string(buffer, 46), LANKOR_ALG_ID);
  EXPECT_EQ(buffer[46], '#');
  EXPECT_NE(std::string(buffer, 46).find(LANKOR_PAIRING_TAG), std::string::npos);
}

TEST_F(InterfaceTest, NullAlgIdBufferIsError6) {
  // Starts at 99 so that the 0 expected below can only come from the call itself.
  int length = 99;
  EXPECT_EQ(LankorGetAlgID(nullptr, length), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(LankorGetLastError(), 6);
}

TEST_F(InterfaceTest, MissingPairingTagIsError205AndItSticks) {
  EXPECT_EQ(LankorValidateFD("Some detector without the tag ....", 100), 0);
  EXPECT_EQ(LankorGetLastError(), 205);
  const std::string paired = std::string("Visorel frontal ") + LANKOR_PAIRING_TAG + " detector";
  EXPECT_EQ(LankorValidateFD(paired.c_str(), 100), 1);
  EXPECT_EQ(LankorGetLastError(), 205);
  // A null path fails without storing a code of its own, so 205 remains. Neither a success nor
  // this failure clears the last error.
  EXPECT_EQ(LankorInitialize(nullptr, 1), 0);
  EXPECT_EQ(LankorGetLastError(), 205);
}

TEST_F(InterfaceTest, BitCount24IsError204AndKeepsTheEarlierShape) {
  ASSERT_EQ(LankorInitialize(model_.c_str(), 1), 1);
  double applied = 0;
  LankorSetAccuracy(0.95, applied);
  EXPECT_DOUBLE_EQ(applied, 1.0 - 0.95);
  lankor::fixtures::Portrait p = lankor::fixtures::SyntheticPortrait();
  int count = 0;
  ASSERT_EQ(LankorLocateLandmarks(p.pixels.data(), p.width, p.height, 8, p.face, count), 1);
  EXPECT_EQ(count, 103);
  LANDMARKINFO before[103], after[103];
  ASSERT_EQ(LankorGetLandmarks(before, count), 1);

  // An impossible count, so an unchanged -3 proves that the refused call did not write it.
  count = -3;
  EXPECT_EQ(LankorLocateLandmarks(p.pixels.data(), p.width, p.height, 24, p.face, count), 0);
  EXPECT_EQ(count, -3);
  EXPECT_EQ(LankorGetLastError(), 204);
  // The refused image left the stored shape alone: the same 103 points come back, and count is set
  // again from -3 to 103.
  ASSERT_EQ(LankorGetLandmarks(after, count), 1);
  EXPECT_EQ(count, 103);
  for (int i = 0; i < 103; ++i) {
    EXPECT_EQ(after[i].index, i);
    EXPECT_EQ(after[i].x, before[i].x);
    EXPECT_EQ(after[i].y, before[i].y);
    EXPECT_EQ(after[i].confidence, 1.0);
  }
}

TEST_F(InterfaceTest, RefusesWhatTheShapeModelCannotHold) {
  ASSERT_EQ(LankorInitialize(model_.c_str(), 1), 1);
  // 571 * 752 = 429392 bytes also covers the 570 x 753 case (429210), so each size is one pixel
  // over a limit while the buffer is still large enough.
  std::vector<unsigned char> big(571 * 752, 100);
  int count = -1;
  const FACEINFO face{100, 100, 200, 200, 1.0};
  EXPECT_EQ(LankorLocateLandmarks(big.data(), 571, 752, 8, face, count), 0);
  EXPECT_EQ(LankorLocateLandmarks(big.data(), 570, 753, 8, face, count), 0);
  EXPECT_EQ(LankorLocateLandmarks(big.data(), 0, 100, 8, face, count), 0);
  EXPECT_EQ(LankorLocateLandmarks(big.data(), 400, 400, 8, FACEINFO{10, 10, 0, 100, 1.0}, count), 0);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(LankorLocateLandmarks(nullptr, 400, 400, 8, face, count), 0);
  EXPECT_EQ(LankorGetLastError(), 6);
  EXPECT_EQ(LankorGetLandmarks(nullptr, count), 0);
  // The largest image is accepted.
  EXPECT_EQ(LankorLocateLandmarks(big.data(), 570, 752, 8, face, count), 1);
}

TEST_F(InterfaceTest, LocationFailsAfterCloseUntilTheNextInitialize) {
  ASSERT_EQ(LankorInitialize(model_.c_str(), 1), 1);
  EXPECT_EQ(LankorClose(), 1);
  // Closing twice is allowed and also returns 1.
  EXPECT_EQ(LankorClose(), 1);
  lankor::fixtures::Portrait p = lankor::fixtures::SyntheticPortrait();
  int count = 0;
  EXPECT_EQ(LankorLocateLandmarks(p.pixels.data(), p.width, p.height, 8, p.face, count), 0);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(LankorInitialize(model_.c_str(), 1), 1);
  EXPECT_EQ(LankorLocateLandmarks(p.pixels.data(), p.width, p.height, 8, p.face, count), 1);
}

// The engine behind the exports, where the detectors can be seen.
TEST(LandmarkLibraryTest, AccuracyAndSpeedSetTheStepFactor) {
  // A separate instance starts with fresh state, unlike the exports, which share theirs across
  // tests.
  auto lib = std::make_unique<lankor::LandmarkLibrary>();
  double applied = 0;
  EXPECT_EQ(lib->SetAccuracy(0.95, applied), 1);
  // Exact comparison works because both sides compute 1.0 - 0.95; the literal 0.05 is a slightly
  // different double.
  EXPECT_EQ(applied, 1.0 - 0.95);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(lib->Detector(k).ScanStepFactor(), 1.0 - 0.95);
  // Speed is the step factor itself, while accuracy is one minus it. Each call reports the
  // matching value on the other scale: speed 0.3 gives step 0.3 and reports 0.7.
  EXPECT_EQ(lib->SetSpeed(0.3, applied), 1);
  EXPECT_DOUBLE_EQ(applied, 0.7);
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(lib->Detector(k).ScanStepFactor(), 0.3);
}

TEST(LandmarkLibraryTest, LandmarksAreTruncatedTowardZero) {
  auto lib = std::make_unique<lankor::LandmarkLibrary>();
  LANDMARKINFO out[103];
  int count = 0;
  ASSERT_EQ(lib->GetLandmarks(out, count), 1);
  EXPECT_EQ(out[7].x, 0);  // before any location every point is 0
  // Writing into the shape model directly sets known fractions without a location. The negative
  // value tells truncation from floor: -3.7 becomes -3, not -4.
  lib->ShapeModel().Point(7) = {12.9f, -3.7f};
  lib->ShapeModel().Point(102) = {0.99f, 569.5f};
  ASSERT_EQ(lib->GetLandmarks(out, count), 1);
  EXPECT_EQ(count, 103);
  EXPECT_EQ(out[7].x, 12);
  EXPECT_EQ(out[7].y, -3);
  EXPECT_EQ(out[102].x, 0);
  EXPECT_EQ(out[102].y, 569);
  EXPECT_EQ(out[102].index, 102);
}

TEST(LandmarkLibraryTest, LocationBeforeInitializeFails) {
  auto lib = std::make_unique<lankor::LandmarkLibrary>();
  std::vector<unsigned char> image(200 * 200, 90);
  int count = 5;
  EXPECT_EQ(lib->LocateLandmarks(image.data(), 200, 200, 8, FACEINFO{20, 20, 150, 150, 1.0}, count), 0);
  EXPECT_EQ(count, 5);
  // No code is stored for this failure, so only the return value reveals it.
  EXPECT_EQ(lib->GetLastError(), 0);
}

}  // namespace

namespace {

TEST(PairingTest, TheFaceDetectorsIdentifierPairs) {
  // The eight spare zeroed bytes keep the identifier terminated for LankorValidateFD even if all
  // VISOREL_ALG_ID_BYTES are filled without a NUL.
  char id[VISOREL_ALG_ID_BYTES + 8] = {};
  int length = 0;
  ASSERT_TRUE(FDGetAlgID(id, length));
  EXPECT_EQ(LankorValidateFD(id, FDGetVersion()), 1);
}

}  // namespace
