// Generated profile shapes and the standard profiles; see profile_shapes.h.
#include "relief/operations/profile_shapes.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "model/arcs_to_points.h"

namespace {

// Turns a small set of sizes and angles into a profile curve held as a list of points, then saves
// it or resamples it into a table. A code with two sizes is first looked up in a fixed table and
// expanded into a full parameter record; callers with their own values fill that record directly.
// The generator feeds the record to a builder that continues from the last point added, so start,
// flat top, body and closing run must come in that order. Turning the heights upside down comes
// last, over the whole list.
constexpr float kArcDivisorMin = 0.0005f;       // cove and round arcs: the smallest sin / cos divisor
constexpr double kSegmentRatioMax = 0.9999;     // circular segment: the largest chord half / radius

// One row of the shape-code table; fractions are of P, the offset is Q or 0.
struct TShapeCodeRow {
  int code;
  uint8_t kind;
  bool offsetQ;      // W = Q (else 0)
  float angle;
  int extension;     // 0 none, 1 P, 2 Q
  bool endAtP;       // end x = P
  float controlX, controlY, control2X, control2Y;  // times P
  uint8_t invert;
};
constexpr int kExtNone = 0, kExtP = 1, kExtQ = 2;
// With P = 10 and Q = 5, code 4 gives a control point at (5, 0), an end at (10, 0) and a run to x
// = 15; inverted, the curve goes from (0, 0) through (10, 10) to (15, 10).
constexpr TShapeCodeRow kShapeCodes[] = {
    {0, kShapeFlat, false, 0, kExtP, false, 0, 0, 0, 0, 1},
    {1, kShapeChamfer, false, 45, kExtQ, false, 0, 0, 0, 0, 1},
    {2, kShapeCoveArc, false, 0, kExtQ, false, 0, 0, 0, 0, 1},
    {3, kShapeRoundArc, false, 0, kExtQ, false, 0, 0, 0, 0, 0},
    {4, kShapeQuadratic, false, 0, kExtQ, true, 0.5f, 0, 0, 0, 1},
    {5, kShapeCubic, false, 0, kExtQ, true, 0.55f, 1, 0.6f, 0, 1},
    {6, kShapeRoundArc, false, 0, kExtQ, false, 0, 0, 0, 0, 0},
    {7, kShapeQuadratic, false, 0, kExtQ, true, 0, 0, 0, 0, 1},
    {128, kShapeFlat, false, 0, kExtP, false, 0, 0, 0, 0, 0},
    {129, kShapeChamfer, true, 45, kExtNone, false, 0, 0, 0, 0, 0},
    {130, kShapeRoundArc, true, 0, kExtNone, false, 0, 0, 0, 0, 0},
    {132, kShapeQuadratic, true, 0, kExtNone, true, 0.5f, 1, 0, 0, 0},
    {133, kShapeCubic, true, 0, kExtNone, true, 0.55f, 1, 0.6f, 0, 0},
    {135, kShapeQuadratic, true, 0, kExtNone, true, 0, 0, 0, 0, 0},
};

// The five standard profiles.
struct TStandardProfile {
  const char* name;
  uint8_t kind;
  uint8_t invert;
  float height;
  float angle;
  float endX;
};
constexpr TStandardProfile kStandardProfiles[] = {
    {"#Rad001.000", kShapeCoveArc, 1, 1.0f, 0, 0},   // rounded edge: rises vertically, ends flat
    {"#Rad002.000", kShapeRoundArc, 1, 1.0f, 0, 0},  // cove: rises flat, ends vertically
    {"#Rad003.000", kShapeRoundArc, 0, 1.0f, 0, 0},  // quarter circle falling from (0, 1) to (1, 0)
    {"#Rad004.000", kShapeRoundArc, 0, 0.2f, 0, 0},  // the same of radius 0.2
    {"#Rad005.000", kShapeChamfer, 1, 10.0f, 45, 10.0f},  // 45-degree ramp to (10, 10)
};

// Writes straight into the caller's vector, which must outlive the builder. Start has to come
// before anything that reads Last, because the list may be empty until then.
class TShapeBuilder {
 public:
  explicit TShapeBuilder(std::vector<TVectorRecord>& points) : points_(points) {}
  void Start(float x, float y) {
    points_.clear();
    points_.push_back(TVectorRecord{kRecContourStart, x, y, 0});
  }
  void Add(double x, double y) {
    // Points beyond the limit are dropped silently, so an overlong shape ends early.
    if (int(points_.size()) >= kShapePointMax) return;
    points_.push_back(TVectorRecord{kRecLinePoint, float(x), float(y), 0});
  }
  void AddSampled(const TVectorRecord* sampled, int n) {
    for (int i = 0; i < n; ++i) Add(sampled[i].x, sampled[i].y);
  }
  const TVectorRecord& Last() const { return points_.back(); }
  // An arc from the last point, angles in degrees, radii r.
  void Arc(double r, double startDegrees, double sweepDegrees) {
    TVectorRecord sampled[kMaxSampledPoints];
    int32_t n = 0;
    // The arc resolution is a global shared with other arc sampling, so it is changed only around
    // this call and then put back.
    const uint16_t kept = ArcResolutionWord;
    ArcResolutionWord = kShapeArcResolution;
    SampleEllipticArc(sampled, n, Last().x, Last().y, 0, float(r), float(r), float(startDegrees * kDegree),
                      float(sweepDegrees * kDegree));
    ArcResolutionWord = kept;
    AddSampled(sampled, n);
  }
  void Bezier(const TVectorRecord* control, int order, int steps) {
    TVectorRecord sampled[kMaxSampledPoints];
    uint16_t n = 0;
    // At least one step keeps the parameter division away from zero; the upper bound relates the
    // step count to the local buffer.
    const int16_t s = int16_t(std::clamp(steps, 1, kMaxSampledPoints));
    if (order == 2) SampleQuadraticBezierPoints(control, sampled, n, s);
    else SampleCubicBezierPoints(control, sampled, n, s);
    AddSampled(sampled, n);
  }
  void FlatRun(float extension) {
    // Height 0 is the base line where the bodies end; a later inversion lifts this run to H.
    if (extension > 0) Add(double(Last().x) + extension, 0);
  }

