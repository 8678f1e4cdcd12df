// The segment area (kind "STREKA"): a profile curve swept along every
// polyline of the marked objects, laid on top of the current relief. Each
// segment is a band as wide as the profile on both sides (height by
// distance from the segment), joined to its neighbours by round caps at
// corners and ends or, where the direction turns by 2 degrees or less, by
// a wedge on the outer side of the turn; with the fill flag the inside of
// closed contours is raised to the profile's highest value. Every height
// stands on the base relief: a cell takes base + round((profile height +
// lower limit) / Z unit) when that is higher (a cap takes the base at its
// centre once). The work buffer merges by the maximum. A 16-bit
// computation: in float mode the base is the float work relief in the work
// buffer's Z units and the buffer converts on its close.
//
// Profile table (unscaled): length L, step L / 9999, end height and 10000
// heights; the height at distance d < L is heights[trunc(d / step)], the
// end height from L on.
//
// Property line "STREKA": the profile name in quotes, the reserved byte,
// the mode, the lower limit, the fill byte (texture_operation_params.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/point_records.h"
#include "model/vector_records.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/generator_frame.h"
#include "relief/operations/profile_tables.h"
#include "relief/operations/texture_operation_params.h"

constexpr int16_t kMsgSegmentAreaTitle = 2220;
constexpr int16_t kMsgSegmentAreaFill = 2221;
constexpr int16_t kMsgSegmentAreaProfile = 1951;
constexpr int16_t kMsgSegmentAreaLowerLimit = 1969;
constexpr int16_t kMsgSegmentAreaYes = 100, kMsgSegmentAreaNo = 101;
constexpr int16_t kMsgSegmentAreaNoLength = 5015;  // a profile without length

// A joint turning by more than this many degrees is a corner (caps).
constexpr double kSegmentCornerDegrees = 2;
// A point this close to its predecessor is left out.
constexpr float kSegmentPointMinDistance = 0.001f;
// A following segment shorter than this makes a corner.
constexpr double kSegmentShortest = 0.0001;
// A band row whose crossings come out odd moves up by step Y / 20, at most
// this many times.
constexpr int kSegmentBandRetries = 6;
// Records read from the store at a time: a checked block read moves at
// most 65535 bytes.
constexpr uint32_t kSegmentBlockRecords = 5000;

// The dialog's rows: profile, fill, lower limit, OK.
constexpr int kSegmentProfileRow = 1, kSegmentFillRow = 2, kSegmentLowerRow = 3, kSegmentOkRow = 4;

extern const TGeneratorKind SegmentAreaKind;

// The entry: non-zero makes a new operation, 0 edits the one in the store.
void GenerateSegmentAreaRelief(uint8_t flag);
void ReplaySegmentArea(int32_t n);
// The popup the dialog shows for the values.
void BuildSegmentAreaPopup(const TGeneratorRun& run, const TSegmentAreaParams& p, TPopupList& list);

// (2 sin((180 - 2) / 2 degrees))^2: |u + v|^2 of two unit directions below
// it is a corner.
double ComputeCornerThreshold();

// The sweep's state: the relief's header and rows (work rows and base rows
// in position order, the base in the work buffer's Z units), the profile,
// the lower limit and the echo flag.
struct TSegmentSweep {
  TReliefGrid* work = nullptr;
  const std::vector<std::vector<int16_t>>* base = nullptr;
  TProfileTable* profile = nullptr;
  float lowerLimit = 0;
  bool echo = false;
  double cornerThreshold = 0;
};
// The base value at a place: the nearest cell, both indices clamped.
int32_t SegmentBaseAt(const TSegmentSweep& s, float x, float y);
// The profile's height at distance d.
float SegmentProfileHeight(const TProfileTable& t, double d);
void StampRoundCap(const TSegmentSweep& s, const TVectorRecord& p);
// A convex outline of n points filled row by row; each cell takes its
// distance to the segment a..b. False after Esc (ErrorCode 1).
bool FillBandOutline(const TSegmentSweep& s, const TVectorRecord* outline, int n, const TVectorRecord& a,
                     const TVectorRecord& b);
// The segment p0..p1; next is the following point (ignored when final).
void StampSegment(const TSegmentSweep& s, const TVectorRecord& p0, const TVectorRecord& p1,
                  const TVectorRecord& next, bool final);
// One polyline swept in order (points closer than 0.001 to their
// predecessor left out, except the first after the start).
void SweepPolyline(const TSegmentSweep& s, const std::vector<TVectorRecord>& points);

// The computation into the work buffer (mode 1 merges by the maximum).
void ComputeSegmentArea(const std::string& profileName, uint8_t mode, bool echo, bool fill, float lowerLimit);
