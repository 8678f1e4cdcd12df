// The radius and cylinder surface unit: a trough (H > 0) or a bump (H <= 0)
// of circular section with its axis along X or Y.
#include <cmath>
#include <vector>

#include "commands/side_menu.h"
#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/messages.h"
#include "model/record_files.h"
#include "model/record_stream.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "projection/projection_panels.h"
#include "projection/projection_sources.h"
#include "projection/surface_depths.h"
#include "projection/surface_units.h"
#include "ui/common_dialogs.h"
#include "view/curves_to_lines.h"

namespace radius_unit {

// Gives the common surface unit code the depth, guides, menu texts and commands of a cylinder
// lying along X or Y, and wraps a flat drawing onto it. The functions are reached through the
// RadiusSurfaceUnit table; Prepare fills the shared cylinder, which DepthAt then reads for each
// point. Wrapping is separate from that: it cuts the drawing's segments into short steps, moves
// the points across the axis, and replaces the drawing file only after the work copy is complete.
constexpr int32_t kWrapOutputBlock = 500;

TCylinderSurface cylinder;  // the surface of the preview or pass being run

// Must run before the first DepthAt, which gets only x and y and takes the rest from cylinder. A
// negative working radius brings a warning but does not stop the run.
bool Prepare(TProjectionParams& p, bool ballOffset) {
  bool negative = false;
  cylinder = PrepareCylinderSurface(p, ballOffset, negative);
  if (negative) WarnNegativeRadius();
  return true;
}

float DepthAt(double x, double y) { return CylinderDepthAt(cylinder, x, y); }
float Step(const TProjectionParams& p) { return StepAcrossAxis(p, p.RadiusAxis == 1); }
// The height is negative for a bump, while the shading needs the size of the range.
float ShadingRange(const TProjectionParams& p) { return std::fabs(p.RadiusHeight); }

void Guides(bool alongX, float position, float r, float h, bool panels) {
  // Written this way so that a NaN radius is turned away as well as zero and negative ones.
  if (!(r > 0)) return;
  const float half = SectionHalfWidth(r, h);
  DrawAxisGuides(alongX, position, half, half);
  if (panels) {
    bool negative = false;
    // The flag is not looked at here, so drawing guides gives no warning; Prepare does that.
    const float q = WorkingRadius(r, h, 0, false, negative);
    // The depth is measured from the axis: with the axis at 50, v = 60 asks for the depth at 10.
    DrawSectionPanels(alongX, [&](float v) { return SegmentDepth(v - position, h, q); });
  }
}

void DrawGuides(const TProjectionParams& p) {
  Guides(p.RadiusAxis == 1, p.RadiusAxisPosition, p.RadiusRadius, p.RadiusHeight, true);
}

void MenuValues(const TProjectionParams& p) {
  SetMenuItemValueText(0, FormatRealText(8, 3, p.RadiusAxisPosition));
  SetMenuItemValueText(1, FormatRealText(8, 3, p.RadiusRadius));
  SetMenuItemValueText(2, p.RadiusAxis == 1 ? "   X" : "   Y");
}

void ProjectFile(const std::string& source, const std::string& target, float depth, TProjectionParams& p) {
  ProjectWithPathTool(source, target, depth, p, kToolShapeCylinderKind);
}

// True means the code belongs to this unit, even when its dialog was cancelled; false leaves the
// code to the caller.
bool Command(TProjectionParams& p, uint16_t code) {
  const bool alongX = p.RadiusAxis == 1;
  switch (code) {
    case 8726:
      DrawSurfaceShading(RadiusSurfaceUnit, p);
      return true;
    case 8725:
      RunProjectionPass(RadiusSurfaceUnit, p, 0);
      return true;
    case 8721:
      // The old guides are handled with the old values before the axis changes. The second call
      // passes !alongX, since alongX still holds the former direction.
      Guides(alongX, p.RadiusAxisPosition, p.RadiusRadius, p.RadiusHeight, false);
      p.RadiusAxis = alongX ? 0 : 1;
      Guides(!alongX, p.RadiusAxisPosition, p.RadiusRadius, p.RadiusHeight, true);
      return true;
    case 8722: {
      float value = p.RadiusAxisPosition;
      if (!AskAxisPosition(value)) return true;
      Guides(alongX, p.RadiusAxisPosition, p.RadiusRadius, p.RadiusHeight, false);
      p.RadiusAxisPosition = value;
      Guides(alongX, p.RadiusAxisPosition, p.RadiusRadius, p.RadiusHeight, true);
      return true;
    }
    case 8724: {
      // The body before the edit is kept here, not in the block: its byte
      // 2740 is the torus's profile radius, which the ring unit offers again.
      const float oldR = p.RadiusRadius, oldH = p.RadiusHeight;
      float r = p.RadiusRadius, h = p.RadiusHeight;
      if (!AskSectionBody(r, h)) return true;
      p.RadiusRadius = r;
      p.RadiusHeight = h;
      Guides(alongX, p.RadiusAxisPosition, oldR, oldH, false);
      Guides(alongX, p.RadiusAxisPosition, p.RadiusRadius, p.RadiusHeight, true);
      return true;
    }
    case 8797:
      if (p.ProjectionMode == kSourceDrawing) {
        WrapDrawingOntoCylinder(p);
        DrawProjectionSource(p.ProjectionMode);
      } else {
        ShowTitledMessage(GetMessageLine(kMsgWrapNeedsDrawing));
      }
      return true;
    default:
      return false;
  }
}

}  // namespace radius_unit

