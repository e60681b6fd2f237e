// The whole program as main.cpp wires it, started from a copy of the program folder: what the
// scripted whole-program drivers (program-session, program-storm) share. The desktop they run it
// on is their own.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kalyra/program/ProgramApp.h"
#include "kalyra/program/ProgramServices.h"
#include "kalyra/program/ProgramSkin.h"
#include "platform/core/Path.h"

namespace tools {

// A copy of the program folder (everything but the program file itself), removed at the end; or,
// for a second start, a folder given again and kept.
struct ProgramFolder {
  explicit ProgramFolder(const std::filesystem::path& runtime, const std::filesystem::path& reuse = {},
                         const std::string& prefix = "kalyra_program_session_") {
    namespace fs = std::filesystem;
    if (!reuse.empty()) {
      path = reuse;
      owned = false;
      return;
    }
    path = fs::temp_directory_path() / (prefix + std::to_string(getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
    for (const auto& e : fs::directory_iterator(runtime))
      if (e.path().filename() != "kalyra") fs::copy(e.path(), path / e.path().filename(), fs::copy_options::recursive);
  }
  ~ProgramFolder() {
    if (!owned) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;
  std::filesystem::path path;
  bool owned = true;
};

// The program's context and services handed to theApp, and the program folder set, for as long as
// this lives; theApp.InitInstance() then starts the program.
struct ProgramWiring {
  // lockFolder: where the single-instance lock lies (a second start beside a running first one
  // needs another).
  ProgramWiring(const std::filesystem::path& folder, const std::filesystem::path& lockFolder) : services(context) {
    platform::SetProgramFolderForTesting(platform::ProgramPath(folder.string()) + L"\\");
    theApp.instanceLockFolder = lockFolder.string();
    theApp.frameServices = &services;
    theApp.context = &context;
  }
  ~ProgramWiring() {
    theApp.frameServices = nullptr;
    theApp.context = nullptr;
    platform::SetProgramFolderForTesting(L"");
  }
  ProgramWiring(const ProgramWiring&) = delete;
  ProgramWiring& operator=(const ProgramWiring&) = delete;
  ProgramContext context{skinImages, skinPens, CString()};
  ProgramServices services;
};

}  // namespace tools
