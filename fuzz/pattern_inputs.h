// One input of the pattern grids and the pattern in an area, shared by the
// libFuzzer target and the corpus replay test. The first byte chooses (by
// its value modulo 3):
//   0: the grid builders. Then int32 kind, int32 seed and twelve floats
//     (x1, y1, x2, y2, spacingX, spacingY, factorX, factorY, angle in
//     radians, offsetX, offsetY, z), little-endian, missing bytes 0. Both
//     builders run on them; what must hold: a grid that is built holds at
//     most kPatternRecordLimit records, each of type 10, 11, 12 or 27 with
//     finite coordinates; a refused grid leaves no record.
//   1 and 2: the pattern in an area ("MUSTFL") or along a line ("MUSTLI")
//     replayed. Then three files, each two bytes
//     of length and its bytes: the property store "EIGENSCH.TMP" (object
//     1's line), the vector store "VekAR1.TMP" and a profile curve "P.PLI"
//     in the project folder.
//     The operation is replayed into a fresh 20 x 30 relief without a copy;
//     the relief keeps its size and its head's grid. A relief picture
//     operation is then also laid into a 20 x 30 float work relief with
//     "P.PLI" as its picture; that relief keeps its size too.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "relief_replay_inputs.h"
#include "frame/quiet_files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/operation_params.h"
#include "relief/textures/area_pattern.h"
#include "relief/textures/line_pattern.h"
#include "relief/textures/pattern_grids.h"
#include "relief/textures/woven_grid_paths.h"

namespace fuzzinput {

struct TPatternRun {
  bool grid = false;
  bool sound = true;
  bool reached = false;  // a grid was built, or the operation's line was read
  bool changed = false;  // the operation changed the relief
};

inline bool PatternRecordsSound(const std::vector<TVectorRecord>& r, bool built) {
  if (!built) return r.empty();
  if (int64_t(r.size()) > kPatternRecordLimit) return false;
  for (const TVectorRecord& v : r) {
    if (v.type != kRecLinePoint && v.type != kRecContourStart && v.type != kRec3DPoint &&
        v.type != kRecAltContourStart)
      return false;
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  }
  return true;
}

// The stored picture operation laid into a float work relief by its float
// twin, the project's "P.PLI" taken as the picture.
inline bool FloatPicturesSound(bool alongLine) {
  TReliefHeader fh{};
  BuildFloatReliefHeader(fh, 20, 30, 1, 1, 0, 0, "FUZZ");
  std::string flat(reinterpret_cast<const char*>(&fh), sizeof fh);
  flat.append(size_t(20 * 30) * sizeof(float), '\0');
  WriteInput("SRELAR0.TMR", reinterpret_cast<const uint8_t*>(flat.data()), flat.size());
  const std::string picture = ProjectFolder() + "P.PLI";
  if (alongLine) {
    TLinePatternParams p;
    ReadLinePatternParams(1, p);
    if (p.kind != kLinePatternPictureKind) return true;
    p.fileName = picture;
    ComputeLinePicturesFloat(p, false);
  } else {
    TAreaPatternParams p;
    ReadAreaPatternParams(1, p);
    if (p.kind != kAreaPatternPictureKind) return true;
    p.fileName = picture;
    LayPictureGridFloat(p, false);
  }
  QuietFileError = 0;
  ErrorCode = 0;
  return ReadScratchFile("SRELAR0.TMR").size() == flat.size();
}

inline TPatternRun RunPatternInput(const uint8_t* data, size_t size) {
  TPatternRun run;
  if (size == 0) return run;
  run.grid = data[0] % 3 == 0;
  const bool alongLine = data[0] % 3 == 2;
  if (run.grid) {
    uint8_t raw[56] = {};
    std::memcpy(raw, data + 1, std::min<size_t>(size - 1, sizeof raw));
    int32_t ints[2];
    float f[12];
    std::memcpy(ints, raw, sizeof ints);
    std::memcpy(f, raw + 8, sizeof f);
    TPatternGridParams p;
    p.kind = ints[0];
    p.seed = ints[1];
    p.spacingX = f[4];
    p.spacingY = f[5];
    p.factorX = f[6];
    p.factorY = f[7];
    p.angle = f[8];
    p.offsetX = f[9];
    p.offsetY = f[10];
    p.z = f[11];
    const TExtentsPair box{{kRecMinCorner, f[0], f[1]}, {kRecMaxCorner, f[2], f[3]}};
    std::vector<TVectorRecord> records;
    bool built = BuildHatchLines(records, box, p);
    run.sound = PatternRecordsSound(records, built);
    run.reached = built;
    built = BuildPointGrid(records, box, p);
    run.sound = run.sound && PatternRecordsSound(records, built);
    run.reached = run.reached || built;
    return run;
  }
  size_t at = 1;
  TakeInputFile(data, size, at, kPropertyStoreName);
  TakeInputFile(data, size, at, kVectorStoreName);
  std::error_code ignored;
  std::filesystem::create_directories(plat::HostPathOf(ProjectFolder()), ignored);
  TakeInputFile(data, size, at, ProjectFolder() + "P.PLI");
  TReliefHeader h{};
  const std::string relief = PutReplayTestRelief(h);
  const std::string name = GetCurrentReliefFileName();
  std::string text;
  run.reached = ReadOperationParams(1, alongLine ? "MUSTLI" : "MUSTFL", text);
  if (alongLine) ReplayLinePatternOperation(1);
  else ReplayAreaPatternOperation(1);
  ErrorCode = 0;
  if (!FloatPicturesSound(alongLine)) run.sound = false;
  const std::string after = ReadScratchFile(name);
  run.changed = after != relief;
  if (!ReplayReliefKept(after, relief, h)) run.sound = false;
  return run;
}

}  // namespace fuzzinput
