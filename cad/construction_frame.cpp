// The construction procedure; see construction_frame.h.
//
// Sections: the target file (two parts); the run; point entry; writing;
// texts; drawing; editing commands of the frame.
#include "cad/construction_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cad/arc_builder.h"
#include "cad/arc_constructions.h"
#include "cad/catch_modes.h"
#include "cad/circles_ellipses.h"
#include "cad/curve_construction.h"
#include "cad/freehand.h"
#include "cad/lines_polylines.h"
#include "cad/shape_constructions.h"
#include "cad/snapping.h"
#include "frame/checked_files.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/not_yet_available.h"
#include "frame/param_file.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/undo.h"
#include "model/vector_store.h"
#include "view/character_cells.h"
#include "view/cursor_tracking.h"
#include "ui/prompt_strip.h"
#include "view/screen_scheme.h"
#include "view/view_transform.h"

// Runs one construction command on a layer file: the command code is dispatched to a routine that
// asks for points and appends records. The functions share the global Construction, which holds
// the target file, last point, contour start and event. RunConstructionCommand resets it, and
// OpenConstructionRun rebuilds the contour state from the file before anything is dispatched.
// Point entry loops until an event arrives, then takes typed numbers or the cursor; the writing
// functions append the point and put it exactly on the contour start when it is close. A cancelled
// run moves the last contour into the selection store.
TConstructionState Construction;

