// The record side of the Baublys ".MV3" export: whether a drawing needs the
// form with depths and tool data, and the drawing's records turned into the
// machine's 13-byte records (type byte, three floats) with the extents of
// what was written.
//
//   vector record        ".MV3" record
//   10 line point        11, x y z copied
//   11 move              10, x y z copied
//   12 3D point          20, x y z copied
//   150 tool block       5, x := its y, y := its z, z := 0
//   156 tool block       3, x := its y, y := its z, z := 0
//   157 tool block       4, x := its z; only when its z differs from the
//                        last type 157 written (the first compares with -1)
//   others               not written
// Line and move codes are exchanged against the drawing's own.
#pragma once

#include <cstdint>
#include <string>

#include "frame/checked_files.h"
#include "model/vector_records.h"

constexpr int32_t kMv3BlockRecords = 40000;
constexpr int32_t kMsgMv3CannotOpen = 8;

struct TMv3Extents {
  float minX = 100000.0f, minY = 100000.0f, minZ = 100000.0f;
  float maxX = -100000.0f, maxY = -100000.0f, maxZ = -100000.0f;
};

// The conversion's state across blocks.
struct TMv3Conversion {
  TMv3Extents extents;
  float last157 = -1.0f;  // z of the last type-157 record written
};

// True when a line point or 3D point lies above 0 and not exactly at 1, or
// a tool block record (150-157) is present; false also for a file that
// cannot be opened.
bool NeedsMv3ToolForm(const std::string& fileName);
// Converts count records in place (the output never passes the input);
// returns the records written.
int32_t ConvertMv3Block(TVectorRecord* records, int32_t count, TMv3Conversion& state);
// The source converted block by block into the open target; count adds the
// records read. A source that cannot be opened shows message 8.
void ConvertRecordsForMv3(const std::string& sourceName, TFileRec& target, TMv3Conversion& state, int32_t& count);
