/*
 * Writes a small PNG with the GDI+ layer and loads it back through cvLoadImage in colour, grey and
 * unchanged form, then checks that bad input gives null.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/cv1/LoadImage.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

// The folder is named after the process id, so two of these alive at once in one process would
// share it, and the first destroyed would empty it for both.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    path = std::filesystem::temp_directory_path() / ("kalyra_cv1_load_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
};

// Looks up the PNG encoder by MIME type. The byte size is asked for first, because it can exceed n
// structures: the strings they point to lie in the same buffer. A failed ASSERT here ends this
// helper, not the calling test.
void SavePng(Gdiplus::Bitmap& b, const std::filesystem::path& p) {
  UINT n = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&n, &size);
  std::vector<BYTE> buf(size);
  auto* info = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
  Gdiplus::GetImageEncoders(n, size, info);
  for (UINT i = 0; i < n; ++i)
    if (std::wstring(info[i].MimeType) == L"image/png") {
      ASSERT_EQ(b.Save(p.wstring().c_str(), &info[i].Clsid), Gdiplus::Ok);
    }
}

}  // namespace

TEST(LoadImage, ColourGreyAndUnchangedFromOurCodecs) {
  TempDir dir;
  Gdiplus::Bitmap b(5, 3);
  b.SetPixel(1, 2, Gdiplus::Color(255, 200, 100, 50));
  b.SetPixel(4, 0, Gdiplus::Color(0, 10, 20, 30));
  SavePng(b, dir.path / "a.png");
  const std::string name = (dir.path / "a.png").string();

  IplImage* colour = cvLoadImage(name.c_str());
  ASSERT_NE(colour, nullptr);
  EXPECT_EQ(colour->width, 5);
  EXPECT_EQ(colour->height, 3);
  EXPECT_EQ(colour->nChannels, 3);
  EXPECT_EQ(colour->depth, IPL_DEPTH_8U);
  // Two rows down and one 3-byte pixel in is pixel (1, 2), stored as blue, green, red.
  const auto* px = reinterpret_cast<unsigned char*>(colour->imageData + 2 * colour->widthStep + 3);
  EXPECT_EQ(px[0], 50);
  EXPECT_EQ(px[1], 100);
  EXPECT_EQ(px[2], 200);
  cvReleaseImage(&colour);

  IplImage* grey = cvLoadImage(name.c_str(), CV_LOAD_IMAGE_GRAYSCALE);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->nChannels, 1);
  const int g = static_cast<unsigned char>(grey->imageData[2 * grey->widthStep + 1]);
  EXPECT_NEAR(g, 0.299 * 200 + 0.587 * 100 + 0.114 * 50, 1.0);
  cvReleaseImage(&grey);

  IplImage* raw = cvLoadImage(name.c_str(), CV_LOAD_IMAGE_UNCHANGED);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->nChannels, 4);
  // Pixel 4 of row 0 starts at byte 16, and its alpha is the fourth byte.
  EXPECT_EQ(static_cast<unsigned char>(raw->imageData[4 * 4 + 3]), 0);
  cvReleaseImage(&raw);
}

TEST(LoadImage, MissingOrCorruptGivesNull) {
  TempDir dir;
  EXPECT_EQ(cvLoadImage((dir.path / "none.png").string().c_str()), nullptr);
  // The stream is a temporary, so the file is flushed and closed before the load.
  std::ofstream(dir.path / "bad.jpg") << "\xFF\xD8 not really a jpeg";
  EXPECT_EQ(cvLoadImage((dir.path / "bad.jpg").string().c_str()), nullptr);
  EXPECT_EQ(cvLoadImage(nullptr), nullptr);
}
