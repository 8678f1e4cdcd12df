// One input of the free-form grid surface ("SURFAS"), shared by the
// libFuzzer target and the corpus replay test. The bytes up to the first
// line feed follow the keyword as object 1's property line; the rest are
// 13-byte records of a grid (any types, rows of any length, none at all)
// that follow a square's chain behind the second-part mark, or, when the
// first of them has type 0, stand in the chain with no mark at all. The
// line is read, written back and read and written once more; the stored
// object is split as an edit and a replay split it; the grid goes through
// the linear crossings, the spline table and the computation over a small
// relief (21 x 21 cells of 1 mm) with the counts the line gives.
// What must hold: the second line written equals the first; the relief
// file keeps its size; the split leaves the square whole in the store
// when the mark is there; every height found is finite; nothing reads or
// writes past its buffers.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/file_helpers.h"
#include "fuzz_inputs.h"
#include "model/property_store.h"
#include "model/vector_store.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/grid_surface.h"
#include "relief/operations/operation_params.h"
#include "surface_params_inputs.h"

namespace fuzzinput {

struct TGridSurfaceRun {
  bool reached = false;
  bool sound = true;
};

inline TGridSurfaceRun ReadGridSurfaceInput(const uint8_t* data, size_t size) {
  TGridSurfaceRun run;
  const uint8_t* feed = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
  const size_t lineBytes = feed == nullptr ? size : size_t(feed - data);
  const std::string values = TextOf(data, lineBytes);
  const uint8_t* rest = feed == nullptr ? data + size : feed + 1;
  const size_t restBytes = size_t(data + size - rest);
  std::vector<TVectorRecord> grid(std::min<size_t>(restBytes / sizeof(TVectorRecord), 6000));
  if (!grid.empty()) std::memcpy(grid.data(), rest, grid.size() * sizeof(TVectorRecord));

  const std::string store = "#000001\r\n" + std::string(kGridSurfaceKeyword) + values + "\r\n";
  WriteInput(kPropertyStoreName, reinterpret_cast<const uint8_t*>(store.data()), store.size());
  std::string taken;
  if (ReadOperationParams(1, kGridSurfaceKeyword, taken)) run.reached = true;
  PutSurfaceRelief();
  ErrorCode = 0;
  TGridSurfaceParams p;
  ReadGridSurfaceParams(1, p);

  // The stored object: the square, then the grid behind its mark (or in the chain).
  PutSurfaceChain(false);
  const bool marked = grid.empty() || grid[0].type != 0;
  if (marked) {
    WriteVectorRecords("GRIDIN.TMP", grid.data(), grid.size(), false);
    AppendVectorFileAsContour(kVectorStoreName, "GRIDIN.TMP");
  } else {
    WriteVectorRecords(kVectorStoreName, grid.data(), grid.size(), true);
  }
  SplitVectorFileAtMarker(kVectorStoreName, kSurfaceGridFile);
  if (marked && !grid.empty() && GetFileByteSize(kVectorStoreName) != int64_t(5 * sizeof(TVectorRecord)))
    run.sound = false;
  const std::vector<TVectorRecord> read = ReadSurfaceGrid(kSurfaceGridFile);
  if (read.size() > size_t(kSurfaceGridRecordLimit)) run.sound = false;

  std::vector<TGridCrossing> crossings;
  for (double x : {3.0, 10.0, 17.0}) {
    ListGridColumnCrossings(read.data(), int32_t(read.size()), x, crossings);
    double z = 0;
    if (LinearGridHeightAt(crossings, 10, z) && !std::isfinite(z)) run.sound = false;
  }
  TSplineHeightTable table;
  if (BuildSplineHeightTable(read.data(), int32_t(read.size()), p.columns, p.rows, {3, 3, 17, 17}, table)) {
    for (double x : {3.0, 10.0, 17.0})
      if (std::isnan(SplineHeightAt(table, x, 10))) run.sound = false;
  }
  PutSurfaceChain(false);
  ComputeGridSurfaceRelief(p.columns, p.rows, p.interpolation, false, uint8_t(p.mode & 0x7F), p.lowerLimit);
  if (GetFileByteSize(CurrentReliefName) != int64_t(SurfaceReliefSize())) run.sound = false;
  ErrorCode = 0;

  PutSurfaceChain(false);
  if (!WriteGridSurfaceParams(kVectorStoreName, p)) {
    if (ErrorCode != kErrorParamLineTooLong) run.sound = false;
    ErrorCode = 0;
    return run;
  }
  const std::string once = SurfaceObjectOneLine();
  TGridSurfaceParams again;
  ReadGridSurfaceParams(1, again);
  PutSurfaceChain(false);
  if (!WriteGridSurfaceParams(kVectorStoreName, again) || SurfaceObjectOneLine() != once) run.sound = false;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
