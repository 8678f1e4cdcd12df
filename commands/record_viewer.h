// The record viewer ("ObjektInspektor"): a vector file shown record by
// record in a list at the right of the drawing area while its path is traced
// in the drawing as the user steps through it; point records (10, 11, 12)
// can be edited in place (the first edit of a run takes one undo snapshot of
// the current layer and the selection).
//
// Keys (buttons of the bar): blank or P one record forward, S or Q a page
// forward, A to the next contour start, L or O to the last record, Z, H or I
// one record back, M to the record nearest a clicked point, E edit the
// current record, Esc (or a right click) leave.
#pragma once

#include <string>

#include "model/vector_records.h"

// The list line of a record: a two-letter code, x, y and z columns (see the
// .cpp for the special columns of some types).
std::string FormatViewerLine(const TVectorRecord& r);
// The text the edit starts from: "PE = ", "PA = " or "P3 = " and the
// coordinates (10 characters, 4 decimals; z only for 12).
std::string ViewerEditText(const TVectorRecord& r);
// An edited text read back: "PA" with 2 numbers gives type 11, "PE" with 2
// type 10 (z 0), "P3" with the numbers 3, x, y, z type 12. False (r kept)
// for anything else.
bool ParseViewerEdit(const std::string& text, TVectorRecord& r);

// Chooses the file (the given one when it holds records, else the selection,
// else the current layer of at least 2 records; otherwise message 42) and
// runs the viewer on it.
void RunRecordViewer(const std::string& fileName);
void ViewRecordFile(const std::string& fileName, int colour);
// True when the 16-bit value at byte 1582 of parameter block 14 is 0 (the
// direct-milling command chooses its road by it).
bool IsMachineRecordFieldClear();
