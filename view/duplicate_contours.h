// Removing contours that repeat an earlier contour of the same vector file.
#pragma once

#include <cstdint>
#include <string>

// Removes from the vector file every contour that repeats an earlier one:
// the same box (corners rounded to 0.01), the same record count and, record
// by record, the same type and equal x and y (and z, but for a point's: an
// arc's or a curve's z belongs to its shape). A contour runs
// from a start (type 11) to the record before the next start; records
// before the first start stay in front. The file is moved to "VekAR1.BAK"
// first; when the rewrite fails the file is put back from it. The number
// removed is shown (message 278); returns it. A file with fewer than two
// contours or nothing repeated is not touched.
int32_t RemoveDuplicateContours(const std::string& fileName);
