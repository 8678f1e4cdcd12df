// Island engraving of the path list.
//
// Sections: profile steps and small file helpers; contour ranges and
// island groups; the depth band; modes 2 and 3; the dispatch and the
// command.
#include "relief/operations/island_engraving.h"

#include <algorithm>
#include <cmath>

#include "cad/contour_direction.h"
#include "frame/file_copy.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/vector_store.h"
#include "paths/contour_offset.h"
#include "paths/contour_order.h"
#include "relief/operations/distance_engraving.h"
#include "paths/method_machining.h"
#include "paths/offset_results.h"
#include "paths/offset_tolerances.h"
#include "paths/path_errors.h"
#include "paths/radius_compensation.h"
#include "paths/self_intersection.h"
#include "paths/vector_cleanup.h"
#include "relief/operations/depth_profile_editor.h"
#include "relief/operations/depth_profile_engraving.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/extents.h"
#include "view/graphic_window.h"
#include "view/redraw.h"

namespace {

// Engraves the contours of the path list as paths with depth. The command first reduces, orients
// and checks the list in work files, then hands it whole or group by group to the dispatch, which
// picks one of four methods. The two methods held here offset the group round after round, with
// the last path of one round as the source of the next, and collect their results in scratch files
// that are sorted at the end. Steps pass data through the named work files and report through the
// global ErrorCode, so the order of writes and of error tests matters.
constexpr const char* kIePrepared = "VekAR1.TMP";
constexpr const char* kIeScratch2 = "VekAR2.TMP";
constexpr const char* kIeBandSource = "VekAR3.TMP";
constexpr const char* kIeStep = "VekAR4.TMP";
constexpr const char* kIeCollectA = "VekAR8.TMP";
constexpr const char* kIeCollectB = "VekAR9.TMP";
constexpr const char* kIeProfile = "VekAR12.TMP";

// Also the ordinary end of the rounds: modes 2 and 3 take this code as "no room left", set it back
// to 0 and sort what they have collected.
constexpr int32_t kIeNothing = 100;
constexpr int32_t kIeOutside = 104;
constexpr int32_t kIeShortWrite = 50;
// ReadProfileStepOf raises narrower steps to exactly this value, so a test for "no step" has to be
// <= and not <.
constexpr float kIeLeastStep = 0.0001f;
constexpr float kIeExtentMargin = 0.01f;
constexpr float kIeInnerLimit3 = 0.6283185f;  // 36 degrees
// A stop for rounds that would go on without end. Reaching it sets kIeNothing, so the paths
// collected so far are still sorted.
constexpr int kIeRoundsMax = 100000;
constexpr int16_t kIeMsgNothing = 42;
constexpr int16_t kIeMsgNoProfile = 28;

float IeRadians(float d) { return d * float(kPi / 180.0); }
std::string IeOutput() { return BuildWLayerFileName(kEngravingOutputLayer); }

// State of one RunEngravingMode call. The rounds work on copies of group, because the group file
// is needed unchanged at the end as the reference for sorting.
struct TIeRun {
  TCompensationSettings s{};
  float c = 1;
  std::string group, output;
  std::vector<TVectorRecord> profile;
  TExtentsPair E{};  // the extent the paths of a round are tested against
  bool escaped = false;
};

TProfileStep IeStep(const TIeRun& run, int32_t n) { return ReadProfileStepOf(run.profile, n); }

TExtentsPair IeExtent(const std::string& name, float grow) {
  TExtentsPair e{};
  GetVectorFileExtentOwnBuffer(name, true, e);
  GrowExtents(e, grow);
  return e;
}

// Whether a point of the file lies outside the extent.
bool IeLeavesExtent(const std::string& name, const TExtentsPair& e) {
  std::vector<TVectorRecord> r;
  // With no records read the result is false, so an empty offset file does not count as having
  // left the extent.
  ReadVectorRecords(name, -1, r);
  for (const TVectorRecord& v : r)
    if (v.type == kRecContourStart || IsContourPointType(v.type))
      if (v.x < e.minCorner.x || v.x > e.maxCorner.x || v.y < e.minCorner.y || v.y > e.maxCorner.y) return true;
  return false;
}

void IeAppend(const std::string& source, const std::string& target) { CopyFileBytes(source, target, true); }

// The tolerance follows the profile: a twentieth of the last step, so a step of 0.2 gives 0.01. It
// runs on a round's result before that is offset again.
void IeThin(const std::string& name, float lastStep) {
  OptimizeVectorFile(name, 3, 0, 256, 0.00555625, 0.05 * lastStep, 0.000028, 0.01, 0.001);
}

// Code 1 stops the loops that run while ErrorCode <= 0. As it is not kIeNothing, modes 2 and 3
// then skip the sorting, and RunEngravingMode clears codes above 1 only, so the group loop can
// stop too.
void IePollEsc(TIeRun& run) {
  if (CheckEscapeAbort() != 0) {
    ErrorCode = 1;
    run.escaped = true;
  }
}

}  // namespace