const char* RadiusKeyPicture(const TProjectionParams& p) {
  static const char* const kPictures[4] = {"ProjBRadXE", "ProjBRadXV", "ProjBRadYE", "ProjBRadYV"};
  // The axis picks the pair and the sign of the height the entry: axis 1 with H > 0 gives index 1,
  // axis 0 with H = 0 gives index 2.
  return kPictures[(p.RadiusAxis == 1 ? 0 : 2) + (p.RadiusHeight > 0 ? 1 : 0)];
}

// The entries are matched by position, so their order must follow the members of TSurfaceUnit.
const TSurfaceUnit RadiusSurfaceUnit = {
    "radius",
    kRadiusPathKind,
    radius_unit::Prepare,
    radius_unit::DepthAt,
    radius_unit::Step,
    radius_unit::ShadingRange,
    radius_unit::DrawGuides,
    RadiusKeyPicture,
    radius_unit::MenuValues,
    radius_unit::Command,
    nullptr,
    radius_unit::ProjectFile,
    kHeaderOnlyBytes,
    true};

void RunRadiusSurfaceUnit(TProjectionParams& p) { RunSurfaceUnit(RadiusSurfaceUnit, p); }

// --- wrapping ------------------------------------------------------------------------------

namespace radius_unit {

// State of one wrapping run. last is the last move point written, already wrapped, and is valid
// only once anyWritten is set.
struct TWrapper {
  TRecordFileWriter writer;
  bool alongX = true;
  float position = 0, radius = 0;
  double step = 0.1;
  bool anyWritten = false;
  TVectorRecord last{};
};

void PutWrapped(TWrapper& w, uint8_t type, double x, double y, double z, bool checkGap) {
  TVectorRecord r{type, float(x), float(y), float(z)};
  // Only the coordinate across the axis changes; the one along the axis and z are kept.
  if (w.alongX) r.y = WrapAcrossAxis(r.y, w.position, w.radius);
  else r.x = WrapAcrossAxis(r.x, w.position, w.radius);
  if (checkGap && w.anyWritten) {
    const double d = std::sqrt(double(r.x - w.last.x) * (r.x - w.last.x) + double(r.y - w.last.y) * (r.y - w.last.y) +
                               double(r.z - w.last.z) * (r.z - w.last.z));
    // last is not updated here, so the distance of skipped points adds up until one is far enough
    // away to be written.
    if (d < kWrapPointGap) return;
  }
  PutRecord(w.writer, &r);
  w.last = r;
  w.anyWritten = true;
}

void WrapSegment(TWrapper& w, const TVectorRecord& from, const TVectorRecord& to) {
  const double dx = std::fabs(double(to.x) - from.x), dy = std::fabs(double(to.y) - from.y);
  if (dx + dy == 0) return;
  // One piece more than the whole steps that fit, so no piece is longer than the step in X or Y.
  // With dx = 1, dy = 0 and step 0.3 this gives 3 + 1 = 4 pieces of 0.25.
  const int32_t n = int32_t(std::trunc(std::max(dx, dy) / w.step)) + 1;
  // Starts at 1 because the start point belongs to the record before; i = n gives t = 1, the end
  // point itself.
  for (int32_t i = 1; i <= n; ++i) {
    const double t = double(i) / n;
    PutWrapped(w, to.type, from.x + (double(to.x) - from.x) * t, from.y + (double(to.y) - from.y) * t,
               from.z + (double(to.z) - from.z) * t, true);
  }
}

}  // namespace radius_unit

