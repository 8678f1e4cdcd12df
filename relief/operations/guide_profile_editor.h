// The guide profile: the cross profile the guide-curve surface lays across
// the band between its two guide curves, shaped from seven values
// (TGuideProfileValues, kept in the last 28 bytes of parameter block 45)
// in an editor that is the twin of the profile curve editor.
//
// The curve is 6 mm wide, from the side of guide curve 1 (x 0) to that of
// guide curve 2 (x 6), with its apex at x 3:
//   left half   Bezier profile kind 0: (0, 0) up to (0, HL), a cubic to (3, HS),
//               start angle EWL, end angle SWL;
//   right half  Bezier profile kind 2: a cubic from (0, HS) to (3, HR), start
//               angle SWR, end angle EWR, then down to (3, 0) when HR > 0;
// joined: every point of the left half, its last (the apex) of type 16,
// then the right half's points after its first, shifted by 3 in x.
//
// Guide profile file (".PLI", 9-byte point records throughout): five
// parameter records, then the curve's points.
//   type 135  x 7.0 (the parameter format), y 3.0 (the guide profile kind)
//   type 136  x HS, y 6.0 (the width)
//   type 137  x HL, y EWL
//   type 138  x HR, y EWR
//   type 139  x SWL, y SWR
// New names: the project folder's "LEITK" + four digits from 0001 + ".PLI".
//
// The editor: a panel at the right edge of the screen, 472 pixels wide,
// from 15 to 350 pixels below the top of the drawing area, caption
// "Leitkurven - Verlauf"; along the top right the picture buttons
// "Abbruch", "OK", "SpeichUnter", "OEFFNEN", "KHilfe"; the title strip with
// the name; the preview; the seven value fields (8 cells, 3 decimals).
// Results: 2 OK (block 45 keeps the values; the file is written when they
// changed or it does not exist yet), 3 cancelled (block 45 and the file as
// they were).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "relief/core/relief_generator_support.h"
#include "relief/operations/profile_curve_editor.h"
#include "relief/operations/profile_curve_files.h"
#include "ui/panels.h"

constexpr int kGuideEditorWidth = 472;
constexpr int kGuideEditorTop = 15;  // below the top of the drawing area
constexpr int kGuideEditorBottom = 350;
constexpr int kGuideEditorHelpTopic = 7807;
constexpr const char* kGuideEditorCaption = "Leitkurven - Verlauf";
constexpr const char* kGuideProfilePrefix = "LEITK";
constexpr float kGuideProfileKindMarker = 3.0f;  // y of the type-135 record
constexpr float kGuideProfileWidth = 6.0f;
constexpr float kGuideProfileHalfWidth = 3.0f;
constexpr int kGuideParamRecords = 5;
constexpr int kGuideValueCount = 7;
// Room for both halves: the left half, the right half after its first point.
constexpr int kGuideProfileMaxPoints = 2 * kBezierMaxPoints;

// The boxes of the editor: 1 "Abbruch", 2 "OK", 3 "SpeichUnter",
// 4 "OEFFNEN", 5 "KHilfe", 6 .. 12 the value fields in the order of
// TGuideProfileValues; index 0 the panel, 13 the preview box.
constexpr int kGuideFirstField = 6, kGuideLastField = 12, kGuidePreviewBox = 13;
struct TGuideEditorLayout {
  TBox boxes[14] = {};
  int fieldColumn = 0;    // cell column of the value fields
  int firstFieldRow = 0;  // cell row of field 6
  int labelColumn = 0;
};
void LayOutGuideProfileEditor(TGuideEditorLayout& layout);

// --- values ---------------------------------------------------------------------------------
// Value i (0 .. 6, the order of TGuideProfileValues) and its limits.
float GetGuideValue(const TGuideProfileValues& v, int i);
void SetGuideValue(TGuideProfileValues& v, int i, float x);
void GetGuideValueLimits(int i, float& min, float& max);
// Non-finite values become the lower limit, the others are clamped.
void ClampGuideProfileValues(TGuideProfileValues& values);

// --- the curve ------------------------------------------------------------------------------
// The two halves as BuildBezierProfileCurve makes them, with their Bezier
// control points (start, control 1, control 2, end) when asked; false when
// either could not be built.
bool BuildGuideProfileHalves(const TGuideProfileValues& values, std::vector<TVectorRecord>& left,
                             std::vector<TVectorRecord>& right, TVectorRecord* leftControls = nullptr,
                             TVectorRecord* rightControls = nullptr);
// The joined curve; status kBezierStatusMade (2) when both halves were
// built, else kBezierStatusNone and no points.
void BuildGuideProfileCurve(const TGuideProfileValues& values, std::vector<TVectorRecord>& points, int8_t& status);

// --- parameter records and files ------------------------------------------------------------
void BuildGuideProfileParamRecords(const TGuideProfileValues& values, TPointRecord (&records)[kGuideParamRecords]);
// The records applied in turn (136 HS, 137 HL and EWL, 138 HR and EWR,
// 139 SWL and SWR, others passed over); reading stops at a type-135
// record of an older format (kOldFormat) or of another kind (kWrongKind);
// values set before the stop stay set.
TProfileParamCheck ReadGuideProfileParamRecords(TGuideProfileValues& values,
                                                const TPointRecord (&records)[kGuideParamRecords]);
// The first five records of the file as 9-byte records whatever its
// extension (missing records zero), applied by ReadGuideProfileParamRecords;
// another kind's header shows "Falscher Spiegelverlauf!". A missing file
// leaves the values.
void LoadGuideProfileParams(TGuideProfileValues& values, const std::string& name);
// The first free project folder name by the rule of MakeNewProfileCurveName.
void MakeNewGuideProfileName(std::string& name, int maxLength);
// The parameter records and the curve as 9-byte records, in one piece;
// false when the curve cannot be built or the save failed.
bool WriteGuideProfileFile(const TGuideProfileValues& values, const std::string& name);
// Writes at once when the file does not exist; otherwise asks (messages
// 120 .. 122): Yes writes, No asks for a name, which replaces name and is
// written; no name writes nothing. True when written.
bool SaveGuideProfileFile(const TGuideProfileValues& values, std::string& name, int maxLength);

// --- the editor and the choice --------------------------------------------------------------
void RunGuideProfileEditor(std::string& name, int maxLength, uint8_t& result);
// A fresh LEITK name for standard and empty names, the editor, then the
// curve of the name in the preview box when it is not empty.
void ChooseGuideProfile(std::string& name, int maxLength, const TPreviewBox& previewBox);
