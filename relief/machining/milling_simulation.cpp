// Sections: tool profile, box, sweep, passes.
#include "relief/machining/milling_simulation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "frame/file_copy.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/whole_file_save.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/operations/path_stamping.h"
#include "relief/operations/profile_tables.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_line.h"
#include "ui/prompt_strip.h"
#include "model/curve_records.h"
#include "view/extents.h"
#include "view/redraw.h"

namespace {

// Simulates milling by cutting a path file's tools out of a fresh block relief.
// RunMillingSimulation sizes the block and runs one pass, or six from coarse to fine; each pass
// backs up the current relief, creates the block, opens a work buffer, sweeps the file into it and
// subtracts the result. During the sweep, TSweep holds the tool state and a point buffer:
// SweepRecord turns records into points with depths, and FlushSimulationPoints stamps them with
// the current profile. A stop travels through TSweep's stopped flag, and ErrorCode 1 tells an Esc
// from a missing profile.
constexpr int16_t kSimMsgNoProfile = 4960;
constexpr int16_t kSimMsgPass = 3327;
constexpr int16_t kSimMsgEsc = 185;
// Arc points of the ball part: one per this many degrees at most.
constexpr double kSimArcStepDegrees = 7.2;  // 50 points a full circle

}  // namespace

// The factor grows with the kind, so counting kinds down from 5 to 0 refines the cells from 4
// times to a quarter of the base size.
float SimulationResolutionFactor(int16_t kind) {
  static const float kFactors[6] = {0.25f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f};
  return kind >= 0 && kind < 6 ? kFactors[kind] : 1.0f;
}

// --- tool profile ----------------------------------------------------------------------------------

std::vector<TPointRecord> BuildToolProfile(float tipRadius, float angle, float ballRadius, float shankRadius) {
  // Builds the half section from the axis outwards, tip first with heights falling: flat tip, ball
  // arc, straight flank, then a shift that puts the last point at 0. With t 0, a 30, b 1 and s 3,
  // the arc spans 60 degrees in 9 steps to (0.866, -0.5), the flank drops 3.696 to -4.196, and
  // after the shift the tip stands at 4.196.
  std::vector<TPointRecord> p;
  const double s = shankRadius, a = angle, b = ballRadius;
  double t = tipRadius;
  if (!(s > 0) || (!(a > 0) && !(t > 0) && !(b > 0))) return p;
  p.push_back({11, 0, 0});
  // A tip wider than the shank is cut to it; x then equals s, and neither arc nor flank is added.
  t = std::min(t, s);
  if (t > 0) p.push_back({10, float(t), 0});
  double x = p.back().x, y = p.back().y;
  if (x < s && b > 0) {
    const double q = (s - t) / b;
    double arc = 90 - a;
    // The arc may not run past the shank: with s 2, t 0 and b 4, q is 0.5 and the arc ends after
    // at most 30 degrees, where its radius is 2. The test for q below 1 also keeps asin within its
    // domain.
    if (q < 1) arc = std::min(arc, std::asin(q) / kDegree);
    if (arc > 0) {
      const double cx = x, cy = y - b;
      const int steps = std::max(1, int(std::ceil(arc / kSimArcStepDegrees)));
      for (int k = 1; k <= steps; ++k) {
        const double th = (90 - arc * k / steps) * kDegree;
        p.push_back({10, float(cx + b * std::cos(th)), float(cy + b * std::sin(th))});
      }
      x = p.back().x, y = p.back().y;
    }
  }
  if (s > x && a > 0) {
    const double tn = std::tan(a * kDegree);
    // The angle is measured from the tool axis, so the drop is the remaining radius divided by the
    // tangent; near 90 degrees it shrinks to almost nothing and gives a flat shoulder.
    const double drop = std::fabs(tn) > 1e-9 ? (s - x) / tn : 0.0;
    p.push_back({10, float(s), float(y - drop)});
  }
  const float last = p.back().y;
  for (auto& point : p) point.y -= last;
  return p;
}