 private:
  std::vector<TVectorRecord>& points_;
};

TVectorRecord Point(double x, double y) { return TVectorRecord{kRecLinePoint, float(x), float(y), 0}; }

// Half a segment, from its deepest or highest point at x = 0 out to the base line. For r = 10 and
// d = 2 the half chord is sqrt(100 - 64) = 6, the ratio 0.6 and the angle about 36.87 degrees, so
// the arc climbs from (0, -2) to (6, 0).
void CircularSegment(const TProfileShapeParams& p, TShapeBuilder& shape) {
  const double r = p.radius, d = p.depth;
  shape.Start(0, -p.depth);
  if (r > 0) {
    const double chord = std::sqrt(std::max(0.0, r * r - (r - std::fabs(d)) * (r - std::fabs(d))));
    // Held below 1 so that the square root in the next divisor cannot become 0, as it would when
    // the depth equals the radius.
    const double g = std::min(chord / r, kSegmentRatioMax);
    const double phi = std::atan(g / std::sqrt(1 - g * g)) / kDegree;
    if (d >= 0) shape.Arc(r, -90, phi);  // a groove rising to the base line
    else shape.Arc(r, 90, -phi);         // a dome falling to the base line
  }
}

}  // namespace

void GenerateShapeProfilePoints(const TProfileShapeParams& params, std::vector<TVectorRecord>& points,
                                int bezierSteps) {
  const float H = params.height, W = params.offset, E = params.extension;
  const double A = double(params.angle) * kDegree;
  bool invert = params.invert == 1;
  TShapeBuilder shape(points);
  shape.Start(0, H);
  // Arcs pick up this shift through the last point, while the chamfer and the Bezier cases add W
  // to their x values themselves.
  if (W > 0) shape.Add(W, H);
  switch (params.kind) {
    case kShapeFlat:
      shape.Add(double(shape.Last().x) + E, H);
      // A flat curve stays at H even when the flag is set, as with code 0; inverting it would put
      // every point at 0.
      invert = false;
      break;
    case kShapeChamfer:
      shape.Add(std::tan(A) * H + W, 0);  // angle 0: a vertical drop
      shape.FlatRun(E);
      break;
    case kShapeCoveArc: {
      // The radius is chosen so that the arc's lowest point lies at height 0: the centre is R sin
      // A above H, and R (1 - sin A) = H. At angle 0, R = H and the arc ends at (W + H, 0). The
      // minimum divisor covers angles near 90 degrees.
      const double R = H / std::max(1.0 - std::sin(A), double(kArcDivisorMin));
      shape.Arc(R, params.angle + 180.0, 90.0 - params.angle);
      shape.FlatRun(E);
      break;
    }
    case kShapeRoundArc: {
      // R cos A = H puts the centre on the base line, so the sweep down to 0 degrees ends at
      // height 0.
      const double R = H / std::max(std::cos(A), double(kArcDivisorMin));
      shape.Arc(R, 90.0 - params.angle, -(90.0 - params.angle));
      shape.FlatRun(E);
      break;
    }
    case kShapeQuadratic: {
      const TVectorRecord control[3] = {shape.Last(), Point(W + params.controlX, params.controlY),
                                        Point(W + params.endX, 0)};
      shape.Bezier(control, 2, bezierSteps);
      shape.FlatRun(E);
      break;
    }
    case kShapeCubic: {
      const TVectorRecord control[4] = {shape.Last(), Point(W + params.controlX, params.controlY),
                                        Point(W + params.control2X, params.control2Y), Point(W + params.endX, 0)};
      shape.Bezier(control, 3, bezierSteps);
      shape.FlatRun(E);
      break;
    }
    case kShapeCircularSegment:
      // Restarts the list, so the start at H and the flat top added above do not remain.
      CircularSegment(params, shape);
      if (params.yScale > 0)
        for (TVectorRecord& p : points) p.y *= params.yScale;
      shape.FlatRun(E);
      break;
    default:
      break;
  }
  // Runs after the closing run so that it is turned too: with H = 10, the start goes from 10 to 0
  // and the run from 0 to 10.
  if (invert)
    for (TVectorRecord& p : points) p.y = H - p.y;
  assert(!points.empty() && int(points.size()) <= kShapePointMax);
}

