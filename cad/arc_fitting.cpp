/*
 * Rewrites a stream of vector records so that runs of points lying near a common circle become
 * arcs, or keep their points with a feed that suits the curve. Take receives the records in order
 * and either adds a point to the window or closes the window first; Append tests the grown window
 * and, when the newest point no longer fits, writes the window without it and goes on from its
 * last two points. The window, the current feed and the previous height are carried from record to
 * record, so one fitter serves one pass. Finish has to follow the last Take, or the points still
 * waiting in the window are lost.
 */
#include "cad/arc_fitting.h"

#include <algorithm>
#include <cmath>

#include "model/arcs_to_points.h"
#include "model/geometry_2d.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "ui/common_dialogs.h"
#include "frame/progress_bar.h"

namespace {

// Squared length of the sum of two unit vectors below which the direction
// turns by more than 50 degrees.
constexpr double kCornerThreshold = 3.2855752;
// Means that no 3D height is known: the next 3D point differs from it and so opens a new window.
constexpr double kNoPreviousZ = -99999.0;
constexpr double kHugeRadius = 19999.99;
// Radius used for points on one line. Here and with kHugeRadius the sweep stays 0, so the arc
// forms fall back to plain points whatever the largest radius is; the two values matter as radii
// for the feed table.
constexpr double kLineRadius = 9999.99;
constexpr double kRadiusLimit = 19999.999;
constexpr double kSmallestArcRadius = 0.2;
constexpr double kDropDistance = 0.05;
constexpr int kEscCheckEvery = 256;

// Centre and radius may be used only when found is set.
struct TCircle {
  double cx = 0, cy = 0, r = 0;
  bool found = false;
};

// Circle through three points in double arithmetic; not found for points on
// one line (or coinciding).
TCircle CircleThrough(double x1, double y1, double x2, double y2, double x3, double y3) {
  TCircle c;
  const double ax = x2 - x1, ay = y2 - y1, bx = x3 - x1, by = y3 - y1;
  const double d = 2.0 * (ax * by - ay * bx);
  // The threshold grows with the square of the point distances, as d does, so the straightness
  // test gives the same answer for small and large drawings. Coinciding points give d = 0, which
  // also passes the <= test.
  const double scale = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by), 1e-300});
  if (std::fabs(d) <= 1e-12 * scale * scale) return c;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  // The centre relative to the first point. For (0,0), (2,0), (0,2): d = 8, a2 = b2 = 4, so ux =
  // uy = 1 and the radius is 1.414.
  const double ux = (by * a2 - ay * b2) / d, uy = (ax * b2 - bx * a2) / d;
  c.cx = x1 + ux;
  c.cy = y1 + uy;
  c.r = std::hypot(ux, uy);
  c.found = std::isfinite(c.r);
  return c;
}

double Angle0To2Pi(double x, double y, double cx, double cy) {
  double a = std::atan2(y - cy, x - cx);
  if (a < 0) a += 2.0 * kPi;
  return a;
}

}  // namespace

bool ArcFeedRecordsOn(uint8_t flag) { return flag != 0 && flag != 'N'; }

namespace {

// While it collects points, the window begins with the point where the next output has to start,
// and that point is not written again; everything after it is still pending. A change of height, a
// change of point kind or a record that is no point closes the window.
class TArcFitter {
 public:
  // The sign of the mode is dropped before the bits are read: -72 gives 72 = 64 + 8, thus form 0
  // with the feed form on and the corner test off. The output vector is held by reference and must
  // outlive the fitter.
  TArcFitter(std::vector<TVectorRecord>& out, int32_t mode, double largestSweep, double tolerance,
             double largestRadius, const TArcFeedSettings& feeds)
      : out_(out), form_(std::abs(mode) & 7), feedForm_((std::abs(mode) & 8) != 0),
        noCorner_((std::abs(mode) & 64) != 0), largestSweep_(largestSweep), tolerance_(tolerance),
        largestRadius_(largestRadius) {
    feedOn_ = ArcFeedRecordsOn(feeds.feedRecordsOn);
    // An unset base feed limits nothing: a zero would stop the cutter.
    hasBase_ = std::isfinite(feeds.baseFeed) && feeds.baseFeed > 0.0f;
    baseFeed_ = hasBase_ ? feeds.baseFeed : 0.0;
    for (int i = 0; i < 14; ++i) {
      radii_[i] = feeds.radii[i];
      percentages_[i] = feeds.percentages[i];
    }
    // Until the input brings a feed record, this one supplies the programmed feed and the two
    // further values copied into inserted feed records.
    currentFeed_ = TVectorRecord{kRecToolFeed, feedOn_ && hasBase_ ? float(baseFeed_) : 99.999f, 0.0f, 0.0f};
  }

