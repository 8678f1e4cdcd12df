// The depth profile and its editor. A depth profile gives a cutting depth
// as a function of the distance from a contour's edge: the curve in
// "SPVERL.TMP" (one contour, x the distance from the edge, y the height of
// the profile, its extent starting at the origin). The editor loads such a
// curve, takes the tool and the step and shows the profile with the cut of
// the tool's ball in a live graph; on OK it stores its settings in block 7,
// prepares tool layer 11 and leaves the depth table in "VekAR12.TMP".
//
// The tool-centre curve: the profile lifted by the ball radius r, i.e. the
// upper edge of every disk of radius r centred on the profile (extended
// flat by r at both ends), from x = xmin (xmin - r with the left extension)
// to x = xmax + r. The depth table: points on that curve at arc-length steps
// of the dialog's step, x the distance, y the depth of the ball's tip below
// the profile's top (top - (centre - r)), after a type-11 start at (0, 0, 0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr const char* kDepthProfileFile = "SPVERL.TMP";
constexpr const char* kDepthTableFile = "VekAR12.TMP";
constexpr const char* kToolCentreFile = "VekAR1.TMP";
constexpr const char* kProjectionOffsetFile = "VekAR11.TMP";
constexpr int32_t kDepthProfileRecordMax = 5000;
constexpr int kProfileToolLayer = 11;
constexpr float kDepthProfileOriginTolerance = 0.001f;
constexpr float kDepthResampleStepMin = 0.01f;
// Records of the depth table file at most: the table loader reads 2000.
constexpr int32_t kDepthTableRecordMax = 2000;

// Results of the profile check (the graph's result code).
enum TDepthProfileResult : uint8_t {
  kDepthProfileOk = 0,
  kDepthProfileEmpty = 10,         // message 42
  kDepthProfileLeftOfStart = 11,   // message 86
  kDepthProfileSecondContour = 12, // message 87
  kDepthProfileBad = 13,           // message 6041
  kDepthProfileNotAtOrigin = 27,   // messages 1813 and 1452
};

struct TDepthProfileCheck {
  uint8_t result = kDepthProfileOk;
  bool cut = false;  // the file held kDepthProfileRecordMax records or more
  float minX = 10000, minY = 10000, maxX = -10000, maxY = -10000;
  std::vector<TVectorRecord> points;  // the contour: its start, then its points
};

// The check of the profile's records: skips to the first contour start;
// later points of types 10 and 12 left of the start give 11, a further
// start 12, no points at all 10; the extent must start within 0.001 of the
// origin (27). Non-finite coordinates give 13.
void CheckDepthProfileRecords(const std::vector<TVectorRecord>& records, TDepthProfileCheck& check);
// The file's first 5000 records checked; 5000 or more show message 6042.
void CheckDepthProfile(TDepthProfileCheck& check);
// 1 when a later point of the profile lies more than 0.002 above its first.
bool DepthProfileRisesAboveStart(const std::vector<TVectorRecord>& points);

// The tool-centre curve of the profile points (a start, then line points).
std::vector<TVectorRecord> ToolCentreCurve(const std::vector<TVectorRecord>& profile, float r, bool leftExtension);
// The tool-centre curve of the profile file into target; a radius of 0 or
// less copies the profile.
void OffsetProfileByToolRadius(const std::string& source, const std::string& target, bool leftExtension, float r);
// OffsetProfileByToolRadius into "VekAR11.TMP" and its first 5000 records
// into buffer; the count, 0 when the profile cannot be read.
int32_t OffsetProfileToBuffer(const std::string& name, std::vector<TVectorRecord>& buffer, float r);

// The depth table of the tool-centre curve (see above): modes 3 and 7 cut
// the curve at x = 0 first; the resampling grid is (xmax - xmin) / 4999, at
// least 0.01; the walk starts at 0 when rises, else at step. A walk that
// would give more than the table loader reads takes a longer step.
std::vector<TVectorRecord> ResampleDepthProfile(const std::vector<TVectorRecord>& centre, int mode, float step,
                                                float r, float top, bool rises);
// The depth table written to "VekAR12.TMP"; false when the write failed.
bool WriteDepthTable(const std::vector<TVectorRecord>& table);

// The files of tool layers 0-15 emptied before a new engraving; when any
// of them but layer 11 holds records the user is asked first (message 9),
// and "no" empties layer 11 only.
void ClearToolLayersForProfile();
// The twelve header records of the tool (plunge depth 0) as the whole file
// of tool layer 11.
void WriteProfileToolHeader(int layer, const struct TToolRecord& tool);

// Where the dialog puts its buttons, boxes and fields (fields 1 .. 8).
#include "ui/panels.h"
struct TDepthProfileDialogLayout {
  TBox cancel{}, ok{}, open{}, parameter{}, toolBox{}, graph{};
  TBox fields[9]{};
};
void LayOutDepthProfileDialog(TDepthProfileDialogLayout& layout, uint8_t variant);

// The modes of variant 0, kept in block 7's mode word: bits 0-1 the
// engraving of the island engraving (0 distance sampling, 1 hatch lines by
// the depth table, 2 the profile to both sides, 3 the profile inward), bit
// 2 the whole list at once instead of island by island. The graph extends
// the tool-centre curve left of the edge for 2 and 6 and cuts it there for
// 3 and 7.
constexpr int kDepthProfileModeCount = 8;
// The second value (the engraving width) is read by the profile modes
// only (2, 3, 6, 7); for the others it is shown grey and takes no focus.
bool IsDepthProfileSecondValueGreyed(int mode);
// The mode chooser at (x, y) (title message 687, the eight modes each with
// " [n]", the current one grey); the mode picked, or current when the list
// was left. The dialog opens it below the mode field.
struct TPopupList;
void FillDepthProfileModeList(TPopupList& list, int current, int x, int y);
int ChooseDepthProfileMode(int current, int x, int y);

// The dialog. variant 1 serves the engraving by depth profile, 0 the island
// engraving of the path list (mode and second value besides tool and step).
// exitCode 3 means cancelled; cosAngle gets cos(tool angle). On OK (exit
// code 0) block 7 holds tool (34), step (30) and, for variant 0, the mode
// word (38) and the second value (42); "VekAR12.TMP" the depth table; tool
// layer 11 the tool's header.
void EditDepthProfile(uint8_t& exitCode, float& cosAngle, uint8_t variant);
