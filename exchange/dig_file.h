// Baublys ".DIG" files: 30-byte records, 2D points in hundredths of a
// millimetre, no head.
//
//   OFFSET SIZE DESCRIPTION
//        0    1 "G" a point ("g" read as well), "#" the end record, any
//               other letter a record the reader skips
//        1    4 x in 0.01 mm, signed 32-bit little-endian
//        5    4 y in 0.01 mm, signed 32-bit little-endian
//        9   20 zeros (no reader uses them)
//       29    1 1: the point starts a contour (a move); 0: a line point
//
// The writer takes arcs and curves as the line points along them, skips a
// point within 0.001 mm of the one before (a contour that starts where the
// last one ended joins it), writes 3D points without
// their z (and says so once, message 2485), and ends with one "#" record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr uint32_t kDigRecordBytes = 30;
constexpr int16_t kMsgDigThreeD = 2485;

#pragma pack(push, 1)
struct TDigRecord {
  char letter;
  int32_t x;
  int32_t y;
  uint8_t unused[20];
  uint8_t start;
};
#pragma pack(pop)
static_assert(sizeof(TDigRecord) == kDigRecordBytes);

// The writer's state across records.
struct TDigWriting {
  TVectorRecord previous{kRecEmpty, -9999.999f, -9999.999f, 0};
  bool threeD = false;
};
// The record a vector record gives; false when it gives none.
bool MakeDigRecord(const TVectorRecord& in, TDigWriting& state, TDigRecord& out);
// The vector record a file record gives; false when it is skipped.
bool ReadDigRecord(const TDigRecord& in, TVectorRecord& out);

void ExportDigFile(const std::string& vectorFile);
void ImportDigFile(const std::string& target);
// Without dialogs: true when the target was written whole. A source that
// cannot be read is said (message 8); a stop by Esc while its curves become
// points writes nothing, and the target keeps what it held.
bool WriteDigFile(const std::string& target, const std::string& vectorFile);
void ReadDigFile(const std::string& source, const std::string& target);
