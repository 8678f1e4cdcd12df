// The spiral relief (kind "RSCHNE", from the texture menu 1736): a
// cross-section profile swept along a spiral round a centre point, its
// radius changing by the radial step per turn from the start to the end
// radius while its height rises from the start to the end height, with
// full circles at its inner end ('E'), outer end ('J'), both ('K') or none
// ('N'); combined into the current relief by the operation's mode. Its
// operation object is the centre itself: a type 11 record (the object
// number in z) and a type 10 record at the same point.
//
// Property line (numbers as operation_params.h writes them):
//   RSCHNE "profile" cx cy r0 r1 step a0 da z0 z1 circles lower mode
// angles in degrees; without a line the defaults below (centre 0, 0).
//
// Turns = |r0 - r1| / radial step (equal radii count as one turn) and the
// height step per turn = |z1 - z0| / turns; a radial step of 0 builds
// nothing. The path (BuildSpiralPath) holds at most kSpiralPathLimit
// records: a spiral that would need more shows message 1097 and builds
// nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/property_store.h"
#include "model/vector_records.h"
#include "relief/operations/generator_frame.h"

constexpr TPropertyKind kKindSpiral = -963;  // "RSCHNE"
constexpr int32_t kSpiralPathLimit = 4000000;
constexpr double kSpiralLeastAngleStep = 0.0015707963;  // radians (pi / 2000): no path at or below
constexpr double kSpiralLeastStep = 0.009;             // radial and height step both at most: no path
constexpr double kSpiralLeastCircleRadius = 0.1;
constexpr double kSpiralSamePoint = 0.001;
// Results of BuildSpiralPath.
constexpr int kSpiralBuilt = 0, kSpiralNoPath = 1, kSpiralTooLong = 2;
constexpr int16_t kMsgSpiralTooLong = 1097;
constexpr int16_t kMsgSpiralNoPath = 5021;  // values that lay no spiral

struct TSpiralParams {
  std::string profileName;
  float centreX = 0, centreY = 0;
  float startRadius = 10;
  float endRadius = 0;
  float radialStep = 1;
  float startAngle = 0;  // degrees
  float angleStep = 2;   // degrees
  float startHeight = 0.1f;
  float endHeight = 4;
  std::string circles = "N";  // its first character counts
  float lowerLimit = 0;
  uint8_t mode = 1;
};

bool WriteSpiralParams(const std::string& vectorFile, const TSpiralParams& p);
void ReadSpiralParams(int32_t n, TSpiralParams& p);
// The circles letter of the record ('N' for an empty word).
char SpiralCircles(const TSpiralParams& p);

// The spiral path (angles in radians); kSpiralBuilt, kSpiralNoPath or
// kSpiralTooLong (path emptied).
int BuildSpiralPath(std::vector<TVectorRecord>& path, char circles, double cx, double cy, double startRadius,
                    double endRadius, double startAngle, double angleStep, double radialStep, double heightStep,
                    double startHeight, double endHeight);
// The path of the record, from its turns and height step; kSpiralNoPath for
// a radial step of 0.
int BuildSpiralPathOf(const TSpiralParams& p, std::vector<TVectorRecord>& path);
// The relief of the record; false when nothing was combined.
bool ComputeSpiralRelief(const TSpiralParams& p);

// Rows: profile 1, centre 2, spiral values 3, circles 4, lower limit 5,
// mode rows from 6.
constexpr int kSpiralProfileRow = 1, kSpiralCentreRow = 2, kSpiralValuesRow = 3, kSpiralCirclesRow = 4,
              kSpiralLowerRow = 5, kSpiralModeRows = 6;
constexpr int16_t kMsgSpiralTitle = 3368;
extern const TGeneratorKind SpiralKind;
// The popup the dialog shows for the record.
void BuildSpiralPopup(TGeneratorRun& run, const TSpiralParams& p, TPopupList& list);
// The seven spiral values in one input form; exit code 3 keeps them.
void AskSpiralValues(TSpiralParams& p);

void GenerateSpiralRelief(uint8_t flag);
void ReplaySpiralOperation(int32_t n);
