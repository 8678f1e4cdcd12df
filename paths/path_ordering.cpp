// The sort menu and the orderings of contours and paths.
//
// Sections: contour reading and helpers; the quiet error word; shortest
// travel; nesting; reversal and moves; numbers and the menu.
#include "paths/path_ordering.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "commands/contour_split.h"
#include "commands/input_wait.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/record_walk.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/nearest_search.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "ui/popup_list.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "view/contour_sorting.h"
#include "view/curves_to_lines.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgSortTitle = 1443;
constexpr int16_t kMsgPickContour = 1168;
constexpr int16_t kMsgPickPoint = 32;
constexpr int16_t kMsgTooFewRecords = 62;
// More contours than this make ReverseContourOrder give up with ErrorCode 101 and leave the file
// as it is.
constexpr int32_t kMaxRanges = 65535;
// Not a limit: above this number the nesting only shows a notice before the long search.
constexpr int32_t kManyContours = 32000;
// Band windows a side: 20 steps plus one for rounding at the far edge.
constexpr int kMostBands = 21;

// These names overlap with BuildSortCandidateName: VekAR3 to VekAR5 are also the candidates of
// strategies 2 to 4. The shortest-travel sort must therefore not run while a nesting sort still
// needs its scratch files.
const char* const kNestClosed = "VekAR2.TMP";
const char* const kNestOpen = "VekAR3.TMP";
const char* const kNestTree = "VekAR4.TMP";
const char* const kNestLevels = "VekAR5.TMP";
// Kept apart from the candidate names, because SortPathLayerFile lets the shortest-travel sort
// work on this file while the candidates are written.
const char* const kPathBody = "VekAR10.TMP";

bool IsStart(const TVectorRecord& r) { return r.type == kRecContourStart; }

// Index of the first contour start; the records before it are the file head.
size_t HeadLength(const std::vector<TVectorRecord>& records) {
  // A file without any contour start is head throughout, so the result is the record count and
  // loops that begin there do nothing.
  for (size_t i = 0; i < records.size(); ++i)
    if (IsStart(records[i])) return i;
  return records.size();
}

// The table of records as a list of entries; the quiet error word as the
// table builder leaves it.
bool BuildEntries(const std::string& file, std::vector<TContourEntry>& entries, TExtentsPair& extent) {
  entries.clear();
  QuietIoError = 0;
  // The table is made on the heap, and a failed allocation is turned into word 1101 so that the
  // caller can report it like a file error.
  std::unique_ptr<TContourTable> table(new (std::nothrow) TContourTable());
  if (!table) {
    QuietIoError = 1101;
    return false;
  }
  ResetContourTable(*table);
  plat::TPasFile f;
  plat::Assign(f, file);
  ResetFileQuiet(f, kVectorRecordSize, 0);
  if (QuietIoError != 0) {
    QuietIoError = 1103;
    return false;
  }
  // Stays -1 when the table builder finds nothing, and then the copying loop below does not run.
  int32_t last = -1;
  BuildContourTable(f, last, *table, 0.0f);
  CloseFileQuiet(f);
  // The builder's word is set aside here and put back at the end, so that loading the entries and
  // freeing the table cannot hide it. Entries read before an error are still handed over.
  const uint16_t word = QuietIoError;
  for (int32_t i = 0; i <= last; ++i) {
    LoadContour(*table, i);
    entries.push_back(table->entry);
  }
  extent = table->extents;
  FreeContourTable(*table);
  QuietIoError = word;
  return word == 0;
}

void AppendContour(const std::vector<TVectorRecord>& records, const TContourEntry& e, std::vector<TVectorRecord>& out) {
  // endIndex is the last record of the contour, not one past it, and is cut to the file's length.
  const int32_t last = std::min<int32_t>(e.endIndex, int32_t(records.size()) - 1);
  for (int32_t k = e.startIndex; k <= last; ++k) out.push_back(records[size_t(k)]);
}

