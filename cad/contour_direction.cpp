// Contour direction and the oriented append.
//
// Sections: file helpers; reversing files and contours; the nesting index
// (sorted vertex heights, bands); orienting contours by their nesting depth
// and appending them (files and record lists).
#include "cad/contour_direction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/geometry_tolerances.h"
#include "frame/quiet_files.h"
#include "platform/files.h"
#include "frame/progress_bar.h"
#include "view/world_lines.h"

namespace {

constexpr uint16_t kShortWriteError = 101;
// A raise of the level per vertex hit; more would mean a broken input.
constexpr int kMaxLevelRaises = 100000;

bool IsContourType(uint8_t type) { return IsLineOr3DPointType(type) || type == kRecContourStart; }

// Gathers a file's contours with the records that belong to them. Headers,
// tool blocks and layer records between contours keep their place; those
// met inside a contour move to its head, where they still come before its
// points. Other records (arcs, curves) cannot follow a reversal and are
// dropped.
struct TContourWalk {
  std::vector<TVectorRecord> head, contour, tail;
};

// Loads the file whole; false (file left alone) when it cannot be read whole.
bool LoadWhole(const std::string& name, TVectorArray& array) {
  const int64_t bytes = GetFileByteSizeQuiet(name);
  LoadRecordArray(name, array);
  if (bytes > 0 && array.count == 0) {
    FreeRecordArray(array);
    return false;
  }
  return true;
}

// A short write (the disk full) is an error of its own: QuietFileError 101.
void NoteShortWrite(uint32_t written, size_t wanted) {
  if (written < wanted && QuietFileError == 0) QuietFileError = kShortWriteError;
}

// Truncates the file and writes the records (quiet wrappers).
void RewriteWithRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
  plat::TPasFile file;
  plat::Assign(file, name);
  RewriteFileQuiet(file, kVectorRecordSize);
  if (file.state < plat::kFileInput) return;
  uint32_t written = 0;
  if (!records.empty()) BlockWriteQuiet(file, records.data(), static_cast<uint32_t>(records.size()), written);
  NoteShortWrite(written, records.size());
  CloseFileQuiet(file);
}

void DrawContour(const TVectorRecord* records, int32_t count, int16_t colour) {
  SetLinePenMode(13, colour);
  for (int32_t i = 0; i < count; ++i) {
    if (records[i].type == kRecContourStart) MovePenToWorldPoint(records[i].x, records[i].y);
    else DrawLineToWorldPoint(records[i].x, records[i].y);
  }
}

// True when raising the level cannot move it off a vertex (infinite, or the
// raise below its precision): further raises would only repeat the walk.
bool LevelRaiseIsLost(double level) { return !(level + kLevelRaise != level); }

// True when a vertex of the pair lies exactly on the level.
bool OnLevel(const TVectorRecord& a, const TVectorRecord& b, double level) {
  return double(a.y) == level || double(b.y) == level;
}

// The crossing x of the segment a-b with y = level when 0 < t < 1.
bool CrossingX(float ax, float ay, float bx, float by, double level, double& x) {
  const double dy = double(by) - ay;
  if (dy == 0.0) return false;
  const double t = (level - ay) / dy;
  if (!(t > 0.0 && t < 1.0)) return false;
  x = static_cast<float>(ax + (double(bx) - ax) * t);
  return true;
}

bool CrossingX(const TVectorRecord& a, const TVectorRecord& b, double level, double& x) {
  return CrossingX(a.x, a.y, b.x, b.y, level, x);
}

}  // namespace

bool IsAttachedRecordType(uint8_t type) {
  return type == kRecMinCorner || type == kRecMaxCorner || type == kRecPathFactor || type == kRecPathLayer ||
         type == kRecPathEnd || type >= kRecLayer;
}