  void Take(const TVectorRecord& rec) {
    switch (rec.type) {
      case kRecLinePoint:
        if (previousType_ == kRec3DPoint || previousType_ == kRecSplinePoint) {
          CloseWindow();
          EmitPoint(rec);
          StartWindow(rec);
        } else {
          Append(rec);
        }
        previousZ_ = kNoPreviousZ;
        break;
      case kRec3DPoint:
        // The arc records written carry no height, so only 3D points of exactly equal height may
        // share a window. The step to a new height is written as a plain point.
        if (double(rec.z) != previousZ_) {
          CloseWindow();
          EmitPoint(rec);
          StartWindow(rec);
          previousZ_ = rec.z;
        } else {
          Append(rec);
        }
        break;
      case kRecSplinePoint: {
        CloseWindow();
        // A spline point is passed on as a line point with its height kept. A 3D point of the same
        // height may continue the window begun here, while a line point opens a new one.
        TVectorRecord line = rec;
        line.type = kRecLinePoint;
        EmitPoint(line);
        StartWindow(line);
        previousZ_ = rec.z;
        break;
      }
      default:
        // The window is closed before the record is written, which keeps the output in input order
        // and lets the pending points still use the feed that applied to them.
        CloseWindow();
        out_.push_back(rec);
        if (rec.type == kRecToolFeed) {
          currentFeed_ = rec;
          // This feed is now in the output, so points with the same feed need no further feed
          // record.
          lastFeed_ = rec.x;
        }
        StartWindow(rec);
        break;
    }
    previousType_ = rec.type;
  }

  void Finish() { CloseWindow(); }

 private:
  // The callers have already written the record they pass. A previous distance of -1 lets the
  // first distance test succeed.
  void StartWindow(const TVectorRecord& rec) {
    window_.clear();
    window_.push_back(rec);
    previousDistance_ = -1.0;
  }

  void KeepLastTwo() {
    const TVectorRecord a = window_[window_.size() - 2], b = window_.back();
    window_.clear();
    window_.push_back(a);
    window_.push_back(b);
    previousDistance_ = -1.0;
  }

  // With A, B, C accepted and D failing, the arc A to C is written and the window becomes C, D, so
  // the next arc starts exactly where this one ended. When the third point already fails, just the
  // second is written, as a plain point.
  void Append(const TVectorRecord& rec) {
    window_.push_back(rec);
    const size_t n = window_.size();
    if (n == 3) {
      if (SharpCornerAt(1) || !CircleTest()) {
        EmitPoint(window_[1]);
        KeepLastTwo();
      }
    } else if (n > 3) {
      // The thousandth point forces output, so an arc covers at most 999 points. Earlier corners
      // were tested when their next point arrived; only the one before the newest is left to
      // check.
      if (n >= size_t(kArcFitWindowMax) || SharpCornerAt(n - 2) || !CircleTest()) {
        const TVectorRecord last = window_.back();
        window_.pop_back();
        OutputArc();
        window_.push_back(last);
        KeepLastTwo();
      }
    }
  }

  bool SharpCornerAt(size_t i) const {
    if (noCorner_) return false;
    return TestSharpCorner(window_[i - 1], window_[i], window_[i + 1], kCornerThreshold);
  }

  // The middle reference point of the window.
  void MiddlePoint(double& mx, double& my) const {
    const size_t n = window_.size();
    mx = window_[n / 2].x;
    my = window_[n / 2].y;
    if (!noCorner_) return;
    const double sx = window_.front().x, sy = window_.front().y, ex = window_.back().x, ey = window_.back().y;
    const double ox = (sx + ex) / 2.0, oy = (sy + ey) / 2.0;
    // Looks for the piece of the chain that crosses the chord's bisector. With (0,0), (1,1),
    // (3,1), (4,0) the first piece gives u = 2 and is passed over, the second gives u = 0.5 and
    // the middle (2,1). Without a crossing, as when start and end coincide, the point at index n /
    // 2 stays.
    const double dx = -(ey - sy), dy = ex - sx;  // the chord's perpendicular
    for (size_t i = 0; i + 1 < n; ++i) {
      const double ax = window_[i].x, ay = window_[i].y;
      const double bx = window_[i + 1].x, by = window_[i + 1].y;
      const double ux = bx - ax, uy = by - ay;
      const double den = dx * uy - dy * ux;
      if (den == 0.0) continue;
      const double u = (dx * (ay - oy) - dy * (ax - ox)) / -den;
      if (u >= 0.0 && u <= 1.0) {
        mx = ax + u * ux;
        my = ay + u * uy;
        return;
      }
    }
  }

