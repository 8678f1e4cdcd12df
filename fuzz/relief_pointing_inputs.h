// One input of the relief pointing target, shared by the libFuzzer target
// and the corpus replay test: a hostile relief (seeds of the relief file
// target) sliced into the raster, turned into a slope relief, and as the
// current relief given a height band, two ramps (one that fits, one of
// mixed signs) and a row stagger. What must hold: a slice is written only
// for a readable relief and then has its rows of whole bytes with a blank
// border; a slope relief has the source's grid and angles 0 .. 9000; every
// rewrite of the current relief leaves a whole relief of the size its header
// states, a ramp starts at 0 and keeps the cells without height (rows the file
// lacked, whole or in part, come without height), and a
// refused ramp or stagger leaves the relief as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "fuzz_inputs.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_height_tools.h"
#include "relief/editing/relief_slicing.h"

namespace fuzzinput {

struct TReliefPointingRun {
  int reached = 0;  // operations that wrote a result
  bool sound = true;
  std::string fault;  // the first broken rule
  void Fail(const char* rule) {
    if (sound) fault = rule;
    sound = false;
  }
};

inline std::vector<uint8_t> PointingFileBytes(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(name, bytes, uint64_t(1) << 31)) bytes.clear();
  return bytes;
}

// A whole 16-bit relief: the header's rows of cells after it, nothing more.
inline bool PointingWholeRelief(const std::vector<uint8_t>& bytes, TReliefHeader& h) {
  if (bytes.size() < sizeof h) return false;
  std::memcpy(&h, bytes.data(), sizeof h);
  return !IsFloatRelief(h) && int64_t(bytes.size()) == ReliefFileBytes(h);
}

inline int16_t PointingCell(const std::vector<uint8_t>& bytes, size_t i) {
  int16_t v = 0;
  std::memcpy(&v, bytes.data() + kReliefHeaderBytes + 2 * i, 2);
  return v;
}

inline void CheckPointingSlice(const uint8_t* data, size_t size, TReliefPointingRun& run) {
  plat::DeleteFileByName("FUZZ.SCN");
  (void)plat::IoResult();
  const float depth = size > 6 ? float(int8_t(data[size - 1])) : 0.0f;
  const int result = SliceReliefToRaster("FUZZ.TMR", "FUZZ.SCN", size % 2 == 0, depth);
  const std::vector<uint8_t> raster = PointingFileBytes("FUZZ.SCN");
  if (result != 1) {
    if (plat::FileExists("FUZZ.SCN")) run.Fail("slice left a raster");
    return;
  }
  ++run.reached;
  const int32_t rowBytes = ScanRasterWidth / 8;
  if (rowBytes <= 0 || ScanRasterHeight < 2 || raster.size() != size_t(rowBytes) * size_t(ScanRasterHeight)) {
    run.Fail("slice size");
    return;
  }
  TReliefHeader h{};
  std::memcpy(&h, data, std::min(size, sizeof h));
  for (int32_t r = 0; r < ScanRasterHeight; ++r)
    for (int32_t b = 0; b < rowBytes; ++b) {
      const uint8_t byte = raster[size_t(r) * rowBytes + b];
      const bool border = r == 0 || r == ScanRasterHeight - 1;
      // Pixel 0 and the pixels after the last cell stay blank.
      for (int bit = 0; bit < 8; ++bit) {
        const int32_t pixel = b * 8 + bit;
        if ((byte & (0x80 >> bit)) && (border || pixel == 0 || pixel > h.cellsPerRow)) run.Fail("slice pixel set outside the relief");
      }
    }
}

inline void CheckPointingSlope(TReliefPointingRun& run) {
  plat::DeleteFileByName("FUZZ.SLO");
  (void)plat::IoResult();
  if (!ConvertReliefToSlopeRelief("FUZZ.TMR", "FUZZ.SLO", 2)) return;
  ++run.reached;
  TReliefHeader h{};
  const std::vector<uint8_t> bytes = PointingFileBytes("FUZZ.SLO");
  if (!PointingWholeRelief(bytes, h)) {
    run.Fail("slope relief not whole");
    return;
  }
  for (size_t i = 0; i < size_t(h.rows) * h.cellsPerRow; ++i) {
    const int16_t v = PointingCell(bytes, i);
    if (v < 0 || v > 9000 || v < h.lowestCell || v > h.highestCell) run.Fail("slope angle out of range");
  }
}

// The current relief after an operation: whole when it reports success,
// unchanged when it refuses.
inline void CheckPointingRewrite(bool changed, const std::vector<uint8_t>& before, TReliefPointingRun& run,
                                 bool ramp) {
  const std::vector<uint8_t> after = PointingFileBytes(CurrentReliefName);
  if (!changed) {
    if (after != before) run.Fail("refused rewrite changed the relief");
    return;
  }
  ++run.reached;
  TReliefHeader h{};
  if (!PointingWholeRelief(after, h)) {
    run.Fail("rewrite not whole");
    return;
  }
  if (!ramp) return;
  TReliefHeader old{};
  std::memcpy(&old, before.data(), sizeof old);
  for (size_t i = 0; i < size_t(h.rows) * h.cellsPerRow; ++i) {
    const int16_t v = PointingCell(after, i);
    // Rows the old file lacked, whole or in part, come without height.
    const size_t rowEnd = size_t(kReliefHeaderBytes) + 2 * (i / h.cellsPerRow + 1) * h.cellsPerRow;
    const bool wasEmpty = rowEnd > before.size() || PointingCell(before, i) == kNoHeightCell;
    if (wasEmpty != (v == kNoHeightCell) || (v != kNoHeightCell && (v < 0 || v > h.highestCell))) run.Fail("ramp cell");
  }
  if (h.lowestCell != 0) run.Fail("ramp lowest not 0");
}

inline TReliefPointingRun RunReliefPointing(const uint8_t* data, size_t size) {
  TReliefPointingRun run;
  QuietFileError = 0;
  ErrorCode = 0;
  WriteInput("FUZZ.TMR", data, size);
  CheckPointingSlice(data, size, run);
  CheckPointingSlope(run);
  const auto current = [&] {
    WriteInput(CurrentReliefName, data, size);
    return PointingFileBytes(CurrentReliefName);
  };
  std::vector<uint8_t> before = current();
  CheckPointingRewrite(ReplaceReliefHeightBandCells(-100, 100, 250), before, run, false);
  before = current();
  CheckPointingRewrite(TiltReliefByRamp(120, -40), before, run, true);
  before = current();
  CheckPointingRewrite(TiltReliefByRamp(-30000, 30000), before, run, true);
  before = current();
  CheckPointingRewrite(StaggerReliefRows(int(size % 2)), before, run, false);
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
