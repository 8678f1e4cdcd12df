// Profile curves loaded from their files and resampled into profile tables;
// see profile_tables.h.
#include "relief/operations/profile_tables.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/file_helpers.h"
#include "frame/quiet_files.h"
#include "model/vector_records.h"
#include "view/curves_to_lines.h"

namespace {

constexpr uint32_t kVectorRecordBytes = sizeof(TVectorRecord);
constexpr uint32_t kPointRecordBytes = sizeof(TPointRecord);

// Reads up to kProfilePointMax records of the given size into buffer;
// returns the count read (0 after a failure, with the quiet error word set).
uint32_t ReadCurveRecords(const std::string& name, uint32_t recordSize, void* buffer) {
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, recordSize, 0);
  if (f.state < plat::kFileInput) return 0;
  uint32_t count = 0;
  BlockReadQuiet(f, buffer, kProfilePointMax, count);
  CloseFileQuiet(f);
  assert(count <= uint32_t(kProfilePointMax));
  return count;
}

bool PointIsFinite(const TPointRecord& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

uint32_t ProfileCurveRecordSize(const std::string& name) {
  switch (GetRecordFileKind(name)) {
    case 0: return kVectorRecordBytes;
    case 1: return kPointRecordBytes;
    default: return 0;
  }
}

// --- loading --------------------------------------------------------------------------------

void LoadContourPoints(const std::string& name, TProfilePointList& points) {
  points.count = 0;
  const uint32_t recordSize = ProfileCurveRecordSize(name);
  if (recordSize == kVectorRecordBytes) {
    std::vector<TVectorRecord> records(kProfilePointMax + 1);
    records.resize(ReadCurveRecords(name, recordSize, records.data()));
    // A profile drawn with arcs or curves: the points along them, not the
    // arc's radius and angles taken for a point.
    if (HoldsCurveRecords(records)) records = DrawingRecordsAsLines(records);
    const uint32_t n = uint32_t(std::min<size_t>(records.size(), kProfilePointMax));
    for (uint32_t i = 0; i < n; ++i) {
      if (IsProfileParamRecordType(records[i].type)) continue;
      points.points[points.count++] = TPointRecord{records[i].type, records[i].x, records[i].y};
    }
  } else if (recordSize == kPointRecordBytes) {
    const uint32_t n = ReadCurveRecords(name, recordSize, points.points);
    uint32_t lead = 0;
    while (lead < n && IsProfileParamRecordType(points.points[lead].type)) ++lead;
    std::memmove(points.points, points.points + lead, (n - lead) * sizeof(TPointRecord));
    points.count = int32_t(n - lead);
  }
  assert(points.count >= 0 && points.count <= kProfilePointMax);
}

void LoadScaledProfileTable(const std::string& name, TProfileTable& table, float lengthScale, float heightScale) {
  auto points = std::make_unique<TProfilePointList>();
  LoadContourPoints(name, *points);
  ResampleProfileTable(points->points, points->count, table, lengthScale, heightScale);
}

void LoadProfileTable(const std::string& name, float (&heights)[kProfileTableHeights], float& length, float& step,
                      float& endHeight) {
  auto table = std::make_unique<TProfileTable>();
  LoadScaledProfileTable(name, *table, 1.0f, 1.0f);
  std::memcpy(heights, table->heights, sizeof heights);
  length = table->length;
  step = table->step;
  endHeight = table->endHeight;
}

void FetchProfileTable(const std::string& name, float (&heights)[kProfileTableHeights], float& length, float& step,
                       float& endHeight) {
  LoadProfileTable(name, heights, length, step, endHeight);
}

// --- tables ---------------------------------------------------------------------------------

void SetEmptyProfileTable(TProfileTable& table) {
  table.length = 0;
  table.step = kEmptyProfileStep;
  table.endHeight = kProfileEndHeightMin;
  std::fill(std::begin(table.heights), std::end(table.heights), 0.0f);
}

void ResampleProfileTable(const TPointRecord* points, int32_t count, TProfileTable& table, float lengthScale,
                          float heightScale) {
  // A curve without length would give a step of 0 or below, and every
  // reader's index distance / step would run away: it is the empty profile.
  // So is a curve holding a value that is not a number.
  const bool finite = count > 0 && std::all_of(points, points + count, PointIsFinite) &&
                      std::isfinite(lengthScale) && std::isfinite(heightScale);
  const float length = count > 0 ? points[count - 1].x : 0.0f;
  const float step = length / float(kProfileTableHeights - 1);
  const float scaledLength = length * lengthScale, scaledStep = step * lengthScale;
  // A length so small that its step (or the scaled one) is 0 is no length either.
  if (!finite || !(step > 0) || !(scaledStep > 0) || !std::isfinite(scaledLength)) {
    SetEmptyProfileTable(table);
    return;
  }
  const float lastHeight = points[count - 1].y;
  float endHeight = std::max(lastHeight, kProfileEndHeightMin);
  int32_t i = 1;
  for (int j = 1; j < kProfileTableHeights; ++j) {
    const float d = float(j) * step;
    while (i < count && d > points[i].x) ++i;
    if (i < count) {
      const TPointRecord& a = points[i - 1];
      const TPointRecord& b = points[i];
      const double span = double(b.x) - double(a.x);
      // A segment of no length takes its later point's height.
      const double h = span == 0 ? double(b.y) : double(b.y) - (double(b.y) - a.y) * (double(b.x) - d) / span;
      table.heights[j] = float(h * heightScale);
    } else {
      table.heights[j] = endHeight * heightScale;
    }
  }
  table.heights[0] = table.heights[1];
  table.length = scaledLength;
  table.step = scaledStep;
  endHeight *= heightScale;
  table.endHeight = endHeight;
  assert(table.step > 0);
}

void InvertProfileTable(TProfileTable& table) {
  for (float& h : table.heights) h = table.endHeight - h;
}

float MaxOfProfileTable(const TProfileTable& table) {
  float highest = table.heights[0];
  for (int i = 1; i < kProfileTableHeights; ++i)
    if (table.heights[i] > highest) highest = table.heights[i];
  return highest;
}

int ProfileRisesAboveStart(const TProfileTable& table) {
  const float limit = table.heights[0] + kProfileRiseTolerance;
  for (int i = 1; i < kProfileTableHeights; ++i)
    if (table.heights[i] > limit) return 1;
  return 0;
}

float ProfileHeightAt(const TProfileTable& table, float d) {
  if (!(table.step > 0) || !(d < table.length)) return table.endHeight;  // NaN reads the end height too
  if (d <= 0) return table.heights[0];
  const double q = double(d) / table.step;
  // d below the length keeps k below 9999 on paper; rounding can reach it,
  // and k + 1 must stay inside the table.
  const int k = int(std::min(std::trunc(q), double(kProfileTableHeights - 1)));
  const int next = std::min(k + 1, kProfileTableHeights - 1);
  assert(k >= 0 && k < kProfileTableHeights);
  const double fraction = q - k;
  return float(table.heights[k] + fraction * (double(table.heights[next]) - table.heights[k]));
}
