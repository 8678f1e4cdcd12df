#include "view/vector_file_repair.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/layer_colours.h"
#include "frame/math_constants.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "platform/files.h"

namespace {

constexpr int32_t kRepairBlockRecords = 5000;

bool IsImpossible(float v) {
  uint32_t bits;
  memcpy(&bits, &v, 4);
  return ((bits >> 23) & 0xFF) >= 254;
}

int RepairCoordinate(float& v) {
  if (!IsImpossible(v) && std::fabs(v) <= 100000.0f) return 0;
  v = 0.0f;
  return 1;
}

// Whole turns of period taken off; an impossible value has no turns to take
// off and becomes 0, so no infinity or NaN stays in the file. A remainder
// just under a turn can round up to a float above it: one turn more comes off.
int RepairTurns(float& v, double period) {
  if (IsImpossible(v)) {
    v = 0.0f;
    return 1;
  }
  // A whole turn as a float holds it (the float nearest 2 pi lies just above
  // it): the full circle an arc record was drawn with is no value to repair.
  if (std::fabs(v) <= float(period)) return 0;
  v = float(std::fmod(double(v), period));
  if (std::fabs(double(v)) > period) v = float(std::fmod(double(v), period));
  return 1;
}

int RepairLarge(float& v) {
  if (!IsImpossible(v) && std::fabs(v) <= 999999.0f) return 0;
  v = 0.0f;
  return 1;
}

// Outside lo .. hi (or not a number): 0.
int RepairRange(float& v, float lo, float hi) {
  if (v >= lo && v <= hi) return 0;
  v = 0.0f;
  return 1;
}

}  // namespace

int32_t RepairVectorRecord(TVectorRecord& record) {
  // Worked on aligned copies of the packed fields.
  struct { uint8_t type; float x, y, z; } r{record.type, record.x, record.y, record.z};
  int32_t n = 0;
  switch (r.type) {
    case 1:
    case 7:
      n += RepairCoordinate(r.x) + RepairCoordinate(r.y);
      if (GetRecordZInt(record) < 0) {
        r.z = 0.0f;
        ++n;
      }
      break;
    case 5: case 6: case 10: case 11: case 12: case 14: case 15: case 16: case 17: case 18:
    case 25: case 26: case 27: case 129: case 150: case 154: case 155: case 156: case 158:
      n += RepairCoordinate(r.x) + RepairCoordinate(r.y) + RepairCoordinate(r.z);
      break;
    case 151:  // z is the colour
      n += RepairCoordinate(r.x) + RepairCoordinate(r.y);
      break;
    case 13:
      n += RepairCoordinate(r.x) + RepairTurns(r.y, kTwoPi) + RepairTurns(r.z, kTwoPi);
      break;
    case 128:
      n += RepairRange(r.x, -1.0f, 50.0f);
      break;
    case 132:
      n += RepairTurns(r.x, 360.0) + RepairCoordinate(r.y) + RepairCoordinate(r.z);
      break;
    case 133:
      n += RepairRange(r.x, 0.0f, 3.0f) + RepairRange(r.y, 0.0f, 100.0f) + RepairCoordinate(r.z);
      break;
    case 157:
      n += RepairRange(r.x, 0.0f, 100000.0f) + RepairLarge(r.y) + RepairRange(r.z, 0.0f, 9999.0f);
      break;
    default:
      break;
  }
  if (n > 0) {
    record.x = r.x;
    record.y = r.y;
    record.z = r.z;
  }
  return n;
}

void RepairVectorFile(const std::string& fileName, int32_t& count) {
  count = 0;
  TFileRec f;
  AssignFileChecked(f, fileName);
  ResetFileChecked(f, kVectorRecordSize, 2);
  if (!plat::IsOpen(f)) return;  // the open's code stays, not a close's
  std::vector<TVectorRecord> block(kRepairBlockRecords);
  std::vector<int32_t> repairs(kRepairBlockRecords);
  int64_t position = 0;
  for (;;) {
    const uint16_t got = ReadBlockChecked(f, block.data(), kRepairBlockRecords);
    if (got == 0) break;
    int32_t repaired = 0;
    for (uint16_t i = 0; i < got; ++i) repaired += repairs[i] = RepairVectorRecord(block[i]);
    if (repaired > 0) {
      plat::Seek(f, position);
      const uint16_t put = CheckIoResult() == 0 ? WriteBlockChecked(f, block.data(), got) : 0;
      for (uint16_t i = 0; i < put; ++i) count += repairs[i];
      // Only what went back counts; a block that did not go back whole
      // (a full disk) stops the repair, since the file position no longer
      // follows the blocks read.
      if (put < got) break;
    }
    position += got;
    if (ModelUiDoor.checkEscape() != 0) {
      count = -1;
      break;
    }
    if (got < kRepairBlockRecords || CheckIoResult() != 0) break;
  }
  CloseFileChecked(f);
}

void RepairLayerFiles(int32_t& count, std::vector<TLayerRepairCount>* perLayer) {
  count = 0;
  if (perLayer != nullptr) perLayer->clear();
  const int32_t top = std::min<int32_t>(HighestLayer, kMaxLayerNumber);
  for (int32_t n = 0; n <= top; ++n) {
    const std::string name = BuildLayerFileName(n);
    if (!plat::FileExists(name)) continue;
    int32_t one = 0;
    RepairVectorFile(name, one);
    if (one < 0) {
      count = -1;
      return;
    }
    count += one;
    if (one > 0 && perLayer != nullptr) perLayer->push_back({n, one});
  }
}
