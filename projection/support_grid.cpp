// Support grid file, its border and the Hermite surface through it.
#include "projection/support_grid.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>

#include "projection/profile_surfaces.h"
#include "projection/projection_services.h"

namespace {

// The smallest height starts at +10000 and the largest at -10000, so the first node height between
// the two replaces both.
constexpr float kSupportStartLow = 10000.0f;  // start of the smallest and largest search

// Weights of the cubic Hermite curve at evenly spaced t from 0 to 1, in the order start value, end
// value, start tangent, end tangent. At t = 0.5 they are 0.5, 0.5, 0.125 and -0.125.
struct THermiteTable {
  std::array<std::array<double, 4>, kHermiteSamples> v{};
  THermiteTable() {
    for (int k = 0; k < kHermiteSamples; ++k) {
      const double t = k / double(kHermiteSamples - 1), t2 = t * t, t3 = t2 * t;
      v[size_t(k)] = {2 * t3 - 3 * t2 + 1, 3 * t2 - 2 * t3, t3 - 2 * t2 + t, t3 - t2};
    }
  }
};
const THermiteTable SupportHermite;

// Tangents of one grid line of n + 1 nodes (stride apart): 0 at both ends,
// T(k-1) + 4 T(k) + T(k+1) = rhs(k) inside.
void SolveGridLineTangents(const float* h, size_t first, size_t stride, int32_t nodes, double spacing, float* coordT,
                           float* heightT) {
  const int32_t n = nodes - 1;
  // The coordinate tangent is 0 at the ends too, not only the height tangent. The coordinate
  // therefore does not run evenly with t, which is why EvaluateHermiteSegment has to look for its
  // samples by coordinate.
  coordT[first] = heightT[first] = 0;
  coordT[first + size_t(n) * stride] = heightT[first + size_t(n) * stride] = 0;
  // Two nodes have no inside node, and pivot[1] below would lie outside the vector.
  if (n < 2) return;
  std::vector<double> pivot(static_cast<size_t>(n)), rc(static_cast<size_t>(n)), rh(static_cast<size_t>(n));
  for (int32_t k = 1; k < n; ++k) {
    // This is 3 (x(k+1) - x(k-1)) for evenly spaced nodes, the same rule as the height side on the
    // next line.
    rc[size_t(k)] = 6 * spacing;
    rh[size_t(k)] = 3.0 * (double(h[first + size_t(k + 1) * stride]) - double(h[first + size_t(k - 1) * stride]));
  }
  // Forward elimination of the tridiagonal system. The pivots run 4, 3.75, 3.733 and stay above 3,
  // so the divisions never meet 0. Index 0 of the three vectors is unused, so that indexes equal
  // node numbers.
  pivot[1] = 4;
  for (int32_t k = 2; k < n; ++k) {
    const double m = 1.0 / pivot[size_t(k - 1)];
    pivot[size_t(k)] = 4 - m;
    rc[size_t(k)] -= m * rc[size_t(k - 1)];
    rh[size_t(k)] -= m * rh[size_t(k - 1)];
  }
  // Back substitution from the last inside node. The start value 0 is the tangent of the end node.
  // With three nodes of heights 0, 2, 4 at spacing 10, the middle tangents are 60 / 4 = 15 for the
  // coordinate and 12 / 4 = 3 for the height.
  double nextC = 0, nextH = 0;
  for (int32_t k = n - 1; k >= 1; --k) {
    nextC = (rc[size_t(k)] - nextC) / pivot[size_t(k)];
    nextH = (rh[size_t(k)] - nextH) / pivot[size_t(k)];
    coordT[first + size_t(k) * stride] = float(nextC);
    heightT[first + size_t(k) * stride] = float(nextH);
  }
}

// The segment P0 .. P1 (coordinate tangents M0, M1; heights Z0, Z1 with
// tangents N0, N1) at the coordinate a, between the two samples around it.
double EvaluateHermiteSegment(double p0, double p1, double m0, double m1, double z0, double z1, double n0, double n1,
                              double a) {
  // Coordinate and height are both curves over t, so the height at a is not available directly:
  // both are sampled, the pair of samples around a is found, and the height is read on the
  // straight line between them.
  std::array<double, kHermiteSamples> X{}, Z{};
  for (size_t k = 0; k < size_t(kHermiteSamples); ++k) {
    const auto& b = SupportHermite.v[k];
    X[k] = p0 * b[0] + p1 * b[1] + m0 * b[2] + m1 * b[3];
    Z[k] = z0 * b[0] + z1 * b[1] + n0 * b[2] + n1 * b[3];
  }
  const int last = kHermiteSamples - 1;
  const double span = p1 - p0;
  // A first guess, as if the coordinate ran evenly; the two loops below correct it. Clamping
  // before rounding keeps a far-off a from overflowing the integer.
  int g = span != 0 ? int(std::lround(std::clamp(last * (a - p0) / span, 0.0, double(last)))) : 1;
  // g is the upper sample of the pair and g - 1 is read, so it must be at least 1. For an a
  // outside the segment the search stops at the first or last pair, and that line is extended.
  g = std::clamp(g, 1, last);
  while (g > 1 && a <= X[size_t(g - 1)]) --g;
  while (g < last && X[size_t(g)] <= a) ++g;
  const double d = X[size_t(g)] - X[size_t(g - 1)];
  // Two samples at one coordinate would divide by 0; the lower one's height is used.
  if (d == 0) return Z[size_t(g - 1)];
  return Z[size_t(g - 1)] + (Z[size_t(g)] - Z[size_t(g - 1)]) * (a - X[size_t(g - 1)]) / d;
}

bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

}  // namespace

