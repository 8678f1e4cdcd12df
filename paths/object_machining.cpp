// Per-object milling; see object_machining.h.
#include "paths/object_machining.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cad/contour_direction.h"
#include "cad/mouse_selection.h"
#include "commands/input_wait.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "paths/machining_messages.h"
#include "frame/param_file.h"
#include "model/geometry_2d.h"
#include "model/layer_files.h"
#include "model/property_store.h"
#include "model/record_files.h"
#include "model/undo.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/circle_paths.h"
#include "paths/contour_offset.h"
#include "paths/depth_pass_paths.h"
#include "paths/drilling_operations.h"
#include "paths/hatching.h"
#include "paths/layer_machining.h"
#include "paths/machining_values.h"
#include "paths/offset_results.h"
#include "paths/path_layer_collection.h"
#include "paths/offset_tolerances.h"
#include "paths/path_blocks.h"
#include "paths/property_dialog.h"
#include "paths/tool_table.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "ui/popup_list.h"
#include "view/contour_file_tests.h"
#include "view/curves_to_lines.h"

namespace {

constexpr const char* kPathFile = "VekAR2.TMP";
constexpr const char* kOffsetFile = "VekAR10.TMP";
constexpr const char* kOneContourFile = "VekAR4.TMP";
// IsSingleClosedContour reads one record more than this, so that a longer file is seen to be too
// long instead of passing as a contour cut off at the limit.
constexpr int32_t kMostContourRecords = 32765;

int16_t LayerColour(int16_t layer) { return MapLayerToColorIndex(layer); }

// The shared depth-pass values of an operation.
TDepthPassParams PassParams(const TObjectOperation& op, const TMachiningValues& v) {
  TDepthPassParams p;
  p.rampAngle = v.rampAngle;
  p.depthPerPass = op.perPass;
  p.totalDepth = op.depth;
  p.roughFinalDepth = op.depth;
  return p;
}

// The selection went into the current layer when the operation began: an
// operation that stops later gives it up, or it would go back a second time.
void GiveUpSelection() { ClearVectorStore(); }

// The cutting steps follow line points: a selection drawn with arcs or
// curves (a circle as the circle commands write it) is taken as the points
// along them. The drawing keeps its curves (the selection went into the
// layer as it was). False, said, when the points could not be written.
bool TakeStoreAsLinePoints() {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(kVectorStoreName, -1, records);
  if (!HoldsCurveRecords(records)) return true;
  const std::vector<TVectorRecord> lines = ConvertRecordsToLines(records);
  if (!lines.empty() && WriteVectorRecords(kVectorStoreName, lines.data(), lines.size(), false)) return true;
  ShowMessageNumber(8);
  return false;
}

// Cuts along one side of the closed contour in the store. The store is turned to suit the milling
// sense, offset by the tip radius into kOffsetFile and copied back, so from then on it holds the
// compensated contour; an allowance adds a second offset for the rough contour. The path is
// collected in kPathFile and goes into the layer last. Without a tip radius the contour is cut as
// drawn.
void CutOut(bool outside) {
  TObjectOperation op;
  if (!PrepareObjectOperation(outside ? kObjMsgOutside : kObjMsgInside, outside ? "_UmfraesungBild" : "AusbruchBild", op))
    return;
  TMachiningValues v;
  ReadMachiningValues(v);
  float r = op.r;
  // The leads of the finishing pass lie on the waste side: outside the
  // contour for an outside cut-out, inside it for an inside one.
  bool wasteOnLeft = !outside;
  if (r > 0) {
    const bool ccw = IsStoreCounterClockwise(kVectorStoreName);
    const bool senseOne = v.millingSense != 2;
    // Sense 1 cuts on the left of a contour turned so that its left is the
    // side to cut, sense 2 on the right.
    const bool wantCcw = outside ? !senseOne : senseOne;
    // Outside with sense 1 needs a clockwise contour, whose left is the outside, so a
    // counter-clockwise drawing is reversed; inside with sense 1 needs a counter-clockwise one.
    // Sense 2 swaps both.
    if (ccw != wantCcw) ReverseFileContours(kVectorStoreName, -1);
    // The offsets keep the direction: the interior of a counter-clockwise
    // contour is on its left.
    wasteOnLeft = outside != wantCcw;
    // OffsetStoreContour takes a negative distance as to the left, the side sense 1 cuts on. From
    // here r carries the side in its sign, so uses that need a size take fabs(r).
    if (senseOne) r = -r;
    if (!OffsetStoreContour(kVectorStoreName, r)) return GiveUpSelection();
    CopyOrAppendRecordFile(kOffsetFile, kVectorStoreName, kCopyNew | (outside ? 0 : kCopyDraw), 12);
  }
  TDepthPassParams p = PassParams(op, v);
  p.tabHeight = v.tabHeight;
  // The tool takes away its radius at both ends of a tab, so the tab is made longer by twice that:
  // radius 3 and a tab width of 5 give 11 along the path and leave 5 standing.
  p.tabWidth = 2 * std::fabs(r) + v.tabWidth;
  p.tabStartAngle = v.tabStartAngle + 90;
  p.tabCount = v.tabCount;
  p.leadSide = wasteOnLeft ? 1 : 0;
  p.stayDown = 1;
  if (op.allowance > 0 && r != 0) {
    // The sign of r is kept, so the rough contour lies further out on the same side. With r = -3,
    // an allowance of 10 and a depth of 5, a is -0.3, the finishing allowance 0.3, and the rough
    // passes end at 4.5.
    const float a = r * op.allowance / 100;
    if (!OffsetStoreContour(kVectorStoreName, a)) return GiveUpSelection();
    p.kind = 'L';
    p.finishAllowance = std::fabs(a);
    p.roughFinalDepth = op.depth * (1 - op.allowance / 100);
    GenerateDepthPassPaths(kOffsetFile, kVectorStoreName, kPathFile, p);
  } else {
    p.kind = 'E';
    GenerateDepthPassPaths(kVectorStoreName, "", kPathFile, p);
  }
  // Works on the path in kPathFile, so it must come before WriteOperationPathBlock copies that
  // file into the layer.
  ReduceFeedAtPathEnd(kPathFile, op.record.clearanceHeight, op.depth, op.record.feedXY, outside ? 0 : std::fabs(r));
  WriteOperationPathBlock(op);
}

bool IsClosedRun(const std::vector<TVectorRecord>& c) {
  return c.size() >= 2 && std::fabs(c.front().x - c.back().x) < 0.001f && std::fabs(c.front().y - c.back().y) < 0.001f;
}

}  // namespace

