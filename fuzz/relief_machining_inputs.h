// One input of the relief machining readers, shared by the libFuzzer target
// and the corpus replay test (seeds of the relief file target): the bytes
// become "FUZZ.TMR", which is widened, reduced, doubled, smoothed and
// compensated as a 16-bit and as a float relief. What must hold: every
// output that is written holds exactly the rows and cells its header states
// within the relief limits; nothing reads or writes past a buffer (the
// sanitizers see to that).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/quiet_files.h"
#include "fuzz_inputs.h"
#include "platform/files.h"
#include "relief/core/relief_files.h"
#include "relief/editing/relief_smoothing.h"
#include "relief/machining/relief_reduction.h"
#include "relief/machining/tool_compensation.h"

namespace fuzzinput {

struct TReliefMachiningRun {
  int written = 0;  // outputs written
  bool sound = true;
};

// Reliefs that state more cells than this are left alone: a short file may
// state 4 GB, which the streaming readers would write out in full.
constexpr int64_t kFuzzMachiningCellLimit = int64_t(1) << 18;

inline TReliefMachiningRun RunReliefMachiningReaders(const uint8_t* data, size_t size) {
  TReliefMachiningRun run;
  WriteInput("FUZZ.TMR", data, size);
  QuietFileError = 0;
  TReliefHeader h;
  ReadReliefFileHeader("FUZZ.TMR", h);
  QuietFileError = 0;
  if (int64_t(h.rows) * h.cellsPerRow > kFuzzMachiningCellLimit) return run;
  // cellBytes: the cells the writer wrote (whatever the header says); 0 for
  // a copy of the input.
  auto check = [&](const std::string& name, int cellBytes) {
    if (QuietFileError == 0 && plat::FileExists(name)) {
      TReliefHeader o;
      ReadReliefFileHeader(name, o);
      ++run.written;
      const int64_t bytes = kReliefHeaderBytes + int64_t(o.rows) * o.cellsPerRow * cellBytes;
      if (!ReliefWithinLimits(o) || (cellBytes > 0 && plat::FileSizeBytes(name) != bytes)) run.sound = false;
    }
    EraseFileQuiet(name);
    QuietFileError = 0;
  };
  const uint8_t a = size > 0 ? data[0] : 0, b = size > 1 ? data[size - 1] : 0;
  WidenRelief16File("FUZZ.TMR", "W16.TMR", (a & 1) ? 'J' : 'N', float(b % 7) * 0.3f, 1.5f);
  check("W16.TMR", 2);
  WidenFloatReliefFile("FUZZ.TMR", "WF.TMR", float(a % 5) * 0.2f, -1.0f, (b & 1) ? 'J' : 'N');
  check("WF.TMR", 4);
  ReduceRelief16File("FUZZ.TMR", "R16.TMR", a % 7, b % 9);
  check("R16.TMR", 2);
  ReduceFloatReliefFile("FUZZ.TMR", "RF.TMR", b % 5, a % 4);
  check("RF.TMR", 4);
  ReduceReliefFile("FUZZ.TMR", "RT.TMR", float(a % 4) * 0.5f);
  check("RT.TMR", 0);
  DoubleReliefResolution16("FUZZ.TMR", "D16.TMR");
  check("D16.TMR", 2);
  DoubleReliefResolution32("FUZZ.TMR", "DF.TMR");
  check("DF.TMR", 4);
  SmoothReliefFile("FUZZ.TMR", "S.TMR", (a & 2) ? 7 : 5);
  check("S.TMR", IsFloatRelief(h) ? 4 : 2);
  if (int64_t(h.rows) * h.cellsPerRow <= (1 << 10)) {
    CompensateReliefForTool("FUZZ.TMR", "C.TMR", TCompensationMethod(a % 4), float(b % 3) * 0.2f, float(a % 40),
                            float(b % 5) * 0.3f, 1.0f);
    check("C.TMR", 2);
    CompensateReliefForTool("FUZZ.TMR", "CF.TMR", TCompensationMethod(b % 4) | kCompensateFloatBit, 0, 0, 0.5f, 0.5f);
    check("CF.TMR", 4);
  }
  QuietFileError = 0;
  return run;
}

}  // namespace fuzzinput
