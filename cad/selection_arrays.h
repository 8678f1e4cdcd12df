// Repeating, mirroring and quarter-turning the selection (the vector store
// "VekAR1.TMP"): linear and grid arrays written into the current layer,
// mirroring about an edge or a middle line of the selection's extent or
// about a picked line, and turns by a quarter about the reference mark or
// the middle of the extent.
//
// Records change by their meaning (MapRecordAxes, RotateRecordAbout): every
// position moves with its copy, an arc keeps its shape, headers, tool blocks
// and layer records stay. Mirrored contours are reversed afterwards, so that
// each keeps its sense of rotation.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/vector_records.h"

struct TPopupList;

constexpr int kArrayRow = 0;   // a row: copies k at (k dx, k dy)
constexpr int kArrayGrid = 1;  // a grid in meandering rows
constexpr int kArrayCountMax = 999;
constexpr double kArrayReachLimit = 10000.0;
// Below this (in both directions) a selection has no edge to mirror about.
constexpr double kMirrorDegenerateExtent = 0.01;
constexpr double kQuarterTurn = 1.5707964;
// z of the contour start that marks the selection's reference point.
constexpr float kReferenceMarkZ = -3.0f;

struct TArrayParameters {
  int countX = 1;  // a row's count
  int countY = 1;
  float dx = 0;
  float dy = 0;
};

// Usable parameters: dx or dy not 0, a count above 1, and the reach of both
// axes (distance x count) below 10000. A row takes its count for both axes.
bool ArrayParametersValid(int kind, const TArrayParameters& p);
// The copies in writing order as multiples of (dx, dy): a row (k, k), a
// grid (column, row) with the columns of odd rows running back.
void ArrayCopyOrder(int kind, const TArrayParameters& p, std::vector<std::pair<int, int>>& order);
// Bytes the copies add to the layer file: records x 13 x copies.
int64_t ArrayOutputBytes(int64_t records, int kind, const TArrayParameters& p);

// The input form of the array (title 579 or 574, counts and distances).
// status 2 accepted, 3 cancelled; refused parameters show message 27 and
// give 3.
void AskArrayParameters(int kind, TArrayParameters& p, uint8_t& status);
// The copies of the selection appended to the current layer file (the first
// at the selection's own place), the store emptied. Refused with message 59
// when the copies would not fit on the drive; a confirmed Esc between
// copies keeps the copies written so far. A short write shows message 8 and
// stops; the copy it cut short is taken off again, so the layer holds whole
// copies only. False when nothing was written.
bool WriteArrayCopies(int kind, const TArrayParameters& p);
// The command: distances start at the extent's size, counts at 1.
void RunArray(int kind);
// The array command of the machining windows: mode 0 row, 1 grid.
void RunArrayCommand(int mode);
// The popup "REIHE": row, circle, grid.
void ArrayPopup();

// The reference mark: the store's first record a contour start with z -3.
bool GetMarkedStartPoint(TPointRecord& point);

// Mirrors the store about an edge or middle line of its extent (items 1-6:
// left, vertical middle, right, bottom, horizontal middle, top). move paints
// the old picture over; otherwise the unmirrored selection is appended to
// the current layer first. False (nothing changed) for a degenerate extent,
// an item out of range or a layer that could not take the copy whole.
bool MirrorStoreAboutEdge(int item, bool move);
// Mirrors the store about the line through a and b (move as above); false
// (nothing changed) when the points coincide or the layer could not take the
// copy whole.
bool MirrorStoreAboutLine(double ax, double ay, double bx, double by, bool move);
// The entries of the array, the mirror and the rotate popup.
void FillArrayPopup(TPopupList& list);
void FillMirrorPopup(TPopupList& list);
void FillRotatePopup(TPopupList& list);
// The mirror popup (items 1-6 as above, 7 about a picked line).
void MirrorSelectionCommand();
// The line picked with a live mirror preview, then the question (message 732).
void MirrorSelectionAboutLine();
// The rotate popup: +90°, -90°, the rotation drag, a picked line made
// horizontal or vertical.
void RotateSelectionCommand();
// A quarter turn (direction > 0 counter-clockwise) about the reference mark
// or the middle of the extent.
void TurnSelectionQuarter(int direction);