// --- selection -------------------------------------------------------------------------------------

TObjectSelection ClassifyObjectSelection() {
  TObjectSelection s;
  int32_t number = 0;
  s.bits = ClassifyContoursInFile(kVectorStoreName, 0, number);
  std::vector<TVectorRecord> first;
  ReadVectorRecords(kVectorStoreName, kSlotBlockRecords, first);
  // Counted as the points the operations cut along: a circle drawn as an arc
  // record and its end (three records) is one contour, not several objects.
  if (HoldsCurveRecords(first)) first = ConvertRecordsToLines(first);
  const auto starts = std::count_if(first.begin(), first.end(), [](const TVectorRecord& r) {
    return r.type == kRecContourStart || r.type == kRecAltContourStart;
  });
  // A square is one start and four line points, five records, and gives 1. Two point objects make
  // four records but two starts, and give 0. A start with one line point gives 2, whether it is a
  // point object or a straight line.
  if (first.size() >= 4 && starts <= 1)
    s.single = 1;
  else if (first.size() == 2 && starts <= 1)
    s.single = 2;
  s.singleFlag = (s.single == 1 && (s.bits == kClassClosed || s.bits == kClassOpen)) ||
                 (s.single == 2 && (s.bits == kClassSinglePoint || s.bits == kClassOpen));
  return s;
}

// --- shared steps -----------------------------------------------------------------------------------

