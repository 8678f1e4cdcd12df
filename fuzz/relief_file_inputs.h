// One input of the relief file readers, shared by the libFuzzer target and
// the corpus replay test: the bytes become the current relief "RELAR0.TMR"
// and a copy "FUZZ.HRS", whose headers are read quietly and checked, which
// are loaded into grids by every loader, merged with a work buffer and
// rescanned. What must hold: every grid that loads has exactly the rows and
// cells its header states, within the relief limits; nothing reads past a
// short file (the sanitizers see to that); the merge leaves a relief of the
// same size or, when it refuses, the relief as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_work_buffer.h"

namespace fuzzinput {

struct TReliefFileRun {
  bool reached = false;  // a loader took the input in
  bool sound = true;
};

// Grids of more cells than this are not loaded here: a short file may state
// a relief of up to 4 GB, which the loaders would allocate (and fill with no
// height) as they should, but which is no work for a fuzzer.
constexpr int64_t kFuzzReliefCellLimit = int64_t(1) << 22;

inline bool GridMatchesHeader(const TReliefGrid& g) {
  if (!ReliefWithinLimits(g.header)) return false;
  const bool floatRows = !g.rowsFloat.empty();
  const size_t rows = floatRows ? g.rowsFloat.size() : g.rows16.size();
  if (rows != g.header.rows) return false;
  for (size_t r = 0; r < rows; ++r) {
    const size_t cells = floatRows ? g.rowsFloat[r].size() : g.rows16[r].size();
    if (cells != g.header.cellsPerRow) return false;
  }
  return true;
}

inline TReliefFileRun ReadReliefFiles(const uint8_t* data, size_t size) {
  TReliefFileRun run;
  WriteInput("RELAR0.TMR", data, size);
  WriteInput("FUZZ.HRS", data, size);
  QuietFileError = 0;
  ErrorCode = 0;
  InitDataFileSlots();

  TReliefHeader quiet, checked;
  ReadReliefFileHeader("FUZZ.HRS", quiet);
  ReadReliefHeader("FUZZ.HRS", checked);
  TVectorRecord low{}, high{};
  ComputeReliefExtentRecords(quiet, low, high);
  ComputeReliefHeaderBox(checked, low, high, true);
  IsFloatReliefFile("FUZZ.HRS");

  if (int64_t(quiet.rows) * quiet.cellsPerRow <= kFuzzReliefCellLimit) {
    bool (*const loaders[])(const std::string&, TReliefGrid&) = {
        LoadReliefFile,       LoadReliefFile16,   LoadReliefFile32,           LoadFloatReliefFile,
        LoadFloatReliefFileReversed, LoadRelief16Checked, LoadRelief16CheckedReversed, LoadFloatReliefAs16};
    for (auto load : loaders) {
      TReliefGrid g;
      QuietFileError = 0;
      ErrorCode = 0;
      if (load("FUZZ.HRS", g)) {
        run.reached = true;
        if (!GridMatchesHeader(g)) run.sound = false;
        FillReliefRowGaps(g, 4);
        FillReliefColumnGaps(g, 4);
        RecomputeReliefRange(g);
        FilterReliefRowWindow(g, 3);
        SaveReliefFile(g, "OUT.TMR", true);
      }
      FreeReliefRows(g);
    }

    // A work buffer over the current relief, merged by one mode taken from
    // the input.
    const int64_t before = plat::FileSizeBytes("RELAR0.TMR");
    TReliefGrid work;
    int index = 0;
    ErrorCode = 0;
    if (OpenReliefWorkBuffer(work, index)) {
      if (!GridMatchesHeader(work)) run.sound = false;
      FillRelief16(work, int16_t(size > 0 ? data[size / 2] * 97 - 12000 : 0));
      CloseReliefWorkBuffer(work, 0, TReliefCombineMode(size > 0 ? data[size - 1] : 0));
      if (plat::FileSizeBytes("RELAR0.TMR") > before) run.sound = false;
    }
    FreeReliefRows(work);
    UpdateReliefFileHeightRange("RELAR0.TMR");
  }
  CloseOpenDataFileSlots();
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
