// Smoothing of stair-step contours.
#include "model/step_smoothing.h"

#include <cmath>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/arcs_to_points.h"
#include "model/model_hooks.h"
#include "model/record_stream.h"
#include "model/vector_records.h"

namespace {

constexpr double kSameStepPoint = 0.001;   // mm
// Lengths are compared with this margin: traced points are multiples of the
// pixel size held in floats, and a step of exactly L must not count as
// longer than L by its rounding.
constexpr double kLengthMargin = 1e-6;
constexpr double kSharpTurn = 3.2855752;  // |u1 + u2|^2 below this: a turn of more than 50 degrees
constexpr double kMarkSmooth = 9999;
constexpr double kMarkCorner = 10000;
constexpr double kMarkRemoved = 20000;
constexpr int kSplineDegree = 3;
constexpr int kSplinePointsPerSpan = 5;
constexpr int kNoPoint = -1;     // no neighbour: past an open contour's end
constexpr int kCameBack = -2;    // a walk came back to where it began

struct TStepPoint {
  double x, y;
  double z;  // the length of the segment that ends here, then the mark
};

double Distance(const TStepPoint& a, const TStepPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool Finite(double v) { return std::isfinite(v) && std::fabs(v) < 1e30; }

// True at b when the turn a-b-c is more than 50 degrees (false for a zero-length segment).
bool SharpTurn(const TStepPoint& a, const TStepPoint& b, const TStepPoint& c) {
  const double g = Distance(a, b), m = Distance(b, c);
  if (!(g > 0.0) || !(m > 0.0)) return false;
  const double sx = (b.x - a.x) / g + (c.x - b.x) / m, sy = (b.y - a.y) / g + (c.y - b.y) / m;
  return sx * sx + sy * sy < kSharpTurn;
}

// One contour in the smoother's store.
class TStepContour {
 public:
  std::vector<TStepPoint> p;
  bool closed = false;

  int Count() const { return static_cast<int>(p.size()); }
  bool Removed(int i) const { return p[size_t(i)].z == kMarkRemoved; }

  // The neighbour one way, skipping removed points; kNoPoint past an open end.
  // On a closed contour the last point stands also for the first.
  int Step(int i, int dir) const {
    const int n = Count();
    for (int k = 0; k < n; ++k) {
      if (closed) {
        i += dir;
        if (i > n - 1) i = 1;
        if (i < 1) i = n - 1;
      } else {
        i += dir;
        if (i < 0 || i > n - 1) return kNoPoint;
      }
      if (!Removed(i)) return i;
    }
    return kNoPoint;
  }

  // From r one way to the first point farther than limit from r: an open
  // contour's end when it runs out first, kCameBack when it comes back to r.
  int Walk(int r, int dir, double limit) const {
    int j = r;
    for (;;) {
      const int next = Step(j, dir);
      if (next == kNoPoint) return j == r ? kNoPoint : j;
      if (next == r) return kCameBack;
      if (Distance(p[size_t(next)], p[size_t(r)]) > limit) return next;
      j = next;
    }
  }

  bool SharpAt(int r, double s) const {
    const int b = Walk(r, -1, s), f = Walk(r, 1, s);
    if (b < 0 || f < 0) return false;
    return SharpTurn(p[size_t(b)], p[size_t(r)], p[size_t(f)]);
  }
};

// Marks the contour's points: 9999 smooth, 10000 kept corner, 20000
// removed. False when a walk came back round a closed contour.
bool MarkContour(TStepContour& c, double step, double minimumCorner, double search) {
  using TEntry = std::pair<double, int>;
  std::priority_queue<TEntry, std::vector<TEntry>, std::greater<TEntry>> shortest;
  for (int i = 1; i < c.Count(); ++i)
    if (c.p[size_t(i)].z <= step + kLengthMargin) shortest.push({c.p[size_t(i)].z, i});
  const double wide = 2.0 * search;
  while (!shortest.empty()) {
    const int r = shortest.top().second;
    shortest.pop();
    TStepPoint& pr = c.p[size_t(r)];
    if (pr.z >= kMarkSmooth) continue;  // marked since it was queued
    const int b = c.Walk(r, -1, search), f = c.Walk(r, 1, search);
    if (b == kCameBack || f == kCameBack) return false;
    if (b == kNoPoint || f == kNoPoint) {
      // An open contour's end point: nothing round it to straighten.
      pr.z = kMarkSmooth;
      continue;
    }
    if (c.Step(b, 1) == r && c.Step(f, -1) == r) {
      const bool corner = c.SharpAt(r, wide) && Distance(c.p[size_t(b)], pr) >= minimumCorner - kLengthMargin &&
                          Distance(pr, c.p[size_t(f)]) >= minimumCorner - kLengthMargin;
      pr.z = corner ? kMarkCorner : kMarkSmooth;
      continue;
    }
    // Where the line through b and its successor meets the line through
    // f's predecessor and f.
    const TStepPoint& b0 = c.p[size_t(b)];
    const TStepPoint& b1 = c.p[size_t(c.Step(b, 1))];
    const TStepPoint& f0 = c.p[size_t(c.Step(f, -1))];
    const TStepPoint& f1 = c.p[size_t(f)];
    const double dx1 = b1.x - b0.x, dy1 = b1.y - b0.y, dx2 = f1.x - f0.x, dy2 = f1.y - f0.y;
    const double den = dx1 * dy2 - dy1 * dx2;
    bool met = false;
    TStepPoint x{0, 0, 0};
    if (std::fabs(den) > 1e-12 * (std::fabs(dx1 * dy2) + std::fabs(dy1 * dx2))) {
      const double t = ((f0.x - b0.x) * dy2 - (f0.y - b0.y) * dx2) / den;
      x = {b0.x + t * dx1, b0.y + t * dy1, 0};
      met = Finite(x.x) && Finite(x.y) && Distance(x, pr) < search;
    }
    if (!met) {
      pr.z = kMarkSmooth;
      continue;
    }
    const bool sharp = c.SharpAt(r, wide);
    for (int j = c.Step(b, 1); j != f && j >= 0; j = c.Step(j, 1)) c.p[size_t(j)].z = kMarkRemoved;
    if (sharp) {
      pr = {x.x, x.y, kMarkCorner};
      if (c.closed && r == c.Count() - 1) c.p[0] = {x.x, x.y, kMarkCorner};
    } else {
      pr.z = kMarkSmooth;
    }
  }
  return true;
}

// Writes one contour's records through the spline window.
class TContourWriter {
 public:
  TContourWriter(std::vector<TVectorRecord>& out, double step) : out_(out), step_(step) {}

  bool numericFault = false;

  void Write(double x, double y) {
    if (!Finite(x) || !Finite(y)) {
      numericFault = true;
      return;
    }
    if (written_ && std::fabs(x - lastX_) < kSameStepPoint && std::fabs(y - lastY_) < kSameStepPoint) return;
    TVectorRecord r{};
    r.type = written_ ? kRecLinePoint : kRecContourStart;
    r.x = static_cast<float>(x);
    r.y = static_cast<float>(y);
    out_.push_back(r);
    if (!written_) {
      firstX_ = x;
      firstY_ = y;
    }
    written_ = true;
    lastX_ = x;
    lastY_ = y;
  }
  TStepPoint Last() const { return {lastX_, lastY_, 0}; }

  // Closes a closed contour on its first written point.
  void Close() {
    if (written_ && (std::fabs(lastX_ - firstX_) > kSameStepPoint || std::fabs(lastY_ - firstY_) > kSameStepPoint)) {
      TVectorRecord r{};
      r.type = kRecLinePoint;
      r.x = static_cast<float>(firstX_);
      r.y = static_cast<float>(firstY_);
      out_.push_back(r);
    }
  }

  // A kept corner begins a curve.
  void BeginCurve(const TStepPoint& corner) {
    InitSplineBuilder(builder_, kSplineDegree, kSplinePointsPerSpan);
    AddSplineWindowPoint(Record(corner), builder_);
    pending_.assign(1, corner);
  }
  void AddCurvePoint(const TStepPoint& q) {
    AddSplineWindowPoint(Record(q), builder_);
    pending_.push_back(q);
    WriteOutput();
  }
  // Ends the curve at the corner (written too).
  void EndCurve(const TStepPoint& corner) {
    if (builder_.windowCount >= 254) {
      AddSplineWindowPoint(Record(corner), builder_);
      WriteOutput();
      FlushSplineWindow(builder_);
      WriteOutput();
    } else {
      // Too few points for a span: each point between its neighbours
      // becomes the midpoints of its two segments, at most one step from it.
      pending_.push_back(corner);
      for (size_t i = 1; i + 1 < pending_.size(); ++i) {
        WriteToward(pending_[i], pending_[i - 1]);
        WriteToward(pending_[i], pending_[i + 1]);
      }
    }
    Write(corner.x, corner.y);
  }

  TCurveBuilder& Builder() { return builder_; }
  double Step() const { return step_; }

 private:
  static TVectorRecord Record(const TStepPoint& p) {
    TVectorRecord r{};
    r.type = kRecLinePoint;
    r.x = static_cast<float>(p.x);
    r.y = static_cast<float>(p.y);
    return r;
  }
  void WriteOutput() {
    if (builder_.windowCount != 255) return;
    for (int i = 0; i < builder_.splineCount; ++i) Write(builder_.splineOutput[i].x, builder_.splineOutput[i].y);
  }
  void WriteToward(const TStepPoint& b, const TStepPoint& a) {
    double dx = (a.x - b.x) / 2, dy = (a.y - b.y) / 2;
    const double len = std::hypot(dx, dy);
    if (len > step_) {
      dx *= step_ / len;
      dy *= step_ / len;
    }
    Write(b.x + dx, b.y + dy);
  }

  std::vector<TVectorRecord>& out_;
  double step_;
  TCurveBuilder builder_;
  std::vector<TStepPoint> pending_;
  bool written_ = false;
  double lastX_ = 0, lastY_ = 0, firstX_ = 0, firstY_ = 0;
};

// The corner test of the writing walk at p between the last written point
// and the next point.
bool KeptCorner(const TStepPoint& w, const TStepPoint& p, const TStepPoint& n, double minimumCorner) {
  const double g = Distance(w, p), m = Distance(p, n);
  if (!(g > minimumCorner + kLengthMargin) || !(m > minimumCorner + kLengthMargin)) return false;
  return g > 10.0 * m || m > 10.0 * g || SharpTurn(w, p, n);
}

// The points left after marking, in order; a closed contour without its
// repeated last point.
void KeptPoints(const TStepContour& c, std::vector<TStepPoint>& kept) {
  kept.clear();
  const int last = c.closed ? c.Count() - 1 : c.Count();
  for (int i = 0; i < last; ++i)
    if (!c.Removed(i)) kept.push_back(c.p[size_t(i)]);
  // A closed contour's first point stands for its last one.
  if (c.closed && !kept.empty() && c.p[size_t(c.Count() - 1)].z == kMarkCorner) kept[0].z = kMarkCorner;
}

// Writes the points first..last of the sequence as curves between kept
// corners, from the corner at first to the corner at last; the indices of
// the corners kept on the way go to corners when it is given.
void WriteRun(TContourWriter& w, const std::vector<TStepPoint>& s, size_t first, size_t last, double minimumCorner,
              std::vector<size_t>* corners = nullptr) {
  w.Write(s[first].x, s[first].y);
  w.BeginCurve(s[first]);
  for (size_t j = first + 1; j < last; ++j) {
    const TStepPoint& q = s[j];
    const bool corner = q.z == kMarkCorner || KeptCorner(w.Last(), q, s[j + 1], minimumCorner);
    if (corner) {
      if (corners != nullptr) corners->push_back(j);
      w.EndCurve(q);
      w.BeginCurve(q);
    } else {
      w.AddCurvePoint(q);
    }
  }
  w.EndCurve(s[last]);
}

// A closed contour without any corner: the spline runs round it, fed one
// window ahead so that its first and last spans join smoothly.
void WriteRing(TContourWriter& w, const std::vector<TStepPoint>& s) {
  const size_t n = s.size();
  TCurveBuilder& b = w.Builder();
  InitSplineBuilder(b, kSplineDegree, kSplinePointsPerSpan);
  std::vector<TVectorRecord> points;
  auto feed = [&](const TStepPoint& q, bool keep) {
    TVectorRecord r{};
    r.type = kRecLinePoint;
    r.x = static_cast<float>(q.x);
    r.y = static_cast<float>(q.y);
    AddSplineWindowPoint(r, b);
    if (keep && b.windowCount == 255) points.insert(points.end(), b.splineOutput, b.splineOutput + b.splineCount);
  };
  for (int k = kSplineDegree; k >= 1; --k) feed(s[(n - size_t(k)) % n], false);
  feed(s[0], false);
  for (size_t i = 1; i < n; ++i) feed(s[i], true);
  feed(s[0], true);
  if (points.empty()) return;
  w.Write(points.back().x, points.back().y);
  for (const TVectorRecord& r : points) w.Write(r.x, r.y);
  w.Close();
}

void WriteContour(TContourWriter& w, const TStepContour& c, double minimumCorner) {
  std::vector<TStepPoint> s;
  KeptPoints(c, s);
  if (s.empty()) return;
  if (!c.closed) {
    if (s.size() == 1) w.Write(s[0].x, s[0].y);
    else WriteRun(w, s, 0, s.size() - 1, minimumCorner);
    return;
  }
  const size_t n = s.size();
  if (n < 4) {
    for (const TStepPoint& q : s) w.Write(q.x, q.y);
    w.Close();
    return;
  }
  // Begin at a kept corner, so that the contour's start is one: the first
  // one a walk from the first point keeps.
  std::vector<TStepPoint> ring;
  ring.reserve(n + 1);
  size_t start = 0;
  if (s[0].z != kMarkCorner) {
    for (size_t i = 0; i <= n; ++i) ring.push_back(s[i % n]);
    std::vector<TVectorRecord> scratch;
    TContourWriter trial(scratch, w.Step());
    std::vector<size_t> corners;
    WriteRun(trial, ring, 0, n, minimumCorner, &corners);
    if (corners.empty()) {
      WriteRing(w, s);
      return;
    }
    start = corners.front();
    ring.clear();
  }
  for (size_t i = 0; i <= n; ++i) ring.push_back(s[(start + i) % n]);
  WriteRun(w, ring, 0, n, minimumCorner);
  w.Close();
}

}  // namespace

void GetStepSmoothingThresholds(int mode, double step, double& minimumCorner, double& search) {
  switch (mode) {
    case 0: minimumCorner = 4.0 * step; search = step / 2.0; break;
    case 3: minimumCorner = step; search = 3.0 * step; break;
    default: minimumCorner = 2.0 * step; search = 3.0 * step; break;
  }
}

TStepSmoothingResult SmoothStaircaseContours(const std::string& source, const std::string& target, int mode,
                                             int minimumPoints, double step) {
  if (!Finite(step) || !(step > 1e-9)) return kStepSmoothingNumeric;
  double minimumCorner = 0, search = 0;
  GetStepSmoothingThresholds(mode, step, minimumCorner, search);

  QuietFileError = 0;
  plat::TPasFile in;
  plat::Assign(in, source);
  ResetFileQuiet(in, kVectorRecordSize, 0);
  if (QuietFileError != 0) return kStepSmoothingFailed;
  TRecordFileReader reader;
  StartRecordFileReader(reader, in, kVectorRecordSize, 5000, BlockReadQuiet);
  plat::TPasFile outFile;
  plat::Assign(outFile, target);
  RewriteFileQuiet(outFile, kVectorRecordSize);
  if (QuietFileError != 0) {
    CloseFileQuiet(in);
    ShowMessageNumber(10000 + QuietFileError);
    return kStepSmoothingFailed;
  }
  TRecordFileWriter writer;
  StartRecordFileWriter(writer, outFile, kVectorRecordSize, 5000, BlockWriteQuiet);

  TStepSmoothingResult result = kStepSmoothingDone;
  TStepContour contour;
  std::vector<TVectorRecord> written;
  TVectorRecord r{};
  bool haveStart = false;  // r holds the start of the next contour
  for (;;) {
    // Read one contour: its start and the line points after it.
    while (!haveStart && GetRecord(reader, &r)) {
      if (r.type == kRecContourStart) haveStart = true;
      else if (r.type == kRec3DPoint) result = kStepSmoothingFailed;
      else if (r.type == kRecLinePoint) result = kStepSmoothingFailed;
      if (result != kStepSmoothingDone) {
        ShowMessageNumber(r.type == kRec3DPoint ? kMsgSmooth3DPoint : kMsgSmoothBadContour);
        break;
      }
    }
    if (result != kStepSmoothingDone || !haveStart) break;
    contour.p.clear();
    haveStart = false;
    bool numeric = false;
    auto add = [&](const TVectorRecord& q) {
      if (!Finite(q.x) || !Finite(q.y)) numeric = true;
      const TStepPoint pt{q.x, q.y, 0.0};
      contour.p.push_back(pt);
    };
    add(r);
    while (GetRecord(reader, &r)) {
      if (r.type == kRecContourStart) {
        haveStart = true;
        break;
      }
      if (r.type == kRec3DPoint) {
        ShowMessageNumber(kMsgSmooth3DPoint);
        result = kStepSmoothingFailed;
        break;
      }
      if (r.type != kRecLinePoint) continue;
      if (contour.Count() >= kSmoothMaxContourPoints) {
        ShowErrorText(MessageNumberText(kMsgSmoothBadContour) + " 3");
        result = kStepSmoothingFailed;
        break;
      }
      add(r);
    }
    if (result != kStepSmoothingDone) break;
    if (numeric) {
      result = kStepSmoothingNumeric;
      break;
    }
    if (contour.Count() < minimumPoints) continue;
    for (int i = 1; i < contour.Count(); ++i)
      contour.p[size_t(i)].z = Distance(contour.p[size_t(i - 1)], contour.p[size_t(i)]);
    const TStepPoint& first = contour.p.front();
    const TStepPoint& last = contour.p.back();
    contour.closed = contour.Count() > 2 && std::fabs(first.x - last.x) <= kSameStepPoint &&
                     std::fabs(first.y - last.y) <= kSameStepPoint;
    const bool keep = MarkContour(contour, step, minimumCorner, search) || !contour.closed;
    if (keep) {
      written.clear();
      TContourWriter w(written, step);
      WriteContour(w, contour, minimumCorner);
      if (w.numericFault) {
        result = kStepSmoothingNumeric;
        break;
      }
      PutRecords(writer, written.data(), static_cast<int64_t>(written.size()));
    }
    if (ModelUiDoor.checkEscape() != 0) {
      result = kStepSmoothingAborted;
      break;
    }
    if (!haveStart) break;
  }
  FlushRecordFileWriter(writer);
  CloseFileQuiet(outFile);
  CloseFileQuiet(in);
  if (result == kStepSmoothingDone && writer.failed) {
    ShowMessageNumber(8);
    result = kStepSmoothingFailed;
  }
  return result;
}
