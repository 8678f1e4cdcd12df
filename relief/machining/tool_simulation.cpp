// The tool simulation's computations: stepover, window placement, draping,
// tip and milled surfaces, remaining material.
#include "relief/machining/tool_simulation.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

#include "frame/quiet_files.h"
#include "model/record_stream.h"
#include "relief/core/relief_depth_sampler.h"
#include "view/world_lines.h"

namespace {

// Works out what a tool leaves of a window of relief cells, as grids that the simulation window
// draws. CompensateWindow gives the surface the tool tip runs on, and from it comes the milled
// surface, either by inverting and compensating again or by sweeping the tool along draped lines.
// ComputeRemainingMaterial then compares window and milled surface. The stages hand grids to each
// other through fixed work files, so a later run overwrites the files of an earlier one. File
// errors gather in the global QuietFileError, which the functions clear again before they return.
constexpr uint32_t kSimDrapeOutputBlock = 100000;
constexpr uint32_t kSimDrapeInputBlock = 5000;
constexpr double kDrapeCellSpan = 65534;  // the highest 16-bit cell above the lowest
// A segment of more samples is sampled at its end only (a window's paths
// never come near it; a hostile file's would take minutes).
constexpr double kSimDrapeMostSamples = 1e6;
// The point before the first record of a path file.
constexpr float kSimDrapeNoPoint = -10000.0f;

// Keeps the last record beside the buffered writer so that a repeated point can be dropped without
// reading back.
struct TSimDrapeWriter {
  TRecordFileWriter w;
  TVectorRecord last{};
  bool any = false;
};

// Appends unless type, x and y repeat the last record written.
void PutSimDrapeRecord(TSimDrapeWriter& out, uint8_t type, float x, float y, float z) {
  // The height is not compared: a second point at the same place is dropped even if its z differs.
  // The type is, so a contour start and the 3D point at the same place both get through.
  if (out.any && out.last.type == type && out.last.x == x && out.last.y == y) return;
  const TVectorRecord r{type, x, y, z};
  PutRecord(out.w, &r);
  out.last = r;
  out.any = true;
}

// Cells without height stay so; every other cell c becomes sum - c, which
// stays within the cell range when sum is the range's low + high.
void InvertSimCells(TReliefGrid& g, int32_t sum) {
  // With a range of -100 to 300 the sum is 200: -100 becomes 300, 50 becomes 150, and a second
  // inversion with the same sum restores both. The header's range is not touched.
  for (auto& row : g.rows16)
    for (int16_t& c : row)
      if (c != kNoHeightCell) c = SaturateCell(sum - c);
}

}  // namespace

float StepoverFromPercent(float tip, float ball, float stepY, float& percent) {
  const float reach = tip + ball;
  // Tip 1, ball 2 and 50 percent give 1.5 mm. With a Y step of 0.05 the limit is 1 mm, so s
  // becomes 1 and percent about 33.3.
  float s = reach * percent / 100.0f;
  const float limit = kSimulationStepoverSteps * stepY;
  // The test of reach guards the division below. A Y step of 0, which the settings dialog passes
  // when the header could not be read, holds s at 0.
  if (s > limit && reach > 0) {
    s = limit;
    percent = s / reach * 100.0f;
  }
  // Only percent is set to 0; s goes back as it is, and the caller compares it with the same
  // constant to choose the way of milling.
  if (s <= kSimulationSmallestStepover) percent = 0;
  return s;
}

void PlaceSimulationWindow(int row, int column, int reliefRows, int reliefCols, int& rows, int& cols, int& firstRow,
                           int& firstCol) {
  rows = std::clamp(rows, 0, std::max(reliefRows, 0));
  cols = std::clamp(cols, 0, std::max(reliefCols, 0));
  // An odd size puts the extra cell at or after the centre, hence rows - hy in the limit below.
  // Ten relief rows and a window of 5 give hy = 2 and a centre held in 2 to 7; picked row 9 moves
  // to 8, is held at 7, and the window covers rows 5 to 9.
  const int hy = rows / 2, hx = cols / 2;
  if (row > 0) --row;
  if (column > 0) --column;
  // A window as large as the relief in one direction starts at its edge.
  row = std::clamp(row, hy, std::max(hy, reliefRows - (rows - hy)));
  column = std::clamp(column, hx, std::max(hx, reliefCols - (cols - hx)));
  firstRow = row - hy;
  firstCol = column - hx;
  assert(firstRow >= 0 && firstRow + rows <= std::max(reliefRows, 0));
  assert(firstCol >= 0 && firstCol + cols <= std::max(reliefCols, 0));
}

