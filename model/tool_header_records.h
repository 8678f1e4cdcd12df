// The tool header records of a path block: eight 13-byte records of types
// 150 to 157 carry one tool, field by field, and record 158 the Z correction
// of a projected job. The one codec of these records: the path writers, the
// tool table and the NC writer's job scan read and write them here.
//
//   type  x                  y                    z
//   150   shank radius       tip radius           flank angle
//   151   ball radius        0                    colour (packed colour value, 32-bit integer)
//   152   name characters 1-10: length byte 11, ten characters, a zero byte
//   153   name characters 11-20, stored the same way
//   154   -                  -                    -
//   155   block kind code    depth-passes mark    Z feed
//   156   XY feed            plunge depth         clearance height
//   157   spindle speed      tool life path       change station
//   158   -                  -                    Z correction
#pragma once

#include <cstdint>

#include "frame/defaults.h"
#include "model/vector_records.h"

constexpr int kToolHeaderRecordCount = 8;  // 150 to 157

// The change station is a signed 16-bit field of the tool record (0 = no
// station); a record carries it as a float. Read: rounded half to even and
// held to -32768..32767 (a wider number would wrap into another station);
// not a number gives 0. Written: the station as a float, exact.
int16_t ChangeStationOfValue(float value);
float ChangeStationValue(int16_t station);

// The block kind code of record 155's x: a whole number 0-255 rounded,
// anything else 0.
uint8_t BlockKindOfValue(float value);

// Applies one record of types 150-157 to the tool: the fields that record
// carries (157 also clears the radius-capped mark); 154 and every other type
// change nothing. A tool read so has at most 20 name characters.
void ReadToolHeaderRecord(const TVectorRecord& record, TToolRecord& tool);

// Writes the tool into eight records in a row, types 150-157: every field
// of the table above but record 154 and record 155's x and y, which the
// caller keeps or sets (the kind code and the depth-passes mark).
void EncodeToolHeaderRecords(const TToolRecord& tool, TVectorRecord* records);

// The 13 records of a tool path block for layer n with the caller's number
// v: types 1, 5, 6, 7, the tool's 150-157 (v in record 155's x, the block
// kind code) and the closing type 9.
void BuildToolHeaderBlock(int32_t layer, const TToolRecord& tool, TToolPathHeader& out, float v);
