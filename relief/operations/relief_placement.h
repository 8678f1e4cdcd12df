// Placing a relief file into the current relief as an operation of kind
// "RELIEF" (-990): the command, the edit of a stored placement, the
// placement dialog (outline with five level contours in XOR, the choice
// list "ReliefImport", mouse and typed input, quarter turns and a free
// angle, mirroring, the parameter form) and the storing of the operation:
// its "RELIEF" property line (texture_operation_params.h) and its frame,
// the placed outer rectangle, in the operation list.
//
// Work files: "RELAR2.TMR" the insert copy (relief_insertion.h),
// "RELAR2.BAK" its reduced copy for the level contours, "VekAR2.TMP" the
// level contours, "VekAR3.TMP" one traced level, "Scan0.TMP" the slice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/core/relief_work_buffer.h"

constexpr const char* kInsertReducedName = "RELAR2.BAK";
constexpr const char* kInsertLevelsName = "VekAR2.TMP";
constexpr const char* kInsertOneLevelName = "VekAR3.TMP";
// Level contours are traced on a copy reduced below this many cells.
constexpr int64_t kLevelContourCellLimit = 250000;
constexpr int kLevelContourCount = 5;

// The reduction of a 16-bit relief file by whole factors, set at start
// (InstallReliefHooks): the machining subsystem's. Unset, level contours
// of a large insert are traced on the insert itself.
extern void (*ReduceReliefFileHook)(const std::string& source, const std::string& target, int rx, int ry);

// The point input's modes.
enum class TPlacementInput : uint8_t { kMove, kFreeScale, kUniformScale, kShiftX, kShiftY };

// One placement.
struct TReliefPlacement {
  TVectorRecord position{kRecLinePoint, 0, 0, 0};  // lower-left corner before turning; z base height
  TVectorRecord scale{kRecLinePoint, 1, 1, 1};
  float angle = 0;                                 // radians
  TReliefCombineMode mode = kRelAdd;
  uint8_t state = 0;                               // 0 running, 2 execute, 3 cancel
  bool editing = false;
  std::string chosenName;
  std::string insertName;
  TVectorRecord low{}, high{};                     // size box of the insert
  std::vector<TVectorRecord> levels;               // level contours of the insert
  std::vector<TVectorRecord> outline;              // as drawn
  int32_t objectNumber = 0;
  bool mirrorQuestion = true;
};

// --- commands -----------------------------------------------------------------------------------
// 1769: a new placement of a chosen relief file (ADD, at 0 0, scale 1).
void RunInsertReliefCommand();
// Edits the placement of the operation the vector store holds.
void EditInsertReliefOperation();
// The kind table's entry: a new placement (mode not 0) or the edit (0).
void InsertReliefEntry(uint8_t mode);
// The placement run; the outline is erased when it ends.
void RunReliefPlacement(TReliefPlacement& p);

// --- pieces -----------------------------------------------------------------------------------
// The open dialog for a relief file (folder kept in parameter block 13);
// empty when cancelled.
void AskReliefFileName(std::string& name);
// The five level contours of the insert into p.levels (and "VekAR2.TMP").
void BuildInsertLevelContours(TReliefPlacement& p);
// p.outline anew from the placement (with the level contours).
void RebuildPlacementOutline(TReliefPlacement& p);
// One point of the point input: the cursor point (count 0) or typed numbers
// a, b, c (count n), against the saved scale. False when the point was
// within 0.001 of the last one and nothing changed.
bool ApplyPlacementPoint(TReliefPlacement& p, TPlacementInput mode, const TVectorRecord& point, int n,
                         const TVectorRecord& savedScale, TVectorRecord& last);
// A quarter turn (+1 or -1), the angle kept within -2 pi .. 2 pi.
void TurnPlacementQuarter(TReliefPlacement& p, int direction);
// Mirrors the placed relief file by mode (1 X, 2 Y, 3 Z): with newFile the
// insert copy first goes to target, which is then the chosen file. False,
// with nothing mirrored, when that copy fails.
bool MirrorPlacementFile(TReliefPlacement& p, uint8_t mode, bool newFile, const std::string& target);
// The parameter form's values taken back (percentages, sizes, degrees).
struct TPlacementFormValues {
  float x, y, base, percentX, percentY, percentZ, sizeX, sizeY, sizeZ, degrees;
};
TPlacementFormValues PlacementFormValues(const TReliefPlacement& p);
void TakePlacementFormValues(TReliefPlacement& p, const TPlacementFormValues& v);

// The frame (the outer rectangle, the store's object number in the first
// z) into the vector store.
void StorePlacementFrame(const TReliefPlacement& p);
// The store's records into the operation list: in place of the operation
// with the object number, else appended.
void WriteOperationContourToList(int32_t objectNumber);

// The notice of a replay whose relief file is missing, and the line of the
// operation rewritten for another file.
void ShowMissingReliefNotice(const std::string& name);
bool RewriteInsertReliefProperties(const std::string& name, const TVectorRecord& position, const TVectorRecord& scale,
                                   TReliefCombineMode mode, float angle, int32_t objectNumber);
