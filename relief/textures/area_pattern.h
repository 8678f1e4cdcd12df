// The pattern in an area (kind "MUSTFL", -965, also from the texture menu
// 1736): the marked closed contours filled with a repeated pattern on the
// grid of pattern_grids.h: hatch lines and waves shaped by a cross profile
// (kinds 1..8), the profile as a round dot (9), stroke shapes (10..43 =
// stroke shape 1..34), solid shapes (44..48 = 1..5) or contour shapes
// (49..66 = 1..18) of symbol_shapes.h at each grid point, or copies of a
// relief file (kind -1). Cells outside the area get no height; with
// aroundContour the area is the relief frame less the contours.
//
// Property line (numbers with three decimals, the name in quotes):
//   MUSTFL kind spacingX spacingY factorX factorY seed angle sizeX sizeY
//          sizeZ "file" lowerLimit mode aroundContour offsetX offsetY
//          turnPictures
// angle in degrees; the file is the relief file (kind -1) or the profile
// curve (kinds 1..43 and 49..66), stored without the project folder. A
// missing line reads as the defaults with kind 0 (nothing computed).
//
// The profile: the scratch "SPVERL.TMP" is emptied first and the named
// curve copied into it, so an operation never stamps another one's
// profile; a named curve that is missing shows the file-name message and
// nothing is computed. Hatch kinds compute in the 16-bit work buffer or a
// blank float relief; shapes and relief pictures always in the 16-bit work
// buffer.
#pragma once

#include <cstdint>
#include <string>

#include "model/property_store.h"
#include "model/relief_header.h"
#include "relief/operations/generator_frame.h"
#include "relief/textures/pattern_dialog_parts.h"

constexpr TPropertyKind kKindAreaPattern = -965;  // "MUSTFL"
constexpr int16_t kAreaPatternPictureKind = -1;
constexpr int16_t kAreaPatternLastKind = 66;
constexpr int16_t kAreaPatternDotKind = 9;
// The families of the numbered kinds: first and last kind of each.
constexpr int16_t kAreaHatchFirst = 1, kAreaHatchLast = 8;
constexpr int16_t kAreaStrokeFirst = 10, kAreaStrokeLast = 43;
constexpr int16_t kAreaSolidFirst = 44, kAreaSolidLast = 48;
constexpr int16_t kAreaContourFirst = 49, kAreaContourLast = 66;
constexpr int32_t kAreaPatternLeastRecords = 4;  // contour records needed
constexpr size_t kPatternEscapePollEvery = 64;    // elements stamped between two looks at Esc

constexpr const char* kPatternPictureTable = "MVKBild.DAT";

// Messages.
constexpr int16_t kMsgAreaPatternTitle = 3446;
constexpr int16_t kMsgPatternMethod = 3462;   // "Verfahren"
constexpr int16_t kMsgPatternRelief = 697;    // "Relief"
constexpr int16_t kMsgPatternShapes = 3461;
constexpr int16_t kMsgPatternNumber = 3463;
constexpr int16_t kMsgPatternProfile = 1951;
constexpr int16_t kMsgPatternSpacingX = 3407, kMsgPatternSpacingY = 3408;
constexpr int16_t kMsgPatternGridForm = 3447;
constexpr int16_t kMsgPatternAngle = 1000;
constexpr int16_t kMsgPatternLowerLimit = 1969;
constexpr int16_t kMsgPatternAroundContour = 2752;
constexpr int16_t kMsgPatternTurnPictures = 3448;
constexpr int16_t kMsgPatternPictureAngleForm = 3449;
constexpr int16_t kMsgPatternPictureAngle = 2746;
constexpr int16_t kMsgPatternGridFields = 3450;  // 3450..3457: offsets, factors, seed, sizes
constexpr int16_t kMsgPatternChooser = 3458, kMsgPatternNext = 3459, kMsgPatternPrevious = 3460;

struct TAreaPatternParams {
  int16_t kind = 1;
  float spacingX = 10, spacingY = 10;
  float factorX = 1, factorY = 1;
  int16_t seed = 0;
  float angle = 0;  // degrees
  float sizeX = 1, sizeY = 1, sizeZ = 1;
  std::string fileName;
  float lowerLimit = 0;
  uint8_t mode = 1;  // OR
  int16_t aroundContour = 0;
  float offsetX = 0, offsetY = 0;
  int16_t turnPictures = 0;
};

void ReadAreaPatternParams(int32_t n, TAreaPatternParams& p);
bool WriteAreaPatternParams(const std::string& vectorFile, const TAreaPatternParams& p);

// The pattern of the record (its file name resolved) from the contours of
// the vector store into the current relief, combined by its mode. False
// when nothing was combined (fewer than 4 records: ErrorCode 1; a named
// file missing; a grid that gives no pattern).
bool ComputeAreaPattern(const TAreaPatternParams& p, bool draw);
// Kind -1 in the float work relief ("SRELAR0.TMR"): copies of the relief
// file at the grid points, each centred on its point and cut at the
// contours; a seed above 0 moves the points at random (steps of 0.5 .. 1.5
// spacings, rows shifted by up to half a row). False when nothing was
// combined (a missing picture: the file-name message).
bool LayPictureGridFloat(const TAreaPatternParams& p, bool draw);
// Whether a picture w x h (mm, already scaled) centred at (x, y) and turned
// by angle (radians) lies wholly outside the frame of the relief whose
// header is given: its turned extent misses the frame's cell centres on
// some side. Such a copy is skipped; one that overlaps by any amount is
// placed.
bool PictureMissesReliefFrame(const TReliefHeader& relief, double x, double y, double w, double h, double angle);

// The preview picture of numbered kind n: "Fu" and n in three digits.
std::string AreaPatternPictureName(int n);
// The numbered chooser with its preview: next, previous (1..66), OK.
void ChooseAreaPatternNumber(int16_t& kind);
// The same for 1..last with the previews of the area ("Fu") or the line
// pattern ("FUP"); Esc keeps the kind.
void ChoosePatternNumber(int16_t& kind, int16_t last, bool alongLine);
std::string LinePatternPreviewName(int n);  // "FUP007.GIF"

// Rows: method 1, kind 2, profile 3, spacing X 4, spacing Y 5, grid values
// 6, angle 7, lower limit 8, around 9, mode rows from 10.
constexpr int kAreaMethodRow = 1, kAreaKindRow = 2, kAreaProfileRow = 3, kAreaSpacingXRow = 4,
              kAreaSpacingYRow = 5, kAreaGridRow = 6, kAreaAngleRow = 7, kAreaLowerRow = 8, kAreaAroundRow = 9,
              kAreaModeRows = 10;
extern const TGeneratorKind AreaPatternKind;

// The dialog's state besides the record: the three file slots and the last
// numbered kind.
struct TAreaPatternDialog {
  TAreaPatternParams params;
  std::string reliefFile, profileSlot1, profileSlot2;
  int16_t lastNumberedKind = 1;
  TPopupFrame panel{};  // the side panel with the profile, while the dialog runs
  bool panelOpen = false;
};
// Row 1: kind -1 and back to the last numbered kind.
void ToggleAreaPatternMethod(TAreaPatternDialog& d);
// The OK check: 0 accepted, else the message that keeps the dialog open.
int16_t CheckAreaPatternFiles(const TAreaPatternDialog& d);
// The name the operation keeps for the dialog's kind.
std::string AreaPatternFileOfKind(const TAreaPatternDialog& d);

extern const TGeneratorSteps<TAreaPatternDialog> AreaPatternSteps;

void GenerateAreaPatternRelief(uint8_t flag);
void ReplayAreaPatternOperation(int32_t n);
