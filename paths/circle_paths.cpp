// Circle, spiral and drilling paths; see circle_paths.h.
//
// Sections: polygons - pecks - spirals - strokes and circles - bores -
// holes - path ends.
#include "paths/circle_paths.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "frame/checked_files.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/depth_pass_paths.h"
#include "paths/depth_passes.h"
#include "paths/path_record_writer.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "view/view_transform.h"

namespace {

constexpr double kPolygonStep = 0.0872664626;      // 5 degrees
// The margin below a full turn keeps rounding in the summed angle from adding a 73rd step: after
// 71 steps the angle is about 6.196, so one more is taken, and after 72 it is about 6.28319, past
// this end.
constexpr double kPolygonEnd = 6.2821853;          // 2 pi - 0.001
constexpr double kLeastSpiralStep = kPi / 2000.0;  // angle steps at or below are refused
constexpr double kLeastPitch = 0.009;              // pitches and spacings at or below are none
constexpr double kLeastCircleRadius = 0.1;         // end circles below are left out
constexpr double kCircleArc = 0.025;               // longest arc between two circle points
constexpr double kLeastCircleStep = 0.005;         // radians
constexpr double kSamePoint = 0.001;               // spiral points closer are dropped
constexpr double kLeastEndLength = 0.01;
constexpr double kLeastHoleDepthPass = 0.1;      // tool depth per pass below: the plunge depth
constexpr size_t kEndFeedPercentAt = 24, kEndFeedLengthAt = 28, kBoreRampAngleAt = 32;
constexpr uint16_t kMachiningBlockSize = 57;
constexpr int16_t kMachiningBlock = 35;

// fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: -0.1 becomes
// about 6.183. Spirals that turn clockwise depend on this.
double WrapAngle(double a) {
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}

// Reads the whole block on each call and copies four bytes out of it, since a float at a byte
// offset need not be aligned. The offset may be at most 53, or the copy would run past the 57
// bytes.
float BlockFloat(size_t at) {
  uint8_t block[kMachiningBlockSize];
  GetParamBlock(kMachiningBlock, block, sizeof block);
  float v = 0;
  std::memcpy(&v, block + at, 4);
  return v;
}

// The path writers call this before they compute with their arguments: a NaN makes comparisons
// false and an infinity could upset the counts of passes and points.
bool Finite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

// --- polygons ---------------------------------------------------------------------------------

void BuildCirclePolygon(std::vector<TVectorRecord>& buffer, double radius, double cx, double cy) {
  // Whatever the buffer held is replaced by 73 records: the contour start at angle 0 and 72 line
  // points, the last of them back at the start, so the polygon is closed without a separate
  // closing record.
  buffer.clear();
  buffer.push_back(TVectorRecord{kRecContourStart, float(cx + radius), float(cy), 0.0f});
  double angle = 0;
  while (angle <= kPolygonEnd) {
    angle += kPolygonStep;
    buffer.push_back(
        TVectorRecord{kRecLinePoint, float(cx + radius * std::cos(angle)), float(cy + radius * std::sin(angle)), 0.0f});
  }
}

// Only x and y of the buffer are used; type and z give way to a 3D point at depth. Dropping of
// repeated points is on just for this run, and the writer gets its former setting back because the
// caller may go on using it.
void WriteRecordsAtDepth(const std::vector<TVectorRecord>& buffer, TPathRecordWriter& out, double depth) {
  const bool kept = out.dropRepeats;
  out.dropRepeats = true;
  for (const TVectorRecord& r : buffer) PutPathRecord(out, kRec3DPoint, r.x, r.y, depth);
  out.dropRepeats = kept;
}

// --- pecks --------------------------------------------------------------------------------------

namespace {

// The feed records around a first plunge at plungePercent of the tool's Z
// feed: the slowed feeds before it (a percentage up to 99), the tool's own
// after it (below 100).
std::vector<TVectorRecord> SlowedPlungeFeeds(const TToolRecord& tool, float plungePercent) {
  // The negated comparison also turns a NaN percentage into no records. With a Z feed of 200 and
  // 50 percent both records carry 100, so the XY feed is slowed along with the Z feed until the
  // tool's own feeds follow.
  if (!(plungePercent <= 99)) return {};
  const float slow = float(double(tool.feedZ) * plungePercent / 100);
  return {TVectorRecord{kRecTool6, 0, 0, slow},
          TVectorRecord{kRecToolFeed, slow, tool.plungeDepth, tool.clearanceHeight}};
}

// The limit is 100 here but 99 for the slowed feeds: at 99.5 percent only this pair is written,
// which restates the tool's own feeds, and at 100 neither pair is.
std::vector<TVectorRecord> ToolFeedsAfterPlunge(const TToolRecord& tool, float plungePercent) {
  if (!(plungePercent < 100)) return {};
  return {TVectorRecord{kRecTool6, 0, 0, tool.feedZ},
          TVectorRecord{kRecToolFeed, tool.feedXY, tool.plungeDepth, tool.clearanceHeight}};
}

void PutRecords(TPathRecordWriter& out, const std::vector<TVectorRecord>& records) {
  for (const TVectorRecord& r : records) PutPathRecord(out, r);
}

}  // namespace

// Drills at one point in steps, backing up by retract between them. From 0 to 10 with 4 per pass
// and a retract of 1 the depths run 4, 3, 8, 7, 10, provided the pass limits leave the step at 4.
// The loop tests at its end, so even a final depth at or above the start gives one move, to the
// final depth. Values that are not finite write nothing.
void WritePeckDrilling(const std::string& target, int32_t toolNumber, float plungePercent, float retract,
                       float depthPerPass, float finalDepth, float startDepth, float y, float x) {
  if (!Finite({plungePercent, retract, depthPerPass, finalDepth, startDepth, x, y})) return;
  TToolRecord tool;
  ReadToolRecord(tool, toolNumber);
  double step = depthPerPass;
  // No endless pecking: at most kMostPasses pecks.
  const double span = double(finalDepth) - startDepth;
  // A depth per pass that is too small, zero or negative means the whole span in one peck, not
  // many tiny ones. The next line then raises the step where the span would need more than
  // kMostPasses.
  if (!(step >= kLeastPassDepth)) step = std::max(span, kLeastPassDepth);
  step = std::max(step, span / kMostPasses);
  TPathRecordWriter out;
  if (!OpenPathRecordWriter(out, target, true, -1, false)) return;
  PutPathRecord(out, kRecContourStart, x, y, 0.0);
  double z = startDepth;
  bool first = true;
  do {
    double s = step;
    // The last peck is shortened to end on the final depth: at 8 with a step of 4 and a final
    // depth of 10 it is 2.
    if (z + step > finalDepth) s = finalDepth - z;
    if (!first) {
      // A retract that reaches the surface leaves the hole to clear its
      // chips: a start at the hole, which the output lifts to the clearance
      // height and brings back to the surface, instead of stopping on it.
      const double back = z - std::max(0.0, double(retract));
      if (back <= 0.0) PutPathRecord(out, kRecContourStart, x, y, 0.0);
      else PutPathRecord(out, kRec3DPoint, x, y, back);
    }
    z += s;
    if (first) PutRecords(out, SlowedPlungeFeeds(tool, plungePercent));
    // Only the written depth is held at the surface; z itself goes on unclamped, so a start above
    // the surface still counts in the steps.
    PutPathRecord(out, kRec3DPoint, x, y, std::max(0.0, z));
    if (first) PutRecords(out, ToolFeedsAfterPlunge(tool, plungePercent));
    first = false;
  } while (z + kLastPassSlack < finalDepth);
  ClosePathRecordWriter(out);
}

// --- spirals --------------------------------------------------------------------------------------

namespace {

// Remembers the last point really written, not the last one offered, so a run of very short steps
// still yields a point once their sum reaches kSamePoint. The writer is borrowed and must outlive
// this object.
struct TSpiralOut {
  TPathRecordWriter* out;
  TVectorRecord last{};
  bool any = false;
};

// Distances are taken from the values after rounding to float, as the records hold them, so points
// that differ only in double precision count as the same.
void SpiralPoint(TSpiralOut& s, uint8_t type, double x, double y, double z) {
  const TVectorRecord r{type, float(x), float(y), float(z)};
  if (s.any) {
    const double d = std::sqrt((double(r.x) - s.last.x) * (double(r.x) - s.last.x) +
                               (double(r.y) - s.last.y) * (double(r.y) - s.last.y) +
                               (double(r.z) - s.last.z) * (double(r.z) - s.last.z));
    // A 3D point on top of a contour start is kept although it is no distance away, because the
    // change of type matters; a repeated point of the same type, or a line point, adds nothing.
    if (d < kSamePoint && (type == s.last.type || type == kRecLinePoint)) return;
  }
  PutPathRecord(*s.out, r);
  s.last = r;
  s.any = true;
}

}  // namespace

// Steps round the centre by angleStep, whose sign gives the sense of turning, while radius and
// depth move evenly; the limit reached first ends the spiral. Equal radii give a helix, no depth
// pitch a flat spiral. Returns 0 when written and 1 when the values are refused or the file fails,
// so callers can tell that no usable spiral exists. Note the argument order: end before start, cy
// before cx.
int WriteSpiralPath(const std::string& target, char endKind, int16_t colour, double endDepth, double startDepth,
                    double depthPitch, double radialPitch, double angleStep, double startAngle, double endRadius,
                    double startRadius, double cy, double cx) {
  if (!Finite({endDepth, startDepth, depthPitch, radialPitch, angleStep, startAngle, endRadius, startRadius, cx, cy}))
    return 1;
  // Signs of the pitches carry no meaning: the radii decide whether the spiral grows or shrinks,
  // and depth only increases.
  depthPitch = std::fabs(depthPitch);
  radialPitch = std::fabs(radialPitch);
  startRadius = std::max(0.0, startRadius);
  endRadius = std::max(0.0, endRadius);
  const double step = std::fabs(angleStep);
  // With equal radii only depth can end the spiral, so it needs a depth pitch, and a radius large
  // enough to be a circle at all.
  if (startRadius == endRadius && (!(depthPitch > 0) || startRadius <= kLeastPitch)) return 1;
  if (step <= kLeastSpiralStep) return 1;
  if (radialPitch <= kLeastPitch && depthPitch <= kLeastPitch) return 1;
  // Points the spiral would take: refused beyond the most a path may hold.
  const double turnsByRadius = radialPitch > 0 ? std::fabs(endRadius - startRadius) / radialPitch : 1e300;
  // A pitch of 0 sets no limit, which 1e300 stands for, and the smaller count of turns wins. A
  // depth of 10 at a pitch of 2 is 5 turns; with an angle step of 0.1 that is about 314 points.
  const double turnsByDepth = depthPitch > 0 ? std::max(0.0, endDepth - startDepth) / depthPitch : 1e300;
  if (std::min(turnsByRadius, turnsByDepth) * kTwoPi / step > double(kMostCirclePathPoints)) return 1;

  TPathRecordWriter out;
  if (!OpenPathRecordWriter(out, target, true, colour, false)) return 1;
  TSpiralOut s{&out};
  const bool shrinking = endRadius < startRadius;
  if (shrinking) radialPitch = -radialPitch;
  // Pitches are per turn, so each angle step takes its share: a pitch of 2 in 36 steps per turn
  // moves about 0.056 a step. dr is negative for a shrinking spiral.
  const double dr = radialPitch * step / kTwoPi, dz = depthPitch * step / kTwoPi;
  const uint8_t type = depthPitch > 0 ? kRec3DPoint : kRecLinePoint;
  double angle = WrapAngle(startAngle), radius = startRadius, depth = startDepth;
  auto at = [&](double r, double a, uint8_t t, double z) { SpiralPoint(s, t, cx + r * std::cos(a), cy + r * std::sin(a), z); };
  // A spiral from the surface opens a contour of its own. One that starts at another depth opens
  // with a 3D point instead and so continues whatever the file holds before it.
  at(radius, angle, startDepth != 0 ? kRec3DPoint : kRecContourStart, depth);
  // Turns on from the spiral's current angle and leaves the angle where it ends, so the spiral
  // joins without a jump. The test comes before each step, so the circle overlaps its beginning:
  // with a step of 1 it takes 7 points, not 6.28 of them.
  auto fullCircle = [&](double r) {
    if (r < kLeastCircleRadius) return;
    double turned = 0;
    while (turned <= kTwoPi && !out.failed) {
      angle = WrapAngle(angle + angleStep);
      turned += step;
      at(r, angle, type, depth);
    }
  };
  const double smaller = std::min(startRadius, endRadius), larger = std::max(startRadius, endRadius);
  // 'K' adds a circle at both ends, 'E' at the smaller radius and 'J' at the larger one; other
  // letters add none. Whether that falls before or after the spiral depends on its direction.
  // Equal radii count as growing, so there 'J' closes the bottom of a helix.
  const bool before = (endKind == 'K') || (endKind == 'E' && !shrinking) || (endKind == 'J' && shrinking);
  const bool after = (endKind == 'K') || (endKind == 'E' && shrinking) || (endKind == 'J' && !shrinking);
  if (before) fullCircle(shrinking ? larger : smaller);
  constexpr double kEps = 1e-9;
  radius += dr;
  // The small tolerance keeps the point that lies exactly on a limit when rounding has pushed the
  // sums just past it. A direction without pitch stays at its start value, so its test does not
  // end the loop.
  while (depth <= endDepth + kEps && (shrinking ? radius >= endRadius - kEps : radius <= endRadius + kEps) &&
         !out.failed) {
    angle = WrapAngle(angle + angleStep);
    at(radius, angle, type, depth);
    radius += dr;
    depth += dz;
  }
  if (after) {
    // The last point of the loop may fall short of the end radius by part of a step; the closing
    // circle runs on the exact radius.
    radius = shrinking ? smaller : larger;
    // The loop left depth one step past its last point: the closing circle
    // never goes below the end depth.
    if (depthPitch > 0) depth = std::min(depth, endDepth);
    fullCircle(radius);
  }
  return ClosePathRecordWriter(out) ? 0 : 1;
}

// --- strokes and circles ---------------------------------------------------------------------------

int WriteRadialZigZag(const std::string& target, int16_t colour, bool in3D, double outerDepth, double innerDepth,
                      double spacing, double outerRadius, double innerRadius, double cy, double cx) {
  // Strokes lie on rays round the centre, spaced along the outer circle. An outer radius of 10 and
  // a spacing of 5 give 62.83 / 5 = 12.57, rounded to 13 strokes, and the angle is divided by that
  // whole number. Refused values return 0 with nothing written, unlike in WriteSpiralPath; 1 means
  // that the file failed.
  spacing = std::fabs(spacing);
  if (!Finite({outerDepth, innerDepth, spacing, outerRadius, innerRadius, cx, cy})) return 0;
  if (outerRadius == innerRadius || spacing <= kLeastPitch) return 0;
  const double strokes = std::nearbyint(kTwoPi * std::fabs(outerRadius) / spacing);
  if (strokes < 1 || strokes > double(kMostCirclePathPoints) / 2) return 0;
  const int64_t count = int64_t(strokes);
  const double step = kTwoPi / double(count);
  TPathRecordWriter out;
  if (!OpenPathRecordWriter(out, target, true, colour, false)) return 1;
  const uint8_t type = in3D ? kRec3DPoint : kRecLinePoint;
  PutPathRecord(out, kRecContourStart, cx + innerRadius, cy, 0.0);
  for (int64_t k = 0; k < count && !out.failed; ++k) {
    const double a = double(k) * step, c = std::cos(a), s = std::sin(a);
    // Even strokes run outwards and odd ones inwards, so each begins on the circle where the one
    // before ended and the link between them is short. The depths swap along with the radii.
    const bool outward = k % 2 == 0;
    const double r1 = outward ? innerRadius : outerRadius, z1 = outward ? innerDepth : outerDepth;
    const double r2 = outward ? outerRadius : innerRadius, z2 = outward ? outerDepth : innerDepth;
    PutPathRecord(out, type, cx + r1 * c, cy + r1 * s, z1);
    PutPathRecord(out, type, cx + r2 * c, cy + r2 * s, z2);
  }
  return ClosePathRecordWriter(out) ? 0 : 1;
}

// Draws closed circles from the start to the end radius with depth changing evenly from firstDepth
// to lastDepth. Start 0, end 10 and a radial step of 3 give radii 1.5, 3.625, 5.75, 7.875 and 10.
// Returns 0 also for refused values, so 0 does not prove that anything was written; 1 means a file
// failure.
int WriteConcentricCircles(const std::string& target, int16_t colour, bool in3D, int entryKind, double rampDepth,
                           double rampAngle, double lastDepth, double firstDepth, double radialStep,
                           double angleStep, double endRadius, double startRadius, double cy, double cx) {
  if (!Finite({rampDepth, rampAngle, lastDepth, firstDepth, radialStep, angleStep, endRadius, startRadius, cx, cy}))
    return 0;
  startRadius = std::max(0.0, startRadius);
  endRadius = std::max(0.0, endRadius);
  const double asked = std::fabs(radialStep);
  if (startRadius == endRadius || asked <= kLeastPitch) return 0;
  // Enough circles that none lies farther than the asked step from the next.
  const double h = std::fabs(endRadius - startRadius) / asked;
  if (h > double(kMostCirclePathPoints)) return 0;
  // The radii differ here, so the count is at least 2 and the divisions by count - 1 below cannot
  // divide by zero.
  const int64_t count = int64_t(std::ceil(h)) + 1;
  // The first circle keeps at least half a step from the centre; a start radius of 0 would
  // otherwise be a circle of no size.
  const double first = std::max(startRadius, asked / 2);
  double step = std::fabs(endRadius - first) / double(count - 1);
  if (endRadius < first) step = -step;
  const double depthStep = (lastDepth - firstDepth) / double(count - 1);

  TPathRecordWriter out;
  if (!OpenPathRecordWriter(out, target, true, colour, false)) return 1;
  const uint8_t type = in3D ? kRec3DPoint : kRecLinePoint;
  // Kind 0 starts at the centre on the surface, kind 2 on the first circle at the surface. Kind 1
  // opens no contour: it places a point rampDepth above lastDepth, moved towards the centre, from
  // which the tool slopes down to the circle. Other kinds, or kind 1 without a ramp depth, go
  // straight to the first circle.
  if (entryKind == 0) {
    PutPathRecord(out, kRecContourStart, cx, cy, 0.0);
  } else if (entryKind == 1 && rampDepth > 0) {
    // The shift is capped at the first radius so that the ramp does not begin beyond the centre.
    // At 60 degrees and a ramp depth of 2 it is about 1.73.
    const double w = std::min(std::tan(rampAngle * kPi / 180.0) * rampDepth / 2, first);
    PutPathRecord(out, kRec3DPoint, cx + first - w, cy, lastDepth - rampDepth);
  } else if (entryKind == 2) {
    PutPathRecord(out, kRecContourStart, cx + first, cy, 0.0);
  }
  for (int64_t i = 0; i < count && !out.failed; ++i) {
    const double r = first + double(i) * step, z = firstDepth + double(i) * depthStep;
    double a = std::fabs(angleStep);
    const double least = std::max(kLeastCircleStep, r > 0 ? kCircleArc / r : kLeastCircleStep);
    // An angle step that is zero or too fine is replaced by one that divides the turn evenly. At
    // radius 1 the least step is 0.025; 251.3 steps become 251 and the step about 0.02503.
    if (!(a >= least)) a = kTwoPi / std::trunc(kTwoPi / least);
    const double sign = angleStep < 0 ? -1.0 : 1.0;
    // The tiny subtraction stops rounding from adding a step when the angle divides the turn
    // exactly. Otherwise the last step is shorter: with a step of 1 there are 7, the seventh cut
    // to the full turn so that the circle closes.
    const int64_t n = int64_t(std::ceil(kTwoPi / a - 1e-9));
    for (int64_t k = 0; k <= n; ++k) {
      const double angle = sign * std::min(double(k) * a, kTwoPi);
      PutPathRecord(out, type, cx + r * std::cos(angle), cy + r * std::sin(angle), z);
    }
  }
  return ClosePathRecordWriter(out) ? 0 : 1;
}

// --- bores ------------------------------------------------------------------------------------------

void WriteCircularBore(const std::string& target, const TBore& bore) {
  std::vector<TVectorRecord> finish, rough;
  BuildCirclePolygon(finish, bore.finishRadius, bore.x, bore.y);
  // There is no room for a roughing circle, so the middle is pecked out and one finishing circle
  // follows at the full depth. The pecks close the file before it is opened again for the circle.
  // The tool number, plunge percentage and retract of the bore act only in this branch.
  if (bore.roughRadius <= 0.01f) {
    WritePeckDrilling(target, bore.tool, bore.plungePercent, bore.retract, bore.depthPerPass, bore.roughFinalDepth,
                      bore.startDepth, bore.y, bore.x);
    TPathRecordWriter out;
    if (!OpenPathRecordWriter(out, target, true, bore.colour, false)) return;
    WriteRecordsAtDepth(finish, out, bore.totalDepth);
    ClosePathRecordWriter(out);
    return;
  }
  BuildCirclePolygon(rough, bore.roughRadius, bore.x, bore.y);
  TDepthPassParams p;
  p.leadSide = 1;
  p.stayDown = 1;
  p.kind = bore.finishingKind;
  // Negative when the roughing circle is the smaller one: radii of 4.5 and 5 give -0.5.
  p.finishAllowance = bore.roughRadius - bore.finishRadius;
  p.rampAngle = bore.rampAngle;
  p.depthPerPass = bore.depthPerPass;
  p.totalDepth = bore.totalDepth;
  p.roughFinalDepth = bore.roughFinalDepth;
  p.startDepth = bore.startDepth;
  TPathRecordWriter out;
  if (!OpenPathRecordWriter(out, target, true, bore.colour, false)) return;
  // The finishing circle is handed over only for these two kinds; an empty polygon tells
  // WriteDepthPasses that there is none.
  const bool finished = bore.finishingKind == 'L' || bore.finishingKind == 'A';
  WriteDepthPasses(rough, finished ? finish : std::vector<TVectorRecord>{}, p, out);
  ClosePathRecordWriter(out);
}

// Uses only the centre and depths of the bore, not its radii, and pecks to the total depth, where
// the pecks inside WriteCircularBore stop at roughFinalDepth.
void WriteBorePecks(const std::string& target, const TBore& bore) {
  WritePeckDrilling(target, bore.tool, bore.plungePercent, bore.retract, bore.depthPerPass, bore.totalDepth,
                    bore.startDepth, bore.y, bore.x);
}

// --- holes --------------------------------------------------------------------------------------------

namespace {

// A depth per pass below the least one means the whole plunge depth in a single pass.
double HoleDepthPerPass(const TToolRecord& tool) {
  return tool.extra[1] < kLeastHoleDepthPass ? tool.plungeDepth : tool.extra[1];
}
// A percentage. The cap at 99 leaves at least a hundredth of the depth for the roughing passes
// that MillDrillHole derives from it.
double Allowance(const TToolRecord& tool) { return std::clamp(double(tool.extra[3]), 0.0, 99.0); }

// Puts the radius on which the tool's centre runs into d. A tool exactly as large as the hole
// fits, with d = 0; the negated test also refuses a NaN. The caller has nothing left to report
// after false.
bool HoleFits(float toolRadius, float holeRadius, double& d) {
  d = double(holeRadius) - toolRadius;
  if (!(d >= 0)) {
    ShowErrorText(GetMessageLine(kMsgToolLargerThanHole));
    return false;
  }
  return true;
}

// Records in the hole file so far; 0 when it cannot be read.
int32_t HoleFileRecords() { return std::max(CountVectorRecordsQuiet(kHoleFile), 0); }

// The first 3D point the hole file holds from record from on is a plunge
// into the material: it goes at plungePercent of the Z feed of tool
// toolNumber, between the feed records a peck drilling writes around its
// first plunge. Only the records from there on are read and written again.
void SlowFirstPlungeFrom(int32_t from, int32_t toolNumber, float plungePercent) {
  // The caller must take from before it appends its path, so that the search meets the new plunge
  // and not one of an earlier hole or pass.
  if (!(plungePercent < 100)) return;
  TToolRecord tool;
  ReadToolRecord(tool, toolNumber);
  TFileRec f;
  if (!OpenExistingFileChecked(f, kHoleFile, kVectorRecordSize, 2)) return;
  const int32_t size = GetFileSizeChecked(f);
  // No more records than before means that nothing was appended, so there is no plunge to slow.
  if (ErrorCode != 0 || size <= from || from < 0) {
    CloseFileChecked(f);
    return;
  }
  std::vector<TVectorRecord> tail(size_t(size - from));
  plat::Seek(f, from);
  const bool read = ReadBlockLongChecked(f, tail.data(), int32_t(tail.size())) == int32_t(tail.size());
  const auto plunge = std::find_if(tail.begin(), tail.end(), [](const TVectorRecord& r) { return r.type == kRec3DPoint; });
  if (read && plunge != tail.end()) {
    const std::vector<TVectorRecord> before = SlowedPlungeFeeds(tool, plungePercent);
    const std::vector<TVectorRecord> after = ToolFeedsAfterPlunge(tool, plungePercent);
    // The position is kept as an index because the first insertion invalidates the iterator. The
    // later records go in first, so the index still points at the plunge when the slowed feeds are
    // put before it.
    const size_t at = size_t(plunge - tail.begin());
    tail.insert(tail.begin() + long(at) + 1, after.begin(), after.end());
    tail.insert(tail.begin() + long(at), before.begin(), before.end());
    // The tail only grows: written over itself, nothing is left behind.
    plat::Seek(f, from);
    WriteBlockLongChecked(f, tail.data(), int32_t(tail.size()));
  }
  CloseFileChecked(f);
}

}  // namespace

// Clears a hole from the centre outwards as a bore, or pecks it when the tool practically fills
// it. For tool radius 3, d = 5, depth 20 and an allowance of 10 percent, roughing runs at radius
// 4.7 down to 18 and finishing at radius 5 down to 20.
void MillDrillHole(const TPointRecord& centre, const TToolRecord& tool, int16_t colour, float toolRadius,
                   float holeRadius) {
  double d = 0;
  if (!HoleFits(toolRadius, holeRadius, d)) return;
  const double pass = HoleDepthPerPass(tool);
  if (d < 0.01) {
    // A plunge percentage of 100 makes the peck drilling write no feed records.
    WritePeckDrilling(kHoleFile, -1, 100, tool.extra[2], float(pass), tool.plungeDepth, 0, centre.y, centre.x);
    return;
  }
  const double allowance = Allowance(tool);
  TBore bore;
  bore.x = centre.x;
  bore.y = centre.y;
  bore.tool = -1;
  bore.colour = colour;
  bore.finishingKind = allowance != 0 ? 'L' : 'K';
  bore.retract = tool.extra[2];
  bore.rampAngle = BlockFloat(kBoreRampAngleAt);
  bore.depthPerPass = float(pass);
  bore.roughFinalDepth = float(tool.plungeDepth * (1 - allowance / 100));
  bore.totalDepth = tool.plungeDepth;
  bore.roughRadius = float(std::max(0.0, d - toolRadius * allowance / 100));
  bore.finishRadius = float(d);
  WriteCircularBore(kHoleFile, bore);
}

// Start and end radius are both d and the radial pitch is 0, so the path is a helix down the wall.
// Flag 2 asks for 'J', which for equal radii is a full circle at the bottom. A last move brings
// the tool to the centre at the full depth.
void MillSpiralDrillHole(const TPointRecord& centre, const TToolRecord& tool, int16_t colour, float toolRadius,
                         int bottomCircleFlag, float pitch, float holeRadius) {
  double d = 0;
  if (!HoleFits(toolRadius, holeRadius, d)) return;
  // The spiral writer makes no circle of 0.009 mm or less: such a hole is
  // refused in words, as the spiral drilling command refuses it.
  if (d <= kLeastPitch) {
    ShowErrorText(GetMessageLine(kMsgToolLargerThanHole));
    return;
  }
  // No spiral, no plunge: a lone plunge at the centre would be fed from
  // wherever the tool stood.
  if (WriteSpiralPath(kHoleFile, bottomCircleFlag == 2 ? 'J' : 'N', colour, tool.plungeDepth, 0, pitch, 0,
                      kHoleAngleStep, 0, d, d, centre.y, centre.x) != 0) {
    EmptyVectorFile(kHoleFile);
    ShowErrorText(GetMessageLine(kMsgSpiralNotMade));
    return;
  }
  TPathRecordWriter out;
  if (!OpenPathRecordWriter(out, kHoleFile, true, colour, false)) return;
  PutPathRecord(out, kRec3DPoint, centre.x, centre.y, tool.plungeDepth);
  ClosePathRecordWriter(out);
}

// Works downwards in three stages, each starting where the last one ended: the counterbore to
// depth w, the cone of height k below it, then the hole itself from w + k to the plunge depth. m
// and r are the radii of the tool's centre in the hole and at the countersink. A stage that fails
// stops those after it.
void MillCountersinkHole(const TPointRecord& centre, const TToolRecord& tool, int16_t colour, float toolRadius,
                         float holeRadius, float countersinkAngle, float countersinkRadius, float counterboreDepth,
                         int32_t toolNumber, float plungePercent) {
  double d = 0;
  if (!HoleFits(toolRadius, holeRadius, d)) return;
  const double m = d, r = double(countersinkRadius) - toolRadius, w = counterboreDepth;
  const double pass = HoleDepthPerPass(tool), ramp = BlockFloat(kBoreRampAngleAt);
  int failed = 0;
  if (w > 0) {
    double z = 0;
    bool first = true;
    const double step = std::max(pass, w / kMostPasses);
    while (z + kLastPassSlack < w && failed == 0) {
      const double s = std::min(step, w - z);
      z += s;
      const int32_t from = HoleFileRecords();
      // Both depths are z, so each pass is a flat set of circles from m out to r, one tool radius
      // apart. The first pass enters from the centre at the surface; later ones slope down from
      // half a pass above.
      failed = WriteConcentricCircles(kHoleFile, colour, true, first ? 0 : 1, s / 2, ramp, z, z, toolRadius,
                                      kHoleAngleStep, r, m, centre.y, centre.x);
      // The first entry plunges from the surface to the first pass.
      if (first && failed == 0) SlowFirstPlungeFrom(from, toolNumber, plungePercent);
      first = false;
    }
  } else {
    TPathRecordWriter out;
    if (OpenPathRecordWriter(out, kHoleFile, true, colour, false)) {
      // Without a counterbore nothing has opened a contour yet, and the cone's spiral, which
      // starts below the surface, opens with a 3D point.
      PutPathRecord(out, kRecContourStart, centre.x, centre.y, 0.0);
      ClosePathRecordWriter(out);
    }
  }
  double k = 0;
  const double a = countersinkAngle * kPi / 180.0;
  if (countersinkAngle > 0.0001 && countersinkAngle < kStraightPlungeAngle && failed == 0) {
    // The angle is measured from the hole's axis: r = 6, m = 2 and 45 degrees give a cone 4 deep.
    // If r is not larger than m there is no cone.
    k = (r - m) / std::tan(a);
    if (k > 0) {
      const int32_t from = HoleFileRecords();
      // Each turn advances 0.2 along the flank, split by sine and cosine into radius and depth, so
      // the spiral keeps to the cone's slope. It starts half a turn's advance down the flank, and
      // 'J' puts a full circle at that wider end first.
      failed = WriteSpiralPath(kHoleFile, 'J', colour, w + k, w + 0.1 * std::cos(a), 0.2 * std::cos(a),
                               0.2 * std::sin(a), kHoleAngleStep, 0, m, r - 0.1 * std::sin(a), centre.y, centre.x);
      // The spiral's first point plunges below the counterbore's floor.
      if (failed == 0) SlowFirstPlungeFrom(from, toolNumber, plungePercent);
    } else {
      k = 0;
    }
  }
  // Counterbore and cone already reach the plunge depth, so no hole remains to be made below them.
  if (failed != 0 || !(w + k < tool.plungeDepth)) return;
  if (m != 0) {
    const double allowance = Allowance(tool);
    TBore bore;
    bore.x = centre.x;
    bore.y = centre.y;
    bore.tool = toolNumber;
    bore.colour = colour;
    bore.plungePercent = plungePercent;
    bore.retract = tool.extra[2];
    bore.rampAngle = float(ramp);
    bore.depthPerPass = float(pass);
    bore.startDepth = float(w + k);
    // Unlike in MillDrillHole, roughing goes to the full depth; here the allowance reduces only
    // the radius.
    bore.roughFinalDepth = tool.plungeDepth;
    bore.totalDepth = tool.plungeDepth;
    bore.roughRadius = float(std::max(0.0, m - toolRadius * allowance / 100));
    bore.finishRadius = float(m);
    WriteCircularBore(kHoleFile, bore);
  } else {
    WritePeckDrilling(kHoleFile, toolNumber, plungePercent, tool.extra[2], float(pass), tool.plungeDepth,
                      float(w + k), centre.y, centre.x);
  }
}

// --- path ends ------------------------------------------------------------------------------------------

void ReadEndFeedValues(TEndFeedValues& v) {
  v.percentage = BlockFloat(kEndFeedPercentAt);
  v.length = BlockFloat(kEndFeedLengthAt);
}

namespace {

// The point at length before the path's end: index of the record after
// which it lies and the point itself; at is the existing record used when
// one lies within 0.01 of the length.
struct TEndPoint {
  // A new point belongs at after + 1. For an existing point this is its own index.
  size_t after = 0;
  TVectorRecord point{};
  bool existing = false;
  // Set when the stretch from the found point to the end touches a 3D point, which tells
  // SetPathEndDepth that the end already has depths of its own.
  bool crossed3D = false;
};

// The path is path[from, end).
TEndPoint FindPointBeforeEnd(const std::vector<TVectorRecord>& path, double length, size_t from = 0) {
  TEndPoint e;
  double walked = 0;
  // Walks back from the end and measures in x and y only, so changes of depth do not count towards
  // the length. The path needs at least one record beyond from; both callers check that.
  for (size_t i = path.size() - 1; i > from; --i) {
    const TVectorRecord& b = path[i];
    const TVectorRecord& a = path[i - 1];
    if (b.type == kRec3DPoint) e.crossed3D = true;
    const double seg = std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    // Tested before the overshoot below, so a point slightly too far away is used too, and no
    // segment shorter than 0.01 is created.
    if (std::fabs(walked + seg - length) <= kLeastEndLength) {
      e.after = i - 1;
      e.point = a;
      e.existing = true;
      if (a.type == kRec3DPoint) e.crossed3D = true;
      return e;
    }
    if (walked + seg > length) {
      // The share is counted from b towards a: with 3 walked, a segment of 10 and a length of 5,
      // the point lies 0.2 of the way back.
      const double f = seg > 0 ? (length - walked) / seg : 0;
      e.after = i - 1;
      const bool line = a.type != kRec3DPoint && b.type == kRecLinePoint;
      e.point = TVectorRecord{uint8_t(line ? kRecLinePoint : kRec3DPoint), float(b.x + f * (double(a.x) - b.x)),
                              float(b.y + f * (double(a.y) - b.y)), float(b.z + f * (double(a.z) - b.z))};
      return e;
    }
    walked += seg;
  }
  // The path is shorter than the length, so the stretch is the whole path from its first record.
  e.after = from;
  e.point = path[from];
  e.existing = true;
  return e;
}

}  // namespace

// Inserts one feed record at v.length before the end, with the XY feed cut to the given
// percentage. The path stays unchanged if the values ask for no reduction or if its extent in
// either direction is not above minimumSize.
void ReduceFeedBeforePathEnd(std::vector<TVectorRecord>& path, const TEndFeedValues& v, float clearance,
                             float plungeDepth, float feedXY, float minimumSize) {
  if (path.size() <= 1 || !(feedXY >= 0.01f) || !(v.length >= kLeastEndLength) || v.percentage > 99) return;
  // The size in the frame turned to the longest segment.
  double best = -1, ux = 1, uy = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    const double dx = double(path[i].x) - path[i - 1].x, dy = double(path[i].y) - path[i - 1].y;
    const double len = std::hypot(dx, dy);
    if (IsContourPointType(path[i].type) && IsContourPointType(path[i - 1].type) && len > best) {
      best = len;
      if (len > 0) ux = dx / len, uy = dy / len;
    }
  }
  double lo1 = 1e30, hi1 = -1e30, lo2 = 1e30, hi2 = -1e30;
  for (const TVectorRecord& r : path) {
    if (!IsContourPointType(r.type)) continue;
    // Coordinates along and across the longest segment, so that a slanted shape is measured by its
    // own sides: a rectangle of 100 by 10 at 45 degrees gives 100 and 10, not about 78 twice.
    const double a = r.x * ux + r.y * uy, b = -r.x * uy + r.y * ux;
    lo1 = std::min(lo1, a), hi1 = std::max(hi1, a), lo2 = std::min(lo2, b), hi2 = std::max(hi2, b);
  }
  if (!(hi1 - lo1 > minimumSize && hi2 - lo2 > minimumSize)) return;
  const TEndPoint e = FindPointBeforeEnd(path, v.length);
  // With after = 3 an existing point puts the feed record at 4; otherwise the new point takes 4
  // and the feed record 5. Either way the slower feed holds from that point on.
  size_t at = e.after + 1;
  if (!e.existing) path.insert(path.begin() + long(at++), e.point);
  const TVectorRecord feed{kRecToolFeed, std::max(0.01f, feedXY * v.percentage / 100), plungeDepth, clearance};
  path.insert(path.begin() + long(at), feed);
}

