// The main of the benchmarks built on Google Benchmark: the library's own, except that the run
// ends with status 1 when a benchmark stopped with an error (SkipWithError: no connection, no
// display, ...) or when none ran, so that tools/run_benchmarks.sh fails instead of passing on a
// table without figures. The library's main exits 0 either way.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A reporter of the library that also notes every run that ended in an error.
template <class Base>
class FailureNoting final : public Base {
 public:
  template <class... A>
  explicit FailureNoting(A... args) : Base(args...) {}

  std::vector<std::string> failures;

  void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override {
    for (const auto& run : runs)
      if (run.error_occurred) failures.push_back(run.benchmark_name() + ": " + run.error_message);
    Base::ReportRuns(runs);
  }
};

// The value of `--NAME=VALUE` among the arguments, or `otherwise`. Read before Initialize takes
// the library's flags out of argv: a reporter passed in replaces the one the flags would make.
std::string flag(int argc, char** argv, std::string_view name, std::string otherwise) {
  const std::string prefix = "--" + std::string(name) + "=";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
      otherwise = argv[i] + prefix.size();
  return otherwise;
}

bool truthy(const std::string& v) {
  return v == "1" || v == "true" || v == "yes" || v == "on" || v == "t" || v == "y";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string format = flag(argc, argv, "benchmark_format", "console");
  const std::string color = flag(argc, argv, "benchmark_color", "auto");
  bool tabular = truthy(flag(argc, argv, "benchmark_counters_tabular", "false"));
  for (int i = 1; i < argc; ++i)
    tabular |= std::strcmp(argv[i], "--benchmark_counters_tabular") == 0;

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::vector<std::string>* failures = nullptr;
  std::unique_ptr<benchmark::BenchmarkReporter> reporter;
  if (format == "json") {
    auto r = std::make_unique<FailureNoting<benchmark::JSONReporter>>();
    failures = &r->failures;
    reporter = std::move(r);
  } else if (format != "console") {
    // The library deprecates its CSV reporter.
    std::fprintf(stderr, "%s: --benchmark_format takes console or json here\n", argv[0]);
    return 2;
  } else {
    int options = benchmark::ConsoleReporter::OO_None;
    if (color == "auto" ? isatty(STDOUT_FILENO) != 0 : truthy(color))
      options |= benchmark::ConsoleReporter::OO_Color;
    if (tabular) options |= benchmark::ConsoleReporter::OO_Tabular;
    auto r = std::make_unique<FailureNoting<benchmark::ConsoleReporter>>(
        static_cast<benchmark::ConsoleReporter::OutputOptions>(options));
    failures = &r->failures;
    reporter = std::move(r);
  }

  const size_t ran = benchmark::RunSpecifiedBenchmarks(reporter.get());
  benchmark::Shutdown();
  if (ran == 0) {
    std::fprintf(stderr, "FAIL %s: no benchmark ran (see --benchmark_filter)\n", argv[0]);
    return 1;
  }
  if (failures->empty()) return 0;
  for (const std::string& f : *failures) std::fprintf(stderr, "FAIL %s\n", f.c_str());
  return 1;
}
