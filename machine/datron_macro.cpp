// The DATRON macro export: option form, arc fitting, header, tool list and
// the body written record by record.
#include "machine/datron_macro.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "frame/checked_files.h"
#include "frame/data_slots.h"
#include "frame/defaults.h"
#include "frame/file_helpers.h"
#include "frame/layer_colours.h"
#include "frame/main_window.h"
#include "frame/messages.h"
#include "frame/param_file.h"
#include "frame/program_state.h"
#include "frame/whole_file_save.h"
#include "frame/window_draw.h"
#include "machine/hpgl_writer.h"
#include "machine/plotter_settings.h"
#include "model/arcs_to_points.h"
#include "paths/tool_block_sort.h"
#include "paths/tool_table.h"
#include "paths/vector_cleanup.h"
#include "ui/common_dialogs.h"
#include "ui/file_dialogs.h"
#include "ui/input_form.h"
#include "view/view_transform.h"

bool (*DatronEscapeHook)() = [] { return CheckEscapeAbort() != 0; };

namespace {

constexpr int kDatronBlockRecords = 5000;
constexpr int kDatronFileDialogKind = 10;
constexpr const char* kDatronArcFittedName = "VekAR2.TMP";

struct TDatronPoint {
  double x = 0, y = 0, z = 0;
};

struct TDatronWriter {
  TDatronWriter(std::string& text, bool numbers) : out(text), toolNumbers(numbers) {}
  std::string& out;
  bool toolNumbers;
  TDatronPoint cur;
  TDatronPoint pending;
  bool hasPending = false;
  bool arcJust = false;
  double cutDepth = 0;
  double clearance = 0.5;
  double safeZ = 0.5;
  double xyFeed = 1.0, zFeed = 1.0;
  bool feedChanged = true;
  double spindle = 30000;
  bool speedChanged = true;
  double lastTool = 0;
  double tipRadius = 0;

  void Line(const std::string& text) {
    if (text.empty()) return;
    out += text;
    out += "\r\n";
  }
  void Point(const char* head, double x, double y, double z) {
    Line(std::string(head) + DatronReal(x) + "," + DatronReal(y) + "," + DatronReal(safeZ - z) + ",0,0;");
    cur = {x, y, z};
  }
  void Rapid(double x, double y, double z) { Point("Axyz 1,", x, y, z); }
  void Feed(double x, double y, double z) {
    if (feedChanged) {
      Line("Vorschub " + DatronReal(xyFeed) + ", " + DatronReal(zFeed) + ", " + DatronReal(xyFeed) + ", " +
           DatronReal(xyFeed) + ";");
      feedChanged = false;
    }
    if (speedChanged) {
      const double k = std::isfinite(spindle) ? std::clamp(spindle / 1000.0, -1e9, 1e9) : 0.0;
      Line("Drehzahl 3, " + std::to_string(RoundHalfEven(k)) + ", 0, 0;");
      speedChanged = false;
    }
    Point("Axyz 0,", x, y, z);
  }
  void Lift() {
    if (cur.z != 0) {
      cur.z = 0;
      Rapid(cur.x, cur.y, 0);
    }
  }
  void Resolve(double d) {
    if (!hasPending) return;
    Lift();
    Rapid(pending.x, pending.y, 0);
    if (d > 0) Feed(pending.x, pending.y, d);
    hasPending = false;
  }
  static int64_t RoundHalfEven(double v) { return int64_t(std::nearbyint(v)); }

  void Handle(const TVectorRecord& r) {
    switch (r.type) {
      case 10:
        if (arcJust && std::fabs(double(r.x) - cur.x) <= 0.001 && std::fabs(double(r.y) - cur.y) <= 0.001) {
          arcJust = false;
          break;
        }
        Resolve(cutDepth);
        LineToWorldPoint(r.x, r.y);
        Feed(r.x, r.y, cutDepth);
        arcJust = false;
        break;
      case 11:
        MoveToWorldPoint(r.x, r.y);
        pending = {r.x, r.y, r.z};
        hasPending = true;
        arcJust = false;
        break;
      case 12:
        Resolve(0);
        LineToWorldPoint(r.x, r.y);
        Feed(r.x, r.y, double(r.z) + clearance);
        arcJust = false;
        break;
      case 13: {
        Resolve(cutDepth);
        const double radius = r.x, start = r.y, sweep = r.z;
        double ex = cur.x, ey = cur.y;
        ComputeArcEndPoint(cur.x, cur.y, radius, start, sweep, ex, ey);
        if (std::isfinite(ex) && std::isfinite(ey)) {
          DrawSquareMark(1, float(ex), float(ey));
          MoveToWorldPoint(float(ex), float(ey));
          cur.x = ex;
          cur.y = ey;
        }
        const double a = start * 180.0 / std::numbers::pi, s = sweep * 180.0 / std::numbers::pi;
        Line("Kreis " + DatronReal(2.0 * radius) + ",0,0," + (sweep > 0 ? "0," : "-360,") + DatronReal(a) + "," +
             DatronReal(a + s) + ",0,0,2,1,0;");
        arcJust = true;
        break;
      }
      case 150:
        tipRadius = r.y;
        break;
      case 155:
        if (r.z > 0) zFeed = r.z;
        break;
      case 156:
        xyFeed = r.x;
        feedChanged = true;
        cutDepth = double(r.y) + double(r.z);
        clearance = r.z;
        safeZ = r.z;
        break;
      case 157:
        speedChanged = double(r.x) != spindle;
        spindle = r.x;
        if (double(r.z) != lastTool) {
          lastTool = r.z;
          Lift();
          const double n = std::isfinite(lastTool) ? std::clamp(lastTool, -1e6, 1e6) : 0.0;
          Line("Werkzeug " + std::to_string(toolNumbers ? RoundHalfEven(n) : 0) + ", 0, 0, 1;");
          Line("Fdurch " + DatronReal(2.0 * tipRadius) + ", 0.2, 1;");
        }
        break;
      default:
        break;
    }
  }
};

float ArcTolerance() {
  uint8_t block0[153] = {};
  GetParamBlock(0, block0, sizeof block0);
  float tolerance = 0;
  std::memcpy(&tolerance, block0 + 27, sizeof tolerance);
  return tolerance;
}

}  // namespace

