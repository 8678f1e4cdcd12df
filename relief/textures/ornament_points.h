// Ornaments at points (kind "ORNPKT"): one ornament shape, chosen from a
// numbered list with previews, stamped at each point the user types or
// clicks and merged by the operation's combination mode. Every point is an
// operation of its own: a single-point object (a type-11 and a type-10
// record at the point) with its "ORNPKT" line and relief copy.
//
// Shapes: 1..5 the solid shapes (cap, dome, three and five lobes, star),
// 6..23 the contour shapes 1..18 and 24..57 the stroke shapes 1..34 (58
// and 59 stamp nothing), the last two ranges drawn with the operation's
// profile curve ("SPVERL.TMP" while it is computed). Each is stamped at
// its size, unturned, at scale 1, with the lower limit as its base; a size
// below 0.01 stamps nothing.
#pragma once

#include <cstdint>
#include <string>

#include "relief/operations/generator_frame.h"
#include "relief/operations/texture_operation_params.h"

constexpr int16_t kMsgOrnamentTitle = 2141;
constexpr int16_t kMsgOrnamentPoint = 32;  // "Punkt angeben"
// The size row's caption, the shape row's and the shape browser's texts.
constexpr int16_t kMsgOrnamentSize = 9850, kMsgOrnamentShapeList = 9851, kMsgOrnamentBrowser = 9852,
                  kMsgOrnamentNext = 9853, kMsgOrnamentPrevious = 9854, kMsgOrnamentTake = 9855;
constexpr int16_t kOrnamentSolidLast = 5, kOrnamentContourLast = 23, kOrnamentShapeLast = 57;
constexpr int16_t kOrnamentStampedLast = 59;
constexpr float kOrnamentNewSize = 10;
constexpr float kOrnamentLeastSize = 0.01f, kOrnamentLargestSize = 100;
// The dialog's rows: shape 1, profile 2, size 3, lower limit 4, mode rows
// from 5, active 11, OK 12.
constexpr int kOrnamentShapeRow = 1, kOrnamentProfileRow = 2, kOrnamentSizeRow = 3, kOrnamentLowerRow = 4,
              kOrnamentModeRows = 5;
extern const TGeneratorKind OrnamentKind;

// The preview picture of a shape: "FUP" and its number in three digits.
std::string OrnamentShapePictureName(int shape);
// The browser: next (at most 57), previous (at least 1), take; Esc keeps
// the shape.
void ChooseOrnamentShape(int16_t& shape);
// The profile the shape is drawn with: 0 none (1..5), 1 the polygon range
// (6..23), 2 the symbol range (24..57 and beyond).
int OrnamentProfileRange(int shape);

// One ornament at (x, y) combined into the current relief by mode; the
// profile is "SPVERL.TMP". Nothing for a size below 0.01 or a shape
// outside 1..59. False when it was not combined (Esc: ErrorCode 1).
bool ComputeOrnamentAtPoint(int shape, float x, float y, uint8_t mode, bool echo, float lowerLimit, float size);
// The store as the single-point object of (x, y).
bool WriteOrnamentPointToStore(float x, float y);
// One placed point: the ornament computed (unless inactive), then the
// store rewritten as its object, its line written (the fresh safety copy
// becoming its relief copy) and appended to the operation list.
bool StoreOrnamentAtPoint(const TOrnamentPointParams& p, float x, float y);
// The placement loop: prompt 32; Enter or the left button places an
// ornament at two typed numbers or at the cursor; Esc or the right button
// ends it. The profile is copied to "SPVERL.TMP" first; the lines name it
// without the project folder.
void PlaceOrnamentsInteractively(const TOrnamentPointParams& p);

void GenerateOrnamentAtPointsRelief(uint8_t flag);
void ReplayOrnamentAtPoint(int32_t n);
