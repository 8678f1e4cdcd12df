// A printed page of many short lines: start, draw, end and hand-over of an A4
// page at 300 dpi, as a drawing of 10,000 and of 100,000 segments would be
// printed. The queue is a fake destination (no print server); "pdf_bytes"
// is the size of the job.
//
// Measured (optimised build, a loaded 8-core machine): 10,000 segments
// 18 ms CPU (49 KB), 100,000 segments 183 ms CPU (451 KB).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_printer.h"
#include "frame/print_jobs.h"
#include "platform/printing.h"

namespace {

void BM_PrintedPageOfSegments(benchmark::State& state) {
  benchsupport::UseBenchPrinter();
  const int segments = int(state.range(0));
  double bytes = 0;
  for (auto _ : state) {
    TPrinterDocument doc;
    const TPrinterDc dc = BeginPrinterDocument(doc);
    if (!dc) {
      state.SkipWithError("no page");
      break;
    }
    // A spiral of short segments over the page.
    plat::PrintMoveTo(dc, doc.pageWidthPx / 2, doc.pageHeightPx / 2);
    for (int i = 1; i <= segments; ++i) {
      const double a = i * 0.05, r = 1100.0 * i / segments;
      plat::PrintLineTo(dc, doc.pageWidthPx / 2 + int(r * std::cos(a)), doc.pageHeightPx / 2 + int(r * std::sin(a)));
    }
    if (!EndPrinterDocument(dc)) {
      state.SkipWithError("page not ended");
      break;
    }
    bytes = double(plat::gFakePrintJobs.back().pdf.size());
    plat::gFakePrintJobs.clear();
  }
  state.counters["pdf_bytes"] = bytes;
  plat::SetFakePrinterDestinations(nullptr);
}
BENCHMARK(BM_PrintedPageOfSegments)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
