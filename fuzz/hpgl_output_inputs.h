// One input of the plotter outputs, shared by the libFuzzer target and the
// corpus replay test. Byte 0 chooses settings: bit 0 the separator ',',
// bit 1 switchable outputs off, bits 2-3 the plotter unit (0.025, 0.001,
// 0.0025, 0.1), bit 4 arc fitting on. The rest is the job's vector file as
// it stands (a torn last record included). Every machine variant, the plot
// file and the ".OUT" file are written from it into files.
// What must hold: every variant writes a file (vhf CNC 950 writes nothing
// for a job of fewer than two records) that ends in CR LF (TEETZ 3D in ';'
// or ','), holds no text of a non-finite number and no coordinate beyond
// the plotter range; the plot file and ".OUT" end with their end lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "frame/param_file.h"
#include "fuzz_inputs.h"
#include "machine/hpgl_variants.h"
#include "machine/hpgl_writer.h"
#include "machine/plot_exports.h"
#include "machine/plotter_settings.h"
#include "platform/files.h"

namespace fuzzinput {

struct THpglOutputRun {
  bool sound = true;
  std::string fault;  // the first promise broken
  size_t bytesWritten = 0;
};

inline std::string ReadHpglOutput(const std::string& name) {
  std::ifstream in(plat::HostPathOf(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void BreakHpglOutput(THpglOutputRun& run, const std::string& fault) {
  if (run.sound) run.fault = fault;
  run.sound = false;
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
  for (int n = 1; n <= kHpglMenuVariants; ++n) {
    const THpglVariant v = GetHpglMenuEntry(n)->variant;
    THpglJobState* st = new THpglJobState;
    InitHpglJobState(*st, v, s);
    st->outputName = "FUZZOUT.TXT";
    std::string input = "FUZZJOB.TMP";
    if (v == 4 || v == 9 || v == 14) input = FitArcsForHpgl(input);
    RunHpglJob(*st, input);
    delete st;
    ErrorCode = 0;
    const std::string text = ReadHpglOutput("FUZZOUT.TXT");
    run.bytesWritten += text.size();
    const std::string what = "variant " + std::to_string(v) + ": ";
    if (text.empty()) {
      if (v != 10 || (size - 1) / 13 >= 2) BreakHpglOutput(run, what + "no output");
    } else if (v == 5 ? text.back() != ';' && text.back() != ',' : text.size() < 2 || text.substr(text.size() - 2) != "\r\n")
      BreakHpglOutput(run, what + "torn end");
    if (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos)
      BreakHpglOutput(run, what + "a non-finite number");
    if (std::regex_search(text, kTooLong)) BreakHpglOutput(run, what + "a number beyond the range");
  }
  WritePlotFile("FUZZJOB.TMP", "FUZZOUT.PLT");
  const std::string plot = ReadHpglOutput("FUZZOUT.PLT");
  if (plot.rfind("IN;\r\n", 0) != 0) BreakHpglOutput(run, "plot file: no start");
  if ((size - 1) / 13 >= 2 && plot.find("SP0;\r\n") != plot.size() - 6) BreakHpglOutput(run, "plot file: no end");
  if (std::regex_search(plot, kTooLong)) BreakHpglOutput(run, "plot file: a number beyond the range");
  WriteOutFile("FUZZJOB.TMP", "FUZZOUT.OUT");
  const std::string out = ReadHpglOutput("FUZZOUT.OUT");
  if (out.rfind("3072,0,0\r\n", 0) != 0 || out.size() < 7 || out.substr(out.size() - 7) != "2,0,0\r\n")
    BreakHpglOutput(run, ".OUT: no start or end");
  if (std::regex_search(out, kTooLong)) BreakHpglOutput(run, ".OUT: a number beyond the range");
  PlotterEscapeHook = savedEscape;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
