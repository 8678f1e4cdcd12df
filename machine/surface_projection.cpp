// Probe and project: splitting the job into blocks and guides, the grid and
// guide methods, the projection walk and the preparation of the projected
// job.
//
// Sections: splitting - the grid - the guide - projecting - probing (the
// point list, the two block methods, the preparation of the whole job).
#include "machine/surface_projection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "machine/machine_driver.h"
#include "machine/machine_errors.h"
#include "machine/mcg_driver.h"
#include "machine/positioning.h"
#include "platform/files.h"
#include "ui/common_dialogs.h"
#include "ui/info_window.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "view/curves_to_lines.h"
#include "model/curve_through_points.h"
#include "view/view_transform.h"

namespace {

// Lifts the contours of a job onto a surface that the machine has probed. PrepareProjectedJob
// splits the records into blocks and guides and takes the blocks one after another by one of two
// routes. Without a guide, the grid cells under the paths are marked, probed and interpolated;
// with one, points along the guide are probed and become heights by distance from a centre. Both
// routes give ProjectBlockRecords a height function and append to one shared output. MachineStatus
// carries a stop or failure between the steps, so it has to be tested before probed heights are
// used.
constexpr float kGridLineTolerance = 0.05f;
constexpr int16_t kMsgAfterOk = 823;
constexpr int16_t kPointColour = 12;
constexpr uint16_t kStatusStopped = 5;  // by the operator: reported as nothing
constexpr uint16_t kStatusTold = kMachineStatusNotAvailable;
// Pieces of one segment, whatever its length: a hostile job cannot make the
// walk endless.
constexpr double kMostPieces = 1.0e6;
// The largest grid kept in memory (cells).
constexpr size_t kMostGridCells = size_t(1) << 26;
// The largest job file read (records).
constexpr uint64_t kMostJobRecords = 4000000;

// Gives a count that keeps pieces shorter than piece: length 10 with piece 4 gives floor(2.5) + 1
// = 3, and an exact 10 / 5 also gives 3. A length that is NaN or no longer than piece counts as
// one, so callers can divide by the result.
int32_t PieceCount(double length, double piece) {
  if (!(length > piece)) return 1;
  return int32_t(std::min(kMostPieces, std::floor(length / piece) + 1));
}

// Compares X and Y exactly and leaves Z out, so a plunge or lift on the spot counts as the same
// point.
bool SamePoint(const TVectorRecord& a, const TVectorRecord& b) { return a.x == b.x && a.y == b.y; }

TVectorRecord Rec(uint8_t type, float x, float y, float z) { return TVectorRecord{type, x, y, z}; }

void MarkColumns(float v, float origin, float step, int32_t count, int32_t (&out)[2], int& n) {
  const double u = (double(v) - origin) / step;
  // The clamp to count - 2 leaves room for d + 1, and it comes before the cast because a double
  // outside the int32_t range must not be converted.
  int32_t d = std::isfinite(u) ? int32_t(std::clamp(std::floor(u), 0.0, double(std::max(0, count - 2)))) : 0;
  const double line = double(origin) + double(d) * step;
  n = 0;
  if (std::fabs(v - line) <= kGridLineTolerance) {
    out[n++] = d;
  } else if (std::fabs(v - (line + step)) <= kGridLineTolerance) {
    out[n++] = d + 1;
  } else {
    out[n++] = d;
    out[n++] = d + 1;
  }
  // Matters for a count of 1, where d + 1 would lie past the only line.
  for (int i = 0; i < n; ++i) out[i] = std::min(out[i], count - 1);
}

// The box of the job widened by half the piece length on every side.
TProfileBox ProfileBoxOf(const std::vector<TVectorRecord>& job, float a) {
  TProfileBox b{kEmptyExtentsMin, kEmptyExtentsMin, kEmptyExtentsMax, kEmptyExtentsMax};
  for (const TVectorRecord& r : job) {
    // A single NaN or infinite coordinate would spoil the box for the whole job, so such points
    // are passed over.
    if (!IsContourPointType(r.type) || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    b.x1 = Lesser(b.x1, r.x);
    b.y1 = Lesser(b.y1, r.y);
    b.x2 = Greater(b.x2, r.x);
    b.y2 = Greater(b.y2, r.y);
  }
  b.x1 -= a / 2;
  b.y1 -= a / 2;
  b.x2 += a / 2;
  b.y2 += a / 2;
  return b;
}

// The mean of the two projection steps of block 5; the probing resolution
// when they are unusable.
float GuidePieceLength(float resolution) {
  // Zeroed first, so that step bytes that are not filled in read as 0 and lead to the fallback
  // below.
  uint8_t bytes[25] = {};
  GetParamBlock(5, bytes, sizeof bytes);
  float a = 0, b = 0;
  std::memcpy(&a, bytes + 17, 4);
  std::memcpy(&b, bytes + 21, 4);
  // The comparison is false for NaN, and isfinite catches infinity, so both end at the probing
  // resolution as a mean below 0.001 does.
  const float mean = (a + b) / 2;
  return std::isfinite(mean) && mean >= 0.001f ? mean : resolution;
}

// False only when the file cannot be read within the size limit; an empty file gives true and no
// records.
bool ReadJobRecords(const std::string& name, std::vector<TVectorRecord>& records) {
  std::vector<uint8_t> bytes;
  records.clear();
  if (!plat::ReadWholeFile(name, bytes, kMostJobRecords * kVectorRecordSize)) return false;
  // The division drops an incomplete record at the end of the file.
  records.resize(bytes.size() / kVectorRecordSize);
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * kVectorRecordSize);
  return true;
}

bool SaveRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
  return SaveWholeFileBytes(name, records.data(), records.size() * kVectorRecordSize);
}

}  // namespace