// Streams the path through block buffers, one record at a time, with prev as the start of the next
// segment. The input is still open when the output is created, so the two names must stand for
// different files.
bool DrapePathFileOverRelief(const std::string& inName, const std::string& outName, const std::string& reliefName,
                             float& maxDepth, int16_t& status, float sampling, float offset) {
  status = 0;
  maxDepth = 0;
  const bool drawing = offset >= 0;
  if (!drawing) offset = 0;
  TReliefGrid g;
  QuietFileError = 0;
  if (!LoadReliefFile16(reliefName, g) || g.rows16.empty()) {
    QuietFileError = 0;
    return false;
  }
  // Header fields are packed: read them into locals before taking references.
  const double stepX = g.header.stepX, stepY = g.header.stepY, zUnit = g.header.zUnit;
  // Steps of 0.1 and a sampling of 2 give 0.25 mm; a sampling of 0.4 would give 0.05, so the step
  // of 0.1 wins.
  const double h = std::max(std::min(stepX, stepY), double(sampling) / kDrapeSamplingDivisor);
  if (!(h > 0) || !std::isfinite(h)) return false;
  // A depth is cells below the highest times the Z unit: a unit that is not
  // positive (as the relief draping refuses it), or so large that the span
  // of the 16-bit cells passes the largest float, gives depths no path holds.
  if (!(zUnit > 0) || !(zUnit * kDrapeCellSpan <= double(std::numeric_limits<float>::max()))) return false;
  // Sampling also raises maxDepth, so samples that are later left out of the output still count
  // towards it.
  auto depthAt = [&](double x, double y) {
    const float d = SampleReliefDepth(g, x, y, false);
    maxDepth = std::max(maxDepth, d);
    return d;
  };
  plat::TPasFile in, out;
  plat::Assign(in, inName);
  ResetFileQuiet(in, kVectorRecordSize, 0);
  if (!plat::IsOpen(in)) {
    QuietFileError = 0;
    return false;
  }
  plat::Assign(out, outName);
  RewriteFileQuiet(out, kVectorRecordSize);
  if (!plat::IsOpen(out)) {
    CloseFileQuiet(in);
    QuietFileError = 0;
    return false;
  }
  TRecordFileReader reader;
  StartRecordFileReader(reader, in, kVectorRecordSize, kSimDrapeInputBlock, BlockReadQuiet);
  TSimDrapeWriter writer;
  StartRecordFileWriter(writer.w, out, kVectorRecordSize, kSimDrapeOutputBlock, BlockWriteQuiet);
  TVectorRecord prev{kRecContourStart, kSimDrapeNoPoint, kSimDrapeNoPoint, 0};
  bool startPending = false;
  int32_t seen = 0;
  TVectorRecord e{};
  while (GetRecord(reader, &e)) {
    // A point of no number is no point: it is passed over whole.
    const bool finite = std::isfinite(e.x) && std::isfinite(e.y);
    if (e.type == kRecContourStart) {
      // The start is only noted, and its position reaches prev at the end of the loop. It is
      // written once a line point follows, so a start without a line leaves no record, and of
      // several starts in a row the last finite one holds.
      startPending = true;
    } else if (e.type == kRecLinePoint && finite) {
      if (startPending) {
        PutSimDrapeRecord(writer, kRecContourStart, prev.x, prev.y, 0);
        PutSimDrapeRecord(writer, kRec3DPoint, prev.x, prev.y, depthAt(prev.x, prev.y) - offset);
        if (drawing) MovePenToWorldPoint(prev.x, prev.y);
        startPending = false;
      }
      const double dx = double(e.x) - prev.x, dy = double(e.y) - prev.y;
      if (dx != 0 || dy != 0) {
        // A longer side of 1 mm with h = 0.25 gives trunc(4) + 1 = 5 samples, 0.2 mm apart, so the
        // spacing stays below h on both axes. A segment shorter than h on both gives 1.
        const double n = std::trunc(std::max(std::fabs(dx), std::fabs(dy)) / h) + 1;
        if (n < 2 || n > kSimDrapeMostSamples) {
          PutSimDrapeRecord(writer, kRec3DPoint, e.x, e.y, depthAt(e.x, e.y) - offset);
        } else {
          // The count was compared as a double first, so this conversion cannot overflow.
          const int samples = int(n);
          // NaN differs from every depth, so the first sample is written whatever its depth.
          float lastDepth = std::nanf("");
          bool held = false;
          TVectorRecord hold{};
          for (int i = 1; i <= samples; ++i) {
            const float qx = float(prev.x + i * dx / samples), qy = float(prev.y + i * dy / samples);
            const float d = depthAt(qx, qy);
            // Depths 2, 2, 2, 5 write the first sample, hold the second, replace it with the
            // third, then write the third and the fourth. Both ends of a level stretch survive;
            // without the held point the step to 5 would become a long ramp from the first sample.
            if (i == samples || d != lastDepth) {
              if (held) PutSimDrapeRecord(writer, kRec3DPoint, hold.x, hold.y, hold.z);
              PutSimDrapeRecord(writer, kRec3DPoint, qx, qy, d - offset);
              lastDepth = d;
              held = false;
            } else {
              hold = TVectorRecord{kRec3DPoint, qx, qy, d - offset};
              held = true;
            }
          }
        }
        if (drawing) DrawLineToWorldPoint(e.x, e.y);
      }
    }
    // A point that is not finite leaves prev alone, so the next segment runs from the last good
    // point.
    if ((e.type == kRecContourStart || e.type == kRecLinePoint) && finite) prev = e;
    if (++seen % kDrapeEscapeRecords == 0 && PollEscapeAbort()) {
      // What was draped so far is still flushed and closed, and the function may return true. A
      // caller must therefore test status as well.
      status = kDrapeStoppedStatus;
      break;
    }
  }
  // The buffered records have to go out before the file is closed, and the error word is read only
  // after both closes, so that their errors count too.
  FlushRecordFileWriter(writer.w);
  CloseFileQuiet(out);
  CloseFileQuiet(in);
  const bool written = !writer.w.failed && QuietFileError == 0;
  QuietFileError = 0;
  return written;
}

