// Contour groups and the cut of a path by contours, for the clearing of
// marked areas.
//
// A group is an outer contour (at even nesting depth: outermost, or an
// island inside a hole) followed by the contours directly nested in it (its
// holes); groups are separated by a type-128 record. Nesting is judged by
// the even-odd rule at the middle of each contour's first segment of length.
//
// The cut splits the lines of a path at every crossing with closed contours
// (the boolean operations' crossing index) and keeps the pieces inside the
// contours by the even-odd rule: inside an outer contour and outside its
// holes. The self-intersection check runs the crossing search of the split
// command over a file's contours.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "paths/compensation_settings.h"

// Rewrites the contours of source (type 11 and its points 10, 12; other
// records dropped, contours of fewer than 3 points dropped, open contours
// closed by a draw back to their start) into target as
// groups, each ended by a type-128 record. False when source cannot be read
// or target not written (QuietFileError set).
bool GroupContoursByNesting(const std::string& source, const std::string& target);
// The records from position up to the next type-128 record (or the end)
// into group; position moves behind the separator; last is set when no
// separator followed. True when the group holds line or 3D points.
bool ReadNextContourGroup(const std::vector<TVectorRecord>& records, size_t& position,
                          std::vector<TVectorRecord>& group, bool& last);
// Cuts the lines of the path file at their crossings with the contours into
// the result file, each piece starting with a type-11 record. False when
// stopped with Esc (the result then incomplete) or nothing was written.
bool SplitPathAtContours(const std::vector<TVectorRecord>& contours, const std::string& pathName,
                         const std::string& resultName);
// Appends the pieces of piecesName that lie inside the contours (even-odd:
// inside an outer contour and outside its holes) to targetName, each
// starting with a move. Returns the number of pieces kept.
size_t SelectPiecesByContours(const std::string& piecesName, const std::string& targetName,
                              const std::vector<TVectorRecord>& contours);
// One offset ring of the contours of source at distance step into target
// (rewritten), on the side the settings' side flag gives for the contours'
// direction. The global error code carries the offset core's result.
void OffsetContoursOnce(const std::string& source, const std::string& target, TCompensationSettings& settings,
                        float step);
// True when the contours of the file cross themselves or each other (the
// count then reported with message 1616), or when the file holds no
// records; false when they are clean.
bool CheckPathSelfIntersections(const std::string& name);