// Stable order of the entries by key; entries whose key is not a number last
// in table order.
template <typename Key>
void OrderByKey(size_t n, Key key, std::vector<int32_t>& order) {
  std::vector<std::pair<double, int32_t>> keyed;
  std::vector<int32_t> rest;
  for (size_t i = 0; i < n; ++i) {
    const double k = key(i);
    // A key that is no number compares false with everything, which breaks the ordering
    // std::stable_sort relies on, so such entries are kept out of the sort.
    if (std::isnan(k))
      rest.push_back(int32_t(i));
    else
      keyed.emplace_back(k, int32_t(i));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  order.clear();
  for (const auto& k : keyed) order.push_back(k.second);
  order.insert(order.end(), rest.begin(), rest.end());
}

// The repeated selection: each pass takes the entry not yet taken with the
// strictly smallest key (ties: the lower index); keys that are not numbers
// never win, and such entries come last in table order.
template <typename Key>
void SelectByKey(size_t n, Key key, std::vector<int32_t>& order) {
  std::vector<uint8_t> used(n, 0);
  order.clear();
  for (;;) {
    int32_t best = -1;
    double bestKey = 0;
    for (size_t i = 0; i < n; ++i) {
      if (used[i]) continue;
      // The key function also gets the picks made so far, so a key may depend on the last one; it
      // is therefore computed anew for each open entry in each pass.
      const double k = key(i, order);
      if (std::isnan(k)) continue;
      if (best < 0 || k < bestKey) {
        best = int32_t(i);
        bestKey = k;
      }
    }
    if (best < 0) break;
    used[size_t(best)] = 1;
    order.push_back(best);
  }
  for (size_t i = 0; i < n; ++i)
    if (!used[i]) order.push_back(int32_t(i));
}

// Band windows: rows from the top down, positions from the left; at each
// position every start in the window is taken, nearest to the position first.
bool PlanBands(const std::vector<TContourEntry>& entries, const TExtentsPair& extent, bool useIndex,
               std::vector<int32_t>& order) {
  order.clear();
  const size_t n = entries.size();
  const double xMin = extent.minCorner.x, yMin = extent.minCorner.y;
  const double xMax = extent.maxCorner.x, yMax = extent.maxCorner.y;
  // A twentieth of the extent, but at least 2: a width of 300 gives steps of 15, a width of 10
  // steps of 2 and not 0.5. The lower bound also keeps the step above 0 when all starts share one
  // x or y.
  const double stepX = std::max((xMax - xMin) / 20.0, 2.0);
  const double stepY = std::max((yMax - yMin) / 20.0, 2.0);
  std::vector<uint8_t> used(n, 0);
  std::vector<int32_t> open(n);
  for (size_t i = 0; i < n; ++i) open[i] = int32_t(i);
  auto inWindow = [&](int32_t i, double cx, double cy) {
    // The window is bounded only to the right and below. With xMin = 0 and steps of 15 the
    // position at 30 takes starts up to x = 45, and a start further left or higher that is still
    // open falls in as well.
    return double(entries[size_t(i)].startX) <= cx + stepX && double(entries[size_t(i)].startY) >= cy - stepY;
  };
  auto gap = [&](int32_t i, double cx, double cy) {
    return ComputeDistanceXY(cx, cy, entries[size_t(i)].startX, entries[size_t(i)].startY);
  };
  if (std::isfinite(stepX) && std::isfinite(stepY)) {
    // The band counters bound the loops: far from the origin a 2 mm step can
    // be below the spacing of doubles and leave cx or cy unchanged.
    int row = 0;
    for (double cy = yMax; cy >= yMin && row <= kMostBands; cy -= stepY, ++row) {
      int column = 0;
      for (double cx = xMin; cx <= xMax && column <= kMostBands; cx += stepX, ++column) {
        // Both branches give the same order. The first works on a shrinking list of open entries
        // and sorts a window once; the second searches all entries for each pick. Equal gaps go to
        // the lower index in both, as open stays in ascending order.
        if (useIndex) {
          std::vector<std::pair<double, int32_t>> window;
          size_t kept = 0;
          for (int32_t i : open) {
            if (inWindow(i, cx, cy) && !std::isnan(gap(i, cx, cy)))
              window.emplace_back(gap(i, cx, cy), i);
            else
              open[kept++] = i;
          }
          open.resize(kept);
          std::stable_sort(window.begin(), window.end(),
                           [](const auto& a, const auto& b) { return a.first < b.first; });
          for (const auto& w : window) {
            used[size_t(w.second)] = 1;
            order.push_back(w.second);
          }
        } else {
          for (;;) {
            int32_t best = -1;
            double bestGap = 0;
            for (size_t i = 0; i < n; ++i) {
              if (used[i] || !inWindow(int32_t(i), cx, cy)) continue;
              const double d = gap(int32_t(i), cx, cy);
              if (std::isnan(d)) continue;
              if (best < 0 || d < bestGap) {
                best = int32_t(i);
                bestGap = d;
              }
            }
            if (best < 0) break;
            used[size_t(best)] = 1;
            order.push_back(best);
          }
        }
        // Asked once per position. On Esc the order is only partly filled, and the caller must not
        // use it.
        if (PollEscapeAbort()) return false;
      }
    }
  }
  // Starts no window reached (not a finite point) keep their table order.
  for (size_t i = 0; i < n; ++i)
    if (!used[i]) order.push_back(int32_t(i));
  return true;
}

}  // namespace

// --- the quiet error word ---------------------------------------------------------

uint16_t GetProgramStateWord() { return QuietIoError; }
void ClearProgramStateWord() { QuietIoError = 0; }

// --- shortest travel -------------------------------------------------------------

std::string BuildSortCandidateName(int strategy) {
  static const char* const kNames[5] = {"VekAR7.TMP", "VekAR3.TMP", "VekAR4.TMP", "VekAR5.TMP", "VekAR6.TMP"};
  return strategy >= 1 && strategy <= 5 ? kNames[strategy - 1] : "";
}