TCompensationResult CompensateWindow(const TReliefGrid& window, const TToolShape& tool, TReliefGrid& tip) {
  FreeReliefRows(tip);
  QuietFileError = 0;
  SaveReliefFile16(window, kSimulationWindowFile, false);
  if (QuietFileError != 0) {
    QuietFileError = 0;
    return 1;
  }
  CompensateReliefForTool(kSimulationWindowFile, kSimulationTipFile, kCompensateFull, tool.tip, tool.angle, tool.ball,
                          tool.outer);
  // Taking the result clears the error word, so it is taken once and kept.
  const TCompensationResult result = TakeCompensationResult();
  if (result != 0) return result;
  if (!LoadReliefFile16(kSimulationTipFile, tip)) {
    QuietFileError = 0;
    FreeReliefRows(tip);
    return 1;
  }
  return 0;
}

TCompensationResult MillSurfaceByInverseCompensation(const TReliefGrid& tip, const TToolShape& tool,
                                                     TReliefGrid& milled) {
  // The inversion's constant is the tip surface's own range, kept for the
  // way back so that the result lies exactly on the tip surface's cells.
  TReliefGrid inverted = tip;
  // The header's range may be wider than the cells, and the sum must come from the cells
  // themselves. With a sum of 200 a tip cell of 50 goes in as 150; if the compensation raises it
  // to 180 it comes back as 20, so the milled surface never lies above the tip surface.
  RecomputeReliefRange(inverted);
  const int32_t sum = int32_t(inverted.header.lowestCell) + inverted.header.highestCell;
  InvertSimCells(inverted, sum);
  RecomputeReliefRange(inverted);
  TReliefGrid reached;
  const TCompensationResult result = CompensateWindow(inverted, tool, reached);
  // Emptied before the result is tested, so a failure leaves no earlier surface behind.
  FreeReliefRows(milled);
  if (result != 0) return result;
  InvertSimCells(reached, sum);
  RecomputeReliefRange(reached);
  milled = std::move(reached);
  return 0;
}

