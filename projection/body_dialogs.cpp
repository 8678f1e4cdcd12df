// Cone stump and torus dialogs and their profiles.
#include "projection/body_dialogs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/quiet_files.h"
#include "model/arcs_to_points.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "projection/projection_services.h"
#include "ui/input_form.h"

namespace {

// Runs the forms for a cone stump and a torus, keeps their four linked values consistent and
// writes the body's half section as a vector file. Each dialog puts its values into an array;
// RunBodyForm shows it again after every edit, while a callback derives the dependent value in a
// scratch copy of the parameters. Only OK moves the array back into the caller's settings, which
// are then stored before the profile is written. The array order has to match the field enums,
// because a field's index plus one is cast to them.
constexpr int kBodyFields = 4;
constexpr int16_t kMsgProfileWriteShort = 8;

// The form runs until OK or cancel; after every change the dependent value
// is recomputed and shown again. limits(values, low, high) gives each
// field's limits from the values shown, so that a limit follows the value
// it depends on. changed(i, values) gets the first field whose value
// differs from what was shown, with the new values; false refuses the
// change.
template <typename TLimits, typename TOnChange>
bool RunBodyForm(int16_t title, float (&values)[kBodyFields], TLimits limits, const char* picture,
                 TOnChange changed) {
  for (;;) {
    float low[kBodyFields], high[kBodyFields];
    limits(values, low, high);
    TInputField fields[kInputFieldEntries];
    for (int i = 0; i < kBodyFields; ++i)
      fields[i] = MessageRealField(int16_t(title + 1 + i), values[i], low[i], high[i]);
    const uint8_t code = ShowInputForm(GetMessageText(title, -39), fields, kBodyFields, 9, 125, 64, picture);
    // Cancel can follow several accepted edits, which values then still holds. The callers
    // therefore copy the array back only on true.
    if (code == 3) return false;
    int edited = -1;
    for (int i = 0; i < kBodyFields && edited < 0; ++i)
      if (fields[i].value != values[i]) edited = i;
    if (edited < 0) return true;  // confirmed as shown
    float next[kBodyFields];
    // One change is handled per round: edits in later fields of the same form are dropped and show
    // their former value next time. The recomputation thus always starts from a single changed
    // value.
    for (int i = 0; i < kBodyFields; ++i) next[i] = i == edited ? fields[i].value : values[i];
    if (changed(edited, next)) std::copy(next, next + kBodyFields, values);
  }
}

// The profile file anew; one that could not be stored whole is removed
// and the failure told (message 8).
bool WriteProfileWhole(const std::string& name, const std::vector<TVectorRecord>& records) {
  if (WriteVectorRecords(name, records.data(), records.size(), false)) return true;
  DeleteFileQuiet(name);
  ShowMessageNumber(kMsgProfileWriteShort);
  return false;
}

}  // namespace

// Half the difference of the diameters and the height are the legs of a right triangle. With d =
// 20 and D = 60 half is 20, so a height of 20 gives 45 degrees, and 45 degrees gives a height of
// 20 again.
bool RecomputeConeStump(TProjectionParams& p, TConeStumpField edited) {
  const double half = (double(p.ConeStumpLargeDiameter) - p.ConeStumpSmallDiameter) / 2;
  if (edited == kStumpHeight) {
    if (half == 0) return false;
    p.ConeStumpAngle = float(std::atan(p.ConeStumpHeight / half) / kDegree);
    return true;
  }
  const double a = p.ConeStumpAngle * kDegree;
  // Equal diameters give height 0 for every angle, so here they are no reason to refuse. A
  // negative angle gives a negative height when D is above d.
  p.ConeStumpHeight = float(a == 0 ? 0 : std::tan(a) * half);
  return true;
}

// The width is a chord of the profile circle and |s| the height of the cap over it. For r = 10 and
// s = 4 the radicand is 100 - 36 = 64 and the width 16; back from 16, s = 10 - sqrt(100 - 64) = 4.
void RecomputeTorus(TProjectionParams& p, TTorusField edited) {
  const double r = p.TorusProfileRadius;
  if (edited == kTorusHeight) {
    const double s = std::fabs(p.TorusProfileHeight);
    const double radicand = r * r - (r - s) * (r - s);
    // A height beyond twice the radius has no chord; the width becomes 0 instead of NaN.
    p.TorusProfileWidth = float(radicand < 0 ? 0 : 2 * std::sqrt(radicand));
  } else if (edited == kTorusWidth) {
    const double half = p.TorusProfileWidth / 2.0;
    // A width above the circle's diameter would put a negative number under the root. The floor
    // keeps it real, and |s| then ends just below r.
    const double s = r - std::sqrt(std::max(r * r - half * half, kTorusRadicandMin));
    p.TorusProfileHeight = float(p.TorusProfileHeight < 0 ? -s : s);
  }
}

// The contour runs from the axis outwards, and its lower end lies at y = 0 for either sign of the
// height. With d = 20, D = 60 and h = -15 the points are (0, 0), (10, 0) and (30, 15).
bool WriteConeStumpProfile(const TProjectionParams& p, const std::string& name) {
  const float h = p.ConeStumpHeight;
  std::vector<TVectorRecord> r;
  r.push_back({kRecContourStart, 0, h > 0 ? h : 0.0f, 0});
  // A pointed cone has no flat end: this point would fall on the contour start.
  if (p.ConeStumpSmallDiameter > 0) r.push_back({kRecLinePoint, p.ConeStumpSmallDiameter / 2, h > 0 ? h : 0.0f, 0});
  r.push_back({kRecLinePoint, p.ConeStumpLargeDiameter / 2, h > 0 ? 0.0f : std::fabs(h), 0});
  return WriteProfileWhole(name, r);
}