bool PlanSortStrategy(const std::vector<TContourEntry>& entries, const TExtentsPair& extent, int strategy,
                      bool useIndex, std::vector<int32_t>& order) {
  const size_t n = entries.size();
  // The travel is planned from the upper left corner of the extent; y grows upwards here, so the
  // top is the largest y.
  const double left = extent.minCorner.x, top = extent.maxCorner.y;
  switch (strategy) {
    case 1:
      return PlanBands(entries, extent, useIndex, order);
    case 2:
      // Keys relative to the previous pick keep the order of the start y.
      if (useIndex) {
        OrderByKey(n, [&](size_t i) { return double(entries[i].startY); }, order);
      } else {
        // In one pass the same reference is subtracted from each key, so it does not change which
        // is smallest. Starts at y = 5, 1 and 3 are taken as 1, 3, 5, just as the sorted branch
        // does.
        SelectByKey(n, [&](size_t i, const std::vector<int32_t>& o) {
          const double ref = o.empty() ? top : double(entries[size_t(o.back())].startY);
          return double(entries[i].startY) - ref;
        }, order);
      }
      return true;
    case 3:
      if (useIndex) {
        OrderByKey(n, [&](size_t i) { return double(entries[i].startX); }, order);
      } else {
        SelectByKey(n, [&](size_t i, const std::vector<int32_t>& o) {
          const double ref = o.empty() ? left : double(entries[size_t(o.back())].startX);
          return double(entries[i].startX) - ref;
        }, order);
      }
      return true;
    case 4: {
      // The distance is measured from the fixed corner and not from the previous pick, so the
      // contours come in growing rings around it.
      auto key = [&](size_t i) { return ComputeDistanceXY(left, top, entries[i].startX, entries[i].startY); };
      if (useIndex)
        OrderByKey(n, key, order);
      else
        SelectByKey(n, [&](size_t i, const std::vector<int32_t>&) { return key(i); }, order);
      return true;
    }
    case 5:
      PlanNearestChain(entries, float(left), float(top), useIndex, order);
      return true;
    default:
      order.clear();
      return false;
  }
}

double MeasureOrderTravel(const std::vector<TContourEntry>& entries, const std::vector<int32_t>& order) {
  // Sums the moves between contours, from the end of one to the start of the next: an end at (10,
  // 0) and a start at (13, 4) add 5. The way to the first contour is not counted, nor is it in
  // MeasureFileTravel, so the two can be compared.
  double travel = 0;
  for (size_t k = 1; k < order.size(); ++k) {
    const TContourEntry& a = entries[size_t(order[k - 1])];
    const TContourEntry& b = entries[size_t(order[k])];
    // A gap to or from a point that is no number is not measured.
    const double gap = ComputeDistanceXY(a.endX, a.endY, b.startX, b.startY);
    if (std::isfinite(gap)) travel += gap;
  }
  return travel;
}

double MeasureFileTravel(const std::vector<TVectorRecord>& records) {
  // From the first start on: a file head is no part of the travel, and
  // layer-change records are not points.
  // A contour that ends in an arc or curve is left where that ends.
  double travel = 0;
  const TVectorRecord* previous = nullptr;
  TEndTracker ends;
  for (size_t i = HeadLength(records); i < records.size(); ++i) {
    const TVectorRecord& r = records[i];
    // Skipped before previous is set, so a layer change between two contours does not become the
    // point the move starts from.
    if (r.type == kRecLayer) continue;
    if (IsStart(r) && previous != nullptr) {
      // The tracker has to be finished before its end point is read, and the new start is tracked
      // only after the measuring; otherwise the end of the contour just left would be lost.
      FinishRecordEnds(ends);
      const bool walked = IsLineWalkRecordType(previous->type) && HasCurveStart(ends.walker);
      const TVectorRecord& from = walked ? ends.walker.current : *previous;
      const double gap = ComputeDistanceXY(from.x, from.y, r.x, r.y);
      if (std::isfinite(gap)) travel += gap;
    }
    TrackRecordEnd(ends, r);
    previous = &r;
  }
  return travel;
}

namespace {

// The head first, then the contours in order, each with the start records
// alone that stood right before it; start records alone at the end stay last.
bool WriteCandidateInOrder(const std::vector<TVectorRecord>& records, const std::vector<TContourEntry>& entries,
                           const std::vector<int32_t>& order, int strategy) {
  const size_t head = HeadLength(records);
  std::vector<TVectorRecord> out(records.begin(), records.begin() + std::ptrdiff_t(head));
  out.reserve(records.size());
  for (int32_t i : order) {
    // A contour takes along the records between the end of its predecessor in the table and its
    // own start. If entry 0 ends at record 9 and entry 1 starts at 12, records 10 and 11 go in
    // front of entry 1. This relies on the table being in file order.
    const size_t lead = i == 0 ? head : size_t(entries[size_t(i) - 1].endIndex) + 1;
    for (size_t k = lead; k < size_t(entries[size_t(i)].startIndex) && k < records.size(); ++k)
      out.push_back(records[k]);
    AppendContour(records, entries[size_t(i)], out);
  }
  const size_t tail = entries.empty() ? head : size_t(entries.back().endIndex) + 1;
  for (size_t k = tail; k < records.size(); ++k) out.push_back(records[k]);
  return WriteVectorRecords(BuildSortCandidateName(strategy), out.data(), out.size(), false);
}

}  // namespace

