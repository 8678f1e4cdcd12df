// The ball surface.
// Sections: the record and the block; geometry; the computation; the outline; the dialog; entry and replay.
#include "relief/operations/ball_surface.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>

#include "cad/point_markers.h"
#include "frame/defaults.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "paths/segment_grid.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/core/relief_rasterizer.h"
#include "relief/core/relief_screen.h"
#include "relief/core/relief_work_buffer.h"
#include "relief/editing/relief_picking.h"
#include "relief/operations/operation_params.h"
#include "relief/operations/profile_previews.h"
#include "relief/operations/profile_shapes.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "ui/spin_value.h"
#include "view/view_transform.h"
#include "view/world_lines.h"

namespace {

// Builds a raised cap over the closed contours in the vector store: a slice of an ellipsoid,
// multiplied near the contours by an edge profile and set on a base height. The dialog's starting
// values come from a stored record or from an ellipse fitted round the contours, and each edit
// works on the same parameter struct. The computation then takes, cell by cell, the distance to
// the nearest contour segment, looks up the profile factor and raises the work relief. The outline
// is drawn in xor, so each change of the parameters that shape it has to be enclosed by two draws.
// Replay runs the same computation from the record without drawing.
constexpr int16_t kMsgBallTitle = 3108;
constexpr int16_t kMsgBallHeight = 1954;
constexpr int16_t kMsgBallEdgeWidth = 3109;
constexpr int16_t kMsgBallBase = 1969;
constexpr int16_t kMsgBallCentre = 1980;
constexpr int16_t kMsgBallRadius = 3107;
constexpr int kBallValueRow = 6;
constexpr int kBallMarkerColour = 12;
constexpr int16_t kBallOutlineColour = 85;
constexpr int16_t kBallCentreCatchMode = -3;
constexpr float kBallEdgeStep = 0.5f, kBallEdgeMost = 1000.0f, kBallRadiusStep = 1.0f;
constexpr int kBallChords = 30;                 // of the quarter ellipse, 3 degrees each
constexpr int kBallOutlineSegmentsMost = 28;    // points a radian of the drawn outline, at most
constexpr int kBallCrossPixels = 20;
constexpr uint16_t kBallCrossPattern = 0xF18F;
constexpr int kBallCrossPenType = 4;
constexpr int kBallGapCells = 2;                // the columns filled between computed ones

}  // namespace

// --- the record and the block -----------------------------------------------------------------------

namespace {

// The order of the slots is the order of the values in the record, and reading and writing share
// it, so a changed order would misread records already written. The slots refer to p's fields, so
// p has to outlive them.
std::array<TParamSlot, 10> BallSlots(TBallSurfaceParams& p) {
  return {RealSlot(p.height),  ByteSlot(p.profileCode), ByteSlot(p.spare),   RealSlot(p.edgeWidth),
          RealSlot(p.base),    RealSlot(p.centreX),     RealSlot(p.centreY), RealSlot(p.radiusX),
          RealSlot(p.radiusY), ByteSlot(p.mode)};
}

}  // namespace

void ReadBallSurfaceParams(int32_t n, TBallSurfaceParams& params) {
  // Starts from the defaults, so a field the read leaves alone keeps its default and nothing of
  // the caller's old values survives.
  TBallSurfaceParams p;
  ReadParamSlots(n, kBallSurfaceKeyword, BallSlots(p));
  params = p;
}

bool WriteBallSurfaceParams(const std::string& vectorFile, const TBallSurfaceParams& params) {
  // A copy, because BallSlots needs fields it could write to.
  TBallSurfaceParams p = params;
  return WriteParamSlots(vectorFile, kBallSurfaceKeyword, BallSlots(p));
}

// Fills only height, base, profile, spare and mode. The edge width, the centre and the radii are
// left as they were, since BallInitialValues works them out from the contours, using the height
// set here.
void TakeBallParamBlock(TBallSurfaceParams& params) {
  TBallParamBlock block;
  const TBallSurfaceParams defaults;
  if (!FetchParamBlock(kBallParamBlock, block)) {
    params.height = defaults.height;
    params.base = defaults.base;
    params.profileCode = defaults.profileCode;
    params.spare = defaults.spare;
    params.mode = defaults.mode;
    return;
  }
  // The radii divide by the height: one too small (or no number) counts as 1.
  params.height = block.height >= kBallHeightLeast && block.height <= kBallHeightMost ? block.height : 1.0f;
  params.base = std::isfinite(block.base) ? block.base : 0.0f;
  params.profileCode = block.profileCode;
  params.spare = block.spare;
  params.mode = block.mode;
}

