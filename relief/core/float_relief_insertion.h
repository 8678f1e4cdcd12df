// Placing a relief file into a float relief held in memory (rows in work
// order: row r at y = origin Y + r x step Y, heights in mm, no height
// -9999.999 or less): the float twins of relief_insertion's 16-bit forms.
// Nothing is divided by a Z unit or rounded.
//
// A placement: position (px, py) = the insert's lower-left corner before
// turning, z = base height B (mm); scale (sx, sy, sz); angle (radians,
// counter-clockwise about the position). Every relief cell whose centre,
// turned back about the position, falls on the insert at (u, v) = ((x' -
// px) / sx, (y' - py) / sy) takes
//   value = bilinear insert height above its lowest height at (u, v) x sz
// and, where value > 0.0005 mm, cell := max(cell, value + B); B gets the insert's
// lowest height x sz added when asked. Cells where one of the four insert
// cells lies below the lowest height (or has none) are left as they are.
// The same road serves placements by an outline (the insert command, the
// sculpt stamps) and the pictures of the patterns; they differ only at the
// insert's edge (TFloatInsertRule).
#pragma once

#include <string>
#include <vector>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_work_buffer.h"

// The insert in memory: heights in mm above its lowest height (negative
// where a cell lies below it or has none), rows in file order (row 0 the
// top row); its origins 0.
struct TFloatInsert {
  TReliefHeader header{};
  std::vector<std::vector<float>> rows;
  float lowest = 0;  // the file's lowest height, mm
};

// Where placements differ at the insert's edge.
struct TFloatInsertRule {
  // Placed heights of this much or less count as none (mm).
  double leastHeight;
  // The scan also takes the cells the outline's box edges pass between, not
  // only those inside it (a picture's outline is its own rectangle, so no
  // cell on its edge is lost to rounding).
  bool edgeCells;
};
// Placements by an outline: the interpolation's rounding noise beside a
// rim of lowest cells would raise the whole rim to the base height.
inline constexpr TFloatInsertRule kOutlineInsertRule{0.0005, false};
// Pattern pictures: every height above the lowest places.
inline constexpr TFloatInsertRule kPictureInsertRule{0.0, true};

// A float or 16-bit relief file as a float insert; false when the file is
// missing, shorter than its header states, beyond the limits or has no
// cells (fewer than two rows or columns cannot be interpolated).
bool LoadFloatInsert(const std::string& name, TFloatInsert& insert);
// True when at least one insert cell holds a height.
bool FloatInsertHasHeights(const TFloatInsert& insert);
// The file's box with its origins 0; a side under 0.5 mm is widened.
void GetReliefSizeBox(const std::string& name, TVectorRecord& low, TVectorRecord& high);

// The insert height above its lowest height at local (u, v) (mm from the
// insert's lower-left corner); false outside the insert, beside its last
// column or row, or where one of the four cells lies below the lowest.
bool InterpolateFloatInsert(const TFloatInsert& insert, double u, double v, double& height);

// The rectangle of a placement: the size box's lower-left corner moved by
// the position, its sides the box's width x sx and depth x sy, turned about
// the position (a move and four lines, closed).
void BuildInsertOutline(const TVectorRecord& position, const TVectorRecord& scale, const TVectorRecord& low,
                        const TVectorRecord& high, double angle, std::vector<TVectorRecord>& outline);

// The insertion of a loaded insert into a float relief within the outline's
// box (clipped to the relief). With progress, Esc sets ErrorCode 1 and ends
// the scan. The cells written.
int64_t InsertFloatInsertIntoRelief(TReliefGrid& g, const TFloatInsert& insert, const TVectorRecord& position,
                                    const TVectorRecord& scale, double angle, bool addLowest, bool progress,
                                    const std::vector<TVectorRecord>& outline,
                                    const TFloatInsertRule& rule = kOutlineInsertRule);
// The same for a relief file; false (nothing written) when it cannot be read.
bool InsertReliefFileIntoRelief(TReliefGrid& g, const TVectorRecord& position, const TVectorRecord& scale,
                                double angle, const std::string& name, bool addLowest, bool progress,
                                const std::vector<TVectorRecord>& outline);
// The outline of the size box, then the insertion without progress.
void InsertReliefFileAtPoint(TReliefGrid& g, const TVectorRecord& position, const TVectorRecord& scale,
                             const TVectorRecord& low, const TVectorRecord& high, bool addLowest,
                             const std::string& name, double angle);
// The position is the picture's centre: moved by minus half the size box
// times the scales, turned by the angle, then InsertReliefFileAtPoint.
void PlaceReliefPictureFloat(TReliefGrid& g, const TVectorRecord& position, const TVectorRecord& scale,
                             const TVectorRecord& low, const TVectorRecord& high, bool addLowest,
                             const std::string& name, double angle);
// A pattern picture from a loaded insert placed by its centre (the picture
// rule, the lowest height added to the base); scales of 0 or less place
// nothing.
void PlaceReliefPictureFloat(TReliefGrid& g, const TVectorRecord& position, const TVectorRecord& scale,
                             const TVectorRecord& low, const TVectorRecord& high, const TFloatInsert& insert,
                             double angle);
// A blank float relief from the work relief "SRELAR0.TMR", the insertion
// with progress, committed by the mode with the safety copy; Esc or a file
// that cannot be read commits nothing.
void InsertFloatReliefPlacement(const TVectorRecord& position, const TVectorRecord& scale, TReliefCombineMode mode,
                                const std::vector<TVectorRecord>& outline, bool addLowest, const std::string& name,
                                double angle);