bool WriteSortCandidate(const std::vector<TVectorRecord>& records, const std::vector<TContourEntry>& entries,
                        const TExtentsPair& extent, int strategy, bool useIndex, double& travel) {
  std::vector<int32_t> order;
  // When the plan fails, travel keeps the value the caller gave it, so it may be read only after a
  // result of true.
  if (!PlanSortStrategy(entries, extent, strategy, useIndex, order)) return false;
  travel = MeasureOrderTravel(entries, order);
  return WriteCandidateInOrder(records, entries, order, strategy);
}

void SortContoursShortestTravel(const std::string& file) {
  ErrorCode = 0;
  std::vector<TContourEntry> entries;
  TExtentsPair extent{};
  BuildEntries(file, entries, extent);
  // The result of BuildEntries is not looked at because the error word says the same and also
  // gives the reason. From here the file is replaced only by the last line of the method.
  ErrorCode = QuietIoError;
  if (ErrorCode != 0) return;
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records)) {
    ErrorCode = 1103;
    return;
  }
  int best = 0;
  double bestTravel = 0;
  // Each strategy writes its own candidate file, and after each round only the best so far is left
  // on disk.
  for (int s = 1; s <= 5; ++s) {
    std::vector<int32_t> order;
    const bool planned = PlanSortStrategy(entries, extent, s, true, order);
    const double travel = MeasureOrderTravel(entries, order);
    if (!planned || !WriteCandidateInOrder(records, entries, order, s)) {
      // A plan that was not finished gives 1, a candidate that could not be written 101; an error
      // already set is kept. Both the failed candidate and the best one are deleted, and the file
      // stays as it was.
      if (ErrorCode == 0) ErrorCode = planned ? 101 : 1;
      DeleteFileQuiet(BuildSortCandidateName(s));
      if (best != 0) DeleteFileQuiet(BuildSortCandidateName(best));
      return;
    }
    // The strict comparison lets the earlier strategy win when two travel the same distance.
    if (best == 0 || travel < bestTravel) {
      if (best != 0) DeleteFileQuiet(BuildSortCandidateName(best));
      best = s;
      bestTravel = travel;
    } else {
      DeleteFileQuiet(BuildSortCandidateName(s));
    }
  }
  // An order no worse than the best candidate is kept, so sorting a file again that is already as
  // short does not reorder it.
  if (MeasureFileTravel(records) <= bestTravel) {
    DeleteFileQuiet(BuildSortCandidateName(best));
    return;
  }
  RenameFileReplacing(BuildSortCandidateName(best), file);
}

void SortPathLayerFile(int n, int16_t colour, float tolerance) {
  const std::string layer = BuildWLayerFileName(10);
  std::vector<TVectorRecord> records;
  // At least 15 records are needed, the 12 of the header and three more; a shorter layer is left
  // alone.
  if (!ReadVectorRecords(layer, -1, records) || records.size() < 15) return;
  const size_t header = 12;
  // The body is saved before the layer file is cut down to its header, so a failed write here
  // leaves the layer whole. The sort then sees the contours without the header records.
  if (!WriteVectorRecords(kPathBody, records.data() + header, records.size() - header, false)) return;
  if (!WriteVectorRecords(layer, records.data(), header, false)) return;
  SortContoursShortestTravel(kPathBody);
  // The header, now alone in the layer 10 file, and the sorted body are handed on together; the
  // result goes to the file of path layer n.
  SortContoursNearestFirst(kPathBody, layer, BuildWLayerFileName(n), true, true, colour, tolerance);
}

// --- nesting ------------------------------------------------------------------------

