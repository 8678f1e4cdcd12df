// One input of the profile curve readers, shared by the libFuzzer target and
// the corpus replay test. The first byte chooses the file name's extension
// (bits 0-2: ".PLI", ".LG1", ".H2R", ".TMP", ".pli", ".lg1", ".tmp", ".DAT")
// and the editor kind (bits 3-4: 0, 1, 3, 0); the rest is the curve file.
// It is loaded into a point list, resampled into a table and read back by
// the band rule, its parameter records are read for the kind, and a 13-byte
// file of small extent is densified. What must hold: at most 2000 points,
// none of them a parameter record where the loader drops them; a table of a
// length of 0 or more and a step above 0, its heights 0 and 1 equal, every
// reading inside the table (the sanitizers see to that); values the editor
// took from the file, or the values as they were. The curve converter
// writes at most 2000 vector records, none of them a parameter record or a
// Bezier end where it converts a point file, no leading parameter record
// where it copies a vector file, nothing for another extension, and tells a
// cut exactly when the file held more than 2000 records; the profile check
// then reads what it wrote.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/vector_store.h"
#include "relief/operations/profile_curve_files.h"
#include "relief/operations/profile_densifier.h"
#include "relief/operations/profile_tables.h"

namespace fuzzinput {

struct TProfileCurveRun {
  bool reached = false;  // points of the input were loaded
  bool sound = true;
  int32_t converted = -1;  // records the converter wrote, -1 none
  bool cut = false;        // the converter told a cut
};

// Densified only below this extent: a hostile curve may ask for all 1001
// blocks, which the densifier stops at as it should, but which is no work
// for a fuzzer.
constexpr float kFuzzDensifyExtent = 1000.0f;

inline TProfileCurveRun ReadProfileCurveFile(const uint8_t* data, size_t size) {
  TProfileCurveRun run;
  if (size < 1) return run;
  static const char* const kExtensions[8] = {".PLI", ".LG1", ".H2R", ".TMP", ".pli", ".lg1", ".tmp", ".DAT"};
  static const int kKinds[4] = {0, 1, 3, 0};
  const std::string name = std::string("FUZZ") + kExtensions[data[0] & 7];
  const int kind = kKinds[(data[0] >> 3) & 3];
  WriteInput(name, data + 1, size - 1);
  QuietFileError = 0;

  auto points = std::make_unique<TProfilePointList>();
  LoadContourPoints(name, *points);
  const int32_t n = points->count;
  run.reached = n > 0;
  if (n < 0 || n > kProfilePointMax) run.sound = false;
  const uint32_t recordSize = ProfileCurveRecordSize(name);
  for (int32_t i = 0; i < n && run.sound; ++i) {
    const bool param = IsProfileParamRecordType(points->points[i].type);
    if (param && (recordSize == 13 || i == 0)) run.sound = false;
  }

  auto table = std::make_unique<TProfileTable>();
  ResampleProfileTable(points->points, n, *table, 1.0f, 1.0f);
  if (!(table->step > 0) || !(table->length >= 0) || !std::isfinite(table->step) ||
      std::memcmp(&table->heights[0], &table->heights[1], sizeof(float)) != 0)
    run.sound = false;
  for (float d : {-1.0f, 0.0f, table->length / 2, std::nextafter(table->length, 0.0f), table->length, 1e30f})
    ProfileHeightAt(*table, d);

  TProfileEditorValues values{1, 2, 3, 4, 5};
  bool ok = false;
  LoadProfileParamsFromFile(values, kind, ok, name);
  if (!ok && (values.endHeight != 1 || values.startValue != 2 || values.width != 3 || values.startAngle != 4 ||
              values.endAngle != 5))
    run.sound = false;  // a refused header leaves the values as they were

  if (recordSize == 13 && n > 0) {
    bool small = true;
    for (int32_t i = 0; i < n; ++i)
      small = small && std::fabs(points->points[i].x) < kFuzzDensifyExtent &&
              std::fabs(points->points[i].y) < kFuzzDensifyExtent;
    if (small) {
      TPointBlockArray blocks;
      int32_t blockIndex = -1, inBlock = kDensePointsPerBlock, total = 0;
      DensifyFileIntoBlocks(name, blockIndex, inBlock, blocks, total, 0.5f, 1.0f);
      if (total < 0 || blockIndex >= kDenseBlockMax) run.sound = false;
      FreeBlockArray(blockIndex, blocks);
    }
  }
  const char* const converted = "FUZZCONV.TMP";
  EmptyVectorFile(converted);
  const TProfileConversion conversion = CopyProfileFileConverting(name, converted);
  if (recordSize == 0) {
    if (conversion.written != -1) run.sound = false;
  } else if (conversion.written >= 0) {
    std::vector<TVectorRecord> out;
    ReadVectorRecords(converted, -1, out);
    if (int64_t(out.size()) != conversion.written || conversion.written > kProfilePointMax) run.sound = false;
    for (const TVectorRecord& r : out)
      if (recordSize == sizeof(TPointRecord) && (IsProfileParamRecordType(r.type) || r.type == kRecBezierEnd || r.z != 0))
        run.sound = false;
    if (recordSize == sizeof(TVectorRecord) && !out.empty() && IsProfileParamRecordType(out[0].type))
      run.sound = false;
    if (conversion.cut != ((size - 1) / recordSize > size_t(kProfilePointMax))) run.sound = false;
  }
  run.converted = conversion.written;
  run.cut = conversion.cut;
  CheckProfileRisesInX(converted);
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
