// Height stamping along paths.
// Sections: the shared stamp (discs, bands, the walk, the stream); the
// float twin; the 16-bit twin.
#include "relief/operations/path_stamping.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/defaults.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "platform/files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/operations/path_reach_pass.h"
#include "relief/operations/stamp_cells.h"
#include "ui/common_dialogs.h"

// --- the shared stamp -----------------------------------------------------------------------------

namespace {

// One run of either twin: the target cells, the cross-section and the flags.
struct TStampRun {
  TStampCells cells;
  const TProfileTable* profile = nullptr;
  float profileMax = 0;
  bool hangFromTop = false;
  bool combineByMin = false;
  float baseHeight = 0;
  TExtentsPair box{};
  // While set, the walk records its bands and discs here instead of stamping.
  TPathPieces* record = nullptr;
  uint32_t walked = 0;  // records walked, over every path set of the run
};

TPathStampRoad gRoad = TPathStampRoad::kOnePassWhereItServes;
bool gLastWalkInOnePass = false;
// A streamed walk hands its recorded pieces to the pass in parts of this
// many (the pieces and the pass's buffers take about 150 bytes each).
constexpr size_t kRecordedPiecesPart = 500000;

// The columns first .. last of a span given in column numbers (the first
// truncated or rounded as its caller takes it): held in doubles to one
// column beyond either edge before the cast, since a span far off the grid
// gives column numbers no int holds; one that is no number has no columns.
void ClampColumnSpan(double firstAt, double lastAt, int lastColumn, int& first, int& last) {
  const bool columns = std::isfinite(firstAt) && std::isfinite(lastAt);
  first = columns ? int(std::clamp(firstAt, 0.0, double(lastColumn) + 1)) : lastColumn + 1;
  last = columns ? int(std::clamp(lastAt, -1.0, double(lastColumn))) : -1;
}

// Whether x0 .. x1 reaches the grid's columns (a step of margin either
// side). A stamp wholly beside them writes no cell: its rows are not walked,
// nor polled, so that a pattern reaching far beyond a small relief costs
// little more than its pieces over it.
bool ReachesColumns(const TReliefHeader& h, double x0, double x1) {
  const double first = double(h.originX) - h.stepX, last = double(h.originX) + double(h.cellsPerRow) * h.stepX;
  return x1 >= first && x0 <= last;
}

void StampDisc(TStampRun& run, const TVectorRecord& centre) {
  const TReliefHeader& h = run.cells.grid->header;
  const TProfileTable& p = *run.profile;
  const double r = p.length;
  if (!(r > 0) || !(p.step > 0) || h.cellsPerRow == 0 || !(h.stepY > 0) || !(h.stepX > 0)) return;
  if (!ReachesColumns(h, double(centre.x) - r, double(centre.x) + r)) return;
  const TExtentsPair box{{1, float(centre.x - r), float(centre.y - r)}, {5, float(centre.x + r), float(centre.y + r)}};
  float start = 0, end = 0;
  GetCellsScanRange(start, end, h, box, run.cells.floatCells);
  const int lastColumn = int(h.cellsPerRow) - 1;
  const double cx = double(centre.x) - h.originX;
  for (float y = start; y >= end; y -= h.stepY) {
    // Distances are taken from the centres of the row's cells, not from the
    // scan line (which lies a margin above them).
    double rowY = 0;
    void* row = run.cells.Row(y, rowY);
    const double dy = rowY - centre.y;
    if (row && dy * dy <= r * r) {
      const double s = std::sqrt(r * r - dy * dy);
      int first = 0, last = 0;
      ClampColumnSpan(std::trunc((cx - s) / h.stepX), std::nearbyint((cx + s) / h.stepX), lastColumn, first, last);
      if (first <= lastColumn && last >= 0) {
        for (int i = first; i <= last; ++i) {
          const double dx = double(i) * h.stepX - cx;
          const double d2 = dx * dx + dy * dy;
          if (d2 > r * r) continue;
          float v = DiscProfileHeight(p, std::sqrt(d2));
          v = run.hangFromTop ? v - (run.profileMax - centre.z) : v + centre.z;
          if (run.hangFromTop && v <= kHangCutHeight) continue;
          run.cells.Combine(row, i, v + run.baseHeight, run.combineByMin);
        }
        run.cells.DrawSpan(first, last, y);
      }
    }
    if (run.cells.PollAbort()) return;
  }
}

// The band height at (x, y) of the segment a to b, before the base height.
float BandHeightAt(const TStampRun& run, const TVectorRecord& a, const TVectorRecord& b, double x, double y) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
  const double squared = dx * dx + dy * dy;
  const double t = squared > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / squared : -1.0;
  double d = 0, z = 0;
  if (!(squared > 0) || t < 0 || t > 1) {
    const double da = std::hypot(x - a.x, y - a.y), db = std::hypot(x - b.x, y - b.y);
    if (db <= da) d = db, z = b.z;
    else d = da, z = a.z;
  } else {
    d = std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
    z = a.z + t * dz;
  }
  if (run.hangFromTop) z -= run.profileMax;
  return float(z + ProfileHeightAt(*run.profile, float(d)));
}

