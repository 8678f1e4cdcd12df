// Profile curve files of the profile curve editor: the editor's values, the
// parameter records at the head of an edited curve file, parameter block 45,
// new numbered names in the project folder, and saving and opening curves.
//
// Profile kinds (the caller's byte): 0 a rising curve (new names "SPIE" +
// number), 1 a falling curve ("LINE" + number), 3 a falling curve with its
// own stored values ("LINE" + number). Kind 0 curves are Bezier profiles of
// kind 0, kinds 1 and 3 of kind 1 (BuildBezierProfileCurve).
//
// Parameter records, four at the head of an edited curve file, as 9-byte
// point records (type, x, y) or, in a 13-byte file, vector records with z 0:
//   type 135  x 7.0 (the parameter format), y 1.0 for kinds 0 and 3, 2.0 for kind 1
//   type 136  x end height, y width
//   type 137  (kinds 0 and 3) or 138 (kind 1): x start value, y start angle
//   type 139  x end angle, y 0
//
// Parameter block 45 (TProfileCurveBlock, 420 bytes):
//   OFFSET SIZE DESCRIPTION
//        0  256 the curve file last opened in the editor (length byte, 255 characters)
//      256    1 6 once such a file was opened and copied to "VekAR2.TMP", else 0
//      257   20 the editor values of kind 0 (TProfileEditorValues)
//      277   20 the editor values of kind 3
//      297   20 the editor values of kind 1
//      317   75 the profile panel's values (TProfilePanelValues, 1 byte spare)
//      392   28 the guide profile values (TGuideProfileValues)
//
// Curve files are written in one piece (a temporary renamed over the old
// file), so a failed save leaves the old file whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"

constexpr uint8_t kProfileKindRising = 0;
constexpr uint8_t kProfileKindFalling = 1;
constexpr uint8_t kProfileKindFallingOwn = 3;

constexpr int16_t kProfileCurveBlock = 45;
constexpr uint8_t kOpenedCurveFlag = 6;
constexpr const char* kOpenedCurveFile = "VekAR2.TMP";
constexpr float kProfileParamFormat = 7.0f;  // x of the type-135 record
constexpr int kProfileParamRecords = 4;
constexpr int kNewCurveNumberMax = 10000;

#pragma pack(push, 1)
struct TProfileEditorValues {
  float endHeight;   // kind 0 the height at the end, kinds 1 and 3 at the start; 0.01 .. 1000
  float startValue;  // kind 0 the step at distance 0, kinds 1 and 3 the flat top; 0 .. 1000
  float width;       // where the curve ends; 0.01 .. 1000
  float startAngle;  // degrees: 0 .. 90 (kind 0), -90 .. 0 (kinds 1 and 3)
  float endAngle;    // degrees: -90 .. 90 (kind 0), 0 .. 90 (kinds 1 and 3)
};
static_assert(sizeof(TProfileEditorValues) == 20);

struct TGuideProfileValues {
  float leftHeight;        // HL
  float leftEndAngle;      // EWL
  float apexHeight;        // HS
  float apexLeftAngle;     // SWL
  float apexRightAngle;    // SWR
  float rightHeight;       // HR
  float rightEndAngle;     // EWR
};
static_assert(sizeof(TGuideProfileValues) == 28);

// The profile panel's values (the standard profiles and the drawing
// frame), in bytes 317-391 of block 45:
//   OFFSET SIZE DESCRIPTION (from 317)
//        0   16 the profile frame: x1, y1, x2, y2 (floats)
//       16    4 height               20 4 start offset        24 4 angle, degrees
//       28    4 run-out (0)          32 4 width
//       36    8 parabola control point x, y
//       44   16 curve control points 1 and 2, x, y
//       60   12 radius, height and third value of the radius profile
//       72    1 the yes/no switch (the shape turned upside down)
//       73    1 the profile kind (TProfilePanelKind)
//       74    1 spare
struct TProfilePanelValues {
  float frameX1, frameY1, frameX2, frameY2;
  float height;
  float startOffset;
  float angle;
  float runOut;
  float width;
  float parabolaX, parabolaY;
  float curve1X, curve1Y;
  float curve2X, curve2Y;
  float radius, radiusHeight, radiusThird;
  uint8_t invert;
  uint8_t kind;
  uint8_t spare;
};
static_assert(sizeof(TProfilePanelValues) == 75);

