// Two processes: this test is the running program with its main window minimised; it starts
// itself again as the second start, which must leave with the message and raise the first window.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "foundation/storage/tests/StoreTestFolder.h"
#include "kalyra/app/CKalyraApp.h"
#include "platform/win/Backend.h"

extern char** environ;

namespace {

constexpr const char* kFolderVariable = "KALYRA_TEST_SECOND_START_FOLDER";

int RunSecondStart(const std::string& folder) {
  const std::string filter = "--gtest_filter=SecondInstance.StartedAgainAsChild";
  const std::string variable = std::string(kFolderVariable) + "=" + folder;
  std::vector<std::string> env{variable};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = "/proc/self/exe";
  char* argv[] = {self.data(), const_cast<char*>(filter.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SecondInstance, TheSecondStartLeavesWithTheMessageAndRaisesTheFirstWindow) {
  StoreTestFolder folder;
  platform::win::ResetDesktop();
  CKalyraApp first;
  first.instanceLockFolder = folder.path().string();
  ASSERT_TRUE(first.EnsureSingleInstance());

  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProc;
  wc.lpszClassName = L"MainWindowStandIn";
  RegisterClass(&wc);
  HWND other = CreateWindowEx(0, L"MainWindowStandIn", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
  HWND main = CreateWindowEx(0, L"MainWindowStandIn", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
  SetProp(main, kInstanceName, reinterpret_cast<HANDLE>(1));
  ShowWindow(main, SW_MINIMIZE);
  SetActiveWindow(other);
  ASSERT_TRUE(IsIconic(main));

  EXPECT_EQ(RunSecondStart(folder.path().string()), 0);
  std::string text;
  {
    std::ifstream in(folder.path() / "message.txt", std::ios::binary);
    std::getline(in, text);
  }
  EXPECT_EQ(text, "您已经打开了彩妆软件!");

  // The knock arrives on the lock's listener and is handed to this (the user-interface) thread.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((IsIconic(main) || GetActiveWindow() != main) && std::chrono::steady_clock::now() < until) {
    platform::win::PumpPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(IsIconic(main));
  EXPECT_EQ(GetActiveWindow(), main);
  platform::win::ResetDesktop();
}

// The second start, run only as the child of the test above (on its own it has nothing to do).
TEST(SecondInstance, StartedAgainAsChild) {
  const char* folder = std::getenv(kFolderVariable);
  if (!folder) return;
  platform::SetProgramFolderForTesting(platform::Utf8ToWide(folder));
  platform::win::ResetDesktop();
  std::wstring shown;
  AfxSetMessageBoxProvider([&](HWND, const std::wstring& text, const std::wstring&, UINT type) {
    shown = text;
    EXPECT_EQ(type, static_cast<UINT>(MB_OK));
    return IDOK;
  });
  CKalyraApp second;
  second.instanceLockFolder = folder;
  EXPECT_FALSE(second.InitInstance());
  AfxSetMessageBoxProvider(nullptr);
  std::ofstream(std::string(folder) + "/message.txt", std::ios::binary) << platform::WideToUtf8(shown) << "\n";
  platform::SetProgramFolderForTesting(L"");
}

}  // namespace
