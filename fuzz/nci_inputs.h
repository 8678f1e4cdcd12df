// One input of the Mastercam NCI reader and of the ".DOC" / ".FIA" point
// readers, shared by the libFuzzer targets and the corpus replay tests: the
// bytes are the file. What must hold: the work file (or the point target)
// holds whole 13-byte records; every point has finite coordinates; in 3D
// every path block starts with its 12 header records, counts itself with
// its closing record and ends in one; 2D and the point readers write no
// blocks.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "exchange/nci_import.h"
#include "fuzz_inputs.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TNciRun {
  size_t records = 0;
  size_t blocks = 0;
  bool sound = true;
};

inline std::vector<TVectorRecord> ReadNciOutput(const std::string& name, bool& whole) {
  const std::string bytes = ReadScratchFile(name);
  whole = bytes.size() % sizeof(TVectorRecord) == 0;
  std::vector<TVectorRecord> records(bytes.size() / sizeof(TVectorRecord));
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TVectorRecord));
  return records;
}

inline bool NciPointsFinite(const std::vector<TVectorRecord>& records) {
  for (const TVectorRecord& r : records) {
    if (!IsContourPointType(r.type) && r.type != kRecAltContourStart) continue;
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) return false;
  }
  return true;
}

// The blocks of a 3D read: each opens with the header types, its first
// record counts the block with its closing record, and that record closes it.
inline bool NciBlocksSound(const std::vector<TVectorRecord>& records, size_t& blocks) {
  static const uint8_t kHeaderTypes[12] = {1, 5, 6, 7, 150, 151, 152, 153, 154, 155, 156, 157};
  size_t at = 0;
  blocks = 0;
  while (at < records.size()) {
    if (records[at].type != kRecMinCorner) return false;
    if (at + 13 > records.size()) return false;
    for (size_t i = 0; i < 12; ++i)
      if (records[at + i].type != kHeaderTypes[i]) return false;
    const int32_t count = GetRecordZInt(records[at]);
    if (count < 13 || size_t(count) > records.size() - at) return false;
    const size_t end = at + size_t(count) - 1;
    if (records[end].type != kRecPathEnd) return false;
    for (size_t i = at + 12; i < end; ++i)
      if (records[i].type != kRec3DPoint && records[i].type != kRecAltContourStart) return false;
    ++blocks;
    at = end + 1;
  }
  return true;
}

// The first byte chooses 3D (even) or 2D (odd); the rest is the file.
inline TNciRun ReadNciInput(const uint8_t* data, size_t size) {
  TNciRun run;
  const int mode = size > 0 && (data[0] & 1) != 0 ? kNciMode2D : kNciMode3D;
  const size_t skip = size > 0 ? 1 : 0;
  WriteInput("FUZZ.NCI", data + skip, size - skip);
  WriteInput(kNciWorkFile, nullptr, 0);
  ReadNciFile("FUZZ.NCI", kNciWorkFile, mode);
  bool whole = true;
  const std::vector<TVectorRecord> records = ReadNciOutput(kNciWorkFile, whole);
  run.records = records.size();
  if (!whole || !NciPointsFinite(records)) run.sound = false;
  if (mode == kNciMode3D) {
    // Points before the first tool change stand outside any block.
    size_t first = 0;
    while (first < records.size() && records[first].type != kRecMinCorner) {
      if (records[first].type != kRec3DPoint && records[first].type != kRecAltContourStart) run.sound = false;
      ++first;
    }
    const std::vector<TVectorRecord> blocked(records.begin() + std::ptrdiff_t(first), records.end());
    if (!NciBlocksSound(blocked, run.blocks)) run.sound = false;
    if (run.blocks != size_t(LastNciRead.blocks)) run.sound = false;
  } else {
    for (const TVectorRecord& r : records)
      if (r.type != kRecLinePoint && r.type != kRecContourStart) run.sound = false;
  }
  if (run.records != size_t(LastNciRead.recordsWritten)) run.sound = false;
  return run;
}

// The first byte chooses ".DOC" (even) or ".FIA" (odd); the rest is the file.
inline TNciRun ReadPointListInput(const uint8_t* data, size_t size) {
  TNciRun run;
  const bool fia = size > 0 && (data[0] & 1) != 0;
  const size_t skip = size > 0 ? 1 : 0;
  const std::string name = fia ? "FUZZ.FIA" : "FUZZ.DOC";
  WriteInput(name, data + skip, size - skip);
  WriteInput("LAYER.TMP", nullptr, 0);
  const int32_t count = fia ? ReadFiaPointFile(name, "LAYER.TMP", kPointFileTolerance)
                            : ReadDocPointFile(name, "LAYER.TMP", kPointFileTolerance);
  bool whole = true;
  const std::vector<TVectorRecord> records = ReadNciOutput("LAYER.TMP", whole);
  run.records = records.size();
  if (!whole || !NciPointsFinite(records) || size_t(count) != records.size()) run.sound = false;
  for (size_t i = 0; i < records.size(); ++i) {
    const uint8_t type = records[i].type;
    if (type != kRecContourStart && type != kRec3DPoint) run.sound = false;
    // A contour start is followed by its first point (".FIA") or begins the file (".DOC").
    if (type == kRecContourStart && !fia && i != 0) run.sound = false;
    if (type == kRecContourStart && fia && (i + 1 >= records.size() || records[i + 1].type != kRec3DPoint))
      run.sound = false;
  }
  return run;
}

}  // namespace fuzzinput
