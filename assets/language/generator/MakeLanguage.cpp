// Writes the language file: make_language <output path>.
#include "assets/language/LanguageTable.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_language <Language.ini>\n");
    return 2;
  }
  const std::filesystem::path path = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const std::string text = assets::LanguageFileText(assets::AllLanguageLines());
  // Write beside the target and rename, so an interrupted build never leaves half a file.
  const std::filesystem::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
      std::fprintf(stderr, "make_language: cannot write %s\n", temp.c_str());
      return 1;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::fprintf(stderr, "make_language: cannot rename to %s: %s\n", path.c_str(), ec.message().c_str());
    return 1;
  }
  return 0;
}
