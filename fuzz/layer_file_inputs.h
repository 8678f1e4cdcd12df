// One input of the whole-file services on the layer files, shared by the
// libFuzzer targets and the corpus replay test.
//
// RepairAndDistribute: byte 0 is the layer count of the settings (parameter
// block 3 byte 60, kept within 1..51 by the settings), byte 1 the current
// layer, bit 0 of byte 2 the answer to the tool name question and bit 1 of it
// leaves the layer files missing; the rest is a vector file, repaired in
// place and then spread over the layer files.
// RemoveDuplicates: the whole input is a vector file whose repeated contours
// are removed.
//
// Each returns what it checked: whether the service took in records of the
// input, and the first promise it found broken (empty when none).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/layer_colours.h"
#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "scratch_file.h"
#include "model/layer_files.h"
#include "model/vector_records.h"
#include "platform/files.h"
#include "platform/script.h"
#include "view/duplicate_contours.h"
#include "view/layer_distribution.h"
#include "view/vector_file_repair.h"

namespace fuzzinput {

struct TServiceRun {
  bool reached = false;  // the service worked on records of the input
  std::string fault;     // the first broken promise, empty when none
};

inline std::vector<TVectorRecord> WholeRecords(const uint8_t* data, size_t size) {
  std::vector<TVectorRecord> records(size / kVectorRecordSize);
  if (!records.empty()) memcpy(records.data(), data, records.size() * kVectorRecordSize);
  return records;
}

inline bool IsPointRecord(uint8_t type) {
  return type == kRecLinePoint || type == kRecContourStart || type == kRec3DPoint;
}

inline uint32_t BitsOf(float v) {
  uint32_t bits;
  memcpy(&bits, &v, 4);
  return bits;
}

// What is still wrong with a record after the value repair: an impossible
// float (exponent 254 or 255) or a value outside its field's range, in the
// fields the repair looks after; empty when nothing.
inline std::string RepairedRecordFault(const TVectorRecord& record) {
  const float v[3] = {record.x, record.y, record.z};
  enum : uint8_t { kNone, kCoordinate, kAngle, kDegrees, kLarge, kRange };
  struct TField {
    uint8_t kind = kNone;
    float lo = 0, hi = 0;
  };
  TField f[3];
  const TField coordinate{kCoordinate}, angle{kAngle}, degrees{kDegrees}, large{kLarge};
  auto range = [](float lo, float hi) { return TField{kRange, lo, hi}; };
  switch (record.type) {
    case 1: case 7:
      f[0] = f[1] = coordinate;
      if (GetRecordZInt(record) < 0) return "negative integer z";
      break;
    case 5: case 6: case 10: case 11: case 12: case 14: case 15: case 16: case 17: case 18:
    case 25: case 26: case 27: case 129: case 150: case 154: case 155: case 156: case 158:
      f[0] = f[1] = f[2] = coordinate;
      break;
    case 151: f[0] = f[1] = coordinate; break;
    case 13: f[0] = coordinate; f[1] = f[2] = angle; break;
    case 128: f[0] = range(-1, 50); break;
    case 132: f[0] = degrees; f[1] = f[2] = coordinate; break;
    case 133: f[0] = range(0, 3); f[1] = range(0, 100); f[2] = coordinate; break;
    case 157: f[0] = range(0, 100000); f[1] = large; f[2] = range(0, 9999); break;
    default: return "";
  }
  for (int i = 0; i < 3; ++i) {
    if (f[i].kind == kNone) continue;
    const std::string where = "type " + std::to_string(record.type) + " field " + std::to_string(i) + ": ";
    if (((BitsOf(v[i]) >> 23) & 0xFF) >= 254) return where + "impossible float";
    const double a = std::fabs(double(v[i]));
    switch (f[i].kind) {
      case kCoordinate: if (a > 100000.0) return where + "coordinate out of range"; break;
      case kAngle: if (a > double(float(2.0 * M_PI))) return where + "angle beyond a turn"; break;  // a float whole turn
      case kDegrees: if (a > 360.0) return where + "degrees beyond a turn"; break;
      case kLarge: if (a > 999999.0) return where + "large value out of range"; break;
      case kRange: if (!(v[i] >= f[i].lo && v[i] <= f[i].hi)) return where + "out of its range"; break;
      default: break;
    }
  }
  return "";
}

// Answers the next message boxes with the given lines.
inline void ScriptAnswers(const char* lines) {
  plat::ResetScript();
  plat::Script.loaded = true;
  plat::Script.active = true;
  plat::Script.steps = plat::ParseScriptText(lines, "");
}

inline void DeleteAllLayerFiles() {
  for (int n = 0; n <= kMaxLayerNumber + 5; ++n)
    plat::DeleteFileByName("Layer" + std::to_string(n) + ".TMP");
}

inline TServiceRun RepairAndDistribute(const uint8_t* data, size_t size) {
  TServiceRun run;
  if (size < 3) return run;
  uint8_t block3[121] = {};
  GetParamBlock(3, block3, sizeof block3);
  block3[60] = data[0];
  block3[89] = data[1];
  block3[90] = 0;
  PutParamBlock(3, block3, sizeof block3);
  ApplyParamSettings();
  const int32_t top = std::min<int32_t>(HighestLayer, kMaxLayerNumber);
  const uint8_t answers = data[2];
  ScriptAnswers((answers & 1) != 0 ? "key y\nkey Enter\nkey Enter\n" : "key n\nkey Enter\nkey Enter\n");
  data += 3;
  size -= 3;
  WriteInput("FUZZ.LG1", data, size);

  // The repair: the same size, only whole records touched, every changed
  // field counted, nothing impossible left.
  int32_t count = 0;
  RepairVectorFile("FUZZ.LG1", count);
  ErrorCode = 0;
  const std::vector<uint8_t> repaired = ReadScratchBytes("FUZZ.LG1");
  if (repaired.size() != size) return {run.reached, "the repair changed the file's size"};
  const size_t whole = size / kVectorRecordSize * kVectorRecordSize;
  if (size > whole && memcmp(repaired.data() + whole, data + whole, size - whole) != 0)
    return {run.reached, "the repair touched the short last record"};
  int32_t changed = 0;
  for (size_t at = 0; at < whole; at += kVectorRecordSize) {
    if (repaired[at] != data[at]) return {run.reached, "the repair changed a record type"};
    for (size_t field = 1; field < kVectorRecordSize; field += 4)
      changed += memcmp(&repaired[at + field], data + at + field, 4) != 0;
  }
  if (count != changed)
    return {run.reached, "the repair counted " + std::to_string(count) + " for " + std::to_string(changed) +
                             " changed fields"};
  const std::vector<TVectorRecord> records = WholeRecords(repaired.data(), repaired.size());
  for (const TVectorRecord& r : records) {
    const std::string fault = RepairedRecordFault(r);
    if (!fault.empty()) return {run.reached, "after the repair: " + fault};
  }

  // The distribution: every point record lands in exactly one layer file of
  // 0 .. highest layer, as whole records; no other layer file appears. The
  // layer files are there empty, as the program's start makes them, or
  // missing.
  DeleteAllLayerFiles();
  if ((answers & 2) == 0)
    for (int n = 0; n <= top; ++n) WriteInput("Layer" + std::to_string(n) + ".TMP", data, 0);
  DistributeToLayerFiles("FUZZ.LG1");
  ErrorCode = 0;
  int64_t points = 0;
  for (const TVectorRecord& r : records) points += IsPointRecord(r.type);
  int64_t landed = 0;
  for (int n = 0; n <= kMaxLayerNumber + 5; ++n) {
    const std::string name = "Layer" + std::to_string(n) + ".TMP";
    const int64_t bytes = plat::FileSizeBytes(name);
    if (bytes < 0) continue;
    if (n > top) return {run.reached, "a record was written to layer " + std::to_string(n)};
    if (bytes % kVectorRecordSize != 0) return {run.reached, "a layer file holds a broken record"};
    const std::vector<uint8_t> layer = ReadScratchBytes(name);
    for (size_t at = 0; at < layer.size(); at += kVectorRecordSize)
      if (!IsPointRecord(layer[at])) return {run.reached, "a record other than a point reached a layer file"};
    landed += bytes / kVectorRecordSize;
  }
  if (landed != points)
    return {run.reached, std::to_string(landed) + " points in the layer files for " + std::to_string(points)};
  TToolRecord tools[200] = {};
  GetParamBlock(15, tools, sizeof tools);
  for (const TToolRecord& t : tools)
    if (t.name[0] > kToolNameMax) return {run.reached, "a tool name longer than the record holds"};
  run.reached = !records.empty();
  DeleteAllLayerFiles();
  return run;
}

inline TServiceRun RemoveDuplicates(const uint8_t* data, size_t size) {
  TServiceRun run;
  ScriptAnswers("key Enter\nkey Enter\n");
  WriteInput("FUZZ.LG1", data, size);
  plat::DeleteFileByName("VekAR1.BAK");
  const int32_t removed = RemoveDuplicateContours("FUZZ.LG1");
  ErrorCode = 0;
  const std::vector<uint8_t> after = ReadScratchBytes("FUZZ.LG1");
  if (plat::FileExists("VekAR1.BAK")) return {false, "the backup was left behind"};
  if (removed < 0) return {false, "a negative count"};
  if (removed == 0) {
    if (after.size() != size || (size > 0 && memcmp(after.data(), data, size) != 0))
      return {false, "the file changed with nothing removed"};
    return run;
  }
  run.reached = true;
  if (after.size() >= size) return {true, "the file did not shrink"};
  if (after.size() % kVectorRecordSize != 0) return {true, "the rewritten file holds a broken record"};
  // The kept records are the input's, in their order; each removed contour
  // takes its start record with it.
  const std::vector<TVectorRecord> in = WholeRecords(data, size);
  const std::vector<TVectorRecord> out = WholeRecords(after.data(), after.size());
  size_t at = 0;
  for (const TVectorRecord& r : out) {
    while (at < in.size() && memcmp(&in[at], &r, kVectorRecordSize) != 0) ++at;
    if (at == in.size()) return {true, "a kept record is not the input's, or out of order"};
    ++at;
  }
  int64_t startsIn = 0, startsOut = 0;
  for (const TVectorRecord& r : in) startsIn += r.type == kRecContourStart;
  for (const TVectorRecord& r : out) startsOut += r.type == kRecContourStart;
  if (startsIn - startsOut < removed) return {true, "more contours counted than starts removed"};
  return run;
}

}  // namespace fuzzinput
