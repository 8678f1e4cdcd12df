// Island groups of a contour file: an outer contour together with every
// contour inside it, for machining island by island.
//
// Group file layout (13-byte vector records): per group the contours inside
// the outer contour (their point records), then the outer contour, then one
// separator record (type 128, x, y, z 0). Contours taken into no group
// follow at the end without a separator.
//
// The groups are picked window by window over the contours' extent (20 x 20
// bands of rows or columns, or one window): in each window the contour whose
// extent corner (x min, y max) lies nearest to the window's top-left corner
// opens the next group.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/vector_records.h"

// Band modes of OrderContoursIntoGroups.
constexpr int kGroupBandRows = 0;
constexpr int kGroupBandColumns = 1;
constexpr int kGroupOneWindow = 2;
// An exclusion mark no contour carries: every contour may open a group.
constexpr int16_t kGroupExcludeNone = 1;
// Records ReadNextGroupRecords reads at most per call.
constexpr int32_t kGroupRecordsMax = 100000;

// Writes the groups of source into target (rewritten). pen below 1 draws
// nothing. Contours whose start mark (0, -4 or -5 from the start record's
// z) equals exclusion open no group and are copied at the end, unless
// exclusion is 0, which drops the rest. Error code set when source cannot be
// read (its quiet error above 1).
void OrderContoursIntoGroups(const std::string& source, const std::string& target, int16_t pen, int mode,
                             int16_t exclusion);
// The next group of the group file from position (in records) into target
// (rewritten); position moves behind its separator; last is set when the
// file ended without one. True when a group or a separator was found.
bool ReadNextGroupFile(const std::string& groupFile, const std::string& target, int64_t& position, bool& last);
// The in-memory twin: up to kGroupRecordsMax records of the next group into
// records (index receives their count). True when the group holds point
// records or ends at a separator.
bool ReadNextGroupRecords(const std::string& groupFile, std::vector<TVectorRecord>& records, int32_t& index,
                          bool& last, int64_t& position);

// True when (x, y) lies inside the closed contour (odd crossings of the
// horizontal line through it left of it; a line through a vertex is raised
// by 0.0002).
bool TestStartInsideContour(const TVectorRecord* contour, int32_t count, float x, float y);
