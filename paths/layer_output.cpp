// Layer output assembly: layers, tool headers and text lines into one vector file.
// Sections: the run's records, text job, tools, copying a path layer,
// closing a block, the assembly, the selection of a command.
#include "paths/layer_output.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/system_services.h"
#include "frame/layer_colours.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/text_records.h"
#include "frame/window_draw.h"
#include "model/curve_records.h"
#include "model/layer_files.h"
#include "model/model_hooks.h"
#include "model/text_job.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/layer_machining.h"
#include "paths/path_blocks.h"
#include "paths/tool_table.h"
#include "ui/common_dialogs.h"
#include "ui/prompt_line.h"
#include "view/redraw.h"
#include "view/view_transform.h"

// --- the run's records ------------------------------------------------------------------

namespace {

constexpr const char* kDefaultTextFile = "HS01.TMP";
// Bounds the list that CheckToolConflicts fills. A layer beyond it would still be compared with
// the listed ones but not be added.
constexpr int kMaxToolLayers = 51;
// The mark stays in the text when the number advances, so the next run finds the number again.
constexpr uint8_t kSerialMark = 8;
// A text is stored with its length in byte 0 and its characters behind it, so this is also the
// highest length byte taken as valid here.
constexpr size_t kMaxTextChars = 100;

// Messages.
constexpr int16_t kEmptyStoreMessage = 42;
constexpr int16_t kNoStationMessage = 508;
constexpr int16_t kStopCaption = 1493;
constexpr int16_t kGoOnCaption = 1494;
constexpr int16_t kConflictTitle = 1495;
constexpr int16_t kConflictLine1 = 1496, kConflictLine2 = 1497;
constexpr int16_t kTableChanged1 = 1498, kTableChanged2 = 1499;
constexpr int16_t kToolListTitle = 1509;
constexpr int16_t kOutsideLayout2 = 1973;
constexpr int16_t kAssemblingLayerPrompt = 3737, kSelectionPrompt = 3738;
constexpr int16_t kToolCaption = 4511;
constexpr int16_t kOutsideLayout1 = 4512;

// Buttons of the tool question, from the left.
constexpr int16_t kAnswerTool = 1, kAnswerGoOn = 2;

// One assembly run.
struct TLayerOutputRun {
  // 0 means no slot is open; the assembly gives up when opening leaves it at 0.
  int out = 0;                       // output slot
  TFileRec textFile;
  bool textOpen = false;
  TTextJobHead head{};
  // Indexed by the line number, which counts from 1; entry 0 stays -1. It is empty when the text
  // job could not be read.
  std::vector<int16_t> lineLayers;   // per text line: its layer, -1 empty or used
  // Indexed by layer number, since layer n uses tool n. Accepted changes replace the whole table
  // here and in the parameter block, so a pointer into it must be fetched again afterwards.
  std::vector<TToolRecord> tools;    // the tool table copy
  // Layers whose headers introduced a change station. A layer is added only when no listed one has
  // its station, so later layers are compared with the first user of a station.
  int16_t toolLayers[kMaxToolLayers]{};
  int toolLayerCount = 0;
  TExtentsPair extents{};            // output extents of the current layer
  TToolPathHeader header{};
  // Record number in the output at which the open block begins; CloseLayerBlock needs it to go
  // back to the header.
  int32_t blockStart = 0;
  bool blockOpen = false;
  bool headerDeclined = false;       // "Weiter" for the current layer: asked once, not per text line
  bool aborted = false;
  uint8_t radiusSetting = 0;
};

// The extents begin as the layout area, not as an empty box, so they never end up smaller than the
// layout. With a layout from 0 to 1000 in x, a drawing from 200 to 300 leaves 0 to 1000, and a
// point at 1005 moves the maximum to 1005.
void StartExtents(TLayerOutputRun& run) {
  run.extents = LayoutArea;
  run.extents.minCorner.type = kRecMinCorner;
  run.extents.maxCorner.type = kRecMaxCorner;
}

// Only widens. Non-finite values are dropped first, because an infinite coordinate would stay in
// the extents for the rest of the layer.
void GrowExtentsBy(TExtentsPair& e, float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (x < e.minCorner.x) e.minCorner.x = x;
  if (y < e.minCorner.y) e.minCorner.y = y;
  if (x > e.maxCorner.x) e.maxCorner.x = x;
  if (y > e.maxCorner.y) e.maxCorner.y = y;
}

// Counted in records, so it is also the number the next appended record will get.
int32_t OutputPosition(const TLayerOutputRun& run) { return DataFileSlotSize(run.out); }

// A write to the output that came short: the disk is full. Told by the
// caller's report as the failure of the output file, with its cause.
void FailOutputWrite(const TLayerOutputRun& run) {
  // An error already set is kept, as it is the earlier cause.
  if (ErrorCode <= 0) FailShortWrite(DataFileSlotFile(run.out));
}

bool WriteOutputRecord(TLayerOutputRun& run, const TVectorRecord& record) {
  TRecordBuffer buffer;
  buffer.bytes.assign(sizeof record, 0);
  std::memcpy(buffer.bytes.data(), &record, sizeof record);
  int32_t written = 0;
  WriteDataFileSlot(run.out, buffer, 1, written);
  if (written != 1) FailOutputWrite(run);
  return written == 1;
}

// --- text job ------------------------------------------------------------------------

int64_t TextLineAt(int16_t n) { return kTextJobHeadBytes + int64_t(n - 1) * kTextLineBytes; }

// The 160 parameter bytes of line n; false when the file does not hold them.
bool ReadTextParamsAt(TLayerOutputRun& run, int16_t n, TTextParams& params) {
  // Cleared first, so that after a failure the caller holds an empty line and not leftovers of the
  // one before.
  std::memset(&params, 0, sizeof params);
  if (!run.textOpen) return false;
  const int64_t at = TextLineAt(n);
  // Only the parameter bytes must be present; a last line cut off behind them still counts.
  if (GetFileSizeChecked(run.textFile) < at + kTextParamsBytes) return false;
  plat::Seek(run.textFile, at);
  if (CheckIoResult() != 0) return false;
  return ReadBlockChecked(run.textFile, &params, kTextParamsBytes) == kTextParamsBytes;
}

// Overwrites the parameter bytes alone; whatever else the line's space in the file holds stays as
// it is.
void WriteTextParamsAt(TLayerOutputRun& run, int16_t n, const TTextParams& params) {
  if (!run.textOpen) return;
  plat::Seek(run.textFile, TextLineAt(n));
  if (CheckIoResult() != 0) return;
  WriteBlockChecked(run.textFile, &params, kTextParamsBytes);
}

// Without a job the line table stays empty, so TakeTextLine finds nothing and the run goes on with
// the layers alone. When only the head is short, textOpen stays true so that the file still gets
// closed.
void OpenTextJob(TLayerOutputRun& run, const std::string& name) {
  std::memset(&run.head, 0, sizeof run.head);
  if (!TestPlainFileExists(name)) return;
  AssignFileChecked(run.textFile, name);
  ResetFileChecked(run.textFile, 1, 2);
  if (run.textFile.state < plat::kFileInput) return;
  run.textOpen = true;
  if (ReadBlockChecked(run.textFile, &run.head, sizeof run.head) != sizeof run.head) {
    std::memset(&run.head, 0, sizeof run.head);
    return;
  }
  // The head's count may lie: lines the file does not hold count as empty.
  const int16_t count = int16_t(std::clamp<int>(run.head.lineCount, 0, kMaxTextLines));
  // One entry more than there are lines: three lines give entries 0 to 3, all -1 until a line
  // proves to have text and a valid layer.
  run.lineLayers.assign(size_t(count) + 1, -1);
  for (int16_t n = 1; n <= count; ++n) {
    TTextParams params;
    // The lines lie one behind the other, so once one is missing from the file the later ones are
    // missing too.
    if (!ReadTextParamsAt(run, n, params)) break;
    if (IsTextLineNonEmpty(params.text) && params.layer <= kMaxLayerNumber) run.lineLayers[n] = int16_t(params.layer);
  }
}

// The next line of the layer still in the table, taken out of it; -1 when none.
int16_t TakeTextLine(TLayerOutputRun& run, int16_t layer) {
  // Lines come out in ascending number. Marking them used here, before they are converted, keeps a
  // layer listed twice in the table from putting its texts out twice. The layer must not be
  // negative, as -1 would match used entries.
  for (size_t n = 1; n < run.lineLayers.size(); ++n) {
    if (run.lineLayers[n] == layer) {
      run.lineLayers[n] = -1;
      return int16_t(n);
    }
  }
  return -1;
}

void ConvertTextLine(TLayerOutputRun& run, int16_t n, int16_t layer) {
  TTextParams params;
  if (!ReadTextParamsAt(run, n, params)) return;
  TTextPlacement placement;
  if (!ModelTextDoor.placeTextLine(run.head, params, placement)) return;
  SetDrawColorAndMode(plat::kRopCopy, MapLayerToColorIndex(layer));
  ModelTextDoor.convertTextLine(run.head, params, placement, uint16_t(run.out));
  // The extents grow by the corners of the placed text and not by its single glyph vectors.
  for (const auto& corner : placement.corners) GrowExtentsBy(run.extents, corner[0], corner[1]);

  // The serial number advances for the next run. Only the text changes: the
  // values the placement settled stay out of the job.
  TTextParams stored;
  if (!ReadTextParamsAt(run, n, stored)) return;
  // The length byte comes from the file; limiting it to 100 keeps the copy inside the text field.
  const uint8_t length = std::min<uint8_t>(stored.text[0], kMaxTextChars);
  const std::string text(reinterpret_cast<const char*>(stored.text + 1), length);
  ValidateTextNumberField(run.head);
  const std::string advanced = AdvanceSerialNumber(text, run.head.numberField);
  // Equal texts mean no serial mark, or a step that changes nothing, and the file needs no write.
  if (advanced == text) return;
  stored.text[0] = uint8_t(advanced.size());
  // The new text can be shorter, as when -1 advances by 1 to 0, so the old characters are cleared
  // first. The copy fits because AdvanceSerialNumber cuts its result to 100 characters.
  std::memset(stored.text + 1, 0, kMaxTextChars);
  std::memcpy(stored.text + 1, advanced.data(), advanced.size());
  WriteTextParamsAt(run, n, stored);
}

// --- tools ----------------------------------------------------------------------------

int16_t HighestToolIndex() { return int16_t(HighestLayer); }

void StoreToolCopy(const TLayerOutputRun& run) {
  PutParamBlock(kToolTableBlock, run.tools.data(), uint16_t(kToolTableBytes));
}

// Returns 1 for the tool button and 2 for going on. The callers take anything else, including the
// 0 set here, as stop.
int16_t AskToolQuestion(const std::string& text) {
  int16_t answer = 0;
  AskWithPictureButtons(GetMessageText(kConflictTitle, -39), text, GetMessageText(kToolCaption, -16), "Werkzeug",
                        GetMessageText(kGoOnCaption, -16), "OK", GetMessageText(kStopCaption, -20), "Abbruch", 0, 0,
                        answer);
  return answer;
}

// Tool n has just gone into a header: a layer with the same change station
// but another cutting shape asks the user.
void CheckToolConflicts(TLayerOutputRun& run, int16_t n) {
  // Compares tool n with the tools of the listed layers; if several conflict, the last one is
  // named. For example, with layer 3 listed at station 2 and tip radius 0.1, layer 5 at station 2
  // with 0.2 brings up "Layer: 3 + 5". Going on accepts both shapes, and layer 5 stays off the
  // list because its station is already there.
  const TToolRecord& tool = run.tools[size_t(n)];
  int16_t conflict = -1;
  bool stationListed = false;
  for (int i = 0; i < run.toolLayerCount; ++i) {
    const int16_t k = run.toolLayers[i];
    const TToolRecord& other = run.tools[size_t(k)];
    if (other.changeStation != tool.changeStation) continue;
    stationListed = true;
    if (other.tipRadius != tool.tipRadius || other.angle != tool.angle || other.ballRadius != tool.ballRadius)
      conflict = k;
  }
  if (!stationListed && run.toolLayerCount < kMaxToolLayers) run.toolLayers[run.toolLayerCount++] = n;
  if (conflict < 0) return;
  const std::string text = "Layer: " + std::to_string(conflict) + " + " + std::to_string(n) + "\r\n" +
                           GetMessageText(kConflictLine1, -39) + " " + GetMessageText(kConflictLine2, -39);
  const int16_t answer = AskToolQuestion(text);
  if (answer == kAnswerGoOn) return;
  if (answer == kAnswerTool) {
    // The dialog edits a copy, so a cancelled dialog, or a chosen tool without change station,
    // leaves the run's table and the parameter block as they were.
    std::vector<TToolRecord> copy = run.tools;
    int16_t index = n;
    if (ShowToolListDialog(GetMessageText(kToolListTitle, -39), copy.data(), index, HighestToolIndex(), 2) &&
        index >= 0 && index < kToolCount && copy[size_t(index)].changeStation > 0) {
      run.tools = copy;
      StoreToolCopy(run);
    }
    ShowTitledMessage(GetMessageText(kTableChanged1, -39) + "\r\n" + GetMessageText(kTableChanged2, -39));
  }
  // The run ends after the tool dialog as well, since the headers already written hold values of
  // the earlier table.
  run.aborted = true;
}

void WriteLayerHeader(TLayerOutputRun& run, int16_t n) {
  // Marks the block open so that CloseLayerBlock later patches this header with the final extents
  // and the end position. The conflict check follows the write, so a stop leaves the header in the
  // output.
  run.blockOpen = true;
  WritePathHeaderToSlot(n, run.out, run.tools[size_t(n)], run.blockStart, run.blockStart, run.header, 0.0f);
  CheckToolConflicts(run, n);
}

// Opens a block for layer n under its tool, asking for one while the tool
// has no change station. The run may end up aborted.
void OpenLayerBlock(TLayerOutputRun& run, int16_t n) {
  if (run.tools[size_t(n)].changeStation > 0) {
    WriteLayerHeader(run, n);
    return;
  }
  // Asks again until tool n has a change station or the user goes on or stops. A cancelled dialog,
  // or one that gives a station only to another tool, leads back to the question with a fresh copy
  // of the table.
  for (;;) {
    const std::string text = "Layer: " + std::to_string(n) + "  " + GetMessageText(kNoStationMessage, -39);
    const int16_t answer = AskToolQuestion(text);
    if (answer == kAnswerGoOn) {
      // No block is open now, so the layer's contours and texts go out without a header and
      // CloseLayerBlock has nothing to patch.
      run.headerDeclined = true;
      return;
    }
    if (answer != kAnswerTool) {
      run.aborted = true;
      return;
    }
    std::vector<TToolRecord> copy = run.tools;
    int16_t index = n;
    if (ShowToolListDialog(GetMessageText(kToolListTitle, -39), copy.data(), index, HighestToolIndex(),
                           GetToolEditorGroup()) &&
        copy[size_t(n)].changeStation > 0) {
      run.tools = copy;
      StoreToolCopy(run);
      WriteLayerHeader(run, n);
      return;
    }
  }
}

// --- copying a path layer ----------------------------------------------------------------

void CaptureHeaderRecord(TLayerOutputRun& run, const TVectorRecord& r, int32_t at) {
  // Collects the header of the block being copied, so that a block without an end can be closed
  // like one written here. The slots are 0 and 1 for the corners, 2 factor, 3 layer, 4 to 11 the
  // tool records and 12 the path end.
  TVectorRecord* h = run.header.records;
  if (r.type == kRecMinCorner) {
    // A minimum corner begins a new block; clearing keeps values of the block before out of its
    // header. Of the corners only the types are set, as the extents are handed over separately on
    // closing.
    std::memset(&run.header, 0, sizeof run.header);
    h[0].type = kRecMinCorner;
    h[12].type = kRecPathEnd;
    // The open block, should the file end inside it, is the one begun here.
    run.blockStart = at;
    run.blockOpen = true;
  } else if (r.type == kRecMaxCorner) {
    h[1].type = kRecMaxCorner;
  } else if (r.type == kRecPathFactor || r.type == kRecPathLayer) {
    h[r.type == kRecPathFactor ? 2 : 3] = r;
  } else if (r.type >= kRecTool1 && r.type <= kRecTool8) {
    // The tool record types are consecutive: kRecTool3 lies 2 above kRecTool1 and so goes to slot
    // 6.
    h[4 + (r.type - kRecTool1)] = r;
  } else if (r.type == kRecPathEnd) {
    // A block that brings its own end needs no closing, so CloseLayerBlock leaves its header as
    // copied.
    run.blockOpen = false;
  }
}

// A path layer's copy as it is drawn and measured: its start held back
// until a point or a curve leaves it, and the points along its arcs and
// curves, so that the extents (the header's and the outside-layout
// warning's) reach as far as an arc bulges.
struct TPathLayerTrace {
  TLayerOutputRun* run;
  // While set, start has been neither drawn nor counted in the extents. A second start replaces
  // it, so a start that nothing leaves has no effect on either.
  bool startPending = false;
  TVectorRecord start{};
  TCurveWalker walker;
};

void SettleTracedStart(TPathLayerTrace& t) {
  if (!t.startPending) return;
  TVectorRecord drawn = t.start;
  // The z is cleared for the screen only; the record in the output keeps its own.
  drawn.z = 0.0f;
  DrawVectorRecord(drawn);
  GrowExtentsBy(t.run->extents, t.start.x, t.start.y);
  t.startPending = false;
}

// Called back with the points of an arc or curve. The held start is settled first so that the
// drawing begins there, and the walker's current point follows along so that the next record
// continues from the last point.
void TakeTracedCurvePoints(void* context, const TVectorRecord* points, int32_t count, bool) {
  TPathLayerTrace& t = *static_cast<TPathLayerTrace*>(context);
  SettleTracedStart(t);
  for (int32_t i = 0; i < count; ++i) {
    DrawVectorRecord(points[i]);
    GrowExtentsBy(t.run->extents, points[i].x, points[i].y);
    t.walker.current = points[i];
  }
}

void TracePathLayerRecord(TPathLayerTrace& t, const TVectorRecord& r) {
  t.walker.pointsAs3D = t.walker.current.type == kRec3DPoint;
  // A record the walker has resolved into lines is finished here, its points having gone through
  // TakeTracedCurvePoints. Everything else is handled below as a plain record.
  if (WalkRecordAsLines(t.walker, r, TCurveSink{&t, nullptr, TakeTracedCurvePoints}, false)) return;
  if ((r.type == kRecLinePoint || r.type == kRec3DPoint) && t.startPending) SettleTracedStart(t);
  if (r.type == kRecLinePoint || r.type == kRec3DPoint || r.type == kRecAltContourStart) {
    DrawVectorRecord(r);
    GrowExtentsBy(t.run->extents, r.x, r.y);
  } else if (r.type == kRecContourStart) {
    t.start = r;
    t.startPending = true;
  }
  if (IsContourPointType(r.type) || r.type == kRecAltContourStart) t.walker.current = r;
}

// Copies block by block, drawing and measuring on the way. trackBlocks is set only for runs with
// tools; without it blockOpen stays false and no header is patched.
void CopyPathLayer(TLayerOutputRun& run, int16_t layer, bool trackBlocks) {
  StartExtents(run);
  int in = 0;
  OpenDataFileSlot(BuildLayerFileName(layer), 1, in, 2);
  if (in == 0) return;
  SetDrawColorAndMode(plat::kRopCopy, MapLayerToColorIndex(layer));
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  auto trace = std::make_unique<TPathLayerTrace>();
  trace->run = &run;
  for (;;) {
    int32_t read = 0;
    ReadDataFileSlot(in, buffer, kSlotBlockRecords, read);
    if (read <= 0) break;
    // Taken before the block is written, so base + i is the record's number in the output: with
    // 200 records there already, record 5 of the block becomes 205.
    const int32_t base = OutputPosition(run);
    TVectorRecord* records = reinterpret_cast<TVectorRecord*>(buffer.bytes.data());
    for (int32_t i = 0; i < read; ++i) {
      TVectorRecord& r = records[i];
      if (trackBlocks) CaptureHeaderRecord(run, r, base + i);
      // A pen-up move becomes a contour start at z 0. It is changed in the buffer before the
      // write, so the screen, the extents and the output agree.
      if (r.type == kRecLinePoint && IsPenUpPoint(r)) {
        r.type = kRecContourStart;
        r.z = 0.0f;
      }
      TracePathLayerRecord(*trace, r);
    }
    int32_t written = 0;
    WriteDataFileSlot(run.out, buffer, read, written);
    if (written < read) {
      FailOutputWrite(run);
      break;
    }
    // Esc is asked for after the write, so the output then ends with a whole block of records.
    if (CheckEscapeAbort() != 0) {
      ErrorCode = 1;
      break;
    }
    // A block that is not full was the last one.
    if (read < kSlotBlockRecords) break;
  }
  CloseDataFileSlot(in);
}

// --- closing a block ---------------------------------------------------------------------

double RoundThousandths(double v) { return std::nearbyint(v * 1000.0) / 1000.0; }

void WarnOutsideLayout(const TExtentsPair& e) {
  // Differences are rounded to thousandths so that float noise at the edge gives no warning:
  // 0.0004 beyond the layout rounds to 0 and passes, 0.0006 rounds to 0.001 and warns.
  const TExtentsPair& l = LayoutArea;
  if (RoundThousandths(double(e.minCorner.x) - l.minCorner.x) < 0 ||
      RoundThousandths(double(e.minCorner.y) - l.minCorner.y) < 0 ||
      RoundThousandths(double(e.maxCorner.x) - l.maxCorner.x) > 0 ||
      RoundThousandths(double(e.maxCorner.y) - l.maxCorner.y) > 0)
    ShowTitledMessage(GetMessageText(kOutsideLayout1, -39) + "\r\n" + GetMessageText(kOutsideLayout2, -39));
}

void CloseLayerBlock(TLayerOutputRun& run) {
  if (!run.blockOpen) return;
  WarnOutsideLayout(run.extents);
  PatchPathFileHeader(run.out, run.extents, run.header, OutputPosition(run), run.blockStart);
  // Patching goes back into the output, so the slot is set to its end again before the next layer
  // is appended.
  SeekSlotEnd(run.out);
  run.blockOpen = false;
}

void FinishRun(TLayerOutputRun& run, bool checkEmpty) {
  // The size must be taken while the slot is still open. An empty output becomes error 100 only
  // when no earlier error explains it.
  const int32_t size = OutputPosition(run);
  CloseDataFileSlot(run.out);
  if (checkEmpty && size <= 0 && ErrorCode <= 0) ErrorCode = 100;
  if (run.textOpen) CloseFileChecked(run.textFile);
  run.textOpen = false;
  FlushDashedContour();
}

bool IsTableLayerUsable(uint8_t layer) { return layer <= kMaxLayerNumber && layer <= HighestLayer; }

}  // namespace