bool IsToolProfileUsable(const TToolRecord& tool) {
  // Just the low byte of the change station counts, so a value of 256 is as good as unset.
  return tool.plungeDepth >= 0 && (tool.tipRadius > 0 || tool.ballRadius > 0) && (tool.changeStation & 0xFF) != 0;
}

void ApplyToolHeaderRecord(TToolRecord& tool, const TVectorRecord& r) {
  switch (r.type) {
    case 150: tool.shankRadius = r.x, tool.tipRadius = r.y, tool.angle = r.z; break;
    case 151: tool.ballRadius = r.x; break;
    case 155: tool.feedZ = r.z; break;
    case 156: tool.feedXY = r.x, tool.plungeDepth = r.y, tool.clearanceHeight = r.z; break;
    case 157:
      tool.spindleSpeed = r.x, tool.toolLifePath = r.y;
      // The value is rounded and clamped while still a double, because converting an out-of-range
      // value to int16_t would not be defined.
      tool.changeStation = int16_t(std::clamp(std::nearbyint(double(r.z)), -32768.0, 32767.0));
      break;
    default: break;  // 152 and 153 carry the name, which the sweep does not need
  }
}

// --- box -------------------------------------------------------------------------------------------

bool ComputeSimulationBox(const std::string& pathFile, int16_t limits, const TToolRecord& tool, TVectorRecord& low,
                          TVectorRecord& high) {
  if (plat::FileExists(pathFile) == false) return false;
  plat::TPasFile f;
  plat::Assign(f, pathFile);
  // A record size of 1 makes FileSize count bytes, as the comparison with sizeof(TVectorRecord)
  // below needs.
  plat::Reset(f, 1);
  const int64_t size = plat::IoResult() == 0 ? plat::FileSize(f) : 0;
  if (plat::IsOpen(f)) plat::Close(f);
  (void)plat::IoResult();
  if (size <= int64_t(sizeof(TVectorRecord))) return false;
  TVectorExtentsPair e{};
  GetVectorFileExtent3D(pathFile, true, e);
  low = e.minCorner, high = e.maxCorner;
  // 2D points are cut at the plunge depth and not at a z of their own, so the box must reach at
  // least that deep.
  high.z = std::max(float(high.z), float(tool.plungeDepth));
  if (limits == 0) {
    low.x = std::min(float(low.x), float(LayoutArea.minCorner.x));
    low.y = std::min(float(low.y), float(LayoutArea.minCorner.y));
    high.x = std::max(float(high.x), float(LayoutArea.maxCorner.x));
    high.y = std::max(float(high.y), float(LayoutArea.maxCorner.y));
    low.z = std::min(float(low.z), 0.0f);
    high.z = std::max(float(high.z), 0.0f);
  }
  // Types 1 and 5 mark the low and high corner, as in the box that RunSimulationPass hands to the
  // stamping.
  low.type = 1, high.type = 5;
  return true;
}

// --- sweep -----------------------------------------------------------------------------------------

