// Mastercam NCI export.
// Sections: number formats; the writer state and its lines; the body; the
// file and the dialogs.
#include "exchange/nci_export.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "frame/arc_fit_setting.h"
#include "frame/data_slots.h"
#include "frame/file_helpers.h"
#include "frame/math_constants.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "model/curve_records.h"
#include "model/drawing_file.h"
#include "model/vector_records.h"
#include "paths/vector_cleanup.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"
#include "view/view_transform.h"

// --- number formats ----------------------------------------------------------------------

std::string FormatNciInteger(double value) {
  if (!std::isfinite(value)) value = 0.0;
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", std::nearbyint(value));
  std::string s = text;
  if (s == "-0") s = "0";
  return s;
}

std::string FormatNciReal(double value) {
  if (!std::isfinite(value)) value = 0.0;
  char text[400];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string s = text;
  const size_t point = s.find('.');
  if (point != std::string::npos) {
    while (s.size() > point + 1 && s.back() == '0') s.pop_back();
  }
  if (s == "-0.") s = "0.";
  if (s.find('.') == std::string::npos) s += '.';
  return s;
}

// --- the writer state and its lines ------------------------------------------------------

namespace {

constexpr size_t kNciOutputBufferBytes = 8000;
constexpr float kNciGrid = 1000.0f;  // x and y are written on a 0.001 grid

struct TNciWriter {
  TWholeFileSave save;
  std::string buffer;
  bool failed = false;
  float values[3] = {};
  TVectorRecord last{kRecContourStart, 0.0f, 0.0f, 0.0f};
  TVectorRecord contourStart{kRecContourStart, 0.0f, 0.0f, 0.0f};
  bool approach = true;
  int32_t lastTool = 0;
  int32_t tool = 0;
  double speed = 1000.0, lastSpeed = 1000.0;
  double lastFeed = 0.0;
  double feedXY = 1.0, plungeFeed = 1.0, plungeDepth = 0.0, clearance = 0.0;
  bool firstTool = true;
  TVectorRecord arc{};
  bool arcPending = false;
  // The highest rapid (type 27) height since the last approach, in record
  // z (below the surface positive); none for a plain contour start.
  float rapidLift = std::numeric_limits<float>::infinity();
  // Arcs from the current point, Bezier curves, curves through points and
  // elliptic arcs: cut along the points on them.
  TCurveWalker curves;
};

// The plane the tool travels in to the next contour: the clearance plane,
// or a rapid's own height above it.
float NciTravelZ(const TNciWriter& w) { return std::min(float(-w.clearance), w.rapidLift); }

void FlushNciOutput(TNciWriter& w) {
  if (w.buffer.empty() || w.failed) {
    w.buffer.clear();
    return;
  }
  if (!PutWholeFileBytes(w.save, w.buffer.data(), uint32_t(w.buffer.size()))) w.failed = true;
  w.buffer.clear();
}

void AppendNciLine(TNciWriter& w, const std::string& line) {
  w.buffer += line;
  w.buffer += "\r\n";
  if (w.buffer.size() >= kNciOutputBufferBytes) FlushNciOutput(w);
}

void AppendNciEntry(TNciWriter& w, const char* code, const std::string& parameters) {
  AppendNciLine(w, code);
  AppendNciLine(w, parameters);
}

std::string NciFields(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& f : fields) {
    if (!line.empty()) line += ' ';
    line += f;
  }
  return line;
}

std::string NciToolLine(const TNciWriter& w) {
  const std::string t = FormatNciInteger(w.tool);
  return NciFields({"0", "1", "1", t, t, t, "0", FormatNciInteger(w.speed), FormatNciReal(w.feedXY), "0",
                    FormatNciReal(0), FormatNciReal(0), FormatNciReal(0), FormatNciReal(w.values[0]),
                    FormatNciReal(w.values[1]), FormatNciReal(w.values[2]), "0", FormatNciReal(1)});
}

std::string NciRapidLine(const TVectorRecord& r) {
  return NciFields({"0", FormatNciReal(r.x), FormatNciReal(r.y), FormatNciReal(-double(r.z)), FormatNciReal(-2)});
}