bool CheckOperationTool(TObjectOperation& op) {
  ReadToolRecord(op.record, op.tool);
  // Written as a negated comparison so that a depth that is not a number would be raised too. The
  // change is made in op.record alone and is not written back to the tool table here.
  if (!(op.record.plungeDepth >= kLeastToolDepth)) {
    op.record.plungeDepth = kLeastToolDepth;
    ShowTitledMessage(GetMessageLine(kMsgDepthRaisedFirst) + "\r\n" + GetMessageLine(kMsgDepthRaisedSecond));
  }
  if (op.record.changeStation <= 0) {
    ShowTitledMessage(GetMessageLine(kMsgNoStation) + "\r\n" + GetMessageLine(kMsgNoStationSecond));
    return false;
  }
  op.depth = op.record.plungeDepth;
  // A pass depth below 0.01 stands for one pass to the full depth.
  op.perPass = op.record.extra[1] < 0.01f ? op.depth : op.record.extra[1];
  op.r = std::max(0.0f, float(op.record.tipRadius));
  // The limit of 99 keeps the rough depth above zero: it is depth * (1 - allowance / 100), which
  // would be 0 at 100.
  op.allowance = std::clamp(float(op.record.extra[3]), 0.0f, 99.0f);
  return true;
}

// The order matters. The dialog, the tool checks and check may all refuse, so they come before the
// undo snapshot and the first write to the layer. Confirmed values are written back before the
// tool checks and are kept even when the tool is refused. After true the store holds the selection
// as line points, and the caller ends with WriteOperationPathBlock or, on a failure, with
// GiveUpSelection.
bool PrepareObjectOperation(int16_t title, const char* picture, TObjectOperation& op,
                            TPropertyField (&fields)[kPropertyFieldsMax], uint8_t count,
                            const std::function<void(TMachiningValues&)>& apply,
                            const std::function<bool(TObjectOperation&)>& check) {
  TMachiningValues v;
  ReadMachiningValues(v);
  uint8_t result = 0;
  RunPropertyDialog(GetMessageLine(title), picture, 192, 63, v.tool, v.layer, fields, count, result);
  if (result != kPropertyConfirmed) return false;
  if (apply) apply(v);
  WriteMachiningValues(v);
  op.tool = v.tool;
  op.layer = v.layer;
  if (!CheckOperationTool(op)) return false;
  if (check && !check(op)) return false;
  TakeUndoSnapshot(kUndoStore | kUndoAllLayers);
  // RunLineMachining sends several contours to this file one after another, so it is emptied once
  // per operation here and not before each contour.
  EmptyVectorFile(kPathFile);
  // A layer that cannot take the selection whole keeps none of it; the
  // marking stays and the operation stops.
  const bool whole = AppendRecordFileWhole(kVectorStoreName, GetCurrentLayerFileName(), kCopyDraw, GetCurrentLayerColour());
  // Recounted before the result is looked at, so that the count also fits the file after a refused
  // append.
  RecountCurrentLayerRecords();
  if (!whole) return false;
  if (!TakeStoreAsLinePoints()) {
    GiveUpSelection();
    return false;
  }
  return true;
}

bool PrepareObjectOperation(int16_t title, const char* picture, TObjectOperation& op) {
  TPropertyField none[kPropertyFieldsMax];
  return PrepareObjectOperation(title, picture, op, none, 0, nullptr, nullptr);
}

bool IsSingleClosedContour(const std::string& file) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(file, kMostContourRecords + 1, records);
  // Four records are the least for a closed contour with an area: a start and three line points,
  // the last back on the start. A triangle passes; a line drawn there and back, three records,
  // does not.
  const bool single = records.size() >= 4 && records.size() <= size_t(kMostContourRecords) &&
                      records.front().type == kRecContourStart && records.back().type == kRecLinePoint &&
                      std::fabs(records.front().x - records.back().x) <= 0.001f &&
                      std::fabs(records.front().y - records.back().y) <= 0.001f;
  if (!single) ShowErrorText(GetMessageLine(kObjMsgNotFitting));
  return single;
}