namespace {

constexpr int16_t kHighlightColour = 12;
constexpr int kPenSolid = 0;
constexpr int kPenDotted = 1;
constexpr uint16_t kDottedPattern = 0x3333;
constexpr int kEnteredMarker = 2;
constexpr uint16_t kFlashMs = 250;
// Display flags of the selection: parameter block 0, byte 100.
constexpr int kDisplayFlagsBlock = 0;
constexpr int kDisplayFlagsByte = 100;

// --- the target file -------------------------------------------------------------------------

uint32_t TargetRecordSize() { return Construction.fileKind == 3 ? kPointRecordSize : kVectorRecordSize; }


// Cuts the target after count records.
void TruncateTarget(int32_t count) {
  TFileRec f;
  AssignFileChecked(f, Construction.targetFile);
  ResetFileChecked(f, TargetRecordSize(), 2);
  if (f.fd < 0) return;
  // The file is opened with the record size, so the position counts records, not bytes; a negative
  // count empties the file.
  plat::Seek(f, std::max<int32_t>(count, 0));
  // Cutting after a failed seek would drop records from the wrong position.
  if (CheckIoResult() == 0) {
    plat::Truncate(f);
    CheckIoResult();
  }
  CloseFileChecked(f);
}

TPointRecord PointOf(const TVectorRecord& r) { return TPointRecord{r.type, r.x, r.y}; }

double DistanceXY(double ax, double ay, double bx, double by) {
  return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

double StartCatchDistance() {
  // Turns screen pixels into world units: 10 pixels at a scale of 2 pixels per unit reach 5 units.
  // The lower limit keeps the start catchable even with a catch radius of 0, and a scale of 0
  // gives 0, which catches nothing.
  const double r = std::max<int>(Construction.catchRadius, kMinStartCatchPixels);
  return ViewScaleX > 0 ? r / ViewScaleX : 0.0;
}

// The entry loop shared by both entries; band: the rubber band follows.
void RunPointEntry(const std::string& prompt, TPointRecord& point, bool band) {
  uint8_t menuState = 0;
  BeginEntryLoop(prompt, menuState);
  if (band) {
    // Draws the band once before the loop, because each update first removes the band at bandEnd
    // by drawing it again.
    Construction.bandEnd = CursorPoint;
    DrawRubberBand(Construction.bandEnd);
  }
  bool done = false;
  while (!done) {
    done = EntryLoopStep(menuState);
    if (band) UpdateRubberBand(CursorPoint);
  }
  ResolveConstructionPoint(point);
  // Typed numbers or snapping may have moved the point away from the cursor; this brings the band
  // and bandEnd to the final place.
  if (band) UpdateRubberBand(point);
  EraseMouseCursor();
  if (Construction.event == kEventConfirm) MarkEnteredPoint(point);
}

void DrawRecordsFrom(const std::vector<TVectorRecord>& records, int16_t colour) {
  EraseMouseCursor();
  SetDrawColorAndMode(kCopyMode, colour);
  // As the view draws them: arc, ellipse and curve records as their curves.
  for (const TVectorRecord& r : records) DrawVectorRecord(r);
  FlushDashedContour();
}

uint8_t SelectionDisplayFlags() {
  if (ParamImage == nullptr) return kDrawIgnoreLayers;
  // Reads just far enough to include the flags byte; the rest of the block is not needed.
  uint8_t block[kDisplayFlagsByte + 1] = {};
  GetParamBlock(kDisplayFlagsBlock, block, sizeof block);
  return uint8_t(block[kDisplayFlagsByte] | kDrawIgnoreLayers);
}

// The start-point-first rule: one point written as a contour start.
void AskStartPointFirst(uint8_t type) { AskAndWritePoint(type, GetMessageText(kMsgEnterPoint, -39)); }

// The codes DispatchConstruction runs.
bool IsBuiltConstruction(int code) {
  // Keep this list in step with DispatchConstruction: a code listed here alone would flush the
  // store, take a snapshot and then draw nothing, and one listed there alone would be refused.
  switch (code) {
    case 90: case 91: case 93: case 94: case 102: case 103: case 104: case 105: case 106: case 107:
    case 108: case 113: case 114: case 115: case 116: case 117: case 123: case 131: case 135: case 229:
    case 236: return true;
    case 96: case 97: case 98: case 99: case 100: case 101: case 125: case 126: case 127: case 133: case 134:
    case 219: case 220: case 221: case 222: case 223: case 227: case 228: case 234: case 235: return true;
    case 109: case 110: case 111: case 112: case 118: case 119: case 120: case 121: case 122: case 132:
    case 136: case 230: case 231: case 232: case 233: return true;
    case 95: case 218: return true;
    default: return false;
  }
}

void DispatchConstruction(int code) {
  // Codes whose construction begins with a start point of its own when the
  // contour has to be started first.
  if ((code == 95 || code == 98 || code == 105 || code == 131 || code == 135) && Construction.startNew) {
    AskStartPointFirst(kRecContourStart);
    // The run ends with the start point; the construction itself needs the command to be given
    // again.
    return;
  }
  switch (code) {
    case 90: DeleteLastContour(); break;
    case 91: DeleteLastPoint(1); break;
    case 229: DeleteLastPoint(0); break;
    case 93: LineOrNewStart(); break;
    case 94: PlaceSinglePoint(); break;
    case 95: DrawCurveThroughPoints(kCurveLineForm); break;
    case 218: DrawCurveThroughPoints(kCurveRecordForm); break;
    case 102: AskStartPointFirst(kRecContourStart); break;
    case 103: AskStartPointFirst(kRecLinePoint); break;
    case 104: MoveToNewStart(); break;
    case 105: LineToWithKeys(); break;
    case 106: DrawSingleLine(); break;
    case 107: DrawFreehandIntoLayer(); break;
    case 108:
    case 236: CloseContour(); break;
    case 113: LineByValues(kLineByOffsets, kRecContourStart); break;
    case 114: LineByValues(kLineByOffsets, kRecLinePoint); break;
    case 115: LineByValues(kLineByLengthAngle, kRecContourStart); break;
    case 116: LineByValues(kLineByLengthAngle, kRecLinePoint); break;
    case 117: LineByValues(kLineBy15Degrees, kRecLinePoint); break;
    case 123: EnterPolyline(); break;
    case 131: Enter3DPoint(); break;
    case 135: ChooseLineKind(); break;
    case 96: DrawEllipseByCentre(kArcLineForm); break;
    case 97: DrawEllipseInBox(kArcLineForm); break;
    case 98: DrawThreePointArc(kArcLineForm); break;
    case 99: DrawTangentArc(kArcLineForm); break;
    case 100: DrawCircleByCentre(kArcLineForm); break;
    case 101: DrawCircleByDiameter(kArcLineForm); break;
    // Codes 125, 126 and 127 become kinds 1, 2 and 3; the record-form codes 221 to 223 reach the
    // same kinds by taking off 220.
    case 125: case 126: case 127: DrawArcByNumbers(code - 124, kArcLineForm); break;
    case 133: ChooseArcKind(); break;
    case 134: DrawTwoPointArc(kArcLineForm); break;
    case 219: DrawThreePointArc(kArcRecordForm); break;
    case 220: DrawTangentArc(kArcRecordForm); break;
    case 221: case 222: case 223: DrawArcByNumbers(code - 220, kArcRecordForm); break;
    case 227: DrawCircleByCentre(kArcRecordForm); break;
    case 228: DrawCircleByDiameter(kArcRecordForm); break;
    case 234: DrawEllipseByCentre(kArcRecordForm); break;
    case 235: DrawEllipseInBox(kArcRecordForm); break;
    // Passes 1 to 4 for the codes 109 to 112.
    case 109: case 110: case 111: case 112: DrawRegularPolygon(code - 108); break;
    // Rectangles: the line form for both codes of each kind.
    case 118: case 230: DrawRectangle(kRectTwoCorners); break;
    case 119: case 231: DrawRectangle(kRectCentreCorner); break;
    case 120: case 232: DrawRectangle(kRectCentreSize); break;
    case 121: case 233: DrawRectangle(kRectCornerOffset); break;
    case 122: DrawStar(); break;
    case 132: ChooseShape(); break;
    case 136: DrawSlot(); break;
    default: break;  // constructions of other families
  }
}

}  // namespace

// --- the target file ---------------------------------------------------------------------------

void ReadTargetRecords(int32_t first, int32_t count, std::vector<TVectorRecord>& out) {
  // Cleared before any test, so a failure leaves the list empty; a short read leaves fewer records
  // than asked. Callers that need them all compare the size.
  out.clear();
  if (count <= 0 || first < 0) return;
  const uint32_t size = TargetRecordSize();
  TFileRec f;
  AssignFileChecked(f, Construction.targetFile);
  ResetFileChecked(f, size, 0);
  if (f.fd < 0) return;
  plat::Seek(f, first);
  if (CheckIoResult() != 0) {
    CloseFileChecked(f);
    return;
  }
  std::vector<uint8_t> bytes(size_t(count) * size);
  const int32_t got = ReadBlockLongChecked(f, bytes.data(), count);
  CloseFileChecked(f);
  for (int32_t i = 0; i < got; ++i) {
    TVectorRecord r{};
    // Copies by the file's record size into a zeroed record, so for the shorter point records the
    // fields beyond that size stay 0. This relies on both kinds beginning with the same type, x
    // and y.
    std::memcpy(&r, bytes.data() + size_t(i) * size, size);
    out.push_back(r);
  }
}

void AppendTargetRecords(const std::vector<TVectorRecord>& records) {
  if (records.empty()) return;
  const uint32_t size = TargetRecordSize();
  std::vector<uint8_t> bytes(records.size() * size);
  // The counterpart of the copy in ReadTargetRecords: the record is cut to the target's size, so a
  // point file does not receive z.
  for (size_t i = 0; i < records.size(); ++i) std::memcpy(bytes.data() + i * size, &records[i], size);
  TFileRec f;
  AssignFileChecked(f, Construction.targetFile);
  ResetFileChecked(f, size, 2);
  if (f.fd < 0) return;
  plat::Seek(f, plat::FileSize(f));
  // A full disk stores fewer records than asked: the point is lost, and
  // said with the layer's file and the cause.
  if (CheckIoResult() == 0 && WriteBlockLongChecked(f, bytes.data(), int32_t(records.size())) < int32_t(records.size()) &&
      ErrorCode == 0)
    FailShortWrite(f);
  CloseFileChecked(f);
}

int32_t CountTargetRecords() {
  const int64_t bytes = GetFileByteSize(Construction.targetFile);
  // An incomplete record at the end is not counted, and a size of 0 or less gives 0. The limit is
  // applied before narrowing to 32 bits.
  return bytes > 0 ? int32_t(std::min<int64_t>(bytes / TargetRecordSize(), INT32_MAX)) : 0;
}

// --- the run -------------------------------------------------------------------------------

bool IsAllowedOnEmptyLayer(int code) {
  // Codes missing from these ranges, such as 90 for deleting a contour or 108 for closing one, get
  // a message on a layer without records.
  if (code >= 92 && code <= 98) return true;
  if (code >= 100 && code <= 102) return true;
  if (code >= 104 && code <= 107) return true;
  if (code >= 109 && code <= 113) return true;
  if (code == 115) return true;
  if (code >= 118 && code <= 122) return true;
  if (code == 124 || code == 131 || code == 132 || code == 135 || code == 136) return true;
  if (code == 227 || code == 228) return true;
  return code >= 230 && code <= 235;
}

void OpenConstructionRun() {
  TConstructionState& s = Construction;
  s.recordCount = CountTargetRecords();
  // Type 0 marks a point that does not exist; the catching, closing and writing functions test the
  // contour start for it.
  s.lastPoint = TPointRecord{0, 0.0f, 0.0f};
  s.contourStart = TPointRecord{0, 0.0f, 0.0f};
  s.startIndex = 0;
  if (s.recordCount > 0) {
    // The last contour start is looked for in the tail first and further
    // back only when the tail holds none.
    int32_t end = s.recordCount;
    std::vector<TVectorRecord> block;
    bool lastTaken = false, found = false;
    while (end > 0 && !found) {
      // Walks back block by block: with a tail of 100 and 250 records it would read 150 to 249,
      // then 50 to 149, then 0 to 49, stopping at the first block that holds a start.
      const int32_t first = std::max<int32_t>(0, end - kConstructionTailRecords);
      ReadTargetRecords(first, end - first, block);
      // The read failed; the code below needs at least one record.
      if (block.empty()) break;
      if (!lastTaken) {
        s.lastPoint = PointOf(block.back());
        lastTaken = true;
      }
      for (int32_t i = int32_t(block.size()) - 1; i >= 0; --i) {
        if (block[size_t(i)].type == kRecContourStart) {
          s.contourStart = PointOf(block[size_t(i)]);
          // i counts within the block, so the block's first index is added to get the position in
          // the file.
          s.startIndex = first + i;
          found = true;
          break;
        }
      }
      end = first;
    }
    if (!found) {
      // Without any start in the file the origin stands in for it, with a real type, so later
      // tests treat it as an existing contour start.
      s.contourStart = TPointRecord{kRecContourStart, 0.0f, 0.0f};
      s.startIndex = 0;
    }
  }
  // A last point lying on the contour start without being the start itself means a closed contour,
  // so the next one has to be started anew. After (0,0), (10,0), (10,10), (0,0) this is set;
  // ending at (10,10) it is not.
  s.startNew = s.lastPoint.type != kRecContourStart &&
               DistanceXY(s.lastPoint.x, s.lastPoint.y, s.contourStart.x, s.contourStart.y) <=
                   kConstructionSamePoint;
}

void RunConstructionCommand(const std::string& layerFile, int code) {
  // The constructions of the other families are not built yet: say so
  // before the store is flushed or a snapshot taken.
  if (!IsBuiltConstruction(code)) {
    ShowNotYetAvailable(uint16_t(code));
    return;
  }
  TConstructionState& s = Construction;
  s = TConstructionState{};
  s.targetFile = layerFile;
  s.commandCode = int16_t(code);
  DrawPanelBackground();
  s.catchRadius = SnapRadius;
  // Comes before the snapshot and the record count, so both see the layer with the flushed records
  // in it.
  FlushVectorStoreToCurrentLayer();
  TakeUndoSnapshot(kUndoCurrentLayer);
  s.pointBuffer.assign(kConstructionBufferPoints, TPointRecord{});
  s.previewFactor = ViewScaleX / 16.0f;
  // Kind 2 is left without a construction. Kind 0 is worked on as file kind 1 with vector records,
  // the others as 3 with point records.
  const int kind = GetRecordFileKind(layerFile);
  if (kind == 2) {
    s.pointBuffer.clear();
    return;
  }
  s.fileKind = kind == 0 ? 1 : 3;
  EnsureFileExists(layerFile);
  // Creating the file may have failed, so its presence is tested before it is read.
  if (!TestFileExists(layerFile)) {
    s.pointBuffer.clear();
    return;
  }
  s.layerColour = GetCurrentLayerColour();
  OpenConstructionRun();
  // Code 107, the freehand drawing, starts at once even if the button is still down.
  if (code != 107) WaitForMouseRelease();
  if (s.recordCount == 0) {
    if (IsAllowedOnEmptyLayer(code)) {
      s.startNew = 1;
      DispatchConstruction(code);
    } else {
      ShowMessageNumber(kMsgNeedsLastPoint);
    }
  } else {
    DispatchConstruction(code);
  }
  s.pointBuffer.clear();
  if (s.event == kEventCancel) {
    MoveLastContourToStore();
    WaitForMouseRelease();
  }
  RecountCurrentLayerRecords();
}

void MoveLastContourToStore() {
  TConstructionState& s = Construction;
  const int32_t count = CountTargetRecords();
  // The store receives vector records, so files of point records are left alone, as is a start
  // index beyond the end.
  if (count <= 0 || s.startIndex >= count || s.fileKind != 1) return;
  std::vector<TVectorRecord> records;
  const int32_t first = std::max<int32_t>(0, s.startIndex);
  ReadTargetRecords(first, count - first, records);
  if (int32_t(records.size()) != count - first) return;  // keep the file as it is
  // The store is written before the layer is cut, so a failed write leaves the contour in the
  // layer.
  if (!WriteVectorRecords(kVectorStoreName, records.data(), records.size(), false)) return;
  TruncateTarget(first);
  // Tells other commands that there is a selection; RunCircularCopy refuses to run while this is
  // 0.
  StoreHoldsData = 1;
  DrawVectorFile(kVectorStoreName, kCopyMode, kHighlightColour, SelectionDisplayFlags());
}

// --- point entry -----------------------------------------------------------------------------

void StepPointEntry(std::string& typed) {
  EditPointPromptLine(typed);
  if (ButtonResult == kEventMiddle && Construction.fileKind == 1) {
    // With the radius at 0, later steps of this run use the guide lines instead, and the start is
    // still caught within its minimum distance.
    Construction.catchRadius = 0;
    RunCatchModeMenu(Construction.lastPoint, typed, -1);
    // Takes over the result of the menu, which EntryLoopStep then keeps unless it is none.
    Construction.event = ButtonResult;
  }
}

void CatchContourStart() {
  TConstructionState& s = Construction;
  // Guide lines come first, so that a contour start within reach has the last word on the cursor.
  if (s.catchRadius == 0) SnapPointToGuideLines(CursorPoint);
  // Reset at each step, so the flag tells about the present cursor position alone.
  s.cursorOnStart = 0;
  if (s.contourStart.type == 0) return;
  if (StartCatchDistance() > DistanceXY(CursorPoint.x, CursorPoint.y, s.contourStart.x, s.contourStart.y)) {
    CursorPoint.x = s.contourStart.x;
    CursorPoint.y = s.contourStart.y;
    s.cursorOnStart = 1;
  }
}

void TakeCursorPoint(TPointRecord& point) {
  const TConstructionState& s = Construction;
  // The distance to the contour start is measured from the cursor before snapping, so a nearby
  // start wins even when SnapCursorPoint moves the point elsewhere.
  const TPointRecord cursor = CursorPoint;
  TPointRecord snapped = cursor;
  SnapCursorPoint(snapped);
  point.x = snapped.x;
  point.y = snapped.y;
  if (s.contourStart.type != 0 &&
      StartCatchDistance() > DistanceXY(cursor.x, cursor.y, s.contourStart.x, s.contourStart.y)) {
    point.x = s.contourStart.x;
    point.y = s.contourStart.y;
  }
}

int ParseTypedNumbers(int expected) {
  TConstructionState& s = Construction;
  // Old numbers are dropped before the blank test, so an empty entry cannot leave those of an
  // earlier one behind.
  s.coordinates = TCoordinateList{};
  s.numberCount = 0;
  if (s.typedText.find_first_not_of(' ') == std::string::npos) return 0;
  int count = 0;
  ParseCoordinateList(s.typedText, s.coordinates, expected, count);
  s.numberCount = uint8_t(std::clamp(count, 0, 6));
  return s.numberCount;
}

// Counts from 1: TypedNumber(1) is x and TypedNumber(2) is y of a typed point.
float TypedNumber(int i) { return CoordinateListValue(Construction.coordinates, i); }

void BeginEntryLoop(const std::string& prompt, uint8_t& menuState) {
  ShowInputPrompt(prompt);
  ClearKeyBuffer();
  Construction.event = kEventNone;
  ButtonResult = 0;
  MouseButtonState = 0;  // the click that led here is used up
  // Remembers whether the cursor is already over the menu, as after choosing the command there;
  // EntryLoopStep cancels on entering it, not on being there.
  menuState = GetCursorOverMenu() ? 1 : 0;
}

bool EntryLoopStep(uint8_t& menuState, bool catchStart) {
  TConstructionState& s = Construction;
  StepPointEntry(s.typedText);
  if (catchStart) CatchContourStart();
  else if (s.catchRadius == 0) SnapPointToGuideLines(CursorPoint);
  // An event set by the catch menu in StepPointEntry is kept and not overwritten.
  if (s.event == kEventNone) s.event = ButtonResult;
  const uint8_t before = menuState;
  TestCursorOverMenu(menuState);
  // Needs a change from outside to inside: a run begun over the menu goes on until the cursor has
  // left it and come back. A click in the same step takes precedence.
  if (before == 0 && menuState != 0 && s.event == kEventNone) s.event = kEventCancel;
  // Ends the loop when the window is closing, so the callers do not wait for a click that will not
  // come.
  if (CloseRequested && s.event == kEventNone) s.event = kEventCancel;
  return s.event != kEventNone;
}

void ResolveConstructionPoint(TPointRecord& point) {
  // Two numbers are needed. After a single number, or on cancel, the point comes from the cursor.
  if (Construction.event != kEventCancel && ParseTypedNumbers(2) == 2) {
    point.x = TypedNumber(1);
    point.y = TypedNumber(2);
  } else {
    TakeCursorPoint(point);
  }
}

void AskConstructionPoint(const std::string& prompt, TPointRecord& point) { RunPointEntry(prompt, point, false); }

void AskConstructionPointWithBand(const std::string& prompt, TPointRecord& point) {
  RunPointEntry(prompt, point, true);
}

void AskAndWritePoint(uint8_t type, const std::string& prompt) {
  TConstructionState& s = Construction;
  // Left-over text would be parsed as the coordinates of this point.
  s.typedText.clear();
  TPointRecord p{type, 0.0f, 0.0f};
  AskConstructionPoint(prompt, p);
  if (s.event == kEventCancel) return;
  p.type = type;
  WriteConstructionPoint(p);
  s.lastPoint = p;
  if (type == kRecContourStart) {
    s.contourStart = p;
    // The start has just been appended, so its index is the last one.
    s.startIndex = CountTargetRecords() - 1;
  }
}

// --- writing ---------------------------------------------------------------------------------

void WriteConstructionPoint(const TPointRecord& point) {
  WriteConstructionPointZ(point.type, point.x, point.y, 0.0f);
}

void WriteConstructionPointZ(uint8_t type, float x, float y, float z) {
  TConstructionState& s = Construction;
  s.closed = 0;
  // A point within the tolerance is stored with the start's own coordinates, so that the contour
  // closes exactly and not by a small gap.
  if (s.contourStart.type != 0 && DistanceXY(x, y, s.contourStart.x, s.contourStart.y) < kConstructionSamePoint) {
    x = s.contourStart.x;
    y = s.contourStart.y;
    s.closed = 1;
  }
  AppendTargetRecords({TVectorRecord{type, x, y, z}});
  // Must follow the append, since the flash reads the contour back from the file.
  if (s.closed) FlashClosedContour();
}

void WriteAndDrawPoint(const TPointRecord& point, int16_t colour) {
  TConstructionState& s = Construction;
  WriteConstructionPoint(point);
  EraseMouseCursor();
  SetDrawColorAndMode(kCopyMode, colour);
  // The line begins at the previous point, so callers set lastPoint after this call, not before.
  MoveToWorldPoint(s.lastPoint.x, s.lastPoint.y);
  LineToWorldPoint(point.x, point.y);
}

void AppendContourPoint(const TPointRecord& point, uint8_t type) {
  TConstructionState& s = Construction;
  // Skips a repeated point of the same type. A contour start on the spot of the last line point is
  // still written, because its type differs.
  if (type == s.lastPoint.type && !PointsDiffer(point, s.lastPoint)) return;
  TPointRecord p{type, point.x, point.y};
  EraseMouseCursor();
  // The jump to a new start is shown dotted, as it is no line of the contour; the solid style is
  // restored after drawing.
  if (type == kRecContourStart) SetPenStyle(kPenDotted, kDottedPattern, 1);
  MarkEnteredPoint(p);
  WriteAndDrawPoint(p, s.layerColour);
  SetPenStyle(kPenSolid, 0xFFFF, 1);
  if (type == kRecContourStart) {
    s.contourStart = p;
    s.startIndex = CountTargetRecords() - 1;
  }
  s.lastPoint = p;
}

// --- texts ---------------------------------------------------------------------------------

std::string ConstructionPrompt(int16_t number) { return GetMessageText(number, -39); }

// --- drawing ---------------------------------------------------------------------------------

bool PointsDiffer(const TPointRecord& a, const TPointRecord& b) {
  // A distance equal to the tolerance still counts as the same point.
  return DistanceXY(a.x, a.y, b.x, b.y) > kConstructionSamePoint;
}

void DrawSegment(const TPointRecord& a, const TPointRecord& b) {
  MoveToWorldPoint(a.x, a.y);
  LineToWorldPoint(b.x, b.y);
}

void DrawRubberBand(const TPointRecord& point) {
  EraseMouseCursor();
  // In xor mode, drawing the same segment a second time removes it and restores what was below.
  SetDrawColorAndMode(kXorMode, BandColor);
  DrawSegment(Construction.lastPoint, point);
}

void UpdateRubberBand(const TPointRecord& point) {
  TConstructionState& s = Construction;
  // Moves within the tolerance leave the band untouched, which spares needless redrawing.
  if (!PointsDiffer(point, s.bandEnd)) return;
  // Removes the old band, so bandEnd has to be exactly the point it was last drawn to.
  DrawRubberBand(s.bandEnd);
  s.bandEnd.x = point.x;
  s.bandEnd.y = point.y;
  DrawRubberBand(s.bandEnd);
}

void EraseRubberBand() {
  EraseMouseCursor();
  // Painting in the paper colour, unlike a second xor, does not depend on whether the band is
  // showing at the moment.
  SetDrawColorAndMode(kCopyMode, PaperColor);
  DrawSegment(Construction.lastPoint, Construction.bandEnd);
}

void MarkEnteredPoint(const TPointRecord& point) {
  EraseMouseCursor();
  SetDrawColorAndMode(kCopyMode, kHighlightColour);
  DrawPointMarker(kEnteredMarker, point.x, point.y);
}

void DrawContourFromStart(int16_t colour) {
  const TConstructionState& s = Construction;
  const int32_t count = CountTargetRecords();
  std::vector<TVectorRecord> records;
  // Reads at most one tail's length from the start, so of a longer contour just the first part is
  // redrawn.
  ReadTargetRecords(s.startIndex, std::min<int32_t>(count - s.startIndex, kConstructionTailRecords), records);
  DrawRecordsFrom(records, colour);
}

void FlashClosedContour() {
  DrawContourFromStart(kHighlightColour);
  BeepSignal(0);
  // Holds the highlight for a quarter of a second, then the second drawing restores the layer
  // colour.
  DelayMs(kFlashMs);
  DrawContourFromStart(Construction.layerColour);
}

// --- editing commands of the frame -----------------------------------------------------------------

void DeleteLastContour() {
  WaitForMouseRelease();
  const int32_t count = CountTargetRecords();
  if (count <= 0) return;
  if (count == 1) {
    TruncateTarget(0);
    return;
  }
  const int32_t first = std::max<int32_t>(0, count - kConstructionTailRecords);
  std::vector<TVectorRecord> records;
  ReadTargetRecords(first, count - first, records);
  if (records.empty()) return;
  // When the records read hold no contour start, cut stays 0 and everything read is removed.
  int32_t cut = 0;
  for (int32_t i = int32_t(records.size()) - 1; i >= 0; --i) {
    if (records[size_t(i)].type == kRecContourStart) {
      cut = i;
      break;
    }
  }
  std::vector<TVectorRecord> tail(records.begin() + cut, records.end());
  // Painted out first, while the records are at hand and the file is still whole.
  DrawRecordsFrom(tail, PaperColor);
  // Joins both offsets: with first at 150 and the start at place 30 of the block, 180 records
  // remain.
  TruncateTarget(first + cut);
}

void DeleteLastPoint(int flag) {
  WaitForMouseRelease();
  const int32_t count = CountTargetRecords();
  if (count <= 0) return;
  if (count == 1) {
    TruncateTarget(0);
    return;
  }
  std::vector<TVectorRecord> records;
  // Three records are enough: the point to delete, the one before it and, for an arc, the one
  // before that.
  ReadTargetRecords(std::max<int32_t>(0, count - 3), std::min<int32_t>(count, 3), records);
  if (records.size() < 2) return;
  int32_t keep = count - 1;  // records kept: up to and including the one read
  TVectorRecord read = records[records.size() - 2];
  // An arc record goes with the end point written right after it.
  if (flag == 0 && read.type == kRecArc && count > 2 && records.size() == 3) {
    read = records[0];
    keep = count - 2;
  }
  EraseMouseCursor();
  SetDrawColorAndMode(kCopyMode, PaperColor);
  MoveToWorldPoint(read.x, read.y);
  LineToWorldPoint(records.back().x, records.back().y);
  TruncateTarget(keep);
}

void CloseContour() {
  TConstructionState& s = Construction;
  // Nothing to do without a contour start or when the last point already lies on it, so a second
  // call adds no further point.
  if (s.contourStart.type == 0 || !PointsDiffer(s.lastPoint, s.contourStart)) return;
  const TPointRecord p{kRecLinePoint, s.contourStart.x, s.contourStart.y};
  // Writing a point on the contour start also marks the contour closed and flashes it.
  WriteAndDrawPoint(p, s.layerColour);
  s.lastPoint = p;
}