// The other functions index heights by the header without looking again, so this must hold first.
// A negative count fails as well, since it becomes a huge size_t.
bool HasSupportGrid(const TSupportGrid& grid) {
  return grid.header.count != 0 && grid.heights.size() == size_t(grid.header.count);
}

// Nodes lie row by row with a border of one node all round, hence indexes from -1 to nx and ny.
// With nx = 3 there are 5 columns: (-1, -1) is element 0 and (0, 0) is element 6. The columns
// field must already match nx.
int32_t SupportElement(const TSupportGridHeader& h, int32_t i, int32_t j) {
  assert(i >= -1 && i <= h.nx && j >= -1 && j <= h.ny);
  return (j + 1) * h.columns + (i + 1);
}

void UpdateSupportGridHeader(TSupportGridHeader& h, const TExtentsPair& area) {
  h.columns = int16_t(h.nx + 2);
  h.rows = int16_t(h.ny + 2);
  h.count = int16_t(int32_t(h.columns) * h.rows);
  // With symmetry the points cover one half and the last one lies on the mirror line. Five points
  // over a width of 80 give 8 intervals of 10 with 'X' symmetry, otherwise 4 of 20. Fewer than two
  // points would make the divisor below 0.
  h.intervalsX = int16_t(h.symmetry == 'X' ? 2 * h.nx - 2 : h.nx - 1);
  h.intervalsY = int16_t(h.symmetry == 'Y' ? 2 * h.ny - 2 : h.ny - 1);
  h.corner1 = area.minCorner;
  h.corner2 = area.maxCorner;
  h.dx = (area.maxCorner.x - area.minCorner.x) / float(h.intervalsX);
  h.dy = (area.maxCorner.y - area.minCorner.y) / float(h.intervalsY);
}

void NewSupportGrid(TSupportGrid& grid, int16_t nx, int16_t ny, char symmetry, char kind, const TExtentsPair& area) {
  assert(InRange(nx, kSupportPointsMin, kSupportPointsMax) && InRange(ny, kSupportPointsMin, kSupportPointsMax));
  grid.header = TSupportGridHeader{};
  grid.header.nx = nx;
  grid.header.ny = ny;
  grid.header.symmetry = symmetry;
  grid.header.kind = kind;
  UpdateSupportGridHeader(grid.header, area);
  // A grid out of bounds is left with count 0 and no heights, which HasSupportGrid reports as no
  // grid.
  if (grid.header.count > kSupportNodesMax || grid.header.count < 4) {
    grid.header.count = 0;
    grid.heights.clear();
    return;
  }
  grid.heights.assign(size_t(grid.header.count), 0.0f);
}

