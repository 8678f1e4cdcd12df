// The hammer-blow texture (kind "HAMMER", command 1814 and the texture
// menu): the inside of the marked closed contours, or the relief area
// around them, covered row by row with small elliptic domes whose radii and
// positions vary at random, like hand-hammered metal; the blows are merged
// into the current relief by the operation's mode (default add).
//
// Property line (numbers as operation_params.h writes them):
//   HAMMER level flat lower rx ry varx vary seed dx dy mode profile around
// Without a line: 1 0 0 10 10 1 1 0 9 9 4 5 0. A seed above 0 repeats the
// texture; 0 takes a new one from the clock at every computation.
//
// The field: rows from the top of the scan range + dy / 2 downwards, dy
// apart; on each row the spans between the crossings with the scan set
// (paired from the largest x down); along a span blows from its smaller
// crossing on, dx apart (the first always, further ones while below its
// larger crossing). Per blow two draws r1, r2 of the program's generator:
// u1 = r1 varx, u2 = r2 vary; the blow is the ellipse about (x + u1, y)
// with radii rx - varx + 2 u1 and ry - vary + 2 u2 (a radius not above 0
// gives no blow). Spacings below 0.1 count as 0.1. The blows are counted
// first: a field of more than kHammerBlowLimit is refused.
//
// One blow: its outline sampled (at most 1001 records); a row pass lists
// each row's crossings with it and takes, for every cell of a chord of
// half length g, l = the distance from the nearer crossing over g and the
// row value T(l) of the blow profile (the standard shape of the profile
// code with the flat top appended, length and height scaled by the level;
// l >= 1 its end height); a column pass does the same along the columns;
// the cell's height is sqrt(row value x column value) + lower limit,
// written when higher than the cell (16-bit: round(height / Z unit)).
//
// Around 0: the scan set is the contours; the clip set the contours with
// the relief's frame. Around 1 the other way round. The 16-bit form clears
// the inside of the clip set afterwards, so blows end at the contour; the
// float form keeps them whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/property_store.h"
#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/profile_tables.h"

constexpr TPropertyKind kKindHammer = -962;  // "HAMMER"
constexpr float kHammerLeastSpacing = 0.1f;
// A field of more blows is refused with message 9464 (error 9464): nothing
// is combined.
constexpr int64_t kHammerBlowLimit = int64_t(1) << 24;
constexpr int16_t kMsgHammerTooManyBlows = 9464;
// Records of one blow's outline: its start and the sampled points.
constexpr int kHammerOutlineRecords = 1001;

struct THammerParams {
  float level = 1;
  float flatTop = 0;
  float lowerLimit = 0;
  float radiusX = 10, radiusY = 10;
  float variationX = 1, variationY = 1;
  int16_t seed = 0;
  float spacingX = 9, spacingY = 9;
  uint8_t mode = 4;
  uint8_t profileCode = 5;
  int16_t around = 0;
};

void ReadHammerParams(int32_t n, THammerParams& p);
bool WriteHammerParams(const std::string& vectorFile, const THammerParams& p);

// The blow profile: the unit shape of the code (0 step, 1 linear, 2
// quarter circle, 4 parabola, 5 cubic, any other linear) from (0, 0) at the
// edge to (1, 1) at the centre, (flat + 1, 1) appended when flat > 0,
// length and heights times scale.
void MakeHammerBlowProfile(int code, float flat, float scale, TProfileTable& table);
// T(l) of a table for 0 <= l: its end height from 1 on.
float HammerProfileValue(const TProfileTable& table, double l);

// One blow's outline about (cx, cy): a type 11 record at (cx + rx, cy) and
// the ellipse sampled a full turn from there; false (nothing) for radii not
// above 0 or values that are no numbers.
bool BuildHammerBlowOutline(double cx, double cy, double rx, double ry, std::vector<TVectorRecord>& outline);

// The store's contours hammered into the current relief (16-bit or float
// by the relief's kind); draw shows the cells. Esc (confirmed) combines
// nothing: ErrorCode 1.
void ComputeHammerRelief(const THammerParams& p, bool draw);
// The same for given contours (records 0 .. count - 1 and their box).
void LayHammerBlows(const THammerParams& p, const std::vector<TVectorRecord>& records, int32_t count,
                    const TExtentsPair& box, bool draw);
void LayHammerBlowsFloat(const THammerParams& p, const std::vector<TVectorRecord>& records, int32_t count,
                         const TExtentsPair& box, bool draw);

// The dialog's rows: radius x 1, radius y 2, variation x 3, variation y 4,
// seed 5, profile 6, spacing x 7, spacing y 8, level 9, lower limit 10,
// around 11, mode rows from 12, active 18, start 19.
constexpr int kHammerRadiusXRow = 1, kHammerRadiusYRow = 2, kHammerVariationXRow = 3, kHammerVariationYRow = 4,
              kHammerSeedRow = 5, kHammerProfileRow = 6, kHammerSpacingXRow = 7, kHammerSpacingYRow = 8,
              kHammerLevelRow = 9, kHammerLowerRow = 10, kHammerAroundRow = 11, kHammerModeRows = 12;
constexpr int16_t kMsgHammerTitle = 3401;
extern const TGeneratorKind HammerKind;
extern const TGeneratorSteps<THammerParams> HammerSteps;
// The profile code the profile row turns to: 2 -> 1 -> 5 -> 2, 0 -> 1,
// 4 -> 5; 3 (and any other) stays.
uint8_t NextHammerProfileCode(uint8_t code);

// The entry: non-zero makes a new operation, 0 edits the one in the store.
void GenerateHammerRelief(uint8_t flag);
void ReplayHammerOperation(int32_t n);
