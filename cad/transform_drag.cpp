// The interactive transform of the selection; see transform_drag.h.
#include "cad/transform_drag.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cad/catch_modes.h"
#include "cad/contour_editing.h"
#include "cad/snapping.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "platform/window.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_strip.h"
#include "view/character_cells.h"
#include "model/curve_records.h"
#include "view/curves_to_lines.h"
#include "view/cursor_tracking.h"
#include "view/extents.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

constexpr int16_t kMsgReferencePoint = 730;
// The store file waits under this name while PollTransformDragStep runs a catch menu.
constexpr const char* kSetAsideName = "VekAR1.BAK";

// Takes the mode with its absolute bit, since each move has two prompts: kDragMove gives 79 when
// numbers are offsets and 32 when they are a target. Shear and rotation share the default.
int16_t PromptMessage(uint8_t fullMode) {
  const bool absolute = (fullMode & kDragAbsolute) != 0;
  switch (fullMode & 15) {
    case kDragMove: return absolute ? 32 : 79;
    case kDragScale: return 46;
    case kDragScaleX:
    case kDragScaleY: return 47;
    case kDragMoveX: return absolute ? 74 : 80;
    case kDragMoveY: return absolute ? 75 : 81;
    default: return 48;
  }
}

bool IsMoveMode(uint8_t mode) { return mode == kDragMove || mode == kDragMoveX || mode == kDragMoveY; }
bool SnapsToGuides(uint8_t mode) { return mode != kDragShear && mode != kDragRotate; }
bool ControlHeld() { return (plat::GetKeyState(plat::kVkControl) & 0x8000) != 0; }

// The values of the drag from the anchor alone (the preview's values).
void ValuesFromAnchor(TTransformDrag& d) {
  const double rx = d.reference.x, ry = d.reference.y;
  const double ax = double(d.anchor.x) - rx, ay = double(d.anchor.y) - ry;
  // Every value starts as "no change", so a mode sets just its own and ValuesFinite can test all
  // six whatever the mode is.
  d.dx = d.dy = 0;
  d.sx = d.sy = 1;
  d.shear = 0;
  d.angle = 0;
  switch (d.mode) {
    case kDragMove: d.dx = ax; d.dy = ay; break;
    case kDragMoveX: d.dx = ax; break;
    case kDragMoveY: d.dy = ay; break;
    case kDragScale:
      // The reach is at least 0.001 (SetDragReach), so the division holds. With reference (0, 0),
      // reach 10 by 5 and the anchor at (-20, 5) the factors are -2 and 1; the first is cut to -1,
      // which mirrors x at full size.
      d.sx = ax / d.maxX;
      d.sy = ay / d.maxY;
      // The factor of larger magnitude is cut to the smaller, each keeping its sign.
      if (std::fabs(d.sx) >= std::fabs(d.sy)) {
        d.sx = std::copysign(std::fabs(d.sy), d.sx);
      } else {
        d.sy = std::copysign(std::fabs(d.sx), d.sy);
      }
      break;
    case kDragScaleX: d.sx = ax / d.maxX; break;
    case kDragScaleY: d.sy = ay / d.maxY; break;
    case kDragShear: {
      const double h = double(d.extent.maxCorner.y) - d.extent.minCorner.y;
      // The sideways drag per unit of height: an anchor 2 right of the reference over a selection
      // 4 high gives 0.5. The anchor's y plays no part.
      d.shear = h == 0 ? 0 : ax / h;
      break;
    }
    case kDragRotate:
      // The arctangent covers only the right half plane, so the left half is mirrored from it: an
      // anchor offset of (-1, 1) gives 180 - 45 = 135 degrees, (-1, -1) gives 225. Angles thus run
      // from -90 to 270 degrees, held in radians.
      if (ax == 0) {
        d.angle = 0;
      } else if (ax > 0) {
        d.angle = std::atan(ay / ax);
      } else {
        d.angle = kPi - std::atan(ay / -ax);
      }
      break;
    default: break;
  }
}

