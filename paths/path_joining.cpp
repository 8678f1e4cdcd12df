// Joining path ends (see path_joining.h).
//
// Sections: the path table; one joining pass; growing passes and the split;
// the whole joining; the join command.
#include "paths/path_joining.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "cad/contour_direction.h"
#include "paths/end_grid.h"
#include "paths/path_errors.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/contour_sorting.h"
#include "view/curves_to_lines.h"
#include "view/redraw.h"
#include "view/world_lines.h"

int32_t JoinOpenEndCount = 0;

namespace {

using TRecords = std::vector<TVectorRecord>;

constexpr int16_t kOpenChainColour = 14;
constexpr int16_t kClosedChainColour = 13;
constexpr int16_t kReversedColour = 12;
constexpr int kCopyPenMode = 13;
// A chain closes onto its own start only from this many records on.
constexpr size_t kLeastClosingRecords = 3;
constexpr int32_t kProgressStep = 256;
// A pass over the result of the one before needs no more than one line: the
// pieces it joined may have become a single short chain.
constexpr int32_t kLeastLaterPassRecords = 2;
constexpr const char* kSplitScratchFile = "VekAR5.TMP";

// --- the path table ---------------------------------------------------------------

struct TJoinPath {
  int32_t first = 0;  // record index of the start
  int32_t last = 0;   // record index of the last point
  int32_t headBegin = 0, headEnd = 0;  // its head records in TPathTable::heads
  float startX = 0, startY = 0;
  float endX = 0, endY = 0;
  uint8_t pending = 1;
};

bool IsPathPoint(uint8_t type) { return type == kRecLinePoint || type == kRec3DPoint; }

// Records before the first start that belong to the first path rather than
// to the file's lead: all attached records but the extents and the path
// file's lead record.
bool HeadsFirstPath(uint8_t type) {
  return IsAttachedRecordType(type) && type != kRecMinCorner && type != kRecMaxCorner && type != kRecPathLead;
}

// The paths of a file and the records that go with them. Records that are
// neither starts nor points (tool blocks, headers, layer records) belong to
// the head of the path they stand in or of the next path; those behind the
// last path trail.
struct TPathTable {
  std::vector<int32_t> lead;  // record indices of the file's lead
  std::vector<TJoinPath> paths;
  std::vector<int32_t> heads;     // record indices, path by path
  std::vector<int32_t> trailing;  // record indices behind the last path
};

// False (ErrorCode 101) when there are too many paths.
bool BuildPathTable(const TRecords& records, TPathTable& table) {
  // Emptied, not replaced: a reused table keeps its storage.
  table.lead.clear();
  table.paths.clear();
  table.heads.clear();
  table.trailing.clear();
  const int32_t n = int32_t(records.size());
  int32_t lead = 0;
  std::vector<int32_t> pendingHead;
  for (; lead < n && records[size_t(lead)].type != kRecContourStart; ++lead)
    (HeadsFirstPath(records[size_t(lead)].type) ? pendingHead : table.lead).push_back(lead);
  for (int32_t i = lead; i < n;) {
    int32_t j = i + 1;
    int32_t lastPoint = -1;
    std::vector<int32_t> inside;  // non-point records up to the last point
    std::vector<int32_t> behind;  // non-point records behind it
    for (; j < n && records[size_t(j)].type != kRecContourStart; ++j) {
      if (IsPathPoint(records[size_t(j)].type)) {
        lastPoint = j;
        inside.insert(inside.end(), behind.begin(), behind.end());
        behind.clear();
      } else {
        behind.push_back(j);
      }
    }
    if (lastPoint >= 0) {
      if (int32_t(table.paths.size()) >= kMaxJoinPaths) {
        ErrorCode = 101;
        return false;
      }
      TJoinPath p;
      p.first = i;
      p.last = lastPoint;
      p.headBegin = int32_t(table.heads.size());
      table.heads.insert(table.heads.end(), pendingHead.begin(), pendingHead.end());
      table.heads.insert(table.heads.end(), inside.begin(), inside.end());
      p.headEnd = int32_t(table.heads.size());
      pendingHead.clear();
      p.startX = records[size_t(i)].x;
      p.startY = records[size_t(i)].y;
      p.endX = records[size_t(lastPoint)].x;
      p.endY = records[size_t(lastPoint)].y;
      table.paths.push_back(p);
    } else {
      // A start alone is no path; what stood with it goes to the next one.
      pendingHead.insert(pendingHead.end(), inside.begin(), inside.end());
    }
    pendingHead.insert(pendingHead.end(), behind.begin(), behind.end());
    i = j;
  }
  table.trailing.swap(pendingHead);
  return true;
}

TVectorRecord AsType(TVectorRecord r, uint8_t type) {
  r.type = type;
  return r;
}

void DrawChain(const TRecords& out, size_t from, int16_t colour) {
  if (from >= out.size()) return;
  SetLinePenMode(kCopyPenMode, colour);
  MovePenToWorldPoint(out[from].x, out[from].y);
  for (size_t i = from + 1; i < out.size(); ++i) DrawLineToWorldPoint(out[i].x, out[i].y);
}

// --- one joining pass -------------------------------------------------------------

struct TPassRun {
  TPassRun(const TRecords& source, TPathTable& pathTable, TEndGrid& endGrid, TRecords& target)
      : records(&source), table(pathTable), paths(pathTable.paths), out(target), grid(endGrid) {}
  const TRecords* records;
  TPathTable& table;
  std::vector<TJoinPath>& paths;
  TRecords& out;
  bool linkMode = false;
  TEndGrid& grid;  // the pending path ends, ids path * 2 + (0 start, 1 end)
};

// Storage of the joining, kept between calls (no recursion): later joins
// reuse it instead of mapping and clearing fresh memory each time.
struct TJoinStorage {
  TPathTable table;
  TRecords out, next, joined, finished;
  TClosureSort sorted;
  TEndGrid grid;
};

TJoinStorage& JoinStorage() {
  static thread_local TJoinStorage storage;
  return storage;
}

void BuildEndGrid(TPassRun& run, double t) {
  ClearEndGrid(run.grid);
  run.grid.cell = t > 1e-6 && std::isfinite(t) ? t : 1.0;
  for (int32_t j = 0; j < int32_t(run.paths.size()); ++j) {
    const TJoinPath& p = run.paths[size_t(j)];
    if (!p.pending) continue;
    AddEndToGrid(run.grid, p.startX, p.startY, j * 2);
    AddEndToGrid(run.grid, p.endX, p.endY, j * 2 + 1);
  }
}

// The nearest pending end within t of (x, y): the least distance, ties to
// the earlier path and a start before an end, as a scan over the later
// paths in order that takes only a strictly nearer end would find. -1 when
// none lies within t.
int32_t NearestPendingEnd(const TPassRun& run, float x, float y, double t, double& best) {
  int32_t found = -1;
  VisitEndsNear(run.grid, x, y, [&](int32_t id) {
    const TJoinPath& p = run.paths[size_t(id / 2)];
    if (!p.pending) return;
    const double d =
        id % 2 == 0 ? ComputeDistanceXY(x, y, p.startX, p.startY) : ComputeDistanceXY(x, y, p.endX, p.endY);
    if (!(d <= t)) return;
    if (found < 0 || d < best || (d == best && id < found)) {
      found = id;
      best = d;
    }
  });
  return found;
}

// The path's head records onto heads.
void TakeHead(const TPassRun& run, const TJoinPath& p, TRecords& heads) {
  for (int32_t k = p.headBegin; k < p.headEnd; ++k)
    heads.push_back((*run.records)[size_t(run.table.heads[size_t(k)])]);
}

// The path's start and points (its head records go elsewhere).
void CopyForward(TPassRun& run, const TJoinPath& p, bool withStart, uint8_t startType) {
  const TRecords& r = *run.records;
  if (withStart) run.out.push_back(AsType(r[size_t(p.first)], startType));
  for (int32_t i = p.first + 1; i <= p.last; ++i)
    if (IsPathPoint(r[size_t(i)].type)) run.out.push_back(r[size_t(i)]);
}

// The path from the point before its end down to its start, all as line
// points; with withEnd its end point first.
void CopyBackward(TPassRun& run, const TJoinPath& p, bool withEnd) {
  const TRecords& r = *run.records;
  if (withEnd) run.out.push_back(AsType(r[size_t(p.last)], kRecLinePoint));
  for (int32_t i = p.last - 1; i >= p.first; --i)
    if (i == p.first || IsPathPoint(r[size_t(i)].type)) run.out.push_back(AsType(r[size_t(i)], kRecLinePoint));
}

// Puts the chain's head records in front of its start at first.
void PlaceHeads(TPassRun& run, size_t first, const TRecords& heads) {
  if (!heads.empty()) run.out.insert(run.out.begin() + std::ptrdiff_t(first), heads.begin(), heads.end());
}

// Whether a gap bridged onto a piece keeps the piece's meeting point as a
// line. Up to kJoinStraightOnGap the chain runs straight on; in linking mode
// from kJoinLinkGap on the point is kept. The same rule holds for a piece
// taken backwards, so that no corner of the drawing is cut off there.
bool KeepsMeetingPoint(const TPassRun& run, double gap) {
  return gap > kJoinStraightOnGap || (run.linkMode && gap >= kJoinLinkGap);
}

// Chains path k with the nearest pending ends while they lie within t; true
// when the chain stayed open. The head records of every path taken go in
// front of the chain's start, at first; chainStart receives where the start
// ended up.
bool ExtendChain(TPassRun& run, int32_t k, double t, size_t first, TRecords& heads);

bool BuildChain(TPassRun& run, int32_t k, double t, size_t& chainStart) {
  const size_t first = run.out.size();
  TRecords heads;
  const bool open = ExtendChain(run, k, t, first, heads);
  PlaceHeads(run, first, heads);
  chainStart = first + heads.size();
  return open;
}

bool ExtendChain(TPassRun& run, int32_t k, double t, size_t first, TRecords& heads) {
  TJoinPath& self = run.paths[size_t(k)];
  TakeHead(run, self, heads);
  CopyForward(run, self, true, kRecContourStart);
  self.pending = 0;
  const float sx = self.startX, sy = self.startY;
  float ex = self.endX, ey = self.endY;
  for (;;) {
    // The chain's own start comes first: a later end must be strictly nearer.
    // A chain of two records (one line) is never closed back onto itself: it
    // would be a contour without area, which the oriented append drops.
    const bool mayClose = run.out.size() - first >= kLeastClosingRecords;
    double best = mayClose ? ComputeDistanceXY(ex, ey, sx, sy) : std::numeric_limits<double>::infinity();
    int32_t who = -1;
    bool atEnd = false;
    if (best > 0.0) {
      double nearest = 0.0;
      const int32_t id = NearestPendingEnd(run, ex, ey, t, nearest);
      if (id >= 0 && nearest < best) {
        best = nearest;
        who = id / 2;
        atEnd = id % 2 == 1;
      }
    }
    if (!(best <= t)) return true;
    if (who < 0) {
      if (best > 0.0) run.out.push_back(TVectorRecord{kRecLinePoint, sx, sy, 0.0f});
      return false;
    }
    TJoinPath& next = run.paths[size_t(who)];
    TakeHead(run, next, heads);
    if (atEnd) {
      CopyBackward(run, next, KeepsMeetingPoint(run, best));
      ex = next.startX;
      ey = next.startY;
    } else {
      CopyForward(run, next, KeepsMeetingPoint(run, best), kRecLinePoint);
      ex = next.endX;
      ey = next.endY;
    }
    next.pending = 0;
  }
}

// --- growing passes and the split ---------------------------------------------------

// The result of a pass, reversed contour by contour, as the next pass's
// source.
void MakeNextPassSource(const TRecords& result, TRecords& next, bool drawFlag) {
  ReverseRecordContours(result, next, drawFlag ? kReversedColour : int16_t(-1));
}

// Writes the records as the named file through a whole-file save: a
// temporary beside it, put in its place in one step. False (the file as it
// was) when that failed. Layer and work files need not outlive a crash, so
// nothing is forced onto the disk.
bool SaveRecordsWhole(const std::string& name, const TRecords& records) {
  std::string temp = ReplaceFileExtension(name, ".$JN");
  if (temp == name) temp = ReplaceFileExtension(name, ".$JO");
  TWholeFileSave save;
  save.durable = false;
  if (!BeginWholeFileSave(save, name, temp)) return false;
  const uint32_t bytes = uint32_t(records.size() * kVectorRecordSize);
  if (bytes > 0 && !PutWholeFileBytes(save, records.data(), bytes)) return false;
  return FinishWholeFileSave(save, true);
}

// The records sorted by the one closedness rule of the contour sort: the
// closed contours (with their head records) stay in sorted.closed, the lead
// and the open paths go to open (emptied first, room made for the closed
// ones behind them); the open paths drawn.
void SortOutOpenPaths(const TRecords& records, TClosureSort& sorted, TRecords& open, bool drawFlag) {
  // Room for all records on either side: the sort then writes each record
  // once instead of moving its lists as they grow.
  sorted.closed.reserve(records.size());
  sorted.open.reserve(records.size());
  SortRecordsByClosure(records, TSortedRecords::kWhole, false, sorted);
  open.clear();
  open.reserve(sorted.lead.size() + sorted.open.size() + sorted.closed.size());
  open.insert(open.end(), sorted.lead.begin(), sorted.lead.end());
  const size_t leadCount = open.size();
  open.insert(open.end(), sorted.open.begin(), sorted.open.end());
  if (!drawFlag) return;
  for (size_t k = 0; k < sorted.openStarts.size(); ++k) {
    const size_t from = leadCount + sorted.openStarts[k];
    const size_t to = k + 1 < sorted.openStarts.size() ? leadCount + sorted.openStarts[k + 1] : open.size();
    DrawChain(TRecords(open.begin() + std::ptrdiff_t(from), open.begin() + std::ptrdiff_t(to)), 0, kOpenChainColour);
  }
}

// Closed contours (with their head records) and open paths of the records;
// the open paths drawn.
void SplitRecords(const TRecords& records, TRecords& closed, TRecords& open, bool drawFlag) {
  TClosureSort sorted;
  SortOutOpenPaths(records, sorted, open, drawFlag);
  closed = std::move(sorted.closed);
}

// The split of source written by write (false: ErrorCode 102, and the open
// target is not written when the closed one failed).
void SplitIntoFiles(const std::string& source, const std::string& closedTarget, const std::string& openTarget,
                    bool drawFlag, bool (*write)(const std::string&, const TRecords&)) {
  TRecords records;
  ReadVectorRecords(source, -1, records);
  TRecords closed, open;
  SplitRecords(records, closed, open, drawFlag);
  if (!write(closedTarget, closed) || !write(openTarget, open)) ErrorCode = 102;
  // Nothing is spilled while contours are held in memory; the spill file of
  // older runs is emptied all the same.
  WriteVectorRecords(kSplitScratchFile, nullptr, 0, false);
}

// The split of the joined records and the oriented append of their closed
// contours behind the open ones: joined becomes the finished result. False
// (ErrorCode 1) when stopped with Esc; joined is then left as it was.
bool FinishJoinedRecords(TRecords& joined, bool drawFlag) {
  TJoinStorage& storage = JoinStorage();
  TRecords& finished = storage.finished;
  SortOutOpenPaths(joined, storage.sorted, finished, drawFlag);
  const uint16_t before = QuietIoError;
  QuietIoError = 0;
  AppendContoursOrientedTo(storage.sorted.closed, finished, false, false, true);
  if (QuietIoError != 0) {
    ErrorCode = QuietIoError == 1 ? 1 : 102;
    return false;
  }
  QuietIoError = before;
  joined.swap(finished);
  return true;
}

}  // namespace

