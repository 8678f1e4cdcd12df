// One input of the tracing passes, shared by the libFuzzer target and the
// corpus replay test: the first 8 bytes are the raster size (width, height,
// signed 32-bit), byte 8 the settings (bits 0-2 the method, bits 3-5 the
// smoothing kind, bit 6 line mode), the rest is "Scan0.TMP". Every pass
// either refuses the size or writes contours of line points and contour
// starts (corner points in the outline pass) inside the raster, grown by
// two pixels; "Scan0.TMP" is never changed.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_inputs.h"
#include "scratch_file.h"
#include "platform/files.h"
#include "raster/raster_tracing.h"
#include "raster/raster_work_file.h"

namespace fuzzinput {

inline bool RunRasterTracing(const uint8_t* data, size_t size) {
  if (size < 9) return true;
  int32_t width = 0, height = 0;
  std::memcpy(&width, data, 4);
  std::memcpy(&height, data + 4, 4);
  const uint8_t settings = data[8];
  WriteInput(kScanRasterFile, data + 9, size - 9);
  // Sizes past a few million pixels only make the run slow.
  if (int64_t(width) * int64_t(height) > (int64_t(1) << 22)) return true;
  TTracePlanes planes;
  if (!LoadTracePlanes(planes, kScanRasterFile, width, height)) {
    return width <= 0 || height <= 0 || width % 8 != 0;
  }
  bool sound = true;
  auto check = [&](const std::vector<TVectorRecord>& records, bool corners) {
    for (const TVectorRecord& r : records) {
      if (r.type != 10 && r.type != 11 && !(corners && r.type == 18)) sound = false;
      if (!std::isfinite(r.x) || !std::isfinite(r.y) || r.z != 0) sound = false;
      if (r.x < -2 || r.x > width + 2 || r.y < -2 || r.y > height + 2) sound = false;
    }
    return true;
  };
  for (TTracePass pass : {TTracePass::Edges, TTracePass::Lines, TTracePass::OutlineCorners}) {
    TTraceOptions o;
    o.pass = pass;
    o.method = uint8_t(settings & 7);
    o.smoothingKind = uint8_t((settings >> 3) & 7);
    o.lineMode = (settings & 0x40) != 0;
    const bool corners = pass == TTracePass::OutlineCorners;
    if (TracePlanes(planes, o, [&](const std::vector<TVectorRecord>& g) { return check(g, corners); }, nullptr) !=
        TTraceResult::Done)
      sound = false;
  }
  TSmoothTraceOptions s;
  s.smoothCount = (settings & 7) * 30;
  s.cornerFactor = (settings >> 3 & 7) / 4.0;
  if (TraceSmoothedPlanes(planes, s, [&](const std::vector<TVectorRecord>& g) { return check(g, false); }, nullptr) !=
      TTraceResult::Done)
    sound = false;
  const std::vector<uint8_t> after = ReadScratchBytes(kScanRasterFile);
  if (after != std::vector<uint8_t>(data + 9, data + size)) sound = false;
  return sound;
}

}  // namespace fuzzinput