// --- splitting ---------------------------------------------------------------------------------

int16_t SplitJobIntoBlocks(const std::vector<TVectorRecord>& job, TJobSplit& split) {
  // Returns 0 or the number of the message that refuses the job; after a refusal split is only
  // partly filled. Each input record gives one record in copy, so block indexes found in job hold
  // for copy too.
  split = TJobSplit{};
  split.copy.reserve(job.size());
  int32_t lastPathStart = 0;
  bool inGuide = false, blockOpen = false;
  for (size_t i = 0; i < job.size(); ++i) {
    TVectorRecord r = job[i];
    // A tool record comes after the corner record that opens its path, so the index is remembered
    // here for the block to start at.
    if (r.type == kRecMinCorner) lastPathStart = int32_t(i);
    if (r.type == kRecTool8) {
      // Z of this record holds a code. Below kGuideMarkFrom it announces a block, the hundreds
      // being the wanted guide and the rest the value that stays; from that mark on it numbers a
      // guide.
      const int32_t c = RoundNearest(r.z);
      if (c < kGuideMarkFrom) {
        if (split.blocks.size() >= size_t(kMaxProjectionBlocks)) return kMsgTooManyBlocks;
        TProjectionBlock b;
        b.wantedGuide = int16_t(std::clamp(c / 100, -32768, 32767));
        b.first = lastPathStart;
        // Provisional: the block reaches to the end of the job unless a path end closes it
        // earlier.
        b.last = int32_t(job.size()) - 1;
        split.blocks.push_back(b);
        // With a code of 305 the block wants guide 3 and the copy keeps 5, so the later steps see
        // the record without the guide number.
        r.z = float(c % 100);
        inGuide = false;
        blockOpen = true;
      } else {
        if (split.guides.size() >= size_t(kMaxProjectionBlocks)) return kMsgTooManyBlocks;
        TProjectionGuide g;
        g.number = int16_t(std::min(c - kGuideMarkFrom, 32767));
        // Start and end are indexes into the shared guideStore, with end exclusive; equal values
        // mean a guide without points.
        g.start = g.end = int32_t(split.guideStore.size());
        split.guides.push_back(g);
        inGuide = true;
        blockOpen = false;
      }
    } else if (inGuide && IsContourPointType(r.type)) {
      if (split.guideStore.size() >= size_t(kMaxGuideRecords)) return kMsgTooManyGuideRecords;
      split.guideStore.push_back(r);
      split.guides.back().end = int32_t(split.guideStore.size());
    } else if (r.type == kRecPathEnd) {
      // A path end closes whichever of the two is open; contour points that follow are no longer
      // taken into the guide.
      if (inGuide) {
        inGuide = false;
      } else if (blockOpen) {
        split.blocks.back().last = int32_t(i);
        blockOpen = false;
      }
    }
    split.copy.push_back(r);
  }
  return 0;
}

int FindBlockGuide(const TJobSplit& split, int16_t wantedGuide) {
  // Returns an index into split.guides, or -1 for the grid method. An exact number wins at once;
  // otherwise a guide numbered kDefaultGuide serves, the last one if there are several, and
  // without it the block also goes to the grid.
  if (wantedGuide == 0) return -1;  // the usual block: no guide wanted, the grid
  int fallback = -1;
  for (size_t i = 0; i < split.guides.size(); ++i) {
    if (split.guides[i].number == wantedGuide) return int(i);
    if (split.guides[i].number == kDefaultGuide) fallback = int(i);
  }
  return fallback;
}

// --- the grid ------------------------------------------------------------------------------------

float RoundUpToStep(float length, float step) {
  // Goes at least one whole step beyond length, which leaves the grid a spare line: with step 5,
  // 10 becomes 15 and 11 becomes 20.
  const double q = double(length) / step;
  const double whole = std::nearbyint(q);
  // A quotient that is whole but for rounding noise is taken as whole; otherwise 2.9999999 and
  // 3.0000001 would give sizes a step apart.
  if (std::fabs(q - whole) < 1e-6) return float(double(step) * (whole + 1));
  return float(double(step) * (std::floor(q) + 2));
}

