// A fresh temporary folder for one test, removed afterwards, with helpers that write the small
// pictures and text files the skin and language tests read.
#pragma once
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <string>
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

class UiTestFolder {
 public:
  UiTestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kalyra-ui-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  ~UiTestFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  UiTestFolder(const UiTestFolder&) = delete;
  UiTestFolder& operator=(const UiTestFolder&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // The folder as the program writes it: backslashes and a trailing backslash.
  std::wstring ProgramFolder() const { return platform::ProgramPath(root_.string()) + L"\\"; }

  // A w x h opaque PNG of one colour below the folder (sub-folders made as needed).
  void Png(const std::string& relative, int w, int h, Gdiplus::Color colour = Gdiplus::Color(255, 200, 100, 50)) {
    const auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    Gdiplus::Bitmap b(w, h, PixelFormat32bppARGB);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.SetPixel(x, y, colour);
    Gdiplus::CLSID png;
    Gdiplus::FindEncoderByMime(L"image/png", &png);
    b.Save(path.wstring().c_str(), &png);
  }
  void Text(const std::string& relative, const std::string& bytes) {
    const auto path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path root_;
};
