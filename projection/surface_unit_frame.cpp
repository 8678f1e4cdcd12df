// The surface unit frame: worker, pass, preview and the units' inner loop.
//
// Sections: the worker; the pass; screen and preview; the inner loop.
#include "projection/surface_unit_frame.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>
#include <vector>

#include "cad/radius_height_dialog.h"
#include "commands/input_wait.h"
#include "commands/settings_window.h"
#include "commands/state_icons.h"
#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/program_state.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/record_stream.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "projection/oblique_view.h"
#include "projection/projection_panels.h"
#include "projection/projection_sources.h"
#include "projection/surface_depths.h"
#include "projection/surface_units.h"
#include "paths/path_errors.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "view/character_cells.h"
#include "view/curves_to_lines.h"
#include "view/view_transform.h"

// Runs one surface unit from its opening screen to its last command, and lays flat paths onto the
// unit's surface. RunSurfaceUnit loops over menu commands, offering each code to the unit first
// and then to the common handler, which can redraw, shade or start a pass. A pass prepares the
// surface, sets this shared state and sends each source file through the unit's own walk or
// through ProjectPathFile. That walk splits moves into short steps, adds the surface depth and
// appends the result to a path layer. The state must be set before the walk, which reads the unit
// and step from it and reports an abort through it.
TProjectionPassState ProjectionPass;

namespace {

constexpr int16_t kPassColour = 13;
constexpr uint16_t kLeaveCode = 9998;

// --- the worker ----------------------------------------------------------------------------

void Put(TProjectionWalkFiles& out, uint8_t type, float x, float y, float z) {
  const TVectorRecord r{type, x, y, z};
  PutRecord(out.writer, &r);
  // Contour starts are written with z = 0 and are kept out of the maximum, which covers cut points
  // alone.
  if (type == kRec3DPoint) out.passMax = std::max(out.passMax, z);
}

}  // namespace

bool OpenForAppend(TFileRec& f, const std::string& name) {
  OpenOrCreateFileChecked(f, name, kVectorRecordSize, 2);
  if (ErrorCode != 0) return false;
  // Moving to the end keeps what the target already holds, such as a tool header written before
  // the walk.
  plat::Seek(f, plat::FileSize(f));
  return true;
}

namespace {
// The name is fixed, so two walks that both need a line copy must not be open at the same time.
constexpr const char* kProjectionLinesName = "PROJLIN.TMP";
}  // namespace

// On success both files are open and the writer is started, and CloseProjectionWalk has to follow.
// On false nothing is left for the caller to close, and the line copy has been deleted.
bool OpenProjectionWalk(TProjectionWalkFiles& w, const std::string& source, const std::string& target,
                        int32_t bufferRecords) {
  // The walks know points only: an arc record's radius and angles read as a
  // point would move the path there and cut the curve as a chord.
  std::string walked = source;
  w.linesCopy = false;
  if (FileHoldsCurveRecords(source)) {
    std::vector<TVectorRecord> records;
    if (!ReadVectorRecords(source, -1, records)) {
      // A failed read may leave no code of its own; setting one lets callers that look at
      // ErrorCode alone notice it.
      if (ErrorCode == 0) ErrorCode = 1011;
      return false;
    }
    const std::vector<TVectorRecord> lines = DrawingRecordsAsLines(records);
    if (!WriteVectorRecords(kProjectionLinesName, lines.data(), lines.size(), false)) {
      DeleteFileQuiet(kProjectionLinesName);
      if (ErrorCode == 0) ErrorCode = 1011;
      return false;
    }
    walked = kProjectionLinesName;
    w.linesCopy = true;
  }
  AssignFileChecked(w.in, walked);
  ResetFileChecked(w.in, kVectorRecordSize, 0);
  if (ErrorCode != 0) {
    if (w.linesCopy) DeleteFileQuiet(kProjectionLinesName);
    return false;
  }
  if (!OpenForAppend(w.out, target)) {
    // The source is already open at this point, so it has to be closed before its temporary copy
    // can go.
    CloseFileChecked(w.in);
    if (w.linesCopy) DeleteFileQuiet(kProjectionLinesName);
    return false;
  }
  StartRecordFileWriter(w.writer, w.out, kVectorRecordSize, bufferRecords, WriteBlockCheckedCall);
  return true;
}

