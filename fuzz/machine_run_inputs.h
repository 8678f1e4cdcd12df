// One input of the machine run, shared by the libFuzzer target and the
// corpus replay test: the first 4075 bytes are a machine settings record as
// it stands (a short input is filled with zeros), the rest is the job's
// vector file (a torn last record included). The job is prepared, run as a
// preview (no real output) and run on the empty driver (type 7). Only the
// repeat and grid counts are held to 3 each, so that one input stays one
// short run.
// What must hold: each run returns with MachineStatus reported and cleared
// and leaves the job file as the preparation left it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_inputs.h"
#include "machine/machine_driver.h"
#include "machine/machine_job.h"
#include "machine/machine_run.h"
#include "machine/machine_settings.h"
#include "ui/common_dialogs.h"

namespace fuzzinput {

struct TMachineRunResult {
  bool sound = true;
  std::string fault;  // the first promise broken
  int16_t jobState = 0;
  int16_t elementCount = 0;
};

inline std::string ReadRunFile(const std::string& name) {
  std::ifstream in(plat::HostPathOf(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void BreakMachineRun(TMachineRunResult& run, const std::string& fault) {
  if (run.sound) run.fault = fault;
  run.sound = false;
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
  const std::string before = ReadRunFile("FUZZRUN.TMP");
  result.jobState = job.JobState;
  result.elementCount = job.ElementCount;
  for (const bool real : {false, true}) {
    const std::string what = real ? "empty driver: " : "preview: ";
    TMachineRecord r = m;
    if (real) r.machineType = 7;
    AbortFlag = 0;
    RunMachineJob(job, real, r);
    ErrorCode = 0;
    if (MachineStatus != 0) BreakMachineRun(result, what + "status left " + std::to_string(MachineStatus));
    MachineStatus = 0;
  }
  if (ReadRunFile("FUZZRUN.TMP") != before) BreakMachineRun(result, "job file changed");
  FreeMachineJob(job);
  return result;
}

}  // namespace fuzzinput