namespace {

// Crossings of the contour with the line at height y: 0 < t < 1 along a
// segment ending in a type-10 or type-12 record. False when the line passes
// exactly through a vertex (the caller moves the line).
bool ScanContourAtHeight(const TVectorRecord* records, size_t count, double y, std::vector<double>& xs) {
  xs.clear();
  if (count == 0) return true;
  double px = records[0].x, py = records[0].y;
  for (size_t k = 0; k < count; ++k) {
    const TVectorRecord& r = records[k];
    if (r.type != kRecLinePoint && r.type != kRec3DPoint && r.type != kRecContourStart) continue;
    // A line through a vertex would count for both neighbouring segments or for neither, which
    // would upset the odd and even counting in FindContourParents.
    if (double(r.y) == y) return false;
    if (k > 0 && r.type != kRecContourStart) {
      // A segment from (0, 0) to (20, 10) cut at y = 4 gives t = 0.4 and x = 8. On a level segment
      // the division gives an infinite t, which fails the range test, so it adds no crossing.
      const double t = (y - py) / (double(r.y) - py);
      if (t > 0.0 && t < 1.0) xs.push_back(px + t * (double(r.x) - px));
    }
    px = r.x;
    py = r.y;
  }
  return true;
}

// The records a contour is scanned along: its own, or with arcs and curves
// the points along them (held in lines).
struct TScanContour {
  // Points either into the caller's records, which must outlive it, or into lines. Moving the
  // struct keeps the second case valid, as the vector's memory moves along; a copy would still
  // point into the lines of the one it was copied from.
  const TVectorRecord* records = nullptr;
  size_t count = 0;
  std::vector<TVectorRecord> lines;
};

TScanContour ScanRecordsOf(const std::vector<TVectorRecord>& records, const TContourEntry& e) {
  TScanContour c;
  const int32_t last = std::min<int32_t>(e.endIndex, int32_t(records.size()) - 1);
  // An entry whose range lies outside the records gives an empty contour, which later has no
  // crossings.
  if (e.startIndex < 0 || last < e.startIndex) return c;
  c.records = records.data() + e.startIndex;
  c.count = size_t(last - e.startIndex) + 1;
  if (HoldsCurveRecords(c.records, int64_t(c.count))) {
    c.lines = DrawingRecordsAsLines(std::vector<TVectorRecord>(c.records, c.records + c.count));
    c.records = c.lines.data();
    c.count = c.lines.size();
  }
  return c;
}

void ScanAtHeight(const TScanContour& c, double y, std::vector<double>& xs) {
  // The line is raised by at most 1000 steps of 0.00002, 0.02 in all. y is passed by value, so the
  // caller's line stays where it is for the next contour.
  for (int tries = 0; tries < 1000 && !ScanContourAtHeight(c.records, c.count, y, xs); ++tries) y += 0.00002;
}

}  // namespace

bool FindContourParents(const std::vector<TVectorRecord>& records, const std::vector<TContourEntry>& entries,
                        std::vector<int32_t>& parents) {
  // For each contour a level line is laid through its middle and followed to the left from its
  // leftmost crossing. Another contour cut an odd number of times on that side encloses it, and
  // the one with the nearest crossing becomes the parent; -1 means outermost.
  const int32_t n = int32_t(entries.size());
  parents.assign(size_t(n), -1);
  std::vector<TScanContour> scans;
  scans.reserve(size_t(n));
  for (const TContourEntry& e : entries) scans.push_back(ScanRecordsOf(records, e));
  std::vector<double> xs;
  for (int32_t i = 0; i < n; ++i) {
    ShowProgressStep(i);
    if (PollEscapeAbort()) return false;
    const TContourEntry& e = entries[size_t(i)];
    double y = e.middleY;
    while (!ScanContourAtHeight(scans[size_t(i)].records, scans[size_t(i)].count, y, xs) &&
           y < double(e.middleY) + 0.02)
      y += 0.00002;
    // Without a crossing there is no point to test from, and the contour stays outermost.
    if (xs.empty()) continue;
    // The small step to the left puts the test point just outside the contour's own edge.
    const double x0 = *std::min_element(xs.begin(), xs.end()) - 0.0005;
    // Also the farthest reach: an enclosing contour whose nearest crossing is 10000 or more away
    // is not taken as a parent.
    double nearest = 10000.0;
    for (int32_t j = 0; j < n; ++j) {
      const TContourEntry& c = entries[size_t(j)];
      // The cheap box test comes before the scan: a contour wholly above or below the line, or
      // beginning right of the test point, cannot enclose it.
      if (j == i || double(c.box[1]) > y || double(c.box[3]) < y || double(c.box[0]) >= x0) continue;
      ScanAtHeight(scans[size_t(j)], y, xs);
      int count = 0;
      double rightmost = -1e300;
      for (double x : xs)
        if (x < x0) {
          ++count;
          rightmost = std::max(rightmost, x);
        }
      // With an edge at 50 the test point is 49.9995. A square from 0 to 100 is cut once left of
      // it and encloses; one from 10 to 30 is cut twice and does not. A further square from 20 to
      // 80 is nearer, 29.9995 against 49.9995, and wins.
      if (count % 2 == 1 && x0 - rightmost < nearest) {
        nearest = x0 - rightmost;
        parents[size_t(i)] = j;
      }
    }
  }
  return true;
}