bool WriteTorusProfile(const TProjectionParams& p, const std::string& name) {
  const float r0 = p.TorusRingRadius, r = p.TorusProfileRadius, s = p.TorusProfileHeight;
  const float halfWidth = p.TorusProfileWidth / 2;
  std::vector<TVectorRecord> out;
  out.push_back({kRecContourStart, 0, 0, 0});
  out.push_back({kRecLinePoint, r0 - halfWidth, 0, 0});
  // Distance of the circle's centre from the chord. At |s| = r it would be 0 and the division
  // below undefined; the floor makes t nearly a right angle, a half circle.
  const double e = std::max(double(r) - std::fabs(s), kTorusDepthMin);
  const double t = std::atan(halfWidth / e);
  // For r = 10, s = 4 and half width 8, e is 6 and t about 53.13 degrees. The arc then starts at
  // -143.13 degrees and sweeps 106.26 through the circle's bottom; a negative s mirrors this
  // through the top.
  const double start = s >= 0 ? -t - M_PI / 2 : t + M_PI / 2;
  const double sweep = s >= 0 ? 2 * t : -2 * t;
  std::vector<TVectorRecord> points(kMaxSampledPoints);
  uint16_t count = 0;
  ApproximateArcToPoints(points.data(), count, r0 - halfWidth, 0, 0, r, r, float(start), float(sweep));
  // The loop is held to the buffer's size whatever count comes back.
  for (uint16_t i = 0; i < std::min<uint16_t>(count, kMaxSampledPoints); ++i) {
    TVectorRecord point = points[i];
    // The samples continue the contour opened above, so each becomes a line point.
    point.type = kRecLinePoint;
    out.push_back(point);
  }
  return WriteProfileWhole(name, out);
}

bool RunConeStumpDialog(TProjectionParams& p) {
  float values[kBodyFields] = {p.ConeStumpSmallDiameter, p.ConeStumpLargeDiameter, p.ConeStumpAngle,
                               p.ConeStumpHeight};
  // The large diameter is never below the small one.
  const auto limits = [](const float(&v)[kBodyFields], float(&low)[kBodyFields], float(&high)[kBodyFields]) {
    const float lowest[kBodyFields] = {0, std::clamp(v[0], 0.0f, kBodyValueMax), -kFlankAngleMax, -kBodyValueMax};
    const float highest[kBodyFields] = {kBodyValueMax, kBodyValueMax, kFlankAngleMax, kBodyValueMax};
    std::copy(lowest, lowest + kBodyFields, low);
    std::copy(highest, highest + kBodyFields, high);
  };
  const bool ok = RunBodyForm(kMsgConeStumpTitle, values, limits, "KegelStBild", [&](int i, float(&v)[kBodyFields]) {
    TProjectionParams q = p;
    q.ConeStumpSmallDiameter = v[0];
    // Raising d from 20 to 70 while D is 60 lifts D to 70 as well; the recomputation then makes
    // the height 0.
    q.ConeStumpLargeDiameter = std::max(v[1], v[0]);  // D is never below d
    q.ConeStumpAngle = v[2];
    q.ConeStumpHeight = v[3];
    if (!RecomputeConeStump(q, TConeStumpField(i + 1))) {
      ShowErrorText(GetMessageText(kMsgEqualDiameters, -39));
      return false;
    }
    // The small diameter is missing here because nothing above alters it.
    v[1] = q.ConeStumpLargeDiameter;
    v[2] = q.ConeStumpAngle;
    v[3] = q.ConeStumpHeight;
    return true;
  });
  if (!ok) return false;
  p.ConeStumpSmallDiameter = values[0];
  p.ConeStumpLargeDiameter = values[1];
  p.ConeStumpAngle = values[2];
  p.ConeStumpHeight = values[3];
  PutProjectionParams(p);
  return WriteConeStumpProfile(p, kProjectionProfileName);
}

bool RunTorusDialog(TProjectionParams& p) {
  float values[kBodyFields] = {p.TorusRingRadius, p.TorusProfileRadius, p.TorusProfileHeight, p.TorusProfileWidth};
  // The profile height lies within the profile radius shown.
  const auto limits = [](const float(&v)[kBodyFields], float(&low)[kBodyFields], float(&high)[kBodyFields]) {
    // The clamp keeps r positive, so the limits -r and r below stay in order.
    const float r = std::clamp(v[1], kTorusProfileMin, kBodyValueMax);
    const float lowest[kBodyFields] = {0, kTorusProfileMin, -r, 0};
    const float highest[kBodyFields] = {kBodyValueMax, kBodyValueMax, r, kBodyValueMax};
    std::copy(lowest, lowest + kBodyFields, low);
    std::copy(highest, highest + kBodyFields, high);
  };
  const bool ok = RunBodyForm(kMsgTorusTitle, values, limits, "TorusBild", [&](int i, float (&v)[kBodyFields]) {
    TProjectionParams q = p;
    q.TorusRingRadius = v[0];
    q.TorusProfileRadius = v[1];
    q.TorusProfileHeight = i == 2 ? v[2] : values[2];
    q.TorusProfileWidth = v[3];
    RecomputeTorus(q, TTorusField(i + 1));
    v[2] = q.TorusProfileHeight;
    v[3] = q.TorusProfileWidth;
    return true;
  });
  if (!ok) return false;
  p.TorusRingRadius = values[0];
  p.TorusProfileRadius = values[1];
  p.TorusProfileHeight = values[2];
  p.TorusProfileWidth = values[3];
  PutProjectionParams(p);
  return WriteTorusProfile(p, kProjectionProfileName);
}
