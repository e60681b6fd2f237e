/*
 * Checks the detection pipeline from its small steps up to whole scans. Width alignment, the
 * padded BGR copy and the removal of nested boxes run on hand-made data with exact results. The
 * later tests send synthetic pictures through DetectFacesInBuffer and compare modes, mirroring,
 * grey against colour input, and output capacities. Each of those builds its own Frontal cascade,
 * so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "visorel/src/Pipeline.h"

using namespace visorel;
using namespace visorel_test;

namespace {

// The built-in frontal cascade in its own aligned buffer.
class Frontal {
 public:
  // mem_ is allocated before the body runs, so the builder gets a buffer of full size.
  Frontal() : mem_(cv1::AlignedAlloc(kFrontalCascadeBytes)) { BuildBuiltinCascade(true, mem_.get()); }
  CvHidHaarClassifierCascade* get() const { return static_cast<CvHidHaarClassifierCascade*>(mem_.get()); }

 private:
  std::unique_ptr<void, AlignedDeleter> mem_;
};

// Drops the row padding of the image for any channel count: a grey row of 401 pixels takes 404
// bytes in the image but 401 here.
std::vector<unsigned char> Bytes(const IplImage* img) {
  std::vector<unsigned char> v(static_cast<std::size_t>(img->width) * img->height * img->nChannels);
  const std::size_t row = static_cast<std::size_t>(img->width) * img->nChannels;
  for (int r = 0; r < img->height; ++r) std::memcpy(v.data() + row * r, img->imageData + img->widthStep * r, row);
  return v;
}

// The comparisons are strict, so a point on the border does not count as inside.
bool Contains(const FACERECTANGLE& b, int x, int y) { return x > b.x && x < b.x + b.width && y > b.y && y < b.y + b.height; }

}  // namespace

TEST(Pipeline, AlignWidthTo4) {
  const std::pair<int, int> cases[] = {{400, 400}, {401, 404}, {402, 404}, {403, 404}, {404, 404}, {1, 4}};
  for (auto [w, aligned] : cases) EXPECT_EQ(AlignWidthTo4(w), aligned) << w;
}

TEST(Pipeline, PaddedBgrCopies) {
  const int w = 401, h = 3;
  std::vector<unsigned char> grey(w * h), bgr(3 * w * h);
  // Adding 1 keeps source bytes away from 0, so a real pixel cannot pass for black padding.
  for (std::size_t k = 0; k < grey.size(); ++k) grey[k] = static_cast<unsigned char>(k % 251 + 1);
  for (std::size_t k = 0; k < bgr.size(); ++k) bgr[k] = static_cast<unsigned char>(k % 253 + 1);
  // 32 stands for an unsupported bit count: the call still returns 1 and sets the stride, but the
  // picture comes out black.
  for (int bitCount : {8, 24, 32}) {
    // The 0xEE filler exposes any output byte the conversion forgets to write, padding included.
    std::vector<unsigned char> out(3 * 404 * h, 0xEE);
    int stride = 0;
    EXPECT_EQ(ConvertToPaddedBgr(bitCount == 8 ? grey.data() : bgr.data(), w, h, bitCount, out.data(), stride), 1);
    // The stride counts pixels, not bytes; one output row is 3 * 404 bytes.
    EXPECT_EQ(stride, 404);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < 404; ++c)
        for (int ch = 0; ch < 3; ++ch) {
          const unsigned char got = out[3 * 404 * r + 3 * c + ch];
          unsigned char want = 0;  // padding columns and unknown bit counts are black
          if (c < w && bitCount == 8) want = grey[w * r + c];
          if (c < w && bitCount == 24) want = bgr[3 * w * r + 3 * c + ch];
          ASSERT_EQ(got, want) << bitCount << " row " << r << " col " << c;
        }
  }
  // A 24-bit buffer already 4-aligned is copied as it is.
  std::vector<unsigned char> in(3 * 8 * 2, 7), out(3 * 8 * 2, 0);
  int stride = 0;
  ConvertToPaddedBgr(in.data(), 8, 2, 24, out.data(), stride);
  EXPECT_EQ(out, in);
}

TEST(Pipeline, NestedBoxRemoval) {
  struct Case {
    std::vector<FACERECTANGLE> in, out;
  };
  // A box goes when an unmarked earlier box lies strictly inside it and three times the inner area
  // exceeds the outer area. For 50x50 in 80x80, 7500 is above 6400, so the outer box goes; for
  // 20x20 it is only 1200. In the fifth case 80x80 would mark 100x100 with 19200 against 10000,
  // but it is marked itself, and 7500 is too little.
  const Case cases[] = {
      {{{10, 10, 50, 50}, {0, 0, 80, 80}}, {{10, 10, 50, 50}}},                   // later outer box goes
      {{{0, 0, 80, 80}, {10, 10, 50, 50}}, {{0, 0, 80, 80}, {10, 10, 50, 50}}},   // earlier outer box stays
      {{{10, 10, 20, 20}, {0, 0, 80, 80}}, {{10, 10, 20, 20}, {0, 0, 80, 80}}},   // 1200 is not above 6400
      {{{0, 10, 50, 50}, {0, 0, 80, 80}}, {{0, 10, 50, 50}, {0, 0, 80, 80}}},     // shared left edge: not inside
      // B is marked by A, so it cannot mark C, which A alone is too small to mark.
      {{{10, 10, 50, 50}, {0, 0, 80, 80}, {-10, -10, 100, 100}}, {{10, 10, 50, 50}, {-10, -10, 100, 100}}},
      {{{10, 10, 50, 50}, {0, 0, 80, 80}, {1, 1, 75, 75}}, {{10, 10, 50, 50}}},   // two in a row both go
  };
  for (const Case& c : cases) {
    std::vector<FACERECTANGLE> boxes = c.in;
    int count = static_cast<int>(boxes.size());
    // The array is compacted in place and count is lowered to match, so survivors keep their order
    // at the front.
    RemoveNestedBoxes(boxes.data(), count);
    ASSERT_EQ(count, static_cast<int>(c.out.size())) << c.in.size();
    for (int k = 0; k < count; ++k) {
      EXPECT_EQ(boxes[k].x, c.out[k].x);
      EXPECT_EQ(boxes[k].width, c.out[k].width);
    }
  }
}

TEST(Pipeline, FindsASyntheticFaceInEveryMode) {
  Frontal cascade;
  Image img = SyntheticFace(320, 240, 140, 120, 80);
  const std::vector<unsigned char> grey = Bytes(img.get());
  for (int mode : {0, 1, 2}) {
    for (bool mirror : {false, true}) {
      FACERECTANGLE out[16];
      int count = -1;
      EXPECT_EQ(DetectFacesInBuffer(grey.data(), 320, 240, 8, mode, 10000, cascade.get(), count, out, 16, mirror), 0);
      ASSERT_EQ(count, 1) << "mode " << mode << " mirror " << mirror;
      EXPECT_TRUE(Contains(out[0], 140, 120));
      // The size limits are loose on purpose of the check: they reject a box far from the drawn
      // size without fixing the scan's step.
      EXPECT_GT(out[0].width, 60);
      EXPECT_LT(out[0].width, 140);
      if (mode == 2) {
        EXPECT_EQ(out[0].width % 2 + out[0].x % 2 + out[0].y % 2, 0);  // twice the level's box
      }
    }
  }
}

TEST(Pipeline, MirroredBoxesMapBackToTheUnpaddedImage) {
  // 401 pixels wide: padded to 404 with black columns on the right, which the mirror puts on the left.
  Frontal cascade;
  Image img = SyntheticFace(401, 300, 120, 150, 70);
  const std::vector<unsigned char> grey = Bytes(img.get());
  FACERECTANGLE mirrored[16];
  int count = 0;
  DetectFacesInBuffer(grey.data(), 401, 300, 8, 1, 10000, cascade.get(), count, mirrored, 16, true);
  ASSERT_EQ(count, 1);
  EXPECT_TRUE(Contains(mirrored[0], 120, 150));

  // The same scan by hand: flip the padded image, detect plainly, map x to 404 - (x + width).
  Image padded(cvCreateImage(cvSize(404, 300), IPL_DEPTH_8U, 3));
  // cvCreateImage leaves pixels unset, so this is what makes columns 401 to 403 black.
  cvSetZero(padded.get());
  // cvCvtColor needs source and destination of equal size; the region narrows the 404-wide image
  // to the 401 columns of the source.
  cvSetImageROI(padded.get(), cvRect(0, 0, 401, 300));
  cvCvtColor(img.get(), padded.get(), CV_GRAY2BGR);
  // Without the reset cvFlip would see only the 401-wide region, and its size would not match
  // flipped.
  cvResetImageROI(padded.get());
  Image flipped(cvCreateImage(cvSize(404, 300), IPL_DEPTH_8U, 3));
  cvFlip(padded.get(), flipped.get(), 1);
  FACERECTANGLE plain[16];
  int plainCount = 0;
  DetectFacesPlain(flipped.get(), cascade.get(), 1, plainCount, plain, 10000, 16);
  ASSERT_EQ(plainCount, 1);
  // Positions mirror about the padded width 404, not 401: a flipped box from 250 to 330 would
  // start at 404 - 330 = 74.
  EXPECT_EQ(mirrored[0].x, 404 - (plain[0].x + plain[0].width));
  EXPECT_EQ(mirrored[0].y, plain[0].y);
  EXPECT_EQ(mirrored[0].width, plain[0].width);
  EXPECT_EQ(mirrored[0].height, plain[0].height);
}

// A grey buffer is scanned as grey, a colour one through its grey copy: the grey working image
// must be that grey copy, padding included, and the boxes the same in every mode, plain and
// mirrored.
TEST(Pipeline, GreyAndColourBuffersOfOnePictureGiveTheSameBoxes) {
  Frontal cascade;
  // 320 needs no padding and 401 is padded to 404, so both forms of the working image are
  // compared.
  for (int width : {320, 401}) {
    Image img = SyntheticFace(width, 240, 120, 110, 80);
    Image second = SyntheticFace(width, 240, 250, 140, 50);
    // Keeps the brighter pixel of the two pictures, which puts both faces into img.
    cvMax(img.get(), second.get(), img.get());
    const std::vector<unsigned char> grey = Bytes(img.get());
    std::vector<unsigned char> bgr(3 * grey.size());
    for (std::size_t k = 0; k < grey.size(); ++k) bgr[3 * k] = bgr[3 * k + 1] = bgr[3 * k + 2] = grey[k];
    ImagePtr working = CreateWorkingImage(grey.data(), width, 240, 8);
    ImagePtr colour = CreatePaddedImage(grey.data(), width, 240, 8);
    ASSERT_EQ(working->nChannels, 1);
    ASSERT_EQ(working->width, colour->width);
    Image greyCopy(cvCreateImage(cvGetSize(colour.get()), IPL_DEPTH_8U, 1));
    cvCvtColor(colour.get(), greyCopy.get(), CV_BGR2GRAY);
    EXPECT_EQ(Bytes(working.get()), Bytes(greyCopy.get())) << "width " << width;
    for (int mode : {0, 1, 2, 3}) {
      for (bool mirror : {false, true}) {
        FACERECTANGLE fromGrey[16], fromColour[16];
        // The different start values make the comparison fail if neither call writes its count.
        int greyCount = -1, colourCount = -2;
        DetectFacesInBuffer(grey.data(), width, 240, 8, mode, 10000, cascade.get(), greyCount, fromGrey, 16, mirror);
        DetectFacesInBuffer(bgr.data(), width, 240, 24, mode, 10000, cascade.get(), colourCount, fromColour, 16,
                            mirror);
        ASSERT_EQ(greyCount, colourCount) << "width " << width << " mode " << mode << " mirror " << mirror;
        // Equal counts alone would also hold if both scans found nothing.
        EXPECT_GT(greyCount, 0) << "width " << width << " mode " << mode << " mirror " << mirror;
        for (int k = 0; k < greyCount; ++k)
          EXPECT_EQ(std::memcmp(&fromGrey[k], &fromColour[k], sizeof(FACERECTANGLE)), 0)
              << "width " << width << " mode " << mode << " mirror " << mirror << " box " << k;
      }
    }
  }
}

TEST(Pipeline, OutputIsBoundedByItsCapacity) {
  Frontal cascade;
  // Three faces side by side.
  Image img(cvCreateImage(cvSize(480, 160), IPL_DEPTH_8U, 1));
  for (int k = 0; k < 3; ++k) {
    Image face = SyntheticFace(160, 160, 80, 80, 80);
    // Each 160-pixel face goes into its own region, since cvCopy needs source and destination of
    // equal size.
    cvSetImageROI(img.get(), cvRect(160 * k, 0, 160, 160));
    cvCopy(face.get(), img.get());
  }
  cvResetImageROI(img.get());
  const std::vector<unsigned char> grey = Bytes(img.get());
  FACERECTANGLE out[4];
  int count = 0;
  DetectFacesInBuffer(grey.data(), 480, 160, 8, 1, 10000, cascade.get(), count, out, 4, true);
  ASSERT_EQ(count, 3);
  FACERECTANGLE guard = {-7, -7, -7, -7};
  // out[2] is the first record past a capacity of 2, so it must keep its -7 after the next call.
  out[2] = guard;
  DetectFacesInBuffer(grey.data(), 480, 160, 8, 1, 10000, cascade.get(), count, out, 2, true);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(out[2].x, -7);
  // With capacity 0 the faces are still in the picture, yet count must be 0; this call also covers
  // the unmirrored path.
  DetectFacesInBuffer(grey.data(), 480, 160, 8, 1, 10000, cascade.get(), count, out, 0, false);
  EXPECT_EQ(count, 0);
}