// --- profile steps and 3D contours -----------------------------------------------------------

TProfileStep ReadProfileStepOf(const std::vector<TVectorRecord>& p, int32_t n) {
  const int32_t count = int32_t(p.size());
  if (count < 2) return {};
  // With 5 records n is held in 1 to 4, so n = 9 reads records 3 and 4 again. The profile
  // therefore has no end of its own here, and callers need another limit.
  n = std::clamp<int32_t>(n, 1, count - 1);
  TProfileStep s;
  s.dx = std::max(std::fabs(p[size_t(n)].x - p[size_t(n - 1)].x), kIeLeastStep);
  // std::max passes a NaN first argument through, and a NaN step would make the callers' width
  // sums fail every comparison. As the least step it counts as no step.
  if (!std::isfinite(s.dx)) s.dx = kIeLeastStep;
  s.x = p[size_t(n)].x;
  s.y = p[size_t(n)].y;
  return s;
}

void AppendContoursAtDepth(const std::string& source, const std::string& target, float depth) {
  std::vector<TVectorRecord> in, out;
  ReadVectorRecords(source, -1, in);
  TVectorRecord previous{};
  bool started = false, firstPoint = false;
  for (const TVectorRecord& r : in) {
    if (r.type == kRecContourStart) {
      TVectorRecord s = r;
      // The start record itself carries no depth. The depth begins with the 3D point added below,
      // once a contour point follows.
      s.z = 0;
      out.push_back(s);
      previous = r;
      started = true;
      firstPoint = true;
      continue;
    }
    // Points before the first start have no contour to belong to and are dropped, as are records
    // that are not contour points.
    if (!started || !IsContourPointType(r.type)) continue;
    if (firstPoint) {
      TVectorRecord s = previous;
      s.type = kRec3DPoint;
      s.z = depth;
      out.push_back(s);
      firstPoint = false;
    }
    // previous moves on only when a point is kept, so the comparison is with the last point
    // written and not with the last one read.
    if (TestPointsCoincide(r, previous)) continue;
    TVectorRecord p = r;
    p.type = kRec3DPoint;
    p.z = depth;
    out.push_back(p);
    previous = r;
  }
  // With nothing to append the target stays untouched and no error is set.
  if (!out.empty() && !WriteVectorRecords(target, out.data(), out.size(), true)) ErrorCode = kIeShortWrite;
}

// --- contour ranges and island groups -------------------------------------------------------

std::vector<TIslandContourRange> ListContourRanges(const std::vector<TVectorRecord>& r) {
  std::vector<TIslandContourRange> list;
  for (int32_t i = 0; i < int32_t(r.size()); ++i) {
    const TVectorRecord& v = r[size_t(i)];
    if (v.type == kRecContourStart) {
      // first == last means a start without any record after it. Such a range is removed before
      // the next is added, and once more after the loop for the last one.
      if (!list.empty() && list.back().first == list.back().last) list.pop_back();
      if (int32_t(list.size()) >= kEngravingContourMax) break;
      TIslandContourRange c;
      c.first = c.last = i;
      c.minX = c.maxX = v.x;
      c.minY = c.maxY = v.y;
      list.push_back(c);
    } else if (!list.empty()) {
      TIslandContourRange& c = list.back();
      // Records of every other type belong to the range too, so copying first to last takes the
      // contour over complete even where a record does not widen the extent.
      c.last = i;
      if (v.type == kRecLinePoint || v.type == kRec3DPoint) {
        const float x = v.x, y = v.y;  // copies of the packed members
        c.minX = std::min(c.minX, x);
        c.maxX = std::max(c.maxX, x);
        c.minY = std::min(c.minY, y);
        c.maxY = std::max(c.maxY, y);
      }
    }
  }
  if (!list.empty() && list.back().first == list.back().last) list.pop_back();
  return list;
}