bool ValuesFinite(const TTransformDrag& d) {
  return std::isfinite(d.dx) && std::isfinite(d.dy) && std::isfinite(d.sx) && std::isfinite(d.sy) &&
         std::isfinite(d.shear) && std::isfinite(d.angle);
}

// A scale that collapses an axis would flatten the selection beyond repair:
// it leaves the selection as it is.
bool ScaleCollapses(const TTransformDrag& d) {
  // A one-axis scale leaves the other factor at 1, so both can be tested for all three scale
  // modes.
  const bool scale = d.mode == kDragScale || d.mode == kDragScaleX || d.mode == kDragScaleY;
  return scale && (std::fabs(d.sx) < kDragLeastFactor || std::fabs(d.sy) < kDragLeastFactor);
}

void DrawExtentFrame(const TTransformDrag& d) {
  const TExtentsPair& e = d.extent;
  // Five points, the first corner repeated to close the frame. Each corner takes the transform by
  // itself, so a turned or sheared frame shows as such.
  const float xs[5] = {e.minCorner.x, e.maxCorner.x, e.maxCorner.x, e.minCorner.x, e.minCorner.x};
  const float ys[5] = {e.minCorner.y, e.minCorner.y, e.maxCorner.y, e.maxCorner.y, e.minCorner.y};
  for (int i = 0; i < 5; ++i) {
    TVectorRecord r{uint8_t(i == 0 ? kRecContourStart : kRecLinePoint), xs[i], ys[i], 0};
    TransformDragRecord(d, r);
    DrawRecordByType(r);
  }
}

std::string Fixed(double v, int decimals) { return FormatRealText(0, decimals, float(v)); }

// The selection with its arcs and curves as the lines they are drawn with;
// empty when it holds none.
std::vector<TVectorRecord> SelectionAsLines(const TVectorArray& buffer) {
  // An empty result tells the caller to draw the buffer's own records.
  if (buffer.records == nullptr || !HoldsCurveRecords(buffer.records, buffer.count)) return {};
  return DrawingRecordsAsLines(std::vector<TVectorRecord>(buffer.records, buffer.records + buffer.count));
}

// Loads the store's curve records as line points into the buffer.
void ConvertBufferToLines(TTransformDrag& d) {
  // Reads the store file, not the buffer, so it must run while the file still holds the
  // untransformed selection. If the load fails, the buffer keeps its curve records.
  TVectorArray lines;
  if (!LoadFileCurvesAsLines(kVectorStoreName, PaperColor, lines)) return;
  FreeVectorBuffer(d.buffer);
  // The buffer takes over the loaded records; lines is not freed here, and RunTransformDrag frees
  // the buffer at its end.
  d.buffer = lines;
}

// False when the prompt was left with Esc or the right button: the command ends.
bool AskReferencePoint(TTransformDrag& d) {
  TPointRecord p{};
  MouseButtonState = 0;
  PromptPoint(GetMessageText(kMsgReferencePoint, -kMessageTextMax), p);
  // Button result 1 is let through even without a point, because it opens the catch menu, which
  // supplies one.
  if (ButtonResult != 1 && (p.type == 0 || CloseRequested)) return false;
  if (ButtonResult == 1) {
    std::string text;
    RunCatchModeMenu(p, text, -2);
    p = CursorPoint;  // the caught point, or the cursor when nothing was caught
  } else {
    SnapPointForLayer(p, -2);
  }
  d.reference.type = kRecLinePoint;
  d.reference.x = p.x;
  d.reference.y = p.y;
  // The click or key that gave the reference point must not also count as the one that applies the
  // drag.
  WaitForMouseRelease();
  ClearKeyBuffer();
  return true;
}

}  // namespace

bool GetStoredReferencePoint(const TVectorArray& buffer, TPointRecord& point) {
  if (buffer.count <= 0) return false;
  const TVectorRecord& r = buffer.records[0];
  // The z value is a marker and is compared exactly. When it is missing, point stays untouched, so
  // a reference already set survives.
  if (r.type != kRecContourStart || r.z != -3.0f) return false;
  point.type = kRecLinePoint;
  point.x = r.x;
  point.y = r.y;
  return true;
}

