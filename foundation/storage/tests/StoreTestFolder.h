// A fresh program folder per test: the settings database and test databases live there.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/core/Path.h"

class StoreTestFolder {
 public:
  StoreTestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kalyra-store-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    platform::SetProgramFolderForTesting(Program(""));
  }
  ~StoreTestFolder() {
    platform::SetProgramFolderForTesting(L"");
    std::filesystem::remove_all(path_);
  }
  const std::filesystem::path& path() const { return path_; }
  // A file of the folder in the program's backslash form.
  std::wstring Program(const std::string& name) const {
    std::wstring w = platform::Utf8ToWide((path_ / name).string());
    for (auto& c : w)
      if (c == L'/') c = L'\\';
    return w;
  }
  std::vector<unsigned char> Bytes(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::filesystem::path path_;
};