  TCircle WindowCircle() const {
    double mx, my;
    MiddlePoint(mx, my);
    return CircleThrough(window_.front().x, window_.front().y, mx, my, window_.back().x, window_.back().y);
  }

  // Divides the deviation at the chord middles, so larger curves may have longer chords: with a
  // tolerance of 0.01 a radius of 30 allows 0.015 there, a radius of 300 allows 0.04.
  static double MidpointFactor(double radius) {
    const double r = std::trunc(radius);
    if (r < 5) return 1.2;
    if (r < 50) return 1.5;
    if (r < 250) return 2.0;
    if (r < 1000) return 4.0;
    if (r < 5000) return 6.0;
    return 8.0;
  }

  bool CircleTest() {
    const size_t n = window_.size();
    // On a circle the distance from the start grows for half a turn and then shrinks, so this test
    // ends a window soon after a half circle.
    const double d = std::hypot(double(window_[n - 2].x) - window_[0].x, double(window_[n - 2].y) - window_[0].y);
    if (d < previousDistance_) return false;  // the chain turns back toward its start
    previousDistance_ = d;
    const TCircle c = WindowCircle();
    if (!c.found) return false;
    // Three points lie on their own circle by construction; the distance test says something from
    // the fourth on.
    if (n >= 4) {
      for (const TVectorRecord& p : window_)
        if (!(std::fabs(c.r - std::hypot(p.x - c.cx, p.y - c.cy)) < tolerance_)) return false;
    }
    const double f = MidpointFactor(c.r);
    // Points on a circle are not enough, their spacing must be close too. The corners of a square
    // of side 10 fit a radius of 7.07, but its side middles lie 2.07 inside, 1.38 after the
    // factor, and a small tolerance rejects them.
    for (size_t i = 0; i + 1 < n; ++i) {
      const double mx = (double(window_[i].x) + window_[i + 1].x) / 2.0;
      const double my = (double(window_[i].y) + window_[i + 1].y) / 2.0;
      if (!(std::fabs(c.r - std::hypot(mx - c.cx, my - c.cy)) / f < tolerance_)) return false;
    }
    return true;
  }

  // Restarting from the last point keeps the chain connected and makes a second call harmless,
  // since a window of one record has nothing pending.
  void CloseWindow() {
    const size_t n = window_.size();
    if (n == 2) EmitPoint(window_[1]);
    if (n > 2) OutputArc();
    if (n >= 2) StartWindow(window_.back());
  }

  // Points of the window after its first, in order; with `thin` a point within
  // 0.05 of the last emitted one is dropped (the last always comes).
  void EmitPointsAfterStart(bool thin) {
    double lx = window_[0].x, ly = window_[0].y;
    for (size_t i = 1; i < window_.size(); ++i) {
      const TVectorRecord& p = window_[i];
      // The distance is taken from the last point written, not from the neighbour, so small steps
      // add up: of points 0.03 apart the first is dropped and the second, at 0.06, is written.
      if (thin && i + 1 < window_.size() && std::hypot(double(p.x) - lx, double(p.y) - ly) <= kDropDistance) continue;
      EmitPoint(p);
      lx = p.x;
      ly = p.y;
    }
  }