// Returns 0 or the number of a message. The grid is emptied first and filled only after the last
// check, so a refused file leaves an empty grid and never a half-read one.
int16_t ParseSupportGridFile(const uint8_t* data, size_t size, TSupportGrid& grid) {
  grid = TSupportGrid{};
  auto refuse = [&grid]() {
    grid = TSupportGrid{};
    return kMsgSupportFileBad;
  };
  if (size < sizeof(TSupportGridHeader)) return refuse();
  TSupportGridHeader h;
  // Copied rather than read through a cast pointer, because the bytes need not be aligned for the
  // header type.
  std::memcpy(&h, data, sizeof h);
  if (!InRange(h.nx, kSupportPointsMin, kSupportPointsMax) || !InRange(h.ny, kSupportPointsMin, kSupportPointsMax))
    return refuse();
  const int32_t nodes = (int32_t(h.nx) + 2) * (int32_t(h.ny) + 2);
  // The node count is worked out from the checked nx and ny; the stored one only has to agree with
  // it.
  if (h.count != nodes) return refuse();
  // Dividing the remaining size avoids a product that could overflow, and the subtraction relies
  // on the size check above. Extra bytes after the heights are accepted.
  if ((size - sizeof h) / sizeof(float) < size_t(nodes)) return refuse();
  if (nodes > kSupportNodesMax) {
    grid = TSupportGrid{};
    return kMsgSupportNodes;
  }
  // Unknown letters fall back to no symmetry and kind 'N', so later code may compare with 'X', 'Y'
  // and 'K' alone.
  if (h.symmetry != 'X' && h.symmetry != 'Y') h.symmetry = '0';
  if (h.kind != 'K') h.kind = 'N';
  const TExtentsPair area{h.corner1, h.corner2};
  if (!std::isfinite(area.minCorner.x) || !std::isfinite(area.minCorner.y) || !std::isfinite(area.maxCorner.x) ||
      !std::isfinite(area.maxCorner.y) || !(area.maxCorner.x > area.minCorner.x) ||
      !(area.maxCorner.y > area.minCorner.y))
    return refuse();
  const float largest = h.largest;
  UpdateSupportGridHeader(h, area);  // the derived fields follow nx, ny and the area, whatever the file says
  h.largest = std::isfinite(largest) ? largest : 0.0f;
  // A spacing below the least one is an area no drawing has (the surface
  // between such nodes rises beyond any number).
  if (!(h.dx >= kSupportLeastSpacing && h.dy >= kSupportLeastSpacing && std::isfinite(h.dx) && std::isfinite(h.dy)))
    return refuse();
  grid.header = h;
  grid.heights.resize(size_t(nodes));
  // The heights come over bit for bit; ClampSupportHeights is the step that limits them and
  // replaces those that are not finite.
  std::memcpy(grid.heights.data(), data + sizeof h, size_t(nodes) * sizeof(float));
  return 0;
}

// Header and heights as they lie in memory, the layout ParseSupportGridFile reads back.
std::vector<uint8_t> SupportGridFileImage(const TSupportGrid& grid) {
  std::vector<uint8_t> bytes(sizeof(TSupportGridHeader) + grid.heights.size() * sizeof(float));
  std::memcpy(bytes.data(), &grid.header, sizeof grid.header);
  // The data pointer of an empty vector may be null, which memcpy must not get even for 0 bytes.
  if (!grid.heights.empty())
    std::memcpy(bytes.data() + sizeof grid.header, grid.heights.data(), grid.heights.size() * sizeof(float));
  return bytes;
}

// Goes over the border nodes too. A height that is not finite becomes 0, the others are cut to the
// limit; the result tells whether any value was altered.
bool ClampSupportHeights(TSupportGrid& grid) {
  bool changed = false;
  for (float& v : grid.heights) {
    const float c = std::isfinite(v) ? std::clamp(v, -kSupportHeightLimit, kSupportHeightLimit) : 0.0f;
    if (c != v || !std::isfinite(v)) changed = true;
    v = c;
  }
  return changed;
}