void StoreBallParamBlock(const TBallSurfaceParams& params) {
  // The values are matched to the block's fields by position, so this list has to follow the order
  // of TBallParamBlock.
  const TBallParamBlock block{params.height, params.edgeWidth, params.base, params.profileCode, params.spare,
                              params.mode};
  PutParamBlock(kBallParamBlock, &block, sizeof block);
}

// --- geometry ----------------------------------------------------------------------------------------

float DefaultBallEdgeWidth(float r) {
  // The first row whose limit is not below r gives the width: r = 7 passes 1, 2 and 5 and stops at
  // 10, giving 0.8. Beyond 50, or when r is no number, the result is 3.
  static constexpr struct {
    float upTo, width;
  } kWidths[] = {{1, 0.2f}, {2, 0.3f}, {5, 0.5f}, {10, 0.8f}, {20, 1.3f}, {50, 2}};
  for (const auto& w : kWidths)
    if (r <= w.upTo) return w.width;
  return 3;
}

// Finds the ellipse round the box's centre, with the box's proportions, that takes in every line
// point and 3D point. Each point is compared with a quarter ellipse of half axes 1 and k, and the
// largest ratio s becomes the scale. For a 20 x 10 box with a point in its corner, k = 0.5 and the
// corner (10, 5) gives s = 14.14, so a = 14.14 and b = 7.07.
void FitBallBaseEllipse(const std::vector<TVectorRecord>& records, int32_t count, const TExtentsPair& box,
                        float& centreX, float& centreY, float& a, float& b) {
  centreX = float((double(box.minCorner.x) + box.maxCorner.x) / 2);
  centreY = float((double(box.minCorner.y) + box.maxCorner.y) / 2);
  const double width = double(box.maxCorner.x) - box.minCorner.x;
  // A box without width would divide by zero, so it counts as a circle.
  const double k = width > 0 ? (double(box.maxCorner.y) - box.minCorner.y) / width : 1.0;
  std::array<double, kBallChords + 1> qx{}, qy{};
  for (int i = 0; i <= kBallChords; ++i) {
    // 30 chords of 3 degrees end exactly at 90 degrees; the 3.0 and kBallChords have to change
    // together, or the quarter is not covered.
    const double t = double(i) * 3.0 * M_PI / 180.0;
    qx[size_t(i)] = std::cos(t);
    qy[size_t(i)] = k * std::sin(t);
  }
  // Starting at 1 keeps a from falling below 1, also when there are no points.
  double s = 1;
  const int32_t n = std::clamp<int32_t>(count, 0, int32_t(records.size()));
  for (int32_t i = 0; i < n; ++i) {
    const TVectorRecord& r = records[size_t(i)];
    if (r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    // By symmetry one quarter is enough, so the offsets are folded into it by their absolute
    // values.
    const double dx = std::fabs(double(r.x) - centreX), dy = std::fabs(double(r.y) - centreY);
    const double distance = std::hypot(dx, dy);
    // A point in the centre has no direction for a ray, and any ellipse holds it.
    if (!(distance > 0)) continue;
    for (int c = 0; c < kBallChords; ++c) {
      // The ray from the centre through (dx, dy) against chord c.
      const double ex = qx[size_t(c) + 1] - qx[size_t(c)], ey = qy[size_t(c) + 1] - qy[size_t(c)];
      const double denominator = dx * ey - dy * ex;
      if (denominator == 0) continue;
      const double u = (qx[size_t(c)] * dy - qy[size_t(c)] * dx) / denominator;  // along the chord
      const double t = (qx[size_t(c)] * ey - qy[size_t(c)] * ex) / denominator;  // along the ray
      if (u < 0 || u > 1 || t <= 0) continue;
      // t counts in lengths of (dx, dy), so this is the distance from the centre to the chord
      // along the ray. The chords lie slightly inside the true ellipse, so s errs to the large
      // side and the points stay within.
      const double crossing = t * distance;
      if (distance > crossing) s = std::max(s, distance / crossing);
      break;
    }
  }
  a = float(s);
  b = float(s * k);
}

// From half chord b and cap height h follows the radius (b² + h²) / 2h; h must not be 0. With b =
// 10 and h = 5 that is 125 / 10 = 12.5, and a = 20 stretches X in the same proportion to 25. A
// flat base with b = 0 takes the same radius both ways.
void BallRadiiFromBase(float a, float b, float h, float& radiusX, float& radiusY) {
  const double ry = (double(b) * b + double(h) * h) / (2.0 * h);
  radiusY = float(ry);
  radiusX = b > 0 ? float(ry * a / b) : float(ry);
}

// Scales X by radiusY / radiusX so that the ellipsoid becomes a ball of radius ry, then measures
// its surface above the base plane at ry - height. With ry = 12.5 and height 5 the centre gives
// 12.5 - 7.5 = 5, and 10 away in Y gives 7.5 - 7.5 = 0. Outside the base the result is 0, never
// negative.
double BallCapHeight(const TBallSurfaceParams& p, double x, double y) {
  const double ry = p.radiusY;
  const double u = (x - p.centreX) * ry / p.radiusX, v = y - p.centreY;
  const double sum = u * u + v * v;
  if (!(sum < ry * ry)) return 0;
  return std::max(std::sqrt(ry * ry - sum) - (ry - p.height), 0.0);
}

// --- the computation ---------------------------------------------------------------------------------

namespace {

constexpr int kBallBlockCells = 8;  // cells along a distance block's side

// The distance from (x, y) to the segment itself (b alone when a is no
// number or equals b); never more than the ball's expression for it.
double BallSegmentReach(const TGridSegment& s, double x, double y) {
  const double dx = s.bx - s.ax, dy = s.by - s.ay, squared = dx * dx + dy * dy;
  if (!std::isfinite(squared) || !(squared > 0)) return std::sqrt((x - s.bx) * (x - s.bx) + (y - s.by) * (y - s.by));
  // The clamp puts a foot beyond either end onto that end: for (0, 0) to (10, 0) and the point
  // (-3, 4), t = -0.3 becomes 0 and the distance is 5. Least would measure to b and get about
  // 13.6, so bounds made from this value never discard too much.
  const double t = std::clamp(((x - s.ax) * dx + (y - s.ay) * dy) / squared, 0.0, 1.0);
  const double ex = s.ax + t * dx - x, ey = s.ay + t * dy - y;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

TBallEdgeDistances::TBallEdgeDistances(std::vector<TGridSegment> segments, double reach, double length,
                                       double cornerX, double cornerY, double block)
    : reach_(reach), length_(length), cornerX_(cornerX), cornerY_(cornerY), block_(block) {
  // Half the block's diagonal, and a hair for the rounding of the bounds.
  radius_ = block * M_SQRT1_2 + 1e-6 * (1 + std::fabs(cornerX) + std::fabs(cornerY) + reach + block);
  // The grid is asked at block centres, so its range has to be larger than the reach by radius_;
  // otherwise a segment near a block's rim could be missing from the candidates.
  grid_.Build(std::move(segments), reach + radius_);
}

// Keeps the segment lists of one row of blocks and fills each list when it is first asked for. A
// new row marks all lists stale, so going through the relief row by row is what makes the cache
// pay. The returned reference holds only until the next call, which may refill or move the blocks.
const TBallEdgeDistances::TBlock& TBallEdgeDistances::BlockAt(int64_t column, int64_t row) {
  if (row != blockRow_) {
    for (TBlock& b : blocks_) b.ready = false;
    blockRow_ = row;
  }
  if (column >= int64_t(blocks_.size())) blocks_.resize(size_t(column) + 1);
  TBlock& b = blocks_[size_t(column)];
  if (b.ready) return b;
  b.ready = true;
  b.near.clear();
  const double cx = cornerX_ + (double(column) + 0.5) * block_, cy = cornerY_ + (double(row) + 0.5) * block_;
  const std::vector<int32_t>& candidates = grid_.Candidates(cx, cy);
  const std::vector<TGridSegment>& segments = grid_.Segments();
  // Every point q of the block has its distance at most |q - b| of any
  // segment, so at most `most`; the nearest segment lies within that of q
  // and within most + radius of the centre. Segments the grid leaves out
  // lie farther than reach + radius.
  double most = reach_, least = HUGE_VAL;
  for (const int32_t i : candidates) {
    const TGridSegment& s = segments[size_t(i)];
    // The end b belongs to each segment's own expression in Least, so its distance plus the radius
    // is a bound that holds for every point of the block.
    if (std::isfinite(s.bx) && std::isfinite(s.by)) most = std::min(most, std::hypot(cx - s.bx, cy - s.by) + radius_);
  }
  for (const int32_t i : candidates) {
    const TGridSegment& s = segments[size_t(i)];
    if (!std::isfinite(s.bx) || !std::isfinite(s.by)) continue;  // its expression is no number or endless
    const double r = BallSegmentReach(s, cx, cy);
    least = std::min(least, r);
    // Written as a negated test so that equality, or a value that is no number, keeps the segment
    // rather than dropping it.
    if (!(r - radius_ > most)) b.near.push_back(i);
  }
  // Deep means that no point of the block is nearer to a contour than the profile's length, so
  // Distance can answer without looking at segments. With cells of 0.1 the block is 0.8 wide and
  // the radius about 0.57; at length 2 and reach 3, a nearest segment 2.6 from the centre leaves
  // 2.03, which is deep. A block without candidates is deep too when the reach is at least the
  // length.
  b.deep = std::min(reach_, least - radius_) >= length_;
  return b;
}

// The distance to the listed segments, never more than reach_. A segment counts by its
// perpendicular when the foot lies on it, otherwise by its end b alone; on a closed contour the
// end a is the end b of the segment before.
double TBallEdgeDistances::Least(const std::vector<int32_t>& near, double x, double y) const {
  double best = reach_;
  const double skip = 1 + 1e-9;  // a square this much above best's cannot give less
  for (const int32_t i : near) {
    const TGridSegment& s = grid_.Segments()[size_t(i)];
    const double dx = s.bx - s.ax, dy = s.by - s.ay, squared = dx * dx + dy * dy;
    // A segment without length, or with a coordinate that is no number, gets -1 and so goes to the
    // branch that measures to b.
    const double t = squared > 0 ? ((x - s.ax) * dx + (y - s.ay) * dy) / squared : -1;
    const double limit = best * best * skip;
    if (t >= 0 && t <= 1) {
      // The cross product is the distance times the segment's length, so the squares can be
      // compared before any root is taken. For (0, 0) to (10, 0) and the point (4, 3) it is -30,
      // and 30 / 10 gives 3.
      const double cross = (x - s.ax) * dy - (y - s.ay) * dx;
      if (cross * cross > limit * squared) continue;
      best = std::min(best, std::fabs(cross) / std::sqrt(squared));
    } else {
      const double ex = x - s.bx, ey = y - s.by;
      if (ex * ex + ey * ey > limit) continue;
      best = std::min(best, std::hypot(ex, ey));
    }
  }
  return best;
}

double TBallEdgeDistances::Distance(double x, double y) {
  // Only the column becomes an index and so needs limits at both ends; the row is merely compared
  // and may be negative. A coordinate that is no number fails the negated test below and also
  // takes the direct way.
  const double column = std::floor((x - cornerX_) / block_), row = std::floor((y - cornerY_) / block_);
  // Far beyond the blocks a relief can hold: asked of the grid directly.
  if (!(column >= 0 && column < 65536 && std::fabs(row) < 1e15)) return Least(grid_.Candidates(x, y), x, y);
  const TBlock& b = BlockAt(int64_t(column), int64_t(row));
  return b.deep ? reach_ : Least(b.near, x, y);
}

// Prepares the profile table and the distance search, scans the rows inside the contours into the
// row buffer, fills the skipped columns and closes the work buffer with the mode. Height and radii
// that are too small or no number end it before anything is opened.
void ComputeBallSurfaceRelief(const TBallSurfaceParams& params, uint8_t mode, bool show) {
  if (!(params.height >= kBallSmallest) || !(params.radiusX >= kBallSmallest) || !(params.radiusY >= kBallSmallest))
    return;
  auto table = std::make_unique<TProfileTable>();
  ShapeProfileToTable(params.profileCode, *table, 1, 0, 1, 1);
  // A width read from a damaged line is kept within the dialog's limits.
  const float edgeWidth = std::isfinite(params.edgeWidth)
                              ? std::clamp(params.edgeWidth, kBallRadiusLeast, kBallEdgeMost)
                              : kBallRadiusLeast;
  // Length and step are stretched by the same factor, so d / step still reaches the same entry for
  // the same fraction of the width; the heights are factors and stay as they are.
  table->length *= edgeWidth;
  table->step *= edgeWidth;
  TGeneratorStart opened;
  if (!OpenGeneratorOverStore(opened)) return;
  auto& [g, rowIndex, records, box, count] = opened;
  // One more than the profile's length, so that the capped distance of a far cell still lies
  // beyond the profile and gets the end height.
  const double reach = std::max(double(table->length), 0.0) + 1.0;
  std::vector<TGridSegment> segments;
  // A line point is joined to the record before it, hence the start at 1. A contour start makes no
  // segment, which keeps separate contours unconnected.
  for (int32_t i = 1; i < count && size_t(i) < records.size(); ++i)
    if (records[size_t(i)].type == kRecLinePoint)
      segments.push_back({records[size_t(i) - 1].x, records[size_t(i) - 1].y, records[size_t(i)].x,
                          records[size_t(i)].y});
  const TReliefHeader& h = g.header;
  // The blocks are square, so the coarser step sets their side; along the finer axis a block then
  // holds more than 8 cells.
  const double block = kBallBlockCells * std::max(double(h.stepX), double(h.stepY));
  TBallEdgeDistances distances(std::move(segments), reach, table->length, h.originX, h.originY,
                               std::isfinite(block) && block > 0 ? block : 1.0);
  ScanGeneratorRows(g, rowIndex, records, count, box, [&](float y, int left, int right, int screenRow) {
    if (ReliefRowBuffer == nullptr) return;
    for (int i = left; i <= right; ++i) {
      // The two columns at either end of the span are computed whatever their parity, so each
      // skipped column has computed neighbours on both sides. From 3 to 12 the columns 5, 7 and 9
      // are skipped. The test belongs together with kBallGapCells.
      if (i % 2 != 0 && i > left + 1 && i < right - 1) continue;  // filled from its neighbours
      const double x = double(h.originX) + double(i) * h.stepX;
      const double d = distances.Distance(x, y);
      double p = table->endHeight;
      if (d < table->length && table->step > 0) {
        // The limit is applied while the value is still a double, since converting a quotient too
        // large for an int would be undefined.
        const int k = int(std::min(std::trunc(d / table->step), double(kProfileTableHeights - 1)));
        p = table->heights[std::max(k, 0)];
      }
      const double z = BallCapHeight(params, x, y);
      // The profile scales only the cap; the base is added in full, so at factor 0 the cell lies
      // at the base. With p = 0.5, z = 4, base = 1 and zUnit = 0.01 this gives 300 units.
      const double raw = std::nearbyint((p * z + params.base) / h.zUnit);
      const int16_t v = CellFromUnits(raw);
      // Cells are only raised: a value already in the row that is as high or higher stays.
      if (v > ReliefRowBuffer[i]) ReliefRowBuffer[i] = v;
    }
    if (show) DrawRowSpanOnScreen(h, left, right, screenRow);
  });
  // Has to wait until the scan has written the computed columns, and come before the work buffer
  // is closed.
  FillWorkRowGaps(g, kBallGapCells);
  CloseReliefWorkBuffer(g, 0, mode);
}

// --- the outline -------------------------------------------------------------------------------------

namespace {

// The base ellipse and a dash-dot cross at the centre, in xor: twice removes it.
void DrawBallOutline(const TBallSurfaceParams& p) {
  // These tests depend on p alone, so with unchanged values the removing call leaves out exactly
  // what the drawing call left out.
  if (!(p.radiusX > 0) || !(p.radiusY > 0) || p.height == 0) return;
  const double ry = p.radiusY, h = std::fabs(p.height);
  // The reverse of BallRadiiFromBase: ry = 12.5 and h = 5 give the root of 156.25 - 56.25, so b =
  // 10.
  const double b = std::sqrt(std::max(ry * ry - (ry - h) * (ry - h), 0.0));
  const double a = b * p.radiusX / ry;
  if (!std::isfinite(a) || !std::isfinite(b)) return;
  const double m = std::clamp(b * ViewScaleX / 5.0, 1.0, double(kBallOutlineSegmentsMost));
  // n points lie between the start and the closing point. For m = 1 that is 6 - 1 = 5, at 1 to 5
  // radians; the last step of the loop uses t = 0 exactly, so the outline ends where it began.
  const int n = std::max(int(std::nearbyint(2 * M_PI * m)) - 1, 3);
  SetLinePenMode(kXorMode, kBallOutlineColour);
  MovePenToWorldPoint(float(p.centreX + a), p.centreY);
  for (int k = 1; k <= n + 1; ++k) {
    const double t = k >= n + 1 ? 0.0 : double(k) / m;
    DrawLineToWorldPoint(float(p.centreX + a * std::cos(t)), float(p.centreY + b * std::sin(t)));
  }
  int16_t sx = 0, sy = 0;
  WorldToScreen(p.centreX, p.centreY, sx, sy);
  SetPenStyle(kBallCrossPenType, kBallCrossPattern, 1);
  const int ends[4][2] = {{kBallCrossPixels, 0}, {-kBallCrossPixels, 0}, {0, kBallCrossPixels}, {0, -kBallCrossPixels}};
  for (const auto& e : ends) DrawScreenLine(sx, sy, sx + e[0], sy + e[1]);
  SetPenStyle(0, 0xFFFF, 1);
}

}  // namespace

// --- the dialog ---------------------------------------------------------------------------------------

namespace {

struct TBallProfileRow {
  uint8_t code;
  int16_t message;  // 0: the first 5 characters of message 101
  const char* picture;
  uint8_t next;
};
constexpr int16_t kMsgBallStep = 101;
// Stepping through the profiles goes 0, 1, 2, 7, 5 and back to 0. No row leads to code 4, but
// parameters may carry it; it shows the same caption and picture as 7 and continues with 5.
constexpr TBallProfileRow kBallProfileRows[] = {
    {0, 0, "RelSprung", 1},     {1, 2570, "RelLLin", 2},   {2, 3105, "_RELLRADIUS", 7},
    {7, 2571, "RelLParab", 5},  {5, 2572, "RelLCUBIC", 0}, {4, 2571, "RelLParab", 5},
};

const TBallProfileRow* FindBallProfileRow(uint8_t code) {
  for (const TBallProfileRow& r : kBallProfileRows)
    if (r.code == code) return &r;
  return nullptr;
}

// A code outside the table gives an empty caption, and BallRows gives it an empty picture name as
// well.
std::string BallProfileCaption(uint8_t code) {
  const TBallProfileRow* r = FindBallProfileRow(code);
  if (r == nullptr) return "";
  if (r->message == 0) return GetMessageText(kMsgBallStep, -39).substr(0, 5);
  return GetMessageText(r->message, 29);
}

struct TBallDialog {
  TBallSurfaceParams params;
  TGeneratorRun* run = nullptr;
};

// Writes the profile to a file at width 1, stretches its X values by the edge width, writes it
// back and shows it in the panel's preview box. d.run has to be set before the call. The radii are
// raised even when the profile file cannot be written.
void UpdateBallProfilePreview(TBallDialog& d) {
  TBallSurfaceParams& p = d.params;
  // A radius above the height keeps ry - height positive in BallCapHeight, so the cap stays
  // smaller than half a ball.
  p.radiusX = std::max(p.radiusX, p.height + kBallSmallest);
  p.radiusY = std::max(p.radiusY, p.height + kBallSmallest);
  if (!WriteShapeProfileFile(p.profileCode, kRectangleRestName, 1, 0)) return;
  std::vector<TVectorRecord> records;
  if (ReadVectorRecords(kRectangleRestName, kShapePointMax, records) && records.size() > 1) {
    for (TVectorRecord& r : records)
      if (r.type == kRecContourStart || r.type == kRecLinePoint || r.type == kRec3DPoint)
        r.x = r.x * p.edgeWidth;
    WriteVectorRecords(kRectangleRestName, records.data(), records.size(), false);
  }
  const TPreviewBox& box = d.run->preview;
  ShowProfileCurvePreview(kRectangleRestName, box.x1, box.x2, box.y1, box.y2);
}

void DrawBallCentreMarker(const TBallSurfaceParams& p) {
  DrawNumberedPointMarker(TPointRecord{kRecLinePoint, p.centreX, p.centreY}, kBallMarkerColour, 0, p.height);
}

// Reads the stored record, or else derives the values in a fixed order: the height first, because
// the radii divide by it, then the ellipse, the radii and the edge width. It ends with the first
// draw of the outline, which BallCloseDialog later removes.
void BallInitialValues(TGeneratorRun& run, TBallDialog& d, bool stored) {
  d.params = TBallSurfaceParams{};
  if (stored) {
    ReadBallSurfaceParams(run.objectNumber, d.params);
  } else {
    TakeBallParamBlock(d.params);
    std::vector<TVectorRecord> records;
    // The zeros stand for an empty store: FitBallBaseEllipse makes of them a circle of radius 1
    // round the origin.
    TExtentsPair box{};
    int32_t count = 0;
    LoadVectorStoreWithBounds(records, box, count);
    float a = 0, b = 0;
    FitBallBaseEllipse(records, count, box, d.params.centreX, d.params.centreY, a, b);
    BallRadiiFromBase(a, b, d.params.height, d.params.radiusX, d.params.radiusY);
    // Uses the radii as fitted, before they are raised to the height: b = 10 with height 5 gives
    // 12.5, and if that is the smaller radius the width is 1.3.
    d.params.edgeWidth = DefaultBallEdgeWidth(std::min(d.params.radiusX, d.params.radiusY));
    d.params.radiusX = std::max(d.params.radiusX, d.params.height + kBallSmallest);
    d.params.radiusY = std::max(d.params.radiusY, d.params.height + kBallSmallest);
  }
  run.mode = d.params.mode;
  DrawBallOutline(d.params);
}

void BallRows(const TGeneratorRun&, const TBallDialog& d, TPopupList& list) {
  const TBallSurfaceParams& p = d.params;
  const TBallProfileRow* profile = FindBallProfileRow(p.profileCode);
  SetGeneratorRow(list, kBallHeightRow, GetMessageText(kMsgBallHeight, -39) + " " + FormatParamNumber(p.height),
                  "RelSpiegRad");
  SetGeneratorRow(list, kBallProfileRow, BallProfileCaption(p.profileCode),
                  profile != nullptr ? profile->picture : "");
  SetGeneratorRow(list, kBallEdgeRow, GetMessageText(kMsgBallEdgeWidth, -39) + " " + FormatParamNumber(p.edgeWidth),
                  "_RelSpiegelBr");
  SetGeneratorRow(list, kBallBaseRow, GetMessageText(kMsgBallBase, -39) + " " + FormatParamNumber(p.base),
                  "GrenzeUnten");
  SetGeneratorRow(list, kBallCentreRow, GetMessageText(kMsgBallCentre, -39), "PPosEingabe");
  SetGeneratorRow(list, kBallRadiusXRow,
                  GetMessageText(kMsgBallRadius, -39) + " X " + FormatParamNumber(p.radiusX), "_ElRadiusX");
  SetGeneratorRow(list, kBallRadiusYRow,
                  GetMessageText(kMsgBallRadius, -39) + " Y " + FormatParamNumber(p.radiusY), "_ElRadiusY");
}

// Keeps the base ellipse and changes the radii to suit the new height. With a = 20 and b = 10,
// going from height 5 to 10 turns the radii from 25 and 12.5 into 20 and 10. The half axes are
// therefore taken before the input.
void EditBallHeight(TBallDialog& d, int textRow) {
  TBallSurfaceParams& p = d.params;
  const double ry = p.radiusY, h = std::fabs(p.height);
  const float b = float(std::sqrt(std::max(ry * ry - (ry - h) * (ry - h), 0.0)));
  const float a = ry > 0 ? float(b * p.radiusX / ry) : b;
  float height = p.height;
  InputValueOrPickHeight(GetMessageText(kMsgBallHeight, -39), height, textRow, 0);
  // Removes the old outline, so it has to run while p still holds the old height and radii.
  DrawBallOutline(p);
  p.height = std::clamp(std::isfinite(height) ? height : 1.0f, kBallHeightLeast, kBallHeightMost);
  // Without a base ellipse there is nothing to keep, and the radii stay as they were.
  if (b > 0) BallRadiiFromBase(a, b, p.height, p.radiusX, p.radiusY);
  DrawBallOutline(p);
}

// Changes one radius at a fixed height, so here the base ellipse changes, unlike in
// EditBallHeight. The input goes into a copy, because the old radius is still needed to remove the
// outline.
void EditBallRadius(TBallDialog& d, bool x, int textRow) {
  float& radius = x ? d.params.radiusX : d.params.radiusY;
  float value = radius;
  uint8_t exitCode = 0;
  AskSpinValue(GetMessageText(kMsgBallRadius, -39) + (x ? " X" : " Y"), textRow, value, kBallRadiusLeast,
               kBallRadiusMost, kBallRadiusStep, exitCode);
  if (!std::isfinite(value)) return;
  DrawBallOutline(d.params);
  radius = std::clamp(value, kBallRadiusLeast, kBallRadiusMost);
  DrawBallOutline(d.params);
}

// The edit works on a copy of the centre, so the outline can be removed at the old place and drawn
// at the new one. The marker is taken away first and set again at the end, whether or not the
// centre changed.
void MoveBallCentre(TBallDialog& d) {
  TPointRecord at{kRecLinePoint, d.params.centreX, d.params.centreY};
  bool changed = false;
  RestorePointMarkerBackground(0);
  EditPointWithMarker(at, 0, kBallCentreCatchMode, d.params.height, changed);
  if (changed) {
    DrawBallOutline(d.params);
    d.params.centreX = at.x;
    d.params.centreY = at.y;
    DrawBallOutline(d.params);
  }
  RestorePointMarkerBackground(0);
  DrawBallCentreMarker(d.params);
}

void BallRow(TGeneratorRun&, TBallDialog& d, int row) {
  const int textRow = GeneratorRowTextRow(BallSurfaceKind, kBallValueRow);
  TBallSurfaceParams& p = d.params;
  switch (row) {
    case kBallHeightRow: EditBallHeight(d, textRow); break;
    case kBallProfileRow:
      p.profileCode = NextBallProfileCode(p.profileCode);
      UpdateBallProfilePreview(d);
      break;
    case kBallEdgeRow: {
      uint8_t exitCode = 0;
      float width = p.edgeWidth;
      AskSpinValue(GetMessageText(kMsgBallEdgeWidth, -39), textRow, width, kBallRadiusLeast, kBallEdgeMost,
                   kBallEdgeStep, exitCode);
      // An answer that is no number leaves the old width standing; others are brought within the
      // limits that ComputeBallSurfaceRelief also applies.
      if (std::isfinite(width)) p.edgeWidth = std::clamp(width, kBallRadiusLeast, kBallEdgeMost);
      UpdateBallProfilePreview(d);
      break;
    }
    case kBallBaseRow: InputValueOrPickHeight(GetMessageText(kMsgBallBase, -39), p.base, textRow, 0); break;
    case kBallCentreRow: MoveBallCentre(d); break;
    case kBallRadiusXRow: EditBallRadius(d, true, textRow); break;
    case kBallRadiusYRow: EditBallRadius(d, false, textRow); break;
    default: break;
  }
}

// The values as the line keeps them, so that a recompute from the line
// gives the same cells as the first computation.
void RoundBallValuesToLine(TBallSurfaceParams& p) {
  // These are the seven float values of BallSlots; a float added there has to be added here too,
  // or a replay could differ from the first computation.
  for (float* v : {&p.height, &p.edgeWidth, &p.base, &p.centreX, &p.centreY, &p.radiusX, &p.radiusY})
    *v = RoundToParamLine(*v);
}

void BallCompute(TGeneratorRun& run, TBallDialog& d) {
  // Rounds the dialog's own values, not a copy, so that a BallRecord after it writes exactly what
  // was computed with.
  RoundBallValuesToLine(d.params);
  ComputeBallSurfaceRelief(d.params, run.mode, true);
}

bool BallRecord(TGeneratorRun& run, TBallDialog& d) {
  // The mode is chosen in the run, so it is copied into the parameters before they go to the
  // block, which feeds the next new ball, and to the record.
  d.params.mode = run.mode;
  StoreBallParamBlock(d.params);
  return WriteBallSurfaceParams(kVectorStoreName, d.params);
}

// The centre marker and the outline around the dialog.
void BallOpenDialog(TGeneratorRun& run, TBallDialog& d, bool) {
  // Must come before the preview, which takes its box from the run. The outline is already on the
  // screen from BallInitialValues.
  d.run = &run;
  UpdateBallProfilePreview(d);
  DrawBallCentreMarker(d.params);
}

void BallCloseDialog(TGeneratorRun&, TBallDialog& d) {
  // The second xor draw, which removes the outline only if the parameters are those of the last
  // draw.
  DrawBallOutline(d.params);
  RestorePointMarkerBackground(0);
  RestoreGraphicArea();
}

const TGeneratorSteps<TBallDialog> kBallSteps = {.initialValues = BallInitialValues,
                                                 .fillRows = BallRows,
                                                 .actOnRow = BallRow,
                                                 .checkOk = AcceptGeneratorOk,
                                                 .compute = BallCompute,
                                                 .writeRecord = BallRecord,
                                                 .openDialog = BallOpenDialog,
                                                 .closeDialog = BallCloseDialog};

}  // namespace

// An unknown code returns itself, so stepping never replaces a profile the table does not hold.
uint8_t NextBallProfileCode(uint8_t code) {
  const TBallProfileRow* r = FindBallProfileRow(code);
  return r != nullptr ? r->next : code;
}

const TGeneratorKind BallSurfaceKind = {kMsgBallTitle, "_BallFlaeche1", kBallModeRows, 0,
                                        kClassClosed,  true,            kGeneratorPopupBelowPanel};

// Fills the popup's rows from given parameters without running the dialog. d.run stays null here,
// which works because BallRows reads only the parameters; a row that needed the preview box would
// break this.
void BuildBallSurfacePopup(const TBallSurfaceParams& params, bool editing, TPopupList& list) {
  TGeneratorRun run;
  run.editing = editing;
  run.mode = params.mode;
  TBallDialog d;
  d.params = params;
  BuildGeneratorPopup(BallSurfaceKind, kBallSteps, run, d, list);
}

// --- entry and replay -------------------------------------------------------------------------------------

void GenerateBallSurfaceRelief(uint8_t entry) { RunReliefGenerator(BallSurfaceKind, kBallSteps, entry); }

void ReplayBallSurfaceOperation(int32_t n) {
  TBallSurfaceParams params;
  ReadBallSurfaceParams(n, params);
  // The mode comes from the record as well, and show = false keeps the rows off the screen.
  ReplayGeneratorOperation(n, params.mode, [&] { ComputeBallSurfaceRelief(params, params.mode, false); });
}
