// Repair of impossible values in vector files.
//
// A float is impossible when its exponent is 254 or 255 (very large,
// infinite or not a number). Fields are tested by the record's type:
//   coordinate  impossible or |v| > 100000: 0
//   angle       impossible: 0; |v| > 2 pi: v minus the whole turns (truncated)
//   degrees     impossible: 0; |v| > 360: v minus the whole turns
//   large       impossible or |v| > 999999: 0
// and the ranges of layer (128), lead (133) and tool (157) records; a range
// test repairs a not-a-number too. Every repaired field counts 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

// Repairs the record's fields; returns how many were repaired.
int32_t RepairVectorRecord(TVectorRecord& record);

// Repairs the file in place, in blocks of 5000 records; only blocks with
// repairs are written back. count: the repairs written, or -1 after a
// confirmed Esc (polled after each block), which stops the repair. A block
// that does not go back whole stops it too.
void RepairVectorFile(const std::string& fileName, int32_t& count);

// RepairVectorFile on the drawing layer files 0 .. highest layer; count is
// their sum, or -1 when Esc stopped it. perLayer, when given, gets the
// layers with repairs and their counts, in layer order.
struct TLayerRepairCount {
  int32_t layer;
  int32_t repairs;
};
void RepairLayerFiles(int32_t& count, std::vector<TLayerRepairCount>* perLayer = nullptr);