namespace {

// Mode 0: each outermost contour and at once its children with their own
// descendants, depth first. Contours no outermost one reaches (enclosing
// each other) follow as their own trees.
void WriteContourTree(const std::vector<TVectorRecord>& records, const std::vector<TContourEntry>& entries,
                      const std::vector<int32_t>& parents, std::vector<TVectorRecord>& out) {
  const size_t n = entries.size();
  std::vector<std::vector<int32_t>> children(n);
  for (size_t i = 0; i < n; ++i)
    if (parents[i] >= 0) children[size_t(parents[i])].push_back(int32_t(i));
  std::vector<uint8_t> written(n, 0);
  auto writeTree = [&](int32_t root) {
    // An own stack takes the place of recursion, so deep nesting does not use up the call stack,
    // and the written marks end the walk where contours enclose each other.
    std::vector<int32_t> stack{root};
    while (!stack.empty()) {
      const int32_t c = stack.back();
      stack.pop_back();
      if (written[size_t(c)]) continue;
      written[size_t(c)] = 1;
      AppendContour(records, entries[size_t(c)], out);
      const auto& kids = children[size_t(c)];
      // Pushed from the last to the first so that they are taken off in table order. If 0 holds 1
      // and 3, and 1 holds 2, the result is 0, 1, 2, 3.
      for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back(*k);
    }
  };
  for (size_t i = 0; i < n; ++i)
    if (parents[i] < 0) writeTree(int32_t(i));
  for (size_t i = 0; i < n; ++i)
    if (!written[i]) writeTree(int32_t(i));
}

// Mode 1: the levels from the outside, each joined into one chain.
bool WriteLevels(const std::vector<TVectorRecord>& records, const std::vector<TContourEntry>& entries,
                 const std::vector<int32_t>& parents, const std::vector<TVectorRecord>& head) {
  const size_t n = entries.size();
  if (!WriteVectorRecords(kNestLevels, head.data(), head.size(), false)) return false;
  std::vector<uint8_t> taken(n, 0);
  size_t left = n;
  while (left > 0) {
    if (PollEscapeAbort()) return false;
    std::vector<int32_t> level;
    // A contour is due when it has no parent or its parent went out with an earlier level. The
    // marks are set only after the level is complete, otherwise a child could slip into the same
    // level as its parent.
    for (size_t i = 0; i < n; ++i)
      if (!taken[i] && (parents[i] < 0 || taken[size_t(parents[i])])) level.push_back(int32_t(i));
    if (level.empty())  // enclosing each other: the rest is one level
      for (size_t i = 0; i < n; ++i)
        if (!taken[i]) level.push_back(int32_t(i));
    std::vector<TVectorRecord> out;
    for (int32_t i : level) AppendContour(records, entries[size_t(i)], out);
    for (int32_t i : level) taken[size_t(i)] = 1;
    left -= level.size();
    // The scratch file holds one level at a time: its starts are recoded on their own there, and
    // only then is it added to the levels file, which began with the head.
    if (!WriteVectorRecords(kNestTree, out.data(), out.size(), false)) return false;
    RecodeContourStarts(kNestTree, 1);
    if (!AppendFileRecords(kNestTree, kNestLevels, -1, false)) return false;
  }
  return true;
}

}  // namespace

void SortContoursByNesting(const std::string& file, const std::string& /*second*/, int mode) {
  for (const char* name : {kNestClosed, kNestOpen, kNestTree, kNestLevels}) CreateEmptyFileQuiet(name);
  std::vector<TVectorRecord> original;
  const bool read = ReadVectorRecords(file, -1, original);
  // Kept aside so that the sorting sees contours only; it is written in front again as the first
  // records of either result.
  const std::vector<TVectorRecord> head(original.begin(), original.begin() + std::ptrdiff_t(HeadLength(original)));
  bool abort = !read;
  if (read) {
    // Closed contours to be nested, the rest kept aside; the head is put
    // back in front by the writers below.
    const std::vector<TVectorRecord> body(original.begin() + std::ptrdiff_t(head.size()), original.end());
    TClosureSort sorted;
    abort = !SortRecordsByClosure(body, TSortedRecords::kWhole, true, sorted) ||
            !WriteVectorRecords(kNestClosed, sorted.closed.data(), sorted.closed.size(), false) ||
            !WriteVectorRecords(kNestOpen, sorted.open.data(), sorted.open.size(), false);
  }
  if (!abort) {
    std::vector<TContourEntry> entries;
    TExtentsPair extent{};
    std::vector<TVectorRecord> records;
    BuildEntries(kNestClosed, entries, extent);
    ErrorCode = QuietIoError;
    if (!ReadVectorRecords(kNestClosed, -1, records)) ErrorCode = 1103;
    // Word 1 is let through and cleared, while 1101 and 1103 skip the nesting and are reported at
    // the end.
    if (ErrorCode <= 1) {
      ErrorCode = 0;
      const int32_t n = int32_t(entries.size());
      if (n > kManyContours) ShowPromptLine(0, std::to_string(n) + " Konturen, das dauert...", 261, 0);
      StartProgressBar(n);
      std::vector<int32_t> parents;
      if (!FindContourParents(records, entries, parents)) ErrorCode = 1;
      ClearProgressBox();
      if (ErrorCode == 0 && mode == 0) {
        std::vector<TVectorRecord> out = head;
        WriteContourTree(records, entries, parents, out);
        if (!WriteVectorRecords(kNestTree, out.data(), out.size(), false)) ErrorCode = 101;
      } else if (ErrorCode == 0 && !WriteLevels(records, entries, parents, head)) {
        if (ErrorCode == 0) ErrorCode = 1;
      }
    }
    // The layer file is first touched here, after the results were written in full; an Esc or a
    // failed write before this leaves it unchanged.
    if (ErrorCode == 0) {
      if (mode == 0) {
        RenameFileReplacing(kNestTree, file);
        AppendFileRecords(kNestOpen, file, -1, false);
        // The reversal puts inner contours before the ones around them: the tree 0, 1, 2, 3
        // becomes 3, 2, 1, 0. The open contours are added before it and so end up in front.
        ReverseContourOrder(file);
      } else {
        RenameFileReplacing(kNestLevels, file);
        AppendFileRecords(kNestOpen, file, -1, false);
      }
    }
  } else if (ErrorCode == 0) {
    ErrorCode = 1;
  }
  for (const char* name : {kNestClosed, kNestOpen, kNestTree, kNestLevels}) CreateEmptyFileQuiet(name);
  // These two are shown here and cleared, so the caller sees no error. Other values, such as 1
  // after Esc or 101 after a failed write, stay in ErrorCode.
  if (ErrorCode == 1101) {
    ShowTitledMessage("Zu viele Konturen!");
    ErrorCode = 0;
  } else if (ErrorCode == 1103) {
    ShowMessageNumber(kMsgTooFewRecords);
    ErrorCode = 0;
  }
  ClearDrawingArea();
}

