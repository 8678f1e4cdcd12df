// One input of the masonry, the woven grid and the relief along paths on
// the float work relief, shared by the libFuzzer target and the corpus
// replay test. The bytes: a kind byte (by its value modulo 3: the masonry
// "RMAUER" and the grid "GITTER" replayed from object 1's line, or the
// float path driver), then three files, each two bytes of length and its
// bytes: the property store "EIGENSCH.TMP", the vector store "VekAR1.TMP"
// and the profile curve "PROJECT\P.PLI" that a line may name. The driver
// takes the store's records and its values from the bytes left (see
// PathParamsFromBytes). The replays run into a fresh 20 x 30 relief
// without a copy, the driver into a fresh 20 x 30 float work relief. What
// must hold: the relief keeps its size and its head's grid; the driver's
// word is 0 or 1, and with 1 the float work relief is as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/property_store.h"
#include "model/relief_header.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/path_relief_float.h"
#include "relief/textures/masonry_grid_texture.h"

namespace fuzzinput {

struct TPatternRun {
  int kind = 0;
  bool sound = true;
  bool lineRead = false;  // object 1 had a line of the kind (the driver: the store held records)
  int16_t word = 0;       // the driver's error word
};

inline std::string PatternFileBytes(const std::string& name) {
  std::ifstream in(plat::HostPathOf(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string PatternTestRelief(TReliefHeader& h, bool floatCells) {
  constexpr int kRows = 20, kCols = 30;
  if (floatCells) BuildFloatReliefHeader(h, kRows, kCols, 1, 1, 0, 0, "FUZZ");
  else BuildReliefHeader(h, kRows, kCols, 0, 100, 1, 1, 0.01f, 0, 0, 0, "FUZZ");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (int i = 0; i < kRows * kCols; ++i) {
    if (floatCells) {
      const float cell = float(i % 101) / 10;
      bytes.append(reinterpret_cast<const char*>(&cell), 4);
    } else {
      const int16_t cell = int16_t(i % 101);
      bytes.append(reinterpret_cast<const char*>(&cell), 2);
    }
  }
  return bytes;
}

// The driver's values from the bytes left: step, end width, widths A and
// B, profile width, ratio and angle as 4-byte floats, then the profile
// kind, the profile number and the mode as bytes; what is missing stays
// as TPathReliefParams has it (the profile file named is "PROJECT\P.PLI").
inline TPathReliefParams PathParamsFromBytes(const uint8_t* data, size_t size, size_t at) {
  TPathReliefParams p;
  p.profileName = ProjectFolder() + "P.PLI";
  float* floats[] = {&p.step, &p.endWidth, &p.widthA, &p.widthB, &p.profileWidth, &p.ratio, &p.angle};
  for (float* f : floats) {
    if (at + 4 > size) return p;
    std::memcpy(f, data + at, 4);
    at += 4;
  }
  if (at < size) p.profileKind = data[at++];
  if (at < size) p.profileNumber = data[at++];
  if (at < size) p.mode = data[at++];
  return p;
}

inline bool PatternHeadKept(const std::string& after, const std::string& before, const TReliefHeader& h) {
  if (after.size() != before.size()) return false;
  TReliefHeader got{};
  std::memcpy(&got, after.data(), sizeof got);
  return got.rows == h.rows && got.cellsPerRow == h.cellsPerRow && got.stepX == h.stepX && got.stepY == h.stepY &&
         got.originX == h.originX && got.originY == h.originY;
}

inline TPatternRun RunPatternInput(const uint8_t* data, size_t size) {
  TPatternRun run;
  if (size == 0) return run;
  run.kind = data[0] % 3;
  size_t at = 1;
  std::error_code ec;
  std::filesystem::create_directories(plat::HostPathOf(ProjectFolder()), ec);
  TakeInputFile(data, size, at, kPropertyStoreName);
  TakeInputFile(data, size, at, kVectorStoreName);
  TakeInputFile(data, size, at, ProjectFolder() + "P.PLI");
  const bool floatRun = run.kind == 2;
  TReliefHeader h{};
  const std::string relief = PatternTestRelief(h, floatRun);
  const std::string name = floatRun ? std::string(kFloatWorkReliefName) : GetCurrentReliefFileName();
  WriteInput(name, reinterpret_cast<const uint8_t*>(relief.data()), relief.size());
  plat::DeleteFileByName("RO000001.TMR");
  plat::DeleteFileByName(kReliefSafetyCopyName);
  ErrorCode = 0;
  std::string text;
  switch (run.kind) {
    case 0:
      run.lineRead = ReadOperationParams(1, "RMAUER", text);
      ReplayMasonry(1);
      break;
    case 1:
      run.lineRead = ReadOperationParams(1, "GITTER", text);
      ReplayGrid(1);
      break;
    default: {
      std::vector<TVectorRecord> records;
      ReadVectorRecords(kVectorStoreName, 20000, records);
      run.lineRead = !records.empty();
      run.word = ComputePathReliefFloat(records.data(), int32_t(records.size()), PathParamsFromBytes(data, size, at));
      if (run.word != 0 && run.word != 1) run.sound = false;
      if (run.word != 0 && PatternFileBytes(name) != relief) run.sound = false;
      QuietFileError = 0;
      break;
    }
  }
  ErrorCode = 0;
  if (!PatternHeadKept(PatternFileBytes(name), relief, h)) run.sound = false;
  return run;
}

}  // namespace fuzzinput
