/*
 * Finds the entry points of the face detector and the landmark library at run time and hands them
 * out as one table of function pointers. The first request does the search, and later ones get the
 * same table or the same failure. Entry points already present in the process win over library
 * files, and a table is passed on only when both libraries are complete.
 */
#include "kalyra/renderer/FaceLibraries.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/core/CodePage.h"
#include "platform/core/Path.h"

namespace {

template <typename Entry>
bool Take(void* from, const char* name, Entry& entry) {
  // The field's own type drives the cast, so nothing checks that the symbol really has that
  // signature.
  entry = reinterpret_cast<Entry>(dlsym(from, name));
  return entry != nullptr;
}

bool TakeDetector(void* from, FaceLibraries& f) {
  return Take(from, "FDInitialize", f.initialize) && Take(from, "FDDetectFaces", f.detectFaces) &&
         Take(from, "FDGetFaces", f.getFaces) && Take(from, "FDGetAlgID", f.detectorAlgId) &&
         Take(from, "FDGetVersion", f.detectorVersion);
}

bool TakeLandmarks(void* from, FaceLibraries& f) {
  return Take(from, "LankorInitialize", f.landmarkInitialize) && Take(from, "LankorValidateFD", f.validateDetector) &&
         Take(from, "LankorSetAccuracy", f.setAccuracy) && Take(from, "LankorLocateLandmarks", f.locateLandmarks) &&
         Take(from, "LankorGetLandmarks", f.getLandmarks) && Take(from, "LankorGetAlgID", f.landmarkAlgId) &&
         Take(from, "LankorGetVersion", f.landmarkVersion);
}

// Opens one library file; the handle stays open for the whole run, as a linked library would.
void* Open(const std::string& path, const char* file, std::wstring* problem) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle && problem) {
    const char* why = dlerror();
    *problem = platform::Utf8ToWide(file) + L": " + platform::Utf8ToWide(why ? why : "cannot be loaded");
  }
  return handle;
}

bool LoadPair(const std::string& detectorPath, const std::string& landmarkPath, FaceLibraries& out,
              std::wstring* problem) {
  void* detector = Open(detectorPath, "libvisorel.so", problem);
  if (!detector) return false;
  void* landmarks = Open(landmarkPath, "liblankor.so", problem);
  FaceLibraries f;
  const wchar_t* missing = nullptr;
  // Open has already written the reason here, so missing stays null and that message is kept.
  if (!landmarks)
    ;
  else if (!TakeDetector(detector, f))
    missing = L"libvisorel.so: an entry point is missing";
  else if (!TakeLandmarks(landmarks, f))
    missing = L"liblankor.so: an entry point is missing";
  if (!landmarks || missing) {
    if (missing && problem) *problem = missing;
    // Pointers taken into f die with these handles, so out is assigned only past this point.
    if (landmarks) dlclose(landmarks);
    dlclose(detector);
    return false;
  }
  out = f;
  return true;
}

}  // namespace

// The folder is joined as it stands, so it must end with a separator.
bool LoadFaceLibrariesFrom(const std::string& folder, FaceLibraries& out, std::wstring* problem) {
  return LoadPair(folder + "libvisorel.so", folder + "liblankor.so", out, problem);
}

const FaceLibraries* FaceLibrariesInUse(std::wstring* problem) {
  static FaceLibraries libraries;
  static std::wstring failure;
  static bool found = false;
  static std::once_flag once;
  std::call_once(once, [] {
    FaceLibraries linked;
    // A separate table keeps a half-filled result out of libraries when only some names resolve.
    if (TakeDetector(RTLD_DEFAULT, linked) && TakeLandmarks(RTLD_DEFAULT, linked)) {
      libraries = linked;
      found = true;
      return;
    }
    const std::string folder = platform::NativePath(platform::ProgramFolder());
    // Bare names go through the loader's own search path. That last try passes no problem string,
    // so failure still tells why the program's folder did not work.
    found = LoadFaceLibrariesFrom(folder, libraries, &failure) ||
            LoadPair("libvisorel.so", "liblankor.so", libraries, nullptr);
  });
  if (!found && problem) *problem = failure;
  return found ? &libraries : nullptr;
}
