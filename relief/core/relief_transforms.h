// Whole-relief transforms: mirror in X, Y and Z, quarter turns, reduction
// to a coarser grid, tilt, copies of a rectangle of cells or a window of
// heights, and the cut of the current relief to the contours of the store.
//
// Each file operation reads a source relief file and writes a destination;
// the commands on the current relief first move it to its backup
// "RELAR0.BAK" and write the result from there, so undo brings it back. A
// command that would produce nothing (a mode outside 1-4, a reduction to no
// rows, a turn beyond the size limits) is refused before anything moves.
//
// The grid operations work in heights (mm) through the accessors of
// relief_grid, so they serve 16-bit and float grids alike; where a 16-bit
// grid gives the same cells they move cells directly. Cells without height
// stay without height under every transform.
#pragma once

#include <cstdint>
#include <string>

#include "relief/core/relief_grid.h"

// Transform modes.
constexpr uint8_t kMirrorX = 1;        // the cells of every row in reverse order
constexpr uint8_t kMirrorY = 2;        // the rows in reverse order
constexpr uint8_t kMirrorZ = 3;        // heights inverted within the height range
constexpr uint8_t kMirrorXAndZ = 4;
// Quarter-turn directions.
constexpr uint8_t kTurnMinus90 = 0;
constexpr uint8_t kTurnPlus90 = 1;     // anticlockwise seen from above, Y up
// Tilt angles are limited to +-89 degrees.
constexpr double kTiltAngleLimit = 1.5533430342749533;
constexpr float kTiltAngleLimitSingle = 1.553343f;

// --- whole files -----------------------------------------------------------------------------
// Rewrites the named relief by the mode: the current relief and the relief
// work files (".TMR") through their backup (moved there, then written anew);
// a user's file by a whole-file save of the transform made in
// kTransformWorkName, its old content first saved as its ".BAK" twin, the
// file itself unchanged when the transform or a save fails. A mode outside
// 1-4 changes nothing. The height range of the file written is
// rescanned; the view is redrawn for the current relief.
constexpr const char* kTransformWorkName = "RELSPG.TMR";
void TransformReliefFile(const std::string& name, uint8_t mode);
void TransformReliefFileInMemory(const std::string& source, const std::string& destination, uint8_t mode);
// 16-bit, row by row through checked files: a short header or row write
// gives message 8 and ErrorCode 102.
void TransformReliefRows(const std::string& source, const std::string& destination, uint8_t mode);
// The same without a box of its own: 0 written; 1 the source is missing
// (reported by the checked layer); 2 a header or row could not be written,
// LastIoFailure holding the cause, for the caller to tell in its own words.
int TransformReliefRowsQuiet(const std::string& source, const std::string& destination, uint8_t mode);
void CopyReliefRowsReversed(const std::string& source, const std::string& destination);
void RotateReliefFile90(const std::string& source, const std::string& destination, uint8_t direction);
void RotateCurrentRelief90(uint8_t direction);

// --- grids -------------------------------------------------------------------------------------
void MirrorReliefGridX(TReliefGrid& g);
void ReverseReliefGridRows(TReliefGrid& g);
void InvertReliefGridHeights(TReliefGrid& g);
void MirrorAndInvertReliefGrid(TReliefGrid& g);
// Rows and columns exchanged, steps exchanged; false (QuietFileError 1,
// grid unchanged) when the turned relief would be beyond the size limits.
bool RotateReliefGrid90(TReliefGrid& g, uint8_t direction);
// Reduction by 0 < factor < 1: rows sampled, the cells of a row merged by
// their maximum. False (grid unchanged) for another factor or when the
// result would have no rows or no columns.
bool ShrinkReliefGrid(TReliefGrid& g, double factor);
// The rows and columns the reduction gives; 0 when it is refused.
void ShrinkedReliefSize(const TReliefHeader& h, double factor, int32_t& rows, int32_t& columns);
// Lays every column above the lowest height over onto its side: the upper
// envelope of the ramps (height x cos(angle) with the scaling flag). The
// destination has the source's counts; for the Y tilt it is filled
// beforehand (normally with the lowest height).
void TiltReliefGrid(const TReliefGrid& source, TReliefGrid& destination, bool scaleHeights, double angleX,
                    double angleY, bool progress);
void TiltReliefGridAlongX(const TReliefGrid& source, TReliefGrid& destination, bool scaleHeights, double angle,
                          bool progress);
void TiltReliefGridAlongY(const TReliefGrid& source, TReliefGrid& destination, bool scaleHeights, double angle,
                          bool progress);

// --- reduction ---------------------------------------------------------------------------------
void ShrinkReliefFile(const std::string& source, const std::string& destination, double factor);
void ShrinkRelief16File(const std::string& source, const std::string& destination, double factor);
void ShrinkReliefFileByMode(const std::string& source, const std::string& destination, double factor);
// Refused (message 5102, no backup) when the reduction leaves no row or
// column; a factor outside 0 < f < 1 does nothing.
void ShrinkCurrentRelief(double factor);
// The two shrink panels: a percentage, or a new X step.
void RunShrinkByPercent();
// The shrink panel (416 x 95 at the window's top-left corner): messages 461,
// 462 and thirdLine (cut to thirdLength) and one field; false on cancel.
bool AskShrinkValue(int thirdLine, int thirdLength, float& value, float max, float min);
void RunShrinkByCellSize();

// --- copies and cuts -------------------------------------------------------------------------
// A rectangle of cells (see relief_cutouts.h); true when the quiet error
// word is 0 afterwards.
bool CopyReliefSubArea(const std::string& source, const std::string& destination, int32_t x0, int32_t y0,
                       int32_t x1, int32_t y1, bool emptyAsMinusOne, bool moveOrigin);
// Keeps the cell values from .. to, moved down to start at 0 (or -1 for
// what lies at or below from, with the empty flag); a window of 32768 or
// more halves the cells and doubles the Z unit. False when the copy is not
// whole: the source could not be read, a row was short or Esc stopped it.
// A comment given replaces the source's in the copy's header, written
// before any row.
bool CopyReliefHeightWindow(const std::string& source, const std::string& destination, int32_t from, int32_t to,
                            bool emptyAsMinusOne, const char* comment = nullptr);
// Cuts the current relief to the contours of the store. With save the cut
// is offered for saving and the uncut relief comes back; without it the
// cut stays current. A failed cut leaves the current relief as it was.
void CutReliefToStoreContours(bool save);
// Once, while the relief Z-zero flag is clear: messages 2045 and 2331, and
// the flag is set.
void ShowReliefZReferenceNotice();
