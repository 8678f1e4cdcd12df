// Editing single points of contours in the current layer: a new start
// point of a closed contour (607), aligning points onto a line (612),
// deleting points (613), moving points (618), deleting one segment (619) and
// giving points a height (627). Every command follows the shared shape of
// contour_editing.h.
//
// The record transforms work on one contour held in memory (a start record
// followed by its points) and are what the commands write back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

constexpr int16_t kMessagePickPoint = 32;
constexpr int16_t kMessageAlignLinePoint = 118;
constexpr int16_t kMessageAlignDirection = 119;
constexpr int16_t kMessagePickContourForStart = 1506;
constexpr int16_t kMessagePickNewStart = 1507;
constexpr int16_t kMessageContourNotClosed = 1508;
constexpr int16_t kMessage3DPointLine = 1635;
constexpr int16_t kMessageHeightCaption = 2911;
constexpr int16_t kMessageHeightTitle = 3300;

// The line of the align command (its two points).
extern TVectorRecord AlignLineStart;
extern TVectorRecord AlignLineEnd;

// --- record transforms (one contour in memory) ---------------------------------------------
// The closed contour started at record k (k >= 1): records k .. n-1 (the
// first of them a start), then 1 .. k. The old start is dropped; the result
// ends at record k, so it stays closed. k out of 1 .. n-1 gives the contour
// unchanged.
std::vector<TVectorRecord> RotateContourRecords(const std::vector<TVectorRecord>& contour, int32_t k);
// Deletes vertex i. False when the contour is to be dropped (fewer than 3 records).
bool DeleteContourPoint(std::vector<TVectorRecord>& contour, int32_t i);
// Every contour of the run on its own, without its points (10, 11, 12)
// inside the window (bounds included); other record types go too. A contour
// that lost its start begins at its first kept point (a kept 3D point keeps
// its height as the start's height pair); a closed contour stays closed; a
// contour left with fewer than 2 records is dropped.
std::vector<TVectorRecord> DeleteWindowPoints(const std::vector<TVectorRecord>& run, const TPointRecord (&window)[2]);
// Vertex i to (x, y), type and z kept; record 0 stays a start. A start moves
// its height pair with it; in a closed contour the start (or its height
// pair) and the last record move together.
void MoveContourVertex(std::vector<TVectorRecord>& contour, int32_t i, float x, float y);
// The first record of any type with its point inside the window; false when none.
bool FindWindowReference(const std::vector<TVectorRecord>& run, const TPointRecord (&window)[2],
                         TVectorRecord& reference);
// Displaces every record inside the window by (dx, dy).
void DisplaceWindowPoints(std::vector<TVectorRecord>& run, const TPointRecord (&window)[2], float dx, float dy);
// Splits the contour at the segment ending at record k: the part before it
// (only when it has more than one record) and the part after it as a new
// contour (only when it has more than one record).
void SplitContourAtSegment(const std::vector<TVectorRecord>& contour, int32_t k, std::vector<TVectorRecord>& before,
                           std::vector<TVectorRecord>& after);
// Gives vertex i of the contour the height h (type 12, z h), keeping the
// start's height pair (a copy of the start after it carries a start's
// height); in a closed contour the start point and the last record get it
// together. Returns the number of records inserted (0 or 1).
int32_t SetContourPointHeight(std::vector<TVectorRecord>& contour, int32_t i, float h);
// Every point record of the run inside the window gets the height, by the
// rules of SetContourPointHeight within its own contour.
void SetWindowPointHeights(std::vector<TVectorRecord>& run, const TPointRecord (&window)[2], float h);
// The foot of the perpendicular from p on the line a-b (x, y of p change;
// a line of zero length leaves p).
void ProjectPointOntoLine(TVectorRecord& p, const TVectorRecord& a, const TVectorRecord& b);
// The direction point of the align command from the typed numbers: one
// number an angle in degrees (|a| <= 360: 10 mm from l in that direction,
// else the cursor), two numbers the point itself, otherwise the cursor.
TVectorRecord AlignDirectionPoint(int count, const float* values, const TVectorRecord& l, const TVectorRecord& cursor);

// --- file operations --------------------------------------------------------------------------
// Appends the closed contour of the store file to the layer file so that it
// starts at record index (drawn in the layer colour).
void RotateClosedContourStart(const std::string& storeFile, const std::string& layerFile, int32_t index);
// Moves record i of the current layer file onto the align line and repairs
// the picture of its neighbouring segments. The records that stand for the
// same point move with it: a start's height record (picked itself or not),
// and the start and the closing record of a contour whose ends lie exactly
// at the same XY.
void ProjectVertexOntoLine(int32_t index);
// Workers on the store (one picked contour, or the contours of a window).
void DeleteNearestPoint(const TPointRecord& point);
void DeletePointsInWindow(const TPointRecord (&window)[2]);
void MoveNearestPoint(const TPointRecord& point);
void MovePointsInWindow(const TPointRecord (&window)[2]);
void SetNearestPointHeight(const TPointRecord& point);
void SetPointHeightsInWindow(const TPointRecord (&window)[2]);
// The one-field height form: initial value the record's z (0 when
// negative), 0 .. 9999.999. False on Esc; else z holds the new height.
bool AskPointHeight(TVectorRecord& record);

// --- commands ---------------------------------------------------------------------------------
void RunStartPointCommand();
void RunAlignPointsCommand();
void RunDeletePointCommand();
void RunMovePointCommand();
void RunDeleteSegmentCommand();
void RunPointHeightCommand();