// For a square outer contour from 0 to 10 and a start at (5, 5), the edge at x 0 is to the left
// and the one at 10 is not: one crossing, inside. From (12, 5) both edges count: two, outside. No
// edge is added from the last point back to the start, so outer has to end where it began.
bool TestStartInsideGroup(const std::vector<TVectorRecord>& r, const TIslandContourRange& outer,
                          const TIslandContourRange& inner) {
  const double px = r[size_t(inner.first)].x;
  double py = r[size_t(inner.first)].y;
  for (int attempt = 0; attempt < 50; ++attempt) {
    int crossings = 0;
    bool vertex = false;
    for (int32_t i = outer.first + 1; i <= outer.last && !vertex; ++i) {
      const TVectorRecord& b = r[size_t(i)];
      if (b.type != kRecLinePoint && b.type != kRec3DPoint) continue;
      const TVectorRecord& a = r[size_t(i - 1)];
      // A level edge cannot be crossed by the level line, and it would divide by zero below.
      if (a.y == b.y) continue;
      // A line through a vertex touches two edges at once and could count them twice or not at
      // all, so the whole count is given up and begun again a little higher.
      if (a.y == py || b.y == py) {
        vertex = true;
        break;
      }
      const double t = (py - a.y) / (double(b.y) - a.y);
      if (!(t > 0 && t < 1)) continue;
      if (a.x + t * (double(b.x) - a.x) < px) ++crossings;
    }
    if (!vertex) return crossings % 2 == 1;
    py += 0.0002;
  }
  // All fifty heights, spread over about 0.01, met a vertex: the contour counts as not inside.
  return false;
}

// Sweeps a grid from the top left, row by row downwards, and at each grid point takes the contours
// whose upper left corner is in reach, nearest first. The numbers in a group are indexes into c,
// which is filled here, so the caller must use them with this c and the same r.
std::vector<std::vector<int32_t>> PickEngravingGroups(const std::vector<TVectorRecord>& r,
                                                      std::vector<TIslandContourRange>& c) {
  std::vector<std::vector<int32_t>> groups;
  if (r.size() < 4) return groups;
  c = ListContourRanges(r);
  if (c.empty()) return groups;
  float minX = c[0].minX, maxX = c[0].maxX, minY = c[0].minY, maxY = c[0].maxY;
  for (const TIslandContourRange& k : c) {
    minX = std::min(minX, k.minX), maxX = std::max(maxX, k.maxX);
    minY = std::min(minY, k.minY), maxY = std::max(maxY, k.maxY);
  }
  // A twentieth of the extent, but at least 2: a width of 100 gives steps of 5, a width of 30
  // gives 2 and not 1.5.
  const double stepX = std::max(2.0, (double(maxX) - minX) / 20), stepY = std::max(2.0, (double(maxY) - minY) / 20);
  for (double y = maxY; y >= minY; y -= stepY) {
    for (double x = minX;; x += stepX) {
      // Stays at the same grid point until no open contour is in reach; each pass marks at least
      // one as done, so it ends.
      for (;;) {
        int32_t best = -1;
        double bestD = 10000;
        for (int32_t i = 0; i < int32_t(c.size()); ++i) {
          const TIslandContourRange& k = c[size_t(i)];
          // In reach means that the upper left corner is at most one step to the right of x and at
          // most one step below y.
          if (k.done || k.maxY < y - stepY || k.minX > x + stepX) continue;
          const double d = std::hypot(k.minX - x, k.maxY - y);
          if (d < bestD) {
            bestD = d;
            best = i;
          }
        }
        if (best < 0) break;
        std::vector<int32_t> g{best};
        TIslandContourRange& o = c[size_t(best)];
        o.done = true;
        for (int32_t i = 0; i < int32_t(c.size()); ++i) {
          TIslandContourRange& k = c[size_t(i)];
          // The extent is the cheap test and comes first. It does not suffice alone: a contour in
          // the notch of an L lies within the extent of the L but not inside it, which the
          // crossing count finds out.
          if (k.done || k.minX < o.minX || k.maxX > o.maxX || k.minY < o.minY || k.maxY > o.maxY) continue;
          if (!TestStartInsideGroup(r, o, k)) continue;
          // Keeps the contour from being picked later as the outer contour of a group of its own.
          // Contours nested more deeply join the same group.
          k.done = true;
          g.push_back(i);
        }
        groups.push_back(std::move(g));
      }
      // The test stands after the search, so each row also visits one grid point beyond the right
      // edge.
      if (x > maxX) break;
    }
  }
  return groups;
}

