// The relief along a path ("STRECK", kind -992): a profile curve swept
// along the marked contours (x the distance from the contour, y the
// height), with round or square ends, on both sides of the contours or on
// one side only, a lower limit added to every stamped height, combined
// into the current relief by the operation's mode.
//
// Property line (numbers as operation_params.h writes them):
//   STRECK "profile" ends mode lower side
// ends 1 round, anything else square; mode and ends below 0 or 255 and
// above read as 4; side 0 both sides, 1 left of the contour's direction,
// 2 right (a line without it reads 0). Without a line: no profile, round
// ends, mode 4 (add), lower limit 0, side 0.
#pragma once

#include <cstdint>
#include <string>

#include "relief/operations/generator_frame.h"

constexpr const char* kStreckKeyword = "STRECK";

struct TStreckParams {
  std::string profileName;
  uint8_t ends = 1;
  uint8_t mode = kRelAdd;
  float lowerLimit = 0;
  int16_t side = 0;
};

// --- the record ------------------------------------------------------------------------------
void ReadStreckParams(int32_t n, TStreckParams& params);
bool WriteStreckParams(const std::string& vectorFile, const TStreckParams& params);
// ".PLI" names in the project folder, any other (the standard profiles
// "#Rad001.000" ... among them) through ResolveStandardProfile.
void ResolveStreckProfileName(std::string& name, int maxLength);

// --- the computation -------------------------------------------------------------------------
// Stamps the profile file along the paths of the vector store into the
// current relief (the float work relief in the float relief mode) and
// combines by mode. A missing profile file or one of fewer than 2 bytes:
// messages 1704 and 8720, nothing else. Esc: ErrorCode 1, nothing combined.
void ApplyZProfileToPaths(const std::string& profileName, int16_t side, uint8_t ends, uint8_t mode,
                          float lowerLimit, uint8_t showSpans, uint8_t hangFromTop);
void ApplyZProfileToPaths16(const std::string& profileName, int16_t side, uint8_t ends, uint8_t mode,
                            float lowerLimit, uint8_t showSpans, uint8_t hangFromTop);
void ApplyZProfileToPathsFloat(const std::string& profileName, int16_t side, uint8_t ends, uint8_t mode,
                               float lowerLimit, uint8_t showSpans, uint8_t hangFromTop);

// --- entry and replay --------------------------------------------------------------------------
// mode 0 edits the operation in the vector store, any other value makes a
// new one (command 1724).
void GenerateReliefAlongPath(uint8_t mode);
void ReplayReliefAlongPathOperation(int32_t n);

extern const TGeneratorKind ReliefAlongPathKind;
extern const TGeneratorSteps<TStreckParams> ReliefAlongPathSteps;
// Rows of the dialog (title message 1958, the mode rows from row 5).
constexpr int kStreckProfileRow = 1;
constexpr int kStreckEndsRow = 2;
constexpr int kStreckSideRow = 3;
constexpr int kStreckLowerLimitRow = 4;
constexpr int kStreckModeRows = 5;