void ComputeRemainingMaterial(const TReliefGrid& window, const TReliefGrid& milled, TReliefGrid& rest) {
  FreeReliefRows(rest);
  rest.header = milled.header;
  const int rows = std::min<int>(int(window.rows16.size()), int(milled.rows16.size()));
  rest.rows16.assign(size_t(rows), {});
  const double zUnit = milled.header.zUnit;
  for (int r = 0; r < rows; ++r) {
    const auto& a = window.rows16[size_t(r)];
    const auto& b = milled.rows16[size_t(r)];
    auto& out = rest.rows16[size_t(r)];
    // Cells that only one of the grids covers keep this value.
    out.assign(b.size(), kNoHeightCell);
    for (size_t c = 0; c < std::min(a.size(), b.size()); ++c) {
      if (a[c] == kNoHeightCell || b[c] == kNoHeightCell || zUnit == 0) continue;
      // Window cell 500 at 0.01 mm and milled cell 300 at 0.02 mm give (5 - 6) / 0.02 = -50: a
      // negative cell is material still standing above the relief.
      const double v = (double(a[c]) * window.header.zUnit - double(b[c]) * zUnit) / zUnit;
      // The clamp works on the double, because converting an out-of-range value to an integer is
      // undefined.
      out[c] = SaturateCell(int32_t(std::clamp(std::nearbyint(v), -32766.0, 32767.0)));
    }
  }
  RecomputeReliefRange(rest);
  MatchDisplayRange(rest, window);
}

// Changes the header only, so it must follow RecomputeReliefRange, which would undo it. A range of
// 0 to 100 against a reference of -50 to 80 becomes -50 to 100.
void MatchDisplayRange(TReliefGrid& g, const TReliefGrid& reference) {
  const int16_t low = g.header.lowestCell, high = g.header.highestCell;
  const int16_t refLow = reference.header.lowestCell, refHigh = reference.header.highestCell;
  SetReliefCellRange(g.header, std::min(low, refLow), std::max(high, refHigh));
}

bool WriteParallelTestLines(const TReliefGrid& g, float s, const std::string& name) {
  const TReliefHeader& h = g.header;
  // Written as a negation so that a NaN is refused too; a stepover of 0 would never move the line
  // down.
  if (!(s > 0) || h.rows < 1 || h.cellsPerRow < 1) return false;
  const float x0 = h.originX, x1 = h.originX + float(h.cellsPerRow - 1) * h.stepX;
  const float y0 = h.originY, y1 = h.originY + float(h.rows - 1) * h.stepY;
  // With y0 = 0, y1 = 10 and s = 4 the lines lie at 9, 5 and 1. A box too low for a line gives an
  // empty file, which still counts as written.
  std::vector<TVectorRecord> lines;
  // At most one line per row of the relief and a few more: s is at least 0.001.
  for (double y = double(y1) - s / 4.0; y > y0 && lines.size() < 2u * 65536u; y -= s) {
    lines.push_back(TVectorRecord{kRecContourStart, x0 + s / 4, float(y), 0});
    lines.push_back(TVectorRecord{kRecLinePoint, x1 - s / 4, float(y), 0});
  }
  plat::TPasFile f;
  plat::Assign(f, name);
  QuietFileError = 0;
  RewriteFileQuiet(f, kVectorRecordSize);
  if (!plat::IsOpen(f)) {
    QuietFileError = 0;
    return false;
  }
  uint32_t written = 0;
  if (!lines.empty()) BlockWriteQuiet(f, lines.data(), uint32_t(lines.size()), written);
  CloseFileQuiet(f);
  const bool whole = written == lines.size() && QuietFileError == 0;
  QuietFileError = 0;
  return whole;
}

namespace {

// Lowers every cell of the grid of h within the tool's reach of (x, y) to the
// tool's lower surface with its tip at height tipZ (mm above the Z origin).
void StampSimToolAt(const TReliefHeader& h, std::vector<std::vector<double>>& lowest, const TToolProfile& profile,
                    double reach, double x, double y, double tipZ) {
  const int rows = int(lowest.size()), cols = rows > 0 ? int(lowest[0].size()) : 0;
  // Fractional column and row of the tool axis. Row 0 is the highest y: with 11 rows, a step of
  // 0.1 and origin 0, y = 1 gives row 0 and y = 0 gives row 10.
  const double u = (x - h.originX) / h.stepX, w = double(rows - 1) - (y - h.originY) / h.stepY;
  // Rounding outwards keeps cells at the rim in the box; a tool wholly off the grid leaves an
  // empty range and the loops do nothing.
  const int c0 = std::max(0, int(std::floor(u - reach / h.stepX))), c1 = std::min(cols - 1, int(std::ceil(u + reach / h.stepX)));
  const int r0 = std::max(0, int(std::floor(w - reach / h.stepY))), r1 = std::min(rows - 1, int(std::ceil(w + reach / h.stepY)));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const double q = std::hypot((c - u) * h.stepX, (r - w) * h.stepY);
      if (q > reach) continue;
      const double k = ToolProfileHeightOf(profile, q);
      if (k < 0) continue;
      // Taking the minimum makes the result independent of the order of the stamps.
      lowest[size_t(r)][size_t(c)] = std::min(lowest[size_t(r)][size_t(c)], tipZ + k);
    }
}

}  // namespace