// --- the depth band --------------------------------------------------------------------------

namespace {

// The clip at level P of EngraveBandFromOffset's records.
struct TIeBandWriter {
  std::vector<TVectorRecord> out;
  // P is the depth above which the path is cut away, X the full depth of the band. Both must be
  // set before the first Emit.
  float P = 0, X = 0;
  TVectorRecord L{};  // the last record passed in
  bool hasL = false;
  // The last record stored in out. It differs from L as soon as a record has been clipped, and is
  // what new cuts are compared with.
  TVectorRecord written{};
  bool hasWritten = false;
  // Set once a point comes within 0.005 of X. If it stays false, the band did not get down to its
  // depth and the caller is told kIeNothing.
  bool reached = false;

  void Write(uint8_t type, float x, float y, float z) {
    TVectorRecord r{};
    r.type = type;
    r.x = x;
    r.y = y;
    r.z = z;
    out.push_back(r);
    written = r;
    hasWritten = true;
    if (type != kRecContourStart && z >= X - 0.005f) reached = true;
  }
  // Keeps the parts of the path at depth P or deeper and cuts segments that pass through P. With P
  // 0.5, a segment from x 0, z 0.2 to x 6, z 0.8 has t 0.5: a new contour starts at x 3, gets a
  // point there at depth 0.5 and goes on to x 6.
  void Emit(const TVectorRecord& r) {
    const bool deep = r.z >= P, lDeep = hasL && L.z >= P;
    if (r.type == kRecContourStart) {
      // Starts arrive with z 0, so for P above 0 they are not copied. The new start comes from the
      // cut where the path first gets down to P.
      if (deep && (!hasL || lDeep)) Write(r.type, r.x, r.y, r.z);
    } else if (deep && (!hasL || lDeep)) {
      Write(r.type, r.x, r.y, r.z);
    } else if (hasL && deep != lDeep && r.z != L.z) {
      const float t = (P - L.z) / (r.z - L.z);
      const float cx = L.x + t * (r.x - L.x), cy = L.y + t * (r.y - L.y);
      // A cut within 0.009 of the last written point adds no second point there. If only the depth
      // differs, a point at P is added without a new start, so the path stays in one piece.
      const bool far = !hasWritten || std::fabs(cx - written.x) > 0.009f || std::fabs(cy - written.y) > 0.009f;
      if (far) {
        if (deep) Write(kRecContourStart, cx, cy, 0);
        Write(kRec3DPoint, cx, cy, P);
      } else if (!hasWritten || std::fabs(P - written.z) > 0.009f) {
        Write(kRec3DPoint, cx, cy, P);
      }
      if (deep) Write(r.type, r.x, r.y, r.z);
    }
    // Kept even when nothing was written, since the next segment begins at the unclipped point.
    L = r;
    hasL = true;
  }
};

// Depth on an arc of radius R, from 0 at f 0 to the full depth at f 1. With c 0.6 and X 1 the
// caller finds root 0.8 and R 5: f 1 gives 5 * (1 - 0.8) = 1, f 0.5 gives about 0.23. The lower
// bound of 0 keeps the root real when c * f exceeds 1.
float IeRoundDepth(float c, float R, float f) {
  const double q = double(c) * f;
  return float(R * (1 - std::sqrt(std::max(0.0, 1 - q * q))));
}

// The engine's last offset as a 3D band of depth X at width w (see the
// header): target written anew; error 100 when the band never reached X.
void EngraveBandFromOffset(const std::string& target, uint8_t side, float c, float X, float P, float s, float w, float W,
                           const TExtentsPair& E) {
  // Emptied before any return, so that after an error the callers, who reuse one step file, do not
  // find the band of the step before.
  EmptyVectorFile(target);
  if (!(w > 0)) {
    ErrorCode = kIeNothing;
    return;
  }
  ErrorCode = 0;
  w = std::max(w, 0.01f);
  SetDrawColorAndMode(kCopyMode, 13);
  WriteOffsetResultFiles("", kIeBandSource, side, W, w, 0, 0, 13, 1);
  if (IeLeavesExtent(kIeBandSource, E)) {
    ErrorCode = kIeOutside;
    return;
  }
  const double root = std::sqrt(std::max(0.0, 1 - double(c) * c));
  // c 0 makes root 1 and would divide by zero. R 0 then makes depthOf return 0 throughout.
  const float R = root < 1 ? float(X / (1 - root)) : 0.0f;
  auto depthOf = [&](float f) { return R > 0 ? IeRoundDepth(c, R, f) : 0.0f; };
  std::vector<TVectorRecord> src;
  ReadVectorRecords(kIeBandSource, -1, src);
  TIeBandWriter wr;
  wr.P = P;
  wr.X = X;
  TVectorRecord prev{};
  prev.type = kRecContourStart;
  float f0 = 0;
  // A start has been read but not passed on. It waits for the contour's next point, because only
  // the segment shows whether the path begins there or at a later zero crossing.
  bool pending = true;
  auto emit = [&](uint8_t type, float x, float y, float z) {
    TVectorRecord r{};
    r.type = type;
    r.x = x;
    r.y = y;
    r.z = z;
    wr.Emit(r);
  };
  auto emitStartAtPrevious = [&]() {
    emit(kRecContourStart, prev.x, prev.y, 0);
    emit(kRec3DPoint, prev.x, prev.y, depthOf(f0));
    pending = false;
  };
  for (const TVectorRecord& r : src) {
    if (std::fabs(r.x - prev.x) <= 0.001f && std::fabs(r.y - prev.y) <= 0.001f && r.type == prev.type) continue;
    // s scales the distance of z from 1: z 0.5 with s 2 gives f 0, and s 1 leaves f equal to z.
    // Parts with f below 0 lie outside the band and are cut off at the zero crossing.
    const float f = (r.z - 1) * s + 1;
    if (r.type == kRecLinePoint && f > 0) {
      if (pending && f0 >= 0) emitStartAtPrevious();
      if (f0 < 0 && std::fabs(f0 - f) > 0.001f) {
        // Share of the segment at which f passes 0: from f0 -0.25 to f 0.75 it is 0.25. The path
        // enters the band there with a new start, unless the writer has just written that point.
        const float t = f0 / (f0 - f);
        const float cx = prev.x + t * (r.x - prev.x), cy = prev.y + t * (r.y - prev.y);
        if (!wr.hasWritten || std::fabs(cx - wr.written.x) > 0.01f || std::fabs(cy - wr.written.y) > 0.01f) {
          emit(kRecContourStart, cx, cy, 0);
          emit(kRec3DPoint, cx, cy, 0);
          pending = false;
        }
      }
      emit(kRec3DPoint, r.x, r.y, depthOf(f));
    } else if (r.type != kRecLinePoint) {
      pending = true;
    } else if (f0 >= 0) {
      if (pending) emitStartAtPrevious();
      // The path leaves the band: it ends at the zero crossing with depth 0. If f hardly changes
      // there is no crossing to compute, and the division is avoided.
      if (std::fabs(f0 - f) > 0.001f) {
        const float t = f0 / (f0 - f);
        emit(kRec3DPoint, prev.x + t * (r.x - prev.x), prev.y + t * (r.y - prev.y), 0);
      }
    }
    prev = r;
    f0 = f;
  }
  if (!wr.out.empty() && !WriteVectorRecords(target, wr.out.data(), wr.out.size(), false)) {
    ErrorCode = kIeShortWrite;
    return;
  }
  if (!wr.reached) ErrorCode = kIeNothing;
}

// --- mode 3 ------------------------------------------------------------------------------------

void EngraveByProfileInward(TIeRun& run) {
  // k runs on through the profile over all rounds, while X, the distance from the round's source,
  // restarts at 0. With a width of 1 and steps of 0.4, round one engraves to 0.4 and 0.8; the
  // third step would reach 1.2, so it is handed back and begins round two from the offset at 0.8.
  const TCompensationSettings& s = run.s;
  EmptyVectorFile(kIeCollectB);
  const float W = ComputeOffsetTolerance(LayoutArea, s.engravingWidth);
  if (!(W >= 0.01f)) return;
  ErrorCode = 0;
  bool firstBand = true;
  int32_t k = 0;
  float largest = 0, lastStep = 0;
  CopyFileBytes(run.group, kIeScratch2, false);
  for (int round = 0; ErrorCode <= 0; ++round) {
    if (round >= kIeRoundsMax) {
      ErrorCode = kIeNothing;
      break;
    }
    // Taken before offsetting: an inward path has to stay within the extent of its own source,
    // give or take the margin.
    run.E = IeExtent(kIeScratch2, kIeExtentMargin);
    OffsetContourFile(kIeScratch2, s.sideFlag, W, IeRadians(s.secondRoundingAngle), kIeInnerLimit3);
    if (ErrorCode > 0) return;
    float X = 0, X1 = 0;
    bool band = false;
    do {
      ++k;
      X1 = X;
      const TProfileStep st = IeStep(run, k);
      lastStep = st.dx;
      X += st.dx;
      // The first step of a round is engraved even if it is wider than the width. Otherwise it
      // would be handed back each time and no round would get further.
      if (st.dx <= kIeLeastStep || (X > s.engravingWidth && band)) {
        --k;
        break;
      }
      largest = std::max(largest, st.dx);
      EngraveBandFromOffset(kIeStep, s.sideFlag, run.c, X, X1, 1.0f, X, W, run.E);
      // The very first band is kept even if it stops short of its depth, so that a narrow group
      // still gets an engraving. Later bands that fall short are dropped, and the error ends the
      // rounds.
      if (ErrorCode <= 0 || (firstBand && ErrorCode == kIeNothing)) {
        IeAppend(kIeStep, kIeCollectB);
        firstBand = false;
      }
      band = true;
      IePollEsc(run);
    } while (ErrorCode <= 0);
    if (ErrorCode > 0) break;
    // A round that engraved nothing would repeat itself for ever.
    if (!band) {
      ErrorCode = kIeNothing;
      break;
    }
    EmptyVectorFile(kIeStep);
    AssembleOffsetPath("", kIeStep, s.sideFlag, W, X1, 13, true);
    if (ErrorCode <= 0 && IeLeavesExtent(kIeStep, run.E)) ErrorCode = kIeOutside;
    if (ErrorCode > 0) break;
    CopyFileBytes(kIeStep, kIeScratch2, false);
    IeThin(kIeScratch2, lastStep);
  }
  if (ErrorCode == kIeOutside) {
    ShowTitledMessage(GetMessageLine(3240) + "\r\n" + GetMessageLine(3241));
    // After the message the error becomes the normal end, so the bands collected before the bad
    // offset are still put out.
    ErrorCode = kIeNothing;
  }
  if (ErrorCode != kIeNothing) return;
  ErrorCode = 0;
  EmptyVectorFile(kIeCollectA);
  SortContoursNearestFirst(kIeCollectB, kIeCollectA, run.group, true, s.linkAlways != 0, 5, largest);
  EngraveDepthProfileAlongPaths(run.group, kIeCollectA, run.output, s.engravingSpacing / 4);
}

// --- mode 2 ------------------------------------------------------------------------------------

void EngraveByProfileBothSides(TIeRun& run) {
  const TCompensationSettings& s = run.s;
  // Stays -1 until the first step inside is engraved, and goes to the sorting as it is then.
  float order = -1;
  EmptyVectorFile(kIeCollectA);
  int32_t k = 0;
  const TProfileStep first = IeStep(run, 1);
  ErrorCode = 0;
  const float W1 = ComputeOffsetTolerance(LayoutArea, std::fabs(first.x));
  // The reduced copy is the source for the outside offsets and for the first round inside; later
  // rounds overwrite it.
  ReduceContourPoints(run.group, kIeCollectB, GetCurrentLayerColour(), 0.0001f, -float(s.reductionMode), W1, 0.001f);
  bool firstInner = true;
  const int16_t colour = GetCurrentLayerColour();
  // Outside the contour: the steps of negative x, each at its own depth.
  if (!(first.x < -kIeLeastStep) || first.dx <= kIeLeastStep) {
    firstInner = false;
  } else if (W1 > 0.01f) {
    const TExtentsPair group = IeExtent(kIeCollectB, 0);
    OffsetContourFile(kIeCollectB, uint8_t(s.sideFlag ^ 1), W1, IeRadians(s.roundingAngle), float(kPi));
    TProfileStep st;
    do {
      ++k;
      st = IeStep(run, k);
      // A step that lies on the contour, within 0.0001 of x 0, is passed over: the loop goes on
      // but engraves nothing for it.
      if (st.x < -kIeLeastStep && st.dx > kIeLeastStep && ErrorCode <= 0) {
        EmptyVectorFile(kIeStep);
        AssembleOffsetPath("", kIeStep, uint8_t(s.sideFlag ^ 1), W1, std::fabs(st.x), colour, true);
        // An outer path lies |x| outside the group: its extent grows by as much.
        TExtentsPair e = group;
        GrowExtents(e, std::fabs(st.x) + kIeExtentMargin);
        if (ErrorCode <= 0 && IeLeavesExtent(kIeStep, e)) ErrorCode = kIeOutside;
        if (ErrorCode <= 0) AppendContoursAtDepth(kIeStep, kIeCollectA, st.y);
      }
      IePollEsc(run);
      // A profile that never leaves the outside ends with its records.
      if (k >= int32_t(run.profile.size()) - 1) break;
    } while (st.x <= kIeLeastStep && ErrorCode <= 0);
    // The loop reads on until a step lies inside. That step is handed back, because the rounds
    // below count k up before they read.
    --k;
  }
  // Inside: round after round.
  const float W2 = ComputeOffsetTolerance(LayoutArea, s.engravingWidth);
  if (ErrorCode <= 0 && W2 >= 0.01f) {
    for (int round = 0; ErrorCode <= 0; ++round) {
      if (round >= kIeRoundsMax) {
        ErrorCode = kIeNothing;
        break;
      }
      run.E = IeExtent(kIeCollectB, kIeExtentMargin);
      OffsetContourFile(kIeCollectB, s.sideFlag, W2, IeRadians(s.roundingAngle), float(kPi));
      float X = 0, lastStep = 0;
      bool engraved = false;
      while (ErrorCode <= 0) {
        ++k;
        const TProfileStep st = IeStep(run, k);
        lastStep = st.dx;
        X += st.dx;
        if (X >= s.engravingWidth) break;
        if (st.dx > kIeLeastStep && ErrorCode <= 0) {
          if (order < 0) order = st.dx;
          if (firstInner) {
            firstInner = false;
            // After outside steps the sum of widths is wrong for the first one inside: a step from
            // x -0.1 to 0.2 is 0.3 wide but lies only 0.2 from the contour.
            X = st.x;
          }
          if (k == 1) {
            EngraveBandFromOffset(kIeStep, s.sideFlag, run.c, st.y, 0, 1.0f, st.dx, W2, run.E);
            // A band that stops short of its depth (a group narrower than
            // twice the step) is still that group's engraving; the error
            // then ends the rounds as their normal end.
            if (ErrorCode <= 0 || ErrorCode == kIeNothing) IeAppend(kIeStep, kIeCollectA);
          } else {
            EmptyVectorFile(kIeStep);
            AssembleOffsetPath("", kIeStep, s.sideFlag, W2, X, colour, true);
            if (ErrorCode <= 0 && IeLeavesExtent(kIeStep, run.E)) ErrorCode = kIeOutside;
            if (ErrorCode <= 0) AppendContoursAtDepth(kIeStep, kIeCollectA, st.y);
          }
          engraved = true;
        }
        IePollEsc(run);
        // Tested again because X may just have been replaced by st.x.
        if (X >= s.engravingWidth) break;
      }
      if (ErrorCode > 0) break;
      // A round that engraved nothing would repeat itself for ever.
      if (!engraved) {
        ErrorCode = kIeNothing;
        break;
      }
      // kIeStep still holds the last path of this round, which becomes the source of the next.
      CopyFileBytes(kIeStep, kIeCollectB, false);
      IeThin(kIeCollectB, lastStep);
    }
  }
  if (ErrorCode == kIeNothing) {
    ErrorCode = 0;
    SortContoursNearestFirst(kIeCollectA, run.output, run.group, true, false, 5, order);
  } else if (ErrorCode == kIeOutside) {
    ShowTitledMessage("Fehler in den Daten.\r\n\x9A" "berpr\x81" "fen Sie das Ergebnis!");  // DOS code page
  }
}

}  // namespace

