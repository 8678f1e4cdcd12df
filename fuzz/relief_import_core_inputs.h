// One input of the relief import cores, shared by the libFuzzer target and
// the replay test: the bytes are read as a point list text (break rule by
// the size), as the measured point files (WinPC-NC MES, Kuhlmann IBL and
// MF, Gauss-Krueger), as a row point list, as a triangle file rasterised into a
// 16 x 16 grid, as a vector file drawn into an 8 x 8 relief, and as an
// 8-bit BMP turned into a float relief. Seeds (corpus/relief_import_cores):
// fuzz/make_relief_import_core_seeds.py.
// What must hold: a point list that failed reports 0 records, one that did
// not reports exactly the records of its vector file, every one a start or
// a point; the grid keeps its rows and cells; the drawn relief file holds
// exactly what its header states; a float relief, when one is written,
// holds exactly the rows its header states.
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
#include "relief/core/relief_grid.h"
#include "relief/core/relief_import_cores.h"

namespace fuzzinput {

struct TImportCoreRun {
  bool sound = true;
  int32_t points = 0;  // records of the point list
  bool floatRelief = false;
};

inline bool ImportCoreFileWhole(const std::string& name, int cellBytes) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(name, bytes, uint64_t(1) << 32) || bytes.size() < sizeof(TReliefHeader)) return false;
  TReliefHeader h{};
  std::memcpy(&h, bytes.data(), sizeof h);
  return bytes.size() == sizeof h + size_t(h.rows) * h.cellsPerRow * size_t(cellBytes);
}

// A measured point file's reading: a failure reports no record; else the
// vector file holds exactly the records reported, each a start or a point,
// every number finite; Gauss-Krueger counts a line per start.
inline bool MeasuredFileSound(int32_t count, int32_t lines, bool counted) {
  if (QuietFileError > 0) return count == 0 && (!counted || lines == 0);
  std::vector<uint8_t> vec;
  if (!plat::ReadWholeFile("FUZZ.VEC", vec, uint64_t(1) << 32) || vec.size() != size_t(count) * 13) return false;
  int32_t starts = 0;
  for (size_t i = 0; i < vec.size(); i += 13) {
    if (vec[i] != kVectorMove && vec[i] != kVectorPoint) return false;
    starts += vec[i] == kVectorMove;
    float v[3];
    std::memcpy(v, &vec[i + 1], sizeof v);
    for (float f : v)
      if (!std::isfinite(f)) return false;
  }
  return !counted || starts == lines;
}

inline TImportCoreRun RunReliefImportCores(const uint8_t* data, size_t size) {
  TImportCoreRun run;
  WriteInput("FUZZ.TXT", data, size);
  int32_t count = -1, contours = -1;
  ImportPointListText("FUZZ.TXT", "FUZZ.VEC", int(size % 6), 1, 1, 1, count);
  std::vector<uint8_t> vec;
  if (QuietFileError > 0) {
    if (count != 0) run.sound = false;
  } else if (!plat::ReadWholeFile("FUZZ.VEC", vec, uint64_t(1) << 32) || vec.size() != size_t(count) * 13) {
    run.sound = false;
  } else {
    for (size_t i = 0; i < vec.size(); i += 13)
      if (vec[i] != kVectorMove && vec[i] != kVectorPoint) run.sound = false;
    run.points = count;
  }
  // The measured point files: MES, IBL, MF and Gauss-Krueger lines.
  for (int reader = 0; reader < 4; ++reader) {
    float sx = 0, sy = 0;
    int32_t lines = 0;
    if (reader == 0) ReadWinPcNcMesFile("FUZZ.TXT", "FUZZ.VEC", sx, sy, count);
    else if (reader == 1) ReadKuhlmannIblFile("FUZZ.TXT", "FUZZ.VEC", count);
    else if (reader == 2) ReadKuhlmannMfFile("FUZZ.TXT", "FUZZ.VEC", count);
    else ReadGaussKruegerPoints("FUZZ.TXT", "FUZZ.VEC", 1 + int(size % 2), 0.001f, lines, count);
    if (!MeasuredFileSound(count, lines, reader == 3)) run.sound = false;
  }
  ImportRowPointListText("FUZZ.TXT", "FUZZ.VEC", 1 + int(size % 2), 1, count, contours);
  if (QuietFileError > 0 && (count != 0 || contours != 0)) run.sound = false;
  if (QuietFileError == 0 && contours > count) run.sound = false;

  WriteInput("FUZZ.TRI", data, size);
  TReliefGrid g;
  BuildReliefHeader(g.header, 16, 16, 0, 0, 1, 1, 0.01f, 0, 0, 0, "FUZZ");
  if (AllocateReliefRows(g)) {
    FillReliefCells(g, float(kNoHeightCell));
    QuietFileError = 0;
    RasterizeTriangleFile("FUZZ.TRI", g, TVectorRecord{10, 0, 0, 0}, 0.1, 0, 0, false);
    if (g.rows16.size() != 16) run.sound = false;
    for (const auto& row : g.rows16)
      if (row.size() != 16) run.sound = false;
    FreeReliefRows(g);
  }

  TReliefHeader h;
  BuildReliefHeader(h, 8, 8, 0, 0, 0.5f, 0.5f, 0.01f, 0, 0, 0, "FUZZ");
  std::vector<uint8_t> relief(sizeof h + 8 * 8 * 2, 0);
  std::memcpy(relief.data(), &h, sizeof h);
  WriteInput("FUZZ.TMR", relief.data(), relief.size());
  WriteInput("FUZZ.VEC", data, size);
  ConvertVectorFileToRelief("FUZZ.VEC", TVectorRecord{10, 0, 0, 0}, TVectorRecord{10, 4, 4, 2}, "FUZZ.TMR", "F",
                            float(kNoHeightCell), int(size % 5), int(size % 3), uint8_t(1 + size % 2));
  if (!ImportCoreFileWhole("FUZZ.TMR", 2)) run.sound = false;

  WriteInput("FUZZ.BMP", data, size);
  plat::DeleteFileByName("FUZZ.TMF");
  (void)plat::IoResult();
  ConvertBmpToFloatRelief("FUZZ.BMP", "FUZZ.TMF");
  if (plat::FileExists("FUZZ.TMF")) {
    run.floatRelief = QuietFileError == 0;
    if (!ImportCoreFileWhole("FUZZ.TMF", 4)) run.sound = false;
  } else if (QuietFileError == 0) {
    run.sound = false;
  }
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