// Must run again after the inner heights change: PrepareSupportSurface runs its curves through the
// border nodes as well. Each border node continues the line through the two nodes next to it, so
// an edge of 3 with 5 behind it gives 1.
void ExtrapolateSupportBorder(TSupportGrid& grid) {
  if (!HasSupportGrid(grid)) return;
  const TSupportGridHeader& h = grid.header;
  auto at = [&](int32_t i, int32_t j) -> float& { return grid.heights[size_t(SupportElement(h, i, j))]; };
  // Starting from 0, a grid with only negative heights records 0 as its largest.
  float largest = 0;
  for (int32_t j = 0; j < h.ny; ++j)
    for (int32_t i = 0; i < h.nx; ++i) largest = std::max(largest, at(i, j));
  grid.header.largest = largest;
  for (int32_t i = 0; i < h.nx; ++i) {
    at(i, -1) = 2 * at(i, 0) - at(i, 1);
    at(i, h.ny) = 2 * at(i, h.ny - 1) - at(i, h.ny - 2);
  }
  for (int32_t j = 0; j < h.ny; ++j) {
    at(-1, j) = 2 * at(0, j) - at(1, j);
    at(h.nx, j) = 2 * at(h.nx - 1, j) - at(h.nx - 2, j);
  }
  // The corners come last, since each is the mean of the two border nodes beside it, which the
  // loops above have just set.
  at(-1, -1) = (at(0, -1) + at(-1, 0)) / 2;
  at(h.nx, -1) = (at(h.nx - 1, -1) + at(h.nx, 0)) / 2;
  at(-1, h.ny) = (at(0, h.ny) + at(-1, h.ny - 1)) / 2;
  at(h.nx, h.ny) = (at(h.nx - 1, h.ny) + at(h.nx, h.ny - 1)) / 2;
}

void PrepareSupportSurface(const TSupportGrid& grid, const TProjectionParams& p, bool ballOffset, float step,
                           TSupportSurface& s) {
  assert(HasSupportGrid(grid));
  const TSupportGridHeader& hd = grid.header;
  // Only a pointer to the header is kept, while the heights are copied. The grid must therefore
  // outlive the surface and stay where it is.
  s.header = &grid.header;
  s.x1 = hd.corner1.x;
  s.y1 = hd.corner1.y;
  s.mirror = hd.symmetry == 'X' ? (double(hd.corner1.x) + hd.corner2.x) / 2
             : hd.symmetry == 'Y' ? (double(hd.corner1.y) + hd.corner2.y) / 2
                                  : 0.0;
  s.h = grid.heights;
  // The ball offset works on the copy, so the user's grid keeps its heights. The smallest and
  // largest are searched afterwards and so describe the offset surface.
  if (ballOffset) CompensateGridForBall(s.h, hd.columns, hd.rows, p, hd.kind == 'K', hd.dy, hd.dx);
  s.smallest = kSupportStartLow;
  s.largest = -kSupportStartLow;
  for (int32_t j = 0; j < hd.ny; ++j)
    for (int32_t i = 0; i < hd.nx; ++i) {
      const float v = s.h[size_t(SupportElement(hd, i, j))];
      s.smallest = std::min(s.smallest, v);
      s.largest = std::max(s.largest, v);
    }
  // The curves can swing above the highest node between nodes; SupportDepthAt cuts them off at
  // half the clearance height above it.
  s.cut = s.largest + p.ClearanceHeight / 2;
  const size_t n = s.h.size();
  s.rowT.assign(n, 0);
  s.rowH.assign(n, 0);
  s.colT.assign(n, 0);
  s.colH.assign(n, 0);
  // The border rows and columns are solved too. The tangents forced to 0 at the line ends thus sit
  // on border nodes, not on the outer nodes of the grid itself.
  for (int32_t r = 0; r < hd.rows; ++r)
    SolveGridLineTangents(s.h.data(), size_t(r) * size_t(hd.columns), 1, hd.columns, hd.dx, s.rowT.data(),
                          s.rowH.data());
  for (int32_t c = 0; c < hd.columns; ++c)
    SolveGridLineTangents(s.h.data(), size_t(c), size_t(hd.columns), hd.rows, hd.dy, s.colT.data(), s.colH.data());
  s.box = WidenedDomain(TExtentsPair{hd.corner1, hd.corner2}, step);
}

