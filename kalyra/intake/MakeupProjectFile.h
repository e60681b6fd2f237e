// A makeup project file as the open-photo wizard reads it back: the photo's path, both landmark
// sets and the applied components with the colours and strengths they were saved with. A project
// may come from anywhere, so everything read here is checked or bounded before it is used.
#pragma once
#include <vector>

#include "kalyra/app/MakeupProjectReplay.h"
#include "kalyra/renderer/LandmarkModel.h"
#include "platform/core/CString.h"

constexpr int kProjectTextSize = 261;  // text values keep at most 260 characters
// No project of this program has more components; a larger count marks a damaged file.
constexpr int kProjectComponentLimit = 1000;
// The largest photo side a project may bring.
constexpr int kProjectPhotoSideLimit = 8192;

struct ProjectComponent {
  int kind = 0;          // "CZSTYLE": 0 to 8 are replayed, other kinds skipped
  CString numberText;    // "CZNUM" as text (kinds 0, 1, 2, 3 and 6)
  int number = 0;        // "CZNUM" as a number (the other kinds; kind 3 when its text is short)
  CString materialName;  // "CZNAME": a plain file name, or empty
  StoredLook look;
};

struct MakeupProject {
  CString photoPath;
  LandmarkSet landmarks{};
  ControlPointSet controlPoints{};
  std::vector<ProjectComponent> components;  // the sections "CZ_0" on, up to the first missing one
};

// Reads file. False with a message for the user when it cannot be one of this program's projects:
// no photo path, a photo path outside appFolder (the program folder, in program form with its
// trailing backslash) or with a ".." step, a missing landmark section, a component count beyond
// the limit, or a material name that is not a plain file name.
bool ReadMakeupProjectFile(const CString& file, const CString& appFolder, MakeupProject& project, CString& problem);

// False with a message when a point lies too far from a photo of width x height to belong to it
// (beyond one photo size outside each edge).
bool ProjectPointsFitPhoto(const MakeupProject& project, int width, int height, CString& problem);

// The material folder below the program folder of components of kind 0, 1, 2 and 6 ("" others).
const wchar_t* ProjectMaterialFolder(int kind);