struct TProfileCurveBlock {
  uint8_t nameLength;
  char name[255];
  uint8_t openedFlag;
  TProfileEditorValues values[3];  // kinds 0, 3, 1
  TProfilePanelValues panel;
  TGuideProfileValues guide;
};
#pragma pack(pop)
static_assert(sizeof(TProfileCurveBlock) == 420);
static_assert(offsetof(TProfileCurveBlock, openedFlag) == 256);
static_assert(offsetof(TProfileCurveBlock, values) == 257);
static_assert(offsetof(TProfileCurveBlock, panel) == 317);
static_assert(offsetof(TProfileCurveBlock, guide) == 392);

// --- block 45 -------------------------------------------------------------------------------
void ReadProfileCurveBlock(TProfileCurveBlock& block);
void WriteProfileCurveBlock(const TProfileCurveBlock& block);
std::string ProfileCurveBlockName(const TProfileCurveBlock& block);
void SetProfileCurveBlockName(TProfileCurveBlock& block, const std::string& name);
// The values of a kind in the block (0, 3 or 1); null for any other kind.
TProfileEditorValues* ProfileValuesOfKind(TProfileCurveBlock& block, int kind);
// The Bezier profile kind of a profile kind: 0 for kind 0, 1 for kinds 1 and 3.
int BezierKindOfProfile(int kind);

// --- names ----------------------------------------------------------------------------------
// A non-empty name other than "Standard.LG1" whose extension is not ".000"
// is kept; otherwise the first free project folder name "SPIE" (prefix kind
// 0) or "LINE" (1) + four digits from 0001 + ".PLI" (at 10000 that name,
// free or not). Cut to maxLength.
void MakeNewProfileCurveName(std::string& name, int maxLength, int prefixKind);
// The same rule with another prefix word ("LEITK" for guide profiles).
void MakeNewNumberedCurveName(std::string& name, int maxLength, const char* prefixWord);

// --- parameter records ----------------------------------------------------------------------
void BuildProfileParamRecords(const TProfileEditorValues& values, int kind,
                              TPointRecord (&records)[kProfileParamRecords]);
// What the four records said: accepted (their values taken), another
// kind's header, or an older parameter format (x below 7).
enum class TProfileParamCheck : uint8_t { kAccepted, kWrongKind, kOldFormat };
// The records applied in turn: 136 end height and width, 137 or 138 start
// value and start angle, 139 end angle, others passed over; reading stops
// at a type-135 record of another kind or an older format.
TProfileParamCheck ApplyProfileParamRecords(TProfileEditorValues& values, int kind,
                                            const TPointRecord (&records)[kProfileParamRecords]);
// ApplyProfileParamRecords; another kind's header shows "Falscher
// Spiegelverlauf!". ok is true when the records were accepted.
void ReadProfileParamRecords(TProfileEditorValues& values, int kind, bool& ok,
                             const TPointRecord (&records)[kProfileParamRecords]);
// Up to n records of recordSize bytes (a point record up to a vector
// record) from the start of the file, each cut to its point record;
// read through the quiet wrappers, the quiet file error kept as it was.
// Returns how many were read.
uint32_t ReadCurveHeadRecords(const std::string& name, uint32_t recordSize, TPointRecord* records, uint32_t n);
// The first four records of the file by its extension (".LG1", ".TMP" as
// 13-byte records cut to 9 bytes, ".H2R", ".PLI" as 9-byte records, other
// extensions four empty records), read by ReadProfileParamRecords. A
// missing file leaves the values and gives ok true.
void LoadProfileParamsFromFile(TProfileEditorValues& values, int kind, bool& ok, const std::string& name);