// Sizes an empty grid around the points of a block. False means an unusable step or too many
// cells; the grid must then not be used.
bool BuildProbeGrid(const TVectorRecord* records, size_t count, float step, TProbeGrid& grid) {
  grid = TProbeGrid{};
  if (!(step >= 0.001f) || !std::isfinite(step)) return false;
  float x1 = kEmptyExtentsMin, y1 = kEmptyExtentsMin, x2 = kEmptyExtentsMax, y2 = kEmptyExtentsMax;
  float z1 = 0, z2 = 0;
  for (size_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    const bool point = IsContourPointType(r.type) || r.type == kRecSplineStartEnd || r.type == kRecSplinePoint;
    if (point && std::isfinite(r.x) && std::isfinite(r.y)) {
      x1 = Lesser(x1, r.x);
      y1 = Lesser(y1, r.y);
      x2 = Greater(x2, r.x);
      y2 = Greater(y2, r.y);
    }
    // Z limits start at 0, so the range takes in the start level even when all points lie on one
    // side of it. Feed records add their depth, held in Y.
    if (r.type == kRec3DPoint && std::isfinite(r.z)) {
      z1 = Lesser(z1, r.z);
      z2 = Greater(z2, r.z);
    }
    if (r.type == kRecToolFeed && std::isfinite(r.y)) z2 = Greater(z2, r.y);
  }
  // Without a single usable point the limits are still inverted; a small grid around 0,0 takes
  // their place.
  if (x1 > x2) x1 = x2 = y1 = y2 = 0;
  grid.step = step;
  // One spare column and row before the first point. X from 0 to 10 with step 5 gives origin -5,
  // width 20 and 5 columns at -5, 0, 5, 10 and 15, so neighbours of edge cells exist on both
  // sides.
  grid.originX = x1 - step;
  grid.originY = y1 - step;
  const double width = RoundUpToStep(x2 - grid.originX, step), height = RoundUpToStep(y2 - grid.originY, step);
  const double cells = std::floor(width / step) + 1, rows = std::floor(height / step) + 1;
  // Checked in double before the casts and the allocation, since a huge job or tiny step would
  // overflow int32_t. The negated form also refuses NaN.
  if (!(cells <= kMaxReliefCellsPerRow && rows <= kMaxReliefRows) || cells * rows > double(kMostGridCells))
    return false;
  grid.cellsPerRow = int32_t(cells);
  grid.rows = int32_t(rows);
  // The cell unit is fixed here, before probing, from the depths in the job and a range of at
  // least 100; StoreProbedHeightsInGrid clamps what does not fit.
  const float range = std::max(z2 - z1, 100.0f);
  grid.unit = ChooseZUnitForRange(range);
  // The limits set here hold until StoreProbedHeightsInGrid replaces them with the probed ones.
  grid.lowestCell = kEmptyGridCell;
  grid.highestCell = int16_t(std::min(32767.0, std::floor(double(range) / grid.unit)));
  grid.cells.assign(size_t(grid.cellsPerRow) * size_t(grid.rows), kEmptyGridCell);
  return true;
}

// Marks the cells whose heights interpolation at this point will need: one on a grid crossing, two
// on a grid line, four inside a mesh. The value 1 is the mark CollectGridProbePoints looks for.
void MarkGridCellsAtPoint(TProbeGrid& grid, float x, float y) {
  if (grid.cellsPerRow < 1 || grid.rows < 1) return;
  int32_t cols[2], rows[2];
  int nc = 0, nr = 0;
  MarkColumns(x, grid.originX, grid.step, grid.cellsPerRow, cols, nc);
  MarkColumns(y, grid.originY, grid.step, grid.rows, rows, nr);
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      grid.At(rows[r], cols[c]) = 1;
      DrawSquareMark(3, grid.originX + float(cols[c]) * grid.step, grid.originY + float(rows[r]) * grid.step);
    }
}

