// Drilling at the marked objects; see drilling_operations.h.
#include "paths/drilling_operations.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "paths/machining_messages.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/vector_store.h"
#include "ui/prompt_line.h"
#include "paths/circle_paths.h"
#include "paths/object_machining.h"
#include "paths/path_record_writer.h"
#include "paths/tool_table.h"
#include "view/curves_to_lines.h"

namespace {

constexpr const char* kPathFile = "VekAR2.TMP";
// WriteObjectHole empties its target first, so with several holes each is written here and then
// appended to kPathFile.
constexpr const char* kOneHoleFile = "VekAR4.TMP";
// In radians: 2 degrees, so a turn has 180 steps. At a pitch of 1 mm each step goes down 1/180,
// about 0.0056 mm.
constexpr float kHelixStep = 0.034906585f;
constexpr double kHelixDepthSlack = 1e-5;  // mm a last step may pass the depth and still end there
constexpr int16_t kMsgPeckingWhere = 7100;
constexpr int16_t kMsgPeckingWhereEnd = 7101;

bool IsStart(uint8_t t) { return t == kRecContourStart || t == kRecArc || t == kRecAltContourStart; }

// The records of a file with its arcs and curves as the points along them:
// a circle drawn as one arc record has its centre in the middle, not at its
// start.
std::vector<TVectorRecord> ReadContourPoints(const std::string& file) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(file, -1, records);
  if (HoldsCurveRecords(records)) records = ConvertRecordsToLines(records);
  return records;
}

// The hole centres of the store: its one object's, or every contour's.
std::vector<TVectorRecord> HoleCentres(bool single, const TVectorRecord& centre) {
  if (single) return {centre};
  std::vector<TVectorRecord> centres;
  int32_t position = 0;
  // FindNextContourCentre moves position on and sets it to -1 at the end. A contour without one
  // finite point comes back as type 0 and gives no hole; an empty store gives an empty list.
  while (position >= 0) {
    TVectorRecord c{};
    FindNextContourCentre(kVectorStoreName, position, c);
    if (c.type == kRecLinePoint) centres.push_back(c);
  }
  return centres;
}

// The centre of a single marked object; false (after the message) when none.
bool SingleCentre(TObjectSelection& s, TVectorRecord& centre) {
  s = ClassifyObjectSelection();
  centre = TVectorRecord{};
  // With several objects marked there is no single centre: centre stays type 0, the result is
  // true, and the callers take their centres from HoleCentres. False comes only from
  // FindDrillCentre, which has shown its message by then.
  if (s.single == 0) return true;
  FindDrillCentre(kVectorStoreName, centre);
  return centre.type != 0;
}

// Tool, depths, allowance and feed come from the operation, plunge percentage and ramp angle from
// the machining values. finishRadius and roughRadius stay 0, which means a peck drilling, until
// the caller sets them.
THoleValues HoleValuesOf(const TObjectOperation& op, const TMachiningValues& v) {
  THoleValues h;
  h.tool = op.tool;
  h.plungePercent = v.plungePercent;
  h.retract = op.record.extra[2];
  h.perPass = op.perPass;
  h.depth = op.depth;
  h.rampAngle = v.rampAngle;
  h.allowance = op.allowance;
  h.tipRadius = op.r;
  h.clearance = op.record.clearanceHeight;
  h.feedXY = op.record.feedXY;
  h.colour = MapLayerToColorIndex(op.layer);
  return h;
}

// The single centre of a hole operation and the machining values, its first
// field the hole diameter; false when there is no single centre.
bool StartHoleOperation(TObjectSelection& s, TVectorRecord& centre, TPropertyField (&f)[kPropertyFieldsMax],
                        TMachiningValues& v) {
  if (!SingleCentre(s, centre)) return false;
  ReadMachiningValues(v);
  f[0] = {GetMessageLine(kObjMsgHoleDiameter), v.holeDiameter, 999.999f, 0};
  return true;
}

}  // namespace

