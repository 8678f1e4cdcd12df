// One input of the relief fitting target, shared by the libFuzzer target and
// the corpus replay test: a hostile relief (seeds of the relief file target)
// given a border both ways, a rectangle extract, an interpolated box, its
// lowest level filled, its volume and area measured, its base deepened and
// its shape checked, and the deepened relief's foot given its outline, border
// and sloped skirt; the last bytes stand in for the extract's block 72
// words (shape, unit) and the draft angle's depth. What must hold: every
// result that reports success is a whole relief of the size its header
// states (the border exactly 2r cells wider and taller), a rewrite in place
// keeps the file's size and a refused one leaves it as it was, the volume and area are finite and the area
// not negative, and the extract's values store back to the same box.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "fuzz_inputs.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "raster/raster_tracing.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_border.h"
#include "relief/editing/relief_extract.h"
#include "relief/editing/relief_interpolation.h"
#include "relief/editing/relief_slicing.h"
#include "relief/editing/relief_volume.h"
#include "relief/editing/relief_z_correction.h"
#include "relief/machining/relief_draft_angle.h"
#include "relief/machining/tool_compensation.h"

namespace fuzzinput {

struct TReliefFittingRun {
  int reached = 0;  // operations that wrote or measured a result
  bool sound = true;
  std::string fault;  // the first broken rule
  void Fail(const char* rule) {
    if (sound) fault = rule;
    sound = false;
  }
};

inline std::vector<uint8_t> FittingFileBytes(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(name, bytes, uint64_t(1) << 31)) bytes.clear();
  return bytes;
}

// A whole relief: the header's rows of cells after it, nothing more.
inline bool FittingWholeRelief(const std::vector<uint8_t>& bytes, TReliefHeader& h) {
  if (bytes.size() < sizeof h) return false;
  std::memcpy(&h, bytes.data(), sizeof h);
  return int64_t(bytes.size()) == ReliefFileBytes(h);
}

inline uint8_t FittingByte(const uint8_t* data, size_t size, size_t back) {
  return size > back ? data[size - 1 - back] : uint8_t(back * 37);
}

inline void CheckFittingBorder(const uint8_t* data, size_t size, char edge, TReliefFittingRun& run) {
  plat::DeleteFileByName("FUZZ.BRD");
  (void)plat::IoResult();
  QuietFileError = 0;
  const float width = float(FittingByte(data, size, 0) % 9) * 0.5f;
  const float height = float(int8_t(FittingByte(data, size, 1)));
  AddReliefBorderFiles(edge, "FUZZ.TMR", "FUZZ.BRD", height, width);
  const bool done = QuietFileError == 0;
  QuietFileError = 0;
  if (!done) return;
  ++run.reached;
  TReliefHeader in{}, out{};
  std::memcpy(&in, data, std::min(size, sizeof in));
  if (!FittingWholeRelief(FittingFileBytes("FUZZ.BRD"), out)) {
    run.Fail("border not whole");
    return;
  }
  const int widened = int(out.cellsPerRow) - int(in.cellsPerRow);
  if (widened < 2 || widened % 2 != 0 || int(out.rows) - int(in.rows) != widened) run.Fail("border size");
}

inline void CheckFittingExtract(const uint8_t* data, size_t size, TReliefFittingRun& run) {
  TReliefHeader h{};
  ReadReliefFileHeader("FUZZ.TMR", h);
  QuietFileError = 0;
  const int unit = FittingByte(data, size, 2) % 3;
  const TExtractBox box{h.originX + h.stepX * float(FittingByte(data, size, 3) % 7),
                        h.originY + h.stepY * float(FittingByte(data, size, 4) % 5),
                        h.originX + h.stepX * float(8 + FittingByte(data, size, 5) % 9),
                        h.originY + h.stepY * float(6 + FittingByte(data, size, 6) % 9)};
  if (std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) && std::isfinite(box.y1) &&
      std::fabs(box.x1) < 1e6f && std::fabs(box.y1) < 1e6f && h.stepX > 1e-3f && h.stepY > 1e-3f) {
    for (int k = kExtractX0; k <= kExtractHeight; ++k) {
      TExtractBox b = box;
      const auto kind = TExtractValue(k);
      StoreExtractValue(h, b, unit, kind, ExtractBoxValue(h, b, unit, kind));
      const float tolerance = 1e-3f * (1 + std::fabs(box.x1) + std::fabs(box.y1));
      if (std::fabs(b.x0 - box.x0) > tolerance || std::fabs(b.y0 - box.y0) > tolerance ||
          std::fabs(b.x1 - box.x1) > tolerance || std::fabs(b.y1 - box.y1) > tolerance)
        run.Fail("extract value moved the box");
    }
  }
  plat::DeleteFileByName("FUZZ.EXT");
  (void)plat::IoResult();
  if (CopyExtractRectangle("FUZZ.TMR", "FUZZ.EXT", box)) {
    ++run.reached;
    TReliefHeader out{};
    if (!FittingWholeRelief(FittingFileBytes("FUZZ.EXT"), out)) run.Fail("extract not whole");
  }
  QuietFileError = 0;
}

