// The operation "SCULPT" (kind -958, command 1821): the tools of
// sculpt_stamps pressed along the marked paths into one work buffer, which
// is combined into the relief by the operation's mode (maximum by default).
//
// Property line (numbers with at most three decimals):
//   SCULPT method "file" smoothR zUse radiusX radiusY H Q angle turn kind
//          apexX apexY lower mode
// Without a line: method 0, no file, 1, 0, 5, 3, 1, 0, 0, 1, 1, 0, 0, 0, 1.
// Read back, Q is limited to 0..0.9, the apexes to -0.9..0.9, the angle to
// -180..180; a mode outside 0..255 reads 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relief/operations/generator_frame.h"
#include "relief/operations/sculpt_stamps.h"

struct TSculptParams {
  TSculptTool tool;
  std::string reliefFile;     // method 1
  float smoothingRadius = 1;  // method 3
  uint8_t mode = 1;           // TReliefCombineMode, bit 7 inactive
};

void ReadSculptParams(int32_t n, TSculptParams& params);
bool WriteSculptParams(const std::string& vectorFile, const TSculptParams& params);

// Method 1 only: an empty name or a missing file shows "Reliefdatei nicht
// gefunden!", empties the name and gives false.
bool CheckSculptReliefFile(int32_t method, std::string& name);

// The stamps of the samples into an open 16-bit work buffer (method 1 with
// the insert file given). ErrorCode 1 on Esc or a missing insert.
void StampSculptSamplesIntoWork(TReliefGrid& g, int& rowIndex, TSculptParams params,
                                const std::vector<TSculptSample>& samples);
// The whole operation on the paths of the vector store and the current
// relief; spacing below 0.002 becomes step X + step Y. Fewer than two path
// records, a missing insert file or a smoothing radius below 0.01 with
// method 3: ErrorCode 1, the relief unchanged.
// On a float relief the float twin runs; show draws with the copy pen.
void ComputeSculpt(const TSculptParams& params, bool show, float spacing);
// The same on the float work relief "SRELAR0.TMR": the stamps into a blank
// float relief (heights in mm, never rounded), the brush's smoothing over
// the float relief, committed by the mode; on a failure nothing is
// committed. The relief file is read once, as float heights.
void ComputeFloatSculpt(const TSculptParams& params, float spacing);

void GenerateSculptRelief(uint8_t entry);
void ReplaySculptOperation(int32_t n);

// Rows of the dialog (title "Sculpting", at the top of the graphic area;
// mode rows from 15 with invert, scale and clearing, active 24, OK 25).
constexpr int kSculptMethodRow = 1, kSculptFileRow = 2, kSculptSmoothingRow = 3, kSculptZUseRow = 4,
              kSculptRadiusXRow = 5, kSculptRadiusYRow = 6, kSculptHeightRow = 7, kSculptFlatRunRow = 8,
              kSculptAngleRow = 9, kSculptTurnRow = 10, kSculptKindRow = 11, kSculptApexXRow = 12,
              kSculptApexYRow = 13, kSculptLowerRow = 14, kSculptModeRows = 15;
extern const TGeneratorKind SculptKind;
extern const TGeneratorSteps<TSculptParams> SculptSteps;
// The method cycle 0 -> 1 -> 2 -> 3 -> 0 and the profile cycle
// 0 -> 1 -> 2 -> 4 -> 5 -> 0 (3 -> 4).
int32_t NextSculptMethod(int32_t method);
// Whether a row of the kind's own rows applies to the method; the others
// are shown dimmed and only rows 2 and 3 ignore a choice then.
bool SculptRowApplies(int row, int32_t method);
int32_t NextSculptKind(int32_t kind);
