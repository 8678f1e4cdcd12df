// The layer content report and the tool list report.
// Sections: lengths and times; the report file; layer files; tool blocks;
// the tool list report.
#include "paths/layer_report.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/checked_files.h"
#include "frame/codepage.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/system_services.h"
#include "model/drawing_file.h"
#include "model/layer_files.h"
#include "model/record_checks.h"
#include "model/text_job.h"
#include "paths/tool_table.h"
#include "platform/files.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/info_window.h"
#include "ui/text_files.h"
#include "view/curves_to_lines.h"
#include "view/extents.h"

// Measures layer files and writes the findings as text, line by line through ReportLine, which
// also serves the list of tools in a path file. Both reports use the same file name, so the later
// one takes the place of the earlier. A TLayerReportRun carries the open file, the flags, the
// layer number, the text counts and the running totals between the helpers; file, flags and layer
// must be set before ReportLayerFile runs. That function measures a layer per tool block or as a
// whole and adds to the totals, which come last. The flag values here are indexed by
// TLayerReportFlag and must keep its order.
const uint8_t kLayerListFlags[kLayerReportFlagCount] = {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};

namespace {

constexpr float kReportRapidSpeed = 100.0f;  // mm/s
// In mm/s, after the conversion from m/min. The lower limit also keeps the divisions in
// ComputePathLengths away from zero.
constexpr float kReportFeedMin = 0.1f, kReportFeedMax = 10000.0f;
constexpr float kReportPlungeMax = 999.999f;
constexpr int kReportSeparatorWidth = 61;
constexpr const char* kVectorStoreFileName = "VekAR1.TMP";

// Messages of the report.
constexpr int16_t kMsgLayerTitle = 1511, kMsgLayer3D = 1773, kMsgLayerVectors = 1774, kMsgLayerTextOnly = 1775,
                  kMsgLayerEmpty = 1776, kMsgMinimum = 1777, kMsgMaximum = 1778, kMsgSize = 1779,
                  kMsgRecords = 1780, kMsgTextLines = 1781, kMsgTableTool = 1782, kMsgTotals = 1783,
                  kMsgContours = 5793, kMsgCharacters = 1851, kMsgDepth = 2895, kMsgToolInvalid = 127,
                  kMsgCutLength = 1768, kMsgRapidLength = 1769, kMsgSumLength = 1770, kMsgBlockTool = 1771,
                  kMsgBlockTotals = 1772, kMsgLayoutArea = 3008, kMsgDrawing = 3345, kMsgNote = 2824,
                  kMsgToolsHeading = 5794, kMsgToolNumber = 501;
// The value lines of a tool description: message, decimals, unit.
struct TToolValueLine {
  int16_t message;
  int decimals;
  const char* unit;
};

// XY only; callers add the Z share themselves. The coordinates are widened first, so the
// differences are taken in double.
double Distance2D(const TVectorRecord& a, const TVectorRecord& b) {
  return std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y));
}

}  // namespace

// --- lengths and times ------------------------------------------------------------------------

