// Projection sources, tool values, Z moves and the projection tool header.
#include "projection/projection_sources.h"

#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/quiet_files.h"
#include "frame/window_draw.h"
#include "model/layer_files.h"
#include "model/record_files.h"
#include "model/record_stream.h"
#include "model/tool_header_records.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/layer_output.h"
#include "paths/tool_table.h"
#include "projection/surface_unit_frame.h"
#include "ui/field_choice_list.h"
#include "ui/input_form.h"
#include "view/character_cells.h"
#include "view/curves_to_lines.h"
#include "view/graphic_window.h"
#include "view/redraw.h"
#include "view/view_transform.h"

namespace {

// Brings the source of a projection into its work file, asks for the tool values of a pass and
// rewrites flat contours as 3D moves. Setting up takes the stored parameters, then collects the
// drawing or shows the tool layers. A pass asks for its tool values first and inserts the Z moves
// only after that, because they use the plunge depth just entered. The steps pass their state on
// through the parameter record and through work files with fixed names. Errors of the checked file
// calls show in ErrorCode, which is tested before a rewritten file replaces its source.
constexpr float kToolValueMax = 9999.0f;
constexpr float kStepMin = 0.001f, kStepMax = 10.0f;
constexpr float kLiftMax = 100.0f;
constexpr int16_t kFrameColour = 12;

TVectorRecord Point3D(float x, float y, float z) { return TVectorRecord{kRec3DPoint, x, y, z}; }

// Work file of the curves of a source turned into line points.
constexpr const char* kSourceLinesName = "VekPrLn.TMP";

// The form holds numbers only, so yes is 1 and no is 0; callers read the field back with a
// threshold of 0.5.
TInputField YesNoField(int16_t caption, bool yes) {
  TInputField f;
  f.caption = GetMessageText(caption, -39);
  f.kind = 'B';
  f.value = yes ? 1.0f : 0.0f;
  f.lowerLimit = 0;
  f.upperLimit = 1;
  f.width = 5;
  return f;
}

}  // namespace

std::string BuildZMoveCopyName(int32_t n) { return "ProjZ" + std::to_string(n) + ".TMP"; }

std::string ToolLayerSourceName(const TProjectionParams& params, int32_t n) {
  // The choice follows the switch, not DepthApplied, so with Z moves on the copies must have been
  // made by AddProjectionZMoves before a pass reads them. For n = 3 the name is "ProjZ3.TMP" with
  // the switch on.
  return params.FixedDepthOn != 0 ? BuildZMoveCopyName(n) : BuildWLayerFileName(n);
}

void PrepareProjectionSource(char kind) {
  FitViewToExtent(LayoutArea);
  FillLayoutArea();
  DrawLayoutArea(false);
  if (kind == kSourceDrawing) {
    AssembleLayerOutputFile(kProjectionSourceName, int16_t(CurrentLayer), false);
    // The units walk points: arcs and curves of the drawing become the points
    // along them, so that they are projected along their shape.
    if (FileHoldsCurveRecords(kProjectionSourceName) &&
        ConvertCurvesToLines(kProjectionSourceName, kSourceLinesName, -1, 0) > 0)
      RenameFileReplacing(kSourceLinesName, kProjectionSourceName);
    // Removes what a conversion without points may have left; after the rename the name is already
    // gone.
    DeleteFileQuiet(kSourceLinesName);
  } else if (kind == kSourceToolLayers) {
    DrawToolLayers();
    // Leaves no drawing from an earlier source in the file while the tool layers are the source.
    CreateEmptyFile(kProjectionSourceName);
  }
}

void SetUpProjectionSource(TProjectionParams& params) {
  // Overwrites the whole record with the stored block, so changes the caller wants to keep must be
  // stored first. The values cleared below are not written back here.
  GetProjectionParams(params);
  params.DepthApplied = 0;
  params.MultiAxisFlag = 0;
  params.ReferenceOffsetX = 0;
  params.ReferenceOffsetY = 0;
  // Existing layers keep their content. After this loop the existence test says little for kind
  // 'W', which is why ProjectionSourceHoldsPaths looks into the files as well.
  for (int32_t n = 0; n < kToolLayerCount; ++n)
    if (TestFileExists(BuildWLayerFileName(n)) == 0) CreateEmptyFile(BuildWLayerFileName(n));
  PrepareProjectionSource(params.ProjectionMode);
}

