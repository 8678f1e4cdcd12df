// Tracing the raster into contours. Sections: the planes; the scan and the
// follower; the outline of a chain; the point reduction; the outline-corner
// pass; the smoothed pass; the passes on the work files.
#include "raster/raster_tracing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "frame/system_services.h"
#include "frame/window_draw.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "raster/raster_pictures.h"
#include "raster/raster_work_file.h"
#include "ui/common_dialogs.h"
#include "view/view_transform.h"

namespace {

// Directions run anticlockwise on the screen from 0 = right: 2 is up (rows grow downwards), 4
// left, 6 down. The opposite of direction d is therefore (d + 4) % 8, and counting an index down
// turns clockwise; the follower relies on both.
constexpr int kTraceDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kTraceDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr size_t kTraceGroupSmall = 500, kTraceGroupLarge = 1000;
constexpr int16_t kTraceMsgShortWrite = 8;
constexpr int16_t kTraceMsgNoRoom = 59;

// The leftmost pixel is the highest bit of its byte: x = 10 reads bit 5 of byte 1. There is no
// range check, so x and y have to lie inside the plane.
inline int TraceBit(const std::vector<uint8_t>& plane, int32_t rowBytes, int32_t x, int32_t y) {
  return (plane[size_t(y) * size_t(rowBytes) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
}
inline void TraceSetBit(std::vector<uint8_t>& plane, int32_t rowBytes, int32_t x, int32_t y) {
  plane[size_t(y) * size_t(rowBytes) + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
}

// With the outer rows and columns blank, an ink pixel has all eight neighbours inside the plane,
// so the follower can look around without range tests. It also closes each run of ink before the
// row ends, which the scan needs.
void TraceClearBorders(TTracePlanes& p) {
  if (p.height <= 0 || p.rowBytes <= 0) return;
  std::fill_n(p.ink.begin(), p.rowBytes, uint8_t(0));
  std::fill_n(p.ink.begin() + (int64_t(p.height) - 1) * p.rowBytes, p.rowBytes, uint8_t(0));
  for (int32_t y = 0; y < p.height; ++y) {
    uint8_t* row = p.ink.data() + size_t(y) * size_t(p.rowBytes);
    row[0] &= 0x7F;
    row[p.rowBytes - 1] &= 0xFE;
  }
}

// The width has to fill whole bytes, since a row is width / 8 bytes. The product is taken in 64
// bits so that large sides cannot overflow before the comparison with the limit.
bool TraceSizeAccepted(int32_t width, int32_t height) {
  return width > 0 && height > 0 && width % 8 == 0 && int64_t(width / 8) * height <= kMaxTracePlaneBytes;
}

// --- the chain ------------------------------------------------------------------------------------

struct TTraceChainPoint {
  uint8_t type;  // 11 start (or a break in line mode), 10 next
  int32_t x, y;
  int8_t dir;  // direction of the step onto the point; -1 at a start
};

// Receives the chain points of the follower, one contour after another.
class TTraceChainStage {
 public:
  virtual ~TTraceChainStage() = default;
  virtual void Point(const TTraceChainPoint& p) = 0;
  virtual void End() = 0;
  bool failed = false;
};

// Holds a contour's points back until more than `minimum` have arrived; a
// shorter contour is dropped.
class TTraceHoldBack {
 public:
  TTraceHoldBack(TTraceChainStage& next, int minimum, bool passAll) : next_(next), minimum_(minimum), passAll_(passAll) {}
  // With a minimum of 6 the seventh point releases the six held ones in their order, and later
  // points pass directly until the next start. In passAll mode nothing is held, so short pieces
  // between line breaks get through.
  void Point(const TTraceChainPoint& p) {
    if (passAll_) {
      next_.Point(p);
      return;
    }
    // A new start throws away what is still held: the previous contour stayed too short, and the
    // next stage has seen nothing of it.
    if (p.type == 11) {
      held_.clear();
      passing_ = false;
    }
    if (passing_) {
      next_.Point(p);
      return;
    }
    held_.push_back(p);
    if (int(held_.size()) > minimum_) {
      for (const TTraceChainPoint& h : held_) next_.Point(h);
      held_.clear();
      passing_ = true;
    }
  }
  // Points still held are not handed on here, so a short last contour vanishes too; the next stage
  // only finishes what it already received.
  void End() { next_.End(); }

 private:
  TTraceChainStage& next_;
  int minimum_;
  bool passAll_;
  bool passing_ = false;
  std::vector<TTraceChainPoint> held_;
};

class TTraceFollower {
 public:
  TTraceFollower(TTracePlanes& p, TTraceHoldBack& out, bool lineMode) : p_(p), out_(out), lineMode_(lineMode) {
    // A walk never needs more steps than this; a pattern that would keep a
    // trace circling ends there.
    stepLimit_ = 8 * int64_t(p.width) * p.height + 16;
  }
  // Walks one boundary from ink pixel (x0, y0), where d points to a background neighbour. The
  // neighbours are tried clockwise from d, so the background stays on the left of the walk. For d
  // = 4 the order is 3, 2, 1, 0, 7, 6, 5, 4. The first step must reach an unvisited pixel,
  // otherwise that boundary has been walked already.
  void Follow(int32_t x0, int32_t y0, int d) {
    const int32_t rb = p_.rowBytes;
    int e = -1;
    for (int k = 1; k <= 8; ++k) {
      const int c = ((d - k) % 8 + 8) % 8;
      const int32_t nx = x0 + kTraceDx[c], ny = y0 + kTraceDy[c];
      if (TraceBit(p_.ink, rb, nx, ny) && !TraceBit(p_.visited, rb, nx, ny)) {
        e = c;
        break;
      }
    }
    // A single pixel, or one whose ink neighbours are all visited, gives no contour at all.
    if (e < 0) return;
    out_.Point({11, x0, y0, -1});
    int32_t cx = x0 + kTraceDx[e], cy = y0 + kTraceDy[e];
    // The start itself is not marked here; it gets its mark when the walk steps back onto it.
    TraceSetBit(p_.visited, rb, cx, cy);
    out_.Point({10, cx, cy, int8_t(e)});
    for (int64_t steps = 0; steps < stepLimit_; ++steps) {
      // Coming back to the start normally ends the contour. The test stands before the search so
      // that no step is taken beyond the closing point.
      if (cx == x0 && cy == y0 && !ContinueAtStart(x0, y0)) return;
      int f = -1;
      for (int k = 1; k <= 8; ++k) {
        // The search begins just clockwise of the pixel the walk came from and tries that pixel
        // last (k = 8). At the tip of a one-pixel line the walk therefore turns round and returns
        // along the other side. After a step right (e = 0) the order is 3, 2, 1, 0, 7, 6, 5, 4.
        const int c = ((e + 4 - k) % 8 + 8) % 8;
        if (TraceBit(p_.ink, rb, cx + kTraceDx[c], cy + kTraceDy[c])) {
          f = c;
          break;
        }
      }
      if (f < 0) return;
      cx += kTraceDx[f];
      cy += kTraceDy[f];
      e = f;
      // In line mode a pixel already walked becomes a new start instead of a line point, so the
      // way back along a thin line is not output twice. The next fresh pixel is then joined to the
      // last such break.
      if (lineMode_ && TraceBit(p_.visited, rb, cx, cy)) {
        out_.Point({11, cx, cy, int8_t(e)});
      } else {
        TraceSetBit(p_.visited, rb, cx, cy);
        out_.Point({10, cx, cy, int8_t(e)});
      }
    }
  }

 private:
  // True when the start still has an unvisited ink neighbour and fewer than two visited ones. This
  // happens when the walk began partway along a thin line: it has come back from one arm, and the
  // other is still to be followed.
  bool ContinueAtStart(int32_t x, int32_t y) const {
    int visited = 0;
    bool unvisited = false;
    for (int c = 0; c < 8; ++c) {
      const int32_t nx = x + kTraceDx[c], ny = y + kTraceDy[c];
      if (!TraceBit(p_.ink, p_.rowBytes, nx, ny)) continue;
      if (TraceBit(p_.visited, p_.rowBytes, nx, ny)) ++visited;
      else unvisited = true;
    }
    return visited < 2 && unvisited;
  }
  TTracePlanes& p_;
  TTraceHoldBack& out_;
  bool lineMode_;
  int64_t stepLimit_;
};

// Rows 1 to height - 2 for the starts of unvisited boundaries; false when
// aborted.
bool TraceScanForStarts(TTracePlanes& p, TTraceFollower& follower, const TTraceAbort& abort) {
  const int32_t rb = p.rowBytes;
  for (int32_t y = 1; y + 1 < p.height; ++y) {
    // Abort is asked once a row, between contours, so a contour that has been begun is walked to
    // its end.
    if (abort && abort()) return false;
    const uint8_t* row = p.ink.data() + size_t(y) * size_t(rb);
    bool inside = false;
    for (int32_t i = 0; i < rb; ++i) {
      const uint8_t b = row[i];
      // Whole bytes without a change of colour are skipped: blank ones outside a run of ink, full
      // ones inside it.
      if ((!inside && b == 0) || (inside && b == 0xFF)) continue;
      for (int bit = 0; bit < 8; ++bit) {
        const int32_t x = i * 8 + bit;
        const bool set = ((b >> (7 - bit)) & 1) != 0;
        if (!inside && set) {
          // At the left end of a run the background lies to the left, hence direction 4. A visited
          // pixel belongs to a contour already followed and starts nothing.
          if (!TraceBit(p.visited, rb, x, y)) follower.Follow(x, y, 4);
          inside = true;
        } else if (inside && !set) {
          // The last pixel of a run has its background on the right, hence direction 0. The left
          // side of a hole is such a run end, so this is how the boundaries of holes are found.
          if (!TraceBit(p.visited, rb, x - 1, y)) follower.Follow(x - 1, y, 0);
          inside = false;
        }
      }
    }
  }
  return true;
}

// --- output ---------------------------------------------------------------------------------------

class TTraceRecordOut {
 public:
  // The sink is kept by reference and has to outlive this object. Records are gathered and handed
  // over in groups of the given size; the last partial group goes out only through Flush.
  TTraceRecordOut(const TTraceSink& sink, size_t group, const TTracePlacement& place, const TTraceDisplay& display,
             int32_t height)
      : sink_(sink), group_(group), place_(place), display_(display), height_(height) {
    buffer_.reserve(group);
  }
  // A point in pixel units (x to the right, y rows down).
  void Emit(uint8_t type, double x, double y) {
    // After one failed write nothing more is drawn or stored. The walk itself goes on to its end,
    // and the failure is reported by TraceFinish.
    if (failed) return;
    if (display_.draw) Draw(type, x, y);
    TVectorRecord r{};
    r.type = type;
    r.x = float(x * place_.xScale + place_.xOffset);
    // Rows count downwards and the output Y upwards, so the row is subtracted from the height
    // before scaling: with height 100, row 30 becomes 70 x yScale + yOffset.
    r.y = float((height_ - y) * place_.yScale + place_.yOffset);
    r.z = 0;
    buffer_.push_back(r);
    if (buffer_.size() >= group_) Flush();
  }
  void Flush() {
    if (failed || buffer_.empty()) return;
    // The group is cleared whether or not the sink took it; a refused group is not offered again.
    if (!sink_(buffer_)) failed = true;
    buffer_.clear();
  }
  bool failed = false;

 private:
  void Draw(uint8_t type, double x, double y) const {
    // A reduction below 1 counts as 1, which also prevents a division by zero. With a reduction of
    // 2, pixel 100 is drawn at 50 when reductionOn is 1 and at 200 otherwise; the row offset is
    // taken off before scaling.
    const int32_t n = std::max<int32_t>(display_.reduction, 1);
    const double sx = display_.reductionOn == 1 ? x / n : x * n;
    const double sy = display_.reductionOn == 1 ? (y - display_.rowOffset) / n : (y - display_.rowOffset) * n;
    // The limits keep points far outside the window in a range that converts to int without
    // overflow.
    const int ix = int(std::clamp(sx, -30000.0, 30000.0)), iy = int(std::clamp(sy, -30000.0, 30000.0));
    if (type == 10) LineToScreenPoint(ix, iy);
    else MoveToScreenPoint(ix, iy);
  }
  const TTraceSink& sink_;
  size_t group_;
  TTracePlacement place_;
  TTraceDisplay display_;
  int32_t height_;
  std::vector<TVectorRecord> buffer_;
};

// --- the outline of a chain ------------------------------------------------------------------------

struct TTracePt {
  double x = 0, y = 0;
  bool operator==(const TTracePt& o) const { return x == o.x && y == o.y; }
  bool operator!=(const TTracePt& o) const { return !(*this == o); }
};

// The corner at m between b and a of the polygon half a pixel to the left of
// the chain (rows down, so left is away from the ink). knight: the shifted
// start of the second segment in the four knight-move patterns.
TTracePt TraceOutlineCorner(const TTracePt& b, const TTracePt& m, const TTracePt& a, double offset, bool knight) {
  // The chain turns back on itself at m, as at the tip of a one-pixel line. The two shifted lines
  // would be parallel, so the pixel centre itself is the corner.
  if (a == b) return m;
  TTracePt s = m;
  // A straight step followed by a diagonal one is treated as if the second segment were straight.
  // For b = (0,0), m = (0,1), a = (1,2) the second segment starts at (0,2) and runs right, which
  // gives the corner (0.5, 1.5) at offset 0.5.
  if (knight) {
    const double mbx = m.x - b.x, mby = m.y - b.y, abx = a.x - b.x, aby = a.y - b.y;
    if ((mbx == 0 && mby == 1 && abx == 1 && aby == 2) || (mbx == 0 && mby == -1 && abx == -1 && aby == -2))
      s = {m.x, a.y};
    else if ((mbx == -1 && mby == 0 && abx == -2 && aby == 1) || (mbx == 1 && mby == 0 && abx == 2 && aby == -1))
      s = {a.x, m.y};
  }
  const double d1x = m.x - b.x, d1y = m.y - b.y, d2x = a.x - s.x, d2y = a.y - s.y;
  const double l1 = std::hypot(d1x, d1y), l2 = std::hypot(d2x, d2y);
  if (l1 == 0 || l2 == 0) return m;
  // Both segments are shifted to their left by offset, and the corner is where the shifted lines
  // meet. For b = (0,0), m = (1,0), a = (1,1) and offset 0.5 the lines are y = -0.5 and x = 1.5,
  // so the corner is (1.5, -0.5), the upper right corner of pixel m.
  const TTracePt p1{b.x + offset * d1y / l1, b.y - offset * d1x / l1};
  const TTracePt p2{s.x + offset * d2y / l2, s.y - offset * d2x / l2};
  const double det = d1x * d2y - d1y * d2x;
  // Segments in one line have no single intersection; m is then simply moved sideways by offset.
  if (std::fabs(det) <= 1e-12) return {m.x + offset * d1y / l1, m.y - offset * d1x / l1};
  const double t = ((p2.x - p1.x) * d2y - (p2.y - p1.y) * d2x) / det;
  return {p1.x + t * d1x, p1.y + t * d1y};
}

// Outline points with the chain's step direction (for method C).
struct TTraceOutPoint {
  uint8_t type;
  TTracePt p;
  int8_t dir;
};

// Turns the chain of pixel centres into the polygon around the ink.
class TTraceOutlineStage : public TTraceChainStage {
 public:
  TTraceOutlineStage(std::function<void(const TTraceOutPoint&)> out, bool knight) : out_(std::move(out)), knight_(knight) {}
  // A corner needs the points on both sides of it, so output lags one point behind the chain.
  // state_ counts the points held, up to 4: the third point yields the corner at the second,
  // emitted as the start of the outline. From then on P_[2] and P_[3] are the last two points.
  void Point(const TTraceChainPoint& c) override {
    const TTracePt p{double(c.x), double(c.y)};
    if (c.type == 11) {
      Close();
      state_ = 1;
      P_[0] = p;
      return;
    }
    // Points that arrive before a start, or after the contour was closed, belong to no outline.
    if (state_ == 0) return;
    const TTracePt last = P_[std::min(state_, 4) - 1];
    // A repeated point would make a segment of length zero, which has no direction to shift along.
    if (p == last) return;
    if (state_ < 4) {
      P_[state_] = p;
      if (state_ == 1) second_ = p;
      if (state_ == 2) {
        first_ = TraceOutlineCorner(P_[0], P_[1], P_[2], 0.5, knight_);
        out_({11, first_, c.dir});
      } else if (state_ == 3) {
        out_({10, TraceOutlineCorner(P_[1], P_[2], P_[3], 0.5, knight_), c.dir});
      }
      ++state_;
      return;
    }
    out_({10, TraceOutlineCorner(P_[2], P_[3], p, 0.5, knight_), c.dir});
    P_[2] = P_[3];
    P_[3] = p;
  }
  void End() override { Close(); }

 private:
  // The contour closes with the corner at its last point and the first
  // corner again; one that never reached four points adds nothing.
  void Close() {
    // A closed chain ends on its starting pixel, so the corner there lies between P_[2] and the
    // chain's second point. When the chain returned through that second point, the corner at it
    // has just been emitted, and nothing is added.
    if (state_ == 4 && second_ != P_[2]) {
      out_({10, TraceOutlineCorner(P_[2], P_[3], second_, 0.5, knight_), -1});
      out_({10, first_, -1});
    }
    state_ = 0;
  }
  std::function<void(const TTraceOutPoint&)> out_;
  bool knight_;
  int state_ = 0;
  TTracePt P_[4];
  // The first corner emitted, and the chain's second point (P1), which the
  // closing corner looks back to while P_[2] and P_[3] move on.
  TTracePt first_, second_;
};

// --- the point reduction ---------------------------------------------------------------------------

double TraceDistanceToLine(const TTracePt& p, const TTracePt& a, const TTracePt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
  // Two equal points define no line, so the plain distance to the point is used and the division
  // by zero avoided.
  if (l == 0) return std::hypot(p.x - a.x, p.y - a.y);
  return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / l;
}

// Thins points in one pass. The newest point waits in pending_ until its successor shows whether
// it is needed. run_ holds the points since the last one written, and its first element is already
// in the output, so no branch may write run_[0] again.
class TTraceReduction {
 public:
  // Method 0 becomes A, 1 to 3 become B and anything higher C. The tolerance is a distance in
  // pixels.
  TTraceReduction(TTraceRecordOut& out, uint8_t method, double tolerance)
      : out_(out), method_(method == 0 ? 'A' : method <= 3 ? 'B' : 'C'), T_(tolerance) {}
  void Point(const TTraceOutPoint& q) {
    if (q.type == 11) {
      // The last line point of the previous contour still belongs to its run and has to be added
      // before the new start takes its place. A waiting start is merely replaced, so of several
      // line breaks in a row only the last counts.
      if (hasPending_ && pendingType_ == 10) Add(pending_);
      Hold(q, 11);
      return;
    }
    if (!hasPending_) {
      Hold(q, 10);
      return;
    }
    if (pendingType_ == 11) {
      // Points within one pixel of the start in both directions are passed over, so a contour does
      // not open with a tiny segment. A start with nothing farther away stays pending and opens no
      // run.
      if (std::fabs(q.p.x - pending_.x) <= 1 && std::fabs(q.p.y - pending_.y) <= 1) return;
      // run_ still holds the previous contour. Its remaining points have to be written before the
      // new start record, or they would be joined to the wrong contour.
      EndRun();
      run_.assign(1, pending_);
      out_.Emit(11, pending_.x, pending_.y);
      Hold(q, 10);
      return;
    }
    // In method C a waiting point followed by one with the same step direction lies within a
    // straight stretch and is skipped. The other methods add each point and leave the choice to
    // the tolerance.
    if (method_ != 'C' || q.dir != pendingDir_) Add(pending_);
    Hold(q, 10);
  }
  void End() {
    // The run comes first, then the waiting point, which is the later one in the contour.
    EndRun();
    if (hasPending_) out_.Emit(pendingType_, pending_.x, pending_.y);
    hasPending_ = false;
  }

 private:
  void Hold(const TTraceOutPoint& q, uint8_t type) {
    pending_ = q.p;
    pendingType_ = type;
    pendingDir_ = q.dir;
    hasPending_ = true;
  }
  // Extends the run by P and checks whether the line from the run's first point to P still
  // represents the points between. While it does, nothing is written.
  void Add(const TTracePt& P) {
    run_.push_back(P);
    const size_t n = run_.size() - 1;
    if (n < 2) return;
    // A run is also cut when P returns to its first point, where the connecting line has no
    // length, and when it reaches 128 points, which bounds the repeated distance checks.
    bool brk = P == run_[0] || n > 126;
    for (size_t i = 1; !brk && i < n; ++i)
      if (TraceDistanceToLine(run_[i], run_[0], P) > T_) brk = true;
    if (!brk) return;
    std::vector<TTracePt>& L = run_;
    if (method_ == 'A') {
      // Method A writes the middle point and the last one before P. With six points (n = 5) these
      // are L[2] and L[4], and the next run begins as L[4], P.
      if (n > 2) out_.Emit(10, L[n / 2].x, L[n / 2].y);
      const TTracePt keep = L[n - 1];
      L = {keep, P};
      out_.Emit(10, keep.x, keep.y);
    } else if (method_ == 'B') {
      // Method B moves the run's start to the first point at or beyond the tolerance, or to the
      // one before P if there is none. The points after it stay in the run and are tested again
      // with the next point.
      size_t i = n - 1;
      for (size_t k = 1; k + 1 < n; ++k)
        if (TraceDistanceToLine(L[k], L[0], P) >= T_) {
          i = k;
          break;
        }
      L.erase(L.begin(), L.begin() + long(i));
      out_.Emit(10, L[0].x, L[0].y);
    } else {
      out_.Emit(10, L[1].x, L[1].y);
      if (n <= 3) {
        const TTracePt keep = L[n - 1];
        L = {keep, P};
        out_.Emit(10, keep.x, keep.y);
      } else {
        // In a longer run method C writes the second point and the third from the end, and keeps
        // the last three, so the bend near the end remains available for the next test.
        const TTracePt a = L[n - 2], b = L[n - 1];
        L = {a, b, P};
        out_.Emit(10, a.x, a.y);
      }
    }
  }
  void EndRun() {
    const size_t m = run_.size();
    if (method_ == 'B') {
      if (m >= 2) {
        size_t j = 0;
        // Each round draws a line from the last written point to the end of the run and writes the
        // first point farther away than the tolerance. It ends when at most one point lies
        // between, or when the rest fits the line.
        while (m - 1 - j > 2) {
          size_t k = j + 1;
          while (k < m - 1 && TraceDistanceToLine(run_[k], run_[j], run_[m - 1]) <= T_) ++k;
          if (k >= m - 1) break;
          out_.Emit(10, run_[k].x, run_[k].y);
          j = k;
        }
        if (j != m - 1) out_.Emit(10, run_[m - 1].x, run_[m - 1].y);
      }
    } else {
      // The last two points are written. With only two in the run the first of them is run_[0],
      // which is in the output already, hence the test for more than two.
      if (m > 2) out_.Emit(10, run_[m - 2].x, run_[m - 2].y);
      if (m >= 2) out_.Emit(10, run_[m - 1].x, run_[m - 1].y);
    }
    run_.clear();
  }
  TTraceRecordOut& out_;
  char method_;
  double T_;
  std::vector<TTracePt> run_;
  TTracePt pending_;
  uint8_t pendingType_ = 11;
  int8_t pendingDir_ = -1;
  bool hasPending_ = false;
};

// --- the outline-corner pass -------------------------------------------------------------------------

bool TraceCollinear(const TTracePt& a, const TTracePt& b, const TTracePt& c) {
  // The cross product of the two difference vectors is zero for points in one line; the margin
  // absorbs the rounding of computed corners.
  return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) < 0.001;
}

// TraceCollinear points dropped, corners between straight stretches marked 18.
class TTraceCornerMarking {
 public:
  explicit TTraceCornerMarking(TTraceRecordOut& out) : out_(out) {}
  void Point(const TTraceOutPoint& q) {
    // Each contour is handled separately: the points gathered so far are worked off before the new
    // start is stored.
    if (q.type == 11) Process();
    pts_.push_back({q.type, q.p, q.dir});
    // Long contours are worked off in pieces so that the buffer stays bounded. The first and last
    // point of a piece are kept even on a straight stretch.
    if (pts_.size() >= kPiece) Process();
  }
  void End() { Process(); }

 private:
  static constexpr size_t kPiece = 5000;
  void Process() {
    const size_t n = pts_.size();
    if (n >= 3) {
      std::vector<uint8_t> type(n);
      for (size_t i = 0; i < n; ++i) type[i] = pts_[i].type;
      // Point i is marked when the three points ending at it and the three beginning at it are
      // straight, but the line bends there. In (0,0), (1,0), (2,0), (2,1), (2,2) this is (2,0).
      // Marking has to come before dropping, since it needs those neighbours.
      for (size_t i = 2; i + 3 <= n; ++i)
        if (!TraceCollinear(pts_[i - 1].p, pts_[i].p, pts_[i + 1].p) && TraceCollinear(pts_[i - 2].p, pts_[i - 1].p, pts_[i].p) &&
            TraceCollinear(pts_[i].p, pts_[i + 1].p, pts_[i + 2].p))
          type[i] = 18;
      std::vector<bool> dropped(n, false);
      size_t keep = 0;
      for (size_t i = 1; i + 1 < n; ++i) {
        // Compared with the last kept point, not with the direct predecessor, so small deviations
        // cannot add up unnoticed. Marked points stay. In the example above (1,0) and (2,1) are
        // dropped.
        if (type[i] != 18 && TraceCollinear(pts_[keep].p, pts_[i].p, pts_[i + 1].p)) dropped[i] = true;
        else keep = i;
      }
      for (size_t i = 0; i < n; ++i)
        if (!dropped[i]) out_.Emit(type[i], pts_[i].p.x, pts_[i].p.y);
    } else {
      for (const TTraceOutPoint& q : pts_) out_.Emit(q.type, q.p.x, q.p.y);
    }
    pts_.clear();
  }
  TTraceRecordOut& out_;
  std::vector<TTraceOutPoint> pts_;
};

// --- the smoothed pass ---------------------------------------------------------------------------------

const std::array<std::vector<double>, 5> kTraceKernels = {{
    {1 / 4.0, 2 / 4.0, 1 / 4.0},
    {1 / 16.0, 4 / 16.0, 6 / 16.0, 4 / 16.0, 1 / 16.0},
    {1 / 64.0, 8 / 64.0, 12 / 64.0, 22 / 64.0, 12 / 64.0, 8 / 64.0, 1 / 64.0},
    {1 / 256.0, 10 / 256.0, 20 / 256.0, 50 / 256.0, 94 / 256.0, 50 / 256.0, 20 / 256.0, 10 / 256.0, 1 / 256.0},
    {1 / 1024.0, 25 / 1024.0, 53 / 1024.0, 93 / 1024.0, 182 / 1024.0, 316 / 1024.0, 182 / 1024.0, 93 / 1024.0,
     53 / 1024.0, 25 / 1024.0, 1 / 1024.0},
}};
// Single-pass strength 2 .. 10 to its kernel; none below 2.
const std::vector<double>* TraceKernelOf(int s) {
  if (s < 2) return nullptr;
  // Strengths 2 and 3 give the 3-point kernel, 4 and 5 the 5-point one, and so on up to 11 points
  // for 10 and above. The weights of each kernel sum to 1, so smoothing does not shift or scale
  // the contour as a whole.
  return &kTraceKernels[size_t(std::min(s, 10) / 2 - 1)];
}

void TraceSmoothPass(std::vector<TTracePoint>& pts, int strength, bool closed) {
  const int m = int(pts.size());
  if (m < 3) return;
  // The averages are taken from a copy; otherwise points already smoothed would flow into those
  // after them.
  const std::vector<TTracePoint> src = pts;
  for (int k = 0; k < m; ++k) {
    // On an open line the kernel shrinks towards the ends so that it does not reach past them. The
    // end points get strength 1, which has no kernel, and stay where they are; the fourth point
    // gets at most 4, that is two neighbours on each side.
    const int s = closed ? strength : std::min({k + 1, m - k, strength});
    const std::vector<double>* kernel = TraceKernelOf(s);
    if (kernel == nullptr) continue;
    const int h = int(kernel->size()) / 2;
    double x = 0, y = 0;
    for (int j = -h; j <= h; ++j) {
      // Indices wrap round the contour. The second modulo turns the negative remainder before the
      // first point into a valid index, even when the contour is shorter than the kernel.
      const TTracePoint& q = src[size_t(((k + j) % m + m) % m)];
      x += (*kernel)[size_t(j + h)] * q.x;
      y += (*kernel)[size_t(j + h)] * q.y;
    }
    pts[size_t(k)] = {x, y};
  }
}

double TraceDist(const TTracePoint& a, const TTracePoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The outline of a closed contour (distinct points, Y up, ink on the right)
// moved by offset pixels to the left, away from the ink. The knight-move
// rule works on the chain's pixel rows (down = -Y).
void TraceMoveOutwards(std::vector<TTracePoint>& pts, double offset) {
  const size_t m = pts.size();
  if (m < 3) return;
  // Corners are computed from the unmoved contour; a neighbour already moved would falsify the
  // direction of its segment.
  const std::vector<TTracePoint> src = pts;
  for (size_t i = 0; i < m; ++i) {
    const TTracePoint& b = src[(i + m - 1) % m];
    const TTracePoint& a = src[(i + 1) % m];
    const TTracePoint& c = src[i];
    if (a.x == b.x && a.y == b.y) continue;
    // In rows-down coordinates the left of a direction is away from the ink,
    // as on the screen.
    const TTracePt r = TraceOutlineCorner({b.x, -b.y}, {c.x, -c.y}, {a.x, -a.y}, offset, true);
    pts[i] = {r.x, -r.y};
  }
}

std::vector<size_t> TraceFindCorners(const std::vector<TTracePoint>& pts, double threshold) {
  std::vector<TTracePoint> smooth = pts;
  // A corner is found by how far strong smoothing pulls its point away: points on smooth stretches
  // hardly move, those at sharp bends do.
  TraceSmoothPass(smooth, 10, true);
  const size_t m = pts.size();
  std::vector<double> dev(m);
  for (size_t i = 0; i < m; ++i) dev[i] = TraceDist(pts[i], smooth[i]);
  // Keeps only local peaks, in place. With deviations 1.0, 1.4, 1.2 and a threshold of 0.8, the
  // first point loses to its successor, the second clears the third, and only the second remains.
  // Of two equal neighbours at most one can survive.
  for (size_t i = 0; i < m; ++i) {
    if (!(dev[i] > threshold)) {
      dev[i] = 0;
      continue;
    }
    double& prev = dev[(i + m - 1) % m];
    double& next = dev[(i + 1) % m];
    if (prev < dev[i]) {
      prev = 0;
      if (next < dev[i]) next = 0;
      else dev[i] = 0;
    } else {
      dev[i] = 0;
    }
  }
  std::vector<size_t> corners;
  // The indices come out in ascending order, which the division into stretches in
  // TTraceSmoothStage depends on.
  for (size_t i = 0; i < m; ++i)
    if (dev[i] > 0) corners.push_back(i);
  return corners;
}

class TTraceSmoothStage : public TTraceChainStage {
 public:
  TTraceSmoothStage(TTraceRecordOut& out, const TSmoothTraceOptions& o, int32_t height, double pixel)
      : out_(out), o_(o), height_(height), pixel_(pixel) {}
  void Point(const TTraceChainPoint& c) override {
    if (c.type == 11) TraceFinish();
    // Y is turned upwards here and turned back just before Emit, which expects pixel rows.
    buf_.push_back({double(c.x), double(height_ - c.y)});
  }
  void End() override { TraceFinish(); }

 private:
  void TraceFinish() {
    std::vector<TTracePoint> pts;
    // Swapping empties buf_ at once, so each early return below also leaves it ready for the next
    // contour.
    pts.swap(buf_);
    if (int(pts.size()) < o_.minimumPoints || pts.size() < 2) return;
    // The walk ends on its starting pixel. The repeated point is removed because the steps below
    // treat the contour as a ring of distinct points.
    if (TraceDist(pts.front(), pts.back()) == 0) pts.pop_back();
    if (pts.size() < 3) return;
    // The offset is given in output units and divided by the size of a pixel: 0.1 at 0.05 a pixel
    // moves the outline by 2 pixels. The move precedes smoothing because its knight-move rule
    // expects single pixel steps.
    if (o_.outlineOffset > 0.01 && pixel_ > 0) TraceMoveOutwards(pts, o_.outlineOffset / pixel_);
    std::vector<size_t> corners;
    if (o_.smoothCount > 1) {
      // Corners are looked for only with a factor above 0 and below 2; it serves as the threshold
      // in pixels. Other values smooth the contour as one ring.
      if (o_.cornerFactor < 2.0 && o_.cornerFactor > 0) corners = TraceFindCorners(pts, o_.cornerFactor);
      if (corners.empty()) {
        // Short contours are smoothed less: 200 points with a factor of 0.1 give strength 20,
        // unless smoothCount is smaller.
        const int strength =
            std::min<int>(o_.smoothCount, int(std::lround(double(pts.size()) * o_.smoothFactor)));
        SmoothClosedPoints(pts, strength);
      } else {
        std::vector<TTracePoint> rebuilt;
        const size_t m = pts.size();
        for (size_t c = 0; c < corners.size(); ++c) {
          const size_t from = corners[c];
          // A stretch runs from one corner to the next, both included, and the last one wraps
          // round to the first corner. A single corner gives one stretch round the whole contour,
          // back to itself.
          const size_t to = c + 1 < corners.size() ? corners[c + 1] : corners[0] + m;
          std::vector<TTracePoint> stretch;
          for (size_t i = from; i <= to; ++i) stretch.push_back(pts[i % m]);
          // Open smoothing leaves both ends in place, so the corners stay sharp while the points
          // between them are smoothed.
          SmoothOpenPoints(stretch, o_.smoothCount);
          // The final point of a stretch is left out because the next stretch begins with it.
          rebuilt.insert(rebuilt.end(), stretch.begin(), stretch.end() - 1);
        }
        pts.swap(rebuilt);
      }
    }
    // One step more than there are points: the first point is written again at the end to close
    // the contour.
    for (size_t i = 0; i <= pts.size(); ++i) {
      const TTracePoint& q = pts[i % pts.size()];
      out_.Emit(i == 0 ? 11 : 10, q.x, height_ - q.y);
    }
  }
  TTraceRecordOut& out_;
  TSmoothTraceOptions o_;
  int32_t height_;
  double pixel_;
  std::vector<TTracePoint> buf_;
};

// Chain points of the frame passed straight to a reduction (line trace) or
// through the outline (edge search, outline corners).
class TTraceForward : public TTraceChainStage {
 public:
  explicit TTraceForward(std::function<void(const TTraceOutPoint&)> out, std::function<void()> end)
      : out_(std::move(out)), end_(std::move(end)) {}
  void Point(const TTraceChainPoint& c) override { out_({c.type, {double(c.x), double(c.y)}, c.dir}); }
  void End() override { end_(); }

 private:
  std::function<void(const TTraceOutPoint&)> out_;
  std::function<void()> end_;
};

// Joins the outline to the stage behind it. In End the outline has to be closed first, since its
// closing corners must arrive before end_ finishes the receiver.
class TTraceOutline : public TTraceChainStage {
 public:
  TTraceOutline(std::function<void(const TTraceOutPoint&)> out, std::function<void()> end, bool knight)
      : stage_(std::move(out), knight), end_(std::move(end)) {}
  void Point(const TTraceChainPoint& c) override { stage_.Point(c); }
  void End() override {
    stage_.End();
    end_();
  }

 private:
  TTraceOutlineStage stage_;
  std::function<void()> end_;
};

// Writes the last partial group, after an abort too. A failed write is reported in preference to
// an abort.
TTraceResult TraceFinish(bool scanned, TTraceRecordOut& out) {
  if (!out.failed) out.Flush();
  if (out.failed) return TTraceResult::ShortWrite;
  return scanned ? TTraceResult::Done : TTraceResult::Aborted;
}

}  // namespace

// --- the planes --------------------------------------------------------------------------------------

bool SetTracePlanes(TTracePlanes& p, const uint8_t* bits, size_t bytes, int32_t width, int32_t height) {
  // Sizes are tested before anything is changed, so a refused call leaves p as it was.
  if (!TraceSizeAccepted(width, height)) return false;
  p.width = width;
  p.height = height;
  p.rowBytes = width / 8;
  const size_t total = size_t(p.rowBytes) * size_t(height);
  p.ink.assign(total, 0);
  // Missing bytes stay blank and surplus ones are ignored; a null pointer gives an empty plane.
  // The borders are cleared last because the copy may bring ink into them.
  if (bits != nullptr) std::memcpy(p.ink.data(), bits, std::min(bytes, total));
  p.visited.assign(total, 0);
  TraceClearBorders(p);
  return true;
}

bool LoadTracePlanes(TTracePlanes& p, const std::string& name, int32_t width, int32_t height) {
  if (!TraceSizeAccepted(width, height)) return false;
  plat::TPasFile f;
  if (!OpenScanFile(f, name, 0)) return false;
  const int64_t size = plat::FileSize(f);
  const size_t total = size_t(width / 8) * size_t(height);
  // At most the planes' size is read. A shorter file leaves the remaining rows blank, and an empty
  // one gives a blank raster rather than a failure.
  std::vector<uint8_t> bits(size_t(std::clamp<int64_t>(size, 0, int64_t(total))));
  const bool ok = bits.empty() || ReadScanBytes(f, 0, int32_t(bits.size()), bits.data());
  CloseScanFile(f);
  if (!ok) return false;
  return SetTracePlanes(p, bits.data(), bits.size(), width, height);
}

// The scan finds starts, the follower walks each boundary, the hold-back drops contours of six
// points or fewer, and a stage turns the chain into points for the record output. Each object
// refers to the one it feeds, so they are built from the output backwards.
TTraceResult TracePlanes(TTracePlanes& planes, const TTraceOptions& o, const TTraceSink& sink,
                         const TTraceAbort& abort) {
  // Marks of an earlier pass would hide contours; clearing them lets the same planes be traced
  // again.
  std::fill(planes.visited.begin(), planes.visited.end(), uint8_t(0));
  const bool corners = o.pass == TTracePass::OutlineCorners;
  TTraceRecordOut out(sink, corners ? kTraceGroupLarge : kTraceGroupSmall, o.place, o.display, planes.height);
  const bool lineMode = o.pass == TTracePass::Lines && o.lineMode;
  bool scanned = false;
  if (corners) {
    TTraceCornerMarking marking(out);
    TTraceOutline stage([&](const TTraceOutPoint& q) { marking.Point(q); }, [&] { marking.End(); }, true);
    TTraceHoldBack hold(stage, 6, false);
    TTraceFollower follower(planes, hold, false);
    scanned = TraceScanForStarts(planes, follower, abort);
    // Every contour met before an abort is whole: it is written.
    hold.End();
  } else {
    // The tolerance is a quarter pixel for each step of smoothingKind: 2 means half a pixel.
    TTraceReduction reduction(out, o.method, o.smoothingKind / 4.0);
    auto put = [&](const TTraceOutPoint& q) { reduction.Point(q); };
    auto end = [&] { reduction.End(); };
    std::unique_ptr<TTraceChainStage> stage;
    // The edge search follows the outline half a pixel outside the pixel centres, without the
    // knight-move rule; the line trace uses the centres themselves.
    if (o.pass == TTracePass::Edges) stage = std::make_unique<TTraceOutline>(put, end, false);
    else stage = std::make_unique<TTraceForward>(put, end);
    TTraceHoldBack hold(*stage, 6, lineMode);
    TTraceFollower follower(planes, hold, lineMode);
    scanned = TraceScanForStarts(planes, follower, abort);
    hold.End();
  }
  return TraceFinish(scanned, out);
}

TTraceResult TraceSmoothedPlanes(TTracePlanes& planes, const TSmoothTraceOptions& options, const TTraceSink& sink,
                                 const TTraceAbort& abort) {
  std::fill(planes.visited.begin(), planes.visited.end(), uint8_t(0));
  TSmoothTraceOptions o = options;
  // The limits are applied to a copy of the options. The outline can move by two pixels at most,
  // whatever the scale.
  o.minimumPoints = std::clamp(o.minimumPoints, 6, 20);
  o.smoothCount = std::min(o.smoothCount, 200);
  // The absolute value keeps the pixel size positive when the picture is mirrored by a negative X
  // scale.
  const double pixel = std::fabs(o.place.xScale);
  o.outlineOffset = std::min(o.outlineOffset, 2 * pixel);
  TTraceRecordOut out(sink, kTraceGroupLarge, o.place, o.display, planes.height);
  TTraceSmoothStage stage(out, o, planes.height, pixel);
  TTraceHoldBack hold(stage, o.minimumPoints, false);
  TTraceFollower follower(planes, hold, false);
  const bool scanned = TraceScanForStarts(planes, follower, abort);
  // The follower ends every contour before the next row's Esc check, so the
  // contours met before an abort are whole and written.
  hold.End();
  return TraceFinish(scanned, out);
}

// Splits a strength into single passes of at most 10, the widest kernel: 12 gives one pass of 10,
// 15 gives 4 and 10, 35 gives three of 10, 75 five, and 200 or more twenty. Below 2 nothing is
// smoothed.
std::vector<int> SmoothingPasses(int strength) {
  if (strength < 2) return {};
  if (strength <= 13) return {std::min(strength, 10)};
  if (strength < 20) return {4, 10};
  int n = strength < 50 ? strength / 10 : strength < 100 ? 5 : strength < 150 ? 10 : strength < 200 ? 15 : 20;
  return std::vector<int>(size_t(n), 10);
}

void SmoothClosedPoints(std::vector<TTracePoint>& points, int strength) {
  // Each pass works on the result of the one before, so repeated passes of 10 reach much farther
  // than a single kernel.
  for (int s : SmoothingPasses(strength)) TraceSmoothPass(points, s, true);
}

void SmoothOpenPoints(std::vector<TTracePoint>& points, int strength) {
  for (int s : SmoothingPasses(strength)) TraceSmoothPass(points, s, false);
}

// --- the passes on the work files ---------------------------------------------------------------------

namespace {

// Why the raster could not be traced: planes beyond the trace's room (59),
// else the work file itself could not be read, named as the picture readers
// name a picture they cannot read.
void ShowTraceLoadFailure(const std::string& name, int32_t width, int32_t height) {
  // A failed load does not tell its reason, so the size is tested again to separate too large a
  // raster from an unreadable file.
  if (!TraceSizeAccepted(width, height)) {
    ShowMessageNumber(kTraceMsgNoRoom);
    return;
  }
  TPictureRefusal unreadable;
  unreadable.fault = kPictureFaultUnreadable;
  ShowTitledMessage(DescribePictureRefusal(name, unreadable));
}

// The output file rewritten; each group appended.
TTraceSink TraceFileSink(const std::string& output) {
  // The name is captured by value because the sink is used after this function has returned.
  // Groups are only appended, so the caller has to empty the file first.
  return [output](const std::vector<TVectorRecord>& records) {
    return WriteVectorRecords(output, records.data(), records.size(), true);
  };
}

void TraceRunFilePass(const TTraceOptions& options, const std::string& output) {
  ErrorCode = 0;
  TTracePlanes planes;
  // The output is emptied before the raster is read, so a failed load leaves an empty vector file
  // behind. ErrorCode ends as 0 for done, 1 for Esc, 50 for a failed write, and 60 when the output
  // could not be emptied or the raster not loaded.
  if (!EmptyVectorFile(output)) {
    ShowMessageNumber(kTraceMsgShortWrite);
    ErrorCode = 60;
    return;
  }
  if (!LoadTracePlanes(planes, kScanRasterFile, ScanRasterWidth, ScanRasterHeight)) {
    // The outline-corner pass shows no box here or for a short write; its caller learns of either
    // from ErrorCode alone.
    if (options.pass != TTracePass::OutlineCorners)
      ShowTraceLoadFailure(kScanRasterFile, ScanRasterWidth, ScanRasterHeight);
    ErrorCode = 60;
    return;
  }
  const TTraceResult r = TracePlanes(planes, options, TraceFileSink(output), [] { return CheckEscapeAbort() == 1; });
  if (r == TTraceResult::Aborted) {
    ErrorCode = 1;
  } else if (r == TTraceResult::ShortWrite) {
    if (options.pass != TTracePass::OutlineCorners) ShowMessageNumber(kTraceMsgShortWrite);
    ErrorCode = 50;
  }
}

TTraceOptions TraceWrapperOptions(TTracePass pass, int32_t reduction, int32_t rowOffset, uint8_t reductionOn,
                             float xScale, float yScale, float xOffset, float yOffset) {
  TTraceOptions o;
  o.pass = pass;
  o.method = ScanVectoriseMethod;
  o.smoothingKind = ScanSmoothingKind;
  o.place = {xScale, yScale, xOffset, yOffset};
  o.display = {true, reduction, rowOffset, reductionOn};
  return o;
}

// Tracing draws while it runs, so output is limited to the drawing area first and the clip is set
// back afterwards. The pass is a callable, so its early returns still reach that last step.
void TraceRunClipped(const std::function<void()>& pass) {
  SetClipWindow(DrawingArea.x1, DrawingArea.y1, DrawingArea.x2 + 1, DrawingArea.y2 + 1);
  SetDrawColorAndMode(0, 1);
  pass();
  ClipToClientArea();
}

}  // namespace

void RunRasterEdgeSearch(int32_t reduction, int32_t rowOffset, uint8_t reductionOn, const std::string& output,
                         float xScale, float yScale, float xOffset, float yOffset) {
  const TTraceOptions o =
      TraceWrapperOptions(TTracePass::Edges, reduction, rowOffset, reductionOn, xScale, yScale, xOffset, yOffset);
  TraceRunClipped([&] { TraceRunFilePass(o, output); });
}

void RunRasterTraceMode12(int32_t reduction, int32_t rowOffset, uint8_t reductionOn, const std::string& output,
                          float xScale, float yScale, float xOffset, float yOffset) {
  const TTraceOptions o =
      TraceWrapperOptions(TTracePass::OutlineCorners, reduction, rowOffset, reductionOn, xScale, yScale, xOffset, yOffset);
  TraceRunClipped([&] { TraceRunFilePass(o, output); });
}

void RunRasterLineTrace(int32_t reduction, int32_t rowOffset, uint8_t reductionOn, const std::string& output,
                        float xScale, float yScale, float xOffset, float yOffset, uint8_t lineMode) {
  TTraceOptions o =
      TraceWrapperOptions(TTracePass::Lines, reduction, rowOffset, reductionOn, xScale, yScale, xOffset, yOffset);
  // Only the line pass looks at this flag; the edge and outline-corner passes ignore it.
  o.lineMode = lineMode != 0;
  TraceRunClipped([&] { TraceRunFilePass(o, output); });
}

void TraceRasterBlocksToVectors(TErrorCode& error, const std::string& picture, int32_t height, int32_t width,
                                const std::string& output, const TSmoothTraceOptions& options) {
  error = 0;
  TTracePlanes planes;
  // Here the raster is loaded before the output is emptied, so an unreadable picture leaves an
  // existing vector file untouched. No box is shown; the caller gets 60 for the load, 50 for the
  // output and 1 for Esc.
  if (!LoadTracePlanes(planes, picture, width, height)) {
    error = 60;
    return;
  }
  if (!EmptyVectorFile(output)) {
    error = 50;
    return;
  }
  const TTraceResult r = TraceSmoothedPlanes(planes, options, TraceFileSink(output), [] { return PollEscapeAbort(); });
  if (r == TTraceResult::Aborted) error = 1;
  else if (r == TTraceResult::ShortWrite) error = 50;
}

void RunRasterBlockTrace(int32_t reduction, int32_t rowOffset, uint8_t reductionOn, const std::string& output,
                         int32_t /*capacity: the contour buffer grows as needed*/, float cornerFactor,
                         float smoothFactor, int32_t smoothCount, float outlineOffset, int32_t minimumPoints,
                         float yOffset, float xOffset, float yScale, float xScale) {
  TSmoothTraceOptions o;
  o.minimumPoints = minimumPoints;
  o.smoothCount = smoothCount;
  o.smoothFactor = smoothFactor;
  o.cornerFactor = cornerFactor;
  o.outlineOffset = outlineOffset;
  // The parameters arrive with Y before X and offsets before scales, while the placement takes X
  // first and scales first.
  o.place = {xScale, yScale, xOffset, yOffset};
  o.display = {true, reduction, rowOffset, reductionOn};
  TraceRunClipped([&] { TraceRasterBlocksToVectors(ErrorCode, kScanRasterFile, ScanRasterHeight, ScanRasterWidth, output, o); });
  // The box comes after the clip has been set back. Only a failed load is shown; an abort or a
  // failed write stays in ErrorCode.
  if (ErrorCode == 60) ShowTraceLoadFailure(kScanRasterFile, ScanRasterWidth, ScanRasterHeight);
}
