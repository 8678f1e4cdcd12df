#include "view/duplicate_contours.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/whole_file_save.h"
#include "model/vector_records.h"
#include "model/vector_store.h"

namespace {

constexpr size_t kMaxDuplicateContours = 65536;

struct TDuplicateEntry {
  int64_t first = 0, last = 0;  // record indices, both included
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// std::nearbyint in the default rounding mode without the library call: a
// magnitude below 2^52 plus 2^52 lies where doubles are whole numbers, so
// the sum rounds it to the nearest, ties to even; larger ones are whole.
float RoundedToHundredths(float v) {
  constexpr double kWhole = 4503599627370496.0;  // 2^52
  const double x = static_cast<double>(v) * 100.0;
  const double rounded = std::fabs(x) < kWhole ? std::copysign((std::fabs(x) + kWhole) - kWhole, x) : x;
  return static_cast<float>(rounded / 100.0);
}

// The contours of the records; false on more contours than the tables hold.
bool ListContours(const std::vector<TVectorRecord>& records, std::vector<TDuplicateEntry>& contours) {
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

bool SameRecords(const std::vector<TVectorRecord>& records, const TDuplicateEntry& a, const TDuplicateEntry& b) {
  for (int64_t k = 0; k <= a.last - a.first; ++k) {
    const TVectorRecord& ra = records[static_cast<size_t>(a.first + k)];
    const TVectorRecord& rb = records[static_cast<size_t>(b.first + k)];
    const float ax = ra.x, ay = ra.y, bx = rb.x, by = rb.y;
    if (ax != bx || ay != by) return false;
  }
  return true;
}

// A float as an unsigned number of the same order; -0 counts as 0.
uint32_t OrderedBits(float v) {
  if (v == 0.0f) v = 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// The grouping key of a contour: its rounded corners and record count.
struct TContourKey {
  uint32_t corner[4];
  int64_t span;
};

bool SameKey(const TContourKey& a, const TContourKey& b) {
  return a.corner[0] == b.corner[0] && a.corner[1] == b.corner[1] && a.corner[2] == b.corner[2] &&
         a.corner[3] == b.corner[3] && a.span == b.span;
}

uint64_t KeyHash(const TContourKey& k) {
  uint64_t h = uint64_t(k.span) * 0x9E3779B97F4A7C15ull;
  for (const uint32_t c : k.corner) h = (h ^ c) * 0x100000001B3ull + (h >> 29);
  return h ^ (h >> 32);
}

// Marks every contour that repeats an earlier one; returns the count.
// Only contours of the same rounded box and record count can repeat each
// other. The contours are taken in file order; each looks among the kept
// contours of its key (a hash table of chains) for one with the same
// records, and is marked when it finds one. Equal records are a relation
// that holds both ways and passes on, so a repeat always finds the first
// of its kind kept. A box with a corner that is no number equals no other
// box and is left out.
int32_t MarkDuplicates(const std::vector<TVectorRecord>& records, const std::vector<TDuplicateEntry>& contours,
                       std::vector<uint8_t>& duplicate) {
  std::vector<TContourKey> keys(contours.size());
  size_t buckets = 16;
  while (buckets < 2 * contours.size()) buckets *= 2;
  std::vector<int32_t> heads(buckets, -1), next(contours.size(), -1);
  int32_t removed = 0;
  for (size_t i = 0; i < contours.size(); ++i) {
    const TDuplicateEntry& c = contours[i];
    const float corners[4] = {c.minX, c.minY, c.maxX, c.maxY};
    if (std::any_of(corners, corners + 4, [](float v) { return std::isnan(v); })) continue;
    TContourKey& key = keys[i];
    key = TContourKey{{}, c.last - c.first};
    for (int k = 0; k < 4; ++k) key.corner[k] = OrderedBits(corners[k]);
    int32_t& head = heads[KeyHash(key) & (buckets - 1)];
    bool repeats = false;
    for (int32_t kept = head; kept >= 0 && !repeats; kept = next[size_t(kept)])
      repeats = SameKey(keys[size_t(kept)], key) && SameRecords(records, contours[size_t(kept)], c);
    if (repeats) {
      duplicate[i] = 2;
      ++removed;
      continue;
    }
    next[i] = head;
    head = int32_t(i);
  }
  return removed;
}

}  // namespace

int32_t RemoveDuplicateContours(const std::string& fileName) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(fileName, -1, records) || records.empty()) return 0;
  std::vector<TDuplicateEntry> contours;
  if (!ListContours(records, contours) || contours.size() < 2) return 0;  // overflow: the file stays as it is
  for (TDuplicateEntry& c : contours) {
    c.minX = RoundedToHundredths(c.minX);
    c.minY = RoundedToHundredths(c.minY);
    c.maxX = RoundedToHundredths(c.maxX);
    c.maxY = RoundedToHundredths(c.maxY);
  }
  std::vector<uint8_t> duplicate(contours.size(), 0);
  const int32_t removed = MarkDuplicates(records, contours, duplicate);
  if (removed == 0) return 0;
  // The kept records close up in place. Records before the first start (an
  // extents head, a path block's tool header) belong to no contour and stay
  // in front.
  size_t kept = 0;
  while (kept < records.size() && records[kept].type != kRecContourStart) ++kept;
  for (size_t i = 0; i < contours.size(); ++i) {
    if (duplicate[i]) continue;
    const size_t first = static_cast<size_t>(contours[i].first), count = static_cast<size_t>(contours[i].last) + 1 - first;
    if (first != kept) std::memmove(&records[kept], &records[first], count * sizeof(TVectorRecord));
    kept += count;
  }
  // The only copy of the drawing is never lost: after a failure or a kill
  // at any step the file is the old one or the new one, whole.
  if (!SaveWholeFileBytes(fileName, records.data(), kept * sizeof(TVectorRecord))) return 0;
  std::string count = std::to_string(removed);
  if (count.size() < 8) count.insert(0, 8 - count.size(), ' ');
  ShowErrorText(count + GetMessageText(278, 29));
  return removed;
}