bool OffsetStoreContour(const std::string& file, float x) {
  // What an earlier operation left in the result file is never milled.
  EmptyVectorFile(kOffsetFile);
  if (!IsSingleClosedContour(file)) return false;
  const uint8_t side = x >= 0 ? 1 : 0;
  const float d = std::fabs(x);
  const float c = std::max(ComputeOffsetTolerance(LayoutArea, d), d + 0.03f);
  // A positive ErrorCode is the failure sign of both offset steps. It is set below zero first, so
  // that a code left from before is not taken for a failure, and cleared to 0 after success.
  ErrorCode = -2;
  OffsetContourFile(file, side, c, 0.34906584f, kHalfTurnInnerLimit);
  if (ErrorCode <= 0) {
    std::string bare = file;
    if (bare.size() > 4 && bare.compare(bare.size() - 4, 4, ".TMP") == 0) bare.resize(bare.size() - 4);
    WriteOffsetResultFiles(bare, kOffsetFile, side, c, d, 0, 1, -1, 1);
  }
  if (ErrorCode > 0) {
    char code[8];
    // The remainder keeps the number to four digits, which fit the buffer with the closing zero:
    // 12345 is shown as 2345.
    std::snprintf(code, sizeof code, "%4d", int(ErrorCode % 10000));
    ShowErrorText(GetMessageLine(kMsgOffsetFailed) + " " + code);
    EmptyVectorFile(kOffsetFile);
    return false;
  }
  ErrorCode = 0;
  // A run without an error can still leave no contour, for instance when the inside is narrower
  // than the tool. Fewer than two records therefore count as a failure.
  if (CountVectorRecordsQuiet(kOffsetFile) > 1) return true;
  ShowErrorText(GetMessageLine(kObjMsgNotFitting));
  return false;
}

bool IsStoreCounterClockwise(const std::string& file) {
  std::vector<TVectorRecord> records;
  ReadVectorRecords(file, kSlotBlockRecords, records);
  if (records.size() < 2) return false;
  return TestContourCounterClockwise(records.data(), int32_t(records.size()));
}

// Writes the header of a path block to the end of the layer file and notes its place in block for
// CloseObjectPathBlock. The file is closed again in between, because the path is appended by file
// name. A block.start still at -1 tells the caller that no header was written.
void OpenObjectPathBlock(int16_t layer, int16_t tool, TObjectPathBlock& block) {
  block = TObjectPathBlock{};
  TToolRecord record;
  ReadToolRecord(record, tool);
  const std::string file = BuildLayerFileName(layer);
  if (!plat::FileExists(file)) CreateEmptyFile(file);
  int slot = 0;
  OpenDataFileSlot(file, 1, slot, 2);
  if (slot == 0) return;
  SeekSlotEnd(slot);
  WritePathHeaderToSlot(layer, slot, record, block.start, block.start2, block.header, kObjectPathBlockKind);
  CloseDataFileSlot(slot);
}

// Completes the block begun by OpenObjectPathBlock. It must run after the path was appended, since
// the header is patched with the file size reached by then. WriteOperationPathBlock reckons with
// one record added here behind the path.
void CloseObjectPathBlock(int16_t layer, TObjectPathBlock& block) {
  int slot = 0;
  OpenDataFileSlot(BuildLayerFileName(layer), 1, slot, 2);
  if (slot == 0) return;
  TExtentsPair e = LayoutArea;
  e.minCorner.type = kRecMinCorner;
  e.maxCorner.type = kRecMaxCorner;
  if (block.start >= 0) {
    SeekSlotEnd(slot);
    PatchPathFileHeader(slot, e, block.header, DataFileSlotSize(slot), block.start);
  }
  if (layer >= 0 && layer <= kMaxLayerNumber) LayerRecordCounts[layer] = DataFileSlotSize(slot);
  CloseDataFileSlot(slot);
}

