// The relief surface export: decomposition, STL and DXF facet writers, the
// crack-free post-passes and the command.
//
// Sections: the grid; the decomposition; STL facets; the connected
// post-pass; the closed post-pass; DXF; the whole file; the command.
#include "relief/machining/relief_surface_export.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <map>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "frame/whole_file_save.h"
#include "relief/core/relief_files.h"
#include "platform/files.h"
#include "relief/core/relief_raster_window.h"
#include "model/drawing_file.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/prompt_strip.h"
#include "ui/panels.h"
#include "ui/spin_value.h"
#include "view/character_cells.h"
#include "view/graphic_window.h"

namespace {

constexpr int kSurfaceExportDelayMs = 500;  // the last drawing stays this long
constexpr const char* kSurfaceStlHeadPrefix = "MVK: ";
constexpr size_t kSurfaceStlHeadTextMax = 68;
// The closed variant's correction passes at most (a pass that moves nothing
// ends them; the sides nest, so a few suffice).
constexpr int kSurfaceClosePasses = 32;
constexpr size_t kSurfaceDrainBytes = size_t(1) << 20;  // bytes gathered before they go to the save

// Hands what has gathered to the save (when there is one) once it is a
// megabyte or more; a failed write is kept and nothing more is handed on.
void DrainSurfaceBytes(std::vector<uint8_t>& out, TReliefFacetDrain* drain, bool all = false) {
  if (drain == nullptr || drain->save == nullptr || (!all && out.size() < kSurfaceDrainBytes)) return;
  if (!drain->failed && !out.empty() && !PutWholeFileBytes(*drain->save, out.data(), uint32_t(out.size())))
    drain->failed = true;
  drain->handed += out.size();
  out.clear();
}

// --- the decomposition --------------------------------------------------------------------------

struct TSurfaceSplitter {
  const TReliefExportGrid& g;
  float tol;
  std::vector<TReliefRect>& rects;

  static bool Empty(const TReliefRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }
  void Emit(const TReliefRect& r) {
    if (!Empty(r)) rects.push_back(r);
  }
  bool EmitIfFlat(const TReliefRect& r) {
    if (Empty(r) || !ReliefRectangleIsFlat(g, r, tol)) return false;
    rects.push_back(r);
    return true;
  }

  void Split(TReliefRect r) {
    r.x1 = std::min(r.x1, g.cols - 1);
    r.y1 = std::min(r.y1, g.rows - 1);
    if (Empty(r)) return;
    if (ReliefRectangleIsFlat(g, r, tol)) {
      rects.push_back(r);
      return;
    }
    const TReliefHalves h = HalveReliefRect(r);
    const auto& [hx, hy, top, bottom, left, right, tl, tr, bl, br] = h;
    if (hx > 1 && hy > 1) {
      AcceptHalvesOrSplitQuarters(
          h, [this](const TReliefRect& q) { return EmitIfFlat(q); }, [this](const TReliefRect& q) { Split(q); });
    } else if (hx > 1) {
      Split(left);
      Split(right);
    } else if (hy > 1) {
      Split(top);
      Split(bottom);
    } else if (EmitIfFlat(top)) {
      Emit(bl);
      Emit(br);
    } else if (EmitIfFlat(bottom)) {
      Emit(tl);
      Emit(tr);
    } else if (EmitIfFlat(left)) {
      Emit(tr);
      Emit(br);
    } else if (EmitIfFlat(right)) {
      Emit(tl);
      Emit(bl);
    } else {
      Emit(tl);
      Emit(tr);
      Emit(bl);
      Emit(br);
    }
  }
};

// --- STL facets ---------------------------------------------------------------------------------

void PutGridVertex(const TReliefExportGrid& g, int32_t col, int32_t row, int32_t raw, float v[3]) {
  v[0] = ReliefExportX(g, col);
  v[1] = ReliefExportY(g, row);
  v[2] = ReliefExportZ(g, raw);
}

// Format 0's two facets of a rectangle from its world corners: A, C, B and
// A, D, C.
uint32_t WriteQuadStlFacets(std::vector<uint8_t>& out, const float a[3], const float b[3], const float c[3],
                            const float d[3]) {
  AppendStlFacet(out, a, c, b);
  AppendStlFacet(out, a, d, c);
  return 2;
}

// --- the connected post-pass ---------------------------------------------------------------------

// A corner of a neighbour inside an edge: its grid index along the edge and
// its raw height.
struct TSurfaceEdgePoint {
  int32_t at;
  int32_t z;
};

// Rectangles by one of their edge lines: the line's grid index to the
// rectangles on it, in file order.
using TSurfaceLineIndex = std::map<int32_t, std::vector<int32_t>>;

void SortEdgePoints(std::vector<TSurfaceEdgePoint>& points) {
  std::stable_sort(points.begin(), points.end(),
                   [](const TSurfaceEdgePoint& a, const TSurfaceEdgePoint& b) { return a.at < b.at; });
}

struct TSurfaceFanWriter {
  const TReliefExportGrid& g;
  std::vector<uint8_t>& out;
  uint32_t count = 0;

