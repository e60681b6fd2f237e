/*
 * Checks the image codecs through real files in a temporary folder that each such test creates and
 * removes. Bitmaps are saved with an encoder looked up by MIME type and loaded again, then
 * compared exactly for PNG and BMP and within a tolerance for JPEG. Other tests write hand-made or
 * damaged bytes to reach cases the encoders do not produce, and expect a failed load to give a 0 x
 * 0 bitmap with an error status.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/core/File.h"
#include "platform/gdiplus/tests/TestImages.h"

using namespace Gdiplus;
using gfxtest::At;
using gfxtest::Wide;

namespace {

// Asks for the sizes first, then fetches the list into a buffer of that many bytes. The CLSID is
// returned by value because the buffer ends with the call. An unlisted type fails the test and
// yields an empty CLSID.
CLSID EncoderFor(const wchar_t* mime) {
  UINT n = 0, size = 0;
  EXPECT_EQ(GetImageEncodersSize(&n, &size), Ok);
  std::vector<BYTE> buf(size);
  auto* info = reinterpret_cast<ImageCodecInfo*>(buf.data());
  EXPECT_EQ(GetImageEncoders(n, size, info), Ok);
  for (UINT i = 0; i < n; ++i)
    if (std::wstring(info[i].MimeType) == mime) return info[i].Clsid;
  ADD_FAILURE() << "no encoder";
  return CLSID();
}

// Reads raw bytes without newline translation. A file that cannot be opened gives an empty vector,
// not an error.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Replaces any earlier content. The stream closes on return, so a decoder opened afterwards sees
// all the bytes.
void WriteAll(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Three frames of 3 x 2: red (10/100 s), blue (25/100 s), then a transparent frame over the blue (7/100 s).
const std::vector<std::uint8_t> kAnimatedGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x21, 0xff, 0x0b, 0x4e, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45,
    0x32, 0x2e, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x02,
    0x02, 0x84, 0x5f, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x19, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00,
    0x02, 0x00, 0x80, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x02, 0x02, 0x84, 0x5f, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x07,
    0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x02, 0x02, 0x84, 0x5f, 0x00, 0x3b};

}  // namespace

TEST(Codecs, EncoderListHasTheThreeMimeTypes) {
  UINT n = 0, size = 0;
  ASSERT_EQ(GetImageEncodersSize(&n, &size), Ok);
  EXPECT_EQ(n, 3u);
  std::vector<BYTE> buf(size);
  auto* info = reinterpret_cast<ImageCodecInfo*>(buf.data());
  ASSERT_EQ(GetImageEncoders(n, size, info), Ok);
  // Fixes the position of the JPEG entry as well as its presence.
  EXPECT_EQ(std::wstring(info[1].MimeType), L"image/jpeg");
  // One byte less than the reported size must be refused, since the list would not fit.
  EXPECT_EQ(GetImageEncoders(n, size - 1, info), InvalidParameter);
}

TEST(Codecs, PngRoundTripIsExactWithAlpha) {
  auto dir = gfxtest::TempFolder("png");
  std::unique_ptr<Bitmap> b(gfxtest::RandomBitmap(13, 9, 3, 2));
  // Colour under alpha 0 is kept too: straight alpha survives.
  const CLSID png = EncoderFor(L"image/png");
  ASSERT_EQ(b->Save(Wide(dir / "a.png").c_str(), &png), Ok);
  Bitmap back(Wide(dir / "a.png").c_str());
  ASSERT_EQ(back.GetLastStatus(), Ok);
  ASSERT_EQ(back.GetWidth(), 13u);
  ASSERT_EQ(back.GetHeight(), 9u);
  EXPECT_EQ(back.GetPixelFormat(), PixelFormat32bppARGB);
  // Compares all 468 bytes, so an encoder that premultiplied or cleared hidden colours would fail
  // here.
  EXPECT_EQ(std::memcmp(back.PixelBytes(), b->PixelBytes(), 13 * 9 * 4), 0);
  std::filesystem::remove_all(dir);
}

TEST(Codecs, JpegRoundTripWithinToleranceAndQualityMatters) {
  auto dir = gfxtest::TempFolder("jpeg");
  Bitmap b(32, 24);
  // Smooth ramps suit JPEG and keep the error small. The largest values, 31 * 8 = 248 and 23 * 10
  // = 230, still fit a BYTE.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) b.SetPixel(x, y, Color(255, static_cast<BYTE>(x * 8), static_cast<BYTE>(y * 10), 90));
  const CLSID jpeg = EncoderFor(L"image/jpeg");
  ULONG quality = 95;
  EncoderParameters params;
  params.Count = 1;
  params.Parameter[0].Guid = EncoderQuality;
  params.Parameter[0].Type = EncoderParameterValueTypeLong;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Value = &quality;
  ASSERT_EQ(b.Save(Wide(dir / "hi.jpg").c_str(), &jpeg, &params), Ok);
  // The parameter holds a pointer to quality, so changing the variable is enough for the second
  // save. It has to stay alive until that save is done.
  quality = 5;
  ASSERT_EQ(b.Save(Wide(dir / "lo.jpg").c_str(), &jpeg, &params), Ok);
  ASSERT_EQ(b.Save(Wide(dir / "default.jpg").c_str(), &jpeg), Ok);
  EXPECT_LT(std::filesystem::file_size(dir / "lo.jpg"), std::filesystem::file_size(dir / "hi.jpg"));

  Bitmap back(Wide(dir / "hi.jpg").c_str());
  ASSERT_EQ(back.GetWidth(), 32u);
  EXPECT_EQ(back.GetPixelFormat(), PixelFormat24bppRGB);
  // Collects the largest difference of any channel over all pixels, so one bound covers the whole
  // picture.
  int worst = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      Color a, c;
      b.GetPixel(x, y, &a);
      back.GetPixel(x, y, &c);
      worst = std::max({worst, std::abs(a.GetR() - c.GetR()), std::abs(a.GetG() - c.GetG()),
                        std::abs(a.GetB() - c.GetB())});
      EXPECT_EQ(c.GetA(), 255);
    }
  EXPECT_LE(worst, 12);
  std::filesystem::remove_all(dir);
}

TEST(Codecs, Bmp24HeaderBytesAndRoundTrip) {
  auto dir = gfxtest::TempFolder("bmp");
  std::unique_ptr<Bitmap> b(gfxtest::RandomBitmap(3, 2, 4, 1));
  const CLSID bmp = EncoderFor(L"image/bmp");
  ASSERT_EQ(b->Save(Wide(dir / "a.bmp").c_str(), &bmp), Ok);
  const auto bytes = ReadAll(dir / "a.bmp");
  // 3 pixels * 3 bytes = 9, padded to 12 per row; 2 rows bottom to top after a 54-byte header.
  ASSERT_EQ(bytes.size(), 54u + 24u);
  // Little-endian fields: file size 78 = 54 + 24, pixel offset 54, info header size 40, width 3,
  // height 2, 1 plane, 24 bits, no compression, and 24 bytes of pixels.
  const std::uint8_t header[] = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0,
                                 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0};
  for (size_t i = 0; i < sizeof header; ++i) EXPECT_EQ(bytes[i], header[i]) << "byte " << i;
  // First stored row is the bottom row.
  EXPECT_EQ(bytes[54], At(*b, 0, 1) & 0xFF);
  Bitmap back(Wide(dir / "a.bmp").c_str());
  ASSERT_EQ(back.GetWidth(), 3u);
  EXPECT_EQ(back.GetPixelFormat(), PixelFormat24bppRGB);
  // These 24 bytes are 6 pixels of 4 bytes in memory; that they equal the 2 padded rows of 12 in
  // the file is a coincidence of this size.
  EXPECT_EQ(std::memcmp(back.PixelBytes(), b->PixelBytes(), 24), 0);
  std::filesystem::remove_all(dir);
}

TEST(Codecs, BmpVariantsDecode) {
  auto dir = gfxtest::TempFolder("bmpvar");
  // A top-down 8-bit palette bitmap, 2 x 2: palette 0 = red, 1 = green.
  std::vector<std::uint8_t> pal = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0,
                                   0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 8, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0,
                                   0, 1, 0, 0, 1, 1, 0, 0};
  // The height field FE FF FF FF is -2, which marks rows stored top to bottom. Pixels start at 62,
  // after 54 header bytes and two palette entries of 4. Each row is 2 indices and 2 padding bytes:
  // 0, 1 and then 1, 1. Read bottom-up, pixel (0, 0) would come out green instead of red.
  WriteAll(dir / "p.bmp", pal);
  Bitmap b(Wide(dir / "p.bmp").c_str());
  ASSERT_EQ(b.GetWidth(), 2u);
  EXPECT_EQ(At(b, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(At(b, 1, 0), 0xFF00FF00u);
  EXPECT_EQ(At(b, 0, 1), 0xFF00FF00u);
  std::filesystem::remove_all(dir);
}

TEST(Codecs, AnimatedGifFramesAndDelays) {
  auto dir = gfxtest::TempFolder("gif");
  WriteAll(dir / "a.gif", kAnimatedGif);
  std::unique_ptr<Image> img(Image::FromFile(Wide(dir / "a.gif").c_str()));
  ASSERT_EQ(img->GetWidth(), 3u);
  ASSERT_EQ(img->GetFrameDimensionsCount(), 1u);
  GUID dim;
  ASSERT_EQ(img->GetFrameDimensionsList(&dim, 1), Ok);
  EXPECT_EQ(dim, FrameDimensionTime);
  ASSERT_EQ(img->GetFrameCount(&dim), 3u);
  // The size covers the PropertyItem header and the values stored with it, so it has to be larger
  // than the header alone.
  const UINT size = img->GetPropertyItemSize(PropertyTagFrameDelay);
  ASSERT_GT(size, sizeof(PropertyItem));
  std::vector<BYTE> buf(size);
  auto* item = reinterpret_cast<PropertyItem*>(buf.data());
  ASSERT_EQ(img->GetPropertyItem(PropertyTagFrameDelay, size, item), Ok);
  // Three delays of 4 bytes, one per frame, in hundredths of a second.
  ASSERT_EQ(item->length, 12u);
  const auto* delays = static_cast<const std::uint32_t*>(item->value);
  EXPECT_EQ(delays[0], 10u);
  EXPECT_EQ(delays[1], 25u);
  EXPECT_EQ(delays[2], 7u);
  // The same object as img, so selecting a frame changes the pixels read through bmp. The first
  // frame is active after loading.
  auto* bmp = static_cast<Bitmap*>(img.get());
  EXPECT_EQ(At(*bmp, 2, 1), 0xFFFF0000u);
  ASSERT_EQ(img->SelectActiveFrame(&dim, 1), Ok);
  EXPECT_EQ(At(*bmp, 0, 0), 0xFF0000FFu);
  ASSERT_EQ(img->SelectActiveFrame(&dim, 2), Ok);
  EXPECT_EQ(At(*bmp, 0, 0), 0xFF0000FFu);  // transparent frame over the blue one
  // Frames are numbered from 0, so 3 is the first index past the end.
  EXPECT_EQ(img->SelectActiveFrame(&dim, 3), InvalidParameter);
  std::filesystem::remove_all(dir);
}

TEST(Codecs, CorruptTruncatedOrMissingFilesLoadAsZeroByZero) {
  auto dir = gfxtest::TempFolder("bad");
  std::unique_ptr<Bitmap> b(gfxtest::RandomBitmap(40, 30, 5, 1));
  const CLSID png = EncoderFor(L"image/png"), jpeg = EncoderFor(L"image/jpeg"), bmp = EncoderFor(L"image/bmp");
  ASSERT_EQ(b->Save(Wide(dir / "ok.png").c_str(), &png), Ok);
  ASSERT_EQ(b->Save(Wide(dir / "ok.jpg").c_str(), &jpeg), Ok);
  ASSERT_EQ(b->Save(Wide(dir / "ok.bmp").c_str(), &bmp), Ok);
  // keep is the number of leading bytes left in the copy, with 0 for the whole file; flip damages
  // bytes instead of cutting.
  struct Case { const char* name; const char* from; size_t keep; bool flip; };
  const Case cases[] = {
      {"trunc.png", "ok.png", 60, false}, {"trunc.jpg", "ok.jpg", 300, false}, {"trunc.bmp", "ok.bmp", 100, false},
      {"header.png", "ok.png", 20, false}, {"header.jpg", "ok.jpg", 2, false}, {"flip.png", "ok.png", 0, true},
  };
  // The cuts fall at different depths: 20 bytes of PNG end right after the width field, 2 bytes of
  // JPEG hold just the start marker, and 100 bytes of BMP keep the full header but only 46 bytes
  // of pixels.
  for (const auto& c : cases) {
    auto bytes = ReadAll(dir / c.from);
    if (c.keep) bytes.resize(c.keep);
    // The PNG signature and header chunk take 8 + 25 = 33 bytes, so starting at 40 leaves the
    // dimensions readable and damages what follows. The loader must still report 0 x 0, not an
    // image of the right size with bad pixels.
    if (c.flip)
      for (size_t i = 40; i < bytes.size(); i += 7) bytes[i] ^= 0x5A;
    WriteAll(dir / c.name, bytes);
    Bitmap bad(Wide(dir / c.name).c_str());
    EXPECT_EQ(bad.GetWidth(), 0u) << c.name;
    EXPECT_EQ(bad.GetHeight(), 0u) << c.name;
    EXPECT_NE(bad.GetLastStatus(), Ok) << c.name;
  }
  WriteAll(dir / "text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
  std::vector<std::uint8_t> hugeBmp = ReadAll(dir / "ok.bmp");
  // Bytes 18 to 21 hold the width, low byte first: 40 becomes 0xFFFF = 65535, while the file still
  // has pixels for 40 columns.
  hugeBmp[18] = 0xFF;  // width far beyond the data
  hugeBmp[19] = 0xFF;
  WriteAll(dir / "huge.bmp", hugeBmp);
  for (const char* name : {"text.png", "missing.png", "huge.bmp"}) {
    std::unique_ptr<Bitmap> bad(Bitmap::FromFile(Wide(dir / name).c_str()));
    // FromFile returns an object even for a missing file, so callers have to look at the size or
    // status, not for null.
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->GetWidth(), 0u) << name;
  }
  // A 0 x 0 bitmap refuses to be saved and drawn.
  Bitmap empty(Wide(dir / "missing.png").c_str());
  EXPECT_NE(empty.Save(Wide(dir / "x.png").c_str(), &png), Ok);
  std::filesystem::remove_all(dir);
}

TEST(Codecs, ProgramPathsWithBackslashesAreResolved) {
  auto dir = gfxtest::TempFolder("paths");
  std::filesystem::create_directories(dir / "Sub");
  std::unique_ptr<Bitmap> b(gfxtest::RandomBitmap(4, 4, 6));
  const CLSID png = EncoderFor(L"image/png");
  ASSERT_EQ(b->Save(Wide(dir / "Sub" / "x.png").c_str(), &png), Ok);
  // The file was saved as Sub/x.png; this asks for it with backslashes and different case, so
  // loading must resolve both on a case-sensitive file system.
  std::wstring path = Wide(dir) + L"\\sub\\X.PNG";
  Bitmap back(path.c_str());
  EXPECT_EQ(back.GetWidth(), 4u);
  std::filesystem::remove_all(dir);
}

TEST(Codecs, SavingIntoAMissingFolderFails) {
  Bitmap b(2, 2);
  UINT n = 0, size = 0;
  GetImageEncodersSize(&n, &size);
  std::vector<BYTE> buf(size);
  auto* info = reinterpret_cast<ImageCodecInfo*>(buf.data());
  GetImageEncoders(n, size, info);
  // The encoder is a listed one, so the error comes from the folder that does not exist.
  EXPECT_EQ(b.Save(L"/nonexistent-folder/x/a.png", &info[2].Clsid), Win32Error);
  CLSID unknown;
  EXPECT_EQ(b.Save(L"/tmp/a.xyz", &unknown), FileNotFound);
}

TEST(Codecs, FindEncoderByMimeAgreesWithTheEncoderList) {
  for (const wchar_t* mime : {L"image/png", L"image/jpeg", L"image/bmp"}) {
    CLSID found{};
    // The result is compared with the CLSID from the full list, so the two ways to find an encoder
    // cannot drift apart.
    ASSERT_TRUE(FindEncoderByMime(mime, &found)) << Wide(mime);
    const CLSID listed = EncoderFor(mime);
    EXPECT_EQ(std::memcmp(&found, &listed, sizeof(CLSID)), 0) << Wide(mime);
  }
  CLSID unused{};
  EXPECT_FALSE(FindEncoderByMime(L"image/gif", &unused));  // decoded, never written
  // The comparison is exact: the same type in capitals is not found.
  EXPECT_FALSE(FindEncoderByMime(L"image/PNG", &unused));
  // A null name or a null result pointer gives false instead of being read or written.
  EXPECT_FALSE(FindEncoderByMime(nullptr, &unused));
  EXPECT_FALSE(FindEncoderByMime(L"image/png", nullptr));
}
