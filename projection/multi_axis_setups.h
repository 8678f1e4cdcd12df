// The multi-axis machine set-ups (command 8850 of the projection workplace,
// offered while the multi-axis flag of block 5 is set): the tilted paths of
// the path layers, every point after an angle record (x aA, y aB), turned
// into the axes of one of four machine kinds and handed to the export
// (drawing file or DIN/ISO program) or copied into a layer.
//
// The kinds (TProjectionParams::MachineKind):
//   1  three linear axes: the angle records are left out;
//   2  lying mould: (x, y) turned by the table rotation phi; moves lifted to
//      the clearance; an angle record (a, b) becomes (0, s, phi) with the
//      swivel s = +-|(-sin phi a, cos phi b)|, negative when their sum is,
//      within the swivel limits;
//   3  standing mould, left-hand; 4 right-hand: the axes exchanged, machine
//      X from the depth. With the factors of the side (left (1, -1, -1, -1,
//      -pi/2), right (-1, 1, -1, 1, pi/2)), a point P after the angle record
//      A is written as (131, 0, f4 aA + a0 within the swivel limits, aB) and
//      (P.type, f1 z, f2 x, f3 y), after (x, z) is turned by -aB; aB is held
//      within the second limits. A contour start waits for its first point
//      and is written there twice, at the clearance: with the angles before
//      the contour, then with those of the point. A type-9 record (the end
//      of a tool block) is preceded by a rapid move at the clearance above
//      the last point (none before the first point) and followed, like the
//      next contour start, by the machine origin O = (11, -+axis distance,
//      0, 0) behind a zero angle record.
// Kinds 2 to 4 set the start and park positions of block 14 (0 or the
// origin's x) and kind 2 its rapid height (the clearance), through a hook:
// the NC settings belong to machine/, which reaches into this folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/projection_params.h"
#include "model/vector_records.h"

constexpr const char* kMultiAxisInputName = "VekAR3.TMP";   // the collected path layers
constexpr const char* kMultiAxisOutputName = "VekAR1.TMP";  // the converted paths
constexpr const char* kMultiAxisHelpDocument = "MAchsen.DOC";

constexpr int16_t kMachineThreeAxes = 1;
constexpr int16_t kMachineLyingMould = 2;
constexpr int16_t kMachineStandingLeft = 3;
constexpr int16_t kMachineStandingRight = 4;
constexpr int16_t kMouldSideLeft = 1;
constexpr int16_t kMouldSideRight = 2;

constexpr int16_t kMsgSetupHelpFirst = 2958;  // 2958, 2959
constexpr int16_t kMsgSetupTitle = 2960;
constexpr int16_t kMsgSetupThreeAxes = 2961;
constexpr int16_t kMsgSetupLying = 2962;
constexpr int16_t kMsgSetupStanding = 2963;
constexpr int16_t kMsgSetupStandingLeft = 2964;
constexpr int16_t kMsgSetupStandingRight = 2965;
constexpr int16_t kMsgSetupExport = 2966;
constexpr int16_t kMsgSetupCopyToLayer = 2967;
constexpr int16_t kMsgSwivelUpper = 2970;  // 2971 lower; 2972, 2973 the second axis
constexpr int16_t kMsgTableRotation = 2976;
constexpr int16_t kMsgAxisDistance = 2984;
constexpr int16_t kMsgClearanceHeight = 2985;
constexpr int16_t kMsgSetupOutput = 193;
constexpr int16_t kMsgSetupHelp = 2396;
constexpr int16_t kMsgLayerHasData = 2080;  // the title; 2081 .. 2083 the text
constexpr int16_t kMsgLayerAppend = 2084;
constexpr int16_t kMsgLayerReplace = 609;

// The machine positions the conversions set in block 14.
struct TMachineOrigin {
  bool set = false;  // kind 1 leaves block 14 alone
  float startX = 0, startY = 0, endX = 0, endY = 0;
  bool safeZSet = false;
  float safeZ = 0;
};

struct TMultiAxisResult {
  std::vector<TVectorRecord> records;
  TMachineOrigin origin;
  bool collision = false;  // a rapid move reaches the cutting depth
};

// The conversion of records in memory by the machine kind of params.
TMultiAxisResult ConvertMultiAxisRecords(const std::vector<TVectorRecord>& in, const TProjectionParams& params);
// The file form: source into target (rewritten), block 14 updated, the kind
// shown in the prompt line, the collision warning in a box. False when a
// rapid move reaches the cutting depth or the source could not be read.
bool ConvertMultiAxisPaths(const std::string& source, const std::string& target, const TProjectionParams& params);

// The set-up dialogs; true when confirmed (angles shown in degrees, kept in
// radians).
bool AskLyingMouldSettings(TProjectionParams& params);
bool AskStandingMouldSettings(TProjectionParams& params, int16_t side);
// "VekAR1.TMP" into a layer the user chooses.
void CopyMultiAxisResultToLayer();
// The menu of command 8850; block 5 is written after every kind change.
void RunMultiAxisSetupMenu(TProjectionParams& params);

// The export menu for the converted file (drawing file or DIN/ISO program);
// set at start to the quick export of the import and export filters.
extern void (*ShowMultiAxisExportMenuHook)(const std::string& fileName);
// Writes the machine positions into block 14 (the NC settings, TNcSettings).
void StoreMachineOriginInNcSettings(const TMachineOrigin& origin);
