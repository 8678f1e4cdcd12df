// The multi-axis projection onto the relief: paths draped over the current
// relief for machines that tilt the tool, every point after an angle record
// (relief/machining/tilted_relief_following.h). Commands of the projection
// workplace: 8729 the settings, then the projection; 8730 the settings alone.
//
// The run (ProjectOntoReliefMultiAxis): the tool values, the Z moves, the
// step check, then the tilted following with filter kind 1 from "VekAR2.TMP"
// into "PLayer0.TMP" (source 'H', behind the tool header of the current
// layer; layers 1 .. 15 erased) or from each tool layer into its path layer
// (source 'W'); small contours get an even tilt. When it ends with status
// 0 the tilt correction follows.
//
// The tilt correction (CorrectProjectionTilt): with a reference offset set,
// two reference points (the source's centre R1 and R2 = R1 + the offsets)
// are followed with filter 0 ("VekAR4.TMP" into "VekAR5.TMP"); A = aB(R2) -
// aB(R1) and B = aA(R2) - aA(R1) turn each result file about the origin,
// (x, z) by A then (y, z) by B, after a menu with a live preview.
//
// The rotation (RotateTiltedRecords), records in order: a point (10, 12) is
// turned; the first point of the file and the first after a contour start
// are preceded by a zero angle record and a contour start at the turned x,
// y with z 0; then the current angle record and the point. Contour starts
// (11, 27) are not copied. An angle record gets A added to aB and B to aA
// and becomes current; before the first one, the current angle record is
// the zero record. Other records are copied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/projection_params.h"
#include "model/vector_records.h"

constexpr const char* kTiltReferenceName = "VekAR4.TMP";  // the two reference points
constexpr const char* kTiltReferencePathName = "VekAR5.TMP";  // their tilted following
constexpr float kTiltAngleLimitDegrees = 90.0f;  // angle fields and the correction
constexpr float kTiltAngleStepDegrees = 0.1f;    // a step of the correction's spin popup

constexpr int16_t kMsgMultiAxisTitle = 2957;
constexpr int16_t kMsgAngleAUpper = 2968;       // 2968 .. 2971: aA upper, lower; aB upper, lower
constexpr int16_t kMsgAngleAOffset = 2974;      // 2975 the offset of aB
constexpr int16_t kMsgAxisOffsetAlong = 2977;   // 2978 straight down
constexpr int16_t kMsgAngleDeadBand = 2979;
constexpr int16_t kMsgApproachRadius = 2980;
constexpr int16_t kMsgAxisOffsetSwitch = 2981;
constexpr int16_t kMsgReferenceOffsetX = 2982;  // 2983 y
constexpr int16_t kMsgSmallContourSize = 3248;  // 3249 the tilt spread
constexpr int16_t kMsgTiltCorrectionTitle = 2986;
constexpr int16_t kMsgOnlyInX = 666;
constexpr int16_t kMsgOnlyInY = 667;
constexpr int16_t kMsgCorrectionOk = 787;

// The settings dialog; true when confirmed (params and block 5 updated).
bool AskMultiAxisSettings(TProjectionParams& params);
// One projection run.
void ProjectOntoReliefMultiAxis(TProjectionParams& params);
// The tilt between the two reference points and the correction menu for
// each result file; nothing when both reference offsets are 0.
void CorrectProjectionTilt(TProjectionParams& params);
// The tilt differences read from the reference path file: false unless it
// holds two angle records each after an entry.
bool ReadReferenceTilts(const std::vector<TVectorRecord>& records, double& a, double& b);
// The menu and preview for one path file.
void RunTiltCorrectionMenu(const std::string& file, double a, double b, const TProjectionParams& params);
// The turned records.
std::vector<TVectorRecord> RotateTiltedRecords(const TVectorRecord* records, int32_t count, double a, double b);