void StampBand(TStampRun& run, const TVectorRecord& a, const TVectorRecord& b, double length) {
  const TReliefHeader& h = run.cells.grid->header;
  const double r = run.profile->length;
  const double nx = -(double(b.y) - a.y) * r / length, ny = (double(b.x) - a.x) * r / length;
  const double cornerX[4] = {b.x + nx, a.x + nx, a.x - nx, b.x - nx};
  const double cornerY[4] = {b.y + ny, a.y + ny, a.y - ny, b.y - ny};
  if (!ReachesColumns(h, *std::min_element(cornerX, cornerX + 4), *std::max_element(cornerX, cornerX + 4))) return;
  double lowest = run.box.maxCorner.y, highest = run.box.minCorner.y;
  for (double cy : cornerY) lowest = std::min(lowest, cy), highest = std::max(highest, cy);
  const int lastColumn = int(h.cellsPerRow) - 1;
  for (float y = SnapYToReliefRow(h, float(highest)); y >= lowest && y >= h.originY; y -= h.stepY) {
    double lo = 0, hi = 0;
    if (CrossBandScanLine(cornerX, cornerY, h.stepY, y, lo, hi)) {
      int first = 0, last = 0;
      ClampColumnSpan(std::nearbyint((lo - h.originX) / h.stepX), std::nearbyint((hi - h.originX) / h.stepX),
                      lastColumn, first, last);
      double rowY = 0;
      void* row = first <= lastColumn && last >= 0 ? run.cells.Row(y, rowY) : nullptr;
      if (row) {
        for (int i = first; i <= last; ++i) {
          const float v = BandHeightAt(run, a, b, double(h.originX) + double(i) * h.stepX, rowY);
          if (run.hangFromTop && v <= kHangCutHeight) continue;
          run.cells.Combine(row, i, v + run.baseHeight, run.combineByMin);
        }
        run.cells.DrawSpan(first, last, y);
      }
    }
    if (run.cells.PollAbort()) return;
  }
}

void EmitDisc(TStampRun& run, const TVectorRecord& centre) {
  if (run.record) run.record->pieces.push_back({centre, centre, false});
  else StampDisc(run, centre);
}

// Whether a segment (dx, dy) is no longer than half a cell (hs): by its
// squared length, the length itself only where the two lie too close to
// tell (the walk calls it for every segment; the length is a library call).
bool SegmentWithinHalfCell(double dx, double dy, double hs) {
  if (!(hs > 0) || !std::isfinite(hs)) return hs >= std::hypot(dx, dy);
  const double squared = dx * dx + dy * dy, limit = hs * hs;
  if (squared < limit * (1 - 1e-9)) return true;
  if (squared > limit * (1 + 1e-9)) return false;
  return hs >= std::hypot(dx, dy);
}

