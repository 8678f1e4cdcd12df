// One input of the relief file readers, shared by the libFuzzer target and
// the corpus replay test: the bytes become the current relief "RELAR0.TMR"
// and a copy "FUZZ.HRS", whose headers are read quietly and checked, which
// are loaded into grids by every loader, merged with a work buffer and
// rescanned. What must hold: every grid that loads has exactly the rows and
// cells its header states, within the relief limits; nothing reads past a
// short file (the sanitizers see to that); the merge leaves a relief of the
// same size or, when it refuses, the relief as it was. The whole-relief
// transforms, cut-outs and row filters run over the same file: a cut-out
// they report written holds exactly the cells its header states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/property_store.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_cutouts.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_in_memory.h"
#include "relief/core/relief_row_filters.h"
#include "relief/core/relief_transforms.h"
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

// Smaller reliefs still for the transforms and cut-outs, which write whole
// files of the size a header states.
constexpr int64_t kFuzzTransformCellLimit = int64_t(1) << 16;

// A cut-out reported written (error word 0) must match its header.
inline bool CutMatchesHeader(const std::string& name) {
  if (QuietFileError != 0) return true;
  TReliefHeader h;
  ReadReliefFileHeader(name, h);
  return plat::FileSizeBytes(name) == ReliefFileBytes(h);
}

inline void TransformReliefFiles(const uint8_t* data, size_t size, TReliefFileRun& run) {
  const uint8_t pick = size > 0 ? data[size / 3] : 0;
  for (uint8_t mode = 1; mode <= 4; ++mode) {
    TransformReliefRows("FUZZ.HRS", "T1.TMR", mode);
    TransformReliefFileInMemory("FUZZ.HRS", "T2.TMR", mode);
  }
  ErrorCode = 0;
  CopyReliefRowsReversed("FUZZ.HRS", "T3.TMR");
  CopyReliefHeightWindow("FUZZ.HRS", "T4.TMR", -int32_t(pick) * 200, int32_t(pick) * 300 + 1, (pick & 1) != 0);
  RotateReliefFile90("FUZZ.HRS", "T5.TMR", pick & 1);
  ShrinkReliefFile("FUZZ.HRS", "T6.TMR", 0.3 + (pick % 5) * 0.1);
  CutReliefRectangle("FUZZ.HRS", "C1.TMR", pick % 3, pick % 2, 40, 40, (pick & 2) != 0, (pick & 4) != 0);
  if (!CutMatchesHeader("C1.TMR")) run.sound = false;
  CutFloatReliefRectangle("FUZZ.HRS", "C2.TMR", 0, 0, pick % 7 + 1, 3, true, false);
  if (!CutMatchesHeader("C2.TMR")) run.sound = false;
  TReliefHeader h;
  ReadReliefFileHeader("FUZZ.HRS", h);
  TVectorRecord low{}, high{};
  ComputeReliefExtentRecords(h, low, high);
  const TVectorRecord square[] = {{11, low.x, low.y, 0}, {10, high.x, low.y, 0}, {10, high.x, high.y, 0},
                                  {10, low.x, high.y, 0}, {10, low.x, low.y, 0}};
  const TExtentsPair box{{1, low.x, low.y}, {5, high.x, high.y}};
  CutReliefToContour("FUZZ.HRS", "C3.TMR", square, (pick & 8) != 0, box, 5);
  if (!CutMatchesHeader("C3.TMR")) run.sound = false;
  CutFloatReliefToContour("FUZZ.HRS", "C4.TMR", square, box, 5);
  if (!CutMatchesHeader("C4.TMR")) run.sound = false;
  int32_t changed = 0;
  FilterReliefSpikes16("FUZZ.HRS", "F1.TMR", changed, float(pick) * 0.01f);
  FilterReliefBall16("FUZZ.HRS", "F2.TMR", 0.5f + float(pick % 4));
  FilterReliefMedian16("FUZZ.HRS", "F3.TMR", changed);
  QuietFileError = 0;
  ErrorCode = 0;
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
    // The input as an operation's kept copy merged into the relief, once
    // through the file and once with the relief held in memory.
    WriteInput("RELAR0.TMR", data, size);
    WriteInput("ROCOPY.TMR", data, size);
    if (plat::MoveFileByName("ROCOPY.TMR", BuildObjectReliefName(1)) == 0) {
      const TReliefCombineMode mode = TReliefCombineMode(size > 1 ? data[size - 2] : 0);
      for (int held = 0; held < 2; ++held) {
        ErrorCode = 0;
        if (held == 1) HoldReliefInMemory();
        CombineOperationReliefIntoWork(1, mode);
        ReleaseReliefFromMemory();
        if (plat::FileSizeBytes("RELAR0.TMR") > int64_t(size)) run.sound = false;
      }
    }
    UpdateReliefFileHeightRange("RELAR0.TMR");
  }
  if (int64_t(quiet.rows) * quiet.cellsPerRow <= kFuzzTransformCellLimit) TransformReliefFiles(data, size, run);
  CloseOpenDataFileSlots();
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
