// Holding tabs on every contour of a layer ("Haltestege", method 3): the
// letter-like contours of the offset benchmark's set (b) (2,000 contours,
// 200,000 points) in 20 path blocks of a 3 mm tool, each contour given a
// tab at its end, the layer read, worked and written back in one step,
// beside a plain buffered write of the same output bytes in the same run.
// The tabs should take at most three times the plain write, by CPU time in
// paired rounds (median), without the flushes of their durable save (printed
// apart). The output's hash is printed, to compare builds.
//
// Where the time goes (2026-12-16, load 20-50): the check that no other
// part of a contour runs over its tab's stretch tests each run segment
// against each raised piece exactly (the points boxed first, the pieces
// sorted by their boxes), 57-97x the plain write before (it sampled the
// contour at 8 points a millimetre against every piece); the rest is the
// durable save (its temporary file, fsync and rename), the layer's read,
// and copying the contours. The layer's records and the result are kept
// from one run to the next (fresh memory cost about a third of the run on
// this virtual machine) and each contour's points copied in one step:
// CPU ratio 3.5-4.4 by medians of five rounds at load 37-44, from 5.9-6.8
// at load 52; run in turn with the old build beside a test suite (load 24)
// 4.4-5.4 against 5.8-7.9 (same output hash).
// Then (same day, load 15-40): each contour is worked in place at the end
// of the result (copied once from the layer's records, copied again only
// where its tab is refused); the self-cut check passes run segments nowhere
// above the pieces' top (the stretch's own), tests a handful of pieces in
// turn instead of sorting them, builds them in place with their direction
// worked out on demand, boxes the points four comparisons at a time, and on
// a contour without 3D points takes its pieces from the raised end alone;
// the layer is read over its kept buffer (no zeroing); the block scan looks
// at the record types alone. The work on the records in memory (without
// the read and the save) fell from 2.0 to 1.26 ms (least of some 300 runs
// in one process, same output hash 847b847f45411e3e); by CPU medians of five paired rounds
// 2.3-3.8 at load 15-40 (4.3-6.0 before at load 20), where the rounds of the
// old build gave 2.5-3.5 beside it at load 40: the verdict there is the
// scheduler's. Met in some runs, not in every run (goal 3). What is left:
// the durable save (its write, rename and the old file's pages freed, about
// the plain write's own cost), the self-cut check's scan of every point
// (about a quarter of the records' work), the walk back along the contour
// (hypot per segment) and the drawing of each raised stretch.
// Then (same day, load 13-41): the path blocks of the layer are found once
// (the self-cut check's pieces and the recount at the end used two scans of
// every record; the recount now takes the places where each block's header
// and closing record were copied, and looks for the blocks again only
// where a place was not seen): the tabs alone 2.50-2.56 ms against
// 2.70-2.76 ms, builds run in turn (same output hash 847b847f45411e3e). CPU
// medians of five paired rounds 2.62-2.78 at load 13 before, 2.55-3.46 with
// a build beside it; after, 2.36-2.90 at load 41 (met in each of three runs),
// 2.62-3.18 with a build beside it (one run of four missed). What is left is as above: the durable save, the self-cut check's
// scan of every point, the walk back and the drawing.
// Then (2026-12-17, load 8-17): profiled on the records in memory (perf,
// cpu-clock, 400 calls), the self-cut check took about a third (its pieces
// built, the scan of the points beside the pieces' box, the pieces tested),
// the scan for the path blocks a tenth, the copy of each contour (the scan
// for its end, the copy, its z cleared) a fifth, the walk back with hypot,
// the raising and the drawing a quarter.
// Cut: the check of a flat contour runs only up to the segment that reaches
// the stretch (the stretch's own segments lie at its top and were passed
// one by one after the box test), and the z of a contour's line points is
// cleared by the types read from the layer instead of from the copy just
// stored (those loads waited for the copy's stores). Same output hash. Run
// in turn with the old build at load 16 (three runs each, CPU medians of
// five paired rounds): 3.49-3.76 against 3.91-4.70; alone at load 8-9
// before 3.43-3.77, after at load 16-17 3.63-4.23. The goal of 3 is missed
// at these loads; at load 8-9 the work on the records in memory alone took
// some 3 ms a run (1.26 ms at load 2 the day before), the plain write 1.3-1.4
// ms of CPU.
// Then (2026-12-17, later, load 13-24): profiled again, the self-cut
// check's box test of every point and the scan for each contour's end with
// the clearing of its line points' z took about a tenth of the run, one
// record a step (five to six cycles a point). Cut: the box test finds the
// places of 64 points as four masks (left, below, right, above), eight
// records a step with AVX-512 (the x and y of eight records picked from
// their 104 bytes by one byte permutation, compared in both directions),
// and tests only the segments the masks do not pass; a contour's end and
// the z to clear are found eight records a step the same way (the z bytes
// cleared by masked stores into the copy). Same output hash. CPU medians
// of five paired rounds, three runs each: before (load 13-14) 2.98, 3.06,
// 3.78; after (load 17) 2.64, 2.85, 2.41: met in each. What is left: the
// layer's read (a kernel copy), the durable save's write (about the plain
// write's own cost), the self-cut check's pieces built and tested near the
// stretch, the walk back with hypot, the drawing of each raised stretch;
// the two scans now wait mostly on the layer's records coming in from
// memory (the first touch of the read's copy).
//
// Runs in a fresh temporary folder, headless.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "bench/save_flush_clock.h"
#include "bench/bench_window.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "offset_reference.h"
#include "paths/holding_tabs.h"
#include "platform/files.h"

