// The font editor's whole-font and large-glyph work on the engraving font
// G1500010.HZE: the font-wide transformation (every glyph decoded, scaled,
// shifted and written into a new font that replaces the old one whole), and
// the reversal of a glyph file of 200,000 records, each beside a plain
// buffered copy of the same bytes.
//
// Runs in a fresh temporary folder, headless, with the font the build made.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/bench_window.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "platform/files.h"
#include "text/font_file.h"
#include "text/font_transform.h"
#include "text/glyph_direction.h"
#include "text/glyph_view.h"

namespace {

constexpr int kGlyphRecords = 200000;
std::string gFolder;
bool gWrongResult = false;

void FreshFont() {
  std::error_code ec;
  std::filesystem::copy_file(TORV_FONT_FILE, gFolder + "/G1500010.HZE", std::filesystem::copy_options::overwrite_existing,
                             ec);
  if (ec) gWrongResult = true;
  FreeLoadedFont();
}

int64_t TransformOnce() {
  TFontEditorState state;
  state.name = "G1500010.HZE";
  state.valid = 1;
  ApplyFontTransform(state, TFontTransform{0.5f, 1.5f, false});
  if (!HasGlyph('A')) gWrongResult = true;
  return plat::FileSizeBytes("G1500010.HZE");
}

int64_t ReverseOnce() {
  if (!ReverseRecordOrder("BIG.TMP", "BIGREV.TMP")) gWrongResult = true;
  return plat::FileSizeBytes("BIGREV.TMP");
}

bool PlainCopyOnce() { return benchsupport::CopyThroughPlainBuffer(gFolder + "/BIG.TMP", gFolder + "/PLAIN.TMP"); }

void BM_TransformFont(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    FreshFont();
    state.ResumeTiming();
    benchmark::DoNotOptimize(TransformOnce());
  }
}
BENCHMARK(BM_TransformFont)->Unit(benchmark::kMillisecond);

void BM_ReverseLargeGlyph(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReverseOnce());
  state.counters["records_per_s"] = benchmark::Counter(kGlyphRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReverseLargeGlyph)->Unit(benchmark::kMillisecond);

void BM_PlainCopy(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainCopyOnce());
  state.counters["records_per_s"] = benchmark::Counter(kGlyphRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::StartWindowBench();
  InitFontCache();
  FreshFont();
  LoadFontFile("G1500010.HZE");
  if (CachedFontName.empty() || !HasGlyph('A')) {
    std::printf("the font %s cannot be loaded\n", TORV_FONT_FILE);
    return benchsupport::LeaveBenchFolder(gFolder, "font", 1);
  }
  std::vector<TVectorRecord> big{TVectorRecord{kRecContourStart, 0, 0, 0}};
  for (int i = 1; i < kGlyphRecords; ++i) big.push_back(TVectorRecord{kRecLinePoint, float(i % 1000), float(i / 1000), 0});
  if (!WriteGlyphRecords("BIG.TMP", big)) gWrongResult = true;

  benchsupport::RunBenchmarks(argc, argv);
  const double transform = benchsupport::BestMilliseconds(TransformOnce, 5, FreshFont);
  std::printf("best of 5: font transformed %.2f ms; %d records reversed:\n", transform, kGlyphRecords);
  benchsupport::ReportPairedRounds("reversal beside a plain copy", ReverseOnce, PlainCopyOnce, 5, 0);
  if (gWrongResult) std::printf("a run gave a wrong result\n");
  return benchsupport::LeaveBenchFolder(gFolder, "error code", gWrongResult ? -1 : ErrorCode);
}
