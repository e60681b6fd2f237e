// Reading a 5 MB INI file key by key: each lookup should cost a check that the file is unchanged,
// not a new parse of the whole file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/core/CodePage.h"
#include "platform/core/Profile.h"

namespace {

constexpr int kSections = 3;
constexpr int kKeysPerSection = 26000;  // about 5 MB of UTF-8 with Chinese values

std::wstring KeyName(int k) { return L"KYPanelText" + std::to_wstring(k); }

// Made once and left to age, as an installed language file is.
struct LargeIni {
  LargeIni() {
    path = std::filesystem::temp_directory_path() / ("kalyra_bench_profile_" + std::to_string(getpid()) + ".ini");
    std::ofstream f(path, std::ios::binary);
    f << "\xEF\xBB\xBF";
    for (int s = 0; s < kSections; ++s) {
      f << "[Section" << s << "]\r\n";
      for (int k = 0; k < kKeysPerSection; ++k)
        f << platform::WideToUtf8(KeyName(k)) << "=" << platform::WideToUtf8(L"彩妆软件的一段界面文字，编号") << k
          << "\r\n";
    }
    f.close();
    size = std::filesystem::file_size(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    file = platform::Utf8ToWide(path.string());
  }
  ~LargeIni() { std::filesystem::remove(path); }
  std::filesystem::path path;
  std::wstring file;
  std::uintmax_t size = 0;
};

LargeIni& Ini() {
  static LargeIni ini;
  return ini;
}

// One key per call, spread over the whole file.
void BM_KeyByKey(benchmark::State& state) {
  const LargeIni& ini = Ini();
  wchar_t buf[256];
  int k = 0;
  for (auto _ : state) {
    const int section = k % kSections, key = (k * 7919) % kKeysPerSection;
    const std::wstring name = L"Section" + std::to_wstring(section);
    const DWORD n = GetPrivateProfileString(name.c_str(), KeyName(key).c_str(), L"", buf, 256, ini.file.c_str());
    if (n == 0) state.SkipWithError("key not found");
    ++k;
  }
  state.counters["file_MB"] = static_cast<double>(ini.size) / (1 << 20);
}
BENCHMARK(BM_KeyByKey)->Unit(benchmark::kMicrosecond);

// A file stamped in the future is never trusted to stay as read: every lookup parses it again,
// as a file just written does for a moment.
void BM_KeyByKeyUnsettled(benchmark::State& state) {
  const LargeIni& ini = Ini();
  const auto path = std::filesystem::temp_directory_path() / ("kalyra_bench_profile_future_" + std::to_string(getpid()) + ".ini");
  std::filesystem::copy_file(ini.path, path, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  const std::wstring file = platform::Utf8ToWide(path.string());
  wchar_t buf[256];
  int k = 0;
  for (auto _ : state) {
    const DWORD n = GetPrivateProfileString(L"Section1", KeyName((k++ * 7919) % kKeysPerSection).c_str(), L"", buf,
                                            256, file.c_str());
    if (n == 0) state.SkipWithError("key not found");
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_KeyByKeyUnsettled)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
