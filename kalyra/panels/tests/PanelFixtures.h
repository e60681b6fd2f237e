// Material folders written by the tests: small pictures in a temporary program folder.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/imaging/tests/ImagingFixtures.h"
#include "platform/core/Path.h"
#include "platform/gdiplus/Gdiplus.h"

namespace panels_test {

// A picture of the size, filled with one colour, written in the format its extension names
// (PNG for anything but ".jpg").
inline bool WritePicture(const std::filesystem::path& file, int width, int height, std::uint8_t grey = 120) {
  auto bitmap = imaging_test::ToBitmap(imaging_test::Flat(width, height, grey, grey, 200, 255), width, height);
  Gdiplus::CLSID encoder{};
  const bool jpeg = file.extension() == ".jpg";
  if (!Gdiplus::FindEncoderByMime(jpeg ? L"image/jpeg" : L"image/png", &encoder)) return false;
  return bitmap->Save(platform::ProgramPath(file.string()).c_str(), &encoder) == Gdiplus::Ok;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A fresh folder below the system's temporary folder, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }
  // The folder as the program names it.
  CString Program(const std::filesystem::path& below = {}) const {
    return CString(platform::ProgramPath((below.empty() ? path_ : path_ / below).string()).c_str());
  }

 private:
  std::filesystem::path path_;
};

}  // namespace panels_test