void WriteOperationPathBlock(const TObjectOperation& op) {
  if (op.layer < 0 || op.layer > HighestLayer) return;
  // A block the disk could not take whole is cut off again and said (a
  // short copy says so itself): the layer keeps no header without its path
  // or end.
  const std::string file = BuildLayerFileName(op.layer);
  const int64_t before = plat::FileExists(file) ? std::max<int64_t>(plat::FileSizeBytes(file), 0) : 0;
  const std::vector<TVectorRecord> path = ReadAllVectorRecords(kPathFile);
  // Records of type 0 are left out of the count, as the copy is not expected to bring them. With
  // 100 whole records in the layer and 50 to copy, the file must end at 100 +
  // kPathLayerHeaderRecords + 50 + 1 records.
  const int64_t copied = std::count_if(path.begin(), path.end(), [](const TVectorRecord& r) { return r.type != 0; });
  // The block begins behind the last whole record (a torn tail is written over).
  const int64_t whole = before - before % kVectorRecordSize +
                        (kPathLayerHeaderRecords + copied + 1) * int64_t(kVectorRecordSize);
  const TErrorCode errorBefore = ErrorCode;
  // Cleared so that an older error does not condemn this block. On success the old code is put
  // back at the end; a new one stays.
  ErrorCode = 0;
  TObjectPathBlock block;
  OpenObjectPathBlock(op.layer, op.tool, block);
  bool said = false;
  if (block.start >= 0) {
    // Measured after the header was written, so the growth from here on is the copied path alone.
    const int64_t atCopy = plat::FileSizeBytes(file);
    CopyOrAppendRecordFile(kPathFile, file, kCopyDraw, LayerColour(op.layer));
    said = plat::FileSizeBytes(file) - atCopy < copied * int64_t(kVectorRecordSize);
    CloseObjectPathBlock(op.layer, block);
  }
  if (ErrorCode != 0 || block.start < 0 || plat::FileSizeBytes(file) != whole) {
    CutFileBack(file, before);
    if (op.layer <= kMaxLayerNumber) LayerRecordCounts[op.layer] = int32_t(before / kVectorRecordSize);
    if (!said) ShowMessageNumber(8);
  }
  if (ErrorCode == 0) ErrorCode = errorBefore;
  ClearVectorStore();
}

// Steps through a file one contour per call. Records start, line, line, start, line, called with
// position 0, give count 3 and position 3, then count 2 and position -1. A position outside the
// file empties target and sets -1, so a loop on position >= 0 also ends on an empty file.
void CopyNextContour(const std::string& source, const std::string& target, int32_t& position, int32_t& count) {
  count = 0;
  std::vector<TVectorRecord> records;
  ReadVectorRecords(source, -1, records);
  std::vector<TVectorRecord> out;
  if (position < 0 || size_t(position) >= records.size()) {
    position = -1;
    WriteVectorRecords(target, nullptr, 0, false);
    return;
  }
  out.push_back(records[size_t(position)]);
  size_t i = size_t(position) + 1;
  for (; i < records.size(); ++i) {
    const uint8_t t = records[i].type;
    if (t == kRecContourStart || t == kRecArc || t == kRecAltContourStart) break;
    if (t == kRecLinePoint || t == kRec3DPoint) out.push_back(records[i]);
  }
  position = i < records.size() ? int32_t(i) : -1;
  count = int32_t(out.size());
  WriteVectorRecords(target, out.data(), out.size(), false);
}

// --- the operations ----------------------------------------------------------------------------------

void RunOutsideCutOut() { CutOut(true); }
void RunInsideCutOut() { CutOut(false); }

