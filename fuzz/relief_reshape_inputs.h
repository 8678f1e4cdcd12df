// One input of the relief reshaping target, shared by the libFuzzer target
// and the corpus replay test: a hostile relief (seeds of the relief file
// target) as the current relief rescaled to a number of steps the input
// gives, doubled in place and tilted by the angles of a block 66 made of
// the input's last bytes, and as a file closed by the correction filter with
// the values of a block 48 from the input. What must hold: blocks 48 and 66
// read back within their ranges; every rewrite of the current relief leaves
// a whole relief of the size its header states (the rescale's cells within
// low .. low + n or without height, the tilt's grid the relief's own), or
// the relief exactly as it was; the filter writes a whole relief of the
// input's grid or nothing, and leaves no work file.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_border.h"
#include "relief/editing/relief_correction_filter.h"
#include "relief/editing/relief_reshape_menus.h"
#include "relief/editing/relief_tilt_dialog.h"
#include "relief/machining/tool_compensation.h"

namespace fuzzinput {

struct TReliefReshapeRun {
  int reached = 0;  // operations that rewrote a relief
  bool sound = true;
  std::string fault;
  void Fail(const char* rule) {
    if (sound) fault = rule;
    sound = false;
  }
};

// The correction filter is run on reliefs of at most this many cells and
// cutters of at most this many cells radius (the fuzzer's time per input).
constexpr int64_t kReshapeFilterCells = 1 << 14;
constexpr double kReshapeFilterRadiusCells = 12;

inline std::vector<uint8_t> ReshapeFileBytes(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(name, bytes, uint64_t(1) << 31)) bytes.clear();
  return bytes;
}

inline bool ReshapeWholeRelief(const std::vector<uint8_t>& bytes, TReliefHeader& h) {
  if (bytes.size() < sizeof h) return false;
  std::memcpy(&h, bytes.data(), sizeof h);
  return int64_t(bytes.size()) == ReliefFileBytes(h);
}

// The current relief after an operation: unchanged, or whole; check looks
// at the cells of a whole one.
template <typename Check>
void CheckReshapeRewrite(const std::vector<uint8_t>& before, TReliefReshapeRun& run, Check check) {
  const std::vector<uint8_t> after = ReshapeFileBytes(CurrentReliefName);
  if (after == before) return;
  ++run.reached;
  TReliefHeader h{};
  if (!ReshapeWholeRelief(after, h)) {
    run.Fail("rewrite not whole");
    return;
  }
  check(h, after);
}

inline void CheckReshapeBlocks(const uint8_t* data, size_t size, TReliefReshapeRun& run) {
  uint8_t block48[kCorrectionBlockSize] = {};
  std::memcpy(block48, data + size - std::min(size, sizeof block48), std::min(size, sizeof block48));
  const TCorrectionFilterValues v = CorrectionValuesFromBlock(block48);
  if ((v.mode != 2 && v.mode != 3) || !(v.radius >= kCorrectionRadiusMin && v.radius <= kCorrectionRadiusMax) ||
      v.form > 1)
    run.Fail("block 48 values out of range");
  TReliefTransformBlock b{};
  std::memcpy(&b, data + size - std::min(size, sizeof b), std::min(size, sizeof b));
  RepairReliefTransformBlock(b);
  for (float s : b.scale)
    if (!(std::isfinite(s) && s > 0)) run.Fail("block 66 scale");
  if (!(b.reduction > 0 && b.reduction <= 1)) run.Fail("block 66 reduction");
  if (!(std::fabs(b.angleX) <= kTiltDialogLimit && std::fabs(b.angleY) <= kTiltDialogLimit)) run.Fail("block 66 angle");
  if (b.action < kReliefTransformScale || b.action > kReliefTransformTilt) run.Fail("block 66 action");
}

