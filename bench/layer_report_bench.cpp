// The layer report's lengths and times over a path of 1,000,000 records
// (contours of ten points each), and the text editor's print of a report of
// 5,000 lines on A4 pages of a fake queue.
//
// Measured (optimised build, a loaded 8-core machine): 1,000,000 records
// 8.9 ms CPU (113 million records a second); 5,000 lines 63 ms CPU.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_printer.h"
#include "frame/print_jobs.h"
#include "model/vector_records.h"
#include "paths/layer_report.h"
#include "platform/printing.h"
#include "ui/text_editor_form.h"

namespace {

void BM_PathLengthsAndTimes(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<TVectorRecord> records(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = i * 0.01;
    records[size_t(i)] = TVectorRecord{uint8_t(i % 10 == 0 ? kRecContourStart : kRecLinePoint),
                                       float(100 * std::cos(a)), float(100 * std::sin(a)), 0};
  }
  float total = 0;
  for (auto _ : state) {
    const TPathLengths l = ComputePathLengths(records.data(), 0, n, 1.5f, 1.2f, 0.6f);
    total = l.cutLength + l.rapidLength;
    benchmark::DoNotOptimize(total);
  }
  state.counters["mm"] = total;
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_PathLengthsAndTimes)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PrintedReport(benchmark::State& state) {
  benchsupport::UseBenchPrinter();
  std::string text;
  for (int i = 0; i < int(state.range(0)); ++i)
    text += "  Layer " + std::to_string(i % 51) + "  Fr\xE4sweg     123.456 mm   Zeit: 00:01:02\n";
  for (auto _ : state) {
    if (!PrintTextPages(text, "Bench")) {
      state.SkipWithError("not printed");
      break;
    }
    plat::gFakePrintJobs.clear();
  }
  state.counters["lines"] = double(state.range(0));
  plat::SetFakePrinterDestinations(nullptr);
}
BENCHMARK(BM_PrintedReport)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
