// The cut of a path by contours, for the clearing of marked areas.
//
// The cut splits the lines of a path at every crossing with closed contours
// (the boolean operations' crossing index) and keeps the pieces inside the
// contours by the even-odd rule: inside an outer contour and outside its
// holes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/vector_records.h"
#include "paths/compensation_settings.h"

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