namespace {

std::string gFolder;
std::vector<TVectorRecord> gSource;  // the layer before the tabs
std::vector<TVectorRecord> gOutput;  // the layer after them, for the plain write
constexpr int kBlocks = 20;
const char kLayer[] = "LAYER.TMP";

TVectorRecord R(uint8_t t, double x, double y, double z = 0) { return TVectorRecord{t, float(x), float(y), float(z)}; }

void MakeSource() {
  const offsetref::TShape shape = offsetref::MakeLetterContours(2000, 200000, 1);
  const size_t perBlock = (shape.size() + kBlocks - 1) / kBlocks;
  for (size_t b = 0; b * perBlock < shape.size(); ++b) {
    const size_t first = gSource.size();
    const std::vector<TVectorRecord> header = {
        R(1, 0, 0),   R(5, 0, 0),   R(6, 1, 0),   R(7, 1, 0),      R(150, 3, 1.5),   R(151, 0, 0),
        R(152, 0, 0), R(153, 0, 0), R(154, 0, 0), R(155, 0, 0, 5), R(156, 10, 2, 5), R(157, 12000, 0, 1)};
    gSource.insert(gSource.end(), header.begin(), header.end());
    for (size_t c = b * perBlock; c < shape.size() && c < (b + 1) * perBlock; ++c) {
      const offsetref::TContour& contour = shape[c];
      for (size_t k = 0; k < contour.size(); ++k) gSource.push_back(R(k == 0 ? 11 : 10, contour[k].x, contour[k].y));
      gSource.push_back(R(10, contour.front().x, contour.front().y));
    }
    gSource.push_back(R(9, 0, 0));
    SetRecordZInt(gSource[first], int32_t(gSource.size() - first));
  }
}

void RestoreLayer() { WriteVectorRecords(kLayer, gSource.data(), gSource.size(), false); }

size_t TabsOnce() {
  TTabSettings s;
  s.width = 1;
  s.height = 0.5f;
  s.method = 3;
  TToolRecord tool;
  SetToolRecordDefaults(tool, 0);
  InsertTabsInLayer(kLayer, tool, s);
  return size_t(plat::FileSizeBytes(kLayer));
}

// The plain work: the same output records written through a plain buffer.
size_t PlainWriteOnce() { return benchsupport::WriteRecordsPlainly(gOutput, "PLAIN.TMP"); }

void BM_HoldingTabsOnEveryContour(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RestoreLayer();
    state.ResumeTiming();
    bytes = TabsOnce();
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_HoldingTabsOnEveryContour)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gFolder = benchsupport::StartWindowBench();
  MakeSource();
  RestoreLayer();
  TabsOnce();
  ReadVectorRecords(kLayer, -1, gOutput);
  size_t raised = 0;
  for (const TVectorRecord& r : gOutput) raised += r.type == kRec3DPoint;
  // The output's bytes hashed (FNV-1a), to compare runs of different builds.
  uint64_t hash = 14695981039346656037ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(gOutput.data());
  for (size_t k = 0; k < gOutput.size() * sizeof(TVectorRecord); ++k) hash = (hash ^ bytes[k]) * 1099511628211ull;
  std::printf("bench layer: %zu records in, %zu records out, %zu raised points, output hash %016llx\n",
              gSource.size(), gOutput.size(), raised, static_cast<unsigned long long>(hash));
  benchsupport::RegisterCountedRun("BM_PlainWrite", "records", PlainWriteOnce);
  benchsupport::RunBenchmarks(argc, argv);
  // Judged by CPU time (the wall time of one run under load measures the
  // scheduler), without the two flushes of the durable save, which the
  // plain write has not got (printed apart, as the user waits).
  benchsupport::TPairedTimes judged, asWaited;
  for (int k = 0; k < 5; ++k) {
    RestoreLayer();
    benchsupport::TFlushClock flush;
    const benchsupport::TRunTimes tabs = benchsupport::TimeOnceWithoutFlushes(TabsOnce, flush);
    const benchsupport::TRunTimes plain = benchsupport::TimeOnce(PlainWriteOnce);
    judged.ours.push_back(tabs);
    judged.theirs.push_back(plain);
    asWaited.ours.push_back({tabs.wallMs + flush.wallMs, tabs.cpuMs + flush.cpuMs});
    asWaited.theirs.push_back(plain);
  }
  benchsupport::PrintPairedRounds("tabs with their save's flushes beside a plain write (as the user waits)", asWaited,
                                  0);
  benchsupport::PrintPairedRounds("tabs without their save's flushes beside a plain write (judged)", judged, 3);
  return benchsupport::LeaveBenchFolder(gFolder, "error code", ErrorCode);
}