// --- the dispatch and the command -------------------------------------------------------------

void RunEngravingMode(const std::string& group, const std::string& output, const TCompensationSettings& s, float c) {
  ErrorCode = 0;
  TIeRun run;
  run.s = s;
  run.c = c;
  run.group = group;
  run.output = output;
  // The low two bits choose the method. The bit of value 4 is read by RunIslandEngraving and means
  // the whole list at once, so 6 is mode 2 without groups.
  switch (s.engravingMode & 3) {
    case 0: EngraveByDistanceSampling(group, "", output, s.engravingSpacing, 1.0f); break;
    case 1: EngraveDepthProfileAlongPaths(group, "", output, s.engravingSpacing); break;
    default:
      ReadVectorRecords(kIeProfile, -1, run.profile);
      // Without two records the steps are all 0 and a round would never
      // end: told once, nothing engraved.
      if (run.profile.size() < 2) {
        ShowMessageNumber(kIeMsgNoProfile);
        ErrorCode = kIeNothing;
      } else if ((s.engravingMode & 3) == 2) {
        EngraveByProfileBothSides(run);
      } else {
        EngraveByProfileInward(run);
      }
      break;
  }
  if (ErrorCode > 0 && ErrorCode != kIeNothing) ReportGlobalError();
  // Code 1 is left standing and stops the group loop. Higher codes are cleared, so one group that
  // fails does not keep the next from being engraved.
  if (ErrorCode > 1) ErrorCode = 0;
}