  struct TVertex {
    int32_t col, row, z;
  };
  void Triangle(const TVertex& a, const TVertex& b, const TVertex& c) {
    float va[3], vb[3], vc[3];
    PutGridVertex(g, a.col, a.row, a.z, va);
    PutGridVertex(g, b.col, b.row, b.z, vb);
    PutGridVertex(g, c.col, c.row, c.z, vc);
    AppendStlFacet(out, va, vb, vc);
    ++count;
  }

  // The first triangle (A, D, C) with the bottom points q (row y1) and the
  // left points p (column x0), both in grid order.
  void FirstFan(const TReliefRect& r, int32_t zA, int32_t zD, int32_t zC, const std::vector<TSurfaceEdgePoint>& q,
                const std::vector<TSurfaceEdgePoint>& p) {
    const TVertex a{r.x0, r.y0, zA}, d{r.x0, r.y1, zD};
    TVertex c{r.x1, r.y1, zC};
    if (!q.empty()) {
      TVertex next = c;
      for (size_t j = q.size(); j-- > 0;) {
        const TVertex qj{q[j].at, r.y1, q[j].z};
        Triangle(a, qj, next);
        next = qj;
      }
      c = next;
    }
    TVertex a2 = a;
    if (!p.empty()) {
      TVertex prev{r.x0, p[0].at, p[0].z};
      Triangle(prev, c, a);
      for (size_t j = 1; j < p.size(); ++j) {
        const TVertex pj{r.x0, p[j].at, p[j].z};
        Triangle(pj, c, prev);
        prev = pj;
      }
      a2 = prev;
    }
    Triangle(a2, d, c);
  }

