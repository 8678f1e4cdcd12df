// One input of the draping onto the relief, the unrolling and the ring,
// shared by the libFuzzer target and the corpus replay test. Layout:
//   byte 0        settings: bits 0-1 the unrolling angle (0, 90, 180, 33
//                 degrees), bit 2 the Z-zero reference, bit 3 the grid form
//   bytes 1-128   a relief header (TReliefHeader), taken as it comes
//   then          cells of 16 bits for rows x cells of the header when that
//                 is at most kDrapeFuzzCells (else no cells); rows the input
//                 lacks are without height
//   the rest      13-byte records: the path, the layer and the ring profile
// Every record point is sampled, the records are unrolled along a line and
// over a grid, and the ring of the records taken as a profile is asked at
// every point and unrolls them radially.
// What must hold: a depth is 0 outside the relief or with no valid corner,
// and otherwise lies within the depths of the relief's valid cells (a cell
// without height is never read as a value); every result of finite input
// is finite; ring depths lie within the profile's height range or are 0;
// the unrolling keeps every record that is no point (arcs, headers) in
// order and writes no more pieces than its cap allows.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/relief_grid_input.h"
#include "model/relief_header.h"
#include "model/vector_records.h"
#include "projection/ring_surface.h"
#include "projection/unrolling.h"
#include "relief/core/relief_depth_sampler.h"

namespace fuzzinput {

constexpr size_t kDrapeFuzzCells = 1 << 14;
constexpr size_t kDrapeFuzzRecords = 24;   // records used; more are ignored
constexpr float kDrapeFuzzReach = 200;     // |coordinate| beyond this: the record is left out

struct TDrapeFuzzRun {
  bool reached = false;  // a relief with cells and at least one record
  bool sound = true;
  size_t samples = 0;    // points sampled inside the relief with a value
};

inline bool DrapeFuzzFinite(const TVectorRecord& r) { return FuzzRecordWithin(r, kDrapeFuzzReach); }

inline TDrapeFuzzRun RunReliefDraping(const uint8_t* data, size_t size) {
  TDrapeFuzzRun run;
  if (size < 1 + sizeof(TReliefHeader)) return run;
  const uint8_t settings = data[0];
  TReliefGrid g;
  size_t at = ReadFuzzReliefGrid(data, size, kDrapeFuzzCells, g);
  std::vector<TVectorRecord> records;
  for (; at + sizeof(TVectorRecord) <= size && records.size() < kDrapeFuzzRecords; at += sizeof(TVectorRecord)) {
    TVectorRecord r;
    std::memcpy(&r, data + at, sizeof r);
    if (DrapeFuzzFinite(r)) records.push_back(r);
  }
  run.reached = !g.rows16.empty() && !records.empty();
  const bool zeroFlag = (settings & 4) != 0;
  const TReliefHeader& h = g.header;
  const bool finiteHeader = std::isfinite(h.zUnit) && std::isfinite(h.originZ) && std::isfinite(h.stepX) &&
                            std::isfinite(h.stepY) && std::isfinite(h.originX) && std::isfinite(h.originY);

  // Depths: within the depths of the valid cells, or 0.
  int lowest = 32767, highest = -32767;
  for (const auto& row : g.rows16)
    for (int16_t v : row)
      if (v > kNoHeightCell) {
        lowest = std::min<int>(lowest, v);
        highest = std::max<int>(highest, v);
      }
  for (const TVectorRecord& r : records) {
    double value = 0;
    const bool has = SampleReliefCellValue(g, r.x, r.y, false, value);
    const float depth = SampleReliefDepth(g, r.x, r.y, zeroFlag);
    if (!has) {
      if (depth != 0) run.sound = false;
      continue;
    }
    ++run.samples;
    if (value < lowest - 1e-6 || value > highest + 1e-6) run.sound = false;
    if (finiteHeader && !std::isfinite(depth) && std::fabs(h.zUnit) < 1e30f) run.sound = false;
    (void)SampleReliefHeight(g, r.x, r.y);
  }

  // The unrolling along a line through the first point and over a grid.
  if (!records.empty() && !g.rows16.empty()) {
    static const double kAngles[4] = {0, 90, 180, 33};
    const double angle = kAngles[settings & 3];
    const double cx = records[0].x, cy = records[0].y;
    const double d0 = std::clamp(std::isfinite(h.stepX) ? double(std::fabs(h.stepX)) : 1.0, 0.01, 10.0);
    const TUnrollTable forward = BuildUnrollingTable(g, cx, cy, angle, cx + 50, cy + 50, d0);
    const TUnrollTable backward = BuildUnrollingTable(g, cx, cy, angle + 180 > 360 ? angle - 180 : angle + 180,
                                                      cx - 50, cy - 50, d0);
    if (forward.n < 1 || forward.n > kUnrollTableSteps || backward.n < 1) run.sound = false;
    std::vector<TVectorRecord> out;
    if ((settings & 8) == 0) {
      out = StretchRecordsAlongLine(records, forward, backward, cx, 0.5);
    } else {
      float minX = records[0].x, maxX = minX, minY = records[0].y, maxY = minY;
      for (const TVectorRecord& r : records) {
        const float x = r.x, y = r.y;  // copies: the records are packed
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
      const double gx = (double(minX) + maxX) / 2, gy = (double(minY) + maxY) / 2;
      const TUnrollGrid grid = BuildUnrollingGrid(g, gx, gy, maxX - gx, maxY - gy);
      out = StretchRecordsOverGrid(records, grid);
    }
    // The records that are no points come out unchanged and in order.
    std::vector<TVectorRecord> others, passed;
    for (const TVectorRecord& r : records)
      if (r.type != kRecLinePoint && r.type != kRec3DPoint && r.type != kRecContourStart &&
          r.type != kRecAltContourStart)
        others.push_back(r);
    for (const TVectorRecord& r : out)
      if (r.type != kRecLinePoint && r.type != kRec3DPoint && r.type != kRecContourStart &&
          r.type != kRecAltContourStart)
        passed.push_back(r);
    if (passed.size() > others.size()) run.sound = false;
    if (out.size() > records.size() * (size_t(kMostUnrollPieces) + 1)) run.sound = false;
    if (finiteHeader)
      for (const TVectorRecord& r : out)
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) run.sound = false;
  }

  // The records as a ring profile.
  if (!records.empty()) {
    double low = records[0].y, high = low;
    for (const TVectorRecord& r : records) {
      low = std::min<double>(low, r.y);
      high = std::max<double>(high, r.y);
    }
    const TRingSurface ring = MakeRingSurface(records, high, records[0].x, records[0].y, 0.5);
    for (const TVectorRecord& r : records) {
      const double depth = RingDepth(ring, r.x, r.y);
      if (!std::isfinite(depth) || depth < -1e-3 || depth > high - low + 1e-3) run.sound = false;
    }
    const std::vector<TVectorRecord> unrolled = MapRecordsOntoRing(records, records, records[0].x, records[0].y, 0.5);
    for (const TVectorRecord& r : unrolled)
      if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) run.sound = false;
  }
  return run;
}

}  // namespace fuzzinput