// False when the segment was too short to stamp and had no round end: the
// walk then keeps its start, so a path of many such segments (a dense 3D
// line with square ends) is stamped from that point on instead of
// vanishing; a path start kept so takes the height of the point on it.
bool StampSegment(TStampRun& run, TVectorRecord a, const TVectorRecord& b, bool roundEnd) {
  const TReliefHeader& h = run.cells.grid->header;
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  if (SegmentWithinHalfCell(dx, dy, h.stepX / 2)) {
    if (!roundEnd) return false;
    const float az = a.z, bz = b.z;
    a.z = std::max(az, bz);
    EmitDisc(run, a);
    return true;
  }
  if (run.record) run.record->pieces.push_back({a, b, true});
  else StampBand(run, a, b, std::hypot(dx, dy));
  if (roundEnd && !run.cells.Aborted()) EmitDisc(run, b);
  return true;
}

// The pieces a walk records, kept from one walk to the next (a walk is never
// nested in another).
TPathPieces& RecordedPieces() {
  static thread_local TPathPieces pieces;
  pieces.pieces.clear();
  pieces.holes.clear();
  return pieces;
}

// The recorded pieces into the cells: in one pass where it serves, else
// stamp by stamp in the walk's order.
void StampRecorded(TStampRun& run, TPathPieces& pieces) {
  if (pieces.pieces.empty()) return;
  float z = 0;
  gLastWalkInOnePass = OnePassServes(*run.profile, run.combineByMin, pieces, z);
  if (gLastWalkInOnePass) {
    const TReachPassStyle style{run.profileMax, run.hangFromTop, run.combineByMin, run.baseHeight};
    StampPiecesInOnePass(run.cells, *run.profile, style, pieces, z);
  } else {
    for (const TStampPiece& s : pieces.pieces) {
      if (s.band) StampBand(run, s.a, s.b, std::hypot(double(s.b.x) - s.a.x, double(s.b.y) - s.a.y));
      else StampDisc(run, s.a);
      if (run.cells.Aborted()) break;
    }
  }
  pieces.pieces.clear();
  pieces.holes.clear();
}

// The walk over one path set. next is the type of the record that follows
// the array in its file (0: none), so a set handed over in pieces keeps its
// joints.
void WalkPathPoints(TStampRun& run, TVectorRecord* records, int32_t count, uint8_t ends, bool arcsArePoints,
                    bool showProgress, uint8_t next = 0) {
  if (showProgress) StartProgressBar(count - 1);
  bool havePrevious = false;
  TVectorRecord previous{};
  for (int32_t i = 0; i < count; ++i) {
    TVectorRecord& e = records[i];
    if (e.type == kRecLinePoint || e.type == kRec3DPoint) {
      if (e.type == kRecLinePoint) e.z = 0;
      if (havePrevious) {
        if (previous.type == kRecContourStart && ends == 1 &&
            std::hypot(double(e.x) - previous.x, double(e.y) - previous.y) > kStartDiscMinDistance)
          EmitDisc(run, previous);
        const uint8_t following = i + 1 < count ? records[i + 1].type : next;
        const bool roundEnd = following == kRecLinePoint || ends == 1;
        const bool skipped = !run.cells.Aborted() && !StampSegment(run, previous, e, roundEnd);
        if (!skipped) previous = e;
        else if (previous.type == kRecContourStart) previous.z = e.z;
      } else {
        previous = e;
        havePrevious = true;
      }
    } else if (e.type == kRecContourStart) {
      previous = e;
      previous.z = 0;
      havePrevious = true;
    } else if (e.type == kRecAltContourStart || (arcsArePoints && e.type == kRecArc)) {
      previous = e;
      havePrevious = true;
    }
    if (showProgress) UpdateProgressBar(i);
    // Every 256th record of the run: a pattern of millions of records, or of
    // as many short paths, asked the window system as often for a key.
    if (!run.cells.floatCells && (run.walked++ & 255) == 0 && CheckEscapeAbort() != 0) ErrorCode = 1;
    if (run.cells.Aborted()) break;
  }
  if (showProgress) ClearProgressBox();
}

