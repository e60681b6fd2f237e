/*
 * Drives the detection entries with synthetic faces, handed over as grey buffers, padded BGR
 * buffers and BMP files, and checks the rotation helpers against worked numbers. Each detection
 * test has a Cascade fill an aligned buffer first and passes that buffer on to the entry. The
 * count starts at a negative value, so a count the entry never wrote differs from a count of zero.
 * The last test loads the shared library at run time and looks its symbols up by name.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>

#include "TestSupport.h"
#include "visorel.h"
#include "visorel/src/Rotation.h"

using namespace visorel;
using namespace visorel_test;

namespace {

// Owns one aligned cascade buffer, sized for the frontal or the profile cascade and filled on
// construction. The pointer from get() is valid only while the object lives, so keep the Cascade
// in scope for the whole detection call.
class Cascade {
 public:
  explicit Cascade(bool frontal = true)
      : mem_(cv1::AlignedAlloc(frontal ? VISOREL_FRONTAL_CASCADE_BYTES : VISOREL_PROFILE_CASCADE_BYTES)) {
    // The body may call get() because mem_ was already set in the initialiser list.
    AdaBoostFaceDector(frontal, get());
  }
  CvHidHaarClassifierCascade* get() const { return static_cast<CvHidHaarClassifierCascade*>(mem_.get()); }

 private:
  std::unique_ptr<void, AlignedDeleter> mem_;
};

// Packs a one-channel image without its row padding. cvCreateImage rounds rows up to four bytes,
// so a 241-pixel row takes 244 bytes in the image but 241 here; one memcpy of the whole image
// would shear the picture.
std::vector<unsigned char> Grey(const IplImage* img) {
  std::vector<unsigned char> v(static_cast<std::size_t>(img->width) * img->height);
  for (int r = 0; r < img->height; ++r) std::memcpy(v.data() + img->width * r, img->imageData + img->widthStep * r, img->width);
  return v;
}

// A 24-bit bottom-up BMP of a grey image.
std::string WriteBmp(const IplImage* img, const std::string& name) {
  // BMP rows are padded to a multiple of four bytes: 241 pixels give 723 bytes, stored as 724.
  const int w = img->width, h = img->height, row = (3 * w + 3) / 4 * 4;
  const std::uint32_t size = 54 + row * h;
  // Bytes not named here start at zero, which also sets the compression field to 0, meaning
  // uncompressed.
  unsigned char header[54] = {'B', 'M'};
  // Writes the low byte first, as BMP requires, whatever the byte order of the host.
  auto put = [&](int at, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) header[at + k] = static_cast<unsigned char>(v >> (8 * k));
  };
  put(2, size, 4);
  // Pixel data starts at 54, after the 14-byte file header and the 40-byte info header.
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, w, 4);
  // A positive height declares bottom-up rows, so the write loop below has to run from h - 1 down
  // to 0.
  put(22, h, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, row * h, 4);
  std::string path = std::string(::testing::TempDir()) + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(header, 1, 54, f);
  // The loop fills only the first 3 * w bytes, so the padding at the end stays zero in every row.
  std::vector<unsigned char> line(row, 0);
  for (int r = h - 1; r >= 0; --r) {
    for (int c = 0; c < w; ++c) line[3 * c] = line[3 * c + 1] = line[3 * c + 2] = img->imageData[img->widthStep * r + c];
    std::fwrite(line.data(), 1, row, f);
  }
  std::fclose(f);
  return path;
}

bool Near(int a, int b) { return a - b <= 1 && b - a <= 1; }

}  // namespace

// The memcmp spans the whole buffer, so the entry and the direct builder must leave the same value
// in every byte, not just in the fields a scan reads.
TEST(OtherEntries, AdaBoostFaceDectorBuildsTheBuiltinCascades) {
  for (bool frontal : {true, false}) {
    const std::size_t size = frontal ? VISOREL_FRONTAL_CASCADE_BYTES : VISOREL_PROFILE_CASCADE_BYTES;
    Cascade viaEntry(frontal);
    std::unique_ptr<void, AlignedDeleter> direct(cv1::AlignedAlloc(size));
    BuildBuiltinCascade(frontal, direct.get());
    EXPECT_EQ(std::memcmp(viaEntry.get(), direct.get(), size), 0);
  }
  AdaBoostFaceDector(true, nullptr);  // nothing to fill
  EXPECT_EQ(fnVisorel(), 42);
  EXPECT_EQ(nVisorel, 0);
  CVisorel a, b;
  EXPECT_EQ(&(a = b), &a);
}

TEST(OtherEntries, BufferEntryFindsAFace) {
  Cascade cascade;
  Image img = SyntheticFace(240, 200, 130, 100, 80);
  const auto grey = Grey(img.get());
  FACERECTANGLE out[VISOREL_MAX_FACES];
  int count = -1;
  // The return value is 0 here and also for the rejected input below, so only count and the boxes
  // tell the results apart.
  EXPECT_EQ(bOutFaceDectionMain(grey.data(), 240, 200, 8, 1, 10000, cascade.get(), count, out, true), 0);
  ASSERT_EQ(count, 1);
  // The box must straddle the x position 130 given to SyntheticFace; its exact edges are left
  // open.
  EXPECT_LT(out[0].x, 130);
  EXPECT_GT(out[0].x + out[0].width, 130);
  count = -1;
  // With no pixels or a zero width the entry leaves count alone, so the -1 set above must survive
  // both calls. A null cascade is different: there count becomes 0.
  EXPECT_EQ(bOutFaceDectionMain(nullptr, 240, 200, 8, 1, 10000, cascade.get(), count, out, true), 0);
  EXPECT_EQ(bOutFaceDectionMain(grey.data(), 0, 200, 8, 1, 10000, cascade.get(), count, out, true), 0);
  EXPECT_EQ(count, -1);
  // Without a cascade nothing can be found.
  EXPECT_EQ(bOutFaceDectionMain(grey.data(), 240, 200, 8, 1, 10000, nullptr, count, out, true), 0);
  EXPECT_EQ(count, 0);
}

TEST(OtherEntries, BgrBufferRowsAreRoundedUpToFourBytes) {
  Cascade cascade;
  // The widths cover each padding the test needs: 401 gives 1203 bytes rounded to 1204, 400 gives
  // 1200 with none, and 402 gives 1206 rounded to 1208.
  for (int width : {401, 400, 402}) {
    Image img = SyntheticFace(width, 200, 200, 100, 80);
    const std::size_t row = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
    if (width == 401) {
      EXPECT_EQ(row, 1204u);
    }
    // Padding bytes are garbage: the entry must skip them, not read them as pixels.
    std::vector<unsigned char> bgr(row * 200, 0xAB);
    // Only the first 3 * width bytes of a row are written, which leaves the 0xAB filler in the
    // padding.
    for (int r = 0; r < 200; ++r)
      for (int c = 0; c < width; ++c)
        for (int ch = 0; ch < 3; ++ch) bgr[row * r + 3 * c + ch] = img->imageData[img->widthStep * r + c];
    for (bool mirror : {true, false}) {
      FACERECTANGLE out[VISOREL_MAX_FACES];
      int count = -1;
      // This overload takes no bit count: the buffer is read as 24-bit rows.
      EXPECT_EQ(bOutFaceDectionMain(bgr.data(), width, 200, 1, 10000, cascade.get(), count, out, mirror), 0);
      ASSERT_EQ(count, 1) << width << " mirror " << mirror;
      EXPECT_LT(out[0].x, 200);
      EXPECT_GT(out[0].x + out[0].width, 200);
      // The box has to end inside the caller's width, even where the width is no multiple of four.
      EXPECT_LE(out[0].x + out[0].width, width);
    }
  }
}

TEST(OtherEntries, FileEntriesLeaveTheCountAloneWhenNothingLoads) {
  Cascade cascade;
  FACERECTANGLE out[VISOREL_MAX_FACES];
  bool found[3] = {false, false, false};
  // The paths are writable arrays because the file entries take char* rather than const char*.
  char missing[] = "/nonexistent/visorel/portrait.jpg";
  // This file exists but does not decode, so it gets past opening and fails later than the missing
  // path does.
  char notAnImage[] = KALYRA_SOURCE_DIR "/visorel/CMakeLists.txt";
  for (char* path : {missing, notAnImage}) {
    int count = -5;
    EXPECT_EQ(fOutFaceDectionMain(path, 1, 10000, cascade.get(), count, out, true), 0);
    EXPECT_EQ(count, -5);
    // The overload with an angle and a spread must give up in the same way, before it touches
    // count or the found flags.
    EXPECT_EQ(fOutFaceDectionMain(path, 1, 10000, cascade.get(), count, out, true, true, 10, 15, found, false), 0);
    EXPECT_EQ(count, -5);
  }
  EXPECT_FALSE(found[0] || found[1] || found[2]);
}

TEST(OtherEntries, FileEntriesFindTheFaceInAPhotoFile) {
  Cascade cascade;
  // Width 241 is no multiple of four, so the file has padded rows and a widened result would show
  // up below.
  Image img = SyntheticFace(241, 200, 150, 100, 80);
  std::string path = WriteBmp(img.get(), "visorel-face.bmp");
  // The entry needs a writable, zero-terminated name, hence the copy with an explicit terminator.
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  FACERECTANGLE out[VISOREL_MAX_FACES];
  int count = -1;
  EXPECT_EQ(fOutFaceDectionMain(name.data(), 1, 10000, cascade.get(), count, out, true), 0);
  ASSERT_EQ(count, 1);
  EXPECT_LT(out[0].x, 150);
  EXPECT_GT(out[0].x + out[0].width, 150);
  EXPECT_LE(out[0].x + out[0].width, 241);  // the loaded image is not widened
  bool found[3] = {false, false, false};
  count = -1;
  EXPECT_EQ(fOutFaceDectionMain(name.data(), 1, 10000, cascade.get(), count, out, true, true, 360, 90, found, true), 0);
  // Angle 360 makes the third pass upright, and its flag is found[1], the middle one, not
  // found[2].
  EXPECT_TRUE(found[1]);
  ASSERT_GE(count, 1);
  // The passes turned to either side may put boxes of their own first, so the last record is
  // checked rather than out[0].
  EXPECT_LT(out[count - 1].x, 150);
  EXPECT_GT(out[count - 1].x + out[count - 1].width, 150);
  std::remove(path.c_str());
}

TEST(Rotation, Angles) {
  struct Case {
    int angle, spread, a1, a2, a3;
  };
  // The third angle is the negated input plus a multiple of 360, and the first two lie one spread
  // below and above it: 30 with spread 15 gives 330, 315 and 345. The third may stay above 360:
  // -400 gives 400, while its neighbours 390 and 410 come back as 30 and 50.
  const Case cases[] = {
      {0, 15, 345, 15, 0}, {30, 15, 315, 345, 330}, {-400, 10, 30, 50, 400}, {360, 10, 350, 10, 0}, {-20, 20, 0, 40, 20},
  };
  for (const Case& c : cases) {
    int a1, a2, a3;
    RotationAngles(c.angle, c.spread, a1, a2, a3);
    EXPECT_EQ(a1, c.a1) << c.angle << " " << c.spread;
    EXPECT_EQ(a2, c.a2) << c.angle << " " << c.spread;
    EXPECT_EQ(a3, c.a3) << c.angle << " " << c.spread;
  }
}

TEST(Rotation, RotatedSizeAndPointRotation) {
  struct SizeCase {
    int w, h, angle, width, height;
  };
  // The expected widths are multiples of four while the heights need not be: 101x101 at 45 degrees
  // is 144 wide but 141 high.
  const SizeCase sizes[] = {{100, 50, 0, 100, 48}, {100, 50, 90, 48, 98}, {101, 101, 45, 144, 141}, {400, 300, 180, 400, 298}};
  for (const SizeCase& c : sizes) {
    RotatedSize r = ComputeRotatedSize(c.w, c.h, c.angle);
    EXPECT_EQ(r.width, c.width) << c.w << "x" << c.h << " at " << c.angle;
    EXPECT_EQ(r.height, c.height) << c.w << "x" << c.h << " at " << c.angle;
  }
  struct PointCase {
    int x, y, cx, cy, angle, rx, ry;
  };
  // Offsets from the centre turn so that +x goes to +y at 90 degrees. At 45 degrees 3 becomes 2.12
  // and -3 becomes -2.12; the expected 2 and -2 rule out rounding down, which would give -3.
  const PointCase points[] = {
      {10, 0, 0, 0, 90, 0, 10}, {0, 10, 0, 0, 90, -10, 0}, {3, 0, 0, 0, 45, 2, 2}, {-3, 0, 0, 0, 45, -2, -2},
      {7, 5, 5, 5, 0, 7, 5},    {5, 5, 5, 5, 30, 5, 5},
  };
  for (const PointCase& c : points) {
    CvPoint p = RotatePointDegrees(c.x, c.y, c.cx, c.cy, c.angle);
    EXPECT_EQ(p.x, c.rx) << c.x << "," << c.y << " by " << c.angle;
    EXPECT_EQ(p.y, c.ry) << c.x << "," << c.y << " by " << c.angle;
  }
}

TEST(Rotation, SamplingRowsFromTheBottom) {
  Image img(cvCreateImage(cvSize(3, 2), IPL_DEPTH_8U, 1));
  const unsigned char rows[2][3] = {{10, 20, 30}, {40, 50, 60}};  // memory rows: top, bottom
  // Rows are copied one by one because a 3-pixel row takes four bytes in the image.
  for (int r = 0; r < 2; ++r) std::memcpy(img->imageData + img->widthStep * r, rows[r], 3);
  EXPECT_EQ(SampleBilinear(img.get(), 3, 2, 0, 0), 40);        // row 0 is the bottom row
  EXPECT_EQ(SampleBilinear(img.get(), 3, 2, 0, 1), 10);
  EXPECT_EQ(SampleBilinear(img.get(), 3, 2, 0.5f, 0), 45);
  EXPECT_EQ(SampleBilinear(img.get(), 3, 2, 0.5f, 0.5f), 30);  // (40 + 50 + 10 + 20) / 4
  // Column 2 has no right neighbour to blend with, so the result is (60 + 30) / 2.
  EXPECT_EQ(SampleBilinear(img.get(), 3, 2, 2, 0.5f), 45);     // last column: along y only
  EXPECT_EQ(SampleBilinear(img.get(), 3, 2, 2, 1), 30);
  // Valid positions run from 0 to 2 in x and 0 to 1 in y, ends included; a hundredth beyond gives
  // white.
  EXPECT_EQ(SampleBilinear(img.get(), 3, 2, -0.01f, 0), 255);
  EXPECT_EQ(SampleBilinear(img.get(), 3, 2, 2.01f, 0), 255);
  EXPECT_EQ(SampleBilinear(img.get(), 3, 2, 0, 1.01f), 255);

  // Rotating by 0 into an image of the same size copies it.
  Image face = SyntheticFace(64, 40, 32, 20, 30);
  Image same(cvCreateImage(cvSize(64, 40), IPL_DEPTH_8U, 1));
  RotateImageBilinear(face.get(), 0, same.get());
  EXPECT_EQ(Grey(same.get()), Grey(face.get()));
  // By 180 the picture turns over (the outermost pixels may fall just outside and turn white).
  RotateImageBilinear(face.get(), 180, same.get());
  // A half turn takes (x, y) to (63 - x, 39 - y). The grid stays off the border, and the tolerance
  // of 1 absorbs interpolation rounding. The casts matter because imageData is plain char, where
  // bright pixels can be negative.
  for (int y = 1; y < 39; y += 3)
    for (int x = 1; x < 63; x += 5)
      EXPECT_NEAR(static_cast<unsigned char>(same->imageData[same->widthStep * y + x]),
                  static_cast<unsigned char>(face->imageData[face->widthStep * (39 - y) + 63 - x]), 1);
}

TEST(Rotation, MappingBackWithClipping) {
  const RotatedSize rotated{64, 64};
  struct Case {
    FACERECTANGLE box;
    int angle;
    FACERECTANGLE want;  // x, y within one pixel; sizes exact
  };
  // The 64-pixel rotated picture is centred on the 60-pixel one, which shifts boxes by 2 at angle
  // 0: x 10 becomes 8. In the second row 45 becomes 43, and the right edge 63 is cut to 59,
  // leaving 16.
  const Case cases[] = {
      {{10, 10, 20, 20}, 0, {8, 8, 20, 20}},    // extent below 1.2 w: the box keeps its extent
      {{45, 45, 20, 20}, 0, {43, 43, 16, 16}},  // clipped at the right and bottom edges
      {{0, 0, 20, 20}, 0, {0, 0, 20, 20}},      // raised to 0 at the left and top
      {{22, 22, 20, 20}, 45, {16, 18, 24, 24}}, // turned: 1.2 w centred in the wider extent
      {{40, 5, 20, 20}, 45, {39, 16, 20, 20}},  // turned; the clipped extent is below 1.2 w
  };
  for (const Case& c : cases) {
    std::vector<FACERECTANGLE> boxes{c.box};
    MapRotatedFaceBoxes(boxes, rotated, 60, 60, c.angle);
    const FACERECTANGLE& b = boxes[0];
    SCOPED_TRACE(::testing::Message() << c.box.x << "," << c.box.y << " at " << c.angle << " -> " << b.x << ","
                                      << b.y << " " << b.width << "x" << b.height);
    EXPECT_TRUE(Near(b.x, c.want.x));
    EXPECT_TRUE(Near(b.y, c.want.y));
    // The x of the input box picks the checks, so changing 45 or 40 in the table changes which
    // branch a row takes.
    if (c.box.x == 45) {
      EXPECT_EQ(b.x + b.width, 59);
      EXPECT_EQ(b.y + b.height, 59);
    } else if (c.box.x == 40) {
      EXPECT_EQ(b.x + b.width, 59);
      EXPECT_EQ(b.height, b.width);
    } else {
      // Width may be off by one pixel like x and y, but the box must be exactly square.
      EXPECT_TRUE(Near(b.width, c.want.width));
      EXPECT_EQ(b.width, b.height);
    }
    EXPECT_GE(b.width, 0);
    EXPECT_GE(b.height, 0);
  }
}

TEST(Rotation, RotatedEntryTriesTheAnglesItIsGiven) {
  Cascade cascade;
  Image img = SyntheticFace(240, 200, 120, 100, 80);
  const auto grey = Grey(img.get());
  FACERECTANGLE out[VISOREL_MAX_FACES];

  // Spread 0 or rotate false: nothing is written.
  int count = -2;
  bool found[3] = {false, false, false};
  EXPECT_EQ(bOutFaceDectionMain(grey.data(), 240, 200, 8, 1, 10000, cascade.get(), count, out, true, true, 10, 0, found,
                                false),
            0);
  EXPECT_EQ(bOutFaceDectionMain(grey.data(), 240, 200, 8, 1, 10000, cascade.get(), count, out, true, false, 10, 15,
                                found, false),
            0);
  EXPECT_EQ(count, -2);
  EXPECT_FALSE(found[0] || found[1] || found[2]);

  // Angle 0, spread 15: 345 and 15 degrees only, never the upright picture.
  EXPECT_EQ(bOutFaceDectionMain(grey.data(), 240, 200, 8, 1, 10000, cascade.get(), count, out, true, true, 0, 15, found,
                                false),
            0);
  EXPECT_FALSE(found[1]);
  // A count that is no longer -2 shows the passes ran; whether a tilted pass finds anything is
  // left open.
  EXPECT_GE(count, 0);

  // Angle 360 turns the third pass into an upright one: the face is found there and mapped back.
  bool upright[3] = {false, false, false};
  count = -2;
  bOutFaceDectionMain(grey.data(), 240, 200, 8, 1, 10000, cascade.get(), count, out, true, true, 360, 90, upright,
                      false);
  ASSERT_TRUE(upright[1]);
  ASSERT_GE(count, 1);
  const FACERECTANGLE& last = out[count - 1];  // the upright list comes last
  EXPECT_LT(last.x, 120);
  EXPECT_GT(last.x + last.width, 120);
  EXPECT_LT(last.y, 100);
  EXPECT_GT(last.y + last.height, 100);
}

TEST(OtherEntries, SharedLibraryExportsTheEntries) {
  void* lib = dlopen(KALYRA_RUNTIME_DIR "/libvisorel.so", RTLD_NOW | RTLD_LOCAL);
  // On glibc a null handle means RTLD_DEFAULT, so without this stop the lookups would search the
  // running program instead.
  ASSERT_NE(lib, nullptr) << dlerror();
  // dlsym matches names literally, so each entry must be exported unmangled. For the overloaded
  // names one overload has to carry the plain name.
  for (const char* name :
       {"AdaBoostFaceDector", "bOutFaceDectionMain", "fOutFaceDectionMain", "fnVisorel", "nVisorel", "DllMain"})
    EXPECT_NE(dlsym(lib, name), nullptr) << name;
  // For a variable dlsym returns its address, which is valid only until dlclose.
  EXPECT_EQ(*static_cast<int*>(dlsym(lib, "nVisorel")), 0);
  dlclose(lib);
}
