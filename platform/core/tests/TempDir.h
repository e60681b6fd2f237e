// A fresh folder per test, removed afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/CodePage.h"

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kalyra-core-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  // The folder in the program's backslash form, with a trailing backslash.
  std::wstring program() const {
    std::wstring w = platform::Utf8ToWide(path_.string());
    for (auto& c : w) if (c == L'/') c = L'\\';
    return w + L"\\";
  }

 private:
  std::filesystem::path path_;
};
