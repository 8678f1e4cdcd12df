// Area clearing patterns: the flat 2D patterns of the relief clearing
// strategies that cover the whole relief rectangle (letters H I h V W v R S
// K L M N O P r s; J and X give an empty pattern). The relief clearing
// drapes them over the relief afterwards.
//
// Every pattern is a file of moves (type 11) and draws (type 10), z 0. The
// generators collect the records in a TPatternWriter: a point written while
// its next-is-move flag is set is a move and clears the flag; a pattern sets
// the flag again where a new separate line begins. A step that is not a
// positive number gives an empty pattern (its loops would never end), and a
// pattern that would exceed kMostPatternRecords stops with message 1097 and
// the relief error word 1101, so that nothing is milled from a cut pattern.
//
// Rectangle: left x0, bottom y0, right x1, top y1 (mm), y upwards.
// Direction 'A' works from the outside inward, any other from the inside
// outward.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

// The pattern file of the relief clearing.
constexpr const char* kClearingPatternName = "VekAR1.TMP";
// Records a pattern may hold (130 MB of records).
constexpr size_t kMostPatternRecords = 10000000;
// An angle step at or below this (radians) selects the automatic step of
// the elliptic spirals.
constexpr float kAutomaticAngleStep = 0.0018326f;
// The L spiral's half axes are this much larger than the rectangle's.
constexpr double kCornerSpiralGrowth = 1.415;
// Loops of the rings and pair lines stop below this part of a step.
constexpr double kLeastRingPart = 0.1;
// A centre coordinate nearer to 0 than this is taken as 0 (K and L).
constexpr double kCentreSnap = 0.1;
// The automatic spiral: chord target and the largest angle per point.
constexpr double kLongestAutoChord = 0.5;
constexpr double kLargestAutoAngle = 0.2617994;  // 15 degrees

struct TClearingRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct TPatternWriter {
  std::vector<TVectorRecord> records;
  bool nextIsMove = true;
  bool overflow = false;  // the limit reached: later points are dropped
  size_t limit = kMostPatternRecords;
};

// A move when the flag is set (which it then clears), else a draw.
void PatternPoint(TPatternWriter& w, double x, double y);
// Sets the flag, then writes the point.
void PatternMove(TPatternWriter& w, double x, double y);
// Writes the records as the file (rewritten). On overflow the file is left
// empty, message 1097 is shown and the relief error word becomes 1101.
// False when the pattern was not written whole.
bool SavePattern(const TPatternWriter& w, const std::string& name);
// True when the step can drive a pattern loop.
bool IsUsableStep(double s);
// True for a finite coordinate within the hatching's limit (1e6 mm): beyond
// it a step of a millimetre no longer moves a float, so no pattern is made.
bool IsUsablePatternCoordinate(double v);
// True when every side of the rectangle is a usable pattern coordinate.
bool IsUsableClearingRect(const TClearingRect& r);

// --- the single patterns (into a writer) -------------------------------------------------------
void WriteZigzagRows(TPatternWriter& w, const TClearingRect& r, double s);    // H
void WriteOneWayRows(TPatternWriter& w, const TClearingRect& r, double s);    // I h
void WriteZigzagColumns(TPatternWriter& w, const TClearingRect& r, double s); // V
void WriteOneWayColumns(TPatternWriter& w, const TClearingRect& r, double s); // W v
// R (and Q per contour group): concentric rectangles.
void WriteConcentricRectangles(TPatternWriter& w, char direction, const TClearingRect& r, double s);
void WritePairLines(TPatternWriter& w, char direction, const TClearingRect& r, double s);  // S
// The elliptic spiral about (cx, cy) with half axes rx, ry: angle step a
// (automatic at or below kAutomaticAngleStep, its chord from the rectangle
// size span = width + height); closed outer ellipse first for 'A', closing
// ellipse last otherwise; clipped to clip and without closed ellipses when
// clip is given (L).
void WriteEllipseSpiral(TPatternWriter& w, char direction, double cx, double cy, double rx, double ry, double a,
                        double s, double span, const TClearingRect* clip);
// M N O P: radial lines.
void WriteRadialLines(TPatternWriter& w, char letter, const TClearingRect& r, double s);
// r (falling) and s: one-way sloped lines.
void WriteSlopedLines(TPatternWriter& w, bool falling, const TClearingRect& r, double s);

// --- the entries -------------------------------------------------------------------------------
// Rewrites the pattern file for the letter (H I h V W v R S K L M N O P;
// J, X and any other letter an empty file); a is the spiral angle step.
void GenerateRegionPattern(char letter, char direction, const std::string& patternName, float a, float s, float y1,
                           float x1, float y0, float x0);
// r (falling) and s over the relief area itself.
void GenerateSlopedLinePattern(bool falling, const TVectorRecord& low, const TVectorRecord& high, float s,
                               const std::string& patternName);