bool SetShapeParamsFromCode(TShapeProfileCode code, TProfileShapeParams& params, float P, float Q) {
  const TShapeCodeRow* row = nullptr;
  for (const TShapeCodeRow& r : kShapeCodes)
    if (r.code == code) row = &r;
  if (row == nullptr) return false;
  // Clears values left from an earlier use, such as the radius and depth, which no code sets.
  params = TProfileShapeParams{};
  params.kind = row->kind;
  params.height = P;
  params.offset = row->offsetQ ? Q : 0;
  params.angle = row->angle;
  params.extension = row->extension == kExtP ? P : row->extension == kExtQ ? Q : 0;
  params.endX = row->endAtP ? P : 0;
  params.controlX = row->controlX * P;
  params.controlY = row->controlY * P;
  params.control2X = row->control2X * P;
  params.control2Y = row->control2Y * P;
  params.invert = row->invert;
  return true;
}

void GenerateShapeProfileByCode(TShapeProfileCode code, std::vector<TVectorRecord>& points, float P, float Q) {
  // Leaves the list empty for an unknown code, which WriteShapeProfileFile relies on to report
  // failure.
  points.clear();
  TProfileShapeParams params;
  if (SetShapeParamsFromCode(code, params, P, Q)) GenerateShapeProfilePoints(params, points, kShapeBezierSteps);
}

bool WriteCurveFileInOnePiece(const std::string& name, const void* bytes, size_t size, bool durable) {
  // The byte count is passed on as 32 bits below, so a larger size would be cut.
  if (size > UINT32_MAX) return false;
  std::string temp = ReplaceFileExtension(name, ".$PR");
  // A target that already has the first extension would otherwise be its own temporary.
  if (temp == name) temp = ReplaceFileExtension(name, ".$PS");
  TWholeFileSave save;
  save.durable = durable;
  if (!BeginWholeFileSave(save, name, temp)) return false;
  if (size > 0 && !PutWholeFileBytes(save, bytes, uint32_t(size))) return false;
  return FinishWholeFileSave(save, true);
}

bool WriteShapeProfileFile(TShapeProfileCode code, const std::string& name, float P, float Q) {
  std::vector<TVectorRecord> points;
  GenerateShapeProfileByCode(code, points, P, Q);
  if (points.empty()) return false;
  return WriteCurveFileInOnePiece(name, points.data(), points.size() * sizeof(TVectorRecord), false);
}

void ShapeProfileToTable(TShapeProfileCode code, TProfileTable& table, float P, float Q, float lengthScale,
                         float heightScale) {
  std::vector<TVectorRecord> shape;
  GenerateShapeProfileByCode(code, shape, P, Q);
  std::vector<TPointRecord> points;
  points.reserve(shape.size());
  // The table needs only type, x and y; the z value is dropped.
  for (const TVectorRecord& r : shape) points.push_back(TPointRecord{r.type, r.x, r.y});
  ResampleProfileTable(points.data(), int32_t(points.size()), table, lengthScale, heightScale);
}

bool WriteProfileFromParams(const std::string& name, int invert, int kind, float H, float W, float angle,
                            float extension, float endX, float controlX, float controlY, float control2X,
                            float control2Y, int bezierSteps) {
  TProfileShapeParams params;
  params.invert = invert == 1 ? 1 : 0;
  params.kind = uint8_t(kind);
  params.height = H;
  params.offset = W;
  params.angle = angle;
  params.extension = extension;
  params.endX = endX;
  params.controlX = controlX;
  params.controlY = controlY;
  params.control2X = control2X;
  params.control2Y = control2Y;
  std::vector<TVectorRecord> points;
  GenerateShapeProfilePoints(params, points, bezierSteps);
  return WriteCurveFileInOnePiece(name, points.data(), points.size() * sizeof(TVectorRecord), false);
}

// All standard names share one output file, so resolving another one replaces the curve written
// before; read the file before resolving the next.
void ResolveStandardProfile(std::string& name, int maxLength, int bezierSteps) {
  if (name.empty()) name = kStandardProfiles[0].name;
  for (const TStandardProfile& s : kStandardProfiles) {
    if (name != s.name) continue;
    WriteProfileFromParams(kStandardProfileFile, s.invert, s.kind, s.height, 0, s.angle, 0, s.endX, 0, 0, 0, 0,
                           bezierSteps);
    // A negative limit would turn into a huge unsigned length, hence the floor of 0.
    name = std::string(kStandardProfileFile).substr(0, size_t(std::max(maxLength, 0)));
    return;
  }
}