// The walk, stamped through the recorded pieces unless the road is stamp by stamp.
void WalkPaths(TStampRun& run, TVectorRecord* records, int32_t count, uint8_t ends, bool arcsArePoints,
               bool showProgress) {
  gLastWalkInOnePass = false;
  if (gRoad == TPathStampRoad::kStampsAlways) {
    WalkPathPoints(run, records, count, ends, arcsArePoints, showProgress);
    return;
  }
  TPathPieces& pieces = RecordedPieces();
  // At most a band and a disc per point: room for all at once, so the
  // record never grows through copies into fresh memory.
  pieces.pieces.reserve(2 * size_t(std::max(count, 0)));
  run.record = &pieces;
  WalkPathPoints(run, records, count, ends, arcsArePoints, showProgress);
  run.record = nullptr;
  if (!run.cells.Aborted()) StampRecorded(run, pieces);
}

// Streams a path file through two fixed buffers: records of types 10, 11
// and 12 are collected; a path start hands the collected set to the walk. A
// path longer than the buffer is handed over in pieces, the next piece
// starting with its last point as a type-27 continuation.
void StreamPathFile(TStampRun& run, const std::string& name, uint8_t ends, bool arcsArePoints) {
  plat::TPasFile f;
  plat::Assign(f, name);
  ResetFileQuiet(f, kVectorRecordSize, 0);
  if (f.state < plat::kFileInput) {
    if (!run.cells.floatCells) ErrorCode = QuietFileError;
    return;
  }
  std::vector<TVectorRecord> block(kStreamBlockRecords), paths(kStreamPathCapacity);
  int32_t held = 0, done = 0;
  const int32_t total = int32_t(std::min<int64_t>(plat::FileSize(f), INT32_MAX));
  StartProgressBar(total);
  TPathPieces& pieces = RecordedPieces();
  gLastWalkInOnePass = false;
  bool partsStamped = false;
  if (gRoad != TPathStampRoad::kStampsAlways) run.record = &pieces;
  // A part handed to the pass alone: the ends of its first and last band
  // count as band ends without a disc, so no disc there relies on a band
  // of the other part.
  auto stampPart = [&] {
    run.record = nullptr;
    const auto firstBand = std::find_if(pieces.pieces.begin(), pieces.pieces.end(), [](auto& s) { return s.band; });
    const auto lastBand = std::find_if(pieces.pieces.rbegin(), pieces.pieces.rend(), [](auto& s) { return s.band; });
    if (firstBand != pieces.pieces.end())
      pieces.holes.insert(pieces.holes.end(), {firstBand->a, firstBand->b, lastBand->a, lastBand->b});
    if (!run.cells.Aborted()) StampRecorded(run, pieces);
    if (gRoad != TPathStampRoad::kStampsAlways) run.record = &pieces;
    partsStamped = true;
  };
  auto handOver = [&](uint8_t next) {
    if (held > 0) WalkPathPoints(run, paths.data(), held, ends, arcsArePoints, false, next);
    if (run.record && pieces.pieces.size() >= kRecordedPiecesPart) stampPart();
    done += held;
    UpdateProgressBar(done);
    held = 0;
  };
  uint32_t got = 0;
  do {
    BlockReadQuiet(f, block.data(), kStreamBlockRecords, got);
    for (uint32_t k = 0; k < got && !run.cells.Aborted(); ++k) {
      TVectorRecord e = block[k];
      if (e.type != kRecLinePoint && e.type != kRecContourStart && e.type != kRec3DPoint) continue;
      if (e.type == kRecLinePoint && e.z <= kContourStartMarkZ) e.type = kRecContourStart;
      if (e.type == kRecContourStart) handOver(0);
      if (held == kStreamPathCapacity) {
        const size_t lastIndex = size_t(held - 1);
        handOver(e.type);
        TVectorRecord last = paths[lastIndex];  // as the walk left it (type 10 at z 0)
        last.type = kRecAltContourStart;
        paths[0] = last;
        held = 1;
      }
      paths[size_t(held++)] = e;
    }
  } while (got == uint32_t(kStreamBlockRecords) && !run.cells.Aborted() && QuietFileError == 0);
  if (!run.cells.Aborted()) handOver(0);
  if (run.record) {
    if (partsStamped) {
      stampPart();
    } else if (!run.cells.Aborted()) {
      run.record = nullptr;
      StampRecorded(run, pieces);
    }
    run.record = nullptr;
  }
  CloseFileQuiet(f);
  ClearProgressBox();
}

