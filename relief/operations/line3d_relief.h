// The 3D line relief ("LINE3D", kind -967): the marked contours become 3D
// lines rising linearly along each contour from a start height to an end
// height, and a profile curve hung from its top at the line is stamped
// into the relief (by default subtracted: a groove whose depth follows the
// line).
//
// Property line (numbers as operation_params.h writes them):
//   LINE3D "profile" start end ends mode
// an empty profile name is written as "leer" and read back as empty; ends
// and mode outside 0..255 read as 0. Without a line: no profile, heights
// 1, round ends, mode 4. A new operation starts from the heights of the
// last accepted dialog (parameter block 28) and mode 5 (subtract).
//
// The contours are changed only when the dialog is accepted: a cancelled
// new operation hands them back as they were. An edited operation's chain
// replaces its object in the operation list file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"

constexpr const char* kLine3DKeyword = "LINE3D";
constexpr const char* kEmptyProfileWord = "leer";
constexpr int16_t kLine3DParamBlock = 28;
constexpr int kLine3DStartHeightAt = 279;  // bytes of parameter block 28
constexpr int kLine3DEndHeightAt = 283;
constexpr float kLine3DHeightMin = 0.001f;
constexpr float kLine3DHeightMax = 100.0f;

struct TLine3DParams {
  std::string profileName;
  float startHeight = 1;
  float endHeight = 1;
  uint8_t ends = 1;
  uint8_t mode = kRelAdd;
};

// --- the record ------------------------------------------------------------------------------
void Read3DLineParams(int32_t n, TLine3DParams& params);
bool Write3DLineParams(const std::string& vectorFile, const TLine3DParams& params);
void Resolve3DLineProfileName(std::string& name, int maxLength);

// --- the lines ---------------------------------------------------------------------------------
// Rewrites records 0 .. count - 1 into 3D lines: paths split at type-11
// records (types 10 and 12 kept, others dropped; a path of one record or
// of no length dropped); the start is repeated as a type-12 point unless
// the second record already is one at the start (so every line starts at
// the start height, also one drawn with 3D points); every point but the start gets z =
// start + s x (end - start) / L, s the XY arc length from the start, L the
// path's. At most kReliefRecordCapacity records result; a longer result
// is cut after the last whole path that fits and sets ErrorCode 1101 with
// message 1097.
void AssignLineHeights(std::vector<TVectorRecord>& records, int32_t& count, float startHeight, float endHeight);
// The store's chain as 3D lines: pen-up marks back to starts (z 0), the
// heights assigned, joined again into one chain.
void Make3DLinesInStore(float startHeight, float endHeight);

// --- the computation -------------------------------------------------------------------------
void Compute3DLineRelief(const std::string& profileName, uint8_t ends, uint8_t mode, float startHeight,
                         float endHeight, uint8_t showSpans);

// --- entry and replay --------------------------------------------------------------------------
void Generate3DLineRelief(uint8_t mode);
void Replay3DLineOperation(int32_t n);

struct TLine3DDialog {
  TLine3DParams params;
};
extern const TGeneratorKind Line3DKind;
extern const TGeneratorSteps<TLine3DDialog> Line3DSteps;
// Rows of the dialog (title message 3110, the mode rows from row 5).
constexpr int kLine3DProfileRow = 1;
constexpr int kLine3DEndsRow = 2;
constexpr int kLine3DStartRow = 3;
constexpr int kLine3DEndRow = 4;
constexpr int kLine3DModeRows = 5;