TPathLengths ComputePathLengths(const TVectorRecord* records, int32_t first, int32_t end, float plungeDepth,
                                float feedXY, float feedZ) {
  TPathLengths out;
  // 1 m/min is 1000 mm in 60 s, hence the division by 0.06: a feed of 3 m/min gives 50 mm/s, a
  // feed of 0 is raised to 0.1 mm/s.
  const double speedXY = std::clamp(double(feedXY) / 0.06, double(kReportFeedMin), double(kReportFeedMax));
  const double speedZ = std::clamp(double(feedZ) / 0.06, double(kReportFeedMin), double(kReportFeedMax));
  const double plunge = std::clamp(double(plungeDepth), 0.0, double(kReportPlungeMax));
  // NaN feeds or depths (a damaged tool) count as the lower limit.
  const double vXY = std::isnan(speedXY) ? kReportFeedMin : speedXY;
  // The test works after the clamp because NaN compares false with both limits, so std::clamp
  // hands it through unchanged.
  const double vZ = std::isnan(speedZ) ? kReportFeedMin : speedZ;
  const double depth = std::isnan(plunge) ? 0.0 : plunge;
  double cutXY = 0, cutZ = 0, rapid = 0;
  // Type 0 stands for "no point yet", so the first contour start adds no rapid move.
  TVectorRecord previous{};
  // A negative first is raised to 0, but end is not checked: the caller must keep it within the
  // array. An empty range gives zero lengths and times.
  for (int32_t i = std::max(first, 0); i < end; ++i) {
    const TVectorRecord& r = records[i];
    if (r.type == kRecLinePoint) {
      cutXY += Distance2D(r, previous);
      // Only the first point after a start adds the plunge. Start (0,0), then points (30,40) and
      // (30,100) at depth 2: XY is 50 + 60 = 110, Z is 2.
      if (previous.type == kRecContourStart) cutZ += depth;
    } else if (r.type == kRec3DPoint) {
      cutXY += Distance2D(r, previous);
      // After a contour start this measures from the start's own z, so the plunge depth is not
      // added as well.
      cutZ += std::fabs(double(r.z) - double(previous.z));
    } else if (r.type == kRecContourStart) {
      // The move from the last point of one contour to the start of the next.
      if (previous.type != 0) rapid += Distance2D(r, previous);
    } else {
      // Leaves previous alone, so a record of another type between two points does not break the
      // distance between them.
      continue;
    }
    previous = r;
  }
  // XY and Z are timed at their own feeds and then added: 110 mm at 50 mm/s and 2 mm at 10 mm/s
  // take 2.2 + 0.2 = 2.4 s.
  out.cutTime = float(cutXY / vXY + cutZ / vZ);
  out.cutLength = float(cutXY + cutZ);
  out.rapidLength = float(rapid);
  out.rapidTime = float(rapid / kReportRapidSpeed);
  return out;
}

std::string FormatDuration(float seconds) {
  // NaN, infinite and negative times are shown as 00:00:00.
  double s = std::isfinite(seconds) ? std::max(0.0, double(seconds)) : 0.0;
  // One million hours at most, which keeps the cast to a whole number in range and the text well
  // inside its buffer.
  s = std::min(s, 3.6e9);
  // Fractions are cut off, not rounded: 3725.9 s becomes 01:02:05.
  const long long whole = (long long)(s);
  char text[40];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", whole / 3600, (whole / 60) % 60, whole % 60);
  return text;
}

int32_t CountFilledContours(const TVectorRecord* records, int32_t count) {
  int32_t n = 0;
  // The bound keeps the look at the next record inside the array, so a start in last place is not
  // counted. Types 11, 10, 10, 11, 11, 12 give 2: the middle start is followed by another start.
  for (int32_t i = 0; i + 1 < count; ++i)
    if (records[i].type == kRecContourStart &&
        (records[i + 1].type == kRecLinePoint || records[i + 1].type == kRec3DPoint))
      ++n;
  return n;
}

// --- the report file ------------------------------------------------------------------------