namespace {

// The state of one pass. The grid pointer refers to a local of RunSimulationPass, so a sweep must
// not outlive it.
struct TSweep {
  TReliefGrid* grid = nullptr;
  int rowIndex = 0;
  TExtentsPair box{};
  TToolRecord tool{};
  bool profileUsable = false;
  std::unique_ptr<TProfileTable> profile = std::make_unique<TProfileTable>();
  float profileMax = 0;
  float currentDepth = 0;
  // With a lowest z of -3 the raise is 3: a point at z -3 is stamped at depth 0 and one at z 0 at
  // depth 3.
  float raise = 0;  // the depth d: the negated lowest z of the file when below 0
  std::vector<TVectorRecord> points;
  TVectorRecord move{};
  bool previousWasMove = false;
  bool stopped = false;
  bool toldNoProfile = false;
  int32_t progress = 0;
  TCurveWalker walker;  // arcs and curves of the file become the points the view draws
};

// The cross-section of the tool through "VekAR2.TMP" and "SPVERL.TMP".
void RebuildToolProfile(TSweep& s) {
  // The points go to disk because LoadScaledProfileTable reads its table from a file; the order
  // save, copy, load must stay. Without points the tool counts as unusable, and the next flush
  // reports it.
  const auto points = BuildToolProfile(s.tool.tipRadius, s.tool.angle, s.tool.ballRadius, s.tool.shankRadius);
  std::vector<TVectorRecord> records;
  for (const auto& p : points) records.push_back({p.type, p.x, p.y, 0});
  SaveWholeFileBytes(kToolProfileWorkName, records.data(), records.size() * sizeof(TVectorRecord));
  CopyFileBytes(kToolProfileWorkName, kProfileScratchName, false);
  LoadScaledProfileTable(kProfileScratchName, *s.profile, 1.0f, 1.0f);
  s.profileUsable = !records.empty() && s.profile->length > 0 && s.profile->step > 0;
  s.profileMax = s.profileUsable ? MaxOfProfileTable(*s.profile) : 0;
}

void FlushSimulationPoints(TSweep& s) {
  if (s.points.empty()) return;
  UpdateProgressBar(s.progress);
  // A usable profile stamps the buffer into the grid. Without one, two or more points stop the
  // sweep with a message, while a lone point is just dropped, as it makes no path.
  if (s.profileUsable) {
    ApplyToolShapeAlongPaths(*s.grid, s.rowIndex, s.points.data(), int32_t(s.points.size()), s.box, *s.profile,
                             s.profileMax, 1, 0.0f, 0, 1, 0, 0);
    if (ErrorCode == 1) s.stopped = true;
  } else if (s.points.size() > 1) {
    if (!s.toldNoProfile) ShowErrorText(GetMessageLine(kSimMsgNoProfile));
    s.toldNoProfile = true;
    s.stopped = true;
  }
  s.points.clear();
}

void AddSimulationPoint(TSweep& s, TVectorRecord r) {
  if (int32_t(s.points.size()) >= kSimulationPointCapacity) FlushSimulationPoints(s);
  // The raise is added here once, for cutting points only; type 11 records keep their z of 0.
  if (r.type == 12) r.z = float(r.z) + s.raise;
  s.points.push_back(r);
}

// A point at the given depth below the top.
TVectorRecord SimPointAtDepth(const TVectorRecord& r, float depth) { return {12, r.x, r.y, depth}; }

void SweepRecord(TSweep& s, const TVectorRecord& r);

// The points of an arc or curve are swept as line points, or as 3D points at
// the curve start's depth when it starts at a 3D point.
void TakeCurvePoints(void* context, const TVectorRecord* points, int32_t count, bool) {
  TSweep& s = *static_cast<TSweep*>(context);
  for (int32_t i = 0; i < count && !s.stopped; ++i) SweepRecord(s, points[i]);
}

TCurveSink CurveSink(TSweep& s) { return TCurveSink{&s, nullptr, TakeCurvePoints}; }

void SweepRecord(TSweep& s, const TVectorRecord& r) {
  // A curve record's x and y are a radius and angles, or control points: no
  // place to cut. Its points (and those of an arc about a centre, before the
  // point that ends it) come back here.
  s.walker.pointsAs3D = s.walker.current.type == kRec3DPoint;
  // A curve record ends here, and its points re-enter SweepRecord through TakeCurvePoints. The
  // early return leaves previousWasMove as it is, so a move just before a curve still opens the
  // path at the curve's first cutting point.
  if (WalkRecordAsLines(s.walker, r, CurveSink(s), true)) return;
  if (r.type == 10 || r.type == 11 || r.type == 12 || r.type == 27) s.walker.current = r;
  switch (r.type) {
    case 9:
      // Buffered points belong to the tool that is ending and must be stamped before its profile
      // is given up. The fields of s.tool survive, so values that the next block does not set
      // carry over.
      FlushSimulationPoints(s);
      s.profileUsable = false;
      s.currentDepth = 0;
      break;
    case 11:
      // A move is just remembered: of several in a row the last one counts, and a move without a
      // cut after it adds no points.
      s.move = r;
      break;
    case 27: AddSimulationPoint(s, SimPointAtDepth(r, r.z)); break;
    case 10:
      // A 2D path opens with a move record and a plunge point at the same place. A move to (0, 0)
      // followed by a point (5, 0) at depth 2 gives type 11 at (0, 0), then type 12 at (0, 0) and
      // (5, 0), both at depth 2 before the raise.
      if (s.previousWasMove) {
        if (int32_t(s.points.size()) > kSimulationShortPath) FlushSimulationPoints(s);
        AddSimulationPoint(s, {11, s.move.x, s.move.y, 0});
        AddSimulationPoint(s, SimPointAtDepth(s.move, s.currentDepth));
      }
      AddSimulationPoint(s, SimPointAtDepth(r, s.currentDepth));
      break;
    case 12:
      // A 3D path gets no plunge point at the move's place, because its first point brings its own
      // depth.
      if (s.previousWasMove) {
        if (int32_t(s.points.size()) > kSimulationShortPath) FlushSimulationPoints(s);
        AddSimulationPoint(s, {11, s.move.x, s.move.y, 0});
      }
      AddSimulationPoint(s, SimPointAtDepth(r, r.z));
      break;
    default:
      if (r.type >= 150 && r.type <= 157) {
        ApplyToolHeaderRecord(s.tool, r);
        // Depths are fixed when points are buffered, so a new plunge depth affects later points
        // only. The profile is applied at the flush, so points of the previous tool must have been
        // flushed before record 157 replaces it.
        if (r.type == 156) s.currentDepth = std::max(0.0f, float(r.y));
        if (r.type == 157) RebuildToolProfile(s);
      }
      break;
  }
  s.previousWasMove = r.type == 11;
  if ((r.type == 10 || r.type == 12) && CheckEscapeAbort() != 0) {
    ErrorCode = 1;
    s.stopped = true;
  }
}

void SweepToolAlongPathFile(TSweep& s, const std::string& pathFile) {
  ErrorCode = 0;
  s.stopped = false;
  // The tool passed in serves paths that come before any tool record, so a file without tool
  // blocks can be cut as well.
  if (IsToolProfileUsable(s.tool)) {
    RebuildToolProfile(s);
    s.currentDepth = std::max(0.0f, float(s.tool.plungeDepth));
  }
  plat::TPasFile f;
  plat::Assign(f, pathFile);
  plat::Reset(f, sizeof(TVectorRecord));
  if (plat::IoResult() != 0) return;
  const int64_t total = plat::FileSize(f);
  StartProgressBar(int32_t(std::min<int64_t>(total, INT32_MAX)));
  std::vector<TVectorRecord> block(kSimulationBlockRecords);
  int64_t done = 0;
  while (!s.stopped && done < total) {
    const uint32_t want = uint32_t(std::min<int64_t>(kSimulationBlockRecords, total - done));
    uint32_t got = 0;
    plat::BlockRead(f, block.data(), want, &got);
    // A read that brings nothing must end the loop, since done would no longer grow.
    if (plat::IoResult() != 0 || got == 0) break;
    for (uint32_t i = 0; i < got && !s.stopped; ++i) {
      s.progress = int32_t(std::min<int64_t>(done + i, INT32_MAX));
      SweepRecord(s, block[i]);
    }
    done += got;
  }
  plat::Close(f);
  (void)plat::IoResult();
  // Finishing the walk can still add points, so it has to come before the last flush.
  if (!s.stopped) FinishCurveWalk(s.walker, CurveSink(s));  // a curve through points left open ends
  if (!s.stopped) FlushSimulationPoints(s);
}

void MarkSimulatedBlock() {
  TReliefHeader h{};
  ReadReliefFileHeader(CurrentReliefName, h);
  // A header without rows stands for no relief, and writing it back would put a header where no
  // block exists.
  if (h.rows == 0) return;
  SetReliefComment(h, kSimulatedBlockComment);
  WriteReliefFileHeader(CurrentReliefName, h);
}

}  // namespace

