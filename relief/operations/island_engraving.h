// Island engraving of the preview's path list ("VekARH0.TMP"): after the
// depth profile dialog has stored its values in block 7 and written the
// engraving tool's header into path layer file 11, the list is prepared
// (points reduced, contours oriented by nesting) and engraved whole or
// island group by island group (an outer contour and every contour inside
// it) by one of four modes:
//   0 distance-sampled engraving of hatch lines;
//   1 the engraving along the depth profile;
//   2 the profile's steps as offsets on both sides of the contour, each at
//     its own depth, the first step inside as a round band;
//   3 round bands inward, round after round, re-engraved along the
//     profile.
// The profile curve "VekAR12.TMP" is read in steps: step n is the pair of
// records n - 1 and n (the last pair repeats past the end), x step the
// distance between them (at least 0.0001), x and y those of record n.
//
// Work files: "VekAR1.TMP" prepared list, "VekAR2.TMP", "VekAR3.TMP",
// "VekAR4.TMP", "VekAR8.TMP", "VekAR9.TMP" scratch, "VekAR11.TMP" the
// island group (deleted at the end).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "paths/compensation_settings.h"

constexpr int kEngravingOutputLayer = 11;
constexpr const char* kEngravingGroupFile = "VekAR11.TMP";
constexpr int32_t kEngravingContourMax = 65536;

// One profile step.
struct TProfileStep {
  float dx = 0, x = 0, y = 0;
};
// The steps of the profile records (see above); fewer than 2 records give
// zeros.
TProfileStep ReadProfileStepOf(const std::vector<TVectorRecord>& profile, int32_t n);

// One contour of the list: its records [first, last] and extent.
struct TIslandContourRange {
  int32_t first = 0, last = 0;
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool done = false;
};
// The contours of the records: a contour starts at a type-11 record and
// ends before the next; a range of a single record is overwritten by the
// next; only type-10 and -12 records widen the extents.
std::vector<TIslandContourRange> ListContourRanges(const std::vector<TVectorRecord>& r);
// Whether the start of contour `inner` lies inside contour `outer` (odd
// crossings to its left; a line through a vertex moves up 0.0002).
bool TestStartInsideGroup(const std::vector<TVectorRecord>& r, const TIslandContourRange& outer,
                          const TIslandContourRange& inner);
// The island groups in the order they are engraved: each an outer contour
// first, then the contours inside it. Fewer than 4 records: none.
std::vector<std::vector<int32_t>> PickEngravingGroups(const std::vector<TVectorRecord>& r,
                                                      std::vector<TIslandContourRange>& ranges);

// Every contour of source appended to target as 3D points at depth: its
// start at z 0, a 3D point at the start, then its points (a point
// coinciding with the one before it left out).
void AppendContoursAtDepth(const std::string& source, const std::string& target, float depth);

// The dispatch of one group file into the output by the mode word of the
// settings; c the cosine of the engraving tool's flank angle.
void RunEngravingMode(const std::string& group, const std::string& output, const TCompensationSettings& s, float c);

// Command 2011.
void RunIslandEngraving();
