// fx-demo PHOTO OUTDIR: writes OUTDIR/<effect>.png for every photo effect, each made on a fresh
// copy of the photo; a photo taller than 900 pixels is first brought to 900, as the program does.
// Texture effects read "Imagesource" below the program folder: the tool's own folder when it holds
// one, else the build's runtime tree. Where their textures are missing they leave the copy as it is.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "kalyra/effects/PhotoEffectList.h"
#include "platform/core/CodePage.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"
#include "tools/common/ToolFace.h"
#include "tools/common/ToolImages.h"

namespace {

void Usage(FILE* to) {
  std::fprintf(to, "usage: fx-demo PHOTO OUTDIR\n  writes OUTDIR/<effect>.png for every photo effect\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsHelp(argc, argv)) {
    Usage(stdout);
    return 0;
  }
  if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
    Usage(stderr);
    return 2;
  }
  std::error_code exists;
  if (!std::filesystem::is_directory(platform::NativePath(platform::ProgramFolder() + L"Imagesource"), exists))
    platform::SetProgramFolderForTesting(platform::ProgramPath(KALYRA_RUNTIME_DIR "/"));
  std::unique_ptr<Gdiplus::Bitmap> photo(Gdiplus::Bitmap::FromFile(platform::Utf8ToWide(argv[1]).c_str()));
  if (!photo || photo->GetWidth() == 0 || photo->GetHeight() == 0) {
    std::fprintf(stderr, "fx-demo: cannot read %s\n", argv[1]);
    return 1;
  }
  if (!FitPhotoHeight(photo)) return 1;
  std::error_code error;
  std::filesystem::create_directories(argv[2], error);
  Gdiplus::CLSID png;
  if (!Gdiplus::FindEncoderByMime(L"image/png", &png)) {
    std::fprintf(stderr, "fx-demo: no PNG encoder\n");
    return 1;
  }
  const int w = static_cast<int>(photo->GetWidth()), h = static_cast<int>(photo->GetHeight());
  int failures = 0;
  for (const auto& effect : photofx::kAllEffects) {
    std::unique_ptr<Gdiplus::Bitmap> result(photo->Clone(0, 0, w, h, PixelFormat32bppARGB));
    if (!result) {
      std::fprintf(stderr, "fx-demo: out of memory\n");
      return 1;
    }
    effect.run(result.get(), photo.get());
    const std::string out = (std::filesystem::path(argv[2]) / (std::string(effect.name) + ".png")).string();
    if (result->Save(platform::Utf8ToWide(out).c_str(), &png) != Gdiplus::Ok) {
      std::fprintf(stderr, "fx-demo: cannot write %s\n", out.c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
