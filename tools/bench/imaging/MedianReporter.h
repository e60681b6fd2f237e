// Console output plus, at the end, a summary of the median time of each benchmark (in its own
// unit), for the benchmarks that report against targets: run with repetitions and
// ReportAggregatesOnly so the medians exist.
#pragma once
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  using Summary = void (*)(const MedianReporter& medians);
  explicit MedianReporter(Summary summary) : summary_(summary) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians_[r.run_name.function_name] = r.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    summary_(*this);
  }
  // The median of the benchmark of that function name; NaN when it did not run.
  double Median(const std::string& name) const {
    const auto it = medians_.find(name);
    return it == medians_.end() ? NAN : it->second;
  }

 private:
  Summary summary_;
  std::map<std::string, double> medians_;
};

inline int RunWithMedians(int argc, char** argv, MedianReporter::Summary summary) {
  benchmark::Initialize(&argc, argv);
  MedianReporter reporter(summary);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
