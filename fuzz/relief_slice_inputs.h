// One input of the level-by-level relief milling, shared by the libFuzzer
// target and the corpus replay test (seeds: corpus/relief_slices). The
// input is the settings the computations take from the parameter file and
// a relief file:
//
//   OFFSET SIZE DESCRIPTION
//        0   18 block 60 (TLaserHatchParams) as stored
//       18    4 flank angle (block 0 byte 68, float)
//       22    2 level count (block 25, int16)
//       24    4 allowance (block 25, float)
//       28    4 step-over distance or hatch angle (float)
//       32    1 mode letter ('J', 'N', 'S' or anything)
//       33    . the relief file "FUZZ.TMR" (header and cells, as given)
//
// The five computations run on it: the outlines and the clearing by slices
// into a path file, the material rectangle widened by a border, the slice
// plan of slice-by-slice milling and the laser slices. What must hold:
// every path point written is finite, lies within the relief's box widened
// by the frame and a cell, and never deeper than the box's deepest depth;
// the crop rectangle stays within the relief; nothing reads or writes past
// a buffer (the sanitizers see to that).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/hook_setup.h"
#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/machining/relief_raster_slices.h"
#include "relief/machining/relief_slice_commands.h"

namespace fuzzinput {

struct TReliefSliceRun {
  int points = 0;  // path points written
  bool sound = true;
  bool relief = false;  // the relief was taken in
};

// Reliefs that state more cells than this are left alone.
constexpr int64_t kFuzzSliceCellLimit = int64_t(1) << 14;
constexpr size_t kSliceSettingsBytes = 33;

inline float FuzzFloatAt(const uint8_t* data, size_t at) {
  float v;
  std::memcpy(&v, data + at, 4);
  return v;
}

inline TReliefSliceRun RunReliefSliceComputations(const uint8_t* data, size_t size) {
  InstallReliefHooks();  // the raster tracer of the slices, as the start connects it
  TReliefSliceRun run;
  if (size < kSliceSettingsBytes) return run;
  TLaserHatchParams laser;
  std::memcpy(&laser, data, sizeof laser);
  const float flank = FuzzFloatAt(data, 18);
  int16_t levels;
  std::memcpy(&levels, data + 22, 2);
  const float allowance = FuzzFloatAt(data, 24), distance = FuzzFloatAt(data, 28);
  const char mode = char(data[32]);
  WriteInput("FUZZ.TMR", data + kSliceSettingsBytes, size - kSliceSettingsBytes);
  QuietFileError = 0;
  TReliefHeader h;
  ReadReliefFileHeader("FUZZ.TMR", h);
  QuietFileError = 0;
  if (int64_t(h.rows) * h.cellsPerRow > kFuzzSliceCellLimit || IsFloatRelief(h)) return run;
  run.relief = true;
  TVectorRecord low{}, high{};
  ComputeReliefHeaderBox(h, low, high, false);
  const double depthRange = double(high.z) - low.z;
  TSliceMillingRun s;
  s.reliefName = "FUZZ.TMR";
  s.pathName = "FUZZP.TMP";
  s.low = low;
  s.high = high;
  s.low.z = 0;
  s.high.z = float(depthRange);
  s.levels = std::min<int32_t>(levels, 40);  // the plan itself sees the stored count
  s.allowance = std::isfinite(allowance) ? std::fabs(allowance) : 0;
  s.distance = std::isfinite(distance) ? std::clamp(std::fabs(distance), 0.05f, 50.0f) : 1.0;
  s.hatchAngle = std::isfinite(distance) ? distance : 0;
  s.flankAngle = flank;
  s.mode = mode;
  const TSliceLevelPlan plan = PlanClearingLevels(0, depthRange, levels, s.allowance);
  if (plan.count > kMostSliceLevels) run.sound = false;
  const double margin = kSliceFrameMargin + std::max(std::fabs(h.stepX), std::fabs(h.stepY)) + 1e-3;
  auto checkPaths = [&](const std::vector<TVectorRecord>& records) {
    for (const TVectorRecord& r : records) {
      if (r.type != kRec3DPoint && r.type != kRecContourStart) continue;
      ++run.points;
      if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) {
        run.sound = false;
        continue;
      }
      if (r.x < low.x - margin || r.x > high.x + margin || r.y < low.y - margin || r.y > high.y + margin)
        run.sound = false;
      if (r.z < 0 || r.z > depthRange + 1e-3) run.sound = false;
    }
  };
  EmptyVectorFile(s.pathName);
  ErrorCode = 0;
  MillReliefLayerOutlines(s);
  checkPaths(ReadAllVectorRecords(s.pathName));
  EmptyVectorFile(s.pathName);
  ErrorCode = 0;
  MillReliefBySlices(s);
  checkPaths(ReadAllVectorRecords(s.pathName));
  ErrorCode = 0;
  TCellRect rect;
  if (FindReliefMaterialRect("FUZZ.TMR", rect) && !rect.Empty()) {
    const TCellRect w = WidenCellRect(rect, std::isfinite(allowance) ? allowance : 0, h.stepX, h.stepY,
                                      h.cellsPerRow, h.rows);
    if (w.firstColumn < 0 || w.firstRow < 0 || w.lastColumn >= h.cellsPerRow || w.lastRow >= h.rows) run.sound = false;
  }
  const int32_t slices = SliceCountForDepth(depthRange, s.allowance);
  if (slices < 0 || slices > kMostSliceLevels) run.sound = false;
  TReliefGrid g;
  if (LoadSlicingRelief("FUZZ.TMR", g)) {
    // As the laser command cuts: from the relief widened by two edge cells.
    const uint16_t rows = g.header.rows, cells = g.header.cellsPerRow;
    if (WidenSliceReliefByEdgeCells(g, 2.0 * g.header.stepY) &&
        (g.rows16.size() != g.header.rows || g.header.rows <= rows || g.header.cellsPerRow <= cells))
      run.sound = false;
    TLaserSliceRun l;
    l.params = laser;
    if (!std::isfinite(l.params.spacing) || l.params.spacing < 0.05f) l.params.spacing = 0.05f;
    l.x0 = low.x, l.y0 = low.y, l.x1 = high.x, l.y1 = high.y;
    const std::vector<double> depths = LaserSliceDepths(depthRange, laser.sliceDistance, laser.order);
    if (depths.size() > size_t(kMostSliceLevels)) run.sound = false;
    for (size_t k = 0; k < depths.size() && k < 4; ++k) {
      std::vector<TVectorRecord> path;
      MakeLaserSlice(g, l, depths[k], path);
      checkPaths(path);
    }
  }
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