void WriteNciRapid(TNciWriter& w, const TVectorRecord& r) {
  if (w.tool != w.lastTool) {
    if (w.firstTool) {
      // The first tool's "1001" stands for the retract that brought it; a
      // rapid to another place (a clearance of 0, where no retract comes
      // first) still goes out behind the tool line, or the plunge would
      // start from where the machine stood.
      AppendNciLine(w, "1001");
      w.firstTool = false;
      const bool elsewhere = r.x != w.last.x || r.y != w.last.y;
      w.lastTool = w.tool;
      w.lastSpeed = w.speed;
      AppendNciLine(w, NciToolLine(w));
      if (elsewhere) AppendNciEntry(w, "0", NciRapidLine(r));
      w.last = r;
      return;
    } else {
      AppendNciEntry(w, "0", NciRapidLine(r));
      AppendNciLine(w, "1002");
    }
    w.lastTool = w.tool;
    w.lastSpeed = w.speed;
    AppendNciLine(w, NciToolLine(w));
  } else {
    AppendNciEntry(w, "0", NciRapidLine(r));
  }
  w.last = r;
}

double NciFeedField(TNciWriter& w, double feed) {
  if (feed != w.lastFeed) {
    w.lastFeed = feed;
    return feed * 1000.0;
  }
  return -1.0;
}

void WriteNciFeed(TNciWriter& w, const TVectorRecord& r, double feed) {
  const double fr = NciFeedField(w, feed);
  AppendNciEntry(w, "1", NciFields({"0", FormatNciReal(r.x), FormatNciReal(r.y), FormatNciReal(-double(r.z)),
                                    FormatNciReal(fr)}));
  w.last = r;
}

void WriteNciArc(TNciWriter& w, const TVectorRecord& end) {
  const double fr = NciFeedField(w, w.feedXY);
  AppendNciEntry(w, w.arc.z == 0.0f ? "2" : "3",
                 NciFields({"0", "0", FormatNciReal(end.x), FormatNciReal(end.y), FormatNciReal(w.arc.x),
                            FormatNciReal(w.arc.y), FormatNciReal(-double(w.last.z)), FormatNciReal(fr)}));
  w.last.x = end.x;
  w.last.y = end.y;
  DrawSquareMark(1, end.x, end.y);
  MoveToWorldPoint(end.x, end.y);
}

void ApproachNciStart(TNciWriter& w, float targetZ) {
  if (!w.approach) return;
  const float c = NciTravelZ(w);
  if (w.last.z != c) {
    w.last.z = c;
    WriteNciRapid(w, w.last);
  }
  w.contourStart.z = c;
  WriteNciRapid(w, w.contourStart);
  if (targetZ > c) {
    w.contourStart.z = targetZ;
    WriteNciFeed(w, w.contourStart, w.plungeFeed);
  }
  w.approach = false;
  w.rapidLift = std::numeric_limits<float>::infinity();
}

// The arc whose centre came before, ending at end, after the approach to
// targetZ; false when no arc is pending.
bool WritePendingNciArc(TNciWriter& w, const TVectorRecord& end, float targetZ) {
  if (!w.arcPending) return false;
  ApproachNciStart(w, targetZ);
  WriteNciArc(w, end);
  w.arcPending = false;
  return true;
}

void WriteNciHeader(TNciWriter& w) {
  std::string zeros;
  for (int i = 0; i < 10; ++i) zeros += i == 0 ? FormatNciReal(0) : " " + FormatNciReal(0);
  AppendNciEntry(w, "1011", zeros);
  AppendNciEntry(w, "1012", "0 0 1 0 0 0 0 0 0 0");
  AppendNciEntry(w, "1013",
                 NciFields({FormatNciInteger(0), FormatNciReal(10), FormatNciReal(0), "1", "0", "0", "0", "0", "2",
                            "C:\\"}));
}

void WriteNciTrailer(TNciWriter& w) {
  AppendNciEntry(w, "1003",
                 NciFields({FormatNciReal(w.values[0]), FormatNciReal(w.values[1]), FormatNciReal(w.values[2])}));
}

float RoundToNciGrid(float v) { return float(std::nearbyint(double(v) * kNciGrid) / kNciGrid); }

// --- the body ----------------------------------------------------------------------------------

