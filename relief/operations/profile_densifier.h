// The densifier: vector segments turned into evenly spaced points kept in
// memory blocks of 10000 points, so that long paths need no single large
// allocation.
//
// The caller holds the block array, the current block index (-1 before the
// first call), the count of points in the current block (10000 or more
// before the first call, so that the first point allocates block 0) and the
// total. At most 1001 blocks (indices 0 .. 1000) are used; the caller frees
// them with FreeBlockArray.
//
// Results go to the quiet error word (QuietFileError): 0 done, 1 Esc,
// 4 more than 1001 blocks would be needed; the points stored until then
// stay valid.
#pragma once

#include <cstdint>
#include <string>

#include "model/vector_records.h"

constexpr int32_t kDensePointsPerBlock = 10000;
constexpr int32_t kDenseBlockMax = 1001;
constexpr int32_t kDensifyFileRecordMax = 100000;  // records of a file densified
constexpr float kDensifyStepMin = 0.01f;           // smaller steps are raised to it

#pragma pack(push, 1)
struct TDensePoint {
  float x;
  float y;
  float value;  // the caller's value, the same for every point of a run
};
#pragma pack(pop)
static_assert(sizeof(TDensePoint) == 12);

struct TPointBlockArray {
  TDensePoint* blocks[kDenseBlockMax] = {};
};

// Every type-10 record with z above -10000 and every type-12 record that
// follows another record is the end of a segment from the record before; the
// segment is divided into trunc(max(|dx|, |dy|) / step) + 1 equal parts and
// each part's end point is stored (the segment's start is not).
void DensifyRecordsIntoBlocks(const TVectorRecord* records, int32_t n, int32_t& blockIndex, int32_t& inBlockCount,
                              TPointBlockArray& blocks, int32_t& total, float step, float value);
// The same on the first 100000 13-byte records of the file (quiet file layer).
void DensifyFileIntoBlocks(const std::string& name, int32_t& blockIndex, int32_t& inBlockCount,
                           TPointBlockArray& blocks, int32_t& total, float step, float value);
// Frees blocks 0 .. n (nothing for n below 0).
void FreeBlockArray(int32_t n, TPointBlockArray& blocks);