void RunProjectionSettingsDialog(TProjectionParams& params) {
  TInputField fields[kInputFieldEntries];
  fields[0] = MessageRealField(kMsgStepX, params.StepX, kStepMin, kStepMax);
  fields[1] = MessageRealField(kMsgStepY, params.StepY, kStepMin, kStepMax);
  fields[2] = YesNoField(kMsgZMovesOn, params.FixedDepthOn != 0);
  fields[3] = MessageRealField(kMsgLiftHeight, params.LiftHeight, 0, kLiftMax);
  TInputField& kind = fields[4];
  kind.caption = GetMessageText(kMsgSourceKind, -39);
  kind.kind = 'A';
  // Choice 1 is the tool layers and choice 2 the drawing; the answer is split at 1.5 below, so
  // both places must keep the same order.
  kind.value = params.ProjectionMode == kSourceDrawing ? 2.0f : 1.0f;
  kind.lowerLimit = 1;
  kind.upperLimit = 2;
  kind.width = 8;
  NewFieldChoiceList(kind.choiceList);
  SetFieldChoiceOption(*kind.choiceList, 1, "Autokorr");
  SetFieldChoiceOption(*kind.choiceList, 2, "  Grafik");
  // Answer 3 is the cancel: it leaves before any value is copied, so params and the stored block
  // stay as they were.
  if (RunInputForm(GetMessageText(kMsgProjectionSettingsTitle, -39), fields, 5) == 3) return;
  params.StepX = fields[0].value;
  params.StepY = fields[1].value;
  params.FixedDepthOn = fields[2].value >= 0.5f ? 1 : 0;
  params.LiftHeight = fields[3].value;
  const char newKind = fields[4].value >= 1.5f ? kSourceDrawing : kSourceToolLayers;
  const bool changed = newKind != params.ProjectionMode;
  params.ProjectionMode = newKind;
  // Must come before SetUpProjectionSource, which reads the block again and would otherwise bring
  // back the old settings.
  PutProjectionParams(params);
  if (changed) {
    // The new source is read with the settings just stored.
    SetUpProjectionSource(params);
  }
  // A changed source kind has just cleared DepthApplied, so this message appears only when the
  // kind stayed the same. Switching Z moves off does not take out points already inserted.
  if (params.DepthApplied != 0 && params.FixedDepthOn == 0)
    ShowTitledMessage(GetMessageLine(kMsgZMovesStay1) + "\r\n" + GetMessageLine(kMsgZMovesStay2));
}

void DrawProjectionSource(char kind) {
  if (kind == kSourceDrawing) DrawVectorFile(kProjectionSourceName, kCopyMode, GetCurrentLayerColour(), 0);
  else if (kind == kSourceToolLayers) DrawToolLayers();
  // Set after the source is drawn, so that the frame gets its own colour; for an unknown kind only
  // the frame appears.
  SetDrawColorAndMode(kCopyMode, kFrameColour);
  DrawExtentFrame(CurrentViewExtent);
}

bool HasProjectionSource(bool fromPathLayers, char kind) {
  auto anyExists = [](std::string (*name)(int32_t)) {
    for (int32_t n = 0; n < kToolLayerCount; ++n)
      if (TestFileExists(name(n)) != 0) return true;
    return false;
  };
  if (fromPathLayers) return anyExists(BuildPLayerFileName);
  if (kind == kSourceDrawing) return TestFileExists(kProjectionSourceName) != 0;
  if (kind == kSourceToolLayers) return anyExists(BuildWLayerFileName);
  return false;
}

