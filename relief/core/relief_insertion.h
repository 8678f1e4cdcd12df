// Placing a stored relief into the generator work buffer: the insert copy
// "RELAR2.TMR", its size box, the outline of a placement, and the insertion
// that turns every work cell inside the placed rectangle back into the
// insert's frame and reads the insert there bilinearly.
//
// A placement: position (px, py) = the insert's lower-left corner before
// turning, z = base height (mm); scale (sx, sy, sz); angle (radians,
// counter-clockwise about the position). The insert's own x and y run from
// 0 (its origins are set to 0). A placed cell gets, in work Z units,
//   round(k x (insert cell - insert lowest cell)) + o
//   k = insert Z unit / work Z unit x sz
//   o = round(base height / work Z unit)
//       (+ round(insert lowest height x sz / work Z unit) when asked)
// limited to -32766..32767, and only where the interpolated insert height
// is above the insert's lowest level; it takes the larger of this and what
// the work cell holds.
//
// The insert is read into memory once per insertion, whatever the angle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/relief_header.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_work_buffer.h"

constexpr const char* kInsertCopyName = "RELAR2.TMR";
// The outer rectangle of an outline: a move and four lines.
constexpr int kPlacementFrameRecords = 5;
// The three rectangles of an outline, then at most this many level records.
constexpr int kOutlineRectangleRecords = 15;
constexpr int kOutlineLevelRecordMax = 5000;
// The interpolation's "no value".
constexpr int32_t kNoInsertValue = -1;

// The insert relief in memory: its header (origins 0) and its rows in file
// order (row 0 the top row).
struct TInsertRelief {
  TReliefHeader header{};
  TReliefGrid grid;
};

// The 16-bit insert of a relief file (a float file is read over 32766
// units of its range); false when the file is missing, shorter than its
// header states, beyond the limits or has no cells.
bool LoadInsertRelief(const std::string& name, TInsertRelief& insert);

// The insert height at local (u, v) (mm from the insert's lower-left
// corner) above its lowest cell, times k and rounded; kNoInsertValue
// outside the insert, beside its last column or row, or where one of the
// four cells is empty or below the lowest cell, or where the product is no
// number.
int32_t InterpolateInsertCell(const TInsertRelief& insert, double u, double v, double k);

// The file's box with its origins 0 (ComputeReliefHeaderBox, widened when
// very small); an unreadable file gives the box of an empty header.
void GetReliefFileSizeBox(const std::string& name, TVectorRecord& low, TVectorRecord& high);

// The outline of a placement: the outer rectangle, the same inset by pixel
// and by two pixels (15 records, z 0), then the first kOutlineLevelRecordMax
// of levels mapped into the placement; every point turned about the position.
void BuildReliefPlacementOutline(const TVectorRecord& position, const TVectorRecord& scale, const TVectorRecord& low,
                                 const TVectorRecord& high, double angle, double pixel,
                                 const std::vector<TVectorRecord>& levels, std::vector<TVectorRecord>& outline);

// The insertion into an open 16-bit work buffer; outline holds at least the
// outer rectangle. Esc (when progress is shown): ErrorCode 1, the scan ends.
// False when the insert could not be read (nothing written).
bool InsertReliefIntoWorkBuffer(TReliefGrid& work, int& rowIndex, const TVectorRecord& position,
                                const TVectorRecord* outline, bool progress, bool showSpans, bool addLowest,
                                const std::string& insertName, const TVectorRecord& scale, double angle);
// The same with an insert already in memory.
void InsertLoadedReliefIntoWorkBuffer(TReliefGrid& work, int& rowIndex, const TVectorRecord& position,
                                      const TVectorRecord* outline, bool progress, bool showSpans, bool addLowest,
                                      const TInsertRelief& insert, const TVectorRecord& scale, double angle);
// Opens the current relief's work buffer, inserts with progress and closes
// it with the mode.
void InsertReliefIntoCurrentRelief(const TVectorRecord& position, const TVectorRecord& scale, TReliefCombineMode mode,
                                   const TVectorRecord* outline, bool showSpans, bool addLowest,
                                   const std::string& insertName, double angle);
// The entries of the pattern generators: the outline of the size box
// without level contours, inserted without progress, the lowest height
// added. The centred form makes position the centre of the placed relief.
void StampReliefFileIntoWorkBuffer(TReliefGrid& work, int& rowIndex, const TVectorRecord& position, bool showSpans,
                                   const TVectorRecord& low, const TVectorRecord& high, const std::string& insertName,
                                   const TVectorRecord& scale, double angle);
void StampReliefFileCentred(TReliefGrid& work, int& rowIndex, const TVectorRecord& position, bool showSpans,
                            const TVectorRecord& low, const TVectorRecord& high, const std::string& insertName,
                            const TVectorRecord& scale, double angle);

// The chosen relief file as the insert copy "RELAR2.TMR": ".HRP" decoded,
// others copied; its range normalised. name becomes the copy's.
void LoadReliefIntoInsertFile(std::string& name);