namespace {

// One joining pass (see JoinOpenPaths) over records, at least leastRecords
// of them, into out. False when the pass stopped before its result (ErrorCode
// 100 too few records, 101 too many paths); true when out holds it (ErrorCode
// 100 when that is fewer than 2 records).
bool RunJoinPass(const TRecords& records, TRecords& out, bool linkMode, bool drawFlag, int32_t& openEnds, double t,
                 int32_t leastRecords) {
  openEnds = 0;
  if (int32_t(records.size()) < leastRecords) {
    ErrorCode = 100;
    return false;
  }
  assert(&records != &out);
  TPassRun run(records, JoinStorage().table, JoinStorage().grid, out);
  run.linkMode = linkMode;
  if (!BuildPathTable(records, run.table)) return false;
  const int32_t count = int32_t(run.paths.size());
  if (drawFlag) BeginProgressDisplay(count);
  out.clear();
  out.reserve(records.size() + size_t(count));
  for (int32_t i : run.table.lead) run.out.push_back(records[size_t(i)]);
  // Paths that end exactly where they start go first, unchanged.
  for (TJoinPath& p : run.paths) {
    if (p.startX != p.endX || p.startY != p.endY) continue;
    TRecords heads;
    TakeHead(run, p, heads);
    run.out.insert(run.out.end(), heads.begin(), heads.end());
    CopyForward(run, p, true, kRecContourStart);
    p.pending = 0;
  }
  BuildEndGrid(run, t);
  for (int32_t k = 0; k < count; ++k) {
    if (!run.paths[size_t(k)].pending) continue;
    size_t chainStart = 0;
    const bool open = BuildChain(run, k, t, chainStart);
    if (open) ++openEnds;
    if (drawFlag) {
      DrawChain(run.out, chainStart, open ? kOpenChainColour : kClosedChainColour);
      if (k % kProgressStep == 0) UpdateProgressDisplay(k);
    }
  }
  for (int32_t i : run.table.trailing) run.out.push_back(records[size_t(i)]);
  if (drawFlag) UpdateProgressDisplay(count);
  if (out.size() < 2) ErrorCode = 100;
  return true;
}

// The file road of one pass: what the pass gives is written to target
// (ErrorCode 102 when that failed).
void RunJoinPassOnFiles(const std::string& source, const std::string& target, bool linkMode, bool drawFlag,
                        int32_t& openEnds, double t, int32_t leastRecords) {
  TRecords records;
  ReadVectorRecords(source, -1, records);
  TRecords& out = JoinStorage().out;
  if (RunJoinPass(records, out, linkMode, drawFlag, openEnds, t, leastRecords) &&
      !WriteVectorRecords(target, out.data(), out.size(), false))
    ErrorCode = 102;
}

// Passes with t, 4 t, 16 t ... (see JoinInGrowingPasses) over source; result
// receives what the last pass gave, written is set when a pass gave one.
// Later passes need laterLeast records.
void RunGrowingPasses(const TRecords& source, TRecords& result, bool& written, bool linkMode, bool drawFlag, double t,
                      double tMax, int32_t laterLeast) {
  written = false;
  TJoinStorage& storage = JoinStorage();
  TRecords& out = storage.out;
  TRecords& next = storage.next;
  assert(&result != &out && &result != &next && &source != &out);
  const TRecords* from = &source;
  int32_t least = kLeastJoinRecords;
  for (;;) {
    if (RunJoinPass(*from, out, linkMode, drawFlag, JoinOpenEndCount, t, least)) {
      result.swap(out);
      written = true;
    }
    if (ErrorCode > 0 || JoinOpenEndCount == 0) return;
    MakeNextPassSource(result, next, drawFlag);
    t *= kJoinGrowthFactor;
    if (t > tMax) return;
    from = &next;
    least = laterLeast;
  }
}

// The passes of JoinPathEnds over source with its report of open ends;
// joined receives the finished result. False (ErrorCode set) when a step
// failed: then nothing is to be written.
bool JoinAndFinish(const TRecords& source, int flags, bool drawFlag, double t, int32_t laterLeast, TRecords& joined) {
  const bool linkMode = (flags & kJoinLinkMode) != 0;
  if (t < kJoinLeastTolerance || (flags & kJoinGrowing)) {
    // A growing start of 0 would never grow.
    const double first = (flags & kJoinGrowing) && t >= kJoinLeastTolerance ? t : kJoinFirstPassTolerance;
    bool written = false;
    RunGrowingPasses(source, joined, written, linkMode, drawFlag, first, kJoinLargestTolerance, laterLeast);
  } else {
    TJoinStorage& storage = JoinStorage();
    TRecords& out = storage.out;
    if (RunJoinPass(source, out, linkMode, drawFlag, JoinOpenEndCount, t, kLeastJoinRecords)) joined.swap(out);
    if (ErrorCode <= 0 && JoinOpenEndCount > 0) {
      // Chains are extended at their other end as well.
      MakeNextPassSource(joined, storage.next, drawFlag);
      if (RunJoinPass(storage.next, out, linkMode, drawFlag, JoinOpenEndCount, t, kLeastLaterPassRecords))
        joined.swap(out);
    }
  }
  if (!(flags & kJoinQuietOpenEnds) && JoinOpenEndCount > 0)
    ShowTitledMessage(std::to_string(JoinOpenEndCount) + "\r\n" + GetMessageText(kMsgOpenEnds, -kMessageTextMax));
  return ErrorCode < 1 && FinishJoinedRecords(joined, drawFlag);
}

// A file named as the join's second work file was read again by the later
// growing passes, with the first pass's least count; that stays so.
int32_t LaterPassLeast(const std::string& name) {
  return name == kJoinSecondFile ? kLeastJoinRecords : kLeastLaterPassRecords;
}

}  // namespace

