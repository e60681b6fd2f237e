/*
 * Drives the public FD functions as a caller would: start, detect, fetch the faces, close, and ask
 * for the last error. Detector state and last error are shared by the whole process, so the order
 * of calls within a test matters, and a test that detects starts the detector itself. Pictures are
 * synthetic faces at known places, which lets a result be checked by where its box lies. The last
 * test loads the shared library and looks the functions up by name.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "TestSupport.h"
#include "visorel.h"

using namespace visorel_test;

namespace {

// Copies row by row to drop the padding IplImage may keep after each row; the buffers given to
// FDDetectFaces hold exactly width times height bytes.
std::vector<unsigned char> Grey(const IplImage* img) {
  std::vector<unsigned char> v(static_cast<std::size_t>(img->width) * img->height);
  for (int r = 0; r < img->height; ++r) std::memcpy(v.data() + img->width * r, img->imageData + img->widthStep * r, img->width);
  return v;
}

// A face at (cx, cy) in a grey buffer of w x h.
std::vector<unsigned char> FaceBuffer(int w, int h, int cx, int cy, int size) {
  Image img = SyntheticFace(w, h, cx, cy, size);
  return Grey(img.get());
}

}  // namespace

// The detector is one per process: this test walks its states in order.
TEST(Interface, StatesAndErrorCodes) {
  const auto image = FaceBuffer(200, 160, 100, 80, 70);
  // A value no detection would give, so that a failing call which wrote to count would show.
  int count = -3;

  // Starts from the closed state, whichever tests ran before in this process.
  FDClose();
  EXPECT_FALSE(FDDetectFaces(image.data(), 200, 160, 8, count));
  EXPECT_EQ(FDGetLastError(), FD_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(count, -3);
  FACEINFO faces[VISOREL_MAX_FACES];
  // Fetching reports missing faces even while closed, not a missing start; only detecting reports
  // the latter.
  EXPECT_FALSE(FDGetFaces(faces, count));
  EXPECT_EQ(FDGetLastError(), FD_ERROR_NO_FACES);

  // Any path given here is expected to fail, and the failure must not open the detector, as the
  // next detection shows. The built-in cascade is asked for with null.
  EXPECT_FALSE(FDInitialize("frontal.xml"));
  EXPECT_EQ(FDGetLastError(), FD_ERROR_CASCADE_PATH);
  EXPECT_FALSE(FDDetectFaces(image.data(), 200, 160, 8, count));  // still closed
  EXPECT_EQ(FDGetLastError(), FD_ERROR_NOT_INITIALIZED);

  ASSERT_TRUE(FDInitialize(nullptr));
  EXPECT_EQ(FDGetLastError(), FD_ERROR_NOT_INITIALIZED);  // a success leaves the last failure
  EXPECT_FALSE(FDGetFaces(faces, count));
  EXPECT_EQ(FDGetLastError(), FD_ERROR_NO_FACES);

  struct Bad {
    const unsigned char* image;
    int width, height, bitCount;
  };
  // Bad sizes and bit counts share the error code of a null image. Of the bit counts tried in this
  // test, 8 and 24 are accepted, 16 and 32 refused.
  const Bad bad[] = {{nullptr, 200, 160, 8}, {image.data(), 0, 160, 8},  {image.data(), -4, 160, 8},
                     {image.data(), 200, 0, 8}, {image.data(), 200, -1, 8}, {image.data(), 200, 160, 32},
                     {image.data(), 200, 160, 16}};
  for (const Bad& b : bad) {
    count = -3;
    EXPECT_FALSE(FDDetectFaces(b.image, b.width, b.height, b.bitCount, count)) << b.width << " " << b.height;
    EXPECT_EQ(FDGetLastError(), FD_ERROR_NULL_ARGUMENT);
    EXPECT_EQ(count, -3);
  }

  ASSERT_TRUE(FDDetectFaces(image.data(), 200, 160, 8, count));
  ASSERT_EQ(count, 1);
  // Refused although a face is held, and without losing it: the fetch right after still returns
  // it.
  EXPECT_FALSE(FDGetFaces(nullptr, count));
  EXPECT_EQ(FDGetLastError(), FD_ERROR_NULL_ARGUMENT);
  int got = 0;
  ASSERT_TRUE(FDGetFaces(faces, got));
  ASSERT_EQ(got, 1);
  // The picture's face is centred at x 100, so the box has to begin left of that and end right of
  // it.
  EXPECT_LT(faces[0].x, 100);
  EXPECT_GT(faces[0].x + faces[0].width, 100);
  EXPECT_EQ(faces[0].score, 1.0);
  const FACEINFO first = faces[0];

  // An invalid call keeps the faces held; they can be fetched again.
  EXPECT_FALSE(FDDetectFaces(image.data(), 200, 160, 32, count));
  ASSERT_TRUE(FDGetFaces(faces, got));
  EXPECT_EQ(faces[0].x, first.x);

  // The second detection's faces replace the first's.
  const auto moved = FaceBuffer(200, 160, 60, 90, 70);
  ASSERT_TRUE(FDDetectFaces(moved.data(), 200, 160, 8, count));
  ASSERT_EQ(count, 1);
  ASSERT_TRUE(FDGetFaces(faces, got));
  EXPECT_LT(faces[0].x, first.x);

  // The same picture as B, G, R bytes finds the same face.
  std::vector<unsigned char> bgr(3 * moved.size());
  // With all three channels equal, the grey value is the original byte, so the same box is
  // expected. A row is 600 bytes, a multiple of four, which keeps row padding out of this
  // comparison.
  for (std::size_t k = 0; k < moved.size(); ++k) bgr[3 * k] = bgr[3 * k + 1] = bgr[3 * k + 2] = moved[k];
  ASSERT_TRUE(FDDetectFaces(bgr.data(), 200, 160, 24, count));
  FACEINFO again[VISOREL_MAX_FACES];
  ASSERT_TRUE(FDGetFaces(again, got));
  EXPECT_EQ(again[0].x, faces[0].x);
  EXPECT_EQ(again[0].width, faces[0].width);

  // A repeated start drops the faces held.
  ASSERT_TRUE(FDInitialize(nullptr));
  EXPECT_FALSE(FDGetFaces(faces, got));
  ASSERT_TRUE(FDDetectFaces(image.data(), 200, 160, 8, count));
  EXPECT_TRUE(FDClose());
  EXPECT_FALSE(FDGetFaces(faces, got));
  EXPECT_EQ(FDGetLastError(), FD_ERROR_NO_FACES);
  EXPECT_TRUE(FDClose());
}

TEST(Interface, WidthNotAMultipleOfFour) {
  ASSERT_TRUE(FDInitialize(nullptr));
  // Rows of 401 bytes follow each other without padding. Read as if padded to 404, each row would
  // slip 3 pixels further than the last and the face would be slanted.
  const auto image = FaceBuffer(401, 200, 300, 100, 70);
  int count = 0;
  ASSERT_TRUE(FDDetectFaces(image.data(), 401, 200, 8, count));
  ASSERT_EQ(count, 1);
  FACEINFO face;
  ASSERT_TRUE(FDGetFaces(&face, count));
  EXPECT_LT(face.x, 300);
  EXPECT_GT(face.x + face.width, 300);
  EXPECT_LT(face.x + face.width, 401);
  FDClose();
}

TEST(Interface, IdentifierVersionStatisticsAndSetters) {
  char id[64];
  // Filled beforehand so that the end of the writing can be seen: 35 characters and the terminator
  // take places 0 to 35, and place 36 must still hold the filler.
  std::memset(id, 'x', sizeof id);
  int length = -9;
  ASSERT_TRUE(FDGetAlgID(id, length));
  EXPECT_EQ(length, -9);
  EXPECT_EQ(std::strlen(id), 35u);
  EXPECT_EQ(id[36], 'x');  // exactly 36 bytes written
  EXPECT_NE(std::strstr(id, VISOREL_PAIRING_TAG), nullptr);
  EXPECT_EQ(std::strlen(VISOREL_PAIRING_TAG), 7u);
  EXPECT_FALSE(FDGetAlgID(nullptr, length));
  EXPECT_EQ(FDGetLastError(), FD_ERROR_NULL_ARGUMENT);
  EXPECT_EQ(FDGetVersion(), 100);

  FDSTATISTICS s;
  ASSERT_TRUE(FDGetStatistics(FD_POINT_LEFT_EYE, s));
  EXPECT_EQ(s.meanX, 0.30);
  EXPECT_EQ(s.spreadX, 2.0 / 75);
  ASSERT_TRUE(FDGetStatistics(FD_POINT_RIGHT_MOUTH_CORNER, s));
  EXPECT_EQ(s.meanX, 0.62);
  EXPECT_EQ(s.spreadX, 1.0 / 30);
  EXPECT_EQ(s.meanY, 0.78);
  ASSERT_TRUE(FDGetStatistics(FD_POINT_NO_STATISTICS, s));
  EXPECT_EQ(s.spreadY, -1.0);
  // For points without an entry the call still returns true but writes nothing, so a caller who
  // needs to notice this has to fill the struct first. The first and last fields stand for all
  // four.
  for (int point : {0, 7, -1}) {
    FDSTATISTICS untouched = {5, 6, 7, 8};
    EXPECT_TRUE(FDGetStatistics(static_cast<LandmarkNames>(point), untouched));
    EXPECT_EQ(untouched.meanX, 5);
    EXPECT_EQ(untouched.spreadY, 8);
  }

  // Fails on purpose to set a known last error; finding it unchanged at the end shows that the
  // setters, though they return false, do not record one.
  FDGetAlgID(nullptr, length);
  double actual = 3.5;
  EXPECT_FALSE(FDSetDetectionRate(0.9, actual));
  EXPECT_FALSE(FDSetFalseAlarmRate(0.1, actual));
  EXPECT_FALSE(FDSetSpeed(2.0));
  EXPECT_EQ(actual, 3.5);
  EXPECT_EQ(FDGetLastError(), FD_ERROR_NULL_ARGUMENT);  // the setters leave the last error alone
}

TEST(Interface, SharedLibraryExportsTheUndecoratedNames) {
  // RTLD_NOW resolves the library's symbols at once, so an unresolved function fails here and not
  // at its first call. KALYRA_RUNTIME_DIR has to be a string literal, as it is joined to the file
  // name at compile time.
  void* lib = dlopen(KALYRA_RUNTIME_DIR "/libvisorel.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  for (const char* name : {"FDInitialize", "FDClose", "FDDetectFaces", "FDGetFaces", "FDGetAlgID", "FDGetVersion",
                           "FDGetLastError", "FDGetStatistics", "FDSetDetectionRate", "FDSetFalseAlarmRate",
                           "FDSetSpeed"})
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  // Calling through the looked-up address shows that the name leads to a working function. The
  // pointer is valid only until dlclose.
  auto version = reinterpret_cast<int (*)()>(dlsym(lib, "FDGetVersion"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(), 100);
  dlclose(lib);
}
