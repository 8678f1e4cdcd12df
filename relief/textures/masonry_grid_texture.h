// The masonry (kind "RMAUER") and the woven grid (kind "GITTER"): the line
// pattern of woven_grid_paths laid over the box of the marked closed
// contours, every line stamped with a profile curve as its cross-section on
// the lower limit, every cell outside the contours left without height, and
// the result merged into the current relief by the operation's combination
// mode (masonry subtracts, the grid adds by default). Operations of the
// relief list: the parameters are an "RMAUER" or "GITTER" line
// (texture_operation_params.h), the result frozen in the relief copy.
//
// The profile name of the line is what the user chose: a standard profile
// ("#Rad001.000" .. "#Rad005.000", generated into "Standard.LG1" whenever it
// is used) or a profile file of the project folder stored without the
// folder. A line naming "Standard.LG1" itself (written before the standard
// name was kept) reads as the kind's own standard profile.
//
// 16-bit relief: the pattern written to "VekAR2.TMP", the profile copied
// to "SPVERL.TMP", both stamped into the work buffer, the cells outside the
// contours cleared to no height, the buffer closed by mode. Float relief:
// the float computations of woven_grid_paths. A profile file that does not
// exist, or a pattern too large to hold (message 1097), sets ErrorCode 1 and
// merges nothing.
#pragma once

#include <cstdint>
#include <string>

#include "relief/operations/generator_frame.h"
#include "relief/operations/texture_operation_params.h"

constexpr int16_t kMsgMasonryTitle = 137, kMsgGridTitle = 710;
constexpr int16_t kMsgMasonryValues = 2326, kMsgGridValues = 711;
constexpr int16_t kMsgStoneLength = 9529, kMsgCourseHeight = 9530;
constexpr int16_t kMsgStrandSpacing = 705, kMsgPatternAngle = 706, kMsgWeaveHeight = 707, kMsgGapWidth = 708,
                  kMsgExtendStrands = 709;
constexpr int16_t kMsgPatternProfile = 1951, kMsgPatternEnds = 1959, kMsgPatternLowerLimit = 1969;

// The dialog's rows: values 1, profile 2, ends 3, lower limit 4, the mode
// rows from 5, the active row 11, the OK row 12.
constexpr int kPatternValuesRow = 1, kPatternProfileRow = 2, kPatternEndsRow = 3, kPatternLowerRow = 4,
              kPatternModeRows = 5;
extern const TGeneratorKind MasonryKind, GridKind;
extern const TGeneratorSteps<TMasonryParams> MasonrySteps;
extern const TGeneratorSteps<TGridParams> GridSteps;

// The entries: non-zero makes a new operation, 0 edits the one in the store.
void GenerateMasonryRelief(uint8_t flag);
void GenerateGridRelief(uint8_t flag);
void ReplayMasonry(int32_t n);
void ReplayGrid(int32_t n);

// A stored profile name as the operation uses it: "Standard.LG1" (any
// case) becomes standardName, a standard name stays, any other name is
// resolved against the project folder.
void TakeStoredPatternProfile(std::string& name, const char* standardName);
// The file a profile name reads from: a standard name generated into
// "Standard.LG1"; an empty name stays empty.
std::string PatternProfileFile(const std::string& name);

// The value dialogs of row 1: false (values kept) when cancelled.
bool EditMasonryParameters(TMasonryParams& p);
bool EditGridParameters(TGridParams& p);

// The store's contours with the pattern of p (its profile, ends, lower
// limit and mode) into the current relief; profileName as the line holds
// it (a standard name or a file).
void ComputeMasonry(const std::string& profileName, const TMasonryParams& p, bool echo);
void ComputeGrid(const std::string& profileName, const TGridParams& p, bool echo);