namespace {

struct TLayerReportRun {
  TFileRec file;
  // Not owned: points at the caller's array, which must outlive the run. ReportFlag reads through
  // it without a null check.
  const uint8_t* flags = nullptr;
  // Selects the text counts and, for a file without tool records, the entry of the tool table.
  int layer = 0;
  TTextLayerStats texts{};
  // Grows with each layer reported, whether or not its length lines are written.
  TPathLengths totals;
};

bool ReportFlag(const TLayerReportRun& run, int flag) {
  assert(flag >= 0 && flag < kLayerReportFlagCount);
  return run.flags[flag] != 0;
}

// Lines go to the file in the Windows code page, as the editor shows them.
void ReportLine(TLayerReportRun& run, const std::string& dosLine) {
  std::string line = dosLine;
  // Every byte is converted, so lines must arrive in the DOS code page, as the \xF8 in the unit
  // texts does. One byte becomes one byte, which keeps the columns aligned. The cast avoids
  // negative values for bytes above 127.
  for (char& c : line) c = char(MapOemCharToAnsi(uint8_t(c)));
  plat::WriteLine(run.file, line);
}

std::string ReportMessage(int16_t number, int16_t length = 39) { return GetMessageText(number, int16_t(-length)); }

std::string Fixed(float value, int width, int decimals) { return FormatRealText(width, decimals, value); }

// Times are summed rather than worked out again from the summed lengths, because blocks and layers
// may have different feeds.
void AddLengths(TPathLengths& into, const TPathLengths& more) {
  into.rapidTime += more.rapidTime;
  into.cutTime += more.cutTime;
  into.rapidLength += more.rapidLength;
  into.cutLength += more.cutLength;
}

void WriteLengthTimeLines(TLayerReportRun& run, const std::string& prefix, const TPathLengths& l) {
  const struct {
    int16_t message;
    float length, time;
  } kLines[] = {{kMsgCutLength, l.cutLength, l.cutTime},
                {kMsgRapidLength, l.rapidLength, l.rapidTime},
                {kMsgSumLength, l.cutLength + l.rapidLength, l.cutTime + l.rapidTime}};
  for (const auto& line : kLines)
    ReportLine(run, prefix + "  " + ReportMessage(line.message, 20) + " " + Fixed(line.length, 10, 3) + " mm  " +
                        " Zeit: " + FormatDuration(line.time));
}

// Exactly n bytes come back: "Fräser" style names that are shorter get blanks on the right, and a
// text of 25 bytes cut to 20 loses its last 5.
std::string PaddedCut(const std::string& text, size_t n) {
  std::string r = text.substr(0, std::min(text.size(), n));
  r.resize(n, ' ');
  return r;
}

void WriteToolDescription(TLayerReportRun& run, int16_t title, const TToolRecord& tool) {
  if (ReportFlag(run, kReportToolName))
    ReportLine(run, "  " + PaddedCut(ReportMessage(title, 20), 20) + "   \"" + PaddedCut(ToolNameText(tool), 20) +
                        "\"");
  // Name and values are switched separately. Without the values the closing blank line is left out
  // too.
  if (!ReportFlag(run, kReportToolValues)) return;
  const struct {
    int16_t message;
    float value;
    int decimals;
    const char* unit;
    bool onlyAboveZero;
  } kValues[] = {{1757, tool.shankRadius, 3, " mm", false},   {1758, tool.tipRadius, 3, " mm", false},
                 {1759, tool.angle, 3, " \xF8", false},        {1760, tool.ballRadius, 3, " mm", true},
                 {1761, tool.plungeDepth, 3, " mm", false},    {1762, tool.clearanceHeight, 3, " mm", false},
                 {1763, tool.feedXY, 3, " m/min", false},      {1764, tool.feedZ, 3, " m/min", false},
                 {1765, tool.spindleSpeed, 0, " U/min", false}, {1766, tool.toolLifePath, 0, " mm", true},
                 {1767, float(tool.changeStation), 0, "", false}};
  for (const auto& v : kValues) {
    // Written as a negated comparison so that NaN is left out along with zero and negative values.
    if (v.onlyAboveZero && !(v.value > 0)) continue;
    ReportLine(run, "    " + ReportMessage(v.message, 20) + Fixed(v.value, 8, v.decimals) + v.unit);
  }
  ReportLine(run, "");
}

// --- layer files ---------------------------------------------------------------------------

void ReplaceCurvesByLines(TVectorArray& records) {
  // The lines are built from a copy before the array is freed, as the array's memory is needed
  // until then.
  const std::vector<TVectorRecord> lines =
      DrawingRecordsAsLines(std::vector<TVectorRecord>(records.records, records.records + records.count));
  FreeRecordArray(records);
  // The old records are already freed at this point, so a list too long for int32_t or a failed
  // allocation does not bring them back.
  if (lines.size() > size_t(INT32_MAX) || !AllocRecordArray(records, int32_t(lines.size()))) return;
  std::copy(lines.begin(), lines.end(), records.records);
}

// Works in two passes: the first finds where the blocks start and reads their tool headers, the
// second measures from start to start with the tool just read.
void ReportToolBlocks(TLayerReportRun& run, const TVectorArray& records) {
  std::vector<TToolRecord> tools(kToolCount);
  for (int i = 0; i < kToolCount; ++i) SetToolRecordDefaults(tools[size_t(i)], MapLayerToColorIndex(i));
  std::vector<int32_t> starts;
  // Index of the block whose header is being read, -1 outside a header.
  int block = -1;
  for (int32_t i = 0; i < records.count; ++i) {
    const TVectorRecord& r = records.records[i];
    if (r.type == kRecTool1) {
      // Keeps the index within tools. The last block taken then runs to the end of the records,
      // including whatever follows it.
      if (int(starts.size()) >= kToolCount) break;
      starts.push_back(i);
      block = int(starts.size()) - 1;
    }
    if (block >= 0 && r.type >= kRecTool1 && r.type <= kRecTool1 + 7) ReadToolHeaderRecord(r, tools[size_t(block)]);
    // The eighth header type closes the header; later records of these types are ignored until the
    // next kRecTool1.
    if (r.type == kRecTool1 + 7) block = -1;
  }
  TPathLengths blockTotals;
  for (size_t k = 0; k < starts.size(); ++k) {
    const TToolRecord& tool = tools[k];
    WriteToolDescription(run, kMsgBlockTool, tool);
    // Half-open ranges: starts 0 and 120 in 300 records give 0 to 119 and 120 to 299.
    const int32_t end = k + 1 < starts.size() ? starts[k + 1] : records.count;
    // Measured afresh for each block, so the rapid move from the end of one block to the first
    // contour of the next is not included.
    const TPathLengths l =
        ComputePathLengths(records.records, starts[k], end, tool.plungeDepth, tool.feedXY, tool.feedZ);
    if (ReportFlag(run, kReportLengths)) WriteLengthTimeLines(run, "  ", l);
    AddLengths(blockTotals, l);
    ReportLine(run, "");
  }
  AddLengths(run.totals, blockTotals);
  // With a single block the sum would only repeat the lines above it.
  if (starts.size() > 1) {
    ReportLine(run, "  " + ReportMessage(kMsgBlockTotals));
    WriteLengthTimeLines(run, "  ", blockTotals);
  }
}

void ReportLayerFile(TLayerReportRun& run, const std::string& name) {
  const int n = run.layer;
  const int32_t count = plat::FileExists(name) ? CountVectorRecordsQuiet(name) : 0;
  // Covers a missing file as well as a count below zero.
  const bool empty = count < 1;
  const int16_t textLines = n >= 0 && n < kTextStatLayers ? run.texts.layers[n].lines : 0;
  const int32_t characters = n >= 0 && n < kTextStatLayers ? run.texts.layers[n].characters : 0;
  const std::string title = PaddedCut(ReportMessage(kMsgLayerTitle, 10), 10) + FormatIntegerText(int16_t(n), 3) + "  ";
  bool written = false;
  bool is3D = false;
  // Neither vectors nor texts: at most the title is written, and without its flag the layer leaves
  // no trace, not even a separator.
  if (empty && textLines == 0) {
    if (ReportFlag(run, kReportEmptyTitle)) {
      ReportLine(run, title + ReportMessage(kMsgLayerEmpty));
      written = true;
    }
  } else {
    is3D = !empty && CheckFileHas3DPoints(name);
    ReportLine(run, title + ReportMessage(is3D ? kMsgLayer3D : empty ? kMsgLayerTextOnly : kMsgLayerVectors));
    written = true;
  }
  if (!empty || textLines > 0) {
    // Stays empty for a layer that holds only texts; the lengths further down then come out as
    // zero.
    TVectorArray records;
    if (!empty) {
      LoadRecordArray(name, records);
      // Clears this one code when nothing was loaded; any other error stays set.
      if (records.count == 0 && ErrorCode == 1011) ErrorCode = 0;
      // Arcs and curves count along their length (and start a filled
      // contour), not as the bare positions of their records.
      if (HoldsCurveRecords(records.records, records.count)) ReplaceCurvesByLines(records);
    }
    // Zeroed, so the corners of a text-only layer print as 0.
    TVectorExtentsPair extents{};
    if (ReportFlag(run, kReportExtents) || ReportFlag(run, kReportToolValues)) {
      if (!empty) GetVectorFileExtent3D(name, true, extents);
    }
    if (ReportFlag(run, kReportExtents)) {
      const TVectorRecord& lo = extents.minCorner;
      const TVectorRecord& hi = extents.maxCorner;
      const struct {
        int16_t message;
        float x, y, z;
      } kCorners[] = {{kMsgMinimum, lo.x, lo.y, lo.z},
                      {kMsgMaximum, hi.x, hi.y, hi.z},
                      {kMsgSize, hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}};
      for (const auto& c : kCorners)
        ReportLine(run, "  " + ReportMessage(c.message, 20) + " x=" + Fixed(c.x, 10, 3) + "   y=" +
                            Fixed(c.y, 10, 3) + "   z=" + Fixed(c.z, 10, 3));
    }
    if (ReportFlag(run, kReportContours) && records.count > 0)
      ReportLine(run, "  " + ReportMessage(kMsgContours, 30) +
                          FormatLongText(CountFilledContours(records.records, records.count), 9));
    // The number of records in the file, not records.count, which can differ once curves have been
    // replaced by lines.
    if (ReportFlag(run, kReportRecords)) ReportLine(run, "  " + ReportMessage(kMsgRecords, 30) + FormatLongText(count, 9));
    if (ReportFlag(run, kReportTextLines))
      ReportLine(run, "  " + ReportMessage(kMsgTextLines, 30) + FormatLongText(textLines, 9));
    if (ReportFlag(run, kReportCharacters) && textLines > 0)
      ReportLine(run, "  " + ReportMessage(kMsgCharacters, 30) + FormatLongText(characters, 9));
    if (is3D)
      ReportLine(run, "  " + ReportMessage(kMsgDepth, 30) + " " +
                          Fixed(extents.maxCorner.z - extents.minCorner.z, 8, 3) + " mm");
    ReportLine(run, "");
    // Tool records in the file take precedence; the tool table entry for the layer number is used
    // otherwise.
    if (!empty && CheckFileHasToolRecords(name)) {
      ReportToolBlocks(run, records);
    } else {
      TToolRecord tool;
      ReadToolRecord(tool, n);
      if (CheckToolValues(tool, kToolCheckAll) != 0) {
        std::string toolName = ToolNameText(tool);
        while (!toolName.empty() && toolName.back() == ' ') toolName.pop_back();
        if (ReportFlag(run, kReportToolName))
          ReportLine(run, "  " + PaddedCut(ReportMessage(kMsgToolInvalid, 19), 19) + "    " +
                              (toolName.empty() ? std::string() : "\"" + toolName + "\""));
      } else {
        WriteToolDescription(run, kMsgTableTool, tool);
      }
      // Also done with a tool that failed the check: the limits in ComputePathLengths bring its
      // feeds and depth into range.
      const TPathLengths l =
          ComputePathLengths(records.records, 0, records.count, tool.plungeDepth, tool.feedXY, tool.feedZ);
      if (ReportFlag(run, kReportLengths)) WriteLengthTimeLines(run, "  ", l);
      AddLengths(run.totals, l);
    }
    // The array is released by hand, so a return added between loading and here must free it too.
    FreeRecordArray(records);
  }
  if (written) {
    ReportLine(run, std::string(kReportSeparatorWidth, '-'));
    ReportLine(run, "");
  }
}

float BlockFloat(const uint8_t* block, int offset) {
  // Copied bytewise because the offsets in the block are not aligned for a float. The caller must
  // leave four bytes from offset on: 28 is the last that fits a block of 32.
  float v = 0;
  std::memcpy(&v, block + offset, sizeof v);
  return v;
}

void WriteLayerReportHeader(TLayerReportRun& run) {
  ReportLine(run, GetProgramTitle() + " - [" + ReadParamNameBlock(26) + "]");
  std::string date, time;
  FormatDate(date);
  FormatTimeOfDay(time);
  ReportLine(run, date + time);
  ReportLine(run, "");
  ReportLine(run, ReportMessage(kMsgLayoutArea));
  if (ReportFlag(run, kReportLayoutArea)) {
    uint8_t block[32] = {};
    GetParamBlock(3, block, sizeof block);
    // The corners occupy bytes 15 to 22 and 24 to 31; byte 23 between them is not read.
    const float x0 = BlockFloat(block, 15), y0 = BlockFloat(block, 19);
    const float x1 = BlockFloat(block, 24), y1 = BlockFloat(block, 28);
    const struct {
      int16_t message;
      float x, y;
    } kCorners[] = {{kMsgMinimum, x0, y0}, {kMsgMaximum, x1, y1}, {kMsgSize, x1 - x0, y1 - y0}};
    for (const auto& c : kCorners)
      ReportLine(run, "  " + ReportMessage(c.message, 20) + " x=" + Fixed(c.x, 10, 3) + "   y=" + Fixed(c.y, 10, 3));
  }
  ReportLine(run, std::string(kReportSeparatorWidth, '-'));
  ReportLine(run, "");
}

bool OpenReportFile(TFileRec& file) {
  AssignFileChecked(file, ProgramFolderName + kLayerReportFileName);
  RewriteTextChecked(file);
  // The callers learn of a failed open only from this result and then return without writing.
  return plat::IsOpen(file);
}

}  // namespace

