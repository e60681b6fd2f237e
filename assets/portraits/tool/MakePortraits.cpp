// Cuts the sample portraits from the source photos:
//   make_portraits <astronaut.png> <grace_hopper.jpg> <output folder> [<overlay.png>]
// The overlay, when asked for, is the default portrait with the default landmark template drawn on it
// (green) and the photo's hand-found face points carried into the portrait (red).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/portraits/PortraitGeometry.h"
#include "assets/portraits/PortraitPlan.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "platform/gdiplus/Gdiplus.h"

namespace {

namespace fs = std::filesystem;
using namespace assets;

std::wstring Wide(const fs::path& p) { return p.wstring(); }

// Fills out with tightly packed 32-bit pixels, 4 bytes each, converting from whatever format the
// picture file holds. Both failure returns come before the first write to out, so a caller that
// gets false still has its old image.
bool Load(const fs::path& path, BgraImage& out) {
  Gdiplus::Bitmap bitmap(Wide(path).c_str());
  if (bitmap.GetLastStatus() != Gdiplus::Ok || bitmap.GetWidth() == 0) return false;
  Gdiplus::Rect all(0, 0, static_cast<int>(bitmap.GetWidth()), static_cast<int>(bitmap.GetHeight()));
  Gdiplus::BitmapData data{};
  if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok) return false;
  out.width = all.Width;
  out.height = all.Height;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y) {
    // Stride is signed and may be wider than the pixels of a row, or negative when the bitmap is
    // stored bottom-up. Stepping by it in ptrdiff_t handles both, and copying only width * 4 bytes
    // drops the padding.
    const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
    std::copy_n(row, out.width * 4, &out.pixels[static_cast<size_t>(y) * out.width * 4]);
  }
  bitmap.UnlockBits(&data);
  return true;
}

// Writes beside the target and renames, so a failed run never leaves a broken picture.
bool Save(const BgraImage& image, const fs::path& path, bool png) {
  Gdiplus::CLSID clsid;
  if (!Gdiplus::FindEncoderByMime(png ? L"image/png" : L"image/jpeg", &clsid)) return false;
  // The bitmap below works directly on this buffer and wants it writable, while image is const,
  // hence the copy. It is declared before the bitmap so that it is destroyed after it.
  std::vector<std::uint8_t> pixels = image.pixels;
  Gdiplus::Bitmap bitmap(image.width, image.height, image.width * 4, PixelFormat32bppARGB, pixels.data());
  ULONG quality = 92;
  Gdiplus::EncoderParameters params;
  params.Count = 1;
  params.Parameter[0].Guid = Gdiplus::EncoderQuality;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Type = Gdiplus::EncoderParameterValueTypeLong;
  // Only the address is stored, so quality must stay alive until Save has run. The parameters go
  // to the JPEG encoder alone; PNG gets a null pointer.
  params.Parameter[0].Value = &quality;
  const fs::path temp = path.string() + ".tmp";
  if (bitmap.Save(Wide(temp).c_str(), &clsid, png ? nullptr : &params) != Gdiplus::Ok) return false;
  std::error_code ec;
  // The rename replaces an existing target. The error_code overload turns a failure into a false
  // return instead of an exception.
  fs::rename(temp, path, ec);
  return !ec;
}

// Draws a plus sign of 7 pixels each way, centred on (cx, cy). Each pixel is clipped on its own,
// so a cross at (0, 0) keeps just its right and lower arms.
void DrawCross(BgraImage& image, int cx, int cy, bool green) {
  for (int d = -3; d <= 3; ++d) {
    for (auto [x, y] : {std::pair{cx + d, cy}, std::pair{cx, cy + d}}) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      std::uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
      // Byte order is blue, green, red, alpha.
      p[0] = 0, p[1] = green ? 255 : 0, p[2] = green ? 0 : 255, p[3] = 255;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: make_portraits <astronaut.png> <grace_hopper.jpg> <output folder> [<overlay.png>]\n");
    return 2;
  }
  UINT_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);

  BgraImage sources[2];
  const char* sourcePaths[2] = {argv[1], argv[2]};
  // The argument order must follow the PortraitSource values, because the cuts later index sources
  // by that same number. The exact size is checked since the face points are pixel positions in
  // one particular photo.
  for (int s = 0; s < 2; ++s) {
    const SourceFace& face = SourceFaceOf(static_cast<PortraitSource>(s));
    if (!Load(sourcePaths[s], sources[s]) || sources[s].width != face.width || sources[s].height != face.height) {
      std::fprintf(stderr, "make_portraits: %s is not the expected %d x %d photo\n", sourcePaths[s], face.width, face.height);
      return 1;
    }
  }
  const fs::path folder = argv[3];
  std::error_code ec;
  fs::create_directories(folder, ec);

  int failures = 0;
  for (const PortraitCut& cut : PortraitCuts()) {
    const BgraImage& photo = sources[static_cast<int>(cut.source)];
    Similarity transform;
    if (!PortraitTransform(cut, transform)) {
      std::fprintf(stderr, "make_portraits: degenerate face points for %s\n", cut.fileName);
      ++failures;
      continue;
    }
    // The flip has to come before the warp, because the transform is applied to the mirrored
    // picture when the cut asks for one.
    BgraImage portrait = WarpSimilarity(cut.mirror ? MirrorHorizontal(photo) : photo, transform, cut.width, cut.height);
    // Alpha is every fourth byte starting at 3; this makes the whole portrait opaque.
    for (size_t i = 3; i < portrait.pixels.size(); i += 4) portrait.pixels[i] = 255;
    if (!Save(portrait, folder / cut.fileName, false)) {
      std::fprintf(stderr, "make_portraits: cannot write %s\n", (folder / cut.fileName).c_str());
      ++failures;
      continue;
    }
    // The crosses are drawn into the same buffer, so this must stay after the portrait itself has
    // been saved.
    if (argc == 5 && cut.templateAligned) {
      // Template points are laid out for a portrait 400 wide, and the width scales both axes. For
      // a cut 200 wide, unit is 0.5 and a point at (100, 300) lands on (50, 150).
      const double unit = cut.width / 400.0;
      for (const POINT& p : kDefaultLandmarkTemplate) {
        DrawCross(portrait, static_cast<int>(p.x * unit), static_cast<int>(p.y * unit), true);
      }
      for (const PointD& p : SourceFacePoints(cut)) {
        const PointD q = transform.Apply(p);
        DrawCross(portrait, static_cast<int>(std::lround(q.x)), static_cast<int>(std::lround(q.y)), false);
      }
      if (!Save(portrait, argv[4], true)) ++failures;
    }
  }
  // Load and Save keep their bitmaps local, so none is alive by the time GDI+ goes down.
  Gdiplus::GdiplusShutdown(token);
  return failures == 0 ? 0 : 1;
}
