// One input of the contour clearing, shared by the libFuzzer target and the
// corpus replay test (seeds of the vector file target): the bytes become the
// boundary contours "FUZZ.TMP", which are grouped by nesting and cleared per
// group with each block letter (G Q q U u, both directions). What must hold:
// every pattern written holds whole 13-byte records, only moves and draws,
// every point a finite number inside the contours' extent (arcs and curves
// as drawn) grown by a step;
// nothing reads or writes past a buffer (the sanitizers see to that).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/machining/contour_block_clearing.h"

namespace fuzzinput {

struct TContourClearingRun {
  int patterns = 0;  // patterns with records
  bool sound = true;
};

inline TContourClearingRun RunContourClearing(const uint8_t* data, size_t size) {
  TContourClearingRun run;
  WriteInput("FUZZ.TMP", data, size);
  // The extent of the usable contour points, grown by the step and the
  // block margin: no pattern point may lie beyond it.
  std::vector<TVectorRecord> records;
  ReadVectorRecords("FUZZ.TMP", -1, records);
  records = ContoursAsDrawn(records);  // arcs and curves as drawn, as the clearing takes them
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const TVectorRecord& r : records) {
    if (!IsContourPointType(r.type) || !IsUsablePatternCoordinate(r.x) || !IsUsablePatternCoordinate(r.y)) continue;
    x0 = std::min(x0, double(r.x));
    x1 = std::max(x1, double(r.x));
    y0 = std::min(y0, double(r.y));
    y1 = std::max(y1, double(r.y));
  }
  constexpr float kStep = 1.0f;
  const double grow = kStep + 0.02;
  for (char letter : {'G', 'Q', 'q', 'U', 'u'}) {
    for (char direction : {'A', 'I'}) {
      QuietFileError = 0;
      ErrorCode = 0;
      EraseFileQuiet("PAT.TMP");
      ClearContourBlocks("FUZZ.TMP", letter, direction, "PAT.TMP", 1.5f * kStep, 0, kStep);
      if (!plat::FileExists("PAT.TMP")) continue;
      if (plat::FileSizeBytes("PAT.TMP") % int64_t(sizeof(TVectorRecord)) != 0) run.sound = false;
      std::vector<TVectorRecord> pattern;
      ReadVectorRecords("PAT.TMP", -1, pattern);
      if (!pattern.empty()) ++run.patterns;
      for (const TVectorRecord& p : pattern) {
        const bool kind = p.type == kRecContourStart || p.type == kRecLinePoint;
        const bool inside = p.x >= x0 - grow && p.x <= x1 + grow && p.y >= y0 - grow && p.y <= y1 + grow;
        if (!kind || !std::isfinite(p.x) || !std::isfinite(p.y) || !inside) run.sound = false;
      }
    }
  }
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