void WriteNciRecordOf(TNciWriter& w, const TVectorRecord& record) {
  switch (record.type) {
    case kRecArcCentre:
      w.arc = record;
      w.arcPending = true;
      break;
    case kRecLinePoint: {
      if (WritePendingNciArc(w, record, float(w.plungeDepth))) break;
      TVectorRecord r = record;
      r.x = RoundToNciGrid(r.x);
      r.y = RoundToNciGrid(r.y);
      if (r.x != w.last.x || r.y != w.last.y || w.last.z != float(w.plungeDepth)) {
        ApproachNciStart(w, float(w.plungeDepth));
        LineOrDotToWorldPoint(r.x, r.y);
        r.z = float(w.plungeDepth);
        WriteNciFeed(w, r, w.feedXY);
      }
      break;
    }
    case kRecContourStart:
    case kRecAltContourStart:
      // A rapid record (as the 3D NCI import writes them) starts a contour
      // like 11: the tool lifts and travels there rather than cutting its
      // way to the next point; its own height is kept when it lies above
      // the clearance plane.
      MoveToWorldPoint(record.x, record.y);
      if (record.type == kRecContourStart) {
        w.rapidLift = std::numeric_limits<float>::infinity();
      } else {
        const float z = record.z;  // a copy: the records are packed
        if (std::isfinite(z)) w.rapidLift = std::min(w.rapidLift, z);
      }
      w.contourStart = record;
      w.contourStart.z = NciTravelZ(w);
      w.approach = true;
      break;
    case kRec3DPoint: {
      if (WritePendingNciArc(w, record, w.contourStart.z)) break;
      TVectorRecord r = record;
      r.x = RoundToNciGrid(r.x);
      r.y = RoundToNciGrid(r.y);
      if (r.x == w.last.x && r.y == w.last.y && r.z == w.last.z) break;
      ApproachNciStart(w, w.contourStart.z);
      if (r.x == w.last.x && r.y == w.last.y) {
        WriteNciFeed(w, r, w.plungeFeed);
      } else {
        LineOrDotToWorldPoint(r.x, r.y);
        WriteNciFeed(w, r, w.feedXY);
      }
      break;
    }
    // A feed of 0 or less (or no number) is none: the feed before it stays,
    // so that no move goes out without a feed.
    case kRecTool6:
      if (record.z > 0.0f && std::isfinite(record.z)) w.plungeFeed = record.z;
      break;
    case kRecToolFeed:
      if (record.x > 0.0f && std::isfinite(record.x)) w.feedXY = record.x;
      w.plungeDepth = record.y;
      w.clearance = record.z;
      break;
    case kRecTool8: {
      w.speed = record.x;
      const double t = std::nearbyint(double(record.z));
      w.tool = std::isfinite(t) && std::fabs(t) < 1.0e9 ? int32_t(t) : 0;
      break;
    }
    default:
      break;
  }
}

void TakeNciCurvePoints(void* context, const TVectorRecord* points, int32_t count, bool) {
  TNciWriter& w = *static_cast<TNciWriter*>(context);
  for (int32_t i = 0; i < count; ++i) {
    w.curves.current = points[i];
    WriteNciRecordOf(w, points[i]);
  }
}

// One record of the source. An arc centre goes out as an NCI arc; every
// other curve record becomes the moves along its points, so that no curve
// is cut as its chord.
void WriteNciRecord(TNciWriter& w, const TVectorRecord& record) {
  if (record.type != kRecArcCentre) {
    // A curve in a 3D path stays at the depth of the point it starts from.
    w.curves.pointsAs3D = w.curves.current.type == kRec3DPoint;
    if (WalkRecordAsLines(w.curves, record, TCurveSink{&w, nullptr, TakeNciCurvePoints}, false)) return;
  }
  WriteNciRecordOf(w, record);
  if (IsContourPointType(record.type) || record.type == kRecAltContourStart) w.curves.current = record;
}

// The file the body reads: the drawing, or its arcs fitted into a work file
// when the settings ask for them. False when the fit could not read or
// write its files whole (ErrorCode tells it).
bool PrepareNciSource(const std::string& vectorFile, std::string& source) {
  source = vectorFile;
  const float tolerance = GetArcFitTolerance();
  if (!(tolerance > 0.0f && std::isfinite(tolerance))) return true;
  source = kNciFitFile;
  return FitArcsToVectorFile(vectorFile, kNciFitFile, 1, 2.0 * kPi, tolerance, 10000.0);
}