  void OutputArc() {
    const TVectorRecord& s = window_.front();
    const TVectorRecord& e = window_.back();
    double mx, my;
    MiddlePoint(mx, my);
    // Computed afresh, because the window may have lost its newest point since the last circle
    // test.
    TCircle c = CircleThrough(s.x, s.y, mx, my, e.x, e.y);
    double a0 = 0.0, sweep = 0.0, r;
    if (!c.found) {
      r = kLineRadius;
    } else if (c.r > kRadiusLimit) {
      r = kHugeRadius;
    } else {
      r = c.r;
      a0 = Angle0To2Pi(s.x, s.y, c.cx, c.cy);
      double toEnd = Angle0To2Pi(e.x, e.y, c.cx, c.cy) - a0;
      double toMiddle = Angle0To2Pi(mx, my, c.cx, c.cy) - a0;
      if (toEnd < 0) toEnd += 2.0 * kPi;
      if (toMiddle < 0) toMiddle += 2.0 * kPi;
      // The middle point decides the direction. Start 350, middle 5 and end 20 degrees give
      // toMiddle 15 and toEnd 30, a sweep of +30; with the middle at 200 degrees toMiddle is 210,
      // so the arc runs the other way, -330.
      sweep = toMiddle < toEnd ? toEnd : toEnd - 2.0 * kPi;
    }
    if (feedForm_) {
      EmitWindowWithRadiusFeed(r);
      return;
    }
    if (r < kSmallestArcRadius) {
      EmitPointsAfterStart(false);
      return;
    }
    if (std::fabs(sweep) <= kDegree || r >= largestRadius_) {
      EmitPointsAfterStart(true);
      return;
    }
    switch (form_) {
      case 0:
        if (!EmitArcRecord(c, r, a0, sweep)) {
          // An arc that cannot be made to end at the window's end keeps the
          // window's points rather than cutting the chord across.
          EmitPointsAfterStart(false);
          return;
        }
        break;
      case 1: {
        const double limit = largestSweep_ > 0.0 ? largestSweep_ : 2.0 * kPi;
        // A sweep of 200 degrees with a limit of 90 gives 3 equal pieces. The small subtraction
        // keeps a rounding error from adding a piece when the sweep is an exact multiple of the
        // limit.
        const int k = std::max(1, int(std::ceil(std::fabs(sweep) / limit - 1e-12)));
        const double piece = sweep / k;
        for (int i = 1; i <= k; ++i) {
          out_.push_back(TVectorRecord{kRecArcCentre, float(c.cx), float(c.cy), sweep > 0 ? 1.0f : 0.0f});
          if (i < k) {
            const double a = a0 + piece * i;
            TVectorRecord p{e.type, float(c.cx + r * std::cos(a)), float(c.cy + r * std::sin(a)), e.z};
            EmitPoint(p);
          }
        }
        break;
      }
      case 2:
        out_.push_back(TVectorRecord{kRecArcCentre, float(c.cx), float(c.cy), float(sweep)});
        break;
      case 7: {
        std::vector<TVectorRecord> buffer(kMaxSampledPoints + 2);
        int32_t count = 0;
        ApproximateArcToPointsPrecise(buffer.data(), count, s.x, s.y, s.z, r, r, a0, sweep);
        const uint8_t type = s.type == kRec3DPoint ? kRec3DPoint : kRecLinePoint;
        // The last sampled point is left out because the window's own end point follows below,
        // free of rounding from the sampling.
        for (int32_t i = 0; i + 1 < count; ++i) {
          buffer[i].type = type;
          EmitPoint(buffer[i]);
        }
        break;
      }
      default:
        break;
    }
    EmitPoint(e);
  }

  // Form 0: shrinks the sweep until the arc ends where the window ends.
  bool EmitArcRecord(const TCircle& c, double r, double a0, double sweep) {
    const TVectorRecord& e = window_.back();
    const double back = 0.2 * kDegree;
    // Up to 16 tests, each after the first with a sweep shortened by 0.1 degree, or by a tenth
    // once it is 0.2 degree or less. The sweep is a copy, so a failure leaves the caller's values
    // as they were.
    for (int attempt = 0; attempt <= 15; ++attempt) {
      const double end = a0 + sweep;
      const double f = end - (sweep > 0 ? back : -back);
      const double px = c.cx + r * std::cos(end), py = c.cy + r * std::sin(end);
      const double fx = c.cx + r * std::cos(f), fy = c.cy + r * std::sin(f);
      // Both distances are measured from a point 0.2 degree before the arc's end: the arc may
      // reach at most 0.002 further from there than the window's end does.
      if (std::hypot(px - fx, py - fy) <= std::hypot(double(e.x) - fx, double(e.y) - fy) + 0.002) {
        out_.push_back(TVectorRecord{kRecArc, float(r), float(a0), float(sweep)});
        return true;
      }
      if (std::fabs(sweep) <= back)
        sweep *= 0.9;
      else
        sweep -= sweep > 0 ? 0.1 * kDegree : -0.1 * kDegree;
    }
    return false;
  }