// --- passes ----------------------------------------------------------------------------------------

void RunSimulationPass(int16_t kind, const TVectorRecord& low, const TVectorRecord& high, const TToolRecord& tool,
                       const std::string& pathFile, bool show, bool& stopped) {
  stopped = false;
  // Each pass moves the relief of the pass before it into the backup, so an Esc during pass 2
  // brings back the finished block of pass 3.
  if (IsReliefFileNonEmpty(CurrentReliefName)) MoveRelief16ToBackup();
  ErrorCode = 0;
  CreateBlockRelief(low, high, SimulationResolutionFactor(kind));
  if (!IsReliefFileNonEmpty(CurrentReliefName)) {
    stopped = true;
    RestoreReliefFromBackup();
    return;
  }
  // The mark is set before the long sweep, so an interrupted run leaves a recognisable block, and
  // again after the subtraction for the finished one.
  MarkSimulatedBlock();
  TReliefGrid g;
  TSweep s;
  if (!OpenReliefWorkBuffer(g, s.rowIndex)) {
    stopped = true;
    return;
  }
  s.grid = &g;
  s.box.minCorner = {1, low.x, low.y};
  s.box.maxCorner = {5, high.x, high.y};
  // The sweep works on a copy, so tool records read in one pass do not change the starting tool of
  // the next.
  s.tool = tool;
  s.raise = low.z < 0 ? -float(low.z) : 0.0f;
  SweepToolAlongPathFile(s, pathFile);
  if (!s.stopped) {
    CloseReliefWorkBuffer(g, -1, kRelSubtract);
    MarkSimulatedBlock();
    if (show) RedrawCurrentView(kReliefViewKind);
    return;
  }
  stopped = true;
  FreeReliefRows(g);
  if (ErrorCode == 1) RestoreReliefFromBackup();
}