namespace {

void EngraveIslandGroups(const std::string& list, const std::string& output, const TCompensationSettings& s,
                         float c) {
  std::vector<TVectorRecord> r;
  ReadVectorRecords(list, -1, r);
  if (r.size() < 4) {
    ErrorCode = kIeNothing;
    return;
  }
  std::vector<TIslandContourRange> ranges;
  // ranges is filled by this call before the first pass of the loop, and the indexes in g refer to
  // it.
  for (const std::vector<int32_t>& g : PickEngravingGroups(r, ranges)) {
    std::vector<TVectorRecord> file;
    for (int32_t i : g) {
      const TIslandContourRange& k = ranges[size_t(i)];
      file.insert(file.end(), r.begin() + k.first, r.begin() + k.last + 1);
    }
    WriteVectorRecords(kEngravingGroupFile, file.data(), file.size(), false);
    RunEngravingMode(kEngravingGroupFile, output, s, c);
    if (ErrorCode > 0) break;
  }
  DeleteFileQuiet(kEngravingGroupFile);
}

}  // namespace

void RunIslandEngraving() {
  if (CountVectorRecordsQuiet(kPathListFile) < 1) {
    ShowMessageNumber(kIeMsgNothing);
    return;
  }
  ErrorCode = 0;
  uint8_t exitCode = 0;
  float c = 1;
  EditDepthProfile(exitCode, c, 0);
  // Leaves before any work file is written or the window is cleared.
  if (exitCode == 3) return;
  MarkWorkStartTime();
  TCompensationSettings s{};
  ReadCompensationSettings(s);
  ClearGraphicWindow();
  ReduceContourPoints(kPathListFile, kIePrepared, 8, 0.0001f, -float(s.reductionMode), 0.001f, 1.0f);
  EmptyVectorFile(kIeScratch2);
  AppendContoursOriented(kIePrepared, kIeScratch2, false, false, false);
  // The check needs the oriented list, which is still in the scratch file; the rename below puts
  // it in place of the prepared one only when it passes.
  if (s.checkCrossings == 1 && CheckPathSelfIntersections(kIeScratch2, 0, 1)) {
    ErrorCode = 1;
    return;
  }
  RenameFileQuiet(kIeScratch2, kIePrepared);
  DrawPanelBackground();
  // Comes after the orientation by nesting, which would otherwise undo the reversal.
  if (s.sideFlag == 1) ReverseFileContours(kIePrepared, -1);
  if (ErrorCode <= 0) {
    if (s.engravingMode & 4) RunEngravingMode(kIePrepared, IeOutput(), s, c);
    else EngraveIslandGroups(kIePrepared, IeOutput(), s, c);
  }
  RedrawFileView(kPathListFile, 3);
  ShowWorkingTime();
}
