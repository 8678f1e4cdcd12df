// The milling simulation of the volume view: each tool's cross-section is
// swept along the paths of a path file and subtracted from a block of
// material, which becomes the current relief "RELAR0.TMR" (top at height 0,
// the milled cells below it).
//
// A path file holds tool blocks (records 150-157, ended by 157, which
// rebuilds the tool's profile) before its paths; record 9 ends a path block,
// so the next needs its own tool records. Path z is a depth below the top:
// 2D path points (10) cut at the plunge depth of record 156, 3D points (12,
// and 13 and 27 turned into them) at their own z; when the file's lowest z
// lies below 0, every depth is raised by it. A pass turns the points into
// the tool's removal depths in a work buffer (the largest wins) and
// subtracts it from the block. The block carries the comment
// kSimulatedBlockComment, so a block left behind by a crash is known.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/defaults.h"
#include "frame/point_records.h"
#include "model/vector_records.h"

constexpr const char* kSimulatedBlockComment = "Volumenblock";
constexpr const char* kToolProfileWorkName = "VekAR2.TMP";
constexpr int32_t kSimulationPointCapacity = 100000;
constexpr int32_t kSimulationBlockRecords = 5000;
constexpr int16_t kSimulationResolutionKinds = 7;
constexpr int16_t kSimulationCoarseToFine = 6;
// A path with this many points or fewer after a move is swept together with
// the next one.
constexpr int32_t kSimulationShortPath = 10;
constexpr float kSimulationMinBoxSide = 0.1f;

// Cell-size factor of a resolution kind (0 .. 5; any other 1.0).
float SimulationResolutionFactor(int16_t kind);

// The tool's cross-section as (radius, height) points, ending at height 0
// at the shank: from tip radius t, angle a (degrees), ball radius b and
// shank radius s. Empty when s <= 0 or a, t and b are all <= 0.
std::vector<TPointRecord> BuildToolProfile(float tipRadius, float angle, float ballRadius, float shankRadius);
// Plunge depth >= 0, tip or ball radius above 0, change station set.
bool IsToolProfileUsable(const TToolRecord& tool);
// One tool block record (150-157) into the tool.
void ApplyToolHeaderRecord(TToolRecord& tool, const TVectorRecord& r);

// The box a simulation of the file works in (limits 0: widened to the
// layout area). False when the file holds at most one record.
bool ComputeSimulationBox(const std::string& pathFile, int16_t limits, const TToolRecord& tool,
                          TVectorRecord& low, TVectorRecord& high);

// The simulation (see the header note). stopped: the block was not made
// (box too small, Esc, no tool profile).
void RunMillingSimulation(const std::string& pathFile, int16_t limits, int16_t kind, bool& stopped);
// One pass of a kind over the box; show: redraw in view kind 7 afterwards.
void RunSimulationPass(int16_t kind, const TVectorRecord& low, const TVectorRecord& high, const TToolRecord& tool,
                       const std::string& pathFile, bool show, bool& stopped);
