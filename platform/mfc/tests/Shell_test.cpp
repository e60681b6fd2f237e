/*
 * Checks that ShellExecute, with no dialog provider set, starts the desktop's handler with the
 * given address and later reaps it. A fake xdg-open placed first in PATH writes its argument to a
 * file, and the test polls that file together with the process's list of children. PATH and the
 * provider are process-wide, so both are put back right after the call.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/mfc/Afx.h"

namespace {

// Children of this process that have not been reaped yet, zombies included.
std::string ChildrenOfThisProcess() {
  std::string all;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return all;
  // Each thread's file lists just the children that thread started, so every task has to be read.
  while (dirent* e = readdir(tasks)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/children");
    std::stringstream text;
    text << in.rdbuf();
    all += text.str();
  }
  closedir(tasks);
  return all.find_first_not_of(" \n") == std::string::npos ? std::string() : all;
}

}  // namespace

// Without a provider the desktop's handler is started; once it ends nothing of it stays behind.
TEST(ShellExecuteWithoutProvider, StartsTheHandlerAndLeavesNoZombie) {
  if (access("/proc/self/task", R_OK) != 0) GTEST_SKIP() << "no /proc here";
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("shell-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path seen = dir / "seen.txt";
  {
    // The inner scope closes the script before it is run, as Linux refuses to execute a file still
    // open for writing.
    std::ofstream script(dir / "xdg-open");
    script << "#!/bin/sh\necho \"$1\" > '" << seen.string() << "'\n";
  }
  chmod((dir / "xdg-open").c_str(), 0755);
  const char* oldPath = std::getenv("PATH");
  // Copied because setenv may invalidate the pointer from getenv.
  const std::string savedPath = oldPath ? oldPath : "";
  setenv("PATH", (dir.string() + ":" + savedPath).c_str(), 1);
  CommonDialogProvider* savedProvider = AfxGetCommonDialogProvider();
  AfxSetCommonDialogProvider(nullptr);

  const auto result = reinterpret_cast<std::uintptr_t>(
      ShellExecute(nullptr, L"open", L"http://127.0.0.1/页面", nullptr, nullptr, SW_SHOWNORMAL));

  AfxSetCommonDialogProvider(savedProvider);
  setenv("PATH", savedPath.c_str(), 1);
  EXPECT_GT(result, 32u);
  std::string line, children = "?";
  // Waits at most about 5 seconds, 200 rounds of 25 ms, for both the output and the reaping.
  for (int i = 0; i < 200; ++i) {
    std::ifstream in(seen);
    std::getline(in, line);
    children = ChildrenOfThisProcess();
    if (!line.empty() && children.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_EQ(line, "http://127.0.0.1/页面");
  EXPECT_EQ(children, "") << "the finished handler was never reaped";
  std::filesystem::remove_all(dir);
}
