// The source relief of the relief benches (side x side cells of 0.1 mm, a
// slope with a ripple and every 97th cell empty, heights -10000 .. 10000
// units of 0.001 mm), the start of such a bench, and the report of whole-relief runs beside a plain
// copy of it, and a wavy relief grid.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/paired_timing.h"
#include "frame/data_slots.h"
#include "frame/progress_bar.h"
#include "model/relief_header.h"
#include "relief/core/relief_grid.h"

namespace benchsupport {

inline void WriteSourceRelief(const char* name, int side) {
  std::vector<int16_t> cells(size_t(side) * side);
  for (size_t i = 0; i < cells.size(); ++i)
    cells[i] = int16_t(i % 97 == 0 ? -32767 : int((i / side) * 7 + (i % side) * 3 + i * 31 % 41) % 20000 - 10000);
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(side), uint16_t(side), -10000, 10000, 0.1f, 0.1f, 0.001f, 0, 0, 0, "BENCH");
  std::FILE* f = std::fopen(name, "wb");
  std::fwrite(&h, 128, 1, f);
  std::fwrite(cells.data(), 2, cells.size(), f);
  std::fclose(f);
}

// The start of a relief bench: the bench folder entered (its host path is
// returned), the data-file slots ready, no progress display, and the source
// relief of side x side cells written as name.
inline std::string EnterReliefBench(const char* name, int side) {
  const std::string folder = EnterBenchFolder();
  InitDataFileSlots();
  ProgressDisplayOn = 0;
  WriteSourceRelief(name, side);
  return folder;
}

// One whole-relief run of a bench.
struct TBesideCopyRun {
  const char* name;
  double target;   // the most its median CPU ratio to the copy may be
  bool onCurrent;  // rewrites the current relief, put in place before each run
  double (*run)();
};

// The runs and the copy of the side x side source relief take turns, round
// after round (round 0 warms the caches and is not kept), so that load from
// elsewhere falls on them alike; each run is reported beside the copy.
// The copy reads source and writes "COPY.TMR"; a copy that fails sets
// failed. putCurrent puts the current relief in place (not timed) before
// each run that rewrites it. True when a run is above its target.
inline bool ReportRunsBesideReliefCopy(const char* each, int side, const TBesideCopyRun* runs, int count, int rounds,
                                       const char* source, bool& failed, void (*putCurrent)()) {
  std::vector<TPairedTimes> paired(static_cast<size_t>(count));
  for (int round = 0; round <= rounds; ++round) {
    const TRunTimes c = TimeOnce([&] {
      if (!CopyThroughPlainBuffer(source, "COPY.TMR")) failed = true;
      return 0.0;
    });
    for (int i = 0; i < count; ++i) {
      if (runs[i].onCurrent) putCurrent();
      const TRunTimes t = TimeOnce(runs[i].run);
      if (round == 0) continue;
      paired[size_t(i)].ours.push_back(t);
      paired[size_t(i)].theirs.push_back(c);
    }
  }
  std::printf("each %s beside the read and write of the %d x %d relief file (8 MB) in the same round:\n", each, side,
              side);
  bool over = false;
  for (int i = 0; i < count; ++i) {
    const std::string label = std::string(runs[i].name) + " beside the copy";
    over = PrintPairedRounds(label.c_str(), paired[size_t(i)], runs[i].target).median > runs[i].target || over;
  }
  return over;
}

// A wavy relief of side x side 16-bit cells of cell mm (15000 + 10000
// sin(c / 97) cos(r / 131) units of 0.001 mm) as a grid; its cells row by
// row, for numpy.
inline std::vector<int16_t> MakeWavyRelief(TReliefGrid& relief, int side, float cell) {
  BuildReliefHeader(relief.header, uint16_t(side), uint16_t(side), 0, 30000, cell, cell, 0.001f, 0, 0, 0, "BENCH");
  relief.rows16.assign(size_t(side), std::vector<int16_t>(size_t(side)));
  std::vector<int16_t> flat;
  flat.reserve(size_t(side) * size_t(side));
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const int16_t v = int16_t(15000 + 10000 * std::sin(c / 97.0) * std::cos(r / 131.0));
      relief.rows16[size_t(r)][size_t(c)] = v;
      flat.push_back(v);
    }
  return flat;
}

}  // namespace benchsupport