void CloseProjectionWalk(TProjectionWalkFiles& w, TProjectionParams& p) {
  // The writer still buffers records, so it is flushed while the output is open. The line copy is
  // deleted after the input that reads it has been closed.
  FlushRecordFileWriter(w.writer);
  CloseFileChecked(w.in);
  CloseFileChecked(w.out);
  if (w.linesCopy) DeleteFileQuiet(kProjectionLinesName);
  w.linesCopy = false;
  // The maximum grows over all files of a pass, and fmax ignores a NaN operand if the other one is
  // a number.
  p.ZMax = std::fmax(p.ZMax, w.passMax);
  ShowProjectionZMax(p.ZMax);
}

// The depth is the nominal depth of line points until a tool feed record replaces it. If the files
// cannot be opened the function returns without a result, and the reason stays in ErrorCode.
void ProjectPathFile(const std::string& source, const std::string& target, float depth, TProjectionParams& p) {
  const TSurfaceUnit* unit = ProjectionPass.unit;
  assert(unit != nullptr && unit->depthAt != nullptr);
  // The lower bound keeps a zero or negative step out of the division that counts the pieces.
  const double step = std::max(double(ProjectionPass.step), 0.001);
  TProjectionWalkFiles out;
  if (!OpenProjectionWalk(out, source, target, kWorkerBlock)) return;
  SetDrawColorAndMode(kCopyMode, kPassColour);
  // A file whose first point has no contour start before it therefore begins at the origin.
  TVectorRecord previous{kRecContourStart, 0, 0, 0};
  bool startPending = true;
  // Holds the latest step that was skipped because the depth had not changed enough. The last step
  // of a move is always written and empties it, so it does not carry over to the next record.
  std::optional<TVectorRecord> held;
  float lastZ = 0;
  float current = depth;
  std::vector<TVectorRecord> block(kWorkerBlock);
  // One record of the source (the walk has made its curves line points).
  const auto project = [&](TVectorRecord r) {
      switch (r.type) {
        case kRecContourStart:
          // The start is written when the first point arrives, so a contour without points leaves
          // nothing in the output.
          startPending = true;
          break;
        case kRecLinePoint:
        case kRec3DPoint: {
          const bool linePoint = r.type == kRecLinePoint;
          // Line points carry no depth of their own here; they get the nominal one, and previous
          // takes it over for the next move.
          if (linePoint) r.z = current;
          if (startPending) {
            MoveToWorldPoint(previous.x, previous.y);
            Put(out, kRecContourStart, previous.x, previous.y, 0);
            startPending = false;
            float z0 = unit->depthAt(previous.x, previous.y);
            // A line point, or a plunge on the spot, starts at surface plus nominal depth. Storing
            // r.z in previous then makes the move level, and a plunge on the spot does not get a
            // second point further down. A 3D point elsewhere starts on the bare surface.
            if (linePoint || (r.x == previous.x && r.y == previous.y)) {
              z0 += r.z;
              previous.z = r.z;
            }
            Put(out, kRec3DPoint, previous.x, previous.y, z0);
            lastZ = z0;
            held.reset();
          }
          const double dx = double(r.x) - previous.x, dy = double(r.y) - previous.y;
          const double d = std::hypot(dx, dy);
          if (d != 0) {
            // Pieces are never longer than the step: a move of 2.5 with step 1 gives n = 3 pieces
            // of 0.83, and a move no longer than the step stays whole.
            const int32_t n = d > step ? int32_t(std::trunc(d / step)) + 1 : 1;
            for (int32_t k = 1; k <= n; ++k) {
              const double t = double(k) / n;
              const float xi = float(previous.x + dx * t), yi = float(previous.y + dy * t);
              // The nominal depth runs evenly along the move, and the surface depth is added to it
              // at each step.
              const float zi = float(previous.z + (double(r.z) - previous.z) * t);
              const float z = unit->depthAt(xi, yi) + zi;
              LineToWorldPoint(xi, yi);
              // Despite the name, a change in either direction counts. Without a tolerance any
              // difference does.
              const bool deeper = unit->holdTolerance > 0 ? std::fabs(z - lastZ) >= unit->holdTolerance : z != lastZ;
              if (k == n || deeper) {
                // Writing the held point first ends the level stretch where it really ends;
                // without it the path would slope from the last written point. Four steps with
                // depths 0, 0, 0, 1 after a point at 0 write the third and the fourth.
                if (held) Put(out, held->type, held->x, held->y, held->z);
                held.reset();
                lastZ = z;
                Put(out, kRec3DPoint, xi, yi, z);
              } else {
                held = TVectorRecord{kRec3DPoint, xi, yi, z};
              }
            }
          } else if (r.z != previous.z) {
            const float z = unit->depthAt(r.x, r.y) + r.z;
            if (held) Put(out, held->type, held->x, held->y, held->z);
            held.reset();
            lastZ = z;
            Put(out, kRec3DPoint, r.x, r.y, z);
          }
          break;
        }
        case kRecTool6:
          // The record keeps its other fields; x is replaced by the path kind of the unit that is
          // projecting.
          r.x = unit->pathKind;
          PutRecord(out.writer, &r);
          break;
        case kRecToolFeed:
          // The new nominal depth applies to the line points that follow, and the record itself is
          // passed on.
          current = r.y;
          PutRecord(out.writer, &r);
          break;
        default:
          PutRecord(out.writer, &r);
          break;
      }
      previous = r;
  };
  for (;;) {
    const uint16_t got = ReadBlockChecked(out.in, block.data(), uint16_t(kWorkerBlock));
    for (uint16_t i = 0; i < got; ++i) {
      project(block[i]);
      // The key is polled after a record is finished, at the start of each block and at intervals
      // within it, so an abort does not cut a move in half.
      if (i % kEscapePollEvery == 0 && CheckEscapeAbort() != 0) {
        ProjectionPass.aborted = true;
        break;
      }
    }
    // A short block marks the end of the file. A file that fills its last block exactly takes one
    // more read, which returns 0.
    if (ProjectionPass.aborted || got < kWorkerBlock || ErrorCode != 0) break;
  }
  // This also runs after an abort, so the points made so far are flushed and counted in the
  // maximum.
  CloseProjectionWalk(out, p);
}

