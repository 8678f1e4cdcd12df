// The automatic kerning of the engraving font G1500010.HZE (free space
// 0.5 mm) beside rendering the same left and right glyphs of every pair it
// measures into a data-file slot (RenderGlyphToVectors), in the same run;
// goal: at most 10x in CPU time, the durable saves' flushes timed apart.
// Then font processing (strategy D, offset width 0.15, spacing 0.1) of the
// font's letters A-Z, its time per glyph beside Clipper's offset of the same
// rendered outlines by 0.15 mm (reported only).
//
// Runs in a fresh temporary folder, headless, with the font the build made.
#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/save_flush_clock.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "model/vector_store.h"
#include "text/automatic_kerning.h"
#include "text/font_file.h"
#include "text/font_processing.h"
#include "text/glyph_render.h"
#include "text/kerning.h"

namespace {

std::string gFolder;
TFontEditorState gState;
int gPairs = 0;

int64_t KerningOnce() {
  FreeLoadedFont();
  LoadFontFile("G1500010.HZE");
  return ComputeKerningTable(gState, 0.5f) ? 1 : 0;
}

// The glyphs the kerning draws: each left glyph once, the right glyph of
// every pair, into one slot file.
int64_t RenderPairsOnce() {
  int slot = 0;
  OpenDataFileSlot("PAIRS.TMP", 2, slot, 2);
  if (slot == 0) return 0;
  gPairs = 0;
  for (int l = 33; l <= 255; ++l) {
    if (!HasGlyph(l) || !(std::nearbyint(10.0 * GetGlyphWidth(l)) > 0)) continue;
    bool leftDrawn = false;
    for (int r = 33; r <= 255; ++r) {
      if (GetKerningPairIndex(true, uint8_t(l), uint8_t(r)) < 0 || !HasGlyph(r)) continue;
      TGlyphPlacement p;
      p.slot = uint16_t(slot);
      p.height = 1.0f;
      p.width = 1.0f;
      if (!leftDrawn) {
        p.code = uint16_t(l);
        RenderGlyphToVectors(p);
        leftDrawn = true;
      }
      p.code = uint16_t(r);
      p.x = 10.0f;
      RenderGlyphToVectors(p);
      ++gPairs;
    }
  }
  const int64_t records = DataFileSlotSize(slot);
  CloseDataFileSlot(slot);
  return records;
}

void RenderGlyphFile(int ch) {
  int slot = 0;
  OpenDataFileSlot("VekAR3.TMP", 2, slot, 2);
  TGlyphPlacement p;
  p.slot = uint16_t(slot);
  p.code = uint16_t(ch);
  p.height = 1.0f;
  p.width = 1.0f;
  RenderGlyphToVectors(p);
  CloseDataFileSlot(slot);
}

int64_t ProcessLettersOnce() {
  TFontProcessingParams params;
  TFontProcessingRun run;
  PrepareFontProcessingRun(params, run);
  run.arcTolerance = 0;
  int64_t done = 0;
  for (int ch = 'A'; ch <= 'Z'; ++ch) {
    if (!HasGlyph(ch)) continue;
    RenderGlyphFile(ch);
    done += ProcessGlyphOutline("VekAR3.TMP", "VekAR2.TMP", params, run) == kGlyphProcessed;
    ErrorCode = 0;
  }
  return done;
}

std::vector<ClipperLib::Paths> gOutlines;

int64_t ClipperLettersOnce() {
  int64_t points = 0;
  for (const ClipperLib::Paths& paths : gOutlines) {
    ClipperLib::ClipperOffset offset;
    offset.ArcTolerance = 0.001 * 1e6;
    offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths result;
    offset.Execute(result, -0.15 * 1e6);
    for (const auto& p : result) points += int64_t(p.size());
  }
  return points;
}

void CollectOutlines() {
  for (int ch = 'A'; ch <= 'Z'; ++ch) {
    if (!HasGlyph(ch)) continue;
    RenderGlyphFile(ch);
    ClipperLib::Paths paths;
    for (const TVectorRecord& r : ReadAllVectorRecords("VekAR3.TMP")) {
      if (r.type == 11) paths.emplace_back();
      if ((r.type == 10 || r.type == 11) && !paths.empty())
        paths.back().emplace_back(ClipperLib::cInt(std::llround(r.x * 1e6)), ClipperLib::cInt(std::llround(r.y * 1e6)));
    }
    gOutlines.push_back(paths);
  }
}

void BM_Kerning(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(KerningOnce());
}
BENCHMARK(BM_Kerning)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_RenderPairs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RenderPairsOnce());
}
BENCHMARK(BM_RenderPairs)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::EnterBenchFolder();
  ParamImage = new TParameterImage;
  FillParamDefaults();
  ApplyParamSettings();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  std::error_code ec;
  std::filesystem::copy_file(TORV_FONT_FILE, gFolder + "/G1500010.HZE", ec);
  InitFontCache();
  LoadFontFile("G1500010.HZE");
  gState.name = "G1500010.HZE";
  gState.valid = 1;
  if (ec || CachedFontName.empty() || !HasGlyph('A')) {
    std::printf("the font %s cannot be loaded\n", TORV_FONT_FILE);
    return benchsupport::LeaveBenchFolder(gFolder, "font", 1);
  }
  benchsupport::RunBenchmarks(argc, argv);

  // The kerning ends in durable saves of the font's header and table; the
  // rendering anchor flushes nothing. Both figures are printed; the goal is
  // judged on the CPU ratio without the saves' flushes.
  benchsupport::TPairedTimes asWaited, judged;
  for (int round = 0; round < 3; ++round) {
    benchsupport::TFlushClock flush;
    const benchsupport::TRunTimes ours = benchsupport::TimeOnceWithoutFlushes(KerningOnce, flush);
    const benchsupport::TRunTimes theirs = benchsupport::TimeOnce(RenderPairsOnce);
    judged.ours.push_back(ours), judged.theirs.push_back(theirs);
    asWaited.ours.push_back({ours.wallMs + flush.wallMs, ours.cpuMs + flush.cpuMs});
    asWaited.theirs.push_back(theirs);
    std::printf("round %d: kerning %.2f ms (CPU %.2f), its %d saves' flushes %.2f ms more (CPU %.2f); rendering "
                "%.2f ms (CPU %.2f)\n",
                round + 1, ours.wallMs, ours.cpuMs, flush.flushes, flush.wallMs, flush.cpuMs, theirs.wallMs,
                theirs.cpuMs);
  }
  benchsupport::PrintPairedRounds("kerning beside rendering the glyphs of its pairs, as the user waits", asWaited, 0);
  benchsupport::PrintPairedRounds("kerning beside rendering the glyphs of its pairs, without the flushes", judged, 0);
  const double kerningCpu = benchsupport::MinMedian(judged.Ratios(true)).median;
  std::printf("kerned pairs: %d; goal at most 10 (CPU median without the flushes): %s\n", gPairs,
              kerningCpu <= 10.0 ? "met" : "missed");

  FreeLoadedFont();
  LoadFontFile("G1500010.HZE");
  CollectOutlines();
  int64_t processed = 0;
  const double processing = benchsupport::BestMilliseconds([&] { return processed = ProcessLettersOnce(); }, 3);
  const double clipper = benchsupport::BestMilliseconds(ClipperLettersOnce, 3);
  const double glyphs = double(std::max<size_t>(gOutlines.size(), 1));
  std::printf("font processing of %lld of %zu letters: %.2f ms per glyph; Clipper's offset of the same outlines "
              "%.3f ms per glyph\n",
              static_cast<long long>(processed), gOutlines.size(), processing / glyphs, clipper / glyphs);
  return benchsupport::LeaveBenchFolder(gFolder, "error code", ErrorCode);
}
