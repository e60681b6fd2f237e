/*
 * Turns stage texts or the built-in cascade into owning handles, lays a cascade out in the aligned
 * buffer that detection runs on, and makes the grey pictures to scan. A test usually parses or
 * loads a cascade, builds a HidBuffer from it and passes the buffer's pointer with an image to the
 * detector. Cascades, buffers and images free themselves at scope end, so the raw pointers taken
 * from them must not outlive their owners.
 */
#pragma once
// Helpers shared by the Visorel tests: owned cascades and buffers, synthetic images.
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "visorel/src/HidCascade.h"

namespace visorel_test {

struct CascadeDeleter {
  // The release call takes the address of a pointer; here that is the by-value parameter, not the
  // one inside the unique_ptr.
  void operator()(visorel::CvHaarClassifierCascade* c) const { visorel::ReleaseHaarCascade(&c); }
};
using LoadedCascade = std::unique_ptr<visorel::CvHaarClassifierCascade, CascadeDeleter>;

struct AlignedDeleter {
  void operator()(void* p) const { cv1::AlignedFree(p); }
};

// A loaded cascade's evaluation form in a buffer of its exact size.
class HidBuffer {
 public:
  explicit HidBuffer(const visorel::CvHaarClassifierCascade* cascade)
      : size_(visorel::HidCascadeSize(cascade)), mem_(cv1::AlignedAlloc(size_)) {
    visorel::cvCreateHidHaarClassifierCascade1(cascade, nullptr, nullptr, nullptr, 1.0, mem_.get());
  }
  CvHidHaarClassifierCascade* get() const { return static_cast<CvHidHaarClassifierCascade*>(mem_.get()); }
  std::size_t size() const { return size_; }

 private:
  // Must stay declared before mem_: members are initialised in declaration order, and the
  // allocation reads this size.
  std::size_t size_;
  std::unique_ptr<void, AlignedDeleter> mem_;
};

inline LoadedCascade Parse(const std::vector<std::string>& stages, int w = 20, int h = 20) {
  // Borrows the characters of the strings in stages, which stay alive until the parse call
  // returns.
  std::vector<const char*> texts;
  for (const auto& s : stages) texts.push_back(s.c_str());
  return LoadedCascade(visorel::ParseCartCascade(texts.data(), static_cast<int>(texts.size()), w, h));
}

inline LoadedCascade LoadBuiltin(bool frontal) {
  return LoadedCascade(visorel::cvLoadHaarClassifierCascade(frontal, visorel::kDefaultFaceCascade, cvSize(20, 20)));
}

struct ImageDeleter {
  void operator()(IplImage* p) const { cvReleaseImage(&p); }
};
using Image = std::unique_ptr<IplImage, ImageDeleter>;

// Smooth random texture: random blobs blurred, so that windows reach past the first stages.
inline Image RandomGrey(int w, int h, unsigned seed) {
  Image img(cvCreateImage(cvSize(w, h), IPL_DEPTH_8U, 1));
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img->imageData[y * img->widthStep + x] = static_cast<char>(rng() % 256);
  // Gives a kernel of 1, 3 or 5, odd as Gaussian smoothing requires. It is drawn after the pixels,
  // so it depends on the picture's size as well as the seed.
  int k = 1 + 2 * static_cast<int>(rng() % 3);
  cvSmooth(img.get(), img.get(), CV_GAUSSIAN, k, k);
  return img;
}

// A drawn face: light oval, dark eyes and brows, a nose shadow and a mouth, in a grey image.
inline Image SyntheticFace(int w, int h, int cx, int cy, int size, int background = 90) {
  Image img(cvCreateImage(cvSize(w, h), IPL_DEPTH_8U, 1));
  cvSet(img.get(), cvScalarAll(background));
  const double s = size / 100.0;
  // Offsets are in hundredths of size and truncate toward zero: with size 90 and centre (70, 80),
  // P(-20, -12) is (70 - 18, 80 - 10) = (52, 70).
  auto P = [&](double dx, double dy) { return cvPoint(cx + static_cast<int>(dx * s), cy + static_cast<int>(dy * s)); };
  auto S = [&](double a, double b) { return cvSize(static_cast<int>(a * s), static_cast<int>(b * s)); };
  // Thickness -1 fills the ellipse. The oval comes first because later shapes paint over it.
  cvEllipse(img.get(), P(0, 5), S(46, 60), 0, 0, 360, cvScalarAll(200), -1);
  cvEllipse(img.get(), P(-20, -12), S(11, 5), 0, 0, 360, cvScalarAll(40), -1);
  cvEllipse(img.get(), P(20, -12), S(11, 5), 0, 0, 360, cvScalarAll(40), -1);
  cvEllipse(img.get(), P(-20, -26), S(15, 3), 0, 0, 360, cvScalarAll(70), -1);
  cvEllipse(img.get(), P(20, -26), S(15, 3), 0, 0, 360, cvScalarAll(70), -1);
  cvEllipse(img.get(), P(0, 14), S(6, 4), 0, 0, 360, cvScalarAll(140), -1);
  cvEllipse(img.get(), P(0, 34), S(18, 5), 0, 0, 360, cvScalarAll(80), -1);
  cvSmooth(img.get(), img.get(), CV_GAUSSIAN, 5, 5);
  return img;
}

}  // namespace visorel_test