// Mills the inside of one closed contour. The contour is turned and offset inwards like an inside
// cut-out, then filled with hatch lines before the depth passes are made. With an allowance a
// contour offset further in is hatched, and the compensated one is kept for the finishing pass.
void RunPocketMilling() {
  TObjectOperation op;
  // The hatch lines stand 1.4 tip radii apart: without a tip radius they
  // would never advance. Refused before anything is written.
  const auto hasRadius = [](TObjectOperation& chosen) {
    if (chosen.r >= 0.001f) return true;
    ShowErrorText(GetMessageLine(kMsgPocketWithoutRadius));
    return false;
  };
  TPropertyField none[kPropertyFieldsMax];
  if (!PrepareObjectOperation(kObjMsgPocket, "TascheBild", op, none, 0, nullptr, hasRadius)) return;
  TMachiningValues v;
  ReadMachiningValues(v);
  float r = op.r;
  const bool ccw = IsStoreCounterClockwise(kVectorStoreName);
  const bool senseOne = v.millingSense != 2;
  if (ccw != senseOne) ReverseFileContours(kVectorStoreName, -1);
  if (senseOne) r = -r;
  if (!OffsetStoreContour(kVectorStoreName, r)) return GiveUpSelection();
  CopyOrAppendRecordFile(kOffsetFile, kVectorStoreName, kCopyNew | kCopyDraw, 12);
  // Tested here, while the store holds the bare contour: the branch without an allowance hatches
  // this same file.
  const bool uniform = AreContourTurnsUniform(kVectorStoreName);
  const float h = 1.4f * op.r;
  const int16_t colour = LayerColour(op.layer);
  TDepthPassParams p = PassParams(op, v);
  p.leadSide = 1;
  p.stayDown = uniform ? 1 : 0;
  if (op.allowance > 0) {
    const float a = r * op.allowance / 100;
    if (!OffsetStoreContour(kVectorStoreName, a)) return GiveUpSelection();
    HatchContoursInPlace(kOffsetFile, colour, h);
    p.kind = 'L';
    p.finishAllowance = std::fabs(a);
    p.roughFinalDepth = op.depth * (1 - op.allowance / 100);
    GenerateDepthPassPaths(kOffsetFile, kVectorStoreName, kPathFile, p);
  } else {
    HatchContoursInPlace(kVectorStoreName, colour, h);
    p.kind = 'E';
    GenerateDepthPassPaths(kVectorStoreName, "", kPathFile, p);
  }
  WriteOperationPathBlock(op);
}

// Mills along the drawn lines themselves, open or closed, without an offset for the tool. Several
// objects are split by CopyNextContour and their paths gathered in kPathFile, so they go into the
// layer as one block.
void RunLineMachining() {
  const TObjectSelection s = ClassifyObjectSelection();
  TObjectOperation op;
  if (!PrepareObjectOperation(kObjMsgLine, "StreckeBild", op)) return;
  TMachiningValues v;
  ReadMachiningValues(v);
  TDepthPassParams p = PassParams(op, v);
  p.leadSide = 1;
  p.kind = 'K';
  auto mill = [&](const std::string& file) {
    std::vector<TVectorRecord> records;
    ReadVectorRecords(file, -1, records);
    p.stayDown = IsClosedRun(records) ? 1 : 0;
    GenerateDepthPassPaths(file, "", kPathFile, p);
  };
  if (s.single != 0) {
    mill(kVectorStoreName);
  } else {
    int32_t position = 0, count = 0;
    while (position >= 0) {
      CopyNextContour(kVectorStoreName, kOneContourFile, position, count);
      if (count > 1) mill(kOneContourFile);
    }
  }
  WriteOperationPathBlock(op);
}

// --- values and menu -----------------------------------------------------------------------------------

