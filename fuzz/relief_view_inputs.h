// One input of the relief view readers, shared by the libFuzzer target and
// the corpus replay tests. Two readers of outside data:
// - a hostile relief ("FUZZ.TMR", seeds of the relief file target) drawn as
//   points, row lines, hidden-line grid, surface and level lines, and
//   projected into its rendering grid;
// - a hostile path file ("PATH.TMP", seeds in corpus/volume_paths: tool
//   records with any values, lying counts, 3D points, end marks) swept into
//   a simulated block.
// What must hold: a projection grid stays within the relief limits and has
// the rows and cells its header states; a simulated block that is written
// holds exactly the rows and cells its header states; nothing reads or
// writes past a buffer (the sanitizers see to that).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "frame/main_window.h"
#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/machining/milling_simulation.h"
#include "relief/machining/relief_3d_views.h"
#include "relief/machining/relief_rendering.h"
#include "view/view_transform.h"

namespace fuzzinput {

struct TReliefViewRun {
  bool reached = false;  // the reader took the input in
  bool sound = true;
};

// Reliefs that state more cells than these are not drawn or not projected
// (a projection writes two triangles of up to a grid's height per cell).
constexpr int64_t kFuzzViewCellLimit = int64_t(1) << 14;
constexpr int64_t kFuzzProjectionCellLimit = int64_t(1) << 10;
constexpr int64_t kFuzzProjectionGridLimit = int64_t(1) << 20;

inline TReliefViewRun RunReliefViewReaders(const uint8_t* data, size_t size) {
  TReliefViewRun run;
  WriteInput("FUZZ.TMR", data, size);
  QuietFileError = 0;
  ErrorCode = 0;
  plat::TPasFile f;
  TReliefHeader h{};
  if (OpenReliefFileForRows(f, "FUZZ.TMR", 2, h)) {
    run.reached = true;
    const uint8_t a = size > 0 ? data[0] : 0, b = size > 1 ? data[size - 1] : 0;
    const auto rows = [&f, &h](int32_t r, std::vector<int16_t>& cells) {
      const uint32_t n = h.cellsPerRow;
      cells.resize(n);
      plat::Seek(f, 64 + int64_t(r) * n);
      uint32_t done = 0;
      plat::BlockRead(f, cells.data(), n, &done);
      return plat::IoResult() == 0 && done == n;
    };
    if (int64_t(h.rows) * h.cellsPerRow <= kFuzzViewCellLimit && ReliefCellBytes(h) == 2) {
      TTiltFrame frame;
      ReliefViewCentre(h, frame.cx, frame.cy);
      frame.rotation = (a % 90) * 0.02;
      frame.cosT = std::cos((b % 80) * 0.02), frame.sinT = std::sin((b % 80) * 0.02);
      WorldXMin = WorldYMin = -1;
      ViewScaleX = ViewScaleY = float(1 + a % 20);
      WorldXMax = WorldYMax = 100;
      for (int mode = 1; mode <= 3; ++mode) {
        TViewRaster r;
        r.width = r.height = 64;
        r.pixels.assign(64 * 64, kViewRasterFill);
        RenderTiltedRows(r, h, rows, frame, mode, -1, h.rows);
      }
      TViewRaster s;
      s.width = s.height = 64;
      s.pixels.assign(64 * 64, kViewRasterFill);
      RenderSurfaceRows(s, h, rows, frame, 0, h.rows);
      RenderLevelLines(s, h, rows);
    }
    plat::Close(f);
    (void)plat::IoResult();
  }
  QuietFileError = 0;
  if (int64_t(h.rows) * h.cellsPerRow <= kFuzzProjectionCellLimit) {
    TReliefGrid g;
    const uint8_t a = size > 2 ? data[2] : 0;
    TProjectionFrame frame;
    TReliefHeader out;
    SetUpProjectionGrid(h, a % 2, (a % 7) * 0.3, (a % 5) * 0.3, 1.0, frame, out);
    const bool small = int64_t(out.rows) * out.cellsPerRow <= kFuzzProjectionGridLimit;
    if (small && LoadReliefFile16("FUZZ.TMR", g) && g.HasRows() && ReliefCellBytes(g.header) == 2) {
      ErrorCode = 0;
      ProjectReliefGrid(g, a % 2, (a % 7) * 0.3, (a % 5) * 0.3, 1.0);
      if (ErrorCode == 0 && (!ReliefWithinLimits(g.header) || g.rows16.size() != g.header.rows ||
                             (!g.rows16.empty() && g.rows16[0].size() != g.header.cellsPerRow)))
        run.sound = false;
    }
    FreeReliefRows(g);
  }
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

// The bytes as a path file swept into a block over the layout area.
inline TReliefViewRun RunVolumePathReaders(const uint8_t* data, size_t size) {
  TReliefViewRun run;
  WriteInput("PATH.TMP", data, size);
  EraseFileQuiet(CurrentReliefName);
  QuietFileError = 0;
  ErrorCode = 0;
  run.reached = size > sizeof(TVectorRecord);
  const uint8_t a = size > 0 ? data[0] : 0;
  bool stopped = false;
  // Coarse kinds keep the block small.
  RunMillingSimulation("PATH.TMP", int16_t(a & 1), int16_t(3 + a % 3), stopped);
  if (plat::FileExists(CurrentReliefName)) {
    TReliefHeader o;
    ReadReliefFileHeader(CurrentReliefName, o);
    const int64_t bytes = kReliefHeaderBytes + int64_t(o.rows) * o.cellsPerRow * 2;
    if (QuietFileError == 0 && (!ReliefWithinLimits(o) || plat::FileSizeBytes(CurrentReliefName) != bytes))
      run.sound = false;
  }
  EraseFileQuiet(CurrentReliefName);
  EraseFileQuiet("RELAR0.BAK");
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