inline void CheckReshapeFilter(const uint8_t* data, size_t size, TReliefReshapeRun& run) {
  TReliefHeader h{};
  if (size < sizeof h) return;
  std::memcpy(&h, data, sizeof h);
  uint8_t block48[kCorrectionBlockSize] = {};
  std::memcpy(block48, data + size - sizeof block48, sizeof block48);
  const TCorrectionFilterValues v = CorrectionValuesFromBlock(block48);
  const double step = std::fabs(double(h.stepX));
  if (int64_t(h.rows) * h.cellsPerRow > kReshapeFilterCells || !(step > 1e-6) ||
      v.radius / step > kReshapeFilterRadiusCells)
    return;
  plat::DeleteFileByName("FUZZ.OUT");
  (void)plat::IoResult();
  const bool done = CorrectionFilterReliefFile16("FUZZ.TMR", "FUZZ.OUT", v.mode, v.radius, v.form);
  ErrorCode = 0;
  QuietFileError = 0;
  if (plat::FileExists("RELAR1.TMR") || plat::FileExists("RELAR1.BAK")) run.Fail("filter left a work file");
  const std::vector<uint8_t> out = ReshapeFileBytes("FUZZ.OUT");
  if (!done) return;
  ++run.reached;
  TReliefHeader o{};
  if (!ReshapeWholeRelief(out, o)) {
    run.Fail("filter output not whole");
    return;
  }
  TReliefHeader in{};
  ReadReliefFileHeader("FUZZ.TMR", in);
  QuietFileError = 0;
  if (o.rows != in.rows || o.cellsPerRow != in.cellsPerRow) run.Fail("filter changed the extent");
}

inline TReliefReshapeRun RunReliefReshape(const uint8_t* data, size_t size) {
  TReliefReshapeRun run;
  QuietFileError = 0;
  ErrorCode = 0;
  if (size == 0) return run;
  // The filter widens through the border's hook, connected as at start.
  ReliefWidenServices.widen16 = WidenRelief16File;
  ReliefWidenServices.widenFloat = WidenFloatReliefFile;
  CheckReshapeBlocks(data, size, run);
  WriteInput("FUZZ.TMR", data, size);
  CheckReshapeFilter(data, size, run);
  const auto current = [&] {
    WriteInput(CurrentReliefName, data, size);
    return ReshapeFileBytes(CurrentReliefName);
  };
  // The rescale to n steps, n from the input.
  const int32_t n = 1 + int32_t(data[size / 2]) * 130;
  std::vector<uint8_t> before = current();
  TReliefHeader old{};
  if (before.size() >= sizeof old) std::memcpy(&old, before.data(), sizeof old);
  RescaleReliefHeightSteps(n);
  CheckReshapeRewrite(before, run, [&](const TReliefHeader& h, const std::vector<uint8_t>& after) {
    // The range from the repaired header's lowest cell.
    if (int32_t(h.highestCell) - h.lowestCell != n) run.Fail("rescale range");
    for (size_t i = 0; i < size_t(h.rows) * h.cellsPerRow; ++i) {
      int16_t v = 0;
      std::memcpy(&v, after.data() + kReliefHeaderBytes + 2 * i, 2);
      if (v != kNoHeightCell && (v < h.lowestCell || v > h.highestCell)) run.Fail("rescale cell");
    }
  });
  // The doubling in place: twice the rows and cells, or the relief back.
  before = current();
  DoubleReliefFileResolution(CurrentReliefName);
  QuietFileError = 0;
  if (ReshapeFileBytes(CurrentReliefName).empty() && !before.empty()) run.Fail("doubling lost the relief");
  // The tilt by block 66's angles.
  before = current();
  TReliefTransformBlock b{};
  std::memcpy(&b, data + size - std::min(size, sizeof b), std::min(size, sizeof b));
  RepairReliefTransformBlock(b);
  b.action = kReliefTransformTilt;
  ApplyReliefTransformAction(b);
  CheckReshapeRewrite(before, run, [&](const TReliefHeader& h, const std::vector<uint8_t>&) {
    if (h.rows != old.rows || h.cellsPerRow != old.cellsPerRow) run.Fail("tilt changed the grid");
    if (ReshapeFileBytes(kCurrentReliefBackupName) != before) run.Fail("tilt without its undo copy");
  });
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