void JoinOpenPaths(const std::string& source, const std::string& target, bool linkMode, bool drawFlag,
                   int32_t& openEnds, double t) {
  RunJoinPassOnFiles(source, target, linkMode, drawFlag, openEnds, t, kLeastJoinRecords);
}

void JoinInGrowingPasses(const std::string& name, bool linkMode, bool drawFlag, double t, double tMax) {
  TRecords source, result;
  ReadVectorRecords(name, -1, source);
  bool written = false;
  RunGrowingPasses(source, result, written, linkMode, drawFlag, t, tMax, LaterPassLeast(name));
  if (written && !WriteVectorRecords(kJoinResultFile, result.data(), result.size(), false)) ErrorCode = 102;
}

void SplitClosedAndOpenPaths(const std::string& source, const std::string& closedTarget,
                             const std::string& openTarget, bool drawFlag) {
  // The closed and the open target may be the source itself: both are
  // written from memory, each aside and then put in place whole, so that a
  // failed write leaves the old file.
  SplitIntoFiles(source, closedTarget, openTarget, drawFlag, SaveRecordsWhole);
}

void JoinPathEnds(const std::string& name, int flags, bool drawFlag, double t) {
  ErrorCode = 0;
  JoinOpenEndCount = 0;
  TRecords source, joined;
  ReadVectorRecords(name, -1, source);
  // Paths are joined at their ends and turned round point by point: arcs
  // and curves take part as the points they are drawn with.
  if (HoldsCurveRecords(source)) source = DrawingRecordsAsLines(source);
  if (JoinAndFinish(source, flags, drawFlag, t, LaterPassLeast(name), joined) && !SaveRecordsWhole(name, joined))
    ErrorCode = 102;
  if (ErrorCode > 0) ReportGlobalError();
  ErrorCode = 0;
}