// --- reversal and moves --------------------------------------------------------------

namespace {

// Record ranges [first, end) of the contours; a start record alone joins the
// contour after it.
void CollectContourRanges(const std::vector<TVectorRecord>& records, std::vector<std::pair<size_t, size_t>>& ranges) {
  ranges.clear();
  const size_t n = records.size();
  size_t i = HeadLength(records);
  while (i < n) {
    size_t end = i + 1;
    while (end < n && !IsStart(records[end])) ++end;
    // With starts at records 5, 6 and 10 in a file of 14, the lone start at 5 gives one range from
    // 5 to 10 and a second from 10 to 14. A lone start at the very end has nothing to join and
    // stays a range of its own.
    if (end == i + 1 && end < n) {  // a lone start: carried with the next contour
      ++end;
      while (end < n && !IsStart(records[end])) ++end;
    }
    ranges.emplace_back(i, end);
    i = end;
  }
}

}  // namespace

void ReverseContourOrder(const std::string& file) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records)) return;
  std::vector<std::pair<size_t, size_t>> ranges;
  CollectContourRanges(records, ranges);
  if (ranges.size() > size_t(kMaxRanges)) {
    ErrorCode = 101;
    return;
  }
  std::vector<TVectorRecord> out(records.begin(), records.begin() + std::ptrdiff_t(HeadLength(records)));
  out.reserve(records.size());
  // Only the order of the ranges is turned round; the records inside each keep theirs, so the
  // direction of a contour does not change.
  for (auto r = ranges.rbegin(); r != ranges.rend(); ++r)
    out.insert(out.end(), records.begin() + std::ptrdiff_t(r->first), records.begin() + std::ptrdiff_t(r->second));
  ReplaceVectorFileWhole(file, out);
}

void MoveContourAtRecord(const std::string& file, int32_t picked, int later) {
  std::vector<TVectorRecord> records;
  if (picked < 0 || !ReadVectorRecords(file, -1, records) || size_t(picked) >= records.size()) return;
  const size_t e = records.size();
  const size_t first = HeadLength(records);
  if (size_t(picked) < first) return;  // in the head: no contour
  // a becomes the start of the picked contour, p that of the one before, n that of the next and m
  // the end of the next. The backward search needs no bound, because the picked record lies at or
  // after the first start.
  size_t a = size_t(picked);
  while (!IsStart(records[a])) --a;
  size_t p = first;  // the head stays in front
  for (size_t i = first; i < a; ++i)
    if (IsStart(records[i])) p = i;
  size_t n = a + 1;
  while (n < e && !IsStart(records[n])) ++n;
  size_t m = n < e ? n + 1 : e;
  while (m < e && !IsStart(records[m])) ++m;
  // With starts at 5, 8, 12 and 15 in 20 records, picking 13 gives a = 12, p = 8, n = 15, m = 20.
  // Later swaps 12-15 with 15-20, earlier swaps it with 8-12. For the first contour moved earlier
  // p equals a, for the last moved later n equals m, and the order stays.
  std::vector<std::pair<size_t, size_t>> parts;
  if (later)
    parts = {{0, a}, {n, m}, {a, n}, {m, e}};
  else
    parts = {{0, p}, {a, n}, {p, a}, {n, e}};
  std::vector<TVectorRecord> out;
  out.reserve(e);
  for (const auto& r : parts)
    out.insert(out.end(), records.begin() + std::ptrdiff_t(r.first), records.begin() + std::ptrdiff_t(r.second));
  ReplaceVectorFileWhole(file, out);
}

void MoveContourOnePlace(const std::string& file, int later) {
  TPointRecord point{};
  PromptPoint(GetMessageText(kMsgPickPoint, -39), point);
  if (point.type != 10) return;
  int32_t index = 0;
  FindNearestVectorPoint(file, point, index, kNearestNoPenalty);
  // The search changes the point it was given; type 0 afterwards means that index must not be
  // used.
  if (point.type == 0) return;
  MoveContourAtRecord(file, index, later);
}

