// One input of the laser and DATRON writers, shared by the libFuzzer target
// and the corpus replay test. Byte 0 chooses: bit 0 the Trotec Professional
// (else the Speedy), bit 1 arc fitting on, bit 2 the port's settings kept
// but the file written. The rest is the job's vector file as it stands (a
// torn last record included). The laser writes it placed at (5, 5) on a
// working area of 3000 x 2000 mm; the DATRON writer writes its macro text.
// What must hold: the laser writes nothing when a point leaves the area,
// else a stream that begins "IN", ends "EC", holds no text of a non-finite
// number or a number beyond nine digits, and whose every "PA" point lies
// inside the area; the DATRON text holds no empty line and no non-finite
// number and ends with " ; !Programmende!".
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
#include "machine/datron_macro.h"
#include "machine/laser_output.h"
#include "machine/plot_exports.h"
#include "machine/plotter_settings.h"
#include "platform/files.h"
#include "fuzz_verdict.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TLaserOutputRun {
  bool sound = true;
  std::string fault;
  bool placed = false;  // the laser wrote its stream
  size_t bytesWritten = 0;
};

inline TLaserOutputRun WriteLaserInput(const uint8_t* data, size_t size) {
  TLaserOutputRun run;
  if (size < 1) return run;
  const uint8_t choice = data[0];
  WriteInput("FUZZJOB.TMP", data + 1, size - 1);
  TPlotterSettings s;
  MakePlotterSettingsDefaults(s);
  s.LaserClampX = 5;
  s.LaserClampY = 5;
  s.OutputTarget = 'J';
  StorePlotterSettings(s);
  uint8_t block0[153] = {};
  GetParamBlock(0, block0, sizeof block0);
  const float tolerance = (choice & 2) != 0 ? 0.05f : 0.0f;
  std::memcpy(block0 + 27, &tolerance, 4);
  PutParamBlock(0, block0, sizeof block0);
  const TExtentsPair savedArea = LayoutArea;
  LayoutArea.minCorner = {1, 0, 0};
  LayoutArea.maxCorner = {5, 3000, 2000};
  bool (*savedEscape)() = PlotterEscapeHook;
  PlotterEscapeHook = [] { return false; };
  bool (*savedDatronEscape)() = DatronEscapeHook;
  DatronEscapeHook = [] { return false; };
  static const std::regex kTooLong(R"(\d{10,})");
  static const std::regex kPa(R"(^PA(-?\d+),(-?\d+)$)");

  const int16_t model = (choice & 1) != 0 ? 2 : 1;
  const double unit = model == 1 ? 0.005 : 0.001047;
  std::remove(plat::HostPathOf("FUZZOUT.TXT").c_str());
  WriteLaserJob("FUZZJOB.TMP", "FUZZOUT.TXT", model);
  ErrorCode = 0;
  const std::string text = ReadScratchFile("FUZZOUT.TXT");
  run.bytesWritten += text.size();
  run.placed = !text.empty();
  if (!text.empty()) {
    if (text.rfind("IN\r\n", 0) != 0) BreakRun(run, "laser: no start");
    if (text.size() < 4 || text.substr(text.size() - 4) != "EC\r\n") BreakRun(run, "laser: no end");
    if (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos)
      BreakRun(run, "laser: a non-finite number");
    if (std::regex_search(text, kTooLong)) BreakRun(run, "laser: a number beyond the range");
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = std::min(text.find("\r\n", at), text.size());
      const std::string line = text.substr(at, end - at);
      std::smatch m;
      if (std::regex_match(line, m, kPa)) {
        const double x = std::stod(m[1]) * unit, y = std::stod(m[2]) * unit;
        if (x < -unit || x > 3000 + unit || y < -unit || y > 2000 + unit)
          BreakRun(run, "laser: a point outside the area: " + line);
      }
      at = end + 2;
    }
  }

  std::string macro;
  WriteDatronMacroText("FUZZJOB.TMP", true, macro);
  run.bytesWritten += macro.size();
  if (macro.find("\r\n\r\n") != std::string::npos) BreakRun(run, "DATRON: an empty line");
  for (size_t at = 0; at < macro.size();) {
    const size_t stop = std::min(macro.find("\r\n", at), macro.size());
    const std::string line = macro.substr(at, stop - at);
    // The tool list lines carry the job's tool names as they are.
    if (line.rfind(";!(", 0) != 0 && (line.find("nan") != std::string::npos || line.find("inf") != std::string::npos))
      BreakRun(run, "DATRON: a non-finite number: " + line);
    at = stop + 2;
  }
  const std::string end = " ; !Programmende!\r\n";
  if (macro.size() < end.size() || macro.substr(macro.size() - end.size()) != end)
    BreakRun(run, "DATRON: no end");

  LayoutArea = savedArea;
  PlotterEscapeHook = savedEscape;
  DatronEscapeHook = savedDatronEscape;
  ErrorCode = 0;
  return run;
}

}  // namespace fuzzinput
