// Depth passes and ramped plunging.
//
// A path made for one depth is cut in passes: the same path again and again,
// each copy a little deeper, until the full depth is reached. Levels are
// depths in millimetres, positive downwards (0 the work surface), in the z
// of the records. Only contour starts (11), line points (10) and 3D points
// (12) take part in a pass copy; every other record of the source is left
// out of it.
//
// Every pass copy goes to the target either unchanged or with a ramped
// plunge: instead of plunging straight down at a contour's start the tool
// runs along the first stretch of the contour (half the ramp length) and
// back while it descends at the plunge angle, then cuts the stretch again at
// the full level.
//
// Work file: "VekAR3.TMP", the pass copy of WritePassLevelCopy.
//
// The divisions (TPassDivision): 'L' equal steps; 'V' equal cross-section
// area per pass of a V-shaped cutter, A(z) = a z^2 + t z with a the tangent
// of the flank angle and t the tip radius. 'V' turns into 'L' for a flank
// angle below 1 degree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "model/vector_records.h"

struct TPathRecordWriter;

using TPassDivision = char;
constexpr TPassDivision kPassLinear = 'L';
constexpr TPassDivision kPassByVolume = 'V';

constexpr const char* kPassCopyFile = "VekAR3.TMP";
constexpr int32_t kMostPasses = 999;
// Depths, steps and totals below this are refused (message kMsgPassTooSmall).
constexpr double kLeastPassDepth = 0.001;
// A level within this of the total depth is the total depth (fixed steps).
constexpr double kPassSnap = 0.002;
// Plunge angles from this on plunge straight.
constexpr double kStraightPlungeAngle = 89.9;
// Ramps of this length or shorter are left out.
constexpr double kShortestRamp = 0.01;
// A ramp run holds at most this many points before it is emitted.
constexpr size_t kRampRunPoints = 5000;
// Within this (XY) a point stands on its contour's start.
constexpr double kStartTolerance = 0.005;

// Our messages: a depth per pass, step or total depth below 0.001; a depth
// that is no number or beyond the machine's reach.
constexpr int16_t kMsgPassTooSmall = 5520;
constexpr int16_t kMsgPassDepthInvalid = 5521;
// The deepest total depth the engine takes (millimetres).
constexpr double kDeepestPassDepth = 10000.0;

// Records passed through the pass copies since the last Esc check: the
// check runs once every 1000 records over all copies and groups of a run,
// however small each group is.
extern int64_t PassRecordsSinceEscCheck;

// The level of pass k (1-based) of n by the division. step is (total - start)
// / n for 'L'; for 'V' the tool's flank angle and tip radius are read and the
// last pass ends at total.
double ComputePassLevel(int32_t k, int32_t n, TPassDivision division, double start, double total,
                        const TToolRecord& tool);

// Cuts source into passes appended to target. count: number of passes (0 or
// less: fixed steps of fixedStep; above 999 taken as 999); start level above
// 0 or at or below -10000 is 0; zOffset is added to every written level;
// plungeAngle in degrees (89.9 or more: straight). aborted is set when the
// user stopped with Esc (what was appended stays). A total depth or fixed
// step below 0.001, or a total that is no number or deeper than 10000 mm,
// is refused with a message and nothing is written; false then.
bool RunDepthPasses(const std::string& source, const std::string& target, int32_t count, TPassDivision division,
                    double startLevel, double totalDepth, double zOffset, double fixedStep, double plungeAngle,
                    const TToolRecord& tool, uint8_t& aborted);
// The same over records in memory into an open writer.
bool RunDepthPassesOnRecords(const std::vector<TVectorRecord>& source, TPathRecordWriter& out, int32_t count,
                             TPassDivision division, double startLevel, double totalDepth, double zOffset,
                             double fixedStep, double plungeAngle, const TToolRecord& tool, uint8_t& aborted);

// The pass copy of source at fraction of total into copy (written anew):
// line points become 3D points at total x fraction, a start is written (with
// a plunge to the level for a line point) only when a point follows it, 3D
// points keep their shape scaled by the fraction; zOffset is added to every
// 3D point. In a source that holds line points (a path at one depth) the 3D
// points are its raised stretches (holding tabs, ramps): each pass keeps them
// at their own height where it reaches below them and cuts them at its level
// above, so a tab stands whole on every pass below its top. Esc (asked after every 1000 records, counted over all copies)
// sets aborted and ends it.
void WritePassLevelCopy(const std::string& source, const std::string& copy, uint8_t& aborted, double total,
                        double fraction, double zOffset);
void MakePassLevelCopy(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& copy, uint8_t& aborted,
                       double total, double fraction, double zOffset);

// Appends source to target (created when missing) with a ramp of length
// rampLength at every contour start, from startLevel down to targetLevel.
// A contour that enters its level by a descent of its own (its first point
// at its start, above the level, then down to the level along the contour
// without climbing; or one straight piece from its start, where the tool
// enters, to a first 3D point on the level away from it: a ramp lead) keeps
// that descent and gets no ramp. On a
// path at one depth the ramp ends before a holding tab standing in its way
// (its raised points above the level): shorter and steeper, it neither
// runs down into the tab nor climbs back onto it.
void AppendWithRampedPlunge(const std::string& source, const std::string& target, double rampLength,
                            double targetLevel, double startLevel);
void AppendRecordsWithRampedPlunge(const std::vector<TVectorRecord>& source, TPathRecordWriter& out,
                                   double rampLength, double targetLevel, double startLevel);
// Ramp length (target - start) / tan(angle); straight (source appended
// unchanged) for 89.9 degrees or more or a ramp of 0.01 or less.
void AppendRampBetweenLevels(const std::string& source, const std::string& target, double startLevel,
                             double targetLevel, double plungeAngle);
// Appends source to target with offset added to the z of every 3D point and
// every type-27 start.
void AppendWithZOffset(const std::string& source, const std::string& target, double offset);
