// Sorting a layer's contours into closed and open ones.
#pragma once

#include <string>

// Closed: the end lies at most this far (XY) from the start and the contour
// has more than 2 points.
constexpr double kClosedContourGap = 0.001;

// Appends the contours of input to closedFile when closed and to openFile
// when open; input is not changed. A leading extents head is skipped,
// records other than starts and points are dropped, contours of fewer than
// 2 points are not written, and a closed contour whose end is not exactly
// its start gets one more line point at its start. Esc (polled every 5000
// records), a file that cannot be opened or a short write end it with
// message 8; the contours written so far stay. Returns false then.
bool SortContoursByClosure(const std::string& input, const std::string& closedFile, const std::string& openFile);