// The reference stays fixed: with r = 10 and factor 2, p = 13 goes to 16.
double ScaleFromReference(double factor, double r, double p) { return r + (p - r) * factor; }

void SetDragReach(TTransformDrag& d) {
  const TExtentsPair& e = d.extent;
  const double rx = d.reference.x, ry = d.reference.y;
  // The larger side: a selection lying left of or below its reference
  // point reaches as far as one lying right of or above it.
  d.maxX = std::max(double(e.maxCorner.x) - rx, rx - double(e.minCorner.x));
  d.maxY = std::max(double(e.maxCorner.y) - ry, ry - double(e.minCorner.y));
  // Written as a negated comparison so that a NaN reach also becomes the minimum.
  if (!(d.maxX >= kDragLeastExtent)) d.maxX = kDragLeastExtent;
  if (!(d.maxY >= kDragLeastExtent)) d.maxY = kDragLeastExtent;
}

void RotateAboutReferencePoint(const TTransformDrag& d, float& x, float& y) {
  // Both offsets are taken before x is overwritten, as the new y needs the old x. A positive angle
  // turns from +x towards +y: (1, 0) about the origin by 90 degrees becomes (0, 1).
  const double px = double(x) - d.reference.x, py = double(y) - d.reference.y;
  const double c = std::cos(d.angle), s = std::sin(d.angle);
  x = float(d.reference.x + px * c - py * s);
  y = float(d.reference.y + px * s + py * c);
}

void ComputeTransformValues(TTransformDrag& d) {
  // The anchor's values are the base; typed numbers replace them only when their count fits the
  // mode.
  ValuesFromAnchor(d);
  if (d.typed.empty()) return;
  TCoordinateList list;
  int count = 0;
  ParseCoordinateList(d.typed, list, IsMoveMode(d.mode) ? 0 : 1, count);
  const double v1 = CoordinateListValue(list, 1), v2 = CoordinateListValue(list, 2);
  const double rx = d.reference.x, ry = d.reference.y;
  switch (d.mode) {
    case kDragMove:
      if (count == 2) {
        // With the reference at (10, 5), typed 30 and 20 give dx = 20, dy = 15 when absolute, and
        // 30, 20 when relative.
        d.dx = d.absolute ? v1 - rx : v1;
        d.dy = d.absolute ? v2 - ry : v2;
      }
      break;
    case kDragMoveX:
      if (count == 1) d.dx = d.absolute ? v1 - rx : v1;
      break;
    case kDragMoveY:
      if (count == 1) d.dy = d.absolute ? v1 - ry : v1;
      break;
    case kDragScale:
      // Typed scales are percentages: 150 gives 1.5. One number sets both axes with its sign, so
      // -100 mirrors both.
      if (count == 1) d.sx = d.sy = v1 / 100.0;
      break;
    case kDragScaleX:
      if (count == 1) d.sx = v1 / 100.0;
      break;
    case kDragScaleY:
      if (count == 1) d.sy = v1 / 100.0;
      break;
    case kDragShear:
      if (count == 1) {
        // A typed shear is an angle in degrees, turned into the slope that a drag gives directly:
        // 45 becomes 1.
        const double a = v1 * kDegree;
        d.shear = std::cos(a) == 0 ? 0 : std::tan(a);
      }
      break;
    case kDragRotate:
      if (count == 1) d.angle = v1 * kDegree;
      break;
    default: break;
  }
}