TStampRun FloatRun(THeightStampContext& c) {
  TStampRun run;
  run.cells.grid = &c.grid;
  run.cells.floatCells = true;
  run.cells.showSpans = c.showSpans == 1;
  run.profile = &c.profile;
  run.profileMax = c.profileMax;
  run.hangFromTop = c.hangFromTop == 1;
  run.combineByMin = c.combineByMin == 1;
  run.baseHeight = c.baseHeight;
  run.box = c.pathBox;
  return run;
}

void PrepareContextProfile(THeightStampContext& c, const TPointRecord* points, int32_t pointCount) {
  ResampleProfileTable(points, pointCount, c.profile, c.widthScale, c.heightScale);
  TakeProfileCombination(c);
}

}  // namespace

void SetPathStampRoad(TPathStampRoad road) { gRoad = road; }
TPathStampRoad PathStampRoad() { return gRoad; }
bool LastPathWalkInOnePass() { return gLastWalkInOnePass; }

bool CrossBandScanLine(const double (&cornerX)[4], const double (&cornerY)[4], float stepY, float& y, double& lo,
                       double& hi) {
  double xs[2] = {0, 0};
  int found = 0;
  for (int attempt = 0; attempt < kBandScanTries; ++attempt) {
    found = 0;
    bool onCorner = false;
    for (int e = 0; e < 4; ++e) {
      const int p = (e + 3) % 4;
      if (cornerY[e] == double(y)) onCorner = true;
      if (cornerY[p] == cornerY[e]) continue;
      const double t = (double(y) - cornerY[p]) / (cornerY[e] - cornerY[p]);
      if (t > 0 && t < 1 && found < 2) xs[found++] = cornerX[p] + t * (cornerX[e] - cornerX[p]);
    }
    if (!onCorner && found != 1) break;
    y += stepY / kBandScanNudge;
  }
  lo = std::min(xs[0], xs[1]);
  hi = std::max(xs[0], xs[1]);
  return found == 2;
}

// --- the float twin ---------------------------------------------------------------------------------

void TakeProfileCombination(THeightStampContext& c) {
  c.combineByMin = uint8_t(ProfileRisesAboveStart(c.profile));
  if (c.hangFromTop == 1) c.profileMax = MaxOfProfileTable(c.profile);
}

void InitHeightContext(THeightStampContext& c) {
  c.grid = TReliefGrid{};
  c.hangFromTop = c.showSpans = c.showProgress = 0;
  c.baseHeight = 0;
  c.profile = TProfileTable{};
  c.profileMax = 0;
  c.prevPoint = c.curPoint = c.discCentre = TVectorRecord{};
  c.pathBox = TExtentsPair{};
  c.combineByMin = 1;
  c.widthScale = c.heightScale = 1.0f;
  c.roundEndHere = 1;
}

void StampContextDisc(THeightStampContext& c) {
  TStampRun run = FloatRun(c);
  StampDisc(run, c.discCentre);
}