bool SimulateCutAlongLines(const TReliefGrid& window, const TReliefGrid& tip, const TToolShape& tool, float s,
                           TReliefGrid& milled) {
  FreeReliefRows(milled);
  const TReliefHeader& h = tip.header;
  if (tip.rows16.empty() || !(h.stepX > 0) || !(h.stepY > 0) || !(h.zUnit > 0)) return false;
  QuietFileError = 0;
  SaveReliefFile16(tip, kSimulationTipFile, false);
  if (QuietFileError != 0 || !WriteParallelTestLines(tip, s, kSimulationLinesFile)) {
    QuietFileError = 0;
    return false;
  }
  float maxDepth = 0;
  int16_t status = 0;
  // The offset of -1 turns drawing off and leaves the depths unshifted. Sampling s / 2 asks for
  // points s / 16 apart, unless the smaller grid step is larger.
  if (!DrapePathFileOverRelief(kSimulationLinesFile, kSimulationDrapedFile, kSimulationTipFile, maxDepth, status,
                               s / 2, -1) ||
      status != 0)
    return false;
  TVectorArray draped;
  LoadRecordArray(kSimulationDrapedFile, draped);
  QuietFileError = 0;
  const int rows = int(tip.rows16.size()), cols = int(h.cellsPerRow);
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity marks a cell no stamp has reached.
  std::vector<std::vector<double>> lowest(size_t(rows), std::vector<double>(size_t(cols), inf));
  const TToolProfile profile = MakeToolProfile(tool);
  const double reach = std::max(double(tool.outer), double(tool.tip + tool.ball));
  // Depths of the draping count down from the tip surface's highest cell.
  const double top = double(h.highestCell) * h.zUnit;
  const double stepX = h.stepX, stepY = h.stepY;
  const double spacing = std::min(stepX, stepY) / 2.0;
  bool havePrev = false;
  TVectorRecord prev{};
  for (int32_t i = 0; i < draped.count; ++i) {
    const TVectorRecord& e = draped.records[i];
    if (e.type == kRecContourStart) {
      havePrev = false;
      continue;
    }
    if (e.type != kRec3DPoint) continue;
    if (!havePrev) {
      StampSimToolAt(h, lowest, profile, reach, e.x, e.y, top - e.z);
    } else {
      const double len = std::hypot(double(e.x) - prev.x, double(e.y) - prev.y);
      // Stamps lie at most half a grid step apart unless the cap is met: 1 mm on a 0.1 mm grid
      // takes 20. The lower bound keeps the division by n valid for a segment without length in
      // the plane.
      const int n = std::clamp(int(std::ceil(len / spacing)), 1, 1 << 20);
      // Starts at 1 because the point before was already stamped, as a first point or as the end
      // of the last segment.
      for (int k = 1; k <= n; ++k) {
        const double t = double(k) / n;
        StampSimToolAt(h, lowest, profile, reach, prev.x + t * (e.x - prev.x),
                       prev.y + t * (e.y - prev.y), top - (prev.z + t * (e.z - prev.z)));
      }
    }
    prev = e;
    havePrev = true;
  }
  FreeRecordArray(draped);
  // The header is the window's but the cell counts are the tip surface's, so both grids must cover
  // the same cells.
  milled.header = window.header;
  milled.rows16.assign(size_t(rows), std::vector<int16_t>(size_t(cols), window.header.highestCell));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const double v = lowest[size_t(r)][size_t(c)];
      if (v != inf)
        milled.rows16[size_t(r)][size_t(c)] =
            SaturateCell(int32_t(std::clamp(std::nearbyint(v / window.header.zUnit), -32766.0, 32767.0)));
    }
  RecomputeReliefRange(milled);
  MatchDisplayRange(milled, window);
  return true;
}
