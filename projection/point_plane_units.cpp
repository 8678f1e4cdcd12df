// The plane units: the inclined plane (one plane through three points with
// a depth each, or by direction and slope) and the projection by points
// (a plane of its own for every drawing layer, the result distributed into
// the path layers by the change station of each block's tool).
//
// Sections: markers; the inclined plane; the projection by points.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cad/point_markers.h"
#include "commands/input_wait.h"
#include "commands/layer_selection.h"
#include "commands/position_readout.h"
#include "commands/settings_window.h"
#include "commands/side_menu.h"
#include "commands/state_icons.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "frame/window_state.h"
#include "cad/layout_limits_dialog.h"
#include "model/drawing_file.h"
#include "model/drawing_load.h"
#include "model/project_file.h"
#include "model/property_store.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "platform/files.h"
#include "projection/oblique_view.h"
#include "projection/point_planes.h"
#include "projection/projection_panels.h"
#include "projection/projection_services.h"
#include "projection/projection_sources.h"
#include "projection/surface_units.h"
#include "ui/cell_fields.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/file_list.h"
#include "ui/input_form.h"
#include "ui/prompt_strip.h"
#include "ui/text_files.h"
#include "view/character_cells.h"
#include "view/redraw.h"
#include "view/graphic_window.h"
#include "view/view_transform.h"