void FindDrillCentre(const std::string& file, TVectorRecord& centre) {
  centre = TVectorRecord{};
  const std::vector<TVectorRecord> records = ReadContourPoints(file);
  // A point object has no width, so its place is taken from the start record. Type 10 sets it
  // apart from an extents' centre (12): RunCountersinkOperation takes a diameter only from the
  // latter.
  if (records.size() == 2 && records[0].type == kRecContourStart && records[1].type == kRecLinePoint &&
      std::fabs(records[0].x - records[1].x) <= 0.001f && std::fabs(records[0].y - records[1].y) <= 0.001f) {
    centre = TVectorRecord{kRecLinePoint, records[0].x, records[0].y, 0};
    return;
  }
  bool any = false;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  for (const TVectorRecord& r : records) {
    if (!IsPositionRecordType(r.type) || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    if (!any) x1 = x2 = r.x, y1 = y2 = r.y;
    x1 = std::min(x1, float(r.x)), y1 = std::min(y1, float(r.y)), x2 = std::max(x2, float(r.x)), y2 = std::max(y2, float(r.y));
    any = true;
  }
  if (!any) {
    ShowErrorText(GetMessageLine(kObjMsgNotFitting));
    return;
  }
  // Width plus height over 4 is the mean radius: a circle 12 mm across gives (12 + 12) / 4 = 6.
  centre = TVectorRecord{kRec3DPoint, (x1 + x2) / 2, (y1 + y2) / 2, ((x2 - x1) + (y2 - y1)) / 4};
}

void FindNextContourCentre(const std::string& file, int32_t& position, TVectorRecord& centre) {
  centre = TVectorRecord{};
  const std::vector<TVectorRecord> records = ReadContourPoints(file);
  if (position < 0 || size_t(position) >= records.size()) {
    position = -1;
    return;
  }
  // The bounds start crossed over, so a contour without a finite point leaves x1 > x2 and centre
  // keeps type 0. Records 11, 10, 10, 11, 10, 10 show the steps: the call at position 0 stops at
  // the start with index 3 and sets position to 4; the next call reads 4 and 5, reaches the end
  // and sets -1.
  float x1 = 100000, y1 = 100000, x2 = -100000, y2 = -100000;
  size_t i = size_t(position);
  for (bool first = true; i < records.size(); ++i, first = false) {
    const TVectorRecord& r = records[i];
    if (!first && IsStart(r.type)) break;
    if (!first && r.type != kRecLinePoint && r.type != kRec3DPoint) continue;
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
    x1 = std::min(x1, float(r.x)), y1 = std::min(y1, float(r.y)), x2 = std::max(x2, float(r.x)), y2 = std::max(y2, float(r.y));
  }
  // The next call begins after that start, which the contour it opens
  // leaves out of its extents.
  position = i + 1 < records.size() ? int32_t(i + 1) : -1;
  if (x1 <= x2 && y1 <= y2) centre = TVectorRecord{kRecLinePoint, (x1 + x2) / 2, (y1 + y2) / 2, 0};
}

void WriteObjectHole(const std::string& target, const THoleValues& v, float x, float y) {
  EmptyVectorFile(target);
  TBore bore;
  bore.x = x;
  bore.y = y;
  bore.tool = v.tool;
  bore.colour = v.colour;
  bore.plungePercent = v.plungePercent;
  bore.retract = v.retract;
  bore.rampAngle = v.rampAngle;
  bore.depthPerPass = v.perPass;
  // The allowance is a percentage of the depth here: a depth of 10 with 5 percent gives a
  // roughFinalDepth of 9.5 against a totalDepth of 10.
  bore.roughFinalDepth = v.depth * (1 - v.allowance / 100);
  bore.totalDepth = v.depth;
  bore.roughRadius = v.roughRadius;
  bore.finishRadius = v.finishRadius;
  // finishRadius is how far the tool centre runs from the hole centre. At 0.01 or less there is no
  // circle to mill and the tool goes down in pecks, without the feed change below.
  if (v.finishRadius <= 0.01f) {
    WriteBorePecks(target, bore);
    return;
  }
  WriteCircularBore(target, bore);
  ReduceFeedAtPathEnd(target, v.clearance, v.depth, v.feedXY, v.tipRadius);
}

bool AppendHelixToFile(const std::string& file, float cx, float cy, float radius, float startAngle, float angleStep,
                       float pitch, float depth) {
  // The tests are written as not-greater so that a NaN fails them too. They also keep pitch and
  // angleStep away from 0, by which the length check below divides.
  if (!(radius > 0.009f) || !(pitch > 0.009f) || !(depth > 0.009f) || !(angleStep > 0.0015707963f)) return false;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius) || !std::isfinite(startAngle) ||
      !std::isfinite(pitch) || !std::isfinite(depth))
    return false;
  // No helix longer than any path may be.
  if (double(depth) / pitch * kTwoPi / angleStep > double(kMostCirclePathPoints)) return false;
  TPathRecordWriter out;
  if (!OpenPathRecordWriter(out, file, true, GetCurrentLayerColour(), false)) {
    ShowMessageNumber(8);
    return false;
  }
  // z counted from the step number, not summed: a depth of a whole number of
  // steps ends with a point at that depth, though the float inputs make the
  // steps pass it by a hair.
  const double dz = double(pitch) * angleStep / kTwoPi;
  double angle = startAngle;
  for (int64_t i = 0;; ++i) {
    const double z = double(i) * dz;
    // A depth that is no whole number of steps isn't reached on the circle: with pitch 1, steps of
    // 2 degrees and depth 2.003 the last point is step 360 at z 2. The plunge in RunSpiralDrilling
    // goes the rest.
    if (z > double(depth) + kHelixDepthSlack) break;
    PutPathRecord(out, i == 0 ? kRecContourStart : kRec3DPoint, cx + radius * std::cos(angle),
                  cy + radius * std::sin(angle), std::min(z, double(depth)));
    angle -= angleStep;
    if (angle < 0) angle += kTwoPi;
  }
  if (!ClosePathRecordWriter(out)) {
    ShowMessageNumber(8);
    return false;
  }
  return true;
}

