// The pattern along a line (kind "MUSTLI", -960, also from the texture
// menu 1736): a solid shape (kinds 1..5), contour shape (6..23 = 1..18) or
// stroke shape (24..57 = 1..34) of symbol_shapes.h, or a copy of a relief
// file (kind -1), repeated at equal distances along the marked contours
// (open or closed), upright or turned with the contour, with sizes equal,
// growing, or growing to the middle and shrinking again. Nothing is cleared
// outside the contours.
//
// Property line (numbers with three decimals, the name in quotes, the turn
// flag a bare J or N):
//   MUSTLI kind "file" spacing equalising sizeX sizeY sizeZ sizeOrder
//          sizeFactor J|N lowerLimit mode
//
// Positions (PlaceAlongContours): each contour (type 11 starts it, 10 and
// 12 continue it) of length L gets positions every step from its start
// while at or before L + 0.002, step = spacing (equalising 0) or L / k with
// k intervals: q = L / spacing rounded (1), truncated (2), or rounded when
// its fraction is at most 0.05 and else truncated plus 1 (3); at least one
// interval, so a contour shorter than the spacing still gets both ends. A
// position lies on the segment that reaches its distance, interpolated
// (at the common point where the segment has no length), with the
// segment's direction in (0, 2 pi] (a segment without length: pi). A last
// position within 0.01 of the first (a closed contour) is dropped. Scales:
// order 0 the factor f; order 1 from 1 up by f - 1; order 2 up by f - 1 to
// the middle and down again. All positions of all contours are kept (at
// most kLinePatternPositionLimit; beyond it none, message 1097).
//
// The profile: "SPVERL.TMP" emptied first and the named curve copied in; a
// named curve that is missing shows the file-name message and computes
// nothing. Shapes and pictures compute in the 16-bit work buffer, also for
// a float relief (its work buffer is the float relief converted).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/property_store.h"
#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"

constexpr TPropertyKind kKindLinePattern = -960;  // "MUSTLI"
constexpr int16_t kLinePatternPictureKind = -1;
constexpr int16_t kLineSolidFirst = 1, kLineSolidLast = 5;
constexpr int16_t kLineContourFirst = 6, kLineContourLast = 23;
constexpr int16_t kLineStrokeFirst = 24, kLineStrokeLast = 57;
constexpr int64_t kLinePatternPositionLimit = 1000000;
constexpr double kLinePatternEndReach = 0.002;  // the end point is reached
constexpr double kLinePatternClosedGap = 0.01;  // first and last position at one point

// Messages.
constexpr int16_t kMsgLinePatternTitle = 3465;
constexpr int16_t kMsgLineSpacing = 3466, kMsgLineSpacingSpin = 1038;
constexpr int16_t kMsgLineEqualising = 3326;
constexpr int16_t kMsgLineTurn = 3467;
constexpr int16_t kMsgLineSizes = 712;
constexpr int16_t kMsgLineSizeOrder = 3468, kMsgLineSizeFactor = 3469, kMsgLineSizeFactorSpin = 958;
// The equalising texts of 0..3.
constexpr int16_t kMsgLineEqualisingTexts[4] = {3318, 9492, 3319, 3320};

struct TLinePatternParams {
  int16_t kind = 1;
  std::string fileName;
  float spacing = 10;
  int16_t equalising = 1;
  float sizeX = 1, sizeY = 1, sizeZ = 1;
  int16_t sizeOrder = 0;
  float sizeFactor = 1;
  std::string turnWithLine = "N";  // its first character counts
  float lowerLimit = 0;
  uint8_t mode = 1;  // OR
};

struct TPatternPosition {
  float x, y, angle, scale;
};
static_assert(sizeof(TPatternPosition) == 16);

void ReadLinePatternParams(int32_t n, TLinePatternParams& p);
bool WriteLinePatternParams(const std::string& vectorFile, const TLinePatternParams& p);
bool LinePatternTurns(const TLinePatternParams& p);

// The positions of all contours of records 0 .. n - 1. False (no
// positions) for fewer than 2 records, a spacing that is not a positive
// finite number, or more than kLinePatternPositionLimit positions.
bool PlaceAlongContours(const TVectorRecord* records, int32_t n, std::vector<TPatternPosition>& positions,
                        float sizeFactor, int16_t sizeOrder, int16_t equalising, float spacing);

// The pattern of the record (its file name resolved) along the contours of
// the vector store; false when nothing was combined.
bool ComputeLinePattern(const TLinePatternParams& p, bool draw);
// Kind -1 in the float work relief ("SRELAR0.TMR"): a copy of the relief
// file centred at each position, turned with the line when asked; nothing
// is cut at the contours. False when nothing was combined (a missing
// picture: the file-name message).
bool ComputeLinePicturesFloat(const TLinePatternParams& p, bool draw);


// Rows: method 1, kind 2, profile 3, spacing 4, equalising 5, turn 6, sizes
// 7, size order 8, size factor 9, lower limit 10, mode rows from 11.
constexpr int kLineMethodRow = 1, kLineKindRow = 2, kLineProfileRow = 3, kLineSpacingRow = 4,
              kLineEqualisingRow = 5, kLineTurnRow = 6, kLineSizesRow = 7, kLineSizeOrderRow = 8,
              kLineSizeFactorRow = 9, kLineLowerRow = 10, kLineModeRows = 11;
extern const TGeneratorKind LinePatternKind;

struct TLinePatternDialog {
  TLinePatternParams params;
  std::string reliefFile, profileSlot1, profileSlot2;  // slot 1: strokes, slot 2: contour shapes
  TPopupFrame panel{};  // the side panel with the profile, while the dialog runs
  bool panelOpen = false;
};
// Row 1: kind -1 becomes 1, any other kind -1.
void ToggleLinePatternMethod(TLinePatternDialog& d);
// The OK check: 0 accepted, else the message that keeps the dialog open.
int16_t CheckLinePatternFiles(const TLinePatternDialog& d);
extern const TGeneratorSteps<TLinePatternDialog> LinePatternSteps;

void GenerateLinePatternRelief(uint8_t flag);
void ReplayLinePatternOperation(int32_t n);