void StampContextSegment(THeightStampContext& c) {
  TStampRun run = FloatRun(c);
  StampSegment(run, c.prevPoint, c.curPoint, c.roundEndHere == 1);
}

void StampContextAlongPaths(THeightStampContext& c, TVectorRecord* records, int32_t count, uint8_t ends) {
  TStampRun run = FloatRun(c);
  WalkPaths(run, records, count, ends, false, c.showProgress == 1);
}

void StampProfileAlongPaths(THeightStampContext& c, TVectorRecord* records, int32_t count,
                            const TPointRecord* points, int32_t pointCount, uint8_t ends) {
  PrepareContextProfile(c, points, pointCount);
  StampContextAlongPaths(c, records, count, ends);
}

void StampContextAlongPathFile(const std::string& name, THeightStampContext& c, const TPointRecord* points,
                               int32_t pointCount, uint8_t ends) {
  PrepareContextProfile(c, points, pointCount);
  TStampRun run = FloatRun(c);
  StreamPathFile(run, name, ends, false);
}

void GenerateContextDisc(THeightStampContext& c, TReliefCombineMode mode) {
  if (!CreateBlankReliefFromWork(c.grid)) return;
  StampContextDisc(c);
  CommitFloatReliefToWork(c.grid, 1, mode);
}

void GenerateContextReliefAlongPaths(THeightStampContext& c, TVectorRecord* records, int32_t count,
                                     const TPointRecord* points, int32_t pointCount, uint8_t ends,
                                     TReliefCombineMode mode) {
  if (!CreateBlankReliefFromWork(c.grid)) return;
  StampProfileAlongPaths(c, records, count, points, pointCount, ends);
  CommitFloatReliefToWork(c.grid, 1, mode);
}

void GenerateContextReliefAlongPathFile(const std::string& name, THeightStampContext& c, const TPointRecord* points,
                                        int32_t pointCount, uint8_t ends, TReliefCombineMode mode) {
  if (!CreateBlankReliefFromWork(c.grid)) return;
  StampContextAlongPathFile(name, c, points, pointCount, ends);
  CommitFloatReliefToWork(c.grid, 1, mode);
}

std::unique_ptr<THeightStampContext> NewProfileStampContext(const TExtentsPair& box, float baseHeight,
                                                            uint8_t hangFromTop, uint8_t showSpans) {
  auto c = std::make_unique<THeightStampContext>();
  InitHeightContext(*c);
  c->hangFromTop = hangFromTop;
  c->showSpans = showSpans;
  c->baseHeight = baseHeight;
  c->pathBox = box;
  return c;
}

void GenerateProfileReliefAlongPaths(TVectorRecord* records, int32_t count, const TExtentsPair& box,
                                     const TPointRecord* points, int32_t pointCount, float baseHeight,
                                     uint8_t hangFromTop, uint8_t showSpans, uint8_t ends, TReliefCombineMode mode) {
  auto c = NewProfileStampContext(box, baseHeight, hangFromTop, showSpans);
  c->showProgress = 1;
  GenerateContextReliefAlongPaths(*c, records, count, points, pointCount, ends, mode);
}

void GenerateProfileReliefAlongPathFile(const std::string& name, const TExtentsPair& box, const TPointRecord* points,
                                        int32_t pointCount, float baseHeight, uint8_t hangFromTop,
                                        uint8_t showSpans, uint8_t ends, TReliefCombineMode mode) {
  auto c = NewProfileStampContext(box, baseHeight, hangFromTop, showSpans);
  GenerateContextReliefAlongPathFile(name, *c, points, pointCount, ends, mode);
}

// --- the 16-bit twin -----------------------------------------------------------------------------------