// --- the assembly -----------------------------------------------------------------------

std::string AdvanceSerialNumber(const std::string& text, int32_t step) {
  // Example with step 1: the mark followed by 007 gives width 3 and value 8, so 008. After -05 the
  // value is -4, written -04. After 99 it is 100, as the width is only a minimum. A plus sign is
  // not written back.
  const size_t mark = text.find(char(kSerialMark));
  if (mark == std::string::npos) return text;
  size_t end = mark + 1;
  while (end < text.size() && (std::isdigit(uint8_t(text[end])) || text[end] == '-' || text[end] == '+')) ++end;
  const std::string run = text.substr(mark + 1, end - mark - 1);
  const size_t width = size_t(std::count_if(run.begin(), run.end(), [](char c) { return std::isdigit(uint8_t(c)); }));

  // A valid number: an optional sign and at most 9 digits.
  size_t first = 0;
  if (!run.empty() && (run[0] == '-' || run[0] == '+')) first = 1;
  // Anything else, such as 1-2 or ten digits, counts as no number and the field restarts at the
  // step, padded to its digit count: 1-2 with step 1 becomes 01. The digit limit also keeps the
  // conversion within range.
  const bool valid = run.size() > first && run.size() - first <= 9 &&
                     std::all_of(run.begin() + long(first), run.end(), [](char c) { return std::isdigit(uint8_t(c)); });
  int64_t value = step;
  if (valid) value += std::stoll(run.substr(first)) * (run[0] == '-' ? -1 : 1);

  // Leading zeros keep the field's width; the sign stays in front of them.
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  std::string result = text.substr(0, mark + 1) + (value < 0 ? "-" : "") + digits + text.substr(end);
  // A number that grew can push the text past the limit; the characters at its end are then lost.
  if (result.size() > kMaxTextChars) result.resize(kMaxTextChars);
  return result;
}