namespace plane_units {

// Two command-driven units turn three points with depths into a plane and lay drawing or path
// records onto it through ProjectFileOntoPlane. The inclined unit keeps its plane in the
// projection parameters; PrepareInclined recomputes it into the shared `inclined`, so it must run
// before the depth function, the profiles or the pass read that variable. The points unit keeps a
// table of planes by layer, collects the projected layers in one file and then splits that file by
// station. Its pass leaves the depth range in `points`, from which the later shading commands
// draw. Markers save the screen beneath them, so they are erased before a view is redrawn and put
// back afterwards.
constexpr int16_t kMsgNothing = 42;
constexpr int16_t kMsgDepthCaption = 241;
constexpr int16_t kMsgSlopeTitle = 1078;  // then direction 1079, slope 1080
constexpr int16_t kMsgLayer = 1511;
constexpr int16_t kMsgLoadPointsQuestion = 83;
constexpr int16_t kMsgPathSourcesTools = 1114;
constexpr int16_t kMsgPathSourcesDrawing = 1115;
constexpr int16_t kMarkerColour = 12;
constexpr int16_t kActiveMarkerColour = 14;
constexpr int16_t kOtherLayerColour = 7;
constexpr int16_t kNoCatch = -3;
// Menu codes from this value upward end the loop of RunProjectionByPointsUnit.
constexpr uint16_t kLeaveCode = 9998;
constexpr int16_t kPointFileOpenBlock = 50;
constexpr int16_t kPointFileSaveBlock = 11;
constexpr int kLayerPanelChoose = 0;
constexpr int kLayerPanelPass = 9;
constexpr int kPointsTextWidth = 50;
constexpr int kPointsTextHeight = 20;
// Starting value of the search for the smallest depth: the first projected depth below it takes
// its place.
constexpr float kNoPassYet = 9999.0f;
constexpr uint8_t kPlaneViewMode = 0;
constexpr int kFileDialogOwnKind = 0;
constexpr int kShadingColoursMin = 15;     // a shaded result needs a ramp of more colours
constexpr size_t kShadingEscapeEvery = 5000;
constexpr int16_t kMsgPointFileLoaded = 1088;
constexpr int16_t kMsgNoPointFile = 1089;
constexpr int16_t kMsgReplaceLayersQuestion = 1090;
constexpr int16_t kMsgReplaceLayersWarning = 9876;
constexpr int16_t kMsgFileNotLoaded = 9875;
constexpr int16_t kMsgLayerNameRule = 1092;
constexpr int16_t kProjectFolderBlock = 9;
constexpr int kFileDialogLg1Kind = 2;
constexpr int kLayerPanelShow = 10;
constexpr int16_t kShownLayerColour = 13;

// --- markers -----------------------------------------------------------------------------------

void DrawPlaneMarkers(const TThreePointPlane& plane, int colour) {
  // The background is saved just before each marker is drawn, so where markers overlap, a later
  // one saves part of an earlier one.
  for (int k = 0; k < 3; ++k) {
    SavePointMarkerBackground(plane.point[k], k);
    DrawNumberedPointMarker(plane.point[k], colour, k, plane.depth[k]);
  }
}

void ErasePlaneMarkers() {
  // The reverse of the drawing order: marker 2 may have saved parts of 1 and 0, and restoring
  // upwards would bring those parts back to the screen.
  for (int k = 2; k >= 0; --k) RestorePointMarkerBackground(k);
}

// Moves point k with its marker; true when it moved.
bool MovePlanePoint(TThreePointPlane& plane, int k) {
  // The resting marker comes off first, so that the background saved for the active colour holds
  // the view and not the old marker.
  RestorePointMarkerBackground(k);
  SavePointMarkerBackground(plane.point[k], k);
  DrawNumberedPointMarker(plane.point[k], kActiveMarkerColour, k, plane.depth[k]);
  bool changed = false;
  // The edit works on a copy, so a cancelled move leaves the coordinates as they were.
  TPointRecord point = plane.point[k];
  EditPointWithMarker(point, k, kNoCatch, plane.depth[k], changed);
  // A cancelled move keeps x and y but sets the record's type to 0, while a taken one gets
  // kRecLinePoint below. The plane itself is unaffected, because ComputeThreePointPlane reads just
  // the coordinates. Callers store the plane in both cases so that the type is kept too.
  plane.point[k] = changed ? point : TPointRecord{0, plane.point[k].x, plane.point[k].y};
  if (changed) plane.point[k].type = kRecLinePoint;
  // The background is taken afresh because the point may now lie elsewhere.
  RestorePointMarkerBackground(k);
  SavePointMarkerBackground(plane.point[k], k);
  DrawNumberedPointMarker(plane.point[k], kMarkerColour, k, plane.depth[k]);
  return changed;
}

// Depth k in 0 .. 100; true when confirmed.
bool EditPlaneDepth(TThreePointPlane& plane, int k) {
  RestorePointMarkerBackground(k);
  SavePointMarkerBackground(plane.point[k], k);
  DrawNumberedPointMarker(plane.point[k], kActiveMarkerColour, k, plane.depth[k]);
  // Edited as a copy and stored on confirmation, so cancelling keeps the old depth. The plane's
  // changes still belong to the old depth until the caller runs ComputeThreePointPlane.
  float value = plane.depth[k];
  const bool taken = PromptRealValue(GetMessageText(kMsgDepthCaption, -39), value, 3, kPlaneDepthMax, 0);
  if (taken) plane.depth[k] = value;
  RestorePointMarkerBackground(k);
  SavePointMarkerBackground(plane.point[k], k);
  DrawNumberedPointMarker(plane.point[k], kMarkerColour, k, plane.depth[k]);
  return taken;
}

// --- the inclined plane ------------------------------------------------------------------------

TPlaneCoefficients inclined;  // the plane of the preview being drawn
// Lowest of the four layout corners measured from the lower-left one, hence zero or less. With
// changeX 5 and changeY -8 the corners are 0, 5, -8 and -3, so this is -8.
float inclinedLowest = 0;

// Recomputes the plane for the present layout, writes it back into p and fills `inclined` and
// `inclinedLowest`. A plane that can't be computed has both changes at 0, so `inclined` is then
// flat at the first point's depth and the result is false; callers must test it before they use
// the values.
bool PrepareInclined(TProjectionParams& p, bool) {
  TThreePointPlane plane = GetInclinedPlane(p);
  ComputeThreePointPlane(plane, LayoutArea);
  PutInclinedPlane(p, plane);
  inclined = PlaneCoefficients(plane, LayoutArea);
  const float c01 = plane.changeY, c10 = plane.changeX;
  inclinedLowest = std::min({0.0f, c01, c10, c10 + c01});
  return plane.valid != 0;
}

// Relative to the layout's lower-left corner, less the lowest corner.
float InclinedDepthAt(double x, double y) {
  // Taking off the lower-left depth cancels the plane's constant, and taking off the lowest corner
  // puts that corner at 0. In the example of changes 5 and -8 the lower-left corner shows 8 and
  // the upper-left 0. The pass uses `inclined` directly, so its depths differ from these by a
  // constant.
  const double base = PlaneDepthAt(inclined, LayoutArea.minCorner.x, LayoutArea.minCorner.y);
  return float(PlaneDepthAt(inclined, x, y) - base - inclinedLowest);
}
float InclinedStep(const TProjectionParams& p) { return (p.StepX + p.StepY) / 2; }
float InclinedRange(const TProjectionParams& p) {
  // Highest less lowest corner, from the stored changes without recomputing them. Changes of 5 and
  // -8 give 5 - (-8) = 13; a flat or invalid plane gives 0, which command 8717 uses to choose what
  // it draws.
  const TThreePointPlane plane = GetInclinedPlane(p);
  const float c01 = plane.changeY, c10 = plane.changeX;
  return std::max({0.0f, c01, c10, c10 + c01}) - std::min({0.0f, c01, c10, c10 + c01});
}

// The depth lines of the layout's edges in both panels: filled under the
// lower edge's line (top panel) and left of the right edge's (right panel),
// the upper and the left edge's lines drawn over them as outlines.
void DrawInclinedProfiles(const TProjectionParams& p) {
  // PrepareInclined writes the plane back into its argument, so it gets a copy and the caller's
  // parameters stay untouched. Without a valid plane nothing is drawn.
  TProjectionParams q = p;
  if (!PrepareInclined(q, false)) return;
  const TExtentsPair& a = LayoutArea;
  const float x1 = a.minCorner.x, y1 = a.minCorner.y, x2 = a.maxCorner.x, y2 = a.maxCorner.y;
  // Two points are enough for an edge, since the depth changes linearly along it.
  FillPanelBeyondLine(true, {{x1, InclinedDepthAt(x1, y1)}, {x2, InclinedDepthAt(x2, y1)}});
  DrawPanelPolylines(true, {{{x1, InclinedDepthAt(x1, y2)}, {x2, InclinedDepthAt(x2, y2)}}}, false);
  FillPanelBeyondLine(false, {{y1, InclinedDepthAt(x2, y1)}, {y2, InclinedDepthAt(x2, y2)}});
  DrawPanelPolylines(false, {{{y1, InclinedDepthAt(x1, y1)}, {y2, InclinedDepthAt(x1, y2)}}}, false);
}

void InclinedMenuValues(const TProjectionParams& p) {
  const TThreePointPlane plane = GetInclinedPlane(p);
  for (int k = 0; k < 3; ++k) {
    // Menu items run in groups of four to a point: 0 to 2, 4 to 6 and 8 to 10 are filled here, and
    // items 3 and 7 are left alone.
    SetMenuItemValueText(4 * k + 0, FormatRealText(8, 3, plane.point[k].x));
    SetMenuItemValueText(4 * k + 1, FormatRealText(8, 3, plane.point[k].y));
    SetMenuItemValueText(4 * k + 2, FormatRealText(8, 3, plane.depth[k]));
  }
}

// The pass's walk of one file onto the plane.
TPlaneWalk inclinedWalk;

// A failed walk sets the general code 1 unless a more exact one is already there. The shared walk
// carries its largest depth, negative flag and abort state from file to file; once aborted,
// further calls return true without writing.
void ProjectInclined(const std::string& source, const std::string& target, float depth) {
  if (!ProjectFileOntoPlane(source, target, depth, inclinedWalk) && ErrorCode == 0) ErrorCode = 1;
}

// Flag 1: the path layer copied aside, emptied and laid onto the plane again.
void ReprojectInclined(const std::string& target, float depth) {
  // A missing path layer is created empty, so that the layer exists after the pass in either case.
  if (TestFileExists(target) == 0) {
    CreateEmptyFile(target);
    return;
  }
  // Source and target are the same layer here, and the walk appends to its target. The records
  // therefore move to the copy first, and the emptied layer is filled from there. 3D points keep
  // their own z and have the plane's depth added to it; `depth` applies to line points.
  CopyOrAppendRecordFile(target, kProjectionCopyName, kCopyNew, 0);
  CreateEmptyFile(target);
  if (ErrorCode == 0) ProjectInclined(kProjectionCopyName, target, depth);
}

// Flag 1 takes the path layers as the source, any other value takes the drawing or the tool
// layers. The checks for a source, a plane and the tool values come before the first path layer is
// touched, so leaving at one of them keeps the earlier result.
void RunInclinedPlanePass(TProjectionParams& p, int flag) {
  const bool fromPathLayers = flag == 1;
  if (!ProjectionSourceReady(fromPathLayers, p.ProjectionMode)) {
    ShowMessageNumber(kMsgNothing);
    return;
  }
  if (!PrepareInclined(p, false)) {
    ShowMessageNumber(kMsgNoPlane);
    return;
  }
  if (!TakeProjectionToolValues(p, fromPathLayers, false)) return;
  p.ReliefOutputMode = 0;
  // A new walk drops the largest depth, the negative flag and the abort state of an earlier pass.
  inclinedWalk = TPlaneWalk{};
  inclinedWalk.plane = inclined;
  inclinedWalk.pathKind = kInclinedPathKind;
  inclinedWalk.negativeBelow = kInclinedNegativeLimit;
  if (p.ProjectionMode == kSourceDrawing) {
    // Length of the gradient, the depth change per unit of way in the steepest direction: a = 0.3
    // and b = 0.4 give 0.5.
    const double slope = std::hypot(inclined.a, inclined.b);
    const float correction = BallSlopeLift(p, float(slope));
    // This message doesn't stop the pass; the projection goes on with the correction applied.
    if (correction > p.ClearanceHeight) ShowMessageNumber(kMsgRadiusNegative);
    // The correction is the same over the whole plane because the slope is, so it can go into the
    // starting depth once instead of into each point.
    const float depth = p.PlungeDepth - correction;
    NoteProjectionResult(p.ClearanceHeight - correction, correction);
    // A drawing goes into path layer 0 alone, which is why the higher path layers are deleted
    // afterwards.
    const std::string target = BuildPLayerFileName(0);
    if (fromPathLayers) {
      ReprojectInclined(target, depth);
    } else {
      // A tool path file has its own tool records, so its target is just emptied. A plain drawing
      // gets a tool header in front, and the projected records are appended behind it.
      if (IsToolPathFile(kProjectionSourceName)) CreateEmptyFile(target);
      else WriteProjectionToolHeader(CurrentLayer, true, target, p.BallRadius, p.ClearanceHeight, p.PlungeDepth,
                                     kInclinedPathKind);
      if (ErrorCode == 0) ProjectInclined(kProjectionSourceName, target, depth);
    }
    DeletePLayerFilesBetween(1, kToolLayerCount - 1);
  } else if (p.ProjectionMode == kSourceToolLayers) {
    // Tool layer n goes into path layer n. A tool layer without a file leaves its path layer
    // empty, so no earlier path stays there.
    for (int32_t n = 0; n < kToolLayerCount; ++n) {
      const std::string target = BuildPLayerFileName(n);
      if (fromPathLayers) {
        ReprojectInclined(target, kToolLayerStartDepth);
        continue;
      }
      CreateEmptyFile(target);
      const std::string source = ToolLayerSourceName(p, n);
      if (TestFileExists(source) != 0) ProjectInclined(source, target, kToolLayerStartDepth);
    }
  }
  // ZMax is raised here and not replaced, unlike in RunPointsPass. With fmax a NaN on one side
  // yields the other value.
  p.ZMax = std::fmax(p.ZMax, inclinedWalk.largest);
  ShowProjectionZMax(p.ZMax);
  // Reported once after the last file, since the walk gathers the flag over the tool layers.
  if (inclinedWalk.negative) ShowMessageNumber(kMsgNegativeDepth);
}

void RedrawInclined(TProjectionParams& p) { RedrawProjectionScreen(InclinedPlaneUnit, p); }

// Stores the plane even when it can't be computed: the points are kept, the changes are 0, and
// DrawInclinedProfiles then draws nothing. The markers are left to the caller.
void ChangeInclinedPlane(TProjectionParams& p, const TThreePointPlane& plane) {
  TThreePointPlane computed = plane;
  ComputeThreePointPlane(computed, LayoutArea);
  PutInclinedPlane(p, computed);
  DrawInclinedProfiles(p);
}

void SetByDirectionAndSlope(TProjectionParams& p) {
  const std::string captions[4] = {GetMessageText(kMsgSlopeTitle + 1, -39), GetMessageText(kMsgSlopeTitle + 2, -39),
                                   "", ""};
  float values[4] = {0, 0, 0, 0};
  uint8_t exitCode = 0;
  EditFourValues(GetMessageText(kMsgSlopeTitle, -39), 2, captions, values, exitCode);
  // Leaves the old plane and its markers as they are.
  if (exitCode == 3) return;
  TThreePointPlane plane = GetInclinedPlane(p);
  SetPlaneByDirectionAndSlope(plane, LayoutArea, values[0], values[1]);
  // The saved backgrounds belong to the old points. They must be restored before DrawPlaneMarkers
  // saves new ones under the same numbers, or the old markers would stay on the screen.
  ErasePlaneMarkers();
  ChangeInclinedPlane(p, plane);
  DrawPlaneMarkers(GetInclinedPlane(p), kMarkerColour);
}

// True means that the code was handled here, false that it is not one of this unit's.
bool InclinedCommand(TProjectionParams& p, uint16_t code) {
  switch (code) {
    case 1101:
    case 1105:
    case 1106:
    case 1107:
      RedrawInclined(p);
      return true;
    case 8711:
    case 8712:
    case 8713: {
      TThreePointPlane plane = GetInclinedPlane(p);
      // A cancelled move is stored without recomputing, because the coordinates are unchanged and
      // just the point's type differs.
      if (MovePlanePoint(plane, code - 8711)) ChangeInclinedPlane(p, plane);
      else PutInclinedPlane(p, plane);
      return true;
    }
    case 8714:
    case 8715:
    case 8716: {
      TThreePointPlane plane = GetInclinedPlane(p);
      if (EditPlaneDepth(plane, code - 8714)) ChangeInclinedPlane(p, plane);
      return true;
    }
    case 8717:
      // The markers go first and return last, so their saved backgrounds match the newly drawn
      // view.
      ErasePlaneMarkers();
      // A flat plane has no depth range to spread shades over, so the source is drawn instead.
      if (InclinedRange(p) > 0) DrawSurfaceShading(InclinedPlaneUnit, p);
      else DrawProjectionSource(p.ProjectionMode);
      DrawPlaneMarkers(GetInclinedPlane(p), kMarkerColour);
      return true;
    case 8718:
    case 8719:
      ErasePlaneMarkers();
      RunInclinedPlanePass(p, code == 8719 ? 1 : 0);
      DrawPlaneMarkers(GetInclinedPlane(p), kMarkerColour);
      return true;
    case 8720:
      SetByDirectionAndSlope(p);
      return true;
    default:
      return false;
  }
}

void DrawInclinedGuides(const TProjectionParams& p) {
  DrawInclinedProfiles(p);
  DrawPlaneMarkers(GetInclinedPlane(p), kMarkerColour);
}

// --- the projection by points --------------------------------------------------------------------

struct TPointsState {
  // Depth range and colour factor of the last pass, kept so that the result can be shown shaded
  // again without projecting anew. `passed` opens the shaded view and the position readout.
  float smallest = kNoPassYet, largest = 0;
  float scale = 0;
  bool passed = false;
};
TPointsState points;

// The current layer's points as numbered markers, the other layers' as small squares.
void DrawLayerMarkers(const TProjectionParams& p) {
  // The plane table ends at kLayerPlaneCount - 1 while the drawing may have higher layers, hence
  // the smaller of the two limits.
  for (int32_t n = 0; n <= std::min<int32_t>(HighestLayer, kLayerPlaneCount - 1); ++n) {
    if (n == CurrentLayer) continue;
    const TThreePointPlane plane = GetLayerPlane(p, n);
    SetDrawColorAndMode(kCopyMode, kOtherLayerColour);
    for (int k = 0; k < 3; ++k) DrawSquareMark(2, plane.point[k].x, plane.point[k].y);
  }
  // Drawn after the other layers' squares, so the saved backgrounds include them and erasing a
  // marker brings back a square beneath it. A current layer beyond the table has no markers.
  if (CurrentLayer <= kLayerPlaneCount - 1) DrawPlaneMarkers(GetLayerPlane(p, CurrentLayer), kMarkerColour);
}

void RedrawPoints(const TProjectionParams& p) {
  // The view comes first: the markers save it as their background.
  RedrawFileInView("", LayoutArea, kPlaneViewMode);
  DrawLayerMarkers(p);
}

void PointsMenuValues(const TProjectionParams& p) {
  // A layer beyond the table has no plane, and the menu keeps the values it shows.
  if (CurrentLayer > kLayerPlaneCount - 1) return;
  const TThreePointPlane plane = GetLayerPlane(p, CurrentLayer);
  for (int k = 0; k < 3; ++k) {
    // Items 3 to 5 hold the points as "x,y" and items 6 to 8 their depths, in the order of
    // commands 8701 to 8706.
    SetMenuItemValueText(3 + k, FormatRealText(7, 2, plane.point[k].x) + "," + FormatRealText(7, 2, plane.point[k].y));
    SetMenuItemValueText(6 + k, FormatRealText(8, 3, plane.depth[k]));
  }
}

// Declared ahead because the pass hands it to the distribution before its definition.
bool DrawShadedRecords(const TVectorRecord* records, size_t n);

// Every selected layer file laid onto its plane into "VekAR1.TMP", then
// the blocks distributed into the path layers by station.
void RunPointsPass(TProjectionParams& p) {
  // The panel starts from the selection kept by the last confirmed pass. Cancelling it leaves that
  // selection and the path layers unchanged.
  uint8_t selection[kLayerSelectionBytes] = {};
  GetParamBlock(kLayerSelectionBlock, selection, sizeof selection);
  if (!OpenLayerPanel(kLayerPanelPass, selection)) return;
  PutParamBlock(kLayerSelectionBlock, selection, sizeof selection);
  // The export collects all 16 path layers: none of an earlier pass may stay.
  DeletePLayerFilesBetween(0, kToolLayerCount - 1);
  // Headers and walks append to this file, so it has to start empty.
  EmptyVectorFile(kProjectionCopyName);
  const int32_t highest = std::min<int32_t>(HighestLayer, kLayerPlaneCount - 1);
  // Stays true when the selected layers with a file are tool paths throughout, and also when none
  // is selected; the walk then finds nothing and says so.
  bool allPaths = true;
  for (int32_t n = 0; n <= highest; ++n)
    if (selection[n] != 0 && TestFileExists(BuildLayerFileName(n)) != 0 && !IsToolPathFile(BuildLayerFileName(n)))
      allPaths = false;
  if (allPaths) {
    // Tool paths bring their own tool values. A PlungeDepth of 0 also makes line points start on
    // the plane itself until a kRecToolFeed record sets another depth.
    p.ClearanceHeight = p.PlungeDepth = p.BallRadius = 0;
    DrawCellButton(1, 2, GetMessageText(kMsgPathSourcesTools, -39), false, 274, 260);
  } else {
    DrawCellButton(1, 2, GetMessageText(kMsgPathSourcesDrawing, -39), false, 274, 260);
    uint8_t answer = kToolValuesGo;
    EditProjectionToolValues(p, 3, false, answer);
    if (answer == kToolValuesCancelled) return;
  }
  p.ReliefOutputMode = 0;
  TPlaneWalk walk;
  walk.smallest = kNoPassYet;
  walk.largest = 0;
  walk.pathKind = kPointsPathKind;
  // A depth below zero sets the walk's negative flag.
  walk.negativeBelow = 0;
  bool found = false;
  for (int32_t n = 0; n <= highest && !walk.aborted; ++n) {
    const std::string layer = BuildLayerFileName(n);
    if (selection[n] == 0 || TestFileExists(layer) == 0) continue;
    // Set before the plane is checked, so that a layer with an invalid plane gets its own error
    // and not the message that nothing was found as well.
    found = true;
    TThreePointPlane plane = GetLayerPlane(p, n);
    // The stored changes can be out of date: editing the points as text changes coordinates
    // without recomputing, and the layout may have changed since.
    ComputeThreePointPlane(plane, LayoutArea);
    PutLayerPlane(p, n, plane);
    if (plane.valid == 0) {
      ShowErrorText(GetMessageText(kMsgLayer, 10) + " " + std::to_string(n) + "\r\n" +
                    GetMessageText(kMsgNoPlane, -39));
      // A layer without a plane is left out, and the remaining layers are still projected.
      continue;
    }
    walk.plane = PlaneCoefficients(plane, LayoutArea);
    // A plain drawing has its header written here and closed by the walk with a kRecPathEnd.
    // Without that end FindStationBlocks would not take the layer as a block. Tool path files hold
    // their own blocks, so for them the flag stays off.
    walk.closeHeader = false;
    if (!IsToolPathFile(layer)) {
      WriteProjectionToolHeader(n, false, kProjectionCopyName, 0, p.ClearanceHeight, p.PlungeDepth, kPointsPathKind);
      walk.closeHeader = true;
    }
    if (!ProjectFileOntoPlane(layer, kProjectionCopyName, p.PlungeDepth, walk)) {
      if (ErrorCode == 0) ErrorCode = 1;
      return;
    }
  }
  points.smallest = walk.smallest;
  points.largest = walk.largest;
  // Replaces ZMax. The walk's largest depth starts at 0, so the value is not below 0 even when the
  // plane lies lower.
  p.ZMax = walk.largest;
  ShowProjectionZMax(p.ZMax);
  if (!walk.aborted) {
    if (walk.negative) ShowMessageNumber(kMsgNegativeDepth);
    if (!found) ShowMessageNumber(kMsgNothing);
  }
  if (found && !walk.aborted) {
    // With a colour ramp the distributed blocks are shown shaded by depth.
    const bool shaded = PaletteSize > kShadingColoursMin;
    if (shaded) ClearGraphicWindow();
    // The colour scale starts at 0 or above: a smallest depth of -2 is taken as 0. Range and
    // factor must be set before the split, because DrawShadedRecords reads them while the blocks
    // are being written.
    points.smallest = std::max(points.smallest, 0.0f);
    points.scale = ComputeDepthColourFactor(true, points.smallest, points.largest);
    points.passed = true;
    // Left empty when there are too few colours; SplitProjectionByStation tests it before calling.
    std::function<void(const TVectorRecord*, size_t)> shown;
    if (shaded) shown = [](const TVectorRecord* block, size_t n) { DrawShadedRecords(block, n); };
    if (!SplitProjectionByStation(kProjectionCopyName, shown) && ErrorCode == 0) ErrorCode = 1;
  }
  DrawPanelBackground();
}

void LoadPointsFile(TProjectionParams& p, const std::string& name) {
  std::vector<uint8_t> bytes;
  const bool read = plat::ReadWholeFile(name, bytes, kPlaneFileBytes);
  // A failed read passes a size one above the limit, so that ReadPlaneFileImage sets the default
  // planes and refuses without touching the data. A refused file therefore replaces the old table
  // with defaults.
  int16_t refused = ReadPlaneFileImage(bytes.data(), read ? bytes.size() : size_t(kPlaneFileBytes) + 1, p,
                                       LayoutArea);
  if (!read) refused = kMsgPlaneFileBad;  // unreadable, or longer than the table
  if (refused != 0) ShowMessageNumber(refused);
  // Needed after a refusal too, since the table has changed in both cases.
  RedrawPoints(p);
}

void OpenPointsFile(TProjectionParams& p) {
  if (AskYesNoMessage(kMsgLoadPointsQuestion) == 0) return;
  const std::string chosen = ChooseFileInKeptFolder(kPointFileOpenBlock, ".PSP", kFileDialogOwnKind, 0);
  if (chosen.empty()) return;
  LoadPointsFile(p, chosen);
}

void SavePointsFile(const TProjectionParams& p) {
  const std::string chosen = ChooseFileInKeptFolder(kPointFileSaveBlock, ".PSP", kFileDialogOwnKind, 1);
  if (chosen.empty()) return;
  // The plane table is written as its raw bytes, and LoadPointsFile copies them back the same way.
  // The layout of the plane record is thus the file format, and changing it would make existing
  // files unreadable.
  SaveWholeFileBytes(chosen, p.LayerPlanes, kPlaneFileBytes);
}

void EditPointsAsText(TProjectionParams& p) {
  // Only layers up to the highest one are listed; planes above it keep their values through the
  // edit.
  const std::string text = FormatPointsText(p, HighestLayer);
  if (!SaveWholeFileBytes(kPointsTextFile, text.data(), text.size())) return;
  // The text is read back as soon as this call returns, so the editing has to be finished by then.
  EditTextFileInEditor(kPointsTextFile, kPointsTextWidth, kPointsTextHeight);
  std::vector<uint8_t> bytes;
  // Reads up to 1 MiB. Lines that don't parse are passed over and leave their plane alone, so
  // deleting a line in the editor does not reset a point.
  if (plat::ReadWholeFile(kPointsTextFile, bytes, 1u << 20))
    ReadPointsText(std::string(bytes.begin(), bytes.end()), p);
  RedrawPoints(p);
}

void ChooseLayer(TProjectionParams& p) {
  const uint8_t old = CurrentLayer;
  SelectCurrentLayer(false);
  if (CurrentLayer != old) RedrawPoints(p);
}

// --- a folder of layer files --------------------------------------------------------------------

// Every drawing layer and the property store emptied; each ".LG1" of the
// folder loaded into the layer its name starts with. Returns the last name
// that named no layer (empty when all were loaded).
std::string LoadProjectLayerFiles(const std::string& folder, const std::vector<std::string>& files) {
  // Layers the folder names above the highest are made first, so that the
  // undo step holds them (empty) too; "Rückgängig" then brings back every
  // layer and the properties as they were.
  int32_t highestNamed = -1;
  // A first pass over the names just to find the highest layer, before anything is changed.
  for (const std::string& name : files) {
    int32_t layer = 0;
    if (LayerOfProjectFile(name, layer)) highestNamed = std::max(highestNamed, layer);
  }
  if (highestNamed > HighestLayer) RaiseHighestLayer(highestNamed + 1);
  // Must stand after the layers are raised and before they are emptied, or the undo step would
  // miss the new layers or the old contents.
  TakeUndoSnapshot(kUndoAllLayers | kUndoProperties);
  for (int32_t n = 0; n <= HighestLayer; ++n) EmptyVectorFile(BuildLayerFileName(n));
  CreateEmptyPropertyStore();
  const uint8_t current = CurrentLayer;
  std::string refused;
  for (const std::string& name : files) {
    int32_t layer = 0;
    if (!LayerOfProjectFile(name, layer)) {
      // Later refusals overwrite earlier ones, so one name is reported even when several files
      // were skipped.
      refused = name;
      continue;
    }
    if (layer > HighestLayer) RaiseHighestLayer(layer + 1);
    // The file to load goes to the current layer, so the target is chosen by switching it; the
    // user's layer is put back after the loop. LayerOfProjectFile has limited the number to the
    // plane table, so it fits the byte.
    CurrentLayer = uint8_t(layer);
    LoadVectorDrawing(folder + name, kLoadQuiet);
    RecountAllLayerRecords();
    ClearGraphicWindow();
  }
  CurrentLayer = current;
  return refused;
}

// A project kept as a folder: one ".LG1" per layer and the layers' points
// in a ".PSP", all replacing the drawing and the plane table.
void LoadLayerFolderProject(TProjectionParams& p) {
  // Asked before the file dialog. Refusing here, cancelling the dialog or picking a folder without
  // layer files leaves the drawing as it is.
  if (AskYesNo(GetMessageLine(kMsgReplaceLayersQuestion) + "\r\n" + GetMessageLine(kMsgReplaceLayersWarning)) == 0)
    return;
  const std::string chosen = ChooseFileInKeptFolder(kProjectFolderBlock, ".LG1", kFileDialogLg1Kind, 0);
  if (chosen.empty()) return;
  // The chosen file serves only to name the folder, whose layer files are then loaded together.
  // Names are joined to this text directly, so it must end with its separator.
  const std::string folder = GetFileFolder(chosen);
  const std::vector<std::string> names = ListFolderFiles(folder);
  const std::vector<std::string> files = SelectLayerProjectFiles(names);
  if (files.empty()) return;
  const std::string refused = LoadProjectLayerFiles(folder, files);
  if (!refused.empty())
    ShowTitledMessage(GetMessageLine(kMsgFileNotLoaded) + "\r\n" + refused + "\r\n" + GetMessageLine(kMsgLayerNameRule));
  // Comes before the point file, because the default planes set while loading it are placed by the
  // layout area.
  FitLayoutAreaToDrawing(true);
  const std::string pointFile = FirstPointFileName(names);
  // Without a point file the drawing has been replaced but the plane table keeps its earlier
  // values.
  if (pointFile.empty()) {
    RedrawPoints(p);
    ShowErrorText(GetMessageLine(kMsgNoPointFile));
    return;
  }
  LoadPointsFile(p, folder + pointFile);
  DrawCellButton(1, 2, GetMessageText(kMsgPointFileLoaded, -39) + " " + pointFile, false, 274, 260);
}

// Another layer's drawing shown over the view; the current layer stays.
void ShowOtherLayerDrawing() {
  // The panel reports the choice through CurrentLayer, so the old value is kept and put back
  // before anything else, even when the panel was cancelled.
  const uint8_t current = CurrentLayer;
  const bool chosen = OpenLayerPanel(kLayerPanelShow, nullptr);
  const uint8_t shown = CurrentLayer;
  CurrentLayer = current;
  if (!chosen) return;
  DrawVectorFile(BuildLayerFileName(shown), kCopyMode, kShownLayerColour, 0);
}

// Each pair of consecutive 3D points of the records as a segment shaded by
// its depth between the last pass's smallest depth and its scale; false
// when Esc ended the drawing.
bool DrawShadedRecords(const TVectorRecord* records, size_t n) {
  TShadedSegment segment;
  segment.lowest = points.smallest;
  segment.factor = points.scale;
  // A segment needs two 3D points in a row. Any other record, such as a contour start, breaks the
  // chain, so separate contours are not joined. It also keeps the previous coordinates from being
  // used before they are set.
  bool previous3D = false;
  for (size_t i = 0; i < n; ++i) {
    const TVectorRecord& r = records[i];
    const bool is3D = r.type == kRec3DPoint;
    segment.x = r.x;
    segment.y = r.y;
    segment.z = r.z;
    if (is3D && previous3D) DrawDepthShadedSegment(segment);
    segment.prevX = r.x;
    segment.prevY = r.y;
    segment.prevZ = r.z;
    previous3D = is3D;
    // Esc is polled at records 0, 5000, 10000 and so on, since asking at each one would slow the
    // drawing.
    if (i % kShadingEscapeEvery == 0 && CheckEscapeAbort() != 0) return false;
  }
  return true;
}

// The collected result, each pair of consecutive 3D points as a segment
// shaded by its depth, over the layout area or a dragged rectangle.
void ShowShadedResult(bool dragged) {
  if (PaletteSize <= kShadingColoursMin) {
    // The display's own notice of too few colours.
    ShowTitledMessage(GetMessageText(760, -39) + "\r\n" + GetMessageText(761, -39) + "\r\n" +
                      GetMessageText(762, -39) + "\r\n" + GetMessageText(763, -39));
    return;
  }
  // The collected file has a usable depth range only after a pass in this session of the unit.
  if (!points.passed) {
    ShowMessageNumber(kMsgNothing);
    return;
  }
  TExtentsPair area = LayoutArea;
  if (dragged) {
    TPointRecord corners[2]{};
    uint8_t taken = 0;
    PromptRectangle(corners, taken);
    // A cancelled rectangle returns before the redraw, so the present view stays.
    if (taken == 0) return;
    area = TExtentsPair{corners[0], corners[1]};
  }
  RedrawFileInView("", area, kPlaneViewMode);
  std::vector<TVectorRecord> records;
  if (!ReadVectorRecords(kProjectionCopyName, -1, records)) return;
  DrawShadedRecords(records.data(), records.size());
}

void RunPointsCommand(TProjectionParams& p, uint16_t code) {
  switch (code) {
    case 1092:
      RunSettingsDialog();
      break;
    case 1105:
    case 1106:
    case 1107:
      RedrawPoints(p);
      break;
    case 7926:
      ChooseLayer(p);
      break;
    case 8601:
      OpenPointsFile(p);
      break;
    case 8602:
      SavePointsFile(p);
      break;
    case 8603:
      LoadLayerFolderProject(p);
      break;
    case 8620:
    case 8621:
      ShowShadedResult(code == 8621);
      break;
    case 8622:
      if (!points.passed) ShowMessageNumber(kMsgNothing);
      else ShowPositionOnContour(kProjectionCopyName);
      break;
    case 8701:
    case 8702:
    case 8703:
    case 8704:
    case 8705:
    case 8706: {
      if (CurrentLayer > kLayerPlaneCount - 1) break;
      TThreePointPlane plane = GetLayerPlane(p, CurrentLayer);
      // Codes 8701 to 8703 move points 0 to 2, and 8704 to 8706 edit their depths: 8705 gives
      // index 1.
      const bool changed = code <= 8703 ? MovePlanePoint(plane, code - 8701) : EditPlaneDepth(plane, code - 8704);
      if (changed) ComputeThreePointPlane(plane, LayoutArea);
      // Stored even without a change, because a cancelled move alters the point's type. The
      // changes are recomputed just above only when something moved.
      PutLayerPlane(p, CurrentLayer, plane);
      break;
    }
    case 8707:
      EditPointsAsText(p);
      break;
    case 8708:
      ShowOtherLayerDrawing();
      break;
    case 8709:
    case 8718:
      // The pass may clear the window, so the markers are taken off before it and drawn anew over
      // its result.
      ErasePlaneMarkers();
      RunPointsPass(p);
      DrawLayerMarkers(p);
      break;
    case 8799:
      ShowProjectionPreview();
      break;
    default:
      break;
  }
}

}  // namespace plane_units