void TransformDragRecord(const TTransformDrag& d, TVectorRecord& r) {
  const double rx = d.reference.x, ry = d.reference.y;
  switch (d.mode) {
    case kDragMove:
    case kDragMoveX:
    case kDragMoveY: MapRecordAxes(r, 1.0, d.dx, 1.0, d.dy); break;
    case kDragScale:
    case kDragScaleX:
    // Scaling about the reference written as factor and offset: with rx = 10 and sx = 2 the offset
    // is -10, so x = 13 goes to 26 - 10 = 16, as in ScaleFromReference.
    case kDragScaleY: MapRecordAxes(r, d.sx, rx - d.sx * rx, d.sy, ry - d.sy * ry); break;
    case kDragShear:
      // Only x moves, in proportion to the height above the reference: shear 0.5 shifts a point 4
      // above it by 2. Other record types are left alone, which is why curves must be line points
      // before this.
      if (IsPositionRecordType(r.type)) r.x = float(r.x + (double(r.y) - ry) * d.shear);
      break;
    case kDragRotate: RotateRecordAbout(r, rx, ry, d.angle); break;
    default: break;
  }
}

bool TransformNeedsLines(const TTransformDrag& d) {
  // Judges the computed values, so ComputeTransformValues must have run. A one-axis scale by 1 or
  // -1 needs no lines, as the other factor is 1.
  switch (d.mode) {
    case kDragShear: return d.shear != 0;
    case kDragScale:
    case kDragScaleX:
    case kDragScaleY: return ScaleNeedsLines(d.sx, d.sy);
    case kDragRotate: return RotationNeedsLines(d.buffer, d.angle);
    default: return false;
  }
}

bool ScaleNeedsLines(double fx, double fy) { return std::fabs(fx) != std::fabs(fy); }

bool RotationNeedsLines(const TVectorArray& records, double angle) {
  // A negative count means the angle is not a whole number of quarter turns. It is tested first,
  // so quarter turns skip the search through the records.
  return CountQuarterTurns(angle) < 0 && HoldsUnequalEllipse(records.records, records.count);
}

bool ConvertFileCurvesBeforeTurn(const std::string& name, double angle, int colour) {
  // This buffer serves only the decision; the conversion loads the file again itself. The result
  // is false both when no conversion was needed and when it failed.
  TVectorArray a;
  LoadVectorFileToBuffer(name, a);
  const bool needed = RotationNeedsLines(a, angle);
  FreeVectorBuffer(a);
  return needed && ConvertFileCurvesToLines(name, colour);
}

bool LoadFileCurvesAsLines(const std::string& name, int colour, TVectorArray& lines) {
  // Whatever the caller's array held is released first, so it must be a valid or empty one. After
  // true the caller owns the records and must free them.
  FreeVectorBuffer(lines);
  bool curves = false;
  if (LoadRecordsAsLines(name, lines, int16_t(colour), &curves) && curves && lines.count > 0) return true;
  FreeVectorBuffer(lines);
  return false;
}

bool ConvertFileCurvesToLines(const std::string& name, int colour) {
  TVectorArray lines;
  if (!LoadFileCurvesAsLines(name, colour, lines)) return false;
  WriteVectorBufferToFile(name, lines);
  FreeVectorBuffer(lines);
  // Cached snap points may still come from the curves just replaced.
  InvalidateSnapPointCache();
  return true;
}

std::string TransformDragText(const TTransformDrag& d) {
  switch (d.mode) {
    case kDragMove: {
      // The angle runs from -90 to 270 degrees, as the arctangent gets 180 added for leftward
      // moves: dx = -3, dy = 4 shows R = 5 and about 126.87. A zero move shows angle 0.
      const double r = std::hypot(d.dx, d.dy);
      double angle = 0;
      if (d.dx != 0) {
        angle = std::atan(d.dy / d.dx) / kDegree;
        if (d.dx < 0) angle += 180.0;
      } else if (d.dy != 0) {
        angle = d.dy > 0 ? 90.0 : -90.0;
      }
      return "dx=" + Fixed(d.dx, 4) + " dy=" + Fixed(d.dy, 4) + " R=" + Fixed(r, 4) + " Wi=" + Fixed(angle, 4);
    }
    case kDragMoveX: return "dx=" + Fixed(d.dx, 3);
    case kDragMoveY: return "dy=" + Fixed(d.dy, 3);
    case kDragScale:
    // For the uniform scale one percentage is enough, because a drag gives both factors the same
    // magnitude; the sign shown is that of x.
    case kDragScaleX: return Fixed(d.sx * 100.0, 2) + "%";
    case kDragScaleY: return Fixed(d.sy * 100.0, 2) + "%";
    case kDragRotate: return "Wi=" + Fixed(d.angle / kDegree, 3);
    default: return "";
  }
}