void WrapDrawingOntoCylinder(const TProjectionParams& p) {
  using namespace radius_unit;
  // The negated comparison also catches NaN, and the second test keeps out an infinite radius.
  if (!(p.RadiusRadius >= kLeastWrapRadius) || !std::isfinite(p.RadiusRadius)) {
    ShowErrorText(GetMessageLine(kMsgWrapNoRadius));
    return;
  }
  TFileRec in;  // a missing or locked source is reported as the checked open reports it
  AssignFileChecked(in, kProjectionSourceName);
  ResetFileChecked(in, kVectorRecordSize, 0);
  if (ErrorCode != 0) return;
  CloseFileChecked(in);
  std::vector<TVectorRecord> drawing;
  if (!ReadVectorRecords(kProjectionSourceName, -1, drawing)) {
    // Makes sure the caller sees a failure even when the read itself set no error.
    if (ErrorCode == 0) ErrorCode = 1;
    return;
  }
  // An arc or curve does not keep its shape on the cylinder: it is wrapped
  // along its points.
  if (HoldsCurveRecords(drawing)) drawing = DrawingRecordsAsLines(drawing);
  TFileRec out;
  AssignFileChecked(out, kProjectionCopyName);
  RewriteFileChecked(out, kVectorRecordSize);
  if (ErrorCode != 0) return;
  TWrapper w;
  w.alongX = p.RadiusAxis == 1;
  w.position = p.RadiusAxisPosition;
  w.radius = p.RadiusRadius;
  // The finer of the two steps serves both directions: 0.5 and 0.2 give 0.2. The lower bound keeps
  // the division in WrapSegment away from zero.
  w.step = std::max(double(std::fmin(p.StepX, p.StepY)), 0.001);
  StartRecordFileWriter(w.writer, out, kVectorRecordSize, kWrapOutputBlock, WriteBlockCheckedCall);
  // A drawing that begins with a line point is wrapped as if it started at the origin.
  TVectorRecord previous{kRecContourStart, 0, 0, 0};
  float depth = 0;
  for (TVectorRecord r : drawing) {
    switch (r.type) {
      case kRecLinePoint:
        // A line point behind a 3D point continues in 3D at the depth of the latest feed record.
        // As previous takes over the changed type, the lines after it do the same until a contour
        // start.
        if (previous.type == kRec3DPoint) {
          r.type = kRec3DPoint;
          r.z = depth;
        } else {
          r.z = 0;
        }
        WrapSegment(w, previous, r);
        previous = r;
        break;
      case kRecContourStart:
        r.z = 0;
        // A start is written without the gap test; dropped for lying close to the last point, it
        // would join two contours.
        PutWrapped(w, kRecContourStart, r.x, r.y, 0, false);
        previous = r;
        break;
      case kRec3DPoint:
        WrapSegment(w, previous, r);
        previous = r;
        break;
      case kRecToolFeed:
        depth = r.y;
        // previous stays unchanged, so the next segment still begins at the last point of the path
        // and not at a tool record.
        PutRecord(w.writer, &r);
        break;
      default:
        PutRecord(w.writer, &r);
        break;
    }
  }
  FlushRecordFileWriter(w.writer);
  CloseFileChecked(out);
  // The drawing is overwritten only when each block was written; after an error it stays as it
  // was.
  if (ErrorCode == 0 && !w.writer.failed)
    CopyOrAppendRecordFile(kProjectionCopyName, kProjectionSourceName, kCopyNew, 0);
}