void MovePickedContourToFrontOrEnd(int toFront) {
  TPointRecord point{};
  PromptPoint(GetMessageText(kMsgPickContour, -39), point);
  if (point.type != 10) return;
  const std::string layer = GetCurrentLayerFileName();
  // Taken after the prompt, so a cancelled pick leaves no snapshot, and before the pick below,
  // which removes the contour from the layer file. The menu therefore takes none for this command.
  TakeUndoSnapshot(kUndoCurrentLayer);
  CreateEmptyFileQuiet(kVectorStoreName);
  uint8_t found = 0;
  PickContourIntoStore(layer, point, kPickBySegment | kPickDraw | kPickRemove, found);
  if (!found) return;
  std::vector<TVectorRecord> moved, rest;
  // The layer is read only now, after the picked contour has been taken out of it, so the contour
  // does not appear twice in the new file.
  if (!ReadVectorRecords(kVectorStoreName, -1, moved) || !ReadVectorRecords(layer, -1, rest)) return;
  std::vector<TVectorRecord> out;
  // Front means behind the file head, not record 0; the head has to stay the first part of the
  // file.
  const size_t head = toFront ? HeadLength(rest) : rest.size();
  out.insert(out.end(), rest.begin(), rest.begin() + std::ptrdiff_t(head));
  out.insert(out.end(), moved.begin(), moved.end());
  out.insert(out.end(), rest.begin() + std::ptrdiff_t(head), rest.end());
  ReplaceVectorFileWhole(layer, out);
}

// --- numbers and the menu -------------------------------------------------------------------

void DrawNumberedContourStarts(const std::string& file) {
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(file, -1, records)) return;
  int32_t number = 0;
  for (const TVectorRecord& r : records) {
    if (!IsStart(r)) continue;
    // Counted before the test for the screen, so the numbers give the place in the file even when
    // some starts lie outside the view.
    ++number;
    int32_t sx, sy;
    WorldToScreenLong(r.x, r.y, sx, sy);
    if (sx < -32766) continue;
    SetPenColor(12);
    MoveToScreenPoint(sx - 2, sy - 2);
    LineToScreenPoint(sx + 2, sy - 2);
    LineToScreenPoint(sx + 2, sy + 2);
    LineToScreenPoint(sx - 2, sy + 2);
    LineToScreenPoint(sx - 2, sy - 2);
    const std::string text = std::to_string(number);
    const int w = MeasureTextWidth(text);
    int x = sx, y = sy;
    // A label that would run over the right or lower edge is moved to the left or up, so numbers
    // of starts near the border stay readable.
    if (x + w > DrawingArea.x2) x -= w;
    if (y + 11 > DrawingArea.y2) y -= 9;
    FillColorRect(x, y, x + w, y + 10, GetColorRef(261));
    SetPenColor(13);
    DrawTextInSetFont(x, y, text);
  }
}

void ShowSortMenu() {
  if (!PrepareCurrentLayerForEdit(7)) return;
  static const TPopupEntry kEntries[] = {
      {1490, "SortAuto"}, {1491, "KopAusLayer"}, {1492, "LayVersc"},   {1500, "Sort1Vor"},    {1501, "Sort1Hinten"},
      {1502, "SortUmkehr"}, {1503, "SortBahnStre"}, {1504, "SortInnAuss"}, {2308, "SortInnAuss"},
  };
  for (;;) {
    const std::string layer = GetCurrentLayerFileName();
    // The numbers are drawn at each round because the redraw at the end of the loop clears them
    // and the last command may have changed the order.
    DrawNumberedContourStarts(layer);
    TPopupList list;
    InitPopupList(list);
    list.x = SideMenuTextArea.x1;
    list.y = SideMenuTextArea.y1;
    list.title = GetMessageText(kMsgSortTitle, -39);
    SetPopupEntries(list, kEntries);
    ShowPopupMenu(list);
    if (list.result < 1 || list.result > 9) break;
    switch (list.result) {
      case 1:
        TakeUndoSnapshot(kUndoCurrentLayer);
        SortContoursShortestTravel(layer);
        break;
      case 2: MovePickedContourToFrontOrEnd(1); break;
      case 3: MovePickedContourToFrontOrEnd(0); break;
      case 4:
      case 5:
        // MoveContourOnePlace takes no snapshot itself, so it has to be taken here, before the
        // operator picks the point.
        TakeUndoSnapshot(kUndoCurrentLayer);
        MoveContourOnePlace(layer, list.result == 5 ? 1 : 0);
        break;
      case 6:
        TakeUndoSnapshot(kUndoCurrentLayer);
        ReverseContourOrder(layer);
        break;
      case 7: SeparateClosedAndOpenPaths(); break;
      case 8:
      case 9:
        TakeUndoSnapshot(kUndoCurrentLayer);
        SortContoursByNesting(layer, layer, list.result == 8 ? 0 : 1);
        break;
    }
    if (list.result != 7) RecountCurrentLayerRecords();
    RedrawFileView("", 2);
  }
  EnterMarkMode();
}