void DrawRecordByType(const TVectorRecord& r) {
  // A contour start only moves the pen and line points draw from where it stands, so records must
  // come in file order. Types that are neither points nor drawing curves are skipped.
  switch (r.type) {
    case kRecLinePoint:
    case kRec3DPoint: LineOrDotToWorldPoint(r.x, r.y); break;
    case kRecContourStart: MoveToWorldPoint(r.x, r.y); break;
    default:
      if (IsDrawingCurveType(r.type)) DrawVectorRecord(r);
      break;
  }
}

// The flag comes first, so the file is not read when the store is known to be empty.
bool StoreHasRecords() { return StoreHoldsData != 0 && CountVectorRecordsQuiet(kVectorStoreName) > 0; }

void GetStoreExtent(TExtentsPair& extent) { GetVectorFileExtentOwnBuffer(kVectorStoreName, true, extent); }

void DrawSelectionInColour(int colour) {
  DrawVectorFile(kVectorStoreName, kCopyMode, colour, kDrawIgnoreColours);
}

void DrawTransformPreview(TTransformDrag& d) {
  // Drawing is xor: a second call with the same anchor, reference and records removes the first
  // picture. The early returns depend on the same state, so a skipped drawing is matched by a
  // skipped erasing. Typed text does not enter.
  ValuesFromAnchor(d);
  if (d.mode == kDragShear && d.extent.maxCorner.y == d.extent.minCorner.y) return;
  if (d.mode == kDragRotate && d.anchor.x == d.reference.x) return;
  if (!ValuesFinite(d)) return;
  SetDrawColorAndMode(kXorMode, kEditHighlightColour);
  if (d.buffer.count <= kDragPreviewRecords) {
    // Arcs and curves are shown by their lines, transformed as points are:
    // where a transform makes them lines, they are the lines they become.
    if (!d.previewLinesMade) {
      // The flag is needed besides the vector, since an empty vector is also a finished result;
      // without it a selection with no curves would be searched at each preview.
      d.previewLinesMade = true;
      d.previewLines = SelectionAsLines(d.buffer);
    }
    const bool lines = !d.previewLines.empty();
    const TVectorRecord* records = lines ? d.previewLines.data() : d.buffer.records;
    const int32_t count = lines ? int32_t(d.previewLines.size()) : d.buffer.count;
    for (int32_t i = 0; i < count; ++i) {
      // A copy is transformed, so the buffer keeps the original positions until the drag is
      // applied.
      TVectorRecord r = records[i];
      TransformDragRecord(d, r);
      DrawRecordByType(r);
    }
    FlushDashedContour();
  } else {
    DrawExtentFrame(d);
  }
  if (d.mode != kDragShear) ShowTopBarText(TransformDragText(d));
}

void PollTransformDragStep(TTransformDrag& d) {
  EditPointPromptLine(d.typed);
  d.buttons = ButtonResult;
  // Closing the program counts as cancel, unless a button result is already there to be handled.
  if (CloseRequested && d.buttons == 0) d.buttons = 4;
  if (d.buttons != 1) return;
  // A catch mode over the current layer: the selection waits aside meanwhile.
  RenameFileReplacing(kVectorStoreName, kSetAsideName);
  // Must follow the rename: the selection is then in the set-aside file, and the menu finds an
  // empty store.
  ClearVectorStore();
  d.caught = false;
  // The menu gets a copy, so the point it gives cannot shift the drag's reference.
  TPointRecord reference = d.reference;
  RunCatchModeMenu(reference, d.typed, int16_t(CurrentLayer));
  // Puts the selection back in place of whatever the store file holds after the menu. The flag is
  // set again because the store was cleared; a drag runs only on a selection with records, so 1 is
  // right.
  RenameFileReplacing(kSetAsideName, kVectorStoreName);
  DeleteFileQuiet(kSetAsideName);
  StoreHoldsData = 1;
  // The menu leaves its own button result: 2 applies the caught point at once, 0 lets the drag go
  // on.
  d.buttons = ButtonResult;
  d.caught = d.buttons == 2;
}

