// One input of the line engraving, shared by the libFuzzer target and the
// corpus replay test. The bytes: a selector byte (its value modulo 79 plus 2
// is the curve resolution), then three files, each two bytes of length and
// its bytes: the property store "EIGENSCH.TMP" (object 1's line), the vector
// store "VekAR1.TMP" (the line's records) and parameter block 28 (287 bytes,
// short or long as it comes); then the rest: pairs of a point-table code and
// a record index. What must hold: block 28 reads as settings with a name of
// at most 255 bytes and a positive Z step; the line replayed into a fresh 20
// x 30 relief leaves its size and grid; the spline records rebuilt from the
// store have the count the rule gives (a start, the first point twice, n + 1
// records per span between control points, a line of two or three points
// that ends on its last point again a span shorter); a record written back
// at an index outside the store changes nothing; the point table's cursor
// stays on a point of the table, in its visible rows.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "scratch_file.h"
#include "model/property_store.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/textures/line_engraving.h"
#include "relief/textures/line_engraving_input.h"

namespace fuzzinput {

struct TLineEngravingRun {
  bool sound = true;
  bool lineRead = false;  // object 1 had a LINGRA line
  bool blockWhole = false;  // a block of 287 bytes came
  bool engraved = false;    // the replay changed the relief
};

inline TLineEngravingRun RunLineEngravingInput(const uint8_t* data, size_t size) {
  TLineEngravingRun run;
  if (size == 0) return run;
  const int resolution = data[0] % 79 + 2;
  size_t at = 1;
  TakeInputFile(data, size, at, kPropertyStoreName);
  TakeInputFile(data, size, at, kVectorStoreName);
  TakeInputFile(data, size, at, "BLOCK28.BIN");
  const std::string block = ReadScratchFile("BLOCK28.BIN");
  uint8_t image[kLineEngravingBlockBytes] = {};
  std::memcpy(image, block.data(), std::min(block.size(), sizeof image));
  run.blockWhole = block.size() >= sizeof image;
  TLineEngravingSettings s;
  DecodeLineEngravingBlock(image, s);
  if (s.profileName.size() > 255 || !(s.zStep > 0) || !std::isfinite(s.zStep) || !std::isfinite(s.currentZ))
    run.sound = false;

  // The replay into a fresh relief.
  TReliefHeader h{};
  BuildReliefHeader(h, 20, 30, 0, 100, 1, 1, 0.01f, 0, 0, 0, "FUZZ");
  std::string relief(reinterpret_cast<const char*>(&h), sizeof h);
  for (int i = 0; i < 20 * 30; ++i) {
    const int16_t cell = int16_t(i % 101);
    relief.append(reinterpret_cast<const char*>(&cell), 2);
  }
  const std::string reliefName = GetCurrentReliefFileName();
  WriteInput(reliefName, reinterpret_cast<const uint8_t*>(relief.data()), relief.size());
  plat::DeleteFileByName("RO000001.TMR");
  plat::DeleteFileByName(kReliefSafetyCopyName);
  std::vector<TVectorRecord> records;
  ReadVectorRecords(kVectorStoreName, -1, records);
  run.lineRead = GetObjectPropertyKind(1) == kKindLineEngraving;
  ErrorCode = 0;
  ReplayLineEngraving(1);
  ErrorCode = 0;
  const std::string after = ReadScratchFile(reliefName);
  run.engraved = after != relief;
  if (after.size() != relief.size()) {
    run.sound = false;
  } else {
    TReliefHeader got{};
    std::memcpy(&got, after.data(), sizeof got);
    if (got.rows != h.rows || got.cellsPerRow != h.cellsPerRow || got.stepX != h.stepX || got.stepY != h.stepY)
      run.sound = false;
  }

  // The spline records of the input's store.
  std::vector<TVectorRecord> controls = records;
  KeepSplineControlRecords(controls);
  size_t starts = 0, points = 0;
  std::vector<TVectorRecord> given;
  for (const TVectorRecord& r : controls) {
    (r.type == kRecContourStart ? starts : points) += 1;
    if (r.type == kRecLinePoint) given.push_back(r);
  }
  std::vector<TVectorRecord> rebuilt = controls;
  RebuildSplineLine(rebuilt, resolution);
  size_t want = std::min<size_t>(starts, 1);
  if (points > 0) want += 2;
  // A line of two or three points that ends on its last point again is a
  // span shorter.
  size_t spans = points > 1 ? points - 1 : 0;
  if (points == 2 || points == 3) {
    const TVectorRecord &last = given[points - 1], &before = given[points - 2];
    if (std::hypot(double(last.x) - before.x, double(last.y) - before.y) < kLinePointMinDistance) --spans;
  }
  want += spans * size_t(resolution + 1);
  if (rebuilt.size() != want) run.sound = false;

  // A record written back outside the store changes nothing.
  WriteVectorRecords(kVectorStoreName, records.data(), records.size(), false);
  const std::string store = ReadScratchFile(kVectorStoreName);
  if (WriteLinePointRecord(TVectorRecord{kRec3DPoint, 1, 2, 3}, int32_t(records.size())) ||
      WriteLinePointRecord(TVectorRecord{kRec3DPoint, 1, 2, 3}, -1) ||
      ReadScratchFile(kVectorStoreName) != store)
    run.sound = false;

  // The point table's cursor over the rest of the bytes.
  const int32_t count = int32_t(std::max<size_t>(points, 1));
  TPointTableCursor c;
  for (; at + 1 < size; at += 2) {
    StepPointTable(c, data[at] % 16 == 15 ? 121 + data[at + 1] % 2 : data[at] % 16, count);
    if (c.point < 0 || c.point >= count || c.top < 0 || c.point < c.top || c.point >= c.top + kPointTableRows ||
        c.field < 0 || c.field >= kPointTableFields)
      run.sound = false;
  }
  return run;
}

}  // namespace fuzzinput
