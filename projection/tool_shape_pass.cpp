// The V-cutter pass of the cylinder units and their per-file tool choice.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/window_draw.h"
#include "model/record_files.h"
#include "model/record_stream.h"
#include "model/vector_records.h"
#include "paths/tool_table.h"
#include "projection/projection_panels.h"
#include "projection/projection_sources.h"
#include "projection/surface_units.h"
#include "ui/common_dialogs.h"
#include "view/view_transform.h"

namespace {

constexpr float kZFeedMin = 0.001f;
constexpr float kSecondFlankAngle = 0.1f;  // degrees: the second saddle cylinder takes the point as it is
constexpr int16_t kFirstPassColour = 12, kSecondPassColour = 13;

// A cylinder whose axis runs along X changes depth only across it, so the lateral coordinate is y;
// for the other modes it is x.
bool LateralIsY(const TToolShapeCylinder& c) { return c.mode == kShapeTroughX || c.mode == kShapeRaisedX; }

}  // namespace

bool CheckPathToolValues(const TToolRecord& tool) {
  // The result rests on these four conditions alone. A Z feed of 0 brings up the message box below
  // but can still return true.
  const bool ok = tool.plungeDepth >= 0 && (tool.tipRadius > 0 || tool.ballRadius > 0) && tool.feedXY > 0 &&
                  tool.changeStation != 0;
  if (tool.feedZ < kZFeedMin)
    ShowTitledMessage(GetMessageLine(kMsgZFeedZero1) + "\r\n" + GetMessageLine(kMsgZFeedZero2));
  return ok;
}

// Walks the source once. Each point is placed by ToolShapeDepth, long segments are divided first,
// and the result is appended to the target as 3D points while the path is drawn in the given
// colour.
void ProjectFileWithToolShape(const std::string& source, const std::string& target, TProjectionParams& p,
                              int16_t colour, float flankAngle, float lineDepth, float tipRadius,
                              const TToolShapeCylinder& cylinder) {
  const TToolShapeTool tool = MakeToolShapeTool(flankAngle, tipRadius);
  const bool lateralY = LateralIsY(cylinder);
  // The floor of 0.001 keeps the division count finite when the step setting is zero.
  const double step = std::max(double(lateralY ? p.StepX : p.StepY), 0.001);
  TProjectionWalkFiles files;
  if (!OpenProjectionWalk(files, source, target, kToolShapeBuffer)) return;
  // Every written point goes through here, so the file, the deepest depth and the screen stay in
  // step. The drawing relies on a contour start coming before its points, as that is what moves
  // the pen.
  auto put = [&](uint8_t type, float x, float y, float z) {
    const TVectorRecord r{type, x, y, z};
    PutRecord(files.writer, &r);
    if (type == kRec3DPoint) {
      files.passMax = std::max(files.passMax, z);
      LineToWorldPoint(x, y);
    } else if (type == kRecContourStart) {
      MoveToWorldPoint(x, y);
    }
  };
  // The depth of (x, y, z); the lateral coordinate may move.
  auto place = [&](float& x, float& y, float z) {
    // A reference, so a sideways shift of the tool reaches the caller's x or y. Callers therefore
    // pass copies and keep the source coordinates for the next segment.
    float& c = lateralY ? y : x;
    return ToolShapeDepth(cylinder, tool, c, z);
  };
  SetDrawColorAndMode(kCopyMode, colour);
  TVectorRecord previous{kRecContourStart, 0, 0, 0};
  bool startPending = true;
  // The latest point of a run of equal depths, not yet written.
  std::optional<TVectorRecord> held;
  float lastDepth = 0;
  std::vector<TVectorRecord> block(kToolShapeBlock);
  bool aborted = false;
  for (;;) {
    const uint16_t got = ReadBlockChecked(files.in, block.data(), uint16_t(kToolShapeBlock));
    for (uint16_t i = 0; i < got && !aborted; ++i) {
      TVectorRecord r = block[i];
      // The start is only noted, because its depth needs the z of the point that follows. A start
      // with no point after it writes nothing, and of several in a row the last one counts.
      if (r.type == kRecContourStart) {
        startPending = true;
      } else if (r.type == kRecLinePoint || r.type == kRec3DPoint) {
        // Line points carry no depth of their own here; 3D points keep their z, which is how a
        // second pass builds on the first.
        if (r.type == kRecLinePoint) r.z = lineDepth;
        if (startPending) {
          float x = previous.x, y = previous.y;
          const float depth = place(x, y, r.z);
          put(kRecContourStart, x, y, 0);
          put(kRec3DPoint, x, y, depth);
          lastDepth = depth;
          // The first segment then runs at the z of its end point instead of sloping down from the
          // z of the contour start.
          previous.z = r.z;
          startPending = false;
          held.reset();
        }
        // Only the lateral distance decides the division: along the axis the surface does not
        // change, so even a long segment there needs just its end point.
        const double delta = lateralY ? double(r.y) - previous.y : double(r.x) - previous.x;
        if (std::fabs(delta) > step) {
          // A lateral distance of 1.0 with a step of 0.25 gives trunc(4) + 1 = 5 parts of 0.2, so
          // a part stays below the step.
          const int32_t n = int32_t(std::trunc(std::fabs(delta) / step)) + 1;
          for (int32_t k = 1; k <= n; ++k) {
            const double t = double(k) / n;
            float x = float(previous.x + (double(r.x) - previous.x) * t);
            float y = float(previous.y + (double(r.y) - previous.y) * t);
            const float depth = place(x, y, float(previous.z + (double(r.z) - previous.z) * t));
            // With last depth 2 and parts at 2, 2, 2, 3, the first two are dropped, the third is
            // held, and the fourth writes the third and then itself. The last part is always
            // written, so no held point outlives its segment.
            if (k == n || depth != lastDepth) {
              if (held) put(held->type, held->x, held->y, held->z);
              held.reset();
              put(kRec3DPoint, x, y, depth);
              lastDepth = depth;
            } else {
              held = TVectorRecord{kRec3DPoint, x, y, depth};
            }
          }
        } else {
          float x = r.x, y = r.y;
          const float depth = place(x, y, r.z);
          if (held) put(held->type, held->x, held->y, held->z);
          held.reset();
          put(kRec3DPoint, x, y, depth);
          lastDepth = depth;
        }
      } else {
        // Other records pass unchanged, and the depth of line points stays lineDepth for the whole
        // file, unlike in ProjectPathFile.
        PutRecord(files.writer, &r);
      }
      previous = r;
      // Long passes stay stoppable, as in the worker.
      if (i % kEscapePollEvery == 0 && CheckEscapeAbort() != 0) aborted = true;
    }
    // A block that is not full marks the end of the source.
    if (aborted || got < kToolShapeBlock || ErrorCode != 0) break;
  }
  // The files are still closed normally, so points written before the abort stay in the target;
  // the flag tells the caller to stop.
  if (aborted) ProjectionPass.aborted = true;
  CloseProjectionWalk(files, p);
}

