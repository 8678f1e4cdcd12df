// One input of the relief area readers, shared by the libFuzzer target and
// the corpus replay test (seeds of the relief file target): the bytes
// become "FUZZ.TMR", whose vertex mask is written, over which a path is
// draped (and whose first records are draped as a path), which is closed in an
// area taken from its last bytes, and which is written back as an area
// into a small sound relief and as a relief receiving a sound area. What
// must hold: a mask that is written holds exactly the rows and cells its
// header states, a closing or write-back that reports success leaves a
// relief of exactly its header's size within the limits with the header's
// cell range the true extremes; nothing reads or writes past a buffer (the
// sanitizers see to that).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_grid.h"
#include "relief/machining/relief_area_closing.h"
#include "relief/machining/relief_vertex_lines.h"
#include "relief/machining/tool_simulation.h"

namespace fuzzinput {

struct TReliefAreaRun {
  int written = 0;  // outputs written
  bool sound = true;
  const char* fault = "";  // the step that broke a promise
};

// The mask streams every row the header states; the closing loads the
// relief whole and compensates it: larger statements are left alone.
constexpr int64_t kFuzzMaskCellLimit = int64_t(1) << 18;
constexpr int64_t kFuzzClosingCellLimit = int64_t(1) << 12;

inline void WriteSoundAreaRelief(const std::string& name, int rows, int cols, int16_t base) {
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(rows), uint16_t(cols), base, int16_t(base + rows + cols), 0.5f, 0.5f, 0.01f, 0, 0,
                    1.0f, "F");
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int16_t v = int16_t(base + r + c);
      bytes.append(reinterpret_cast<const char*>(&v), 2);
    }
  WriteInput(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A relief the closing or write-back reported sound: whole, within the
// limits, its cell range its cells' extremes.
inline bool AreaReliefIsSound(const std::string& name) {
  TReliefGrid g;
  QuietFileError = 0;
  TReliefHeader h;
  ReadReliefFileHeader(name, h);
  if (QuietFileError != 0 || !ReliefWithinLimits(h)) return false;
  if (plat::FileSizeBytes(name) != kReliefHeaderBytes + int64_t(h.rows) * h.cellsPerRow * 2) return false;
  if (!LoadReliefFile16(name, g)) return false;
  int16_t lowest = 32767, highest = -32767;
  for (const auto& row : g.rows16)
    for (const int16_t v : row) {
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
  return g.rows16.empty() || (h.lowestCell == lowest && h.highestCell == highest);
}

// A draped path file: whole records, each a contour start or a 3D point
// of finite coordinates.
inline bool DrapedFileIsSound(const std::string& name) {
  const int64_t size = plat::FileSizeBytes(name);
  if (size < 0 || size % int64_t(sizeof(TVectorRecord)) != 0) return false;
  TVectorArray array;
  LoadRecordArray(name, array);
  QuietFileError = 0;
  bool sound = int64_t(array.count) == size / int64_t(sizeof(TVectorRecord));
  for (int32_t i = 0; sound && i < array.count; ++i) {
    const TVectorRecord& r = array.records[i];
    sound = (r.type == kRecContourStart || r.type == kRec3DPoint) && std::isfinite(r.x) && std::isfinite(r.y) &&
            std::isfinite(r.z);
  }
  FreeRecordArray(array);
  return sound;
}

// The tool window's draping: the hostile file as the relief under a sound
// path, and its first records as the path over a sound relief.
inline void DrapeHostileInputs(TReliefAreaRun& run, const uint8_t* data, size_t size) {
  const std::vector<TVectorRecord> path = {{kRecContourStart, 0, 0, 0}, {kRecLinePoint, 3, 2, 0},
                                           {kRecLinePoint, 1, 4, 0}, {kRecContourStart, -1, 1, 0},
                                           {kRecLinePoint, 9, 1, 0}};
  WriteInput("PATH.TMP", reinterpret_cast<const uint8_t*>(path.data()), path.size() * sizeof(TVectorRecord));
  float depth = 0;
  int16_t status = 0;
  if (DrapePathFileOverRelief("PATH.TMP", "DR.TMP", "FUZZ.TMR", depth, status, 0, -1)) {
    ++run.written;
    if (!DrapedFileIsSound("DR.TMP") || !std::isfinite(depth)) run.sound = false, run.fault = "draping relief";
  }
  WriteSoundAreaRelief("SOUND.TMR", 12, 10, 0);
  WriteInput("PATH.TMP", data, std::min<size_t>(size, 32 * sizeof(TVectorRecord)));
  if (DrapePathFileOverRelief("PATH.TMP", "DR.TMP", "SOUND.TMR", depth, status, 1e4f, -1)) {
    ++run.written;
    if (!DrapedFileIsSound("DR.TMP") || !std::isfinite(depth)) run.sound = false, run.fault = "draping path";
  }
  for (const char* name : {"PATH.TMP", "DR.TMP", "SOUND.TMR"}) EraseFileQuiet(name);
}

inline TReliefAreaRun RunReliefAreaReaders(const uint8_t* data, size_t size) {
  TReliefAreaRun run;
  WriteInput("FUZZ.TMR", data, size);
  QuietFileError = 0;
  TReliefHeader h;
  ReadReliefFileHeader("FUZZ.TMR", h);
  QuietFileError = 0;
  const int64_t cells = int64_t(h.rows) * h.cellsPerRow;
  const uint8_t a = size > 0 ? data[0] : 0, b = size > 1 ? data[size - 1] : 0;
  if (cells <= kFuzzMaskCellLimit) {
    if (WriteVertexMask("FUZZ.TMR", "MASK.TMR", a % 6)) {
      ++run.written;
      TReliefHeader m;
      ReadReliefFileHeader("MASK.TMR", m);
      if (plat::FileSizeBytes("MASK.TMR") != kReliefHeaderBytes + int64_t(m.rows) * m.cellsPerRow * 2)
        run.sound = false, run.fault = "mask";
    }
    EraseFileQuiet("MASK.TMR");
    DrapeHostileInputs(run, data, size);
  }
  if (cells <= kFuzzClosingCellLimit) {
    const int32_t area[4] = {int32_t(a % 9) - 2, int32_t(b % 7) - 2, int32_t(a % 23) + 3, int32_t(b % 19) + 3};
    WriteInput("CL.TMR", data, size);
    if (CloseReliefArea("CL.TMR", area)) {
      ++run.written;
      if (!AreaReliefIsSound("CL.TMR")) run.sound = false, run.fault = "closing";
    }
    // The hostile file as the area written back into a sound relief.
    WriteSoundAreaRelief("SOUND.TMR", 12, 10, int16_t(b) - 100);
    if (WriteReliefAreaBack("SOUND.TMR", "FUZZ.TMR", area) && RefreshReliefCellRange("SOUND.TMR")) {
      ++run.written;
      if (!AreaReliefIsSound("SOUND.TMR")) run.sound = false, run.fault = "hostile area";
    }
    // A sound area written back into the hostile relief.
    WriteSoundAreaRelief("AREA.TMR", 4, 5, int16_t(a));
    WriteInput("CL.TMR", data, size);
    // An area outside the relief writes nothing: a file that was not whole
    // stays as it came.
    const auto untouched = [&] {
      return plat::FileSizeBytes("CL.TMR") == int64_t(size) && int64_t(size) != ReliefFileBytes(h);
    };
    if (WriteReliefAreaBack("CL.TMR", "AREA.TMR", area) && RefreshReliefCellRange("CL.TMR") && !untouched()) {
      ++run.written;
      if (!AreaReliefIsSound("CL.TMR")) run.sound = false, run.fault = "hostile relief";
    }
    for (const char* name : {"CL.TMR", "SOUND.TMR", "AREA.TMR", kClosingAreaFile, kClosingStepFile})
      EraseFileQuiet(name);
  }
  QuietFileError = 0;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