// --- the pass ------------------------------------------------------------------------------

bool IsUsableProjectionFile(const TSurfaceUnit& unit, const std::string& name) {
  // With no size limit the file merely has to exist, even if empty; otherwise it must be larger
  // than the limit, and a file of exactly that size is refused.
  if (unit.usableAbove <= 0) return TestFileExists(name) != 0;
  return GetFileByteSize(name) > unit.usableAbove;
}

float StepAcrossAxis(const TProjectionParams& p, bool alongX) { return alongX ? p.StepY : p.StepX; }

void WarnNegativeRadius() { ShowErrorText(GetMessageText(kMsgRadiusNegative, -39)); }

// The prompt works on a copy, so position changes only when the answer is accepted and differs.
// False therefore also means that the old value was confirmed.
bool AskAxisPosition(float& position) {
  float value = position;
  if (!PromptRealValue(GetMessageText(kMsgAxisPosition, -39), value, 3, kAxisPositionLimit, -kAxisPositionLimit) ||
      value == position)
    return false;
  position = value;
  return true;
}

bool AskSectionHeight(float radius, float& height) {
  float value = height;
  // A radius of 10 allows heights from -9.99 to 9.99; a radius below the gap leaves 0 as the one
  // choice.
  const float limit = std::max(0.0f, radius - kSectionEdgeGap);
  if (!PromptRealValue(GetMessageText(kMsgSectionHeight, -39), value, 3, limit, -limit) || value == height) return false;
  height = value;
  return true;
}

bool AskSectionBody(float& radius, float& height) {
  float third = -1;
  return RunArcDialog(radius, height, third);
}

namespace {

void ProjectOne(const TSurfaceUnit& unit, const std::string& source, const std::string& target, float depth,
                TProjectionParams& p) {
  // A unit's own walk takes precedence, and the common one serves units without it.
  if (unit.projectFile != nullptr) unit.projectFile(source, target, depth, p);
  else ProjectPathFile(source, target, depth, p);
}

// Flag 1: the path layer is copied aside, emptied and projected again from the copy.
void ReprojectPathLayer(const TSurfaceUnit& unit, const std::string& target, float depth, TProjectionParams& p) {
  if (!IsUsableProjectionFile(unit, target)) {
    CreateEmptyFile(target);
    return;
  }
  // The walk appends to its target, so it cannot read that same file as its source. The copy has
  // to be made before the layer is emptied.
  CopyOrAppendRecordFile(target, kProjectionCopyName, kCopyNew, 0);
  CreateEmptyFile(target);
  if (ErrorCode == 0) ProjectOne(unit, kProjectionCopyName, target, depth, p);
}

}  // namespace