double SupportSurfaceValue(const TSupportSurface& s, double x, double y) {
  assert(s.header != nullptr);
  const TSupportGridHeader& hd = *s.header;
  // The half beyond the mirror line is folded back onto the stored one: with the mirror at 40, x =
  // 70 is read at 10.
  if (hd.symmetry == 'X' && x > s.mirror) x = 2 * s.mirror - x;
  if (hd.symmetry == 'Y' && y > s.mirror) y = 2 * s.mirror - y;
  const double u = x - s.x1, v = y - s.y1;
  // The cell is limited while still a double, so a far point cannot overflow the integer. The last
  // cell may start at node nx - 1 and end on the border node; a point before the first corner uses
  // cell 0.
  const int32_t c = int32_t(std::clamp(std::trunc(u / hd.dx), 0.0, double(hd.nx - 1)));
  const int32_t r = int32_t(std::clamp(std::trunc(v / hd.dy), 0.0, double(hd.ny - 1)));
  const double sFrac = u / hd.dx - c;
  double rowValue[2], tangentC[2], tangentH[2];
  // First along X: the curves of the two grid rows around the point give a height each at x, and
  // the column tangents there are blended linearly between the two nodes. The last step then runs
  // one curve across these two heights.
  for (int k = 0; k < 2; ++k) {
    const size_t e0 = size_t(SupportElement(hd, c, r + k)), e1 = size_t(SupportElement(hd, c + 1, r + k));
    rowValue[k] = EvaluateHermiteSegment(c * double(hd.dx), (c + 1) * double(hd.dx), s.rowT[e0], s.rowT[e1], s.h[e0],
                                         s.h[e1], s.rowH[e0], s.rowH[e1], u);
    tangentC[k] = s.colT[e0] + (double(s.colT[e1]) - s.colT[e0]) * sFrac;
    tangentH[k] = s.colH[e0] + (double(s.colH[e1]) - s.colH[e0]) * sFrac;
  }
  return EvaluateHermiteSegment(r * double(hd.dy), (r + 1) * double(hd.dy), tangentC[0], tangentC[1], rowValue[0],
                                rowValue[1], tangentH[0], tangentH[1], v);
}

float SupportDepthAt(const TSupportSurface& s, double x, double y) {
  // A point outside the widened box takes the depth at the nearest edge of the box.
  x = std::clamp(x, double(s.box.minCorner.x), double(s.box.maxCorner.x));
  y = std::clamp(y, double(s.box.minCorner.y), double(s.box.maxCorner.y));
  const double value = std::min(SupportSurfaceValue(s, x, y), double(s.cut));
  // Kind 'K' measures down from the largest node, the others up from the smallest: with nodes from
  // 1 to 5, a value of 4 gives 1 or 3. Curves swinging past the nodes can make the depth negative,
  // for 'K' by at most half the clearance.
  return float(s.header->kind == 'K' ? s.largest - value : value - s.smallest);
}

// --- the preview and the panels ------------------------------------------------------------------

float SupportShownDepth(const TSupportSurface& s, double value) {
  // For display the value is held between the smallest and largest node, so no shown depth is
  // negative. The inner max keeps the clamp bounds in order when largest lies below smallest.
  const double v = std::clamp(value, double(s.smallest), double(std::max(s.largest, s.smallest)));
  return float(s.header != nullptr && s.header->kind == 'K' ? s.largest - v : v - s.smallest);
}

void SupportShadingRowDepths(const TSupportSurface& s, double y, double x0, double dx, int n,
                             std::vector<float>& depths) {
  depths.assign(size_t(std::max(n, 0)), 0.0f);
  for (int a = 0; a < n; a += kSupportShadingRun) {
    // The surface is evaluated only at the ends of each run and filled in linearly. With a run of
    // 4 and n = 10 the ends are 0-4, 4-8 and 8-9; the shared pixel is written twice with the same
    // value. A last run of one pixel has b equal to a and needs no second evaluation.
    const int b = std::min(a + kSupportShadingRun, n - 1);
    const double va = SupportSurfaceValue(s, x0 + a * dx, y);
    const double vb = b > a ? SupportSurfaceValue(s, x0 + b * dx, y) : va;
    for (int k = a; k <= b; ++k) {
      const double t = b > a ? double(k - a) / (b - a) : 0.0;
      depths[size_t(k)] = SupportShownDepth(s, va + (vb - va) * t);
    }
  }
}

