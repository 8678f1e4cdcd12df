// Replacing contours by shapes and drill points.
//
// Picked contours (one by a click, or all inside a window) give way to their
// extent rectangle (633), the circle in the middle of their extent (634),
// the ellipse inscribed in it (635), or one drill point at the centre of
// each contour's extent (622). A single contour's shape keeps its sense of
// rotation; for a window the user chooses it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "ui/popup_list.h"

// Shape kinds of RunReplaceByShapeCommand.
constexpr uint8_t kShapeRectangle = 10;
constexpr uint8_t kShapeCircle = 11;
constexpr uint8_t kShapeEllipse = 12;
// Direction letters: positive (counter-clockwise), negative, abandoned.
constexpr char kTurnPositive = 'P';
constexpr char kTurnNegative = 'N';
constexpr char kTurnAbandoned = 'A';

// True when the contour holding the leftmost line or 3D point runs
// counter-clockwise (downwards at that point); false for fewer than 4
// records.
bool ContourRecordsTurnPositive(const std::vector<TVectorRecord>& records);
// The same for a vector file.
bool ContourTurnsPositive(const std::string& name);

// The closed shape of the kind fitted to the extent, in the direction 'P'
// or 'N': a start and line points, z 0, at most 1001 records. Empty for an
// unknown kind or direction.
void BuildShapeRecords(uint8_t kind, const TExtentsPair& extent, char direction, std::vector<TVectorRecord>& out);

// One drill point (a start and a line point at the same place, z 0) at the
// centre of the extent of every contour that has a point besides its start.
void BuildDrillPoints(const std::vector<TVectorRecord>& records, std::vector<TVectorRecord>& out);

// The entries of the direction popup (its place is set by the caller).
void FillTurnDirectionList(TPopupList& list);
// The direction popup at the mouse, 32 pixels higher: 'P', 'N', or 'A' when
// nothing was chosen.
char AskTurnDirection();

// --- the commands (each repeats until it is ended) -----------------------------------------
// 633, 634, 635: kind 10 rectangle, 11 circle, 12 ellipse.
void RunReplaceByShapeCommand(uint8_t kind);
// 622: a drill point at the centre of each picked contour.
void RunDrillPointsCommand();
