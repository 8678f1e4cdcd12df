// One input of the plotter outputs, shared by the libFuzzer target and the
// corpus replay test. Byte 0 chooses settings: bit 0 the separator ',',
// bit 1 switchable outputs off, bits 2-3 the plotter unit (0.025, 0.001,
// 0.0025, 0.1), bit 4 arc fitting on. The rest is the job's vector file as
// it stands (a torn last record included). Every machine variant, the plot
// file and the ".OUT" file are written from it into files.
// What must hold: every variant writes a file (vhf CNC 950 writes nothing
// for a job of fewer than two records; a variant that sends the change
// station as the pen number writes nothing for a job with a tool at station
// 0, and the plot file nothing for a job that chooses a pen below 1) that
// ends in CR LF (TEETZ 3D in ';' or ','), holds no text of a non-finite
// number and no coordinate beyond the plotter range, and never lowers the
// pen after "SP0;"; the plot file changes pens only with the pen up, and
// it and ".OUT" end with their end lines.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "machine/hpgl_variants.h"
#include "machine/hpgl_writer.h"
#include "machine/plot_exports.h"
#include "machine/plotter_settings.h"
#include "platform/files.h"
#include "fuzz_verdict.h"
#include "scratch_file.h"

namespace fuzzinput {

struct THpglOutputRun {
  bool sound = true;
  std::string fault;  // the first promise broken
  size_t bytesWritten = 0;
};

// Whether the job's whole records choose a pen below 1: a tool record (157)
// whose station rounds below 1 (a non-finite one counts as 0), and with
// layers a layer record (128) whose finite layer rounds below 0.
inline bool JobChoosesNoPen(const uint8_t* job, size_t size, bool layers) {
  for (size_t at = 0; at + 13 <= size; at += 13) {
    float x = 0, z = 0;
    std::memcpy(&x, job + at + 1, 4);
    std::memcpy(&z, job + at + 9, 4);
    if (job[at] == 157 && !(std::isfinite(z) && z > 0.5f)) return true;
    if (layers && job[at] == 128 && std::isfinite(x) && x < -0.5f) return true;
  }
  return false;
}

// A pen-down move after the pen was put away ("SP0;"), or a pen
// change while the pen is down.
inline std::string PenFault(const std::string& text, bool penUpBeforeChange) {
  const size_t away = text.find("SP0;");
  if (away != std::string::npos && text.find("PD", away) != std::string::npos) return "a pen-down move after SP0";
  if (!penUpBeforeChange) return "";
  bool down = false;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find("\r\n", at), text.size());
    const std::string line = text.substr(at, end - at);
    if (line.rfind("PD", 0) == 0) down = true;
    if (line.rfind("PU", 0) == 0) down = false;
    if (line.rfind("SP", 0) == 0 && down) return "a pen change with the pen down";
    at = end + 2;
  }
  return "";
}

