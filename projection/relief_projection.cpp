// Paths draped over the relief: the draping, the step check, the run, the
// vector position, the loop of side menu 43 and the main screen's menu.
//
// Sections: the draping; the run; the vector position; the loop and the menu.
#include "projection/relief_projection.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "commands/input_wait.h"
#include "commands/settings_window.h"
#include "commands/state_icons.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/record_stream.h"
#include "model/vector_records.h"
#include "paths/path_errors.h"
#include "paths/path_layer_collection.h"
#include "projection/oblique_view.h"
#include "projection/projection_panels.h"
#include "projection/projection_sources.h"
#include "projection/surface_unit_frame.h"
#include "projection/unrolling.h"
#include "relief/core/current_relief.h"
#include "relief/core/relief_depth_sampler.h"
#include "relief/core/relief_exchange.h"
#include "relief/core/relief_files.h"
#include "relief/core/relief_open_save.h"
#include "relief/core/relief_pictures.h"
#include "relief/core/relief_raster_window.h"
#include "relief/core/relief_zero_flag.h"
#include "relief/editing/relief_picture_import.h"
#include "relief/machining/point_data_import.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/help_texts.h"
#include "ui/popup_list.h"
#include "ui/prompt_strip.h"
#include "ui/zoom_commands.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/relief_palette.h"
#include "view/view_hooks.h"
#include "view/view_transform.h"

namespace {

// Pen colour for the live trace that DrapeFileOnRelief draws on screen while it writes; it has no
// effect on the records.
constexpr int16_t kReliefDrapeColour = 13;
// Any command word from this value upward ends RunReliefProjectionLoop; smaller ones go to the
// command switch, where unknown codes do nothing.
constexpr uint16_t kReliefLoopLeave = 9998;
constexpr int kDrapePathLayerKind = 2;
constexpr char kZCorrectionTag[] = "STL #ZKORR";
// sizeof counts the terminating zero of the literal, so one is taken off: the tag is 10 characters
// long.
constexpr size_t kZCorrectionTagLength = sizeof kZCorrectionTag - 1;
constexpr size_t kZCorrectionDigits = 20;
// Bound for each axis of a shift. ShiftProjectionFiles goes ahead as soon as one axis reaches it,
// and then applies the other axis too, however small.
constexpr double kLeastShift = 0.001;
// The workplace's view kinds of the two source modes (its command loop's).
constexpr uint8_t kReliefLoopToolLayerView = 10;
constexpr uint8_t kReliefLoopDrawingView = 11;

// --- the draping ------------------------------------------------------------------------------

struct TReliefDrapeWalk {
  // State of one draping pass. lastZ is the depth of the type 12 record written last, and held is
  // the newest piece end at that same depth which has not been written yet. PutSegmentPoint
  // empties held at the end of each segment, so nothing is left over when the pass closes.
  TProjectionWalkFiles files;
  float lastZ = 0;
  std::optional<TVectorRecord> held;
};

// Writes one record of the draped path. Type 12 depths alone raise passMax, so the z of a contour
// start or the number in a Z-correction record cannot pass for a cutting depth.
void PutDraped(TReliefDrapeWalk& w, uint8_t type, float x, float y, float z) {
  const TVectorRecord r{type, x, y, z};
  PutRecord(w.files.writer, &r);
  if (type == kRec3DPoint) w.files.passMax = std::max(w.files.passMax, z);
}

// A point of a segment: held back while it keeps the depth last written,
// unless it ends the segment. The point held last is written only where the
// depth starts to change: a segment over a flat area keeps its ends alone.
void PutSegmentPoint(TReliefDrapeWalk& w, float x, float y, float z, bool last) {
  // The comparison is exact, with no tolerance. With depth 1 written last and piece ends at 1, 1,
  // 1 and 3, the first two are replaced in held by the third; the 3 then writes that third point
  // and itself, so the slope starts at the right place.
  if (z == w.lastZ) {
    if (!last) {
      w.held = TVectorRecord{kRec3DPoint, x, y, z};
      return;
    }
  } else if (w.held) {
    PutDraped(w, kRec3DPoint, w.held->x, w.held->y, w.held->z);
  }
  // Reached by a changed depth or by the end of a segment. In the second case a held point lies on
  // the flat stretch between two written ends and can be dropped.
  w.held.reset();
  w.lastZ = z;
  PutDraped(w, kRec3DPoint, x, y, z);
}

}  // namespace

