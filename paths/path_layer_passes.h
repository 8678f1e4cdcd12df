// The pass table of the path layers: the path layer files "WLayer" + n +
// ".TMP" (n = 0-10) rewritten as their depth passes (depth_passes.h), each
// with its own number of passes, division and plunge angle and one mirror
// depth for all. Opened from the tool-path preview.
//
// TPathLayerPassTable, parameter block 43, 81 bytes:
//   OFFSET SIZE    DESCRIPTION
//        0 11 x 2  passes of path layer i (int16), i = 0-10
//       22 11 x 1  division letter of layer i, 'L' or 'V'
//       33 11 x 4  plunge angle of layer i in degrees (float)
//       77 4       mirror depth for all layers (float)
// A stored count below 1 counts as 1, above 99 as 99; a letter other than
// 'V' as 'L'; an angle outside 5-90 (or no number) as 90.
//
// A layer is present when its file holds more than 12 records and record 4
// is a tool record (type 150); its tool comes from records 4-7 and 10-11. A
// layer whose header mark (y of the type-155 record 9) is above 0 already
// has its passes: the table refuses to start (message 526).
//
// Each layer is rebuilt beside its file ("WLayer" + n + ".$$$": the 12
// header records, the passes, the closing record) and replaces it in one
// step; Esc leaves the layer being cut as it was.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "paths/depth_passes.h"

constexpr int16_t kPassTableBlock = 43;
constexpr int kPathLayerRows = 11;
constexpr int kMostTablePasses = 99;

#pragma pack(push, 1)
struct TPathLayerPassTable {
  int16_t passes[kPathLayerRows];
  char division[kPathLayerRows];
  float plungeAngle[kPathLayerRows];
  float mirrorDepth;
};
#pragma pack(pop)
static_assert(sizeof(TPathLayerPassTable) == 81);

// One row in memory.
struct TPassTableRow {
  bool present = false;
  int16_t passes = 1;
  char division = kPassLinear;
  float plungeAngle = 90;
  TToolRecord tool{};
};
struct TPassTable {
  TPassTableRow rows[kPathLayerRows];
  float mirrorDepth = 0;
};

// Messages: the layer already has passes; a layer without its header record.
constexpr int16_t kMsgPassesAlready = 526;
constexpr int16_t kMsgNoPassHeader = 5522;

// The command: show flag set shows the table first.
void RunPathLayerPasses(bool showDialog);
// Block 43 and the layer files into the table; false (after message 526)
// when a layer already has its passes.
bool LoadPathLayerPassTable(TPassTable& table);
void StorePathLayerPassTable(const TPassTable& table);
// The table dialog; false when cancelled.
bool EditPathLayerPassTable(TPassTable& table);
// 'L' or 'V' from a popup; the letter stays when cancelled.
void ChoosePassDivision(char& division);
// One layer file rewritten as its passes; skipped (message kMsgNoPassHeader)
// when record 9 is no type-155 record.
void CutPathLayerInPasses(const std::string& layerFile, int32_t passes, TPassDivision division, uint8_t& aborted,
                          const TToolRecord& tool, double mirrorDepth, double plungeAngle);