void WriteLayerReport(int mode, const uint8_t (&flags)[kLayerReportFlagCount], bool openEditor) {
  TLayerReportRun run;
  run.flags = flags;
  CountTextPerLayer(run.texts);
  if (!OpenReportFile(run.file)) return;
  WriteLayerReportHeader(run);
  // Only the two lowest bits count, so 5 acts as 1.
  switch (mode & 3) {
    case 0:
      // The vectors come from the store file, while texts and tool are looked up under the current
      // layer.
      run.layer = CurrentLayer;
      ReportLayerFile(run, kVectorStoreFileName);
      break;
    case 1:
      run.layer = CurrentLayer;
      ReportLayerFile(run, BuildLayerFileName(CurrentLayer));
      break;
    case 3:
      for (int n = 0; n <= HighestLayer; ++n) {
        run.layer = n;
        ReportLayerFile(run, BuildLayerFileName(n));
      }
      break;
    default: break;
  }
  if (flags[kReportTotals]) {
    ReportLine(run, ReportMessage(kMsgTotals));
    WriteLengthTimeLines(run, "", run.totals);
  }
  // Closed before the editor opens, so that it finds the complete text.
  CloseFileChecked(run.file);
  if (openEditor) OpenWorkTextFile(2);
}

void RunLayerReport(int mode) { WriteLayerReport(mode, kLayerListFlags, true); }