void ApplyTransformToSelection(TTransformDrag& d) {
  if (d.buttons != 2) {
    if (d.placement == kPlaceNew) ClearVectorStore();
    return;
  }
  if (d.caught) {
    // The caught point, exactly: the preview's anchor is where the menu was opened.
    d.anchor.x = CursorPoint.x;
    d.anchor.y = CursorPoint.y;
  } else if (d.typed.empty()) {
    TPointRecord p{};
    // A click takes the fully snapped cursor, while the preview followed only the guide lines.
    SnapCursorPoint(p);
    d.anchor = p;
  }
  TPointRecord stored{};
  const bool hasStored = GetStoredReferencePoint(d.buffer, stored);
  // Read again at each placement, because the marker record was transformed with the rest of the
  // buffer the last time.
  if (hasStored) d.reference = stored;
  // Each applied transform is a step of its own, so that undo takes back
  // only it; the first placement of new content belongs to the step its
  // command took before (undo then removes the insert as a whole).
  if (!hasStored || d.placement != kPlaceNew) TakeUndoSnapshot(kUndoCurrentLayer | kUndoStore);
  ComputeTransformValues(d);
  // Without a change the buffer keeps its positions and is still drawn and written back below.
  const bool change = ValuesFinite(d) && !ScaleCollapses(d);
  if (d.placement == kPlaceCopy) {
    if (change) {
      // Runs before the buffer is transformed or turned into lines, so the layer receives the old
      // selection with its curves intact. Without a change no copy is made, which would lie
      // exactly under the selection.
      AppendVectorBufferToFile(GetCurrentLayerFileName(), d.buffer);
      SetDrawColorAndMode(kCopyMode, GetCurrentLayerColour());
      for (int32_t i = 0; i < d.buffer.count; ++i) DrawVectorRecord(d.buffer.records[i]);
      FlushDashedContour();
      RecountCurrentLayerRecords();
    }
  } else if (d.placement == kPlaceNew) {
    // The first placement only moves the new content; a further one in the same Ctrl loop then
    // leaves a copy behind.
    d.placement = kPlaceCopy;
  } else if (!change) {
    DrawSelectionInColour(PaperColor);
  }
  // Must stand after the copy to the layer and before both the transform and the file write, as
  // the lines are loaded from the store file.
  if (change && TransformNeedsLines(d)) ConvertBufferToLines(d);
  // The preview lines belong to the positions before this transform; the next preview makes them
  // anew.
  d.previewLines.clear();
  d.previewLinesMade = false;
  SetDrawColorAndMode(kCopyMode, kEditHighlightColour);
  if (change)
    for (int32_t i = 0; i < d.buffer.count; ++i) TransformDragRecord(d, d.buffer.records[i]);
  const std::vector<TVectorRecord> lines = SelectionAsLines(d.buffer);
  if (lines.empty()) {
    for (int32_t i = 0; i < d.buffer.count; ++i) DrawRecordByType(d.buffer.records[i]);
  } else {
    for (const TVectorRecord& r : lines) DrawRecordByType(r);
  }
  if (change && IsMoveMode(d.mode)) {
    // The reference travels with the selection, so the next offset of a repeated move is measured
    // from the new place.
    d.reference.x = float(d.reference.x + d.dx);
    d.reference.y = float(d.reference.y + d.dy);
  }
  WriteVectorBufferToFile(kVectorStoreName, d.buffer);
  FlushDashedContour();
  // Snap points cached from the old positions no longer fit the rewritten store.
  InvalidateSnapPointCache();
  // The selection left its place: painting its old picture over would keep
  // whatever else was drawn on it (the point marks of the command that drew
  // it), so the view is drawn again from the files.
  if (change && d.placement == kPlaceReplace) RedrawCurrentView(ViewKind);
}

