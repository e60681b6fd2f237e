// Console output plus, at the end, the time of each "Ours/<case>" run divided by the time of every
// "<Other>/<case>" run of the same case: ratios from one run on one machine, which stay
// meaningful on a shared, noisy machine where absolute times do not.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      const std::string name = r.benchmark_name();
      const auto slash = name.find('/');
      if (slash == std::string::npos) continue;
      times_[name.substr(slash + 1)][name.substr(0, slash)] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nratio = our time / other time (below 1: ours is faster)\n");
    for (const auto& [kase, byImpl] : times_) {
      const auto ours = byImpl.find("Ours");
      if (ours == byImpl.end()) continue;
      for (const auto& [impl, t] : byImpl)
        if (impl != "Ours" && t > 0)
          std::printf("  %-40s vs %-16s %6.2f\n", kase.c_str(), impl.c_str(), ours->second / t);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

inline int RunWithRatios(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