// Flag 1 projects the existing path layers once more; other values start from the drawing or the
// tool layers, depending on the mode. Refusals up to the second prepare return before this
// function has changed a path layer.
void RunProjectionPass(const TSurfaceUnit& unit, TProjectionParams& p, int flag) {
  const bool fromPathLayers = flag == 1;
  const char mode = p.ProjectionMode;
  // The tool layers are always there: a pass with no path in its sources
  // says so rather than asking for values and writing nothing.
  if (!ProjectionSourceReady(fromPathLayers, mode)) {
    ShowMessageNumber(kMsgNoSource);
    return;
  }
  // A surface that cannot be computed is refused before anything is asked or rewritten.
  if (!unit.prepare(p, false)) return;
  if (!TakeProjectionToolValues(p, fromPathLayers, unit.offersPathTool)) return;
  // The surface is prepared again because the tool values may have changed since the first time,
  // and a pass from a drawing needs its radii offset by the ball.
  if (!unit.prepare(p, mode == kSourceDrawing)) return;
  // The step is read after the tool values were taken, and an abort of an earlier pass is cleared.
  ProjectionPass = TProjectionPassState{&unit, unit.step(p), false};
  p.ReliefOutputMode = 0;
  if (mode == kSourceDrawing) {
    const float depth = unit.passDepth != nullptr ? unit.passDepth(p) : p.PlungeDepth;
    NoteProjectionResult(depth, 0);
    const std::string target = BuildPLayerFileName(0);
    if (fromPathLayers) {
      ReprojectPathLayer(unit, target, depth, p);
    } else {
      // A source that is already a tool path gets an empty layer to go into; any other source gets
      // a tool header first, and the walk appends after it.
      if (IsToolPathFile(kProjectionSourceName)) CreateEmptyFile(target);
      else WriteProjectionToolHeader(CurrentLayer, true, target, p.BallRadius, p.ClearanceHeight, p.PlungeDepth,
                                     unit.pathKind);
      if (ErrorCode == 0) ProjectOne(unit, kProjectionSourceName, target, depth, p);
    }
    // The export collects all 16 path layers: none of an earlier pass may stay.
    DeletePLayerFilesBetween(1, kToolLayerCount - 1);
  } else if (mode == kSourceToolLayers) {
    for (int32_t n = 0; n < kToolLayerCount; ++n) {
      const std::string target = BuildPLayerFileName(n);
      // After an abort the remaining layers are emptied, so no results of an earlier pass stay
      // among them. With flag 1 they are left as they are, since they are themselves the source.
      if (ProjectionPass.aborted) {
        if (!fromPathLayers) CreateEmptyFile(target);
        continue;
      }
      if (fromPathLayers) {
        ReprojectPathLayer(unit, target, kToolLayerStartDepth, p);
        continue;
      }
      // Emptied before the source is checked, so a tool layer without a usable source ends as an
      // empty path layer.
      CreateEmptyFile(target);
      const std::string source = ToolLayerSourceName(p, n);
      if (IsUsableProjectionFile(unit, source)) ProjectOne(unit, source, target, kToolLayerStartDepth, p);
    }
  }
  ProjectionPass.unit = nullptr;
}

// --- screen and preview --------------------------------------------------------------------

void RedrawProjectionScreen(const TSurfaceUnit& unit, TProjectionParams& p) {
  TPanelRect layout, top, right;
  LayOutProjectionWindow(layout, top, right);
  DrawProjectionSource(p.ProjectionMode);
  // The guides come after the source so that they lie on top of it.
  if (unit.drawGuides != nullptr) unit.drawGuides(p);
}

