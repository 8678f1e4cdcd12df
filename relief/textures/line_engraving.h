// The line engraving ("LINGRA", kind -983): a groove of a profile's cross
// section cut along a free 3D line into the relief. The line is drawn point
// by point, freehand or as a spline (line_engraving_input.h); every point
// carries its own z, which sets the groove's depth there (the profile hangs
// from its top at the point). The line is an operation of the relief list
// and is replayed with it.
//
// The operation's records ("VekAR1.TMP" while drawn or edited, the list
// file once stored): a type-11 start whose z codes the object number, then
//   positions  type-12 points with their z;
//   spline     type-12 curve points, and a type-10 control record at every
//              given point (the first point as a type-12 point and a type-10
//              record);
//   freehand   type-12 points, later strokes after a pen-up record (type
//              10, z -10000).
// The property line (texture_operation_params.h): "profile" end shape, mode,
// lower limit, line kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "relief/operations/texture_operation_params.h"
#include "relief/textures/line_engraving_settings.h"
#include "ui/popup_list.h"
#include "ui/panels.h"

// A name beginning with "#" through the standard profiles (with the spline
// resolution), any other as a profile curve of the project folder.
void ResolveEngravingProfile(std::string& name);

// --- the records ------------------------------------------------------------------------------
// Every record but the type-10 ones, in order.
void RemoveSplineControlRecords(std::vector<TVectorRecord>& records);
// Only the type-10 and type-11 records, in order.
void KeepSplineControlRecords(std::vector<TVectorRecord>& records);
// A spline line from its start and its control points (records as
// KeepSplineControlRecords leaves them): the start, the first control point
// as a type-12 point and a type-10 record, then the curve through the
// control points with resolution points per span (the last point ends the
// line), as the line input writes it.
void RebuildSplineLine(std::vector<TVectorRecord>& records, int resolution);
// The same three on the vector store; false when it could not be read or
// written.
bool RemoveSplineControlRecordsInStore();
bool KeepSplineControlRecordsInStore();
bool RebuildSplineLineInStore();
// The edited line of the store put in the place of its object in the list
// file (the object whose start has the store's first z), whatever its
// record count; false, the list as it was, when that failed.
bool WriteBackEditedLine();

// --- the commands ---------------------------------------------------------------------------
// The popups of the settings (title "LINE - Grav" at the left, 160 pixels
// below the graphic area's top: profile 1, parameters 2, line kind 3, the
// modes 4-9, OK 10) and of the edit (at the right: profile 1, end shape 2,
// lower limit 3, move 4, scroll Z 5, enter Z 6, table 7, modes 8-13,
// active 14, apply 15).
constexpr int kLineEngravingSetUpOkRow = 10;
constexpr int kLineEngravingEditApplyRow = 15;
void BuildLineEngravingSetUpPopup(const TLineEngravingSettings& s, TPopupList& list);
void BuildLineEngravingEditPopup(const TLineEngravingParams& params, TPopupList& list);
// Command 1742: the settings of new lines.
void SetUpLineEngraving();
// The form of the Z limits (2111 upper limit, 2112 current Z, 2113 Z step);
// false when it was cancelled (the settings as they were).
bool AskLineEngravingParameters(TLineEngravingSettings& s);
// Command 1743: draw a new line and engrave it.
void CreateLineEngraving();
// The operation in the vector store: its settings and points (the relief is
// not changed).
void EditLineEngraving();
// The recompute of object n (its records in the vector store).
void ReplayLineEngraving(int32_t n);
// The engraving of the store's line: the profile resolved, hung from its
// top at every point, combined by mode; the spline control records are
// taken out of the store first.
void EngraveStoreLine(std::string profileName, uint8_t endShape, uint8_t mode, float lowerLimit, uint8_t lineKind,
                      bool newOperation);
// The profile in the side panel: a ".PLI" name as a curve of the project
// folder, any other as a standard profile.
void ShowEngravingProfilePreview(const std::string& name, const TPopupFrame& panel);
// The kind's entry for the kind table: 0 edits the store's operation, any
// other value draws a new line.
void LineEngravingKindEntry(uint8_t mode);