std::string DatronReal(double v) {
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, -1e12, 1e12);
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

bool WriteDatronMacroText(const std::string& inputName, bool toolNumbers, std::string& out) {
  std::string date, time;
  FormatDate(date);
  FormatTimeOfDay(time);
  TDatronWriter w(out, toolNumbers);
  w.Line("!Marvek, Tannwerd " + date + time + "!");
  w.Line("!Bearbeitungsnullpunkt (Z=0) = Materialoberfl\xE4" "che!");
  w.Line(" ");
  w.Line("_sprache 0;");
  w.Line("Dimension 1;");
  w.Line(" ");
  // The tool list.
  {
    auto tools = std::make_unique<TToolRecord[]>(kToolCount);
    TToolRecord(&list)[kToolCount] = *reinterpret_cast<TToolRecord(*)[kToolCount]>(tools.get());
    for (int i = 0; i < kToolCount; ++i) SetToolRecordDefaults(list[i], MapLayerToColorIndex(i));
    int32_t positions[kToolCount] = {};
    int32_t count = 0;
    int slot = 0;
    OpenDataFileSlot(inputName, 1, slot, 0);
    if (slot != 0) {
      ReadToolRecordsFromSlot(list, positions, count, slot);
      CloseDataFileSlot(slot);
    }
    for (int32_t i = 0; i < count && i < kToolCount; ++i) w.Line(";!(" + FormatToolLine(list[i]) + ")!");
    if (count > 0) w.Line(" ");
  }
  TFileRec f;
  const TErrorCode before = ErrorCode;
  ErrorCode = 0;
  AssignFileChecked(f, inputName);
  if (ErrorCode == 0) ResetFileChecked(f, kVectorRecordSize, 0);
  const bool open = ErrorCode == 0;
  ErrorCode = before;
  if (!open) return true;
  SetDrawColorAndMode(kCopyMode, 13);
  w.clearance = 0.5;
  w.safeZ = 0.5;
  w.Rapid(0, 0, 0);
  std::vector<TVectorRecord> block(kDatronBlockRecords);
  bool stopped = false;
  uint16_t got = 0;
  do {
    got = ReadBlockChecked(f, block.data(), kDatronBlockRecords);
    for (uint16_t i = 0; i < got; ++i) w.Handle(block[i]);
    if (DatronEscapeHook()) stopped = true;
  } while (!stopped && got == kDatronBlockRecords);
  CloseFileChecked(f);
  if (stopped) return false;
  w.cur.z = 0;
  w.Rapid(w.cur.x, w.cur.y, 0);
  w.Rapid(0, 0, 0);
  w.Line(" ; !Programmende!");
  return true;
}

bool WriteDatronMacro(const std::string& inputName, const std::string& outputName) {
  TPlotterSettings s;
  LoadPlotterSettings(s);
  TInputField f[kInputFieldEntries];
  SetMessageField(f[0], kMsgDatronToolNumber, 'B', s.ToolNumberOption == 'J' ? 1.0f : 0.0f, 0, 1, 5, 0, "", 0, 0);
  if (RunInputForm(GetMessageLine(kMsgDatronOptionsTitle), f, 1) == 3) return false;
  s.ToolNumberOption = f[0].value >= 0.5f ? 'J' : 'N';
  StorePlotterSettings(s);
  std::string input = inputName;
  const float tolerance = ArcTolerance();
  if (tolerance > 0 && std::isfinite(tolerance)) {
    FitArcsToVectorFile(inputName, kDatronArcFittedName, 0, 2.0 * std::numbers::pi, tolerance, 10000.0);
    input = kDatronArcFittedName;
  }
  std::string text;
  EraseMouseCursor();
  WriteDatronMacroText(input, s.ToolNumberOption == 'J', text);
  // A file broken off by Esc keeps what was written, without the return moves.
  return SaveWholeFileBytes(outputName, text.data(), text.size());
}

void ExportDatronMacro(const std::string& inputName) {
  if (CountFileRecords(inputName) <= 0) return;
  std::string chosen;
  RunFileDialog(GetExportFolder(), ".MCR", kDatronFileDialogKind, chosen, 1);
  if (chosen.empty()) return;
  StoreExportFolderOf(chosen);
  WriteDatronMacro(inputName, chosen);
}