namespace {

TStampRun WorkRun(TReliefGrid& g, int& rowIndex, const TProfileTable& profile, float profileMax, uint8_t hangFromTop,
                  uint8_t combineByMin, uint8_t showSpans, float baseHeight, const TExtentsPair& box) {
  TStampRun run;
  run.cells.grid = &g;
  run.cells.rowIndex = &rowIndex;
  run.cells.showSpans = showSpans == 1;
  run.profile = &profile;
  run.profileMax = profileMax;
  run.hangFromTop = hangFromTop == 1;
  run.combineByMin = combineByMin == 1;
  run.baseHeight = baseHeight;
  run.box = box;
  return run;
}

}  // namespace

std::unique_ptr<TProfileTable> LoadScratchProfileTable() {
  auto table = std::make_unique<TProfileTable>();
  LoadProfileTable(kProfileScratchName, table->heights, table->length, table->step, table->endHeight);
  return table;
}

bool LoadScratchStampProfile(uint8_t hangFromTop, TScratchStampProfile& p) {
  p.table = LoadScratchProfileTable();
  if (p.table->length == 0 || p.table->step == 0) return false;
  p.profileMax = hangFromTop == 1 ? MaxOfProfileTable(*p.table) : 0;
  p.combineByMin = uint8_t(ProfileRisesAboveStart(*p.table));
  return true;
}

void StampToolShapeDisc(TReliefGrid& g, int& rowIndex, const TVectorRecord& centre, uint8_t hangFromTop,
                        uint8_t showSpans, uint8_t combineByMin, float profileMax, float baseHeight,
                        const TProfileTable& profile) {
  TStampRun run = WorkRun(g, rowIndex, profile, profileMax, hangFromTop, combineByMin, showSpans, baseHeight, {});
  StampDisc(run, centre);
}

void StampToolShapeSegment(TReliefGrid& g, int& rowIndex, const TVectorRecord& previous, const TVectorRecord& current,
                           const TExtentsPair& box, const TProfileTable& profile, float profileMax,
                           uint8_t hangFromTop, uint8_t roundEnd, float baseHeight, uint8_t showSpans,
                           uint8_t combineByMin) {
  TStampRun run = WorkRun(g, rowIndex, profile, profileMax, hangFromTop, combineByMin, showSpans, baseHeight, box);
  StampSegment(run, previous, current, roundEnd == 1);
}

void ApplyToolShapeAlongPaths(TReliefGrid& g, int& rowIndex, TVectorRecord* records, int32_t count,
                              const TExtentsPair& box, const TProfileTable& profile, float profileMax, uint8_t ends,
                              float baseHeight, uint8_t showSpans, uint8_t hangFromTop, uint8_t showProgress,
                              uint8_t combineByMin) {
  TStampRun run = WorkRun(g, rowIndex, profile, profileMax, hangFromTop, combineByMin, showSpans, baseHeight, box);
  WalkPaths(run, records, count, ends, true, showProgress == 1);
}

void ApplyProfileFileAlongPaths(TReliefGrid& g, int& rowIndex, TVectorRecord* records, int32_t count,
                                const TExtentsPair& box, uint8_t ends, float baseHeight, uint8_t showSpans,
                                uint8_t hangFromTop, uint8_t showProgress) {
  TScratchStampProfile p;
  if (!LoadScratchStampProfile(hangFromTop, p)) return;
  ApplyToolShapeAlongPaths(g, rowIndex, records, count, box, *p.table, p.profileMax, ends, baseHeight, showSpans,
                           hangFromTop, showProgress, p.combineByMin);
}

void ApplyProfileAlongPathFile(TReliefGrid& g, int& rowIndex, const std::string& name, uint8_t ends,
                               uint8_t showSpans, const TExtentsPair& box, uint8_t hangFromTop, float baseHeight) {
  TScratchStampProfile p;
  if (!LoadScratchStampProfile(hangFromTop, p)) return;
  TStampRun run = WorkRun(g, rowIndex, *p.table, p.profileMax, hangFromTop, p.combineByMin, showSpans, baseHeight, box);
  StreamPathFile(run, name, ends, true);
}