void EditMachiningValues() {
  TMachiningValues v;
  ReadMachiningValues(v);
  TInputField f[kInputFieldEntries];
  f[0] = MessageRealField(2700, v.endFeedPercent, 1, 100);
  f[1] = MessageRealField(2701, v.endFeedLength, 0, 10000);
  f[2] = MessageRealField(3276, v.plungePercent, 1, 100);
  // The ramp angle is stored as the complement of what the form shows: a stored 60 appears as 30,
  // and the range 5 to 90 in the form stands for stored values from 85 down to 0.
  f[3] = MessageRealField(2702, 90 - v.rampAngle, 5, 90);
  f[4].caption = GetMessageText(2988, -29);
  f[4].kind = 'A';
  f[4].value = float(std::clamp<int>(v.millingSense, 1, 2));
  f[4].lowerLimit = 1;
  f[4].upperLimit = 2;
  f[4].width = 8;
  NewFieldChoiceList(f[4].choiceList);
  SetFieldChoiceOption(*f[4].choiceList, 1, GetMessageLine(1472));
  SetFieldChoiceOption(*f[4].choiceList, 2, GetMessageLine(1473));
  f[5] = MessageRealField(3388, float(v.tabCount), 0, 4);
  f[5].kind = 'I';
  f[5].decimals = 0;
  f[6] = MessageRealField(3389, v.tabStartAngle, -180, 360);
  f[7] = MessageRealField(3390, v.tabWidth, 0, 100);
  f[8] = MessageRealField(3391, v.tabHeight, 0, 10);
  if (RunInputForm(GetMessageLine(kObjMsgValuesTitle), f, 9) == 3) return;
  v.endFeedPercent = f[0].value;
  v.endFeedLength = f[1].value;
  v.plungePercent = f[2].value;
  v.rampAngle = 90 - f[3].value;
  v.millingSense = uint8_t(std::clamp<long>(std::lround(f[4].value), 1, 2));
  v.tabCount = int16_t(std::lround(f[5].value));
  v.tabStartAngle = f[6].value;
  v.tabWidth = f[7].value;
  v.tabHeight = f[8].value;
  WriteMachiningValues(v);
}

void RunObjectMachiningMenu() {
  if (!EnsureMarkedObjectsInStore()) return;
  // Only the values dialog leads round the loop again; the other choices leave the menu. The
  // selection is classified and the list built anew on each round.
  for (;;) {
    const TObjectSelection s = ClassifyObjectSelection();
    TPopupList list;
    InitPopupList(list);
    list.x = MouseX;
    list.y = int16_t(MouseY - kPopupLiftAboveMouse);
    list.title = GetMessageLine(kObjMsgObjectMenuTitle);
    list.pictureName = "FraesEigenschaft";
    list.pictureWidth = 60;
    list.pictureHeight = 60;
    std::string help[kPopupHelpLines] = {GetMessageLine(2203), GetMessageLine(2204)};
    list.helpLines = help;
    const TPopupEntry entries[] = {
        {kObjMsgInside, "AusbrIn"},       {kObjMsgOutside, "AusbrAu"},          {kObjMsgPocket, "Tasche"},
        {kObjMsgLine, "STUETZPNKT"},      {kObjMsgDrilling, "Bohrung"},         {kObjMsgSpiralFirst, "Spiralbohr"},
        {kObjMsgSpiralSecond, "Spiralbohr"}, {kObjMsgCountersink, "Senkung"},   {kObjMsgParameters, "Parameter"},
    };
    SetPopupEntries(list, entries);
    const bool cutOuts = s.singleFlag && (s.bits & kClassClosed) != 0;
    const bool line = (s.bits & (kClassClosed | kClassOpen)) != 0;
    const uint8_t holes = (s.bits & kClassSinglePoint) != 0 ? 1 : 2;
    for (int i = 0; i < 3; ++i) list.states[i] = cutOuts ? 1 : 3;
    list.states[3] = line ? 1 : 3;
    for (int i = 4; i < 8; ++i) list.states[i] = holes;
    list.states[8] = 2;
    ShowPopupMenu(list);
    const int choice = list.result;
    // Choices count from 1 while states counts from 0: choice 4 is list.states[3]. The tests are
    // repeated so that the refusal does not depend on how the list treats state 3.
    if ((choice >= 1 && choice <= 3 && !cutOuts) || (choice == 4 && !line)) {
      ShowTitledMessage(GetMessageLine(kObjMsgNotFitting));
      return;
    }
    switch (choice) {
      case 1: RunInsideCutOut(); return;
      case 2: RunOutsideCutOut(); return;
      case 3: RunPocketMilling(); return;
      case 4: RunLineMachining(); return;
      case 5: RunDrillingOperation(); return;
      case 6: RunSpiralDrilling(1); return;
      case 7: RunSpiralDrilling(0); return;
      case 8: RunCountersinkOperation(); return;
      case 9: EditMachiningValues(); break;
      default: EnterMarkMode(); return;
    }
  }
}
