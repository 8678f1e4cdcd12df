// One input of the STL reader, shared by the libFuzzer target and the replay
// test: the bytes are read as an STL file into a triangle file. Seeds
// (corpus/stl): fuzz/make_stl_seeds.py.
// What must hold: the triangle file holds whole 39-byte records of three
// type-12 points, every coordinate finite and within the reader's limit,
// each inside the extents; a file that gave no triangle leaves the extents
// at their start values; the description keeps to its maximum length.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/stl_file.h"
#include "platform/files.h"

namespace fuzzinput {

struct TStlRun {
  bool sound = true;
  int64_t triangles = 0;
};

inline TStlRun RunStlReader(const uint8_t* data, size_t size) {
  TStlRun run;
  WriteInput("FUZZ.STL", data, size);
  TVectorExtentsPair box{};
  std::string description;
  ReadStlFile("FUZZ.STL", "FUZZ.TRI", box, 80, description);
  if (description.size() > 80 || QuietFileError != 0) run.sound = false;
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile("FUZZ.TRI", bytes, uint64_t(1) << 32) || bytes.size() % sizeof(TStlTriangleRecord) != 0)
    return TStlRun{false, 0};
  run.triangles = int64_t(bytes.size() / sizeof(TStlTriangleRecord));
  const float lo[3] = {box.minCorner.x, box.minCorner.y, box.minCorner.z};
  const float hi[3] = {box.maxCorner.x, box.maxCorner.y, box.maxCorner.z};
  for (size_t at = 0; at < bytes.size(); at += sizeof(TVectorRecord)) {
    TVectorRecord r;
    std::memcpy(&r, &bytes[at], sizeof r);
    const float v[3] = {r.x, r.y, r.z};
    if (r.type != kRec3DPoint) run.sound = false;
    for (int k = 0; k < 3; ++k)
      if (!(std::fabs(double(v[k])) <= kStlCoordinateLimit) || v[k] < lo[k] || v[k] > hi[k]) run.sound = false;
  }
  if (run.triangles == 0 && (box.minCorner.x != kStlStartXY || box.maxCorner.z != -kStlStartZ)) run.sound = false;
  return run;
}

}  // namespace fuzzinput