// --- the curve and its files ----------------------------------------------------------------
// The curve of the values (types 11 and 10); false when it cannot be built
// (fewer than three points). handle gets the Bezier handle length and
// controls (when given, four records) the Bezier's start, control points
// and end.
bool BuildEditorProfileCurve(const TProfileEditorValues& values, int kind, std::vector<TVectorRecord>& points,
                             float* handle = nullptr, TVectorRecord* controls = nullptr);
// The curve of curveKind written to the file, 9-byte records for a point
// file name (".PLI", ".H2R"), else 13-byte records, with the parameter
// records of paramKind first when withParams. False when the curve cannot
// be built or the save failed (reported to the user).
bool WriteProfileCurveFile(const TProfileEditorValues& values, int curveKind, int paramKind, bool withParams,
                           const std::string& name);
// The save dialog (profile curve files) in the project folder with an empty
// name; an empty name when cancelled.
void AskProfileCurveSaveName(std::string& name, int maxLength);
// Asks before an existing file is replaced (messages 120 to 122); No asks
// for another name (empty: nothing written). Then writes the curve of the
// kind with its parameter records when withParams. True when written.
bool SaveProfileCurvePli(const TProfileEditorValues& values, int kind, bool withParams, int maxLength,
                         std::string& name);
// The curve of curveKind with the parameter records of kind 3: a point file
// always carries them, a 13-byte file when withParams.
bool SaveProfileCurveByKind(const TProfileEditorValues& values, int curveKind, bool withParams, int maxLength,
                            const std::string& name);

// --- conversion and the profile check ------------------------------------------------------------
// A profile curve: one polyline whose x never falls by kProfileXFallLimit
// or more from one point to the next, every point after the first of type
// 10 or 16. The limit lets a hand-drawn curve step back by 0.002 (a slip
// of the snap) but not by 0.01.
constexpr float kProfileXFallLimit = 0.005f;
constexpr int32_t kProfileCheckRecords = 5000;  // records the check reads
constexpr const char* kWrongSuffixMessage = "Falscher Suffix f\x81r Spiegelverlauf!";  // DOS code page
// The index of the first record that breaks the profile rule, -1 when the
// records form a profile (a single record does).
int32_t FindProfileFault(const TVectorRecord* records, int32_t count);
// FindProfileFault on the first 5000 records of the file (vector or point
// records by its extension). A fault draws marker 1 at the bad point and
// shows message 300; false then.
bool CheckProfileRisesInX(const std::string& name);
// The same check on records held in memory (their first 5000).
bool CheckProfileRecordsRiseInX(const std::vector<TVectorRecord>& records);
// What a conversion did.
struct TProfileConversion {
  int32_t written = -1;  // records written to the target; -1 nothing written
  bool cut = false;      // the source held more than kProfilePointMax records
};
// The source curve into the target as vector records: the target must be
// ".TMP" or ".LG1" (else it is made empty and kWrongSuffixMessage shown);
// a point file (".PLI", ".H2R") becomes vector records without its
// parameter records (type 16 as 10, z 0); a vector file (".TMP", ".LG1")
// loses its leading parameter records and has its arcs and curves turned
// into the points along them (a type 16 with no control point before it
// stays a point); any other source writes nothing. At most kProfilePointMax
// records are taken and written; a longer source is cut and the cut
// reported (message 6045).
TProfileConversion CopyProfileFileConverting(const std::string& source, const std::string& target);

// --- opening ----------------------------------------------------------------------------------
// The open dialog on the project folder's profile curve files; a chosen
// file that has records is converted into target (CopyProfileFileConverting)
// and checked (CheckProfileRisesInX). The chosen name, empty when cancelled.
void LoadProfileCurveFromProject(const std::string& target, std::string& name, int maxLength);
// LoadProfileCurveFromProject into "VekAR2.TMP"; when a name came back and
// the copy holds more than one record, block 45 gets the name and the
// opened flag; otherwise name is emptied.
void OpenProfileCurveFile(std::string& name, int maxLength);
// When block 45 holds an opened file and "VekAR2.TMP" more than one record:
// name becomes the block's name and the result true.
bool TakeOpenedProfileCurve(std::string& name, int maxLength);
