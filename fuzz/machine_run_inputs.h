// One input of the machine run, shared by the libFuzzer target and the
// corpus replay test: the first 4075 bytes are a machine settings record as
// it stands (a short input is filled with zeros), the rest is the job's
// vector file (a torn last record included). The job is prepared, run as a
// preview (no real output), run on the empty driver (type 7), written as an
// NC file (type 3: the record's dialect, rotary radius and output name, the
// name kept to a bare name of letters and digits in the work folder) and
// run on the LANG MCG driver (type 2) over a fake line whose answers are
// the job's bytes again (steps of 0.01 mm when bit 1 of the first byte is
// set; the operator presses Esc after a minute of waiting). Only the repeat
// and grid counts are held to 3 each, so that one input stays one short run.
// What must hold: each run returns with MachineStatus reported and cleared
// and leaves the job file as the preparation left it; an NC file written is
// whole lines of finite numbers and no temporary is left; the MCG run
// leaves the port closed and its status panel shut.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_inputs.h"
#include "machine/machine_driver.h"
#include "machine/machine_job.h"
#include "machine/machine_run.h"
#include "machine/machine_settings.h"
#include "machine/mcg_driver.h"
#include "machine/serial_port.h"
#include "tests/support/fake_serial_line.h"
#include "ui/common_dialogs.h"
#include "fuzz_verdict.h"
#include "scratch_file.h"

namespace fuzzinput {

struct TMachineRunResult {
  bool sound = true;
  std::string fault;  // the first promise broken
  int16_t jobState = 0;
  int16_t elementCount = 0;
};

// Type 3 with the record's dialect, radius and name (a bare name of
// letters and digits, at most 12).
inline void RunNcFileInput(const TMachineRecord& m, TMachineJob& job, TMachineRunResult& result) {
  TMachineRecord r = m;
  r.machineType = 3;
  std::string name;
  for (char c : UsedDriverOutputFile(m))
    if (name.size() < 12 && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) name += c;
  SetFieldText(r.driverOutputFile, sizeof r.driverOutputFile, name);
  AbortFlag = 0;
  RunMachineJob(job, true, r);
  ErrorCode = 0;
  if (MachineStatus != 0) BreakRun(result, "NC file: status left " + std::to_string(MachineStatus));
  MachineStatus = 0;
  if (name.empty()) return;
  if (!ReadScratchFile(name + ".$$$").empty()) BreakRun(result, "NC file: temporary left");
  const std::string text = ReadScratchFile(name);
  if (!text.empty() && text.back() != '\n') BreakRun(result, "NC file: last line torn");
  for (const char* word : {"nan", "inf", "NAN", "INF"})
    if (text.find(word) != std::string::npos) BreakRun(result, std::string("NC file: ") + word);
}

// Type 2 on a fake line that answers with the given bytes.
inline void RunMcgInput(const TMachineRecord& m, TMachineJob& job, const uint8_t* answers, size_t count,
                        bool plainSteps, TMachineRunResult& result) {
  torvtest::TFakeSerialLine line;
  torvtest::TFakeSerialSetup setup(line);
  torvtest::FakeOperator.escAt = {60000, 120000, 180000, 240000};
  line.Arrive(1, std::string(reinterpret_cast<const char*>(answers), std::min<size_t>(count, 4096)));
  TMachineRecord r = m;
  r.machineType = 2;
  r.comPort = 1;
  r.handshake = 4;
  r.charDelay = 0;
  r.keepPortOpen = 'N';
  if (plainSteps) r.stepX = r.stepY = r.stepZ = 0.01f;
  AbortFlag = 0;
  RunMachineJob(job, true, r);
  ErrorCode = 0;
  if (MachineStatus != 0) BreakRun(result, "MCG: status left " + std::to_string(MachineStatus));
  MachineStatus = 0;
  if (SerialPortOpen) BreakRun(result, "MCG: port left open");
  if (McgState != nullptr && McgState->panel.saved != 0) BreakRun(result, "MCG: panel left open");
  McgFreeDriverState();
}

inline TMachineRunResult RunMachineInput(const uint8_t* data, size_t size) {
  TMachineRunResult result;
  TMachineRecord m;
  std::memset(&m, 0, sizeof m);
  std::memcpy(&m, data, std::min(size, sizeof m));
  const size_t jobBytes = size > sizeof m ? size - sizeof m : 0;
  WriteInput("FUZZRUN.TMP", data + std::min(size, sizeof m), jobBytes);
  m.repeatCount = int16_t(std::clamp<int>(m.repeatCount, -1, 3));
  m.copiesCountX = int16_t(std::clamp<int>(m.copiesCountX, -1, 3));
  m.copiesCountY = int16_t(std::clamp<int>(m.copiesCountY, -1, 3));
  m.keepPortOpen = 'J';
  MachineStatus = 0;
  TMachineJob job;
  job.JobFileName = "FUZZRUN.TMP";
  PrepareMachineJob(job, size > 0 && (data[0] & 1) != 0, 0.0f);
  const std::string before = ReadScratchFile("FUZZRUN.TMP");
  result.jobState = job.JobState;
  result.elementCount = job.ElementCount;
  for (const bool real : {false, true}) {
    const std::string what = real ? "empty driver: " : "preview: ";
    TMachineRecord r = m;
    if (real) r.machineType = 7;
    AbortFlag = 0;
    RunMachineJob(job, real, r);
    ErrorCode = 0;
    if (MachineStatus != 0) BreakRun(result, what + "status left " + std::to_string(MachineStatus));
    MachineStatus = 0;
  }
  RunNcFileInput(m, job, result);
  RunMcgInput(m, job, data + std::min(size, sizeof m), jobBytes, size > 0 && (data[0] & 2) != 0, result);
  if (ReadScratchFile("FUZZRUN.TMP") != before) BreakRun(result, "job file changed");
  FreeMachineJob(job);
  return result;
}

}  // namespace fuzzinput