// The records of source as NCI lines; false when source could not be read
// whole (a stop by Esc is no failure: the program ends where it stopped).
bool WriteNciBody(TNciWriter& w, const std::string& source) {
  int slot = 0;
  OpenDataFileSlot(source, 1, slot, 0);
  if (slot == 0) return false;
  TRecordBuffer buffer;
  AllocRecordBuffer(1, buffer, 1);
  const int32_t total = DataFileSlotSize(slot);
  BeginProgressDisplay(total);
  SetPenColor(13);
  SetRopCopy();
  int32_t done = 0;
  bool stopped = false;
  while (!stopped && done < total) {
    int32_t read = 0;
    ReadDataFileSlot(slot, buffer, kSlotBlockRecords, read);
    if (read <= 0) break;
    for (int32_t i = 0; i < read; ++i) {
      TVectorRecord record;
      std::memcpy(&record, buffer.bytes.data() + size_t(i) * sizeof record, sizeof record);
      WriteNciRecord(w, record);
      if (CheckEscapeAbort() != 0) {
        stopped = true;
        break;
      }
    }
    done += read;
    UpdateProgressDisplay(done);
  }
  // A curve through points still open at the end ends at its last point.
  if (!stopped) {
    w.curves.pointsAs3D = w.curves.current.type == kRec3DPoint;
    FinishCurveWalk(w.curves, TCurveSink{&w, nullptr, TakeNciCurvePoints});
  }
  AllocRecordBuffer(1, buffer, 0);
  CloseDataFileSlot(slot);
  return stopped || done >= total;
}

}  // namespace

// --- the file and the dialogs ----------------------------------------------------------------

bool WriteNciProgram(const std::string& vectorFile, const std::string& nciFile, const float (&values)[3]) {
  TNciWriter w;
  for (int i = 0; i < 3; ++i) w.values[i] = values[i];
  // A drawing that could not be read whole is no program to save: the old
  // file stays and the read's failure is left to the command's loop.
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  std::string source;
  if (!PrepareNciSource(vectorFile, source)) return false;
  if (!BeginWholeFileSaveOrTell(w.save, nciFile)) return false;
  WriteNciHeader(w);
  if (!WriteNciBody(w, source)) {
    plat::TPasFile read;
    plat::Assign(read, source);
    AbandonWholeFileSaveForRead(w.save, read);
    return false;
  }
  ErrorCode = before;
  WriteNciTrailer(w);
  FlushNciOutput(w);
  if (!FinishWholeFileSave(w.save, !w.failed)) {
    ShowWholeFileSaveFailure(w.save);
    return false;
  }
  return true;
}

void WriteNciFile(const std::string& vectorFile, const std::string& nciFile) {
  static_assert(kNciMachineValueOffset + 12 <= kNciMachineBlockBytes);
  std::vector<uint8_t> block(kNciMachineBlockBytes, 0);
  GetParamBlock(kNciMachineBlock, block.data(), kNciMachineBlockBytes);
  float values[4] = {};
  std::memcpy(values, block.data() + kNciMachineValueOffset, 3 * sizeof(float));
  const std::string captions[4] = {GetMessageText(kMsgNciValue1, -39), GetMessageText(kMsgNciValue2, -39),
                                   GetMessageText(kMsgNciValue3, -39), ""};
  uint8_t exitCode = 0;
  EditFourValues(GetMessageText(kMsgNciValuesTitle, -39), 3, captions, values, exitCode);
  if (exitCode == 3) return;
  std::memcpy(block.data() + kNciMachineValueOffset, values, 3 * sizeof(float));
  PutParamBlock(kNciMachineBlock, block.data(), kNciMachineBlockBytes);
  EraseMouseCursor();
  const float machine[3] = {values[0], values[1], values[2]};
  WriteNciProgram(vectorFile, nciFile, machine);
}

void ExportNciFile(const std::string& vectorFile) {
  if (CountFileRecords(vectorFile) <= 0) return;
  const std::string name = ChooseFileInKeptFolder(kNciExportFolderBlock, ".NCI", 0, 1);
  if (name.empty()) return;
  WriteNciFile(vectorFile, name);
}