void ShowPeckingPrompt(const std::string& title) {
  ShowPromptLine(0, title, 261, 274);
  ShowPromptLine(1, GetMessageLine(kMsgPeckingWhere) + " " + GetMessageLine(kMsgPeckingWhereEnd), 261, 274);
}

void RunDrillingOperation() {
  TObjectSelection s;
  TVectorRecord centre{};
  TPropertyField f[kPropertyFieldsMax];
  TMachiningValues v;
  if (!StartHoleOperation(s, centre, f, v)) return;
  TObjectOperation op;
  ShowPeckingPrompt(GetMessageLine(kObjMsgDrilling));
  const bool asked = PrepareObjectOperation(kObjMsgDrilling, "BohrungBild", op, f, 1,
                                            [&](TMachiningValues& b) { b.holeDiameter = f[0].value; }, nullptr);
  ShowPromptLine(0, "", 261, 274);
  if (!asked) return;
  // v dates from before the dialog. Reading again brings in the hole diameter that the callback
  // above puts into the machining values; d is worked out from it.
  ReadMachiningValues(v);
  // The tool centre runs at hole radius less tool radius: a 10 mm hole and op.r 3 give d = 2. A d
  // down to -0.001 passes as rounding; below that the message comes. Either way the hole is then
  // drilled with 0.
  float d = v.holeDiameter / 2 - op.r;
  if (d < -0.001f) {
    ShowTitledMessage(GetMessageLine(kMsgToolLargerThanHole));
    d = 0;
  }
  THoleValues h = HoleValuesOf(op, v);
  h.finishRadius = std::max(0.0f, d);
  // Here the allowance is a percentage of the tool radius: d 2, op.r 3 and 10 percent give 2 - 0.3
  // = 1.7.
  h.roughRadius = std::max(0.0f, d - op.r * op.allowance / 100);
  if (s.single != 0) {
    WriteObjectHole(kPathFile, h, centre.x, centre.y);
  } else {
    EmptyVectorFile(kPathFile);
    const std::string oneHole = ScratchFileName(kOneHoleFile);
    for (const TVectorRecord& c : HoleCentres(false, centre)) {
      WriteObjectHole(oneHole, h, c.x, c.y);
      CopyOrAppendRecordFile(oneHole, kPathFile, kCopyDraw, h.colour);
    }
  }
  WriteOperationPathBlock(op);
}

namespace {
constexpr float kLeastSpiralRadius = 0.009f;
}  // namespace