std::vector<std::vector<std::pair<float, float>>> SupportValueProfiles(const TSupportGrid& grid, bool alongX) {
  std::vector<std::vector<std::pair<float, float>>> lines;
  if (!HasSupportGrid(grid)) return lines;
  const TSupportGridHeader& h = grid.header;
  float largest = kSupportHeightLimit * -1;
  for (int32_t j = 0; j < h.ny; ++j)
    for (int32_t i = 0; i < h.nx; ++i) largest = std::max(largest, grid.heights[size_t(SupportElement(h, i, j))]);
  // Along the line: nodes 0 .. intervals, the mirrored half reading back.
  const int32_t points = alongX ? h.nx : h.ny, nodes = (alongX ? h.intervalsX : h.intervalsY) + 1;
  const int32_t lineCount = alongX ? h.ny : h.nx;
  const double origin = alongX ? h.corner1.x : h.corner1.y, spacing = alongX ? h.dx : h.dy;
  for (int32_t line = 0; line < lineCount; ++line) {
    std::vector<std::pair<float, float>> profile;
    for (int32_t k = 0; k < nodes; ++k) {
      // Past the last stored point the index runs back: with 5 points and 9 nodes, k = 5 reads
      // node 3 and k = 8 reads node 0.
      const int32_t m = k < points ? k : 2 * (points - 1) - k;
      const float v = grid.heights[size_t(alongX ? SupportElement(h, m, line) : SupportElement(h, line, m))];
      profile.emplace_back(float(origin + k * spacing), h.kind == 'K' ? largest - v : v);
    }
    lines.push_back(std::move(profile));
  }
  return lines;
}

// --- the height table -------------------------------------------------------------------------

void MoveHeightTableCursor(THeightTableCursor& c, const TSupportGridHeader& h, THeightTableMove move) {
  // At least 1 each, so that the remainders and divisions below also work for an empty header.
  const int32_t nx = std::max<int32_t>(h.nx, 1), ny = std::max<int32_t>(h.ny, 1);
  // Cells are numbered row by row, so next and previous run across row ends and wrap around the
  // table: with 3 by 2 cells, next from 5 gives 0. Row up and down stop at the edge instead.
  int32_t index = c.j * nx + c.i;
  switch (move) {
    case THeightTableMove::kNext:
      index = (index + 1) % (nx * ny);
      break;
    case THeightTableMove::kPrevious:
      // Adds one less than the cell count instead of subtracting 1, as the remainder of a negative
      // number would be negative.
      index = (index + nx * ny - 1) % (nx * ny);
      break;
    case THeightTableMove::kRowUp:
      if (c.j > 0) index -= nx;
      break;
    case THeightTableMove::kRowDown:
      if (c.j < ny - 1) index += nx;
      break;
  }
  c.i = index % nx;
  c.j = index / nx;
  // The visible part scrolls just far enough to show the cursor: with 8 columns shown from 0,
  // moving to column 8 makes column 1 the first.
  const int32_t columns = std::min(kHeightTableColumns, nx), rows = std::min(kHeightTableRows, ny);
  if (c.i < c.firstI) c.firstI = c.i;
  if (c.i >= c.firstI + columns) c.firstI = c.i - columns + 1;
  if (c.j < c.firstJ) c.firstJ = c.j;
  if (c.j >= c.firstJ + rows) c.firstJ = c.j - rows + 1;
}

// k and r count from the first visible cell, so the target is already in view and nothing scrolls.
// On false the cursor stays where it was.
bool JumpHeightTableCursor(THeightTableCursor& c, const TSupportGridHeader& h, int32_t k, int32_t r) {
  const int32_t columns = std::min<int32_t>(kHeightTableColumns, h.nx);
  const int32_t rows = std::min<int32_t>(kHeightTableRows, h.ny);
  if (k < 0 || r < 0 || k >= columns || r >= rows) return false;
  const int32_t i = c.firstI + k, j = c.firstJ + r;
  if (i >= h.nx || j >= h.ny) return false;
  c.i = i;
  c.j = j;
  return true;
}
