// SOR engraving program export.
// Sections: number formats; the writer and its lines; the 3D and 2D rules;
// the program; the dialogs.
#include "exchange/sor_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/arc_fit_setting.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "model/curve_conversions.h"
#include "model/curve_records.h"
#include "model/drawing_file.h"
#include "model/geometry_2d.h"
#include "model/vector_records.h"
#include "model/vector_store.h"
#include "paths/vector_cleanup.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"
#include "view/curves_to_lines.h"

// --- number formats ----------------------------------------------------------------------

std::string FormatSorNumber(double value) {
  if (!std::isfinite(value)) value = 0.0;
  char text[400];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string FormatSorAngle(double value) {
  const std::string s = FormatSorNumber(value);
  return s == "360" ? "0" : s;
}

// --- the writer and its lines -----------------------------------------------------------------

namespace {

constexpr size_t kSorOutputBufferBytes = 5000;
constexpr const char* kSorFitFile = "VekAR2.TMP";
constexpr const char* kSorLinesFile = "VekAR3.TMP";  // the drawing with its curves as points
constexpr float kSorNearGap = 0.002f;
constexpr double kSorGrid = 1000.0;

struct TSorWriter {
  TWholeFileSave save;
  std::string buffer;
  bool writeError = false;
  bool aborted = false;
  TVectorRecord last{kRecContourStart, 0.0f, 0.0f, 0.0f};
  bool toolStart = true;
  double plungeDepth = 0.0, clearance = 0.0;
  int32_t tool = 0;
  int zDirection = 0;
};

void FlushSorOutput(TSorWriter& w) {
  if (!w.buffer.empty() && !w.writeError) {
    if (!PutWholeFileBytes(w.save, w.buffer.data(), uint32_t(w.buffer.size()))) w.writeError = true;
  }
  w.buffer.clear();
}

void AppendSorLine(TSorWriter& w, const std::string& line) {
  if (w.buffer.size() + line.size() + 2 > kSorOutputBufferBytes) FlushSorOutput(w);
  w.buffer += line;
  w.buffer += "\r\n";
}

void WriteSorPoint(TSorWriter& w, const char* key, double x, double y) {
  AppendSorLine(w, std::string(key) + " " + FormatSorNumber(x) + " " + FormatSorNumber(y));
}

void WriteSorDepth(TSorWriter& w, double x, double y, double z) {
  AppendSorLine(w, "D3A " + FormatSorNumber(x) + " " + FormatSorNumber(y) + " " + FormatSorNumber(z));
}

void WriteSorToolLine(TSorWriter& w, double n) {
  const double rounded = std::isfinite(n) ? std::clamp(std::nearbyint(n), -1.0e9, 1.0e9) : 1.0;
  int32_t tool = int32_t(rounded);
  if (tool < 1) tool = 1;
  if (tool == w.tool) return;
  w.tool = tool;
  AppendSorLine(w, "WZ " + std::to_string(tool));
}

// "OB" for an arc record (x radius, y start angle, z sweep, radians) from the
// last point; the last point moves to the arc's end. False when the sweep
// rounds to nothing.
bool WriteSorArc(TSorWriter& w, const TVectorRecord& arc) {
  if (std::nearbyint(double(arc.z) * 1000.0) == 0.0) return false;
  const double r = std::min<double>(arc.x, kSorLargestRadius);
  const double a = arc.y, s = arc.z;
  AppendSorLine(w, "OB " + FormatSorAngle(a / kPi * 180.0) + " " + FormatSorNumber(s / kPi * 180.0) + " " +
                       FormatSorNumber(r));
  w.last.x = float(w.last.x + r * (std::cos(a + s) - std::cos(a)));
  w.last.y = float(w.last.y + r * (std::sin(a + s) - std::sin(a)));
  return true;
}

float RoundToSorGrid(float v) { return float(std::nearbyint(double(v) * kSorGrid) / kSorGrid); }

bool NearLast(const TSorWriter& w, const TVectorRecord& r) { return MeasurePointGapXY(r, w.last) < kSorNearGap; }

// --- the 3D and 2D rules -------------------------------------------------------------------------

void Apply3DRule(TSorWriter& w, TVectorRecord r) {
  if (IsContourPointType(r.type)) {
    r.x = RoundToSorGrid(r.x);
    r.y = RoundToSorGrid(r.y);
  }
  const double plungeZ = (w.plungeDepth + w.clearance) * w.zDirection;
  switch (r.type) {
    case kRecLinePoint:
      if (w.last.type == kRecContourStart || w.last.type == kRec3DPoint) WriteSorDepth(w, w.last.x, w.last.y, plungeZ);
      if (!NearLast(w, r)) WriteSorPoint(w, "D", r.x, r.y);
      w.last = r;
      break;
    case kRecContourStart:
      if (!w.toolStart) WriteSorDepth(w, w.last.x, w.last.y, 0.0);
      WriteSorPoint(w, "M", r.x, r.y);
      w.toolStart = false;
      w.last = r;
      break;
    case kRec3DPoint:
      if (w.last.type == kRecContourStart || w.last.z != r.z) {
        WriteSorDepth(w, r.x, r.y, (double(r.z) + w.clearance) * w.zDirection);
      } else if (!NearLast(w, r)) {
        WriteSorPoint(w, "D", r.x, r.y);
      }
      w.last = r;
      break;
    case kRecArc:
      if (w.last.type == kRecContourStart) WriteSorDepth(w, w.last.x, w.last.y, plungeZ);
      WriteSorArc(w, r);
      w.last.type = kRecArc;
      break;
    case kRecToolFeed:
      w.plungeDepth = r.y;
      w.clearance = r.z;
      break;
    case kRecTool8:
      if (!w.toolStart) WriteSorDepth(w, w.last.x, w.last.y, 0.0);
      WriteSorToolLine(w, r.z);
      w.toolStart = true;
      break;
    default:
      break;
  }
}

void Apply2DRule(TSorWriter& w, TVectorRecord r, const TVectorRecord* next) {
  switch (r.type) {
    case kRecContourStart:
      r.x = RoundToSorGrid(r.x);
      r.y = RoundToSorGrid(r.y);
      w.last = r;
      break;
    case kRecLinePoint:
    case kRec3DPoint:
      r.x = RoundToSorGrid(r.x);
      r.y = RoundToSorGrid(r.y);
      if (w.last.type == kRecContourStart) {
        if (CheckPointsCoincide(r, w.last)) {
          const bool single = next == nullptr || (next->type != kRecLinePoint && next->type != kRec3DPoint &&
                                                  next->type != kRecArc);
          if (!single) break;  // the move stays held back
          WriteSorPoint(w, "PIK", r.x, r.y);
        } else {
          WriteSorPoint(w, "M", w.last.x, w.last.y);
          WriteSorPoint(w, "D", r.x, r.y);
        }
        w.last = r;
      } else if (!NearLast(w, r)) {
        WriteSorPoint(w, "D", r.x, r.y);
        w.last = r;
      }
      break;
    case kRecArc:
      if (std::nearbyint(double(r.z) * 1000.0) == 0.0) break;
      if (w.last.type == kRecContourStart) WriteSorPoint(w, "M", w.last.x, w.last.y);
      WriteSorArc(w, r);
      w.last.type = kRecArc;
      break;
    case kRecLayer:
      if (w.zDirection != 0) WriteSorToolLine(w, double(r.x) + 1.0);
      break;
    default:
      break;
  }
}

}  // namespace

// --- the program ----------------------------------------------------------------------------------

namespace {

// Whether the records hold a curve the program has no statement for: "OB"
// cuts an arc from the current point (13); an arc about its centre, a
// Bezier segment, a curve through points, an ellipse in record form or a
// builder curve has none.
bool HasNoSorStatement(const TVectorRecord& r) { return IsLineWalkRecordType(r.type) && r.type != kRecArc; }

}  // namespace

void WriteSorProgram(const std::string& vectorFile, const std::string& sorFile, bool option, int& mode,
                     int zDirection) {
  const bool threeD = mode == kSorMode3D && zDirection != 0;
  mode = 1;  // stopped, until the program is saved whole
  // Curves without a statement are cut along the points on them (after a 3D
  // point at its depth), not as the chord to the point after them.
  std::string source = DrawingWithCurvesAsLines(vectorFile, kSorLinesFile, HasNoSorStatement);
  if (source.empty()) return;
  const float tolerance = GetArcFitTolerance();
  if (tolerance > 0.0f && std::isfinite(tolerance)) {
    // A drawing not read whole is none to save (the loop tells the failure),
    // nor one whose fit the operator stopped: the old program stays.
    if (!FitArcsToVectorFile(source, kSorFitFile, 0, 2.0 * kPi, tolerance, 10000.0)) return;
    if (option) MergeArcsToFullCircles(kSorFitFile, tolerance);
    source = kSorFitFile;
  }
  TSorWriter w;
  w.zDirection = zDirection;
  if (!BeginWholeFileSaveOrTell(w.save, sorFile)) return;
  TVectorArray records;
  if (!LoadVectorFileToBuffer(source, records)) {
    // A drawing not read whole is no program: the old file stays, and the
    // read's failure is left to the command's loop.
    plat::TPasFile read;
    plat::Assign(read, source);
    AbandonWholeFileSaveForRead(w.save, read);
    return;
  }
  BeginProgressDisplay(records.count);
  AppendSorLine(w, "PR MAIN");
  if (option) AppendSorLine(w, "RE");
  for (int32_t i = 0; i < records.count && !w.writeError; ++i) {
    const TVectorRecord r = records.records[i];
    if (threeD) {
      Apply3DRule(w, r);
    } else {
      Apply2DRule(w, r, i + 1 < records.count ? &records.records[i + 1] : nullptr);
    }
    if (CheckEscapeAbort() != 0) {
      w.aborted = true;
      break;
    }
    if ((i & 1023) == 0) UpdateProgressDisplay(i);
  }
  FreeVectorBuffer(records);
  if (w.aborted || w.writeError) {
    // A program cut short is no program: the old file stays as it was.
    if (w.writeError) ShowWholeFileSaveFailure(w.save);
    else AbandonWholeFileSave(w.save, kSaveStepWrite, 0);
    return;
  }
  // The tool leaves the work at the end: after a line, a 3D point or an arc
  // it stands at depth (an arc too, else the next program would start with
  // the tool in the material).
  if (threeD && !w.toolStart &&
      (w.last.type == kRecLinePoint || w.last.type == kRec3DPoint || w.last.type == kRecArc))
    WriteSorDepth(w, w.last.x, w.last.y, 0.0);
  if (option) AppendSorLine(w, "RA");
  AppendSorLine(w, "END");
  FlushSorOutput(w);
  if (!FinishWholeFileSave(w.save, !w.writeError)) {
    ShowWholeFileSaveFailure(w.save);
    return;
  }
  mode = 0;
}

bool HasDepthData(const std::string& vectorFile) {
  TVectorArray records;
  LoadVectorFileToBuffer(vectorFile, records);
  bool depth = false;
  for (int32_t i = 0; i < records.count && !depth; ++i) {
    const TVectorRecord& r = records.records[i];
    if (r.type >= kRecTool1 && r.type <= kRecTool8) depth = true;
    if ((r.type == kRecLinePoint || r.type == kRec3DPoint) && r.z > 0.0f && r.z != 1.0f) depth = true;
  }
  FreeVectorBuffer(records);
  return depth;
}

// --- the dialogs -----------------------------------------------------------------------------------

void ExportSorFile(const std::string& vectorFile) {
  if (CountFileRecords(vectorFile) <= 0) return;
  const std::string name = ChooseFileInKeptFolder(kSorExportFolderBlock, ".SOR", 0, 1);
  if (name.empty()) return;
  std::vector<uint8_t> block(kSorSettingsBlockBytes, 0);
  GetParamBlock(kSorSettingsBlock, block.data(), kSorSettingsBlockBytes);
  int16_t zDirection = 0;
  std::memcpy(&zDirection, block.data() + kSorZDirectionOffset, sizeof zDirection);
  TInputField fields[kInputFieldEntries];
  const auto zField = [&](TInputField& f) {
    f.caption = GetMessageText(kMsgSorZDirection, 29);
    f.value = float(std::clamp<int>(zDirection, -1, 1));
    f.kind = 'I';
    f.width = 8;
    f.decimals = 0;
    f.upperLimit = 1.0f;
    f.lowerLimit = -1.0f;
  };
  int mode = kSorMode2D;
  uint8_t count = 0;
  int zIndex = 0;
  if (HasDepthData(vectorFile)) {
    zField(fields[0]);
    mode = kSorMode3D;
    count = 1;
  } else {
    fields[0].caption = GetMessageText(kMsgSorCircles, 29);
    fields[0].value = 1.0f;
    fields[0].kind = 'B';
    fields[0].width = 5;
    fields[0].decimals = 0;
    fields[0].upperLimit = 1.0f;
    fields[0].lowerLimit = 0.0f;
    zField(fields[1]);
    zIndex = 1;
    count = 2;
  }
  if (RunInputForm(GetMessageText(kMsgSorFormTitle, -39), fields, count) == 3) return;
  const bool option = mode == kSorMode2D && fields[0].value == 1.0f;
  zDirection = int16_t(std::clamp<double>(std::nearbyint(double(fields[zIndex].value)), -1.0, 1.0));
  std::memcpy(block.data() + kSorZDirectionOffset, &zDirection, sizeof zDirection);
  PutParamBlock(kSorSettingsBlock, block.data(), kSorSettingsBlockBytes);
  WriteSorProgram(vectorFile, name, option, mode, zDirection);
}
