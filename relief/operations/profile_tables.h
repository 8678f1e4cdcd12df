// Profile curves and profile tables.
//
// A profile curve is a polyline of height over distance (x the distance, y
// the height above the base, both mm). Generators never walk the polyline:
// they read a profile table of 10000 heights at equal steps by index.
//
// Profile curve files are headerless; the extension alone decides the
// record size (compared without regard to case):
//   ".LG1", ".TMP"  13-byte TVectorRecord (type, x, y, z)
//   ".H2R", ".PLI"   9-byte TPointRecord  (type, x, y)
//   any other        an empty curve
// The curve is one contour: a type-11 start, then type-10 points, x growing.
// Records of types 135 to 139 are the editor's parameter records: a ".PLI"
// or ".H2R" file carries them as its leading run, a 13-byte file may carry
// them anywhere; loading drops them. At most 2000 records are read.
//
// TProfileTable, in memory (40012 bytes):
//   OFFSET SIZE  DESCRIPTION
//        0     4 length, float mm: the distance the table covers
//        4     4 step, float mm: the distance between two heights
//        8     4 end height, float mm: the height at and past the length
//       12 40000 heights[10000], float mm; height i belongs to i x step
// Heights 0 and 1 are always equal. The empty table: length 0, step 1, end
// height 0.001, heights 0; every curve whose length (last x, after the
// length scale) is 0 or below, or that holds a value that is not finite,
// gives the empty table, so a table's step is always above 0.
//
// File errors go to the quiet error word (QuietFileError: 1001 open,
// 1004 close, 1011 read); nothing is shown and the curve is empty.
#pragma once

#include <cstdint>
#include <string>

#include "frame/point_records.h"

constexpr int kProfileTableHeights = 10000;
constexpr int kProfilePointMax = 2000;       // records read from a curve file
constexpr uint8_t kProfileParamFirstType = 135;  // the editor's parameter records
constexpr uint8_t kProfileParamLastType = 139;

// The empty table's values.
constexpr float kEmptyProfileStep = 1.0f;
constexpr float kProfileEndHeightMin = 0.001f;  // end heights below it are raised to it
// ProfileRisesAboveStart: a height counts as above the start beyond this.
constexpr float kProfileRiseTolerance = 0.002f;

struct TProfileTable {
  float length;
  float step;
  float endHeight;
  float heights[kProfileTableHeights];
};
static_assert(sizeof(TProfileTable) == 40012);

// Up to 2000 points (one record of room spare, as the file loader reads).
struct TProfilePointList {
  int32_t count = 0;
  TPointRecord points[kProfilePointMax + 1] = {};
};

inline bool IsProfileParamRecordType(uint8_t type) {
  return type >= kProfileParamFirstType && type <= kProfileParamLastType;
}

// Record size of a curve file by its extension: 13, 9, or 0 (no curve file).
uint32_t ProfileCurveRecordSize(const std::string& name);

// --- loading --------------------------------------------------------------------------------
// The curve of the file without its parameter records; count 0 when
// nothing could be loaded.
void LoadContourPoints(const std::string& name, TProfilePointList& points);
// LoadContourPoints, then ResampleProfileTable into the caller's table.
void LoadScaledProfileTable(const std::string& name, TProfileTable& table, float lengthScale, float heightScale);
// The table of the file unscaled: its 10000 heights into the caller's array
// and its length, step and end height. FetchProfileTable is the same.
void LoadProfileTable(const std::string& name, float (&heights)[kProfileTableHeights], float& length, float& step,
                      float& endHeight);
void FetchProfileTable(const std::string& name, float (&heights)[kProfileTableHeights], float& length, float& step,
                       float& endHeight);

// --- tables ---------------------------------------------------------------------------------
// The table of the first count points (x the distance from 0, y the height),
// lengths times lengthScale and heights times heightScale. Between points the
// height is linear; two points at the same distance take the later height;
// past the last point the end height. The first point's x is not used: the
// table always starts at distance 0.
void ResampleProfileTable(const TPointRecord* points, int32_t count, TProfileTable& table, float lengthScale,
                          float heightScale);
void SetEmptyProfileTable(TProfileTable& table);
// height := end height - height, for every height.
void InvertProfileTable(TProfileTable& table);
// The largest height (from height 0 up, a later height only when larger).
float MaxOfProfileTable(const TProfileTable& table);
// 1 when any of heights 1 .. 9999 exceeds height 0 by more than 0.002.
int ProfileRisesAboveStart(const TProfileTable& table);
// The height at distance d (the band rule): linear between heights k and
// k + 1 with k = Trunc(d / step), the end height at and past the length;
// k and k + 1 stay inside the table, a distance below 0 reads height 0.
float ProfileHeightAt(const TProfileTable& table, float d);