void DrawSurfaceShading(const TSurfaceUnit& unit, TProjectionParams& p) {
  // Prepared without the ball offset: the shading shows the surface itself, not the path of the
  // ball's tip. The range and the depths below need this to have been done.
  if (!unit.prepare(p, false)) return;
  TPanelRect layout, top, right;
  LayOutProjectionWindow(layout, top, right);
  const float range = unit.shadingRange(p);
  const float scale = ComputeDepthColourFactor(true, range, 0);
  const int colours = std::max<int>(PaletteSize, 1);
  std::vector<TPaletteEntry> palette(size_t(colours) + 1);
  GetScreenPaletteEntries(0, colours, palette.data());
  // The layout panel is clipped to the drawing area, and an empty overlap returns before the pixel
  // row is allocated.
  const int left = std::max<int>(layout.left, DrawingArea.x1), right_ = std::min<int>(layout.right, DrawingArea.x2);
  const int topRow = std::max<int>(layout.top, DrawingArea.y1), bottom = std::min<int>(layout.bottom, DrawingArea.y2);
  if (right_ < left || bottom < topRow) return;
  const TShadingRows rows = unit.shadingRows != nullptr ? unit.shadingRows(p) : TShadingRows{};
  // A step of 0 would keep the row loop from advancing.
  const int rowStep = std::max(rows.rowStep, 1);
  const int width = right_ - left + 1;
  // One pixel is 1 / ViewScaleX world units wide, so a scale of 4 samples the surface every 0.25.
  const double x0 = WorldXMin + double(left - DrawingArea.x1) / ViewScaleX, dx = 1.0 / ViewScaleX;
  std::vector<float> depths(static_cast<size_t>(width));
  TDibBlock row;
  AllocPixelRow(row, width);
  for (int sy = topRow; sy <= bottom; sy += rowStep) {
    // Screen rows count downward and world y upward, so the bottom row of the drawing area
    // corresponds to WorldYMin.
    const double wy = WorldYMin + double(DrawingArea.y2 - sy) / ViewScaleY;
    if (unit.shadingRowDepths != nullptr) {
      unit.shadingRowDepths(wy, x0, dx, width, depths);
    } else {
      for (int k = 0; k < width; ++k) depths[size_t(k)] = unit.depthAt(x0 + k * dx, wy);
    }
    for (int k = 0; k < width; ++k) {
      const double steps = double(depths[size_t(k)]) * scale;
      // The highest parts take the last palette entry and deeper ones count down: of 256 colours,
      // 0 steps give 255, 100 give 156, and 256 or more give 0. A depth that is not finite is
      // drawn like the highest point.
      const int c = std::clamp(colours - (std::isfinite(steps) ? RoundNearest(steps) : 0), 0, colours - 1);
      const TPaletteEntry& e = palette[size_t(c)];
      SetPixelRowValue(row, k, uint32_t(e.blue) | uint32_t(e.green) << 8 | uint32_t(e.red) << 16);
    }
    // One computed row fills rowStep screen rows, so a coarser step saves depth calculations
    // without leaving gaps.
    for (int k = 0; k < rowStep && sy + k <= bottom; ++k) DrawPixelRow(row, left, sy + k);
    // Leaving the loop early still frees the row and draws the source over the shaded part.
    if (rows.escape && CheckEscapeAbort() != 0) break;
  }
  FreePixelRow(row);
  DrawProjectionSource(p.ProjectionMode);
}

// --- the inner loop ------------------------------------------------------------------------

namespace {

// The codes every unit's inner loop knows.
void RunCommonUnitCommand(const TSurfaceUnit& unit, TProjectionParams& p, uint16_t code) {
  switch (code) {
    case 1092:
      RunSettingsDialog();
      break;
    case 1101:
    case 1105:
    case 1106:
    case 1107:
      RedrawProjectionScreen(unit, p);
      break;
    case 8717:
      DrawSurfaceShading(unit, p);
      break;
    case 8719:
      // From the menu the common pass works on the path layers that already exist, not on the
      // drawing or tool layers.
      RunProjectionPass(unit, p, 1);
      break;
    case 8799:
      ShowProjectionPreview();
      break;
    default:
      break;
  }
}

}  // namespace

void ReportUnitCommandError() {
  ReportGlobalError();
  // Later steps test this global code before they go on, so an error left standing would stop the
  // next command as well.
  ErrorCode = 0;
}

void RunSurfaceUnit(const TSurfaceUnit& unit, TProjectionParams& p) {
  const uint8_t keptView = ViewKind;
  RedrawProjectionScreen(unit, p);
  DrawUnitPicture(unit.keyPicture(p));
  // Codes from 9998 upward end the unit, as does a request to close the program; both ways lead to
  // the saving below the loop.
  while (CommandWord < kLeaveCode && !CloseRequested) {
    const uint16_t code = CommandWord;
    // The unit's own meaning of a code comes first (the several-radii unit
    // draws its outline after the common preview); the common codes else.
    if (code != 0 && !unit.command(p, code)) RunCommonUnitCommand(unit, p, code);
    ReportUnitCommandError();
    if (unit.menuValues != nullptr) unit.menuValues(p);
    DrawPathLayerIcon();
    // After the preview command the unit's picture is not drawn again.
    if (code != 8799) DrawUnitPicture(unit.keyPicture(p));
    // The button has to be up before the next command is awaited, so that one long press is not
    // taken for two.
    WaitForMouseRelease();
    WaitForMenuCommand();
  }
  // The parameters are stored once, on leaving; until then changes made by commands live in p.
  PutProjectionParams(p);
  ViewKind = keptView;
}