// Walks the paths in pieces shorter than a grid step, so that meshes crossed between two far
// points are marked as well.
void MarkGridCellsAlongPaths(TProbeGrid& grid, const TVectorRecord* records, size_t count) {
  bool havePoint = false;
  TVectorRecord prev{};
  for (size_t i = 0; i < count; ++i) {
    const TVectorRecord& r = records[i];
    if (!IsContourPointType(r.type) || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    // A contour start marks only itself: the travel to it is not milled and needs no heights.
    if (r.type == kRecContourStart || !havePoint) {
      MarkGridCellsAtPoint(grid, r.x, r.y);
      prev = r;
      havePoint = true;
      continue;
    }
    const double dx = double(r.x) - prev.x, dy = double(r.y) - prev.y;
    const int32_t n = PieceCount(std::hypot(dx, dy), grid.step);
    // Starts at 1 because the segment's first point was marked as the end of the one before.
    for (int32_t j = 1; j <= n; ++j)
      MarkGridCellsAtPoint(grid, float(prev.x + dx * j / n), float(prev.y + dy * j / n));
    prev = r;
  }
}

// Lists the marked cells row by row in a zigzag to keep the probe's travel short. False when the
// list would pass kMaxProbePoints; it is then incomplete.
bool CollectGridProbePoints(const TProbeGrid& grid, std::vector<TProbePoint>& points) {
  points.clear();
  bool ascending = true;
  std::vector<int32_t> columns;  // sized to the row: no marked cell is dropped
  for (int32_t row = 0; row < grid.rows; ++row) {
    columns.clear();
    for (int32_t c = 0; c < grid.cellsPerRow; ++c)
      if (grid.At(row, c) == 1) columns.push_back(c);
    if (columns.empty()) continue;
    if (!ascending) std::reverse(columns.begin(), columns.end());
    // Turns only after a row that holds marks, as empty rows were skipped above; otherwise an
    // empty row between two others would send the probe back across the field.
    ascending = !ascending;
    if (points.size() + columns.size() > size_t(kMaxProbePoints)) return false;
    for (int32_t c : columns)
      points.push_back({grid.originX + float(c) * grid.step, grid.originY + float(row) * grid.step, 0});
  }
  return true;
}

// Writes the probed heights into their cells and spreads them to empty neighbours, so that
// interpolation beside the path finds heights there. Needs the cells still marked empty, hence
// before ClearEmptyGridCells.
void StoreProbedHeightsInGrid(TProbeGrid& grid, const std::vector<TProbePoint>& points) {
  std::vector<std::pair<int32_t, int32_t>> at;
  std::vector<int16_t> value;
  // Both start at 0, so the stored limits take in the start level.
  int16_t low = 0, high = 0;
  for (const TProbePoint& p : points) {
    // Turns the coordinates back into indexes; rounding to nearest absorbs the float error of
    // origin + c * step.
    const double c = std::nearbyint((double(p.x) - grid.originX) / grid.step);
    const double r = std::nearbyint((double(p.y) - grid.originY) / grid.step);
    if (!(c >= 0 && c < grid.cellsPerRow && r >= 0 && r < grid.rows)) continue;
    // Cells hold the negated height in units: a height of -0.5 with unit 0.01 is stored as 50.
    // InterpolateGridHeight turns the sign back.
    const double v = std::nearbyint(-double(p.h) / grid.unit);
    const int16_t h = int16_t(std::isfinite(v) ? std::clamp(v, -32767.0, 32767.0) : 0.0);
    at.emplace_back(int32_t(r), int32_t(c));
    value.push_back(h);
    low = std::min(low, h);
    high = std::max(high, h);
  }
  // Writes only into empty cells. A probed cell still waiting for its own value holds the mark 1,
  // so a neighbour cannot take it.
  auto fill = [&grid](int32_t r, int32_t c, int16_t h) {
    if (r >= 0 && r < grid.rows && c >= 0 && c < grid.cellsPerRow && grid.At(r, c) == kEmptyGridCell)
      grid.At(r, c) = h;
  };
  for (size_t i = 0; i < at.size(); ++i) {
    const auto [r, c] = at[i];
    grid.At(r, c) = value[i];
    fill(r - 1, c, value[i]);
    fill(r + 1, c, value[i]);
    fill(r, c - 1, value[i]);
    fill(r, c + 1, value[i]);
  }
  // Diagonals come in a second pass over all points, so that a cell gets the height of a side
  // neighbour wherever there is one and a diagonal only fills what is left.
  for (size_t i = 0; i < at.size(); ++i) {
    const auto [r, c] = at[i];
    fill(r - 1, c - 1, value[i]);
    fill(r - 1, c + 1, value[i]);
    fill(r + 1, c - 1, value[i]);
    fill(r + 1, c + 1, value[i]);
  }
  grid.lowestCell = low;
  grid.highestCell = high;
}

// Turns the cells left empty into height 0, the start level; otherwise interpolation would read
// the empty mark as a real height.
void ClearEmptyGridCells(TProbeGrid& grid) {
  for (int16_t& c : grid.cells)
    if (c == kEmptyGridCell) c = 0;
}

// Interpolates between the four cells around the point. Cells 10 and 20 in one row and 30 and 40
// in the next give 15 and 35 at mid-width, 25 in the middle, and with unit 0.01 a height of -0.25.
float InterpolateGridHeight(const TProbeGrid& grid, float x, float y) {
  const double u = (double(x) - grid.originX) / grid.step, v = (double(y) - grid.originY) / grid.step;
  if (!std::isfinite(u) || !std::isfinite(v)) return 0;
  const double fd = std::floor(u), fr = std::floor(v);
  // The last column and row are excluded because d + 1 and r + 1 are read below; outside the grid
  // the height is 0.
  if (fd < 0 || fd >= grid.cellsPerRow - 1 || fr < 0 || fr >= grid.rows - 1) return 0;
  const int32_t d = int32_t(fd), r = int32_t(fr);
  const double fu = u - fd, fv = v - fr;
  const double a = grid.At(r, d) + (grid.At(r, d + 1) - grid.At(r, d)) * fu;
  const double b = grid.At(r + 1, d) + (grid.At(r + 1, d + 1) - grid.At(r + 1, d)) * fu;
  return float(-(a + (b - a) * fv) * grid.unit);
}

void ProbeGridReliefImage(const TProbeGrid& grid, std::vector<uint8_t>& bytes) {
  TReliefHeader h;
  BuildReliefHeader(h, uint16_t(grid.rows), uint16_t(grid.cellsPerRow), grid.lowestCell, grid.highestCell,
                    grid.step, grid.step, grid.unit, grid.originX, grid.originY, 0, kProbeGridComment);
  // Two bytes per cell after the header.
  bytes.resize(size_t(kReliefHeaderBytes) + grid.cells.size() * 2);
  std::memcpy(bytes.data(), &h, sizeof h);
  const size_t rowBytes = size_t(grid.cellsPerRow) * 2;
  // Rows are stored in reverse: of three rows, row 0 of the grid lands last in the image.
  for (int32_t r = 0; r < grid.rows; ++r)
    std::memcpy(bytes.data() + kReliefHeaderBytes + size_t(grid.rows - 1 - r) * rowBytes,
                grid.cells.data() + size_t(r) * size_t(grid.cellsPerRow), rowBytes);
}

// --- the guide ---------------------------------------------------------------------------------

float CheckGuidePolyline(const TVectorRecord* guide, size_t count, bool* secondStart) {
  // Sums the length of the guide without the gaps between contours. The flag rises only when a new
  // contour starts after some length, so repeated starts at the beginning do not count.
  double length = 0;
  if (secondStart != nullptr) *secondStart = false;
  for (size_t i = 1; i < count; ++i) {
    const TVectorRecord& r = guide[i];
    if (r.type == kRecContourStart) {
      if (length > 0 && secondStart != nullptr) *secondStart = true;
      continue;
    }
    length += std::hypot(double(r.x) - guide[i - 1].x, double(r.y) - guide[i - 1].y);
  }
  // A length of 0 for unusable coordinates makes ResampleGuidePolyline refuse the guide.
  return std::isfinite(length) ? float(length) : 0.0f;
}

// Places probe points at equal spacing along the guide. May return true with more than
// kMaxProbePoints points, one at most, which is how the caller notices that the guide is too long.
bool ResampleGuidePolyline(const TVectorRecord* guide, size_t count, float resolution,
                           std::vector<TProbePoint>& points) {
  points.clear();
  if (count == 0 || !(resolution >= 0.001f)) return false;
  const double length = CheckGuidePolyline(guide, count, nullptr);
  // The spacing is adjusted so that it divides the guide evenly: length 10.4 at resolution 1 gives
  // 10 pieces of 1.04. Below half a resolution n is 0 and the guide is refused.
  const double n = std::nearbyint(length / resolution);
  if (!(n >= 1)) return false;
  const double h = length / n;
  double lx = guide[0].x, ly = guide[0].y, l = 0;
  points.push_back({guide[0].x, guide[0].y, 0});
  for (size_t i = 1; i < count && points.size() <= size_t(kMaxProbePoints); ++i) {
    const TVectorRecord& r = guide[i];
    // l is the distance still open since the last placed point, carried over from one segment to
    // the next so that corners do not restart the spacing.
    l += std::hypot(double(r.x) - guide[i - 1].x, double(r.y) - guide[i - 1].y);
    while (l > 0.001 && l > h && points.size() <= size_t(kMaxProbePoints)) {
      // Moves the share h / l of the way from the last placed point to r; X and Y use the same l,
      // which is reduced only afterwards.
      lx += h * (r.x - lx) / l;
      ly += h * (r.y - ly) / l;
      points.push_back({float(lx), float(ly), 0});
      l -= h;
    }
  }
  // The loop leaves about one whole spacing at the end, since it needs l above h. The exact end
  // point closes it; a remainder under half a spacing is dropped, as the last point already lies
  // near the end.
  if (l > h / 2 && points.size() <= size_t(kMaxProbePoints) - 1)
    points.push_back({guide[count - 1].x, guide[count - 1].y, 0});
  return true;
}

// Turns probed points into a curve of height over distance from the centre, X being the distance.
// ProfileHeightAtPoint takes the first X that reaches its radius, so the guide is expected to run
// outwards.
void BuildProbedProfile(const std::vector<TProbePoint>& points, float centreX, float centreY,
                        std::vector<TVectorRecord>& profile) {
  profile.clear();
  // Y is the probed height negated, as the grid holds it: a profile taken
  // from its highest point instead would cut every point of the block
  // deeper by that point's rise above the start level.
  std::vector<TVectorRecord> records;
  for (size_t j = 0; j < points.size(); ++j)
    records.push_back(Rec(j == 0 ? kRecContourStart : kRecLinePoint,
                          float(std::hypot(double(points[j].x) - centreX, double(points[j].y) - centreY)),
                          -points[j].h, 0));
  // Too few points for a fitted curve, or so many that fitting adds nothing, are used as they are;
  // this also keeps the division below away from 0.
  if (records.size() > 5000 || records.size() < 3) {
    profile = records;
    return;
  }
  // Aims at about 10000 curve points: 200 probed points give a resolution of 50, if
  // kMaxFitResolution allows it.
  const int resolution = std::clamp(int(10000 / records.size()), 1, kMaxFitResolution);
  // Sized to the limit for the fit to write into, then cut to the count it reports.
  profile.resize(size_t(kMaxProbePoints));
  int32_t out = 0;
  FitCurveThroughPoints(records.data(), int32_t(records.size()), resolution, out, profile.data(),
                        int32_t(profile.size()));
  profile.resize(size_t(std::clamp<int32_t>(out, 0, int32_t(profile.size()))));
}

// Gives the height at a point from its distance to the centre alone. Profile points (10, 1) and
// (20, 3) at distance 15 give 1 + 5 * 2 / 10 = 2, returned as -2. Outside the box or beyond the
// last profile point it is 0.
float ProfileHeightAtPoint(const std::vector<TVectorRecord>& profile, const TProfileBox& box, float centreX,
                           float centreY, float x, float y) {
  if (!(x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2)) return 0;
  const double r = std::hypot(double(x) - centreX, double(y) - centreY);
  for (size_t i = 1; i < profile.size(); ++i) {
    if (!(profile[i].x >= r)) continue;
    const double f = profile[i - 1].x;
    // The lower bound on g, with max(w, g) as divisor, prevents a division by 0 where two profile
    // points share a distance, and keeps the share at 1 or less.
    const double g = std::max(r - f, 0.0001), w = double(profile[i].x) - f;
    return float(-(profile[i - 1].y + g * (double(profile[i].y) - profile[i - 1].y) / std::max(w, g)));
  }
  return 0;
}

// --- projecting ----------------------------------------------------------------------------------

void ProjectBlockRecords(const TVectorRecord* records, size_t count, const std::function<float(float, float)>& h,
                         float pieceLength, bool gridMethod, std::vector<TVectorRecord>& out) {
  // depth comes from the last feed record and holds for the line points after it; lastZ is the
  // height last written. q is the previous point, and its type tells whether a contour is just
  // beginning.
  float depth = 0, lastZ = 0;
  TVectorRecord q = Rec(kRecContourStart, 0, 0, 0);
  for (size_t i = 0; i < count; ++i) {
    TVectorRecord r = records[i];
    switch (r.type) {
      case kRecToolFeed: depth = r.y; out.push_back(r); continue;
      case kRecTool6: r.x = 33; out.push_back(r); continue;
      // A start is held back until a point follows, since its height depends on that point; a
      // start with nothing after it is not written.
      case kRecContourStart: q = r; continue;
      case kRecLinePoint: r.z = depth; break;
      case kRec3DPoint: break;
      default: out.push_back(r); continue;
    }
    float zq = q.z;
    if (q.type == kRecContourStart) {
      out.push_back(Rec(kRecContourStart, q.x, q.y, 0));
      float z = h(q.x, q.y);
      // A line point, or a point straight below the start, takes the start to full depth at once.
      // A 3D point elsewhere begins at the surface height, and the depth changes along the way.
      if (records[i].type == kRecLinePoint || SamePoint(r, q)) {
        z += r.z;
        zq = r.z;
      }
      out.push_back(Rec(kRec3DPoint, q.x, q.y, z));
      lastZ = z;
    }
    if (!SamePoint(r, q)) {
      const double dx = double(r.x) - q.x, dy = double(r.y) - q.y;
      // The grid method measures the longer axis, as its heights change from cell to cell. For a
      // move of 3 by 4 with piece length 1 that is 5 pieces, against 6 by true length.
      const double length = gridMethod ? std::max(std::fabs(dx), std::fabs(dy)) : std::hypot(dx, dy);
      const int32_t n = PieceCount(length, pieceLength);
      bool held = false;
      TVectorRecord heldBack{};
      for (int32_t j = 1; j <= n; ++j) {
        const float px = float(q.x + dx * j / n), py = float(q.y + dy * j / n);
        // Surface height at the piece's end plus the depth, which runs evenly from zq to r.z.
        const float z = float(h(px, py) + zq + (double(r.z) - zq) * j / n);
        // Points at an unchanged height are held back, and the last of them is written once the
        // height changes. After a height of 0, pieces at 0, 0, 0 and -1 give only the third and
        // fourth; without the third, the tool would slope down across the flat stretch.
        if (j == n || z != lastZ) {
          if (held) out.push_back(heldBack);
          held = false;
          out.push_back(Rec(kRec3DPoint, px, py, z));
          lastZ = z;
        } else {
          held = true;
          heldBack = Rec(kRec3DPoint, px, py, z);
        }
      }
    } else if (r.z != zq) {
      lastZ = h(r.x, r.y) + r.z;
      out.push_back(Rec(kRec3DPoint, r.x, r.y, lastZ));
    }
    q = r;
  }
}

// --- probing -------------------------------------------------------------------------------------

void ProbePointList(TMachineRecord& m, const TProbingSettings& s, std::vector<TProbePoint>& points) {
  // Fills in h for the points in order. After a stop the remaining ones keep h 0, so callers must
  // test MachineStatus before using any.
  ClearDrawingArea();
  if (points.empty()) return;
  float x = points[0].x, y = points[0].y, z = 0;
  MapProbeToWorkpiece(m, x, y, z);
  MoveTo(m, true, x, y, z);
  // Height at which the next probing starts; it follows the surface so that the probe need not
  // travel from the start level each time.
  float offset = 0;
  for (TProbePoint& p : points) {
    // Mapped in copies: the points themselves stay in job coordinates, which the grid and the
    // profile need.
    float mx = p.x, my = p.y, mz = offset;
    MapProbeToWorkpiece(m, mx, my, mz);
    const float t = ProbeSurface(m, mx, my, mz);
    if (MachineStatus != 0) break;
    // t is measured from the start height: a start at -2 with a reading of -0.5 gives -2.5.
    p.h = t + offset;
    DrawPointMarker(6, p.x, p.y);
    DrawPlainCellButton(1, 1,
                        "X=" + FormatRealText(0, 3, p.x) + " Y=" + FormatRealText(0, 3, p.y) +
                            " Z=" + FormatRealText(0, 3, p.h),
                        0, kPointColour);
    offset = NextProbeStartZ(offset, t, s.v[kProbeMinTravel], s.v[kProbeMaxTravel]);
  }
  x = points.back().x;
  y = points.back().y;
  z = 0;
  MapProbeToWorkpiece(m, x, y, z);
  MoveTo(m, true, x, y, z);
}

namespace {

// The grid method for one block; false when the run is to stop.
bool ProjectBlockByGrid(TMachineRecord& m, const TProbingSettings& s, const TVectorRecord* records, size_t count,
                        std::vector<TVectorRecord>& out) {
  // The steps depend on this order: mark, collect, probe, store, clear, project. A false return
  // stops the whole run.
  TProbeGrid grid;
  if (!BuildProbeGrid(records, count, s.v[kProbeResolutionX], grid)) {
    ShowMessageNumber(kMsgProbeTooManyPoints);
    // Set along with the message, so that PrepareProjectedJob does not turn this refusal into an
    // operator's stop.
    MachineStatus = kStatusTold;
    return false;
  }
  MarkGridCellsAlongPaths(grid, records, count);
  if (CheckEscapeAbort() != 0) {
    MachineStatus = kStatusStopped;
    return false;
  }
  std::vector<TProbePoint> points;
  if (!CollectGridProbePoints(grid, points)) {
    ShowMessageNumber(kMsgTooManyProbePoints);
    MachineStatus = kStatusTold;
    return false;
  }
  ProbePointList(m, s, points);
  if (MachineStatus != 0) return false;
  if (!points.empty()) SetLastProbePosition(m, points.back().x, points.back().y);
  StoreProbedHeightsInGrid(grid, points);
  ClearEmptyGridCells(grid);
  std::vector<uint8_t> relief;
  ProbeGridReliefImage(grid, relief);
  SaveWholeFileBytes(kReliefFileName, relief.data(), relief.size());
  // The piece length is the grid step, so that a path gets a point at least once per mesh.
  ProjectBlockRecords(records, count, [&grid](float x, float y) { return InterpolateGridHeight(grid, x, y); },
                      grid.step, true, out);
  return true;
}

// Projects one block by the profile along its guide. False ends the run; a guide that is too short
// only leaves this block out of the result.
bool ProjectBlockByGuide(TMachineRecord& m, const TProbingSettings& s, const TVectorRecord* records, size_t count,
                         const TVectorRecord* guide, size_t guideCount, const TProfileBox& box, float pieceLength,
                         std::vector<TVectorRecord>& out) {
  bool secondStart = false;
  CheckGuidePolyline(guide, guideCount, &secondStart);
  // Only a notice: the run goes on with the guide as it is.
  if (secondStart) ShowErrorText(kGuideErrorText);
  std::vector<TProbePoint> points;
  if (!ResampleGuidePolyline(guide, guideCount, s.v[kProbeResolutionX], points)) {
    ShowMessageNumber(kMsgGuideTooShort);
    return true;  // this block stays unmilled; the others go on
  }
  if (points.size() > size_t(kMaxProbePoints)) {
    ShowMessageNumber(kMsgTooManyProbePoints);
    MachineStatus = kStatusTold;
    return false;
  }
  ProbePointList(m, s, points);
  if (MachineStatus != 0) return false;
  std::vector<TVectorRecord> profile;
  BuildProbedProfile(points, s.v[kProbeCentreX], s.v[kProbeCentreY], profile);
  const float cx = s.v[kProbeCentreX], cy = s.v[kProbeCentreY];
  ProjectBlockRecords(records, count,
                      [&](float x, float y) { return ProfileHeightAtPoint(profile, box, cx, cy, x, y); },
                      pieceLength, false, out);
  SetLastProbePosition(m, points.back().x, points.back().y);
  return true;
}

}  // namespace

// Returns the name of the file to mill: the projected job when all went well, else jobFile with
// MachineStatus set. zCorrection is always 0.
std::string PrepareProjectedJob(const std::string& jobFile, TMachineRecord& m, float& zCorrection) {
  zCorrection = 0;
  std::vector<TVectorRecord> job;
  TJobSplit split;
  // An unreadable file becomes an empty job, which has no blocks and is refused below.
  if (!ReadJobRecords(jobFile, job)) job.clear();
  // Arcs and curves are lifted as the points along them: an arc left as it
  // stands would be cut flat and its end reached by a lifted chord.
  if (HoldsCurveRecords(job)) {
    bool stopped = false;
    job = ConvertRecordsToLines(job.data(), int64_t(job.size()), -1, 0, &stopped);
    if (stopped) {  // Esc: a part of a job is no job
      MachineStatus = kStatusStopped;
      return jobFile;
    }
  }
  const int16_t refusal = SplitJobIntoBlocks(job, split);
  if (refusal != 0) {
    ShowMessageNumber(refusal);
    MachineStatus = kStatusTold;
    return jobFile;
  }
  if (split.blocks.empty()) {
    ShowErrorText(kDataErrorText);
    MachineStatus = kStatusTold;
    return jobFile;
  }
  TProbingSettings s;
  LoadProbingSettings(s);
  // Checked before the machine is opened, as are the blocks and the saved copy, so a job refused
  // for these reasons causes no movement.
  if (!(s.v[kProbeResolutionX] >= 0.01f) || !std::isfinite(s.v[kProbeResolutionX])) {
    ShowMessageNumber(kMsgProbeBadResolution);
    MachineStatus = kStatusTold;
    return jobFile;
  }
  if (!SaveRecords(MakeBackupName(jobFile), split.copy)) {
    MachineStatus = kStatusTold;
    return jobFile;
  }
  const float pieceLength = GuidePieceLength(s.v[kProbeResolutionX]);
  const TProfileBox box = ProfileBoxOf(job, pieceLength);
  // Cleared because each later step takes a value other than 0 as its own failure.
  MachineStatus = 0;
  OpenMachine(m, nullptr);
  if (MachineStatus != 0) return jobFile;
  // The LANG MCG prepares as for a tool change without opening the flap;
  // another driver put behind type 2 gets the interface's call.
  if (&MachineDriverOf(2) == &McgDriver()) McgBeginToolChange(m, false);
  else BeginToolChange(m);
  if (MachineStatus == 0) ShowTitledMessage("Bitte Taster einsetzen\r\n" + GetMessageText(kMsgAfterOk, -39));
  std::vector<TVectorRecord> projected;
  for (const TProjectionBlock& b : split.blocks) {
    if (MachineStatus != 0) break;
    const TVectorRecord* records = split.copy.data() + b.first;
    // last is inclusive: records 4 to 9 are 6.
    const size_t count = size_t(b.last - b.first + 1);
    const int g = FindBlockGuide(split, b.wantedGuide);
    bool goOn = true;
    if (g < 0) {
      goOn = ProjectBlockByGrid(m, s, records, count, projected);
    } else {
      const TProjectionGuide& guide = split.guides[size_t(g)];
      goOn = ProjectBlockByGuide(m, s, records, count, split.guideStore.data() + guide.start,
                                 size_t(guide.end - guide.start), box, pieceLength, projected);
    }
    if (!goOn) {
      // A false without a status still must not pass for success, or a partial projection would be
      // saved as the job.
      if (MachineStatus == 0) MachineStatus = kStatusStopped;
      break;
    }
  }
  // Kept across finishing and reporting, so that the decision to save rests on how the probing
  // ended, whatever those calls leave in MachineStatus.
  const uint16_t status = MachineStatus;
  FinishMachineRun(m);
  ReportMachineError();
  MachineStatus = status;
  // Only a whole projection becomes the job: a stopped run leaves the last
  // one where it was.
  if (MachineStatus == 0 && !SaveRecords(kProjectedJobFile, projected)) MachineStatus = kStatusTold;
  if (MachineStatus != 0) return jobFile;
  return kProjectedJobFile;
}