void ReverseWholeVectorFile(const std::string& name) {
  TVectorArray array;
  if (!LoadWhole(name, array)) return;
  std::vector<TVectorRecord> out;
  out.reserve(static_cast<size_t>(array.count));
  for (int32_t i = array.count - 1; i >= 0; --i) {
    TVectorRecord r = array.records[i];
    r.type = out.empty() ? kRecContourStart : kRecLinePoint;
    out.push_back(r);
  }
  FreeRecordArray(array);
  RewriteWithRecords(name, out);
}

void ReverseContourRecords(TVectorRecord* records, int32_t count, int16_t colour) {
  if (records == nullptr || count <= 0) return;
  float startZ = 0.0f;
  for (int32_t i = 0; i < count; ++i) {
    if (records[i].type == kRecContourStart) startZ = records[i].z;
    records[i].type = kRecLinePoint;
  }
  std::reverse(records, records + count);
  records[0].type = kRecContourStart;
  records[0].z = startZ;
  if (colour >= 0) DrawContour(records, count, colour);
}

namespace {

// The records with every contour reversed (see ReverseFileContours).
void ReverseContoursInto(const TVectorRecord* records, int32_t count, int16_t colour,
                         std::vector<TVectorRecord>& out) {
  out.reserve(out.size() + static_cast<size_t>(std::max(count, 0)));
  TContourWalk walk;
  auto flush = [&] {
    out.insert(out.end(), walk.head.begin(), walk.head.end());
    ReverseContourRecords(walk.contour.data(), static_cast<int32_t>(walk.contour.size()), colour);
    out.insert(out.end(), walk.contour.begin(), walk.contour.end());
    out.insert(out.end(), walk.tail.begin(), walk.tail.end());
    walk.head.clear();
    walk.contour.clear();
    walk.tail.clear();
  };
  for (int32_t i = 0; i < count; ++i) {
    TVectorRecord r = records[i];
    if (r.type == kRecContourStart) {
      if (!walk.contour.empty()) flush();
      walk.contour.push_back(r);
    } else if (IsLineOr3DPointType(r.type)) {
      // Points before any start: their first point is their start.
      if (walk.contour.empty()) r.type = kRecContourStart;
      walk.head.insert(walk.head.end(), walk.tail.begin(), walk.tail.end());
      walk.tail.clear();
      walk.contour.push_back(r);
    } else if (IsAttachedRecordType(r.type)) {
      if (walk.contour.empty()) out.push_back(r);
      else walk.tail.push_back(r);
    }
  }
  if (!walk.contour.empty()) flush();
}

}  // namespace

void ReverseFileContours(const std::string& name, int16_t colour) {
  QuietFileError = 0;
  TVectorArray array;
  if (!LoadWhole(name, array)) return;
  std::vector<TVectorRecord> out;
  ReverseContoursInto(array.records, array.count, colour, out);
  FreeRecordArray(array);
  RewriteWithRecords(name, out);
}

void ReverseRecordContours(const std::vector<TVectorRecord>& records, std::vector<TVectorRecord>& reversed,
                           int16_t colour) {
  reversed.clear();
  ReverseContoursInto(records.data(), static_cast<int32_t>(records.size()), colour, reversed);
}

void FindLeftmostCrossing(const TVectorRecord* records, int32_t count, double& levelY, double& crossingX,
                          bool& descending) {
  crossingX = kNoCrossingX;
  if (records == nullptr || count < 3) return;
  descending = false;
  for (int raises = 0; raises <= kMaxLevelRaises; ++raises) {
    double x = kNoCrossingX;
    bool found = false, down = false, hit = false;
    for (int32_t i = 0; i < count; ++i) {
      const TVectorRecord& previous = records[i == 0 ? 0 : i - 1];
      const TVectorRecord& current = records[i];
      if (OnLevel(previous, current, levelY)) {
        hit = true;
        break;
      }
      double cx;
      if (!CrossingX(previous, current, levelY, cx)) continue;
      if (cx < x) {
        x = cx;
        found = true;
        down = previous.y > current.y;
      }
    }
    if (hit) {
      // At a level not finite or so large that the raise is lost, no raise
      // can leave the vertex: give no crossing at once instead of
      // repeating the same walk.
      if (LevelRaiseIsLost(levelY)) return;
      levelY += kLevelRaise;
      continue;
    }
    crossingX = x;
    descending = found && down;
    return;
  }
}