void ReduceFeedAtPathEnd(const std::string& file, float clearance, float plungeDepth, float feedXY, float minimumSize) {
  TEndFeedValues v;
  ReadEndFeedValues(v);
  // The same tests as in ReduceFeedBeforePathEnd, made here first so that the file is not read for
  // nothing.
  if (!(feedXY >= 0.01f) || !(v.length >= kLeastEndLength) || v.percentage > 99) return;
  std::vector<TVectorRecord> path;
  if (!ReadVectorRecords(file, -1, path) || path.size() <= 1) return;
  const size_t before = path.size();
  ReduceFeedBeforePathEnd(path, v, clearance, plungeDepth, feedXY, minimumSize);
  // The path changes only by insertion, so an equal size means that there is nothing to write
  // back.
  if (path.size() != before) WriteVectorRecords(file, path.data(), path.size(), false);
}

// Turns the last stretch of the path, which begins at from, into 3D points at depth. If that
// stretch already holds a 3D point, nothing is changed: the point is marked on the screen and
// found returns true. A false found does not prove a change, since a path too short or a length of
// 0 also gives it.
void SetPathEndDepth(std::vector<TVectorRecord>& path, bool& found, float depth, float length, size_t from) {
  found = false;
  if (path.size() <= from + 1 || !(length > 0)) return;
  const TEndPoint e = FindPointBeforeEnd(path, length, from);
  if (e.crossed3D) {
    for (size_t i = e.after; i < path.size(); ++i)
      if (path[i].type == kRec3DPoint) {
        DrawPointMarker(6, path[i].x, path[i].y);
        break;
      }
    found = true;
    return;
  }
  size_t at = e.after;
  if (!e.existing) {
    TVectorRecord p = e.point;
    p.type = kRecLinePoint;
    path.insert(path.begin() + long(++at), p);
  }
  // The raised stretch is drawn as it is made, from its own start: the pen
  // may still stand where the last drawing ended (the previous path).
  bool started = false;
  for (size_t i = at; i < path.size(); ++i) {
    // Other records inside the stretch, such as feeds, keep their type and values, because their z
    // is not a depth.
    if (!IsLineOr3DPointType(path[i].type) && path[i].type != kRecContourStart) continue;
    // A contour start becomes a 3D point only where the stretch begins on it, as when the path is
    // shorter than length; one further on still has to open its contour.
    if (path[i].type == kRecContourStart && i != at) continue;
    path[i].type = kRec3DPoint;
    path[i].z = depth;
    if (started) {
      LineToWorldPoint(path[i].x, path[i].y);
    } else {
      MoveToWorldPoint(path[i].x, path[i].y);
      started = true;
    }
  }
}
