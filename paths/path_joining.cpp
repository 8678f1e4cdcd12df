// Joining path ends (see path_joining.h).
//
// Sections: the path table; one joining pass; growing passes and the split;
// the whole joining; the join command.
#include "paths/path_joining.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "cad/contour_direction.h"
#include "paths/path_errors.h"
#include "ui/common_dialogs.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "view/redraw.h"
#include "view/world_lines.h"

int32_t JoinOpenEndCount = 0;

namespace {

using TRecords = std::vector<TVectorRecord>;

constexpr int16_t kOpenChainColour = 14;
constexpr int16_t kClosedChainColour = 13;
constexpr int16_t kReversedColour = 12;
constexpr int kCopyPenMode = 13;
constexpr int32_t kLeastSourceRecords = 4;
// A chain closes onto its own start only from this many records on.
constexpr size_t kLeastClosingRecords = 3;
// Closed contours of this many records or fewer have no area: the oriented
// append would drop them, so they stay with the open paths.
constexpr size_t kMostFlatContourRecords = 3;
constexpr int32_t kProgressStep = 256;
constexpr const char* kSplitScratchFile = "VekAR5.TMP";

// --- the path table ---------------------------------------------------------------

struct TJoinPath {
  int32_t first = 0;  // record index of the start
  int32_t last = 0;   // record index of the last record
  float startX = 0, startY = 0;
  float endX = 0, endY = 0;
  uint8_t pending = 1;
};

// The paths of records; lead receives the number of records before the first
// start. False (ErrorCode 101) when there are too many.
bool BuildPathTable(const TRecords& records, int32_t& lead, std::vector<TJoinPath>& paths) {
  const int32_t n = int32_t(records.size());
  lead = 0;
  while (lead < n && records[size_t(lead)].type != kRecContourStart) ++lead;
  for (int32_t i = lead; i < n;) {
    int32_t j = i + 1;
    while (j < n && records[size_t(j)].type != kRecContourStart) ++j;
    if (j - 1 > i) {
      if (int32_t(paths.size()) >= kMaxJoinPaths) {
        ErrorCode = 101;
        return false;
      }
      TJoinPath p;
      p.first = i;
      p.last = j - 1;
      p.startX = records[size_t(i)].x;
      p.startY = records[size_t(i)].y;
      p.endX = records[size_t(j - 1)].x;
      p.endY = records[size_t(j - 1)].y;
      paths.push_back(p);
    }
    i = j;
  }
  return true;
}

double Distance(float ax, float ay, float bx, float by) {
  return std::hypot(double(ax) - double(bx), double(ay) - double(by));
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

// The pending path ends by grid cells of the tolerance: only ends within
// the tolerance can be taken, so a search reads the 3 x 3 cells round the
// chain's end instead of every later path.
struct TEndGrid {
  double cell = 1.0;
  std::unordered_map<uint64_t, std::vector<int32_t>> cells;  // end ids: path * 2 + (0 start, 1 end)
};

int64_t CellOf(double v, double cell) {
  const double c = std::floor(v / cell);
  if (!std::isfinite(c)) return 0;
  return int64_t(std::clamp(c, -1e15, 1e15));
}

uint64_t CellKey(int64_t cx, int64_t cy) { return uint64_t(cx) * 0x9E3779B97F4A7C15ull ^ uint64_t(cy); }

struct TPassRun {
  const TRecords* records = nullptr;
  std::vector<TJoinPath> paths;
  TRecords out;
  bool linkMode = false;
  TEndGrid grid;
};

void AddEnd(TEndGrid& grid, float x, float y, int32_t id) {
  grid.cells[CellKey(CellOf(x, grid.cell), CellOf(y, grid.cell))].push_back(id);
}

void BuildEndGrid(TPassRun& run, double t) {
  run.grid.cell = t > 1e-6 && std::isfinite(t) ? t : 1.0;
  for (int32_t j = 0; j < int32_t(run.paths.size()); ++j) {
    const TJoinPath& p = run.paths[size_t(j)];
    if (!p.pending) continue;
    AddEnd(run.grid, p.startX, p.startY, j * 2);
    AddEnd(run.grid, p.endX, p.endY, j * 2 + 1);
  }
}

// The nearest pending end within t of (x, y): the least distance, ties to
// the earlier path and a start before an end, as a scan over the later
// paths in order that takes only a strictly nearer end would find. -1 when
// none lies within t.
int32_t NearestPendingEnd(const TPassRun& run, float x, float y, double t, double& best) {
  const int64_t cx = CellOf(x, run.grid.cell), cy = CellOf(y, run.grid.cell);
  int32_t found = -1;
  for (int64_t dx = -1; dx <= 1; ++dx) {
    for (int64_t dy = -1; dy <= 1; ++dy) {
      const auto it = run.grid.cells.find(CellKey(cx + dx, cy + dy));
      if (it == run.grid.cells.end()) continue;
      for (int32_t id : it->second) {
        const TJoinPath& p = run.paths[size_t(id / 2)];
        if (!p.pending) continue;
        const double d = id % 2 == 0 ? Distance(x, y, p.startX, p.startY) : Distance(x, y, p.endX, p.endY);
        if (!(d <= t)) continue;
        if (found < 0 || d < best || (d == best && id < found)) {
          found = id;
          best = d;
        }
      }
    }
  }
  return found;
}

void CopyForward(TPassRun& run, const TJoinPath& p, bool withStart, uint8_t startType) {
  const TRecords& r = *run.records;
  if (withStart) run.out.push_back(AsType(r[size_t(p.first)], startType));
  for (int32_t i = p.first + 1; i <= p.last; ++i) run.out.push_back(r[size_t(i)]);
}

// The path from the record before its end down to its start, all as line
// points; with withEnd its end point first.
void CopyBackward(TPassRun& run, const TJoinPath& p, bool withEnd) {
  const TRecords& r = *run.records;
  if (withEnd) run.out.push_back(AsType(r[size_t(p.last)], kRecLinePoint));
  for (int32_t i = p.last - 1; i >= p.first; --i) run.out.push_back(AsType(r[size_t(i)], kRecLinePoint));
}

// Whether a gap bridged onto a piece keeps the piece's meeting point as a
// line. Up to kJoinStraightOnGap the chain runs straight on; in linking mode
// from kJoinLinkGap on the point is kept. The same rule holds for a piece
// taken backwards, so that no corner of the drawing is cut off there.
bool KeepsMeetingPoint(const TPassRun& run, double gap) {
  return gap > kJoinStraightOnGap || (run.linkMode && gap >= kJoinLinkGap);
}

// Chains path k with the nearest pending ends while they lie within t; true
// when the chain stayed open.
bool BuildChain(TPassRun& run, int32_t k, double t) {
  TJoinPath& self = run.paths[size_t(k)];
  const size_t first = run.out.size();
  CopyForward(run, self, true, kRecContourStart);
  self.pending = 0;
  const float sx = self.startX, sy = self.startY;
  float ex = self.endX, ey = self.endY;
  for (;;) {
    // The chain's own start comes first: a later end must be strictly nearer.
    // A chain of two records (one line) is never closed back onto itself: it
    // would be a contour without area, which the oriented append drops.
    const bool mayClose = run.out.size() - first >= kLeastClosingRecords;
    double best = mayClose ? Distance(ex, ey, sx, sy) : std::numeric_limits<double>::infinity();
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

// The result of a pass, reversed contour by contour, as the next pass's source.
void PrepareNextPass(bool drawFlag) {
  CopyVectorFile(kJoinResultFile, kJoinSecondFile);
  ReverseFileContours(kJoinSecondFile, drawFlag ? kReversedColour : int16_t(-1));
}

// Orients the closed contours of kJoinSecondFile behind the paths of name.
void AppendClosedContours(const std::string& name) {
  const uint16_t before = QuietIoError;
  QuietIoError = 0;
  AppendContoursOriented(kJoinSecondFile, name, false, false, true);
  if (QuietIoError != 0) ErrorCode = QuietIoError == 1 ? 1 : 102;
  else QuietIoError = before;
}

}  // namespace

void JoinOpenPaths(const std::string& source, const std::string& target, bool linkMode, bool drawFlag,
                   int32_t& openEnds, double t) {
  openEnds = 0;
  TRecords records;
  ReadVectorRecords(source, -1, records);
  if (int32_t(records.size()) < kLeastSourceRecords) {
    ErrorCode = 100;
    return;
  }
  TPassRun run;
  run.records = &records;
  run.linkMode = linkMode;
  int32_t lead = 0;
  if (!BuildPathTable(records, lead, run.paths)) return;
  const int32_t count = int32_t(run.paths.size());
  if (drawFlag) BeginProgressDisplay(count);
  run.out.reserve(records.size() + size_t(count));
  run.out.insert(run.out.end(), records.begin(), records.begin() + lead);
  // Paths that end exactly where they start go first, unchanged.
  for (TJoinPath& p : run.paths) {
    if (p.startX != p.endX || p.startY != p.endY) continue;
    CopyForward(run, p, true, kRecContourStart);
    p.pending = 0;
  }
  BuildEndGrid(run, t);
  for (int32_t k = 0; k < count; ++k) {
    if (!run.paths[size_t(k)].pending) continue;
    const size_t mark = run.out.size();
    const bool open = BuildChain(run, k, t);
    if (open) ++openEnds;
    if (drawFlag) {
      DrawChain(run.out, mark, open ? kOpenChainColour : kClosedChainColour);
      if (k % kProgressStep == 0) UpdateProgressDisplay(k);
    }
  }
  if (drawFlag) UpdateProgressDisplay(count);
  if (!WriteVectorRecords(target, run.out.data(), run.out.size(), false)) {
    ErrorCode = 102;
    return;
  }
  if (run.out.size() < 2) ErrorCode = 100;
}

void JoinInGrowingPasses(const std::string& name, bool linkMode, bool drawFlag, double t, double tMax) {
  std::string source = name;
  for (;;) {
    JoinOpenPaths(source, kJoinResultFile, linkMode, drawFlag, JoinOpenEndCount, t);
    if (ErrorCode > 0 || JoinOpenEndCount == 0) return;
    PrepareNextPass(drawFlag);
    t *= kJoinGrowthFactor;
    if (t > tMax) return;
    source = kJoinSecondFile;
  }
}

void SplitClosedAndOpenPaths(const std::string& source, const std::string& closedTarget,
                             const std::string& openTarget, bool drawFlag) {
  TRecords records;
  ReadVectorRecords(source, -1, records);
  TRecords closed, open;
  const size_t n = records.size();
  size_t i = 0;
  while (i < n && records[i].type != kRecContourStart) open.push_back(records[i++]);
  while (i < n) {
    size_t j = i + 1;
    while (j < n && records[j].type != kRecContourStart) ++j;
    const TVectorRecord& a = records[i];
    const TVectorRecord& b = records[j - 1];
    const bool isClosed = a.x == b.x && a.y == b.y && j - i > kMostFlatContourRecords;
    TRecords& to = isClosed ? closed : open;
    const size_t from = to.size();
    to.insert(to.end(), records.begin() + std::ptrdiff_t(i), records.begin() + std::ptrdiff_t(j));
    if (drawFlag && &to == &open) DrawChain(open, from, kOpenChainColour);
    i = j;
  }
  // The closed and the open target may be the source itself: both are
  // written from memory.
  const bool closedOk = WriteVectorRecords(closedTarget, closed.data(), closed.size(), false);
  const bool openOk = WriteVectorRecords(openTarget, open.data(), open.size(), false);
  if (!closedOk || !openOk) ErrorCode = 102;
  // Nothing is spilled while contours are held in memory; the spill file of
  // older runs is emptied all the same.
  WriteVectorRecords(kSplitScratchFile, nullptr, 0, false);
}

void JoinPathEnds(const std::string& name, int flags, bool drawFlag, double t) {
  ErrorCode = 0;
  JoinOpenEndCount = 0;
  const bool linkMode = (flags & kJoinLinkMode) != 0;
  if (t < kJoinLeastTolerance || (flags & kJoinGrowing)) {
    // A growing start of 0 would never grow.
    const double first = (flags & kJoinGrowing) && t >= kJoinLeastTolerance ? t : kJoinFirstPassTolerance;
    JoinInGrowingPasses(name, linkMode, drawFlag, first, kJoinLargestTolerance);
  } else {
    JoinOpenPaths(name, kJoinResultFile, linkMode, drawFlag, JoinOpenEndCount, t);
    if (ErrorCode <= 0 && JoinOpenEndCount > 0) {
      // Chains are extended at their other end as well.
      PrepareNextPass(drawFlag);
      JoinOpenPaths(kJoinSecondFile, kJoinResultFile, linkMode, drawFlag, JoinOpenEndCount, t);
    }
  }
  if (!(flags & kJoinQuietOpenEnds) && JoinOpenEndCount > 0)
    ShowTitledMessage(std::to_string(JoinOpenEndCount) + "\r\n" + GetMessageText(kMsgOpenEnds, -kMessageTextMax));
  if (ErrorCode < 1) {
    SplitClosedAndOpenPaths(kJoinResultFile, kJoinSecondFile, name, drawFlag);
    if (ErrorCode < 1) AppendClosedContours(name);
  }
  if (ErrorCode > 0) ReportGlobalError();
  ErrorCode = 0;
}

void JoinImportedPaths(const std::string& name) {
  JoinOpenEndCount = 0;
  JoinInGrowingPasses(name, true, false, kJoinFirstPassTolerance, kImportJoinLargestTolerance);
  if (ErrorCode < 1) {
    SplitClosedAndOpenPaths(kJoinResultFile, kJoinSecondFile, name, false);
    if (ErrorCode < 1) AppendClosedContours(name);
  }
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