void IsOuterContour(const TVectorRecord* all, int32_t allCount, const TVectorRecord* contour, int32_t count,
                    bool strict, double& levelY, bool& descending, bool& outer) {
  for (int raises = 0; raises <= kMaxLevelRaises; ++raises) {
    double x0 = kNoCrossingX;
    descending = false;
    FindLeftmostCrossing(contour, count, levelY, x0, descending);
    const double reference = strict ? x0 - kNestingBand : x0;
    int64_t crossings = 0;
    bool hit = false;
    // Segments are pairs of consecutive contour records whose second one is
    // a point; other record types are not geometry and are passed over.
    const TVectorRecord* previous = nullptr;
    for (int32_t i = 0; i < allCount; ++i) {
      const TVectorRecord& current = all[i];
      if (!IsContourType(current.type)) continue;
      const TVectorRecord& from = previous != nullptr ? *previous : current;
      previous = &current;
      if (OnLevel(from, current, levelY)) {
        hit = true;
        break;
      }
      if (current.type == kRecContourStart) continue;
      double cx;
      if (!CrossingX(from, current, levelY, cx)) continue;
      if (strict ? cx < reference : cx - reference < kNestingBand) ++crossings;
    }
    if (hit) {
      if (LevelRaiseIsLost(levelY)) break;
      levelY += kLevelRaise;
      continue;
    }
    outer = strict ? crossings % 2 == 0 : crossings % 2 == 1;
    return;
  }
  outer = true;
}

