// Writes the material library, the built-in presets, the effect textures, the waiting animation
// and the crease template below the program folder:  make_materials <program folder>
#include <cstdio>
#include <string>

#include "assets/materials/MaterialLibrary.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_materials <program folder>\n");
    return 2;
  }
  std::string error;
  if (!assets::WriteMaterialTree(argv[1], error)) {
    std::fprintf(stderr, "make_materials: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