void FindLayersWithWork(const std::string& textFile, bool (&holds)[kLayerTableSize]) {
  // Uses a run only for its line table, so the job can be closed right away and no output is
  // opened.
  TLayerOutputRun run;
  OpenTextJob(run, textFile);
  if (run.textOpen) CloseFileChecked(run.textFile);
  for (int layer = 0; layer < kLayerTableSize; ++layer) {
    holds[layer] = false;
    if (!IsTableLayerUsable(uint8_t(layer))) continue;
    // The layer's file is counted only when no text line already settles the answer.
    holds[layer] = std::find(run.lineLayers.begin(), run.lineLayers.end(), int16_t(layer)) != run.lineLayers.end() ||
                   CountVectorRecordsQuiet(BuildLayerFileName(int16_t(layer))) > 0;
  }
}

// Each usable layer of the table is copied or machined, then its texts follow, then its block is
// closed. An error above 0 ends the loop after that closing, so the last header still gets its
// extents; a stop in the tool question ends the run at once without it.
void AssembleLayersWithTexts(const std::string& textFile, const std::string& outputFile, const TLayerTable& table,
                             bool layerMarks, bool withTools) {
  TLayerOutputRun run;
  uint8_t block0[153] = {};
  GetParamBlock(0, block0, sizeof block0);
  run.radiusSetting = block0[101];
  OpenTextJob(run, textFile);
  run.aborted = false;
  // Drops whatever opening the text job left in the code, so a job that cannot be read does not
  // stop the layers.
  ErrorCode = 0;
  // Lines counted beyond the job's limit are none of its lines: the first
  // ones are converted, and that is said.
  if (run.head.lineCount > kMaxTextLines)
    ShowTitledMessage(TextJobLimitText(run.head.lineCount, kMsgTextLinesConverted, kMaxTextLines));

  OpenDataFileSlot(outputFile, 2, run.out, 2);
  // Without an output slot there is no run to finish, only the text job to close. The code is made
  // positive so that callers see the failure.
  if (run.out == 0) {
    if (run.textOpen) CloseFileChecked(run.textFile);
    if (ErrorCode <= 0) ErrorCode = 1;
    return;
  }
  run.tools.resize(kToolCount);
  GetParamBlock(kToolTableBlock, run.tools.data(), uint16_t(kToolTableBytes));

  for (int i = 0; i < kLayerTableSize && table[i] != kLayerTableEnd; ++i) {
    if (!IsTableLayerUsable(table[i])) continue;
    const int16_t layer = table[i];
    // Taken before the branches below, because a layer with texts but no records still needs its
    // block.
    int16_t e = TakeTextLine(run, layer);
    const std::string layerFile = BuildLayerFileName(layer);
    const int32_t d = CountVectorRecordsQuiet(layerFile);
    run.blockOpen = false;
    run.headerDeclined = false;
    if (d > 0 || e > 0) {
      const bool pathFile = d > 0 && IsToolPathFile(layerFile);
      if (!withTools && !pathFile && layerMarks) {
        TVectorRecord mark{};
        mark.type = kRecLayer;
        // The position in the table, not the layer number: for a table of 4 and 7, layer 7 gets x
        // = 1.
        mark.x = float(i);
        WriteOutputRecord(run, mark);
      }
      StartExtents(run);
      if (!withTools) {
        if (d > 0) CopyPathLayer(run, layer, false);
      } else if (pathFile) {
        CopyPathLayer(run, layer, true);
        // A path layer carries its own texts.
        e = -1;
      } else {
        OpenLayerBlock(run, layer);
        if (run.aborted) {
          ErrorCode = 1;
          FinishRun(run, false);
          return;
        }
        // Comes after OpenLayerBlock, which may have replaced the tool table. It also runs when
        // the header was declined.
        MachineDrawingLayer(layer, run.out, run.extents, run.radiusSetting, run.tools.data());
      }
      while (e > 0 && ErrorCode <= 0) {
        if (withTools && !run.blockOpen && !run.headerDeclined) {
          OpenLayerBlock(run, layer);
          if (run.aborted) {
            ErrorCode = 1;
            FinishRun(run, false);
            return;
          }
        }
        ConvertTextLine(run, e, layer);
        e = TakeTextLine(run, layer);
        if (CheckEscapeAbort() != 0) {
          ErrorCode = 1;
          break;
        }
      }
      CloseLayerBlock(run);
    }
    if (ErrorCode > 0) break;
  }
  FinishRun(run, true);
}

