// A fresh folder per test, removed with everything in it afterwards; paths into it in the
// program's backslash form. The tests of every library share it.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"

class TempFolder {
 public:
  // The folder is made below the system's temporary folder as prefix-XXXXXX.
  explicit TempFolder(const std::string& prefix = "kalyra-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A file of the folder in the program's backslash form; the empty name gives the folder with a
  // trailing backslash.
  std::wstring Program(const std::string& name) const {
    std::wstring w = platform::Utf8ToWide((path_ / name).string());
    for (auto& c : w)
      if (c == L'/') c = L'\\';
    return w;
  }
  // The bytes of a file of the folder; empty when it cannot be read.
  std::vector<unsigned char> Bytes(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path path_;
};
