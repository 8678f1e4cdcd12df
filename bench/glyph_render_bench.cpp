// Rendering 400,000 glyphs of the engraving font G1500010.HZE into a
// data-file slot (codes 33 .. 126 in turn, scaled, slanted and turned, as
// text lines place them), and a plain buffered write of the same records for
// comparison; both as records per second.
//
// Runs in a fresh temporary folder, headless, with the font the build made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench_support.h"
#include "bench/bench_window.h"
#include "bench/paired_timing.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "text/font_file.h"
#include "text/glyph_render.h"

namespace {

constexpr int kGlyphs = 400000;
constexpr const char* kOutput = "GLYPHS.TMP";
std::string gFolder;
std::vector<char> gRenderedBytes;  // the records of the first rendering
int64_t gRecords = -1;
bool gWrongResult = false;

// Renders the glyphs into a new slot file; returns the records written.
int64_t RenderOnce() {
  int slot = 0;
  OpenDataFileSlot(kOutput, 2, slot, 2);
  if (slot == 0) {
    gWrongResult = true;
    return 0;
  }
  TGlyphPlacement p;
  p.slot = static_cast<uint16_t>(slot);
  p.height = 0.5f;
  p.width = 0.9f;
  p.slant = 0.2f;
  p.angle = 0.1f;
  int ch = 33;
  for (int i = 0; i < kGlyphs; ++i) {
    p.code = static_cast<uint16_t>(ch);
    p.x = static_cast<float>(i % 200) * 6.0f;
    p.y = static_cast<float>(i / 200 % 200) * 8.0f;
    RenderGlyphToVectors(p);
    ch = ch == 126 ? 33 : ch + 1;
  }
  const int64_t records = DataFileSlotSize(slot);
  CloseDataFileSlot(slot);
  if (gRecords < 0) gRecords = records;
  if (records != gRecords) gWrongResult = true;
  return records;
}

// The same records written through a plain 64 kB stdio buffer.
size_t PlainWriteOnce() {
  FILE* out = std::fopen((gFolder + "/PLAIN.TMP").c_str(), "wb");
  if (out == nullptr) return 0;
  std::setvbuf(out, nullptr, _IOFBF, 65536);
  constexpr size_t kBlock = 5000 * sizeof(TVectorRecord);
  size_t written = 0;
  for (size_t at = 0; at < gRenderedBytes.size(); at += kBlock)
    written += std::fwrite(gRenderedBytes.data() + at, 1, std::min(kBlock, gRenderedBytes.size() - at), out);
  std::fclose(out);
  return written;
}

void BM_RenderGlyphs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RenderOnce());
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(gRecords), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["glyphs_per_s"] = benchmark::Counter(kGlyphs, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderGlyphs)->Unit(benchmark::kMillisecond);

void BM_PlainBufferedWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainWriteOnce());
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(gRecords), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainBufferedWrite)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::StartPlainBench();
  std::error_code ec;
  std::filesystem::copy_file(TORV_FONT_FILE, gFolder + "/G1500010.HZE", ec);
  InitFontCache();
  LoadFontFile("G1500010.HZE");
  if (ec || CachedFontName.empty() || !HasGlyph('A')) {
    std::printf("the font %s cannot be loaded\n", TORV_FONT_FILE);
    return benchsupport::LeaveBenchFolder(gFolder, "font", 1);
  }
  RenderOnce();
  std::ifstream in(gFolder + "/" + kOutput, std::ios::binary);
  gRenderedBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (gRecords <= 0 || gRenderedBytes.size() != size_t(gRecords) * sizeof(TVectorRecord)) gWrongResult = true;
  std::printf("%d glyphs of %s: %lld records (%zu bytes) in %s/%s\n", kGlyphs, TORV_FONT_FILE,
              static_cast<long long>(gRecords), gRenderedBytes.size(), gFolder.c_str(), kOutput);

  benchsupport::RunBenchmarks(argc, argv);
  std::printf("%lld records\n", static_cast<long long>(gRecords));
  benchsupport::ReportPairedRounds("rendering beside a plain buffered write", RenderOnce, PlainWriteOnce, 5, 0);
  if (gWrongResult) std::printf("the renderings gave different record counts or a wrong file\n");
  return benchsupport::LeaveBenchFolder(gFolder, "error code", gWrongResult ? -1 : ErrorCode);
}