inline THpglOutputRun WriteHpglInput(const uint8_t* data, size_t size) {
  THpglOutputRun run;
  if (size < 1) return run;
  const uint8_t choice = data[0];
  WriteInput("FUZZJOB.TMP", data + 1, size - 1);
  TPlotterSettings s;
  MakePlotterSettingsDefaults(s);
  if ((choice & 1) != 0) s.CoordSeparator = ',';
  if ((choice & 2) != 0) s.AuxOption1 = s.AuxOption2 = 'N';
  const float units[4] = {0.025f, 0.001f, 0.0025f, 0.1f};
  s.PlotterUnit = units[(choice >> 2) & 3];
  StorePlotterSettings(s);
  uint8_t block0[153] = {};
  GetParamBlock(0, block0, sizeof block0);
  const float tolerance = (choice & 16) != 0 ? 0.05f : 0.0f;
  std::memcpy(block0 + 27, &tolerance, 4);
  PutParamBlock(0, block0, sizeof block0);
  bool (*savedEscape)() = PlotterEscapeHook;
  PlotterEscapeHook = [] { return false; };
  static const std::regex kTooLong(R"(\d{9,})");
  // A non-finite number as printf writes it, where a number stands: after a
  // command letter, "=" or a separator, before a separator or the end. A
  // tool name written into the output ("Stinfel") is no number.
  static const std::regex kNotFinite(R"((^|[A-Z=:,; \r\n+-])(nan|inf)(?=[,; \r\n]|$))");
  const bool twoRecords = (size - 1) / 13 >= 2;
  const bool stationZero = JobChoosesNoPen(data + 1, size - 1, false);
  const bool noPen = twoRecords && JobChoosesNoPen(data + 1, size - 1, true);
  for (int n = 1; n <= kHpglMenuVariants; ++n) {
    const THpglVariant v = GetHpglMenuEntry(n)->variant;
    std::remove(plat::HostPathOf("FUZZOUT.TXT").c_str());
    THpglJobState* st = new THpglJobState;
    InitHpglJobState(*st, v, s);
    st->outputName = "FUZZOUT.TXT";
    std::string input = "FUZZJOB.TMP";
    bool refused = GetHpglMenuEntry(n)->penByNumber && stationZero;
    if (v == 4 || v == 9 || v == 14) {
      input = FitArcsForHpgl(input);
      if (input.empty()) {
        // A job that is no whole number of records cannot be read whole:
        // nothing is plotted (the writer stops before its output).
        delete st;
        ErrorCode = 0;
        if ((size - 1) % 13 == 0) BreakRun(run, "variant " + std::to_string(v) + ": a whole job refused");
        continue;
      }
      // The writer reads the fitted job: its tool records decide.
      const std::string fitted = ReadScratchFile(input);
      refused = GetHpglMenuEntry(n)->penByNumber &&
                JobChoosesNoPen(reinterpret_cast<const uint8_t*>(fitted.data()), fitted.size(), false);
    }
    RunHpglJob(*st, input);
    delete st;
    ErrorCode = 0;
    const std::string text = ReadScratchFile("FUZZOUT.TXT");
    run.bytesWritten += text.size();
    const std::string what = "variant " + std::to_string(v) + ": ";
    if (refused) {
      if (!text.empty()) BreakRun(run, what + "a tool at station 0 was not refused");
    } else if (text.empty()) {
      if (v != 10 || twoRecords) BreakRun(run, what + "no output");
    } else if (v == 5 ? text.back() != ';' && text.back() != ',' : text.size() < 2 || text.substr(text.size() - 2) != "\r\n")
      BreakRun(run, what + "torn end");
    if (std::regex_search(text, kNotFinite))
      BreakRun(run, what + "a non-finite number");
    if (std::regex_search(text, kTooLong)) BreakRun(run, what + "a number beyond the range");
    if (v == kHpglPlainVariant)
      if (const std::string pen = PenFault(text, true); !pen.empty()) BreakRun(run, what + pen);
  }
  std::remove(plat::HostPathOf("FUZZOUT.PLT").c_str());
  const bool plotWritten = WritePlotFile("FUZZJOB.TMP", "FUZZOUT.PLT");
  const std::string plot = ReadScratchFile("FUZZOUT.PLT");
  if (noPen) {
    if (plotWritten || !plot.empty()) BreakRun(run, "plot file: a pen below 1 was not refused");
  } else {
    if (plot.rfind("IN;\r\n", 0) != 0) BreakRun(run, "plot file: no start");
    if (twoRecords && plot.find("SP0;\r\n") != plot.size() - 6) BreakRun(run, "plot file: no end");
  }
  if (std::regex_search(plot, kTooLong)) BreakRun(run, "plot file: a number beyond the range");
  if (const std::string pen = PenFault(plot, true); !pen.empty()) BreakRun(run, "plot file: " + pen);
  WriteOutFile("FUZZJOB.TMP", "FUZZOUT.OUT");
  const std::string out = ReadScratchFile("FUZZOUT.OUT");
  if (out.rfind("3072,0,0\r\n", 0) != 0 || out.size() < 7 || out.substr(out.size() - 7) != "2,0,0\r\n")
    BreakRun(run, ".OUT: no start or end");
  if (std::regex_search(out, kTooLong)) BreakRun(run, ".OUT: a number beyond the range");
  PlotterEscapeHook = savedEscape;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