void RunSpiralDrilling(int kind) {
  TObjectSelection s;
  TVectorRecord centre{};
  TPropertyField f[kPropertyFieldsMax];
  TMachiningValues v;
  if (!StartHoleOperation(s, centre, f, v)) return;
  f[1] = {GetMessageLine(kObjMsgPitch), v.spiralPitch, 999.999f, 0.01f};
  // Set by the check callback, since the tool radius comes with the operation that the dialog
  // fills in. The value of the last check is the one used below.
  float d = 0;
  TObjectOperation op;
  const bool go = PrepareObjectOperation(
      kind == 1 ? kObjMsgSpiralFirstTitle : kObjMsgSpiralSecond, "SpBohrBild", op, f, 2,
      [&](TMachiningValues& b) {
        b.holeDiameter = f[0].value;
        b.spiralPitch = f[1].value;
      },
      [&](TObjectOperation& o) {
        d = f[0].value / 2 - o.r;
        // The spiral writers make no circle of 0.009 mm or less: such a hole is refused here, in words.
        if (d > kLeastSpiralRadius) return true;
        ShowErrorText(GetMessageLine(kMsgToolLargerThanHole));
        return false;
      });
  if (!go) return;
  const float pitch = f[1].value;
  const int16_t colour = MapLayerToColorIndex(op.layer);
  bool written = true;
  // The two writers report differently: AppendHelixToFile returns true on success, WriteSpiralPath
  // 0. The latter also takes y before x. One failed hole ends the loop, and then no path block is
  // written for the others either.
  for (const TVectorRecord& c : HoleCentres(s.single != 0, centre)) {
    if (kind == 1)
      written = AppendHelixToFile(kPathFile, c.x, c.y, d, 0, kHelixStep, pitch, op.depth);
    else
      written = WriteSpiralPath(kPathFile, 'J', colour, op.depth, 0, pitch, 0, kHelixStep, 0, d, d, c.y, c.x) == 0;
    if (!written) break;
    // The plunge at the centre closes the hole: a hole without it is none.
    const TVectorRecord down{kRec3DPoint, c.x, c.y, op.depth};
    written = WriteVectorRecords(kPathFile, &down, 1, true);
    if (!written) break;
  }
  if (written) {
    WriteOperationPathBlock(op);
  } else {
    ClearVectorStore();
    ShowErrorText(GetMessageLine(kMsgSpiralNotMade));
  }
}

void RunCountersinkOperation() {
  TObjectSelection s;
  TVectorRecord centre{};
  if (!SingleCentre(s, centre)) return;
  TMachiningValues v;
  ReadMachiningValues(v);
  // Proposes the size of the marked object: centre.z is its mean radius, so a 12 mm circle gives 2
  // * 6 = 12. A point object has no size and keeps the stored diameter.
  if (s.single != 0 && centre.type == kRec3DPoint) v.countersinkDiameter = 2 * centre.z;
  TPropertyField f[kPropertyFieldsMax];
  f[0] = {GetMessageLine(kObjMsgCounterboreDepth), v.counterboreDepth, 999.999f, 0};
  f[1] = {GetMessageLine(kObjMsgCountersinkDiameter), v.countersinkDiameter, 999.999f, 0.1f};
  f[2] = {GetMessageLine(kObjMsgConeAngle), v.countersinkAngle, 180, 0};
  f[3] = {GetMessageLine(kObjMsgHoleDiameter), v.holeDiameter, 999.999f, 0.1f};
  TObjectOperation op;
  // The dialog comes back only when the countersink was smaller than the hole, with the entries
  // still in f. Cancelling or a tool wider than the hole leaves tooSmall false and ends the
  // command.
  for (;;) {
    bool tooSmall = false;
    const bool go = PrepareObjectOperation(
        kObjMsgCountersink, "SenkungBild", op, f, 4,
        [&](TMachiningValues& b) {
          b.counterboreDepth = f[0].value;
          b.countersinkDiameter = f[1].value;
          b.countersinkAngle = f[2].value;
          b.holeDiameter = f[3].value;
        },
        [&](TObjectOperation& o) {
          if (f[1].value < f[3].value) {
            ShowErrorText(GetMessageLine(kObjMsgCountersinkTooSmall));
            tooSmall = true;
            return false;
          }
          if (o.r <= f[3].value / 2) return true;
          ShowErrorText(GetMessageLine(kMsgToolLargerThanHole));
          return false;
        });
    if (go) break;
    if (!tooSmall) return;
  }
  ReadMachiningValues(v);
  const int16_t colour = MapLayerToColorIndex(op.layer);
  // The form holds diameters and the full cone angle, the milling takes halves: a cone of 90
  // degrees goes in as 45, a 12 mm countersink as radius 6.
  for (const TVectorRecord& c : HoleCentres(s.single != 0, centre))
    MillCountersinkHole(TPointRecord{kRecLinePoint, c.x, c.y}, op.record, colour, op.r, f[3].value / 2,
                        f[2].value / 2, f[1].value / 2, f[0].value, op.tool, v.plungePercent);
  WriteOperationPathBlock(op);
}