namespace {

// True when the vector file holds a record the pass turns into a move.
bool FileHoldsPathMoves(const std::string& name) {
  plat::TPasFile f{};
  plat::Assign(f, name);
  int64_t bytes = 0;
  if (!OpenExistingToReadQuiet(f, kVectorRecordSize, bytes)) return false;
  // Reads 96 records at a time (12 * 8), enough to get past several tool headers in one read.
  std::vector<TVectorRecord> block(kProjectionHeaderRecords * 8);
  bool found = false;
  for (uint32_t count = 0; !found;) {
    BlockReadQuiet(f, block.data(), uint32_t(block.size()), count);
    for (uint32_t i = 0; i < count && !found; ++i) {
      const uint8_t t = block[i].type;
      // Contour starts and tool records do not count, so a file with nothing but a tool header
      // holds no moves.
      found = t == kRecLinePoint || t == kRec3DPoint || t == kRecArc || t == kRecBezierEnd;
    }
    // A short block is the end of the file. With exactly 96 records a second read gives 0 and ends
    // the loop here.
    if (count < block.size()) break;
  }
  CloseFileQuiet(f);
  return found;
}

}  // namespace

bool ProjectionSourceHoldsPaths(bool fromPathLayers, char kind) {
  auto anyHolds = [](std::string (*name)(int32_t)) {
    for (int32_t n = 0; n < kToolLayerCount; ++n)
      if (FileHoldsPathMoves(name(n))) return true;
    return false;
  };
  if (fromPathLayers) return anyHolds(BuildPLayerFileName);
  if (kind == kSourceDrawing) return FileHoldsPathMoves(kProjectionSourceName);
  if (kind == kSourceToolLayers) return anyHolds(BuildWLayerFileName);
  return false;
}

bool ProjectionSourceReady(bool fromPathLayers, char kind) {
  // The existence test runs first and spares opening the files when there is no source.
  return HasProjectionSource(fromPathLayers, kind) && ProjectionSourceHoldsPaths(fromPathLayers, kind);
}

void EditProjectionToolValues(TProjectionParams& values, int32_t valueCount, bool withPathToolField,
                              uint8_t& answer) {
  // The three arrays below have three entries, and the path-tool field is found again by this
  // count.
  assert(valueCount >= 0 && valueCount <= 3);
  const float shown[3] = {values.ClearanceHeight, values.PlungeDepth, values.BallRadius};
  const int16_t captions[3] = {kMsgClearance, kMsgPlunge, kMsgBall};
  TInputField fields[kInputFieldEntries];
  int count = 0;
  for (int i = 0; i < valueCount; ++i) fields[count++] = MessageRealField(captions[i], shown[i], 0, kToolValueMax);
  if (withPathToolField) fields[count++] = YesNoField(kMsgUsePathTool, values.UsePathTool != 0);
  answer = RunInputFormWithPicture(GetMessageText(kMsgToolValuesTitle, -39), fields, uint8_t(count), 0, 0, "");
  // On cancel the values stay as they were passed in.
  if (answer == kToolValuesCancelled) return;
  if (valueCount > 0) values.ClearanceHeight = std::fabs(fields[0].value);
  if (valueCount > 1) values.PlungeDepth = std::fabs(fields[1].value);
  if (valueCount > 2) values.BallRadius = std::fabs(fields[2].value);
  // The yes/no field stands directly behind the numbers: index 3 after three values, index 0 when
  // none were asked.
  if (withPathToolField) values.UsePathTool = fields[valueCount].value >= 0.5f ? 1 : 0;
  // Each form answer other than cancel becomes the one value callers compare with.
  answer = kToolValuesGo;
}

void AskProjectionToolValues(bool fromPathLayers, TProjectionParams& params, int32_t valueCount, uint8_t& answer,
                             bool withPathToolField) {
  answer = kToolValuesGo;
  // Path layers are projected again with the tool values they were made with, so only a yes or no
  // is asked and params stay unchanged.
  if (fromPathLayers) {
    uint8_t yes = 0;
    AskYesNoTwoLines(GetMessageLine(kMsgReprojectLine1), GetMessageLine(kMsgReprojectLine2), yes);
    answer = yes != 0 ? kToolValuesGo : kToolValuesCancelled;
    return;
  }
  if (params.ProjectionMode != kSourceDrawing || IsToolPathFile(kProjectionSourceName)) {
    // The path files carry their own tool headers.
    params.ClearanceHeight = 0;
    params.PlungeDepth = 0;
    params.BallRadius = 0;
    // With no numbers left to ask, the form can show only the path-tool field.
    valueCount = 0;
  } else {
    TToolRecord tool;
    ReadToolRecord(tool, CurrentLayer);
    if (!ConfirmToolValues(tool, kProjectionToolChecks)) {
      answer = kToolValuesCancelled;
      return;
    }
    // The values of the current layer's tool go into params before the form opens, so that it
    // offers them as its starting values.
    params.ClearanceHeight = tool.clearanceHeight;
    params.PlungeDepth = tool.plungeDepth;
    // Unless all three values are asked, the ball radius is not shown to the user and counts as 0.
    params.BallRadius = valueCount == 3 ? tool.ballRadius : 0.0f;
  }
  EditProjectionToolValues(params, valueCount, withPathToolField, answer);
  WaitForMouseRelease();
}