const char* InclinedPlaneKeyPicture(const TProjectionParams&) { return "ProjBSchraege"; }

// Filled by position: the entries must follow the member order of TSurfaceUnit, and the functions
// take the place of a virtual interface.
const TSurfaceUnit InclinedPlaneUnit = {
    "inclined plane",
    kInclinedPathKind,
    plane_units::PrepareInclined,
    plane_units::InclinedDepthAt,
    plane_units::InclinedStep,
    plane_units::InclinedRange,
    plane_units::DrawInclinedGuides,
    InclinedPlaneKeyPicture,
    plane_units::InclinedMenuValues,
    plane_units::InclinedCommand,
    nullptr,
    nullptr,
    0,
    false};

void RunInclinedPlaneUnit(TProjectionParams& p) {
  plane_units::inclinedWalk = TPlaneWalk{};
  RunSurfaceUnit(InclinedPlaneUnit, p);
  // Released after the command loop has ended, when no marker background is needed any more.
  FreePointMarkerTable();
}

void RunProjectionByPointsUnit(TProjectionParams& p) {
  // Forgets the last pass. The inclined unit writes its copies into the same collection file, so a
  // result from an earlier session can't be relied on.
  plane_units::points = plane_units::TPointsState{};
  plane_units::RedrawPoints(p);
  // A command already waiting is carried out before the first wait. Code 0 runs nothing but still
  // refreshes the menu values and the icon, and a close request ends the loop as a leave code
  // does.
  while (CommandWord < plane_units::kLeaveCode && !CloseRequested) {
    const uint16_t code = CommandWord;
    if (code != 0) plane_units::RunPointsCommand(p, code);
    ReportUnitCommandError();
    plane_units::PointsMenuValues(p);
    DrawPathLayerIcon();
    WaitForMouseRelease();
    WaitForMenuCommand();
  }
  // The parameters are handed back once, after the loop, with the plane edits made during it.
  PutProjectionParams(p);
  FreePointMarkerTable();
}