void JoinPathEndsInMemory(std::vector<TVectorRecord>& records, int flags, bool drawFlag, double t) {
  ErrorCode = 0;
  JoinOpenEndCount = 0;
  TRecords& joined = JoinStorage().joined;
  joined.clear();
  if (JoinAndFinish(records, flags, drawFlag, t, kLeastLaterPassRecords, joined)) records.swap(joined);
  if (ErrorCode > 0) ReportGlobalError();
  ErrorCode = 0;
}

void JoinImportedPaths(const std::string& name) {
  JoinOpenEndCount = 0;
  TRecords source, joined;
  ReadVectorRecords(name, -1, source);
  bool written = false;
  RunGrowingPasses(source, joined, written, true, false, kJoinFirstPassTolerance, kImportJoinLargestTolerance,
                   LaterPassLeast(name));
  if (ErrorCode < 1 && FinishJoinedRecords(joined, false) && !SaveRecordsWhole(name, joined)) ErrorCode = 102;
  ErrorCode = 0;
}

// --- the join command ----------------------------------------------------------------

bool EditJoinTolerance(float& tolerance) {
  tolerance = 0.0f;
  GetParamBlock(0, &tolerance, sizeof tolerance);
  if (!(tolerance >= 0.0f && tolerance <= kJoinToleranceLimit)) tolerance = 0.0f;
  TInputField fields[kInputFieldEntries];
  fields[0].caption = GetMessageText(kMsgJoinTolerance, kInputCaptionMax);
  fields[0].kind = 'S';
  fields[0].value = tolerance;
  fields[0].lowerLimit = 0.0f;
  fields[0].upperLimit = kJoinToleranceLimit;
  fields[0].width = 8;
  fields[0].decimals = 3;
  if (RunInputForm(GetMessageText(kMsgJoinTitle, kInputCaptionMax), fields, 1) == 3) return false;
  tolerance = fields[0].value;
  PutParamBlock(0, &tolerance, sizeof tolerance);
  return true;
}

void RunJoinCommand() {
  std::string file;
  ChooseEditSourceFile(file);
  if (file.empty()) return;
  const bool onStore = file == kVectorStoreName;
  if (!onStore) {
    if (!PrepareCurrentLayerForEdit(7)) return;
    file = GetCurrentLayerFileName();
  }
  float tolerance = 0.0f;
  if (!EditJoinTolerance(tolerance)) return;
  TakeUndoSnapshot(onStore ? kUndoStore : kUndoCurrentLayer);
  JoinPathEnds(file, 0, true, tolerance);
  if (!onStore) RecountCurrentLayerRecords();
  DrawPanelBackground();
  RedrawCurrentView(2);
}