void AssembleLayerOutputFile(const std::string& outputFile, int16_t layer, bool layerMarks) {
  TLayerTable table;
  // Filled with the end mark first, so the table ends right behind the entries set below.
  std::memset(table, kLayerTableEnd, sizeof table);
  if (layer >= 0) {
    // 255 would read as the end of the table, so larger numbers become 254 and are left to the
    // check for usable layers.
    table[0] = uint8_t(std::min<int>(layer, kLayerTableEnd - 1));
  } else {
    for (int n = 0; n <= HighestLayer && n < kLayerTableSize; ++n) table[n] = uint8_t(n);
  }
  // Converting the texts advances the serial numbers in the text job here too, not only on output
  // with tools.
  AssembleLayersWithTexts(kDefaultTextFile, outputFile, table, layerMarks, false);
}

// --- the selection of a command ----------------------------------------------------------

bool StoreHoldsSelection() {
  if (StoreHoldsData != 0 && TestPlainFileExists(kVectorStoreName) && CountVectorRecordsQuiet(kVectorStoreName) > 1)
    return true;
  // Clearing the flag spares later callers the file check and keeps a stale flag from outliving
  // its file.
  StoreHoldsData = 0;
  return false;
}

bool TakeCommandSelection(bool& marked) {
  // With a selection present, FillSelectionFromCurrentLayer returns without setting the code, so
  // an old error would be taken for a failure of this call.
  ErrorCode = 0;
  // Asked before the fill, since afterwards the same store may hold the whole current layer and
  // the difference could no longer be told.
  marked = StoreHoldsSelection();
  FillSelectionFromCurrentLayer();
  if (ErrorCode == 0) return true;
  ErrorCode = 0;
  RedrawFileView("", 2);
  return false;
}

bool TakeFillSelection() {
  ErrorCode = 0;
  FillSelectionFromCurrentLayer();
  if (ErrorCode == 0) return true;
  ErrorCode = 0;
  RedrawCurrentView(2);
  return false;
}

void FillSelectionFromCurrentLayer() {
  if (StoreHoldsSelection()) {
    ShowPromptLine(0, GetMessageText(kSelectionPrompt, -39), 260, 274);
    return;
  }
  ShowPromptLine(0, GetMessageText(kAssemblingLayerPrompt, -39), 260, 274);
  AssembleLayerOutputFile(kVectorStoreName, int16_t(CurrentLayer), false);
  // An empty assembly, which reports 100, also ends up here and becomes 1. With two or more
  // records an error from the assembly, such as Esc, is kept for the caller.
  if (CountVectorRecordsQuiet(kVectorStoreName) < 2) {
    ErrorCode = 1;
    ShowTitledMessage(GetMessageText(kEmptyStoreMessage, -39));
  }
}
