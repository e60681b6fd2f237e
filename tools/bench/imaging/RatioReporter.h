// Console output plus, at the end, the median time of each "Ours/<case>" run divided by the
// median time of every "<Other>/<case>" run of the same case: ratios from one run on one
// machine, which stay meaningful on a shared, noisy machine where absolute times do not. Run
// with --benchmark_repetitions=N (N >= 5 on a busy machine); with one repetition the median is
// that run's time. --benchmark_report_aggregates_only=true works too.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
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
      if (r.error_occurred) continue;
      const std::string name = r.run_name.str();
      const auto slash = name.find('/');
      if (slash == std::string::npos) continue;
      Times& t = times_[name.substr(slash + 1)][name.substr(0, slash)];
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        t.runs.push_back(r.GetAdjustedRealTime());
      } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
        t.median = r.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nratio = our median time / other median time (below 1: ours is faster)\n");
    for (const auto& [kase, byImpl] : times_) {
      const auto ours = byImpl.find("Ours");
      if (ours == byImpl.end()) continue;
      const double mine = ours->second.Median();
      for (const auto& [impl, t] : byImpl) {
        const double other = t.Median();
        if (impl != "Ours" && other > 0 && mine > 0)
          std::printf("  %-40s ours %10.3f  %-14s %10.3f  ratio %6.2f\n", kase.c_str(), mine, impl.c_str(), other,
                      mine / other);
      }
    }
  }

 private:
  struct Times {
    std::vector<double> runs;
    double median = 0;
    double Median() const {
      if (median > 0 || runs.empty()) return median;
      std::vector<double> v = runs;
      std::sort(v.begin(), v.end());
      const size_t n = v.size();
      return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
  };
  std::map<std::string, std::map<std::string, Times>> times_;
};

inline int RunWithRatios(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