// --- the tool list report ---------------------------------------------------------------------

namespace {

std::string ShortNumber(float value) {
  std::string text = FormatRealText(0, 3, value);
  while (!text.empty() && text[0] == ' ') text.erase(0, 1);
  // Zeros are stripped only behind a decimal point, otherwise 100 would become 1. 12.500 gives
  // "12.5", and 100.000 loses its zeros and then the point.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace

void WriteToolListReport(const std::string& pathFile, bool openEditor) {
  TLayerReportRun run;
  run.flags = kLayerListFlags;
  if (!OpenReportFile(run.file)) return;
  ReportLine(run, FormatProgramTitleLine());
  ReportLine(run, FormatVersionLine());
  ReportLine(run, FormatDateTimeText());
  ReportLine(run, "");
  ReportLine(run, PaddedCut(ReportMessage(kMsgDrawing) + ":", 20) + ReadParamNameBlock(26));
  uint8_t block[32] = {};
  GetParamBlock(3, block, sizeof block);
  ReportLine(run, PaddedCut(ReportMessage(kMsgLayoutArea) + ":", 20) + "X0=" + ShortNumber(BlockFloat(block, 15)) +
                      "mm" + "  Y0=" + ShortNumber(BlockFloat(block, 19)) + "mm" + "  X1=" +
                      ShortNumber(BlockFloat(block, 24)) + "mm" + "  Y1=" + ShortNumber(BlockFloat(block, 28)) + "mm");
  const std::string note = ReadFileNoteText(pathFile, ".sld");
  std::vector<std::string> noteLines;
  size_t pos = 0;
  // With <= an empty note still yields one empty line. "A\r\nB" gives "A" with pos moving to 3,
  // then "B" with pos at 6, past the size of 4, which ends the loop.
  while (pos <= note.size()) {
    size_t end = note.find("\r\n", pos);
    if (end == std::string::npos) end = note.size();
    noteLines.push_back(note.substr(pos, end - pos));
    pos = end + 2;
  }
  ReportLine(run, PaddedCut(ReportMessage(kMsgNote), 20) + (noteLines.empty() ? std::string() : noteLines[0]));
  // Stops at the first empty line; note text after it is not listed. The 20 blanks line up with
  // the padded heading.
  for (size_t i = 1; i < noteLines.size() && !noteLines[i].empty(); ++i)
    ReportLine(run, std::string(20, ' ') + noteLines[i]);
  ReportLine(run, "");
  ReportLine(run, ReportMessage(kMsgToolsHeading) + ":");
  // Static, which keeps the table off the stack. Entries from an earlier call may remain, so only
  // the first count entries are meaningful.
  static TToolRecord tools[kToolCount];
  int32_t count = 0;
  ReadToolsOfFile(pathFile, tools, count);
  // In the DOS code page, as ReportLine expects. The order must match values below; the
  // static_assert compares the number of entries, not their order.
  static const char* const kLabels[] = {
      "    Schaftradius     [mm]: ", "    Spitzenradius    [mm]: ", "    Winkel            [\xF8]: ",
      "    Kugelradius      [mm]: ", "    Eintauchtiefe    [mm]: ", "    Flugh\x94he         [mm]: ",
      "    Vorschub XY   [m/min]: ", "    EintauchvorsZ [m/min]: ", "    Spindeldrehz. [U/min]: ",
      "    Werkzeugstandweg [mm]: ", "    Wechselstation       : "};
  // Limits the loop to the table's size should count be larger.
  for (int32_t i = 0; i < std::min<int32_t>(count, kToolCount); ++i) {
    const TToolRecord& t = tools[i];
    ReportLine(run, "  " + PaddedCut(ReportMessage(kMsgToolNumber, 10), 10) + " " + std::to_string(i));
    ReportLine(run, "    " + PaddedCut(ReportMessage(kMsgToolInvalid), 27) + ToolNameText(t));
    const float values[] = {t.shankRadius, t.tipRadius,   t.angle,        t.ballRadius,   t.plungeDepth,
                            t.clearanceHeight, t.feedXY,  t.feedZ,        t.spindleSpeed, t.toolLifePath,
                            float(t.changeStation)};
    static_assert(sizeof values / sizeof values[0] == sizeof kLabels / sizeof kLabels[0]);
    for (size_t v = 0; v < sizeof kLabels / sizeof kLabels[0]; ++v)
      ReportLine(run, kLabels[v] + Fixed(values[v], 8, 3));
    ReportLine(run, "");
  }
  CloseFileChecked(run.file);
  if (openEditor) OpenWorkTextFile(2);
}
