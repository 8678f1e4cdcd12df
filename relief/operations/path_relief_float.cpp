// The relief along paths on the float work relief.
// Sections: settling the values; the resampled path; the cross-section and
// the segments; the driver.
#include "relief/operations/path_relief_float.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <memory>

#include "frame/progress_bar.h"
#include "frame/quiet_files.h"
#include "relief/core/relief_generator_support.h"
#include "relief/core/relief_grid.h"
#include "relief/operations/profile_shapes.h"
#include "relief/operations/profile_tables.h"

// --- settling the values ------------------------------------------------------------------------------

namespace {

constexpr int kPathKindNumberShift = 128;  // kind 0's numbers lie 128 above the others
constexpr int kPathProfileKinds = 4;
// Serves as the lower limit both for path records, before and after resampling, and for the points
// of a kind 1 profile file.
constexpr int32_t kPathFewestRecords = 2;

// NaN has to be caught first: it fails every comparison, so std::clamp would hand it back
// unchanged.
float HoldPathAngle(float angle) {
  if (!(angle == angle)) return 0;  // NaN
  return std::clamp(angle, -kPathAngleLimit, kPathAngleLimit);
}

}  // namespace

bool SettlePathReliefParams(TPathReliefParams& p) {
  // The negated test also catches NaN, which becomes 0, while a ratio above the limit is cut to
  // it. A negative ratio passes through unchanged.
  if (!(p.ratio <= kLargestPathRatio)) p.ratio = p.ratio == p.ratio ? kLargestPathRatio : 0;
  switch (p.profileKind) {
    case 0:
      p.angle = 0;
      p.switchByte = 0;
      p.profileName.clear();
      p.switch1 = p.switch2 = 0;
      p.endWidth = 0;
      // Wraps within a byte: 5 becomes 133 and 200 becomes 72. A second call would shift the
      // number back, so settle a set of values only once.
      p.profileNumber = uint8_t((p.profileNumber + kPathKindNumberShift) % 256);
      return true;
    case 1:
      p.switch1 = p.switch2 = 0;
      p.endWidth = 0;
      return true;
    case 2:
      p.angle = HoldPathAngle(p.angle);
      p.profileName.clear();
      p.endWidth = 0;
      return true;
    case 3:
      // Written as a negated comparison so that a NaN end width is refused as well.
      if (!(p.endWidth >= kLeastEndWidth)) return false;
      p.angle = HoldPathAngle(p.angle);
      p.profileName.clear();
      return true;
    default: return false;
  }
}

// --- the resampled path --------------------------------------------------------------------------------

float PathReliefStep(const TReliefHeader& h, float step) {
  return step >= kLeastResampleStep ? step : h.stepX + h.stepY;
}