void RunTransformDrag(uint8_t mode, uint8_t placement) {
  TTransformDrag d;
  // The low four bits choose the transform and bit 16 only changes how typed moves are read.
  // Values outside 1 to 8 end here, before anything is loaded.
  d.mode = uint8_t(mode & 15);
  d.placement = placement;
  d.absolute = (mode & kDragAbsolute) != 0;
  if (d.mode < kDragMove || d.mode > kDragMoveY) return;
  LoadVectorFileToBuffer(kVectorStoreName, d.buffer);
  if (d.buffer.count <= 0) {
    FreeVectorBuffer(d.buffer);
    if (placement == kPlaceNew) ClearVectorStore();
    return;
  }
  GetBufferExtent(d.buffer, d.extent);
  TExtentsPair& e = d.extent;
  // A flat selection gets a least size: a horizontal line at y = 2 counts as reaching from 2 to
  // 2.001, so that the shear has a height to divide by.
  if (double(e.maxCorner.x) - e.minCorner.x < kDragLeastExtent) e.maxCorner.x = float(e.minCorner.x + kDragLeastExtent);
  if (double(e.maxCorner.y) - e.minCorner.y < kDragLeastExtent) e.maxCorner.y = float(e.minCorner.y + kDragLeastExtent);
  const bool stored = GetStoredReferencePoint(d.buffer, d.reference);
  if (!stored) {
    // Moves and rotations need a point from the user; scales and shears take the lower left corner
    // of the extent.
    if (d.mode == kDragMove || d.mode == kDragRotate || IsMoveMode(d.mode)) {
      if (!AskReferencePoint(d)) {
        // New content without a reference point is dropped, while an existing selection is only
        // drawn again as selected.
        if (placement == kPlaceNew) ClearVectorStore();
        else DrawSelectionInColour(kEditHighlightColour);
        FreeVectorBuffer(d.buffer);
        return;
      }
    } else {
      d.reference = TPointRecord{kRecLinePoint, e.minCorner.x, e.minCorner.y};
    }
  }
  // Needs the final extent and reference, and must precede the first preview, which divides by the
  // reach.
  SetDragReach(d);
  ShowInputPrompt(GetMessageText(PromptMessage(mode), -kMessageTextMax));
  // One pass is one placement. A move repeats while Ctrl is held after it, unless it was cancelled
  // or replaces the selection.
  do {
    WaitForMouseRelease();
    DelayMs(50);
    d.anchor = CursorPoint;
    // From here until the loop ends exactly one preview is on the screen, the one for d.anchor.
    DrawTransformPreview(d);
    d.typed.clear();
    ClearKeyBuffer();
    d.buttons = 0;
    d.caught = false;
    while (d.buttons == 0) {
      PollTransformDragStep(d);
      TPointRecord current = CursorPoint;
      if (SnapsToGuides(d.mode) && !d.caught) SnapPointToGuideLines(current);
      // After a button result the anchor stays, so the closing call below still matches the
      // picture on the screen.
      if ((current.x != d.anchor.x || current.y != d.anchor.y) && d.buttons == 0) {
        // Erase with the old anchor, then draw with the new one; changing the anchor first would
        // leave the old picture behind.
        DrawTransformPreview(d);
        d.anchor = current;
        DrawTransformPreview(d);
      }
    }
    // Erases the last preview. It must come before the transform is applied, which changes the
    // anchor, the reference and the buffer that the picture was drawn from.
    DrawTransformPreview(d);
    ApplyTransformToSelection(d);
  } while (IsMoveMode(d.mode) && d.buttons != 4 && !CloseRequested && ControlHeld() && d.placement != kPlaceReplace);
  PromptActive = 0;
  DrawPanelBackground();
  if (d.buttons != 2) DrawSelectionInColour(kEditHighlightColour);
  FreeVectorBuffer(d.buffer);
}