// Example with plungeDepth 2 and retractZ -5: start (0,0), line (10,0), start (20,0), line (30,0)
// becomes start (0,0), then 3D points (0,0,2), (10,0,2), (10,0,-5), (20,0,-5), (20,0,2), (30,0,2).
// Running it again on this result changes nothing, because no line points are left and 3D points
// pass through.
void InsertZMoves(const std::string& name, float plungeDepth, float retractZ) {
  if (GetFileByteSize(name) <= int64_t(kVectorRecordSize)) return;
  // Arcs and curves are read as the points along them: each is then cut at
  // the depth of the line points, not in the air at the retract height of
  // the start before it.
  std::string source = name;
  if (FileHoldsCurveRecords(name)) {
    if (ConvertCurvesToLines(name, kSourceLinesName, -1, 0) <= 0) return;  // the source stays as it was
    source = kSourceLinesName;
  }
  TFileRec in, out;
  AssignFileChecked(in, source);
  ResetFileChecked(in, kVectorRecordSize, 0);
  if (ErrorCode != 0) return;
  AssignFileChecked(out, kProjectionScratchName);
  RewriteFileChecked(out, kVectorRecordSize);
  if (ErrorCode != 0) {
    CloseFileChecked(in);
    return;
  }
  TRecordFileReader reader;
  StartRecordFileReader(reader, in, kVectorRecordSize, kZMoveBlock, ReadBlockCheckedCall);
  TRecordFileWriter writer;
  StartRecordFileWriter(writer, out, kVectorRecordSize, kZMoveBlock, WriteBlockCheckedCall);
  auto put = [&](const TVectorRecord& r) { PutRecord(writer, &r); };
  // Holds until the first feed record brings a depth of its own, which then applies to the line
  // points after it.
  float depth = plungeDepth;
  TVectorRecord previous{};
  TVectorRecord r;
  while (GetRecord(reader, &r)) {
    switch (r.type) {
      case kRecLinePoint:
        // The plunge: the first line point of a contour needs a point at depth above its start, or
        // the cut would begin on a slope from the start point.
        if (previous.type == kRecContourStart) put(Point3D(previous.x, previous.y, depth));
        put(Point3D(r.x, r.y, depth));
        break;
      case kRecContourStart:
        // Lifts the tool straight up at the end of the last contour before it travels to the next
        // start.
        if (IsLineOr3DPointType(previous.type)) put(Point3D(previous.x, previous.y, retractZ));
        // A start behind a move or behind another start is travel at retract height. Behind other
        // records, or as the first record, it stays a contour start.
        if (IsLineOr3DPointType(previous.type) || previous.type == kRecContourStart) put(Point3D(r.x, r.y, retractZ));
        else put(r);
        break;
      case kRecToolFeed:
        depth = r.y;
        put(r);
        break;
      default:
        put(r);
        break;
    }
    // Keeps the record as read, not as written: a start turned into a 3D point must still count as
    // a start, so that the next line point plunges.
    previous = r;
  }
  // Writes the last, partly filled block; without it the end of the path would be missing.
  FlushRecordFileWriter(writer);
  CloseFileChecked(in);
  CloseFileChecked(out);
  if (source != name) DeleteFileQuiet(kSourceLinesName);
  // Tested after flush and close, so that a failure in the last block also keeps the source.
  if (writer.failed || ErrorCode != 0) return;  // the source stays as it was
  RenameFileReplacing(kProjectionScratchName, name);
}

