// Baublys ".MV3" files: 13-byte records (type byte, x, y, z as 4-byte
// little-endian floats, millimetres), three head records, then the body.
//
//   record  type  x                      y              z
//   0       0     1.0 3D file, 0.0 2D    0              0
//   1       1     smallest x of points   smallest y     smallest z
//   2       2     largest x              largest y      largest z
//   3 ...   body:
//           10    contour start x        y              z    <- / -> type 11 (z 0 on import)
//           11    line point x           y              z    <- / -> type 10 (z 0 on import)
//           20    3D point x             y              z    <- / -> type 12
//           3     plunge depth           clearance      0    <- 156; -> a layer change
//                                                                 (128) and 156 with x 10.0
//           4     change station         0              0    <- 157 when the station
//                                                                 changes; -> 157 (0, 0, station)
//           5     tip radius             angle          0    <- 150; -> 150 (0, tip, angle)
// The export's body comes from exchange/mv3_records. The import skips every
// other type (the head among them) and records with a number that is not
// finite; each type 3 changes to the next layer (0, 1, ... and back to 0
// after the highest layer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr int16_t kMsgMv3Prompt2D = 557;
constexpr int16_t kMsgMv3Prompt3D = 558;
constexpr float kMv3ImportXyFeed = 10.0f;
constexpr int32_t kMv3ImportBlockRecords = 20000;  // records per read

// The records one ".MV3" record gives on import (none, one or two);
// layerCounter is the layer counter of type 3 records.
int ConvertMv3ImportRecord(const TVectorRecord& in, int32_t& layerCounter, int32_t highestLayer, TVectorRecord out[2]);

// dimensionMode 0: 2D, 1: 3D, 2: NeedsMv3ToolForm decides.
void ExportMv3File(const std::string& vectorFile, int dimensionMode);
void ImportMv3File(const std::string& target);
// Without dialogs: true when the target was written whole.
bool WriteMv3File(const std::string& target, const std::string& vectorFile, bool threeD);
void ReadMv3File(const std::string& source, const std::string& target);