namespace {

// Bands of the nesting index: about two segments a band, fewer while the
// tall segments would be listed in too many of them.
constexpr int32_t kMaxNestingBands = 65536;

// Sorts floats (no NaN among them) ascending: a radix sort of their bit
// patterns mapped to unsigned order, three passes of 11 bits between the
// values' own storage and one list of keys. Equal values come out together
// as with std::sort (-0 and +0 in either order, which no comparison tells
// apart).
void SortFloats(std::vector<float>& values) {
  constexpr size_t kLeastRadixCount = 1024;
  constexpr int kDigitBits = 11;
  constexpr uint32_t kDigits = 1u << kDigitBits;
  const size_t n = values.size();
  if (n < kLeastRadixCount) {
    std::sort(values.begin(), values.end());
    return;
  }
  auto keyAt = [&](size_t i) {
    uint32_t key;
    std::memcpy(&key, &values[i], sizeof key);
    return key;
  };
  auto putKey = [&](size_t i, uint32_t key) { std::memcpy(&values[i], &key, sizeof key); };
  for (size_t i = 0; i < n; ++i) {
    const uint32_t bits = keyAt(i);
    putKey(i, (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u);
  }
  // Kept between calls: later sorts reuse the storage.
  static thread_local std::vector<uint32_t> keys;
  keys.resize(n);
  uint32_t count[kDigits];
  auto spread = [&](int shift, auto&& from, auto&& to) {
    std::fill(count, count + kDigits, 0u);
    for (size_t i = 0; i < n; ++i) ++count[(from(i) >> shift) & (kDigits - 1)];
    uint32_t sum = 0;
    for (uint32_t& c : count) {
      const uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (size_t i = 0; i < n; ++i) {
      const uint32_t key = from(i);
      to(count[(key >> shift) & (kDigits - 1)]++, key);
    }
  };
  auto keyInList = [&](size_t i) { return keys[i]; };
  auto putInList = [&](size_t i, uint32_t key) { keys[i] = key; };
  spread(0, keyAt, putInList);
  spread(kDigitBits, keyInList, putKey);
  spread(2 * kDigitBits, keyAt, putInList);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t k = keys[i];
    putKey(i, (k & 0x80000000u) != 0 ? k & 0x7FFFFFFFu : ~k);
  }
}

int32_t NestingBand(const TNestingIndex& index, double y) {
  const double cell = std::clamp((y - index.minY) / index.bandH, 0.0, double(index.bands - 1));
  return static_cast<int32_t>(cell);
}

}  // namespace

void BuildNestingIndex(const TVectorRecord* all, int32_t allCount, TNestingIndex& index) {
  // Emptied, not replaced: a reused index keeps its storage.
  index.segments.clear();
  index.bandStart.clear();
  index.bandItems.clear();
  index.vertexY.clear();
  index.minY = index.maxY = 0.0;
  index.bandH = 1.0;
  index.bands = 0;
  index.vertexY.reserve(size_t(std::max(allCount, 0)));
  index.segments.reserve(size_t(std::max(allCount, 0)));
  // The same segments as the plain test: consecutive contour records whose
  // second one is a point. A segment with a y not finite never crosses a
  // level (its t is NaN or outside 0..1), so it is left out.
  const TVectorRecord* previous = nullptr;
  for (int32_t i = 0; i < allCount; ++i) {
    const TVectorRecord& current = all[i];
    if (!IsContourType(current.type)) continue;
    const float y = current.y;
    if (!std::isnan(y)) index.vertexY.push_back(y);
    const TVectorRecord* from = previous;
    previous = &current;
    if (from == nullptr || current.type == kRecContourStart) continue;
    const TNestingSegment s{from->x, from->y, current.x, current.y};
    if (std::isfinite(s.ay) && std::isfinite(s.by)) index.segments.push_back(s);
  }
  SortFloats(index.vertexY);
  const size_t n = index.segments.size();
  if (n == 0) return;
  double minY = index.segments[0].ay, maxY = minY, sumH = 0.0;
  for (const TNestingSegment& s : index.segments) {
    minY = std::min({minY, double(s.ay), double(s.by)});
    maxY = std::max({maxY, double(s.ay), double(s.by)});
    sumH += std::fabs(double(s.by) - s.ay);
  }
  const double h = maxY - minY;
  int32_t bands = std::clamp(static_cast<int32_t>(std::min<size_t>(n / 2, size_t(kMaxNestingBands))), 1,
                             kMaxNestingBands);
  // Each segment is listed in about bands * height / h + 1 bands.
  while (bands > 1 && double(bands) * sumH / h > 4.0 * double(n) + 1000.0) bands /= 2;
  if (!(h > 0.0)) bands = 1;
  index.minY = minY;
  index.maxY = maxY;
  index.bands = bands;
  index.bandH = bands > 1 ? h / bands * (1.0 + 1e-9) : 1.0;
  if (!(index.bandH > 0.0) || !std::isfinite(index.bandH)) {
    index.bands = 1;
    index.bandH = 1.0;
  }
  // Counting pass, then filling: bandStart[b] .. bandStart[b + 1].
  index.bandStart.assign(size_t(index.bands) + 1, 0);
  for (const TNestingSegment& s : index.segments) {
    const int32_t b0 = NestingBand(index, std::min(s.ay, s.by)), b1 = NestingBand(index, std::max(s.ay, s.by));
    for (int32_t b = b0; b <= b1; ++b) ++index.bandStart[size_t(b) + 1];
  }
  for (int32_t b = 0; b < index.bands; ++b) index.bandStart[size_t(b) + 1] += index.bandStart[size_t(b)];
  index.bandItems.resize(size_t(index.bandStart.back()));
  std::vector<int32_t> fill(index.bandStart.begin(), index.bandStart.end() - 1);
  for (size_t k = 0; k < n; ++k) {
    const TNestingSegment& s = index.segments[k];
    const int32_t b0 = NestingBand(index, std::min(s.ay, s.by)), b1 = NestingBand(index, std::max(s.ay, s.by));
    for (int32_t b = b0; b <= b1; ++b) index.bandItems[size_t(fill[size_t(b)]++)] = static_cast<int32_t>(k);
  }
}

void IsOuterContourIndexed(const TNestingIndex& index, const TVectorRecord* contour, int32_t count, bool strict,
                           double& levelY, bool& descending, bool& outer) {
  for (int raises = 0; raises <= kMaxLevelRaises; ++raises) {
    double x0 = kNoCrossingX;
    descending = false;
    FindLeftmostCrossing(contour, count, levelY, x0, descending);
    // A vertex of the set on the level: raise it, as the plain test does.
    const double level = levelY;
    const auto at = std::lower_bound(index.vertexY.begin(), index.vertexY.end(), level,
                                     [](float v, double l) { return double(v) < l; });
    if (at != index.vertexY.end() && double(*at) == level) {
      if (LevelRaiseIsLost(levelY)) break;
      levelY += kLevelRaise;
      continue;
    }
    const double reference = strict ? x0 - kNestingBand : x0;
    int64_t crossings = 0;
    // A segment crosses only a level within its closed y range; outside the
    // set's range (or not finite) none does.
    if (index.bands > 0 && level >= index.minY && level <= index.maxY) {
      const int32_t band = NestingBand(index, level);
      for (int32_t k = index.bandStart[size_t(band)]; k < index.bandStart[size_t(band) + 1]; ++k) {
        const TNestingSegment& s = index.segments[size_t(index.bandItems[size_t(k)])];
        double cx;
        if (!CrossingX(s.ax, s.ay, s.bx, s.by, level, cx)) continue;
        if (strict ? cx < reference : cx - reference < kNestingBand) ++crossings;
      }
    }
    outer = strict ? crossings % 2 == 0 : crossings % 2 == 1;
    return;
  }
  outer = true;
}

namespace {

struct TOrientState {
  const TNestingIndex* index = nullptr;
  bool strict = false, startMarks = false, show = false;
  // Where the records go: the file, or else the record list.
  plat::TPasFile* target = nullptr;
  std::vector<TVectorRecord>* list = nullptr;
  std::vector<TVectorRecord> contour, reversed;
  // Records that belong to the contour in hand (see TContourWalk).
  std::vector<TVectorRecord> head, tail;
  float lowestY = kEmptyExtentsMin, highestY = kEmptyExtentsMax, lowestX = kEmptyExtentsMin;
};

void ResetBounds(TOrientState& state) {
  state.lowestY = kEmptyExtentsMin;
  state.highestY = kEmptyExtentsMax;
  state.lowestX = kEmptyExtentsMin;
}

void Collect(TOrientState& state, const TVectorRecord& r) {
  state.contour.push_back(r);
  // Packed fields are read by value, never bound to references.
  const float x = r.x, y = r.y;
  state.lowestY = std::min(state.lowestY, y);
  state.highestY = std::max(state.highestY, y);
  state.lowestX = std::min(state.lowestX, x);
}

void PutRecords(TOrientState& state, const TVectorRecord* records, size_t count) {
  if (state.list != nullptr) {
    state.list->insert(state.list->end(), records, records + count);
    return;
  }
  uint32_t written = 0;
  if (count > 0) BlockWriteQuiet(*state.target, records, static_cast<uint32_t>(count), written);
  NoteShortWrite(written, count);
}

void WriteRecords(TOrientState& state, std::vector<TVectorRecord>& records) {
  PutRecords(state, records.data(), records.size());
  records.clear();
}

void OrientContour(TOrientState& state);

// Drops, keeps or reverses the buffered contour and writes it with the
// records that belong to it; those stay even when the contour is dropped.
void OrientAndWriteContour(TOrientState& state) {
  WriteRecords(state, state.head);
  OrientContour(state);
  WriteRecords(state, state.tail);
}

void OrientContour(TOrientState& state) {
  std::vector<TVectorRecord>& c = state.contour;
  if (c.size() <= 3) {
    c.clear();
    return;
  }
  double level = (double(state.lowestY) + state.highestY) / 2.0;
  bool descending = false, outer = false;
  IsOuterContourIndexed(*state.index, c.data(), static_cast<int32_t>(c.size()), state.strict, level, descending,
                        outer);
  std::vector<TVectorRecord>* written = &c;
  if (descending != outer) {
    state.reversed.clear();
    for (size_t i = c.size(); i-- > 0;) {
      TVectorRecord r = c[i];
      r.type = state.reversed.empty() ? kRecContourStart : kRecLinePoint;
      state.reversed.push_back(r);
    }
    written = &state.reversed;
  }
  const int16_t colour = outer ? kOuterContourColour : kHoleContourColour;
  if (state.startMarks) (*written)[0].z = outer ? kOuterStartMark : kHoleStartMark;
  PutRecords(state, written->data(), written->size());
  if (state.show) DrawContour(written->data(), static_cast<int32_t>(written->size()), colour);
  if (PollEscapeAbort()) QuietFileError = 1;
  c.clear();
}

// The oriented contours of the records to the state's target.
void OrientRecords(const TVectorRecord* records, int32_t count, TOrientState& state) {
  // Kept between calls: the joins of large results reuse its storage
  // instead of mapping and clearing fresh memory every time.
  static thread_local TNestingIndex index;
  BuildNestingIndex(records, count, index);
  state.index = &index;
  const bool show = state.show;
  bool haveStart = false, open = false;
  TVectorRecord lastStart{};
  for (int32_t i = 0; i < count; ++i) {
    if (show && i % 100 == 0) UpdateProgressBar(i);
    const TVectorRecord& r = records[i];
    if (IsLineOr3DPointType(r.type)) {
      if (!open) {
        ResetBounds(state);
        if (haveStart) {
          Collect(state, lastStart);
        } else {
          // Points before any start: the first of them is the start.
          TVectorRecord start = r;
          start.type = kRecContourStart;
          Collect(state, start);
          haveStart = true;
          lastStart = start;
          open = true;
          continue;
        }
        open = true;
      }
      state.head.insert(state.head.end(), state.tail.begin(), state.tail.end());
      state.tail.clear();
      Collect(state, r);
    } else if (r.type == kRecContourStart) {
      if (open) OrientAndWriteContour(state);
      open = false;
      lastStart = r;
      haveStart = true;
    } else if (IsAttachedRecordType(r.type)) {
      if (open) {
        state.tail.push_back(r);
      } else {
        PutRecords(state, &r, 1);
      }
    }
    if (QuietFileError > 0) break;
  }
  if (QuietFileError == 0 || QuietFileError == 1) OrientAndWriteContour(state);
}

}  // namespace

void AppendContoursOriented(const std::string& source, const std::string& target, bool startMarks, bool show,
                            bool strict) {
  if (GetFileByteSizeQuiet(source) < 2 * static_cast<int64_t>(kVectorRecordSize)) return;
  QuietFileError = 0;
  TVectorArray array;
  if (!LoadWhole(source, array)) return;
  if (array.count <= 2) {
    FreeRecordArray(array);
    return;
  }
  if (show) StartProgressBar(array.count);
  plat::TPasFile file;
  plat::Assign(file, target);
  ResetFileQuiet(file, kVectorRecordSize, 2);
  if (file.state < plat::kFileInput) {
    FreeRecordArray(array);
    return;
  }
  plat::Seek(file, plat::FileSize(file));
  TOrientState state;
  state.strict = strict;
  state.startMarks = startMarks;
  state.show = show;
  state.target = &file;
  OrientRecords(array.records, array.count, state);
  CloseFileQuiet(file);
  FreeRecordArray(array);
}

void AppendContoursOrientedTo(const std::vector<TVectorRecord>& source, std::vector<TVectorRecord>& target,
                              bool startMarks, bool show, bool strict) {
  if (source.size() < 2) return;
  QuietFileError = 0;
  if (source.size() <= 2) return;
  if (show) StartProgressBar(static_cast<int32_t>(source.size()));
  TOrientState state;
  state.strict = strict;
  state.startMarks = startMarks;
  state.show = show;
  state.list = &target;
  OrientRecords(source.data(), static_cast<int32_t>(source.size()), state);
}