void AddProjectionZMoves(TProjectionParams& params, bool toPathLayers) {
  if (params.FixedDepthOn == 0) return;
  // Depths count downward, so a lift of 5 becomes z = -5.
  const float retractZ = -params.LiftHeight;
  const float depth = params.PlungeDepth;
  if (params.ProjectionMode == kSourceDrawing) {
    InsertZMoves(toPathLayers ? BuildPLayerFileName(0) : kProjectionSourceName, depth, retractZ);
  } else if (params.ProjectionMode == kSourceToolLayers) {
    for (int32_t n = 0; n < kToolLayerCount; ++n) {
      if (toPathLayers) {
        InsertZMoves(BuildPLayerFileName(n), depth, retractZ);
        continue;
      }
      // The 2D tool layers stay as the 2D output needs them: the moves go
      // into a work copy, which the pass reads instead.
      const std::string copy = BuildZMoveCopyName(n);
      if (TestFileExists(BuildWLayerFileName(n)) == 0) {
        // A copy left from an earlier pass would otherwise be read for a layer that no longer
        // exists.
        DeleteFileIfExists(copy);
        continue;
      }
      // Each pass starts from a new copy, so changed depths replace the earlier moves instead of
      // adding to them.
      CopyOrAppendRecordFile(BuildWLayerFileName(n), copy, kCopyNew, 0);
      InsertZMoves(copy, depth, retractZ);
    }
  }
  params.DepthApplied = 1;
}

bool TakeProjectionToolValues(TProjectionParams& params, bool fromPathLayers, bool withPathToolField) {
  uint8_t answer = kToolValuesGo;
  AskProjectionToolValues(fromPathLayers, params, 3, answer, withPathToolField);
  if (answer == kToolValuesCancelled) return false;
  // Runs after the questions because it takes the plunge depth from params; a cancel returns
  // before any file is changed.
  AddProjectionZMoves(params, fromPathLayers);
  if (!fromPathLayers) params.ZMax = 0;
  return true;
}

void WriteProjectionToolHeader(int32_t layer, bool rewrite, const std::string& name, float ballRadius,
                               float clearance, float plungeDepth, float pathKind) {
  TToolRecord tool;
  ReadToolRecord(tool, layer);  // a copy: the table itself stays
  // Only an empty name is replaced; a named tool keeps its name in the header.
  if (tool.name[0] == 0) SetToolNameText(tool, kUnnamedProjectionTool);
  tool.plungeDepth = plungeDepth;
  tool.clearanceHeight = clearance;
  tool.ballRadius = ballRadius;
  TToolPathHeader header;
  BuildToolHeaderBlock(layer, tool, header, pathKind);
  TFileRec f;
  if (rewrite) {
    AssignFileChecked(f, name);
    if (ErrorCode == 0) RewriteFileChecked(f, kVectorRecordSize);
  } else {
    OpenForAppend(f, name);
  }
  // Covers both branches: a file that could not be created or opened is neither written nor
  // closed.
  if (ErrorCode != 0) return;
  WriteBlockChecked(f, header.records, uint16_t(kProjectionHeaderRecords));
  CloseFileChecked(f);
}

void ReadToolFromPathFile(const std::string& name, TToolRecord& tool) {
  // Filled first, so that each early return below still leaves the caller a usable tool.
  SetToolRecordDefaults(tool, 0);
  if (TestFileExists(name) == 0) return;
  TFileRec f;
  AssignFileChecked(f, name);
  ResetFileChecked(f, kVectorRecordSize, 0);
  if (ErrorCode != 0) return;
  TVectorRecord records[kToolSearchRecords];
  const uint16_t got = ReadBlockChecked(f, records, uint16_t(kToolSearchRecords));
  CloseFileChecked(f);
  for (uint16_t i = 0; i < got; ++i) {
    if (records[i].type < kRecTool1 || records[i].type > kRecTool8) continue;
    // Passes only the records left in the buffer: a header found at index 45 of 50 may use 5
    // records.
    ReadToolFromHeaderRecords(&records[i], int32_t(got - i), tool);
    return;
  }
}
