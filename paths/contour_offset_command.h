// The contour offset command (codes 701 and 797) and the contour path
// command (code 798) of the 2D milling menu.
//
// The offset command offsets the marked contours by the tool's cutting
// radius at depth plus an allowance: as a plain 2D path, or for a tool with a
// flank angle as a 3D path whose depth follows the offset (correction 2
// "2D+3D", 3 "3D": flanks only). It can clear the inside first by joined
// hatch lines (1), single hatch lines (2) or offset rings (3); 4 clears
// nothing. The contour path command takes the contours as they are. Both
// write a tool header, the path into the target layer file and complete the
// header; their settings live in parameter block 32 (milling_path_settings.h).
//
// The point reduction works on a scratch file: the store keeps the user's
// contours as they came, so keeping the sources puts them back unchanged.
// When nothing was appended the empty header goes again and the sources stay,
// whatever the delete choice said.
#pragma once

#include <cstdint>
#include <string>

#include "frame/defaults.h"
#include "frame/point_records.h"
#include "paths/milling_path_settings.h"

struct TInputField;

constexpr int16_t kErrorNoCuttingRadius = 51;  // tip radius + allowance 0.001 or less
constexpr int16_t kErrorNoFlankAngle = 52;     // correction 3 with a tool without flank angle
// The scratch file of the reduced contours.
extern const char* const kReducedContoursFile;

void RunContourOffsetPathCommand();
void RunContourPathCommand();

// The settings forms; exit code 3 cancelled, else 8 with block 32 stored and
// the chosen tool in tool.
void EditContourOffsetSettings(TMillingPathSettings& settings, TToolRecord& tool, uint8_t& exitCode);
void EditContourOffsetFormShort(TMillingPathSettings& settings, uint8_t& exitCode);
void EditContourOffsetFormFull(TMillingPathSettings& settings, uint8_t& exitCode);
void EditContourPathSettings(TMillingPathSettings& settings, TToolRecord& tool, uint8_t& exitCode);
void EditContourPathForm(TMillingPathSettings& settings, uint8_t& exitCode);
// Fields 4 .. 11 that the full offset form and the inlay form share (raised
// or sunken, direction, rounding angle, delete, header, clearing method,
// overlap and angle) taken into s.
void TakeSharedOffsetFields(const TInputField* f, TMillingPathSettings& s);

// The offset path and its clearing from "VekArZw.TMP", appended to the
// current layer's file (the target layer made current by the caller);
// extent receives the extent of the reduced contours.
void RunContourOffsetPath(const TMillingPathSettings& settings, TToolRecord& tool, TExtentsPair& extent);
// Distance of clearing lines and step of clearing rings for an overlap in
// percent.
float ClearingLineDistance(float overlap, float tipRadius);
float ClearingRingStep(float overlap, float tipRadius);

// List texts of the forms, 8 characters; any other value "   Error".
std::string GetCorrectionModeCaption(int value);
std::string GetRaisedSunkenCaption(int value);
std::string GetMillingDirectionCaption(int value);
std::string GetClearingMethodCaption(int value);