bool ReadReliefZCorrection(const TReliefHeader& h, float& correction) {
  // The comment is a length byte followed by its characters. The length is capped at the field's
  // size so that a large length byte cannot read past the array.
  const size_t length = std::min<size_t>(h.comment[0], sizeof h.comment - 1);
  const std::string comment(reinterpret_cast<const char*>(h.comment + 1), length);
  if (comment.compare(0, kZCorrectionTagLength, kZCorrectionTag) != 0 || comment.size() < kZCorrectionTagLength)
    return false;
  // The number is taken from at most 20 characters after the tag, with spaces cut from both ends:
  // "STL #ZKORR 1.25" gives " 1.25" and then 1.25.
  std::string digits = comment.substr(kZCorrectionTagLength, kZCorrectionDigits);
  while (!digits.empty() && digits.front() == ' ') digits.erase(digits.begin());
  while (!digits.empty() && digits.back() == ' ') digits.pop_back();
  if (digits.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(digits.c_str(), &end);
  // The whole text has to be a finite number. "1.25 mm" stops the conversion early and is refused,
  // as is "inf"; correction then keeps the value the caller gave it.
  if (end != digits.c_str() + digits.size() || !std::isfinite(v)) return false;
  correction = float(v);
  return true;
}

bool LoadReliefForDraping(TReliefDrape& relief) {
  const std::string name = GetCurrentReliefFileName();
  relief.grid = TReliefGrid{};
  // The flag is stored with the grid so that one run samples each depth with the same zero point,
  // even when it drapes several files.
  relief.zeroFlag = ReliefZeroFlag != 0;
  // The tests run in this order so that a missing or header-sized file and a float relief are
  // turned away before the 16-bit loader sees them. On failure the grid is emptied again, so no
  // half-read rows remain.
  if (GetFileByteSize(name) <= kReliefHeaderBytes || IsFloatReliefFile(name) ||
      !LoadReliefFile16(name, relief.grid) || relief.grid.rows16.empty()) {
    relief.grid = TReliefGrid{};
    ShowMessageNumber(kMsgNoData);
    return false;
  }
  return true;
}

void DrapeFileOnRelief(const TReliefDrape& relief, TProjectionParams& p, const std::string& source,
                       const std::string& target, bool& cancelled, float plungeDepth) {
  const TReliefGrid& g = relief.grid;
  const bool zeroFlag = relief.zeroFlag;
  // Depth of the relief alone; the path's own depth is added where each point is written.
  auto depthAt = [&](double x, double y) { return SampleReliefDepth(g, x, y, zeroFlag); };
  // A step that is not a positive number cuts every segment once.
  const double stepX = p.StepX > 0 ? double(p.StepX) : 0, stepY = p.StepY > 0 ? double(p.StepY) : 0;
  TReliefDrapeWalk w;
  // If the files cannot be opened the method returns without touching cancelled, so callers have
  // to look at ErrorCode as well.
  if (!OpenProjectionWalk(w.files, source, target, kDrapeWriteBlock)) return;
  SetDrawColorAndMode(kCopyMode, kReliefDrapeColour);
  // The correction is read up front but written just ahead of the first point, so header records
  // that come before that point in the source keep their place before it.
  bool correctionPending = false;
  float correction = 0;
  if (zeroFlag && ReadReliefZCorrection(g.header, correction)) correctionPending = true;
  // Until a start arrives, the previous point is (0, 0) and a start is pending. A source that
  // opens directly with a point is therefore draped from the origin.
  TVectorRecord previous{kRecContourStart, 0, 0, 0};
  bool startPending = true;
  float plunge = plungeDepth;
  std::vector<TVectorRecord> block(kDrapeReadBlock);
  for (;;) {
    const uint16_t got = ReadBlockChecked(w.files.in, block.data(), uint16_t(kDrapeReadBlock));
    for (uint16_t i = 0; i < got; ++i) {
      TVectorRecord r = block[i];
      switch (r.type) {
        // The start is remembered, not written. Of two starts in a row only the second reaches the
        // target, and a start with no point after it leaves no record.
        case kRecContourStart:
          startPending = true;
          previous = r;
          break;
        case kRecLinePoint:
        case kRec3DPoint: {
          const bool linePoint = r.type == kRecLinePoint;
          // A line point has no depth of its own, so it takes the plunge depth in force. If that
          // depth changed since the previous point, the segment ramps from the old value to the
          // new one.
          if (linePoint) r.z = plunge;
          if (correctionPending) {
            PutDraped(w, kRecZCorrection, 0, 0, correction);
            correctionPending = false;
          }
          if (startPending) {
            MoveToWorldPoint(previous.x, previous.y);
            PutDraped(w, kRecContourStart, previous.x, previous.y, 0);
            startPending = false;
            float d = depthAt(previous.x, previous.y);
            // The plunge at the start includes the path's depth when the point is a line point or
            // lies right at the start: relief depth 2 and plunge 0.5 give 2.5. A 3D point
            // elsewhere leaves the plunge at the bare relief depth, and its segment then runs from
            // the z stored with the start to its own z.
            if (linePoint || (r.x == previous.x && r.y == previous.y)) {
              d += r.z;
              previous.z = r.z;
            }
            PutDraped(w, kRec3DPoint, previous.x, previous.y, d);
            // PutSegmentPoint compares against lastZ, so the plunge just written has to become the
            // reference before the first piece of the segment.
            w.lastZ = d;
            w.held.reset();
          }
          const double dx = double(r.x) - previous.x, dy = double(r.y) - previous.y, dz = double(r.z) - previous.z;
          // dz is tested too, so a move straight down or up in one place still writes its end
          // point. A point identical to the previous one writes nothing.
          if (dx != 0 || dy != 0 || dz != 0) {
            const double ax = std::fabs(dx), ay = std::fabs(dy);
            // The longer axis decides the number of pieces, and the y step is used when both are
            // equal. With dx 10, dy 4 and an x step of 3 the ratio is 3.33, so k is 3 and each
            // piece spans 3.33 in x, a little over the step.
            const double ratio = ax > ay ? (stepX > 0 ? ax / stepX : 1) : (stepY > 0 ? ay / stepY : 1);
            // Clamping before the cast keeps a huge ratio inside int32_t, and the lower bound of 1
            // makes sure a segment shorter than the step still gets its end point.
            const int32_t k = int32_t(std::clamp(std::trunc(ratio), 1.0, double(kMostPiecesPerSegment)));
            for (int32_t m = 1; m <= k; ++m) {
              const double t = double(m) / k;
              const float x = float(previous.x + dx * t), y = float(previous.y + dy * t);
              // The path's own depth is interpolated along the segment and the relief is sampled
              // afresh at each piece end, which is how the path follows the surface between its
              // source points.
              const float z = depthAt(x, y) + float(previous.z + dz * t);
              LineToWorldPoint(x, y);
              PutSegmentPoint(w, x, y, z, m == k);
            }
          }
          // previous keeps the path's own z without the relief. Storing the draped depth here
          // would add the relief a second time in the next segment.
          previous = r;
          break;
        }
        // This start goes out at once and becomes the previous point, but startPending stays as it
        // was. If a start was pending, the next point still writes a type 11 start, now at this
        // position.
        case kRecAltContourStart:
          PutRecord(w.files.writer, &r);
          previous = r;
          break;
        case kRecTool6:
          r.x = kReliefPathKind;
          PutRecord(w.files.writer, &r);
          break;
        case kRecToolFeed:
          // The new depth applies to line points that follow in the source; 3D points bring their
          // own z and ignore it.
          plunge = r.y;
          PutRecord(w.files.writer, &r);
          break;
        default:
          PutRecord(w.files.writer, &r);
          break;
      }
    }
    // A short block marks the end of the source. This test comes before the Esc check, so a source
    // that fits in one short block is finished without asking.
    if (got < kDrapeReadBlock || ErrorCode != 0) break;
    if (CheckEscapeAbort() != 0) {
      cancelled = true;
      break;
    }
  }
  // Every way out of the read loop passes here, so a cancelled pass is closed too, and what was
  // written up to then stays in the target.
  CloseProjectionWalk(w.files, p);
}

void ProjectPathsOntoRelief(TProjectionParams& p, const std::string& source, const std::string& target,
                            bool& stopped, float plungeDepth) {
  TReliefDrape relief;
  if (!LoadReliefForDraping(relief)) {
    stopped = true;
    return;
  }
  DrapeFileOnRelief(relief, p, source, target, stopped, plungeDepth);
}

// --- the run ------------------------------------------------------------------------------------

bool CheckProjectionStep(TProjectionParams& p) {
  // One axis finer than the grid is enough to start the exchange, and then both steps are
  // replaced. With a grid of 0.2 by 0.2 and steps of 0.1 and 0.5, both become 0.2, so the coarser
  // y step is lost as well.
  TReliefHeader h{};
  ReadCurrentReliefHeader(h);
  if (!(p.StepX < h.stepX) && !(p.StepY < h.stepY)) return false;
  // The main screen's menu sets this flag to 1 and adopts without asking; the side menu loop sets
  // it to 0, so the user is asked there and may keep the finer steps.
  if (p.AdoptReliefSteps == 0) {
    const std::string text = GetMessageLine(kMsgCaution) + "\r\n" + GetMessageLine(kMsgStepFinerThanGrid) +
                             "\r\n" + GetMessageLine(kMsgAdoptGridSteps);
    if (AskYesNo(text) == 0) return false;
  }
  p.StepX = h.stepX;
  p.StepY = h.stepY;
  PutProjectionParams(p);
  return true;
}

namespace {

// Again: the path layer is copied aside, emptied and draped from the copy;
// a missing one is created empty.
void DrapePathLayerAgain(const TReliefDrape& relief, TProjectionParams& p, const std::string& target, bool& cancelled,
                         float plunge) {
  if (TestFileExists(target) == 0) {
    CreateEmptyFile(target);
    return;
  }
  // The copy has to be made before the target is emptied, because the target is itself the source
  // of the second pass. Draping straight from it would read the file being written.
  CopyOrAppendRecordFile(target, kProjectionCopyName, kCopyNew, 0);
  CreateEmptyFile(target);
  if (ErrorCode == 0) DrapeFileOnRelief(relief, p, kProjectionCopyName, target, cancelled, plunge);
}

}  // namespace

// Runs the checks that can refuse first, then asks for the tool values, adjusts the steps and
// loads the relief. The path layer files are rewritten after all that, so a refusal or an
// unreadable relief ends the run before this method empties any of them.
bool ProjectOntoRelief(TProjectionParams& p, int again) {
  const bool fromPathLayers = again == 1;
  TVectorRecord low{}, high{};
  GetCurrentReliefBox(low, high, ReliefZeroFlag != 0);
  TVectorExtentsPair box{low, high};
  // A refusal here sets ErrorCode, so callers that report command errors afterwards see it; the
  // missing-data case below shows its own message instead.
  if (!WarnPositiveDepth(box)) {
    ErrorCode = 1;
    return false;
  }
  const char mode = p.ProjectionMode;
  if (GetFileByteSize(GetCurrentReliefFileName()) <= kReliefHeaderBytes ||
      !ProjectionSourceReady(fromPathLayers, mode)) {
    ShowMessageNumber(kMsgNoData);
    return false;
  }
  if (!TakeProjectionToolValues(p, fromPathLayers, false)) return false;
  // The result is not needed: p already holds the steps to use, whether the grid's were adopted or
  // the user kept the finer ones.
  CheckProjectionStep(p);
  MarkWorkStartTime();
  p.ReliefOutputMode = 0;
  TReliefDrape relief;
  if (!LoadReliefForDraping(relief)) return false;
  bool cancelled = false;
  // A single drawing goes to path layer 0 alone. Its source is draped with the plunge depth from p
  // until a type 156 record sets another.
  if (mode == kSourceDrawing) {
    const std::string target = BuildPLayerFileName(0);
    if (fromPathLayers) {
      DrapePathLayerAgain(relief, p, target, cancelled, p.PlungeDepth);
    } else {
      // The draping appends to the target, so the target has to be started anew first: empty for a
      // source that already is a tool path, otherwise with a header made from the tool values in
      // p.
      if (IsToolPathFile(kProjectionSourceName)) CreateEmptyFile(target);
      else WriteProjectionToolHeader(CurrentLayer, true, target, p.BallRadius, p.ClearanceHeight, p.PlungeDepth,
                                     kReliefPathKind);
      if (ErrorCode == 0) DrapeFileOnRelief(relief, p, kProjectionSourceName, target, cancelled, p.PlungeDepth);
    }
    // The export collects all 16 path layers: none of an earlier pass may stay.
    DeletePLayerFilesBetween(1, kToolLayerCount - 1);
  } else if (mode == kSourceToolLayers) {
    for (int32_t n = 0; n < kToolLayerCount; ++n) {
      const std::string target = BuildPLayerFileName(n);
      if (fromPathLayers) {
        if (!cancelled) DrapePathLayerAgain(relief, p, target, cancelled, kToolLayerStartDepth);
        continue;
      }
      // The target is emptied even after a cancel or when the source layer is missing, so a
      // stopped first pass cannot leave layers of an earlier run among the new ones.
      CreateEmptyFile(target);
      const std::string source = ToolLayerSourceName(p, n);
      if (!cancelled && TestFileExists(source) != 0)
        DrapeFileOnRelief(relief, p, source, target, cancelled, kToolLayerStartDepth);
    }
  }
  // Also reached after Esc or a file error; the return value below tells these apart from a
  // finished run.
  NoteProjectionResult(p.PlungeDepth, 0);
  ShowWorkingTime();
  return !cancelled && ErrorCode == 0;
}

// --- the vector position ---------------------------------------------------------------------------

namespace {

constexpr int kShiftLines = 6;
constexpr int16_t kMsgShiftFirst = 664;  // 664-667, then 669 and 670
constexpr int kShiftShortCaption = 12, kShiftLongCaption = 19;

void SourceExtent(const TProjectionParams& p, TExtentsPair& e) {
  if (p.ProjectionMode == kSourceToolLayers) GetLayerFilesExtent(1, e);
  else GetVectorFileExtentOwnBuffer(kProjectionSourceName, true, e);
}

// The top bar's readout of a shift line: the mouse position (line 1) or its
// distance from the drawing's lower left corner (lines 2-4).
void ShowSourceShiftReadout(int line, const TExtentsPair& e) {
  // The position is copied once so that the text and the distances in it belong to the same mouse
  // point.
  const float mx = CursorPoint.x, my = CursorPoint.y;
  const float dx = mx - e.minCorner.x, dy = my - e.minCorner.y;
  std::string text;
  if (line == 1) text = "x=" + FormatRealText(8, 3, mx) + " y=" + FormatRealText(8, 3, my);
  else if (line == 2) text = "dx=" + FormatRealText(8, 3, dx) + " dy=" + FormatRealText(8, 3, dy);
  else if (line == 3) text = "dx=" + FormatRealText(8, 3, dx);
  else text = "dy=" + FormatRealText(8, 3, dy);
  ShowTopBarText(text);
}

void DrawWorldFlag(double x, double y, int colour) {
  int32_t sx = 0, sy = 0;
  WorldToScreenLong(float(x), float(y), sx, sy);
  // A point far outside the view can give very large screen coordinates. They are limited to 30000
  // either way, which fits 16 bits and still lies off the screen.
  DrawFlagMarker(int(std::clamp<int32_t>(sx, -30000, 30000)), int(std::clamp<int32_t>(sy, -30000, 30000)), colour);
}

}  // namespace

// Lines 1-4 of the vector position: the relief centre and the drawing's
// lower left corner marked, the prompt edited while the top bar follows
// the mouse. Enter or a left click takes the typed numbers (two for lines 1
// and 2, one for 3 and 4), or without them the mouse position; any other
// end gives no shift (false), a click on the menus among them.
bool PromptSourceShift(int line, const TExtentsPair& e, double cx, double cy, double& dx, double& dy) {
  // Indexed by line - 1, so line has to be 1 to 4; ShiftProjectionSource sends 5 and 6 to
  // CentringShift instead.
  constexpr int16_t kPrompts[4] = {32, 79, 80, 81};
  constexpr int kCentreColour = 14, kCornerColour = 12;
  dx = dy = 0;
  ShowInputPrompt(GetMessageLine(kPrompts[line - 1]));
  if (CursorShown) EraseMouseCursor();
  DrawWorldFlag(cx, cy, kCentreColour);
  DrawWorldFlag(e.minCorner.x, e.minCorner.y, kCornerColour);
  std::string text;
  // The start values differ from a normal mouse position, so the readout appears on the first turn
  // and afterwards only when the mouse has moved.
  int16_t seenX = -1, seenY = -1;
  do {
    ButtonResult = 0;
    // A press on the menus ends the wait and goes to them: no point.
    EditPointPromptLine(text);
    if (MouseX != seenX || MouseY != seenY) {
      seenX = MouseX;
      seenY = MouseY;
      ShowSourceShiftReadout(line, e);
    }
  } while (ButtonResult == 0 && !CloseRequested);
  // Button result 2 is the one ending that accepts. dx and dy are still 0 on the other ways out.
  if (ButtonResult != 2 || CloseRequested) return false;
  const int wanted = line <= 2 ? 2 : 1;
  // Without typed numbers the shift carries the drawing's lower left corner to the mouse point.
  double x = double(CursorPoint.x) - e.minCorner.x, y = double(CursorPoint.y) - e.minCorner.y;
  if (text.find_first_not_of(' ') != std::string::npos) {
    TCoordinateList list{};
    int count = 0;
    ParseCoordinateList(text, list, wanted, count);
    // Too few or unreadable numbers reject the whole entry; the mouse position is not used in
    // their place.
    if (count != wanted) return false;
    x = CoordinateListValue(list, 1);
    y = wanted == 2 ? CoordinateListValue(list, 2) : x;
    if (line == 1) {
      x -= e.minCorner.x;
      y -= e.minCorner.y;
    }
  }
  if (line != 4) dx = x;
  if (line != 3) dy = y;
  return true;
}


void CentringShift(int line, const TExtentsPair& e, double cx, double cy, double& dx, double& dy) {
  dx = dy = 0;
  if (line == 5) {
    dx = cx;
    dy = cy;
  } else if (line == 6) {
    // The middle of the drawing moves to the relief centre: an extent from 10 to 30 and a centre
    // at 50 give 50 - 20 = 30. The casts keep the sum in double precision.
    dx = cx - (double(e.minCorner.x) + e.maxCorner.x) / 2;
    dy = cy - (double(e.minCorner.y) + e.maxCorner.y) / 2;
  }
}

bool ShiftProjectionFiles(const TProjectionParams& p, double dx, double dy) {
  // Written with negated comparisons so that two NaN values count as no shift. One NaN beside a
  // valid shift, or an infinite value, passes this line and is stopped by the next.
  if (!(std::fabs(dx) >= kLeastShift) && !(std::fabs(dy) >= kLeastShift)) return false;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  if (p.ProjectionMode == kSourceToolLayers) {
    for (int32_t n = 0; n < kToolLayerCount; ++n)
      TransformFileCoordinates(BuildWLayerFileName(n), 0, 0, dx, dy, kTransformShift);
  } else {
    TransformFileCoordinates(kProjectionSourceName, 0, 0, dx, dy, kTransformShift);
  }
  return true;
}

void ShiftProjectionSource(TProjectionParams& p) {
  TPopupList list;
  InitPopupList(list);
  list.x = MouseX;
  list.y = MouseY;
  list.title = "Vekt.Position";
  // The captions follow the order of the line numbers used in the switch below. Message 668 is not
  // among them, so the numbers cannot be counted up from the first.
  const int16_t numbers[kShiftLines] = {664, 665, 666, 667, 669, 670};
  for (int i = 0; i < kShiftLines; ++i)
    list.captions[i] = GetMessageText(numbers[i], -39).substr(0, i < 4 ? kShiftShortCaption : kShiftLongCaption);
  ShowPopupMenu(list);
  const int line = list.result;
  // Leaving the list without a choice ends here, before anything has been drawn over the view.
  if (line < 1 || line > kShiftLines) return;
  TExtentsPair e{};
  SourceExtent(p, e);
  TVectorRecord low{}, high{};
  GetCurrentReliefBox(low, high, false);
  const double cx = (double(low.x) + high.x) / 2, cy = (double(low.y) + high.y) / 2;
  double dx = 0, dy = 0;
  switch (line) {
    case 5:
    case 6:
      CentringShift(line, e, cx, cy, dx, dy);
      break;
    default:
      // A prompt that ended without a point becomes a zero shift, which ShiftProjectionFiles then
      // refuses, so the files stay as they are.
      if (!PromptSourceShift(line, e, cx, cy, dx, dy)) dx = dy = 0;
      // The two markers go with a redraw, shifted or not.
      ClearDrawingArea();
      RedrawFileView(kProjectionSourceName, ViewKind);
      DrawProjectionSource(p.ProjectionMode);
      break;
  }
  if (ShiftProjectionFiles(p, dx, dy)) {
    ClearDrawingArea();
    RedrawFileView(kProjectionSourceName, ViewKind);
    DrawProjectionSource(p.ProjectionMode);
  }
  DrawPanelBackground();
}

// --- the loop and the menu -----------------------------------------------------------------------

namespace {

void RunReliefViewCommand(const TProjectionParams& p, uint16_t code) {
  const uint8_t mode = p.ProjectionMode == kSourceToolLayers ? kReliefLoopToolLayerView : kReliefLoopDrawingView;
  // The view shows the relief and the projection source, not the relief
  // module's overlays.
  const TReliefOverlayState overlays = ClearReliefOverlays();
  switch (code) {
    case 1102:
      RedrawFileView(kProjectionSourceName, mode);
      break;
    case 1105:
      RedrawFileInView(kProjectionSourceName, LayoutArea, mode);
      break;
    case 1106:
      ZoomOutAroundCentre(kProjectionSourceName, mode);
      break;
    case 1107:
      ZoomToWindow(kProjectionSourceName, mode);
      break;
    case 1111:
      ZoomToAll(kProjectionSourceName, mode);
      break;
    default:
      break;
  }
  RestoreReliefOverlays(overlays);
  // The projection source is drawn over the finished view, and just for the codes that redrew it;
  // another code would put it on an unchanged picture a second time.
  if (code == 1102 || code == 1105 || code == 1106 || code == 1107 || code == 1111) DrawProjectionSource(p.ProjectionMode);
}

// Carries out one command of side menu 43. Codes without a case are ignored, and the results of
// the projection runs are dropped because the loop reports errors itself after each command.
void RunReliefLoopCommand(TProjectionParams& p, uint16_t code) {
  switch (code) {
    case 1092:
      RunSettingsDialog();
      break;
    case 1102:
    case 1105:
    case 1106:
    case 1107:
    case 1111:
      RunReliefViewCommand(p, code);
      break;
    case 1750:
      ShowReliefRasterInfo();
      break;
    case 1751:
      LoadReliefFromFileDialog();
      break;
    case 1755:
      ImportPictureAsRelief();
      break;
    case 1758:
      RunReliefZeroFlagDialog();
      break;
    case 3301:
      ImportRlfRelief();
      break;
    case 3303:
      ImportLg1LinesRelief();
      break;
    case 3304:
      ImportDinIsoLinesRelief();
      break;
    case 3305:
      ImportBffRelief();
      break;
    case 8718:
    case 8728:
      ProjectOntoRelief(p, 0);
      break;
    case 8719:
      ProjectOntoRelief(p, 1);
      break;
    case 8791:
      ShiftProjectionSource(p);
      break;
    case 8798:
      RunUnrollingMenu(p);
      break;
    case 8799:
      ShowProjectionPreview();
      break;
    default:
      break;
  }
}

}  // namespace

void RunReliefProjectionLoop(TProjectionParams& p) {
  p.AdoptReliefSteps = 0;
  // Draws the first picture through the same command that redraws it later, so the source mode
  // picks the view kind here too.
  RunReliefViewCommand(p, 1105);
  // The command word present on entry is carried out before any waiting. WaitForMenuCommand at the
  // end of the body brings the next one, so it has to stay last.
  while (CommandWord < kReliefLoopLeave && !CloseRequested) {
    RunReliefLoopCommand(p, CommandWord);
    ReportUnitCommandError();
    DrawPathLayerIcon();
    WaitForMouseRelease();
    WaitForMenuCommand();
  }
  PutProjectionParams(p);
}

void RunReliefProjectionMenu() {
  TProjectionParams p{};
  SetUpProjectionSource(p);
  p.AdoptReliefSteps = 1;
  ErrorCode = 0;
  ApplyConfiguredReliefPalette();
  // A source with one record or none has nothing to project. This exit comes before the menu and
  // leaves the stored parameters unwritten.
  if (CountFileRecords(kProjectionSourceName) <= 1) {
    ShowTitledMessage(GetMessageLine(kMsgNoData) + "\r\n" + GetMessageLine(kMsgEmptyLayerForMenu));
    return;
  }
  RedrawFileInView(kProjectionSourceName, LayoutArea, kReliefLoopDrawingView);
  DrawProjectionSource(p.ProjectionMode);
  // The order of the entries fixes the choice numbers: the first line is case 1 of the switch, so
  // a line moved here has to move there too.
  static const TPopupEntry kLines[] = {{kMsgMenuLoadRelief, "Oeffnen"},
                                       {kMsgMenuProject, "PProjektion"},
                                       {kMsgMenuOblique, "ProjNormZoom"},
                                       {kMsgMenuObliqueZoom, "ProjNZoom"},
                                       {kMsgMenuHelp, "HilfeText"}};
  int choice = 0;
  do {
    // The list is built anew on each turn, so it opens at the present mouse position and carries
    // no result from the turn before.
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = MouseY;
    list.title = GetMessageText(kMsgProjectionMenuTitle, -39);
    SetPopupEntries(list, kLines);
    ShowPopupMenu(list);
    choice = list.result;
    switch (choice) {
      case 1:
        LoadReliefFromFileDialog();
        break;
      case 2: {
        // Only paths this run made are offered: a refused, left or
        // stopped run leaves the path layers of an earlier one.
        const bool projected = ProjectOntoRelief(p, 0);
        ReportUnitCommandError();
        if (projected) {
          ShowInputPrompt(GetMessageText(kMsgChoosePathLayer, -39));
          CopyPathsToLayer(kDrapePathLayerKind);
        }
        RedrawFileInView(kProjectionSourceName, LayoutArea, kReliefLoopDrawingView);
        DrawProjectionSource(p.ProjectionMode);
        break;
      }
      case 3:
        ShowProjectionView(kObliquePathLayers);
        // The parameters are read back after the view, which replaces all of p, so the adopt flag
        // set at the top of this method has to be set again.
        GetProjectionParams(p);
        p.AdoptReliefSteps = 1;
        break;
      case 4:
        ShowProjectionView(kObliquePathLayers | kObliqueZoomWindow);
        break;
      case 5:
        ShowHelpTopic(kReliefMenuHelpTopic);
        break;
      default:
        break;
    }
  } while (choice >= 1 && choice <= 5 && !CloseRequested);
  PutProjectionParams(p);
}