void ProjectWithToolShape(const std::string& source, const std::string& target, const TToolRecord& tool, int kind,
                          TProjectionParams& p) {
  if (kind == kToolShapeCylinderKind) {
    const TToolShapeCylinder c = MakeToolShapeCylinder(p.RadiusRadius, p.RadiusHeight, p.RadiusAxis == 1,
                                                       p.RadiusAxisPosition, tool.plungeDepth);
    ProjectFileWithToolShape(source, target, p, kSecondPassColour, tool.angle, tool.plungeDepth, tool.tipRadius, c);
    return;
  }
  if (kind != kToolShapeSaddleKind) return;
  const TToolShapeCylinder c1 =
      MakeToolShapeCylinder(p.SaddleRadius1, p.SaddleHeight1, true, p.SaddleAxisY, tool.plungeDepth);
  const TToolShapeCylinder c2 =
      MakeToolShapeCylinder(p.SaddleRadius2, p.SaddleHeight2, false, p.SaddleAxisX, tool.plungeDepth);
  // The cylinder of smaller radius is applied first, with the tool's real flank angle: radii 20
  // and 50 start with cylinder 1. Equal radii start with cylinder 2.
  const bool firstIsOne = p.SaddleRadius1 < p.SaddleRadius2;
  // The scratch file starts as the target holds it; from a drawing that is
  // the projection header, which the second pass would write a second time.
  if (p.ProjectionMode == kSourceDrawing) CreateEmptyFile(kProjectionScratchName);
  else
    CopyOrAppendRecordFile(target, kProjectionScratchName, kCopyNew, 0);
  if (ErrorCode != 0) return;
  ProjectFileWithToolShape(source, kProjectionScratchName, p, firstIsOne ? kFirstPassColour : kSecondPassColour,
                           tool.angle, tool.plungeDepth, tool.tipRadius, firstIsOne ? c1 : c2);
  // Without this, an incomplete scratch file would be projected into the target.
  if (ProjectionPass.aborted || ErrorCode != 0) return;
  // The scratch file already holds 3D points, so their z carries the first cylinder's depth and
  // the line depth of 0 does not affect them.
  ProjectFileWithToolShape(kProjectionScratchName, target, p, kSecondPassColour, kSecondFlankAngle, 0, tool.tipRadius,
                           firstIsOne ? c2 : c1);
}

void ProjectWithPathTool(const std::string& source, const std::string& target, float depth, TProjectionParams& p,
                         int kind) {
  if (p.UsePathTool == 0) {
    ProjectPathFile(source, target, depth, p);
    return;
  }
  TToolRecord tool;
  ReadToolFromPathFile(source, tool);
  // Only a pass from a drawing falls back to the tool of the current layer; the Z feed message can
  // appear only there too.
  if (p.ProjectionMode == kSourceDrawing && !CheckPathToolValues(tool)) ReadToolRecord(tool, CurrentLayer);
  // A refused tool leaves the target without this source's path.
  if (CheckToolValues(tool, kProjectionToolChecks) != 0) {
    ShowErrorText(GetMessageText(kMsgToolRefused, -39));
    return;
  }
  // An angle exactly at the limit still goes to the plain worker.
  if (tool.angle > kVCutterFlankMin) ProjectWithToolShape(source, target, tool, kind, p);
  else ProjectPathFile(source, target, depth, p);
}
