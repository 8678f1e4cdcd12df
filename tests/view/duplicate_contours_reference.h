// Removing repeated contours as it stood before the kept contours were
// looked up by hash: contours grouped by sorting their keys, compared
// within their group. Kept unchanged as the oracle: the kept records the
// program must write for a file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/vector_records.h"

namespace duplicate_contours_reference {

constexpr size_t kMaxDuplicateContours = 65536;

struct TDuplicateEntry {
  int64_t first = 0, last = 0;  // record indices, both included
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

inline float RoundedToHundredths(float v) {
  return static_cast<float>(std::nearbyint(static_cast<double>(v) * 100.0) / 100.0);
}

// The contours of the records; false on more contours than the tables hold.
inline bool ListContours(const std::vector<TVectorRecord>& records, std::vector<TDuplicateEntry>& contours) {
  bool pointSinceStart = false;
  for (size_t i = 0; i < records.size(); ++i) {
    const TVectorRecord r = records[i];
    const int64_t index = static_cast<int64_t>(i);
    if (r.type == kRecContourStart) {
      // A start directly after a start replaces it: the earlier one belongs to no contour.
      const bool replaces = !contours.empty() && !pointSinceStart && contours.back().last + 1 == index;
      if (!replaces) {
        if (contours.size() >= kMaxDuplicateContours) return false;
        contours.push_back(TDuplicateEntry{});
      }
      TDuplicateEntry& c = contours.back();
      c.first = c.last = index;
      c.minX = c.maxX = r.x;
      c.minY = c.maxY = r.y;
      pointSinceStart = false;
      continue;
    }
    if (contours.empty()) continue;
    TDuplicateEntry& c = contours.back();
    c.last = index;
    if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
      pointSinceStart = true;
      const float x = r.x, y = r.y;
      c.minX = std::min(c.minX, x);
      c.maxX = std::max(c.maxX, x);
      c.minY = std::min(c.minY, y);
      c.maxY = std::max(c.maxY, y);
    }
  }
  return true;
}

// Records of one kind with the same numbers; a point's z is left out.
inline bool SameRecords(const std::vector<TVectorRecord>& records, const TDuplicateEntry& a, const TDuplicateEntry& b) {
  for (int64_t k = 0; k <= a.last - a.first; ++k) {
    const TVectorRecord& ra = records[static_cast<size_t>(a.first + k)];
    const TVectorRecord& rb = records[static_cast<size_t>(b.first + k)];
    const float ax = ra.x, ay = ra.y, az = ra.z, bx = rb.x, by = rb.y, bz = rb.z;
    if (ra.type != rb.type || ax != bx || ay != by) return false;
    const bool point = ra.type == kRecLinePoint || ra.type == kRecContourStart || ra.type == kRec3DPoint;
    if (!point && az != bz) return false;
  }
  return true;
}

// A float as an unsigned number of the same order; -0 counts as 0.
inline uint32_t OrderedBits(float v) {
  if (v == 0.0f) v = 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// The grouping key of a contour: its rounded corners and record count.
struct TContourKey {
  uint32_t corner[4];
  int64_t span;
  uint32_t index;
};

inline bool KeyLess(const TContourKey& a, const TContourKey& b) {
  for (int k = 0; k < 4; ++k)
    if (a.corner[k] != b.corner[k]) return a.corner[k] < b.corner[k];
  if (a.span != b.span) return a.span < b.span;
  return a.index < b.index;
}

inline bool SameKey(const TContourKey& a, const TContourKey& b) {
  return std::equal(a.corner, a.corner + 4, b.corner) && a.span == b.span;
}

// Marks every contour that repeats an earlier one; returns the count.
// Only contours of the same rounded box and record count can repeat each
// other, so they are grouped by that key (sorted, ties by index) and
// compared within their group, earliest first. A box with a corner that is
// no number equals no other box and is left out.
inline int32_t MarkDuplicates(const std::vector<TVectorRecord>& records, const std::vector<TDuplicateEntry>& contours,
                       std::vector<uint8_t>& duplicate) {
  std::vector<TContourKey> keys;
  keys.reserve(contours.size());
  for (size_t i = 0; i < contours.size(); ++i) {
    const TDuplicateEntry& c = contours[i];
    const float corners[4] = {c.minX, c.minY, c.maxX, c.maxY};
    if (std::any_of(corners, corners + 4, [](float v) { return std::isnan(v); })) continue;
    TContourKey key{{}, c.last - c.first, static_cast<uint32_t>(i)};
    for (int k = 0; k < 4; ++k) key.corner[k] = OrderedBits(corners[k]);
    keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end(), KeyLess);
  int32_t removed = 0;
  for (size_t start = 0; start < keys.size();) {
    size_t end = start + 1;
    while (end < keys.size() && SameKey(keys[end], keys[start])) ++end;
    for (size_t i = start; i < end; ++i) {
      if (duplicate[keys[i].index]) continue;
      for (size_t j = i + 1; j < end; ++j) {
        if (duplicate[keys[j].index]) continue;
        if (SameRecords(records, contours[keys[i].index], contours[keys[j].index])) {
          duplicate[keys[j].index] = 2;
          ++removed;
        }
      }
    }
    start = end;
  }
  return removed;
}

// The records the removal keeps (all of them where it removes nothing or
// the file holds more contours than the tables).
inline std::vector<TVectorRecord> KeptRecords(const std::vector<TVectorRecord>& records) {
  std::vector<TDuplicateEntry> contours;
  if (!ListContours(records, contours) || contours.size() < 2) return records;
  for (TDuplicateEntry& c : contours) {
    c.minX = RoundedToHundredths(c.minX);
    c.minY = RoundedToHundredths(c.minY);
    c.maxX = RoundedToHundredths(c.maxX);
    c.maxY = RoundedToHundredths(c.maxY);
  }
  std::vector<uint8_t> duplicate(contours.size(), 0);
  if (MarkDuplicates(records, contours, duplicate) == 0) return records;
  std::vector<TVectorRecord> kept;
  size_t head = 0;
  while (head < records.size() && records[head].type != kRecContourStart) ++head;
  kept.assign(records.begin(), records.begin() + std::ptrdiff_t(head));
  for (size_t i = 0; i < contours.size(); ++i)
    if (!duplicate[i])
      kept.insert(kept.end(), records.begin() + contours[i].first, records.begin() + contours[i].last + 1);
  return kept;
}

}  // namespace duplicate_contours_reference