  void EmitWindowWithRadiusFeed(double radius) {
    if (feedOn_) {
      const double* R = radii_;
      const double* P = percentages_;
      double percent = P[0];
      if (radius > R[0]) {
        int k = 1;
        while (k < 14 && !(radius <= R[k])) ++k;
        // Interpolates between neighbouring thresholds: with 20 percent at radius 1 and 40 percent
        // at radius 3, a radius of 2 gives 30 percent. At or below the first threshold the first
        // share applies.
        if (k < 14 && R[k] != R[k - 1])
          percent = std::round(P[k - 1] + (P[k] - P[k - 1]) * (radius - R[k - 1]) / (R[k] - R[k - 1]));
        else
          percent = P[13];  // above the last threshold: the widest curves' share
      }
      // A share outside 1..100 (an unset table) never stops or speeds the cutter.
      percent = std::isfinite(percent) ? std::clamp(percent, 1.0, 100.0) : 100.0;
      const double programmed = currentFeed_.x, base = hasBase_ ? baseFeed_ : programmed;
      // The share is taken of the base feed, and the programmed feed remains the upper limit, so a
      // curve can slow the cutter but not speed it up.
      const float feed = float(std::min(percent / 100.0 * base, programmed));
      if (feed != lastFeed_) {
        out_.push_back(TVectorRecord{kRecToolFeed, feed, currentFeed_.y, currentFeed_.z});
        lastFeed_ = feed;
      }
    }
    // Written directly, because EmitPoint would put the full feed back in front of the first
    // point.
    for (size_t i = 1; i < window_.size(); ++i) out_.push_back(window_[i]);
  }

  // Restores the full feed, the smaller of programmed and base, after a curve that was slowed
  // down. The feed record is written just when the value changes.
  void EmitPoint(const TVectorRecord& p) {
    if (feedOn_ && (p.type == kRecLinePoint || p.type == kRec3DPoint)) {
      const float programmed = currentFeed_.x, base = hasBase_ ? float(baseFeed_) : programmed;
      const float feed = std::min(programmed, base);
      if (feed != lastFeed_) {
        out_.push_back(TVectorRecord{kRecToolFeed, feed, currentFeed_.y, currentFeed_.z});
        lastFeed_ = feed;
      }
    }
    out_.push_back(p);
  }

  std::vector<TVectorRecord>& out_;
  std::vector<TVectorRecord> window_;
  int form_;
  bool feedForm_, noCorner_;
  double largestSweep_, tolerance_, largestRadius_;
  double baseFeed_ = 0, radii_[14] = {}, percentages_[14] = {};
  bool feedOn_ = false, hasBase_ = false;
  TVectorRecord currentFeed_{};
  // Below any usable feed, so the first feed worked out counts as a change and is written.
  float lastFeed_ = -1.0f;
  uint8_t previousType_ = 0;
  double previousZ_ = kNoPreviousZ;
  double previousDistance_ = -1.0;
};

}  // namespace

bool FitArcsInRecords(const TVectorRecord* input, int32_t count, std::vector<TVectorRecord>& output, int32_t mode,
                      double largestSweep, double tolerance, double largestRadius, const TArcFeedSettings& feeds) {
  output.clear();
  if (input == nullptr || count <= 0) return true;
  output.reserve(size_t(count) + 16);
  TArcFitter fitter(output, mode, largestSweep, tolerance, largestRadius, feeds);
  const bool progress = mode >= 0 && count > 20000;
  if (progress) StartProgressBar(count);
  for (int32_t i = 0; i < count; ++i) {
    fitter.Take(input[i]);
    if (i % kEscCheckEvery == kEscCheckEvery - 1) {
      // Only this fitting's own Esc stops it: an error code left by earlier
      // work (a menu closed with Esc) would cut the output short unasked.
      if (CheckEscapeAbort() != 0) {
        // Writes the pending points, so the partial output ends at the last point taken.
        fitter.Finish();
        return false;
      }
      if (progress) UpdateProgressBar(i);
    }
  }
  fitter.Finish();
  return true;
}

bool FitArcsInVectorFile(const std::string& source, const std::string& target, int32_t mode, double largestSweep,
                         double tolerance, double largestRadius) {
  TVectorArray input;
  if (!LoadVectorFileToBuffer(source, input)) return false;  // not read whole: told by the read
  if (input.count <= 0) {
    FreeVectorBuffer(input);
    return true;
  }
  TArcFeedSettings feeds{};
  GetParamBlock(kArcFeedBlock, &feeds, sizeof feeds);
  std::vector<TVectorRecord> output;
  const bool whole = FitArcsInRecords(input.records, input.count, output, mode, largestSweep, tolerance,
                                      largestRadius, feeds);
  FreeVectorBuffer(input);
  if (!whole) return false;  // stopped by the operator: ErrorCode 1, the target untouched
  // The array borrows the storage of output, which keeps ownership; it must not be released with
  // FreeVectorBuffer.
  TVectorArray result;
  result.records = output.data();
  result.count = int32_t(output.size());
  result.capacity = result.count;
  return WriteVectorBufferToFile(target, result);
}
