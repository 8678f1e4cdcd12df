// One input of the DXF face reader, shared by the libFuzzer target and the
// replay test: the bytes are read as a DXF into the face work file, which is
// then scanned into a 16 x 16 grid. Seeds (corpus/dxf_faces):
// fuzz/make_dxf_face_seeds.py.
// What must hold: the face file holds exactly five records per face counted,
// a type-11 corner and four type-12 ones closing on the first, every corner
// inside the box; the grid keeps its rows and cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/dxf_face_import.h"
#include "fuzz_inputs.h"
#include "model/relief_header.h"
#include "platform/files.h"
#include "relief/core/relief_grid.h"

namespace fuzzinput {

struct TDxfFaceRun {
  bool sound = true;
  int64_t faces = 0;
};

inline TDxfFaceRun RunDxfFaceReader(const uint8_t* data, size_t size) {
  TDxfFaceRun run;
  WriteInput("FUZZ.DXF", data, size);
  plat::DeleteFileByName(kDxfFaceFile);
  TVectorExtentsPair box{};
  run.faces = ReadDxfFaces("FUZZ.DXF", box);
  std::vector<uint8_t> bytes;
  plat::ReadWholeFile(kDxfFaceFile, bytes, uint64_t(1) << 32);
  if (run.faces < 0) return run;
  if (bytes.size() != size_t(run.faces) * 5 * sizeof(TVectorRecord)) return TDxfFaceRun{false, run.faces};
  for (size_t f = 0; f < size_t(run.faces); ++f) {
    TVectorRecord r[5];
    std::memcpy(r, &bytes[f * sizeof r], sizeof r);
    if (r[0].type != kRecContourStart || r[4].x != r[0].x || r[4].y != r[0].y || r[4].z != r[0].z) run.sound = false;
    for (const TVectorRecord& p : r) {
      if (&p != r && p.type != kRec3DPoint) run.sound = false;
      if (!(p.x >= box.minCorner.x && p.x <= box.maxCorner.x && p.y >= box.minCorner.y && p.y <= box.maxCorner.y))
        run.sound = false;
    }
  }
  TReliefGrid g;
  BuildReliefHeader(g.header, 16, 16, 0, 0, 1, 1, 0.01f, 0, 0, 0, "FUZZ");
  if (AllocateReliefRows(g)) {
    FillReliefCells(g, float(kNoHeightCell));
    RasteriseFaceFile(g);
    if (g.rows16.size() != 16) run.sound = false;
    for (const auto& row : g.rows16)
      if (row.size() != 16) run.sound = false;
    FreeReliefRows(g);
  }
  return run;
}

}  // namespace fuzzinput
