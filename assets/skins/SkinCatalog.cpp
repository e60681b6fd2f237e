/*
 * Collects the picture list, paints entries on fresh canvases and writes them as PNG, JPEG or GIF.
 * List entries carry paint callbacks that run only when a picture is painted, so building a list
 * draws nothing. Stills are painted to a bitmap and saved through an encoder chosen by extension;
 * animations have their frames' pixels copied out and encoded together. Both end by renaming a
 * temporary file onto the target.
 */
#include "assets/skins/SkinCatalog.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <system_error>

#include "assets/skins/GifWriter.h"

namespace assets::skins {

namespace fs = std::filesystem;
using namespace Gdiplus;

SkinList SkinFiles() {
  SkinList list;
  AddMainWndSkins(list);
  AddDialogSkins(list);
  AddWizardSkins(list);
  AddCaptureSkins(list);
  AddResFolderSkins(list);
  return list;
}

AnimationList SkinAnimations() {
  AnimationList list;
  AddAnimatedSkins(list);
  return list;
}

namespace {

// Painting and saving both ask this, so the white ground and the encoder agree. The unsigned char
// cast matters because tolower is undefined for negative values.
bool IsJpeg(const fs::path& path) {
  std::string ext = path.extension().string();
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext == ".jpg" || ext == ".jpeg";
}

}  // namespace

std::unique_ptr<Bitmap> PaintSkin(const SkinFile& file) {
  SkinCanvas canvas(file.width, file.height);
  // JPEG stores no alpha, so see-through areas need a ground before the painter runs.
  if (IsJpeg(file.path)) canvas.Clear(Color(255, 255, 255, 255));
  if (file.paint) file.paint(canvas);
  // The canvas and its bitmap die on return, so the caller gets a copy to own.
  return std::unique_ptr<Bitmap>(canvas.Bitmap().Clone(0, 0, file.width, file.height, PixelFormat32bppARGB));
}

bool SaveBitmap(Bitmap& bitmap, const fs::path& path) {
  const bool jpeg = IsJpeg(path);
  CLSID clsid;
  if (!FindEncoderByMime(jpeg ? L"image/jpeg" : L"image/png", &clsid)) return false;
  ULONG quality = 95;
  EncoderParameters params;
  params.Count = 1;
  params.Parameter[0].Guid = EncoderQuality;
  params.Parameter[0].NumberOfValues = 1;
  params.Parameter[0].Type = EncoderParameterValueTypeLong;
  // The parameter holds a pointer, so quality must stay alive until Save returns.
  params.Parameter[0].Value = &quality;
  std::error_code ec;
  // The error is not tested here: if the folder is missing, Save fails and returns false.
  fs::create_directories(path.parent_path(), ec);
  // Written beside the target and renamed, so an interrupted build never leaves half a picture.
  const fs::path temp = path.string() + ".tmp";
  if (bitmap.Save(temp.wstring().c_str(), &clsid, jpeg ? &params : nullptr) != Ok) return false;
  fs::rename(temp, path, ec);
  return !ec;
}

bool WriteSkin(const SkinFile& file, const fs::path& root) {
  std::unique_ptr<Bitmap> bitmap = PaintSkin(file);
  return bitmap && SaveBitmap(*bitmap, root / fs::path(file.path));
}

// Each frame starts on its own white canvas, so a painter must draw the full picture and cannot
// build on the previous frame. Painters are called unchecked here and must not be empty.
bool WriteAnimation(const SkinAnimation& animation, const fs::path& root) {
  std::vector<GifFrame> frames;
  for (const auto& [paint, delay] : animation.frames) {
    SkinCanvas canvas(animation.width, animation.height);
    canvas.Clear(Color(255, 255, 255, 255));
    paint(canvas);
    GifFrame frame;
    frame.delayCentiseconds = delay;
    frame.bgra.resize(static_cast<size_t>(animation.width) * animation.height * 4);
    Rect all(0, 0, animation.width, animation.height);
    BitmapData data{};
    // This format lies in memory as B, G, R, A, the byte order the frame buffer takes.
    if (canvas.Bitmap().LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data) != Ok) return false;
    for (int y = 0; y < animation.height; ++y) {
      // Rows are copied one by one because Stride may exceed width * 4 or be negative, hence the
      // signed offset.
      const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
      std::copy_n(row, animation.width * 4, &frame.bgra[static_cast<size_t>(y) * animation.width * 4]);
    }
    canvas.Bitmap().UnlockBits(&data);
    frames.push_back(std::move(frame));
  }
  const std::vector<std::uint8_t> gif = EncodeGif(animation.width, animation.height, frames);
  if (gif.empty()) return false;
  const fs::path path = root / fs::path(animation.path);
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const fs::path temp = path.string() + ".tmp";
  {
    // The inner scope closes the file before the rename, which Windows would refuse on an open
    // one.
    std::ofstream out(temp, std::ios::binary);
    out.write(reinterpret_cast<const char*>(gif.data()), static_cast<std::streamsize>(gif.size()));
    if (!out) return false;
  }
  fs::rename(temp, path, ec);
  return !ec;
}

}  // namespace assets::skins