// The current file after an in-place rewrite: whole when it reports
// success, unchanged when it refuses.
inline void CheckFittingRewrite(bool changed, const std::vector<uint8_t>& before, const std::string& name,
                                TReliefFittingRun& run) {
  const std::vector<uint8_t> after = FittingFileBytes(name);
  if (!changed) {
    if (after != before) run.Fail("refused rewrite changed the relief");
    return;
  }
  ++run.reached;
  // In place: the file keeps its size (bytes past the rows it states too).
  if (after.size() != before.size()) run.Fail("rewrite changed the file's size");
}

// The draft's foot on the deepened relief as the current one: a whole
// relief afterwards whenever it stamped.
inline void CheckFittingFoot(const uint8_t* data, size_t size, const std::vector<uint8_t>& deep,
                             TReliefFittingRun& run) {
  WriteInput(CurrentReliefName, deep.data(), deep.size());
  SliceRasterPasses.edgeSearch = [](const std::string& output, float xs, float ys, float xo, float yo) {
    RunRasterEdgeSearch(1, 0, 0, output, xs, ys, xo, yo);
  };
  QuietFileError = 0;
  const float angle = float(FittingByte(data, size, 12) % 46);
  const bool stamped = MakeDraftBaseContour(angle, float(FittingByte(data, size, 11) % 20), angle > 20);
  QuietFileError = 0;
  ErrorCode = 0;
  TReliefHeader h{};
  if (!stamped) return;
  ++run.reached;
  if (!FittingWholeRelief(FittingFileBytes(CurrentReliefName), h)) run.Fail("relief with its foot not whole");
}

inline TReliefFittingRun RunReliefFitting(const uint8_t* data, size_t size) {
  TReliefFittingRun run;
  QuietFileError = 0;
  ErrorCode = 0;
  ReliefWidenServices.widen16 = WidenRelief16File;
  ReliefWidenServices.widenFloat = WidenFloatReliefFile;
  WriteInput("FUZZ.TMR", data, size);
  CheckFittingBorder(data, size, 'J', run);
  CheckFittingBorder(data, size, 'N', run);
  CheckFittingExtract(data, size, run);
  const auto fresh = [&] {
    WriteInput("FUZZ.TMR", data, size);
    return FittingFileBytes("FUZZ.TMR");
  };
  std::vector<uint8_t> before = fresh();
  const int32_t box[4] = {FittingByte(data, size, 7) % 5, FittingByte(data, size, 8) % 5,
                          5 + FittingByte(data, size, 9) % 6, 5 + FittingByte(data, size, 10) % 6};
  CheckFittingRewrite(InterpolateReliefBox("FUZZ.TMR", box, nullptr), before, "FUZZ.TMR", run);
  before = fresh();
  QuietFileError = 0;
  CheckFittingRewrite(FillLowestReliefLevel("FUZZ.TMR"), before, "FUZZ.TMR", run);
  ErrorCode = 0;
  QuietFileError = 0;
  fresh();
  double volume = 0, area = 0;
  if (MeasureReliefVolumeAndArea("FUZZ.TMR", volume, area)) {
    ++run.reached;
    if (!std::isfinite(volume) || !std::isfinite(area) || area < 0) run.Fail("volume or area");
  }
  plat::DeleteFileByName("FUZZ.DEP");
  (void)plat::IoResult();
  if (DeepenReliefBase("FUZZ.TMR", "FUZZ.DEP", float(FittingByte(data, size, 11) % 20))) {
    ++run.reached;
    TReliefHeader h{};
    const std::vector<uint8_t> deep = FittingFileBytes("FUZZ.DEP");
    if (!FittingWholeRelief(deep, h)) run.Fail("deepened relief not whole");
    else CheckFittingFoot(data, size, deep, run);
  }
  (void)CheckReliefStandsOnBase("FUZZ.TMR");
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