  // The second triangle (C, B, A) with the top points t (row y0) and the
  // right points s (column x1), both in grid order.
  void SecondFan(const TReliefRect& r, int32_t zA, int32_t zB, int32_t zC, const std::vector<TSurfaceEdgePoint>& t,
                 const std::vector<TSurfaceEdgePoint>& s) {
    const TVertex c{r.x1, r.y1, zC}, b{r.x1, r.y0, zB};
    TVertex a{r.x0, r.y0, zA};
    if (!t.empty()) {
      TVertex prev{t[0].at, r.y0, t[0].z};
      Triangle(c, prev, a);
      for (size_t j = 1; j < t.size(); ++j) {
        const TVertex tj{t[j].at, r.y0, t[j].z};
        Triangle(c, tj, prev);
        prev = tj;
      }
      a = prev;
    }
    TVertex c2 = c;
    if (!s.empty()) {
      TVertex next = c;
      for (size_t j = s.size(); j-- > 0;) {
        const TVertex sj{r.x1, s[j].at, s[j].z};
        Triangle(next, sj, a);
        next = sj;
      }
      c2 = next;
    }
    Triangle(c2, b, a);
  }
};

// --- the closed post-pass ------------------------------------------------------------------------

// A rectangle in world coordinates: X0 < X1, Y1 < Y0.
struct TSurfaceWorldRect {
  float x0, y0, x1, y1;
  float zA, zB, zD, zC;
};

using TSurfaceWorldIndex = std::map<float, std::vector<int32_t>>;

// The corrections rectangle `big` makes to r, four independent tests.
void MoveCornersOfOne(const TSurfaceWorldRect& R, TSurfaceWorldRect& r, int test) {
  switch (test) {
    case 1:  // r above R
      if (r.y1 != R.y0) return;
      if (R.x0 < r.x0 && r.x0 < R.x1) r.zD = R.zA + (r.x0 - R.x0) * (R.zB - R.zA) / (R.x1 - R.x0);
      if (R.x0 < r.x1 && r.x1 < R.x1) r.zC = R.zA + (r.x1 - R.x0) * (R.zB - R.zA) / (R.x1 - R.x0);
      return;
    case 2:  // r right of R
      if (r.x0 != R.x1) return;
      if (R.y1 < r.y0 && r.y0 < R.y0) r.zA = R.zB + (r.y0 - R.y0) * (R.zC - R.zB) / (R.y1 - R.y0);
      if (R.y1 < r.y1 && r.y1 < R.y0) r.zD = R.zB + (r.y1 - R.y0) * (R.zC - R.zB) / (R.y1 - R.y0);
      return;
    case 3:  // r below R
      if (r.y0 != R.y1) return;
      if (R.x0 < r.x0 && r.x0 < R.x1) r.zA = R.zD + (r.x0 - R.x0) * (R.zC - R.zD) / (R.x1 - R.x0);
      if (R.x0 < r.x1 && r.x1 < R.x1) r.zB = R.zD + (r.x1 - R.x0) * (R.zC - R.zD) / (R.x1 - R.x0);
      return;
    default:  // r left of R
      if (r.x1 != R.x0) return;
      if (R.y1 < r.y0 && r.y0 < R.y0) r.zB = R.zA + (r.y0 - R.y0) * (R.zD - R.zA) / (R.y1 - R.y0);
      if (R.y1 < r.y1 && r.y1 < R.y0) r.zC = R.zA + (r.y1 - R.y0) * (R.zD - R.zA) / (R.y1 - R.y0);
      return;
  }
}

// --- DXF -----------------------------------------------------------------------------------------

void AppendDxfFace(std::string& s, const float a[3], const float b[3], const float c[3], const float d[3]) {
  s += "0\r\n3DFACE\r\n8\r\nRelief\r\n";
  const float* corners[4] = {a, b, c, d};
  for (int k = 0; k < 4; ++k)
    for (int axis = 0; axis < 3; ++axis) {
      s += char('1' + axis);
      s += char('0' + k);
      s += "\r\n";
      AppendDxfNumber(s, corners[k][axis]);
      s += "\r\n";
    }
}

void AppendSurfaceText(std::vector<uint8_t>& out, const std::string& s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

// --- the grid ------------------------------------------------------------------------------------

void BuildReliefExportGrid(const TReliefHeader& h, const std::vector<int16_t>& cells, TReliefExportGrid& g) {
  g.h = h;
  g.rows = h.rows;
  g.cols = h.cellsPerRow;
  assert(cells.size() == size_t(g.rows) * size_t(g.cols));
  g.cells = cells;
  int16_t lowest = 0;
  bool any = false;
  for (int16_t v : g.cells)
    if (v != kNoHeightCell && (!any || v < lowest)) {
      lowest = v;
      any = true;
    }
  for (int16_t& v : g.cells)
    if (v == kNoHeightCell) v = lowest;
}

namespace {

bool ReadRelief16CellsQuietly(const std::string& reliefName, TReliefHeader& h, std::vector<int16_t>& cells,
                              int32_t& wholeRows) {
  std::vector<uint8_t> bytes;
  cells.clear();
  wholeRows = 0;
  if (!plat::ReadWholeFile(reliefName, bytes, uint64_t(1) << 33) || bytes.size() <= size_t(kReliefHeaderBytes))
    return false;
  std::memcpy(&h, bytes.data(), sizeof h);
  CheckReliefHeaderAndWarn(h);
  if (IsFloatRelief(h) || !ReliefWithinLimits(h) || h.rows == 0 || h.cellsPerRow == 0) return false;
  const size_t n = size_t(h.rows) * h.cellsPerRow;
  const size_t have = std::min(n, (bytes.size() - kReliefHeaderBytes) / 2);
  // A file that holds not even half the cells its header states is no
  // relief to write out (nor worth gigabytes of cells without height).
  if (have < n / 2) return false;
  cells.assign(n, kNoHeightCell);
  std::memcpy(cells.data(), bytes.data() + kReliefHeaderBytes, have * 2);
  wholeRows = int32_t(have / h.cellsPerRow);
  return true;
}

}  // namespace

bool ReadRelief16Cells(const std::string& reliefName, TReliefHeader& h, std::vector<int16_t>& cells,
                       int32_t& wholeRows) {
  if (ReadRelief16CellsQuietly(reliefName, h, cells, wholeRows)) return true;
  ShowMessageNumber(kMsgNoData);
  return false;
}

bool LoadReliefForExport(const std::string& reliefName, TReliefExportGrid& g) {
  TReliefHeader h{};
  std::vector<int16_t> cells;
  int32_t wholeRows = 0;
  if (!ReadRelief16Cells(reliefName, h, cells, wholeRows)) return false;
  BuildReliefExportGrid(h, cells, g);
  return true;
}

float ReliefExportX(const TReliefExportGrid& g, int32_t col) { return float(col) * g.h.stepX + g.h.originX; }
float ReliefExportY(const TReliefExportGrid& g, int32_t row) {
  return float(g.rows - 1 - row) * g.h.stepY + g.h.originY;
}
float ReliefExportZ(const TReliefExportGrid& g, int32_t raw) { return float(raw) * g.h.zUnit + g.h.originZ; }

// --- the decomposition -----------------------------------------------------------------------------

bool ReliefRectangleIsFlat(const TReliefExportGrid& g, const TReliefRect& r, float toleranceZUnits) {
  const float zA = g.At(r.x0, r.y0), zB = g.At(r.x1, r.y0);
  const float zD = g.At(r.x0, r.y1), zC = g.At(r.x1, r.y1);
  const float s1 = (zD - zA) / float(r.y1 - r.y0);
  const float s2 = (zC - zB) / float(r.y1 - r.y0);
  for (int32_t row = r.y0; row <= r.y1; ++row) {
    const float a = float(row - r.y0) * s1 + zA;
    const float b = float(row - r.y0) * s2 + zB;
    const float s3 = (b - a) / float(r.x1 - r.x0);
    const int16_t* cells = &g.cells[size_t(row) * size_t(g.cols)];
    for (int32_t col = r.x0; col <= r.x1; ++col) {
      const float v = float(col - r.x0) * s3 + a;
      if (std::fabs(v - float(cells[col])) > toleranceZUnits) return false;
    }
  }
  return true;
}

bool DecomposeRelief(const TReliefExportGrid& g, int blocks, float toleranceZUnits, std::vector<TReliefRect>& rects,
                     TFaceCountCallback progress) {
  assert(blocks > 0);
  if (g.rows < 1 || g.cols < 1) return false;
  const int32_t n = std::max<int32_t>(1, std::min((g.cols + blocks - 1) / blocks, (g.rows + blocks - 1) / blocks));
  TSurfaceSplitter splitter{g, toleranceZUnits, rects};
  StartProgressBar(int32_t(std::min<int64_t>(int64_t(g.rows) * g.cols, INT32_MAX)));
  for (int32_t row = 0; row < g.rows; row += n) {
    for (int32_t col = 0; col < g.cols; col += n) {
      splitter.Split(TReliefRect{col, row, col + n, row + n});
      if (progress != nullptr) progress(uint32_t(rects.size()));
      if (PollEscapeAbort()) return true;
    }
    AdvanceProgressBar(int32_t(std::min<int64_t>(int64_t(row + n) * g.cols, INT32_MAX)));
  }
  return false;
}

// --- STL facets ------------------------------------------------------------------------------------

std::string ReliefStlHeadText(const TReliefHeader& h) {
  std::string text = kSurfaceStlHeadPrefix + ReliefComment(h);
  if (text.size() > kSurfaceStlHeadTextMax) text.resize(kSurfaceStlHeadTextMax);
  return text;
}

void AppendStlFacet(std::vector<uint8_t>& out, const float v1[3], const float v2[3], const float v3[3]) {
  const double ux = double(v2[0]) - v1[0], uy = double(v2[1]) - v1[1], uz = double(v2[2]) - v1[2];
  const double wx = double(v3[0]) - v1[0], wy = double(v3[1]) - v1[1], wz = double(v3[2]) - v1[2];
  double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length > 0) {
    nx /= length;
    ny /= length;
    nz /= length;
  }
  float record[12] = {float(nx), float(ny), float(nz), v1[0], v1[1], v1[2], v2[0], v2[1], v2[2], v3[0], v3[1], v3[2]};
  const size_t at = out.size();
  out.resize(at + kStlFacetBytes);
  std::memcpy(out.data() + at, record, sizeof record);
  out[at + 48] = 0;
  out[at + 49] = 0;
}

// --- the connected post-pass -----------------------------------------------------------------------

uint32_t WriteConnectedFacets(const TReliefExportGrid& g, const std::vector<TReliefRect>& rects,
                              std::vector<uint8_t>& out, TReliefFacetDrain* drain, bool* stopped) {
  TSurfaceLineIndex byX0, byY0, byX1, byY1;
  for (size_t i = 0; i < rects.size(); ++i) {
    byX0[rects[i].x0].push_back(int32_t(i));
    byY0[rects[i].y0].push_back(int32_t(i));
    byX1[rects[i].x1].push_back(int32_t(i));
    byY1[rects[i].y1].push_back(int32_t(i));
  }
  // Along each line the rectangles lie side by side: sorted by where they
  // start, those whose corner lies inside an edge are one run of the list.
  auto byStart = [&rects](TSurfaceLineIndex& index, bool alongX) {
    for (auto& [line, list] : index)
      std::sort(list.begin(), list.end(), [&rects, alongX](int32_t a, int32_t b) {
        return alongX ? rects[size_t(a)].x0 < rects[size_t(b)].x0 : rects[size_t(a)].y0 < rects[size_t(b)].y0;
      });
  };
  byStart(byY0, true);
  byStart(byY1, true);
  byStart(byX0, false);
  byStart(byX1, false);
  // The rectangles of the line whose start lies strictly between lo and hi.
  auto within = [&rects](const TSurfaceLineIndex& index, int32_t line, bool alongX, int32_t lo, int32_t hi,
                         std::vector<int32_t>& found) {
    found.clear();
    const auto it = index.find(line);
    if (it == index.end()) return;
    const std::vector<int32_t>& list = it->second;
    auto start = [&rects, alongX](int32_t k) { return alongX ? rects[size_t(k)].x0 : rects[size_t(k)].y0; };
    auto at = std::upper_bound(list.begin(), list.end(), lo, [&start](int32_t v, int32_t k) { return v < start(k); });
    for (; at != list.end() && start(*at) < hi; ++at) found.push_back(*at);
  };
  std::vector<int32_t> found;
  // The corners of the rectangles on the line that start strictly inside
  // R's edge along x (their lower corners where far, else their upper) or
  // along y (their right corners where far, else their left), in order.
  auto cornersAlong = [&](const TReliefRect& R, const TSurfaceLineIndex& index, int32_t line, bool alongX, bool far,
                          std::vector<TSurfaceEdgePoint>& list) {
    list.clear();
    const int32_t lo = alongX ? R.x0 : R.y0, hi = alongX ? R.x1 : R.y1;
    within(index, line, alongX, lo, hi, found);
    for (int32_t k : found) {
      const TReliefRect& r = rects[size_t(k)];
      const int32_t start = alongX ? r.x0 : r.y0;
      if (lo < start && start < hi)
        list.push_back({start, alongX ? g.At(r.x0, far ? r.y1 : r.y0) : g.At(far ? r.x1 : r.x0, r.y0)});
    }
    SortEdgePoints(list);
  };
  TSurfaceFanWriter fan{g, out};
  std::vector<TSurfaceEdgePoint> listA, listB;
  StartProgressBar(int32_t(std::min<size_t>(rects.size(), INT32_MAX)) - 1);
  for (size_t i = 0; i < rects.size(); ++i) {
    const TReliefRect& R = rects[i];
    const int32_t zA = g.At(R.x0, R.y0), zB = g.At(R.x1, R.y0), zD = g.At(R.x0, R.y1), zC = g.At(R.x1, R.y1);
    // Below R: the upper left corners inside the lower edge; left of R:
    // the upper right corners inside the left edge.
    cornersAlong(R, byY0, R.y1, true, false, listA);
    cornersAlong(R, byX1, R.x0, false, true, listB);
    fan.FirstFan(R, zA, zD, zC, listA, listB);
    // Above R: the lower left corners inside the upper edge; right of R:
    // the upper left corners inside the right edge.
    cornersAlong(R, byY1, R.y0, true, true, listA);
    cornersAlong(R, byX0, R.x1, false, false, listB);
    fan.SecondFan(R, zA, zB, zC, listA, listB);
    DrainSurfaceBytes(out, drain);
    ShowProgressStep(int32_t(std::min<size_t>(i, INT32_MAX)));
    if (PollEscapeAbort()) {
      if (stopped != nullptr) *stopped = true;
      break;
    }
  }
  return fan.count;
}

// --- the closed post-pass --------------------------------------------------------------------------

uint32_t CloseRectangleCracks(const TReliefExportGrid& g, const std::vector<TReliefRect>& rects,
                              std::vector<uint8_t>& out, TReliefFacetDrain* drain, bool* stopped) {
  std::vector<TSurfaceWorldRect> w(rects.size());
  TSurfaceWorldIndex byX0, byY0, byX1, byY1;
  for (size_t i = 0; i < rects.size(); ++i) {
    const TReliefRect& r = rects[i];
    w[i] = {ReliefExportX(g, r.x0), ReliefExportY(g, r.y0), ReliefExportX(g, r.x1), ReliefExportY(g, r.y1),
            ReliefExportZ(g, g.At(r.x0, r.y0)), ReliefExportZ(g, g.At(r.x1, r.y0)),
            ReliefExportZ(g, g.At(r.x0, r.y1)), ReliefExportZ(g, g.At(r.x1, r.y1))};
    byX0[w[i].x0].push_back(int32_t(i));
    byY0[w[i].y0].push_back(int32_t(i));
    byX1[w[i].x1].push_back(int32_t(i));
    byY1[w[i].y1].push_back(int32_t(i));
  }
  // Along each line the rectangles lie side by side, sorted by their lower
  // X (or Y): a neighbour with a corner strictly inside a side of R is one
  // of the run from the one before the first starting inside the side to
  // the last starting before its end.
  for (TSurfaceWorldIndex* index : {&byY0, &byY1})
    for (auto& [line, list] : *index)
      std::sort(list.begin(), list.end(), [&w](int32_t a, int32_t b) { return w[size_t(a)].x0 < w[size_t(b)].x0; });
  for (TSurfaceWorldIndex* index : {&byX0, &byX1})
    for (auto& [line, list] : *index)
      std::sort(list.begin(), list.end(), [&w](int32_t a, int32_t b) { return w[size_t(a)].y1 < w[size_t(b)].y1; });
  auto visit = [&w](const TSurfaceWorldIndex& index, float line, size_t self, int test) {
    const auto it = index.find(line);
    if (it == index.end()) return;
    const TSurfaceWorldRect R = w[self];
    const bool alongX = test == 1 || test == 3;
    const float lo = alongX ? R.x0 : R.y1, hi = alongX ? R.x1 : R.y0;
    auto start = [&w, alongX](int32_t k) { return alongX ? w[size_t(k)].x0 : w[size_t(k)].y1; };
    const std::vector<int32_t>& list = it->second;
    auto at = std::upper_bound(list.begin(), list.end(), lo, [&start](float v, int32_t k) { return v < start(k); });
    if (at != list.begin()) --at;
    for (; at != list.end() && start(*at) < hi; ++at)
      if (size_t(*at) != self) MoveCornersOfOne(R, w[size_t(*at)], test);
  };
  // One pass in emission order moves a corner onto a side whose own ends
  // may move later in the pass (a rectangle emitted before the larger one
  // it touches): the passes repeat until a pass moves nothing, so that
  // every corner inside a side ends on it.
  for (int pass = 0; pass < kSurfaceClosePasses; ++pass) {
    const std::vector<TSurfaceWorldRect> before = w;
    StartProgressBar(int32_t(std::min<size_t>(rects.size(), INT32_MAX)) - 1);
    for (size_t i = 0; i < w.size(); ++i) {
      // The four tests touch different corners of any one neighbour, so
      // taking them list by list gives what one scan over all would.
      visit(byY1, w[i].y0, i, 1);
      visit(byX0, w[i].x1, i, 2);
      visit(byY0, w[i].y1, i, 3);
      visit(byX1, w[i].x0, i, 4);
      ShowProgressStep(int32_t(std::min<size_t>(i, INT32_MAX)));
      if (PollEscapeAbort()) {
        if (stopped != nullptr) *stopped = true;
        return 0;
      }
    }
    if (std::memcmp(before.data(), w.data(), w.size() * sizeof(TSurfaceWorldRect)) == 0) break;
  }
  uint32_t count = 0;
  for (const TSurfaceWorldRect& r : w) {
    const float a[3] = {r.x0, r.y0, r.zA}, b[3] = {r.x1, r.y0, r.zB};
    const float c[3] = {r.x1, r.y1, r.zC}, d[3] = {r.x0, r.y1, r.zD};
    count += WriteQuadStlFacets(out, a, b, c, d);
    DrainSurfaceBytes(out, drain);
  }
  return count;
}

// --- DXF -------------------------------------------------------------------------------------------

void AppendDxfNumber(std::string& out, float x) {
  // x x 10^4 is exact in a double (24 + 14 bits), and nearbyint rounds its
  // ties to even as the C library's "%.4f" does.
  const double scaled = double(x) * 10000.0;
  if (!(std::fabs(scaled) < 9.0e15)) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.4f", double(x));
    out += buffer;
    return;
  }
  const int64_t units = int64_t(std::nearbyint(std::fabs(scaled)));
  if (std::signbit(x)) out += '-';
  char digits[24];
  int n = 0;
  int64_t whole = units / 10000, frac = units % 10000;
  do {
    digits[n++] = char('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  while (n > 0) out += digits[--n];
  out += '.';
  out += char('0' + frac / 1000);
  out += char('0' + frac / 100 % 10);
  out += char('0' + frac / 10 % 10);
  out += char('0' + frac % 10);
}

void AppendDxfGroup(std::string& out, const char* code, const std::string& value) {
  out += code;
  out += "\r\n";
  out += value;
  out += "\r\n";
}

std::string ReliefSizeText(const TReliefHeader& h) {
  std::string s = std::to_string(h.cellsPerRow) + "Pkte. x " + std::to_string(h.rows) + "Pkte. / ";
  AppendDxfNumber(s, float(h.cellsPerRow) * h.stepX);
  s += "mm x ";
  AppendDxfNumber(s, float(h.rows) * h.stepY);
  s += "mm";
  return s;
}

// --- the whole file ----------------------------------------------------------------------------------

uint32_t BuildReliefFacetBytes(const TReliefExportGrid& g, int blocks, uint8_t format, float tolerance,
                               std::vector<uint8_t>& out, TFaceCountCallback progress, TReliefFacetDrain* drain,
                               bool* stopped) {
  out.clear();
  bool stop = false;
  const bool stl = format != kReliefExportDxf;
  std::string dxf;
  if (stl) {
    out.assign(kStlHeadBytes, 0);
    const std::string head = ReliefStlHeadText(g.h);
    std::memcpy(out.data(), head.data(), head.size());
  } else {
    AppendDxfGroup(dxf, "999", ReliefComment(g.h));
    AppendDxfGroup(dxf, "999", ReliefSizeText(g.h));
    AppendDxfGroup(dxf, "0", "SECTION");
    AppendDxfGroup(dxf, "2", "ENTITIES");
  }
  std::vector<TReliefRect> rects;
  // A confirmed Esc leaves the remaining blocks out; what was cut is
  // completed, and the caller told that it is no whole surface.
  stop = DecomposeRelief(g, blocks, tolerance / g.h.zUnit, rects, progress);
  uint32_t count = 0;
  // The facets of a rectangle: two, and in the connected variant one more
  // for each neighbour corner on its edges (about one a rectangle).
  if (stl && drain == nullptr)
    out.reserve(out.size() + rects.size() * (format == kReliefExportStlConnected ? 4 : 2) * kStlFacetBytes);
  if (format == kReliefExportStlConnected) {
    count = WriteConnectedFacets(g, rects, out, drain, &stop);
  } else if (format == kReliefExportStlClosed) {
    count = CloseRectangleCracks(g, rects, out, drain, &stop);
  } else {
    for (const TReliefRect& r : rects) {
      float a[3], b[3], c[3], d[3];
      PutGridVertex(g, r.x0, r.y0, g.At(r.x0, r.y0), a);
      PutGridVertex(g, r.x1, r.y0, g.At(r.x1, r.y0), b);
      PutGridVertex(g, r.x1, r.y1, g.At(r.x1, r.y1), c);
      PutGridVertex(g, r.x0, r.y1, g.At(r.x0, r.y1), d);
      if (stl) {
        count += WriteQuadStlFacets(out, a, b, c, d);
      } else {
        AppendDxfFace(dxf, a, b, c, d);
        ++count;
        if (dxf.size() >= kSurfaceDrainBytes) {
          AppendSurfaceText(out, dxf);
          dxf.clear();
        }
      }
      DrainSurfaceBytes(out, drain);
    }
  }
  if (stl) {
    if (drain != nullptr && drain->handed > 0) {
      DrainSurfaceBytes(out, drain, true);
      if (!drain->failed && !PutWholeFileBytesAt(*drain->save, 80, &count, 4)) drain->failed = true;
    } else {
      std::memcpy(out.data() + 80, &count, 4);
    }
  } else {
    AppendDxfGroup(dxf, "0", "ENDSEC");
    AppendDxfGroup(dxf, "0", "EOF");
    AppendSurfaceText(out, dxf);
  }
  DrainSurfaceBytes(out, drain, true);
  if (progress != nullptr) progress(count);
  if (stopped != nullptr) *stopped = stop;
  return count;
}

// --- the command ---------------------------------------------------------------------------------------

void ShowFaceCount(uint32_t n) { DrawPlainCellButton(1, 2, std::to_string(n) + " Faces", 0, 15); }



bool ExportReliefFacets(const std::string& reliefName, const std::string& outName, int blocks, uint8_t format,
                        float tolerance) {
  if (!IsReliefFileNonEmpty(reliefName)) {
    ShowMessageNumber(kMsgNoData);
    return false;
  }
  TReliefExportGrid g;
  if (!LoadReliefForExport(reliefName, g)) return false;
  // A surface needs two rows and two columns: a file without one facet
  // would stand as an export that worked.
  if (g.rows < 2 || g.cols < 2) {
    ShowErrorText(GetMessageText(kMsgTooSmallForFacets, -39));
    return false;
  }
  DrawPanelBackground();
  TWholeFileSave save;
  bool saved = BeginWholeFileSave(save, outName, WholeFileTempName(outName));
  if (saved) {
    TReliefFacetDrain drain{&save};
    std::vector<uint8_t> bytes;
    bool stopped = false;
    BuildReliefFacetBytes(g, blocks, format, tolerance, bytes, ShowFaceCount, &drain, &stopped);
    if (stopped && !drain.failed) {
      // Part of a surface is no file to keep: the old one stays.
      StopWholeFileSave(save);
      DelayMs(kSurfaceExportDelayMs);
      ClearGraphicWindow();
      return false;
    }
    saved = !drain.failed && FinishWholeFileSave(save, true);
  }
  if (!saved) ShowWholeFileSaveFailure(save);
  DelayMs(kSurfaceExportDelayMs);
  ClearGraphicWindow();
  return saved;
}