void RunMillingSimulation(const std::string& pathFile, int16_t limits, int16_t kind, bool& stopped) {
  stopped = false;
  TToolRecord tool{};
  ReadToolRecord(tool, CurrentLayer);
  TVectorRecord low{}, high{};
  if (!ComputeSimulationBox(pathFile, limits, tool, low, high)) return;
  // The negated comparison also refuses a side that is not a number.
  if (!(double(high.x) - low.x >= kSimulationMinBoxSide) || !(double(high.y) - low.y >= kSimulationMinBoxSide)) {
    stopped = true;
    return;
  }
  if (kind != kSimulationCoarseToFine) {
    RunSimulationPass(kind, low, high, tool, pathFile, true, stopped);
    return;
  }
  uint8_t params0[101] = {};
  GetParamBlock(0, params0, sizeof params0);
  const uint8_t kept = params0[100];
  // The bit is set for the passes only; kept holds the byte as it was, and every way out of the
  // loop leads to its restoring.
  params0[100] = uint8_t(kept | 0x80);
  PutParamBlock(0, params0, sizeof params0);
  ShowPromptLine(0, GetMessageLine(kSimMsgPass), 0, 15);
  ShowPromptLine(1, GetMessageLine(kSimMsgEsc), 0, 15);
  for (int16_t n = 5; n >= 0; --n) {
    ShowPromptLine(0, GetMessageLine(kSimMsgPass) + "   " + std::to_string(n), 0, 15);
    bool passStopped = false;
    RunSimulationPass(n, low, high, tool, pathFile, true, passStopped);
    // ErrorCode has to be read here, because the next pass clears it. After an Esc stopped is
    // false, since a relief still stands: the restored one or the pass just finished.
    if (ErrorCode == 1 || CheckEscapeAbort() != 0) {
      stopped = false;
      break;
    }
    stopped = passStopped;
    if (passStopped) break;
  }
  // The block is read again before byte 100 is put back, so changes made to other bytes during the
  // passes are kept.
  GetParamBlock(0, params0, sizeof params0);
  params0[100] = kept;
  PutParamBlock(0, params0, sizeof params0);
  ResetDrawingArea();
  DelayMs(200);
  if (CheckEscapeAbort() != 0) ErrorCode = 1;
}