// Keeps the last source point and the length so far, and splits the way to each next point into
// equal pieces. On false the path may already hold records, so callers must not use it.
bool ResamplePathContours(const TVectorRecord* records, int32_t count, float step, std::vector<TPathRecord>& path) {
  path.clear();
  if (records == nullptr || count < kPathFewestRecords || !(step > 0) || !std::isfinite(step)) return false;
  TVectorRecord last{};
  double along = 0;
  bool open = false;
  // Stores the current value of along with the record, so along must be set before each call.
  // False means the path is full.
  auto push = [&](uint8_t type, double x, double y, double z) {
    if (int32_t(path.size()) >= kResampledPathCapacity) return false;
    path.push_back(TPathRecord{TVectorRecord{type, float(x), float(y), float(z)}, float(along)});
    return true;
  };
  for (int32_t i = 0; i < count; ++i) {
    const TVectorRecord r = records[i];
    const bool start = r.type == kRecContourStart || (r.type == kRecLinePoint && r.z <= kContourStartMarkZ);
    // Tested before the type, so a non-finite x or y refuses the whole path even in a record that
    // would otherwise be skipped.
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) return false;
    // With no contour open yet, the first type 10 or 12 record begins one too; records of other
    // types before it are skipped.
    if (start || !open) {
      if (r.type != kRecContourStart && r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
      along = 0;
      // Only type 12 carries a height. The z of a type 10 record may be the contour start mark, so
      // it must not reach the relief as a height.
      const float z = r.type == kRec3DPoint ? float(r.z) : 0.0f;
      if (!push(kRecContourStart, r.x, r.y, z)) return false;
      last = TVectorRecord{kRecContourStart, r.x, r.y, z};
      open = true;
      continue;
    }
    if (r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    const double z = r.type == kRec3DPoint ? double(r.z) : 0.0;
    const double dx = double(r.x) - last.x, dy = double(r.y) - last.y, dz = z - last.z;
    // Length is measured in the plane; z is only interpolated along it, so a steep piece can be
    // longer than step in space.
    const double length = std::hypot(dx, dy);
    // Pieces of at most step: the count first, so that a far point is refused before it is walked.
    const double pieces = std::ceil(length / step);
    // Also keeps the conversion to int below within range.
    if (!(pieces < double(kResampledPathCapacity))) return false;
    // Length 1 at step 0.3 gives ceil(3.33) = 4 pieces of 0.25. A repeated point has length 0 and
    // still gets one piece, so its record and any change of z are kept.
    const int n = std::max(1, int(pieces));
    // Each length is taken from the segment's start instead of adding up pieces, so rounding does
    // not build up and the last one, at t = 1, is the full length.
    const double start0 = along;
    for (int k = 1; k <= n; ++k) {
      const double t = double(k) / n;
      along = start0 + length * t;
      if (!push(kRecLinePoint, last.x + dx * t, last.y + dy * t, last.z + dz * t)) return false;
    }
    last = TVectorRecord{kRecLinePoint, r.x, r.y, float(z)};
  }
  assert(int32_t(path.size()) <= kResampledPathCapacity);
  return int32_t(path.size()) >= kPathFewestRecords;
}

// --- the cross-section and the segments ------------------------------------------------------------------

bool SetUpPathProfile(int n, float ratio, float width, float scale, THeightStampContext& c) {
  TProfileShapeParams shape;
  if (!(width > 0) || !std::isfinite(width) || !std::isfinite(scale) || !std::isfinite(ratio)) return false;
  // Serves only as the test that n is a shape code; the filled shape is not read afterwards, and
  // the table is built from the same width and ratio below.
  if (!SetShapeParamsFromCode(n, shape, width, ratio * width)) return false;
  ShapeProfileToTable(n, c.profile, width, ratio * width, 1, scale);
  if (!(c.profile.length > 0) || !(c.profile.step > 0)) return false;
  TakeProfileCombination(c);
  return true;
}

// The caller must set prevPoint to the contour's start before its first segment; after that each
// call moves it on.
void AddPathSegmentToRelief(float x, float y, float z, float along, float widthA, float widthB,
                            THeightStampContext& c) {
  (void)along;
  (void)widthA;
  (void)widthB;
  c.curPoint = TVectorRecord{kRecLinePoint, x, y, z};
  c.roundEndHere = 1;
  StampContextSegment(c);
  c.prevPoint = c.curPoint;
}

// Overwrites the context's cross-section, so it must run after the last segment has been stamped.
// The discs go into the same context, and the loop stops at the first error.
void FinishPathReliefEnds(const std::vector<TPathRecord>& path, const TProfileTable& endProfile,
                          THeightStampContext& c) {
  c.profile = endProfile;
  TakeProfileCombination(c);
  for (size_t i = 0; i < path.size() && QuietFileError == 0; ++i) {
    // A contour of a single point is both first and last and gets one disc.
    const bool first = path[i].r.type == kRecContourStart;
    const bool last = i + 1 == path.size() || path[i + 1].r.type == kRecContourStart;
    if (!first && !last) continue;
    c.discCentre = path[i].r;
    StampContextDisc(c);
  }
}

// --- the driver ----------------------------------------------------------------------------------------

namespace {

// Step 4 for the kinds with a profile number, or kind 1's profile file.
bool SetUpKindProfile(const TPathReliefParams& p, THeightStampContext& c) {
  if (p.profileKind == 1) {
    auto points = std::make_unique<TProfilePointList>();
    LoadContourPoints(p.profileName, *points);
    if (points->count < kPathFewestRecords) return false;
    ResampleProfileTable(points->points, points->count, c.profile, 1, 1);
    TakeProfileCombination(c);
    return c.profile.length > 0 && c.profile.step > 0;
  }
  // Kind 0 takes its height scale from width B; kinds 2 and 3 keep the shape's own height.
  return SetUpPathProfile(p.profileNumber, p.ratio, p.profileWidth, p.profileKind == 0 ? p.widthB : 1.0f, c);
}

// Starts inverted so that the first point sets both corners. It bounds the path's points only,
// without the reach of the profile around them.
TExtentsPair PathBox(const std::vector<TPathRecord>& path) {
  TExtentsPair box{{kRecMinCorner, kBoxStartValue, kBoxStartValue}, {kRecMaxCorner, -kBoxStartValue, -kBoxStartValue}};
  for (const TPathRecord& p : path) {
    box.minCorner.x = std::min(float(box.minCorner.x), float(p.r.x));
    box.minCorner.y = std::min(float(box.minCorner.y), float(p.r.y));
    box.maxCorner.x = std::max(float(box.maxCorner.x), float(p.r.x));
    box.maxCorner.y = std::max(float(box.maxCorner.y), float(p.r.y));
  }
  return box;
}

}  // namespace

// After the blank relief exists there is no early return: each step runs only while the error word
// is 0, and control reaches the commit either way.
int16_t ComputePathReliefFloat(const TVectorRecord* records, int32_t count, TPathReliefParams p) {
  QuietFileError = 0;
  const bool settled = SettlePathReliefParams(p);
  assert(!settled || p.profileKind < kPathProfileKinds);
  auto c = std::make_unique<THeightStampContext>();
  InitHeightContext(*c);
  std::vector<TPathRecord> path;
  // Room for the largest path at once, so pushing records never reallocates.
  path.reserve(kResampledPathCapacity);
  if (!CreateBlankReliefFromWork(c->grid)) {
    if (QuietFileError == 0) QuietFileError = 1;
    FreeFloatReliefRows(c->grid);
    return QuietFileError;
  }
  // Has to follow the creation of the grid, whose header supplies the cell sizes for the fallback
  // step.
  p.step = PathReliefStep(c->grid.header, p.step);
  if (!ResamplePathContours(records, count, p.step, path)) QuietFileError = 1;
  if (QuietFileError == 0 && (!settled || !SetUpKindProfile(p, *c))) QuietFileError = 1;
  if (QuietFileError == 0) {
    c->pathBox = PathBox(path);
    float start = 0, factor = 0;
    InitScanProgress(start, factor, 0, float(path.size()));
    for (size_t i = 0; i < path.size() && QuietFileError == 0; ++i) {
      const TVectorRecord& r = path[i].r;
      // A start only moves the last point, so no segment joins one contour to the next.
      if (r.type == kRecContourStart) {
        c->prevPoint = r;
        continue;
      }
      UpdateScanProgress(factor, start, float(i));
      AddPathSegmentToRelief(r.x, r.y, r.z, path[i].along, p.widthA, p.widthB, *c);
    }
    ClearProgressBox();
  }
  if (QuietFileError == 0 && p.profileKind == 3) {
    // A second context just to build the end table; the discs are stamped into the relief of the
    // first.
    auto ends = std::make_unique<THeightStampContext>();
    InitHeightContext(*ends);
    if (SetUpPathProfile(p.profileNumber, p.ratio, p.endWidth, 1, *ends)) FinishPathReliefEnds(path, ends->profile, *c);
    else QuietFileError = 1;
  }
  // Checked before the cast, which would otherwise wrap: 256 would turn into mode 0. A mode
  // outside 0 to 255 counts as kRelAdd.
  const bool modeFits = p.mode >= 0 && p.mode <= UINT8_MAX;
  CommitFloatReliefToWork(c->grid, 1, modeFits ? TReliefCombineMode(p.mode) : kRelAdd);
  return QuietFileError;
}
